/*
 * Computes arcs, typed or snapped line ends, closed polygon, star and rectangle paths, and a
 * smooth curve through points. The free functions keep no state: arcs come back as a TCurveArc
 * whose sweep sign gives the direction, paths as records that begin with a move. CurveCentre
 * serves both the preview and the half circle, and ClosedCorners both polygons and stars.
 * TSplineRun does hold state: points go in one at a time through Add, which hands out a span once
 * the tangents at both its ends are settled, and Finish delivers the rest and closes the run.
 */
#include "construct/ConstructGeometry.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "vectordata/CurveFlatten.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

TVectorRecord Pt(uint8_t op, double x, double y) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0.0f};
}

// A divisor kept away from 0, as the tangent arc keeps its slopes finite.
double AtLeast(double d, double limit) {
    // The result for a small d is +limit whatever the sign of d: with limit 0.0001, both 0.00005
    // and -0.00005 give 0.0001.
    return std::fabs(d) < limit ? limit : d;
}

// The path of the corners: a move to the first, lines to the others and back to the first.
std::vector<TVectorRecord> ClosedCorners(const std::vector<TVectorRecord>& corners) {
    std::vector<TVectorRecord> path;
    if (corners.empty()) return path;
    path.reserve(corners.size() + 1);
    for (size_t k = 0; k < corners.size(); ++k) {
        // The Op of the incoming corner is overwritten, so callers may pass any. n corners give n
        // + 1 records, and the last repeats the first exactly, which leaves no gap.
        TVectorRecord r = corners[k];
        r.Op = k == 0 ? OpMove : OpLine;
        path.push_back(r);
    }
    TVectorRecord back = corners[0];
    back.Op = OpLine;
    path.push_back(back);
    return path;
}
} // namespace

// Solves x0 = cx + rx * cos(a) and y0 = cy + ry * sin(a) for the centre. A start at (10, 0) with a
// = 0 and rx = 10 gives cx = 0.
void CurveCentre(float x0, float y0, float a, float rx, float ry, float& cx, float& cy) {
    cx = static_cast<float>(x0 - rx * std::cos(static_cast<double>(a)));
    cy = static_cast<float>(y0 - ry * std::sin(static_cast<double>(a)));
}

// Mind the parameter order: ry comes before rx here, while CurveCentre takes rx first.
int CurvePreviewPoints(float x0, float y0, float steps, float sweep, float a, float ry, float rx,
                       TVectorRecord* out, int capacity) {
    double p = std::clamp<double>(std::fabs(steps), Geo.ArcStepsMin, Geo.ArcStepsMax);
    if (sweep < 0) p = -p;
    float cx = 0, cy = 0;
    CurveCentre(x0, y0, a, rx, ry, cx, cy);
    int n = 0;
    const auto put = [&](double angle) {
        if (n < capacity)
            out[n++] = Pt(OpLine, cx + rx * std::cos(angle), cy + ry * std::sin(angle));
    };
    // p carries the sign of sweep, so e is not negative and k / p steps in the sweep's direction.
    // With p = -4 and sweep = -2, e is 8: seven inner points from a - 0.25 to a - 1.75, then the
    // end at a - 2.
    const double e = static_cast<double>(sweep) * p;
    if (std::fabs(e) > 2) {
        const int64_t count = RoundEven(std::min(std::fabs(e), 100000.0));
        for (int64_t k = 1; k <= count - 1 && n < capacity; ++k)
            put(a + static_cast<double>(k) / p);
    } else {
        put(a + static_cast<double>(sweep) / 2);
    }
    // The end point passes the same capacity check, so it is left out when the inner points have
    // already filled the buffer.
    put(static_cast<double>(a) + sweep);
    return n;
}

// ---- Arcs ---------------------------------------------------------------------------------------

