/*
 * Builds each pattern as one move followed by lines and returns the list by value, so no layer is
 * touched here. Functions that take a step first refuse an empty box, a step not above 0 or far
 * too many turns, because the helpers loop until the box is used up. Rectangular and arc-corner
 * spirals are always made inward, and for 'R' and 'T' the finished list is reversed. The
 * curved-corner spiral makes both directions itself and feeds its corners through a CornerWindow,
 * which holds the last one back until Finish.
 */
#include "cam/pocket/ClearingPatterns.h"

#include "kernel/paths/PathDirection.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace vumo {

namespace {

// More rings than this in one spiral is a step far too small for the area: refused.
constexpr double kMostRings = 100000;

// Collects one path: the first point is a move, every further one a line.
struct PathWriter {
    std::vector<TVectorRecord> out;
    void Point(double x, double y) {
        out.push_back(TVectorRecord{static_cast<uint8_t>(out.empty() ? OpMove : OpLine),
                                    static_cast<float>(x), static_cast<float>(y), 0.0f});
    }
};

// A rectangular spiral from the box's lower left corner, first along x (counter-clockwise) or,
// with the axes swapped, first along y (clockwise).
void RectSpiral(PathWriter& w, TPatternBox b, float s, bool clockwise) {
    const float h = s / 2;
    double u0 = b.X0, v0 = b.Y0, u1 = b.X1, v1 = b.Y1;
    if (clockwise) std::swap(u0, v0), std::swap(u1, v1);
    auto point = [&](double u, double v) { clockwise ? w.Point(v, u) : w.Point(u, v); };
    point(u0, v0);
    while (u1 - u0 >= h) {
        point(u1, v0);
        if (v1 - v0 < h) break;
        point(u1, v1);
        point(u0, v1);
        // The lower edge moves up before the way back down, so that side stops one step short of
        // the ring's start and leads into the next ring. A 10 by 10 box at the origin with step 2
        // gives (0,0), (10,0), (10,10), (0,10), (0,2), then (8,2).
        v0 += s;
        if (v1 - v0 < h) break;
        point(u0, v0);
        u0 += s, u1 -= s, v1 -= s;
    }
    // What is left is narrower than half a step one way; it gets two more points unless a side has
    // shrunk to nothing.
    if (u0 < u1 && v0 < v1) point(u1, v0), point(u1, v1);
}

void HorizontalLines(PathWriter& w, const TPatternBox& b, float s, char frame) {
    const double a = frame == 'J' ? b.Y0 + s : b.Y0, end = frame == 'J' ? b.Y1 - 0.0005 : b.Y1;
    bool forward = true;
    for (double y = a;; y += s) {
        y = std::min(y, end);
        if (forward)
            w.Point(b.X0, y), w.Point(b.X1, y);
        else
            w.Point(b.X1, y), w.Point(b.X0, y);
        forward = !forward;
        // Goes on while at least half a step is left, and the clamp above then puts the last line
        // on the end. Without a frame, height 10 and step 4 give lines at 0, 4, 8 and 10, while
        // step 3 stops at 9.
        if (!(y + s <= end + s / 2)) break;
    }
}

void VerticalLines(PathWriter& w, const TPatternBox& b, float s, char frame) {
    const double a = frame == 'J' ? b.X0 + s : b.X0, end = frame == 'J' ? b.X1 - 0.1 : b.X1;
    bool upward = true;
    for (double x = a;; x += s) {
        if (upward)
            w.Point(x, b.Y0), w.Point(x, b.Y1);
        else
            w.Point(x, b.Y1), w.Point(x, b.Y0);
        upward = !upward;
        // Unlike HorizontalLines there is no clamp, so lines lie only at whole steps: width 10 and
        // step 4 without a frame give 0, 4 and 8.
        if (!(x + s <= end)) break;
    }
}

// The frame after the lines: from the corner where the last line ended round the box.
void LinesFrame(PathWriter& w, const TPatternBox& b, char direction) {
    // Finds the side on which the zig-zag stopped, so that the link to the frame does not cut
    // across the area. The exact comparison works because the line ends were copied from the same
    // box values. Without lines the frame's first point becomes the move.
    const bool endedHigh =
        !w.out.empty() && (direction == 'H' ? w.out.back().X == b.X1 : w.out.back().Y == b.Y1);
    if (direction == 'H' && !endedHigh) {
        w.Point(b.X0, b.Y1), w.Point(b.X0, b.Y0), w.Point(b.X1, b.Y0), w.Point(b.X1, b.Y1);
        w.Point(b.X0, b.Y1);
    } else if (direction == 'V' && !endedHigh) {
        w.Point(b.X1, b.Y0), w.Point(b.X1, b.Y1), w.Point(b.X0, b.Y1), w.Point(b.X0, b.Y0);
        w.Point(b.X1, b.Y0);
    } else {
        w.Point(b.X1, b.Y1), w.Point(b.X0, b.Y1), w.Point(b.X0, b.Y0), w.Point(b.X1, b.Y0);
        w.Point(b.X1, b.Y1);
    }
}

// ---- Arc corners ------------------------------------------------------------------------------

struct ArcSpiral {
    PathWriter& w;
    // Shared by the corners of a ring; the two spirals only ever lower it as the rings get
    // smaller.
    double r;
    const TPatternBox box;
    // The corner arc from P at the angle alpha over the sweep (degrees); only points in the box
    // when clipped.
    void Arc(double px, double py, double alpha, double beta, bool clipped) {
        TVectorRecord buf[kMaxCurvePoints + 1];
        int16_t count = 0;
        ArcToLines(buf, count, static_cast<float>(px), static_cast<float>(py), 0.0f,
                   static_cast<float>(r), static_cast<float>(r),
                   static_cast<float>(alpha * kDegree), static_cast<float>(beta * kDegree));
        for (int16_t k = 0; k < count; ++k) {
            const double x = buf[k].X, y = buf[k].Y;
            if (clipped && (x < box.X0 || x > box.X1 || y < box.Y0 || y > box.Y1)) continue;
            w.Point(x, y);
        }
    }
    void LineAndArc(double px, double py, double alpha, double beta) {
        w.Point(px, py);
        Arc(px, py, alpha, beta, false);
    }
};

void ArcSpiralCounterClockwise(PathWriter& w, const TPatternBox& b, float radius, float s) {
    const double h = s / 2.0;
    double x0 = b.X0, y0 = b.Y0, x1 = b.X1, y1 = b.Y1;
    // At most half the shorter side, so opposite arcs cannot overlap: a 10 by 6 box with radius 5
    // gets 3.
    ArcSpiral a{w, std::min({static_cast<double>(radius), (x1 - x0) / 2, (y1 - y0) / 2}), b};
    double xa = x0 + a.r, xb = x1 - a.r, ya = y0 + a.r, yb = y1 - a.r;
    // The lead-in is the corner arc of a ring one step further left, of which only the part inside
    // the box is kept.
    if (y1 - y0 > h) a.Arc(x0 - s, ya, 180, 90, true);
    while (x1 - x0 >= h) {
        a.LineAndArc(xb, y0, 270, 90);
        if (y1 - y0 < h) break;
        a.LineAndArc(x1, yb, 0, 90);
        a.LineAndArc(xa, y1, 90, 90);
        // The y bounds shrink before the left corner and the x bounds after it. The left side thus
        // still belongs to the old ring while its arc ends on the bottom of the next, which links
        // the two.
        y0 += s, y1 -= s;
        if (y1 - y0 < h) break;
        // Each turn takes two steps off the height, so the radius is limited again: with step 1
        // the 10 by 6 box is now 4 high and a radius of 3 becomes 2.
        a.r = std::min(a.r, (y1 - y0) / 2);
        ya = y0 + a.r;
        a.LineAndArc(x0, ya, 180, 90);
        x0 += s, x1 -= s;
        a.r = std::min(a.r, (x1 - x0) / 2);
        xa = x0 + a.r, xb = x1 - a.r, yb = y1 - a.r;
    }
    if (x0 < x1 && y0 < y1) w.Point(x0, y1), w.Point(x1, y1);
}

// The counter-clockwise spiral with the axes exchanged: it starts up the left side, sweeps by -90
// degrees, and shrinks x before the linking arc at the bottom and y after it.
void ArcSpiralClockwise(PathWriter& w, const TPatternBox& b, float radius, float s) {
    const double h = s / 2.0;
    double x0 = b.X0, y0 = b.Y0, x1 = b.X1, y1 = b.Y1;
    ArcSpiral a{w, std::min({static_cast<double>(radius), (x1 - x0) / 2, (y1 - y0) / 2}), b};
    double xa = x0 + a.r, xb = x1 - a.r, ya = y0 + a.r, yb = y1 - a.r;
    if (x1 - x0 > h) a.Arc(xa, y0 - s, 270, -90, true);
    while (y1 - y0 >= h) {
        if (x1 - x0 < h) break;
        a.LineAndArc(x0, yb, 180, -90);
        a.LineAndArc(xb, y1, 90, -90);
        a.LineAndArc(x1, ya, 0, -90);
        x0 += s, x1 -= s;
        if (x1 - x0 < h) break;
        a.r = std::min(a.r, (x1 - x0) / 2);
        xa = x0 + a.r;
        a.LineAndArc(xa, y0, 270, -90);
        y0 += s, y1 -= s;
        a.r = std::min(a.r, (y1 - y0) / 2);
        xb = x1 - a.r, ya = y0 + a.r, yb = y1 - a.r;
    }
    if (x0 < x1 && y0 < y1) w.Point(x0, y1), w.Point(x1, y1);
}

// ---- Curved corners ---------------------------------------------------------------------------

struct CornerPoint {
    double x, y, roomX, roomY;
};

// Keeps the last three corners and rounds the middle one by its room from the edges.
class CornerWindow {
  public:
    CornerWindow(PathWriter& w, double step) : w_(w), s_(step) {}
    // A corner can be rounded only when the next one is known, so the output lags one corner
    // behind. The first point goes out at once and stays as it is.
    void Put(CornerPoint p) {
        if (n_ == 0) Emit(p.x, p.y);
        if (n_ < 2) {
            win_[n_++] = p;
            return;
        }
        Corner(win_[0], win_[1], p);
        win_[0] = win_[1];
        win_[1] = p;
    }
    // The last corner has no successor and is written sharp; without this call the path would lack
    // its end.
    void Finish() {
        if (n_ > 0) Emit(win_[n_ - 1].x, win_[n_ - 1].y);
    }

