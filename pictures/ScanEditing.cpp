/*
 * Changes the scan bitmap file on the user's command: single pixels, windows, polygons, and passes
 * over the whole bitmap such as erosion, thinning or doubling. A command first checks that a
 * bitmap is there, then takes a window, a polygon or an answer from the user, has a kernel
 * function rewrite the file, and finally repaints the changed pixels or shows the whole bitmap
 * again. ScanState.ScanWidth and ScanHeight describe the layout of the file, so a step that
 * changes the size must store both before anything is displayed from them. Outlines and the
 * editor's cursor are drawn in exclusive-or and have to be drawn a second time, unchanged, to
 * disappear.
 */
#include "pictures/ScanEditing.h"

#include "kernel/scan/ScanBitmapEdit.h"
#include "kernel/scan/ScanMorphology.h"
#include "pictures/ScanDisplay.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/KeyCodes.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ScanSettings.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Message numbers of the commands.
constexpr int16_t kAskChangeBitmap = 41;
constexpr int16_t kAskCrop = 44;
constexpr int16_t kPromptApply = 56;
constexpr int16_t kAskInvert = 63;
constexpr int16_t kThinPassesPrompt = 290;
constexpr int16_t kThinPassStatus = 291;
constexpr int16_t kSmoothTitle = 2513;
constexpr int16_t kSmoothDouble = 2514;
constexpr int16_t kSmoothDoubleSmooth = 2515;
constexpr int16_t kBitmapTooLarge = 2516;

// Mouse buttons as the input loops report them.
constexpr uint8_t kLeftButton = 2;

// Colour codes of edited pixels on the screen.
constexpr TColourCode kClearPixelColour = 15;
// The pixel editor, the window fill and DrawScanSpan all take the colour of set pixels from here,
// so that their repainted pixels look alike.
TColourCode SetPixelColour() {
    return Gfx.PaletteSize == 15 ? 7 : 8;
}

// Every command starts with the buttons up and the self-drawn cursor off the screen.
void BeginScanCommand() {
    // A button still held from choosing the command could otherwise be read as the first click of
    // its input.
    WaitMouseRelease();
    HideMouseCursor();
}

bool Ask(int16_t n) {
    // Starting from false makes an answer that was never filled in count as no.
    bool yes = false;
    AskYesNoByNumber(n, yes);
    return yes;
}

// ---- Passes ------------------------------------------------------------------------------------

// Runs one pass over the scan bitmap and keeps the settings in step with the file it leaves.
bool RunPass(TScanPass pass, TProgress& progress) {
    // The height is not passed in; the number of rows comes back in rowsWritten.
    const TScanPassResult r =
        RunScanPass(pass, kScanBitmapFile, kScanWorkBitmapFile, ScanState.ScanWidth, progress);
    switch (r.error) {
    case TScanPassError::None:
        break;
    case TScanPassError::RowTooLong:
    case TScanPassError::BadWidth:
        ShowError(GetText(kBitmapTooLarge, -39));
        return false;
    default:
        // File errors were shown by the guarded wrappers; the bitmap stays as it was.
        return false;
    }
    // Doubling is the one pass that changes the width, for example from 800 to 1600 pixels. The
    // new height is taken from the rows really written, not calculated, so the settings follow the
    // file.
    const int32_t width = pass == TScanPass::Double ? 2 * ScanState.ScanWidth : ScanState.ScanWidth;
    if (width != ScanState.ScanWidth || r.rowsWritten != ScanState.ScanHeight) {
        ScanState.ScanWidth = width;
        ScanState.ScanHeight = r.rowsWritten;
        WriteBackScanSettings();
    }
    return true;
}

// Runs a pass without a progress display. Of the callers here, DoubleScanBitmap alone uses the
// result, because it must not choose a new zoom after a failed pass.
bool RunPassQuietly(TScanPass pass) {
    TNoProgress none;
    return RunPass(pass, none);
}

// Erosion and outline show their progress over the bitmap's bytes; the passes never stop on Esc.
bool RunPassWithProgress(TScanPass pass) {
    TScreenProgress bar(nullptr, TProgressBar::Whole);
    const bool ok = RunPass(pass, bar);
    // The bar is cleared after a failed pass too, before the result is handed back.
    ClearProgressBar();
    return ok;
}

