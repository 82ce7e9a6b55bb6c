#!/usr/bin/env bash
# Pixel-by-pixel comparison of the launcher's screens, this build against an earlier one, at
# 800x600, 1024x768 and 1920x1080 under Wine: the menu with the pointer away from it, and with
# the pointer over Science (its selected look). Prints, per screen, the number of pixels that
# differ and the largest difference of one channel (0-255). Not a test.
#
# usage: BASELINE_EXE=old/launcher.exe bench/startup/screens.sh   (or BASELINE_DIR=checkout)
set -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export E2E_ARTIFACTS="$root/artifacts/bench-screens"
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_bench_begin screens || exit 1
e2e_find_programs || exit 1
BASELINE_EXE=${BASELINE_EXE:-${BASELINE_DIR:+$BASELINE_DIR/build/windows/launcher.exe}}
[ -n "$BASELINE_EXE" ] && [ -f "$BASELINE_EXE" ] || { echo "screens: set BASELINE_EXE or BASELINE_DIR" >&2; exit 2; }

e2e_bench_workspace screens

shoot() {  # shoot VARIANT EXE: the two screens of one run
  local v=$1 exe=$2 size
  size=$(e2e_screen_size | tr ' ' x)
  e2e_install || return 1
  cp "$exe" "$INSTALL_DIR/launcher.exe"
  xdotool mousemove 0 0
  e2e_launch "screens-$v"
  e2e_wait_menu "menu-$size-$v-wait" 30 || { echo "screens: $FAIL_REASON" >&2; return 1; }
  sleep 0.5
  e2e_screenshot "menu-$size-$v" >/dev/null
  # shellcheck disable=SC2046
  xdotool mousemove $(e2e_design_centre $(e2e_screen_size) ${SUBJECT_RECT[Science]}) sleep 0.5
  e2e_screenshot "hover-$size-$v" >/dev/null
  e2e_kill_launcher
}

worst=0
for size in 800x600 1024x768 1920x1080; do
  e2e_screen "${size%x*}" "${size#*x}"
  e2e_prefix_init "$E2E_WORK/prefix" >/dev/null 2>&1 || e2e_prefix_init "$E2E_WORK/prefix" || exit 1
  e2e_drives none
  wineserver -p
  shoot old "$BASELINE_EXE" || exit 1
  shoot new "$LAUNCHER_EXE" || exit 1
  for screen in menu hover; do
    a="$E2E_ARTIFACTS/$screen-$size-old.png" b="$E2E_ARTIFACTS/$screen-$size-new.png"
    differing=$(compare -metric AE "$a" "$b" "$E2E_ARTIFACTS/$screen-$size-diff.png" 2>&1 >/dev/null)
    peak=$(compare -metric PAE "$a" "$b" null: 2>&1 >/dev/null | sed 's/.*(\(.*\))/\1/')
    peak=$(awk -v p="$peak" 'BEGIN { printf "%d", p * 255 + 0.5 }')
    [ "$peak" -gt "$worst" ] && worst=$peak
    printf '%-10s %-6s %8s pixels differ, largest channel difference %3d of 255\n' "$size" "$screen" "$differing" "$peak"
  done
done
echo "largest difference over all screens: $worst of 255"
