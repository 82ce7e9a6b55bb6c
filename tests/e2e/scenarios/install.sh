# The demo installation itself, before any launcher runs on it: the files the launcher reads,
# at the sizes of the window design, with the colours the screen checks rely on.

# picture_is FILE WIDTHxHEIGHT
picture_is() {
  local got
  got=$(identify -format '%wx%h' "$1" 2>/dev/null) || { FAIL_REASON="$1 is not a picture"; return 1; }
  [ "$got" = "$2" ] || { FAIL_REASON="$1 is $got, expected $2"; return 1; }
}

# "alpha r g b" (alpha 0-1, channels 0-255) of one pixel.
pixel_of() {
  convert "$1" -format "%[fx:p{$2,$3}.a] %[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

install_contents() {
  local edition=$1 dir="$E2E_WORK/install-$1" f
  rm -rf "$dir"
  local extra=()
  [ "$edition" = cd ] && extra=(--cd)
  "$E2E_ROOT/tools/demo/make_install.sh" "$dir" --intro "$INTRO_EXE" --settingsdb "$SETTINGSDB" \
    --password "$SETTINGS_PASSWORD" "${extra[@]}" >/dev/null || fail "make_install.sh failed" || return 1
  if [ "$edition" = cd ]; then
    [ -f "$dir/CDVer" ] && [ ! -s "$dir/CDVer" ] || fail "no empty CDVer in the CD edition" || return 1
  else
    [ ! -e "$dir/CDVer" ] || fail "CDVer in the Download edition" || return 1
  fi
  picture_is "$dir/ELogo.jpg" 480x320 || return 1
  for f in ESub12 ESub3456 ESub78; do
    picture_is "$dir/Graphics/Tq/$f.jpg" 800x600 || return 1
    local px=($(pixel_of "$dir/Graphics/Tq/$f.jpg" 760 560))
    e2e_colour_near "${px[*]:1}" "${BACKGROUND_COLOUR[$f]}" 12 ||
      fail "$f.jpg background is rgb(${px[*]:1}), expected ${BACKGROUND_COLOUR[$f]}" || return 1
  done
  # stem size subject
  local entry
  for entry in "DEng 153x169 English" "DMaths 153x169 Maths" "DSc 169x169 Science" "DHist 185x169 History" \
              "DGeog 185x169 Geog"; do
    set -- $entry
    local look w=${2%x*} h=${2#*x}
    for look in 1 2; do
      local gif="$dir/Graphics/Tq/$1$look.gif"
      picture_is "$gif" "$2" || return 1
      local corner=($(pixel_of "$gif" 0 0)) centre=($(pixel_of "$gif" $((w / 2)) $((h / 2))))
      [ "${corner[0]}" = 0 ] || fail "$1$look.gif has an opaque corner" || return 1
      [ "${centre[0]}" = 1 ] && e2e_colour_near "${centre[*]:1}" "${SUBJECT_COLOUR[$3]}" 0 ||
        fail "$1$look.gif centre is ${centre[*]}, expected opaque ${SUBJECT_COLOUR[$3]}" || return 1
    done
    # The selected look differs from the normal one at the border.
    [ "$(pixel_of "$dir/Graphics/Tq/${1}1.gif" 4 $((h / 2)))" != "$(pixel_of "$dir/Graphics/Tq/${1}2.gif" 4 $((h / 2)))" ] ||
      fail "$1 2.gif looks the same as 1.gif at its border" || return 1
  done
  picture_is "$dir/AOK1.gif" 65x22 || return 1
  picture_is "$dir/AOK2.gif" 65x22 || return 1
  local ok=($(pixel_of "$dir/AOK1.gif" 8 11))
  e2e_colour_near "${ok[*]:1}" "$OK_COLOUR" 0 || fail "AOK1.gif is rgb(${ok[*]:1}) left of centre, expected $OK_COLOUR" || return 1
  # A short PCM click.
  local wav="$dir/Sound/Sclick.wav"
  [ "$(head -c 4 "$wav")" = RIFF ] && [ "$(dd if="$wav" bs=1 skip=8 count=4 2>/dev/null)" = WAVE ] ||
    fail "Sound/Sclick.wav is not a RIFF WAVE file" || return 1
  local size
  size=$(stat -c %s "$wav")
  [ "$size" -gt 200 ] && [ "$size" -lt 20000 ] || fail "Sound/Sclick.wav has $size bytes, not a short click" || return 1
  cmp -s "$dir/06IntroO.tvo" "$INTRO_EXE" || fail "06IntroO.tvo is not the intro stand-in" || return 1
  local out
  out=$(node "$E2E_DIR/settings.mjs" check "$dir/Variables.dor" --password "$SETTINGS_PASSWORD" CDPath= Practicetype= \
          TermSelected= LevelSelected= HDPath= WinSys= CDDrive= CDDriveSpecified= 2>&1) ||
    fail "fresh Variables.dor: ${out//$'\n'/; }" || return 1
}

scenario_install() {
  run_test "install: Download edition contents" install_contents download
  run_test "install: CD edition contents" install_contents cd
}
