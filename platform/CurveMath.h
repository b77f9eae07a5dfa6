// Curves evaluated as points: the B-spline accumulator, the smooth-curve (Akima) interpolators and
// the stream that turns a file's curve records into the line records that replace them, for the
// view's drawing, the flattening of files and the readers that need lines.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>

namespace vumo {

constexpr int kCurvePolygonMax = 12;
constexpr int kCurveResultMax = 1000;

struct TCurveAccumulator {
    int16_t Order = 0;
    int16_t Kind = 1;        // evaluation kind 1..6: the parameter range
    int16_t Evaluated = 0;   // points of the last evaluation
    int16_t WindowCount = 0; // sliding window: 0 empty, 254 full, 255 running
    int16_t StepsPerSpan = 0;
    float Step = 0.0f; // 1 / StepsPerSpan
    TVectorRecord Polygon[kCurvePolygonMax] = {};
    TVectorRecord Eval[kCurveResultMax] = {};
    TVectorRecord Stored[kCurvePolygonMax] = {}; // slots 1..11; slot 0 unused
    int16_t StoredCount = 1;                     // 1 when empty: the count includes slot 0
    TVectorRecord Result[kCurveResultMax] = {};
    int16_t ResultCount = 0;
};

void AddSplineControlPoint(TCurveAccumulator& acc, const TVectorRecord& rec);
// Closes the curve from the pen at the end record; fills Result and resets the stored points.
void EndSplineSegment(TCurveAccumulator& acc, const TVectorRecord& pen, const TVectorRecord& end);
void InitCurveEvaluation(TCurveAccumulator& acc, int16_t order, int16_t stepsPerSpan);
// Evaluates the clamped uniform B-spline of the polygon (Order + 2 points) over the range of
// the current kind into Eval.
void EvaluateBSpline(TCurveAccumulator& acc);
void AddBSplinePoint(const TVectorRecord& rec, TCurveAccumulator& acc);

// The smooth-curve interpolator: a window of five points W0..W4; spans are cubic Hermite
// polynomials in arc length with tangents by Akima's rule.
struct TSmoothSplineState {
    TVectorRecord W[5] = {};
    int16_t Count = 0;      // points in the window
    double Tangent[3] = {}; // tangent at W1
    bool ThreeD = false;    // X, Y and Z interpolated (otherwise X and Y at a given Z)
    int16_t SegmentsPerSpan = 10;
};
constexpr int16_t SmoothStart = 4, SmoothAdvance = 5;

// Akima's tangent component at a point from the slopes of the two chords before it (m1, m2) and
// the two after it (m3, m4).
double AkimaComponent(double m1, double m2, double m3, double m4);
// The span from p to q with the unit tangents tp and tq (X, Y, Z) as a cubic in chord length:
// n points at s = k h / n, k = 1..n, appended behind outCount (at most 1000 records).
void EmitSpan(const TVectorRecord& p, const TVectorRecord& q, const double* tp, const double* tq,
              bool threeD, float z, int n, TVectorRecord* out, int16_t& outCount);
// Adds a point to the window; a full window moves down by one first.
void SmoothSplinePush(TSmoothSplineState& state, const TVectorRecord& p);
// One step: kind 4 starts (W0..W3 present), kind 5 writes the span W1-W2 (and with last also
// the final span W2-W3). Output records are appended behind outCount, at most 1000.
void StepSmoothSpline(TSmoothSplineState& state, TVectorRecord* output, int16_t& outCount,
                      int16_t kind, float z, bool last);
void SmoothSplineStep3D(TSmoothSplineState& state, TVectorRecord* output, int16_t& outCount,
                        int16_t kind, bool last);
// The extra point beyond an end of a point list, from the three points nearest that end.
void SplineEndPoint(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                    TVectorRecord& point, bool atStart);
// A smooth curve through the points in X, Y and Z: the first point, then segmentsPerSpan op-12
// records per span (at most 80 per span, at most maxOut records in all).
void InterpolateSplinePoints(const TVectorRecord* points, int32_t count, int16_t segmentsPerSpan,
                             int32_t& outCount, TVectorRecord* output, int32_t maxOut);

// Curve records turned into line records as a stream, for readers that draw or convert a file
// record by record: every record is given in order; a curve record (arc, Bezier end, smooth-curve
// run, ellipse element, elliptic arc, rectangle element, B-spline end) yields the op-10 points
// that replace it, starting from where the records before it left the pen. Moves and lines only
// move the pen; records that draw nothing yield nothing.
class TCurveLineStream {
  public:
    // The count of points the record yields (in Points()). Lines and moves, by far the most
    // records, only move the pen.
    int Take(const TVectorRecord& r) {
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) {
            pen_ = r;
            return 0;
        }
        return TakeOther(r);
    }
    const TVectorRecord* Points() const { return points_; }
    // Where the records so far left the pen.
    const TVectorRecord& Pen() const { return pen_; }
    void Reset();
    // The kinds that Take turns into lines.
    static bool IsCurveOp(uint8_t op);

  private:
    int TakeOther(const TVectorRecord& r);
    int Emit(const TVectorRecord* pts, int n);
    int Smooth(const TVectorRecord& r);

    TVectorRecord pen_{};
    TVectorRecord bez1_{}, bez2_{};
    float ellipseX_ = 0.0f, ellipseY_ = 0.0f;
    bool smoothActive_ = false;
    TSmoothSplineState smooth_;
    TCurveAccumulator acc_;
    TVectorRecord points_[kCurveResultMax];
};

} // namespace vumo
