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

// Stamps the tool along the records (ops 11, 13, 27 start a path, stamped as a plunge when their
// Z is above 0; ops 10 and 12 cut to their point; Z is the depth below the surface, positive
// down) into the grid within the box (Min and Max X, Y): segments whose depth changes are stamped
// every step, flat ones swept whole. Depths go in as Z steps of the grid's header. The grid's rows
// are shared out among the threads (1 or more), each of which writes only its own rows.
void RasterizeToolPath(const TVectorRecord* records, int32_t count, const TExtentsPair& box,
                       float step, TGeneratorGrid& grid, const TToolProfileCurve& profile,
                       float profileMax, int threads = 1);

} // namespace vumo
