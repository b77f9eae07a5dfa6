// The three marks of the text workspace, drawn over the view in exclusive-or so that drawing a
// mark again takes it away: the frame of the current line or block (dotted), the caret of the
// typed entry in the drawing, and the cross at the current line's reference point. Each keeps a
// shown flag, so that it is erased only while it is shown; a redraw of the view forgets them
// (ForgetTextMarks) and the workspace draws them again.
#pragma once

#include "kernel/fonts/HZE_layout.h"

#include <cstdint>

namespace vumo {

struct TTextMarks {
    // Frame mark: a rectangle (block of several lines) or a single line's frame.
    bool FrameShown = false;
    bool FrameBlock = false;
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TTextFrame Frame;
    // Caret: the right edge of the text before the cursor, from (CX1, CY1) to (CX2, CY2).
    bool CaretShown = false;
    float CX1 = 0, CY1 = 0, CX2 = 0, CY2 = 0;
    // Origin cross.
    bool OriginShown = false;
    float OX = 0, OY = 0;
};
extern TTextMarks TextMarks;

// After a redraw of the view nothing of the marks is left on the screen.
void ForgetTextMarks();
void EraseFrameMark();
void EraseCaretMark();
void EraseOriginMark();
void EraseTextMarks();

// The frame mark of the block of line n (whole: in block mode) or of the line alone; its frame
// also goes into the current line's frame when it is the current line.
void MarkCurrentTextBlock(int32_t n, bool whole);
// The shown frame mark moved by an offset (the positioning preview).
void ShiftFrameMark(float dx, float dy);
void MoveOriginMark(float x, float y);
// The caret after the first `before` characters of the current line's text.
void PlaceCaret(int16_t before);
// The caret's edge for a line and a cursor (the first `before` characters), without drawing.
void CaretEdge(const TTextLine& line, int16_t before, float& x1, float& y1, float& x2, float& y2);

} // namespace vumo
