// The gradation curve: a contrast curve over relative depths (0 .. 1), steeper in the middle for
// a positive value and flatter for a negative one. The dither methods of the raster cut pass their
// cell values through it; the line cut and the relief pattern engraving pass their path depths.
#pragma once

#include "kernel/ProfileFiles.h"
#include "state/VecRecords.h"

#include <string_view>
#include <vector>

namespace vumo {

// Values below this leave path depths as they are.
constexpr float kGradationThreshold = 0.02f;

// The curve of g (-0.5 .. 0.5) as a profile curve of length and height 1: a cubic Bezier from
// (0, 0) to (1, 1) sampled at 21 points; g = 0 is the identity.
void BuildGradationCurve(float g, TProfileCurve& curve);
// The curve's value at a relative depth u, by the nearest of its 2000 samples (u held to 0 .. 1).
float GradationSample(const TProfileCurve& curve, float u);
// Every op-12 record's Z (a depth 0 .. fullDepth) passed through the curve of g; the other records
// as they were. Nothing for |g| below the threshold or a full depth that is not positive.
void GradeRecordDepths(std::vector<TVectorRecord>& records, float g, float fullDepth);
// The same on a whole path file, rewritten in place; the file is not touched when nothing changes.
void ApplyDepthGradation(std::string_view pathFile, float g, float fullDepth);

} // namespace vumo
