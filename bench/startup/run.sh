#!/usr/bin/env bash
# Start-up figures of the built launcher under Wine, side by side with the reference program
# that only opens one full-screen window (tools/minimal_window), in the same Wine session.
#
# usage: bench/startup/run.sh [--runs N] [--cd] [--any-cpu]
#   --runs N   measured rounds (default 9); one unmeasured warm-up round comes first
#   --any-cpu  Wine's server and the programs measured run where the system puts them. Without it
#              they all run on the first CPU (the X server and the probes where the system puts
#              them): apart, each call a program makes to the server may have to wake the other
#              CPU, and whether it does is decided afresh at each start. On a 2-CPU virtual machine
#              the launcher, which makes many such calls, then takes up to twice as long in one
#              round as in the next, while the reference, which makes few, hardly changes. On one
#              CPU a call is a switch between two processes, as a system call is on Windows, and
#              most rounds agree to within a few milliseconds.
#   --cd       also time the CD edition (disc in drive E:) against the Download edition, from
#              the window's background painted to the menu painted, both seen by pixel probes
#
# BASELINE_EXE (or BASELINE_DIR, a checkout whose build/windows holds one) names an earlier
# launcher.exe, or several separated by ':': their rounds then alternate with this build's in the
# same session, so "before" and "after" are measured side by side. LAUNCHER_EXE and REFERENCE_EXE
# override the others.
#
# Rounds alternate launcher, [baseline,] reference ... and report medians of:
#   window   start of the process -> its full-screen window is mapped (both programs; the X map event)
#   menu     start -> the subject menu is painted (the three buttons' centres polled every 2 ms)
#   handoff  click on a subject -> intro program started, less the wait: started as the system
#            created its process (the stand-in logs its creation time), and, for comparison, as
#            the stand-in wrote its first line after its own start-up under Wine. The click's moment is
#            seen on the screen (the pointer's arrival shows the button's selected look; the
#            click follows 0.3 s later in the same xdotool run), the record's write as the
#            settings file's change. The wait ends at the second its start is in, rounded, plus
#            one, so the rest (click sound, record, starting the program) is what is counted
# and the size of launcher.exe. Beside the ratios of the medians to the reference's, the median of
# each round's own ratio (launcher and reference in the same round: a round that is slow for every
# program drops out of it). Prints each figure beside its goal; it is not a test.
set -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=9
with_cd=0
one_cpu=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --cd) with_cd=1 ;;
    --any-cpu) one_cpu=0 ;;
    -h|--help) sed -n '2,33p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

export E2E_ARTIFACTS="$root/artifacts/bench-startup"
export E2E_MENU_BUTTONS_ONLY=1  # the menu counts as painted once its buttons show
# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
# Not alongside an end-to-end run: both would time each other.
e2e_bench_begin bench || exit 1
e2e_find_programs || exit 1
SCREEN_PROBE=${SCREEN_PROBE:-$root/build/host/tools/screen_probe/screen_probe}
[ -x "$SCREEN_PROBE" ] || { echo "bench: $SCREEN_PROBE not built (cmake --build --preset host)" >&2; exit 1; }
REFERENCE_EXE=${REFERENCE_EXE:-$(find "$root/build/windows" -name 'minimal_window*.exe' -type f 2>/dev/null | head -1)}
e2e_bench_variants launcher.exe || exit 1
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

# Starts a probe that sees the X server map a top-level window named like REGEX; its output
# file then holds the milliseconds from the probe's start. The map event is exact where polling
# the window list with xdotool lagged by tens of milliseconds, the more the more windows there are.
start_map_probe() {
  "$SCREEN_PROBE" 30000 --mapped "$1" >"$2" 2>"$2.err" &
  MAP_PROBE_PID=$!
}
e2e_screen 1024 768
e2e_prefix_init || exit 1
e2e_drives none
wineserver -p  # keep the session up between runs, so no run pays for starting it
[ $one_cpu = 0 ] || e2e_wine_one_cpu 0 || exit 1

