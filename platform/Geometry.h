// Geometry helpers on points, segments, arcs and curves: flattening of arcs and Bezier curves into
// line records by the program's step rule, circles and arcs through three points, crossings,
// distances, rotation, the turning sense of a closed path, corner tests and the width of a tool's
// cut at a depth. Lengths in millimetres, angles in radians counter-clockwise from +X, Y up.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vumo {

// The arc resolution settings read by the flatteners.
struct TGeometryState {
    int16_t ArcResolution = 26;     // the user's setting (parameter group 3, byte 8)
    uint8_t CurveQuality = 10;      // segments per curve span (parameter group 3, byte 9)
    float ArcStepsMin = 3.8197186f; // 12/pi steps per radian: 24 per full circle
    float ArcStepsMax = 80.0f;
};
extern TGeometryState Geo;

constexpr int16_t ArcUnit = 8;
constexpr uint16_t ArcStepsLarge = 159; // steps per radian of arcs whose radii sum above 500
constexpr float kArcStepsMinDefault = 3.8197186f;
constexpr float kArcStepsMaxDefault = 80.0f;
// Point emitters stop silently at this many records: a buffer of 1000 always suffices.
constexpr int kMaxCurvePoints = 1000;
// Angles in radians: pi, a full turn and one degree, in double and in the single precision of
// the records.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180;
constexpr float kPiF = std::numbers::pi_v<float>;
constexpr float kTwoPiF = 6.2831855f;
constexpr float kDegreeF = kPiF / 180.0f;
// Degrees to radians, computed in double and kept as a float.
inline float Radians(float degrees) {
    return static_cast<float>(degrees * kPi / 180.0);
}
// The same in single precision throughout.
inline float RadiansF(float degrees) {
    return degrees * kPiF / 180.0f;
}

// Sets the arc step limits back to their defaults (when the settings are applied).
void ResetArcStepLimits();

// ---- Arc and curve flattening
// ---------------------------------------------------------------------
// The points per radian of an arc whose two radii sum to radii: radii / 8 x ArcResolution, at
// least ArcStepsMin, at most ArcStepsMax (159 above that when the radii sum above 500).
double ArcStepsPerRadian(double radii);
void ArcToLines(TVectorRecord* buf, int16_t& count, float startX, float startY, float z,
                float radiusX, float radiusY, float startAngle, float sweep);
void ArcToLinesDouble(TVectorRecord* buf, int32_t& count, float startX, float startY, float z,
                      double radiusX, double radiusY, double startAngle, double sweep);
// At least 10 steps and no point within 0.001 of the one before (the end point always comes).
void ArcToLinesFine(TVectorRecord* buf, int16_t& count, float startX, float startY, float z,
                    float radiusX, float radiusY, float startAngle, float sweep);
// The circular arc from (startX, startY) appended to out as op-10 points, the last at the arc's
// end, at least as densely as ArcToLines and so densely that no chord lies farther than sag from
// the arc: paths that a tool mills beside keep their curves within it. The count is bounded only
// by the guard against absurd radii (ten million points).
void ArcToLinesWithin(std::vector<TVectorRecord>& out, float startX, float startY, double radius,
                      double startAngle, double sweep, double sag);
// The sag of the arcs of paths that a tool mills beside, in millimetres: a tenth of the
// thousandth that a cut may reach into the part.
constexpr double kMillingArcSag = 0.0001;
// A closed path (op 11, then op 10) along the ellipse inscribed in the box.
void EllipseInBoxToLines(const TH2RRecord& lowerLeft, const TH2RRecord& upperRight,
                         TVectorRecord* buf, int16_t& count);
void CubicBezierToLines(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                        const TVectorRecord& p3, int n, TVectorRecord* buf, int16_t& count);
void CubicBezierToLinesLong(const TVectorRecord& p0, const TVectorRecord& p1,
                            const TVectorRecord& p2, const TVectorRecord& p3, int n,
                            TH2RRecord* buf, int32_t& count);
