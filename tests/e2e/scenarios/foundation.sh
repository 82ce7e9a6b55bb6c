# Start-up: splash, full-screen launcher window, caption by edition, the logo failure message.

# Waits for the launcher window and records every other window shown before it (the splash):
# sets LAUNCHER_WIN and SPLASH_SEEN ("id WxH" lines). Needs watch_for_splash first.
wait_launcher_watching_splash() {
  local prefix=$1 w
  if [ "$E2E_DESKTOP" = 1 ]; then wait_launcher_watching_splash_in_desktop "$@"; return; fi
  LAUNCHER_WIN=""
  SPLASH_SEEN=""
  local pid=$SPLASH_WATCH_PID
  SPLASH_WATCH_PID=""
  wait "$pid" || return 1
  SPLASH_SEEN=$(cat "$SPLASH_WATCH_LOG")
  for w in $(e2e_visible_windows); do
    case "$(e2e_window_name "$w")" in "$CAPTION_PREFIX"*) LAUNCHER_WIN=$w ;; esac
  done
  [ -n "$LAUNCHER_WIN" ] || return 1
  e2e_screenshot "$prefix-launcher-shown" >/dev/null
}

# Watches from before the launcher starts. On bare X a probe hears the X server map each window,
# however briefly it stays: the splash lives only as long as start-up. Inside the virtual desktop
# the Windows-side probe looks every 10 ms.
SPLASH_WATCH_PID=""
watch_for_splash() {
  SPLASH_WATCH_LOG="$E2E_ARTIFACTS/logs/$1-windows-seen.txt"
  if [ "$E2E_DESKTOP" = 1 ]; then
    local ready="$WINEPREFIX/drive_c/e2e-watch-ready"
    rm -f "$ready"
    e2e_probe --until "$CAPTION_PREFIX" 40 'C:\e2e-watch-ready' >"$SPLASH_WATCH_LOG" &
    SPLASH_WATCH_PID=$!
    # The probe's own start under Wine takes a while, the more the busier the machine: the launcher
    # starts once the probe has looked once.
    local k
    for k in $(seq 300); do [ -e "$ready" ] && return 0; sleep 0.1; done
    FAIL_REASON="the window probe did not start watching within 30s"
    return 1
  fi
  rm -f "$SPLASH_WATCH_LOG"
  "$SCREEN_PROBE" 40000 --mapped "^$CAPTION_PREFIX" "$SPLASH_WATCH_LOG" >/dev/null 2>"$SPLASH_WATCH_LOG.err" &
  SPLASH_WATCH_PID=$!
  # The probe makes its file once it listens: from then on no map escapes it.
  local k
  for k in $(seq 100); do [ -e "$SPLASH_WATCH_LOG" ] && return 0; sleep 0.05; done
  FAIL_REASON="the map probe did not start listening: $(cat "$SPLASH_WATCH_LOG.err" 2>/dev/null)"
  return 1
}

wait_launcher_watching_splash_in_desktop() {
  local prefix=$1 line g
  LAUNCHER_WIN=""
  SPLASH_SEEN=""
  wait "$SPLASH_WATCH_PID"
  SPLASH_WATCH_PID=""
  while IFS= read -r line; do
    case "$line" in *" class=Shell_TrayWnd "*|*" class=tooltips_class32 "*) continue ;; esac
    case "${line#* text=}" in
      "$CAPTION_PREFIX"*) LAUNCHER_WIN=${line%% *} ;;
      *)
        g=$(sed -n 's/.* rect=\([-0-9]*\),\([-0-9]*\),\([-0-9]*\),\([-0-9]*\) .*/\3 \1 \4 \2/p' <<<"$line")
        read -r r l b t <<<"$g"
        SPLASH_SEEN+="${line%% *} $((r - l))x$((b - t))"$'\n' ;;
    esac
  done <"$SPLASH_WATCH_LOG"
  [ -n "$LAUNCHER_WIN" ]
}

