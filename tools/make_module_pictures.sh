#!/bin/sh
# Draws the pictures that the workspaces show below their side menu (170 x 200, into
# data/pictures/TLVBiPrg/): the sign workspace "M1-Schild.gif", the scale workspace
# "M2-Skala.gif", the stamp mode "M3-Stempel.gif", the raster photo workspace
# "M5-ZizeruDaruz.gif", the picture mode "M6-Scanner.gif" and the font editor "M7-FontEdit.gif".
# Needs ImageMagick and python3; run it again after changing a drawing here. The GIFs are kept in
# the repository and packed into the archive by the build.
set -eu
out=$(cd "$(dirname "$0")/../data/pictures/TLVBiPrg" && pwd)
bg='#20304a'

draw() { # name, then the drawing in ImageMagick's MVG
    convert -size 170x200 xc:"$bg" -draw "$2" -colors 64 "$out/$1"
}

# A sign: a board on two posts, two lines of lettering and a border.
draw M1-Schild.gif "$(python3 - <<'PY'
print("stroke #9a9a9a stroke-width 6 line 50,130 50,190 line 120,130 120,190")
print("stroke #e0e0e0 stroke-width 2 fill #2f6db5 roundrectangle 12,30 158,132 8,8")
print("fill none stroke #ffffff stroke-width 1 roundrectangle 18,36 152,126 5,5")
# single-stroke letters "VUMO" as an engraver would cut them
letters = {
    "V": [[(0, 0), (6, 18), (12, 0)]],
    "U": [[(0, 0), (0, 14), (3, 18), (9, 18), (12, 14), (12, 0)]],
    "M": [[(0, 18), (0, 0), (6, 10), (12, 0), (12, 18)]],
    "O": [[(3, 0), (9, 0), (12, 4), (12, 14), (9, 18), (3, 18), (0, 14), (0, 4), (3, 0)]],
}
x = 38
print("stroke #ffd54a stroke-width 3 fill none")
for ch in "VUMO":
    for stroke in letters[ch]:
        print("polyline " + " ".join("%d,%d" % (x + px * 1.5, 52 + py * 1.5) for px, py in stroke))
    x += 25
print("stroke #ffffff stroke-width 2 line 36,104 134,104 line 50,114 120,114")
PY
)"

# A scale: a ruler with long and short ticks and numbers, and a round dial below.
draw M2-Skala.gif "$(python3 - <<'PY'
import math
print("stroke #e0e0e0 stroke-width 1 fill #c8a04a rectangle 10,30 160,70")
print("stroke #202020 stroke-width 1")
for i in range(0, 29):
    x = 15 + i * 5
    h = 18 if i % 10 == 0 else (12 if i % 5 == 0 else 7)
    print("line %d,30 %d,%d" % (x, x, 30 + h))
print("fill #202020 stroke none font-size 9")
for i, n in enumerate(("0", "1", "2")):
    print("text %d,64 '%s'" % (13 + i * 50, n))
cx, cy, r = 85, 140, 46
print("fill none stroke #e0e0e0 stroke-width 2 circle %d,%d %d,%d" % (cx, cy, cx + r, cy))
print("stroke #ffffff stroke-width 1")
for a in range(0, 360, 15):
    t = math.radians(a)
    r0 = r - (10 if a % 45 == 0 else 5)
    print("line %.1f,%.1f %.1f,%.1f" % (cx + r0 * math.cos(t), cy + r0 * math.sin(t),
                                          cx + r * math.cos(t), cy + r * math.sin(t)))
print("stroke #ffd54a stroke-width 3 line %d,%d %d,%d" % (cx, cy, cx + 28, cy - 22))
PY
)"

# A stamp: the handle, the mount and the rubber plate, and below it the print it leaves.
draw M3-Stempel.gif "$(python3 - <<'PY'
print("stroke #e0e0e0 stroke-width 1 fill #8a5a2b ellipse 85,28 18,14 0,360")
print("fill #8a5a2b rectangle 78,36 92,70")
print("fill #6a6a6a rectangle 40,70 130,86")
print("fill #b03030 rectangle 44,86 126,94")
print("fill none stroke #b03030 stroke-width 2 rectangle 30,120 140,180")
print("stroke #b03030 stroke-width 3 line 42,136 128,136 line 42,150 110,150 line 42,164 120,164")
PY
)"

# The raster photo: a face in grey tones, cut as dots whose size follows the darkness.
draw M5-ZizeruDaruz.gif "$(python3 - <<'PY'
import math
def grey(x, y):
    # a head and shoulders lit from the left: 0 white .. 1 black
    d = 0.0
    hx, hy = (x - 85) / 34.0, (y - 80) / 44.0
    if hx * hx + hy * hy <= 1:
        d = 0.12 + 0.5 * (hx + 1) / 2 + 0.25 * (hx * hx + hy * hy) ** 2
        for ex in (72, 98):
            if (x - ex) ** 2 + (y - 72) ** 2 < 49:
                d = 1.0
        if abs(x - 85) < 14 and abs(y - 102) < 4:
            d = 0.95
    elif y > 120 and abs(x - 85) < 20 + (y - 120) * 1.2:
        d = 0.45 + 0.3 * (x - 40) / 90
    else:
        d = 0.08 * y / 200
    return min(d, 1.0)
print("fill #e8e8e8 stroke none rectangle 8,8 162,192")
print("fill #101010")
step = 6
for y in range(11, 192, step):
    for x in range(11, 162, step):
        r = 2.9 * math.sqrt(grey(x, y))
        if r > 0.4:
            print("circle %d,%d %.1f,%d" % (x, y, x + r, y))
PY
)"

# A scanner: the flatbed with its lid open, a page on the glass and the light of the scan line.
draw M6-Scanner.gif "$(python3 - <<'PY'
print("stroke #e0e0e0 stroke-width 1 fill #5a5a5a polygon 20,70 150,70 150,60 20,60")
print("fill #7a7a7a polygon 20,60 40,20 170,20 150,60")
print("fill #3c3c3c rectangle 15,110 155,170")
print("fill #9fd3ff rectangle 22,114 148,150")
print("fill #ffffff rectangle 40,118 130,146")
print("stroke #303030 line 48,126 120,126 line 48,132 110,132 line 48,138 116,138")
print("stroke #80ff80 stroke-width 3 line 22,142 148,142")
print("stroke none fill #3cff3c circle 140,162 143,162")
PY
)"

# The font editor: a letter's outline with its points marked.
draw M7-FontEdit.gif "$(python3 - <<'PY'
outline = [(40, 170), (78, 30), (92, 30), (130, 170), (110, 170), (100, 132), (70, 132), (60, 170)]
inner = [(75, 114), (95, 114), (85, 72)]
print("stroke #606a80 stroke-width 1")
for x in range(20, 160, 10):
    print("line %d,20 %d,180" % (x, x))
for y in range(20, 190, 10):
    print("line 20,%d 150,%d" % (y, y))
print("fill none stroke #ffffff stroke-width 2")
for poly in (outline, inner):
    print("polygon " + " ".join("%d,%d" % p for p in poly))
print("stroke none fill #ffd54a")
for x, y in outline + inner:
    print("rectangle %d,%d %d,%d" % (x - 2, y - 2, x + 2, y + 2))
PY
)"
