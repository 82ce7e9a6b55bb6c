#!/usr/bin/env bash
# Checks the Windows build's launcher.exe: a 32-bit x86 program that imports Windows' own DLLs
# only, with a manifest that declares per-monitor DPI awareness and the supported Windows versions,
# does not load version 6 of the common controls at start (a manifest resource of its own asks for
# it where boxes and the drive list appear), and requests no execution level (so Windows virtualizes its writes under
# Program Files as it does those of the subject programs), an icon of its own from 16 to 256
# pixels and a version resource, under 800 KB, and without the memory benchmark's heap probe. Both
# programs: relocations, ASLR, DEP, TERMINAL_SERVER_AWARE and a subsystem version of Windows 7 or later.
# And the technicians' settingsdb.exe beside it: a 32-bit x86 console program that imports
# Windows' own DLLs only (the C++ runtime linked in) and requests no execution level either, so
# that it sees Variables.dor where the launcher and the subject programs do.
# Usage: check_exe.sh [build folder or launcher.exe]   (default: build/windows)
set -euo pipefail

target=${1:-build/windows}
if [ -f "$target/launcher.exe" ]; then
  exe=$target/launcher.exe  # the build's own level, not a launcher of another level in level-L-CC/
elif [ -d "$target" ]; then
  exe=$(find "$target" -name launcher.exe -type f | head -1)
else
  exe=$target
fi
if [ -z "$exe" ] || [ ! -f "$exe" ]; then
  echo "check_exe: FAIL: no launcher.exe in $target (build it with: cmake --build --preset windows)" >&2
  exit 1
fi

