#!/bin/sh
# Makes the BMP, GIF and JPEG fixtures of the picture readers with outside tools from Debian (test
# tools, never dependencies of the program): python3-pil (Pillow) and ImageMagick. The sources
# the pictures are made from are kept beside them as plain PGM/PPM text, so a test compares what
# the readers make with them:
#   grey.pgm    13 x 5 grey levels, value 19 * column + 4 * row (dark top left, light right)
#   colour.ppm  6 x 4: top left 3 x 2 red, top right green, bottom left blue, bottom right
#               (200, 200, 200); pixel (0, 0) white, pixel (5, 3) black
#   big.pgm     201 x 101, value (column + 2 * row) mod 256
#   grey8_rle.pgm  the greys ImageMagick reads from its run-length coded BMP of grey.pgm (its
#               palette rounds the greys)
# Run once; the files it writes here are committed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
need=""
$PY -c "import PIL" 2>/dev/null || need="$need python3-pil"
command -v convert >/dev/null || need="$need imagemagick"
if [ -n "$need" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get install -y --no-install-recommends $need
fi
cd "$here"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

$PY - <<'PYEOF'
from PIL import Image

def write_pgm(name, w, h, f):
    with open(name, "w") as out:
        out.write("P2\n%d %d\n255\n" % (w, h))
        for y in range(h):
            out.write(" ".join(str(f(x, y)) for x in range(w)) + "\n")

def colour(x, y):
    if (x, y) == (0, 0):
        return (255, 255, 255)
    if (x, y) == (5, 3):
        return (0, 0, 0)
    if y < 2:
        return (255, 0, 0) if x < 3 else (0, 255, 0)
    return (0, 0, 255) if x < 3 else (200, 200, 200)

write_pgm("grey.pgm", 13, 5, lambda x, y: 19 * x + 4 * y)
# The large one binary, to stay small.
with open("big.pgm", "wb") as out:
    out.write(b"P5\n201 101\n255\n")
    out.write(bytes((x + 2 * y) % 256 for y in range(101) for x in range(201)))
with open("colour.ppm", "w") as out:
    out.write("P3\n6 4\n255\n")
    for y in range(4):
        out.write(" ".join("%d %d %d" % colour(x, y) for x in range(6)) + "\n")

grey = Image.open("grey.pgm")
rgb = Image.open("colour.ppm").convert("RGB")
big = Image.open("big.pgm")

# BMP: 8-bit grey (palette of 256 greys), 24 and 32 bit colour.
grey.save("grey8.bmp")
rgb.save("colour24.bmp")
rgba = rgb.convert("RGBA")
rgba.save("colour32.bmp")
# 8-bit colour whose palette entry 5 is pure red; the other colours sit at 0..4.
pal = Image.new("P", (6, 4))
entries = [(255, 255, 255), (0, 255, 0), (0, 0, 255), (200, 200, 200), (0, 0, 0), (255, 0, 0)]
flat = []
for e in entries:
    flat += list(e)
pal.putpalette(flat + [0] * (768 - len(flat)))
pal.putdata([entries.index(rgb.getpixel((x, y))) for y in range(4) for x in range(6)])
pal.save("colour8.bmp")
# 1 bit: a black box on white (columns 2..6 of rows 1..4 of 11 x 6).
box = Image.new("1", (11, 6), 1)
for y in range(1, 5):
    for x in range(2, 7):
        box.putpixel((x, y), 0)
box.save("box1.bmp")

# GIF: 8-bit grey, colour, one pixel wide and one pixel high, and 201 x 101 grey.
grey.save("grey8.gif")
pal.save("colour.gif")
col = Image.new("L", (1, 9))
col.putdata([28 * y for y in range(9)])
col.save("column1.gif")
row = Image.new("L", (9, 1))
row.putdata([28 * x for x in range(9)])
row.save("row1.gif")
big.save("big.gif")

# JPEG: colour 32 x 16 in four flat quadrants (red, green / blue, (200, 200, 200)) with a density
# of 300 x 300 dots per inch in its APP0; grey 16 x 16 (left half 60, right half 220) with the
# default APP0 (no unit, 1 x 1); the same grey picture without APP0.
cj = Image.new("RGB", (32, 16))
for y in range(16):
    for x in range(32):
        cj.putpixel((x, y), colour(3 if x >= 16 else 1, 2 if y >= 8 else 1))
cj.save("colour300dpi.jpg", quality=95, dpi=(300, 300))
gj = Image.new("L", (16, 16))
gj.putdata([60 if x < 8 else 220 for y in range(16) for x in range(16)])
gj.save("grey.jpg", quality=95)
PYEOF

# The APP0 (JFIF) segment cut out of the grey JPEG: everything else is the encoder's.
$PY - <<'PYEOF'
data = open("grey.jpg", "rb").read()
assert data[2:4] == b"\xff\xe0"
length = data[4] * 256 + data[5]
open("grey_noapp0.jpg", "wb").write(data[:2] + data[4 + length:])
PYEOF

# ImageMagick writes a 4-bit colour picture (it takes 4 bits for up to 16 colours), the two 16-bit
# layouts (bit fields in a version 5 header) and the 1-bit box again; no tool here writes black at
# palette index 1, so in that copy the two palette entries are swapped and every pixel bit is
# inverted: the picture looks the same, but its set bits are now the white pixels.
convert box1.bmp BMP3:"$work/box.bmp"
$PY - "$work/box.bmp" <<'PYEOF'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
offset = struct.unpack("<I", b[10:14])[0]
palette = 14 + struct.unpack("<I", b[14:18])[0]
assert b[palette:palette + 8] == bytes([0, 0, 0, 0, 255, 255, 255, 0])
b[palette:palette + 8] = bytes([255, 255, 255, 0, 0, 0, 0, 0])
for i in range(offset, len(b)):
    b[i] ^= 0xFF
open("box1_blackat1.bmp", "wb").write(bytes(b))
PYEOF
convert colour.ppm -type Palette "$work/c.png"
convert "$work/c.png" -colors 6 BMP3:colour4.bmp
convert colour.ppm -define bmp:subtype=RGB555 colour16_555.bmp
convert colour.ppm -define bmp:subtype=RGB565 colour16_565.bmp
# Run-length coded BMPs: ImageMagick codes 8-bit palette pictures with RLE8 by default (the grey
# ramp, whose rows of all-different pixels are copied in absolute mode with an odd width, and the
# colour picture). No tool here writes RLE4, so the colour picture is coded by
# the script below (runs, one row copied in absolute mode, ends of rows and of the picture) and
# ImageMagick reads it back: it must give colour.ppm again.
convert grey.pgm -type Palette BMP3:grey8_rle.bmp
convert colour.ppm -type Palette -compress RLE BMP3:colour8_rle.bmp
# ImageMagick's palette of the grey ramp has fewer greys than the ramp: the greys it reads back
# from its own file are kept beside it (the colour picture's come back whole).
convert grey8_rle.bmp -compress none PGM:grey8_rle.pgm
$PY - <<'PYEOF'
import struct
from PIL import Image
rgb = Image.open("colour.ppm").convert("RGB")
w, h = rgb.size
entries = [(255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (200, 200, 200), (0, 0, 0)]
index = [[entries.index(rgb.getpixel((x, y))) for x in range(w)] for y in range(h)]
data = bytearray()
for y in reversed(range(h)):
    row = index[y]
    if y == 0:
        # Absolute mode: {0, n}, n indices two to a byte, padded to a whole word.
        packed = bytes((row[i] << 4) | (row[i + 1] if i + 1 < w else 0) for i in range(0, w, 2))
        data += bytes([0, w]) + packed + (b"\0" if len(packed) % 2 else b"")
    else:
        x = 0
        while x < w:
            n = 1
            while x + n < w and row[x + n] == row[x]:
                n += 1
            data += bytes([n, row[x] << 4 | row[x]])
            x += n
    data += bytes([0, 0])
data += bytes([0, 1])
palette = b"".join(bytes([b, g, r, 0]) for r, g, b in entries + [(0, 0, 0)] * (16 - len(entries)))
offset = 14 + 40 + len(palette)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 2, len(data), 2835, 2835, 16, 0)
head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
open("colour4_rle.bmp", "wb").write(head + info + palette + bytes(data))
PYEOF
convert colour4_rle.bmp -compress none PPM:"$work/back.ppm"
convert colour.ppm -compress none PPM:"$work/want.ppm"
cmp "$work/back.ppm" "$work/want.ppm"
$PY - <<'PYEOF'
# Check what the tools wrote, so a change of their defaults shows here and not in a test.
import struct
def bits(name):
    b = open(name, "rb").read()
    return struct.unpack("<H", b[28:30])[0]
for name, want in [("box1.bmp", 1), ("box1_blackat1.bmp", 1), ("colour4.bmp", 4), ("grey8.bmp", 8), ("colour8.bmp", 8),
                   ("colour16_555.bmp", 16), ("colour16_565.bmp", 16), ("colour24.bmp", 24),
                   ("colour32.bmp", 32), ("grey8_rle.bmp", 8), ("colour8_rle.bmp", 8),
                   ("colour4_rle.bmp", 4)]:
    assert bits(name) == want, (name, bits(name))
for name, want in [("grey8_rle.bmp", 1), ("colour8_rle.bmp", 1), ("colour4_rle.bmp", 2)]:
    assert struct.unpack("<I", open(name, "rb").read()[30:34])[0] == want, name
PYEOF
echo "wrote the fixtures"
