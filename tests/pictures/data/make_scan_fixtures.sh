#!/bin/sh
# Makes the bitonal fixtures of the scan bitmap readers with outside tools from Debian (test tools,
# never dependencies of the program): netpbm (PCX and BMP), ImageMagick (BMP), python3-pil (TIFF
# uncompressed and with CCITT modified Huffman) and libtiff-tools' tiffcp (PackBits, big-endian,
# strips, two images, LZW and Deflate). The pictures are drawn first as plain PBM files, which stay
# beside them: a test reads each fixture and compares it pixel for pixel with its PBM.
#   scan100.pbm  100 x 23: a ring, bars, a diagonal, single pixels, the last column set
#   scan33.pbm   33 x 9: a frame with a cross, the last column set
#   wide.pbm     3000 x 6: runs of up to 3000 pixels of either colour
#   runs.pbm     300 x 40: pseudo-random runs of 1 to 200 pixels
#   scan33_negative.pbm  its negative, the picture scan33_mh_miniswhite.tif holds (the coded rows
#                of scan33_mh.tif with the photometric interpretation set to white is zero)
# ImageMagick's PCX of scan33_negative.pbm (scan33_negative_im.pcx) has the colours the other way
# round from netpbm's. Derived from them: scan33_topdown.bmp (the rows of scan33.bmp stored top row first, with a
# negative height) for the refusal of such files.
# Run once; the files it writes here are committed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
need=""
$PY -c "import PIL" 2>/dev/null || need="$need python3-pil"
command -v convert >/dev/null || need="$need imagemagick"
command -v ppmtopcx >/dev/null || need="$need netpbm"
command -v tiffcp >/dev/null || need="$need libtiff-tools"
if [ -n "$need" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get install -y --no-install-recommends $need
fi
cd "$here"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

$PY - <<'PYEOF'
from PIL import Image

def write_pbm(name, w, h, dark):
    with open(name, "w") as out:
        out.write("P1\n%d %d\n" % (w, h))
        for y in range(h):
            out.write("".join("1" if dark(x, y) else "0" for x in range(w)) + "\n")

def scan100(x, y):
    if x == 99 and y % 2 == 0:
        return True
    if 11 <= (x - 15) ** 2 + (y - 11) ** 2 <= 64:
        return True
    if 35 <= x < 45 and 2 <= y < 20:
        return True
    if 50 <= x < 90 and y == x - 50 - 10:
        return True
    if (x, y) in ((0, 0), (98, 22), (60, 3), (61, 4)):
        return True
    return 70 <= x < 95 and 15 <= y < 18

def scan33(x, y):
    if x == 32:
        return True
    return x in (0, 31) or y in (0, 8) or x == 15 or y == 4

def wide(x, y):
    return [False, True, x < 2100, 1900 <= x < 2700, x % 2 == 0, x >= 1800][y]

state = [12345]
def rand(n):
    state[0] = (state[0] * 1103515245 + 12345) % 2147483648
    return state[0] % n
rows = []
for y in range(40):
    row, dark = [], y % 3 == 0
    while len(row) < 300:
        row += [dark] * (1 + rand(200 if y % 4 == 0 else 40))
        dark = not dark
    rows.append(row[:300])

write_pbm("scan100.pbm", 100, 23, scan100)
write_pbm("scan33.pbm", 33, 9, scan33)
write_pbm("scan33_negative.pbm", 33, 9, lambda x, y: not scan33(x, y))
write_pbm("wide.pbm", 3000, 6, wide)
write_pbm("runs.pbm", 300, 40, lambda x, y: rows[y][x])

for name in ("scan100", "scan33", "wide", "runs"):
    im = Image.open(name + ".pbm").convert("1")
    im.save(name + "_mh.tif", compression="tiff_ccitt")
    im.save(name + "_raw.tif")
PYEOF

# PCX, 1 bit, 1 plane, run-length coded.
ppmtopcx scan100.pbm > scan100.pcx
ppmtopcx scan33.pbm > scan33.pcx
# PCX as ImageMagick writes a 1-bit picture: colour 0 white and colour 1 black, so a set bit is
# dark (netpbm writes black first). It writes 1 bit for a picture with a palette of two colours,
# in the order the palette has them: the negative's first pixel is white, so white comes first.
convert scan33_negative.pbm PNG8:"$work/negative.png"
convert "$work/negative.png" PCX:scan33_negative_im.pcx
$PY - <<'PYEOF'
b = open("scan33_negative_im.pcx", "rb").read()
assert b[3] == 1 and b[65] == 1, "1 bit, 1 plane"
assert b[16:22] == bytes([255, 255, 255, 0, 0, 0]), "white first, then black"
PYEOF
# BMP: palette entry 0 black (netpbm, ImageMagick) and white (netpbm with a palette file).
ppmtobmp -bpp 1 scan100.pbm > scan100.bmp
ppmtobmp -bpp 1 scan33.pbm > scan33.bmp
convert scan33.pbm -type bilevel BMP3:scan33_im.bmp
printf 'P3\n2 1\n255\n255 255 255 0 0 0\n' > "$work/map.ppm"
pnmdepth 255 scan33.pbm | ppmtobmp -bpp 1 -mapfile "$work/map.ppm" > scan33_white0.bmp
$PY - <<'PYEOF'
import struct
b = bytearray(open("scan33.bmp", "rb").read())
offset, = struct.unpack_from("<I", b, 10)
w, h = struct.unpack_from("<ii", b, 18)
stride = (w + 31) // 32 * 4
rows = [b[offset + i * stride: offset + (i + 1) * stride] for i in range(h)]
b[offset:] = b"".join(reversed(rows))
struct.pack_into("<i", b, 22, -h)
open("scan33_topdown.bmp", "wb").write(bytes(b))
PYEOF
# TIFF: PackBits, big-endian, several strips, two images, and compressions not read.
tiffcp -c packbits scan100_raw.tif scan100_packbits.tif
tiffcp -B -c packbits scan100_raw.tif scan100_mm_packbits.tif
tiffcp -B -c none scan33_raw.tif scan33_mm_raw.tif
tiffcp -B runs_mh.tif runs_mm_mh.tif
tiffcp -r 4 scan100_mh.tif scan100_strips_mh.tif
tiffcp -r 5 -c packbits scan100_raw.tif scan100_strips_packbits.tif
tiffcp scan33_raw.tif scan100_raw.tif two_images.tif
tiffcp -c lzw scan33_raw.tif scan33_lzw.tif
tiffcp -c zip scan33_raw.tif scan33_zip.tif
# The same coded rows read as white is zero: the negative picture (scan33_negative.pbm).
cp scan33_mh.tif scan33_mh_miniswhite.tif
tiffset -s 262 0 scan33_mh_miniswhite.tif
