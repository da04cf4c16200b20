#!/usr/bin/env bash
# Regenerates the eight pictures embedded in the client, next to this script:
# the four screen backgrounds, the thanks and well-done screens, the mesh
# editor's instructions and the logo.
#
# Needs ImageMagick 6 (`convert`) and the Debian fonts installed by
# scripts/install-deps.sh (fonts-dejavu-core, fonts-urw-base35).
#
# The captions are part of the pictures, so their boxes below follow the
# screens' control positions in the 1024 x 576 window; move them together.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

IM=${IM:-convert}

first_existing() {
  local f
  for f in "$@"; do
    [ -f "$f" ] && { echo "$f"; return 0; }
  done
  echo "make-pictures.sh: none of these fonts is installed: $*" >&2
  exit 1
}

URW=/usr/share/fonts/opentype/urw-base35
DEJAVU=/usr/share/fonts/truetype/dejavu
TITLE_FONT=$(first_existing "$URW/C059-Bold.otf" "$DEJAVU/DejaVuSerif-Bold.ttf")
BOLD_FONT=$(first_existing "$DEJAVU/DejaVuSans-Bold.ttf" "$URW/NimbusSans-Bold.otf")
NARROW_FONT=$(first_existing "$URW/NimbusSansNarrow-Bold.otf" "$DEJAVU/DejaVuSans-Bold.ttf")
PLAIN_FONT=$(first_existing "$DEJAVU/DejaVuSans.ttf" "$URW/NimbusSans-Regular.otf")

CREDIT="Art: the Prismara team"
TITLE_SLANT=-4 # degrees; negative turns anticlockwise

TEAL='#1f6f8b'
MINT='#aee6cc'
ORANGE='#f39c34'
CREAM='#f6efd8'
CORAL='#f06a5c'
BRICK='#b4513e'
STEEL='#4f82b3'

args=()

# Two flat fields split by the diagonal that runs from x = 870 at the top edge
# to x = 405 at the bottom edge of a 1024-wide picture (scaled for other widths).
split_fields() { # width height left-colour right-colour
  local w=$1 h=$2
  local top=$((870 * w / 1024)) bottom=$((405 * w / 1024))
  args+=(-size "${w}x${h}" "xc:$3" -fill "$4" -stroke none
    -draw "polygon $top,0 $w,0 $w,$h $bottom,$h")
}

# Text inside a box given like a component's bounds, aligned by gravity.
box_text() { # x y width height gravity font pointsize colour text
  args+=('(' -size "${3}x${4}" -background none -stroke none -gravity "$5" -font "$6"
    -pointsize "$7" -fill "$8" "label:$9" ')'
    -gravity NorthWest -geometry "+$1+$2" -composite)
}

# The title lettering, slanted upwards, centred on (cx, cy), outlined and with a
# drop shadow in the second colour so it reads on both fields.
title() { # picture-width picture-height cx cy pointsize colour shadow-colour
  local dx=$(($3 - $1 / 2)) dy=$(($4 - $2 / 2)) offset=$(($5 / 30 + 1))
  local outline=$(($5 / 70 + 1)) layer
  for layer in shadow face; do
    args+=('(' +size +gravity -background none -font "$TITLE_FONT" -pointsize "$5"
      -stroke "$7" -strokewidth "$outline")
    if [ "$layer" = shadow ]; then
      args+=(-fill "$7")
    else
      args+=(-fill "$6")
    fi
    args+=(label:Prismara -rotate "$TITLE_SLANT" +repage -stroke none ')'
      -gravity Center -geometry "$(printf '%+d%+d' "$dx" "$dy")" -composite)
    dx=$((dx - offset))
    dy=$((dy - offset))
  done
}

credit() { # colour
  box_text 624 556 392 16 East "$PLAIN_FONT" 11 "$1" "$CREDIT"
}

write_jpeg() { # file
  "$IM" "${args[@]}" -alpha off -strip -colorspace sRGB -type TrueColor \
    -interlace Plane -sampling-factor 2x2 -quality 90 "jpg:$1"
  args=()
}

