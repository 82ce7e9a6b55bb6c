# What a keyboard user and a screen reader meet: the subject buttons are the system's push
# buttons, with their names, in tab order, the first of them focused when the menu appears; the
# drive picker's label names its list. Read through the window probe, as the session sees them.

# The launcher window's controls, one line each (see tools/window_probe --controls).
accessibility_controls() {
  local windows launcher
  windows=$(e2e_probe)
  launcher=$(e2e_probe_launcher "$windows")
  [ -n "$launcher" ] || return 1
  e2e_probe --controls "${launcher%% *}"
}

# Fields of one control's line: accessibility_field LINE NAME
accessibility_field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<" $1" | head -1; }

# accessibility_menu [cd]: the Download edition's menu, laid out before the window is shown, or
# the CD edition's, laid out once the disc is found, with the window up and the focus on it.
accessibility_menu() {
  e2e_screen 1024 768
  if [ "${1:-}" = cd ]; then
    rm -rf "$CD_DIR"; "$E2E_ROOT/tools/demo/make_cd.sh" "$CD_DIR" 1 2
    e2e_drives cd
    e2e_install --cd || return 1
  else
    e2e_drives none
    e2e_install || return 1
  fi
  e2e_launch accessibility-menu
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu accessibility-menu 15 || return 1
  local controls
  controls=$(accessibility_controls) || fail "the window probe found no launcher window" || return 1
  printf '%s\n' "$controls" >"$E2E_ARTIFACTS/logs/accessibility-controls.txt"
  # The shown subject buttons in z-order, which is the tab order.
  local shown=() line
  while IFS= read -r line; do
    case "$line" in *" visible=1 tabstop=1 "*) ;; *) continue ;; esac
    shown+=("$line")
  done <<<"$controls"
  local names=() l
  for l in "${shown[@]}"; do names+=("$(accessibility_field "$l" text)"); done
  [ "${names[*]}" = "English Maths Science" ] ||
    fail "the controls Tab reaches are [${names[*]}], expected English Maths Science in that order" || return 1
  for l in "${shown[@]}"; do
    local name style state
    name=$(accessibility_field "$l" text)
    [ "$(accessibility_field "$l" class)" = Button ] || fail "$name is of class $(accessibility_field "$l" class), not the system's Button" || return 1
    style=$(accessibility_field "$l" style)
    [ $((style & 0xf)) = 11 ] || fail "$name has button style $((style & 0xf)), expected owner-drawn (11)" || return 1
    # The name and state accessibility clients get (Wine's layer answers every window with the
    # generic client role, so the role is the class's business: the Button class checked above).
    [ "$(accessibility_field "$l" name)" = "$name" ] ||
      fail "$name reports the name [$(accessibility_field "$l" name)] to accessibility clients" || return 1
    state=$(accessibility_field "$l" state)
    [ $((state & 0x100000)) != 0 ] || fail "$name reports state $state, without 'focusable' (0x100000)" || return 1
  done
  log "accessibility: ${shown[0]}"
  [ "$(accessibility_field "${shown[0]}" focus)" = 1 ] ||
    fail "the keyboard focus is not on English, the first subject in tab order: $(grep ' focus=1 ' <<<"$controls" || echo nowhere)" ||
    return 1
  local state
  state=$(accessibility_field "${shown[0]}" state)
  [ $((state & 0x4)) != 0 ] || fail "English reports state $state to accessibility clients, without 'focused' (0x4)" ||
    return 1
}

accessibility_picker() {
  e2e_screen 1024 768
  e2e_drives pick
  e2e_install --cd || return 1
  e2e_launch accessibility-picker
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  local controls k
  for k in $(seq 30); do
    controls=$(accessibility_controls)
    grep -q ' class=ComboBox .* visible=1 ' <<<"$controls" && break
    sleep 0.5
  done
  printf '%s\n' "$controls" >"$E2E_ARTIFACTS/logs/accessibility-picker-controls.txt"
  local shown
  shown=$(grep ' visible=1 ' <<<"$controls")
  # The label right before the list that it names, then the OK button; Tab reaches the list and OK.
  local classes
  classes=$(sed -n 's/.* class=\([^ ]*\) .*/\1/p' <<<"$shown" | tr '\n' ' ')
  [ "$classes" = "Static ComboBox Button " ] ||
    fail "the picker's controls in tab order are [$classes], expected the label, the list, the OK button" || return 1
  grep -q ' class=ComboBox .* tabstop=1 focus=1 ' <<<"$shown" ||
    fail "the drive list, the picker's first control, does not have the focus: $shown" || return 1
  grep -q ' class=Button .* tabstop=1 .* text=CDDrive OK ' <<<"$shown" ||
    fail "the OK button is not a tab stop named 'CDDrive OK': $shown" || return 1
}

scenario_accessibility() {
  run_test "accessibility: subject buttons, names, tab order, first focus" accessibility_menu
  run_test "accessibility: CD edition, first focus once the disc is found" accessibility_menu cd
  run_test "accessibility: drive picker label, list and button" accessibility_picker
}
