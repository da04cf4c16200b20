#!/usr/bin/env bash
# Puts a few real photographs into the folder given, as JPEG and PNG files, for the tests
# and benchmarks that need real pictures. They come from Debian's scikit-image package
# (its sample data: a cat, a cup of coffee, an astronaut, a motorcycle), which is only
# downloaded and unpacked here, never installed. With "backgrounds" as the second argument,
# a few of the MATE desktop's nature backgrounds (a dune, a ladybird, a storm, a flower) come
# too, from Debian's mate-backgrounds package in the same way, reduced to the editor's canvas
# size; they are some 45 MB to download, so only the benchmarks ask for them. A second run
# finds the photographs and does nothing.
set -euo pipefail
dest=${1:?usage: fetch-photographs.sh FOLDER [backgrounds]}
names=(chelsea coffee astronaut motorcycle_left)
backgrounds=()
[ "${2:-}" = backgrounds ] && backgrounds=(Dune LadyBird Storm YellowFlower)

have_all() { for n in "${names[@]}" "${backgrounds[@]}"; do [ -s "$dest/$n.jpg" ] && [ -s "$dest/$n.png" ] || return 1; done; }
have_all && exit 0

mkdir -p "$dest"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# Unpacks a Debian package into the work folder without installing it.
unpack() {
  (cd "$work" && apt-get download -qq "$1" >/dev/null 2>&1) || {
    apt-get update -qq && (cd "$work" && apt-get download -qq "$1")
  }
  dpkg-deb -x "$work/$1"_*.deb "$work/unpacked"
}

unpack python3-skimage
data=$(find "$work/unpacked" -type d -path '*skimage/data' | head -n 1)

for n in "${names[@]}"; do
  convert "$data/$n.png" -strip "$dest/$n.png"
  convert "$data/$n.png" -strip -quality 90 "$dest/$n.jpg"
done

[ ${#backgrounds[@]} -eq 0 ] && exit 0
unpack mate-backgrounds

for n in "${backgrounds[@]}"; do
  convert "$work/unpacked/usr/share/backgrounds/mate/nature/$n.jpg" -strip -resize 640x480 "$dest/$n.png"
  convert "$dest/$n.png" -quality 90 "$dest/$n.jpg"
done
