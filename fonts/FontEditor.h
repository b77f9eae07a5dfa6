// The font editor workspace. This version does not have it yet: the command says so, and the
// editor's current-glyph record exists so that start-up can reset it.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TFontEditorGlyph {
    ShortString<16> fontName;
    uint8_t state = 255;
    uint8_t code = 'A';
    uint8_t flag = 0;
};
extern TFontEditorGlyph FontEditorGlyph;

void ResetFontEditorGlyph();
void RunFontEditor(); // 9911

} // namespace vumo
