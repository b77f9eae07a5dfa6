// Text lines laid out: a line of the drawing's text (state/TextRecords.h) glyph by glyph,
// measuring with the width modes, the frame of the band the text occupies, and drawing that frame.
#pragma once

#include "kernel/fonts/HZE_render.h"
#include "state/ShortString.h"
#include "state/TextRecords.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

struct TTextLayoutState {
    // Fast display: text lines are shown as their frames (DrawTextFrame draws only then).
    uint8_t TextOutline = 0;
};
extern TTextLayoutState TextLayout;

uint8_t ToUpperCP437(uint8_t code, bool& changed);

void MeasureTextLine(const TTextHeader& header, TTextLine& line, float& height, float& length);
void LayoutTextLine(const TTextHeader& header, const TTextLine& line, const TTextFrame& frame,
                    const TRecordTarget& target);
// Renders the line into the target (and onto the screen through the view); the line's parameter
// part is left as it was. The frame is computed again for width mode 'T'.
void RenderTextLine(const TTextHeader& header, TTextLine& line, TTextFrame& frame,
                    const TRecordTarget& target);
void RenderTextLine(const TTextHeader& header, TTextLine& line, TTextFrame& frame,
                    int16_t outputHandle);
void ComputeTextLineFrame(const TTextHeader& header, TTextLine& line, TTextFrame& frame,
                          int rasterMode, int16_t colour, bool draw);
void DrawTextFrame(const TTextFrame& frame, int rasterMode, int16_t colour);

} // namespace vumo
