#!/usr/bin/env bash
# Puts a few real photographs into the folder given, as JPEG and PNG files, for the tests
# and benchmarks that need real pictures. They come from Debian's scikit-image package
# (its sample data: a cat, a cup of coffee, an astronaut, a motorcycle), which is only
# downloaded and unpacked here, never installed. A second run finds them and does nothing.
set -euo pipefail
dest=${1:?usage: fetch-photographs.sh FOLDER}
names=(chelsea coffee astronaut motorcycle_left)

have_all() { for n in "${names[@]}"; do [ -s "$dest/$n.jpg" ] && [ -s "$dest/$n.png" ] || return 1; done; }
have_all && exit 0

mkdir -p "$dest"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download -qq python3-skimage >/dev/null 2>&1) || {
  apt-get update -qq && (cd "$work" && apt-get download -qq python3-skimage)
}
dpkg-deb -x "$work"/python3-skimage_*.deb "$work/unpacked"
data=$(find "$work/unpacked" -type d -path '*skimage/data' | head -n 1)

for n in "${names[@]}"; do
  convert "$data/$n.png" -strip "$dest/$n.png"
  convert "$data/$n.png" -strip -quality 90 "$dest/$n.jpg"
done