// The erosion, dilation and outline commands want a bitmap of more than three rows.
bool NeighbourhoodBitmapPresent() {
    return ScanBitmapPresent() && ScanState.ScanHeight > 3;
}

// ---- Drawing edited pixels ------------------------------------------------------------------

// The screen rectangle of pixels first .. last of bitmap row r (from the top).
void PixelSpanOnScreen(int32_t r, int32_t first, int32_t last, int16_t& x1, int16_t& y1,
                       int16_t& x2, int16_t& y2) {
    // Bitmap rows count from the top while world Y rises from the bottom. With 100 rows, row 0
    // therefore lies between Y = 100 * p and 99 * p, and row 99 between p and 0.
    const float p = ScanPixelSize();
    const int32_t h = ScanState.ScanHeight;
    WorldToScreen(static_cast<float>(first) * p, static_cast<float>(h - r) * p, x1, y1);
    WorldToScreen(static_cast<float>(last + 1) * p, static_cast<float>(h - r - 1) * p, x2, y2);
    // The far corner belongs to the next pixel, so one is taken off to make the rectangle
    // inclusive: 40 and 48 give 40 .. 47. In a reduced view both edges can fall on 40; the maximum
    // then keeps one screen pixel instead of the reversed span 40 .. 39.
    x2 = static_cast<int16_t>(std::max<int32_t>(x1, x2 - 1));
    y2 = static_cast<int16_t>(std::max<int32_t>(y1, y2 - 1));
}

void FillOnScreen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TColourCode colour) {
    // The record is packed: its fields are read through copies.
    const TAreaRecord a = ScreenLayout.GraphicArea;
    const int16_t left = a.left, top = a.top, right = a.right, bottom = a.bottom;
    x1 = std::max(x1, left);
    y1 = std::max(y1, top);
    x2 = std::min(x2, right);
    y2 = std::min(y2, bottom);
    // A rectangle wholly outside the graphic area comes out reversed from the clipping and is
    // dropped here.
    if (x1 > x2 || y1 > y2) return;
    // The fill has to replace what is on the screen, so a drawing mode left over from an
    // exclusive-or drawing must not apply.
    ResetDrawMode();
    FillRectangleRgb(x1, y1, x2, y2, ColourCodeToRgb(colour));
}

// A changed span of a bitmap row drawn as the row now is (an inverted span shows its pixels
// swapped).
void DrawScanSpan(const TScanSpan& s, const uint8_t* row) {
    // The span is cut into runs of equal pixels, each painted with one rectangle. If pixels 10 and
    // 11 are set and 12 is clear, the fills are 10 .. 11 and 12 .. 12.
    int32_t x = s.first;
    while (x <= s.last) {
        // The leftmost pixel of a byte is its highest bit: pixel 10 is read from byte 1 with a
        // shift of 5.
        const bool dark = (row[x >> 3] >> (7 - (x & 7))) & 1;
        int32_t end = x;
        // The test looks one pixel ahead and stops at s.last, so no bit beyond the span is read.
        while (end < s.last && (((row[(end + 1) >> 3] >> (7 - ((end + 1) & 7))) & 1) != 0) == dark)
            ++end;
        int16_t x1, y1, x2, y2;
        PixelSpanOnScreen(s.row, x, end, x1, y1, x2, y2);
        FillOnScreen(x1, y1, x2, y2, dark ? SetPixelColour() : kClearPixelColour);
        x = end + 1;
    }
}

// ---- Windows --------------------------------------------------------------------------------

// The window's outline as the window pick leaves it (exclusive-or): drawn again it goes.
void EraseWindowOutline(const TH2RRecord (&w)[2]) {
    SetDrawModeColour(7, 12);
    DrawInputRectangle(w[0], w[1]);
    ResetDrawMode();
}

// The cells of a picked window (lower left, upper right).
TScanCells CellsOf(const TH2RRecord (&w)[2]) {
    // The minimum and maximum put the corners in order whichever way the window was given. The
    // unary plus turns each record field into a temporary value, so that std::min and std::max do
    // not bind references to the fields themselves.
    return ScanWindowCells(std::min(+w[0].X, +w[1].X), std::min(+w[0].Y, +w[1].Y),
                           std::max(+w[0].X, +w[1].X), std::max(+w[0].Y, +w[1].Y), ScanPixelSize(),
                           ScanState.ScanHeight);
}

