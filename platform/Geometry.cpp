/*
 * Turns arcs, ellipses and Bezier curves into line records, finds circles, angles and sweeps from
 * points, and answers questions about segments, turns and closed paths. The buffer forms of the
 * arcs run through FlattenArc and the Bezier forms through SampleBezier. Circles from three points
 * go through RaiseUntilNotLevel, CircleCentre and, for arcs, AngleOnCircle and ReduceSweep. The
 * arc functions read their resolution and step limits from the shared Geo, so these must be set
 * before an arc is flattened. Coordinates are stored as floats, but differences are mostly taken
 * in doubles to keep small distances between large coordinates.
 */
#include "platform/Geometry.h"

#include "platform/Rounding.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cmath>

namespace vumo {

TGeometryState Geo;
VUMO_STATE(Geo, Drawing);

namespace {
constexpr double kHalfPiRecord = 1.5707964; // pi/2 as the program stores it
// Step counts beyond this give more points than any buffer takes; the cap keeps the rounding
// of absurd sweeps within range.
constexpr double kStepCap = 1.0e7;

TVectorRecord Point(uint8_t op, double x, double y, float z) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), z};
}

// The arc rule shared by ArcToLines, ArcToLinesDouble and ArcToLinesFine. Real is the precision
// of the radii, angles and steps per radian.
template <class Real, class Count>
void FlattenArc(TVectorRecord* buf, Count& count, float startX, float startY, float z, Real rx,
                Real ry, Real start, Real sweep, bool fine) {
    count = 0;
    const Real radii = std::fabs(rx) + std::fabs(ry);
    // p is the number of steps per radian, taken from the sum of both radii. Above the upper limit
    // it becomes ArcStepsLarge for a sum over 500 and the limit itself otherwise; below the lower
    // limit it is raised to that limit.
    Real p = radii / ArcUnit * Geo.ArcResolution;
    if (p > Geo.ArcStepsMax) {
        p = radii > 500 ? static_cast<Real>(ArcStepsLarge) : static_cast<Real>(Geo.ArcStepsMax);
    } else {
        if (p < Geo.ArcStepsMin) p = Geo.ArcStepsMin;
        // The fine form wants at least ten steps over the whole sweep. A sweep of 0.5 with p at 8
        // would give 4 steps, so p becomes 10 / 0.5 = 20.
        if (fine && sweep != 0 && std::fabs(sweep) * p < 10) p = std::fabs(10 / sweep);
    }
    // The centre is found by walking back from the start point along the start angle, so the arc
    // begins exactly where the previous record ended.
    const double cx = startX - std::cos(static_cast<double>(start)) * rx;
    const double cy = startY - std::sin(static_cast<double>(start)) * ry;
    Real t = sweep * p;
    // count is still 0 here, so values that are not finite leave an empty result instead of
    // unusable points.
    if (!std::isfinite(static_cast<double>(t)) || !std::isfinite(cx) || !std::isfinite(cy))
        return; // no arc
    if (t < 0) {
        // A negative p makes k / p run backwards from the start angle, so the loop can count
        // upwards for clockwise sweeps as well.
        p = -p;
        t = std::fabs(t);
    }
    double lastX = startX, lastY = startY;
    auto emit = [&](double a, bool always) {
        // The caller's buffer must have room for kMaxCurvePoints records; nothing is written
        // beyond that.
        if (count >= kMaxCurvePoints) return;
        const TVectorRecord r = Point(OpLine, cx + std::cos(a) * rx, cy + std::sin(a) * ry, z);
        // The fine form drops points closer than 0.001 to the last one stored. The end point is
        // exempt, so that the arc still closes on its true end.
        if (fine && !always) {
            const double dx = r.X - lastX, dy = r.Y - lastY;
            if (std::sqrt(dx * dx + dy * dy) < 0.001) return;
        }
        buf[count++] = r;
        lastX = r.X;
        lastY = r.Y;
    };
    if (t > 2) {
        // The inner points lie at whole steps of 1 / p and the end point replaces the last of
        // them, so the final chord takes up the rounding. With t = 7.4, m is 7: six inner points
        // are written, and the last chord spans 1.4 steps. With t = 7.6, m is 8 and it spans 0.6.
        const int64_t m = RoundEven(std::min<double>(t, kStepCap));
        for (int64_t k = 1; k <= m - 1 && count < kMaxCurvePoints; ++k)
            emit(static_cast<double>(start) + static_cast<double>(k) / static_cast<double>(p),
                 false);
    } else if (t > 1.5) {
        // Between 1.5 and 2 steps the arc is split at its middle; at 1.5 or less a single chord to
        // the end point serves.
        emit(static_cast<double>(start) + static_cast<double>(sweep) / 2, false);
    }
    emit(static_cast<double>(start) + static_cast<double>(sweep), true);
}

