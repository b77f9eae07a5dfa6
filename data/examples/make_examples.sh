#!/usr/bin/env bash
# Makes the relief wizard's examples (the folder "BEISPIELE_oZelmRel" of the program folder) and
# the height picture the build packs into its relief example. Run it again after changing it; the
# outputs are kept in the repository. Needs Debian's imagemagick and python3-stl.
#   BEISPIELE_oZelmRel/Medaille.jpg   a photo: a lit medallion with a star, 240 x 180 pixels
#   BEISPIELE_oZelmRel/Kuppel.stl     a mesh: a dome, 28 mm across and 12 mm high
#   Medaille.pgm                      heights of a medallion (white highest); the build turns it
#                                     into BEISPIELE_oZelmRel/Medaille.HRP with our own packer
set -euo pipefail
cd "$(dirname "$0")"
out=BEISPIELE_oZelmRel

# The photo: a grey background, a lit disc (lighter towards its middle), a darker star on it,
# softened and with a little grain as a camera gives it.
convert -size 240x180 xc:'#6e6e6e' \
    \( -size 180x180 radial-gradient:'#f0f0f0'-'#6e6e6e' \) -geometry +30+0 -composite \
    -fill none -stroke '#505050' -strokewidth 5 -draw 'circle 120,90 120,22' \
    -fill '#3c3c3c' -stroke none \
    -draw 'polygon 120,45 131,77 165,77 138,97 148,129 120,110 92,129 102,97 75,77 109,77' \
    -blur 0x1.2 -seed 7 -attenuate 0.3 +noise Gaussian -colorspace Gray \
    -strip -quality 85 "$out/Medaille.jpg"

# The heights: a low dome with a raised rim and a raised star, 0.5 mm a pixel (the comments
# give the pitch and the height of white to the packer).
convert -size 80x80 radial-gradient:'#909090'-'#000000' \
    -fill '#c8c8c8' -draw 'polygon 40,12 46,31 66,31 50,43 56,62 40,51 24,62 30,43 14,31 34,31' \
    -fill none -stroke '#ffffff' -strokewidth 4 -draw 'circle 40,40 40,4' \
    -blur 0x0.8 -depth 8 -compress none -strip gray:- |
    python3 -c '
import sys
data = sys.stdin.buffer.read()
assert len(data) == 80 * 80
sys.stdout.buffer.write(b"P5\n# pitch 0.5\n# height 3\n80 80\n255\n" + data)
' > Medaille.pgm

# The mesh: a dome of radius 14 mm and height 12 mm standing on its base disc, as a binary STL.
python3 - "$out/Kuppel.stl" <<'PY'
import math, sys
import numpy
from stl import mesh

h, r, n, m = 12.0, 14.0, 24, 8
def ring(j):
    a = math.pi / 2 * j / m
    return [(20 + r * math.cos(a) * math.cos(2 * math.pi * i / n),
             20 + r * math.cos(a) * math.sin(2 * math.pi * i / n), h * math.sin(a))
            for i in range(n)]
rings = [ring(j) for j in range(m)]
apex, centre = (20.0, 20.0, h), (20.0, 20.0, 0.0)
faces = []
for j in range(m - 1):
    for i in range(n):
        a, b = rings[j][i], rings[j][(i + 1) % n]
        c, d = rings[j + 1][(i + 1) % n], rings[j + 1][i]
        faces += [(a, b, c), (a, c, d)]
for i in range(n):
    faces.append((rings[-1][i], rings[-1][(i + 1) % n], apex))
    faces.append((rings[0][(i + 1) % n], rings[0][i], centre))
model = mesh.Mesh(numpy.zeros(len(faces), dtype=mesh.Mesh.dtype))
for f, tri in enumerate(faces):
    model.vectors[f] = numpy.array(tri)
model.update_normals()
model.save(sys.argv[1])
# A fixed header in place of the writer's date, so that the file is the same on every run.
with open(sys.argv[1], "r+b") as f:
    f.write(b"Kuppel: a dome of 14 mm radius and 12 mm height".ljust(80, b" "))
PY
ls -l "$out" Medaille.pgm
