#!/usr/bin/env python3
"""Draws the icons of the self-drawn widgets (dialog buttons, tool bar, status toggles, the pan
pad and the markers) into data/pictures/Resourc1/ as 24-bit BMP files; light grey (192, 192, 192)
is the background that keyed icons replace. Run it again after changing an icon here; the BMP
files are kept in the repository and packed into the button library by the build."""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "pictures", "Resourc1")
GREY = (192, 192, 192)
BLACK, WHITE, RED, GREEN, BLUE = (0, 0, 0), (255, 255, 255), (200, 20, 20), (0, 140, 40), (20, 60, 170)
DARK, YELLOW, BROWN = (64, 64, 64), (250, 210, 40), (150, 90, 40)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.p = [[GREY] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dx in range(width):
                for dy in range(width):
                    self.dot(x + dx, y + dy, c)

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill is not None and x0 < x < x1 and y0 < y < y1:
                    self.dot(x, y, fill)
                elif x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, c)

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if fill is not None and d < r - 0.5:
                    self.dot(x, y, fill)
                elif abs(d - r) < 0.6:
                    self.dot(x, y, c)

    def arrow(self, angle, c, length=6):
        """An arrow from the centre towards angle (degrees, 0 right, 90 up)."""
        a = math.radians(angle)
        cx, cy = 7.5, 7.5
        tx, ty = cx + length * math.cos(a), cy - length * math.sin(a)
        self.line(round(cx - 4 * math.cos(a)), round(cy + 4 * math.sin(a)), round(tx), round(ty), c, 2)
        for side in (-1, 1):
            b = a + math.pi + side * math.radians(35)
            self.line(round(tx), round(ty), round(tx + 5 * math.cos(b)), round(ty - 5 * math.sin(b)), c, 2)


def magnifier(sign=None):
    c = Canvas(16, 16)
    c.circle(6, 6, 4.5, BLACK, WHITE)
    c.line(9, 9, 14, 14, BROWN, 2)
    if sign:
        c.line(4, 6, 8, 6, BLACK)
        if sign == "+":
            c.line(6, 4, 6, 8, BLACK)
    return c


