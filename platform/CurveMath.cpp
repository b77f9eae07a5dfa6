#include "platform/CurveMath.h"

#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

// ---- B-spline accumulator -------------------------------------------------------------------

void AddSplineControlPoint(TCurveAccumulator& acc, const TVectorRecord& rec) {
    int16_t k = acc.StoredCount;
    if (k >= 11) k = 10; // beyond ten control points the last slot is overwritten
    if (k < 1) k = 1;
    acc.Stored[k] = TVectorRecord{OpLine, rec.X, rec.Y, 0.0f};
    acc.StoredCount = static_cast<int16_t>(k + 1);
}

void InitCurveEvaluation(TCurveAccumulator& acc, int16_t order, int16_t stepsPerSpan) {
    acc.Order = std::clamp<int16_t>(order, 1, kCurvePolygonMax - 2);
    acc.Kind = 1;
    acc.StepsPerSpan = std::max<int16_t>(stepsPerSpan, 1);
    acc.Step = 1.0f / acc.StepsPerSpan;
    for (auto& p : acc.Polygon) p = TVectorRecord{};
    acc.WindowCount = 0;
    acc.Evaluated = 0;
}

namespace {
// Basis function N(i, k) of the knot vector at t by the Cox-de Boor recursion; a quotient with a
// zero knot difference counts as 0.
double Basis(const double* knots, int i, int k, double t) {
    if (k == 1) return knots[i] <= t && t < knots[i + 1] ? 1.0 : 0.0;
    double v = 0.0;
    const double d1 = knots[i + k - 1] - knots[i];
    if (d1 != 0.0) v += (t - knots[i]) / d1 * Basis(knots, i, k - 1, t);
    const double d2 = knots[i + k] - knots[i + 1];
    if (d2 != 0.0) v += (knots[i + k] - t) / d2 * Basis(knots, i + 1, k - 1, t);
    return v;
}
} // namespace

void EvaluateBSpline(TCurveAccumulator& acc) {
    const int k = acc.Order;
    const int np = k + 2;
    acc.Evaluated = 0;
    if (k < 1 || np > kCurvePolygonMax || acc.StepsPerSpan < 1) return;
    double knots[kCurvePolygonMax + kCurvePolygonMax + 1];
    const int nk = np + k;
    const double last = np - k + 1; // the clamped end parameter
    for (int i = 0; i < nk; ++i) knots[i] = std::clamp<double>(i - k + 1, 0.0, last);
    int base = 0, spans = 1;
    switch (acc.Kind) {
    case 1:
        base = 0;
        spans = 1;
        break;
    case 2:
        base = 1;
        spans = 2;
        break;
    case 3:
        base = 2;
        spans = 1;
        break;
    case 4:
        base = 0;
        spans = 3;
        break;
    case 5:
        base = 1;
        spans = 1;
        break;
    case 6:
        base = 0;
        spans = 2;
        break;
    default:
        return;
    }
    const int s = acc.StepsPerSpan;
    const int count = std::min(spans * s, kCurveResultMax);
    for (int i = 0; i < count; ++i) {
        // t = t0 + i x step with t0 = base + step, exact at whole numbers.
        const double t = static_cast<double>(base * s + i + 1) / s;
        double x = 0, y = 0;
        if (t >= last) {
            x = acc.Polygon[np - 1].X;
            y = acc.Polygon[np - 1].Y;
        } else {
            for (int j = 0; j < np; ++j) {
                const double b = Basis(knots, j, k, t);
                x += b * acc.Polygon[j].X;
                y += b * acc.Polygon[j].Y;
            }
        }
        acc.Eval[i] = TVectorRecord{OpLine, static_cast<float>(x), static_cast<float>(y), 0.0f};
    }
    acc.Evaluated = static_cast<int16_t>(count);
}

namespace {
void AppendResult(TCurveAccumulator& acc, const TVectorRecord* recs, int n) {
    for (int i = 0; i < n && acc.ResultCount < kCurveResultMax; ++i)
        acc.Result[acc.ResultCount++] = recs[i];
}
} // namespace

