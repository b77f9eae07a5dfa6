// The tool's side profile as a curve of evenly spaced heights, and the stamping of a tool along
// path records into a generator grid: the cut keeps the deepest value per grid point.
#pragma once

#include "relief/core/ReliefGenerator.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kToolProfileSamples = 2000;

#pragma pack(push, 1)
// Heights of the tool's cutting edge by the distance from its axis: sample i lies at i x Step.
struct TToolProfileCurve {
    float Length = 0; // the largest distance from the axis, mm
    float Step = 0;   // Length / (samples - 1)
    float EndHeight = 0;
    float Samples[kToolProfileSamples] = {};
};
#pragma pack(pop)
static_assert(sizeof(TToolProfileCurve) == 8012, "a profile curve record is 8012 bytes");

// The profile of a path file (X the distance from the axis, Y the height of the cutting edge,
// the tip highest: the edge at distance r cuts profileMax - sample(r) less deep than the tip) as
// 2000 samples. False (the curve empty) when the file holds fewer than two points or no width.
bool LoadToolProfileCurve(std::string_view fileName, TToolProfileCurve& curve);
bool ToolProfileCurveFromPoints(const std::vector<TVectorRecord>& points, TToolProfileCurve& curve);
float GetToolProfileCurveMax(const TToolProfileCurve& curve);

// Stamps the tool along the records into the grid within the box (Min and Max X, Y). Z is the
// tool tip's level (the tip's sample the highest); a point gets (Z - profileMax) + the tool's
// height at its distance from the axis, written where above 0.0005 by maximum. Ops 11, 13 and 27
// start a path (a start of Z above 0 is plunged: a disc); ops 10 and 12 cut to their point: a flat
// segment swept whole and a disc at its end, one whose Z changes cut into equal steps of at most
// `step` with a disc at each. The grid's rows are shared out among the threads (1 or more), each
// writing only its own rows.
void RasterizeToolPath(const TVectorRecord* records, int32_t count, const TExtentsPair& box,
                       float step, TGeneratorGrid& grid, const TToolProfileCurve& profile,
                       float profileMax, int threads = 1);

} // namespace vumo
