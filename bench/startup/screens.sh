#!/usr/bin/env bash
# Pixel-by-pixel comparison of the launcher's screens, this build against an earlier one, under
# Wine: the menu with the pointer away from it and with the pointer over Science (its selected
# look), the start-up message box (the logo missing) and the drive picker (the CD edition on a
# machine without a CD-ROM drive), whose button and drop-down list show which common controls
# made them. Prints, per screen, the number of pixels that differ and the largest difference of
# one channel (0-255). Not a test.
#
# usage: BASELINE_EXE=old/launcher.exe bench/startup/screens.sh [--size WxH]...   (or BASELINE_DIR=checkout)
#   --size WxH  a screen size to compare at (repeatable; default 800x600, 1024x768 and 1920x1080)
set -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --size) sizes+=("${2:?--size needs WxH}"); shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "screens: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ ${#sizes[@]} -gt 0 ] || sizes=(800x600 1024x768 1920x1080)

export E2E_ARTIFACTS="$root/artifacts/bench-screens"
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_bench_begin screens || exit 1
e2e_find_programs || exit 1
BASELINE_EXE=${BASELINE_EXE:-${BASELINE_DIR:+$BASELINE_DIR/build/windows/launcher.exe}}
[ -n "$BASELINE_EXE" ] && [ -f "$BASELINE_EXE" ] || { echo "screens: set BASELINE_EXE or BASELINE_DIR" >&2; exit 2; }

e2e_bench_workspace screens

# launch VARIANT EXE NAME [--cd | --no-logo]: a fresh installation of that build (the CD edition,
# or without its logo), started.
launch() {
  local v=$1 exe=$2 name=$3 how=${4:-}
  if [ "$how" = --cd ]; then e2e_install --cd || return 1; else e2e_install || return 1; fi
  [ "$how" = --no-logo ] && rm -f "$INSTALL_DIR/ELogo.jpg"
  cp "$exe" "$INSTALL_DIR/launcher.exe"
  xdotool mousemove 0 0
  e2e_launch "screens-$name-$v"
}

shoot() {  # shoot VARIANT EXE: every screen of that build at the current size
  local v=$1 exe=$2 size
  size=$(e2e_screen_size | tr ' ' x)
  e2e_drives none
  launch "$v" "$exe" menu || return 1
  e2e_wait_menu "menu-$size-$v-wait" 30 || { echo "screens: $FAIL_REASON" >&2; return 1; }
  sleep 0.5
  e2e_screenshot "menu-$size-$v" >/dev/null
  # shellcheck disable=SC2046
  xdotool mousemove $(e2e_design_centre $(e2e_screen_size) ${SUBJECT_RECT[Science]}) sleep 0.5
  e2e_screenshot "hover-$size-$v" >/dev/null
  e2e_kill_launcher

  launch "$v" "$exe" box --no-logo || return 1
  e2e_wait_message "$MSG_LOGO_FAILED" 30 || { echo "screens: $v: no start-up message box" >&2; return 1; }
  sleep 0.5
  e2e_screenshot "box-$size-$v" >/dev/null
  e2e_kill_launcher

  launch "$v" "$exe" picker --cd || return 1
  e2e_wait_pixels "picker-$size-$v-wait" 30 \
    "$(e2e_design_point "drive picker's OK button" "$OK_COLOUR" $((7320 + 60)) $((2520 + 150)) 120 75)" ||
    { echo "screens: $v: no drive picker: $FAIL_REASON" >&2; return 1; }
  sleep 0.5
  e2e_screenshot "picker-$size-$v" >/dev/null
  e2e_kill_launcher
}

worst=0
for size in "${sizes[@]}"; do
  e2e_screen "${size%x*}" "${size#*x}"
  e2e_prefix_init >/dev/null 2>&1 || e2e_prefix_init || exit 1
  wineserver -p
  shoot old "$BASELINE_EXE" || exit 1
  shoot new "$LAUNCHER_EXE" || exit 1
  for screen in menu hover box picker; do
    a="$E2E_ARTIFACTS/$screen-$size-old.png" b="$E2E_ARTIFACTS/$screen-$size-new.png"
    differing=$(compare -metric AE "$a" "$b" "$E2E_ARTIFACTS/$screen-$size-diff.png" 2>&1 >/dev/null)
    peak=$(compare -metric PAE "$a" "$b" null: 2>&1 >/dev/null | sed 's/.*(\(.*\))/\1/')
    peak=$(awk -v p="$peak" 'BEGIN { printf "%d", p * 255 + 0.5 }')
    [ "$peak" -gt "$worst" ] && worst=$peak
    printf '%-10s %-6s %8s pixels differ, largest channel difference %3d of 255\n' "$size" "$screen" "$differing" "$peak"
  done
done
echo "largest difference over all screens: $worst of 255"
