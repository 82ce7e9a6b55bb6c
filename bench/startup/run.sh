#!/usr/bin/env bash
# Start-up figures of the built launcher under Wine, side by side with the reference program
# that only opens one full-screen window (tools/minimal_window), in the same Wine session.
#
# usage: bench/startup/run.sh [--runs N] [--cd]
#   --runs N   measured rounds (default 7); one unmeasured warm-up round comes first
#   --cd       also time the CD edition (disc in drive E:) against the Download edition, from
#              the window's background painted to the menu painted, both seen by pixel probes
#
# Rounds alternate launcher, reference, launcher, reference ... and report medians of:
#   window   start of the process -> its full-screen window is mapped (both programs);
#            goal: launcher / reference <= 1.5
#   menu     start -> the subject menu is painted (the three buttons' centres polled every 2 ms)
#   handoff  click on a subject -> intro program started. The hand-off waits until its start
#            second, rounded, plus one: 0.5 to 1.5 s, 1 s on average over clicks at random
#            moments, so the mean less 1 s estimates the rest (click sound, record, start)
# and the size of launcher.exe (goal < 2 MB). Prints figures; it is not a test.
set -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=7
with_cd=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --cd) with_cd=1 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

export E2E_ARTIFACTS="$root/artifacts/bench-startup"
export E2E_MENU_BUTTONS_ONLY=1  # the menu counts as painted once its buttons show
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
# Not alongside an end-to-end run: both would time each other.
mkdir -p "$root/build"
exec 9>"$root/build/e2e.lock"
flock -w 900 9 || { echo "bench: an end-to-end run holds build/e2e.lock" >&2; exit 1; }
rm -rf "$E2E_ARTIFACTS"
mkdir -p "$E2E_ARTIFACTS/logs"
e2e_find_programs || exit 1
SCREEN_PROBE=${SCREEN_PROBE:-$root/build/host/tools/screen_probe/screen_probe}
[ -x "$SCREEN_PROBE" ] || { echo "bench: $SCREEN_PROBE not built (cmake --build --preset host)" >&2; exit 1; }
REFERENCE_EXE=${REFERENCE_EXE:-$(find "$root/build/windows" -name 'minimal_window*.exe' -type f 2>/dev/null | head -1)}
if [ -z "$REFERENCE_EXE" ]; then
  echo "bench: tools/minimal_window's exe not built (build/windows; or set REFERENCE_EXE)" >&2
  exit 1
fi

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/launcher-bench.XXXXXX")
REF_PID=""
cleanup() {
  [ -n "$REF_PID" ] && { kill "$REF_PID" 2>/dev/null; wait "$REF_PID" 2>/dev/null; }
  e2e_kill_launcher
  e2e_wine_stop
  e2e_stop_xvfb
  rm -rf "$E2E_WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now() { date +%s.%N; }
elapsed_ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", (b - a) * 1000 + 0.5 }'; }

# Polls for a visible window whose name matches REGEX (and that is not in SKIP) every 10 ms;
# prints its id. xdotool's own --sync waits too long between looks for timing.
poll_window() {
  local regex=$1 limit=$2 skip=${3:-} deadline w
  deadline=$(awk -v t="$(now)" -v l="$limit" 'BEGIN { printf "%.3f", t + l }')
  while :; do
    for w in $(xdotool search --onlyvisible --name "$regex" 2>/dev/null); do
      [ "$w" = "$E2E_ROOT_WINDOW" ] && continue
      case " $skip " in *" $w "*) continue ;; esac
      echo "$w"; return 0
    done
    awk -v t="$(now)" -v d="$deadline" 'BEGIN { exit !(t > d) }' && return 1
    sleep 0.01
  done
}

e2e_screen 1024 768
e2e_prefix_init || exit 1
e2e_drives none
wineserver -p  # keep the session up between runs, so no run pays for starting it

declare -a WIN_A WIN_B MENU HANDOFF AFTER_WAIT MENU_DL MENU_CD MENU_SHOWN MENU_DL_SHOWN MENU_CD_SHOWN

