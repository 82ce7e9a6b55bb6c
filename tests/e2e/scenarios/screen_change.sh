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

screen_change_both_ways() {
  # Wine takes the screen's size when its session starts: the largest size first, so that the
  # screen can shrink and grow back within the X server's limits.
  e2e_screen 1920 1080
  if [ "$E2E_DESKTOP" != 1 ]; then
    # Wine for 32-bit programs uses RandR only through the 32-bit RandR library.
    [ "$WINEARCH" != win32 ] || ldconfig -p | grep 'libXrandr\.so\.2 (libc6)' >/dev/null ||
      fail "Wine for 32-bit programs cannot change the X screen without libxrandr2:i386 (scripts/install-deps.sh installs it)" ||
      return 1
    "$SCREEN_SIZE" --offer 1024x768 1920x1080 2>"$E2E_WORK/screen-size.err" ||
      fail "the X screen does not offer the sizes: $(cat "$E2E_WORK/screen-size.err")" || return 1
  fi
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

scenario_screen_change() {
  run_test "screen change: 1920x1080 to 1024x768 and back, the menu laid out each time" screen_change_both_ways
  # Whatever the test left, the next scenario gets the screen it asks for: a fresh one.
  E2E_SCREEN=""
  e2e_screen 1024 768
}
