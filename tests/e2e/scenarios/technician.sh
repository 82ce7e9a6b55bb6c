# The technicians' tool on Windows: settingsdb.exe, run from a folder of its own, shows, sets and
# checks the installed Variables.dor (a path with spaces), with values and a folder whose names lie
# outside the ANSI code page. Its output is read through a pipe and through a console; what it
# stores is read back through the two other readers.

TECH_DB_WIN="${INSTALL_WIN}Variables.dor"
TECH_TOOL_WIN='C:\Support Tools\settingsdb.exe'

# Copies the built tool where a technician would put it.
tech_tool_install() {
  local exe=${SETTINGSDB_EXE:-$E2E_ROOT/build/windows/tools/settingsdb/settingsdb.exe}
  [ -f "$exe" ] || fail "no settingsdb.exe at $exe (cmake --build --preset windows; or set SETTINGSDB_EXE)" || return 1
  TECH_TOOL="$WINEPREFIX/drive_c/Support Tools/settingsdb.exe"
  mkdir -p "$(dirname "$TECH_TOOL")"
  cp "$exe" "$TECH_TOOL"
}

# tech_run NAME ARGS...: the tool with its output to a pipe. Sets TECH_RC, TECH_RAW (the output's
# bytes, in a file), TECH_OUT and TECH_ERR (without the carriage returns of Windows line ends).
# Wine reads its Unix arguments as UTF-8 and hands the program a wide command line.
tech_run() {
  local name=$1; shift
  TECH_RAW="$E2E_ARTIFACTS/logs/technician-$name.out"
  local err="$E2E_ARTIFACTS/logs/technician-$name.err"
  (cd "$WINEPREFIX/drive_c" && LC_ALL=C.UTF-8 WINEDEBUG=-all wine "$TECH_TOOL" "$@") >"$TECH_RAW" 2>"$err"
  TECH_RC=$?
  TECH_OUT=$(tr -d '\r' <"$TECH_RAW")
  TECH_ERR=$(tr -d '\r' <"$err")
}

