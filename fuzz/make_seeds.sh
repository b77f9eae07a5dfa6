#!/usr/bin/env bash
# Writes the seed folders fuzz/seeds/<target>/ anew: each target makes its seeds with the
# program's own writers (or takes them from the installation), and the pictures come from an
# outside tool, ImageMagick (Debian package imagemagick). Run after a build of the fuzz
# configuration (scripts/build-test.sh makes one); the seeds are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VUMO_FUZZ_BUILD:-build-test}
for name in $(cat "$build/fuzz/targets.txt"); do
  rm -rf "fuzz/seeds/$name"
  VUMO_FUZZ_WRITE_SEEDS="$PWD/fuzz/seeds/$name" "$build/fuzz/fuzz_$name" >/dev/null 2>&1
done

# Small grey and colour pictures in every format the picture readers take; TIFF height maps of 8
# and 16 bits.
pictures=fuzz/seeds/pictures
mkdir -p "$pictures"
convert -size 12x8 gradient:black-white -depth 8 "BMP3:$pictures/grey.bmp"
convert -size 9x7 plasma:red-blue -depth 8 -seed 7 "BMP3:$pictures/colour.bmp"
convert -size 10x6 gradient:white-black -colors 16 "$pictures/grey.gif"
convert -size 8x8 xc:red -fill blue -draw 'rectangle 2,2 5,5' "$pictures/colour.gif"
convert -size 16x8 gradient:black-white -quality 70 "$pictures/grey.jpg"
convert -size 8x8 xc:green -fill yellow -draw 'circle 4,4 6,6' -quality 60 "$pictures/colour.jpg"
convert -size 10x6 gradient:black-white -depth 8 "PCX:$pictures/grey.pcx"
# The PCX fixtures of the relief tests (tests/relief/fixtures/make_pcx.sh): 1, 4 and 8 bits; and
# their TIFF height maps (make_tiff.sh), whose directory lies behind the samples.
cp tests/relief/fixtures/*.pcx tests/relief/fixtures/*.tif "$pictures/"
convert -size 10x6 gradient:black-white -colorspace Gray -depth 8 -compress None "$pictures/height8.tif"
convert -size 7x5 gradient:black-white -colorspace Gray -depth 16 -compress None "$pictures/height16.tif"
