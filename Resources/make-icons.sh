#!/usr/bin/env bash
# Draws the desktop icon from logo.jpg into icons/hicolor/<size>/apps/prismara.png, the
# freedesktop icon theme layout that is installed under /usr/share/icons.
#
# From 48 pixels up the icon is the whole logo; below that its lettering cannot be read, so
# the smaller icons show the logo's capital P alone. Corners are rounded as desktop icons
# usually are. Needs ImageMagick 6 (`convert`); run make-pictures.sh first if the logo changed.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

IM=${IM:-convert}
LARGE_SIZES=(48 64 128 256 512)
SMALL_SIZES=(16 22 24 32)
CAPITAL_P=90x90+12+210 # where the P sits in the 512 x 512 logo

draw_icon() { # size crop-geometry-or-empty
  local size=$1 crop=$2 folder="icons/hicolor/${1}x${1}/apps"
  local radius=$((size / 6 > 2 ? size / 6 : 2))
  local source=(logo.jpg)
  [ -n "$crop" ] && source+=(-crop "$crop" +repage)
  mkdir -p "$folder"
  "$IM" "${source[@]}" -filter Lanczos -resize "${size}x${size}!" -alpha set \
    '(' -size "${size}x${size}" xc:none -fill white \
    -draw "roundrectangle 0,0 $((size - 1)),$((size - 1)) $radius,$radius" ')' \
    -compose DstIn -composite -strip -define png:exclude-chunks=date,time \
    "png32:$folder/prismara.png"
}

for size in "${LARGE_SIZES[@]}"; do draw_icon "$size" ""; done
for size in "${SMALL_SIZES[@]}"; do draw_icon "$size" "$CAPITAL_P"; done