def icons():
    out = {}
    c = Canvas(16, 16)
    c.line(3, 3, 12, 12, RED, 2)
    c.line(12, 3, 3, 12, RED, 2)
    out["Abbruch"] = c
    c = Canvas(16, 16)
    c.line(2, 8, 6, 12, GREEN, 2)
    c.line(6, 12, 13, 3, GREEN, 2)
    out["OK"] = c
    c = Canvas(5, 5)
    for y in range(5):
        c.line(0, y, 4 - y, y, RED)
    out["MarkF2"] = c
    out["MarkSuch"] = magnifier()
    out["GrafikZoomP"] = magnifier("+")
    out["GrafikZoomM"] = magnifier("-")
    c = Canvas(16, 16)
    c.circle(7.5, 7.5, 5, BLUE)
    c.circle(7.5, 7.5, 1.5, RED, RED)
    out["MarkStPkt"] = c
    c = Canvas(16, 16)
    c.rect(2, 3, 13, 12, BLACK, WHITE)
    c.line(5, 6, 5, 10, BLACK)
    c.line(10, 6, 10, 10, BLACK)
    c.dot(7, 7, BLACK)
    c.dot(7, 9, BLACK)
    out["GrafikNorm"] = c
    c = Canvas(16, 16)
    for a in range(40, 330, 6):
        r = math.radians(a)
        c.dot(round(7.5 + 5 * math.cos(r)), round(7.5 - 5 * math.sin(r)), GREEN)
    c.line(12, 2, 12, 6, GREEN, 2)
    c.line(9, 5, 13, 5, GREEN, 2)
    out["GrafikNeu"] = c
    c = Canvas(16, 16)
    c.line(1, 12, 5, 4, BLUE, 2)
    c.line(5, 4, 10, 11, BLUE, 2)
    c.line(10, 11, 14, 3, BLUE, 2)
    out["FRSpur"] = c
    c = Canvas(16, 16)
    c.circle(7.5, 7.5, 7, BLUE, BLUE)
    q = ["01110", "10001", "00001", "00010", "00100", "00000", "00100"]
    for y, row in enumerate(q):
        for x, v in enumerate(row):
            if v == "1":
                c.dot(5 + x, 4 + y, WHITE)
    out["KHilfe1"] = c
    c = Canvas(16, 16)
    for i, x in enumerate((3, 8, 12)):
        c.line(x, 2, x, 13, DARK)
        c.rect(x - 1, 4 + 3 * i, x + 1, 6 + 3 * i, BLACK, WHITE)
    out["Parameter"] = c
    c = Canvas(16, 16)
    c.rect(1, 2, 14, 13, DARK, (170, 210, 240))
    c.line(2, 12, 6, 7, GREEN, 2)
    c.line(6, 7, 9, 11, GREEN, 2)
    c.circle(11, 5, 1.5, YELLOW, YELLOW)
    out["GrafikHintG"] = c
    c = Canvas(16, 16)
    for x in range(2, 14, 2):
        c.dot(x, 3, BLACK)
        c.dot(x, 12, BLACK)
    for y in range(3, 13, 2):
        c.dot(2, y, BLACK)
        c.dot(13, y, BLACK)
    c.line(7, 6, 12, 11, BLUE)
    out["GRAFIKAUSW"] = c
    c = Canvas(16, 16)
    for angle in (0, 90, 180, 270):
        c.arrow(angle, DARK, 7)
    out["HANDVERSCH"] = c
    c = Canvas(16, 16)
    c.rect(4, 4, 11, 11, BLUE)
    for (x0, y0, dx, dy) in ((1, 1, 1, 1), (14, 1, -1, 1), (1, 14, 1, -1), (14, 14, -1, -1)):
        c.line(x0, y0, x0 + 2 * dx, y0 + 2 * dy, BLACK)
        c.line(x0, y0, x0 + 2 * dx, y0, BLACK)
        c.line(x0, y0, x0, y0 + 2 * dy, BLACK)
    out["GRAFIKALLES"] = c
    c = Canvas(16, 16)
    c.rect(1, 4, 9, 14, DARK, WHITE)
    c.arrow(30, GREEN, 7)
    out["EXPORTFR"] = c
    c = Canvas(16, 16)
    c.rect(4, 1, 11, 6, DARK, WHITE)
    c.rect(1, 6, 14, 11, DARK, (160, 160, 160))
    c.rect(4, 10, 11, 14, DARK, WHITE)
    out["Printer16"] = c
    c = Canvas(16, 16)
    c.rect(1, 1, 14, 14, BLACK, BLUE)
    c.rect(4, 1, 11, 6, BLACK, WHITE)
    c.rect(4, 9, 11, 14, BLACK, DARK)
    out["SPEICHE"] = c
    for name, direction in (("UnDo", -1), ("ReDo", 1)):
        c = Canvas(16, 16)
        for a in range(20, 181, 5):
            r = math.radians(a if direction > 0 else 180 - a)
            c.dot(round(7.5 + 5 * math.cos(r)), round(9 - 5 * math.sin(r)), BLUE)
            c.dot(round(7.5 + 5 * math.cos(r)), round(10 - 5 * math.sin(r)), BLUE)
        tip = 12 if direction > 0 else 3
        c.line(tip, 12, tip - 3, 9, BLUE, 2)
        c.line(tip, 12, tip + 3 * direction * 0 + (2 if direction < 0 else -2) * 0, 8, BLUE, 2)
        out[name] = c
    for name, angle in (("MarkAbLi", 225), ("MarkAb", 270), ("MarkAbRe", 315), ("MarkLinks", 180),
                        ("MarkRechts", 0), ("MarkHoch", 90), ("MarkHochR", 45),
                        ("MarkHochL", 135)):
        c = Canvas(16, 16)
        c.arrow(angle, BLACK)
        out[name] = c
    for name, plus in (("StepMinus", False), ("StepPlus", True)):
        c = Canvas(16, 16)
        c.line(3, 7, 12, 7, BLACK, 2)
        if plus:
            c.line(7, 3, 7, 12, BLACK, 2)
        out[name] = c
    # The indicators at the right end of the top menu line (25 x 26): busy or idle, the layer
    # kind, the tool-path and the photo layer switches.
    c = Canvas(25, 26)
    c.line(7, 5, 17, 5, DARK, 2)
    c.line(7, 20, 17, 20, DARK, 2)
    for y in range(7, 20):
        half = abs(y - 13) * 4 // 7
        c.line(12 - half, y, 12 + half, y, YELLOW if y > 13 else RED)
    out["_LDAktion"] = c
    c = Canvas(25, 26)
    c.circle(12, 12.5, 6, DARK, GREEN)
    out["_LDFrei"] = c
    for name, text, on in (("_LDGLayer2D", "2D", True), ("_LDGLayer3D", "3D", True),
                           ("_LDWLayer", "W", True), ("_LDNotWLayer", "W", False),
                           ("_LDPLayer", "P", True), ("_LDNotPLayer", "P", False)):
        c = Canvas(25, 26)
        c.rect(2, 3, 22, 22, DARK, WHITE if on else GREY)
        label(c, text, 12, 13, BLUE if on else DARK)
        if not on:
            c.line(4, 20, 20, 5, RED, 2)
        out[name] = c
    out.update(exchange_icons())
    return out