TCurveArc TangentArc(const TVectorRecord& prev, const TVectorRecord& cur, const TVectorRecord& t) {
    // The centre lies where two lines cross: the normal to prev-cur through cur, with slope k and
    // intercept m, and the perpendicular bisector of cur-t, with slope s. A level segment would
    // make k infinite, so it becomes a very steep line instead: prev (0, 0), cur (1, 0), t (1, 2)
    // give k = -10000 and a centre near (1, 1).
    const double k = (static_cast<double>(prev.X) - cur.X) /
                     AtLeast(static_cast<double>(cur.Y) - prev.Y, 0.0001);
    const double dX = static_cast<double>(t.X) - cur.X, dY = static_cast<double>(t.Y) - cur.Y;
    const double s = -dX / AtLeast(dY, 0.0001);
    const double m = cur.Y - k * cur.X;
    const double cx = (cur.Y + dY / 2 - s * (cur.X + dX / 2) - m) / AtLeast(k - s, 0.00001);
    const double cy = m + k * cx;
    TCurveArc arc;
    arc.CX = static_cast<float>(cx);
    arc.CY = static_cast<float>(cy);
    const TVectorRecord c = Pt(OpLine, cx, cy);
    const float r = DistanceXY(c, cur);
    arc.RX = arc.RY = r;
    const double a = AngleOnCircle(cur, c, r), e = AngleOnCircle(t, c, r);
    // Cross product that is positive when t lies left of the direction prev to cur. The arc then
    // has to turn counter-clockwise to leave along the segment, otherwise clockwise.
    const double side = t.X * (static_cast<double>(prev.Y) - cur.Y) -
                        t.Y * (static_cast<double>(prev.X) - cur.X) +
                        static_cast<double>(cur.Y) * prev.X - static_cast<double>(prev.Y) * cur.X;
    // Adding or taking a full turn forces the sign that side asks for, and the lines below bring
    // the result back within one turn. In the example above t is on the left and the sweep comes
    // to +180 degrees.
    double sweep = side > 0 ? e - a + kTwoPi : e - a - kTwoPi;
    if (sweep > kTwoPi)
        sweep -= kTwoPi;
    else if (sweep < -kTwoPi)
        sweep += kTwoPi;
    arc.A = static_cast<float>(a);
    arc.S = static_cast<float>(sweep);
    return arc;
}

bool TwoPointArc(const TVectorRecord& p1, const TVectorRecord& p2, float r, int kind,
                 TCurveArc& arc) {
    const double mx = (static_cast<double>(p1.X) + p2.X) / 2,
                 my = (static_cast<double>(p1.Y) + p2.Y) / 2;
    const double hx = p2.X - mx, hy = p2.Y - my;
    // Squared half chord. By Pythagoras the centre is sqrt(r2 - h2) from the midpoint: a chord of
    // 6 with r = 5 gives sqrt(25 - 9) = 4.
    double h2 = hx * hx + hy * hy;
    const double r2 = static_cast<double>(r) * r;
    const bool fits = h2 <= r2;
    // Keeps the square root below from a negative argument. The arc is still filled in with radius
    // r about the midpoint, but it does not reach p1 or p2, so callers must heed the false result.
    if (!fits) h2 = r2;
    float nx = 0, ny = 0;
    SegmentNormal(static_cast<float>(mx), static_cast<float>(my), p2.X, p2.Y,
                  static_cast<float>(std::sqrt(r2 - h2)), nx, ny);
    if (kind == 2 || kind == 4) nx = -nx, ny = -ny;
    arc.CX = static_cast<float>(mx + nx);
    arc.CY = static_cast<float>(my + ny);
    arc.RX = arc.RY = r;
    const TVectorRecord c = Pt(OpLine, arc.CX, arc.CY);
    const double a = AngleOnCircle(p1, c, r), e = AngleOnCircle(p2, c, r);
    double sweep = e - a;
    if (kind == 1 || kind == 2) {
        if (sweep > 0) sweep -= kTwoPi;
    } else if (sweep < 0) {
        // Angles that pass through 0 need the extra turn: from 270 to 30 degrees the difference is
        // -240, which becomes +120.
        sweep += kTwoPi;
    }
    arc.A = static_cast<float>(a);
    arc.S = static_cast<float>(sweep);
    return fits;
}

