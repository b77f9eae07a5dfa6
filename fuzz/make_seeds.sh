#!/usr/bin/env bash
# Writes the seed folders fuzz/seeds/<target>/ anew: each target makes its seeds with the
# program's own writers (or takes them from the installation); pictures, TrueType fonts and STL
# models come from outside tools (ImageMagick, fontTools, ADMesh: the Debian packages named
# below). Run after a build of the fuzz configuration (scripts/build-test.sh makes one); the
# seeds are committed.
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

# Small TrueType fonts cut by fontTools (Debian package python3-fonttools) out of the DejaVu and
# Liberation fonts (fonts-dejavu-core, fonts-liberation2): a few letters each, with the umlauts
# that the import moves, quadratic outlines and composite glyphs.
fonts=fuzz/seeds/truetype
mkdir -p "$fonts"
subset() {
  /usr/bin/python3 -m fontTools.subset "$1" --text="$2" --output-file="$fonts/$3" \
    --layout-features='' --no-hinting --desubroutinize
}
subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 'Ag%äÄß' dejavu-sans.ttf
subset /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf 'Ag0ü' dejavu-serif-bold.ttf
subset /usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf 'Ag%Öß' liberation-sans-italic.ttf

# STL models written by ADMesh (Debian package admesh) from the target's own pyramid: binary,
# and ASCII turned and scaled.
stl=fuzz/seeds/stl
admesh --write-binary-stl="$stl/admesh_binary.stl" "$stl/pyramid_ascii.stl" >/dev/null
admesh --x-rotate=30 --scale=2.5 --write-ascii-stl="$stl/admesh_ascii.stl" "$stl/pyramid_ascii.stl" >/dev/null

# Plain text as editors save it, written by iconv (libc-bin): German lines in the DOS and Windows
# code pages with CR LF, numbered lines, and a semicolon-separated list.
text=fuzz/seeds/plain_text
mkdir -p "$text"
printf 'Schild Nr. 1\nGrüße aus Köln\nÄrger über Maße\n' | sed 's/$/\r/' | iconv -f UTF-8 -t CP850 >"$text/cp850.txt"
printf '001:Schild Nr. 1\n002:Größe 12,5 mm\n003:Straße\n' | iconv -f UTF-8 -t CP1252 >"$text/numbered.txt"
printf 'Name;Straße;Ort\nMüller;Hauptstraße 1;Düsseldorf\n' | sed 's/$/\r/' | iconv -f UTF-8 -t CP1252 >"$text/list.csv"
