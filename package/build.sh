#!/usr/bin/env bash
# Builds the launcher's Windows Installer package: dist/Tavimo<product code>-launcher-<version>.msi,
# beside the two executables it holds (launcher.exe, settingsdb.exe) and SHA256SUMS.
#
# usage: package/build.sh [--no-build] [--launcher EXE] [--out DIR] [--version X.Y.Z]
#   --no-build      package what the build folder holds: no packages installed, nothing built
#   --launcher EXE  the launcher to package (default: build/windows/launcher.exe); its level, product
#                   code and names come from the .env file its build wrote beside it, so that
#                   build/windows/level-7-08/launcher.exe makes the level-7 package of product 08
#   --out DIR       where the package goes (default: dist/)
#   --version V     package under another version than the build's (the tests' upgrade and
#                   downgrade); a release raises the version in CMakeLists.txt instead
#
# Signing, when a certificate is given in the environment: both executables are signed before they
# go into the package, then the package itself.
#   SIGN_CERT           the certificate: PEM or DER together with SIGN_KEY, or a PKCS#12 file
#                       (.p12, .pfx) holding the certificate and its key
#   SIGN_KEY            the private key (PEM), with a PEM or DER certificate
#   SIGN_PASSWORD       the password of the key or of the PKCS#12 file, if it has one
#   SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping service: the signatures then stay valid after the
#                       certificate expires
# Without SIGN_CERT the package and the executables are built unsigned, and the script says so.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
here="$root/package"

build=1
launcher="$root/build/windows/launcher.exe"
out="$root/dist"
version=""
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --launcher) launcher=${2:?--launcher needs a path}; shift ;;
    --out) out=${2:?--out needs a folder}; shift ;;
    --version) version=${2:?--version needs a version}; shift ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
die() { echo "package: $*" >&2; exit 1; }
# Paths as the caller gave them, from the caller's folder.
launcher=$(realpath -m -- "$launcher")
out=$(realpath -m -- "$out")
[ -z "${SIGN_CERT:-}" ] || SIGN_CERT=$(realpath -m -- "$SIGN_CERT")
[ -z "${SIGN_KEY:-}" ] || SIGN_KEY=$(realpath -m -- "$SIGN_KEY")
cd "$root"

if [ $build = 1 ]; then
  scripts/install-deps.sh
  # The launcher's own target: a launcher of another level in build/windows/level-L-CC/ has one of its own.
  target=launcher
  if [[ $(basename "$(dirname "$launcher")") =~ ^level-([1-8])-([0-9][0-9])$ ]]; then
    target="launcher-${BASH_REMATCH[1]}-${BASH_REMATCH[2]}"
  fi
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j2 --target "$target" settingsdb
fi

env_file="${launcher%.exe}.env"
[ -f "$launcher" ] || die "no launcher at $launcher (build it: cmake --preset windows && cmake --build --preset windows)"
[ -f "$env_file" ] || die "no $env_file beside the launcher: its build is older than the package (build it again)"
LEVEL="" PRODUCT_CODE="" PRODUCT_NAME="" VERSION="" UPGRADE_CODE="" GUID_LAUNCHER="" GUID_TOOLS="" GUID_DESKTOP="" SETTINGSDB_EXE="" ICON=""
# shellcheck disable=SC1090
. "$env_file"
[ -f "$SETTINGSDB_EXE" ] || die "no settingsdb.exe at $SETTINGSDB_EXE (cmake --build --preset windows --target settingsdb)"
version=${version:-$VERSION}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || die "the version \"$version\" is not MAJOR.MINOR.PATCH"
for tool in wixl msiinfo msibuild; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
done