void EndSplineSegment(TCurveAccumulator& acc, const TVectorRecord& pen, const TVectorRecord& end) {
    int16_t k = std::max<int16_t>(acc.StoredCount, 1);
    const TVectorRecord e{OpLine, end.X, end.Y, 0.0f};
    if (k < 12) {
        acc.Stored[k] = e;
        ++k;
    }
    const int c = k - 2;
    acc.ResultCount = 0;
    const int quality = std::max<int>(Geo.CurveQuality, 1);
    if (c <= 0) {
        AppendResult(acc, &e, 1);
    } else if (c == 1) {
        int16_t n = 0;
        QuadBezierToLines(pen, acc.Stored[1], e, quality, acc.Result, n);
        acc.ResultCount = n;
    } else if (c == 2) {
        InitCurveEvaluation(acc, 3, static_cast<int16_t>(quality));
        const TVectorRecord poly[] = {pen, acc.Stored[1], acc.Stored[2], e, e, e};
        std::copy(poly, poly + 5, acc.Polygon);
        acc.Kind = 1;
        EvaluateBSpline(acc);
        AppendResult(acc, acc.Eval, acc.Evaluated);
        std::copy(poly + 1, poly + 6, acc.Polygon);
        acc.Kind = 3;
        EvaluateBSpline(acc);
        AppendResult(acc, acc.Eval, acc.Evaluated);
    } else {
        // Three to ten control points: order c over pen, the controls and the end, three spans
        // ending at the end point.
        InitCurveEvaluation(acc, static_cast<int16_t>(c), static_cast<int16_t>(quality));
        acc.Polygon[0] = pen;
        for (int i = 1; i <= c; ++i) acc.Polygon[i] = acc.Stored[i];
        acc.Polygon[c + 1] = e;
        acc.Kind = 4;
        EvaluateBSpline(acc);
        AppendResult(acc, acc.Eval, acc.Evaluated);
    }
    acc.StoredCount = 1;
}

void AddBSplinePoint(const TVectorRecord& rec, TCurveAccumulator& acc) {
    const int last = acc.Order + 1;
    if (last < 1 || last >= kCurvePolygonMax) return;
    auto shiftDown = [&] {
        for (int i = 0; i < last; ++i) acc.Polygon[i] = acc.Polygon[i + 1];
    };
    if (acc.WindowCount == 0) {
        acc.Polygon[last] = rec;
        shiftDown(); // the record now stands at position Order
        acc.WindowCount = 1;
        if (acc.WindowCount == acc.Order) acc.WindowCount = 254;
    } else if (acc.WindowCount >= 1 && acc.WindowCount <= 10) {
        shiftDown();
        acc.Polygon[last] = rec;
        ++acc.WindowCount;
        if (acc.WindowCount == acc.Order) acc.WindowCount = 254;
    } else {
        acc.WindowCount = 255;
        shiftDown();
        acc.Polygon[last] = rec;
        EvaluateBSpline(acc);
    }
}

// ---- Smooth curves ------------------------------------------------------------------------------

namespace {
constexpr double kMinChord = 0.00001;

struct Chord {
    double d[3];
    double h;
};

Chord ChordOf(const TVectorRecord& a, const TVectorRecord& b, bool threeD) {
    Chord c{{static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y,
             threeD ? static_cast<double>(b.Z) - a.Z : 0.0},
            0};
    c.h = std::sqrt(c.d[0] * c.d[0] + c.d[1] * c.d[1] + c.d[2] * c.d[2]);
    if (c.h < kMinChord) c.h = kMinChord; // equal points: a chord of no direction
    for (double& v : c.d) v /= c.h;
    return c;
}

} // namespace

double AkimaComponent(double m1, double m2, double m3, double m4) {
    const double a = std::fabs(m4 - m3), b = std::fabs(m2 - m1);
    if (a + b < 0.00001) return (m2 + m3) / 2;
    return (a * m2 + b * m3) / (a + b);
}

