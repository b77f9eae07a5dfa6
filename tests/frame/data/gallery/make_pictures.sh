#!/bin/sh
# Makes the gallery's test pictures with ImageMagick (Debian package "imagemagick"):
# a dark thumbnail and a light picture for empty cells, both small baseline JPEGs.
# Run from this folder: sh make_pictures.sh
set -e
convert -size 90x62 xc:'#202020' -quality 90 -strip dark.jpg
convert -size 90x62 xc:'#f0f0f0' -quality 90 -strip light.jpg
