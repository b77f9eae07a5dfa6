// Reliefs turned into vector data: the slope relief (every point's steepest angle in hundredths of
// a degree), the level curves (the relief sliced at evenly spaced heights, each slice's contours
// lifted to its height), a slice grown by dilation passes, and the wire mesh of a relief in its
// own coordinates. Pure engines over files and grids; the commands that pick, ask and name the
// work files are in relief/core/ReliefContourMenus.h.
#pragma once

#include "kernel/scan/ScanTrace.h"
#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefGrid.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The angle reliefs of the slope relief: along X (each point against its right neighbour in the
// row above), along Y (against the point above it), or the larger of both.
enum : int16_t { SlopeAlongX = 0, SlopeAlongY = 1, SlopeSteepest = 2 };

// Writes the slope relief of source into target: the header of the source with Z step 0.01 (one
// step a hundredth of a degree) and the range of the values written, every value the angle in
// degrees x 100 (at most 9000), the last column 0.
TReliefKernelError ReliefSlopeRelief(std::string_view source, std::string_view target, int16_t mode,
                                     TProgress& progress);

// The slice values of the level curves: count (clamped to 2 .. 50) levels from MinHeight + 1 up
// by (MaxHeight - MinHeight) div count.
std::vector<int32_t> ReliefLevelCurveValues(const TReliefHeader& header, int count);

struct TLevelCurveFiles {
    std::string_view Relief; // the relief sliced
    std::string_view Output; // the lifted contours of every level, created anew
    std::string_view Bitmap; // the slice, emptied after each level
    std::string_view Swap;   // the tracers' swap file
    std::string_view Level;  // one level's contours before they are lifted
    std::string_view Work1, Work2;
};
// Slices the relief at each level value and traces it with the edge-run tracer; every draw
// record becomes a 3D line point at the level's height (offset + value x ZStep; offset is the Z
// offset where heights are shown absolute, else 0), at most 200,000 records a level.
TScanTraceError WriteReliefLevelCurves(const TLevelCurveFiles& files, int count, bool absolute,
                                       TProgress& progress);

// The dilation passes that grow a slice by growth mm: R(growth / pitch X) of them.
int32_t SliceGrowthPasses(float growthMm, float pitchX);

// The wire mesh of an int16 relief: lines along every b-th row and every a-th column (a and b the
// spacing in grid steps, at least 1), each a move at Z 0 to its start on the relief's edge, then
// line points at (column x PitchX, (Rows - row) x PitchY) with Z the depth below the top times
// zFactor. The relief's own coordinates: the origin is not added.
std::vector<TVectorRecord> ReliefMeshLines(const TReliefGrid& grid, float zFactor, float spacing);

} // namespace vumo
