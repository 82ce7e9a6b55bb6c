#!/usr/bin/env bash
# Runs every test: host unit tests (plain and under ASan+UBSan), the Windows build and its checks,
# a short fuzzing run of the database engine, and the end-to-end tests under Wine (on bare X, and
# inside Wine's virtual desktop).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

jobs=${JOBS:-2}
failed=()
step() { echo; echo "=== $1"; }

for preset in host asan; do
  step "build and unit tests: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs" || failed+=("unit tests ($preset)")
done

step "Windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
tests/build/check_exe.sh build/windows || failed+=("Windows executable checks")

if [ -x tests/fuzz/run.sh ]; then
  step "database engine fuzzing (short run)"
  tests/fuzz/run.sh "${FUZZ_SECONDS:-45}" || failed+=("fuzzing")
fi

if [ -x tests/e2e/run.sh ]; then
  step "end-to-end tests under Wine, bare X"
  tests/e2e/run.sh || failed+=("end-to-end tests (bare X)")
  step "end-to-end tests under Wine, in its virtual desktop with a taskbar"
  tests/e2e/run.sh --desktop || failed+=("end-to-end tests (virtual desktop)")
fi

echo
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "All test groups passed."