// Bezier sampling at t = k/n, k = 1..n; weights gives the Bernstein weights of the degree.
template <int Degree, class Out, class Count, class Emit>
void SampleBezier(const TVectorRecord* const* pts, int n, Out* buf, Count& count, Emit emit) {
    count = 0;
    if (n <= 0) return;
    // The samples start at k = 1, so the first control point is not written and the caller must
    // already stand on it. At k = n, s is 0 and the last control point is met exactly, provided n
    // does not exceed kMaxCurvePoints.
    for (int k = 1; k <= n && count < kMaxCurvePoints; ++k) {
        const double t = static_cast<double>(k) / n, s = 1.0 - t;
        double w[Degree + 1];
        // Bernstein weights: binomial x t^i x s^(Degree-i).
        for (int i = 0; i <= Degree; ++i) {
            double b = 1.0;
            // Builds the binomial factor step by step: for degree 4 and i = 2 it goes 1, 4, then 4
            // * 3 / 2 = 6. The cubic factors come out as 1, 3, 3, 1.
            for (int j = 0; j < i; ++j) b = b * (Degree - j) / (j + 1);
            w[i] = b * std::pow(t, i) * std::pow(s, Degree - i);
        }
        double x = 0, y = 0, zz = 0;
        for (int i = 0; i <= Degree; ++i) {
            x += w[i] * pts[i]->X;
            y += w[i] * pts[i]->Y;
            zz += w[i] * pts[i]->Z;
        }
        buf[count++] = emit(x, y, zz);
    }
}

// The result is positive when b points to the left of a, with Y upwards, and zero when the two are
// parallel. The callers below read the direction of a turn from its sign.
double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

} // namespace

void ResetArcStepLimits() {
    Geo.ArcStepsMin = kArcStepsMinDefault;
    Geo.ArcStepsMax = kArcStepsMaxDefault;
}

// Applies the limits of FlattenArc in doubles. The argument is the sum of both radii, so a circle
// passes twice its radius.
double ArcStepsPerRadian(double radii) {
    double p = radii / ArcUnit * Geo.ArcResolution;
    if (p > Geo.ArcStepsMax) return radii > 500 ? ArcStepsLarge : Geo.ArcStepsMax;
    return p < Geo.ArcStepsMin ? Geo.ArcStepsMin : p;
}

// ---- Arc and curve flattening -------------------------------------------------------------------

void ArcToLines(TVectorRecord* buf, int16_t& count, float startX, float startY, float z,
                float radiusX, float radiusY, float startAngle, float sweep) {
    FlattenArc<float>(buf, count, startX, startY, z, radiusX, radiusY, startAngle, sweep, false);
}

void ArcToLinesDouble(TVectorRecord* buf, int32_t& count, float startX, float startY, float z,
                      double radiusX, double radiusY, double startAngle, double sweep) {
    FlattenArc<double>(buf, count, startX, startY, z, radiusX, radiusY, startAngle, sweep, false);
}

void ArcToLinesFine(TVectorRecord* buf, int16_t& count, float startX, float startY, float z,
                    float radiusX, float radiusY, float startAngle, float sweep) {
    FlattenArc<float>(buf, count, startX, startY, z, radiusX, radiusY, startAngle, sweep, true);
}

// Appends to out without clearing it and has no limit of kMaxCurvePoints. The points are spread
// evenly over the sweep, which is why the step count is rounded up: rounding down could let a
// chord exceed sag. A zero sweep or a value that is not finite appends nothing.
void ArcToLinesWithin(std::vector<TVectorRecord>& out, float startX, float startY, double radius,
                      double startAngle, double sweep, double sag) {
    const double r = std::fabs(radius);
    if (!std::isfinite(r) || !std::isfinite(startAngle) || !std::isfinite(sweep) || sweep == 0)
        return;
    // A chord spanning the angle a lies r (1 - cos(a / 2)) from the arc at its middle.
    double p = ArcStepsPerRadian(2 * r);
    // Solving sag = r (1 - cos(a / 2)) for a gives the widest step allowed, and its inverse the
    // steps per radian. For r = 100 and sag = 0.01 that is about 35.4, so a half circle needs 112
    // chords unless the ordinary rule already asks for more. Radii up to sag skip this, since a
    // radius below half of sag would take the argument of acos under -1.
    if (r > sag) p = std::max(p, 1 / (2 * std::acos(1 - sag / r)));
    const double steps = std::min(std::ceil(std::fabs(sweep) * p), kStepCap);
    const int64_t m = std::max<int64_t>(1, static_cast<int64_t>(steps));
    const double cx = startX - std::cos(startAngle) * radius;
    const double cy = startY - std::sin(startAngle) * radius;
    for (int64_t k = 1; k <= m; ++k) {
        const double a = startAngle + sweep * static_cast<double>(k) / static_cast<double>(m);
        out.push_back(Point(OpLine, cx + std::cos(a) * radius, cy + std::sin(a) * radius, 0.0f));
    }
}