TArcValuesResult ArcFromValues(int kind, const float* values, int count, float heightMargin,
                               TCurveArc& arc) {
    // The arc is reset even when the values are then refused. The centre stays at 0, 0 on success
    // too, so the caller has to place it.
    arc = TCurveArc{};
    if (kind == 1 || kind == 2) {
        if (count != 3) return TArcValuesResult::WrongCount;
        arc.RX = arc.RY = values[0];
        arc.A = static_cast<float>(values[1] * kDegree);
        // The end minus the start is taken as it is, without wrapping: 350 to 10 degrees gives a
        // sweep of -340, not 20.
        arc.S = static_cast<float>((kind == 1 ? values[2] : values[2] - values[1]) * kDegree);
        return TArcValuesResult::Ok;
    }
    if (kind != 3 || count != 2) return TArcValuesResult::WrongCount;
    const double r = values[0], h = values[1];
    // With a margin of 0 or more this also refuses a radius of 0 or less, so the division by r is
    // sound and the half angle stays below 90 degrees.
    if (std::fabs(h) + heightMargin >= r) return TArcValuesResult::HeightTooLarge;
    // Half the opening angle, from the half chord over the radius. With r = 10 and h = 5 the half
    // chord is sqrt(75) = 8.66 and the angle 60 degrees: the arc starts at 210 and sweeps +120.
    // With h = -5 it starts at 150 and sweeps -120, so both run from left to right.
    const double half = std::asin(std::sqrt(r * r - (r - std::fabs(h)) * (r - std::fabs(h))) / r);
    arc.RX = arc.RY = static_cast<float>(r);
    if (h >= 0) {
        arc.S = static_cast<float>(2 * half);
        arc.A = static_cast<float>(270 * kDegree - half);
    } else {
        arc.S = static_cast<float>(-2 * half);
        arc.A = static_cast<float>(90 * kDegree + half);
    }
    return TArcValuesResult::Ok;
}

TCurveArc HalfCircle(float x0, float y0, int startDegrees, float mx, float my,
                     float& signedRadius) {
    // The radius is the offset of m along the tangent at the start point, signed so that positive
    // means counter-clockwise. At 0 degrees the start is the rightmost point: my 5 above y0 gives
    // radius 5, centre (x0 - 5, y0) and an end at x0 - 10.
    switch (startDegrees) {
    case 0:
        signedRadius = my - y0;
        break;
    case 90:
        signedRadius = -(mx - x0);
        break;
    case 180:
        signedRadius = -(my - y0);
        break;
    default:
        signedRadius = mx - x0;
        break;
    }
    TCurveArc arc;
    arc.A = static_cast<float>(startDegrees * kDegree);
    arc.S = static_cast<float>(signedRadius > 0 ? kPi : -kPi);
    arc.RX = arc.RY = std::fabs(signedRadius);
    CurveCentre(x0, y0, arc.A, arc.RX, arc.RY, arc.CX, arc.CY);
    return arc;
}

// ---- Lines by typed values ----------------------------------------------------------------------

float ReadoutAngle(float dx, float dy) {
    // The acute angle comes first and the signs then pick the quadrant; a nearly vertical offset
    // skips the division. (-1, 1) gives 180 - 45 = 135, while (-1, -1) counts on to 225.
    double w = std::fabs(dx) < 0.001f ? 90.0 : std::atan(std::fabs(dy) / std::fabs(dx)) / kDegree;
    if (dx < 0 && dy >= 0)
        w = 180 - w;
    else if (dx >= 0 && dy < 0)
        w = -w;
    else if (dx < 0 && dy < 0)
        w += 180;
    return static_cast<float>(w);
}

void SnapTo15Degrees(float x0, float y0, float& x, float& y) {
    const double dx = static_cast<double>(x) - x0, dy = static_cast<double>(y) - y0;
    // Offsets close to an axis are settled first, which also keeps dx = 0 out of the division
    // below.
    if (std::fabs(dx) <= 0.01) {
        x = x0;
        return;
    }
    if (std::fabs(dy) <= 0.01) {
        y = y0;
        return;
    }
    const double a =
        static_cast<double>(RoundEven(std::atan(dy / dx) / (15 * kDegree))) * 15 * kDegree;
    // The larger offset is kept and the other recomputed, so the tangent is neither huge in the
    // first case nor 0 in the second. dx = 10, dy = 3 is 16.7 degrees, snaps to 15 and gives dy =
    // 2.68.
    if (std::fabs(dx) >= std::fabs(dy))
        y = static_cast<float>(y0 + dx * std::tan(a));
    else
        x = static_cast<float>(x0 + dy / std::tan(a));
}