  private:
    void Emit(double x, double y) {
        // A line that would not move is left out; the path's first point always comes.
        if (!w_.out.empty() && std::fabs(w_.out.back().X - x) <= 0.001 &&
            std::fabs(w_.out.back().Y - y) <= 0.001)
            return;
        w_.Point(x, y);
    }
    void Corner(const CornerPoint& p0, const CornerPoint& p1, const CornerPoint& p2) {
        const bool horizontal = std::fabs(p1.x - p0.x) > std::fabs(p1.y - p0.y);
        const double u = horizontal ? p1.roomX : p1.roomY, v = horizontal ? p1.roomY : p1.roomX;
        const double e = std::hypot(p1.x - p0.x, p1.y - p0.y),
                     f = std::hypot(p2.x - p1.x, p2.y - p1.y);
        // A corner with less than half a step of room stays sharp. The length tests also keep the
        // divisions by e and f from dividing by 0.
        if (s_ / 2 > u || s_ / 2 > v || !(e > 0) || !(f > 0)) {
            Emit(p1.x, p1.y);
            return;
        }
        double sx, sy, ex, ey, g, k;
        // The curve begins u before the corner but at most half way along the side, so the curves
        // at both ends of a side cannot overlap. With step 2, u 8 and e 12 it begins 6 before the
        // corner and g is 3.
        if (2 * u > e)
            sx = (p0.x + p1.x) / 2, sy = (p0.y + p1.y) / 2, g = std::nearbyint(e / s_ / 2);
        else
            sx = p1.x - u * (p1.x - p0.x) / e, sy = p1.y - u * (p1.y - p0.y) / e,
            g = std::nearbyint(u / s_);
        if (2 * v > f)
            ex = (p1.x + p2.x) / 2, ey = (p1.y + p2.y) / 2, k = std::nearbyint(f / s_ / 2);
        else
            ex = p1.x + v * (p2.x - p1.x) / f, ey = p1.y + v * (p2.y - p1.y) / f,
            k = std::nearbyint(v / s_);
        const int n = static_cast<int>(std::clamp(std::max(g, k), 2.0, 100.0));
        Emit(sx, sy);
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, a = (1 - t) * (1 - t), b = 2 * t * (1 - t),
                         c = t * t;
            Emit(a * sx + b * p1.x + c * ex, a * sy + b * p1.y + c * ey);
        }
    }
    PathWriter& w_;
    double s_;
    CornerPoint win_[2]{};
    int n_ = 0;
};

} // namespace

