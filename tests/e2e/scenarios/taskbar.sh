# Inside the virtual desktop, which has a taskbar: the launcher covers it while the menu is up, is
# the foreground window, and the hand-off shows the taskbar again, even one a program left hidden.
# Desktop run only (bare X has no taskbar).

taskbar_state() { e2e_probe --taskbar; }

taskbar_handoff() {
  [ "$E2E_DESKTOP" = 1 ] || fail "this scenario needs the virtual desktop (run.sh --desktop)" || return 1
  e2e_screen 1024 768
  e2e_drives none
  e2e_install || return 1
  # On Windows the shell and its taskbar outlive every program; Wine closes its desktop, taskbar
  # and all, a second after the last program on it ends. A watch for a window that never comes
  # stays on the desktop until the checks after the hand-off are done (then it is stopped; its
  # limit only bounds a run that is killed).
  wine "$WINDOW_PROBE" --until "no window is named like this" 600 >/dev/null 2>&1 &
  TASKBAR_KEEPER=$!
  local before="$E2E_WORK/taskbar.before.json"
  e2e_settings_dump >"$before" 2>/dev/null || fail "cannot read the fresh settings record" || return 1
  local bar k
  # The desktop and its taskbar come up with the session's first program: give them a moment.
  for k in $(seq 25); do
    bar=$(taskbar_state)
    case "$bar" in *" visible=1 "*) break ;; esac
    sleep 0.2
  done
  case "$bar" in *" visible=1 "*) ;; *) fail "the desktop shows no taskbar: [$bar]"; return 1 ;; esac
  e2e_launch taskbar
  local win
  win=$(e2e_wait_window "^$CAPTION_PREFIX" 30)
  [ -n "$win" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu taskbar-menu 15 || return 1
  # Up: the foreground window, covering the screen, above the taskbar.
  local windows launcher
  windows=$(e2e_probe)
  launcher=$(e2e_probe_launcher "$windows")
  grep -q ' fg=1 ' <<<"$launcher" || fail "the launcher window is not the foreground window: $launcher" || return 1
  local bar_window launcher_line bar_line
  bar_window=$(grep -m1 ' class=Shell_TrayWnd ' <<<"$windows")
  if grep -q ' visible=1 ' <<<"$bar_window"; then
    launcher_line=$(grep -n -m1 -F "$launcher" <<<"$windows" | cut -d: -f1)
    bar_line=$(grep -n -m1 -F "$bar_window" <<<"$windows" | cut -d: -f1)
    [ "$launcher_line" -lt "$bar_line" ] || fail "the taskbar lies above the full-screen launcher window: $bar_window" ||
      return 1
  fi
  # A program before us hid the taskbar; the hand-off shows it again.
  e2e_probe --hide-taskbar
  case "$(taskbar_state)" in *" visible=0 "*) ;; *) fail "could not hide the taskbar for the test: $(taskbar_state)"; return 1 ;; esac
  e2e_choose_subject Maths || return 1
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN" --before "$before" CDDrive==before CDDriveSpecified==before || return 1
  bar=$(taskbar_state)
  case "$bar" in *" visible=1 "*) ;; *) fail "the taskbar is not shown again after the hand-off: [$bar]"; return 1 ;; esac
  e2e_screenshot taskbar-after-handoff >/dev/null
}

taskbar_keeper_stop() {
  [ -n "${TASKBAR_KEEPER:-}" ] || return 0
  kill "$TASKBAR_KEEPER" 2>/dev/null
  wait "$TASKBAR_KEEPER" 2>/dev/null
  TASKBAR_KEEPER=""
  e2e_wine_stop
}

scenario_taskbar() {
  run_test "taskbar: covered by the launcher, shown again after the hand-off" taskbar_handoff
  taskbar_keeper_stop
}
