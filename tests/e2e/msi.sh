# shellcheck shell=bash
# The launcher's package under Wine, as a school's technician installs it: msiexec from a command
# line, the Add/Remove Programs entries, the shortcuts. Sourced after lib.sh (by the package and
# level scenarios and by demo.sh).
#
# Wine's msiexec differs from Windows': exit codes come back modulo 256 (1603 arrives as 67), /f is a
# stub (a repair is /i with REINSTALL=ALL REINSTALLMODE=amus), and the shortcuts of a per-machine
# installation land in the installing user's folders, not the all-users ones.

MSI_RC=""
MSI_LOG=""

# msi_package OUT [package/build.sh options...]: builds the package of LAUNCHER_EXE into OUT and
# sets MSI_FILE to it.
msi_package() {
  local out=$1; shift
  "$E2E_ROOT/package/build.sh" --no-build --launcher "$LAUNCHER_EXE" --out "$out" "$@" \
    >"$E2E_ARTIFACTS/logs/package-$(basename "$out").log" 2>&1 ||
    { FAIL_REASON="package/build.sh failed: $(tail -3 "$E2E_ARTIFACTS/logs/package-$(basename "$out").log" | tr '\n' ' ')"; return 1; }
  MSI_FILE=$(ls "$out"/Tavimo*-launcher-*.msi)
}

# msi_run NAME ARGS...: msiexec ARGS, quiet, with a verbose log (logs/msi-NAME.log). Sets MSI_RC.
msi_run() {
  local name=$1; shift
  MSI_LOG="$E2E_ARTIFACTS/logs/msi-$name.log"
  rm -f "$WINEPREFIX/drive_c/msi.log"
  wine msiexec "$@" /qn /l*v 'C:\msi.log' >"$E2E_ARTIFACTS/logs/msi-$name.out" 2>&1
  MSI_RC=$?
  # The log is UTF-16 where Windows writes it so; Wine's is plain text. Either way, text here.
  if [ "$(head -c 2 "$WINEPREFIX/drive_c/msi.log" 2>/dev/null | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/msi.log" | tr -d '\r' >"$MSI_LOG"
  else
    tr -d '\r' <"$WINEPREFIX/drive_c/msi.log" >"$MSI_LOG" 2>/dev/null
  fi
}

# msi_install NAME MSI [PROPERTY=VALUE...]: msiexec /i of a package file (a Unix path).
msi_install() {
  local name=$1 msi=$2; shift 2
  msi_run "$name" /i "Z:${msi//\//\\}" "$@"
}

# msi_expect WHAT CODE: the last msiexec ended with CODE (as Wine reports it).
msi_expect() {
  [ "$MSI_RC" = "$2" ] || fail "$1: msiexec ended with $MSI_RC, expected $2 (log: $MSI_LOG)"
}

# Sets MSI_ENTRIES to the Add/Remove Programs entries named NAME (default: every entry of ours),
# "KEY<TAB>NAME<TAB>VERSION<TAB>PUBLISHER<TAB>INSTALL LOCATION" a line, from the view a 32-bit
# package writes (Wow6432Node in a 64-bit prefix), and MSI_NATIVE_ENTRIES to how many such entries
# the 64-bit view holds (0 where there is none).
msi_entries() {
  local name=${1:-Tavimo} key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
  MSI_NATIVE_ENTRIES=0
  if [ "$WINEARCH" = win64 ]; then
    MSI_NATIVE_ENTRIES=$(wine reg query "$key" /s /reg:64 2>/dev/null | tr -d '\r' | grep -c "DisplayName *REG_SZ *$name")
    key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
  fi
  MSI_ENTRIES=$(wine reg query "$key" /s 2>/dev/null | tr -d '\r' | awk -v want="$name" '
    function flush() { if (index(name, want) == 1) printf "%s\t%s\t%s\t%s\t%s\n", k, name, version, publisher, location }
    /^HKEY/ { flush(); k = $0; sub(/.*\\/, "", k); name = version = publisher = location = ""; next }
    { value = $0; sub(/^ *[A-Za-z]+ +REG_[A-Z_]+ */, "", value) }
    $1 == "DisplayName" { name = value } $1 == "DisplayVersion" { version = value }
    $1 == "Publisher" { publisher = value } $1 == "InstallLocation" { location = value }
    END { flush() }')
}

# msi_check_entry NAME VERSION: exactly one entry named NAME, at VERSION, by Tavimo, in the
# install folder, in the 32-bit view alone.
msi_check_entry() {
  msi_entries "$1"
  local entries=$MSI_ENTRIES
  [ "$(grep -c . <<<"$entries")" = 1 ] ||
    fail "expected one Add/Remove Programs entry named [$1], found: [${entries//$'\n'/ | }]" || return 1
  [ "$MSI_NATIVE_ENTRIES" = 0 ] ||
    fail "$MSI_NATIVE_ENTRIES entries in the 64-bit view, where a 32-bit package writes none" || return 1
  local key name version publisher location
  IFS=$'\t' read -r key name version publisher location <<<"$entries"
  [ "$name|$version|$publisher|$location" = "$1|$2|Tavimo|$INSTALL_WIN" ] ||
    fail "the entry reads name [$name] version [$version] publisher [$publisher] location [$location]," \
         "expected [$1] [$2] [Tavimo] [$INSTALL_WIN]" || return 1
  MSI_ENTRY_KEY=$key
}

# The installing user's folder in the prefix (Wine puts a per-machine package's shortcuts there).
msi_user_dir() {
  local d
  for d in "$WINEPREFIX"/drive_c/users/*; do
    [ "$(basename "$d")" = Public ] || { printf '%s\n' "$d"; return; }
  done
}

# The shortcut files named NAME.lnk in the Start menu's programs and on the desktop, the user's and
# all users' (where Windows puts them), one path a line.
msi_shortcuts() {
  local name=$1 user
  user=$(msi_user_dir)
  local places=("$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" "$user/Desktop"
                "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" "$WINEPREFIX/drive_c/users/Public/Desktop")
  local p
  for p in "${places[@]}"; do [ -f "$p/$name.lnk" ] && printf '%s\n' "$p/$name.lnk"; done
  return 0
}

# msi_launch_shortcut NAME LNK: starts what the shortcut names, from its working folder, as
# e2e_launch does (LAUNCH_PID, LAUNCH_LOG).
msi_launch_shortcut() {
  local name=$1 lnk=$2 link target dir
  link=$(node "$E2E_DIR/lnk.mjs" "$lnk") || { FAIL_REASON="cannot read the shortcut $lnk"; return 1; }
  target=$(sed -n 1p <<<"$link")
  dir=$(sed -n 2p <<<"$link")
  [ "$target" = "${INSTALL_WIN}launcher.exe" ] && [ "$dir" = "$INSTALL_WIN" ] ||
    { FAIL_REASON="the shortcut $lnk starts [$target] in [$dir], expected [${INSTALL_WIN}launcher.exe] in [$INSTALL_WIN]"; return 1; }
  LAUNCH_LOG="$E2E_ARTIFACTS/logs/$name.wine.log"
  (cd "$INSTALL_DIR" && WINEDEBUG="-all,+msgbox${E2E_TRACE:+,$E2E_TRACE}" exec wine "$target") >"$LAUNCH_LOG" 2>&1 &
  LAUNCH_PID=$!
}

# msi_remove_ours: every installed package of ours removed, as a technician would from its entry.
msi_remove_ours() {
  local key
  msi_entries
  for key in $(cut -f1 <<<"$MSI_ENTRIES"); do msi_run "remove-$key" /x "$key"; done
}
