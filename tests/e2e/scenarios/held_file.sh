# The settings file held open by another course program, as its database engine holds it (reading
# and writing, both shared): the launcher waits, asks for the program to be closed, and records
# the choice once, when the file is free. It never writes under the other program.

HOLDER_PID=""

# Starts tools/file_holder on the installed Variables.dor and waits until it holds it.
held_file_hold() {
  local name=$1 k
  rm -f "$WINEPREFIX/drive_c/release-file.flag"
  HOLDER_LOG="$E2E_ARTIFACTS/logs/$name.holder.log"
  wine "$FILE_HOLDER" "${INSTALL_WIN}Variables.dor" 'C:\release-file.flag' 120 >"$HOLDER_LOG" 2>&1 &
  HOLDER_PID=$!
  for k in $(seq 200); do
    grep -q '^held' "$HOLDER_LOG" 2>/dev/null && return 0
    kill -0 "$HOLDER_PID" 2>/dev/null || break
    sleep 0.1
  done
  FAIL_REASON="the file holder did not get hold of Variables.dor: $(tr '\n' ' ' <"$HOLDER_LOG")"
  return 1
}

# The other program ends and lets go of the file.
held_file_release() {
  local k
  : >"$WINEPREFIX/drive_c/release-file.flag"
  for k in $(seq 100); do
    kill -0 "$HOLDER_PID" 2>/dev/null || { wait "$HOLDER_PID" 2>/dev/null; HOLDER_PID=""; return 0; }
    sleep 0.1
  done
  FAIL_REASON="the file holder did not let go of Variables.dor"
  return 1
}

held_file_cleanup() {
  if [ -n "$HOLDER_PID" ]; then kill "$HOLDER_PID" 2>/dev/null; wait "$HOLDER_PID" 2>/dev/null; HOLDER_PID=""; fi
  rm -f "$WINEPREFIX/drive_c/release-file.flag"
}

# Waits for the file-in-use box, checks it belongs to the launcher window and that the file is as
# it was; leaves a screenshot NAME.png.
held_file_box() {
  local name=$1 sum=$2
  local text traced
  text=$(e2e_wait_message_containing 'is in use by another program' 20) ||
    fail "no message [$MSG_FILE_IN_USE] within 20s; $(e2e_describe_screen)" || return 1
  # The trace escapes quotes and backslashes, and cuts a long text short, ending it with "...
  traced="L\"$(sed 's/\\/\\\\/g; s/"/\\"/g' <<<"$MSG_FILE_IN_USE")\""
  if [[ $text == *'"...' ]]; then
    [[ $traced == "${text%\"...}"* ]] || fail "the box says $text, expected [$MSG_FILE_IN_USE]" || return 1
  else
    [ "$text" = "$traced" ] || fail "the box says $text, expected [$MSG_FILE_IN_USE]" || return 1
  fi
  e2e_check_box_owned_by_launcher || return 1
  e2e_screenshot "$name" >/dev/null
  [ "$(sha1sum <"$INSTALL_DIR/Variables.dor")" = "$sum" ] ||
    fail "the settings file was written while the other program held it" || return 1
  [ ! -s "$INSTALL_DIR/intro-started.log" ] || fail "the intro program was started while the file was held" || return 1
}

# held_file_start NAME: the Download edition freshly installed, its settings file then held by
# another program, and the launcher started with its menu up. Sets the caller's `before` (the
# record as installed, a file) and `sum` (the settings file's checksum).
held_file_start() {
  local name=$1
  e2e_drives none
  e2e_install || return 1
  before="$E2E_WORK/$name.before.json"
  e2e_settings_dump >"$before" 2>/dev/null || fail "cannot read the fresh settings record" || return 1
  sum=$(sha1sum <"$INSTALL_DIR/Variables.dor")
  held_file_hold "$name" || return 1
  e2e_launch "$name"
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu "$name-menu" 15
}

