#!/usr/bin/env python3
"""The files of the real-window relief job, checked against outside tools' readings of them.

  check_relief_job.py picture RELIEF PICTURE   the relief made of the picture: its size, pitch
                                               and Z step, every height on the picture's grey
  check_relief_job.py ellipse BEFORE AFTER "X Y RX RY H"
                                               the dome added between the two reliefs: the
                                               points it raised span the base of the cap of
                                               height H of the ellipsoid of centre X, Y and
                                               radii RX, RY (mm)
  check_relief_job.py tiff RELIEF TIFF         the 16-bit TIFF as ImageMagick reads it: every
                                               sample scaled from the relief's height
  check_relief_job.py stl RELIEF STL           the binary STL: every corner a grid point of the
                                               relief at its height, the facets covering the
                                               relief's rectangle once
  check_relief_job.py moves RELIEF CANON [TOOL ...]
                                               LinuxCNC's canonical moves of the NC program:
                                               every move over the relief's rectangle, no cut
                                               deeper than the relief; with the tools, each
                                               "NUMBER TIP BALL CLEARANCE ALLOWANCE" (mm: flat
                                               tip radius, ball radius, the height its rapid
                                               moves keep above the relief, the height its cuts
                                               keep above it), every move sampled every 0.05 mm
                                               with the cutter's shape over the relief's grid
                                               points: no cut into the relief (raised by the
                                               allowance) beyond 0.01 mm, every rapid move above
                                               the highest point under the cutter by the
                                               clearance

Each prints what it found and ends with exit code 1 at the first fault.
"""
import math
import struct
import subprocess
import sys


def die(message):
    print(message)
    sys.exit(1)


class Relief:
    """An int16 relief file: the 128-byte header, then the rows, top row first."""

    def __init__(self, path):
        data = open(path, "rb").read()
        if len(data) < 128:
            die(f"{path}: no relief header")
        (self.format, self.kind, self.rows, self.columns, self.min_height, self.max_height,
         self.pitch_x, self.pitch_y, self.z_step, self.origin_x, self.origin_y, self.z_offset,
         _, _) = struct.unpack("<BBHHhh8f", data[:42])
        count = self.rows * self.columns
        if len(data) < 128 + 2 * count:
            die(f"{path}: {len(data) - 128} bytes of heights for {self.rows} x {self.columns}")
        self.heights = struct.unpack(f"<{count}h", data[128:128 + 2 * count])

    def at(self, column, row):
        return self.heights[row * self.columns + column]

    def width(self):
        return (self.columns - 1) * self.pitch_x

    def height(self):
        return (self.rows - 1) * self.pitch_y

    def depth(self):
        return (self.max_height - self.min_height) * self.z_step

    # The height in mm at the grid point nearest to (x, y), the first row at the top.
    def mm_at(self, x, y):
        column = min(max(round((x - self.origin_x) / self.pitch_x), 0), self.columns - 1)
        row = self.rows - 1 - min(max(round((y - self.origin_y) / self.pitch_y), 0), self.rows - 1)
        return self.at(column, row) * self.z_step + self.z_offset


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def grey_pixels(path, width, height, depth):
    """Every pixel's grey as ImageMagick reads the picture, row by row from the top."""
    raw = subprocess.run(["convert", path, "-endian", "MSB", "-depth", str(depth), "gray:-"],
                         capture_output=True, check=True).stdout
    count = width * height
    if len(raw) != count * depth // 8:
        die(f"{path}: ImageMagick read {len(raw)} bytes, not {width} x {height} pixels")
    return struct.unpack(f">{count}{'B' if depth == 8 else 'H'}", raw)


