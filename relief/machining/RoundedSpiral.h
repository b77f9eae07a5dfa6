// Rectangle spirals that clear an area in one continuous pass: C, a rectangular spiral whose
// corners are rounded by quadratic Bezier curves as far as the room to the edge allows, and T,
// straight sides joined by circular corners of a given radius.
#pragma once

#include "relief/machining/AreaPatterns.h"

#include <string_view>
#include <vector>

namespace vumo {

// The pattern in memory; letters other than C and T give none.
std::vector<TVectorRecord> RoundedSpiralRecords(char letter, char direction, float cornerRadius,
                                                float step, const TPatternArea& area);

// Points per radian of the corner arcs of T for radii rx, ry.
double RoundedArcDensity(float rx, float ry);

// Writes the pattern file new. direction 'A': from the outside inwards.
TPatternError BuildRoundedSpiralPattern(char letter, char direction, std::string_view patternFile,
                                        float cornerRadius, float step, float Ymax, float Xmax,
                                        float Ymin, float Xmin);

} // namespace vumo
