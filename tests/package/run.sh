#!/usr/bin/env bash
# The package, built and read without Windows: the one version the package and both executables
# carry, the package's tables as Windows Installer reads them (msiinfo export), a build that fails
# when wixl would leave something out, and signing with a throwaway certificate: each signature
# verified, and refused once the signed package or executable changed. The package installed,
# upgraded, repaired and removed under Wine: tests/e2e/scenarios/package.sh.
#
# usage: tests/package/run.sh [BUILD]   (default: build/windows; also uses build/host's tools)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath -m -- "${1:-$root/build/windows}")
host="$root/build/host"
work=$(mktemp -d "${TMPDIR:-/tmp}/launcher-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "package test: FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "package test: ok: $*"; }
# expect WHAT GOT WANTED
expect() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: [$2], expected [$3]"; fi; }

# The codes Windows Installer knows product 06's package by, for ever (package/identity.cmake).
UPGRADE_CODE_06='{D23234B1-068D-5817-B940-E1AA6E7D1A92}'
declare -A COMPONENT_06=([Launcher]='{431F4482-F987-5C87-814D-EF5E22700F9D}' [Tools]='{4D12EAE5-49A7-5B49-9F06-2B07A283F3B5}'
                         [DesktopShortcut]='{23D66993-E367-5A87-A62D-91C0DC7224F8}')