std::vector<TVectorRecord> RectPattern(const TPatternBox& b, char direction, float step,
                                       char frame) {
    PathWriter w;
    if (!(b.X1 > b.X0) || !(b.Y1 > b.Y0) || !(step > 0)) return {};
    switch (direction) {
    case 'H':
    case 'V': {
        const double c = (direction == 'H' ? b.Y1 - b.Y0 : b.X1 - b.X0) / step;
        if (c >= 10000) return {};
        // Less than one full step across gives no lines, yet a 'J' frame is still written and is
        // then the whole path.
        if (std::floor(c) >= 1) {
            if (direction == 'H')
                HorizontalLines(w, b, step, frame);
            else
                VerticalLines(w, b, step, frame);
        }
        if (frame == 'J') LinesFrame(w, b, direction);
        break;
    }
    case 'S':
    case 'R':
        // A ring takes two steps off the width, so the width limits the loop; the clockwise case
        // swaps the axes and tests the height.
        if ((b.X1 - b.X0) / step > kMostRings) return {};
        RectSpiral(w, b, step, false);
        break;
    case 'T':
    case 'U':
        if ((b.Y1 - b.Y0) / step > kMostRings) return {};
        RectSpiral(w, b, step, true);
        break;
    default:
        return {};
    }
    // Only the pattern's own path is turned round, never what the layer held before.
    if (direction == 'R' || direction == 'T')
        ReversePathInMemory(w.out.data(), static_cast<int32_t>(w.out.size()), -1);
    return w.out;
}