# One launcher run: window mapped, menu painted, then Maths clicked. Appends to the arrays
# named by the arguments (window, menu, handoff); "-" skips one.
launcher_round() {
  local win_var=$1 menu_var=$2 handoff_var=$3 t0 t1 t2 t3 t4
  rm -f "$INSTALL_DIR/intro-started.log"
  # The probe watches the three buttons' centres from the moment the launcher starts.
  local points=() s c probe_pid
  for s in "${SUBJECTS_SHOWN[@]}"; do
    # shellcheck disable=SC2086
    c=($(e2e_design_centre $(e2e_screen_size) ${SUBJECT_RECT[$s]}))
    points+=("${c[0]},${c[1]},${SUBJECT_COLOUR[$s]#\#}")
  done
  "$SCREEN_PROBE" 30000 "${points[@]}" >"$E2E_WORK/probe.out" 2>"$E2E_WORK/probe.err" &
  probe_pid=$!
  # A second probe sees the window's background appear: the window shown and painted.
  # shellcheck disable=SC2046
  c=($(e2e_design_centre $(e2e_screen_size) 11400 8400 0 0))
  "$SCREEN_PROBE" 30000 "${c[0]},${c[1]},${BACKGROUND_COLOUR[ESub3456]#\#}" >"$E2E_WORK/probe-bg.out" 2>/dev/null &
  local bg_pid=$!
  t0=$(now)
  e2e_launch bench
  poll_window "^$CAPTION_PREFIX" 30 >/dev/null || { echo "bench: no launcher window" >&2; return 1; }
  t1=$(now)
  wait "$probe_pid" || { echo "bench: menu not painted: $(cat "$E2E_WORK/probe.err")" >&2; return 1; }
  wait "$bg_pid" || { echo "bench: background never painted" >&2; return 1; }
  t2=$(awk -v t="$t0" -v ms="$(cat "$E2E_WORK/probe.out")" 'BEGIN { printf "%.3f", t + ms / 1000 }')
  local shown_to_menu=$(( $(cat "$E2E_WORK/probe.out") - $(cat "$E2E_WORK/probe-bg.out") ))
  # shellcheck disable=SC2086
  local centre=($(e2e_design_centre $(e2e_screen_size) ${SUBJECT_RECT[Maths]}))
  xdotool mousemove "${centre[0]}" "${centre[1]}" sleep 0.2
  t3=$(now)
  xdotool click 1
  local k
  for k in $(seq 2000); do [ -s "$INSTALL_DIR/intro-started.log" ] && break; sleep 0.005; done
  t4=$(now)
  e2e_wait_exit 20 || { echo "bench: the launcher did not end" >&2; return 1; }
  [ "$win_var" != - ] && eval "$win_var+=($(elapsed_ms "$t0" "$t1"))"
  [ "$menu_var" != - ] && eval "$menu_var+=($(elapsed_ms "$t0" "$t2"))"
  [ "$menu_var" != - ] && eval "${menu_var}_SHOWN+=($shown_to_menu)"
  [ "$handoff_var" != - ] && eval "$handoff_var+=($(elapsed_ms "$t3" "$t4"))"
  # The wait ends at its start second, rounded, plus one; a click lands well inside a second,
  # so that end is the click's second rounded plus one, and what follows it is the start itself.
  [ "$handoff_var" != - ] && AFTER_WAIT+=($(elapsed_ms "$(awk -v t="$t3" 'BEGIN { printf "%.3f", int(t + 0.5) + 1 }')" "$t4"))
  return 0
}

reference_round() {
  local var=$1 t0 t1 before
  before=$(e2e_visible_windows | tr '\n' ' ')
  t0=$(now)
  (cd "$(dirname "$REFERENCE_EXE")" && exec wine "$(basename "$REFERENCE_EXE")") >"$E2E_ARTIFACTS/logs/reference.log" 2>&1 &
  REF_PID=$!
  poll_window '.*' 30 "$before" >/dev/null || { echo "bench: no reference window" >&2; return 1; }
  t1=$(now)
  kill "$REF_PID" 2>/dev/null; wait "$REF_PID" 2>/dev/null; REF_PID=""
  sleep 0.3
  [ "$var" != - ] && eval "$var+=($(elapsed_ms "$t0" "$t1"))"
  return 0
}