version=$(sed -n 's/^project(tavimo_launcher VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { fail "no version in CMakeLists.txt's project()"; exit 1; }
eval "$("$host/tools/design_dump/design_dump")" || { fail "build/host's design_dump did not run"; exit 1; }

# table MSI TABLE: its rows, tab-separated, without the three header lines (nothing for a table
# the package lacks).
table() { msiinfo export "$1" "$2" 2>/dev/null | tr -d '\r' | tail -n +4; }
# resource_version EXE: "FIELDS|FileVersion|ProductVersion" from its version resource.
resource_version() {
  local rc
  rc=$(i686-w64-mingw32-windres -i "$1" -O rc 2>/dev/null)
  printf '%s|%s|%s\n' "$(sed -n 's/^ *FILEVERSION *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1.\2.\3.\4/p' <<<"$rc")" \
    "$(sed -n 's/.*VALUE "FileVersion", "\([^"]*\)".*/\1/p' <<<"$rc")" "$(sed -n 's/.*VALUE "ProductVersion", "\([^"]*\)".*/\1/p' <<<"$rc")"
}

# --- the unsigned package of the build: its name, its sums, one version everywhere ---
out="$work/unsigned"
if ! "$root/package/build.sh" --no-build --launcher "$build/launcher.exe" --out "$out" >"$work/unsigned.log" 2>&1; then
  fail "package/build.sh failed: $(tr '\n' ' ' <"$work/unsigned.log")"
  exit 1
fi
msi="$out/Tavimo$PRODUCT_CODE-launcher-$version.msi"
[ -f "$msi" ] && pass "the package is named $(basename "$msi")" || { fail "no $(basename "$msi") in: $(ls "$out" | tr '\n' ' ')"; exit 1; }
grep -q 'UNSIGNED (no SIGN_CERT given)' "$work/unsigned.log" && pass "an unsigned build says so" ||
  fail "an unsigned build does not say so: $(tr '\n' ' ' <"$work/unsigned.log")"
(cd "$out" && sha256sum --quiet -c SHA256SUMS) && [ "$(wc -l <"$out/SHA256SUMS")" = 3 ] &&
  pass "SHA256SUMS holds the package and both executables" || fail "SHA256SUMS: $(cat "$out/SHA256SUMS")"
expect "launcher.exe's version resource" "$(resource_version "$out/launcher.exe")" "$version.0|$version|$version"
expect "settingsdb.exe's version resource" "$(resource_version "$out/settingsdb.exe")" "$version.0|$version|$version"
expect "settingsdb --version" "$("$host/tools/settingsdb/settingsdb" --version)" "settingsdb $version"
props=$(table "$msi" Property)
property() { awk -F'\t' -v p="$1" '$1 == p { print $2 }' <<<"$props"; }
expect "ProductVersion" "$(property ProductVersion)" "$version"

# --- its tables ---
expect "ALLUSERS (per-machine)" "$(property ALLUSERS)" 1
expect "the pinned upgrade code" "$(property UpgradeCode)" "$UPGRADE_CODE_06"
expect "ProductName, the caption's course and level" "$(property ProductName)" "$CAPTION_PREFIX"
expect "Manufacturer" "$(property Manufacturer)" Tavimo
expect "the 32-bit template" "$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')" 'Intel;1033'
for component in Launcher Tools DesktopShortcut; do
  expect "component $component's pinned GUID" "$(table "$msi" Component | awk -F'\t' -v c="$component" '$1 == c { print $2 }')" \
    "${COMPONENT_06[$component]}"
done
# Our two files and nothing else, versioned as their resources say.
expect "the File table" "$(table "$msi" File | awk -F'\t' '{ print $1 "|" $2 "|" $5 }' | sort | tr '\n' ' ')" \
  "launcher.exe|Launcher|$version.0 settingsdb.exe|Tools|$version.0 "
expect "the files extracted" "$(msiextract -C "$work/extracted" "$msi" | sort | tr '\n' ' ')" \
  "Tavimo$PRODUCT_CODE/Tools/settingsdb.exe Tavimo$PRODUCT_CODE/launcher.exe "
cmp -s "$work/extracted/Tavimo$PRODUCT_CODE/launcher.exe" "$build/launcher.exe" && pass "the packaged launcher.exe is the build's" ||
  fail "the packaged launcher.exe differs from $build/launcher.exe"
# Nothing that deletes files or sets permissions: the course's files and folder stay as they are.
for t in RemoveFile LockPermissions MsiLockPermissionsEx CreateFolder; do
  expect "no $t rows" "$(table "$msi" "$t" | grep -c .)" 0
done
expect "the upgrade rows (newer: detect only; older or equal: replace, migrating features)" \
  "$(table "$msi" Upgrade | awk -F'\t' '{ print $2 "|" $3 "|" $5 "|" $7 }' | sort | tr '\n' ' ')" \
  "0.0.0||257|OLDERVERSIONBEINGREPLACED $version||2|NEWERVERSIONDETECTED "
grep -q '^NOT NEWERVERSIONDETECTED	A newer version of \[ProductName\] is already installed' <<<"$(table "$msi" LaunchCondition)" &&
  pass "a newer version installed stops the installation with its message" || fail "no launch condition on NEWERVERSIONDETECTED"
# The install folder: the one the launcher derives, set before the folders are resolved in both sequences.
expect "INSTALLDIR's custom action (type 51)" \
  "$(table "$msi" CustomAction | awk -F'\t' '$1 == "SetInstallDir" { print $2 % 64 "|" $3 "|" $4 }')" \
  "51|INSTALLDIR|[WindowsVolume]Program Files\\Tavimo$PRODUCT_CODE\\"
for sequence in InstallUISequence InstallExecuteSequence; do
  order=$(table "$msi" "$sequence" | awk -F'\t' '$1 == "SetInstallDir" { s = $3 } $1 == "CostFinalize" { c = $3 } END { print (s != "" && s < c) }')
  expect "INSTALLDIR set before CostFinalize in $sequence" "$order" 1
done
expect "RemoveExistingProducts between InstallValidate and InstallInitialize" \
  "$(table "$msi" InstallExecuteSequence | awk -F'\t' '{ s[$1] = $3 } END { print (s["InstallValidate"] < s["RemoveExistingProducts"] && s["RemoveExistingProducts"] < s["InstallInitialize"]) }')" 1

# --- a source wixl would take in part fails the build, and leaves no package ---
# Each case: what is changed in a copy of the package's source, and what wixl does with it.
cases=(
  'Permanent, which wixl ignores with a warning|s|<Component Id="Launcher" |<Component Id="Launcher" Permanent="yes" |'
  'a plain Shortcut inside its File, which wixl makes an advertised one with a message|s|KeyPath="yes"/>\s*<Shortcut(.*?) Target="[^"]*"(.*?)/>|KeyPath="yes"><Shortcut$1$2 Advertise="no"/></File>|s'
  'a RemoveFile row, which wixl refuses|s|(<File Id="launcher.exe"[^>]*/>)|$1<RemoveFile Id="x" Name="*.log" On="uninstall"/>|'
)
for entry in "${cases[@]}"; do
  what=${entry%%|*}
  edit=${entry#*|}
  copy="$work/source"
  rm -rf "$copy" "$work/refused"
  mkdir -p "$copy/package"
  cp "$root/package/build.sh" "$root/package/launcher.wxs" "$copy/package/"
  perl -0pi -e "${edit}g" "$copy/package/launcher.wxs"
  if cmp -s "$copy/package/launcher.wxs" "$root/package/launcher.wxs"; then
    fail "$what: the change did not apply to the copy of launcher.wxs"
  elif "$copy/package/build.sh" --no-build --launcher "$build/launcher.exe" --out "$work/refused" >"$work/refused.log" 2>&1; then
    fail "$what: the build passed"
  elif ls "$work/refused"/*.msi >/dev/null 2>&1; then
    fail "$what: the build failed but left a package"
  else
    pass "$what: the build fails ($(grep -o 'wixl \(failed\|warned\)' "$work/refused.log" | head -1))"
  fi
done

# --- signing with a throwaway certificate ---
cert="$work/cert.pem" key="$work/key.pem"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$key" -out "$cert" -days 2 -subj "/CN=Tavimo test signing" \
  -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature >/dev/null 2>&1 || fail "openssl made no certificate"
openssl pkcs12 -export -in "$cert" -inkey "$key" -out "$work/cert.p12" -passout pass:'test pass' >/dev/null 2>&1 ||
  fail "openssl made no PKCS#12 file"
verify() { osslsigncode verify -CAfile "$cert" -in "$1" >"$work/verify.log" 2>&1; }
# sign_case NAME ENVIRONMENT...: the package built with the given signing settings.
sign_case() {
  local name=$1; shift
  rm -rf "${work:?}/$name"
  env "$@" "$root/package/build.sh" --no-build --launcher "$build/launcher.exe" --out "$work/$name" >"$work/$name.log" 2>&1
}
for how in pem p12; do
  if [ $how = pem ]; then sign_case signed-$how SIGN_CERT="$cert" SIGN_KEY="$key"
  else sign_case signed-$how SIGN_CERT="$work/cert.p12" SIGN_PASSWORD='test pass'; fi || {
    fail "signing with the $how certificate: the build failed: $(tr '\n' ' ' <"$work/signed-$how.log")"; continue; }
  signed="$work/signed-$how"
  for f in "$(basename "$msi")" launcher.exe settingsdb.exe; do
    verify "$signed/$f" && pass "$how: $f signed and verified" || fail "$how: $f does not verify: $(tail -2 "$work/verify.log" | tr '\n' ' ')"
  done
  rm -rf "$work/extracted-$how"
  msiextract -C "$work/extracted-$how" "$signed/$(basename "$msi")" >/dev/null
  verify "$work/extracted-$how/Tavimo$PRODUCT_CODE/launcher.exe" && pass "$how: the launcher.exe inside the package is the signed one" ||
    fail "$how: the launcher.exe inside the package is not signed"
done
# Changed after signing: a table of the package, a byte of the executable.
if [ -f "$work/signed-pem/$(basename "$msi")" ]; then
  cp "$work/signed-pem/$(basename "$msi")" "$work/tampered.msi"
  msibuild "$work/tampered.msi" -q "UPDATE \`Property\` SET \`Value\` = '0' WHERE \`Property\` = 'ALLUSERS'" 2>/dev/null
  expect "the tampered copy has ALLUSERS 0" "$(table "$work/tampered.msi" Property | awk -F'\t' '$1 == "ALLUSERS" { print $2 }')" 0
  verify "$work/tampered.msi" && fail "a package whose Property table changed after signing still verifies" ||
    pass "a package whose Property table changed after signing fails verification"
  cp "$work/signed-pem/launcher.exe" "$work/tampered.exe"
  printf 'X' | dd of="$work/tampered.exe" bs=1 seek=4096 conv=notrunc status=none
  verify "$work/tampered.exe" && fail "a launcher.exe changed after signing still verifies" ||
    pass "a launcher.exe changed after signing fails verification"
fi
verify "$msi" && fail "the unsigned package verifies" || pass "the unsigned package has no signature"
sign_case wrong-password SIGN_CERT="$work/cert.p12" SIGN_PASSWORD='not it' &&
  fail "a wrong PKCS#12 password built a package" || {
    ls "$work/wrong-password"/*.msi >/dev/null 2>&1 && fail "a wrong PKCS#12 password left a package" ||
      pass "a wrong PKCS#12 password fails the build: $(grep -o 'signing launcher.exe failed' "$work/wrong-password.log")"
  }

echo "package test: $(basename "$msi"), $(stat -c %s "$msi") bytes unsigned, $(stat -c %s "$work/signed-pem/$(basename "$msi")" 2>/dev/null || echo '?') signed"
if [ "$failures" -gt 0 ]; then
  echo "package test: $failures check(s) FAILED" >&2
  exit 1
fi
echo "package test: all checks passed"
