#!/usr/bin/env bash
# Makes a complete demo installation of the course, every level's pictures included, in OUTDIR.
#
# usage: make_install.sh OUTDIR [--cd] [--intro EXE] [--settingsdb TOOL] [--password P]
#                               [--product-code P] [--assets DIR]
#   OUTDIR          the install folder to fill (created; files already there are overwritten)
#   --cd            CD edition: also writes the empty marker file "CDVer"
#   --intro EXE     the built introduction stand-in, installed as "<product code>IntroO.tvo"
#                   (default: build/windows/tools/intro_standin/intro_standin.exe)
#   --product-code P  the course's product code (default: 06)
#   --settingsdb T  the host tool that creates "Variables.dor"
#                   (default: build/host/tools/settingsdb/settingsdb)
#   --password P    settings database password (default: the Windows build's
#                   LAUNCHER_SETTINGS_PASSWORD, else tv5q06)
#   --assets DIR    where drawn pictures are cached between calls
#                   (default: build/demo-assets/<hash of this script and the palette>)
#
# Every picture is drawn here with ImageMagick; nothing is copied from elsewhere.
# A missing intro stand-in or settingsdb tool is reported and skipped (exit status 3),
# so the pictures can be made before those programs are built.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=palette.sh
source "$here/palette.sh"

usage() { sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }

out=""
cd_edition=0
intro="$root/build/windows/tools/intro_standin/intro_standin.exe"
settingsdb="$root/build/host/tools/settingsdb/settingsdb"
password=""
product_code=06
assets=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cd) cd_edition=1 ;;
    --intro) intro=${2:?--intro needs a path}; shift ;;
    --settingsdb) settingsdb=${2:?--settingsdb needs a path}; shift ;;
    --password) password=${2:?--password needs a value}; shift ;;
    --product-code) product_code=${2:?--product-code needs a value}; shift ;;
    --assets) assets=${2:?--assets needs a path}; shift ;;
    -h|--help) usage ;;
    -*) echo "make_install.sh: unknown option $1" >&2; usage ;;
    *) if [ -n "$out" ]; then echo "make_install.sh: more than one OUTDIR" >&2; usage; fi; out=$1 ;;
  esac
  shift
done
[ -n "$out" ] || usage

if [ -z "$password" ]; then
  # The password the launcher was built with.
  cache="$root/build/windows/CMakeCache.txt"
  if [ -f "$cache" ]; then
    password=$(sed -n 's/^LAUNCHER_SETTINGS_PASSWORD:STRING=//p' "$cache")
  fi
  password=${password:-tv5q06}
fi

if [ -z "$assets" ]; then
  stamp=$(cat "${BASH_SOURCE[0]}" "$here/palette.sh" | sha1sum | cut -c1-12)
  assets="$root/build/demo-assets/$stamp"
fi

FONT=DejaVu-Sans-Bold
FONT_PLAIN=DejaVu-Sans