void EmitSpan(const TVectorRecord& p, const TVectorRecord& q, const double* tp, const double* tq,
              bool threeD, float z, int n, TVectorRecord* out, int16_t& outCount) {
    const Chord ch = ChordOf(p, q, threeD);
    const double h = ch.h;
    const double P[3] = {p.X, p.Y, p.Z};
    const double Q[3] = {q.X, q.Y, q.Z};
    double c2[3], c3[3];
    for (int i = 0; i < 3; ++i) {
        const double slope = (Q[i] - P[i]) / h;
        c2[i] = (3 * slope - 2 * tp[i] - tq[i]) / h;
        c3[i] = (tp[i] + tq[i] - 2 * slope) / (h * h);
    }
    for (int k = 1; k <= n && outCount < kCurveResultMax; ++k) {
        const double s = h * k / n;
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = P[i] + s * (tp[i] + s * (c2[i] + s * c3[i]));
        out[outCount++] =
            threeD ? TVectorRecord{OpLine3D, static_cast<float>(v[0]), static_cast<float>(v[1]),
                                   static_cast<float>(v[2])}
                   : TVectorRecord{OpLine, static_cast<float>(v[0]), static_cast<float>(v[1]), z};
    }
}

namespace {
void SmoothStep(TSmoothSplineState& st, TVectorRecord* out, int16_t& outCount, int16_t kind,
                float z, bool last) {
    const bool d3 = st.ThreeD;
    const int n = std::max<int>(st.SegmentsPerSpan, 1);
    if (kind == SmoothStart) {
        if (st.Count < 4) return;
        const Chord c0 = ChordOf(st.W[0], st.W[1], d3);
        for (int i = 0; i < 3; ++i) st.Tangent[i] = c0.d[i];
        return;
    }
    if (kind != SmoothAdvance || st.Count < 5) return;
    const Chord c0 = ChordOf(st.W[0], st.W[1], d3), c1 = ChordOf(st.W[1], st.W[2], d3);
    const Chord c2 = ChordOf(st.W[2], st.W[3], d3), c3 = ChordOf(st.W[3], st.W[4], d3);
    double t2[3];
    for (int i = 0; i < 3; ++i) t2[i] = AkimaComponent(c0.d[i], c1.d[i], c2.d[i], c3.d[i]);
    EmitSpan(st.W[1], st.W[2], st.Tangent, t2, d3, z, n, out, outCount);
    if (last) EmitSpan(st.W[2], st.W[3], t2, c3.d, d3, z, n, out, outCount);
    for (int i = 0; i < 3; ++i) st.Tangent[i] = t2[i];
}
} // namespace

void SmoothSplinePush(TSmoothSplineState& state, const TVectorRecord& p) {
    if (state.Count >= 5) {
        for (int i = 0; i < 4; ++i) state.W[i] = state.W[i + 1];
        state.Count = 4;
    }
    state.W[state.Count++] = p;
}

void StepSmoothSpline(TSmoothSplineState& state, TVectorRecord* output, int16_t& outCount,
                      int16_t kind, float z, bool last) {
    state.ThreeD = false;
    SmoothStep(state, output, outCount, kind, z, last);
}

void SmoothSplineStep3D(TSmoothSplineState& state, TVectorRecord* output, int16_t& outCount,
                        int16_t kind, bool last) {
    state.ThreeD = true;
    SmoothStep(state, output, outCount, kind, 0.0f, last);
}

void SplineEndPoint(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                    TVectorRecord& point, bool atStart) {
    const double A[3] = {a.X, a.Y, a.Z}, B[3] = {b.X, b.Y, b.Z}, C[3] = {c.X, c.Y, c.Z};
    const double t = atStart ? 0.1 : 0.9, s = 1.0 - t;
    double v[3];
    for (int i = 0; i < 3; ++i) {
        const double m = (A[i] + C[i]) / 2;
        const double k1 = (A[i] + m) / 2 + (B[i] - m), k2 = (C[i] + m) / 2 + (B[i] - m);
        const double at =
            s * s * s * A[i] + 3 * t * s * s * k1 + 3 * t * t * s * k2 + t * t * t * C[i];
        const double end = atStart ? A[i] : C[i];
        v[i] = 2 * end - at;
    }
    point = TVectorRecord{atStart ? a.Op : c.Op, static_cast<float>(v[0]), static_cast<float>(v[1]),
                          static_cast<float>(v[2])};
}

