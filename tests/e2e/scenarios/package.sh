# The package as a school installs it: msiexec /qn over a course already in the install folder,
# the launcher started from the installed shortcut, an upgrade after the launcher changed the
# record, a repair, a refused downgrade and the removal, each leaving every course file and folder
# as it was; and a package installed with ADDLOCAL where no course is.
# Each step adds a row to package-table.txt in the artifacts folder: what msiexec returned, the
# entries in Add/Remove Programs and the course's files before and after.

# shellcheck source=../msi.sh
source "$E2E_DIR/msi.sh"

PKG_MODE=$([ "$E2E_DESKTOP" = 1 ] && echo "64-bit prefix (WOW64)" || echo "32-bit prefix")

# The course's files and folders as they stand: every one in the install folder but what the
# package installs, with its permission bits and (files) its SHA-256.
pkg_course() {
  (cd "$INSTALL_DIR" &&
    find . \( -path ./launcher.exe -o -path ./Tools \) -prune -o -printf '%y %m %p\n' | LC_ALL=C sort -k3 |
    while read -r type mode path; do
      if [ "$type" = f ]; then printf '%s %s %s\n' "$(sha256sum <"$path" | cut -c1-64)" "$mode" "$path"
      else printf '%s %s %s\n' "$type" "$mode" "$path"; fi
    done)
}
# The course in one line: how many files, the SHA-256 of the list above and Variables.dor's own
# (their first 12 digits).
pkg_course_digest() {
  printf '%s files %s, Variables.dor %s' "$(grep -vc '^[dl] ' <<<"$1")" "$(sha256sum <<<"$1" | cut -c1-12)" \
    "$(awk '$3 == "./Variables.dor" { print substr($1, 1, 12) }' <<<"$1")"
}

# pkg_row STEP BEFORE AFTER: a row of the table (BEFORE and AFTER: pkg_course's lists).
pkg_row() {
  local entries
  msi_entries
  entries=$(awk -F'\t' 'NF { printf "%s%s %s", sep, $2, $3; sep = "; " }' <<<"$MSI_ENTRIES")
  printf '| %s | %s | %s | %s | %s | %s |\n' "$PKG_MODE" "$1" "$MSI_RC" "${entries:-none}" \
    "$(pkg_course_digest "$2")" "$(pkg_course_digest "$3")" >>"$E2E_ARTIFACTS/package-table.txt"
}

# pkg_same_course BEFORE WHAT: the course now is BEFORE, file for file.
pkg_same_course() {
  local now
  now=$(pkg_course)
  [ "$now" = "$1" ] || fail "$2 changed the course: $(diff <(printf '%s\n' "$1") <(printf '%s\n' "$now") | grep '^[<>]' | head -4 | tr '\n' ' ')"
}

