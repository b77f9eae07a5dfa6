// The poly radius: a body of revolution over a single line from A to B. A radius profile gives the
// body's radius along the line (X the distance from A, Y the radius), and every grid point beside
// the line takes the height of a round cross-section of that radius, sqrt(R^2 - d^2).
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The radius profile: its line points in file order (X along the line, Y the radius, a negative
// radius 0) and the largest radius.
struct TPolyRadiusProfile {
    std::vector<TH2RRecord> Points;
    double MaxRadius = 0;
};
// The profile of the points of a profile file (only draws, ops 10 and 12, count).
TPolyRadiusProfile MakePolyRadiusProfile(const std::vector<TH2RRecord>& points);

// The radius at the position p along the line: interpolated between the first point from the
// second on whose X is at least p and the point before it (p at least 0.0001 past that point);
// 0 beyond the last point and for a profile of fewer than two points.
double PolyRadiusAt(const TPolyRadiusProfile& profile, double p);

// The body's height at (x, y) over the line a-b (not a point): the distance to the line's foot
// and the position of the foot, or beside the line's ends the distance to b and the line's length;
// sqrt(R^2 - d^2) where d < R, else 0; at most the largest radius.
double PolyRadiusHeight(const TPolyRadiusProfile& profile, const TH2RRecord& a, const TH2RRecord& b,
                        double x, double y);

// Fills the begun grid over the rectangle round the line (the largest radius to either side): each
// scan row's span of columns takes round((h + base) / Z step) where the body has height h, 0
// where it has none, when that is higher; points outside the rectangle stay empty. A target height
// above 0.009 then scales the grid so that its highest point reaches it. False when the line is a
// point; cancelled: the rows done so far stay and nothing is scaled.
enum class TPolyRadiusError : uint8_t { None, NotALine, Cancelled };
TPolyRadiusError RasterizePolyRadiusGrid(TGeneratorGrid& grid, const TH2RRecord& a,
                                         const TH2RRecord& b, const TPolyRadiusProfile& profile,
                                         float baseHeight, float targetHeight, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the line of "VekAR1.TMP" (exactly two records at different points; otherwise
// texts 58 and 2395 are shown and nothing happens) with the radius profile of the file, combined
// into the working relief by the logic code.
TGeneratorEnd RasterizePolyRadius(std::string_view profile, TReliefLogic logic, float targetHeight,
                                  float baseHeight, TProgress& progress);
// The edit entry: create 1 makes a poly radius object of the clipboard's line (command 1807), 0
// re-edits the object in "VekAR1.TMP".
void EditPolyRadiusObject(uint8_t create);
void RecomputePolyRadiusObject(int32_t n);

} // namespace vumo
