#!/usr/bin/env python3
"""Draws the small pictures under data/pictures/: national flags for the language menu, a
question mark for help, the help picture of the relief pattern engraving (a picture engraved as
lines whose width follows its darkness), the menu pictures of the raster cut and the dither
engraving and the photo wizards' picture (GIF, written through ImageMagick's convert), and the
relief wizard's steps. Run it
again after changing a picture here; the BMP files are kept in
the repository and packed into the archives by the build."""
import os
import struct
import subprocess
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


def write_indexed_gif(path, width, height, palette, index):
    """GIF87a with a global palette of up to 256 colours; index(x, y) -> palette entry. The LZW
    stream restarts before its codes would grow past 9 bits, which every reader decodes."""
    bits = 8
    clear, end = 1 << bits, (1 << bits) + 1
    codes, run = [clear], 0
    for y in range(height):
        for x in range(width):
            if run == (1 << bits) - 2:
                codes.append(clear)
                run = 0
            codes.append(index(x, y))
            run += 1
    codes.append(end)
    stream, acc, n = bytearray(), 0, 0
    for c in codes:
        acc |= c << n
        n += bits + 1
        while n >= 8:
            stream.append(acc & 255)
            acc >>= 8
            n -= 8
    if n:
        stream.append(acc & 255)
    table = bytearray()
    for k in range(256):
        table += bytes(palette[k] if k < len(palette) else (0, 0, 0))
    out = bytearray(b"GIF87a") + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + table
    out += b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes((bits,))
    for i in range(0, len(stream), 255):
        chunk = stream[i:i + 255]
        out += bytes((len(chunk),)) + chunk
    out += b"\0;"
    with open(path, "wb") as f:
        f.write(out)


def engraved_lines(width, height, spacing):
    """A round head lit from the left, engraved as horizontal grooves: each groove is as wide as
    the picture is dark there (index 0 black groove, 1 white)."""
    cx, cy, r = width * 0.5, height * 0.42, width * 0.36

    def darkness(x, y):
        dx, dy = (x - cx) / r, (y - cy) / r
        if dx * dx + dy * dy < 1:  # the head: light from the left, dark on the right
            return 0.15 + 0.35 * (1 + dx) * (1 - 0.2 * dy)
        sx, sy = (x - cx) / (r * 1.5), (y - height) / (height - cy - r * 0.8)
        if sx * sx + sy * sy < 1:  # the shoulders
            return 0.45 + 0.3 * sx
        return 0.04

    def index(x, y):
        centre = (y // spacing) * spacing + spacing / 2
        half = darkness(x, centre) * spacing / 2
        return 0 if abs(y + 0.5 - centre) <= half else 1

    return index


GIF_PICTURES = {
    "TLVBiPrg/LineCut_Dong.gif": (86, 113, [(20, 20, 20), (255, 255, 255)],
                                  engraved_lines(86, 113, 6)),
}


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


def relief_wizard_steps(width, height):
    """The relief wizard's steps from top to bottom: a photo (a lit disc with a star), an arrow,
    the relief made of it (a shaded wooden dome on its block), an arrow, and a ball cutter
    milling the dome's profile along its dashed path."""
    panel, frame, wood, dark = (236, 236, 236), (60, 60, 60), (205, 150, 90), (120, 80, 40)
    cx = width // 2

    def star(x, y, ox, oy, r):
        import math
        a = math.atan2(y - oy, x - ox) + math.pi / 2
        d = math.hypot(x - ox, y - oy)
        k = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
        return d <= r * (0.45 + 0.55 * abs(1 - 2 * k))

    def arrow(x, y, top):
        if top <= y < top + 4 and abs(x - cx) <= 1:
            return True
        return top + 4 <= y < top + 8 and abs(x - cx) <= top + 7 - y

    def dome(x):  # the dome's top above its block, 0 outside
        import math
        t = (x - cx) / 30.0
        return 20 * math.cos(t * math.pi / 2) if abs(t) < 1 else 0

    def pixel(x, y):
        import math
        # The photo.
        if 16 <= x <= 70 and 3 <= y <= 36:
            if x in (16, 70) or y in (3, 36):
                return frame
            d = math.hypot(x - cx, y - 20)
            if star(x, y, cx, 20, 9):
                return (70, 70, 70)
            if d <= 14:
                g = int(235 - 5 * d)
                return (g, g, g)
            return (150, 170, 190)
        if arrow(x, y, 39):
            return frame
        # The relief: the dome on its block, lit from the left.
        if 50 <= y <= 76 and 10 <= x <= 76:
            base = 76 - 6
            top = base - dome(x)
            if y >= base:
                return dark if y == 76 or x in (10, 76) else wood
            if y >= top:
                slope = -math.sin((x - cx) / 30.0 * math.pi / 2)
                f = 1.0 + 0.35 * slope
                return tuple(min(255, int(c * f)) for c in wood)
            return panel
        if arrow(x, y, 79):
            return frame
        # The milling: a ball cutter over the dome's profile, its path dashed above the wood.
        if 88 <= y <= 108 and 10 <= x <= 76:
            profile = 104 - dome(x) * 0.45
            if y >= profile:
                return wood if y < 108 and x not in (10, 76) else dark
            if abs(y - (profile - 2)) < 0.8 and (x // 3) % 2 == 0:
                return (0, 90, 200)
            tx, tip = 56, 104 - dome(56) * 0.45 - 2
            if abs(x - tx) <= 3 and 86 <= y <= tip - 3:
                return (150, 150, 160)
            if math.hypot(x - tx, y - (tip - 3)) <= 3.5:
                return (110, 110, 120)
            return panel
        return panel

    return pixel


BMPS = {
    "TLVBiPrg/_oZelmSTL.BMP": (86, 111, relief_wizard_steps),
}


def write_gif(path, width, height, pixel):
    """A GIF of pixel(x, y) -> (r, g, b), through a PPM and ImageMagick's convert."""
    ppm = path + ".ppm"
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height))
        f.write(bytes(v for y in range(height) for x in range(width) for v in pixel(x, y)))
    subprocess.check_call(["convert", ppm, path])
    os.remove(ppm)


