// The progress bar and busy mark at the top of the side panel, and the 8 x 16 character cells of
// the DOS-style parts of the interface with their built-in symbol glyphs.
#include "platform/HGRAF.h"

#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/Rounding.h"
#include "state/FrameAreas.h"

#include <algorithm>
#include <cstdio>

namespace vumo {

namespace {

uint32_t StatusRgb() {
    return AddToRgb(static_cast<uint32_t>(Scheme.UiColorStatus), 10);
}
int16_t FieldTop() {
    return FrameAreas.SidePanelArea.top;
}

// Maps step i to a pixel column in the 175 pixel wide bar, cut off at the right screen edge. With
// x0 = 1000 and total = 50, step 10 gives 1000 + 35 = 1035. A total of zero or less divides by 1
// instead.
int16_t BarX(int32_t i, int32_t total) {
    TProgressState& p = View.Progress;
    const double t = total > 0 ? total : 1;
    // Kept in 64 bits because a large i with a small total exceeds 32 bits before the minimum
    // below cuts it back.
    const int64_t x = p.x0 + RoundEven(static_cast<double>(i) / t * 175.0);
    return Clamp16(std::min<int64_t>(x, Win.ScreenMaxX));
}

void FillCode(int x1, int y1, int x2, int y2, TColourCode colour) {
    SetFillStyle(1, colour);
    DrawRectangle(Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2));
}

// Writes the number at the middle of the bar (87 is half of 175). The digits are cut to width
// before the percent sign is added, so the sign is never lost.
void PercentText(int64_t percent, int width) {
    TProgressState& p = View.Progress;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(percent));
    std::string text(buf);
    text.resize(std::min<size_t>(text.size(), static_cast<size_t>(width)));
    text += '%';
    SetColour(274);
    SetTextJustify(1, 2);
    DrawTextAt(Clamp16(p.x0 + 87), Clamp16(p.bottom - 11), Str255(text));
    SetTextJustify(0, 2);
    ResetDrawMode();
}

bool Ready() {
    return ProgressEnabled && View.Progress.total > 0;
}

} // namespace

// ---- Progress ------------------------------------------------------------------------------

void BeginProgress(int32_t n) {
    // Sets the bar up for n steps without asking ProgressEnabled; StartProgress makes that check,
    // while BeginSubProgress comes here directly. The bar's left edge and bottom must be stored
    // first, since the frame and all later steps are placed from them.
    TProgressState& p = View.Progress;
    HideMouseCursor();
    p.x0 = Clamp16(Win.ScreenMaxX - 175);
    p.bottom = Clamp16(FieldTop() + 15);
    ClearProgressBar();
    SetColour(12);
    SetLineStyle(0, 0, 1);
    DrawFrame(p.x0, Clamp16(FieldTop() + 16), Win.ScreenMaxX, FieldTop());
    p.drawn = p.x0;
    // At least 1, so that Ready holds and the divisions by total are valid; endMarkTotal keeps n
    // as given, and its reader replaces values below 1.
    p.total = n <= 0 ? 1 : n;
    p.endMarkTotal = n;
    p.busyCount = 0;
}

void StartProgress(int32_t n) {
    if (ProgressEnabled) BeginProgress(n);
}

void ClearProgressBar() {
    FillRectangleRgb(Clamp16(Win.ScreenMaxX - 175), FieldTop(), Win.ScreenMaxX,
                     Clamp16(FieldTop() + 16), StatusRgb());
}

// Paints only the piece between the last drawn column and the new one. With total = 1750 ten steps
// share a pixel, so most calls return without drawing; a step backwards draws nothing either.
void StepProgress(int32_t i) {
    TProgressState& p = View.Progress;
    if (!Ready()) return;
    const int16_t x = BarX(i, p.total);
    if (x <= p.drawn) return;
    FillCode(p.drawn, p.bottom - 14, x, p.bottom, 12);
    p.drawn = x;
}

// Repaints the whole bar, because the percent text lies on top of it and the old digits must go
// before the new ones are written.
void ShowProgress(int32_t i) {
    TProgressState& p = View.Progress;
    if (!Ready()) return;
    const int16_t x = BarX(i, p.total);
    if (x <= p.drawn) return;
    const int64_t percent =
        std::min<int64_t>(100, RoundEven(static_cast<double>(i) / p.total * 100.0));
    if (x < Win.ScreenMaxX)
        FillRectangleRgb(Clamp16(x + 1), FieldTop(), Win.ScreenMaxX, Clamp16(FieldTop() + 16),
                         StatusRgb());
    FillCode(p.x0, p.bottom - 14, x, p.bottom, 12);
    PercentText(percent, 5);
    p.drawn = x;
}

// Outside sub mode this is ShowProgress. In sub mode i counts from the start of the sub-range, and
// the stretch still to come up to the range's end mark is shown in colour 10.
void UpdateProgress(int32_t i) {
    TProgressState& p = View.Progress;
    if (!p.subMode) {
        ShowProgress(i);
        return;
    }
    if (p.total <= 0) return;
    const int32_t now = static_cast<int32_t>(GetTicks());
    // Redraws at most once in 500 ticks; a lastTick of 0 lets the next call through at once.
    if (p.lastTick != 0 && now - p.lastTick < 500) return;
    p.lastTick = now;
    i += p.stepOffset;
    const int16_t x = BarX(i, p.total);
    // Unlike ShowProgress this tests for any difference, so the bar can also move back.
    if (x == p.drawn) return;
    const int64_t percent =
        std::clamp<int64_t>(RoundEven(static_cast<double>(i) / p.total * 100.0), 0, 100);
    // The end mark is counted in the units of the outer total, not in steps: subEnd = 3 of 4 lies
    // round(131.25) = 131 pixels in.
    const double markTotal = p.endMarkTotal > 0 ? p.endMarkTotal : 1;
    const int16_t xs =
        Clamp16(std::min<int64_t>(p.x0 + RoundEven(p.subEnd / markTotal * 175.0), Win.ScreenMaxX));
    if (xs < Win.ScreenMaxX)
        FillRectangleRgb(Clamp16(xs + 1), FieldTop(), Win.ScreenMaxX, Clamp16(FieldTop() + 16),
                         StatusRgb());
    if (xs > x) FillCode(x, p.bottom - 14, xs, p.bottom, 10);
    FillCode(p.x0, p.bottom - 14, x, p.bottom, 12);
    PercentText(percent, 3);
    p.drawn = x;
}