// ---- The pixel editor's cursor ----------------------------------------------------------------

struct TEditorCursor {
    // True while the exclusive-or image is on the screen. The other fields then describe that
    // image and may change only after it has been drawn again to remove it.
    bool drawn = false;
    bool box = false;
    int16_t x = 0, y = 0;
};

// Each end is limited separately in X and Y, which keeps the direction of horizontal and vertical
// lines only; the editor's cursor consists of nothing else. A line wholly under the side panel or
// below the screen is left out.
void ClippedLine(int x1, int y1, int x2, int y2) {
    const int right = ScreenLayout.SidePanelLeft - 1;
    const int bottom = Win.ScreenMaxY;
    if (x1 > right && x2 > right) return;
    if (y1 > bottom && y2 > bottom) return;
    DrawLine(Clamp16(std::min(x1, right)), Clamp16(std::min(y1, bottom)),
             Clamp16(std::min(x2, right)), Clamp16(std::min(y2, bottom)));
}

// Draws (and, drawn again, removes) the editor's cursor in exclusive-or: over the bitmap a box
// round the pixel with four arms of a cross; elsewhere a cross through the whole view.
void DrawEditorCursor(const TEditorCursor& c, int32_t h, int32_t e) {
    // h and e are the screen pixels of the scan pixel before and after the cursor's point. With h
    // = 4 and e = 3 the pixel covers x - 4 .. x + 3, and the box sides lie just outside it at x -
    // 5 and x + 4.
    SetDrawModeColour(7, Gfx.XorColor);
    if (c.box) {
        SetLineStyle(0, 0xFFFF, 1);
        const int x = c.x, y = c.y;
        const int l = x - h - 1, t = y - h - 1, r = x + e + 1, b = y + e + 1;
        ClippedLine(l, t, r, t);
        ClippedLine(r, t, r, b);
        ClippedLine(r, b, l, b);
        ClippedLine(l, b, l, t);
        // The arms begin one screen pixel outside the box, so that they do not cancel its sides in
        // exclusive-or.
        ClippedLine(x - 30, y, x - h - 2, y);
        ClippedLine(x + e + 2, y, x + 30, y);
        ClippedLine(x, y - 30, x, y - h - 2);
        ClippedLine(x, y + e + 2, x, y + 30);
    } else {
        // The line pattern depends on the cursor kind, so the kind must be the same when the cross
        // is drawn and when it is removed; otherwise the two drawings would not cancel.
        if (Cursor.CursorKind == 0)
            SetLineStyle(1, 0x3333, 1);
        else
            SetLineStyle(0, 0xFFFF, 1);
        const TAreaRecord a = ScreenLayout.GraphicArea;
        const int left = a.left, top = a.top, right = a.right, bottom = a.bottom;
        ClippedLine(left, c.y, right, c.y);
        ClippedLine(c.x, top, c.x, bottom);
    }
    SetLineStyle(0, 0xFFFF, 1);
    ResetDrawMode();
}

// Nothing is drawn while place and shape stay the same, which avoids flicker. Otherwise the old
// image is removed with its stored values before these are overwritten.
void MoveEditorCursor(TEditorCursor& c, bool box, int16_t x, int16_t y, int32_t h, int32_t e) {
    if (c.drawn && c.box == box && c.x == x && c.y == y) return;
    if (c.drawn) DrawEditorCursor(c, h, e);
    c.box = box;
    c.x = x;
    c.y = y;
    DrawEditorCursor(c, h, e);
    c.drawn = true;
}

// The position is kept, so that MoveEditorCursor can put the cursor back at the same place after a
// pixel was painted.
void RemoveEditorCursor(TEditorCursor& c, int32_t h, int32_t e) {
    if (c.drawn) DrawEditorCursor(c, h, e);
    c.drawn = false;
}

// The blanks in front let a short number overwrite a longer one shown before: 42 in width 5
// becomes three blanks and 42. A number wider than the field is kept whole.
Str255 PaddedNumber(int32_t v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    return Str255(s);
}

// ---- Polygons ---------------------------------------------------------------------------------

