#!/usr/bin/env bash
# End-to-end tests of the built launcher under Wine.
#
# usage: tests/e2e/run.sh [--desktop] [SCENARIO...]
#   default: all: install foundation download cd cd_failures second_start typed accessibility
#            held_file screen_change technician package level7
#   --desktop  runs them inside Wine's virtual desktop (explorer /desktop), which manages focus,
#              activation and z-order as Windows does and has a taskbar, and adds the taskbar
#              scenario; without it, Wine's windows are plain X windows on a bare X server
#
# E2E_ONLY=REGEX runs only the tests whose name matches (an extended regular expression), e.g.
#   E2E_ONLY='drive picker' tests/e2e/run.sh cd
# Builds nothing: takes launcher.exe, the intro stand-in and settingsdb.exe from build/windows and
# the settingsdb and design_dump tools from build/host (override with LAUNCHER_EXE, INTRO_EXE,
# SETTINGSDB_EXE, SETTINGSDB, DESIGN_DUMP).
# Screenshots and logs: artifacts/e2e/. E2E_KEEP=1 keeps the Wine prefix for a look after.
# Ends with "N passed, M failed"; the exit status is non-zero when anything failed.
set -o pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"

all=(install foundation download cd cd_failures second_start typed accessibility held_file screen_change technician package level7)
if [ "${1:-}" = --desktop ]; then
  export E2E_DESKTOP=1
  shift
  all+=(taskbar)
  E2E_ARTIFACTS="$E2E_ROOT/artifacts/e2e-desktop"
fi
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=("${all[@]}")
for s in "${scenarios[@]}"; do
  [ -f "$here/scenarios/$s.sh" ] || { log "e2e: unknown scenario '$s' (have: ${all[*]})"; exit 2; }
done

# One run per mode at a time (a mode's runs share its artifacts folder); the two modes may run
# side by side. The benchmarks take build/e2e.lock whole and wait for every run.
mkdir -p "$E2E_ROOT/build"
exec 8>"$E2E_ROOT/build/e2e-$(basename "$E2E_ARTIFACTS").lock"
exec 9>"$E2E_ROOT/build/e2e.lock"
if ! flock -n 8 || ! flock -s -n 9; then
  log "e2e: another run of this mode or a benchmark holds build/e2e*.lock; waiting for it"
  flock -w 900 8 && flock -s -w 900 9 || { log "e2e: gave up waiting for the other run"; echo "0 passed, 1 failed"; exit 1; }
fi

rm -rf "$E2E_ARTIFACTS"
mkdir -p "$E2E_ARTIFACTS/logs"

if ! e2e_find_programs; then
  echo "0 passed, 1 failed"
  exit 1
fi

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/launcher-e2e.XXXXXX")
cleanup() {
  e2e_kill_launcher
  e2e_wine_stop
  e2e_stop_xvfb
  if [ "${E2E_KEEP:-0}" = 1 ]; then log "e2e: work folder kept: $E2E_WORK"; else rm -rf "$E2E_WORK"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

started=$SECONDS
e2e_screen 1024 768
if ! e2e_prefix_init; then
  echo "0 passed, 1 failed"
  exit 1
fi

for s in "${scenarios[@]}"; do
  # shellcheck disable=SC1090
  source "$here/scenarios/$s.sh"
  "scenario_$s"
done

log ""
log "e2e: screenshots and logs in ${E2E_ARTIFACTS#"$E2E_ROOT"/} ($((SECONDS - started))s)"
for f in "${E2E_FAILURES[@]}"; do log "FAILED: $f"; done
[ "$E2E_SKIPPED" -gt 0 ] && log "e2e: $E2E_SKIPPED tests left out (E2E_ONLY=$E2E_ONLY)"
[ $((E2E_PASSED + E2E_FAILED)) -gt 0 ] || { log "e2e: no test ran"; E2E_FAILED=1; }
echo "$E2E_PASSED passed, $E2E_FAILED failed"
[ "$E2E_FAILED" -eq 0 ]
