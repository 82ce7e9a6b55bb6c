#!/usr/bin/env bash
# Peak memory of the launcher under Wine with the menu on a 1920x1080 screen, beside the
# reference program that only opens one full-screen window: the Linux process's peak resident
# set (VmHWM), which counts Wine's own libraries too. Prints figures; it is not a test.
#
# usage: bench/startup/memory.sh [--runs N]
set -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=3
[ "${1:-}" = --runs ] && runs=${2:?--runs needs a number}

export E2E_ARTIFACTS="$root/artifacts/bench-memory"
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
mkdir -p "$root/build"
exec 9>"$root/build/e2e.lock"
flock -w 900 9 || { echo "bench: an end-to-end run holds build/e2e.lock" >&2; exit 1; }
rm -rf "$E2E_ARTIFACTS"
mkdir -p "$E2E_ARTIFACTS/logs"
e2e_find_programs || exit 1
REFERENCE_EXE=${REFERENCE_EXE:-$root/build/windows/tools/minimal_window/minimal_window.exe}
[ -f "$REFERENCE_EXE" ] || { echo "bench: $REFERENCE_EXE not built" >&2; exit 1; }

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/launcher-memory.XXXXXX")
cleanup() { e2e_kill_launcher; e2e_wine_stop; e2e_stop_xvfb; rm -rf "$E2E_WORK"; }
trap cleanup EXIT
trap 'exit 130' INT TERM

e2e_screen 1920 1080
e2e_prefix_init || exit 1
e2e_drives none
wineserver -p
e2e_install || exit 1

# Peak resident set, in kB, of the newest process whose command line names EXE.
peak_kb() { local pid; pid=$(pgrep -n -f "$1") && awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"; }

declare -a LAUNCHER REFERENCE
for r in $(seq "$runs"); do
  e2e_launch memory
  e2e_wait_menu memory-menu 30 || { echo "bench: $FAIL_REASON" >&2; exit 1; }
  # The pointer over a button too: its selected look is scaled and drawn as well.
  # shellcheck disable=SC2046
  xdotool mousemove $(e2e_design_centre 1920 1080 ${SUBJECT_RECT[Science]}) sleep 0.5
  LAUNCHER+=("$(peak_kb launcher.exe)")
  e2e_kill_launcher
  (cd "$(dirname "$REFERENCE_EXE")" && exec wine "$(basename "$REFERENCE_EXE")") >/dev/null 2>&1 &
  sleep 3
  REFERENCE+=("$(peak_kb "$(basename "$REFERENCE_EXE")")")
  kill $! 2>/dev/null; pkill -f "$(basename "$REFERENCE_EXE")"; sleep 0.5
done

max() { printf '%s\n' "$@" | sort -n | tail -1; }
echo
echo "runs: $runs, screen 1920x1080; peak resident set of the Wine process (VmHWM)"
printf '%-40s %8s kB   (%s)\n' "launcher, menu shown" "$(max "${LAUNCHER[@]}")" "${LAUNCHER[*]}"
printf '%-40s %8s kB   (%s)\n' "reference window program" "$(max "${REFERENCE[@]}")" "${REFERENCE[*]}"
awk -v a="$(max "${LAUNCHER[@]}")" -v b="$(max "${REFERENCE[@]}")" \
  'BEGIN { printf "%-40s %8d kB   (goal: launcher under 40 MB)\n", "launcher less reference", a - b }'
