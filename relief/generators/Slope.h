// The slope: closed contours filled with an inclined surface, either the plane through three
// corner points or the ruled surface spanned by four. The corners may be stored relative to the
// centre of the object's contours, so that a relative slope moves with them.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
struct TSlopeCorners {
    TVectorRecord P1{}, P2{}, P3{}, P4{};
};
#pragma pack(pop)
static_assert(sizeof(TSlopeCorners) == 52, "the slope corners are 52 bytes");

// A fourth corner with X, Y and Z all 0 makes a three-point slope.
bool IsThreePointSlope(const TSlopeCorners& c);

// A corner height at or below this is shown as "?"; below it the three-point kernel takes the
// working relief's height under the corner.
inline constexpr float kSlopeHeightFromRelief = -9999;

enum class TSlopeError : uint8_t {
    None,
    TooFewRecords, // 3 records or fewer: "Mindestvektorzahl in ArbD unterschritten"
    NoPlane,       // no plane through the corners, or four corners that cross (message 302)
    Cancelled,
};

// The plane z = a x + b y + c through P1, P2, P3, its rise measured across the relief's box
// (minimum and maximum corner). False when two corners coincide, the three lie on one line, or
// every corner lies right of the box.
bool SlopePlane(const TSlopeCorners& c, const TExtentsPairH2R& reliefBox, double& a, double& b,
                double& cz);

// The intersections of the row y with the lines through the edges P1-P2, P2-P4, P3-P4 and P1-P3
// (an edge level in Y gives none), sorted by X (the later of equal ones first); X above 10000
// takes no part.
struct TSlopeCrossing {
    double X, Z;
};
void SlopeEdgeCrossings(const TSlopeCorners& c, double y, std::vector<TSlopeCrossing>& out);
// The height at x between the two sorted crossings that bracket it (the first two left of all,
// the last two right of all); two crossings at one X give the higher of their heights. False
// without a crossing.
bool RuledSlopeHeight(const std::vector<TSlopeCrossing>& sorted, double x, double& z);

// The kernels on the begun grid and the contours with their bounds; the grid is not to be
// combined unless None comes back.
TSlopeError RasterizeSlope3PtGrid(TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                  const TExtentsPairH2R& bounds, const TSlopeCorners& corners,
                                  const TExtentsPairH2R& reliefBox, TProgress& progress);
TSlopeError RasterizeSlope4PtGrid(TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                  const TExtentsPairH2R& bounds, const TSlopeCorners& corners,
                                  TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernels on the contours of "VekAR1.TMP", combined into the working relief by the logic
// code. The three-point kernel takes a corner height below -9999 from the working relief. Too few
// records or no plane are shown and then cleared; nothing is combined.
TGeneratorEnd RasterizeSlope3Pt(TSlopeCorners corners, TReliefLogic logic, TProgress& progress);
TGeneratorEnd RasterizeSlope4Pt(const TSlopeCorners& corners, TReliefLogic logic,
                                TProgress& progress);
// threePoint chooses the kind of a new object; a re-edit takes it from the stored fourth corner.
void EditSlopeObject(uint8_t create, uint8_t threePoint);
// The object dispatcher's entry: a re-edit (or a three-point creation).
void EditSlopeEntry(uint8_t create);
void RecomputeSlopeObject(int32_t objectNumber);

} // namespace vumo