# Retry pressed on the one box the held file brought: the launcher ends well, the introduction is
# started, and Maths is recorded over the record as it was before (BEFORE: the file holding it).
held_file_retry_records_maths() {
  e2e_click_box_button Retry || return 1
  e2e_wait_exit 20 || fail "the launcher still runs 20s after Retry; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = 0 ] || fail "the launcher ended with exit code $LAUNCH_RC" || return 1
  [ "$(e2e_message_count)" = 1 ] || fail "$(e2e_message_count) message boxes, expected one" || return 1
  e2e_check_intro_started || return 1
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN" --before "$1" CDDrive==before CDDriveSpecified==before
}

# Download edition: Maths clicked while the file is held; the box; the program closed; Retry.
held_file_retry() {
  local before sum
  held_file_start held-retry || return 1
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[Maths]}
  held_file_box held-retry-box "$sum" || return 1
  held_file_release || return 1
  held_file_retry_records_maths "$before"
}

# Download edition: while the launcher waits for the held file (quietly, then with its box up),
# Science is pressed as an accessibility client presses it (BM_CLICK, which nothing holds back).
# It says it is unavailable meanwhile and is not taken: Maths, the pupil's click, is recorded,
# once, and the introduction started once.
held_file_invoke() {
  local before sum science line state
  held_file_start held-invoke || return 1
  science=$(held_file_controls_line Science | cut -d' ' -f1)
  [ -n "$science" ] || fail "no Science button among the launcher window's controls" || return 1
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[Maths]}
  wine "$WINDOW_PROBE" --invoke "$science" >/dev/null 2>&1 || fail "the window probe could not press Science" || return 1
  held_file_box held-invoke-box "$sum" || return 1
  line=$(held_file_controls_line Science)
  state=$(sed -n 's/.* state=\([^ ]*\).*/\1/p' <<<"$line")
  held_file_release || return 1
  held_file_retry_records_maths "$before" || return 1
  [ -n "$state" ] && [ $((state & 0x1)) != 0 ] ||
    fail "Science told accessibility clients [${state:-nothing}] while the launcher waited, without 'unavailable' (0x1): $line"
}

# The window probe's line for the launcher window's control captioned TEXT.
held_file_controls_line() {
  local windows launcher
  windows=$(e2e_probe)
  launcher=$(e2e_probe_launcher "$windows")
  [ -n "$launcher" ] || return 1
  e2e_probe --controls "${launcher%% *}" | grep -m1 " text=$1 "
}

# CD edition: the drive's record at detection meets the held file; Cancel leaves the menu up and
# the record as it was; the program closed, Science records the drive with the subject.
held_file_cd_cancel() {
  rm -rf "$CD_DIR"; "$E2E_ROOT/tools/demo/make_cd.sh" "$CD_DIR" 1 2
  e2e_drives cd
  e2e_install --cd || return 1
  local sum
  sum=$(sha1sum <"$INSTALL_DIR/Variables.dor")
  held_file_hold held-cd || return 1
  e2e_launch held-cd
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  held_file_box held-cd-box "$sum" || return 1
  e2e_click_box_button Cancel || return 1
  e2e_wait_menu held-cd-menu 15 || return 1
  [ "$(e2e_message_count)" = 1 ] || fail "$(e2e_message_count) message boxes after Cancel, expected the one" || return 1
  [ "$(sha1sum <"$INSTALL_DIR/Variables.dor")" = "$sum" ] || fail "the record changed although Cancel was pressed" || return 1
  held_file_release || return 1
  e2e_choose_subject Science || return 1
  e2e_check_handoff_record Science 2 'E:\' CDDrive=E CDDriveSpecified=1
}

scenario_held_file() {
  e2e_screen 1024 768
  run_test "held file: box over the menu, closed, Retry, recorded once" held_file_retry
  held_file_cleanup
  run_test "held file: CD edition, the drive's record, Cancel, then Science" held_file_cd_cancel
  held_file_cleanup
  run_test "held file: a button an accessibility client presses meanwhile is unavailable and not taken" held_file_invoke
  held_file_cleanup
}