def check_picture(relief_path, picture_path):
    relief = Relief(relief_path)
    size = subprocess.run(["identify", "-format", "%w %h %x %y %U", picture_path],
                          capture_output=True, text=True, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    if (relief.columns, relief.rows) != (width, height):
        die(f"the relief has {relief.columns} x {relief.rows} points, the picture {width} x {height}")
    # The picture says 20 pixels a centimetre: 1000 / (pixels a metre) mm between points.
    per_metre = float(size[2]) * (100 if size[4] == "PixelsPerCentimeter" else 1)
    pitch = 1000 / per_metre
    if abs(relief.pitch_x - pitch) > 1e-4 or abs(relief.pitch_y - pitch) > 1e-4:
        die(f"the relief's pitch is {relief.pitch_x} x {relief.pitch_y} mm, the picture's {pitch}")
    # A palette picture's greys (0 .. 255) are the heights in steps of 0.02 mm, full white 5.1 mm.
    # The grey of a palette entry is its colour weighted 0.30 red, 0.59 green, 0.11 blue, the
    # weights single floats whose sum lies just below 1, truncated: a grey g above 0 gives g - 1.
    if abs(relief.z_step - 0.02) > 1e-6:
        die(f"the relief's Z step is {relief.z_step} mm, not 0.02")
    weight = f32(0.30) + f32(0.59) + f32(0.11)
    greys = grey_pixels(picture_path, width, height, 8)
    wrong = [(i % width, i // width, h, g) for i, (h, g) in enumerate(zip(relief.heights, greys))
             if h != math.floor(g * weight)]
    if wrong:
        x, y, h, g = wrong[0]
        die(f"{len(wrong)} heights are not their pixel's grey; the first at pixel {x}, {y}: "
            f"{h} for grey {g}")
    print(f"picture: {width} x {height} heights on the picture's greys, pitch {pitch:g} mm, "
          f"{relief.depth():.2f} mm deep")


def check_ellipse(before_path, after_path, expected):
    before, after = Relief(before_path), Relief(after_path)
    if (before.columns, before.rows) != (after.columns, after.rows):
        die("the ellipse changed the relief's grid")
    x, y, a, b, h = (float(v) for v in expected.split())
    # The cap of height h of the ellipsoid of half-axes a (X) and b (Y and Z) stands on the
    # ellipse of half-axes m / (b / a) and m, m = sqrt(b^2 - (b - h)^2).
    m = math.sqrt(b * b - (b - h) ** 2)
    rx, ry = m * a / b, m
    raised = [(after.origin_x + (i % after.columns) * after.pitch_x,
               after.origin_y + (after.rows - 1 - i // after.columns) * after.pitch_y)
              for i, (h0, h1) in enumerate(zip(before.heights, after.heights))
              if h1 * after.z_step + after.z_offset > h0 * before.z_step + before.z_offset + 1e-6]
    if not raised:
        die("the ellipse raised no point of the relief")
    lowest = [min(p[k] for p in raised) for k in (0, 1)]
    highest = [max(p[k] for p in raised) for k in (0, 1)]
    centre = [(a + b) / 2 for a, b in zip(lowest, highest)]
    radii = [(b - a) / 2 for a, b in zip(lowest, highest)]
    # The dome ends at height 0 on its base: the raised points reach to within two pitches of it.
    slack = 2 * max(after.pitch_x, after.pitch_y)
    if math.dist(centre, (x, y)) > after.pitch_x or \
            not all(r - slack <= got <= r for got, r in zip(radii, (rx, ry))):
        die(f"the ellipse raised {len(raised)} points around {centre[0]:.2f}, {centre[1]:.2f} "
            f"with radii {radii[0]:.2f}, {radii[1]:.2f}, not around {x:g}, {y:g} with {rx:.2f}, {ry:.2f}")
    print(f"ellipse: {len(raised)} points raised around {centre[0]:.2f}, {centre[1]:.2f}, "
          f"{radii[0]:.2f} x {radii[1]:.2f} mm from the centre (the cap's base {rx:.2f} x {ry:.2f})")


def check_tiff(relief_path, tiff_path):
    relief = Relief(relief_path)
    samples = grey_pixels(tiff_path, relief.columns, relief.rows, 16)
    span = relief.max_height - relief.min_height
    if span <= 0:
        die("the relief is flat")
    scale = 65535 / span
    wrong = [(i, h, s) for i, (h, s) in enumerate(zip(relief.heights, samples))
             if round((h - relief.min_height) * scale) != s]
    if wrong:
        i, h, s = wrong[0]
        die(f"{len(wrong)} TIFF samples are not their height's; the first at point {i}: {s} "
            f"for height {h}")
    print(f"tiff: {relief.columns} x {relief.rows} samples scaled from the heights")


def check_stl(relief_path, stl_path):
    relief = Relief(relief_path)
    data = open(stl_path, "rb").read()
    if len(data) < 84:
        die("the STL file has no header")
    (count,) = struct.unpack("<I", data[80:84])
    if len(data) != 84 + 50 * count:
        die(f"the STL file says {count} facets in {len(data)} bytes")
    area = 0.0
    for i in range(count):
        values = struct.unpack("<12f", data[84 + 50 * i:84 + 50 * i + 48])
        corners = [values[3:6], values[6:9], values[9:12]]
        for x, y, z in corners:
            column = (x - relief.origin_x) / relief.pitch_x
            row = (y - relief.origin_y) / relief.pitch_y
            if abs(column - round(column)) > 1e-3 or abs(row - round(row)) > 1e-3 or \
                    not 0 <= round(column) < relief.columns or not 0 <= round(row) < relief.rows:
                die(f"facet {i} has a corner off the relief's grid: {x}, {y}")
            if abs(z - relief.mm_at(x, y)) > 1e-3:
                die(f"facet {i} has a corner at Z {z} where the relief is {relief.mm_at(x, y)}")
        (ax, ay, _), (bx, by, _), (cx, cy, _) = corners
        area += abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2
    expected = relief.width() * relief.height()
    if abs(area - expected) > 1e-3 * expected:
        die(f"the facets cover {area:.3f} mm2 of the relief's {expected:.3f} mm2")
    print(f"stl: {count} facets, every corner on the relief, covering its {expected:.2f} mm2")


class Cutter:
    """A tool of the program: flat out to the tip radius, then the ball's quarter circle."""

    def __init__(self, text):
        number, tip, ball, clearance, allowance = text.split()
        self.number = int(number)
        self.tip, self.ball = float(tip), float(ball)
        self.radius = self.tip + self.ball
        self.clearance, self.allowance = float(clearance), float(allowance)

    def rise(self, d):
        if d <= self.tip:
            return 0.0
        r = d - self.tip
        return self.ball - math.sqrt(max(0.0, self.ball * self.ball - r * r))


class ReliefGrid:
    """The relief's grid points in the NC program's frame (its highest point at Z 0)."""

    def __init__(self, relief):
        self.r = relief
        top = relief.max_height
        self.z = [(h - top) * relief.z_step for h in relief.heights]

    def points_near(self, x, y, radius):
        """(distance, Z) of every grid point within radius of (x, y)."""
        r = self.r
        gc, gb = (x - r.origin_x) / r.pitch_x, (y - r.origin_y) / r.pitch_y
        c0 = max(0, math.floor(gc - radius / r.pitch_x))
        c1 = min(r.columns - 1, math.ceil(gc + radius / r.pitch_x))
        b0 = max(0, math.floor(gb - radius / r.pitch_y))
        b1 = min(r.rows - 1, math.ceil(gb + radius / r.pitch_y))
        for b in range(b0, b1 + 1):
            dy = (b - gb) * r.pitch_y
            base = (r.rows - 1 - b) * r.columns
            for c in range(c0, c1 + 1):
                d = math.hypot((c - gc) * r.pitch_x, dy)
                if d <= radius:
                    yield d, self.z[base + c]


def check_tool_moves(relief, moves, cutters):
    """moves: (tool number, rapid, start, end). Every 0.05 mm of each move the cutter's surface
    over the grid points under it: cuts stay above the relief raised by the tool's allowance,
    rapid moves above its highest point by the tool's clearance."""
    grid = ReliefGrid(relief)
    step, tolerance = 0.05, 0.01
    deepest = {n: -1e9 for n in cutters}
    lowest_rapid = {n: 1e9 for n in cutters}
    for number, rapid, start, end in moves:
        cutter = cutters.get(number)
        if cutter is None:
            die(f"a move of tool {number}, which the check was not given")
        length = math.hypot(end[0] - start[0], end[1] - start[1])
        if rapid and length == 0 and end[2] >= start[2]:
            continue  # straight up from where the cut ended
        n = max(1, math.ceil(length / step))
        for k in range(n + 1):
            t = k / n
            x = start[0] + (end[0] - start[0]) * t
            y = start[1] + (end[1] - start[1]) * t
            z = start[2] + (end[2] - start[2]) * t
            for d, h in grid.points_near(x, y, cutter.radius):
                if rapid:
                    lowest_rapid[number] = min(lowest_rapid[number], z - h)
                else:
                    into = h + cutter.allowance - (z + cutter.rise(d))
                    if into > deepest[number]:
                        deepest[number] = into
                        if into > tolerance:
                            die(f"tool {number} cuts {into:.3f} mm into the relief (allowance "
                                f"{cutter.allowance:g}) at {x:.3f}, {y:.3f}, Z {z:.3f}")
    for number, cutter in cutters.items():
        if lowest_rapid[number] < 1e9 and lowest_rapid[number] < cutter.clearance - 0.001:
            die(f"a rapid move of tool {number} passes {lowest_rapid[number]:.3f} mm over the "
                f"relief, not {cutter.clearance:g}")
    return ", ".join(f"T{n} at most {max(deepest[n], 0):.3f} mm in, rapids "
                     f"{lowest_rapid[n]:.3f} mm over" for n in sorted(cutters))


def check_moves(relief_path, canon_path, *tools):
    """Canonical moves of rs274: STRAIGHT_TRAVERSE and STRAIGHT_FEED (x, y, z, ...) and ARC_FEED
    (first end, second end, first centre, second centre, turn, z, ...) in the XY plane. The NC
    program puts the relief's highest point at Z 0, so the relief's floor is at -depth."""
    relief = Relief(relief_path)
    floor = -relief.depth()
    x0, y0 = relief.origin_x, relief.origin_y
    x1, y1 = x0 + relief.width(), y0 + relief.height()
    tolerance = 0.01
    position = (0.0, 0.0, 0.0)
    moves = cuts = 0
    low = 0.0
    tool = None
    replay = []

    def check(point, line):
        x, y, z = point
        if not (x0 - tolerance <= x <= x1 + tolerance and y0 - tolerance <= y <= y1 + tolerance):
            die(f"a move leaves the relief's rectangle at {x:.3f}, {y:.3f}: {line.strip()}")
        if z < floor - tolerance:
            die(f"a move cuts below the relief's floor ({floor:.3f}) at Z {z:.3f}: {line.strip()}")

    for line in open(canon_path):
        if "SELECT_TOOL(" in line:
            tool = int(line[line.index("SELECT_TOOL(") + 12:line.index(")", line.index("SELECT_TOOL("))])
        for kind in ("STRAIGHT_TRAVERSE(", "STRAIGHT_FEED(", "ARC_FEED("):
            at = line.find(kind)
            if at < 0:
                continue
            values = [float(v) for v in line[at + len(kind):line.index(")", at)].split(",")]
            moves += 1
            if kind == "ARC_FEED(":
                end = (values[0], values[1], values[5])
                cx, cy, turn = values[2], values[3], int(values[4])
                # Points along the arc from the position to its end, turning left when turn > 0.
                start = math.atan2(position[1] - cy, position[0] - cx)
                stop = math.atan2(end[1] - cy, end[0] - cx)
                radius = math.hypot(position[0] - cx, position[1] - cy)
                sweep = stop - start
                if turn > 0 and sweep <= 0:
                    sweep += 2 * math.pi
                if turn < 0 and sweep >= 0:
                    sweep -= 2 * math.pi
                previous = position
                for k in range(33):
                    a = start + sweep * k / 32
                    z = position[2] + (end[2] - position[2]) * k / 32
                    point = (cx + radius * math.cos(a), cy + radius * math.sin(a), z)
                    check(point, line)
                    replay.append((tool, False, previous, point))
                    previous = point
            else:
                end = tuple(values[:3])
                check(end, line)
                replay.append((tool, kind == "STRAIGHT_TRAVERSE(", position, end))
            if kind != "STRAIGHT_TRAVERSE(":
                cuts += 1
                low = min(low, end[2])
            position = end
    if cuts == 0:
        die("the NC program cuts nothing")
    shapes = ""
    if tools:
        cutters = {c.number: c for c in (Cutter(t) for t in tools)}
        shapes = "; " + check_tool_moves(relief, replay, cutters)
    print(f"moves: {moves} moves ({cuts} cutting) over the relief's {relief.width():g} x "
          f"{relief.height():g} mm, the deepest at Z {low:.3f} (the relief {relief.depth():.3f} "
          f"deep){shapes}")


def main():
    checks = {"picture": check_picture, "ellipse": check_ellipse, "tiff": check_tiff,
              "stl": check_stl, "moves": check_moves}
    if len(sys.argv) < 4 or sys.argv[1] not in checks:
        die(__doc__)
    checks[sys.argv[1]](*sys.argv[2:])


if __name__ == "__main__":
    main()