# tech_console NAME ARGS...: the same with standard output a console (a terminal, which Wine gives
# the program as a console), wide enough for every line. Sets TECH_RC and TECH_OUT (the terminal's
# text, control sequences and carriage returns removed).
tech_console() {
  local name=$1; shift
  local raw="$E2E_ARTIFACTS/logs/technician-$name.console" command
  printf -v command '%q ' wine "$TECH_TOOL" "$@"
  (cd "$WINEPREFIX/drive_c" && SHELL=/bin/bash LC_ALL=C.UTF-8 WINEDEBUG=-all script -qec "stty cols 250 rows 50; $command" /dev/null) \
    >"$raw" 2>&1 </dev/null
  TECH_RC=$?
  TECH_OUT=$(sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b[()][A-Za-z0-9]//g' <"$raw" | tr -d '\r')
}

# tech_batch NAME ARGS: "settingsdb.exe set <the installed file> ARGS" as one line of a batch file,
# run by the command interpreter. Sets TECH_RC and TECH_OUT (output and errors).
tech_batch() {
  local name=$1 args=$2
  printf '@"%s" set "%s" %s\r\n' "$TECH_TOOL_WIN" "$TECH_DB_WIN" "$args" >"$WINEPREFIX/drive_c/technician-$name.bat"
  (cd "$WINEPREFIX/drive_c" && WINEDEBUG=-all wine cmd /c "C:\\technician-$name.bat") >"$E2E_ARTIFACTS/logs/technician-$name.out" 2>&1
  TECH_RC=$?
  TECH_OUT=$(tr -d '\r' <"$E2E_ARTIFACTS/logs/technician-$name.out")
}

# tech_expect WHAT RC: the last run ended with RC.
tech_expect() {
  [ "$TECH_RC" = "$2" ] || fail "$1 ended with exit code $TECH_RC, expected $2; output: ${TECH_OUT//$'\n'/ | }; errors: $TECH_ERR"
}

tech_installed() {
  e2e_drives none
  e2e_install || return 1
  tech_tool_install || return 1
  local db="$INSTALL_DIR/Variables.dor" out

  # show, with the password the launcher was built with: what the host's tool shows, line by line,
  # with Windows line ends in a file.
  tech_run show show "$TECH_DB_WIN"
  tech_expect "show" 0 || return 1
  local expected lines
  expected=$("$SETTINGSDB" show "$db" --password "$SETTINGS_PASSWORD")
  [ "$TECH_OUT" = "$expected" ] || fail "show printed [${TECH_OUT//$'\n'/|}], the host's tool [${expected//$'\n'/|}]" || return 1
  lines=$(wc -l <"$TECH_RAW")
  [ "$lines" = 8 ] && [ "$(grep -c $'\r$' "$TECH_RAW")" = 8 ] ||
    fail "show's output is not 8 lines ending in CR LF: $(od -c "$TECH_RAW" | head -3 | tr '\n' ' ')" || return 1

  # The README's command lines as a technician types them, in a batch file run by the command
  # interpreter: a quoted value ending in a backslash has it doubled. Written once, the quote is
  # part of the value and the next argument with it: refused, exit code 2, the file as it was.
  local sum
  sum=$(sha1sum <"$db")
  tech_batch slip '"HDPath=C:\Program Files\Tavimo06\" CDPath=E:\'
  tech_expect "set from a batch file with a single backslash before the closing quote" 2 || return 1
  [ "$(sha1sum <"$db")" = "$sum" ] || fail "the quoting slip changed the file" || return 1
  [[ $TECH_OUT == 'settingsdb: the value given for HDPath runs on into CDPath=E:\: a backslash just before a closing quote'*'Write that backslash twice ("HDPath=C:\Program Files\Tavimo06\\")'* ]] ||
    fail "the quoting slip said [$TECH_OUT]" || return 1
  tech_batch batch 'CDPath=E:\ "HDPath=C:\Program Files\Tavimo06\\"'
  tech_expect "set from a batch file" 0 || return 1
  out=$(e2e_settings_check 'CDPath=E:\' "HDPath=$INSTALL_WIN" 2>&1) || fail "after set from a batch file: ${out//$'\n'/; }" || return 1

  # set: characters of code page 1252 beyond ASCII (the euro sign is no Latin-1 character).
  local folder='C:\Program Files\Tavimo06\Café € Ü\'
  tech_run set set "$TECH_DB_WIN" "HDPath=$folder" 'CDDrive=É'
  tech_expect "set" 0 || return 1
  [ "$TECH_OUT" = "Updated 2 columns of table Variables" ] || fail "set printed [$TECH_OUT]" || return 1
  out=$(e2e_settings_check "HDPath=$folder" 'CDDrive=É' 'CDPath=E:\' 2>&1) || fail "after set: ${out//$'\n'/; }" || return 1
  tech_run show-after show "$TECH_DB_WIN"
  tech_expect "show after set" 0 || return 1
  grep -qxF "HDPath=$folder" <<<"$TECH_OUT" && grep -qxF 'CDDrive=É' <<<"$TECH_OUT" ||
    fail "show after set printed [${TECH_OUT//$'\n'/|}]" || return 1

  # Greek has no place in the file's code page: refused whole, the file as it was. Had the tool read
  # its arguments in the ANSI code page, the Greek would have arrived as look-alike letters and been stored.
  sum=$(sha1sum <"$db")
  tech_run set-greek set "$TECH_DB_WIN" 'Practicetype=Ελληνικά' 'TermSelected=2'
  tech_expect "set of a Greek value" 1 || return 1
  [[ $TECH_ERR == *'has the character "Ε" (U+0395), which code page 1252 of the database cannot hold'* ]] ||
    fail "set of a Greek value said [$TECH_ERR]" || return 1
  [ "$(sha1sum <"$db")" = "$sum" ] || fail "the refused set changed the file" || return 1

  # check: sound, and a copy whose record's row table was torn found damaged, page and table named.
  tech_run check check "$TECH_DB_WIN"
  tech_expect "check" 0 || return 1
  [ "$TECH_OUT" = "\"$TECH_DB_WIN\" is sound: 7 pages, 2 tables, 11 rows and 0 long values checked" ] ||
    fail "check printed [${TECH_OUT//$'\n'/|}]" || return 1
  cp "$db" "$INSTALL_DIR/Copy of Variables.dor"
  node -e 'const fs = require("fs"), f = process.argv[1], b = fs.readFileSync(f); b[6 * 2048 + 10] += 8; fs.writeFileSync(f, b);' \
    "$INSTALL_DIR/Copy of Variables.dor"
  tech_run check-damaged check "${INSTALL_WIN}Copy of Variables.dor"
  tech_expect "check of a damaged copy" 1 || return 1
  [[ $(head -1 <<<"$TECH_OUT") == "page 6, table Variables: "* ]] &&
    [[ $(tail -1 <<<"$TECH_OUT") == "\"${INSTALL_WIN}Copy of Variables.dor\" is damaged: "*" problems found ("* ]] ||
    fail "check of a damaged copy printed [${TECH_OUT//$'\n'/|}]" || return 1

  # Wrong usage and a wrong password are 2: nothing was checked.
  tech_run check-usage check
  tech_expect "check without a file" 2 || return 1
  tech_run check-password check "$TECH_DB_WIN" --password wrong1
  tech_expect "check with a wrong password" 2 || return 1
  [[ $TECH_ERR == "settingsdb: Not a valid password for \"$TECH_DB_WIN\": nothing was checked"* ]] ||
    fail "check with a wrong password said [$TECH_ERR]" || return 1
}

tech_unicode() {
  e2e_drives none
  e2e_install || return 1
  tech_tool_install || return 1
  # A Jet 4 copy in a folder whose name no ANSI code page of Western Windows holds.
  local name='Τεχνικός έλεγχος'
  local win="${INSTALL_WIN}$name\\Variables.dor" unix="$INSTALL_DIR/$name/Variables.dor"
  mkdir -p "$INSTALL_DIR/$name"
  tech_run create create "$win" --jet4
  tech_expect "create" 0 || return 1
  [ -f "$unix" ] || fail "create made no file at $unix: $(ls "$INSTALL_DIR")" || return 1

  local value='Ωμέγα 日本語 € ÿ' out
  tech_run set set "$win" "CDPath=$value" 'WinSys=C:\Σύστημα'
  tech_expect "set" 0 || return 1
  out=$(node "$E2E_DIR/settings.mjs" check "$unix" --password "$SETTINGS_PASSWORD" "CDPath=$value" 'WinSys=C:\Σύστημα' 2>&1) ||
    fail "the readers after set: ${out//$'\n'/; }" || return 1

  tech_run show show "$win"
  tech_expect "show" 0 || return 1
  grep -qxF "CDPath=$value" <<<"$TECH_OUT" || fail "show to a pipe printed [${TECH_OUT//$'\n'/|}]" || return 1
  tech_console show-console show "$win"
  tech_expect "show to a console" 0 || return 1
  grep -qxF "CDPath=$value" <<<"$TECH_OUT" && grep -qxF 'WinSys=C:\Σύστημα' <<<"$TECH_OUT" ||
    fail "show to a console printed [${TECH_OUT//$'\n'/|}]" || return 1

  tech_console check-console check "$win"
  tech_expect "check to a console" 0 || return 1
  grep -qxF "\"$win\" is sound: 7 pages, 2 tables, 11 rows and 0 long values checked" <<<"$TECH_OUT" ||
    fail "check to a console printed [${TECH_OUT//$'\n'/|}]" || return 1
}

# A folder is called a folder; a Variables.dor whose read-only attribute is set is called read-only,
# with how to clear it, by settingsdb.exe and by the launcher's box at the hand-off, whose Retry
# records the pupil's choice once the attribute is cleared. Windows refuses
# to write such a file whoever asks; the tool and the launcher say so at once, also where Wine, run
# as root, would let the write through.
tech_read_only() {
  e2e_drives none
  e2e_install || return 1
  tech_tool_install || return 1
  local db="$INSTALL_DIR/Variables.dor" sum
  tech_run folder show "${INSTALL_WIN}Graphics"
  tech_expect "show of a folder" 1 || return 1
  [ "$TECH_ERR" = "settingsdb: Cannot open \"${INSTALL_WIN}Graphics\": it is a folder, not a file" ] ||
    fail "show of a folder said [$TECH_ERR]" || return 1
  (cd "$WINEPREFIX/drive_c" && WINEDEBUG=-all wine cmd /c attrib +r "$TECH_DB_WIN") >/dev/null 2>&1
  sum=$(sha1sum <"$db")
  local read_only="it is read-only (its read-only attribute is set). Clear the attribute (in the file's Properties, or with attrib -r \"$TECH_DB_WIN\") and try again"
  tech_run read-only set "$TECH_DB_WIN" 'CDPath=E:\'
  tech_expect "set of a read-only file" 1 || return 1
  [ "$TECH_ERR" = "settingsdb: Cannot open \"$TECH_DB_WIN\" for writing: $read_only" ] ||
    fail "set of a read-only file said [$TECH_ERR]" || return 1

  local before="$E2E_WORK/read-only.before.json"
  e2e_settings_dump >"$before" 2>/dev/null || fail "cannot read the fresh settings record" || return 1
  e2e_launch technician-read-only
  [ -n "$(e2e_wait_window "^$CAPTION_PREFIX" 30)" ] || fail "no launcher window within 30s; $(e2e_describe_screen)" || return 1
  e2e_wait_menu technician-read-only-menu 15 || return 1
  # shellcheck disable=SC2086
  e2e_click_design ${SUBJECT_RECT[Maths]}
  local text traced
  text=$(e2e_wait_message_containing 'is read-only' 20) || fail "no box saying the file is read-only; $(e2e_describe_screen)" || return 1
  traced=$(sed 's/\\/\\\\/g; s/"/\\"/g' <<<"Cannot open \"$TECH_DB_WIN\" for writing: $read_only")
  # The trace escapes quotes and backslashes, and may cut a long text short, ending it with "...;
  # the box goes on to say that the choice was not recorded and offers Retry.
  text=${text#L\"}
  if [[ $text == *'"...' ]]; then text=${text%\"...}; else text=${text%\"}; fi
  [ -n "$text" ] && [[ "$traced" == "$text"* || "$text" == "$traced"* ]] || fail "the launcher's box says $text" || return 1
  [ "$(sha1sum <"$db")" = "$sum" ] || fail "the read-only file was changed" || return 1
  [ ! -s "$INSTALL_DIR/intro-started.log" ] || fail "the intro program was started" || return 1
  # The technician clears the attribute; Retry records the pupil's choice, which waited at the box.
  (cd "$WINEPREFIX/drive_c" && WINEDEBUG=-all wine cmd /c attrib -r "$TECH_DB_WIN") >/dev/null 2>&1
  e2e_click_box_button Retry || return 1
  e2e_wait_exit 20 || fail "the launcher still runs 20s after Retry; $(e2e_describe_screen)" || return 1
  [ "$LAUNCH_RC" = 0 ] || fail "the launcher ended with exit code $LAUNCH_RC after Retry" || return 1
  e2e_check_intro_started || return 1
  e2e_check_handoff_record Maths 0 "$INSTALL_WIN" --before "$before" CDDrive==before CDDriveSpecified==before
}

scenario_technician() {
  run_test "technician: settingsdb.exe shows, sets and checks the installed Variables.dor" tech_installed
  run_test "technician: values and a folder outside the ANSI code page, to a pipe and to a console" tech_unicode
  run_test "technician: a folder and a read-only Variables.dor are named as such by settingsdb.exe and the launcher, whose Retry then records" tech_read_only
}
