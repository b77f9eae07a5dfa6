#!/usr/bin/env python3
"""Draws the small pictures under data/pictures/: national flags for the language menu and a
question mark for help. Run it again after changing a picture here; the BMP files are kept in
the repository and packed into the archives by the build."""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "pictures")


def write_bmp(path, width, height, pixel):
    """24-bit uncompressed BMP, rows bottom-up and padded to 4 bytes; pixel(x, y) -> (r, g, b)
    with y counted from the top."""
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_gif(path, width, height, pixel, palette):
    """GIF89a with a global palette of up to 256 colours; pixel(x, y) -> palette index. The LZW
    stream restarts its table before it fills, so the codes stay 9 bits wide."""
    clear, end = 256, 257
    codes, bits, nbits = [], 0, 0
    out = bytearray()

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    put(clear)
    count = 0
    for y in range(height):
        for x in range(width):
            put(pixel(x, y))
            count += 1
            if count == 250:
                put(clear)
                count = 0
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    table = bytearray()
    for r, g, b in palette + [(0, 0, 0)] * (256 - len(palette)):
        table += bytes((r, g, b))
    data = bytearray(b"GIF89a") + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + table
    data += b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes((8,))
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        data += bytes((len(chunk),)) + chunk
    data += b"\0;"
    with open(path, "wb") as f:
        f.write(data)


def halftone_portrait(width, height):
    """Photo engraving: a head and shoulders seen as engraved dots that grow where the photo is
    dark, on white; index 0 white, 1 the engraved dark grey."""
    cell = 5

    def darkness(cx, cy):
        # A light face in a dark background, with shoulders below.
        fx, fy = (cx - width / 2) / (width * 0.26), (cy - height * 0.38) / (height * 0.24)
        sx, sy = (cx - width / 2) / (width * 0.48), (cy - height * 1.02) / (height * 0.36)
        if fx * fx + fy * fy < 1:
            return 0.15 + 0.35 * max(0.0, fx)
        if sx * sx + sy * sy < 1:
            return 0.9
        return 0.55 - 0.35 * cy / height

    def pixel(x, y):
        cx, cy = (x // cell) * cell + cell / 2, (y // cell) * cell + cell / 2
        r = darkness(cx, cy) * cell * 0.62
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        return 1 if dx * dx + dy * dy <= r * r else 0

    return pixel


def stripes(colours, horizontal, weights=None):
    weights = weights or [1] * len(colours)
    total = sum(weights)

    def pixel(x, y):
        t = (y if horizontal else x) * total // 16
        acc = 0
        for c, w in zip(colours, weights):
            acc += w
            if t < acc:
                return c
        return colours[-1]

    return pixel


QUESTION = ["01110", "10001", "00001", "00010", "00100", "00100", "00000", "00100"]


def question(size, fg, bg):
    scale = size // 10

    def pixel(x, y):
        gx, gy = (x - (size - 5 * scale) // 2) // scale, (y - (size - 8 * scale) // 2) // scale
        if 0 <= gx < 5 and 0 <= gy < 8 and QUESTION[gy][gx] == "1":
            return fg
        return bg

    return pixel


BLACK, RED, GOLD, WHITE = (0, 0, 0), (221, 0, 0), (255, 206, 0), (255, 255, 255)
BLUE, GREEN, YELLOW = (0, 57, 166), (0, 146, 70), (255, 196, 0)

PICTURES = {
    "Resourc1/NATDEUTSCH.bmp": (16, stripes([BLACK, RED, GOLD], True)),
    "Resourc1/NATITALIEN.bmp": (16, stripes([GREEN, WHITE, RED], False)),
    "Resourc1/NATFRANKR.bmp": (16, stripes([BLUE, WHITE, RED], False)),
    "Resourc1/NATNETHERLAND.bmp": (16, stripes([RED, WHITE, BLUE], True)),
    "Resourc1/HILFE_W.bmp": (16, question(16, WHITE, BLUE)),
    "Resourc0/NATRUSSLAND.bmp": (16, stripes([WHITE, BLUE, RED], True)),
    "Resourc0/NATPOLAND.bmp": (16, stripes([WHITE, RED], True)),
    "Resourc0/NATSPANIEN.bmp": (16, stripes([RED, YELLOW, RED], True, [1, 2, 1])),
    "TLVBiPrg/HILFE.bmp": (32, question(32, BLUE, WHITE)),
}


# The photo wizards' picture beside their steps, 86 x 111.
GIFS = {
    "TLVBiPrg/Zembrolit0.gif": (86, 111, halftone_portrait(86, 111), [WHITE, (40, 40, 48)]),
}


def main():
    for name, (size, pixel) in PICTURES.items():
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_bmp(path, size, size, pixel)
    for name, (width, height, pixel, palette) in GIFS.items():
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_gif(path, width, height, pixel, palette)
    return 0


if __name__ == "__main__":
    sys.exit(main())
