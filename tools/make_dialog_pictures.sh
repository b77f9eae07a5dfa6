#!/bin/sh
# Draws the dialog pictures that the program takes by file name from the picture archive
# TLVBild.DAT ("CAM_Werkzeug.GIF" ...): each is drawn as data/pictures/dialogs/<name>.svg and
# written here as the GIF data/pictures/TLVBild/<name>, which the build packs. Run it again after
# changing a drawing; the GIF files are kept in the repository.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert (imagemagick).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
drawings=$here/data/pictures/dialogs
out=$here/data/pictures/TLVBild
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for drawing in "$drawings"/*.svg; do
  name=$(basename "$drawing" .svg)
  rsvg-convert -o "$tmp/picture.png" "$drawing"
  # No transparency and at most 256 colours: the picture's own paper is its background.
  convert "$tmp/picture.png" -background '#fafaf5' -alpha remove -colors 256 "GIF:$out/$name"
done