void InterpolateSplinePoints(const TVectorRecord* points, int32_t count, int16_t segmentsPerSpan,
                             int32_t& outCount, TVectorRecord* output, int32_t maxOut) {
    outCount = 0;
    if (count <= 0 || maxOut <= 0) return;
    const int16_t n = std::clamp<int16_t>(segmentsPerSpan, 1, 80);
    output[outCount++] = points[0];
    if (count == 1) return;
    TVectorRecord spanOut[kCurveResultMax];
    auto take = [&](int16_t got) {
        for (int i = 0; i < got && outCount < maxOut; ++i) output[outCount++] = spanOut[i];
    };
    TSmoothSplineState st;
    st.SegmentsPerSpan = n;
    if (count == 2) { // no curvature to follow: the straight span
        TVectorRecord before, after;
        const TVectorRecord mid{OpLine3D, (points[0].X + points[1].X) / 2,
                                (points[0].Y + points[1].Y) / 2, (points[0].Z + points[1].Z) / 2};
        SplineEndPoint(points[0], mid, points[1], before, true);
        SplineEndPoint(points[0], mid, points[1], after, false);
        const TVectorRecord list[] = {before, points[0], points[1], after, after};
        for (const auto& p : list) SmoothSplinePush(st, p);
        int16_t got = 0;
        SmoothSplineStep3D(st, spanOut, got, SmoothStart, false);
        // The window W0..W4 = before, P0, P1, after, after: W1-W2 is the one span.
        SmoothSplineStep3D(st, spanOut, got, SmoothAdvance, false);
        take(got);
        return;
    }
    TVectorRecord before, after;
    SplineEndPoint(points[0], points[1], points[2], before, true);
    SplineEndPoint(points[count - 3], points[count - 2], points[count - 1], after, false);
    SmoothSplinePush(st, before);
    for (int i = 0; i < 3; ++i) SmoothSplinePush(st, points[i]);
    int16_t got = 0;
    SmoothSplineStep3D(st, spanOut, got, SmoothStart, false);
    for (int32_t i = 3; i <= count; ++i) {
        const bool last = i == count;
        SmoothSplinePush(st, last ? after : points[i]);
        got = 0;
        SmoothSplineStep3D(st, spanOut, got, SmoothAdvance, last);
        take(got);
        if (outCount >= maxOut) return;
    }
}

// ---- TCurveLineStream
// -----------------------------------------------------------------------------

bool TCurveLineStream::IsCurveOp(uint8_t op) {
    switch (op) {
    case OpArc:
    case OpBezier1:
    case OpBezier2:
    case OpBezierEnd:
    case OpSmooth:
    case OpSmoothPoint:
    case OpEllipse:
    case OpEllipticArc:
    case OpRectangle:
    case OpSplinePoint:
    case OpSplineEnd:
        return true;
    default:
        return false;
    }
}

void TCurveLineStream::Reset() {
    pen_ = TVectorRecord{};
    bez1_ = bez2_ = TVectorRecord{};
    ellipseX_ = ellipseY_ = 0.0f;
    smoothActive_ = false;
    smooth_ = TSmoothSplineState{};
    acc_ = TCurveAccumulator{};
}

int TCurveLineStream::Emit(const TVectorRecord* pts, int n) {
    n = std::min(n, kCurveResultMax);
    for (int i = 0; i < n; ++i) points_[i] = TVectorRecord{OpLine, pts[i].X, pts[i].Y, 0.0f};
    if (n > 0) {
        pen_.X = points_[n - 1].X;
        pen_.Y = points_[n - 1].Y;
    }
    return n;
}