# foundation_edition EDITION_LABEL [make_install options]
foundation_edition() {
  local label=$1; shift
  local prefix="foundation-${label%% *}"
  prefix=${prefix,,}
  if [ "${1:-}" = --cd ]; then
    rm -rf "$CD_DIR"; "$E2E_ROOT/tools/demo/make_cd.sh" "$CD_DIR" 1 2
    e2e_drives cd
  else
    e2e_drives none
  fi
  e2e_install "$@" || return 1
  watch_for_splash "$prefix" || return 1
  e2e_launch "$prefix"
  wait_launcher_watching_splash "$prefix" || fail "no launcher window within 40s; $(e2e_describe_screen)" || return 1
  local caption want="$CAPTION_PREFIX ($label)"
  caption=$(e2e_window_name "$LAUNCHER_WIN")
  [ "$caption" = "$want" ] || fail "caption is [$caption], expected [$want]" || return 1
  local geometry
  geometry=$(e2e_window_geometry "$LAUNCHER_WIN")
  [ "$geometry" = "0 0 $(e2e_screen_size)" ] ||
    fail "launcher window at [$geometry], expected the whole screen [0 0 $(e2e_screen_size)]" || return 1
  # The splash: a smaller window shown before the launcher window, closed once it is up.
  local splash_line
  splash_line=$(printf '%s' "$SPLASH_SEEN" | head -1)
  [ -n "$splash_line" ] || fail "no splash window was seen before the launcher window" || return 1
  local splash_id=${splash_line%% *}
  local k
  for k in $(seq 50); do
    e2e_visible_windows | grep -x "$splash_id" >/dev/null || break
    sleep 0.1
  done
  if e2e_visible_windows | grep -x "$splash_id" >/dev/null; then
    fail "the splash window ($splash_line) is still shown 5s after the launcher window appeared"; return 1
  fi
  sleep 1
  e2e_screenshot "$prefix-window" >/dev/null
  [ "$(e2e_message_count)" = 0 ] || fail "unexpected message box: $(grep msgbox "$LAUNCH_LOG" | head -1)" || return 1
  e2e_running || fail "the launcher ended on its own (exit code ${LAUNCH_RC:-?})" || return 1
}

# foundation_bad_logo missing|corrupt
foundation_bad_logo() {
  local how=$1
  e2e_drives none
  e2e_install || return 1
  case "$how" in
    missing) rm -f "$INSTALL_DIR/ELogo.jpg" ;;
    corrupt) printf 'this is not a picture\n' >"$INSTALL_DIR/ELogo.jpg" ;;
  esac
  E2E_TRACE=+pid,+loaddll e2e_launch "foundation-logo-$how"
  e2e_wait_message "$MSG_LOGO_FAILED" 30 || fail "no message box [$MSG_LOGO_FAILED] within 30s; $(e2e_describe_screen)" || return 1
  # The system's current look for the box's buttons: version 6 of the common controls.
  [ "$(e2e_common_controls)" = "version 6" ] ||
    fail "the message box was made with common controls: $(e2e_common_controls), expected version 6" || return 1
  # The box belongs to the splash's load, so the launcher window is not up yet.
  local box
  box=$(e2e_message_window) || fail "the message was traced but no window shows it" || return 1
  sleep 0.3
  e2e_screenshot "foundation-logo-$how-message" >/dev/null
  [ -z "$(e2e_launcher_windows)" ] ||
    fail "the launcher window is up while the start-up message is still open" || return 1
  local g=($(e2e_window_geometry "$box"))
  xdotool mousemove $((g[0] + g[2] / 2)) $((g[1] + g[3] / 2)) sleep 0.2 key Return
  local win
  win=$(e2e_wait_window "^$CAPTION_PREFIX" 30)
  [ -n "$win" ] || fail "no launcher window within 30s after OK on the message; $(e2e_describe_screen)" || return 1
  local geometry
  geometry=$(e2e_window_geometry "$win")
  [ "$geometry" = "0 0 $(e2e_screen_size)" ] ||
    fail "launcher window at [$geometry], expected the whole screen" || return 1
  sleep 1
  e2e_screenshot "foundation-logo-$how-window" >/dev/null
  [ "$(e2e_message_count)" = 1 ] || fail "the message box was shown $(e2e_message_count) times, expected once" || return 1
}

# A settings database that cannot be opened ends the launcher with a message naming the file.
foundation_missing_database() {
  e2e_drives none
  e2e_install || return 1
  rm -f "$INSTALL_DIR/Variables.dor"
  e2e_launch foundation-no-database
  local text
  text=$(e2e_wait_message_containing Variables.dor 30) ||
    fail "no message naming Variables.dor when it is missing; $(e2e_describe_screen)" || return 1
  sleep 0.3
  e2e_screenshot foundation-no-database-message >/dev/null
  e2e_confirm_message || fail "the message $text was not confirmed (not on screen, or still up after Enter and OK); $(e2e_describe_screen)" || return 1
  e2e_wait_exit 20 || fail "the launcher still runs 20s after OK on $text; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" != 0 ] || fail "the launcher ended with exit code 0 without its settings database" || return 1
}

