# End-to-end harness: the built launcher.exe under Wine on an Xvfb screen.
# Sourced by run.sh, demo.sh and the start-up benchmark; needs bash.
#
# One Wine prefix per run (wineboot is slow); the install folder inside it is rebuilt for
# every test. Screenshots and logs go to artifacts/e2e/.

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_DIR="$E2E_ROOT/tests/e2e"
E2E_ARTIFACTS=${E2E_ARTIFACTS:-$E2E_ROOT/artifacts/e2e}
# shellcheck source=../../tools/demo/palette.sh
source "$E2E_ROOT/tools/demo/palette.sh"

# LEVEL, PRODUCT_CODE, the install folder and introduction program as Windows names them
# (INSTALL_WIN, INTRO_WIN), CAPTION_PREFIX, BACKGROUND, the message texts, the subjects' codes and
# the design rectangles (twips: left top width height) come from the code itself, through
# tools/design_dump, for the level and product code launcher.exe was built for (the launcher.env
# beside it); see e2e_find_programs.

# E2E_DESKTOP=1: every program of the prefix runs inside Wine's virtual desktop, which manages
# focus, activation and z-order as Windows does and has a taskbar. The X server then sees one
# window, the desktop, so windows are read through the window probe, as the session sees them.
E2E_DESKTOP=${E2E_DESKTOP:-0}

log() { printf '%s\n' "$*" >&2; }
die() { log "e2e: $*"; exit 2; }

# Under pipefail a "grep -q" at the end of a pipe can fail it: grep leaves at its first match and
# the writer before it dies of the closed pipe. The harness lets grep read to the end (>/dev/null).

# ---- benchmarks ------------------------------------------------------------------------------

# For the benchmarks and the trace: one Wine run of this checkout at a time (they wait for each
# other on build/e2e.lock), in a fresh artifacts folder. NAME prefixes the message if it waits too long.
e2e_bench_begin() {
  mkdir -p "$E2E_ROOT/build"
  exec 9>"$E2E_ROOT/build/e2e.lock"
  flock -w 900 9 || { echo "$1: an end-to-end run holds build/e2e.lock" >&2; return 1; }
  rm -rf "$E2E_ARTIFACTS"
  mkdir -p "$E2E_ARTIFACTS/logs"
}

# A work folder of the run's own (E2E_WORK), and on exit or interruption: the launcher stopped,
# Wine and the X server ended, the folder removed.
e2e_bench_workspace() {
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/launcher-$1.XXXXXX")
  trap 'e2e_kill_launcher; e2e_wine_stop; e2e_stop_xvfb; rm -rf "$E2E_WORK"' EXIT
  trap 'exit 130' INT TERM
}

# e2e_bench_variants FILE: the builds a benchmark compares, in VARIANTS and VARIANT_EXE (by name):
# "new", LAUNCHER_EXE, and each earlier build that BASELINE_EXE (files) or BASELINE_DIR (checkouts
# with a build/windows, where FILE is taken) names, several separated by ':'. A git checkout's build
# is named by its commit, another folder's by its name, a file "old" (or "old2", ...). False, saying why, when one is missing.
e2e_bench_variants() {
  local file=$1 list entry name n=0
  VARIANTS=(new)
  declare -gA VARIANT_EXE=([new]=$LAUNCHER_EXE)
  if [ -n "${BASELINE_EXE:-}" ]; then list=$BASELINE_EXE; else list=${BASELINE_DIR:-}; fi
  local IFS=:
  for entry in $list; do
    n=$((n + 1))
    name=old; [ $n -gt 1 ] && name=old$n
    if [ -z "${BASELINE_EXE:-}" ]; then
      # A checkout of its own is named by its commit, an exported tree by its folder.
      if [ "$(git -C "$entry" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$entry" 2>/dev/null && pwd -P)" ]; then
        name=$(git -C "$entry" rev-parse --short=7 HEAD)
      elif [ -d "$entry" ]; then
        name=$(basename "$entry")
      fi
      name=${name//[^A-Za-z0-9_]/_}  # it names arrays
      entry=$entry/build/windows/$file
    fi
    [ -f "$entry" ] || { log "bench: no earlier build at $entry"; return 1; }
    VARIANTS+=("$name")
    VARIANT_EXE[$name]=$entry
  done
}

# The figures of a benchmark's rounds: their median (rounded), their largest.
e2e_median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2 + 0.5) }'; }
e2e_largest() { printf '%s\n' "$@" | sort -n | tail -1; }

# e2e_bench_row LABEL ARRAY STATISTIC UNIT WIDTH: for each build in VARIANTS, STATISTIC (one of
# the functions above) of the array named ARRAY_<build>, then every build's rounds.
e2e_bench_row() {
  local label=$1 array=$2 statistic=$3 unit=$4 width=$5 v line="" all=""
  for v in "${VARIANTS[@]}"; do
    eval "local values=(\"\${${array}_$v[@]}\")"
    line+=$(printf " %${width}s" "$("$statistic" "${values[@]}")")
    all+=" $v: ${values[*]};"
  done
  printf '%-46s%s %s  (%s)\n' "$label" "$line" "$unit" "${all# }"
}

# ---- built programs ---------------------------------------------------------------------------

