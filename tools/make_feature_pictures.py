#!/usr/bin/env python3
"""Draws the pictures of the milling feature dialog under data/pictures/Resourc1: a section
through the work piece with the hole of a drilling (its diameter D), of a spiral drilling (D and
the depth of one turn P, the tool's way as a helix) and of a countersink (the counterbore depth T,
the countersink's diameter S, its angle A and the drill diameter D). Run it again after changing
a picture here; the BMP files are kept in the repository and packed by the build."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_construction_pictures import GUIDE, INK, MARK, Picture  # noqa: E402

W, H = 200, 198
STOCK = (205, 190, 160)
TOOLPATH = (40, 90, 200)

EXTRA_FONT = {
    "D": ["110", "101", "101", "101", "110"],
    "P": ["110", "101", "110", "100", "100"],
    "S": ["111", "100", "111", "001", "111"],
    "T": ["111", "010", "010", "010", "010"],
}


class FeaturePicture(Picture):
    FONT = dict(Picture.FONT, **EXTRA_FONT)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.dot(x, y, colour)

    def big_text(self, x, y, s, colour=MARK):
        """The pixel font at twice its size."""
        for ch in s:
            rows = self.FONT.get(ch)
            if not rows:
                x += 8
                continue
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == "1":
                        for dx in (0, 1):
                            for dy in (0, 1):
                                self.dot(x + 2 * i + dx, y + 2 * j + dy, colour)
            x += 2 * len(rows[0]) + 2

    def hatch(self, x0, y0, x1, y1):
        """The cut work piece: its colour and diagonal hatching."""
        self.rect(x0, y0, x1, y1, STOCK)
        for k in range(int(x0 - (y1 - y0)), int(x1), 8):
            for t in range(int(y1 - y0)):
                x = k + t
                if x0 <= x < x1:
                    self.dot(x, y1 - 1 - t, (150, 130, 100))


def section(p, top, bottom, profile):
    """The work piece from top to bottom with the hole cut out: profile(y) gives the hole's half
    width at the depth y (0 none)."""
    p.hatch(10, top, W - 10, bottom)
    cx = W / 2
    for y in range(top, bottom):
        half = profile(y)
        if half > 0:
            p.rect(cx - half, y, cx + half, y + 1, (250, 250, 245))
    # The outline of the piece and of the hole.
    p.line(10, top, W - 10, top, INK)
    p.line(10, bottom, W - 10, bottom, INK)
    prev = None
    for y in range(top, bottom + 1):
        half = profile(min(y, bottom - 1))
        if prev is not None and half != prev:
            p.line(cx - prev, y, cx - half, y, INK)
            p.line(cx + prev, y, cx + half, y, INK)
        if half > 0:
            p.dot(cx - half, y, INK)
            p.dot(cx + half, y, INK)
        prev = half


def drilling_picture():
    p = FeaturePicture(W, H)
    top, bottom, r = 70, 170, 30
    section(p, top, bottom, lambda y: r if y < 150 else 0)
    cx = W / 2
    p.line(cx, top - 20, cx, bottom + 10, GUIDE, dashed=True)
    p.measure(cx - r, top - 14, cx + r, top - 14)
    p.big_text(cx - 4, top - 40, "D")
    return p


def spiral_picture():
    p = FeaturePicture(W, H)
    top, bottom, r = 70, 170, 40
    section(p, top, bottom, lambda y: r if y < 150 else 0)
    cx = W / 2
    # The tool centre's helix, seen from the side: a turn every 24 pixels of depth.
    pitch, rt = 24.0, r - 10
    pts = []
    for i in range(0, 361 * 3):
        a = math.radians(i)
        pts.append((cx + rt * math.cos(a), top + 4 + pitch * i / 360.0))
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        p.line(x0, y0, x1, y1, TOOLPATH)
    p.measure(cx - r, top - 14, cx + r, top - 14)
    p.big_text(cx - 4, top - 40, "D")
    p.measure(cx + r + 14, top + 4, cx + r + 14, top + 4 + pitch)
    p.big_text(cx + r + 22, top + 8, "P")
    return p


def countersink_picture():
    p = FeaturePicture(W, H)
    top, bottom = 70, 170
    bore_depth, sink_r, drill_r = 14, 46, 16
    cone = sink_r - drill_r  # a 90 degree cone: as deep as it narrows

    def profile(y):
        d = y - top
        if d < bore_depth:
            return sink_r
        if d < bore_depth + cone:
            return sink_r - (d - bore_depth)
        return drill_r if y < 155 else 0

    section(p, top, bottom, profile)
    cx = W / 2
    p.line(cx, top - 20, cx, bottom + 10, GUIDE, dashed=True)
    p.measure(cx - sink_r, top - 14, cx + sink_r, top - 14)
    p.big_text(cx - 4, top - 40, "S")
    p.measure(cx - sink_r - 12, top, cx - sink_r - 12, top + bore_depth)
    p.big_text(cx - sink_r - 30, top + 2, "T")
    yd = top + bore_depth + cone + 22
    p.measure(cx - drill_r, yd, cx + drill_r, yd)
    p.big_text(cx - 4, yd + 6, "D")
    # The cone's angle between its flanks, drawn where they would meet.
    apex = top + bore_depth + sink_r
    p.arc(cx, apex, 22, 45, 135, MARK)
    p.line(cx - sink_r + cone, top + bore_depth + cone, cx, apex, GUIDE, dashed=True)
    p.line(cx + sink_r - cone, top + bore_depth + cone, cx, apex, GUIDE, dashed=True)
    p.big_text(cx - 2, apex - 38, "A")
    return p


def main():
    drilling_picture().save("BohrungBild")
    spiral_picture().save("SpBohrBild")
    countersink_picture().save("SenkungBild")


if __name__ == "__main__":
    main()