void EllipseInBoxToLines(const TH2RRecord& lowerLeft, const TH2RRecord& upperRight,
                         TVectorRecord* buf, int16_t& count) {
    const float rx = (upperRight.X - lowerLeft.X) / 2.0f;
    const float ry = (upperRight.Y - lowerLeft.Y) / 2.0f;
    const float cy = (upperRight.Y + lowerLeft.Y) / 2.0f;
    ArcToLines(buf, count, upperRight.X, cy, 0.0f, rx, ry, 0.0f, kTwoPiF);
    if (count == 0) return;
    if (count < kMaxCurvePoints) {
        // The flattened arc does not contain its start point, so the path opens on the first step
        // point and has to return to it. The copy is made before record 0 becomes a move, so that
        // the closing record remains a line.
        buf[count] = buf[0];
        ++count;
    }
    buf[0].Op = OpMove;
}

void CubicBezierToLines(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                        const TVectorRecord& p3, int n, TVectorRecord* buf, int16_t& count) {
    const TVectorRecord* pts[] = {&p0, &p1, &p2, &p3};
    SampleBezier<3>(pts, n, buf, count,
                    [](double x, double y, double) { return Point(OpLine, x, y, 0.0f); });
}

void CubicBezierToLinesLong(const TVectorRecord& p0, const TVectorRecord& p1,
                            const TVectorRecord& p2, const TVectorRecord& p3, int n,
                            TH2RRecord* buf, int32_t& count) {
    const TVectorRecord* pts[] = {&p0, &p1, &p2, &p3};
    SampleBezier<3>(pts, n, buf, count, [](double x, double y, double) {
        return TH2RRecord{OpLine, static_cast<float>(x), static_cast<float>(y)};
    });
}

void QuadBezierToLines(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                       int n, TVectorRecord* buf, int16_t& count) {
    const TVectorRecord* pts[] = {&p0, &p1, &p2};
    SampleBezier<2>(pts, n, buf, count,
                    [](double x, double y, double) { return Point(OpLine, x, y, 0.0f); });
}

// Unlike the other Bezier forms, this one keeps the interpolated Z and writes OpLine3D records.
void QuadBezierToLines3D(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                         int n, TVectorRecord* buf, int16_t& count) {
    const TVectorRecord* pts[] = {&p0, &p1, &p2};
    SampleBezier<2>(pts, n, buf, count, [](double x, double y, double z) {
        return Point(OpLine3D, x, y, static_cast<float>(z));
    });
}

void QuarticBezierToLines(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                          const TVectorRecord& p3, const TVectorRecord& p4, int n,
                          TVectorRecord* buf, int16_t& count) {
    const TVectorRecord* pts[] = {&p0, &p1, &p2, &p3, &p4};
    SampleBezier<4>(pts, n, buf, count,
                    [](double x, double y, double) { return Point(OpLine, x, y, 0.0f); });
}

// ---- Circles and arcs
// -----------------------------------------------------------------------------

namespace {
// Raises p1.Y by 0.001 steps until neither p2 nor p3 lies level with it. Where 0.001 is below
// the float's resolution, the next representable value above is taken, so the loop ends.
void RaiseUntilNotLevel(TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3) {
    // p1.Y only rises, so each of the two points can hold it up at most once. Without this step
    // the divisions by dy2 and dy3 in CircleCentre could meet a zero.
    for (int guard = 0; guard < 64 && (p2.Y - p1.Y == 0.0f || p3.Y - p1.Y == 0.0f); ++guard) {
        float raised = p1.Y + 0.001f;
        // At a Y of 100000 neighbouring floats are about 0.0078 apart, so adding 0.001 changes
        // nothing and the next float has to be taken.
        if (raised == p1.Y) raised = std::nextafter(p1.Y, HUGE_VALF);
        p1.Y = raised;
    }
}

// Centre and radius of the circle through p1 (already raised), p2 and p3; false when collinear.
bool CircleCentre(const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                  double& x, double& y, double& r) {
    const double dx2 = static_cast<double>(p2.X) - p1.X, dy2 = static_cast<double>(p2.Y) - p1.Y;
    const double dx3 = static_cast<double>(p3.X) - p1.X, dy3 = static_cast<double>(p3.Y) - p1.Y;
    // g and h give the slopes of the two perpendicular bisectors with the sign reversed, and x is
    // where the bisectors meet. For (0,0), (4,2) and (0,2), g = 2 and h = 0, which gives x = -4 /
    // -2 = 2, y = 1 and a radius of about 2.236. Equal g and h mean parallel bisectors, that is,
    // three points on one line.
    const double g = dx2 / dy2, h = dx3 / dy3;
    if (g == h || !std::isfinite(g) || !std::isfinite(h)) return false;
    x = (h * (dx3 / 2 + p1.X) + dy3 / 2 - dy2 / 2 - g * (dx2 / 2 + p1.X)) / (h - g);
    y = p1.Y + dy2 / 2 + g * (dx2 / 2 + p1.X) - g * x;
    r = std::hypot(x - p1.X, y - p1.Y);
    return std::isfinite(x) && std::isfinite(y);
}

// Takes off one turn at most, which is enough for the callers: a difference of two angles from 0
// to 2 pi, with one turn added or taken away. A sweep of exactly one turn is kept, so a full
// circle does not shrink to nothing.
double ReduceSweep(double sweep) {
    if (sweep > kTwoPi)
        sweep -= kTwoPi;
    else if (sweep < -kTwoPi)
        sweep += kTwoPi;
    return sweep;
}
} // namespace

