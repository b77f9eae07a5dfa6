// Drilling patterns: the hole points of a polar row, a row, a matrix, a staggered matrix and the
// corners of the work area, and the holes drilled or milled at them behind a tool block of path
// kind 70 in a layer. Command 801 opens the menu of the patterns.
#pragma once

#include "kernel/features/MillFeatureSettings.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The most points one pattern may hold.
constexpr int32_t kMaxHolePoints = 65536;

struct THolePoint {
    double x, y;
};

// n points on the circle of the diameter about the centre from the start angle (degrees),
// counter-clockwise.
std::vector<THolePoint> PolarRowPoints(double cx, double cy, double diameter, double startAngle,
                                       int n);
// n points from the start at the spacing.
std::vector<THolePoint> RowPoints(double x, double y, int n, double dx, double dy);
// nx x ny points row by row, even rows forward and odd rows back.
std::vector<THolePoint> MatrixPoints(double x, double y, int nx, int ny, double dx, double dy);
// The staggered matrix: row s shifted by s x offset (per cent of dx) within the band of the
// first row, in the order of the code (1 .. 6).
std::vector<THolePoint> StaggeredMatrixPoints(double x, double y, int nx, int ny, double dx,
                                              double dy, double offsetPercent, int order);
// The order code of the staggered matrix from its Y choice (1, 2) and X choice (1 .. 3).
int StaggeredOrderCode(int yChoice, int xChoice);
// Whether a row or matrix may be made: false (with the reason's message number) for spacings of
// both 0, no count above 1, a side of 10,000 or more, or more points than the list holds.
bool MatrixValuesUsable(int nx, int ny, double dx, double dy, int16_t& message);
// The corners (and with edges the middles of the sides) of the box less the distances, from the
// lower left counter-clockwise.
std::vector<THolePoint> PlateCornerPoints(double x1, double y1, double x2, double y2, double dx,
                                          double dy, bool edges);

// The hole points of the paths of a vector file's records: the start of every path, or (corners)
// every start and each later point of its path more than 0.1 from that start. A list stops
// before it would exceed 65535 points, and then reports that it was cut short.
std::vector<THolePoint> CollectPathStarts(const std::vector<TVectorRecord>& records,
                                          bool& cutShort);
std::vector<THolePoint> CollectPolygonCorners(const std::vector<TVectorRecord>& records,
                                              bool& cutShort);

// The holes at the points: a drill cycle (the settings' cycle type and first plunge) where the
// tool fills the hole, else a milled hole (their ramp angle) with the slow-down before its end.
// Records appended to out.
void DrillHoles(std::vector<TVectorRecord>& out, const std::vector<THolePoint>& points,
                const TToolRecord& tool, double holeRadius, const TMillFeatureSettings& f);

// Command 801.
void DrillingPatternMenu();

} // namespace vumo
