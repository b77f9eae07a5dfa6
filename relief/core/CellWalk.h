// The walk of a straight line through a grid of square cells (the buckets that index segments):
// the cells it passes through, nearest first, so that a search along a ray looks at the segments
// of those cells only and stops once the cells lie farther than what it has found.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vumo {

// The cells of size cell from (x0, y0), nx by ny, that the line from (px, py) along the unit
// direction (dx, dy) passes through up to the distance sMax, with the distance at which the line
// enters each (0 for the cell it starts in, or where it enters the grid); visit(column, row, s)
// returns false to stop.
template <typename Visit>
void WalkCellsAlongLine(double x0, double y0, double cell, int32_t nx, int32_t ny, double px,
                        double py, double dx, double dy, double sMax, Visit&& visit) {
    if (nx <= 0 || ny <= 0 || !(cell > 0)) return;
    double s0 = 0, s1 = sMax;
    auto slab = [&](double p, double d, double lo, double hi) {
        if (d == 0) return p >= lo && p <= hi;
        double a = (lo - p) / d, b = (hi - p) / d;
        if (a > b) std::swap(a, b);
        s0 = std::max(s0, a), s1 = std::min(s1, b);
        return s0 <= s1;
    };
    // The grid's box a hair wider: a line along its side still meets the segments that lie there.
    const double hair = cell * 1e-9;
    if (!slab(px, dx, x0 - hair, x0 + nx * cell + hair) ||
        !slab(py, dy, y0 - hair, y0 + ny * cell + hair))
        return;
    auto at = [&](double v, double origin, int32_t count) {
        return int32_t(std::clamp(std::floor((v - origin) / cell), 0.0, double(count - 1)));
    };
    int32_t cx = at(px + s0 * dx, x0, nx), cy = at(py + s0 * dy, y0, ny);
    const int32_t stepX = dx > 0 ? 1 : -1, stepY = dy > 0 ? 1 : -1;
    constexpr double kFar = 1e300;
    double nextX = dx == 0 ? kFar : (x0 + (cx + (dx > 0)) * cell - px) / dx;
    double nextY = dy == 0 ? kFar : (y0 + (cy + (dy > 0)) * cell - py) / dy;
    const double deltaX = dx == 0 ? kFar : cell / std::fabs(dx);
    const double deltaY = dy == 0 ? kFar : cell / std::fabs(dy);
    double s = s0;
    while (visit(cx, cy, s)) {
        if (nextX < nextY) {
            s = nextX, cx += stepX, nextX += deltaX;
            if (cx < 0 || cx >= nx) return;
        } else {
            s = nextY, cy += stepY, nextY += deltaY;
            if (cy < 0 || cy >= ny) return;
        }
        if (s > s1) return;
    }
}

} // namespace vumo
