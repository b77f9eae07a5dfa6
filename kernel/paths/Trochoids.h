// Trochoidal loops: the tool runs along a guide path in a chain of small circular loops. The
// generator of the loops and the vortex path along one closed contour built on it. Pure: records
// in, records and a named error out.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

enum class TTrochoidError : int8_t {
    None,
    NoHelix,      // the entry helix gives no path; the loops are still written
    ZeroLength,   // a path of length 0 gets no loops
    TooManyLoops, // a path longer than the most loop points allow
    NoLoops,      // a loop radius or pitch that is not above 0
    NoContour,    // fewer than 3 distinct points, or a contour too small for the loops
};

constexpr int32_t kLoopPoints = 100;          // records of one loop
constexpr double kMaxLoopPoints = 41297762.0; // the most loop points of one path

// The centre points of one path at the step e: the start, then points every e along each
// segment counted from its start vertex; vertices are not emitted.
void ResampleAtStep(const TVectorRecord* path, int32_t n, double e,
                    std::vector<TVectorRecord>& out);

// Appends the entry helix at the centre with radius R and pitch h, reaching depth D at angle 0,
// where a loop begins. False when it gives no path.
bool AppendTrochoidHelix(std::vector<TVectorRecord>& out, float cx, float cy, float R, float h,
                         float D);

// The loops of every path of the records appended to out: radius R, the centre advancing p per
// loop, depth D; startHelix 'J' enters every path by a helix of pitch h. Paths that fail are
// skipped; the last failure comes back.
TTrochoidError AppendTrochoids(const TVectorRecord* records, int32_t count, int32_t loopPoints,
                               float R, float p, bool counterClockwise, float h, float D,
                               char startHelix, std::vector<TVectorRecord>& out);

// The vortex path along one closed contour, appended to out (2D, Z = 0). The loops have the
// radius `step` and advance by `step` per loop along a guide path kept inside the contour, so
// that the loops stay at least `clearance` off it. `depth` is the Z of the cutting records.
// side 1 turns the loops counter-clockwise, -1 clockwise: the cutter engages the material on one
// side or the other of its travel.
TTrochoidError VortexMillContour(const TVectorRecord* contour, int32_t count,
                                 std::vector<TVectorRecord>& out, float depth, float clearance,
                                 float step, int side);

} // namespace vumo
