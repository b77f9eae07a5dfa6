// Two small shape routines that several generators share: a profile curve of one of six fixed
// cross-section types (step, straight, circular, parabolic, S-curve), optionally followed by a
// flat run, and the rescaling of a finished generator grid so that its highest point reaches a
// given height.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefGenerator.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vumo {

// The points (distance, height; both 0 .. 1) of a profile type, a move to (0, 0) first; with a
// flat run c above 0 the point (c + 1, 1) ends it. Unknown types are the straight rise.
std::vector<TH2RRecord> ProfileTypePoints(int16_t type, float c);

// The profile of the type resampled with the scales (heights times heightScale, length and step
// times lengthScale), handed out in its four parts.
void BuildProfileCurveByType(int16_t type, std::array<float, kProfileSamples>& samples,
                             float& length, float c, float& step, float& endHeight,
                             float lengthScale, float heightScale);
// The same as one curve.
TProfileCurve ProfileCurveByType(int16_t type, float c, float lengthScale, float heightScale);

// Rescales the grid so that its highest point reaches the height h (mm): every set point's height
// in mm (its steps times the Z step plus the Z offset) times h / the highest such height, written
// back in Z steps; empty points stay empty. A grid whose highest height is 0 stays as it is.
void ScaleGridToHeight(TGeneratorGrid& grid, float h);

} // namespace vumo