# Figures go to arrays named FIGURE_VARIANT: variant "new" is this build, the others earlier ones.
exe_of() { echo "${VARIANT_EXE[$1]}"; }
use_variant() { cp "$(exe_of "$1")" "$INSTALL_DIR/launcher.exe"; }
push() { [ "$1" != - ] && eval "$1+=($2)"; return 0; }
settings_stamp() { stat -c %Y.%y "$INSTALL_DIR/Variables.dor" 2>/dev/null; }

# One launcher run: window mapped, menu painted, then Maths clicked. Appends to the arrays
# named by the arguments (window, menu, background -> menu, click -> intro's process created
# less the wait, the same to the intro's first line, end of the wait -> intro's first line);
# "-" skips one.
launcher_round() {
  local win_var=$1 menu_var=$2 shown_var=$3 created_var=$4 handoff_var=$5 after_var=$6 t3 t4 tw
  rm -f "$INSTALL_DIR/intro-started.log" "$INSTALL_DIR/intro-created.log"
  # The hand-off writes nothing when the record holds its values already (the round before wrote
  # them): values no hand-off writes make every round's click change the record, whatever it held.
  "$SETTINGSDB" set "$INSTALL_DIR/Variables.dor" --password "$SETTINGS_PASSWORD" 'CDPath=D:\Bench\' Practicetype=Bn \
    >/dev/null 2>"$E2E_WORK/seed.err" || { echo "bench: cannot set the record before the round: $(cat "$E2E_WORK/seed.err")" >&2; return 1; }
  xdotool mousemove 0 0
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
  start_map_probe "^$CAPTION_PREFIX" "$E2E_WORK/probe-map.out"
  e2e_launch bench
  wait "$MAP_PROBE_PID" || { echo "bench: no launcher window: $(cat "$E2E_WORK/probe-map.out.err")" >&2; return 1; }
  wait "$probe_pid" || { echo "bench: menu not painted: $(cat "$E2E_WORK/probe.err")" >&2; return 1; }
  wait "$bg_pid" || { echo "bench: background never painted" >&2; return 1; }
  local shown_to_menu=$(( $(cat "$E2E_WORK/probe.out") - $(cat "$E2E_WORK/probe-bg.out") ))
  # The click. xdotool takes about 0.1 s to start, so the moment it clicks is seen instead: it
  # moves the pointer onto Maths, whose selected look (a yellow border) a probe watches for,
  # and clicks 0.3 s later in the same process.
  local maths=(${SUBJECT_RECT[Maths]}) size=($(e2e_screen_size))
  # shellcheck disable=SC2086
  local centre=($(e2e_design_centre ${size[*]} ${SUBJECT_RECT[Maths]}))
  local edge=($(e2e_design_centre ${size[*]} "${maths[0]}" "${maths[1]}" "${maths[2]}" 0))
  edge[1]=$(awk -v y="${edge[1]}" -v w="${size[0]}" -v h="${size[1]}" \
    'BEGIN { s = w / 800; if (h / 600 < s) s = h / 600; printf "%d", y + 7 * s + 0.5 }')
  # The CD edition's detection wrote the record already; the hand-off's write changes it again.
  local before k tp hover_pid
  before=$(settings_stamp)
  "$SCREEN_PROBE" 10000 "${edge[0]},${edge[1]},FFE21A" >"$E2E_WORK/probe-hover.out" 2>"$E2E_WORK/probe.err" &
  hover_pid=$!
  tp=$(now)
  # Started so that the click lands late in a second (about 0.4 s on): the wait's end, the
  # second its start is in, rounded, plus one, cannot then be mistaken.
  while awk -v t="$(now)" 'BEGIN { f = t - int(t); exit !(f < 0.35 || f > 0.45) }'; do sleep 0.005; done
  xdotool mousemove "${centre[0]}" "${centre[1]}" sleep 0.3 click 1 &
  wait "$hover_pid" || { echo "bench: the pointer never reached Maths: $(cat "$E2E_WORK/probe.err")" >&2; return 1; }
  t3=$(awk -v t="$tp" -v ms="$(cat "$E2E_WORK/probe-hover.out")" 'BEGIN { printf "%.3f", t + ms / 1000 + 0.3 }')
  tw=""
  for k in $(seq 4000); do
    if [ -z "$tw" ] && [ "$(settings_stamp)" != "$before" ]; then tw=$(now); fi
    [ -s "$INSTALL_DIR/intro-started.log" ] && break
    sleep 0.002
  done
  t4=$(now)
  e2e_wait_exit 20 || { echo "bench: the launcher did not end" >&2; return 1; }
  push "$win_var" "$(cat "$E2E_WORK/probe-map.out")"
  push "$menu_var" "$(cat "$E2E_WORK/probe.out")"
  push "$shown_var" "$shown_to_menu"
  [ -n "$tw" ] || { echo "bench: the hand-off's record write was not seen" >&2; return 1; }
  # What is left once the wait is taken off: the click to the write, and the wait's end to the
  # intro program's start.
  local end
  end=$(awk -v t="$t3" 'BEGIN { printf "%.3f", int(t + 0.5) + 1 }')
  push "$handoff_var" "$(( $(elapsed_ms "$t3" "$tw") + $(elapsed_ms "$end" "$t4") ))"
  if [ "$created_var" != - ]; then
    local created
    created=$(head -1 "$INSTALL_DIR/intro-created.log" 2>/dev/null)
    [ -n "$created" ] || { echo "bench: the intro stand-in logged no creation time" >&2; return 1; }
    push "$created_var" "$(( $(elapsed_ms "$t3" "$tw") + $(elapsed_ms "$end" "$created") ))"
  fi
  push "$after_var" "$(elapsed_ms "$end" "$t4")"
  return 0
}

