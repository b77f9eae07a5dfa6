// The line gradient generator: a band along one straight line whose cross-section changes steadily
// from a first profile at the line's start to a second one at its end, symmetric about the line
// and cut square at both end points.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vumo {

// The band's outline: A - N1, B - N2, B + N2, A + N1 and back, with N1 and N2 the normals of AB of
// the two profiles' lengths.
std::array<TVectorRecord, 5> LineGradientOutline(const TVectorRecord& a, const TVectorRecord& b,
                                                 float length1, float length2);

// The height (mm, base included) at P, false where P's foot on AB falls outside it: at the
// relative distance u from the line (the half width changing linearly from A to B), the two
// profiles' samples blended by the position along the line.
bool LineGradientHeightAt(const TVectorRecord& a, const TVectorRecord& b, const TProfileCurve& c1,
                          const TProfileCurve& c2, float base, double px, double py, double& h);

// Raises the begun grid inside the band: a point takes round(h / Z step) when that is higher.
// Cancelled: the lines done so far stay in the grid.
bool RasterizeLineGradientGrid(const TVectorRecord& a, const TVectorRecord& b,
                               const TProfileCurve& c1, const TProfileCurve& c2, float base,
                               TGeneratorGrid& grid, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the line of "VekAR1.TMP" (its first two records) with the two profile files,
// combined into the working relief by the logic code.
TGeneratorEnd RasterizeLineGradient(std::string_view profile1, std::string_view profile2,
                                    uint8_t logic, float baseHeight, TProgress& progress);
void EditLineGradientObject(uint8_t create);
void RecomputeLineGradientObject(int32_t objectNumber);

} // namespace vumo
