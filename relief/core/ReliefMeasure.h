// Measures of a relief and the height tools that work on it directly: its volume and surface
// area above its lowest height, the zero level moved to its highest or lowest point, the heights
// inside a box interpolated between its edges, the draft's lowered floor and its wall's profile,
// and the paste of a relief into an area of another with the range recomputed.
#pragma once

#include "relief/core/ReliefEditKernels.h"
#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefGrid.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TReliefVolumeArea {
    double Volume = 0; // mm³ above the lowest height
    double Area = 0;   // mm² of the raised surface
};

// The surface of one grid cell with the corners a, b (upper row) and c, d (lower row): corners
// above the lowest height count as raised; four raised give the two rectangles of the edges, three
// the triangle at the corner opposite the low one, fewer nothing.
double CellSurfaceArea(const TReliefHeader& header, int32_t a, int32_t b, int32_t c, int32_t d);
// Volume: every point's height above the header's lowest height times pitch X, pitch Y and the Z
// step (points without height count nothing); area: the cells' surfaces.
TReliefKernelError ComputeReliefVolumeArea(std::string_view fileName, TReliefVolumeArea& out,
                                           TProgress& progress);

// The header with its Z offset moved so that the lowest (mode 1) or the highest (mode 2) height
// lies at Z 0; other modes leave it as it is.
TReliefHeader ShiftedZeroLevel(const TReliefHeader& header, int mode);

// The heights of the box (columns x0 .. x1, rows y0 .. y1 from the top, clamped to the relief)
// become the straight lines between its edges: along each row from the column left of the box to
// x1 when the box is taller than wide, else down each column from the row above it to y1. The
// lines' end points keep their heights. The points written, in order.
std::vector<TGridPoint> InterpolateReliefBox(const TReliefRowRead& read,
                                             const TReliefRowWrite& write,
                                             const TReliefHeader& header, TGridIndexBox box);

// The source's rows written into the target from row y0 and column x0 on, up to and including
// column x1 and row y1 (clamped to the target); the target keeps its header.
TReliefKernelError PasteReliefArea(std::string_view target, std::string_view source,
                                   TGridIndexBox area);
// The header's lowest and highest height from the rows, points without height left out (a relief
// without any keeps 0 .. 0), with ZMin and ZMax in mm from Z 0 of the steps.
TReliefKernelError UpdateReliefMinMax(std::string_view fileName);

// The floor test of the draft: five sample rows score 0 when they do not start and end low, 1 for
// a row of at most two points or one without an inner point above its ends, 2 with one. The sum.
int DraftFloorScore(const TReliefRowRead& read, const TReliefHeader& header);
// The draft's lowered floor: heights below the floor (the lowest height plus one step) sink by
// the depth (mm); the target takes a Z step chosen for the new range.
TReliefKernelError LowerReliefFloor(std::string_view source, std::string_view target, float depthMm,
                                    TProgress& progress);

// The profile of the draft's sloped wall (distance from the outline, height above the floor): from
// the depth at the outline straight down to the floor tan(angle) x depth mm away, so that the wall
// leans by the draft angle from the vertical. Empty when the angle or the depth is not above 0.
std::vector<TVectorRecord> DraftWallProfile(float depthMm, float angleDegrees);

} // namespace vumo