# Start screen: editors at (437,420) and (437,448), 150 x 24; new-account
# toggle at (599,448), 24 x 24.
split_fields 1024 576 "$TEAL" "$MINT"
title 1024 576 512 150 170 '#fdf6e3' '#0d3341'
box_text 287 420 142 24 East "$BOLD_FONT" 14 white "Username"
box_text 287 448 142 24 East "$BOLD_FONT" 14 white "Password"
box_text 597 420 420 24 West "$NARROW_FONT" 15 '#d00000' \
  "Do not use real-life credentials: this log-in is not secure!"
box_text 631 448 200 24 West "$BOLD_FONT" 14 black "Create new account"
credit '#204050'
write_jpeg bgstart.jpg

# User screen: the player's name is drawn centred at height 50 in the middle
# (about y 263 to 313); statistics labels at (287,420) and (587,420),
# 150 x 96; "Prismara!" at (287,520), 150 x 24.
split_fields 1024 576 "$ORANGE" "$MINT"
title 1024 576 512 105 140 '#fff7e8' '#6b3200'
box_text 212 322 600 60 Center "$TITLE_FONT" 48 '#3a1a00' "Welcome!"
box_text 292 396 150 22 West "$BOLD_FONT" 14 black "Your Tris"
box_text 592 396 150 22 West "$BOLD_FONT" 14 black "Your guesses"
box_text 8 520 236 24 East "$NARROW_FONT" 17 black "New here? Make your first Tri"
args+=(-stroke black -strokewidth 3 -draw "line 250,532 268,532"
  -stroke none -fill black -draw "polygon 266,524 281,532 266,540")
credit '#204050'
write_jpeg bguser.jpg

# Tri screen: subject label at (763,96), 150 x 24; the right-hand column ends
# with "Go Back" at y 400, so the small title sits below it.
split_fields 1024 576 "$CREAM" "$MINT"
box_text 763 72 200 22 SouthWest "$BOLD_FONT" 14 black "Your subject:"
title 1024 576 862 488 56 '#2f6f5a' '#f6efd8'
credit '#204050'
write_jpeg bgtri.jpg

# Guess screen: the column ends with "Give Up" at y 328.
split_fields 1024 576 "$CORAL" "$MINT"
title 1024 576 862 488 56 '#2f6f5a' '#f6efd8'
credit '#204050'
write_jpeg bgguess.jpg

# Thanks and well-done screens: nothing lies over them.
for pair in "thanks.jpg|Thank you for your Tri!" "welldone.jpg|Well done, you guessed it!"; do
  split_fields 1024 576 "$BRICK" "$STEEL"
  title 1024 576 512 120 150 '#b8b8b8' '#3a3a3a'
  box_text 0 248 1024 80 Center "$TITLE_FONT" 64 black "${pair#*|}"
  credit '#e8eef5'
  write_jpeg "${pair%%|*}"
done

# Logo: the title alone in the square.
split_fields 512 512 "$ORANGE" "$MINT"
title 512 512 256 256 94 '#fff7e8' '#6b3200'
write_jpeg logo.jpg

# Instructions, shown by the mesh editor until a picture is downloaded.
args+=(-size 637x480 xc:black)
box_text 24 18 589 56 West "$TITLE_FONT" 38 '#ffffff' "How to make a Tri"
args+=('(' -size 589x380 -background none -font "$BOLD_FONT" -pointsize 17
  -fill '#f2f2f2' -interline-spacing 3 "caption:$(
    cat <<'EOF'
1. Your subject is shown on the right.

2. Find a picture of it on the web. Copy the picture's URL, paste it into the URL box and press "Download Image".

3. Place the nodes so that they fit the picture best: the triangles are drawn from the nodes in the picture's colours.

4. The "Preview" button or the space bar switches between edit mode and preview mode. The preview shows what another player will see, who then has to guess the subject.

5. When you are done, upload your creation with the "Upload Tri" button. Then start a new one, or go and guess what others have made.
EOF
  )" ')' -gravity NorthWest -geometry +24+84 -composite)
write_jpeg instructions.jpg