void BeginSubProgress(int32_t position, int32_t end, int32_t total) {
    TProgressState& p = View.Progress;
    // The order of the clamps matters: end needs a valid total, and position needs a valid end.
    total = std::max(total, 1);
    end = std::clamp(end, 1, total);
    position = std::clamp(position, 0, end);
    p.subStart = 0;
    p.subEnd = end;
    p.subTotal = total;
    BeginProgress(total);
    p.subMode = 1;
    // No real column, so that the first update paints even at position 0, where the x equals the
    // x0 that BeginProgress stored.
    p.drawn = 0;
    p.lastTick = 0;
    p.stepOffset = 0;
    UpdateProgress(position);
    // Set only after the update above, which was given the full position; from here on callers
    // count from 0 and the offset is added.
    p.subStart = p.stepOffset = position;
    p.lastTick = 0;
}

void SetSubProgressSteps(int32_t n) {
    TProgressState& p = View.Progress;
    if (!p.subMode) {
        StartProgress(n);
        return;
    }
    // Steps 0 .. n of the running operation cover the current sub-range: counted in steps, the
    // whole bar has subTotal x n / range of them and the range starts subStart x n / range in,
    // so that step 0 stands at the range's start and step n on its end mark.
    p.endMarkTotal = p.subTotal;
    // With total 4, range 1 to 3 and n = 10 there are 5 steps per unit: total becomes 20 and the
    // offset 5, so step 0 stands at 25 percent and step 10 at 75. An empty range counts as 1 to
    // avoid a division by zero.
    const double perUnit = static_cast<double>(std::max(n, 1)) / std::max(1, p.subEnd - p.subStart);
    p.total =
        static_cast<int32_t>(std::clamp<int64_t>(RoundEven(p.subTotal * perUnit), 1, INT32_MAX));
    p.stepOffset =
        static_cast<int32_t>(std::clamp<int64_t>(RoundEven(p.subStart * perUnit), 0, INT32_MAX));
}

void EndSubProgress() {
    // Only the mode ends: the bar stays on screen, and total keeps its last value until the next
    // BeginProgress.
    View.Progress.subMode = 0;
}

void TickBusyIndicator() {
    TProgressState& p = View.Progress;
    if (!ProgressEnabled) return;
    ++p.busyCount;
    // Here total is a divider: with 20, one column is drawn for every 20th call.
    if (p.total <= 0 || p.busyCount % p.total != 0) return;
    p.busyCount = 0;
    ++p.drawn;
    // Back to the first column inside the frame, one right of x0.
    if (p.drawn >= Win.ScreenMaxX) p.drawn = Clamp16(Win.ScreenMaxX - 174);
    SetDrawModeColour(7, 12);
    SetLineStyle(0, 0, 1);
    DrawLine(p.drawn, p.bottom, p.drawn, Clamp16(p.bottom - 14));
    ResetDrawMode();
}

// ---- Text cells ----------------------------------------------------------------------------

void FillCellsRgb(int16_t column, int16_t row, int16_t count, uint32_t rgb) {
    if (count <= 0) return;
    // Column 2, row 3, count 5 fills x 16 to 55 and y 52 to 63; the top four pixel lines of the
    // row stay untouched.
    FillRectangleRgb(Clamp16(8 * column), Clamp16(16 * row + 4), Clamp16(8 * (column + count) - 1),
                     Clamp16(16 * row + 15), rgb);
}

void WriteCellTextPlain(int16_t column, int16_t row, const Str255& text, TColourCode background,
                        TColourCode foreground) {
    WriteCellText(column, row, text, background, foreground, false);
    ResetDrawMode();
}

void PutCellTextOnly(int16_t column, int16_t row, const Str255& text, TColourCode colourA,
                     TColourCode colourB, bool flag) {
    SetColour(flag ? colourA : colourB);
    DrawCellGlyphs(Clamp16(8 * column), Clamp16(16 * row + 5), text);
    // The next line collected by TInsideLines then starts from the world pen and not from the
    // device's current point.
    ScreenLayout.ViewChanged = 1;
    ResetDrawMode();
}

void PutCellTextOnlyRgb(int16_t column, int16_t row, const Str255& text, uint32_t rgbA,
                        uint32_t rgbB, bool flag) {
    SetPenAndTextRgb(flag ? rgbA : rgbB);
    DrawCellGlyphs(Clamp16(8 * column), Clamp16(16 * row + 5), text);
    ScreenLayout.ViewChanged = 1;
    ResetDrawMode();
}

void PutCellTextRgb(int16_t column, int16_t row, const Str255& text, uint32_t background,
                    uint32_t foreground) {
    // The background goes first, as the glyphs are drawn over it. Both text colours are the same,
    // so the flag passed below has no effect.
    FillCellsRgb(column, row, text.len, background);
    PutCellTextOnlyRgb(column, row, text, foreground, foreground, false);
}

void TrimTrailingBlanks(Str255& text) {
    while (text.len > 0 && text.s[text.len - 1] == ' ') --text.len;
}

} // namespace vumo