# The package of this build, a rebuild of it (a product code of its own, as every build has), and
# one of the next version holding the same files.
pkg_prepare() {
  rm -rf "$E2E_WORK/package-old" "$E2E_WORK/package-rebuilt" "$E2E_WORK/package-new"
  msi_package "$E2E_WORK/package-old" || return 1
  PKG_OLD=$MSI_FILE
  msi_package "$E2E_WORK/package-rebuilt" || return 1
  PKG_REBUILT=$MSI_FILE
  PKG_VERSION=$(. "${LAUNCHER_EXE%.exe}.env" && echo "$VERSION")
  PKG_NEXT=${PKG_VERSION%.*}.$((${PKG_VERSION##*.} + 1))
  msi_package "$E2E_WORK/package-new" --version "$PKG_NEXT" || return 1
  PKG_NEW=$MSI_FILE
  : >"$E2E_ARTIFACTS/package-table.txt"
}

# The launcher's files where the launcher looks, both shortcuts, one entry; the course untouched;
# the launcher started from the Start menu's shortcut shows the menu and hands off as ever.
pkg_install() {
  e2e_drives none
  msi_remove_ours
  e2e_install --course-only || return 1
  local before
  before=$(pkg_course)
  msi_install install "$PKG_OLD"
  pkg_row "install /i /qn" "$before" "$(pkg_course)"
  msi_expect "install" 0 || return 1
  cmp -s "$INSTALL_DIR/launcher.exe" "$E2E_WORK/package-old/launcher.exe" ||
    fail "no launcher.exe from the package in $INSTALL_DIR" || return 1
  cmp -s "$INSTALL_DIR/Tools/settingsdb.exe" "$E2E_WORK/package-old/settingsdb.exe" ||
    fail "no settingsdb.exe from the package in $INSTALL_DIR/Tools" || return 1
  msi_check_entry "$CAPTION_PREFIX" "$PKG_VERSION" || return 1
  pkg_same_course "$before" "the installation" || return 1
  local links
  links=$(msi_shortcuts "$CAPTION_PREFIX")
  [ "$(grep -c 'Start Menu/Programs/' <<<"$links")" = 1 ] && [ "$(grep -c '/Desktop/' <<<"$links")" = 1 ] ||
    fail "expected one Start menu and one desktop shortcut named [$CAPTION_PREFIX], found [${links//$'\n'/ | }]" || return 1

  # The technicians' tool says the package's version.
  local said
  said=$(cd "$INSTALL_DIR" && WINEDEBUG=-all wine 'Tools\settingsdb.exe' --version 2>/dev/null | tr -d '\r')
  [ "$said" = "settingsdb $PKG_VERSION" ] || fail "Tools\\settingsdb.exe --version said [$said], expected [settingsdb $PKG_VERSION]" || return 1

  msi_launch_shortcut package-from-shortcut "$(grep -m1 'Start Menu/Programs/' <<<"$links")" || return 1
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX \\(Download Version\\)$" 40)" ] ||
    fail "no launcher window within 40s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu package-menu 30 || return 1
  e2e_choose_subject Maths || return 1
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN"
}

# After the launcher changed Variables.dor: a rebuild of the same version, then a package of the
# next version, each over the one installed: one entry, the new version, the course exactly as the
# launcher left it.
pkg_upgrade() {
  local before old_key
  before=$(pkg_course)
  msi_entries "$CAPTION_PREFIX"
  old_key=$(cut -f1 <<<"$MSI_ENTRIES")
  msi_install rebuilt "$PKG_REBUILT"
  pkg_row "rebuild of $PKG_VERSION" "$before" "$(pkg_course)"
  msi_expect "the rebuild of the same version" 0 || return 1
  msi_check_entry "$CAPTION_PREFIX" "$PKG_VERSION" || return 1
  [ "$MSI_ENTRY_KEY" != "$old_key" ] || fail "the rebuild's entry is the first build's [$old_key]" || return 1
  pkg_same_course "$before" "the rebuild" || return 1

  msi_install upgrade "$PKG_NEW"
  pkg_row "upgrade to $PKG_NEXT" "$before" "$(pkg_course)"
  msi_expect "the upgrade" 0 || return 1
  msi_check_entry "$CAPTION_PREFIX" "$PKG_NEXT" || return 1
  cmp -s "$INSTALL_DIR/launcher.exe" "$E2E_WORK/package-new/launcher.exe" || fail "launcher.exe missing after the upgrade" || return 1
  [ -f "$INSTALL_DIR/Tools/settingsdb.exe" ] || fail "Tools\\settingsdb.exe missing after the upgrade" || return 1
  pkg_same_course "$before" "the upgrade"
}

# A repair brings a deleted launcher.exe back; an older package is refused, with its message, and
# leaves the newer one as it was.
pkg_repair_downgrade() {
  local before
  before=$(pkg_course)
  rm -f "$INSTALL_DIR/launcher.exe"
  msi_install repair "$PKG_NEW" REINSTALL=ALL REINSTALLMODE=amus
  pkg_row "repair (launcher.exe deleted)" "$before" "$(pkg_course)"
  msi_expect "the repair" 0 || return 1
  cmp -s "$INSTALL_DIR/launcher.exe" "$E2E_WORK/package-new/launcher.exe" || fail "the repair did not bring launcher.exe back" || return 1
  pkg_same_course "$before" "the repair" || return 1

  msi_install downgrade "$PKG_OLD"
  pkg_row "downgrade to $PKG_VERSION" "$before" "$(pkg_course)"
  # 1603, fatal error, modulo 256 under Wine.
  [ "$MSI_RC" = 1603 ] || [ "$MSI_RC" = $((1603 % 256)) ] ||
    fail "the downgrade ended with $MSI_RC, expected 1603 (67 under Wine)" || return 1
  # Wine's log leaves the launch condition's message out: that the newer version was found, and the
  # launch conditions failed, it says.
  grep -E '^Property\(S\): NEWERVERSIONDETECTED = \{' "$MSI_LOG" >/dev/null &&
    grep -E 'Action ended .*: LaunchConditions\. Return value [^1]' "$MSI_LOG" >/dev/null ||
    fail "the downgrade's log does not show the newer version found and the launch conditions failing (log: $MSI_LOG)" || return 1
  msi_check_entry "$CAPTION_PREFIX" "$PKG_NEXT" || return 1
  cmp -s "$INSTALL_DIR/launcher.exe" "$E2E_WORK/package-new/launcher.exe" || fail "the refused downgrade changed launcher.exe" || return 1
  pkg_same_course "$before" "the refused downgrade" || return 1

  # With its basic interface, as a technician trying it by hand sees it: a box saying why.
  LAUNCH_LOG="$E2E_ARTIFACTS/logs/msi-downgrade-shown.out"
  WINEDEBUG=-all,+msgbox wine msiexec /i "Z:${PKG_OLD//\//\\}" /qb >"$LAUNCH_LOG" 2>&1 &
  LAUNCH_PID=$!
  local message="A newer version of $CAPTION_PREFIX is already installed on this computer, so this older version ($PKG_VERSION) cannot be installed over it. To go back to this version, remove the newer one first (Add or Remove Programs, or msiexec /x), then install this package."
  e2e_wait_message "$message" 30 || fail "no box saying [$message] within 30s; $(e2e_describe_screen)" || return 1
  e2e_click_box_button OK || return 1
  e2e_wait_exit 20 || fail "msiexec still runs 20s after OK on its message; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = $((1603 % 256)) ] || [ "$LAUNCH_RC" = 1603 ] || fail "msiexec /qb ended with $LAUNCH_RC, expected 1603" || return 1
  msi_check_entry "$CAPTION_PREFIX" "$PKG_NEXT"
}

# msiexec /x: the launcher, the tools, the shortcuts and the entry go; the course and its folder stay.
pkg_uninstall() {
  local before
  before=$(pkg_course)
  msi_run uninstall /x "Z:${PKG_NEW//\//\\}"
  pkg_row "uninstall /x" "$before" "$(pkg_course)"
  msi_expect "the removal" 0 || return 1
  [ ! -e "$INSTALL_DIR/launcher.exe" ] && [ ! -e "$INSTALL_DIR/Tools" ] ||
    fail "launcher.exe or Tools\\ left after the removal" || return 1
  [ -z "$(msi_shortcuts "$CAPTION_PREFIX")" ] || fail "shortcuts left: $(msi_shortcuts "$CAPTION_PREFIX" | tr '\n' ' ')" || return 1
  msi_entries
  [ -z "$MSI_ENTRIES" ] && [ "$MSI_NATIVE_ENTRIES" = 0 ] || fail "entries left: ${MSI_ENTRIES//$'\n'/ | }" || return 1
  pkg_same_course "$before" "the removal"
}

# Without a course: ADDLOCAL=Launcher installs the launcher and its Start menu shortcut alone, in the
# launcher's folder whatever INSTALLDIR says; the launcher says what is missing; the removal leaves
# no folder behind. (That an upgrade keeps the features left out, Wine cannot show: its msiexec
# does not carry out MigrateFeatureStates.)
pkg_without_course() {
  rm -rf "$INSTALL_DIR"
  msi_install addlocal "$PKG_OLD" ADDLOCAL=Launcher 'INSTALLDIR=C:\Elsewhere\'
  msi_expect "the installation with ADDLOCAL=Launcher" 0 || return 1
  [ ! -e "$WINEPREFIX/drive_c/Elsewhere" ] || fail "installed into C:\Elsewhere, as INSTALLDIR said" || return 1
  [ -f "$INSTALL_DIR/launcher.exe" ] || fail "no launcher.exe" || return 1
  [ ! -e "$INSTALL_DIR/Tools" ] || fail "Tools\\ installed, though ADDLOCAL named the launcher alone" || return 1
  local links
  links=$(msi_shortcuts "$CAPTION_PREFIX")
  [ "$(grep -c . <<<"$links")" = 1 ] && grep 'Start Menu/Programs/' <<<"$links" >/dev/null ||
    fail "expected the Start menu shortcut alone, found [${links//$'\n'/ | }]" || return 1
  msi_check_entry "$CAPTION_PREFIX" "$PKG_VERSION" || return 1

  msi_launch_shortcut package-no-course "$links" || return 1
  e2e_wait_message "$MSG_LOGO_FAILED" 30 || fail "no message box [$MSG_LOGO_FAILED] within 30s; $(e2e_describe_screen)" || return 1
  e2e_confirm_message || fail "the start-up message was not confirmed (not on screen, or still up after Enter and OK); $(e2e_describe_screen)" || return 1
  local text
  text=$(e2e_wait_message_containing 'DEng1.gif' 30) ||
    fail "no message naming the first missing picture; $(e2e_describe_screen)" || return 1
  e2e_confirm_message || fail "the message $text was not confirmed (not on screen, or still up after Enter and OK); $(e2e_describe_screen)" || return 1
  e2e_wait_exit 20 || fail "the launcher still runs 20s after its message $text" || return 1

  msi_run uninstall-no-course /x "Z:${PKG_OLD//\//\\}"
  msi_expect "the removal" 0 || return 1
  [ ! -e "$INSTALL_DIR" ] || fail "the removal left $INSTALL_DIR: $(ls -A "$INSTALL_DIR" | tr '\n' ' ')" || return 1
  msi_entries
  [ -z "$MSI_ENTRIES" ] || fail "entries left: ${MSI_ENTRIES//$'\n'/ | }"
}

scenario_package() {
  run_test "package: this build's and the next version's, built" pkg_prepare
  run_test "package: install with the course present; the launcher from its shortcut" pkg_install
  run_test "package: upgrade after the launcher changed the record" pkg_upgrade
  run_test "package: repair, and a downgrade refused" pkg_repair_downgrade
  run_test "package: removal leaves the course" pkg_uninstall
  run_test "package: ADDLOCAL=Launcher without a course" pkg_without_course
  log "e2e: the package's steps (mode, step, msiexec's exit code, entries, the course before and after):"
  cat "$E2E_ARTIFACTS/package-table.txt" >&2 2>/dev/null
}
