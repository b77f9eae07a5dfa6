// Automatic kerning: a kerning value for every pair of characters of the current font, measured
// from the free space between the two glyphs rasterised side by side on a 0.1-unit grid.
#pragma once

#include "fonts/FontEditor.h"

#include <cstdint>

namespace vumo {

// The measurement of one pair from its row profiles (pixels): the free fraction f, the smallest
// gap g and the value in tenths of a glyph unit (not yet limited).
struct TKerningMeasure {
    double FreeFraction = 0;
    int32_t SmallestGap = 0;
    int32_t Value = 0;
};
// v = rnd(((1 - f) d - rnd(g/10 f 10) / 10) 10) with f = (sum of gaps) / (al + ar).
TKerningMeasure KerningFromProfiles(const int16_t* left, const int16_t* right, int rows, int32_t al,
                                    int32_t ar, double d);

// mode 1 fills the class table, mode 0 the header's pair values; d the wanted distance.
void AutoKernFont(TEditorFont& font, bool display, int mode, float d);
// After an import: the editor's font kerned with the class table and the distance 0.2.
void AutoKernEditorFont();
// Command 8986: asks for the distance and kerns the editor's font.
void AutoKernCommand(TEditorFont& font, int mode);

} // namespace vumo
