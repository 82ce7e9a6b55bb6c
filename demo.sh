#!/usr/bin/env bash
# Builds the launcher and its package, and shows it on a demo installation under Wine: the course
# laid out in the install folder, the launcher installed into it by the package (msiexec /qn, as a
# school installs it) and started from its Start menu shortcut.
#
# usage: ./demo.sh [--cd] [--no-build] [--shot FILE]
#   --cd         the CD edition, with a folder holding the level-5 disc shown as CD-ROM drive E:
#   --no-build   skip installing packages and building (use what build/ holds)
#   --shot FILE  where the headless run writes its screenshot (default: artifacts/demo.png,
#                artifacts/demo-cd.png with --cd)
#
# With $DISPLAY set the launcher opens in a window on that display; choose a subject to see the
# hand-off. Without a display it runs on a private Xvfb screen (1024x768): once the menu is up
# it writes the screenshot, clicks Maths and prints the settings record the launcher left; it
# ends with 1 and says why unless the menu came up, the record holds Maths's hand-off and the
# introduction program was started once.
# The Wine prefix lives in build/demo-prefix and is reused between runs; the package goes to dist/.
set -eo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$root"

cd_edition=0
build=1
shot=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cd) cd_edition=1 ;;
    --no-build) build=0 ;;
    --shot) shot=${2:?--shot needs a file}; shift ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "$shot" ]; then
  if [ $cd_edition = 1 ]; then shot=artifacts/demo-cd.png; else shot=artifacts/demo.png; fi
fi
case "$shot" in /*) ;; *) shot="$root/$shot" ;; esac

if [ $build = 1 ]; then
  scripts/install-deps.sh
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j2
  cmake --preset host >/dev/null
  # The host tools the harness needs: the settings database tool, the design's texts and places,
  # the screen probe that tells when the menu is up, and the screen's sizes.
  cmake --build --preset host -j2 --target settingsdb design_dump screen_probe screen_size
fi

export E2E_ARTIFACTS="$root/artifacts/demo-run"
export E2E_NO_SEED=1  # a fresh installation's record, not a test's
# shellcheck source=tests/e2e/lib.sh
source tests/e2e/lib.sh
# shellcheck source=tests/e2e/msi.sh
source tests/e2e/msi.sh
mkdir -p "$E2E_ARTIFACTS/logs" "$(dirname "$shot")"
e2e_find_programs || exit 1

own_xvfb=0
cleanup() {
  set +e  # every step of the clean-up runs, whatever the one before it returned
  e2e_kill_launcher
  if [ $own_xvfb = 1 ]; then e2e_wine_stop; e2e_stop_xvfb; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  e2e_start_xvfb 1024 768
  own_xvfb=1
fi
echo "demo: Wine prefix build/demo-prefix (the first run takes a little while)"
e2e_prefix_init "$root/build/demo-prefix"

msi_package "$root/dist" || { echo "demo: $FAIL_REASON" >&2; exit 1; }
# A package installed by an earlier run goes first, as a technician removes it.
msi_remove_ours
if [ $cd_edition = 1 ]; then
  rm -rf "$CD_DIR"
  tools/demo/make_cd.sh "$CD_DIR" 1 2
  e2e_drives cd
  e2e_install --course-only --cd || { echo "demo: $FAIL_REASON" >&2; exit 1; }
  echo "demo: CD edition; drive E: shows ${CD_DIR#"$root"/} (markers L5T1.dor, L5T2.dor)"
else
  e2e_drives none
  e2e_install --course-only || { echo "demo: $FAIL_REASON" >&2; exit 1; }
  echo "demo: Download edition"
fi
echo "demo: install folder ${INSTALL_DIR#"$root"/}"
msi_install demo "$MSI_FILE"
[ "$MSI_RC" = 0 ] || { echo "demo: msiexec /i ${MSI_FILE#"$root"/} /qn ended with $MSI_RC (log: ${MSI_LOG#"$root"/})" >&2; exit 1; }
echo "demo: installed the launcher with msiexec /i ${MSI_FILE#"$root"/} /qn"
shortcut=$(msi_shortcuts "$CAPTION_PREFIX" | grep -m1 'Start Menu/Programs/') ||
  { echo "demo: the package made no Start menu shortcut named $CAPTION_PREFIX" >&2; exit 1; }

show_result() {
  echo "demo: settings record (table Variables, first row):"
  mdb-export "$INSTALL_DIR/Variables.dor" Variables | sed 's/^/  /'
  local k
  for k in $(seq 50); do [ -s "$INSTALL_DIR/intro-started.log" ] && break; sleep 0.1; done
  if [ -s "$INSTALL_DIR/intro-started.log" ]; then
    echo "demo: the introduction program was started as: $(head -1 "$INSTALL_DIR/intro-started.log")"
  else
    echo "demo: the introduction program was not started"
  fi
}

# demo_failed MESSAGE: says what went wrong and what was on screen, then ends with 1.
demo_failed() {
  echo "demo: $1" >&2
  echo "demo: $(e2e_describe_screen)" >&2
  echo "demo: Wine's output: ${LAUNCH_LOG#"$root"/}" >&2
  exit 1
}

msi_launch_shortcut demo "$shortcut" || { echo "demo: $FAIL_REASON" >&2; exit 1; }
echo "demo: started the launcher from its Start menu shortcut \"$CAPTION_PREFIX\""
if [ $own_xvfb = 0 ]; then
  echo "demo: the launcher is open on $DISPLAY; choose a subject (the launcher then ends)"
  while e2e_running; do sleep 0.3; done
  wait "$LAUNCH_PID" 2>/dev/null || true
  LAUNCH_PID=""
  show_result
  exit 0
fi

# Headless: every step is checked, so that the demo fails loudly rather than prints a wrong record.
[ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 40)" ] || demo_failed "the launcher window did not appear within 40s"
if ! e2e_wait_menu demo-menu 30; then
  cp "$E2E_ARTIFACTS/demo-menu.png" "$shot"
  demo_failed "$FAIL_REASON; screenshot written to ${shot#"$root"/}"
fi
cp "$E2E_ARTIFACTS/demo-menu.png" "$shot"
echo "demo: menu is up; screenshot written to ${shot#"$root"/}"
echo "demo: clicking Maths"
# shellcheck disable=SC2086
e2e_click_design ${SUBJECT_RECT[Maths]}
e2e_wait_exit 20 || demo_failed "the launcher still runs 20s after Maths was clicked"
[ "$LAUNCH_RC" = 0 ] || demo_failed "the launcher ended with exit code $LAUNCH_RC after Maths was clicked"
show_result
if [ $cd_edition = 1 ]; then
  e2e_check_handoff_record Maths 2 'E:\' CDDrive=E CDDriveSpecified=1 || demo_failed "$FAIL_REASON"
else
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN" || demo_failed "$FAIL_REASON"
fi
e2e_check_intro_started || demo_failed "$FAIL_REASON"
echo "demo: the record and the introduction program's start are as expected"
