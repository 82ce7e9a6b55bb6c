# Download edition, end to end: the menu over the level-5 background, a subject chosen by mouse
# or keyboard, the settings record, the intro program, the launcher gone.

# Starts a fresh Download installation and waits for its menu. Sets BEFORE (record dump).
download_start() {
  local name=$1
  e2e_drives none
  e2e_install || return 1
  BEFORE="$E2E_WORK/$name.before.json"
  e2e_settings_dump >"$BEFORE" 2>"$E2E_WORK/$name.dump.err" ||
    fail "cannot read the fresh settings record: $(cat "$E2E_WORK/$name.dump.err")" || return 1
  e2e_launch "$name"
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu "$name-menu" 15 || return 1
}

# After the hand-off: the process ended cleanly, the record, one intro start.
download_finish() {
  local name=$1 subject=$2
  e2e_wait_exit 20 || fail "the launcher still runs 20s after $subject was chosen; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = 0 ] || fail "the launcher ended with exit code $LAUNCH_RC" || return 1
  [ -z "$(e2e_launcher_windows)" ] ||
    fail "the launcher window is still shown after the process ended" || return 1
  e2e_check_intro_started || return 1
  e2e_check_handoff_record "$subject" 0 "$INSTALL_WIN" --before "$BEFORE" CDDrive==before CDDriveSpecified==before
}

# download_click SUBJECT WIDTH HEIGHT: the layout on that screen, then a click on SUBJECT.
download_click() {
  local subject=$1 w=$2 h=$3 name="download-${1,,}-${2}x${3}"
  e2e_screen "$w" "$h"
  E2E_TRACE=+pid,+loaddll download_start "$name" || return 1
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[$subject]}
  download_finish "$name" "$subject" || return 1
  # No box and no drive list in the whole run: nothing of the common controls is loaded.
  [ "$(e2e_common_controls)" = none ] ||
    fail "the Download edition's run loaded the common controls ($(e2e_common_controls)); they cost every start" || return 1
}

# Enter, or Tab N times and then Enter: the menu comes up with the focus on the first subject in
# the design's tab order, English (3), and Tab goes on to Maths (5) and Science (7).
download_keyboard() {
  e2e_screen 1024 768
  local n got=() reached
  for n in 0 1 2; do
    local name="download-keyboard-tab$n"
    download_start "$name" || return 1
    # Keys go to the window under the pointer: rest it on the background, away from the buttons.
    xdotool mousemove 40 $(( $(e2e_screen_size | cut -d' ' -f2) - 40 )) sleep 0.2
    local k
    for k in $(seq "$n"); do xdotool key Tab sleep 0.15; done
    e2e_screenshot "$name-focus" >/dev/null
    xdotool key Return
    e2e_wait_exit 20 || fail "the launcher still runs 20s after Tab x$n, Enter; $(e2e_describe_screen)" || return 1
    [ "$LAUNCH_RC" = 0 ] || fail "the launcher ended with exit code $LAUNCH_RC" || return 1
    e2e_check_intro_started || return 1
    reached=$(e2e_settings_dump | node -p 'JSON.parse(require("fs").readFileSync(0, "utf8")).Practicetype')
    local subject="" s
    for s in "${SUBJECTS_SHOWN[@]}"; do [ "${SUBJECT_CODE[$s]}" = "$reached" ] && subject=$s; done
    [ -n "$subject" ] || fail "Tab x$n, Enter chose Practicetype [$reached], not one of the level's subjects" || return 1
    e2e_check_handoff_record "$subject" 0 "$INSTALL_WIN" --before "$BEFORE" CDDrive==before CDDriveSpecified==before ||
      return 1
    log "Tab x$n, Enter -> $subject"
    got+=("$subject")
  done
  [ "${got[*]}" = "English Maths Science" ] ||
    fail "Enter after Tab x0..2 chose ${got[*]}: expected English, Maths, Science (focus first on English)" || return 1
}

# Without a startable intro program (missing, or a file that is no program) the hand-off still
# commits the record first, then the launcher reports which program it could not start, in
# words with no unfilled placeholder, and ends with a failure code.
download_bad_intro() {
  local how=$1
  e2e_screen 1024 768
  download_start "download-intro-$how" || return 1
  case "$how" in
    missing) rm -f "$INSTALL_DIR/06IntroO.tvo" ;;
    not-a-program) printf 'This is a text file, not a program.\r\n' >"$INSTALL_DIR/06IntroO.tvo" ;;
  esac
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[Maths]}
  local text
  text=$(e2e_wait_message_containing 06IntroO.tvo 20) ||
    fail "no message naming 06IntroO.tvo after choosing Maths with the intro program $how; $(e2e_describe_screen)" || return 1
  log "message: $text"
  case "$text" in *%[0-9]*) fail "the message shows an unfilled placeholder: $text"; return 1 ;; esac
  e2e_screenshot "download-intro-$how-message" >/dev/null
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN" --before "$BEFORE" CDDrive==before CDDriveSpecified==before ||
    return 1
  e2e_check_box_owned_by_launcher || return 1
  e2e_confirm_message || fail "the message $text was not confirmed (not on screen, or still up after Enter and OK); $(e2e_describe_screen)" || return 1
  e2e_wait_exit 20 || fail "the launcher still runs 20s after OK on $text; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" != 0 ] || fail "the launcher ended with exit code 0 after failing to start the intro program" ||
    return 1
}

scenario_download() {
  run_test "download: Science by mouse at 1024x768" download_click Science 1024 768
  run_test "download: keyboard Tab and Enter" download_keyboard
  run_test "download: intro program missing" download_bad_intro missing
  run_test "download: intro program not a program" download_bad_intro not-a-program
  run_test "download: Maths by mouse at 800x600" download_click Maths 800 600
  run_test "download: English by mouse at 1920x1080" download_click English 1920 1080
}