void ScanPixelToWorld(const TScanPolyPoint& q, float& x, float& y) {
    // A corner's y counts from the top: 0 is the upper edge of the bitmap, ScanHeight its lower
    // edge at world Y = 0.
    const float p = ScanPixelSize();
    x = static_cast<float>(q.x) * p;
    y = static_cast<float>(ScanState.ScanHeight - q.y) * p;
}

// A line between two bitmap corners in exclusive-or, colour 13: drawn again it goes.
void DrawScanRubberLine(const TScanPolyPoint& a, const TScanPolyPoint& b) {
    float ax, ay, bx, by;
    ScanPixelToWorld(a, ax, ay);
    ScanPixelToWorld(b, bx, by);
    int16_t x1, y1, x2, y2;
    WorldToScreen(ax, ay, x1, y1);
    WorldToScreen(bx, by, x2, y2);
    SetDrawModeColour(7, 13);
    SetLineStyle(0, 0xFFFF, 1);
    DrawLine(x1, y1, x2, y2);
    ResetDrawMode();
}

// Only neighbouring corners are joined, with no closing side, because InputScanPolygon leaves
// exactly these lines on the screen. A list of no or one corner draws nothing.
void DrawPolygonOutline(const std::vector<TScanPolyPoint>& poly) {
    for (size_t i = 0; i + 1 < poly.size(); ++i) DrawScanRubberLine(poly[i], poly[i + 1]);
}

TScanPolyPoint MousePixel() {
    return MouseToScanPixel(View.MouseWorldPoint.X, View.MouseWorldPoint.Y, ScanPixelSize(),
                            ScanState.ScanWidth, ScanState.ScanHeight);
}

// The user clicks the corners of a polygon: a left click adds one (at most 1000), the right
// button ends the input, any other button only takes the rubber band away. The corners are
// bitmap pixel corners; the lines between them stay drawn (exclusive-or) for the caller.
std::vector<TScanPolyPoint> InputScanPolygon() {
    std::vector<TScanPolyPoint> poly;
    WaitMouseRelease();
    for (;;) {
        TrackMouseInView();
        if (GetMouseButtons() != 0) break;
    }
    // A first click with another button gives an empty polygon, which the caller treats as no
    // input.
    if (GetMouseButtons() != kLeftButton) {
        WaitMouseRelease();
        return poly;
    }
    poly.push_back(MousePixel());
    WaitMouseRelease();
    // While banded is true, the line from the last corner to band is on the screen and has to be
    // drawn once more before either end changes.
    TScanPolyPoint band = poly.back();
    bool banded = false;
    for (;;) {
        TrackMouseInView();
        const TScanPolyPoint m = MousePixel();
        if (!banded || m.x != band.x || m.y != band.y) {
            HideMouseCursor();
            if (banded) DrawScanRubberLine(poly.back(), band);
            band = m;
            DrawScanRubberLine(poly.back(), band);
            banded = true;
        }
        const uint8_t b = GetMouseButtons();
        if (b == 0) continue;
        HideMouseCursor();
        if (b == kLeftButton) {
            // The band becomes the polygon's side.
            if (static_cast<int32_t>(poly.size()) < kScanPolygonMaxPoints) {
                // The step above has already drawn the band to m, so it stays as the side to the
                // new corner. Clearing banded afterwards keeps the next movement from erasing it.
                poly.push_back(m);
            } else {
                // With the polygon full, the click adds no corner and its band is removed again.
                DrawScanRubberLine(poly.back(), band);
            }
            banded = false;
            WaitMouseRelease();
            continue;
        }
        if (banded) DrawScanRubberLine(poly.back(), band);
        banded = false;
        WaitMouseRelease();
        if (b == 4) break; // the right button ends the input
    }
    return poly;
}

