// The cord: a profile swept along the selected contours as a round rope, then cut into slanted
// strands that follow each other along the rope, each a short raised bar across it; the rope
// keeps its heights only under the strands, raised by them.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TCordSettings {
    float StrandSize = 30;     // percent of the profile's length
    float StrandSpacing = -25; // extra spacing between strands, percent
    float StrandAngle = 30;    // degrees against the rope's cross direction
    float BaseHeight = 0;      // mm
};

// The strand sizes from the length L of the rope's profile: the half-length of a strand, the
// period of the strands along the rope and the height of the strand profile.
struct TCordSizes {
    float HalfLength = 0, Period = 0, Height = 0;
};
TCordSizes CordStrandSizes(float profileLength, const TCordSettings& s);

// One strand: its ends S and E (Z 0) around its point on the rope.
struct TCordStrand {
    TVectorRecord Start, End;
};

// The strands along the paths of the records (a move starts a path): the paths cut into dashes
// of half a period with gaps of half a period (stretched so that a whole number of periods fits
// a path of at least two), a strand at the end of every dash, across the path's direction there
// turned by the angle; the very last dash gets one only at least 0.9 periods from the one before.
std::vector<TCordStrand> PlaceCordStrands(const std::vector<TVectorRecord>& records,
                                          const TCordSizes& sizes, float angleDegrees);

enum class TCordError : uint8_t { None, NoProfile, Cancelled };

// The whole kernel on a begun, empty grid: the rope swept with the profile, the strands swept
// into a second grid with the strand profile, and the rope kept only under the strands, raised
// by them (heights held within the grid's range).
TCordError RasterizeCordGrid(const std::vector<TVectorRecord>& records, const TProfileCurve& rope,
                             const TCordSettings& s, TGeneratorGrid& grid, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on "VekAR1.TMP" with the profile file; an empty name does nothing.
TGeneratorEnd RasterizeCord(std::string_view profileName, TReliefLogic logic,
                            const TCordSettings& s, TProgress& progress);
void EditCordObject(uint8_t create);
void RecomputeCordObject(int32_t n);

} // namespace vumo
