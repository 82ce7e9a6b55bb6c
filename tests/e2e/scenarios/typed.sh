# A settings database whose table types its columns, as a course may ship it: the term and the
# level as Integer, the drive flag as Yes/No, the drive letter as Text(1), an AutoNumber key first
# and a Date/Time column no writer touches. The launcher stores its text values converted.

TYPED_COLUMNS=(--column ID:AutoNumber --column 'CDPath:Text(255)' --column 'Practicetype:Text(2)'
               --column TermSelected:Integer --column LevelSelected:Integer --column 'HDPath:Text(255)'
               --column 'WinSys:Text(255)' --column 'CDDrive:Text(1)' --column CDDriveSpecified:YesNo
               --column Installed:DateTime)

# typed_install FORMAT [--cd]: the installation with the typed database in place of the demo's,
# holding what an earlier run and the installer left. Sets BEFORE (record dump).
typed_install() {
  local format=$1 name=$2; shift 2
  E2E_NO_SEED=1 e2e_install "$@" || return 1
  local db="$INSTALL_DIR/Variables.dor"
  rm -f "$db"
  "$SETTINGSDB" create "$db" "--$format" --password "$SETTINGS_PASSWORD" "${TYPED_COLUMNS[@]}" >/dev/null ||
    fail "settingsdb create of the typed $format database failed" || return 1
  "$SETTINGSDB" set "$db" --password "$SETTINGS_PASSWORD" 'CDPath=D:\History\' Practicetype=Hi TermSelected=4 \
    LevelSelected=3 'HDPath=D:\Old\' 'WinSys=D:\WINNT\System32' CDDrive=D CDDriveSpecified=False \
    'Installed=2006-09-04 08:30:00' >/dev/null || fail "settingsdb set on the typed $format database failed" || return 1
  BEFORE="$E2E_WORK/$name.before.json"
  e2e_settings_dump >"$BEFORE" 2>"$E2E_WORK/$name.dump.err" ||
    fail "cannot read the typed record: $(cat "$E2E_WORK/$name.dump.err")" || return 1
  e2e_settings_check ID=1 TermSelected=4 CDDriveSpecified=0 'Installed=2006-09-04 08:30:00' >/dev/null 2>&1 ||
    fail "the typed record does not read back as set: $(cat "$BEFORE")" || return 1
}

typed_finish() {
  local subject=$1 term=$2 root=$3; shift 3
  e2e_wait_exit 20 || fail "the launcher still runs 20s after $subject was chosen; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = 0 ] || fail "the launcher ended with exit code $LAUNCH_RC: $(grep msgbox "$LAUNCH_LOG" | head -1)" ||
    return 1
  e2e_check_intro_started || return 1
  e2e_check_handoff_record "$subject" "$term" "$root" --before "$BEFORE" ID==before Installed==before "$@"
}

typed_download() {
  e2e_drives none
  typed_install jet4 typed-download || return 1
  e2e_launch typed-download
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu typed-download-menu 15 || return 1
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[Maths]}
  typed_finish Maths 0 "$INSTALL_WIN" CDDrive==before CDDriveSpecified==before
}

typed_cd() {
  e2e_drives cd
  rm -rf "$CD_DIR"; "$E2E_ROOT/tools/demo/make_cd.sh" "$CD_DIR" 1 2 3
  typed_install jet3 typed-cd --cd || return 1
  e2e_launch typed-cd
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu typed-cd-menu 20 || return 1
  local k out
  for k in $(seq 30); do
    out=$(e2e_settings_check 'CDPath=E:\' CDDrive=E CDDriveSpecified=1 --before "$BEFORE" TermSelected==before \
            Installed==before 2>&1) && break
    sleep 0.2
  done
  [ -z "$out" ] || fail "the CD record on the typed table: ${out//$'\n'/; }" || return 1
  [ "$(e2e_message_count)" = 0 ] || fail "unexpected message box: $(grep msgbox "$LAUNCH_LOG" | head -1)" || return 1
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[Science]}
  typed_finish Science 3 'E:\' CDDrive=E CDDriveSpecified=1
}

scenario_typed() {
  e2e_screen 1024 768
  run_test "typed: Download edition on a typed Jet 4 table" typed_download
  run_test "typed: CD edition on a typed Jet 3 table" typed_cd
}
