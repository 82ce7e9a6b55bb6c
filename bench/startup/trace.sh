#!/usr/bin/env bash
# One launcher run under Wine with a time-stamped trace of the calls launcher.exe makes into
# Windows (Wine's relay channel, limited to calls from launcher.exe), for finding where start-up
# and the hand-off spend their time. Download edition at 1024x768: start, menu, click on Maths.
# The relay trace slows every call down: read it for order and gaps, not for absolute times.
#
# usage: bench/startup/trace.sh [--cd] [OUT]   (default OUT: artifacts/bench-trace/launcher.trace)
# RELAY_INCLUDE limits the relay to the calls it lists (dll.Function;...), which keeps the rest at
# full speed. TRACE_CHANNELS replaces the Wine debug channels (e.g. +timestamp,+loaddll: DLL loads alone, at full speed).
set -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd_edition=0
[ "${1:-}" = --cd ] && { cd_edition=1; shift; }
export E2E_ARTIFACTS="$root/artifacts/bench-trace"
out=${1:-$E2E_ARTIFACTS/launcher.trace}
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_bench_begin trace || exit 1
e2e_find_programs || exit 1
e2e_bench_workspace trace

e2e_screen 1024 768
e2e_prefix_init || exit 1
if [ $cd_edition = 1 ]; then
  "$root/tools/demo/make_cd.sh" "$CD_DIR" 1 2 >/dev/null
  e2e_drives cd
  e2e_install --cd || exit 1
else
  e2e_drives none
  e2e_install || exit 1
fi
e2e_regedit <<REG
[HKEY_CURRENT_USER\\Software\\Wine\\Debug]
"RelayFromInclude"="launcher.exe"
"RelayInclude"="${RELAY_INCLUDE:-}"
REG
wineserver -p
# The session's first window program starts the desktop process; let another program pay for it.
reference=${REFERENCE_EXE:-$root/build/windows/tools/minimal_window/minimal_window.exe}
# Its trace, with the same channels, shows what any window program costs: OUT.reference.
(cd "$(dirname "$reference")" && exec wine "$(basename "$reference")") >/dev/null 2>&1 &
sleep 2; kill $! 2>/dev/null; wait $! 2>/dev/null
(cd "$(dirname "$reference")" && WINEDEBUG=${TRACE_CHANNELS:-+timestamp,+relay,+loaddll} exec wine "$(basename "$reference")") >"$out.reference" 2>&1 &
sleep 2; kill $! 2>/dev/null; wait $! 2>/dev/null
(cd "$INSTALL_DIR" && WINEDEBUG=${TRACE_CHANNELS:-+timestamp,+relay,+loaddll} exec wine launcher.exe) >"$out" 2>&1 &
LAUNCH_PID=$!
e2e_wait_menu trace-menu 60 || { echo "trace: $FAIL_REASON" >&2; exit 1; }
# shellcheck disable=SC2086
e2e_click_design ${SUBJECT_RECT[Maths]}
e2e_wait_exit 60 || { echo "trace: the launcher did not end" >&2; exit 1; }
echo "trace: $(wc -l <"$out") lines in $out"