// The number of thinning passes asked in the command bar; false when cancelled.
bool AskIntegerInBar(int16_t message, int32_t value, int32_t minimum, int32_t maximum,
                     int32_t& result) {
    TStepperBox box;
    box.value = static_cast<float>(value);
    box.minimum = static_cast<float>(minimum);
    box.maximum = static_cast<float>(maximum);
    box.step = 1;
    box.decimals = 0;
    ShowStepperInBar(GetText(message, -39), box);
    // The stepper is edited until it returns with a button down: the left button accepts, any
    // other cancels.
    do EditStepperInBar(box);
    while (GetMouseButtons() == 0);
    const bool accepted = GetMouseButtons() == kLeftButton;
    WaitMouseRelease();
    DrawCommandBar();
    if (!accepted) return false;
    float v = box.value;
    // Typed text takes precedence over the stepper's value. It is evaluated as an expression, and
    // an error in it counts as cancelling.
    if (box.entryText.Length() > 0) {
        int16_t error = 0;
        const float typed = EvaluateExpression(box.entryText.view(), error);
        if (error != 0) return false;
        v = typed;
    }
    // A typed value can lie outside the limits, so it is brought back into them: 25 becomes 10 for
    // a range of 1 .. 10.
    result = std::clamp<int32_t>(RoundedWithin(v, 1 << 20), minimum, maximum);
    return true;
}

} // namespace

// ---- Editing ------------------------------------------------------------------------------------

void EditScanPixels() {
    if (!ScanBitmapPresent()) return;
    TScanPixelFile file;
    // A file that does not open ends the command before the cursor kind is touched, so there is
    // nothing to restore.
    if (!file.Open(kScanBitmapFile, ScanState.ScanWidth, ScanState.ScanHeight)) return;
    DrawCommandBar();
    HideMouseCursor();
    Cursor.CursorKind = 2;
    const float p = ScanPixelSize();
    // s is the size of a scan pixel on the screen, at least 1, and always h + e + 1. A size of 8
    // gives h = 4 and e = 3; a size of 1 gives 0 and 0.
    const int32_t s = std::max<int32_t>(1, RoundedWithin(View.ViewScaleX * p, 4096));
    const int32_t h = s / 2, e = s - h - 1;
    // A click this far beyond the bitmap's right or upper edge (in scan pixels) ends the editor.
    const int32_t margin =
        RoundedWithin(20.0 / (static_cast<double>(p) * View.ViewScaleX), kMaxScanPixels);
    TEditorCursor cursor;
    // NAN is unequal to every number, so the first round counts as a movement and sets the column,
    // the row and the cursor.
    float lastX = NAN, lastY = NAN;
    int32_t column = -1, row = -1;
    bool inside = false;
    for (;;) {
        TrackMouseInView();
        if (TrackedKey(kKeyEsc) || TrackedExtendedKey(kKeyF1)) break;
        const float wx = View.MouseWorldPoint.X, wy = View.MouseWorldPoint.Y;
        if (wx != lastX || wy != lastY) {
            lastX = wx;
            lastY = wy;
            const float fc = std::trunc(wx / p), fb = std::trunc(wy / p);
            // The limits are tested on the floats before the casts, since converting a float
            // beyond the integer range is undefined.
            inside = fc >= 0 && fc < static_cast<float>(ScanState.ScanWidth) && fb >= 0 &&
                     fb < static_cast<float>(ScanState.ScanHeight);
            column = inside ? static_cast<int32_t>(fc) : -1;
            const int32_t b = inside ? static_cast<int32_t>(fb) : 0;
            // The row is turned from counting upwards to the file's order from the top: with 100
            // rows, b = 0 is row 99.
            row = inside ? ScanState.ScanHeight - b - 1 : -1;
            // The display also follows the mouse outside the bitmap. Clamping keeps the conversion
            // in range, and the column may be shown negative while the row stops at 0.
            const int32_t shownColumn = std::clamp<double>(fc, -99999, 99999);
            const int32_t shownRow = std::max<int32_t>(
                0, ScanState.ScanHeight -
                       static_cast<int32_t>(std::clamp<double>(fb, -99999, 99999)) - 1);
            WriteCellText(1, 2,
                          Str255(" X=") + PaddedNumber(shownColumn, 5) +
                              "  Y=" + PaddedNumber(shownRow, 5),
                          261, 274);
            int16_t sx = Cursor.MouseX, sy = Cursor.MouseY;
            if (inside) {
                int16_t px, py;
                WorldToScreen(static_cast<float>(column) * p,
                              static_cast<float>(ScanState.ScanHeight - row) * p, px, py);
                // px and py are the pixel's upper left corner on the screen; the cursor's point
                // lies h further in, so cursor.x - h leads back to px.
                sx = Clamp16(px + h);
                sy = Clamp16(py + h);
                // A pixel whose point falls under the side panel counts as outside, so a click
                // cannot change it.
                if (sx >= ScreenLayout.SidePanelLeft) inside = false;
            }
            MoveEditorCursor(cursor, inside, sx, sy, h, e);
        }
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 0) continue;
        // A click in the side panel ends the editor.
        if (Cursor.MouseX >= ScreenLayout.SidePanelLeft) break;
        const float fc = std::trunc(wx / p), fb = std::trunc(wy / p);
        // At 4 screen pixels per scan pixel the margin is 5, so on a bitmap 800 wide the editor
        // ends from column 805 on. Clicks nearer than that, or to the left or below, fall through
        // to the test of inside and are ignored.
        if (fc >= static_cast<float>(ScanState.ScanWidth + margin) ||
            fb >= static_cast<float>(ScanState.ScanHeight + margin))
            break;
        if (!inside) continue;
        // The left button sets the pixel, any other button clears it.
        const bool set = buttons == kLeftButton;
        // The loop does not wait for the button to be released, so pixels can be drawn by
        // dragging. A button held on one pixel changes it once and then ends up here.
        if (!file.SetPixel(column, row, set)) continue; // no change: no drawing, no beep
        RemoveEditorCursor(cursor, h, e);
        // The rectangle covers the whole scan pixel: with s = 8 and its left edge at 40, cursor.x
        // is 44 and the fill runs from 40 to 47.
        FillOnScreen(Clamp16(cursor.x - h), Clamp16(cursor.y - h), Clamp16(cursor.x + e),
                     Clamp16(cursor.y + e), set ? SetPixelColour() : kClearPixelColour);
        MoveEditorCursor(cursor, true, cursor.x, cursor.y, h, e);
        BeepBySoundMode();
    }
    // This has to come before CursorKind is reset, because DrawEditorCursor chooses the line
    // pattern by it.
    RemoveEditorCursor(cursor, h, e);
    Cursor.CursorKind = 0;
    Cursor.CursorDrawn = 0;
    file.Close();
    WaitMouseRelease();
    DrawCommandBar();
}

