// The sense of a glyph's contours: outer contours run counter-clockwise and holes clockwise, so
// that engraving and filling treat them alike. Reversing every path of a glyph file, the test
// which closed contours run against that rule, and turning just those contours round.
#pragma once

#include "fonts/editor/GlyphWork.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vumo {

// Every path of the glyph reversed record by record (Bezier and spline points re-labelled);
// nothing when the glyph holds arcs or smooth curves, which this cannot turn round.
std::optional<TGlyph> ReverseGlyphRecords(const TGlyph& glyph);
// Reverses every path of a glyph file in place; arcs and smooth curves go through flattening,
// reversal and arc fitting within the tolerance of the general settings.
void ReverseGlyphPaths(std::string_view file);

struct TContourPoint {
    double x, y;
};
using TContour = std::vector<TContourPoint>;
// For each contour whether it runs against the rule: a closed contour of more than three points
// that runs counter-clockwise while it is a hole, or clockwise while it is an outer contour
// (nesting counted over all contours). Open and short contours are never flagged.
std::vector<bool> ContoursAgainstRule(const std::vector<TContour>& contours);

// The paths of a glyph (index ranges [first, end) of its records, each starting at a move) and
// their flattened contours.
struct TGlyphPaths {
    std::vector<std::pair<size_t, size_t>> Ranges;
    std::vector<TContour> Contours;
};
TGlyphPaths SplitGlyphPaths(const TGlyph& glyph);

// Orients the glyph file: exactly the contours that run against the rule are reversed (a wrong
// hole alone is turned, its outer contour stays). True when anything was reversed.
bool OrientGlyphFile(std::string_view file);

} // namespace vumo