OBJDUMP=${OBJDUMP:-i686-w64-mingw32-objdump}
WINDRES=${WINDRES:-i686-w64-mingw32-windres}
failures=0
fail() { echo "check_exe: FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "check_exe: ok: $*"; }

# --- machine type: read from the PE header itself ---
u32le() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
u16le() { od -An -tx2 -j "$2" -N2 "$1" | tr -d ' '; }
# check_machine EXE [SUBSYSTEM]: a PE file for i386; with SUBSYSTEM, of that subsystem (3: console).
check_machine() {
  local file=$1 subsystem=${2:-} name pe signature machine
  name=$(basename "$file")
  if [ "$(head -c2 "$file")" != "MZ" ]; then
    fail "$file is not a Windows executable (no MZ header)"
    return
  fi
  pe=$(u32le "$file" 60)
  signature=$(od -An -c -j "$pe" -N4 "$file" | tr -d ' ')
  machine=$(u16le "$file" $((pe + 4)))
  if [ "$signature" != 'PE\0\0' ]; then
    fail "$name: no PE signature at offset $pe"
  elif [ "$machine" != "014c" ]; then
    fail "$name: machine type 0x$machine, expected 0x014c (i386)"
  else
    pass "$name: machine type 0x014c (i386)"
  fi
  if [ -n "$subsystem" ]; then
    # The optional header's Subsystem field, 68 bytes into it (after the 4-byte signature and the 20-byte file header).
    local got
    got=$(u16le "$file" $((pe + 24 + 68)))
    if [ "$got" = "$(printf '%04x' "$subsystem")" ]; then
      pass "$name: subsystem $subsystem (console)"
    else
      fail "$name: subsystem 0x$got, expected $subsystem (console): a technician's command prompt would not show its output"
    fi
  fi
}
check_machine "$exe"

# check_pe_flags EXE: what Windows reads from the optional header before the program runs. Relocations
# and ASLR (a random base), DEP (data never run), TERMINAL_SERVER_AWARE (Remote Desktop hosts give
# a program without it the legacy terminal-server compatibility layer) and a subsystem version of
# Windows 7 (6.1) or later.
check_pe_flags() {
  local file=$1 name pe opt chars dll major minor reloc
  name=$(basename "$file")
  pe=$(u32le "$file" 60)
  opt=$((pe + 24))
  chars=$((16#$(u16le "$file" $((pe + 22)))))
  dll=$((16#$(u16le "$file" $((opt + 70)))))
  major=$((16#$(u16le "$file" $((opt + 48)))))
  minor=$((16#$(u16le "$file" $((opt + 50)))))
  reloc=$(u32le "$file" $((opt + 96 + 5 * 8 + 4)))  # the base relocation directory's size (PE32)
  if [ $((chars & 0x0001)) = 0 ] && [ "$reloc" -gt 0 ]; then
    pass "$name: relocations present ($reloc bytes)"
  else
    fail "$name: no relocations (characteristics 0x$(printf '%04x' "$chars"), relocation directory $reloc bytes): ASLR cannot move it"
  fi
  local flag bit
  for flag in DYNAMIC_BASE:0x0040 NX_COMPAT:0x0100 TERMINAL_SERVER_AWARE:0x8000; do
    bit=${flag#*:}
    if [ $((dll & bit)) != 0 ]; then
      pass "$name: ${flag%%:*}"
    else
      fail "$name: lacks ${flag%%:*} (DllCharacteristics 0x$(printf '%04x' "$dll"))"
    fi
  done
  if [ "$major" -gt 6 ] || { [ "$major" = 6 ] && [ "$minor" -ge 1 ]; }; then
    pass "$name: subsystem version $major.$minor"
  else
    fail "$name: subsystem version $major.$minor, expected 6.1 (Windows 7) or later"
  fi
}
check_pe_flags "$exe"

# --- imports: Windows system DLLs only ---
allowed='^(kernel32|user32|gdi32|msimg32|winmm|imm32|shell32|ole32|oleaut32|comctl32|comdlg32|advapi32|shlwapi|uxtheme|msvcrt|ucrtbase|version|ws2_32|api-ms-win-.*|ext-ms-win-.*)\.dll$'
check_imports() {
  local file=$1 name imports dll
  name=$(basename "$file")
  imports=$("$OBJDUMP" -p "$file" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | tr 'A-Z' 'a-z' | sort -u)
  if [ -z "$imports" ]; then
    fail "$name: no imported DLLs found (objdump could not read $file?)"
  fi
  for dll in $imports; do
    if [[ "$dll" =~ $allowed ]]; then
      pass "$name imports $dll"
    else
      fail "$name imports $dll, which is not a Windows system DLL (link statically)"
    fi
  done
}
check_imports "$exe"

# The embedded manifest, as plain text without comments; empty when there is none.
manifest_of() { strings -a -n 4 "$1" | sed -n '/<assembly[[:space:]>]/,/<\/assembly>/p' | perl -0pe 's/<!--.*?-->//gs'; }

# The manifest resource (type 24) of the given id, as text without comments, read back out of the
# executable by windres; empty when there is none.
manifest_resource() {
  local res
  res=$(mktemp)
  "$WINDRES" -i "$1" -O res -o "$res" 2>/dev/null || true
  perl -e '
    local $/; open my $f, "<:raw", $ARGV[1] or exit; my $d = <$f>; my $p = 0;
    while ($p + 8 <= length $d) {
      my ($size, $head) = unpack "VV", substr($d, $p, 8);
      my ($tm, $type, $nm, $name) = unpack "vvvv", substr($d, $p + 8, 8);
      if ($tm == 0xFFFF && $type == 24 && $nm == 0xFFFF && $name == $ARGV[0]) { print substr($d, $p + $head, $size); exit }
      $p += $head + $size; $p += (4 - $p % 4) % 4;
    }' "$2" "$res" | perl -0pe 's/<!--.*?-->//gs'
  rm -f "$res"
}
one_line() { tr -s ' \n' ' ' <<<"$1"; }
common_controls_6='name="Microsoft\.Windows\.Common-Controls"[^>]*version="6\.'

# --- manifests ---
# The program's manifest, which the loader applies at start; comments in it do not count.
manifest=$(manifest_resource "$exe" 1)
if [ -z "$manifest" ]; then
  fail "no embedded manifest (resource 1)"
else
  count=$(manifest_of "$exe" | grep -Ec '<assembly[[:space:]>]' || true)
  [ "$count" = 2 ] && pass "two manifests: the program's and the current look's" || fail "$count manifests embedded, expected 2"
  grep -Eq '<dpiAware[^>]*>[[:space:]]*true/pm[[:space:]]*</dpiAware>' <<<"$manifest" \
    && pass "dpiAware true/pm" || fail "manifest lacks <dpiAware>true/pm</dpiAware>"
  grep -Eq '<dpiAwareness[^>]*>[[:space:]]*PerMonitorV2' <<<"$manifest" \
    && pass "dpiAwareness PerMonitorV2" || fail "manifest lacks <dpiAwareness>PerMonitorV2,...</dpiAwareness>"
  declare -A versions=(
    ["Windows 7"]=35138b9a-5d96-4fbd-8e2d-a2440225f93a
    ["Windows 8"]=4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38
    ["Windows 8.1"]=1f676c76-80e1-4239-95bb-83d0f6d0da78
    ["Windows 10/11"]=8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a
  )
  for name in "Windows 7" "Windows 8" "Windows 8.1" "Windows 10/11"; do
    grep -iq "supportedOS[^>]*${versions[$name]}" <<<"$manifest" \
      && pass "supportedOS $name" || fail "manifest lacks supportedOS for $name"
  done
  # Version 6 of the common controls costs every start megabytes and tens of milliseconds.
  if grep -Eq "$common_controls_6" <<<"$(one_line "$manifest")"; then
    fail "the program's manifest depends on version 6 of the common controls: every start would load them"
  else
    pass "the program's manifest does not load version 6 of the common controls"
  fi
  # Without it message boxes and the drive list keep the look of Windows 95.
  look=$(sed -n 's/^#define LAUNCHER_CURRENT_LOOK_MANIFEST \([0-9]*\).*/\1/p' "$(dirname "$0")/../../platform/win32/current_look.h")
  if [ -n "$look" ] && grep -Eq "$common_controls_6" <<<"$(one_line "$(manifest_resource "$exe" "$look")")"; then
    pass "manifest resource $look depends on version 6 of the common controls, for boxes and the drive list"
  else
    fail "no manifest resource ${look:-?} with the dependency on Microsoft.Windows.Common-Controls version 6"
  fi
  if grep -q '<requestedExecutionLevel' <<<"$manifest"; then
    fail "manifest has a requestedExecutionLevel: Windows would stop virtualizing the launcher's writes"
  else
    pass "no requestedExecutionLevel"
  fi
fi

# --- icon and version: the resources as windres reads them back out of the executable ---
res=$(mktemp)
trap 'rm -f "$res"' EXIT
if ! "$WINDRES" -i "$exe" -O res -o "$res" 2>/dev/null; then
  fail "windres could not read the resources of $exe"
else
  # The first icon group: the sizes of its images (a width of 0 stands for 256).
  sizes=$(perl -e '
    local $/; open my $f, "<:raw", $ARGV[0] or die; my $d = <$f>; my $p = 0;
    while ($p + 8 <= length $d) {
      my ($size, $head) = unpack "VV", substr($d, $p, 8);
      my $h = substr($d, $p + 8, $head - 8);
      my ($marker, $type) = unpack "vv", $h;
      if ($marker == 0xFFFF && $type == 14) {
        my ($reserved, $kind, $count) = unpack "vvv", substr($d, $p + $head, 6);
        print join(" ", map { my $w = unpack "C", substr($d, $p + $head + 6 + 14 * $_, 1); $w || 256 } 0 .. $count - 1), "
";
        exit;
      }
      $p += $head + $size; $p += (4 - $p % 4) % 4;
    }' "$res")
  if [ -z "$sizes" ]; then
    fail "no icon: Explorer and the taskbar would show the generic program icon"
  else
    for want in 16 32 48 256; do
      [[ " $sizes " == *" $want "* ]] && pass "icon has a ${want}-pixel image" || fail "icon lacks a ${want}-pixel image (has: $sizes)"
    done
  fi
  version=$("$WINDRES" -i "$exe" -O rc 2>/dev/null | sed -n '/VERSIONINFO/,$p')
  if [ -z "$version" ]; then
    fail "no version resource"
  else
    for field in FileDescription FileVersion ProductName ProductVersion; do
      grep -q "VALUE \"$field\", \"[^\"]" <<<"$version" && pass "version resource gives $field" ||
        fail "version resource lacks $field"
    done
  fi
fi

# --- test code: the memory benchmark's heap probe (its report variable, its report's lines, the
# C runtime's heap walk it alone calls) lives only in launcher_heap_probe.exe ---
probe=()
grep -q LAUNCHER_HEAP_REPORT <<<"$(strings -a -e l "$exe")" && probe+=("the variable LAUNCHER_HEAP_REPORT")
grep -q new_bytes <<<"$(strings -a "$exe")" && probe+=("its report's lines")
grep -qw _heapwalk <<<"$("$OBJDUMP" -p "$exe")" && probe+=("an import of _heapwalk")
if [ ${#probe[@]} -gt 0 ]; then
  fail "the heap probe is linked in: $(printf '%s, ' "${probe[@]}" | sed 's/, $//')"
else
  pass "no heap probe"
fi

# --- size: one static program under 800 KB (it was 1.5 MB before the unused runtime parts went,
# 845 KB before the shortest text of a number stopped linking in std::to_chars' tables) ---
size=$(stat -c %s "$exe")
echo "check_exe: $exe is $size bytes ($(( (size + 1023) / 1024 )) KiB)"
limit=819200
if [ "$size" -lt "$limit" ]; then
  pass "size under $limit bytes"
else
  fail "size $size bytes, not under $limit: see what the link brings in (-Wl,-Map) before raising the limit"
fi
# --- settingsdb.exe, the technicians' tool ---
if [ -d "$target" ]; then
  tool=$(find "$target" -name settingsdb.exe -type f | head -1)
else
  tool=$(dirname "$exe")/tools/settingsdb/settingsdb.exe
fi
if [ -z "$tool" ] || [ ! -f "$tool" ]; then
  fail "no settingsdb.exe beside $exe (build it with: cmake --build --preset windows)"
else
  check_machine "$tool" 3
  check_pe_flags "$tool"
  check_imports "$tool"
  if grep -q '<requestedExecutionLevel' <<<"$(manifest_of "$tool")"; then
    fail "settingsdb.exe: its manifest has a requestedExecutionLevel: Windows would show it another Variables.dor than the launcher's"
  else
    pass "settingsdb.exe: no requestedExecutionLevel"
  fi
  echo "check_exe: $tool is $(stat -c %s "$tool") bytes"
fi

if [ "$failures" -gt 0 ]; then
  echo "check_exe: $failures check(s) FAILED" >&2
  exit 1
fi
echo "check_exe: all checks passed"