// Mode 1 sets the pixels of the picked window, any other mode clears them. The outline stays
// visible until a click decides: the left button applies, any other leaves the file alone.
void FillScanWindow(int16_t mode) {
    if (!ScanBitmapPresent()) return;
    BeginScanCommand();
    TH2RRecord window[2] = {};
    if (!InputScanWindow(window)) {
        // A window without area is still drawn; a cancelled pick drew none.
        if (window[0].Op == 255) EraseWindowOutline(window);
        return;
    }
    ShowPrompt(GetText(kPromptApply, -39));
    WaitForClick();
    const uint8_t buttons = GetMouseButtons();
    WaitMouseRelease();
    HideMouseCursor();
    // The outline goes before the fill. Drawn again over freshly painted pixels, it would leave
    // marks instead of vanishing.
    EraseWindowOutline(window);
    if (buttons != kLeftButton) {
        DrawCommandBar();
        return;
    }
    const TScanCells cells = CellsOf(window);
    const TScanFill fill = mode == 1 ? TScanFill::Set : TScanFill::Clear;
    // An empty set of cells never reaches the file, and the screen is painted only after the file
    // was changed without error.
    if (!cells.Empty() && FillScanCells(kScanBitmapFile, ScanState.ScanWidth, ScanState.ScanHeight,
                                        cells, fill) == TScanEditError::None) {
        int16_t x1, y1, x2, y2, x3, y3, x4, y4;
        // The upper left corner comes from the first row and the lower right from the last; x2,
        // y2, x3 and y3 are not needed.
        PixelSpanOnScreen(cells.r1, cells.c1, cells.c2, x1, y1, x2, y2);
        PixelSpanOnScreen(cells.r2, cells.c1, cells.c2, x3, y3, x4, y4);
        FillOnScreen(x1, y1, x4, y4, mode == 1 ? SetPixelColour() : kClearPixelColour);
    }
    DrawCommandBar();
}

