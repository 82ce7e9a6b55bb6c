# CD edition, what goes wrong besides the drive: reported, never a window left with nothing on it.

# A subject picture missing from the installation (Geography's, which level 5 loads but never
# shows), with the disc in its drive: one message naming the file, then the launcher ends with
# exit code 1, and the record is as it was.
cd_failures_missing_picture() {
  rm -rf "$CD_DIR"; "$E2E_ROOT/tools/demo/make_cd.sh" "$CD_DIR" 1 2
  e2e_drives cd
  e2e_install --cd || return 1
  rm -f "$INSTALL_DIR/Graphics/Tq/DGeog2.gif"
  local before="$E2E_WORK/cd-missing-picture.before.json"
  e2e_settings_dump >"$before" 2>/dev/null || fail "cannot read the fresh settings record" || return 1
  e2e_launch cd-missing-picture
  local text
  text=$(e2e_wait_message_containing 'DGeog2.gif' 30) ||
    fail "no message naming DGeog2.gif within 30s (a blank launcher window instead?); $(e2e_describe_screen)" || return 1
  # The trace doubles each backslash of the text.
  case "$text" in *'Tavimo06\\Graphics\\Tq\\DGeog2.gif'*) ;; *) fail "the message does not give the file's path: $text"; return 1 ;; esac
  sleep 0.3
  e2e_screenshot cd-missing-picture-message >/dev/null
  e2e_confirm_message || fail "the message $text was not confirmed (not on screen, or still up after Enter and OK); $(e2e_describe_screen)" || return 1
  e2e_wait_exit 20 || fail "the launcher still runs 20s after OK on $text; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = 1 ] || fail "the launcher ended with exit code $LAUNCH_RC, expected 1" || return 1
  [ "$(e2e_message_count)" = 1 ] || fail "$(e2e_message_count) message boxes, expected one" || return 1
  e2e_settings_check --before "$before" CDPath==before CDDrive==before CDDriveSpecified==before >/dev/null 2>&1 ||
    fail "the record changed although the menu could not be laid out" || return 1
}

scenario_cd_failures() {
  e2e_screen 1024 768
  run_test "cd: subject picture missing, reported and ended" cd_failures_missing_picture
}
