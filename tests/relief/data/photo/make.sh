#!/bin/sh
# Makes the test photo of the raster cut tests with ImageMagick (Debian package imagemagick):
# a 64 x 48 grey picture, plasma clouds blended half and half with a left-to-right ramp, levels
# stretched to black and white, saved as an uncompressed 8-bit BMP with a palette.
set -e
cd "$(dirname "$0")"
convert -size 64x48 -seed 7 plasma:black-white -colorspace Gray \
    \( -size 48x64 gradient:white-black -rotate -90 \) \
    -compose Blend -define compose:args=50 -composite \
    -auto-level -colorspace Gray -type Grayscale -depth 8 -colors 256 -compress none BMP3:plasma.bmp