// The result carries the centre in X and Y and the radius in Z. Points on one line give OpEmpty
// with kNoCircleRadius. p1 is a copy here, so raising it does not reach the caller.
TVectorRecord CircleFromThreePoints(TVectorRecord p1, TVectorRecord p2, TVectorRecord p3) {
    RaiseUntilNotLevel(p1, p2, p3);
    double x = 0, y = 0, r = 0;
    if (!CircleCentre(p1, p2, p3, x, y, r))
        return TVectorRecord{OpEmpty, 0.0f, 0.0f, kNoCircleRadius};
    return TVectorRecord{OpLine, static_cast<float>(x), static_cast<float>(y),
                         static_cast<float>(r)};
}

// p1 is taken by reference and may come back with a slightly higher Y; a caller that needs the
// original point must keep its own copy, as ArcTangentPoint does.
void ArcFromThreePoints(TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                        float& startAngle, float& sweep, float& radius) {
    RaiseUntilNotLevel(p1, p2, p3);
    double x = 0, y = 0, r = 0;
    // Both angles are set before the early returns, so an arc without a circle, or one too flat to
    // use, comes back with start and sweep at 0.
    startAngle = 0.0f;
    sweep = 0.0f;
    if (!CircleCentre(p1, p2, p3, x, y, r)) {
        radius = kNoCircleRadius;
        return;
    }
    if (r > 99999.999) {
        radius = 100000.0f;
        return;
    }
    radius = static_cast<float>(r);
    const TVectorRecord c = Point(OpLine, x, y, 0.0f);
    const double s = AngleOnCircle(p1, c, radius);
    const double e = AngleOnCircle(p3, c, radius);
    const double turn = Cross(static_cast<double>(p2.X) - p1.X, static_cast<double>(p2.Y) - p1.Y,
                              static_cast<double>(p3.X) - p1.X, static_cast<double>(p3.Y) - p1.Y);
    startAngle = static_cast<float>(s);
    // The side on which p3 lies as seen from p1 to p2 sets the direction. For a quarter from (1,0)
    // over (0.707,0.707) to (0,1) the turn is positive, and 1.571 + 6.283 is reduced to 1.571. The
    // same points in reverse order give -1.571.
    sweep = static_cast<float>(ReduceSweep(turn > 0 ? e - s + kTwoPi : e - s - kTwoPi));
}

void ArcSweepAboutCentre(const TVectorRecord& s, const TVectorRecord& c, const TVectorRecord& e,
                         float radius, float& startAngle, float& sweep) {
    const double a = AngleOnCircle(s, c, radius);
    const double b = AngleOnCircle(e, c, radius);
    const double turn = Cross(static_cast<double>(c.X) - s.X, static_cast<double>(c.Y) - s.Y,
                              static_cast<double>(e.X) - s.X, static_cast<double>(e.Y) - s.Y);
    startAngle = static_cast<float>(a);
    // Chooses the shorter way round. From (1,0) about the origin to (0,-1) the turn is positive,
    // so 4.712 - 6.283 gives -1.571. Opposite points give a turn of 0 and a counter-clockwise half
    // circle; an end equal to the start gives a full turn.
    sweep = static_cast<float>(ReduceSweep(turn > 0 ? b - a - kTwoPi : b - a + kTwoPi));
}

// The radius comes from the start point alone, so the end point only contributes its direction. It
// is capped at 100000 before the angles are computed with it.
void ArcFromCentre(const TVectorRecord& s, const TVectorRecord& e, const TVectorRecord& c,
                   float& startAngle, float& sweep, float& radius) {
    radius = DistanceXY(s, c);
    if (radius > 99999.999f) radius = 100000.0f;
    ArcSweepAboutCentre(s, c, e, radius, startAngle, sweep);
}