void QuadBezierToLines(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                       int n, TVectorRecord* buf, int16_t& count);
void QuadBezierToLines3D(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                         int n, TVectorRecord* buf, int16_t& count);
void QuarticBezierToLines(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                          const TVectorRecord& p3, const TVectorRecord& p4, int n,
                          TVectorRecord* buf, int16_t& count);

// ---- Circles and arcs
// -------------------------------------------------------------------------------
constexpr float kNoCircleRadius = 9999.999f;
// Op 10 with the centre in X, Y and the radius in Z; op 0 and radius 9999.999 for collinear points.
TVectorRecord CircleFromThreePoints(TVectorRecord p1, TVectorRecord p2, TVectorRecord p3);
// The arc from p1 through p2 to p3; raises p1.Y as the centre search does (the caller sees it).
void ArcFromThreePoints(TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
                        float& startAngle, float& sweep, float& radius);
void ArcFromCentre(const TVectorRecord& s, const TVectorRecord& e, const TVectorRecord& c,
                   float& startAngle, float& sweep, float& radius);
void ArcSweepAboutCentre(const TVectorRecord& s, const TVectorRecord& c, const TVectorRecord& e,
                         float radius, float& startAngle, float& sweep);
float AngleOnCircle(const TVectorRecord& p, const TVectorRecord& c, float r);
TVectorRecord ArcEndPoint(const TVectorRecord& start, float radius, float startAngle, float sweep);
TVectorRecord ArcPointAtAngle(const TVectorRecord& ref, float refAngle, float radius, float angle);
TVectorRecord ArcTangentPoint(TVectorRecord p1, const TVectorRecord& p2, const TVectorRecord& p3,
                              bool atStart);
float DistanceToCircle(const TVectorRecord& circle, const TVectorRecord& p);

// ---- Segments, points and vectors -------------------------------------------------------------
void PlaneRiseAcrossBox(const TH2RRecord& p, const TH2RRecord& q, const TH2RRecord& r, float vp,
                        float vq, float vr, const TH2RRecord& box0, const TH2RRecord& box1,
                        float& riseX, float& riseY, bool& valid);
float LineValueAt(const TVectorRecord& a, const TVectorRecord& b, float va, float vb,
                  const TVectorRecord& p);
bool IntersectSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, float& x, float& y);
bool IntersectLines(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    float& x, float& y);
void SegmentNormal(float x1, float y1, float x2, float y2, float length, float& nx, float& ny);
float PointSegmentDistanceSq(const TVectorRecord& a, const TVectorRecord& b, float x, float y,
                             bool& found);
bool NearestPointOnSegment(const TVectorRecord& a, const TVectorRecord& b, float x, float y,
                           float& nx, float& ny);
bool IsTurnClockwise(float x1, float y1, float x2, float y2, float x3, float y3);
bool IsTurnCounterClockwise(float x1, float y1, float x2, float y2, float x3, float y3);
void RotatePoint(float& x, float& y, const TVectorRecord& centre, float angle);
void RotateVector(float& x, float& y, float angle);
float DistanceXY(const TVectorRecord& a, const TVectorRecord& b);
// The distance between two points.
inline double PointDistance(double ax, double ay, double bx, double by) {
    return std::hypot(bx - ax, by - ay);
}
float DistanceXYZ(const TVectorRecord& a, const TVectorRecord& b);
bool SamePointXY(const TVectorRecord& a, const TVectorRecord& b);
bool SamePointEachAxis(const TVectorRecord& a, const TVectorRecord& b);
void MidPointRecord(const TVectorRecord& a, const TVectorRecord& b, TVectorRecord& result);
float InverseSlope(const TVectorRecord& a, const TVectorRecord& b);
double TanOrZero(double angle);
double ArcSinSafe(double x);
float ArcSinF(double x);
void SwapFloat(float& a, float& b);
void CopyH2RRecord(const TH2RRecord& source, TH2RRecord& destination);
inline int32_t MinInt(int32_t a, int32_t b) {
    return a < b ? a : b;
}
inline int32_t MaxInt(int32_t a, int32_t b) {
    return a > b ? a : b;
}