def exchange_icons():
    """The import and export menus: their two pictures and the icons of their entries."""
    out = {}
    c = Canvas(16, 16)  # all functions: a list
    for y in (3, 7, 11):
        c.rect(2, y, 3, y + 1, BLUE, BLUE)
        c.line(6, y, 13, y, BLACK)
        c.line(6, y + 1, 13, y + 1, BLACK)
    out["ALLEFUNKT"] = c
    c = Canvas(16, 16)  # save as: a disk and a pen
    c.rect(1, 3, 11, 14, BLACK, BLUE)
    c.rect(3, 3, 9, 7, BLACK, WHITE)
    c.line(8, 12, 14, 6, BROWN, 2)
    out["SpeichUnter"] = c
    c = Canvas(16, 16)  # a milling machine: spindle over the workpiece
    c.rect(5, 1, 10, 6, DARK, (160, 160, 160))
    c.line(7, 7, 7, 10, BLACK, 2)
    c.rect(1, 12, 14, 14, DARK, BROWN)
    out["MaschFraes"] = c
    c = Canvas(16, 16)  # a picture going out
    c.rect(1, 4, 9, 14, DARK, WHITE)
    c.circle(4, 8, 1.5, RED, RED)
    c.line(2, 13, 5, 10, GREEN)
    c.line(5, 10, 8, 13, GREEN)
    c.arrow(30, GREEN, 7)
    out["ExpGrafi"] = c
    c = Canvas(16, 16)  # delete: a red cross
    c.line(3, 3, 12, 12, RED, 2)
    c.line(12, 3, 3, 12, RED, 2)
    out["Loeschen"] = c
    c = Canvas(16, 16)  # HP-GL: a plotter pen over the line it draws
    c.line(1, 13, 5, 9, BLUE)
    c.line(5, 9, 8, 12, BLUE)
    c.line(8, 12, 10, 10, BLUE)
    c.line(10, 10, 13, 3, DARK, 2)
    c.line(12, 1, 15, 2, DARK, 2)
    out["FILTERHP"] = c
    c = Canvas(16, 16)  # Illustrator and EPS: a curve with its two handles
    c.line(2, 13, 2, 5, GREEN)
    c.line(13, 13, 13, 5, GREEN)
    for x0, y0 in ((2, 5), (13, 5)):
        c.rect(x0 - 1, y0 - 1, x0 + 1, y0 + 1, GREEN, GREEN)
    prev = None
    for i in range(11):
        t = i / 10
        x = (1 - t) ** 3 * 2 + 3 * t * (1 - t) ** 2 * 2 + 3 * t * t * (1 - t) * 13 + t ** 3 * 13
        y = (1 - t) ** 3 * 13 + 3 * t * (1 - t) ** 2 * 5 + 3 * t * t * (1 - t) * 5 + t ** 3 * 13
        if prev:
            c.line(prev[0], prev[1], round(x), round(y), BLACK)
        prev = (round(x), round(y))
    out["ADOBE"] = c
    c = Canvas(16, 16)  # Windows metafile: a window of four panes
    c.rect(1, 2, 14, 14, DARK, WHITE)
    c.rect(1, 2, 14, 4, BLUE, BLUE)
    c.line(7, 5, 7, 14, DARK)
    c.line(1, 9, 14, 9, DARK)
    out["Windows"] = c
    c = Canvas(16, 16)  # special files (drill lists, plain text formats): a sheet of holes
    c.rect(2, 1, 13, 14, DARK, WHITE)
    for x, y in ((5, 4), (10, 4), (5, 8), (10, 8), (7, 11)):
        c.circle(x, y, 1.2, BLACK, BLACK)
    out["DateiSpezial"] = c
    for name, inward in (("ImportBild", True), ("ExportBild", False)):
        c = Canvas(60, 36)  # a sheet with a drawing, an arrow into it or out of it
        c.rect(22, 3, 46, 32, DARK, WHITE)
        c.circle(34, 14, 6, BLUE)
        c.line(26, 27, 42, 27, BLACK)
        y = 18
        x0, x1 = (2, 19) if inward else (40, 57)
        c.line(x0, y, x1, y, GREEN, 3)
        for d in range(-5, 6):
            c.line(x1 + 1, y + 1, x1 - 5, y + 1 + d, GREEN)
        out[name] = c
    return out


# A 3 x 5 pixel alphabet for the few letters the indicators carry, drawn twice the size.
GLYPHS = {"2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
          "D": ["110", "101", "101", "101", "110"], "W": ["101", "101", "101", "111", "101"],
          "P": ["111", "101", "111", "100", "100"]}


def label(c, text, cx, cy, colour):
    width = len(text) * 8 - 2
    x0, y0 = cx - width // 2, cy - 5
    for i, ch in enumerate(text):
        for y, row in enumerate(GLYPHS[ch]):
            for x, v in enumerate(row):
                if v == "1":
                    for dx in range(2):
                        for dy in range(2):
                            c.dot(x0 + i * 8 + 2 * x + dx, y0 + 2 * y + dy, colour)


def write_bmp(path, canvas):
    w, h = canvas.w, canvas.h
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = canvas.p[y][x]
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, canvas in icons().items():
        write_bmp(os.path.join(ROOT, name + ".bmp"), canvas)


if __name__ == "__main__":
    main()