// Returns an angle from 0 to 2 pi, using only the X offset and the side of the centre on which p
// lies, so p should be on the circle. A point straight below the centre has f = 0, and pi / 2 is
// mirrored to 4.712.
float AngleOnCircle(const TVectorRecord& p, const TVectorRecord& c, float r) {
    const double f = (static_cast<double>(p.X) - c.X) / r;
    double a = 0.0; // also for a radius of 0 with the point on the centre (no angle)
    // Rounding can push f slightly past 1 or -1, where acos gives no number; such values become
    // the angles 0 and pi.
    if (std::fabs(f) < 1.0)
        a = std::acos(f);
    else if (f <= -1.0)
        a = kPi;
    if (p.Y < c.Y) a = kTwoPi - a;
    return static_cast<float>(a);
}

// Needs no centre: the difference between the two positions on the circle is added to the start.
// From (10,0) with radius 10, start angle 0 and a sweep of pi / 2 the end is (0,10). Op and Z are
// carried over from the start.
TVectorRecord ArcEndPoint(const TVectorRecord& start, float radius, float startAngle, float sweep) {
    const double a = startAngle, e = static_cast<double>(startAngle) + sweep;
    TVectorRecord r = start;
    r.X = static_cast<float>(start.X + radius * (std::cos(e) - std::cos(a)));
    r.Y = static_cast<float>(start.Y + radius * (std::sin(e) - std::sin(a)));
    return r;
}

// Works like ArcEndPoint, but takes the target as an absolute angle instead of a sweep.
TVectorRecord ArcPointAtAngle(const TVectorRecord& ref, float refAngle, float radius, float angle) {
    TVectorRecord r = ref;
    r.X = static_cast<float>(ref.X + radius * (std::cos(static_cast<double>(angle)) -
                                               std::cos(static_cast<double>(refAngle))));
    r.Y = static_cast<float>(ref.Y + radius * (std::sin(static_cast<double>(angle)) -
                                               std::sin(static_cast<double>(refAngle))));
    return r;
}

TVectorRecord ArcTangentPoint(TVectorRecord p1, const TVectorRecord& p2, const TVectorRecord& p3,
                              bool atStart) {
    constexpr double kOneDegree = 0.017453292519943;
    // ArcFromThreePoints may raise p1, so the given point is kept as the place where the tangent
    // starts.
    const TVectorRecord given1 = p1;
    float start = 0, sweep = 0, radius = 0;
    ArcFromThreePoints(p1, p2, p3, start, sweep, radius);
    const double dir = sweep < 0 ? -1.0 : 1.0;
    const TVectorRecord& ref = atStart ? given1 : p3;
    const double refAngle = atStart ? start : static_cast<double>(start) + sweep;
    // The point is taken one degree outside the arc, before its start or beyond its end, following
    // the direction of the sweep.
    const double angle = atStart ? refAngle - dir * kOneDegree : refAngle + dir * kOneDegree;
    const TVectorRecord q =
        ArcPointAtAngle(ref, static_cast<float>(refAngle), radius, static_cast<float>(angle));
    double dx = static_cast<double>(q.X) - ref.X, dy = static_cast<double>(q.Y) - ref.Y;
    const double m = std::max(std::fabs(dx), std::fabs(dy));
    // On small arcs one degree is a very short step: for a radius of 0.5 it is about 0.0087. It is
    // lengthened until its larger component is 0.02, which keeps the direction while making it
    // long enough to survive storage as floats.
    if (m > 0 && m < 0.02) {
        dx *= 0.02 / m;
        dy *= 0.02 / m;
    }
    return Point(OpLine, ref.X + dx, ref.Y + dy, 0.0f);
}

// Expects a record as CircleFromThreePoints returns it, with the radius in Z. The distance has no
// sign, so points inside and outside the circle are not told apart.
float DistanceToCircle(const TVectorRecord& circle, const TVectorRecord& p) {
    return std::fabs(circle.Z - DistanceXY(circle, p));
}

// ---- Segments, points and vectors -------------------------------------------------------------

float LineValueAt(const TVectorRecord& a, const TVectorRecord& b, float va, float vb,
                  const TVectorRecord& p) {
    const double ab = DistanceXY(a, b);
    if (ab == 0.0) return va;
    double ap = DistanceXY(a, p);
    // The sign of the dot product tells on which side of a the point lies, so the value continues
    // in a straight line past both ends. With a at (0,0), b at (10,0), values 1 and 3 and p at
    // (-5,0), the result is 1 - 0.5 * 2 = 0.
    const double along = (static_cast<double>(p.X) - a.X) * (static_cast<double>(b.X) - a.X) +
                         (static_cast<double>(p.Y) - a.Y) * (static_cast<double>(b.Y) - a.Y);
    if (along < 0) ap = -ap; // p on the other side of a
    return static_cast<float>(va + ap / ab * (static_cast<double>(vb) - va));
}

