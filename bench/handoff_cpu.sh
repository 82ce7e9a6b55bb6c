#!/usr/bin/env bash
# Processor time the launcher spends across a hand-off under Wine: from the click on a subject
# to the end of its process (click sound, record, the one-second wait, the intro program's start),
# read from /proc (utime + stime of the launcher's process), and beside it the time Wine's server
# process spent meanwhile, where much of the work of a program's window calls lands under Wine.
# Two builds side by side, one round of each in turn, so that both meet the same machine load.
#
# usage: bench/handoff_cpu.sh [--runs N] [--before EXE] [--after EXE]
#   --runs N      measured rounds (default 9) after one unmeasured warm-up round
#   --before EXE  the launcher.exe to compare against (e.g. a build of an earlier commit)
#   --after EXE   default build/windows/launcher.exe
# Prints each build's medians: launcher CPU ms, Wine server CPU ms, wall-clock ms of the hand-off.
# The kernel counts CPU time in ticks (usually 10 ms). Prints figures; it is not a test.
set -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=9
before=""
after="$root/build/windows/launcher.exe"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --before) before=${2:?--before needs an exe}; shift ;;
    --after) after=${2:?--after needs an exe}; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

export E2E_ARTIFACTS="$root/artifacts/bench-handoff-cpu"
export E2E_MENU_BUTTONS_ONLY=1
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
e2e_bench_begin bench || exit 1
LAUNCHER_EXE=$after
e2e_find_programs || exit 1
builds=(after)
[ -n "$before" ] && builds=(before after)
declare -A EXE=([before]=$before [after]=$after)
for b in "${builds[@]}"; do [ -f "${EXE[$b]}" ] || { echo "bench: no ${EXE[$b]}" >&2; exit 1; }; done

e2e_bench_workspace bench

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
now_ms() { date +%s%3N; }
# The Wine server of this run's prefix.
wineserver_pid() {
  local p
  for p in $(pgrep "^wineserver"); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return 0; }
  done
  return 1
}

# round BUILD: prints "CPU_MS SERVER_CPU_MS WALL_MS" of one hand-off of that build.
round() {
  local build=$1
  LAUNCHER_EXE=${EXE[$build]}
  e2e_install >/dev/null || return 1
  e2e_launch "$build"
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || { log "bench: $build: no launcher window"; return 1; }
  e2e_wait_menu "$build-menu" 15 || { log "bench: $build: $FAIL_REASON"; return 1; }
  # The launcher's own process: wine execs the program in the process it started.
  grep -qa 'launcher.exe' "/proc/$LAUNCH_PID/cmdline" || { log "bench: $build: process $LAUNCH_PID is not the launcher"; return 1; }
  sleep 0.5
  local t0 c0 c1="" t1 s k server w0 w1
  server=$(wineserver_pid) || { log "bench: $build: no Wine server found"; return 1; }
  w0=$(cpu_ticks "$server")
  c0=$(cpu_ticks "$LAUNCH_PID")
  t0=$(now_ms)
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[Maths]}
  # The shell reaps the process as soon as it ends, so the last reading taken while it ran
  # counts: it misses at most the last 10 ms.
  for k in $(seq 2000); do
    s=$(cpu_ticks "$LAUNCH_PID")
    [ -n "$s" ] || break
    c1=$s
    sleep 0.01
  done
  t1=$(now_ms)
  w1=$(cpu_ticks "$server")
  wait "$LAUNCH_PID" 2>/dev/null
  LAUNCH_PID=""
  [ -n "$c1" ] || { log "bench: $build: the launcher's end was not seen"; return 1; }
  # The click itself, xdotool's 0.2 s pause before it, is not the launcher's.
  echo "$(( (c1 - c0) * 1000 / ticks_per_second )) $(( (w1 - w0) * 1000 / ticks_per_second )) $((t1 - t0 - 200))"
}

e2e_screen 1024 768
e2e_prefix_init || exit 1
e2e_drives none
echo "bench: warm-up round"
for b in "${builds[@]}"; do round "$b" >/dev/null || exit 1; done
declare -A CPU SERVER WALL
for r in $(seq "$runs"); do
  line="round $r:"
  for b in "${builds[@]}"; do
    read -r cpu server wall < <(round "$b") || exit 1
    [ -n "$wall" ] || exit 1
    CPU[$b]+=" $cpu"; SERVER[$b]+=" $server"; WALL[$b]+=" $wall"
    line+=" $b launcher ${cpu} ms, server ${server} ms, wall ${wall} ms;"
  done
  echo "$line"
done
echo
echo "medians over $runs rounds (CPU time in ms, ticks of $((1000 / ticks_per_second)) ms):"
printf '%-7s %-14s %-14s %s\n' build "launcher CPU" "server CPU" "wall"
for b in "${builds[@]}"; do
  # shellcheck disable=SC2086
  printf '%-7s %-14s %-14s %s\n' "$b" "$(e2e_median ${CPU[$b]})" "$(e2e_median ${SERVER[$b]})" "$(e2e_median ${WALL[$b]})"
done
