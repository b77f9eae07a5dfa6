// Profile cutting along the stamp contours (command 2011): a flank with the shape of the stamp
// profile cut around the contours, by offsets at the distances of the profile's points each at
// its depth, or by rings whose heights are read from the profile by distance. The result goes to
// tool-path layer file 11 behind the tool block of the stamp profile dialog.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

void RunProfileCutting();
void RunProfileKind(std::string_view contours, int32_t kind, float flankCosine);

// Segment k of the profile points (0-based): dx = |X(k) - X(k - 1)| (at least 0.0001), X and Y
// of point k; k at or beyond the last point reads the last segment. False (after message 28)
// when the profile holds fewer than two points; dx, X and Y are then 0.
struct TProfileSegment {
    float dx = 0, x = 0, y = 0;
};
bool ReadProfileSegment(const std::vector<TVectorRecord>& profile, int32_t k, TProfileSegment& s);

// The height of a flank pass at the relative distance x (0 at the contour, 1 at the step) for
// the flank cosine c and the depth: along a circular arc from 0 to the depth.
float FlankPassValue(float x, float c, float depth);

// Appends the paths of source to target with every line at the depth: a move at Z 0, the plunge
// to its point, then the lines as 3D lines; repeated points are left out.
void AppendPathsAtDepth(std::string_view source, std::string_view target, float depth);

// One flank pass: the offsets at the step of the last stage-1 run (working distance Dw) with
// their reached distance, turned into 3D paths rising along the arc of the flank cosine to the
// depth, the parts below the level left out. 100 when no point reached the depth.
void ProfileFlankPass(std::string_view target, uint8_t side, float flankCosine, float depth,
                      float level, float step, float Dw, const TExtentsPairH2R& box);

void ProfileByOffsetSteps(std::string_view contours, std::string_view target, float flankCosine);
void ProfileByFlankRings(std::string_view contours, std::string_view target, float flankCosine);
void ProfileByCells(std::string_view contours, int32_t kind, float flankCosine);

} // namespace vumo