bool LineByValuesPoint(int kind, float x0, float y0, const float* v, float mouseDX, float mouseDY,
                       float& x, float& y) {
    const double a = v[0], b = v[1];
    double dx = 0, dy = 0;
    switch (kind) {
    case 1:
        dx = a, dy = b;
        break;
    case 2:
    case 3: {
        double w = b;
        if (kind == 3) w = static_cast<double>(RoundEven(w / 15)) * 15;
        dx = a * std::cos(w * kDegree), dy = a * std::sin(w * kDegree);
        break;
    }
    case 4:
    case 5: {
        // Length a and one offset b give the other leg: 5 and 3 give 4. An offset equal to the
        // length, or longer, gives no point.
        const double rest = a * a - b * b;
        if (!(rest > 0)) return false;
        // Level with the start the side is undefined; the positive side is taken.
        const double side = (kind == 4 ? mouseDY : mouseDX) < 0 ? -1.0 : 1.0;
        if (kind == 4)
            dx = b, dy = side * std::sqrt(rest);
        else
            dx = side * std::sqrt(rest), dy = b;
        break;
    }
    case 6:
    case 7: {
        // fmod keeps the sign, so -30 becomes 330 here. The sizes come from absolute values and
        // the signs from the quadrant, so the sign of b has no effect: kind 6 with 150 degrees and
        // b = 10 gives (-10, 5.77).
        double w = std::fmod(a, 360.0);
        if (w < 0) w += 360;
        const double t = std::tan(w * kDegree);
        if (kind == 6) {
            dx = std::fabs(b), dy = std::fabs(t * b);
        } else {
            // A line along the X axis never reaches another Y: no point.
            if (std::fabs(t) < 1e-9) return false;
            dx = std::fabs(b / t), dy = std::fabs(b);
        }
        if (w > 90 && w < 270) dx = -dx;
        if (w > 180 && w < 360) dy = -dy;
        break;
    }
    default:
        return false;
    }
    x = static_cast<float>(x0 + dx);
    y = static_cast<float>(y0 + dy);
    // x and y have already been written when this fails, unlike at the earlier returns.
    return std::isfinite(x) && std::isfinite(y);
}

// ---- Polygons, stars and rectangles -------------------------------------------------------------