mean() { printf '%s\n' "$@" | awk '{ t += $1 } END { if (NR == 0) print 0; else printf "%d\n", t / NR + 0.5 }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2 + 0.5) }'; }

e2e_install || exit 1
echo "bench: warm-up round"
launcher_round - - - || exit 1
reference_round - || exit 1
for r in $(seq "$runs"); do
  launcher_round WIN_A MENU HANDOFF || exit 1
  reference_round WIN_B || exit 1
done

if [ $with_cd = 1 ]; then
  rm -rf "$CD_DIR"; "$root/tools/demo/make_cd.sh" "$CD_DIR" 1 2
  e2e_drives cd
  wineserver -p
  for r in $(seq "$runs"); do
    e2e_install || exit 1
    launcher_round - MENU_DL - || exit 1
    e2e_install --cd || exit 1
    launcher_round - MENU_CD - || exit 1
  done
fi

a=$(median "${WIN_A[@]}"); b=$(median "${WIN_B[@]}")
echo
echo "rounds: $runs (launcher and reference alternating), screen $E2E_SCREEN"
printf '%-44s %8s ms   (%s)\n' "launcher: start -> window mapped, median" "$a" "${WIN_A[*]}"
printf '%-44s %8s ms   (%s)\n' "reference: start -> window mapped, median" "$b" "${WIN_B[*]}"
awk -v a="$a" -v b="$b" 'BEGIN { printf "%-44s %8.2f      (goal <= 1.5)\n", "ratio launcher / reference", a / b }'
m=$(median "${MENU[@]}")
printf '%-44s %8s ms   (%s)\n' "launcher: start -> menu painted, median" "$m" "${MENU[*]}"
awk -v a="$m" -v b="$b" 'BEGIN { printf "%-44s %8.2f      (goal <= 1.5)\n", "ratio menu painted / reference window", a / b }'
printf '%-44s %8s ms   (%s)\n' "click -> intro started, mean" "$(mean "${HANDOFF[@]}")" "${HANDOFF[*]}"
printf '%-44s %8s ms   (goal: small; the wait itself is by design)\n' "  of which not the wait (mean less 1 s), est." \
  "$(( $(mean "${HANDOFF[@]}") - 1000 ))"
printf '%-44s %8s ms   (%s)\n' "  end of the wait -> intro started, median" "$(median "${AFTER_WAIT[@]}")" "${AFTER_WAIT[*]}"
if [ $with_cd = 1 ]; then
  dl=$(median "${MENU_DL[@]}"); cdm=$(median "${MENU_CD[@]}")
  printf '%-44s %8s ms   (%s)\n' "Download edition: start -> menu, median" "$dl" "${MENU_DL[*]}"
  printf '%-44s %8s ms   (%s)\n' "CD edition: start -> menu, median" "$cdm" "${MENU_CD[*]}"
  dl=$(median "${MENU_DL_SHOWN[@]}"); cdm=$(median "${MENU_CD_SHOWN[@]}")
  printf '%-44s %8s ms   (%s)\n' "Download edition: background -> menu, median" "$dl" "${MENU_DL_SHOWN[*]}"
  printf '%-44s %8s ms   (%s)\n' "CD edition: background -> menu, median" "$cdm" "${MENU_CD_SHOWN[*]}"
  awk -v a="$cdm" -v b="$dl" 'BEGIN { printf "%-44s %8.2f      (goal <= 1.2)\n", "ratio CD / Download, background -> menu", a / b }'
  awk -v a="$(median "${MENU_CD[@]}")" -v b="$(median "${MENU_DL[@]}")" 'BEGIN { printf "%-44s %8.2f\n", "ratio CD / Download, start -> menu", a / b }'
fi
size=$(stat -c %s "$LAUNCHER_EXE")
awk -v s="$size" 'BEGIN { printf "%-44s %8d bytes (%.2f MB; goal < 2 MB)\n", "launcher.exe size", s, s / 1048576 }'