void PlaneRiseAcrossBox(const TH2RRecord& p, const TH2RRecord& q, const TH2RRecord& r, float vp,
                        float vq, float vr, const TH2RRecord& box0, const TH2RRecord& box1,
                        float& riseX, float& riseY, bool& valid) {
    // The rises are written only on success, so callers must test valid before using them.
    valid = false;
    TVectorRecord P, Q, R;
    H2RToVectorRecord(P, p);
    H2RToVectorRecord(Q, q);
    H2RToVectorRecord(R, r);
    if (SamePointEachAxis(P, Q) || SamePointEachAxis(Q, R) || SamePointEachAxis(P, R)) return;
    const float s1 = InverseSlope(P, Q), s2 = InverseSlope(Q, R), s3 = InverseSlope(P, R);
    // All three pairs must agree, since InverseSlope returns 0 for both level and upright
    // segments: two equal values alone do not prove that the points share a line.
    if (std::fabs(s1 - s2) < 0.001f && std::fabs(s2 - s3) < 0.001f && std::fabs(s1 - s3) < 0.001f)
        return;
    const float leftmost = P.X < Q.X ? (P.X < R.X ? P.X : R.X) : (Q.X < R.X ? Q.X : R.X);
    if (leftmost >= box1.X) return;
    // The plane v = a x + b y + c through the three points.
    const double x1 = static_cast<double>(Q.X) - P.X, y1 = static_cast<double>(Q.Y) - P.Y,
                 w1 = static_cast<double>(vq) - vp;
    const double x2 = static_cast<double>(R.X) - P.X, y2 = static_cast<double>(R.Y) - P.Y,
                 w2 = static_cast<double>(vr) - vp;
    const double det = x1 * y2 - x2 * y1;
    if (det == 0.0) return;
    // a and b are the change of the value per unit of X and Y. Values 0, 1 and 2 at (0,0), (10,0)
    // and (0,10) give a = 0.1 and b = 0.2, so a box 50 wide and 20 high rises by 5 and 4.
    const double a = (w1 * y2 - w2 * y1) / det;
    const double b = (x1 * w2 - x2 * w1) / det;
    riseX = static_cast<float>(a * (static_cast<double>(box1.X) - box0.X));
    riseY = static_cast<float>(b * (static_cast<double>(box1.Y) - box0.Y));
    valid = true;
}

namespace {
// Parameters of the crossing along A and B; false when parallel.
bool CrossingParameters(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4, double& s, double& u) {
    const double d = (y2 - y1) * (x3 - x4) - (x2 - x1) * (y3 - y4);
    if (d == 0.0) return false;
    // s runs from 0 to 1 along the first segment and u along the second. For (0,0)-(10,0) and
    // (4,-2)-(4,6), d is 80, s = 32 / 80 = 0.4 and u = 20 / 80 = 0.25, which puts the crossing at
    // (4,0).
    s = ((x3 - x4) * (y3 - y1) - (y3 - y4) * (x3 - x1)) / d;
    u = ((y2 - y1) * (x3 - x1) - (x2 - x1) * (y3 - y1)) / d;
    return true;
}
} // namespace

bool IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, float& x, float& y) {
    double s = 0, u = 0;
    if (!CrossingParameters(x1, y1, x2, y2, x3, y3, x4, y4, s, u)) return false;
    // Both ends belong to the segments, so touching at an end point counts as a crossing. Without
    // a crossing x and y keep their old values.
    if (s < 0 || s > 1 || u < 0 || u > 1) return false;
    x = static_cast<float>(x1 + s * (static_cast<double>(x2) - x1));
    y = static_cast<float>(y1 + s * (static_cast<double>(y2) - y1));
    return true;
}

bool IntersectLines(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    float& x, float& y) {
    double s = 0, u = 0;
    if (!CrossingParameters(x1, y1, x2, y2, x3, y3, x4, y4, s, u)) return false;
    x = static_cast<float>(x1 + s * (static_cast<double>(x2) - x1));
    y = static_cast<float>(y1 + s * (static_cast<double>(y2) - y1));
    return true;
}

void SegmentNormal(float x1, float y1, float x2, float y2, float length, float& nx, float& ny) {
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double l = std::hypot(dx, dy);
    if (l == 0.0) {
        nx = ny = 0.0f;
        return;
    }
    // The normal points to the left of the direction of travel, or to the right for a negative
    // length. For (0,0) to (3,4) and a length of 10 it is (-8,6).
    nx = static_cast<float>(-dy / l * length);
    ny = static_cast<float>(dx / l * length);
}

float PointSegmentDistanceSq(const TVectorRecord& a, const TVectorRecord& b, float x, float y,
                             bool& found) {
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double len2 = dx * dx + dy * dy;
    found = false;
    if (len2 == 0.0) {
        const double ex = static_cast<double>(x) - a.X, ey = static_cast<double>(y) - a.Y;
        return static_cast<float>(ex * ex + ey * ey);
    }
    const double t =
        ((static_cast<double>(x) - a.X) * dx + (static_cast<double>(y) - a.Y) * dy) / len2;
    found = t >= 0.0 && t <= 1.0;
    // The distance is measured to the endless line, even when found is false. For (0,0) to (10,0)
    // and the point (12,3), t is 1.2 and the result is 9, although the nearer end is 13 away in
    // squares. Callers that need the segment itself must check found.
    const double fx = a.X + t * dx - x, fy = a.Y + t * dy - y;
    return static_cast<float>(fx * fx + fy * fy);
}

