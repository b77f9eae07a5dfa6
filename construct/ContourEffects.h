// Contour effects on the selected paths: a dash pattern repeated along every path (optionally
// stretched so that a whole number of repeats fits), dots at a fixed spacing, and stamped shapes
// (triangle, rectangle, ellipse) put on every dot. Command 628 offers the three.
#pragma once

#include "construct/EditCommon.h"
#include "state/ConstructSettings.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The most records one dash run writes; a run that would write more stops with an error and
// changes nothing.
constexpr size_t kDashOutputLimit = 20000000;

// The pattern applied to every path of the input. False (out empty) when the output would pass
// the limit (a smaller one lets tests reach it cheaply). A pattern whose values in use add up to
// no length copies the paths unchanged.
bool ApplyDashPattern(const TPath& input, const TDashPattern& pattern, bool stretch, TPath& out,
                      size_t outputLimit = kDashOutputLimit);
// The whole source read, its drawing erased, the pattern applied and drawn (colour 12), the result
// written as the target. On any failure the source's drawing comes back, message 8 shows and the
// target stays as it was; false then.
bool ApplyDashPatternToFile(std::string_view source, std::string_view target,
                            const TDashPattern& pattern, bool stretch,
                            size_t outputLimit = kDashOutputLimit);
// The pattern of dots every s along each path.
TDashPattern DotPattern(float spacing);

// The line points of the records as dots (a move and a line at each), every point closer than
// the limit to an earlier kept one dropped.
TPath ThinPointsToDots(const TPath& records, float limit);
// The same on the selection file; more than 5000 points ask first (no: false, file unchanged).
bool ThinPointsToDots(float limit);

// The shape centred on the origin: 1 triangle, 2 rectangle, 3 ellipse; empty for other kinds.
TPath BuildStampShape(uint8_t shape, float width, float height);
// The records with every dot (a move followed by a line to the same point) replaced by the shape
// moved onto it; moves followed by nothing are dropped.
TPath StampShapesAtDots(const TPath& records, const TPath& shape);

bool PointsAlongContours();
void DashPatternCommand();
void StampShapesCommand();
// The pattern chooser: true with the chosen pattern on OK (group 18 written back).
bool ChooseDashPattern(TDashPattern& chosen);
// The values of one pattern edited; true on OK (count and total brought up to date).
bool EditDashPattern(TDashPattern& pattern);
void ContourEffectsMenu(); // 628

} // namespace vumo
