#!/usr/bin/env python3
"""Writes the damaged relief and STL files that the readers must refuse with a message rather than
load, into fuzz/regressions/<target>/: packed reliefs that declare more than a relief can hold in a
kilobyte, unpacked reliefs of zeros, of too few rows or of heights that are no numbers, and STL
models of zeros, of too few facets and of corners that are not numbers or infinite.

    python3 fuzz/regressions/make_refused_files.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    os.makedirs(os.path.join(here, target), exist_ok=True)
    with open(os.path.join(here, target, name), "wb") as f:
        f.write(data)


def packed_repeats(rows, columns, repeats):
    # Tagged header, one packed row of 7s, then "the same row again" bytes.
    h = b"\x01" + struct.pack("<H", 2) + b"\x03" + struct.pack("<H", rows)
    h += b"\x04" + struct.pack("<H", columns) + b"\x06" + struct.pack("<h", 7)
    h += b"\x07" + struct.pack("<f", 0.5) + b"\x08" + struct.pack("<f", 0.5)
    h += b"\x09" + struct.pack("<f", 0.01) + b"\x3c"
    row = b"\x00" + struct.pack("<h", 7)
    left = columns - 1
    while left > 0:
        row += bytes([0x80 + min(left, 64) - 1])
        left -= 64
    return h + row + b"\x0b" * repeats


def relief_header(rows, columns, kind=0):
    h = struct.pack("<BBHHhh8f", 2, kind, rows, columns, 0, 100, 0.5, 0.5, 0.01, 0, 0, 0,
                    0, 1 if kind == 10 else 0)
    return h + b"\x00" * (128 - len(h))


def stl(declared, facets):
    data = b"\x00" * 80 + struct.pack("<I", declared)
    for corners in facets:
        data += b"\x00" * 12 + struct.pack("<9f", *corners) + b"\x00\x00"
    return data


nan, inf = float("nan"), float("inf")
for target in ("packed_reliefs", "reliefs"):
    put(target, "declares-65535-squared.hrp", packed_repeats(65535, 65535, 300))
    put(target, "declares-2-gib.hrp", packed_repeats(32767, 32768, 3))
put("reliefs", "zeros.hrl", b"\x00" * 1024)
put("reliefs", "declares-65535-squared-holds-500.hrl", relief_header(65535, 65535) + b"\x00" * 1000)
put("reliefs", "nan-float-heights.hrl",
    relief_header(2, 3, 10) + struct.pack("<6f", *([nan] * 6)))
put("stl", "zeros.stl", b"\x00" * 2000)
put("stl", "declares-100-holds-3.stl", stl(100, [(0, 0, 0, 10, 0, 0, 0, 10, 5)] * 3))
put("stl", "nan-facets.stl", stl(2, [(nan,) * 9] * 2))
put("stl", "infinite-corner.stl",
    stl(2, [(0, 0, 0, 10, 0, 0, 0, 10, 5), (0, 0, 0, inf, 0, 0, 0, 1, -inf)]))
