#!/usr/bin/env bash
# Writes the decoder's test pictures into the folder given, each in the form the web serves it,
# with ImageMagick's own reading of it beside it as straight 8-bit RGBA ("NAME.rgba") to compare
# against. The picture is an odd size, so that no row of pixels is a round number of bytes.
#
# With a size as second argument (e.g. 12x9) it writes only the pictures, at that size: seeds for
# the decoder's fuzzer.
set -euo pipefail

out=$1
size=${2:-97x61}
mkdir -p "$out"
cd "$out"

# A smooth fractal with fine detail, like a photo, made the same on every run.
convert -seed 17 -size "$size" plasma:fractal -depth 8 base.png
# The same with transparency running from opaque at the top to clear at the bottom.
convert base.png \( -size "$size" gradient:white-black \) -alpha off -compose CopyOpacity -composite \
    -depth 8 PNG32:base-alpha.png

convert base.png -quality 90 jpeg-baseline.jpg
convert base.png -quality 90 -interlace Plane jpeg-progressive.jpg
convert base.png -quality 90 -colorspace Gray jpeg-grey.jpg
convert base.png -quality 90 -colorspace CMYK jpeg-cmyk.jpg
cp base.png png-rgb.png
cp base-alpha.png png-alpha.png
convert base.png -colors 50 PNG8:png-palette.png
convert base-alpha.png -channel A -threshold 50% +channel -colors 50 PNG8:png-palette-alpha.png
# 16-bit samples without gamma information, as many programs write them: they are sRGB too.
bare='-define png:exclude-chunk=gAMA,cHRM,sRGB,iCCP,bKGD,tIME,tEXt,zTXt'
convert base.png -depth 16 $bare PNG48:png-16bit.png
convert base-alpha.png -depth 16 $bare PNG64:png-16bit-alpha.png
convert base.png -colorspace Gray -depth 8 png-grey.png
convert base.png -interlace PNG png-interlaced.png
convert base.png -colors 64 gif-opaque.gif
convert base-alpha.png -channel A -threshold 50% +channel -colors 64 gif-transparent.gif
convert base.png -interlace GIF -colors 64 gif-interlaced.gif
convert base.png -quality 80 webp-lossy.webp
convert base-alpha.png -quality 80 webp-lossy-alpha.webp
convert base.png -define webp:lossless=true webp-lossless.webp
convert base-alpha.png -define webp:lossless=true webp-lossless-alpha.webp

if [ $# -gt 1 ]; then
    rm base.png base-alpha.png
    exit 0
fi

for picture in jpeg-*.jpg png-*.png gif-*.gif webp-*.webp; do
    convert "$picture" -depth 8 "rgba:$picture.rgba"
done
