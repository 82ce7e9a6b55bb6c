#!/usr/bin/env bash
# Every benchmark once, in its smallest form, so that one that no longer runs is noticed: it fails
# when a benchmark fails or leaves out one of its figures. The figures themselves are never judged
# (the machines are shared and noisy). The Wine benchmarks share one prefix, made once; the screen
# comparison, which needs an earlier build, compares this one with itself. Output:
# artifacts/bench-smoke/.
#
# usage: bench/smoke.sh   (after the host and windows builds; ./test.sh runs it last)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/artifacts/bench-smoke"
rm -rf "$out"
mkdir -p "$out"
exe="$root/build/windows/launcher.exe"
failed=()
number='[0-9][0-9.]*'

# figures NAME LOG PATTERN...: each pattern (an extended regular expression) must match a line of
# the benchmark's output.
figures() {
  local name=$1 log=$2 pattern missing=()
  shift 2
  for pattern in "$@"; do grep -E -- "$pattern" "$log" >/dev/null || missing+=("$pattern"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  failed+=("$name: no figure matching: $(printf '[%s] ' "${missing[@]}")(output: ${log#"$root"/})")
}

# bench NAME COMMAND...: runs it, its output to artifacts/bench-smoke/NAME.log; false if it failed.
bench() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" >"$out/$name.log" 2>&1 || status=$?
  if [ $status = 0 ]; then
    printf '%4ds  %s\n' $((SECONDS - started)) "$name"
    return 0
  fi
  printf '%4ds  %s FAILED\n' $((SECONDS - started)) "$name"
  failed+=("$name: exit status $status (output: ${out#"$root"/}/$name.log):$(tail -3 "$out/$name.log" | sed 's/^/ /' | tr '\n' ' ')")
  return 1
}

# Google Benchmark programs: every benchmark they list, with a time.
google_benchmark() {
  local name=$1 program=$2 listed=()
  mapfile -t listed < <("$program" --benchmark_list_tests 2>/dev/null)
  [ ${#listed[@]} -gt 0 ] || { failed+=("$name: lists no benchmarks"); return; }
  bench "$name" "$program" --benchmark_min_time=0.001 || return
  local patterns=() b
  for b in "${listed[@]}"; do patterns+=("^${b//\//\\/} +$number [mun]?s "); done
  figures "$name" "$out/$name.log" "${patterns[@]}"
}

google_benchmark bench_jet "$root/build/host/bench/jet/bench_jet"
google_benchmark bench_discovery "$root/build/host/bench/core/bench_discovery"
google_benchmark bench_scale "$root/build/host/bench/core/bench_scale"
bench show_vs_mdb_export env BASELINE_DIR= "$root/bench/show_vs_mdb_export.sh" 3 &&
  figures show_vs_mdb_export "$out/show_vs_mdb_export.log" "settingsdb show: +median $number us" \
    "mdb-export: +median $number us" "empty static program: +median $number us" "work beyond the floor: +-?$number " \
    "instructions beyond the floor: +-?$number "

# The Wine benchmarks: one prefix for all of them.
export E2E_PREFIX
E2E_PREFIX=$(mktemp -d "${TMPDIR:-/tmp}/launcher-bench-smoke.XXXXXX")
trap 'rm -rf "$E2E_PREFIX" "$E2E_PREFIX.cd" "$E2E_PREFIX.pick"' EXIT
unset BASELINE_DIR BASELINE_EXE

bench startup "$root/bench/startup/run.sh" --runs 1 &&
  figures startup "$out/startup.log" "reference: start -> window mapped +$number ms" \
    "launcher: start -> window mapped +$number ms" "ratio window mapped / reference window +$number" \
    "  window: the median of each round's ratio +$number" "  menu: the median of each round's ratio +$number" \
    "launcher: start -> menu painted +$number ms" "click -> intro process created, less the wait +$number ms" \
    "click -> intro's first line, less the wait +$number ms" "launcher.exe size, new +$number bytes"
bench memory "$root/bench/startup/memory.sh" --runs 1 &&
  figures memory "$out/memory.log" "reference window program, peak resident set +$number kB" \
    "launcher, menu shown, peak resident set +$number kB" "launcher, pointer over a subject, peak +$number kB" \
    "launcher less reference +-?$number kB" \
    "C\+\+ allocations, at the menu +$number kB" "drawing surfaces, peak +$number kB" \
    "C runtime heap in use, at the menu +$number kB"
bench screens env BASELINE_EXE="$exe" "$root/bench/startup/screens.sh" --size 800x600 &&
  figures screens "$out/screens.log" "800x600 +menu +$number pixels differ" "800x600 +hover +$number pixels differ" \
    "800x600 +box +$number pixels differ" "800x600 +picker +$number pixels differ"
bench trace "$root/bench/startup/trace.sh" "$out/launcher.trace" &&
  figures trace "$out/trace.log" "^trace: $number lines in " && figures trace "$out/launcher.trace" "launcher\.exe"
bench handoff_cpu "$root/bench/handoff_cpu.sh" --runs 1 &&
  figures handoff_cpu "$out/handoff_cpu.log" "^after +$number +$number +$number"

if [ ${#failed[@]} -gt 0 ]; then
  printf 'bench smoke: FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "bench smoke: every benchmark ran and printed its figures"
