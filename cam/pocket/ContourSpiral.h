// The contour spiral: one continuous path from a seed point inside a closed contour, growing
// revolution by revolution until it runs along the contour. Every point of a revolution lies on
// the spoke from the seed to a contour vertex, so the contour must be star-shaped as seen from
// the seed.
#pragma once

#include "state/ErrorCodes.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The most points one spiral may hold.
constexpr int32_t kContourSpiralMaxPoints = 200000;

// Pending error codes of the spiral.
enum : int32_t {
    // the leftward line from the seed does not cross exactly once
    SpiralErrorNotInside = Code(ErrorCode::SpiralNotInside),
    // a spoke from the seed to a vertex crosses the contour
    SpiralErrorCrossing = Code(ErrorCode::SpiralCrossing),
    // the spiral would hold more than 200,000 points
    SpiralErrorTooLong = Code(ErrorCode::SpiralTooLong),
    // a step-over or a contour that gives no revolutions
    SpiralErrorNoSpiral = Code(ErrorCode::SpiralNoSpiral),
};

// Builds the spiral of the records into out (op 11 first, then op 10, Z 0). Seed mode 1 seeks
// one seed for the whole list (a square's bounds fall back to -1), -1 one seed per path. Points
// within the entry radius of the seed are dropped (the first dropped one becomes the start
// point); a point no farther than the minimum spacing from the last one is dropped. The final
// contour adds the contour itself after the last revolution. Errors through PendingErrorCode;
// a run that fails leaves out as the runs before it made it. colour >= 0 draws the points.
void ContourSpiral(const TVectorRecord* records, int32_t count, std::vector<TVectorRecord>& out,
                   TVectorRecord& start, int seedMode, float step, float minSpacing,
                   float entryRadius, bool finalContour, int16_t colour);

} // namespace vumo
