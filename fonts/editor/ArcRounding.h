// The arc rounding filter of converted glyphs: arcs rounded to hundredths (radius in glyph
// units, start and sweep in degrees), the gaps that this opens at the arc ends closed, and lines
// that only repeat an arc's end dropped.
#pragma once

#include "fonts/editor/GlyphWork.h"

#include <string_view>

namespace vumo {

// The arc with rounded radius, start and sweep.
TVectorRecord RoundGlyphArc(const TVectorRecord& arc);
// The filtered records of a glyph.
TGlyph RoundGlyphArcRecords(const TGlyph& glyph);
// Appends the filtered records of the source file to the target file.
void RoundGlyphArcs(std::string_view source, std::string_view target);

} // namespace vumo
