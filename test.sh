#!/usr/bin/env bash
# Runs every test: host unit tests (plain and under ASan+UBSan), the Windows build and its checks,
# a short fuzzing run of the database engine and the GIF decoder, the end-to-end tests under Wine
# (on bare X, and inside Wine's virtual desktop), and every benchmark once in its smallest form.
# Prints how long each step took.
#
# usage: ./test.sh [--quick]
#   --quick  the host build and its unit tests alone: no read-back through other readers, no
#            sanitizers, no Windows build, no Wine (the maintainers' inner loop)
# The two end-to-end modes run side by side, their output shown once both are done;
# E2E_SERIAL=1 runs one after the other, as they print.
set -euo pipefail
cd "$(dirname "$0")"

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "test.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
esac

scripts/install-deps.sh

jobs=${JOBS:-2}
failed=()
timings=()
step_name=""
step_started=0
end_step() {
  [ -n "$step_name" ] && timings+=("$(printf '%5ds  %s' $((SECONDS - step_started)) "$step_name")")
  step_name=""
}
step() {
  end_step
  step_name=$1
  step_started=$SECONDS
  echo
  echo "=== $1"
}

if [ $quick = 1 ]; then
  step "build and unit tests: host (quick: no interop label)"
  cmake --preset host >/dev/null
  cmake --build --preset host -j"$jobs"
  ctest --preset host -j"$jobs" -LE interop || failed+=("unit tests (host)")
else
  for preset in host asan; do
    step "build and unit tests: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
    ctest --preset "$preset" -j"$jobs" || failed+=("unit tests ($preset)")
  done

  step "Windows build and executable checks"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j"$jobs"
  tests/build/check_exe.sh build/windows || failed+=("Windows executable checks")
  # The launcher of another level, for its end-to-end test: one source file and a link.
  cmake --build --preset windows -j"$jobs" --target launcher-7-08

  step "package: version, tables, a build that must fail, signing"
  tests/package/run.sh build/windows || failed+=("package checks")

  step "fuzzing of the database engine and the GIF decoder (short run)"
  tests/fuzz/run.sh "${FUZZ_SECONDS:-45}" || failed+=("fuzzing")

  if [ "${E2E_SERIAL:-0}" = 1 ]; then
    step "end-to-end tests under Wine, bare X"
    tests/e2e/run.sh || failed+=("end-to-end tests (bare X)")
    step "end-to-end tests under Wine, in its virtual desktop with a taskbar"
    tests/e2e/run.sh --desktop || failed+=("end-to-end tests (virtual desktop)")
  else
    # Each mode waits on Wine and the screen more than it works: the two share the time well.
    step "end-to-end tests under Wine, bare X and in its virtual desktop with a taskbar, side by side"
    mkdir -p artifacts
    tests/e2e/run.sh >artifacts/e2e-bare.log 2>&1 &
    bare=$!
    tests/e2e/run.sh --desktop >artifacts/e2e-desktop.log 2>&1 &
    desktop=$!
    bare_status=0 desktop_status=0
    wait $bare || bare_status=$?
    wait $desktop || desktop_status=$?
    echo "--- bare X (artifacts/e2e-bare.log)"
    cat artifacts/e2e-bare.log
    echo
    echo "--- in the virtual desktop (artifacts/e2e-desktop.log)"
    cat artifacts/e2e-desktop.log
    [ $bare_status = 0 ] || failed+=("end-to-end tests (bare X)")
    [ $desktop_status = 0 ] || failed+=("end-to-end tests (virtual desktop)")
  fi

  # Once the end-to-end runs are done: the Wine benchmarks would time them, and they it.
  step "benchmarks, each once in its smallest form (fails only when one prints no figures)"
  bench/smoke.sh || failed+=("benchmark smoke runs")
fi
end_step

echo
echo "=== time taken, step by step (total ${SECONDS}s)"
printf '%s\n' "${timings[@]}"
echo
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "All test groups passed."
