#!/usr/bin/env bash
# Installs what the builds, the demo and the tests need on a fresh Debian machine: among them
# Wine for 32-bit programs (the bare-X tests' prefix) and for 64-bit Windows, where the launcher
# runs under WOW64 (the desktop tests' prefix).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

packages=(
  cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev libstb-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 wine64 xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core
  # Wine for 32-bit programs follows a change of the X screen's size (RandR) only with this.
  libxrandr2:i386
  mdbtools nodejs npm libx11-dev libxrandr-dev
  # Instructions counted, the steady figure beside the times (bench/show_vs_mdb_export.sh).
  valgrind
  # The Windows Installer package: built, read and signed (package/build.sh, tests/package).
  wixl msitools osslsigncode openssl
)

missing=()
for p in "${packages[@]}"; do
  # Some Node.js builds bring npm themselves and conflict with Debian's npm package.
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ] || [ "${FORCE_APT:-0}" = 1 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then $SUDO dpkg --add-architecture i386; fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cd "$(dirname "$0")/.."
if [ ! -d node_modules/mdb-reader ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --silent --no-audit --no-fund
fi
