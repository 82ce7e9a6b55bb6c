# Colours of the demo pictures, shared by the maker and the tests that sample screenshots.
# Each subject button has a large solid centre in its colour; the backgrounds are pale so
# that a button is never mistaken for background.
# shellcheck disable=SC2034
declare -A SUBJECT_COLOUR=(
  [English]="#E8412C"
  [Maths]="#2E7BE6"
  [Science]="#27A844"
  [History]="#8E44AD"
  [Geog]="#E69A12"
)
OK_COLOUR="#1F8F5F"
# Background base colour per level group (file stem), title band colour.
declare -A BACKGROUND_COLOUR=(
  [ESub12]="#FFF6C8"
  [ESub3456]="#DCEEFF"
  [ESub78]="#EDE3FA"
)
TITLE_BAND_COLOUR="#23395B"