stage=$(mktemp -d "${TMPDIR:-/tmp}/launcher-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$launcher" "$stage/launcher.exe"
cp "$SETTINGSDB_EXE" "$stage/settingsdb.exe"
cp "$ICON" "$stage/launcher.ico"

# sign FILE: signs FILE in place, Authenticode with SHA-256, named after the product.
sign() {
  local file=$1 args=(-h sha256 -n "$PRODUCT_NAME")
  if [ -n "${SIGN_KEY:-}" ]; then
    args+=(-certs "$SIGN_CERT" -key "$SIGN_KEY")
  else
    args+=(-pkcs12 "$SIGN_CERT")
  fi
  # The password through a file of its own, never on a command line that others can list.
  if [ -n "${SIGN_PASSWORD:-}" ]; then
    printf '%s' "$SIGN_PASSWORD" >"$stage/password"
    args+=(-readpass "$stage/password")
  fi
  [ -z "${SIGN_TIMESTAMP_URL:-}" ] || args+=(-ts "$SIGN_TIMESTAMP_URL")
  local result=0
  osslsigncode sign "${args[@]}" -in "$file" -out "$file.signed" >"$stage/sign.log" 2>&1 || result=$?
  rm -f "$stage/password"
  [ $result = 0 ] || die "signing $(basename "$file") failed: $(tr '\n' ' ' <"$stage/sign.log")"
  mv "$file.signed" "$file"
}

signed=0
if [ -n "${SIGN_CERT:-}" ]; then
  [ -f "$SIGN_CERT" ] || die "SIGN_CERT: no file $SIGN_CERT"
  [ -z "${SIGN_KEY:-}" ] || [ -f "$SIGN_KEY" ] || die "SIGN_KEY: no file $SIGN_KEY"
  command -v osslsigncode >/dev/null || die "osslsigncode is missing (scripts/install-deps.sh installs it)"
  sign "$stage/launcher.exe"
  sign "$stage/settingsdb.exe"
  signed=1
fi

name="Tavimo$PRODUCT_CODE-launcher-$version.msi"
# wixl ignores some attributes with no more than a warning or a message: any word from it fails the build.
(cd "$stage" && G_DEBUG=fatal-warnings wixl -a x86 -o "$name" \
   -D Version="$version" -D Level="$LEVEL" -D CourseCode="$PRODUCT_CODE" -D ProductName="$PRODUCT_NAME" \
   -D UpgradeCode="$UPGRADE_CODE" -D GuidLauncher="$GUID_LAUNCHER" -D GuidTools="$GUID_TOOLS" \
   -D GuidDesktop="$GUID_DESKTOP" "$here/launcher.wxs") >"$stage/wixl.log" 2>&1 ||
  die "wixl failed: $(tr '\n' ' ' <"$stage/wixl.log")"
[ ! -s "$stage/wixl.log" ] || die "wixl warned, which means it left something out: $(tr '\n' ' ' <"$stage/wixl.log")"

# What wixl leaves out, put in by rewriting whole tables (its SQL UPDATE with a WHERE fails).
# edit_table TABLE AWK: the table exported, each row after the three header lines given to AWK
# (fields tab-separated, $0 without its line end), the result imported in its place.
edit_table() {
  msiinfo export "$stage/$name" "$1" |
    awk -F'\t' -v OFS='\t' -v ORS='\r\n' '{ sub(/\r$/, "") } NR <= 3 { print; next } '"$2" >"$stage/$1.idt"
  msibuild "$stage/$name" -i "$stage/$1.idt" || die "could not rewrite the $1 table"
}
# The upgrade row migrates the feature choice (ADDLOCAL) of the version it replaces.
edit_table Upgrade '$7 == "OLDERVERSIONBEINGREPLACED" && $5 % 2 == 0 { $5 += 1 } { print }'
# The executables are versioned files, with the versions their resources carry; file hashes are for
# unversioned files only.
file_version() {
  i686-w64-mingw32-windres -i "$1" -O rc 2>/dev/null | sed -n 's/^ *FILEVERSION *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1.\2.\3.\4/p'
}
launcher_version=$(file_version "$stage/launcher.exe")
tool_version=$(file_version "$stage/settingsdb.exe")
[ -n "$launcher_version" ] && [ -n "$tool_version" ] || die "no version resource in launcher.exe or settingsdb.exe"
edit_table File "\$1 == \"launcher.exe\" { \$5 = \"$launcher_version\" } \$1 == \"settingsdb.exe\" { \$5 = \"$tool_version\" } { print }"
edit_table MsiFileHash '0'

if [ $signed = 1 ]; then sign "$stage/$name"; fi

mkdir -p "$out"
rm -f "$out"/Tavimo"$PRODUCT_CODE"-launcher-*.msi "$out/SHA256SUMS"
cp "$stage/$name" "$stage/launcher.exe" "$stage/settingsdb.exe" "$out/"
(cd "$out" && sha256sum "$name" launcher.exe settingsdb.exe >SHA256SUMS)
echo "package: $out/$name ($(stat -c %s "$out/$name") bytes), level $LEVEL, product code $PRODUCT_CODE, version $version"
if [ $signed = 1 ]; then
  echo "package: signed with $(basename "$SIGN_CERT"): launcher.exe, settingsdb.exe and the package"
else
  echo "package: UNSIGNED (no SIGN_CERT given): schools whose policies want signed programs will refuse it"
fi