void CropScanBitmap() {
    if (!ScanBitmapPresent()) return;
    BeginScanCommand();
    TH2RRecord window[2] = {};
    if (!InputScanWindow(window)) {
        // A window without area is still drawn; a cancelled pick drew none.
        if (window[0].Op == 255) EraseWindowOutline(window);
        return;
    }
    // The question is asked with the outline still on the screen, so the user sees what will be
    // kept.
    const bool yes = Ask(kAskCrop);
    HideMouseCursor();
    EraseWindowOutline(window);
    if (!yes) return;
    // w and h start with the present size and take the new one from CropScanFile. After an error
    // the settings and the display stay as they are.
    int32_t w = ScanState.ScanWidth, h = ScanState.ScanHeight;
    if (CropScanFile(kScanBitmapFile, ScanState.ScanWidth, ScanState.ScanHeight, CellsOf(window), w,
                     h) != TScanEditError::None)
        return;
    if (w != ScanState.ScanWidth || h != ScanState.ScanHeight) {
        ScanState.ScanWidth = w;
        ScanState.ScanHeight = h;
        WriteBackScanSettings();
    }
    // The bitmap's extents follow from ScanWidth and ScanHeight, so the display comes after the
    // new size is stored.
    FitScanBitmap();
}

// Inverts without a check, a question or a redraw; InvertScanCommand adds these. The size stays
// the same, so no settings are written.
void InvertScanBitmap() {
    InvertScanFile(kScanBitmapFile, ScanState.ScanWidth);
}

void InvertScanCommand() {
    if (!ScanBitmapPresent()) return;
    BeginScanCommand();
    if (!Ask(kAskInvert)) return;
    InvertScanBitmap();
    FitScanBitmap();
}

// ---- Morphology ---------------------------------------------------------------------------------

namespace {

// A pass over the neighbourhood of every pixel, asked for first, then the bitmap shown whole.
void AskedNeighbourhoodPass(void (*pass)()) {
    // The pass reports nothing back, so the bitmap is shown again whether or not the file was
    // changed.
    if (!NeighbourhoodBitmapPresent()) return;
    BeginScanCommand();
    if (!Ask(kAskChangeBitmap)) return;
    pass();
    FitScanBitmap();
}

} // namespace

void ErodeScanBitmap() {
    // A lambda without captures converts to the plain function pointer that AskedNeighbourhoodPass
    // takes.
    AskedNeighbourhoodPass([] { RunPassWithProgress(TScanPass::Erode); });
}

// Only runs the pass: the check for a bitmap, the question and the redraw are left to the caller,
// as DilateScanCommand does through AskedNeighbourhoodPass.
void DilateScanBitmap() {
    RunPassQuietly(TScanPass::Dilate);
}

void DilateScanCommand() {
    AskedNeighbourhoodPass(DilateScanBitmap);
}

void OutlineScanBitmap() {
    AskedNeighbourhoodPass([] { RunPassWithProgress(TScanPass::Outline); });
}

void ThinScanBitmap() {
    RunPassQuietly(TScanPass::Thin);
}

// Asks like the neighbourhood commands but requires only that a bitmap is there, not more than
// three rows.
void ThinScanCommand() {
    if (!ScanBitmapPresent()) return;
    BeginScanCommand();
    if (!Ask(kAskChangeBitmap)) return;
    ThinScanBitmap();
    FitScanBitmap();
}

void ThinScanRepeated() {
    if (!ScanBitmapPresent()) return;
    BeginScanCommand();
    int32_t n = 1;
    // The stepper starts at 1 and allows 1 .. 10 passes; cancelling leaves the bitmap unchanged.
    if (!AskIntegerInBar(kThinPassesPrompt, 1, 1, 10, n)) return;
    for (int32_t k = 1; k <= n; ++k) {
        // The status is written before each pass, such as 2/3 for the second of three. Every pass
        // works on the file the one before it left, and the bitmap is drawn once after the last.
        WriteCellText(1, 2,
                      GetText(kThinPassStatus, -39) +
                          Str255(" " + std::to_string(k) + "/" + std::to_string(n)),
                      261, 274);
        ThinScanBitmap();
    }
    FitScanBitmap();
}

void SmoothScanBitmap() {
    RunPassQuietly(TScanPass::Smooth);
}