bool NearestPointOnSegment(const TVectorRecord& a, const TVectorRecord& b, float x, float y,
                           float& nx, float& ny) {
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0) return false;
    // Clamping t moves feet beyond either end onto that end, so the point (12,3) against (0,0) to
    // (10,0) yields (10,0).
    const double t = std::clamp(
        ((static_cast<double>(x) - a.X) * dx + (static_cast<double>(y) - a.Y) * dy) / len2, 0.0,
        1.0);
    nx = static_cast<float>(a.X + t * dx);
    ny = static_cast<float>(a.Y + t * dy);
    return true;
}

// Three points on one line count as clockwise here, so for finite points exactly one of this test
// and IsTurnCounterClockwise holds.
bool IsTurnClockwise(float x1, float y1, float x2, float y2, float x3, float y3) {
    return Cross(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1,
                 static_cast<double>(x3) - x1, static_cast<double>(y3) - y1) <= 0.0;
}

bool IsTurnCounterClockwise(float x1, float y1, float x2, float y2, float x3, float y3) {
    return Cross(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1,
                 static_cast<double>(x3) - x1, static_cast<double>(y3) - y1) > 0.0;
}

void RotatePoint(float& x, float& y, const TVectorRecord& centre, float angle) {
    const double dx = static_cast<double>(x) - centre.X, dy = static_cast<double>(y) - centre.Y;
    double a;
    if (dx != 0.0) {
        a = std::atan(dy / dx);
        // atan covers only the right half plane, so offsets to the left are turned by pi: (-1,1)
        // gives -0.785 + 3.142 = 2.356.
        if (dx < 0.0) a += kPi;
    } else {
        a = dy > 0.0 ? kHalfPiRecord : -kHalfPiRecord;
    }
    const double r = std::sqrt(dx * dx + dy * dy);
    a += angle;
    x = static_cast<float>(centre.X + r * std::cos(a));
    y = static_cast<float>(centre.Y + r * std::sin(a));
}

void RotateVector(float& x, float& y, float angle) {
    RotatePoint(x, y, TVectorRecord{0, 0.0f, 0.0f, 0.0f}, angle);
}

