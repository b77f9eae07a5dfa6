#include "text/TextMarks.h"

#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/ModuleState.h"
#include "text/TextWorkspace.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

TTextMarks TextMarks;
VUMO_STATE(TextMarks, Drawing);

namespace {

// Exclusive-or in the highlight colour: a second drawing restores the screen pixel for pixel.
constexpr int kXor = 7;
constexpr int16_t kHighlight = 13;

void DrawFrame() {
    TTextMarks& m = TextMarks;
    SetDrawModeColour(kXor, kHighlight);
    SetLineStyle(4, 0x3333, 1);
    if (m.FrameBlock) {
        MoveToWorld(m.X1, m.Y1);
        LineToWorld(m.X2, m.Y1);
        LineToWorld(m.X2, m.Y2);
        LineToWorld(m.X1, m.Y2);
        LineToWorld(m.X1, m.Y1);
    } else {
        // The frame drawing shows outlines only while they are asked for.
        const uint8_t keep = TextLayout.TextOutline;
        TextLayout.TextOutline = 1;
        DrawTextFrame(m.Frame, kXor, kHighlight);
        TextLayout.TextOutline = keep;
    }
    SetLineStyle(0, 0xFFFF, 1);
    ResetDrawMode();
}

void DrawCaret() {
    const TTextMarks& m = TextMarks;
    int32_t ax, ay, bx, by;
    WorldToScreen32(m.CX1, m.CY1, ax, ay);
    WorldToScreen32(m.CX2, m.CY2, bx, by);
    const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    if (len < 1) return;
    // A second line one pixel beside the first, and strokes of about 4 pixels across both ends.
    const double nx = -dy / len, ny = dx / len;
    const auto px = [](double v) { return static_cast<int16_t>(std::lround(v)); };
    // A solid pen whatever the drawing before left: a second drawing must hit the same pixels.
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(kXor, kHighlight);
    DrawLine(px(ax), px(ay), px(bx), px(by));
    DrawLine(px(ax + nx), px(ay + ny), px(bx + nx), px(by + ny));
    DrawLine(px(ax - 2 * nx), px(ay - 2 * ny), px(ax + 3 * nx), px(ay + 3 * ny));
    DrawLine(px(bx - 2 * nx), px(by - 2 * ny), px(bx + 3 * nx), px(by + 3 * ny));
    ResetDrawMode();
}

void DrawOrigin() {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(kXor, kHighlight);
    DrawMarker(9, TextMarks.OX, TextMarks.OY);
    ResetDrawMode();
}

TTextFrame FrameOf(TTextLine line) {
    ClearTextLineExtra(line.Frame);
    ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, kXor, kHighlight, false);
    return line.Frame;
}

} // namespace

void ForgetTextMarks() {
    TextMarks.FrameShown = TextMarks.CaretShown = TextMarks.OriginShown = false;
}

void EraseFrameMark() {
    if (!TextMarks.FrameShown) return;
    DrawFrame();
    TextMarks.FrameShown = false;
}

void EraseCaretMark() {
    if (!TextMarks.CaretShown) return;
    DrawCaret();
    TextMarks.CaretShown = false;
}

void EraseOriginMark() {
    if (!TextMarks.OriginShown) return;
    DrawOrigin();
    TextMarks.OriginShown = false;
}

void EraseTextMarks() {
    EraseCaretMark();
    EraseOriginMark();
    EraseFrameMark();
}

