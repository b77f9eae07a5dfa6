#!/bin/sh
# Makes the logo picture of the real-window relief job with ImageMagick (a test tool, never a
# dependency of the program): 120 x 80 pixels at 20 pixels a centimetre (0.5 mm a pixel, a relief
# of 59.5 x 39.5 mm), a palette BMP without run-length coding (ImageMagick takes 4 bits for its
# five greys). Black is the floor; a grey frame, a disc with a lighter core and a white diamond
# stand on it; the edges are not smoothed. Run once; the picture it writes here is committed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v convert >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get install -y --no-install-recommends imagemagick
fi
cd "$here"
convert -size 120x80 xc:black +antialias \
    -fill 'gray(60)' -draw 'roundrectangle 6,6 113,73 10,10' \
    -fill black -draw 'roundrectangle 14,14 105,65 6,6' \
    -fill 'gray(120)' -draw 'circle 40,40 40,20' \
    -fill 'gray(200)' -draw 'circle 40,40 40,30' \
    -fill white -draw 'polygon 84,20 100,40 84,60 68,40' \
    -type Palette -depth 8 -compress None \
    -units PixelsPerCentimeter -density 20 BMP3:logo.bmp
