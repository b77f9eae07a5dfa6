#!/bin/sh
# Draws the pictures that the probe menus show from the program folder as 8-bit BMP files:
# probe-and-mill's header "_TASTENFRAES.BMP" (140 x 100: a probe over an uneven surface and the
# engraving following it) and the probing menu's "_Taster1_B.BMP" (221 x 60: a probe touching
# a part's edge). Written into data/pictures/program/, which the build copies into the program
# folder. Needs ImageMagick's convert and python3; run it again after changing a drawing. The
# BMP files are kept in the repository.
set -eu
out=$(cd "$(dirname "$0")/../data/pictures/program" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name, width, height, the drawing in ImageMagick's MVG
draw() {
  convert -size "$2x$3" xc:'#d8dde6' -draw "$4" -depth 8 "rgb:$tmp/raw"
  python3 - "$tmp/raw" "$2" "$3" "$out/$1" <<'PY'
import struct, sys
raw, w, h, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
data = open(raw, "rb").read()
# A fixed palette of 6 x 6 x 6 colours and 40 greys: every pixel takes its nearest entry.
palette = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
palette += [(round(i * 255 / 39),) * 3 for i in range(40)]
def nearest(c):
    return min(range(256), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], c)))
cache = {}
row = (w + 3) // 4 * 4
pixels = bytearray()
for y in range(h - 1, -1, -1):  # bottom-up rows
    line = bytearray()
    for x in range(w):
        c = tuple(data[3 * (y * w + x):3 * (y * w + x) + 3])
        if c not in cache:
            cache[c] = nearest(c)
        line.append(cache[c])
    pixels += line + bytes(row - w)
offset = 14 + 40 + 4 * 256
head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
open(path, "wb").write(head + info + pal + pixels)
PY
}

draw _TASTENFRAES.BMP 140 100 "
fill #8a6a48 stroke #5a4026 path 'M0,78 C30,60 60,92 90,72 S130,66 140,74 L140,100 L0,100 Z'
fill none stroke #ffd54a stroke-width 2 path 'M14,74 C36,62 58,88 88,72 S124,68 134,74'
stroke #2f6db5 stroke-width 1 path 'M14,68 C36,56 58,82 88,66 S124,62 134,68'
fill #c0c4cc stroke #404040 stroke-width 1 rectangle 52,6 72,40
fill #909498 rectangle 58,40 66,56
fill #e04040 stroke #802020 circle 62,60 62,64
fill #2f6db5 stroke none circle 30,66 30,68 circle 96,67 96,69 circle 118,66 118,68
"

draw _Taster1_B.BMP 221 60 "
fill #8a6a48 stroke #5a4026 rectangle 120,24 214,56
fill none stroke #ffd54a stroke-width 2 line 118,18 118,58
fill #c0c4cc stroke #404040 stroke-width 1 rectangle 70,4 90,22
fill #909498 rectangle 76,22 84,38
fill #e04040 stroke #802020 circle 110,40 110,44
stroke #2f6db5 stroke-width 2 line 84,40 104,40 line 98,35 104,40 line 98,45 104,40
"
