#!/usr/bin/env bash
# Peak memory of the launcher under Wine with the menu on a 1920x1080 screen, beside the
# reference program that only opens one full-screen window: the Linux process's peak resident
# set (VmHWM), which counts Wine's own libraries too: with the menu shown (the pointer elsewhere),
# then with the pointer over a subject (its selected look drawn, and the click's sound readied
# where a build readies it on the way to a click), and over the whole run through a hand-off (the
# click's sound loads the audio stack, if nothing readied it before). The launcher's own share comes from its
# heap probe (LAUNCHER_HEAP_REPORT): its C++ allocations and its drawing surfaces, now and at
# their peak, and what the C runtime's heap holds, with the menu shown. The probe is linked into a
# build of the launcher of its own, launcher_heap_probe.exe, which this script builds in
# build/windows and measures; the launcher that ships carries no probe.
# Prints figures; it is not a test.
#
# usage: bench/startup/memory.sh [--runs N]   (default 3)
# BASELINE_EXE (or BASELINE_DIR, a checkout whose build/windows holds one) names an earlier
# launcher, or several separated by ':', measured in the same rounds: from BASELINE_DIR its heap-probe build where it has one
# (built here), else its launcher.exe (earlier launchers carried the probe themselves).
# LAUNCHER_EXE and REFERENCE_EXE override the others.
set -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=3
[ "${1:-}" = --runs ] && runs=${2:?--runs needs a number}

export E2E_ARTIFACTS="$root/artifacts/bench-memory"
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_bench_begin bench || exit 1
if [ -z "${LAUNCHER_EXE:-}" ]; then
  cmake --build "$root/build/windows" --target launcher_heap_probe -j2 >/dev/null ||
    { echo "bench: cannot build launcher_heap_probe in build/windows (configure the windows preset first)" >&2; exit 1; }
  LAUNCHER_EXE=$root/build/windows/launcher_heap_probe.exe
fi
e2e_find_programs || exit 1
REFERENCE_EXE=${REFERENCE_EXE:-$root/build/windows/tools/minimal_window/minimal_window.exe}
[ -f "$REFERENCE_EXE" ] || { echo "bench: $REFERENCE_EXE not built" >&2; exit 1; }
if [ -z "${BASELINE_EXE:-}" ] && [ -n "${BASELINE_DIR:-}" ]; then
  # Each checkout's heap-probe build where it has one (built here), else its launcher.exe.
  IFS=: read -r -a dirs <<<"$BASELINE_DIR"
  exes=()
  for dir in "${dirs[@]}"; do
    cmake --build "$dir/build/windows" --target launcher_heap_probe -j2 >/dev/null 2>&1
    if [ -f "$dir/build/windows/launcher_heap_probe.exe" ]; then exes+=("$dir/build/windows/launcher_heap_probe.exe")
    else exes+=("$dir/build/windows/launcher.exe"); fi
  done
  e2e_bench_variants launcher.exe || exit 1  # the names, by commit
  for i in "${!dirs[@]}"; do VARIANT_EXE[${VARIANTS[$((i + 1))]}]=${exes[$i]}; done
else
  e2e_bench_variants launcher.exe || exit 1
fi
exe_of() { echo "${VARIANT_EXE[$1]}"; }

e2e_bench_workspace memory

e2e_screen 1920 1080
e2e_prefix_init || exit 1
e2e_drives none
wineserver -p
e2e_install || exit 1
export LAUNCHER_HEAP_REPORT='C:\launcher-heap.txt'
heap_file="$WINEPREFIX/drive_c/launcher-heap.txt"

# Peak resident set, in kB, of the process whose command line names EXE: the largest of them,
# as Wine's start-up shows the name in small helper processes too.
peak_kb() {
  local pid
  for pid in $(pgrep -f "$1"); do awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null; done | sort -n | tail -1
}
# One figure of the heap report, in kB; "n/a" from a launcher without the probe. Read from one
# copy of the report (take_heap_report), so that every figure of a moment comes from the same one.
take_heap_report() {
  local k
  for k in 1 2 3 4 5 6 7 8 9 10; do
    rm -f "$E2E_WORK/heap.txt"
    cp "$heap_file" "$E2E_WORK/heap.txt" 2>/dev/null || return 0  # no report: a build without the probe
    grep -q '^crt_heap_bytes ' "$E2E_WORK/heap.txt" && return 0
    sleep 0.02  # caught as an earlier build's probe rewrote it in place
  done
}
heap_kb() { awk -v k="$1" '$1 == k { printf "%d", $2 / 1024 + 0.5; found = 1 } END { if (!found) print "n/a" }' "$E2E_WORK/heap.txt" 2>/dev/null || echo n/a; }