reference_round() {
  local var=$1
  start_map_probe '^Minimal window$' "$E2E_WORK/probe-map.out"
  # With the launcher's debug settings, so that neither pays for printing what the other does not.
  (cd "$(dirname "$REFERENCE_EXE")" && WINEDEBUG=-all,+msgbox e2e_exec_wine "$(basename "$REFERENCE_EXE")") \
    >"$E2E_ARTIFACTS/logs/reference.log" 2>&1 &
  REF_PID=$!
  wait "$MAP_PROBE_PID" || { echo "bench: no reference window: $(cat "$E2E_WORK/probe-map.out.err")" >&2; return 1; }
  kill "$REF_PID" 2>/dev/null; wait "$REF_PID" 2>/dev/null; REF_PID=""
  sleep 0.3
  push "$var" "$(cat "$E2E_WORK/probe-map.out")"
}


e2e_install || exit 1
echo "bench: warm-up round"
for v in "${VARIANTS[@]}"; do use_variant "$v"; launcher_round - - - - - - || exit 1; done
reference_round - || exit 1
for r in $(seq "$runs"); do
  for v in "${VARIANTS[@]}"; do
    use_variant "$v"
    launcher_round "WIN_$v" "MENU_$v" - "CREATED_$v" "HANDOFF_$v" "AFTER_$v" || exit 1
  done
  reference_round REF || exit 1
done

if [ $with_cd = 1 ]; then
  rm -rf "$CD_DIR"; "$root/tools/demo/make_cd.sh" "$CD_DIR" 1 2
  e2e_drives cd
  wineserver -p
  [ $one_cpu = 0 ] || e2e_wine_one_cpu 0 || exit 1
  # The drives' change restarted the session: a round nobody counts starts its services again.
  e2e_install || exit 1
  use_variant new
  launcher_round - - - - - - || exit 1
  for r in $(seq "$runs"); do
    for v in "${VARIANTS[@]}"; do
      e2e_install || exit 1
      use_variant "$v"
      launcher_round - "DLMENU_$v" "DLSHOWN_$v" - - - || exit 1
      e2e_install --cd || exit 1
      use_variant "$v"
      launcher_round - "CDMENU_$v" "CDSHOWN_$v" - - - || exit 1
    done
  done