def raster_cut(width, height):
    """The raster cut: a grey picture above, below it the section of the work with V cuts whose
    depth follows the grey of their cell."""
    cells, top = 7, 44

    def grey(x):  # the picture: dark on the left, light on the right
        return int(40 + 200 * x / (width - 1))

    def pixel(x, y):
        if y < 34:  # the picture, cut into cells
            if x % (width // cells) == 0 or y == 33:
                return (90, 90, 90)
            return (grey(x),) * 3
        if y < top:
            return (235, 235, 240)
        cell = width / cells
        j = int(x // cell)
        centre = (j + 0.5) * cell
        depth = (1 - grey(centre) / 255) * 60
        if y - top < depth - 12 * abs(x - centre):  # the V groove of the cell
            return (250, 250, 250)
        if y < top + 1:
            return (120, 90, 60)
        return (196, 164, 120) if (x + y) % 7 else (180, 148, 104)  # the work

    return pixel


def dither_cells(width, height):
    """The dither engraving: cells of 3 x 3 dot places, as many dots as the cell is dark."""
    order = [(1, 1), (2, 2), (0, 0), (0, 2), (2, 0), (1, 2), (1, 0), (0, 1), (2, 1)]
    cell = 14

    def pixel(x, y):
        cx, cy = x // cell, y // cell
        darkness = 1 - (cx * cell + cell / 2) / width  # dark on the left
        darkness = darkness * 0.7 + 0.3 * (cy * cell + cell / 2) / height
        dots = round(darkness * 9)
        lx, ly = x % cell, y % cell
        for i in range(dots):
            px, py = order[i]
            if (lx - (2.5 + px * 4.5)) ** 2 + (ly - (2.5 + py * 4.5)) ** 2 <= 2.2:
                return (20, 20, 60)
        if lx == 0 or ly == 0:
            return (200, 200, 215)
        return (250, 250, 250)

    return pixel


def halftone_portrait(width, height):
    """Photo engraving: a head and shoulders seen as engraved dots that grow where the photo is
    dark, on white."""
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
        return (40, 40, 48) if dx * dx + dy * dy <= r * r else (255, 255, 255)

    return pixel


GIFS = {
    "TLVBiPrg/Zembrolit1.gif": (86, 113, raster_cut),
    "TLVBiPrg/DitherGrob0.gif": (86, 121, dither_cells),
    # The photo wizards' picture beside their steps.
    "TLVBiPrg/Zembrolit0.gif": (86, 111, halftone_portrait),
}


def main():
    for name, (size, pixel) in PICTURES.items():
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_bmp(path, size, size, pixel)
    for name, (width, height, picture) in BMPS.items():
        write_bmp(os.path.join(ROOT, name), width, height, picture(width, height))
    for name, (width, height, picture) in GIFS.items():
        write_gif(os.path.join(ROOT, name), width, height, picture(width, height))
    for name, (width, height, palette, index) in GIF_PICTURES.items():
        write_indexed_gif(os.path.join(ROOT, name), width, height, palette, index)
    return 0


if __name__ == "__main__":
    sys.exit(main())