int TCurveLineStream::Smooth(const TVectorRecord& r) {
    if (r.Op == OpSmooth && !smoothActive_) {
        smoothActive_ = true;
        smooth_ = TSmoothSplineState{};
        smooth_.SegmentsPerSpan = std::max<int16_t>(Geo.CurveQuality, 1);
        SmoothSplinePush(smooth_, TVectorRecord{OpLine, 2 * pen_.X - r.X, 2 * pen_.Y - r.Y, 0.0f});
        SmoothSplinePush(smooth_, TVectorRecord{OpLine, pen_.X, pen_.Y, 0.0f});
        return 0;
    }
    if (!smoothActive_) return 0;
    const TVectorRecord p{OpLine, r.X, r.Y, 0.0f};
    TVectorRecord out[kCurveResultMax];
    int16_t n = 0;
    if (r.Op == OpSmoothPoint) {
        SmoothSplinePush(smooth_, p);
        if (smooth_.Count == 4)
            StepSmoothSpline(smooth_, out, n, SmoothStart, 0.0f, false);
        else if (smooth_.Count == 5)
            StepSmoothSpline(smooth_, out, n, SmoothAdvance, 0.0f, false);
        const TVectorRecord pen = pen_;
        const int k = Emit(out, n);
        if (k == 0) pen_ = pen;
        return k;
    }
    smoothActive_ = false;
    if (smooth_.Count >= 4) {
        SmoothSplinePush(smooth_, p);
        StepSmoothSpline(smooth_, out, n, SmoothAdvance, 0.0f, true);
        return Emit(out, n);
    }
    return Emit(smooth_.W + 2, smooth_.Count - 2);
}

int TCurveLineStream::TakeOther(const TVectorRecord& r) {
    TVectorRecord pts[kCurveResultMax];
    int16_t n = 0;
    switch (r.Op) {
    case OpPoint:
    case OpDisplayMove:
        pen_ = r;
        return 0;
    case OpEmpty:
        // The end record of an arc or a curve run holds where it ended.
        pen_.X = r.X;
        pen_.Y = r.Y;
        return 0;
    case OpArc:
        ArcToLines(pts, n, pen_.X, pen_.Y, 0.0f, r.X, r.X, r.Y, r.Z);
        return Emit(pts, n);
    case OpBezier1:
        bez1_ = r;
        return 0;
    case OpBezier2:
        bez2_ = r;
        return 0;
    case OpBezierEnd:
        CubicBezierToLines(pen_, bez1_, bez2_, r, std::max<int>(Geo.CurveQuality, 1), pts, n);
        return Emit(pts, n);
    case OpSmooth:
    case OpSmoothPoint:
        return Smooth(r);
    case OpEllipse: {
        ellipseX_ = r.X;
        ellipseY_ = r.Y;
        if (r.Z != -1.0f || !(r.X > 0.0f) || !(r.Y > 0.0f)) return 0;
        // An ellipse element: the whole ellipse from its start point, back to it exactly.
        const TVectorRecord start = pen_;
        ArcToLines(pts, n, start.X, start.Y, 0.0f, r.X, r.Y, 0.0f, kTwoPiF);
        if (n > 0) pts[n - 1].X = start.X, pts[n - 1].Y = start.Y;
        return Emit(pts, n);
    }
    case OpEllipticArc:
        if (!(ellipseX_ > 0.0f) || !(ellipseY_ > 0.0f)) return 0;
        ArcToLines(pts, n, pen_.X, pen_.Y, 0.0f, ellipseX_, ellipseY_, r.X, r.Y);
        return Emit(pts, n);
    case OpRectangle: {
        // A rectangle element: from its lower left corner round and back.
        const float x = pen_.X, y = pen_.Y;
        const TVectorRecord corners[4] = {{OpLine, x + r.X, y, 0.0f},
                                          {OpLine, x + r.X, y + r.Y, 0.0f},
                                          {OpLine, x, y + r.Y, 0.0f},
                                          {OpLine, x, y, 0.0f}};
        return Emit(corners, 4);
    }
    case OpSplinePoint:
        AddSplineControlPoint(acc_, r);
        return 0;
    case OpSplineEnd:
        EndSplineSegment(acc_, pen_, r);
        return Emit(acc_.Result, acc_.ResultCount);
    default:
        return 0;
    }
}

} // namespace vumo
