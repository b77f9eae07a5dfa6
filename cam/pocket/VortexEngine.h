// Vortex (trochoidal) milling: the tool runs along a guide path in a chain of small circular
// loops. The loop generator, the guide path and finishing contour of a pocket or cut-out with
// the clearing of its interior, and the spiral pocket built on the contour spiral. All write
// finished tool-path records (Z the depth below the surface) and report through
// PendingErrorCode.
#pragma once

#include "kernel/CamOpRecords.h"
#include "kernel/features/MillFeatureSettings.h"
#include "kernel/paths/Trochoids.h"
#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Pending error codes of vortex milling.
enum : int32_t {
    // the entry helix gives no path; the loops are still written
    VortexErrorNoHelix = Code(ErrorCode::VortexNoHelix),
    // a path of length 0 gets no loops
    VortexErrorZeroLength = Code(ErrorCode::VortexZeroLength),
    VortexErrorTooManyLoops = Code(ErrorCode::VortexTooManyLoops),
    // an offset or clearing file larger than its array
    VortexErrorArrayFull = Code(ErrorCode::VortexArrayFull),
    VortexErrorTooManyRecords = Code(ErrorCode::VortexTooManyRecords),
    // a loop radius or pitch that is not above 0
    VortexErrorNoLoops = Code(ErrorCode::VortexNoLoops),
};

constexpr int32_t kLongestVortexPath = 200000;

// The values that the settings and the tool give the loops.
struct TVortexValues {
    float LoopRadius;    // R
    float LoopPitch;     // p
    float HelixPitch;    // h
    float GuideDistance; // d
    float StepOver;      // s
    float LineSpacing;   // w
    float Depth;         // D
    float TipRadius;     // r
};
TVortexValues VortexValues(const TMillFeatureSettings& f, const TCamOpSettings& s,
                           const TToolRecord& tool);

// Appends the entry helix at the centre with radius R, reaching depth D at angle 0. False (and
// error 120) when it gives no path.
bool AppendEntryHelix(std::vector<TVectorRecord>& out, float cx, float cy, float R, float h,
                      float D);

// The kernel's loops of every path appended to out, its error set as the pending error; bounds
// grow by what is written, and a colour of 0 or more draws it.
void AppendTrochoids(const TVectorRecord* records, int32_t count, int32_t loopPoints, float R,
                     float p, bool counterClockwise, float h, float D, char startHelix,
                     std::vector<TVectorRecord>& out, TExtentsPairH2R& bounds, int16_t colour);

// Entries 2-4 on the selection "VekAR1.TMP": the loops along the guide path, the clearing of
// the interior by the settings' method, then the finishing contour, appended to out. The
// working settings carry the side and method; bounds come back.
void VortexRingAndClearing(TCamOpSettings s, const TMillFeatureSettings& f, const TToolRecord& tool,
                           std::vector<TVectorRecord>& out, TExtentsPairH2R& bounds,
                           int16_t colour);
// Entry 5: the spiral from a seed inside the tool-centre contour out to it.
void VortexSpiralPocketCore(TCamOpSettings s, const TMillFeatureSettings& f,
                            const TToolRecord& tool, std::vector<TVectorRecord>& out,
                            TExtentsPairH2R& bounds, int16_t colour);

// Widens the bounds by the op-10/11/12 records.
void GrowBounds(TExtentsPairH2R& bounds, const TVectorRecord* records, size_t n);

} // namespace vumo