// Doubles the bitmap and sets the view's zoom for it, but draws nothing; SmoothScanMenu does that
// afterwards. The size limit is tested in 64 bits, so the doubled counts cannot overflow in the
// test.
void DoubleScanBitmap() {
    // The doubled bitmap must still fit the settings' counts.
    if (2 * static_cast<int64_t>(ScanState.ScanWidth) > kMaxScanPixels ||
        2 * static_cast<int64_t>(ScanState.ScanHeight) > kMaxScanPixels) {
        ShowError(GetText(kBitmapTooLarge, -39));
        return;
    }
    if (!RunPassQuietly(TScanPass::Double)) return;
    // The view of the doubled bitmap: reduced far enough to show it whole.
    const int32_t rows = Win.ScreenMaxY + 1;
    // RunPass has already stored the doubled width, so these are the new bytes per row, at 8
    // pixels each.
    const int32_t bytes = ScanState.ScanWidth / 8;
    // The division rounds up, so that no rest is cut off: 2000 rows on a screen of 768 give (2000
    // + 767) / 768 = 3, and a reduction by 3 needs 667 screen rows.
    const int32_t byRows = rows > 0 ? (ScanState.ScanHeight + rows - 1) / rows : 1;
    const int32_t byBytes = ScanView.ScanViewBytes > 0
                                ? (bytes + ScanView.ScanViewBytes - 1) / ScanView.ScanViewBytes
                                : 1;
    // The larger reduction wins, so that both height and width fit; 1 means the bitmap is shown
    // unreduced.
    const int32_t n = std::max(byRows, byBytes);
    ScanView.ScanZoom = n > 1 ? n : 1;
    ScanView.ScanZoomReduce = n > 1 ? 1 : 0;
    View.ViewOriginX = 0;
    View.ViewOriginY = 0;
    // s is the number of screen pixels per scan pixel, 1/3 for n = 3. Dividing it by the pixel
    // size in mm gives the view's scale in screen pixels per mm.
    const float s = n > 1 ? 1.0f / static_cast<float>(n) : 1.0f;
    View.ViewScaleX = View.ViewScaleY = s / ScanPixelSize();
    ShowScanZoom(ScanView.ScanZoom, ScanView.ScanZoomReduce != 0);
    WriteBackScanSettings();
}

void SmoothScanMenu() {
    if (!ScanBitmapPresent()) return;
    BeginScanCommand();
    const int entry =
        ChooseIconMenuEntry(GetText(kSmoothTitle, -39), Cursor.MouseX, Clamp16(Cursor.MouseY - 32),
                            {{GetText(kSmoothTitle, -39), "BAHNGLAE"},
                             {GetText(kSmoothDouble, -39), "ScanVerdick"},
                             {GetText(kSmoothDoubleSmooth, -39), "BAHNGLAE"}},
                            1);
    WaitMouseRelease();
    if (entry == 1) {
        SmoothScanBitmap();
    } else if (entry == 2) {
        DoubleScanBitmap();
    } else if (entry == 3) {
        // Doubling comes first so that the smoothing works on the finer pixels.
        DoubleScanBitmap();
        SmoothScanBitmap();
    }
    // The whole bitmap is shown again after any choice, also when no entry was taken.
    FitScanBitmap();
}

// Mode 0 clears the pixels of the polygon, 1 sets them, and any other value inverts them.
void EditScanPolygon(int16_t mode) {
    if (!ScanBitmapPresent()) return;
    BeginScanCommand();
    std::vector<TScanPolyPoint> poly = InputScanPolygon();
    // Fewer than three corners enclose no area, so the lines drawn so far are removed and the file
    // is not touched.
    if (poly.size() < 3) {
        DrawPolygonOutline(poly);
        DrawCommandBar();
        return;
    }
    ShowPrompt(GetText(kPromptApply, -39));
    WaitForClick();
    const uint8_t buttons = GetMouseButtons();
    WaitMouseRelease();
    HideMouseCursor();
    // The outline has to go before the edit, because the changed spans are painted while the file
    // is being worked on.
    DrawPolygonOutline(poly);
    if (buttons == kLeftButton) {
        const TScanFill fill = mode == 0   ? TScanFill::Clear
                               : mode == 1 ? TScanFill::Set
                                           : TScanFill::Invert;
        // The callback repaints each changed span from the row handed to it, so the zoom and
        // position of the view are kept and no full redraw follows.
        EditScanPolygonFile(kScanBitmapFile, ScanState.ScanWidth, ScanState.ScanHeight, poly, fill,
                            [](const TScanSpan& s, const uint8_t* row) { DrawScanSpan(s, row); });
    }
    DrawCommandBar();
}

} // namespace vumo
