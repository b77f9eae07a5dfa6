#!/bin/sh
# Makes the mesh files that the relief import tests read, once, with outside tools from Debian
# packages; the results are committed under tests/relief/data/mesh/ and are not remade by the
# build. Run from the repository root after:
#   apt-get install openscad admesh python3-ezdxf python3-stl
# - cone_ascii.stl: an ASCII STL written by OpenSCAD: a cone of radius 25 mm and height 20 mm
#   standing on Z 0 about the origin, 64 sides (a few hundred facets).
# - cone_binary.stl: the same model as a binary STL written by admesh.
# - dome_3dface.dxf: a DXF written by ezdxf: the paraboloid cap z = 10 - (x^2 + y^2) / 40 over
#   -10 .. 10 mm in X and Y as 20 x 20 four-cornered 3DFACE entities (flag group 70 set to 0 on
#   every face), and a block holding a tall face that is defined but never inserted.
# - prism_3dface.dxf: a DXF written by ezdxf: a ramp of triangles given as 3DFACE entities with
#   corner 4 equal to corner 3, z = x / 2 over 0 .. 20 mm in X and 0 .. 10 mm in Y.
# - wave_binary.stl: a binary STL written by python3-stl (numpy-stl): the open wave surface
#   z = 4 + 2 sin(x / 3) over 0 .. 30 mm in X and 0 .. 12 mm in Y, 60 x 6 cells of two facets,
#   so that its edge at the highest Y stands 2 to 6 mm high.
set -eu
out=tests/relief/data/mesh
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/cone.scad" <<'SCAD'
cylinder(h = 20, r1 = 25, r2 = 0, $fn = 64);
SCAD
openscad --export-format asciistl -o "$out/cone_ascii.stl" "$tmp/cone.scad"
admesh --write-binary-stl="$out/cone_binary.stl" "$out/cone_ascii.stl" > /dev/null

/usr/bin/python3 - "$out" <<'PY'
import sys
import ezdxf

out = sys.argv[1]

def dome(x, y):
    return 10.0 - (x * x + y * y) / 40.0

doc = ezdxf.new("R2000")
msp = doc.modelspace()
n = 20
step = 20.0 / n
for i in range(n):
    for j in range(n):
        x0, y0 = -10.0 + i * step, -10.0 + j * step
        x1, y1 = x0 + step, y0 + step
        corners = [(x0, y0, dome(x0, y0)), (x1, y0, dome(x1, y0)),
                   (x1, y1, dome(x1, y1)), (x0, y1, dome(x0, y1))]
        msp.add_3dface(corners, dxfattribs={"layer": "Dome", "invisible": 0})
block = doc.blocks.new(name="SPIKE")
block.add_3dface([(-1, -1, 500), (1, -1, 500), (1, 1, 500), (-1, 1, 500)])
doc.saveas(f"{out}/dome_3dface.dxf")

doc = ezdxf.new("R12")
msp = doc.modelspace()
ramp = lambda x: x / 2.0
for i in range(10):
    for j in range(5):
        x0, y0 = i * 2.0, j * 2.0
        x1, y1 = x0 + 2.0, y0 + 2.0
        a, b = (x0, y0, ramp(x0)), (x1, y0, ramp(x1))
        c, d = (x1, y1, ramp(x1)), (x0, y1, ramp(x0))
        msp.add_3dface([a, b, c, c])
        msp.add_3dface([a, c, d, d])
doc.saveas(f"{out}/prism_3dface.dxf")
PY
/usr/bin/python3 - "$out" <<'PY'
import math
import sys
import numpy
from stl import mesh

out = sys.argv[1]
nx, ny, width, depth = 60, 6, 30.0, 12.0
def point(i, j):
    x, y = width * i / nx, depth * j / ny
    return (x, y, 4.0 + 2.0 * math.sin(x / 3.0))
facets = []
for i in range(nx):
    for j in range(ny):
        a, b = point(i, j), point(i + 1, j)
        c, d = point(i + 1, j + 1), point(i, j + 1)
        facets += [(a, b, c), (a, c, d)]
wave = mesh.Mesh(numpy.zeros(len(facets), dtype=mesh.Mesh.dtype))
wave.vectors[:] = numpy.array(facets, dtype=numpy.float32)
wave.update_normals()
wave.save(f"{out}/wave_binary.stl", mode=mesh.stl.Mode.BINARY)
PY
ls -l "$out"
