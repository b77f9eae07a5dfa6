#!/usr/bin/env python3
"""Draws the bitmaps built into the program (the "_" keys, archive Resourc0) that are not flags:
the two wide relief buttons of the tool bar, 36 x 16 pixels on the key grey (192, 192, 192) that
the tool bar replaces by the panel colour."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "pictures", "Resourc0")
GREY, DARK, LIGHT, BLUE = (192, 192, 192), (40, 40, 60), (235, 235, 245), (40, 90, 200)
W, H = 36, 16


def write_bmp(path, pixel):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for x in range(W):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def volume(x, y):
    # A relief as a shaded hill over a base line.
    base = 13
    height = 10 * max(0.0, 1 - ((x - 17.5) / 14) ** 2)
    if y == base or (base - height <= y < base and abs(y - (base - height)) < 1.2):
        return DARK
    if base - height < y < base:
        shade = int(120 + 110 * (x / W))
        return (shade - 60, shade - 40, 255 if shade > 200 else shade + 40)
    return GREY


def grid(x, y):
    # The relief's point grid as a lattice in perspective.
    if y in (2, 6, 10, 14) and 2 <= x <= 33:
        return BLUE
    if (x - 2) % 6 == 0 and 2 <= y <= 14:
        return BLUE
    return GREY


def main():
    os.makedirs(ROOT, exist_ok=True)
    write_bmp(os.path.join(ROOT, "RCGrafVol.bmp"), volume)
    write_bmp(os.path.join(ROOT, "RCGrafGrid.bmp"), grid)


if __name__ == "__main__":
    main()
