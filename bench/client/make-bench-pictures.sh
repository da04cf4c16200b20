#!/usr/bin/env bash
# Writes the picture benchmarks' pictures into the folder given: a 4000 x 3000 JPEG as a phone
# camera takes it and a 2000 x 1500 PNG, both fractal plasma, which has the smooth areas and fine
# detail of a photo, and beside each ImageMagick's "-resize 640x480" of it as PNG
# ("NAME.640x480.png"), the reference for the editor's fitting.
set -euo pipefail

out=$1
mkdir -p "$out"
cd "$out"

convert -seed 5 -size 4000x3000 plasma:fractal -quality 90 photo-4000x3000.jpg
convert -seed 6 -size 2000x1500 plasma:fractal photo-2000x1500.png

for picture in photo-4000x3000.jpg photo-2000x1500.png; do
    convert "$picture" -resize 640x480 "$picture.640x480.png"
done
