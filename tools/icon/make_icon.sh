#!/usr/bin/env bash
# Draws the launcher's icon and writes it, with every size Windows asks for (16 to 256 pixels),
# to exe/launcher.ico. The drawing below is the icon's source; run this after
# changing it and commit both. Needs ImageMagick (scripts/install-deps.sh installs it).
# usage: tools/icon/make_icon.sh [OUTPUT.ico]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/exe/launcher.ico}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An open book in white and gold on a rounded blue tile, drawn at 256 pixels.
convert -size 256x256 xc:none \
  -fill '#1f5fa8' -draw 'roundrectangle 8,8 247,247 44,44' \
  -fill '#2f7fd0' -draw 'roundrectangle 8,8 247,180 44,44' \
  -fill '#1f5fa8' -draw 'rectangle 8,120 247,180' \
  -fill '#0e3866' -draw 'polygon 40,92 128,116 216,92 216,204 128,228 40,204' \
  -fill '#ffffff' -draw 'polygon 48,80 124,100 124,212 48,192' \
  -fill '#fff4d6' -draw 'polygon 132,100 208,80 208,192 132,212' \
  -stroke '#9aa9bb' -strokewidth 6 \
  -draw 'line 64,112 108,124' -draw 'line 64,136 108,148' -draw 'line 64,160 108,172' \
  -stroke '#d9a520' \
  -draw 'line 148,124 192,112' -draw 'line 148,148 192,136' -draw 'line 148,172 192,160' \
  -stroke none -fill '#f2b81c' -draw 'circle 128,60 128,36' \
  "$work/icon-256.png"

# What the shell asks for most, from the taskbar's 16 to the large icons' 256; it scales between them.
sizes=(16 24 32 48 256)
args=()
for s in "${sizes[@]}"; do
  convert "$work/icon-256.png" -filter Lanczos -resize "${s}x${s}" "$work/icon-$s.png"
  args+=("$work/icon-$s.png")
done
# ImageMagick keeps the 256-pixel image PNG-compressed, as Windows reads it; the others as bitmaps.
convert "${args[@]}" "$out"
identify "$out" | awk '{print $3}' | tr '\n' ' '; echo "-> $out"