declare -a REFERENCE
for r in $(seq "$runs"); do
  for v in "${VARIANTS[@]}"; do
    cp "$(exe_of "$v")" "$INSTALL_DIR/launcher.exe"
    rm -f "$heap_file"
    xdotool mousemove 0 0
    e2e_launch memory
    e2e_wait_menu memory-menu 30 || { echo "bench: $FAIL_REASON" >&2; exit 1; }
    sleep 0.5
    eval "RSS_$v+=($(peak_kb launcher.exe))"
    take_heap_report
    for k in new_bytes new_peak surface_bytes surface_peak crt_heap_bytes; do eval "${k}_$v+=($(heap_kb $k))"; done
    # The pointer over a button: its selected look is scaled and drawn as well.
    # shellcheck disable=SC2046
    xdotool mousemove $(e2e_design_centre 1920 1080 ${SUBJECT_RECT[Science]}) sleep 0.5
    eval "HOVER_$v+=($(peak_kb launcher.exe))"
    # Then the click, and the peak over the whole run: read until the process is gone (the last
    # reading misses at most its last 20 ms), since the hand-off loads what the click sound needs.
    # (wine runs the program in the process it was started as.)
    last=""
    xdotool click 1
    for k in $(seq 500); do
      now=$(awk '/^VmHWM:/ { print $2 }' "/proc/$LAUNCH_PID/status" 2>/dev/null) || break
      [ -n "$now" ] || break
      last=$now
      sleep 0.02
    done
    eval "RUN_$v+=(${last:-n/a})"
    e2e_wait_exit 20 || e2e_kill_launcher
    xdotool mousemove 0 0
  done
  (cd "$(dirname "$REFERENCE_EXE")" && exec wine "$(basename "$REFERENCE_EXE")") >/dev/null 2>&1 &
  sleep 3
  REFERENCE+=("$(peak_kb "$(basename "$REFERENCE_EXE")")")
  kill $! 2>/dev/null; wait $! 2>/dev/null; sleep 0.5
done

row() { e2e_bench_row "$1" "$2" e2e_largest kB 9; }
echo
echo "runs: $runs, screen 1920x1080; the largest figure of the runs"
for v in "${VARIANTS[@]}"; do echo "  $v = $(exe_of "$v")"; done
printf '%-46s' ""; for v in "${VARIANTS[@]}"; do printf ' %9s' "$v"; done; echo
printf '%-46s %9s kB  (%s)\n' "reference window program, peak resident set" "$(e2e_largest "${REFERENCE[@]}")" "${REFERENCE[*]}"
row "launcher, menu shown, peak resident set" RSS
row "launcher, pointer over a subject, peak" HOVER
row "launcher, through the hand-off, peak" RUN
# less_reference LABEL ARRAY NOTE: for each build, the largest of ARRAY_<build> less the reference's.
less_reference() {
  local v line="" values
  for v in "${VARIANTS[@]}"; do
    eval "values=(\"\${${2}_$v[@]}\")"
    line+=$(printf ' %9d' $(( $(e2e_largest "${values[@]}") - $(e2e_largest "${REFERENCE[@]}") )))
  done
  printf '%-46s%s kB%s\n' "$1" "$line" "$3"
}
less_reference "launcher less reference" RSS "  (goal <= 4096 kB)"
less_reference "  pointer over a subject, less reference" HOVER ""
less_reference "  through the hand-off, less reference" RUN ""
echo "the launcher's own memory, from its heap probe (n/a: a build without it):"
row "  C++ allocations, at the menu" new_bytes
row "  C++ allocations, peak" new_peak
row "  drawing surfaces, at the menu" surface_bytes
row "  drawing surfaces, peak" surface_peak
row "  C runtime heap in use, at the menu" crt_heap_bytes
