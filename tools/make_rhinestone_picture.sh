#!/bin/sh
# Draws the picture of the rhinestone mode menu (data/pictures/TLVBiPrg/RhinestonePic1.gif,
# 54 x 157): stones along a star's outline, a raster of stones in a box and stones on a circle.
# Needs ImageMagick; run it again after changing the drawing here. The GIF is kept in the
# repository and packed into the archive by the build.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mvg=$(python3 - <<'PY'
import math
print("fill none stroke #ffffff stroke-width 1")
star = [(27, 6), (33, 22), (50, 22), (36, 32), (41, 49), (27, 39), (13, 49), (18, 32), (4, 22), (21, 22)]
print("polygon " + " ".join("%d,%d" % p for p in star))
print("rectangle 6,62 48,104")
print("circle 27,132 27,112")
print("stroke none fill #ffd54a")
points = []
for i in range(10):
    a, b = star[i], star[(i + 1) % 10]
    points += [a, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)]
points += [(x, y) for y in (68, 76, 84, 92, 100) for x in (11, 19, 27, 35, 43)]
points += [(27 + 20 * math.cos(math.radians(a)), 132 + 20 * math.sin(math.radians(a)))
           for a in range(0, 360, 30)]
for x, y in points:
    print("circle %.1f,%.1f %.1f,%.1f" % (x, y, x + 2, y))
PY
)
convert -size 54x157 xc:'#20304a' -draw "$mvg" -colors 32 \
    "$here/../data/pictures/TLVBiPrg/RhinestonePic1.gif"
