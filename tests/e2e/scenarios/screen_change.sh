# The screen changes size while the menu is up (a projector plugged in, a remote session
# reconnected at another size, another resolution): the launcher covers the new screen and lays
# its menu out for it, both ways, and still hands off. The display is switched from inside Windows
# (tools/display_mode), which tells every window. On a bare X server Wine carries that out
# through RandR on the X screen, once the screen offers the size (tools/screen_size --offer); a
# size changed from outside the X server's programs reaches no Windows program under this Wine,
# so that path is left to Windows.

# Gives the screen WxH and waits until the launcher window covers it.
screen_change_to() {
  local w=$1 h=$2 win=$3 k geometry=""
  wine "$DISPLAY_MODE" "${w}x${h}" >"$E2E_WORK/screen-size.err" 2>&1 ||
    fail "the display did not take ${w}x${h}: $(cat "$E2E_WORK/screen-size.err")" || return 1
  E2E_SCREEN="${w}x${h}"
  for k in $(seq 100); do
    geometry=$(e2e_window_geometry "$win")
    [ "$geometry" = "0 0 $w $h" ] && return 0
    sleep 0.1
  done
  fail "the launcher window is at [$geometry] 10s after the screen became ${w}x${h}"
}

# A screen of 1920x1080 that can become 1024x768 and back.
screen_change_screen() {
  # Wine takes the screen's size when its session starts: the largest size first, so that the
  # screen can shrink and grow back within the X server's limits.
  e2e_screen 1920 1080
  [ "$E2E_DESKTOP" != 1 ] || return 0
  # Wine for 32-bit programs uses RandR only through the 32-bit RandR library.
  [ "$WINEARCH" != win32 ] || ldconfig -p | grep 'libXrandr\.so\.2 (libc6)' >/dev/null ||
    fail "Wine for 32-bit programs cannot change the X screen without libxrandr2:i386 (scripts/install-deps.sh installs it)" ||
    return 1
  "$SCREEN_SIZE" --offer 1024x768 1920x1080 2>"$E2E_WORK/screen-size.err" ||
    fail "the X screen does not offer the sizes: $(cat "$E2E_WORK/screen-size.err")"
}

screen_change_both_ways() {
  screen_change_screen || return 1
  e2e_drives none
  e2e_install || return 1
  local before="$E2E_WORK/screen-change.before.json"
  e2e_settings_dump >"$before" 2>/dev/null || fail "cannot read the fresh settings record" || return 1
  e2e_launch screen-change
  local win
  win=$(e2e_wait_window "^$CAPTION_PREFIX" 30)
  [ -n "$win" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu screen-change-1920x1080 15 || return 1
  screen_change_to 1024 768 "$win" || return 1
  e2e_wait_menu screen-change-1024x768 15 || return 1
  screen_change_to 1920 1080 "$win" || return 1
  e2e_wait_menu screen-change-back-1920x1080 15 || return 1
  e2e_choose_subject Maths || return 1
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN" --before "$before" CDDrive==before CDDriveSpecified==before
}

# The screen changes while the held-file box is up (a teacher plugs in a projector): the launcher
# window covers the new screen and takes nothing from the box, which Enter still answers.
screen_change_under_box() {
  screen_change_screen || return 1
  e2e_drives none
  e2e_install || return 1
  local before="$E2E_WORK/screen-box.before.json" sum win
  e2e_settings_dump >"$before" 2>/dev/null || fail "cannot read the fresh settings record" || return 1
  sum=$(sha1sum <"$INSTALL_DIR/Variables.dor")
  held_file_hold screen-box || return 1
  e2e_launch screen-box
  win=$(e2e_wait_window "^$CAPTION_PREFIX" 30)
  [ -n "$win" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu screen-box-menu 15 || return 1
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[Maths]}
  held_file_box screen-box-box "$sum" || return 1
  held_file_release || return 1
  screen_change_to 1024 768 "$win" || return 1
  e2e_check_box_owned_by_launcher || return 1
  # Retry, the box's default button.
  xdotool key Return
  e2e_wait_exit 20 || fail "Enter did not answer the box after the change of screen; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = 0 ] || fail "the launcher ended with exit code $LAUNCH_RC" || return 1
  [ "$(e2e_message_count)" = 1 ] || fail "$(e2e_message_count) message boxes, expected one" || return 1
  e2e_check_intro_started || return 1
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN" --before "$before" CDDrive==before CDDriveSpecified==before
}

scenario_screen_change() {
  # The held file's helpers (the file holder).
  # shellcheck source=held_file.sh
  source "$E2E_DIR/scenarios/held_file.sh"
  local failed=$E2E_FAILED
  run_test "screen change: 1920x1080 to 1024x768 and back, the menu laid out each time" screen_change_both_ways
  # Left at 1920x1080 when it passed; otherwise a fresh screen.
  [ "$E2E_FAILED" = "$failed" ] || E2E_SCREEN=""
  run_test "screen change: under the held-file box, which keeps the keyboard" screen_change_under_box
  held_file_cleanup
  # Whatever the test left, the next scenario gets the screen it asks for: a fresh one.
  E2E_SCREEN=""
  e2e_screen 1024 768
}