void MarkCurrentTextBlock(int32_t n, bool whole) {
    EraseFrameMark();
    TTextMarks& m = TextMarks;
    int32_t first = n, last = n;
    FindTextBlock(n, whole, first, last);
    bool any = false;
    TTextFrame own;
    for (int32_t i = first; i <= last; ++i) {
        TTextLine line;
        if (i == TextStore.CurrentTextObject)
            line = TextStore.TextFontRecord;
        else
            LoadTextLineParams(i, line);
        const TTextFrame f = FrameOf(line);
        if (i == n) own = f;
        for (auto [x, y] : {std::pair{+f.P1X, +f.P1Y}, std::pair{+f.P2X, +f.P2Y},
                            std::pair{+f.P3X, +f.P3Y}, std::pair{+f.P4X, +f.P4Y}}) {
            if (!any) m.X1 = m.X2 = x, m.Y1 = m.Y2 = y, any = true;
            m.X1 = std::min(m.X1, x), m.X2 = std::max(m.X2, x);
            m.Y1 = std::min(m.Y1, y), m.Y2 = std::max(m.Y2, y);
        }
    }
    m.FrameBlock = last > first;
    m.Frame = own;
    if (n == TextStore.CurrentTextObject) TextStore.TextFontRecord.Frame = own;
    DrawFrame();
    m.FrameShown = true;
}

void ShiftFrameMark(float dx, float dy) {
    TTextMarks& m = TextMarks;
    const bool shown = m.FrameShown;
    EraseFrameMark();
    m.X1 += dx, m.X2 += dx, m.Y1 += dy, m.Y2 += dy;
    TTextFrame& f = m.Frame;
    f.P1X += dx, f.P2X += dx, f.P3X += dx, f.P4X += dx;
    f.P1Y += dy, f.P2Y += dy, f.P3Y += dy, f.P4Y += dy;
    if (shown) {
        DrawFrame();
        m.FrameShown = true;
    }
}

void MoveOriginMark(float x, float y) {
    EraseOriginMark();
    TextMarks.OX = x, TextMarks.OY = y;
    DrawOrigin();
    TextMarks.OriginShown = true;
}

void CaretEdge(const TTextLine& line, int16_t before, float& x1, float& y1, float& x2, float& y2) {
    TTextLine copy = line;
    TTextFrame full;
    if (copy.WidthMode == 'T') {
        // A squeezed line is measured as it runs, and as filling its field when it is wider.
        copy.WidthMode = 'V';
        full = FrameOf(copy);
        if (std::hypot(full.P2X - full.P1X, full.P2Y - full.P1Y) > copy.Length + 0.002f) {
            copy.WidthMode = 'B';
            full = FrameOf(copy);
        }
    } else {
        full = FrameOf(copy);
    }
    const int16_t count = std::clamp<int16_t>(before, 0, static_cast<int16_t>(line.Text.len));
    if (count == 0) {
        // Nothing before the cursor: the caret stands on the line's left edge.
        x1 = full.P1X, y1 = full.P1Y, x2 = full.P4X, y2 = full.P4Y;
        return;
    }
    copy.Text = ShortString<100>(std::string(line.Text.view().substr(0, count)));
    copy.Alignment = 76;
    copy.X = full.P1X, copy.Y = full.P1Y;
    if (copy.ArcRadius != 0) {
        // The part runs on the line's own baseline circle. A negative radius is measured from
        // the centre to the aligned edge, so the alignment takes the baseline in from it; a
        // positive one is the baseline's radius already (the alignment moves the circle only).
        float r = copy.ArcRadius;
        if (r < 0) {
            r = -r;
            const int vertical = line.Alignment >> 6;
            if (vertical == 2) r -= line.Height / 2;
            if (vertical == 3) r -= line.Height;
        }
        copy.ArcRadius = r;
        if (copy.Direction == 'P') {
            copy.Angle = static_cast<float>(full.Start1 / kDegree + 90);
            copy.X = full.P4X, copy.Y = full.P4Y;
        } else {
            copy.Angle = static_cast<float>(full.Start1 / kDegree - 90);
        }
    }
    const TTextFrame part = FrameOf(copy);
    x1 = part.P2X, y1 = part.P2Y, x2 = part.P3X, y2 = part.P3Y;
}

void PlaceCaret(int16_t before) {
    EraseCaretMark();
    TTextMarks& m = TextMarks;
    CaretEdge(TextStore.TextFontRecord, before, m.CX1, m.CY1, m.CX2, m.CY2);
    DrawCaret();
    m.CaretShown = true;
}

} // namespace vumo