# Darker shade of a #RRGGBB colour, for the normal button border.
darker() {
  local c=${1#\#}
  printf '#%02X%02X%02X' $((16#${c:0:2} * 3 / 5)) $((16#${c:2:2} * 3 / 5)) $((16#${c:4:2} * 3 / 5))
}

# subject_button OUT WIDTH HEIGHT COLOUR LABEL EMBLEM SELECTED
# Rounded body on a transparent background; the middle stays one solid colour so that a
# screenshot can be sampled at the button's centre.
subject_button() {
  local out=$1 w=$2 h=$3 colour=$4 label=$5 emblem=$6 selected=$7
  local border stroke
  if [ "$selected" = 1 ]; then border="#FFE21A"; stroke=8; else border=$(darker "$colour"); stroke=4; fi
  local inset=$((stroke / 2 + 1))
  convert -size "${w}x${h}" xc:none +antialias \
    -fill "$colour" -stroke "$border" -strokewidth "$stroke" \
    -draw "roundrectangle $inset,$inset $((w - 1 - inset)),$((h - 1 - inset)) 24,24" \
    -stroke none -fill white -font "$FONT" \
    -gravity north -pointsize 22 -annotate +0+14 "$emblem" \
    -gravity south -pointsize 21 -annotate +0+16 "$label" \
    "$out"
}

ok_button() {
  local out=$1 selected=$2 border stroke=2
  if [ "$selected" = 1 ]; then border="#FFE21A"; stroke=3; else border=$(darker "$OK_COLOUR"); fi
  convert -size 65x22 xc:none +antialias \
    -fill "$OK_COLOUR" -stroke "$border" -strokewidth "$stroke" -draw "roundrectangle 1,1 63,20 8,8" \
    -stroke none -fill white -font "$FONT" -pointsize 13 -gravity center -annotate +0+0 "OK" \
    "$out"
}

# background OUT STEM TITLE: pale field with a dark title band along the top and a few
# soft shapes on the left, away from where the level's buttons sit.
background() {
  local out=$1 stem=$2 title=$3 base=${BACKGROUND_COLOUR[$2]}
  convert -size 800x600 "xc:$base" \
    -fill "$TITLE_BAND_COLOUR" -draw "rectangle 0,0 799,39" \
    -fill white -font "$FONT" -pointsize 22 -gravity northwest -annotate +16+7 "$title" \
    -fill "#FFFFFF80" -draw "circle 120,470 120,400" -draw "circle 230,540 230,500" \
    -fill "#FFFFFFB0" -draw "circle 90,200 90,150" \
    -fill "$TITLE_BAND_COLOUR" -font "$FONT_PLAIN" -pointsize 26 -gravity northwest \
    -annotate +40+300 "Choose a subject" \
    -quality 92 "$out"
}

logo() {
  local out=$1
  convert -size 480x320 gradient:"#7FC8F8-#FFFFFF" \
    -fill white -stroke "$TITLE_BAND_COLOUR" -strokewidth 4 -draw "roundrectangle 30,40 449,279 30,30" \
    -stroke none -fill "$TITLE_BAND_COLOUR" -font "$FONT" -pointsize 64 -gravity center -annotate +0-40 "Tavimo" \
    -font "$FONT_PLAIN" -pointsize 26 -annotate +0+25 "Tutorelle 2006 - Level 5" \
    -fill "${SUBJECT_COLOUR[English]}" -draw "circle 165,240 165,226" \
    -fill "${SUBJECT_COLOUR[Maths]}" -draw "circle 205,240 205,226" \
    -fill "${SUBJECT_COLOUR[Science]}" -draw "circle 245,240 245,226" \
    -fill "${SUBJECT_COLOUR[History]}" -draw "circle 285,240 285,226" \
    -fill "${SUBJECT_COLOUR[Geog]}" -draw "circle 325,240 325,226" \
    -quality 92 "$out"
}

# A short click: 40 ms of a falling 1.8 kHz tone, 22.05 kHz 16-bit mono PCM.
click_wav() {
  node -e '
    const rate = 22050, n = Math.round(rate * 0.04);
    const b = Buffer.alloc(44 + n * 2);
    b.write("RIFF", 0); b.writeUInt32LE(36 + n * 2, 4); b.write("WAVE", 8);
    b.write("fmt ", 12); b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
    b.writeUInt32LE(rate, 24); b.writeUInt32LE(rate * 2, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34);
    b.write("data", 36); b.writeUInt32LE(n * 2, 40);
    for (let i = 0; i < n; i++) {
      const t = i / rate, env = Math.exp(-t * 120);
      b.writeInt16LE(Math.round(20000 * env * Math.sin(2 * Math.PI * 1800 * t * (1 - t * 4))), 44 + i * 2);
    }
    require("fs").writeFileSync(process.argv[1], b);
  ' "$1"
}

make_assets() {
  local dir=$1 tmp
  tmp=$(mktemp -d "${dir}.tmp.XXXXXX")
  mkdir -p "$tmp/Graphics/Tq" "$tmp/Sound"
  logo "$tmp/ELogo.jpg"
  background "$tmp/Graphics/Tq/ESub12.jpg" ESub12 "Tavimo Tutorelle - Levels 1 and 2" &
  background "$tmp/Graphics/Tq/ESub3456.jpg" ESub3456 "Tavimo Tutorelle - Levels 3 to 6" &
  background "$tmp/Graphics/Tq/ESub78.jpg" ESub78 "Tavimo Tutorelle - Secondary" &
  wait
  # file stem, width, height, subject, emblem
  local definition
  for definition in "DEng 153 169 English Aa" "DMaths 153 169 Maths 1+2" "DSc 169 169 Science H2O" \
              "DHist 185 169 History 1066" "DGeog 185 169 Geog N-S"; do
    # shellcheck disable=SC2086
    set -- $definition
    subject_button "$tmp/Graphics/Tq/${1}1.gif" "$2" "$3" "${SUBJECT_COLOUR[$4]}" "$4" "$5" 0 &
    subject_button "$tmp/Graphics/Tq/${1}2.gif" "$2" "$3" "${SUBJECT_COLOUR[$4]}" "$4" "$5" 1 &
    wait
  done
  ok_button "$tmp/AOK1.gif" 0
  ok_button "$tmp/AOK2.gif" 1
  click_wav "$tmp/Sound/Sclick.wav"
  rm -rf "$dir"
  mv "$tmp" "$dir"
}

if [ ! -f "$assets/Sound/Sclick.wav" ]; then
  mkdir -p "$(dirname "$assets")"
  make_assets "$assets"
fi

mkdir -p "$out"
cp -R "$assets/." "$out/"
for s in English Maths Science History Geog; do mkdir -p "$out/$s"; done
rm -f "$out/CDVer" "$out/intro-started.log"
if [ "$cd_edition" = 1 ]; then : > "$out/CDVer"; fi

missing=0
if [ -f "$intro" ]; then
  cp "$intro" "$out/${product_code}IntroO.tvo"
else
  echo "make_install.sh: intro stand-in not found at $intro: ${product_code}IntroO.tvo not installed" >&2
  missing=1
fi
rm -f "$out/Variables.dor"
if [ -x "$settingsdb" ]; then
  "$settingsdb" create "$out/Variables.dor" --jet3 --password "$password" >/dev/null
else
  echo "make_install.sh: settingsdb tool not found at $settingsdb: Variables.dor not made" >&2
  missing=1
fi
if [ "$missing" = 1 ]; then exit 3; fi
