# A launcher built for another level: level 7 of product 08 (build/windows/level-7-08/, the target
# launcher-7-08), installed by its own package into its own folder. Its menu shows all five
# subjects at their design places over the secondary background, under the caption "Tavimo
# Secondary 1 …", and a subject only level 7 offers is handed off with the level and folder of
# product 08.

# shellcheck source=../msi.sh
source "$E2E_DIR/msi.sh"

level7_menu() {
  local exe=${LEVEL7_EXE:-$E2E_ROOT/build/windows/level-7-08/launcher.exe}
  [ -f "$exe" ] || fail "no level-7 launcher at $exe (cmake --build --preset windows --target launcher-7-08)" || return 1
  LAUNCHER_EXE=$exe
  e2e_read_design || fail "no design for $exe" || return 1
  INSTALL_DIR="$WINEPREFIX/drive_c/Program Files/Tavimo$PRODUCT_CODE"
  [ "$LEVEL|$PRODUCT_CODE|$INSTALL_WIN" = "7|08|C:\\Program Files\\Tavimo08\\" ] ||
    fail "the level-7 build describes itself as level [$LEVEL], product [$PRODUCT_CODE], folder [$INSTALL_WIN]" || return 1
  # Every subject at its design place: the level moves none.
  local s
  [ "${#SUBJECTS_SHOWN[@]}" = 5 ] || fail "level 7 shows [${SUBJECTS_SHOWN[*]}], expected all five subjects" || return 1
  for s in English Maths Science History Geog; do
    [ "${SUBJECT_RECT[$s]}" = "${SUBJECT_DESIGN_RECT[$s]}" ] ||
      fail "$s is laid out at [${SUBJECT_RECT[$s]}], its design place is [${SUBJECT_DESIGN_RECT[$s]}]" || return 1
  done

  rm -rf "$E2E_WORK/package-level7"
  msi_package "$E2E_WORK/package-level7" || return 1
  [ "$(basename "$MSI_FILE")" = "Tavimo08-launcher-$(. "${LAUNCHER_EXE%.exe}.env" && echo "$VERSION").msi" ] ||
    fail "the level-7 package is named $(basename "$MSI_FILE")" || return 1
  e2e_drives none
  e2e_install --course-only || return 1
  msi_install level7 "$MSI_FILE"
  msi_expect "the level-7 package" 0 || return 1
  msi_check_entry "Tavimo Secondary 1 Tutorelle 2008" "$(. "${LAUNCHER_EXE%.exe}.env" && echo "$VERSION")" || return 1
  local link
  link=$(msi_shortcuts "Tavimo Secondary 1 Tutorelle 2008" | grep -m1 'Start Menu/Programs/')
  [ -n "$link" ] || fail "no Start menu shortcut named [Tavimo Secondary 1 Tutorelle 2008]" || return 1

  msi_launch_shortcut level7 "$link" || return 1
  [ -n "$(e2e_wait_window '^Tavimo Secondary 1 Tutorelle 2008 \(Download Version\)$' 40)" ] ||
    fail "no window captioned [Tavimo Secondary 1 Tutorelle 2008 (Download Version)] within 40s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu level7-menu 30 || return 1
  e2e_choose_subject History || return 1
  e2e_check_handoff_record History 0 "$INSTALL_WIN" || return 1
  msi_run level7-uninstall /x "Z:${MSI_FILE//\//\\}"
  msi_expect "the level-7 package's removal" 0
}

scenario_level7() {
  local saved_exe=$LAUNCHER_EXE saved_dir=$INSTALL_DIR
  run_test "level 7 of product 08: its package, the five subjects, the hand-off" level7_menu
  # Back to the build's own launcher for the scenarios after this one.
  LAUNCHER_EXE=$saved_exe
  INSTALL_DIR=$saved_dir
  e2e_read_design
}
