// The line sweep generator's kernel: a profile along the selected lines and contours, on both
// sides of them (the profile sweep) or on one side only, each point taking the profile at its
// distance from the nearest segment it lies beside.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/generators/ProfileSweep.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

// The sides of a line sweep: both sides of the path, or the left or right seen along it.
enum : int16_t { SweepBothSides = 0, SweepLeftSide = 1, SweepRightSide = 2 };

// One side of the paths: bands of the profile's length beside every segment, filled by the nearest
// segment of the whole selection on that side, vertex sectors where a path turns away from the
// side, quarter discs at the ends of open paths with roundEnds, and single gaps filled along rows
// and columns. Moves and points (ops 11, 27) start paths.
TSweepEnd SweepProfileOneSide(const std::vector<TVectorRecord>& records, const TProfileCurve& curve,
                              bool right, bool roundEnds, float base, TGeneratorGrid& grid,
                              TProgress& progress);

// The kernel on the selection's records (pen-up marks already turned into moves) into a begun
// grid: side 1 the left, 2 the right, any other the both-sided sweep (fewer than 2 records draw
// nothing; a move and a line to the same point draw one dome).
TSweepEnd RasterizeLineSweepGrid(const std::vector<TVectorRecord>& records,
                                 const TProfileCurve& curve, int16_t side, bool roundEnds,
                                 float base, bool subtractMax, TGeneratorGrid& grid,
                                 TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on "VekAR1.TMP" with the profile file: copied to "SPVERL.TMP", swept into a grid of
// the working relief that is combined by the logic code. A profile file of fewer than 2 bytes is
// said (the grid is not begun); a selection of more than 200,000 records is swept from its file.
TGeneratorEnd RasterizeLineSweep(std::string_view profileName, int16_t side, uint8_t roundEnds,
                                 uint8_t logic, float base, uint8_t ignored, uint8_t subtractMax,
                                 TProgress& progress);
// The profile file copied to the running profile file "SPVERL.TMP"; a file of fewer than 2 bytes
// is said and false.
bool TakeRunningProfile(std::string_view profileName);
// A ".PLI" name in the "PROJECT" folder; any other becomes a built-in profile's file.
void ResolveLineSweepProfile(Str255& name, int maxLength);
// The recompute entry of a profile generator: object n's stored profile resolved as above, then
// its kernel run on that file through the common recompute steps (cache, inactive objects),
// with the screen's progress.
using TProfileObjectKernel =
    std::function<TGeneratorEnd(std::string_view profile, TProgress& progress)>;
void RecomputeProfileObject(int32_t n, TReliefLogic logic, const Str255& profile,
                            const TProfileObjectKernel& kernel);
void EditLineSweepObject(uint8_t create);
void RecomputeLineSweepObject(int32_t n);

} // namespace vumo
