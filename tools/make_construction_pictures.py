#!/usr/bin/env python3
"""Draws the dialog pictures of the constructions under data/pictures/Resourc1: the arc of the arc
dialog with its radius R, height H and chord width W (upright and inverted) and the key to the
three values, the curved slot with its centre, radius and angles, and the pictures of the contour
merge chooser (set 1 a square, set 2 a circle, and what each operation keeps of them). Run it again after changing
a picture here; the BMP files are kept in the repository and packed by the build."""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "pictures", "Resourc1")
PAPER = (250, 250, 245)
INK = (20, 20, 20)
MARK = (200, 30, 30)
GUIDE = (120, 120, 160)
FILL = (255, 220, 110)


class Picture:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[PAPER] * width for _ in range(height)]

    def dot(self, x, y, colour):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def line(self, x0, y0, x1, y1, colour=INK, dashed=False):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            if dashed and (i // 4) % 2:
                continue
            t = i / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour)

    def arc(self, cx, cy, r, a0, a1, colour=INK):
        """Angles in degrees, counter-clockwise with y up on the picture."""
        n = int(abs(a1 - a0) * r / 20) + 8
        for i in range(n + 1):
            a = math.radians(a0 + (a1 - a0) * i / n)
            self.dot(cx + r * math.cos(a), cy - r * math.sin(a), colour)

    def arrow_head(self, x, y, dx, dy, colour=MARK):
        l = math.hypot(dx, dy) or 1
        ux, uy = dx / l, dy / l
        for s in (-1, 1):
            self.line(x, y, x - 4 * ux + 2.5 * s * uy, y - 4 * uy - 2.5 * s * ux, colour)

    def measure(self, x0, y0, x1, y1, colour=MARK):
        self.line(x0, y0, x1, y1, colour)
        self.arrow_head(x1, y1, x1 - x0, y1 - y0, colour)
        self.arrow_head(x0, y0, x0 - x1, y0 - y1, colour)

    # Letters of a small pixel font, enough for the names of the values.
    FONT = {
        "R": ["110", "101", "110", "101", "101"],
        "H": ["101", "101", "111", "101", "101"],
        "W": ["10001", "10001", "10101", "10101", "01010"],
        "M": ["10001", "11011", "10101", "10001", "10001"],
        "L": ["100", "100", "100", "100", "111"],
        "U": ["101", "101", "101", "101", "111"],
        "A": ["010", "101", "111", "101", "101"],
        "E": ["111", "100", "110", "100", "111"],
        "B": ["110", "101", "110", "101", "110"],
        "=": ["000", "111", "000", "111", "000"],
        "+": ["000", "010", "111", "010", "000"],
        "1": ["010", "110", "010", "010", "111"],
        "2": ["110", "001", "010", "100", "111"],
    }

    def text(self, x, y, s, colour=INK):
        for ch in s:
            rows = self.FONT.get(ch)
            if rows:
                for j, row in enumerate(rows):
                    for i, bit in enumerate(row):
                        if bit == "1":
                            self.dot(x + i, y + j, colour)
            x += len(rows[0]) + 1 if rows else 4

    def save(self, name):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for x in range(self.w):
                r, g, b = self.px[y][x]
                line += bytes((b, g, r))
            line += b"\0" * (row - len(line))
            data += line
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(ROOT, name + ".bmp"), "wb") as f:
            f.write(header + info + data)


def arc_picture(below):
    """The arc by its chord (below or above it): R towards the centre, H at the chord's middle,
    W along the chord."""
    p = Picture(96, 64)
    r, half = 60.0, 36.0
    h = r - math.sqrt(r * r - half * half)  # 12
    up = -1 if below else 1  # the side of the chord the arc lies on (1: above)
    chord_y = 38 if not below else 26
    cx = 48
    cy = chord_y + up * (r - h)
    a = math.degrees(math.asin(half / r))
    middle = 90 if not below else 270
    p.arc(cx, cy, r, middle - a, middle + a)
    top = chord_y - up * h
    p.line(cx - half, chord_y, cx + half, chord_y, GUIDE, dashed=True)
    p.measure(cx, chord_y, cx, top)
    p.text(cx + 3, min(chord_y, top) + 4, "H")
    wy = chord_y + up * 10
    p.measure(cx - half, wy, cx + half, wy)
    p.text(cx - 2, wy + (3 if not below else -8), "W")
    # A radius: from a point of the arc towards the centre.
    ang = math.radians(middle + a * 0.55)
    px, py = cx + r * math.cos(ang), cy - r * math.sin(ang)
    p.line(px, py, px + (cx - px) * 0.2, py + (cy - py) * 0.2, MARK)
    p.text(px - 8, py + (4 if not below else -9), "R")
    return p


def key_picture():
    """The three linked values: two of them entered give the third."""
    p = Picture(96, 64)
    p.text(10, 10, "R+H=W")
    p.text(10, 28, "R+W=H")
    p.text(10, 46, "H+W=R")
    for y in (12, 30, 48):
        p.line(36, y, 52, y, GUIDE)
        p.arrow_head(52, y, 1, 0, GUIDE)
    p.arc(74, 44, 16, 30, 150)
    p.line(60, 36, 88, 36, GUIDE, dashed=True)
    return p


