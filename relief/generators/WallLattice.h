// The wall and the lattice: closed contours filled with a line pattern (the joints of a brick
// wall, or the bars of a woven lattice rising and falling at their crossings) that a profile is
// swept along, everything outside the contours left empty.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TWallSettings {
    float BrickLength = 5; // mm, the spacing of the head joints (at least 0.1)
    float RowHeight = 2;   // mm, the spacing of the bed joints (at least 0.1)
    float Angle = 0;       // degrees
    float BaseHeight = 0;  // mm, added to every height
    bool RoundEnds = false;
};

struct TLatticeSettings {
    float Spacing = 5;      // mm, between neighbouring bars (at least 0.1)
    float Angle = 0;        // degrees
    float CrossingLift = 2; // mm, the height of the bars at every second crossing
    float BarWidth = 2;     // mm, the level stretch at each crossing (at most the spacing)
    bool RunOn = false;     // the bars run on up to one spacing beyond the far edge
    float BaseHeight = 2;   // mm, added to every height
    bool RoundEnds = false;
};

// Fills a begun, empty grid: the pattern written into linesFile over the bounds of the contours
// (pen-up marks already moves), the profile swept along it, then every point outside the
// contours made empty. The lines file is the pattern's scratch.
TGeneratorInputError RasterizeWallGrid(const std::vector<TVectorRecord>& contours,
                                       const TExtentsPairH2R& bounds, const TWallSettings& s,
                                       const TProfileCurve& profile, std::string_view linesFile,
                                       TGeneratorGrid& grid, TProgress& progress);
TGeneratorInputError RasterizeLatticeGrid(const std::vector<TVectorRecord>& contours,
                                          const TExtentsPairH2R& bounds, const TLatticeSettings& s,
                                          const TProfileCurve& profile, std::string_view linesFile,
                                          TGeneratorGrid& grid, TProgress& progress);

// ---- The objects ------------------------------------------------------------------------------

// The kernels on the contours of "VekAR1.TMP" with the profile file (copied to "SPVERL.TMP"),
// the pattern built in "VekAR2.TMP", combined into the working relief by the logic code. A
// missing profile file sets PendingErrorCode 1 and combines nothing.
TGeneratorEnd RasterizeWall(std::string_view profileName, const TWallSettings& s,
                            TReliefLogic logic, TProgress& progress);
TGeneratorEnd RasterizeLattice(std::string_view profileName, const TLatticeSettings& s,
                               TReliefLogic logic, TProgress& progress);

void EditWallObject(uint8_t create);
void EditLatticeObject(uint8_t create);
void RecomputeWallObject(int32_t n);
void RecomputeLatticeObject(int32_t n);

} // namespace vumo
