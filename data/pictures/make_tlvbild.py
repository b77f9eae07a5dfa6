#!/usr/bin/env python3
"""Draws the pictures of the archive TLVBild.DAT into TLVBild/: "ColorLayout.gif", the twelve
screen colour schemes as small samples of the program's screen (four columns of 137 pixels,
three rows of 111 pixels, 550 x 332 in all). Needs ImageMagick's convert to write GIF."""
import os, subprocess, re

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "..", "..", "frame", "ScreenColours.cpp")

rows = []
for line in open(SRC):
    m = re.match(r"\s*\{(0x[0-9A-F]{6}(?:, 0x[0-9A-F]{6}){13})\},", line)
    if m:
        rows.append([int(v, 16) for v in m.group(1).split(", ")])
schemes = rows[1:13]  # 1..12

W, H = 550, 332
img = [[(255, 255, 255)] * W for _ in range(H)]

def rgb(c):  # red in the lowest byte
    return (c & 255, (c >> 8) & 255, (c >> 16) & 255)

def fill(x1, y1, x2, y2, colour):
    for y in range(max(0, y1), min(H, y2)):
        for x in range(max(0, x1), min(W, x2)):
            img[y][x] = colour

for i, c in enumerate(schemes):
    col, row = i % 4, i // 4
    x0, y0 = col * 137 + 2, row * 111 + 2
    fill(x0, y0, x0 + 133, y0 + 107, rgb(c[3]))          # back
    fill(x0, y0, x0 + 133, y0 + 12, rgb(c[7]))           # title bar
    fill(x0, y0 + 12, x0 + 133, y0 + 26, rgb(c[0]))      # menu bar
    fill(x0 + 100, y0 + 26, x0 + 133, y0 + 107, rgb(c[1]))  # side panel
    fill(x0 + 4, y0 + 30, x0 + 96, y0 + 100, rgb(c[2]))  # view
    fill(x0 + 4, y0 + 30, x0 + 96, y0 + 34, rgb(c[4]))   # ruler
    for k in range(5):                                    # lines in the view
        fill(x0 + 10 + 15 * k, y0 + 45 + 8 * k, x0 + 40 + 15 * k, y0 + 47 + 8 * k, rgb(c[12]))
    fill(x0 + 104, y0 + 32, x0 + 129, y0 + 40, rgb(c[8]))  # field
    fill(x0 + 104, y0 + 44, x0 + 129, y0 + 52, rgb(c[10]))

ppm = os.path.join(HERE, "ColorLayout.ppm")
with open(ppm, "wb") as f:
    f.write(b"P6 %d %d 255\n" % (W, H))
    f.write(bytes(v for row in img for px in row for v in px))
subprocess.check_call(["convert", ppm, os.path.join(HERE, "TLVBild", "ColorLayout.gif")])
os.remove(ppm)