def curved_slot_picture():
    """The curved slot about its centre: radius R, the middle angle, the angular extent."""
    p = Picture(115, 58)
    cx, cy, r, w = 57, 54, 38.0, 12.0
    extent, middle = 70.0, 90.0
    t = math.degrees(math.asin(w / 2 / r))
    m, d = middle + extent / 2 - t, middle - extent / 2 + t
    # The guides first, the outline over them.
    for a in (middle + extent / 2, middle - extent / 2):
        p.line(cx, cy, cx + (r + 8) * math.cos(math.radians(a)), cy - (r + 8) * math.sin(math.radians(a)),
               GUIDE, dashed=True)
    p.arc(cx, cy, 12, middle - extent / 2, middle + extent / 2, MARK)
    p.text(cx + 12, cy - 17, "U")
    p.line(cx, cy, cx, cy - r, MARK)
    p.text(cx + 2, cy - r / 2 - 2, "R")
    p.arc(cx, cy, r + w / 2, d, m)
    p.arc(cx, cy, r - w / 2, d, m)
    # The round ends: outward past the extent on both sides.
    for a, sweep in ((m, 180), (d, -180)):
        ex, ey = cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))
        p.arc(ex, ey, w / 2, a, a + sweep)
    p.line(cx - 3, cy, cx + 3, cy, INK)
    p.line(cx, cy - 3, cx, cy + 3, INK)
    p.text(cx + 5, cy - 6, "M")
    return p


def merge_picture(keep):
    """The merge chooser's pictures, 80 x 64: set 1 a square, set 2 a circle overlapping it, both
    outlined in dashes; keep(in1, in2) names the area an operation leaves, filled and outlined.
    Without it (None) the picture shows the fused outline of both, the chooser's own picture."""
    p = Picture(80, 64)
    x0, y0, x1, y1 = 8, 14, 42, 48
    cx, cy, r = 50.0, 31.0, 19.0

    def in1(x, y):
        return x0 <= x <= x1 and y0 <= y <= y1

    def in2(x, y):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    area = keep or (lambda a, b: a or b)
    inside = [[area(in1(x, y), in2(x, y)) for x in range(p.w)] for y in range(p.h)]
    if keep:
        for y in range(p.h):
            for x in range(p.w):
                if inside[y][x]:
                    p.px[y][x] = FILL
    p.line(x0, y0, x1, y0, GUIDE, dashed=True)
    p.line(x1, y0, x1, y1, GUIDE, dashed=True)
    p.line(x1, y1, x0, y1, GUIDE, dashed=True)
    p.line(x0, y1, x0, y0, GUIDE, dashed=True)
    n = 120
    for i in range(n):
        if (i // 3) % 2:
            continue
        a = 2 * math.pi * i / n
        p.dot(cx + r * math.cos(a), cy + r * math.sin(a), GUIDE)
    # The kept area's edge: its pixels with a neighbour outside it.
    for y in range(p.h):
        for x in range(p.w):
            if not inside[y][x]:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                u, v = x + dx, y + dy
                if not (0 <= u < p.w and 0 <= v < p.h) or not inside[v][u]:
                    p.px[y][x] = INK
                    break
    p.text(x0 + 3, y0 + 3, "1")
    p.text(int(cx + r * 0.45), int(cy - r * 0.75), "2")
    return p


def punch_picture():
    """Punch-out: set 1, lines here, is cut by set 2; the pieces inside set 2 stay, set 2 goes."""
    p = Picture(80, 64)
    cx, cy, r = 44.0, 32.0, 20.0
    n = 120
    for i in range(n):
        if (i // 3) % 2:
            continue
        a = 2 * math.pi * i / n
        p.dot(cx + r * math.cos(a), cy + r * math.sin(a), GUIDE)
    for y in (20, 28, 36, 44):
        for x in range(6, 75):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                p.dot(x, y, INK)
                p.dot(x, y + 1, INK)
            elif (x // 3) % 2 == 0:
                p.dot(x, y, GUIDE)
    p.text(6, 13, "1")
    p.text(int(cx + r * 0.6), int(cy - r * 0.95), "2")
    return p


def main():
    # An arc of a positive height bulges to the right of its way (below a chord drawn from left to
    # right); the inverted one to the left.
    arc_picture(True).save("RadBildV")
    arc_picture(False).save("RadBildE")
    key_picture().save("RadBildVerz")
    curved_slot_picture().save("LANGLOCHKREISB")
    merge_picture(None).save("Verschmelzen")
    punch_picture().save("VerschmAusstanz")
    merge_picture(lambda a, b: a or b).save("VerschmSumme")
    merge_picture(lambda a, b: a and b).save("VerschmGemeins")
    # The modes of the two differences: set 1 kept inside set 2 and set 2 outside set 1 leaves
    # set 2 without set 1; the second the other way round.
    merge_picture(lambda a, b: b and not a).save("VerschmDiff1")
    merge_picture(lambda a, b: a and not b).save("VerschmDiff2")


if __name__ == "__main__":
    main()
