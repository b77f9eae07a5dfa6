// The geometry of the constructions, as functions of their inputs: the preview points of arcs
// and ellipses, tangent arcs, arcs by two points and a radius, arcs by typed values, half
// circles, lines by typed values and the 15-degree rays, the corners of regular polygons, stars
// and rectangles, and the spans of the smooth curve through clicked points. Angles in radians
// unless a name says degrees; lengths in millimetres.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// An arc or ellipse of the curve writer: start angle A, sweep S (counter-clockwise positive),
// the radii and the centre.
struct TCurveArc {
    float A = 0, S = 0, RX = 0, RY = 0;
    float CX = 0, CY = 0;
};

// The centre of a curve that starts at (x0, y0) at angle a.
void CurveCentre(float x0, float y0, float a, float rx, float ry, float& cx, float& cy);

// The preview points of a curve after its start point (x0, y0): steps per radian clamped to the
// arc step limits; more than two steps give the points at a + k / steps and the end, else one
// point half way and the end. Returns the count (at most capacity).
int CurvePreviewPoints(float x0, float y0, float steps, float sweep, float a, float ry, float rx,
                       TVectorRecord* out, int capacity);

// ---- Arcs
// The arc from cur that leaves it along the segment prev-cur and ends at t.
TCurveArc TangentArc(const TVectorRecord& prev, const TVectorRecord& cur, const TVectorRecord& t);
// The arc from p1 to p2 with radius r; kinds 1 and 2 run clockwise, 3 and 4 counter-clockwise;
// kinds 2 and 4 put the centre on the other side of the chord. False when the radius is too
// small for the chord (the centre then lies on the chord).
bool TwoPointArc(const TVectorRecord& p1, const TVectorRecord& p2, float r, int kind,
                 TCurveArc& arc);
// The arc of typed values: kind 1 radius, start and sweep in degrees; 2 radius, start and end;
// 3 radius and signed height over the chord. heightMargin: the least gap between the height and
// the radius.
enum class TArcValuesResult { Ok, WrongCount, HeightTooLarge };
TArcValuesResult ArcFromValues(int kind, const float* values, int count, float heightMargin,
                               TCurveArc& arc);
// The half circle from (x0, y0) at start angle 0, 90, 180 or 270 degrees whose size follows the
// point m; signedRadius tells the side.
TCurveArc HalfCircle(float x0, float y0, int startDegrees, float mx, float my, float& signedRadius);

// ---- Lines by typed values
// The angle of the readout in degrees (-180 .. 180) of an offset.
float ReadoutAngle(float dx, float dy);
// The point on the 15-degree rays through (x0, y0) nearest to the mouse point.
void SnapTo15Degrees(float x0, float y0, float& x, float& y);
// The end point of a line of kind 1-7 from (x0, y0) by the typed values; mouseDX and mouseDY
// give the side for kinds 4 and 5. False when the values give no point.
bool LineByValuesPoint(int kind, float x0, float y0, const float* values, float mouseDX,
                       float mouseDY, float& x, float& y);

// ---- Polygons, stars and rectangles
// The closed path of a regular polygon of kind 1-4 with n corners: a move, n lines.
std::vector<TVectorRecord> PolygonPath(int kind, int n, float angleDegrees, float radius, float cx,
                                       float cy);
// The closed path of a star with n points: corners alternate between r2 (even) and r1 (odd).
std::vector<TVectorRecord> StarPath(int n, float angleDegrees, float r1, float r2, float cx,
                                    float cy);
// The closed path of an axis-parallel rectangle of two corners, from corner 1.
std::vector<TVectorRecord> RectanglePath(float x1, float y1, float x2, float y2);

// ---- The smooth curve through clicked points
// A run of points from the start on: each added point makes the spans final that no longer
// change; finishing the run makes the last ones. A span is emitted as `quality` points along its
// cubic (the last one its end point exactly).
class TSplineRun {
  public:
    explicit TSplineRun(const TVectorRecord& start, int quality);
    // Adds a point; the spans that became final are appended to spans (one vector of points
    // per span).
    void Add(const TVectorRecord& p, std::vector<std::vector<TVectorRecord>>& spans);
    // Ends the run: the remaining spans; a run of fewer than three points after its start gives
    // no curve.
    void Finish(std::vector<std::vector<TVectorRecord>>& spans);
    int PointCount() const { return static_cast<int>(points_.size()); }
    // The end tangent point that Finish used (valid after a Finish with spans).
    TVectorRecord EndTangentPoint() const { return endTangent_; }

  private:
    struct TDir {
        double x = 0, y = 0;
    };
    TDir Chord(int i) const; // the unit direction of chord i (points i to i+1), with the ends
    TDir Tangent(int i) const;
    std::vector<TVectorRecord> Span(int i) const;

    std::vector<TVectorRecord> points_;
    TVectorRecord startTangent_{};
    TVectorRecord endTangent_{};
    bool finished_ = false;
    int emitted_ = 0;
    int quality_;
};

} // namespace vumo