# The course installed in "Program Files (x86)", as a 32-bit installer that takes the system's
# folder for programs puts it on a 64-bit Windows, with nothing in the install folder: one message
# says where the course is and where it must be, and the launcher ends.
foundation_course_in_x86() {
  e2e_drives none
  e2e_install || return 1
  local x86="$WINEPREFIX/drive_c/Program Files (x86)"
  mkdir -p "$x86"
  rm -rf "$x86/Tavimo06"
  mv "$INSTALL_DIR" "$x86/Tavimo06"
  LAUNCH_LOG="$E2E_ARTIFACTS/logs/foundation-x86.wine.log"
  (cd "$x86/Tavimo06" && WINEDEBUG=-all,+msgbox exec wine launcher.exe) >"$LAUNCH_LOG" 2>&1 &
  LAUNCH_PID=$!
  local text traced ok=1
  text=$(e2e_wait_message_containing 'must be in' 30) || ok=0
  if [ $ok = 1 ]; then
    sleep 0.3
    e2e_screenshot foundation-x86-message >/dev/null
    traced=$(sed 's/\\/\\\\/g; s/"/\\"/g' <<<"$MSG_COURSE_IN_X86")
    [ "$text" = "L\"$traced\"" ] || { ok=0; FAIL_REASON="the message says $text, expected [$MSG_COURSE_IN_X86]"; }
  else
    FAIL_REASON="no message naming the folders within 30s; $(e2e_describe_screen)"
  fi
  [ $ok = 1 ] && { e2e_confirm_message || { ok=0; FAIL_REASON="the message $text was not confirmed (not on screen, or still up after Enter and OK)"; }; }
  [ $ok = 1 ] && { e2e_wait_exit 20 || { ok=0; FAIL_REASON="the launcher still runs 20s after OK; $(e2e_describe_screen)"; }; }
  [ $ok = 1 ] && [ "$LAUNCH_RC" != 1 ] && { ok=0; FAIL_REASON="the launcher ended with exit code $LAUNCH_RC, expected 1"; }
  [ $ok = 1 ] && [ "$(e2e_message_count)" != 1 ] && { ok=0; FAIL_REASON="$(e2e_message_count) message boxes, expected one"; }
  e2e_kill_launcher
  rm -rf "$x86/Tavimo06"
  [ $ok = 1 ]
}

# A background picture of 1 GB or more is refused as too large, naming the file: never a message
# that says the operation completed successfully.
foundation_huge_picture() {
  e2e_drives none
  e2e_install || return 1
  rm -f "$INSTALL_DIR/Graphics/Tq/ESub3456.jpg"
  truncate -s 1G "$INSTALL_DIR/Graphics/Tq/ESub3456.jpg"
  e2e_launch foundation-huge-picture
  local text
  text=$(e2e_wait_message_containing ESub3456.jpg 30) ||
    fail "no message naming ESub3456.jpg within 30s; $(e2e_describe_screen)" || return 1
  case "$text" in
    *'ESub3456.jpg\": the file is too large for a picture (1073741824 bytes)"') ;;
    *) fail "the message does not say the picture is too large: $text"; return 1 ;;
  esac
  e2e_confirm_message || fail "the message $text was not confirmed (not on screen, or still up after Enter and OK); $(e2e_describe_screen)" || return 1
  e2e_wait_exit 20 || fail "the launcher still runs 20s after OK on $text; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = 1 ] || fail "the launcher ended with exit code $LAUNCH_RC, expected 1" || return 1
  rm -f "$INSTALL_DIR/Graphics/Tq/ESub3456.jpg"
}

# At 150 % scaling (144 pixels per inch) the splash takes half again as many screen pixels as its
# logo has, as the launcher window's design is scaled to the screen.
foundation_splash_dpi() {
  e2e_drives none
  e2e_install || return 1
  e2e_regedit <<'EOF'
[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:00000090
EOF
  e2e_wine_stop
  local logo
  logo=$(identify -format '%wx%h' "$INSTALL_DIR/ELogo.jpg") || fail "cannot read the logo's size" || return 1
  local want="$(( ${logo%x*} * 3 / 2 ))x$(( ${logo#*x} * 3 / 2 ))"
  watch_for_splash foundation-dpi || return 1
  e2e_launch foundation-dpi
  local ok=0 seen=""
  wait_launcher_watching_splash foundation-dpi && ok=1
  [ $ok = 1 ] || seen=$(e2e_describe_screen)
  e2e_kill_launcher
  LAUNCH_PID=""
  e2e_regedit <<'EOF'
[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:00000060
EOF
  e2e_wine_stop
  [ $ok = 1 ] || fail "no launcher window within 40s at 144 dpi; $seen" || return 1
  local splash_line
  splash_line=$(printf '%s' "$SPLASH_SEEN" | head -1)
  [ -n "$splash_line" ] || fail "no splash window was seen at 144 dpi" || return 1
  [ "${splash_line#* }" = "$want" ] ||
    fail "at 144 dpi the splash is ${splash_line#* }, expected $want (the ${logo} logo scaled by 1.5)" || return 1
}

scenario_foundation() {
  e2e_screen 1024 768
  run_test "foundation: download edition window" foundation_edition "Download Version"
  run_test "foundation: CD edition window" foundation_edition "CD Version" --cd
  run_test "foundation: missing logo" foundation_bad_logo missing
  run_test "foundation: corrupt logo" foundation_bad_logo corrupt
  run_test "foundation: settings database missing" foundation_missing_database
  run_test "foundation: course in Program Files (x86), both folders named" foundation_course_in_x86
  run_test "foundation: a background of 1 GB reported as too large" foundation_huge_picture
  run_test "foundation: splash scaled at 144 dpi" foundation_splash_dpi
}