float DistanceXY(const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float DistanceXYZ(const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y,
                 dz = static_cast<double>(a.Z) - b.Z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool SamePointXY(const TVectorRecord& a, const TVectorRecord& b) {
    return DistanceXY(a, b) < 0.001f;
}

// Accepts slightly more than SamePointXY: offsets of 0.0008 on both axes pass here, while their
// distance of about 0.0011 fails there.
bool SamePointEachAxis(const TVectorRecord& a, const TVectorRecord& b) {
    return std::fabs(a.X - b.X) < 0.001f && std::fabs(a.Y - b.Y) < 0.001f;
}

// Z of the result is left as it was, so the caller has to set it where it matters.
void MidPointRecord(const TVectorRecord& a, const TVectorRecord& b, TVectorRecord& result) {
    result.Op = OpLine;
    result.X = static_cast<float>((static_cast<double>(a.X) + b.X) / 2);
    result.Y = static_cast<float>((static_cast<double>(a.Y) + b.Y) / 2);
}

// This is the run in X per unit of Y. Nearly level segments return 0 in place of a huge quotient,
// the same value as upright ones.
float InverseSlope(const TVectorRecord& a, const TVectorRecord& b) {
    const double dy = static_cast<double>(b.Y) - a.Y;
    if (std::fabs(dy) < 0.0001) return 0.0f;
    return static_cast<float>((static_cast<double>(b.X) - a.X) / dy);
}

double TanOrZero(double angle) {
    return angle == 0.0 ? 0.0 : std::tan(angle);
}

double ArcSinSafe(double x) {
    return x == 1.0 ? kPi / 2 : std::asin(x);
}

float ArcSinF(double x) {
    return static_cast<float>(std::asin(x));
}

void SwapFloat(float& a, float& b) {
    std::swap(a, b);
}

void CopyH2RRecord(const TH2RRecord& source, TH2RRecord& destination) {
    destination = source;
}

// ---- Paths and tools ----------------------------------------------------------------------------

bool IsPathCounterClockwise(const TVectorRecord* recs, int32_t n) {
    if (n <= 3) return false;
    // Despite its name, lowest is the index of the smallest X. The outline cannot continue to the
    // left of that point, so the direction of the edges there settles the direction of the whole
    // path. Index 0 is refused below because the point before it is needed.
    int32_t lowest = -1;
    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord& r = recs[i];
        if ((r.Op == OpLine || r.Op == OpLine3D) && r.X < 10000.0f &&
            (lowest < 0 || r.X < recs[lowest].X))
            lowest = i;
    }
    if (lowest <= 0) return false;
    // Cyclic advance past the closing point: record 0, the path start, repeats it.
    auto advance = [n](int32_t i) { return i + 1 >= n ? 1 : i + 1; };
    const TVectorRecord prev = recs[lowest - 1];
    int32_t ic = lowest;
    int32_t steps = 0;
    // Records within 0.001 of the previous point give an edge without direction and are skipped.
    // The step counter, shared with the loop below, ends the search when the points all coincide.
    while (SamePointXY(recs[ic], prev)) {
        ic = advance(ic);
        if (++steps > n) return false; // every point coincides: no sense
    }
    const TVectorRecord cur = recs[ic];
    int32_t in = advance(ic);
    while (SamePointXY(recs[in], cur)) {
        in = advance(in);
        if (++steps > 2 * n) return false;
    }
    const TVectorRecord next = recs[in];
    // Both edges at the leftmost point are compared at one height, halfway up the incoming edge,
    // or halfway up the outgoing one when the incoming edge is level.
    const double y0 = cur.Y != prev.Y ? (static_cast<double>(cur.Y) + prev.Y) / 2
                                      : (static_cast<double>(cur.Y) + next.Y) / 2;
    auto crossX = [y0](const TVectorRecord& a, const TVectorRecord& b) {
        const double dy = static_cast<double>(b.Y) - a.Y;
        if (dy == 0.0) return 10000.0;
        const double t = (y0 - a.Y) / dy;
        if (!(t > 0.0 && t < 1.0)) return 10000.0;
        return a.X + t * (static_cast<double>(b.X) - a.X);
    };
    const double xa = crossX(prev, cur), xb = crossX(cur, next);
    // The edge further left at that height bounds the area, and on a counter-clockwise path it
    // runs downwards. For the square (0,0), (10,0), (10,10), (0,10), (0,0) the corner is (0,10)
    // and y0 is 5; the level incoming edge gives 10000, the outgoing one 0, and 10 > 0 answers
    // true.
    return xa >= xb ? cur.Y > next.Y : prev.Y > cur.Y;
}

double CornerLimitFromAngle(double degrees) {
    // Squared, this equals 2 + 2 cos of the angle, the measure IsCornerPoint compares with: 60
    // degrees gives 3, and 90 degrees gives 2. Larger angles therefore give smaller limits.
    const double s = 2.0 * std::sin((kPi - degrees * kPi / 180.0) / 2.0);
    return s * s;
}

bool IsCornerPoint(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                   double limit) {
    // A turn of a right angle or more is a corner for every limit above 2 (the sum of the two
    // unit vectors below has the squared length 2 + 2 cos of the turn: at most 2, and the
    // rounding of the lengths to floats adds less than 1e-6), found without the roots and
    // quotients: the differences and products in doubles are off by a few 1e-16 of their size,
    // so a sum at or below 0 leaves a cosine of that much at most. The paths of machining turn
    // so at most of their corners.
    const double x1 = static_cast<double>(b.X) - a.X, y1 = static_cast<double>(b.Y) - a.Y;
    const double x2 = static_cast<double>(c.X) - b.X, y2 = static_cast<double>(c.Y) - b.Y;
    const double dot = x1 * x2 + y1 * y2; // finite only where every difference is
    if (limit > 2.001 && dot <= 0 && std::isfinite(dot) && (x1 != 0 || y1 != 0) &&
        (x2 != 0 || y2 != 0))
        return true;
    const double g = DistanceXY(a, b);
    // A segment without length has no direction, so no corner is reported. The negated test also
    // catches a distance that is not a number.
    if (!(g > 0.0)) return false;
    const double h = DistanceXY(b, c);
    if (!(h > 0.0)) return false;
    double ratio = g / h;
    if (ratio < 1.0) ratio = 1.0 / ratio;
    // Segments whose lengths differ more than tenfold make a corner whatever the angle: lengths 1
    // and 12 do so even on a straight line.
    if (ratio > 10.0) return true;
    const double ux = (static_cast<double>(b.X) - a.X) / g + (static_cast<double>(c.X) - b.X) / h;
    const double uy = (static_cast<double>(b.Y) - a.Y) / g + (static_cast<double>(c.Y) - b.Y) / h;
    // The sum of the two unit vectors shrinks as the turn sharpens, from a squared length of 4
    // straight on to 0 for a reversal. A turn of 45 degrees gives about 3.41, which is no corner
    // under the limit of 3 that belongs to 60 degrees.
    return ux * ux + uy * uy < limit;
}

} // namespace vumo
