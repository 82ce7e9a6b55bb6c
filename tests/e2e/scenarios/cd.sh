# CD edition: the disc found in a CD-ROM drive, the insert-the-disc message, the drive picker.

# Waits for the drive picker: its OK picture button drawn at its design place (a point inside
# the button, offset from its left and top).
wait_picker() {
  e2e_wait_pixels "$1" "$2" "$(e2e_design_point "drive picker's OK button" "$OK_COLOUR" $((7320 + 60)) $((2520 + 150)) 120 75)" ||
    { FAIL_REASON="no drive picker: $FAIL_REASON"; return 1; }
}

# Picks drive LETTER in the picker's drive list by keyboard, then clicks the OK button.
pick_drive() {
  local letter=$1
  # shellcheck disable=SC2046
  xdotool mousemove $(e2e_design_centre $(e2e_screen_size) $DRIVE_LIST_RECT) sleep 0.2 click 1 sleep 0.4 \
    type "$letter"
  xdotool sleep 0.3 key Return sleep 0.3
  e2e_screenshot "$2" >/dev/null
  # shellcheck disable=SC2046
  xdotool mousemove $(e2e_design_centre $(e2e_screen_size) $OK_BUTTON_RECT) sleep 0.2 click 1
}

cd_start() {
  local name=$1 layout=$2
  e2e_drives "$layout"
  e2e_install --cd || return 1
  BEFORE="$E2E_WORK/$name.before.json"
  e2e_settings_dump >"$BEFORE" 2>/dev/null || fail "cannot read the fresh settings record" || return 1
  e2e_launch "$name"
  local win
  win=$(e2e_wait_window "^$CAPTION_PREFIX" 30)
  [ -n "$win" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  [ "$(e2e_window_name "$win")" = "$CAPTION_PREFIX (CD Version)" ] ||
    fail "caption is [$(e2e_window_name "$win")], expected the CD edition's" || return 1
}

# The record that detection leaves for DRIVE, polled while the launcher still runs.
wait_drive_recorded() {
  local drive=$1 k out
  for k in $(seq 30); do
    out=$(e2e_settings_check "CDPath=${drive}:\\" "CDDrive=$drive" "CDDriveSpecified=1" 2>&1) && return 0
    sleep 0.2
  done
  FAIL_REASON="drive $drive not recorded: ${out//$'\n'/; }"
  return 1
}

cd_found() {
  rm -rf "$CD_DIR"; "$E2E_ROOT/tools/demo/make_cd.sh" "$CD_DIR" 1 2
  cd_start cd-found cd || return 1
  e2e_wait_menu cd-found-menu 20 || return 1
  wait_drive_recorded E || return 1
  [ "$(e2e_message_count)" = 0 ] || fail "unexpected message box: $(grep msgbox "$LAUNCH_LOG" | head -1)" || return 1
  e2e_choose_subject Science || return 1
  e2e_check_handoff_record Science 2 'E:\' CDDrive=E CDDriveSpecified=1
}

# An empty CD-ROM drive passes unnoticed, so the picker comes up; picking that drive tells the
# user to insert the disc; with the disc in, OK brings the menu.
cd_insert_disc() {
  rm -rf "$CD_DIR"; mkdir -p "$CD_DIR"
  cd_start cd-insert cd || return 1
  wait_picker cd-insert-picker 20 || return 1
  pick_drive e cd-insert-picked
  e2e_wait_message "$MSG_NO_CD" 15 || fail "no message [$MSG_NO_CD] after picking the empty drive; $(e2e_describe_screen)" || return 1
  sleep 0.5
  e2e_screenshot cd-insert-message >/dev/null
  local box
  box=$(e2e_message_window) || fail "the message was traced but no window shows it" || return 1
  e2e_check_box_owned_by_launcher || return 1
  "$E2E_ROOT/tools/demo/make_cd.sh" "$CD_DIR" 1 2
  local g=($(e2e_window_geometry "$box"))
  xdotool mousemove $((g[0] + g[2] / 2)) $((g[1] + g[3] / 2)) sleep 0.2 key Return
  e2e_wait_menu cd-insert-menu 20 || return 1
  wait_drive_recorded E || return 1
  [ "$(e2e_message_count)" = 1 ] || fail "the message was shown $(e2e_message_count) times, expected once" || return 1
}

# No CD-ROM drive at all: the picker; the user picks the plain drive F: that holds the disc.
cd_picker() {
  rm -rf "$PICK_DIR"; "$E2E_ROOT/tools/demo/make_cd.sh" "$PICK_DIR" 1 2
  E2E_TRACE=+pid,+loaddll cd_start cd-picker pick || return 1
  wait_picker cd-picker 20 || return 1
  # The drive list in the system's current look: made with version 6 of the common controls.
  [ "$(e2e_common_controls)" = "version 6" ] ||
    fail "the drive list was made with common controls: $(e2e_common_controls), expected version 6" || return 1
  pick_drive f cd-picker-picked
  e2e_wait_menu cd-picker-menu 20 || return 1
  wait_drive_recorded F || return 1
  [ "$(e2e_message_count)" = 0 ] || fail "unexpected message box: $(grep msgbox "$LAUNCH_LOG" | head -1)" || return 1
}

# The marker's name must match in letter case; Wine finds "L5T1.dor" as the disc's
# "L5T1.DOR" case-insensitively, and that must not count as the level's disc.
cd_marker_case() {
  rm -rf "$CD_DIR"; mkdir -p "$CD_DIR"
  : >"$CD_DIR/L5T1.DOR"
  : >"$CD_DIR/L5T2.DOR"
  cd_start cd-marker-case cd || return 1
  wait_picker cd-marker-case-picker 20 || return 1
  e2e_settings_check --before "$BEFORE" CDDrive==before CDDriveSpecified==before CDPath==before >/dev/null 2>&1 ||
    fail "the record changed although the disc's markers differ in case" || return 1
}

scenario_cd() {
  e2e_screen 1024 768
  run_test "cd: disc found in E:, Science chosen" cd_found
  run_test "cd: empty drive, insert the disc, OK" cd_insert_disc
  run_test "cd: no CD-ROM drive, drive picker" cd_picker
  run_test "cd: markers in the wrong letter case" cd_marker_case
}