// ---- Paths and tools ----------------------------------------------------------------------------
bool IsPathCounterClockwise(const TVectorRecord* recs, int32_t n);
double CornerLimitFromAngle(double degrees);
bool IsCornerPoint(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                   double limit);
// Even-odd test of a point against a closed path of records (a move, then points; the path is
// taken as closed from its last point back to its first): the crossings of a horizontal ray from
// the point to the right are counted. A ray that meets a vertex is moved up by 0.0002 and counted
// again; should it still meet one after ten moves, the half-open rule decides (a vertex on the ray
// counts as below it), so the answer never depends on a vertex lying exactly on the ray.
template <class Rec> bool PointInsideClosedPath(const Rec* recs, int32_t n, double x, double y) {
    if (n < 3) return false;
    auto count = [&](double ry, bool halfOpen, bool& touched) {
        bool inside = false;
        touched = false;
        for (int32_t i = 0; i < n; ++i) {
            const Rec& a = recs[i == 0 ? n - 1 : i - 1];
            const Rec& b = recs[i];
            const double ay = a.Y, by = b.Y;
            if (!halfOpen && (ay == ry || by == ry)) {
                const double vx = ay == ry ? static_cast<double>(a.X) : static_cast<double>(b.X);
                if (vx >= x) touched = true;
            }
            if ((ay > ry) == (by > ry)) continue;
            const double cx = a.X + (ry - ay) / (by - ay) * (static_cast<double>(b.X) - a.X);
            if (cx > x) inside = !inside;
        }
        return inside;
    };
    double ry = y;
    bool touched = false;
    for (int k = 0; k <= 10; ++k, ry += 0.0002) {
        const bool inside = count(ry, false, touched);
        if (!touched) return inside;
    }
    return count(y, true, touched);
}

// ---- The same operations under the other names the program calls them by ------------------------
inline float DistanceXYAlt(const TVectorRecord& a, const TVectorRecord& b) {
    return DistanceXY(a, b);
}
inline float DistanceXYAlt2(const TVectorRecord& a, const TVectorRecord& b) {
    return DistanceXY(a, b);
}
inline float DistanceXYAlt3(const TVectorRecord& a, const TVectorRecord& b) {
    return DistanceXY(a, b);
}
inline bool SamePointXYAlt(const TVectorRecord& a, const TVectorRecord& b) {
    return SamePointXY(a, b);
}
inline bool PointsCoincide2D(const TVectorRecord& a, const TVectorRecord& b) {
    return SamePointXY(a, b);
}
inline double TanOrZeroAlt(double angle) {
    return TanOrZero(angle);
}
inline void RotatePointAbout(float& x, float& y, const TVectorRecord& c, float angle) {
    RotatePoint(x, y, c, angle);
}
inline void ExchangeFloats(float& a, float& b) {
    SwapFloat(a, b);
}
inline void QuadBezierToLinesAlt(const TVectorRecord& p0, const TVectorRecord& p1,
                                 const TVectorRecord& p2, int n, TVectorRecord* buf,
                                 int16_t& count) {
    QuadBezierToLines(p0, p1, p2, n, buf, count);
}
inline void AppendCubicBezier(const TVectorRecord& p0, const TVectorRecord& p1,
                              const TVectorRecord& p2, const TVectorRecord& p3, int n,
                              TVectorRecord* buf, int16_t& count) {
    CubicBezierToLines(p0, p1, p2, p3, n, buf, count);
}
// The quadratic curve from p0 over p1 to p2 as n line records (op 10, Z 0) at t = 1/n .. 1.
inline void AppendQuadraticBezier(const TVectorRecord& p0, const TVectorRecord& p1,
                                  const TVectorRecord& p2, int n, TVectorRecord* buf,
                                  int16_t& count) {
    QuadBezierToLines(p0, p1, p2, n, buf, count);
}
inline void AppendArcPoints(TVectorRecord* buf, int16_t& count, float startX, float startY, float z,
                            float radiusX, float radiusY, float startAngle, float sweep) {
    ArcToLines(buf, count, startX, startY, z, radiusX, radiusY, startAngle, sweep);
}

} // namespace vumo