std::vector<TVectorRecord> ArcCornerSpiral(const TPatternBox& b, char direction, float radius,
                                           float step) {
    PathWriter w;
    if (!(b.X1 > b.X0) || !(b.Y1 > b.Y0) || !(step > 0) || !(radius >= 0)) return {};
    if (std::max(b.X1 - b.X0, b.Y1 - b.Y0) / step > kMostRings) return {};
    if (direction == 'S' || direction == 'R')
        ArcSpiralCounterClockwise(w, b, radius, step);
    else if (direction == 'T' || direction == 'U')
        ArcSpiralClockwise(w, b, radius, step);
    else
        return {};
    if (direction == 'R' || direction == 'T')
        ReversePathInMemory(w.out.data(), static_cast<int32_t>(w.out.size()), -1);
    return w.out;
}

std::vector<TVectorRecord> CurvedCornerSpiral(const TPatternBox& a, char direction, float s) {
    PathWriter w;
    const double cx = (a.X0 + a.X1) / 2.0, cy = (a.Y0 + a.Y1) / 2.0, hw = a.X1 - cx, hh = a.Y1 - cy;
    // A side of no length would never reach its bound.
    if (!(hw > 0) || !(hh > 0) || !(s > 0) || std::max(hw, hh) / s > kMostRings) return {};
    // The shorter side gets the smaller step, so both directions need the same number of turns.
    // Half sides of 100 and 50 with s 10 give sx 10 and sy 5, ten turns each.
    const double sx = hh < hw ? s : s * hw / hh, sy = hh < hw ? s * hh / hw : s;
    const double X0 = a.X0, X1 = a.X1, Y0 = a.Y0, Y1 = a.Y1;
    CornerWindow win(w, s);
    // One bit for each side that has reached its bound: 1 left, 2 lower, 4 right, 8 upper. The
    // spiral ends when all four are set, which makes 15.
    int flags = 0;
    if (direction == 'T') {
        double xl = cx, xr = cx, yb = cy, yt = cy;
        win.Put({cx, cy, cx - X0, cy - Y0});
        // The first turn has no ring to finish and puts only its lower left point. From then on yb
        // runs one step ahead of the other sides, which joins the rings.
        for (bool first = true; flags != 15; first = false) {
            if (!first) {
                if (xr > X1) xr = X1, flags |= 4;
                win.Put({xr, yb, X1 - xr, yb - Y0});
                if (yt > Y1) yt = Y1, flags |= 8;
                win.Put({xr, yt, X1 - xr, Y1 - yt});
                if (xl < X0) xl = X0, flags |= 1;
                win.Put({xl, yt, xl - X0, Y1 - yt});
            }
            yb -= sy;
            if (yb < Y0) yb = Y0, flags |= 2;
            win.Put({xl, yb, xl - X0, yb - Y0});
            xl -= sx, xr += sx, yt += sy;
        }
    } else if (direction == 'U') {
        // These three sides start one step outside because each is moved before it is used, which
        // puts the first ring's sides on the edges. The bounds are now the centre lines.
        double x = X0, y = Y0 - sy, xr = X1 + sx, yt = Y1 + sy;
        win.Put({x, y, 0, 0});
        while (flags != 15) {
            yt -= sy;
            if (yt < cy) yt = cy, flags |= 8;
            win.Put({x, yt, x - X0, Y1 - yt});
            xr -= sx;
            if (xr < cx) xr = cx, flags |= 4;
            win.Put({xr, yt, X1 - xr, Y1 - yt});
            y += sy;
            if (y > cy) y = cy, flags |= 2;
            win.Put({xr, y, X1 - xr, y - Y0});
            x += sx;
            if (x > cx) x = cx, flags |= 1;
            win.Put({x, y, x - X0, y - Y0});
        }
    } else {
        return {};
    }
    win.Finish();
    return w.out;
}

std::vector<TVectorRecord> WorkAreaOutline(const TPatternBox& b) {
    return {{OpMove, b.X0, b.Y0, 0},
            {OpLine, b.X1, b.Y0, 0},
            {OpLine, b.X1, b.Y1, 0},
            {OpLine, b.X0, b.Y1, 0},
            {OpLine, b.X0, b.Y0, 0}};
}

} // namespace vumo
