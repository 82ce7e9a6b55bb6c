# One launcher at a time: a second start while the menu is up (the pupil double-clicked twice)
# ends at once, shows nothing and writes nothing; the first carries on to the hand-off. A second
# start while the first is still loading brings forward what the first shows, and ends.

SECOND_PID=""
OTHER_PID=""

second_start_cleanup() {
  if [ -n "$SECOND_PID" ]; then kill "$SECOND_PID" 2>/dev/null; wait "$SECOND_PID" 2>/dev/null; SECOND_PID=""; fi
  if [ -n "$OTHER_PID" ]; then kill "$OTHER_PID" 2>/dev/null; wait "$OTHER_PID" 2>/dev/null; OTHER_PID=""; fi
}

second_start() {
  e2e_screen 1024 768
  e2e_drives none
  e2e_install || return 1
  local before="$E2E_WORK/second-start.before.json"
  e2e_settings_dump >"$before" 2>/dev/null || fail "cannot read the fresh settings record" || return 1
  e2e_launch second-start-first
  local first
  first=$(e2e_wait_window "^$CAPTION_PREFIX" 30)
  [ -n "$first" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu second-start-menu 15 || return 1
  local record_sum
  record_sum=$(sha1sum <"$INSTALL_DIR/Variables.dor")

  # The second start, watched until it ends: every visible window other than the first
  # launcher's is a splash or a window it should not have shown.
  local second_log="$E2E_ARTIFACTS/logs/second-start-second.wine.log"
  (cd "$INSTALL_DIR" && WINEDEBUG=-all,+msgbox exec wine launcher.exe) >"$second_log" 2>&1 &
  SECOND_PID=$!
  local seen="" w k
  for k in $(seq 300); do
    for w in $(e2e_visible_windows); do
      [ "$w" = "$first" ] && continue
      case " $seen " in *" $w "*) ;; *) seen+=" $w"; e2e_screenshot "second-start-other-window" >/dev/null ;; esac
    done
    kill -0 "$SECOND_PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$SECOND_PID" 2>/dev/null; then
    second_start_cleanup
    fail "the second start still runs after 15s; $(e2e_describe_screen)"; return 1
  fi
  wait "$SECOND_PID"
  local second_rc=$?
  SECOND_PID=""
  [ "$second_rc" = 0 ] || fail "the second start ended with exit code $second_rc, expected 0" || return 1
  if [ -n "$seen" ]; then
    local names="" x
    for x in $seen; do names+="[$(e2e_window_name "$x")] "; done
    fail "the second start showed windows:$seen $names"; return 1
  fi
  ! grep -q 'trace:msgbox:MSGBOX_OnInit' "$second_log" || fail "the second start showed a message box" || return 1
  [ "$(sha1sum <"$INSTALL_DIR/Variables.dor")" = "$record_sum" ] ||
    fail "the settings file changed when the second launcher started" || return 1
  local launchers
  launchers=$(e2e_launcher_windows | wc -l)
  [ "$launchers" = 1 ] || fail "$launchers launcher windows, expected one" || return 1
  e2e_running || fail "the first launcher ended when the second one started" || return 1

  # The first one hands off as usual: one record write, one intro start.
  e2e_choose_subject Maths || return 1
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN" --before "$before" CDDrive==before CDDriveSpecified==before
}

# The first launcher is still loading: its start-up message is up (the logo is missing), its
# window not yet. Another program takes the foreground; then the second start brings the first
# one's message forward and ends, showing nothing of its own.
second_start_while_loading() {
  e2e_screen 1024 768
  e2e_drives none
  e2e_install || return 1
  rm -f "$INSTALL_DIR/ELogo.jpg"
  e2e_launch second-start-loading-first
  e2e_wait_message "$MSG_LOGO_FAILED" 30 || fail "no start-up message within 30s; $(e2e_describe_screen)" || return 1
  wine notepad >"$E2E_ARTIFACTS/logs/second-start-notepad.log" 2>&1 &
  OTHER_PID=$!
  local k windows
  for k in $(seq 100); do
    windows=$(e2e_probe)
    grep -q 'fg=1 .* text=.*Notepad' <<<"$windows" && break
    sleep 0.2
  done
  grep -q 'fg=1 .* text=.*Notepad' <<<"$windows" || fail "Notepad did not take the foreground; $(e2e_describe_screen)" || return 1

  local second_log="$E2E_ARTIFACTS/logs/second-start-loading-second.wine.log"
  (cd "$INSTALL_DIR" && WINEDEBUG=-all,+msgbox exec wine launcher.exe) >"$second_log" 2>&1 &
  SECOND_PID=$!
  for k in $(seq 150); do kill -0 "$SECOND_PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$SECOND_PID" 2>/dev/null; then fail "the second start still runs after 15s; $(e2e_describe_screen)"; return 1; fi
  wait "$SECOND_PID"
  local second_rc=$?
  SECOND_PID=""
  [ "$second_rc" = 0 ] || fail "the second start ended with exit code $second_rc, expected 0" || return 1
  ! grep -q 'trace:msgbox:MSGBOX_OnInit' "$second_log" || fail "the second start showed a message box of its own" || return 1
  # The foreground moves to the first launcher's box as its thread takes the activation: wait for it.
  for k in $(seq 50); do
    windows=$(e2e_probe)
    grep -q 'fg=1 .* class=#32770 text=Tavimo$' <<<"$windows" && break
    sleep 0.1
  done
  e2e_screenshot second-start-loading >/dev/null
  grep -q 'fg=1 .* class=#32770 text=Tavimo$' <<<"$windows" ||
    fail "the first launcher's start-up message is not in front: $(grep ' fg=1 ' <<<"$windows")" || return 1
  second_start_cleanup
  # The first one goes on once its message is closed.
  e2e_confirm_message || fail "the start-up message was not confirmed (not on screen, or still up after Enter and OK); $(e2e_describe_screen)" || return 1
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window after the message; $(e2e_describe_screen)" || return 1
  [ "$(e2e_launcher_windows | wc -l)" = 1 ] || fail "$(e2e_launcher_windows | wc -l) launcher windows, expected one" || return 1
}

scenario_second_start() {
  run_test "second start: the running launcher stays the only one" second_start
  second_start_cleanup
  run_test "second start: the first still loading, its start-up message brought forward" second_start_while_loading
  second_start_cleanup
}