# Paths of the built programs; each may be overridden from the environment.
e2e_find_programs() {
  if [ -z "${LAUNCHER_EXE:-}" ]; then
    LAUNCHER_EXE="$E2E_ROOT/build/windows/launcher.exe"
    [ -f "$LAUNCHER_EXE" ] || LAUNCHER_EXE=$(find "$E2E_ROOT/build/windows" -name launcher.exe -type f 2>/dev/null | head -1)
  fi
  INTRO_EXE=${INTRO_EXE:-$E2E_ROOT/build/windows/tools/intro_standin/intro_standin.exe}
  WINDOW_PROBE=${WINDOW_PROBE:-$E2E_ROOT/build/windows/tools/window_probe/window_probe.exe}
  SETTINGSDB=${SETTINGSDB:-$E2E_ROOT/build/host/tools/settingsdb/settingsdb}
  DESIGN_DUMP=${DESIGN_DUMP:-$E2E_ROOT/build/host/tools/design_dump/design_dump}
  SCREEN_PROBE=${SCREEN_PROBE:-$E2E_ROOT/build/host/tools/screen_probe/screen_probe}
  SCREEN_SIZE=${SCREEN_SIZE:-$E2E_ROOT/build/host/tools/screen_size/screen_size}
  FILE_HOLDER=${FILE_HOLDER:-$E2E_ROOT/build/windows/tools/file_holder/file_holder.exe}
  DISPLAY_MODE=${DISPLAY_MODE:-$E2E_ROOT/build/windows/tools/display_mode/display_mode.exe}
  # The database must carry the password the launcher was built with.
  SETTINGS_PASSWORD=${SETTINGS_PASSWORD:-$(sed -n 's/^LAUNCHER_SETTINGS_PASSWORD:STRING=//p' \
                                             "$E2E_ROOT/build/windows/CMakeCache.txt" 2>/dev/null)}
  SETTINGS_PASSWORD=${SETTINGS_PASSWORD:-tv5q06}
  local missing=()
  [ -n "$LAUNCHER_EXE" ] && [ -f "$LAUNCHER_EXE" ] || missing+=("launcher.exe (build/windows; or set LAUNCHER_EXE)")
  [ -f "$INTRO_EXE" ] || missing+=("intro stand-in $INTRO_EXE (or set INTRO_EXE)")
  [ -f "$WINDOW_PROBE" ] || missing+=("window probe $WINDOW_PROBE (or set WINDOW_PROBE)")
  [ -x "$SETTINGSDB" ] || missing+=("settingsdb tool $SETTINGSDB (or set SETTINGSDB)")
  [ -x "$DESIGN_DUMP" ] || missing+=("design_dump tool $DESIGN_DUMP (or set DESIGN_DUMP)")
  [ -x "$SCREEN_PROBE" ] || missing+=("screen probe $SCREEN_PROBE (or set SCREEN_PROBE)")
  [ -x "$SCREEN_SIZE" ] || missing+=("screen size tool $SCREEN_SIZE (or set SCREEN_SIZE)")
  [ -f "$FILE_HOLDER" ] || missing+=("file holder $FILE_HOLDER (or set FILE_HOLDER)")
  [ -f "$DISPLAY_MODE" ] || missing+=("display mode tool $DISPLAY_MODE (or set DISPLAY_MODE)")
  if [ ${#missing[@]} -gt 0 ]; then
    log "e2e: not built yet: ${missing[*]}"
    log "e2e: build with: cmake --preset windows && cmake --build --preset windows -j2 &&" \
        "cmake --preset host && cmake --build --preset host -j2"
    return 1
  fi
  e2e_read_design
}

# The design of the launcher LAUNCHER_EXE, whose build wrote its level and product code beside it.
e2e_read_design() {
  local design built=()
  if [ -f "${LAUNCHER_EXE%.exe}.env" ]; then
    built=(--level "$(. "${LAUNCHER_EXE%.exe}.env" && echo "$LEVEL")"
           --product-code "$(. "${LAUNCHER_EXE%.exe}.env" && echo "$PRODUCT_CODE")")
  fi
  design=$("$DESIGN_DUMP" "${built[@]}") || { log "e2e: $DESIGN_DUMP failed"; return 1; }
  eval "$design"
}

# ---- X screen ---------------------------------------------------------------------------------

E2E_XVFB_PID=""
E2E_SCREEN=""

# Starts Xvfb W x H on a display number it finds free itself (-displayfd), so that runs side by
# side never take each other's screen; it writes the number once it accepts connections.
e2e_start_xvfb() {
  local w=$1 h=$2 numfile n="" k
  numfile=$(mktemp "${TMPDIR:-/tmp}/launcher-xvfb.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "${w}x${h}x24" -nolisten tcp -noreset 3>"$numfile" \
    >>"$E2E_ARTIFACTS/logs/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  for k in $(seq 100); do
    n=$(head -n 1 "$numfile")
    [ -n "$n" ] && [ "$(wc -l <"$numfile")" -ge 1 ] && break
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
    n=""
    sleep 0.1
  done
  rm -f "$numfile"
  if [ -n "$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
    export DISPLAY=":$n"
    E2E_SCREEN="${w}x${h}"
    return 0
  fi
  kill "$E2E_XVFB_PID" 2>/dev/null; wait "$E2E_XVFB_PID" 2>/dev/null
  E2E_XVFB_PID=""
  die "Xvfb did not start (log: ${E2E_ARTIFACTS#"$E2E_ROOT"/}/logs/xvfb.log)"
}

e2e_stop_xvfb() {
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=""
    E2E_SCREEN=""
  fi
}

# Makes the screen W x H. Wine reads the screen size when its session starts, so a change of
# size also restarts the prefix's wineserver.
e2e_screen() {
  local w=$1 h=$2
  [ "$E2E_SCREEN" = "${w}x${h}" ] && return 0
  e2e_wine_stop
  e2e_stop_xvfb
  e2e_start_xvfb "$w" "$h"
  e2e_desktop_size
}

# The virtual desktop covers the X screen. Its name "shell" gives it Wine's taskbar.
e2e_desktop_size() {
  [ "$E2E_DESKTOP" = 1 ] && [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/system.reg" ] || return 0
  e2e_regedit <<EOF
[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="shell"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"shell"="$E2E_SCREEN"
EOF
  e2e_wine_stop
}

# ImageMagick reads numbers and format names by the locale (under tr_TR and ja_JP its "info:"
# output breaks and leaves a stray file): the harness runs it in the C locale, whatever the
# locale the launcher is tested in.
convert() { LC_ALL=C command convert "$@"; }
identify() { LC_ALL=C command identify "$@"; }
import() { LC_ALL=C command import "$@"; }
compare() { LC_ALL=C command compare "$@"; }

e2e_screenshot() {
  import -window root "$E2E_ARTIFACTS/$1.png" 2>/dev/null || log "e2e: screenshot $1 failed"
  printf '%s\n' "$E2E_ARTIFACTS/$1.png"
}

# colour_near "R G B" "#RRGGBB" TOLERANCE: every channel within tolerance.
e2e_colour_near() {
  local got=($1) want=${2#\#} tol=$3 k
  local ref=($((16#${want:0:2})) $((16#${want:2:2})) $((16#${want:4:2})))
  [ ${#got[@]} -eq 3 ] || return 1
  for k in 0 1 2; do
    local d=$((got[k] - ref[k]))
    [ ${d#-} -le "$tol" ] || return 1
  done
}

# Centre of a design rectangle (twips) on a W x H screen: the 800x600 canvas scaled uniformly
# to fit and centred, 15 twips a pixel, each edge rounded on its own.
e2e_design_centre() {
  local sw=$1 sh=$2 left=$3 top=$4 width=$5 height=$6
  awk -v sw="$sw" -v sh="$sh" -v l="$left" -v t="$top" -v w="$width" -v h="$height" 'BEGIN {
    s = sw / 800; if (sh / 600 < s) s = sh / 600
    cw = int(800 * s + 0.5); if (cw > sw) cw = sw
    ch = int(600 * s + 0.5); if (ch > sh) ch = sh
    ox = int((sw - cw) / 2); oy = int((sh - ch) / 2)
    x0 = ox + int(l / 15 * s + 0.5); x1 = ox + int((l + w) / 15 * s + 0.5)
    y0 = oy + int(t / 15 * s + 0.5); y1 = oy + int((t + h) / 15 * s + 0.5)
    printf "%d %d\n", int((x0 + x1) / 2), int((y0 + y1) / 2)
  }'
}

e2e_screen_size() { printf '%s\n' "${E2E_SCREEN/x/ }"; }

# ---- Wine prefix ------------------------------------------------------------------------------

# e2e_prefix_init [PREFIX]: a 32-bit prefix (default: fresh, in the run's work folder; an
# existing one is reused) and its system folder as a program sees it. The folders shown as
# drives E: and F: lie beside the prefix.
# The bare-X runs use a 32-bit prefix, the desktop runs a 64-bit one, where the launcher runs
# under WOW64 as on every Windows 11 PC (E2E_WINEARCH overrides).
# E2E_PREFIX names a prefix to use (and keep) in place of a new one in the run's work folder: the
# benchmarks' smoke run makes one for all of them.
e2e_prefix_init() {
  export WINEPREFIX=${1:-${E2E_PREFIX:-$E2E_WORK/prefix}}
  if [ "$E2E_DESKTOP" = 1 ]; then export WINEARCH=${E2E_WINEARCH:-win64}; else export WINEARCH=${E2E_WINEARCH:-win32}; fi
  E2E_DRIVES_SET=""
  export WINEDEBUG=-all
  # No Mono/Gecko install prompts: the launcher needs neither. No menu entries made outside the
  # prefix for the shortcuts a package installs.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # The prefix's own home: Wine links the prefix's Desktop and documents folders into it.
  if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then export XAUTHORITY="$HOME/.Xauthority"; fi
  export HOME="$WINEPREFIX.home"
  mkdir -p "$HOME"
  # As in every Windows desktop folder: removing a package's desktop shortcut never leaves it empty,
  # which Wine's installer would then remove, home and all.
  : >"$HOME/desktop.ini"
  local t0=$SECONDS
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$E2E_ARTIFACTS/logs/wineboot.log" 2>&1 || { log "e2e: wineboot -i failed"; return 1; }
  fi
  wineserver -w
  e2e_desktop_size
  INSTALL_DIR="$WINEPREFIX/drive_c/Program Files/Tavimo$PRODUCT_CODE"
  CD_DIR="$WINEPREFIX.cd"
  PICK_DIR="$WINEPREFIX.pick"
  mkdir -p "$CD_DIR" "$PICK_DIR"
  e2e_regedit <<'EOF'
[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
EOF
  # The system folder as Wine reports it to a program, read by the stand-in itself.
  rm -f "$WINEPREFIX/drive_c/system-dir.txt"
  wine "$INTRO_EXE" --system-dir 'C:\system-dir.txt' >/dev/null 2>&1
  WINSYS=$(cat "$WINEPREFIX/drive_c/system-dir.txt" 2>/dev/null)
  [ -n "$WINSYS" ] || { log "e2e: could not read the prefix's system folder"; return 1; }
  log "e2e: prefix ready in $((SECONDS - t0))s, system folder $WINSYS"
}

# Imports registry text (without the REGEDIT4 header) from stdin. In a 64-bit prefix the 64-bit
# view: that is where Wine's own services (the mount manager among them) read their settings,
# while a 32-bit program's HKEY_LOCAL_MACHINE\Software is redirected elsewhere.
e2e_regedit() {
  { printf 'REGEDIT4\n\n'; cat; printf '\n'; } >"$WINEPREFIX/drive_c/e2e-import.reg"
  if [ "$WINEARCH" = win64 ]; then
    wine reg import 'C:\e2e-import.reg' /reg:64 >/dev/null 2>&1 || log "e2e: reg import failed"
  else
    wine regedit /S 'C:\e2e-import.reg' >/dev/null 2>&1 || log "e2e: regedit failed"
  fi
  rm -f "$WINEPREFIX/drive_c/e2e-import.reg"
}

# Keeps this prefix's Wine session, and every program started through e2e_exec_wine from now on,
# on CPU number $1 (see bench/startup/run.sh --any-cpu).
e2e_wine_one_cpu() {
  local dir found=0
  for dir in /proc/[0-9]*; do
    case $(cat "$dir/comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    taskset -pc "$1" "${dir#/proc/}" >/dev/null || return 1
    found=1
  done
  [ $found = 1 ] || { log "e2e: no Wine session of $WINEPREFIX to keep on CPU $1"; return 1; }
  export E2E_WINE_CPU=$1
}

# Runs a Windows program in place of the (sub)shell that calls it: on the CPU e2e_wine_one_cpu
# chose, where it did; where the system puts it otherwise.
e2e_exec_wine() {
  [ -z "${E2E_WINE_CPU:-}" ] || exec taskset -c "$E2E_WINE_CPU" wine "$@"
  exec wine "$@"
}

e2e_wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  return 0
}

# Drive letters beyond C: and Z:. e2e_drives cd   -> E: is a CD-ROM drive showing $CD_DIR
#                                  e2e_drives pick -> no CD-ROM drive; F: a plain folder $PICK_DIR
#                                  e2e_drives none -> neither
# Wine's mount manager reads drive types when its session starts, hence the restart when the
# layout changes; the layout already set costs nothing.
E2E_DRIVES_SET=""
e2e_drives() {
  local dd="$WINEPREFIX/dosdevices"
  [ "$E2E_DRIVES_SET" = "$1" ] && return 0
  rm -f "$dd/e:" "$dd/f:"
  case "$1" in
    cd)
      ln -s "$CD_DIR" "$dd/e:"
      e2e_regedit <<'EOF'
[HKEY_LOCAL_MACHINE\Software\Wine\Drives]
"e:"="cdrom"
EOF
      ;;
    pick|none)
      e2e_regedit <<'EOF'
[HKEY_LOCAL_MACHINE\Software\Wine\Drives]
"e:"=-
EOF
      [ "$1" = pick ] && ln -s "$PICK_DIR" "$dd/f:"
      ;;
    *) die "e2e_drives: unknown layout $1" ;;
  esac
  e2e_wine_stop
  E2E_DRIVES_SET=$1
}

# ---- installation ------------------------------------------------------------------------------

# A fresh demo installation in the prefix; extra arguments go to make_install.sh (--cd).
# --course-only leaves the launcher out (a package installs it).
e2e_install() {
  local launcher=1
  [ "${1:-}" = --course-only ] && { launcher=0; shift; }
  rm -rf "$INSTALL_DIR"
  "$E2E_ROOT/tools/demo/make_install.sh" "$INSTALL_DIR" --intro "$INTRO_EXE" --settingsdb "$SETTINGSDB" \
    --password "$SETTINGS_PASSWORD" --product-code "$PRODUCT_CODE" "$@" >"$E2E_ARTIFACTS/logs/make_install.log" 2>&1 ||
    { FAIL_REASON="make_install.sh failed: $(tail -3 "$E2E_ARTIFACTS/logs/make_install.log" | tr '\n' ' ')"; return 1; }
  [ $launcher = 0 ] || cp "$LAUNCHER_EXE" "$INSTALL_DIR/launcher.exe"
  # What an earlier run on another machine could have left, so that every column the launcher
  # writes visibly changes and every column it must keep is not empty.
  [ "${E2E_NO_SEED:-0}" = 1 ] && return 0
  "$SETTINGSDB" set "$INSTALL_DIR/Variables.dor" --password "$SETTINGS_PASSWORD" 'CDPath=D:\History\' \
    Practicetype=Hi TermSelected=4 LevelSelected=3 'HDPath=D:\Old\' 'WinSys=D:\WINNT\System32' \
    CDDrive=D CDDriveSpecified=0 >/dev/null 2>"$E2E_ARTIFACTS/logs/seed.err" ||
    { FAIL_REASON="settingsdb set failed seeding the record: $(cat "$E2E_ARTIFACTS/logs/seed.err")"; return 1; }
}

# ---- running the launcher ----------------------------------------------------------------------

LAUNCH_PID=""
LAUNCH_LOG=""

# Starts the installed launcher in the background. The msgbox channel logs the text of every
# message box, which is how the tests read what a box says; E2E_TRACE adds Wine debug channels to
# that log (e.g. E2E_TRACE=+timestamp,+pid,+tid,+mountmgr).
e2e_launch() {
  local name=$1
  LAUNCH_LOG="$E2E_ARTIFACTS/logs/$name.wine.log"
  (cd "$INSTALL_DIR" && WINEDEBUG="-all,+msgbox${E2E_TRACE:+,$E2E_TRACE}" e2e_exec_wine launcher.exe) >"$LAUNCH_LOG" 2>&1 &
  LAUNCH_PID=$!
}

e2e_running() {
  local state
  [ -n "$LAUNCH_PID" ] || return 1
  state=$(awk '{print $3}' "/proc/$LAUNCH_PID/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Waits up to SECONDS for the launcher process to end; sets LAUNCH_RC.
e2e_wait_exit() {
  local limit=$1 k
  for k in $(seq $((limit * 10))); do
    e2e_running || break
    sleep 0.1
  done
  if e2e_running; then return 1; fi
  wait "$LAUNCH_PID" 2>/dev/null
  LAUNCH_RC=$?
  LAUNCH_PID=""
  return 0
}

# Ends a launcher left running by a failed test: only the process this harness started,
# then the prefix's own session.
e2e_kill_launcher() {
  if [ -n "$LAUNCH_PID" ]; then
    kill "$LAUNCH_PID" 2>/dev/null
    wait "$LAUNCH_PID" 2>/dev/null
    LAUNCH_PID=""
    e2e_wine_stop
  fi
}

# The visible top-level windows other than the desktop's own (its taskbar), as the probe lists
# them: "ID<TAB>X Y W H<TAB>TEXT", topmost first. Desktop mode only.
e2e_desktop_windows() {
  e2e_probe | awk '
    / visible=1 / && !/ class=(Shell_TrayWnd|tooltips_class32|#32768|Progman|WorkerW) / {
      id = $1; text = $0; sub(/.* text=/, "", text)
      rect = $0; sub(/.* rect=/, "", rect); sub(/ .*/, "", rect); split(rect, r, ",")
      printf "%s\t%d %d %d %d\t%s\n", id, r[1], r[2], r[3] - r[1], r[4] - r[2], text
    }'
}

# Window id of the first visible window whose name matches REGEX, waiting up to SECONDS.
e2e_wait_window() {
  local regex=$1 limit=$2
  if [ "$E2E_DESKTOP" = 1 ]; then
    local deadline=$((SECONDS + limit)) found
    while :; do
      found=$(e2e_desktop_windows | awk -F'\t' -v re="$regex" '$3 ~ re { print $1; exit }')
      [ -n "$found" ] && { echo "$found"; return 0; }
      [ $SECONDS -ge $deadline ] && return 1
      sleep 0.2
    done
  fi
  "$SCREEN_PROBE" $((limit * 1000)) --window "$regex" 2>/dev/null | cut -d' ' -f1
}

# Bare X: the top-level windows on screen, topmost first, "ID X Y W H NAME", as the screen probe
# lists them. Not xdotool: its searches die of a window that closes while they look (a splash, a
# message box), and then report no window at all.
e2e_x_windows() { "$SCREEN_PROBE" --windows 2>/dev/null; }

# The visible launcher windows, one id a line.
e2e_launcher_windows() {
  if [ "$E2E_DESKTOP" = 1 ]; then
    e2e_desktop_windows | awk -F'\t' -v p="$CAPTION_PREFIX" 'index($3, p) == 1 { print $1 }'
  else
    e2e_x_windows | awk -v p="$CAPTION_PREFIX" '{ name = $0; for (i = 0; i < 5; i++) sub(/^[^ ]* /, "", name) } index(name, p) == 1 { print $1 }'
  fi
}

e2e_window_name() {
  if [ "$E2E_DESKTOP" = 1 ]; then
    e2e_desktop_windows | awk -F'\t' -v id="$1" '$1 == id { print $3; exit }'
  else
    e2e_x_windows | awk -v id="$1" '$1 == id { for (i = 0; i < 5; i++) sub(/^[^ ]* /, ""); print; exit }'
  fi
}

# "X Y W H" of a window.
e2e_window_geometry() {
  if [ "$E2E_DESKTOP" = 1 ]; then
    e2e_desktop_windows | awk -F'\t' -v id="$1" '$1 == id { print $2; exit }'
    return
  fi
  e2e_x_windows | awk -v id="$1" '$1 == id { print $2, $3, $4, $5; exit }'
}

# What is on screen, for failure messages: each visible top-level window with its place and
# caption, and whether the launcher process still runs.
e2e_describe_screen() {
  local windows="" state
  if [ "$E2E_DESKTOP" = 1 ]; then
    windows=$(e2e_desktop_windows | awk -F'\t' '{ printf "[\"%s\" at %s] ", $3, $2 }')
  else
    windows=$(e2e_x_windows | awk '{ name = $0; for (i = 0; i < 5; i++) sub(/^[^ ]* /, "", name); printf "[\"%s\" at %s %s %s %s] ", name, $2, $3, $4, $5 }')
  fi
  if e2e_running; then state="still runs"; else state="is not running"; fi
  printf 'windows on screen: %s; the launcher process %s' "${windows:-none }" "$state"
}

# Waits up to SECONDS for a message box with exactly TEXT (from the msgbox trace).
e2e_wait_message() {
  local text=$1 limit=$2 k
  for k in $(seq $((limit * 10))); do
    if grep -F -q -- "L\"$text\"" "$LAUNCH_LOG" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits up to SECONDS for a message box whose text contains PART; prints the text.
e2e_wait_message_containing() {
  local part=$1 limit=$2 k line
  for k in $(seq $((limit * 10))); do
    line=$(grep -F -- "$part" "$LAUNCH_LOG" 2>/dev/null | grep -m1 'trace:msgbox:MSGBOX_OnInit')
    if [ -n "$line" ]; then printf '%s\n' "${line#*MSGBOX_OnInit }"; return 0; fi
    sleep 0.1
  done
  return 1
}

# The message box on screen, once it is laid out: the first visible window other than the launcher
# window that has a caption and more than a pixel's size. A box is traced at its WM_INITDIALOG, before
# it is placed and mapped, and Wine maps nameless 1x1 windows of its own now and then. Waits up to
# 5 s; prints the box's id.
e2e_message_window() {
  local k w g
  for k in $(seq 50); do
    for w in $(e2e_other_windows); do
      [ -n "$(e2e_window_name "$w")" ] || continue
      g=($(e2e_window_geometry "$w"))
      if [ "${g[2]:-0}" -gt 1 ] && [ "${g[3]:-0}" -gt 1 ]; then printf '%s\n' "$w"; return 0; fi
    done
    sleep 0.1
  done
  return 1
}

# Presses Enter on the message box on screen; fails when there is none or it stays up.
e2e_confirm_message() {
  local box k tries g
  box=$(e2e_message_window) || return 1
  for tries in 0 1 2 3; do
    g=($(e2e_window_geometry "$box"))
    [ ${#g[@]} = 4 ] || return 0
    if [ "$tries" = 0 ]; then
      xdotool mousemove $((g[0] + g[2] / 2)) $((g[1] + g[3] / 2)) sleep 0.2 key Return
    else
      # Without a window manager the keyboard focus may still sit on the window behind the box;
      # then a click on its one button (centred, near the bottom) closes it as OK does.
      xdotool mousemove $((g[0] + g[2] / 2)) $((g[1] + g[3] - 22)) sleep 0.1 click 1
    fi
    for k in $(seq 10); do e2e_other_windows | grep -x "$box" >/dev/null || return 0; sleep 0.1; done
  done
  return 1
}

e2e_message_count() { grep -c 'trace:msgbox:MSGBOX_OnInit' "$LAUNCH_LOG" 2>/dev/null; }

# The common controls the launcher's process loaded, from Wine's log of the DLLs each process
# loads (a launch with E2E_TRACE=+pid,+loaddll; in the virtual desktop the log holds the desktop's
# processes too): "none", "version 6" (the side-by-side assembly), or "classic".
e2e_common_controls() {
  local pid loads
  pid=$(sed -n 's/^\([0-9a-f]*\):[0-9a-f]*:trace:loaddll:.*\\launcher\.exe".*/\1/p' "$LAUNCH_LOG" 2>/dev/null | head -1)
  [ -n "$pid" ] || { echo "unknown (no launcher.exe in the log of loaded DLLs)"; return; }
  loads=$(grep -i "^$pid:[0-9a-f]*:trace:loaddll:.*comctl32\.dll" "$LAUNCH_LOG" 2>/dev/null)
  if [ -z "$loads" ]; then echo none
  elif grep -i 'microsoft\.windows\.common-controls_6595b64144ccf1df_6\.' <<<"$loads" >/dev/null; then echo "version 6"
  else echo classic
  fi
}

# Clicks the button of the message box on screen whose text matches REGEX ("Retry", "Cancel"),
# found among the box's controls as the session sees them.
e2e_click_box_button() {
  local regex=$1 box="" k line
  for k in $(seq 30); do
    box=$(e2e_probe | grep -m1 'visible=1 .* class=#32770 ' | cut -d' ' -f1)
    [ -n "$box" ] && break
    sleep 0.2
  done
  [ -n "$box" ] || { FAIL_REASON="no message box among the session's windows"; return 1; }
  line=$(e2e_probe --controls "$box" | grep ' class=Button ' | grep -E -m1 " text=&?($regex)")
  [ -n "$line" ] || { FAIL_REASON="no button [$regex] on the message box: $(e2e_probe --controls "$box" | tr '\n' '|')"; return 1; }
  local rect r
  rect=$(sed -n 's/.* rect=\([-0-9,]*\) .*/\1/p' <<<"$line")
  IFS=, read -r -a r <<<"$rect"
  xdotool mousemove $(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2)) sleep 0.2 click 1
}

# Visible top-level windows (the root window left out).
e2e_visible_windows() {
  if [ "$E2E_DESKTOP" = 1 ]; then e2e_desktop_windows | cut -f1; return; fi
  e2e_x_windows | cut -d' ' -f1
}

# Visible windows other than the launcher window (message boxes, the splash).
e2e_other_windows() {
  if [ "$E2E_DESKTOP" = 1 ]; then
    e2e_desktop_windows | awk -F'\t' -v p="$CAPTION_PREFIX" 'index($3, p) != 1 { print $1 }'
    return
  fi
  local w
  for w in $(e2e_visible_windows); do
    case "$(e2e_window_name "$w")" in "$CAPTION_PREFIX"*) ;; *) printf '%s\n' "$w" ;; esac
  done
}

# Clicks the centre of a design rectangle (twips) on the current screen.
e2e_click_design() {
  local centre
  centre=$(e2e_design_centre $(e2e_screen_size) "$@")
  # shellcheck disable=SC2086
  xdotool mousemove $centre sleep 0.2 click 1
}

# ---- windows as the Wine session sees them ------------------------------------------------------

# The session's top-level windows, topmost first, one line each (see tools/window_probe).
e2e_probe() { wine "$WINDOW_PROBE" "$@" 2>/dev/null | tr -d '\r'; }

# The launcher window's line of e2e_probe output, if it is up.
e2e_probe_launcher() { grep -m1 " class=TavimoWindow text=$CAPTION_PREFIX" <<<"$1"; }

# The message box on screen is owned by the launcher window, which it disables, and lies above it.
e2e_check_box_owned_by_launcher() {
  local windows launcher box k
  for k in $(seq 20); do
    windows=$(e2e_probe)
    box=$(grep -m1 'visible=1 .* class=#32770 ' <<<"$windows")
    [ -n "$box" ] && break
    sleep 0.2
  done
  launcher=$(e2e_probe_launcher "$windows")
  [ -n "$box" ] || { FAIL_REASON="no message box among the session's windows"; return 1; }
  [ -n "$launcher" ] || { FAIL_REASON="no launcher window among the session's windows"; return 1; }
  local launcher_id=${launcher%% *} owner
  owner=$(sed -n 's/.* owner=\([^ ]*\) .*/\1/p' <<<"$box")
  [ "$owner" = "$launcher_id" ] ||
    { FAIL_REASON="the message box is owned by [$owner], not by the launcher window $launcher_id: $box"; return 1; }
  grep -q ' enabled=0 ' <<<"$launcher" ||
    { FAIL_REASON="the launcher window stays enabled under its message box: $launcher"; return 1; }
  # Topmost first: the box must come before the launcher window.
  local box_line launcher_line
  box_line=$(grep -n -m1 -F "$box" <<<"$windows" | cut -d: -f1)
  launcher_line=$(grep -n -m1 -F "$launcher" <<<"$windows" | cut -d: -f1)
  [ "$box_line" -lt "$launcher_line" ] ||
    { FAIL_REASON="the message box lies beneath the launcher window"; return 1; }
}

# ---- checks -----------------------------------------------------------------------------------

# The record checks go through both readers; see settings.mjs.
e2e_settings_dump() { node "$E2E_DIR/settings.mjs" dump "$INSTALL_DIR/Variables.dor"; }
e2e_settings_check() {
  node "$E2E_DIR/settings.mjs" check "$INSTALL_DIR/Variables.dor" --password "$SETTINGS_PASSWORD" "$@"
}

# Clicks SUBJECT's button on the menu and checks the hand-off ended well: the launcher gone within
# 20 s with exit code 0, the intro program started. The record is the caller's to check.
e2e_choose_subject() {
  local subject=$1
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[$subject]}
  e2e_wait_exit 20 || fail "the launcher still runs 20s after $subject was chosen; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = 0 ] || fail "the launcher ended with exit code $LAUNCH_RC" || return 1
  e2e_check_intro_started
}

# Waits for the intro stand-in's log and checks it was started exactly once, with its path
# alone (quoted or not) on the command line.
e2e_check_intro_started() {
  local logf="$INSTALL_DIR/intro-started.log" k
  for k in $(seq 100); do [ -s "$logf" ] && break; sleep 0.1; done
  [ -s "$logf" ] || { FAIL_REASON="the intro program was not started ($INTRO_WIN left no log)"; return 1; }
  sleep 0.5  # a second start would come within the launcher's last moments
  local lines first
  lines=$(wc -l <"$logf")
  first=$(head -1 "$logf" | tr -d '\r')
  [ "$lines" -eq 1 ] || { FAIL_REASON="the intro program was started $lines times: $(tr '\n' '|' <"$logf")"; return 1; }
  case "$first" in
    "$INTRO_WIN"|"\"$INTRO_WIN\""|"\"$INTRO_WIN\" ") ;;
    *) FAIL_REASON="the intro program's command line is [$first], expected its path alone [$INTRO_WIN]"; return 1 ;;
  esac
  # Started with the system's default error mode, not the launcher's quiet one for its drive probes.
  local mode
  mode=$(head -1 "$INSTALL_DIR/intro-error-mode.log" 2>/dev/null | tr -d '\r')
  [ "$mode" = 0 ] || { FAIL_REASON="the intro program was started with error mode [${mode:-none logged}], expected 0"; return 1; }
}

# The call stacks of every thread of the running launcher processes, as Wine's debugger sees them,
# with the launcher's own frames named by the build's linker map where there is one.
e2e_launcher_stacks() {
  local map
  map="$(dirname "$LAUNCHER_EXE")/launcher.map"
  timeout 60 wine winedbg --command "bt all" 2>&1 | tr -d '\r' |
    awk '/^Backtracing for thread/ { keep = /launcher\.exe/ } keep' |
    if [ -f "$map" ]; then node "$E2E_DIR/symbolize.mjs" "$map"; else cat; fi
}

# ---- test bookkeeping --------------------------------------------------------------------------

E2E_PASSED=0
E2E_FAILED=0
E2E_FAILURES=()
FAIL_REASON=""
CURRENT_TEST=""

# fail MESSAGE: records why the current test failed (the test then returns 1).
fail() { FAIL_REASON=$*; return 1; }

E2E_SKIPPED=0
# run_test NAME FUNCTION [ARGS...]; with E2E_ONLY set, only the tests whose name matches that
# extended regular expression run.
run_test() {
  local name=$1; shift
  if [ -n "${E2E_ONLY:-}" ] && ! [[ $name =~ $E2E_ONLY ]]; then
    E2E_SKIPPED=$((E2E_SKIPPED + 1))
    return 0
  fi
  CURRENT_TEST=$name
  FAIL_REASON=""
  local t0=$SECONDS
  log "--- $name"
  if "$@"; then
    E2E_PASSED=$((E2E_PASSED + 1))
    log "PASS $name ($((SECONDS - t0))s)"
  else
    E2E_FAILED=$((E2E_FAILED + 1))
    local shot stem="FAILED-${name//[^A-Za-z0-9_-]/_}" more=""
    shot=$(e2e_screenshot "$stem")
    if e2e_running; then
      # Where a launcher that still runs stands: every thread's call stack.
      more="$E2E_ARTIFACTS/logs/$stem.stacks.txt"
      e2e_launcher_stacks >"$more"
      more="; call stacks: $more"
    elif [ -n "${LAUNCH_PID:-}" ]; then
      # One that ended on its own: how (Wine passes on its exit code, the low 8 bits).
      wait "$LAUNCH_PID" 2>/dev/null
      more="; the launcher ended with exit code $?"
      LAUNCH_PID=""
      e2e_wine_stop
    fi
    E2E_FAILURES+=("$name: ${FAIL_REASON:-failed}")
    log "FAIL $name: ${FAIL_REASON:-failed} (screen: $shot; wine log: ${LAUNCH_LOG:-none}$more)"
  fi
  e2e_kill_launcher
}

# ---- the menu on screen -----------------------------------------------------------------------

# e2e_wait_pixels NAME SECONDS LABEL@X,Y,RRGGBB ...: waits up to SECONDS (0: one look) until each
# screen point shows its colour, within 24 on each channel, as the screen probe sees it; leaves a
# screenshot NAME.png. FAIL_REASON names each point that did not, with the colour it showed.
e2e_wait_pixels() {
  local name=$1 limit=$2; shift 2
  local -A labels=()
  local p specs=() out rc
  for p in "$@"; do
    specs+=("${p#*@}")
    labels[${p#*@}]=${p%@*}
  done
  out=$("$SCREEN_PROBE" $((limit * 1000)) --every 40 "${specs[@]}" 2>&1 >/dev/null)
  rc=$?
  local shot
  shot=$(e2e_screenshot "$name")
  [ $rc = 0 ] && return 0
  local line bad="" point
  while IFS= read -r line; do
    # "screen_probe: (X,Y) shows RRGGBB, expected RRGGBB"
    point=$(sed -n 's/^screen_probe: (\([-0-9]*\),\([-0-9]*\)) shows \([0-9a-f]*\), expected \([0-9a-f]*\)$/\1 \2 \3 \4/p' <<<"$line")
    if [ -n "$point" ]; then
      read -r px py got want <<<"$point"
      bad+="${labels[$px,$py,${want^^}]:-point} at ($px $py) shows #${got^^}, expected #${want^^}; "
    else
      bad+="$line; "
    fi
  done <<<"$out"
  FAIL_REASON="${bad}(see $shot)"
  return 1
}

# LABEL@X,Y,RRGGBB for the centre of a design rectangle (twips) on the current screen.
e2e_design_point() {
  local label=$1 colour=$2; shift 2
  local centre
  centre=$(e2e_design_centre $(e2e_screen_size) "$@")
  printf '%s@%s,%s\n' "$label" "${centre/ /,}" "${colour#\#}"
}

# Waits up to SECONDS until the centre of each named subject button shows that subject's
# colour; leaves the last screenshot as NAME.png. FAIL_REASON says what was seen otherwise.
e2e_wait_menu() {
  local name=$1 limit=$2; shift 2
  local subjects=("$@") s points=()
  [ ${#subjects[@]} -gt 0 ] || subjects=("${SUBJECTS_SHOWN[@]}")
  for s in "${subjects[@]}"; do
    # shellcheck disable=SC2086
    points+=("$(e2e_design_point "$s" "${SUBJECT_COLOUR[$s]}" ${SUBJECT_RECT[$s]})")
  done
  e2e_wait_pixels "$name" "$limit" "${points[@]}" ||
    { FAIL_REASON="menu not as designed on $E2E_SCREEN: $FAIL_REASON"; return 1; }
  # Once the buttons are up: the level's background around them, no Geography button at its
  # design place where the level leaves it hidden (level 5), and black outside the scaled canvas.
  [ "${E2E_MENU_BUTTONS_ONLY:-0}" = 1 ] && return 0
  local geog=(${SUBJECT_DESIGN_RECT[Geog]})
  local size=($(e2e_screen_size))
  local checks=("$(e2e_design_point background "${BACKGROUND_COLOUR[$BACKGROUND]}" 11400 8400 0 0)")
  [[ " ${SUBJECTS_SHOWN[*]} " == *" Geog "* ]] ||
    checks+=("$(e2e_design_point background-where-Geog-would-be "${BACKGROUND_COLOUR[$BACKGROUND]}" \
                  $((geog[0] + geog[2] / 2)) $((geog[1] + geog[3] / 2)) 0 0)")
  if [ $((size[0] * 3)) -gt $((size[1] * 4)) ]; then checks+=("$(e2e_design_point left-margin '#000000' -600 4500 0 0)"); fi
  e2e_wait_pixels "$name" 0 "${checks[@]}" || { FAIL_REASON="menu screen on $E2E_SCREEN: $FAIL_REASON"; return 1; }
}

# The settings record after a completed hand-off of SUBJECT; CONTENT_ROOT is the folder the
# subject folder lies in (the install folder, or a drive root in the CD edition).
e2e_check_handoff_record() {
  local subject=$1 term=$2 content_root=$3; shift 3
  local out
  out=$(e2e_settings_check "CDPath=${content_root}${subject}\\" "Practicetype=${SUBJECT_CODE[$subject]}" \
          "TermSelected=$term" "LevelSelected=$LEVEL" "HDPath=$INSTALL_WIN" "WinSys=$WINSYS" "$@" 2>&1) ||
    { FAIL_REASON="settings record after choosing $subject: ${out//$'\n'/; }"; return 1; }
  # Each commit removes its journal once its page is confirmed.
  [ ! -e "$INSTALL_DIR/Variables.dor-journal" ] ||
    { FAIL_REASON="the journal $INSTALL_DIR/Variables.dor-journal was left after choosing $subject"; return 1; }
}