std::vector<TVectorRecord> PolygonPath(int kind, int n, float angleDegrees, float radius, float cx,
                                       float cy) {
    std::vector<TVectorRecord> corners;
    if (n < 1) return corners;
    double a0 = angleDegrees * kDegree;
    // Turns the figure so that at angle 0 an edge lies level at the bottom: the first corner sits
    // at 180 / n - 90 degrees. For n = 4 the corners are at -45, 45, 135 and 225.
    if (kind == 2 || kind == 4) a0 += (kTwoPi / n - kPi) / 2;
    double r = radius;
    // Here the radius reaches the middle of the edges, so the corners lie further out: radius 10
    // with n = 4 puts them at 14.14.
    if (kind == 3 || kind == 4) r = radius / std::cos(kPi / n);
    for (int k = 0; k < n; ++k) {
        const double a = a0 + k * kTwoPi / n;
        corners.push_back(Pt(OpLine, cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return ClosedCorners(corners);
}

std::vector<TVectorRecord> StarPath(int n, float angleDegrees, float r1, float r2, float cx,
                                    float cy) {
    std::vector<TVectorRecord> corners;
    if (n < 1) return corners;
    // Corners are 180 / n degrees apart, beginning with r2 at the given angle: n = 5 gives ten
    // corners at 36-degree steps.
    for (int k = 0; k < 2 * n; ++k) {
        const double a = angleDegrees * kDegree + k * kPi / n;
        const double r = k % 2 == 0 ? r2 : r1;
        corners.push_back(Pt(OpLine, cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return ClosedCorners(corners);
}

std::vector<TVectorRecord> RectanglePath(float x1, float y1, float x2, float y2) {
    return {TVectorRecord{OpMove, x1, y1, 0}, TVectorRecord{OpLine, x2, y1, 0},
            TVectorRecord{OpLine, x2, y2, 0}, TVectorRecord{OpLine, x1, y2, 0},
            TVectorRecord{OpLine, x1, y1, 0}};
}

// ---- The smooth curve through clicked points ----------------------------------------------------

namespace {
// The direction point just outside the arc through three points, before its start or beyond its
// end; three points in a line continue their line instead (they have no arc to follow).
TVectorRecord TangentPointOf(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                             bool atStart) {
    TVectorRecord p1 = a;
    float start = 0, sweep = 0, radius = 0;
    ArcFromThreePoints(p1, b, c, start, sweep, radius);
    // A radius at or above the limit marks points in a line. The fallback below goes 0.02 past the
    // outer point along its chord: from b (0, 0) to c (10, 0) it gives (10.02, 0).
    if (radius < kNoCircleRadius) return ArcTangentPoint(a, b, c, atStart);
    const TVectorRecord& from = b;
    const TVectorRecord& to = atStart ? a : c;
    const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y;
    const double l = std::max(std::hypot(dx, dy), 1e-9);
    return Pt(OpLine, to.X + dx / l * 0.02, to.Y + dy / l * 0.02);
}
} // namespace

TSplineRun::TSplineRun(const TVectorRecord& start, int quality) : quality_(std::max(quality, 1)) {
    points_.push_back(start);
}

TSplineRun::TDir TSplineRun::Chord(int i) const {
    // Chord -1 runs from the start tangent point to point 0, and chord last from the last point to
    // the end tangent point. Indices further out are clamped and repeat these, so Tangent can ask
    // for two chords on either side of an end point.
    const int last = static_cast<int>(points_.size()) - 1;
    i = std::clamp(i, -1, last);
    const TVectorRecord& a = i < 0 ? startTangent_ : points_[static_cast<size_t>(i)];
    const TVectorRecord& b = i < 0       ? points_[0]
                             : i == last ? endTangent_
                                         : points_[static_cast<size_t>(i + 1)];
    TDir d{static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y};
    // Points that coincide give a zero direction instead of a division by 0.
    const double l = std::max(std::hypot(d.x, d.y), 0.00001);
    d.x /= l, d.y /= l;
    return d;
}

TSplineRun::TDir TSplineRun::Tangent(int i) const {
    // Needs points i - 2 to i + 2, or the tangent points that stand in beyond the ends. Working by
    // components lets vertical chords through without an infinite slope.
    const TDir d1 = Chord(i - 2), d2 = Chord(i - 1), d3 = Chord(i), d4 = Chord(i + 1);
    return TDir{AkimaComponent(d1.x, d2.x, d3.x, d4.x), AkimaComponent(d1.y, d2.y, d3.y, d4.y)};
}

std::vector<TVectorRecord> TSplineRun::Span(int i) const {
    const TDir t0 = Tangent(i), t1 = Tangent(i + 1);
    const double tp[3] = {t0.x, t0.y, 0}, tq[3] = {t1.x, t1.y, 0};
    std::vector<TVectorRecord> out(static_cast<size_t>(std::min(quality_, kCurveResultMax)));
    int16_t n = 0;
    EmitSpan(points_[static_cast<size_t>(i)], points_[static_cast<size_t>(i + 1)], tp, tq, false,
             0.0f, quality_, out.data(), n);
    out.resize(static_cast<size_t>(n));
    // The span ends on its point exactly, so that the next one joins it without a gap.
    if (!out.empty()) {
        out.back().X = points_[static_cast<size_t>(i + 1)].X;
        out.back().Y = points_[static_cast<size_t>(i + 1)].Y;
    }
    return out;
}

void TSplineRun::Add(const TVectorRecord& p, std::vector<std::vector<TVectorRecord>>& spans) {
    if (finished_) return;
    points_.push_back(p);
    const int k = static_cast<int>(points_.size()) - 1;
    if (k == 2) startTangent_ = TangentPointOf(points_[0], points_[1], points_[2], true);
    // Point k fixes the tangent of point k - 2, so the span that ends there is final.
    if (k >= 3) {
        // Point 3 releases span 0 and point 5 releases span 2, with emitted_ then at 3. These
        // spans never reach chord last, so the end tangent point may still be unset.
        spans.push_back(Span(k - 3));
        emitted_ = k - 2;
    }
}

void TSplineRun::Finish(std::vector<std::vector<TVectorRecord>>& spans) {
    if (finished_) return;
    finished_ = true;
    const int last = static_cast<int>(points_.size()) - 1;
    if (last < 3) return; // a curve needs three points after its start
    // Must be set before the loop, since the last two spans read it through Chord. With points 0
    // to 5, spans 3 and 4 are made here.
    endTangent_ = TangentPointOf(points_[static_cast<size_t>(last - 2)],
                                 points_[static_cast<size_t>(last - 1)],
                                 points_[static_cast<size_t>(last)], false);
    for (int i = emitted_; i < last; ++i) spans.push_back(Span(i));
    emitted_ = last;
}

} // namespace vumo