fi

# row LABEL ARRAY: the median of every variant, then the rounds of each.
row() { e2e_bench_row "$1" "$2" e2e_median ms 8; }
# ratio LABEL GOAL EXPRESSION-OF-a-AND-b ARRAY-A ARRAY-B: per variant, the ratio of two medians
# (ARRAY-B may be REF, which has no variants).
ratio() {
  local label=$1 goal=$2 a_array=$3 b_array=$4 v line=""
  for v in "${VARIANTS[@]}"; do
    eval "local a=(\"\${${a_array}_$v[@]}\")"
    if [ "$b_array" = REF ]; then local b=("${REF[@]}"); else eval "local b=(\"\${${b_array}_$v[@]}\")"; fi
    line+=$(awk -v a="$(e2e_median "${a[@]}")" -v b="$(e2e_median "${b[@]}")" 'BEGIN { printf " %8.2f", a / b }')
  done
  printf '%-46s%s     (goal %s)\n' "$label" "$line" "$goal"
}

# paired LABEL ARRAY: per variant, the median over the rounds of the round's figure over the
# reference's in the same round. A round that is slow for every program drops out of it.
paired() {
  local label=$1 a_array=$2 v i line=""
  for v in "${VARIANTS[@]}"; do
    eval "local a=(\"\${${a_array}_$v[@]}\")"
    line+=$(for i in "${!a[@]}"; do awk -v a="${a[$i]}" -v b="${REF[$i]}" 'BEGIN { printf "%.4f\n", a / b }'; done |
      sort -g | awk '{ v[NR] = $1 } END { printf " %8.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  done
  printf '%-46s%s\n' "$label" "$line"
}

echo
echo "rounds: $runs, screen $E2E_SCREEN; launcher variants and the reference program alternate"
for v in "${VARIANTS[@]}"; do echo "  $v = $(exe_of "$v")"; done
printf '%-46s' ""; for v in "${VARIANTS[@]}"; do printf ' %8s' "$v"; done; echo
printf '%-46s %8s ms  (%s)\n' "reference: start -> window mapped" "$(e2e_median "${REF[@]}")" "${REF[*]}"
row "launcher: start -> window mapped" WIN
ratio "ratio window mapped / reference window" "<= 1.25" WIN REF
paired "  window: the median of each round's ratio" WIN
row "launcher: start -> menu painted" MENU
ratio "ratio menu painted / reference window" "<= 1.5" MENU REF
paired "  menu: the median of each round's ratio" MENU
row "click -> intro process created, less the wait" CREATED
printf '%-46s     (goal <= 25 ms)\n' "  (click sound, record, program start)"
row "click -> intro's first line, less the wait" HANDOFF
row "  of which end of the wait -> first line" AFTER
if [ $with_cd = 1 ]; then
  row "Download edition: start -> menu" DLMENU
  row "CD edition: start -> menu" CDMENU
  row "Download edition: background -> menu" DLSHOWN
  row "CD edition: background -> menu" CDSHOWN
  printf '%-46s     (goal: CD <= 1.5 x Download, or CD < 15 ms)\n' ""
  ratio "ratio CD / Download, background -> menu" "<= 1.5" CDSHOWN DLSHOWN
  ratio "ratio CD / Download, start -> menu" "-" CDMENU DLMENU
fi
for v in "${VARIANTS[@]}"; do
  size=$(stat -c %s "$(exe_of "$v")")
  awk -v s="$size" -v v="$v" 'BEGIN { printf "%-46s %8d bytes (%d KB; goal < 800 KB)\n", "launcher.exe size, " v, s, s / 1024 + 0.5 }'
done
