/*
 * Runs a modal dialog that moves a vector file so that a chosen point of its bounding rectangle
 * becomes the origin, or so that its lower left corner gets typed coordinates. The free functions
 * do the arithmetic between point codes, extents, shifts and preview sizes, and the form handles
 * drawing and input. Both sides meet in the shared ZeroPointDialog state: the form leaves the
 * code, the extents and the field texts there, and ShowZeroPointDialog reads them once the form
 * has closed. Layout has to come before Activate, because the preview is placed inside the panel
 * rectangle. The file is written after the popup is gone, and a cancelled dialog leaves it as it
 * was.
 */
#include "relief/workspace/FrNullpunkt.h"

#include "kernel/EngineFiles.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/KeyCodes.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "vectordata/Extents.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// Kept outside the form object so that ZeroPointButtonRect can answer while the dialog is up, and
// so that the result outlives the form.
TZeroPointDialogState ZeroPointDialog;
VUMO_STATE(ZeroPointDialog, Command);

namespace {

// Point codes in button order, top row first and left to right. The row is the band of 64 a code
// lies in (192 and up top, 128 middle, 64 bottom) and the column is the rest: 12 left, 26 centre,
// 18 right. So 218 = 192 + 26 is the top centre.
constexpr uint8_t kButtonCodes[9] = {204, 218, 210, 140, 154, 146, 76, 90, 82};
// Same order as the codes. The tenth button has no code in the table; it opens the panel for typed
// coordinates.
const char* const kButtonCaptions[10] = {"lo", "mo", "ro", "lm", "mm",
                                         "rm", "ul", "um", "ur", "ext"};
// Serves two tests in file units: whether an edge or middle already lies on zero, and whether a
// shift is big enough to rewrite the file.
constexpr float kTolerance = 0.001f;
// The form: 515 x 500 with its title bar; the preview panel and the area the paint box may use.
constexpr int16_t kFormWidth = 515, kFormHeight = 500, kTitle = 24;
constexpr int16_t kPanelHeight = 370, kAreaWidth = 360;
constexpr uint32_t kPanelColour = 15132390; // the panel's platform colour (red in the low byte)
constexpr uint32_t kTimerMs = 100;
// Click numbers that continue after the ten reference buttons. They count from 1, so the rectangle
// of number n is Buttons[n - 1].
enum : int { kEsc = 11, kOk = 12, kPanelCancel = 13, kPanelOk = 14, kCloseBox = 15 };

// Takes red from the low byte and blue from the third, the reverse of a 0x00RRGGBB pixel.
uint32_t PlatformToRgb(uint32_t c) {
    return RgbColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A field's number; ok is false when the text is no number.
float FieldValue(std::string_view text, bool& ok) {
    int16_t error = 0;
    const float v = ValFloat(text, error);
    // Empty text is refused separately, so a cleared field counts as no number whatever the
    // conversion reports for it.
    ok = error == 0 && !text.empty();
    return ok ? v : 0.0f;
}

// Drops the row band and leaves the column: 218, 154 and 90 all give 26.
int XPart(uint8_t code) {
    return code % 64;
}

// Corners are inclusive, hence the - 1: a width of 36 from x = 10 covers 10 to 45.
TButtonRect Rect(int x, int y, int w, int h) {
    return TButtonRect{1, Wrap16(x), Wrap16(y), Wrap16(x + w - 1), Wrap16(y + h - 1)};
}

} // namespace

// Buttons count from 1. A number outside 1 to 9, such as the tenth button's, gives ZeroOutside.
uint8_t ZeroPointButtonCode(int button) {
    return button >= 1 && button <= 9 ? kButtonCodes[button - 1] : ZeroOutside;
}

// Finds which of the nine points already lies on the origin. Both axes must match, otherwise the
// answer is ZeroOutside. With X from 0 to 100 and Y from -25 to 25 it is the left middle point.
uint8_t ZeroPointFromExtents(const TExtentsPairH2R& e) {
    const float xmin = e.Min.X, ymin = e.Min.Y, xmax = e.Max.X, ymax = e.Max.Y;
    int x = 0, y = 0;
    // The order decides when several tests hold: a drawing without width at X = 0 counts as left,
    // not as centre or right.
    if (std::fabs(xmin) < kTolerance)
        x = ZeroLeft;
    else if (std::fabs((xmin + xmax) / 2) < kTolerance)
        x = ZeroCentreX;
    else if (std::fabs(xmax) < kTolerance)
        x = ZeroRight;
    if (std::fabs(ymin) < kTolerance)
        y = ZeroBottom;
    else if (std::fabs((ymin + ymax) / 2) < kTolerance)
        y = ZeroMiddleY;
    else if (std::fabs(ymax) < kTolerance)
        y = ZeroTop;
    return x != 0 && y != 0 ? static_cast<uint8_t>(x + y) : ZeroOutside;
}

// Works out the move that brings the chosen point to the origin, without touching the file. X from
// 10 to 110 and Y from 20 to 70 with the bottom centre code 90 give the shift (-60, -20).
TH2RRecord ZeroPointShift(uint8_t code, const TExtentsPairH2R& e, std::string_view fieldX,
                          std::string_view fieldY) {
    TH2RRecord shift{0, 0.0f, 0.0f};
    const float xmin = e.Min.X, ymin = e.Min.Y, xmax = e.Max.X, ymax = e.Max.Y;
    // A zero shift stays below the tolerance, so ApplyZeroPoint leaves the file alone after a
    // cancel.
    if (code == ZeroCancelled) return shift;
    if (code == ZeroOutside) {
        bool okX = false, okY = false;
        const float x = FieldValue(fieldX, okX), y = FieldValue(fieldY, okY);
        // The typed number is the new place of the minimum, so the shift is the difference: a
        // minimum of 10 and a field of 5 move by -5. A field that is no number keeps its axis
        // where it is.
        shift.X = (okX ? x : xmin) - xmin;
        shift.Y = (okY ? y : ymin) - ymin;
        return shift;
    }
    const int xPart = XPart(code);
    const float x = xPart == ZeroRight ? xmax : xPart == ZeroCentreX ? (xmin + xmax) / 2 : xmin;
    // The row is read from the band limits directly, so the column part must stay below 64 or it
    // would spill into the next row.
    const float y = code >= 192 ? ymax : code >= 128 ? (ymin + ymax) / 2 : ymin;
    shift.X = -x;
    shift.Y = -y;
    return shift;
}

bool ApplyZeroPoint(std::string_view file, uint8_t code, const TExtentsPairH2R& e,
                    std::string_view fieldX, std::string_view fieldY) {
    const TH2RRecord shift = ZeroPointShift(code, e, fieldX, fieldY);
    // The file is left unwritten when both shifts are below the tolerance. Pressing OK on the
    // point that already is the origin ends here.
    if (!(std::fabs(shift.X) >= kTolerance || std::fabs(shift.Y) >= kTolerance)) return false;
    TransformVectorFile(file, TH2RRecord{0, 0.0f, 0.0f}, shift, TransformMove);
    return true;
}

// Fits the drawing into 360 x (panel height - 48) pixels and centres the box in that area. The 24
// pixels kept on each side leave room for the 18 by which a 36 pixel button on the box's edge
// sticks out.
TZeroPointPreview LayoutZeroPointPreview(const TExtentsPairH2R& e, int16_t panelHeight) {
    TZeroPointPreview p;
    const float w = e.Max.X - e.Min.X, h = e.Max.Y - e.Min.Y;
    const int aw = kAreaWidth, ah = panelHeight - 48;
    // The axis that fills its share of the area more sets the scale. 90 x 45 in 360 x 322 gives
    // 0.25 against 0.14, so the scale is 360 / 90 = 4. A drawing without any size skips this,
    // which also avoids dividing by zero.
    if (w > 0 || h > 0) p.scale = h / ah >= w / aw ? ah / h : aw / w;
    auto side = [](float length, float scale, int area) {
        const double t = std::trunc(double(length) * scale);
        // At least 144 pixels, so that three 36 pixel buttons 72 apart along a side keep a gap
        // between them. The + 1 can pass the area and the minimum below takes it back: 360 becomes
        // 361 and then 360, while 180 becomes 181.
        const int n = t < 143 ? 144 : int(t) + 1;
        return static_cast<int16_t>(std::min(n, area));
    };
    p.width = side(w, p.scale, aw);
    p.height = side(h, p.scale, ah);
    p.left = static_cast<int16_t>((aw - p.width) / 2 + 24);
    p.top = static_cast<int16_t>((ah - p.height) / 2 + 24);
    return p;
}

// Gives the extents as they would be after the move, for display. The index is the marked button
// counted from 0, and 9 means the typed point.
TZeroPointFrame ZeroPointFrameValues(int index, const TExtentsPairH2R& e, std::string_view fieldX,
                                     std::string_view fieldY) {
    TZeroPointFrame f;
    const float w = e.Max.X - e.Min.X, h = e.Max.Y - e.Min.Y;
    bool ok = false;
    if (index == 9) {
        const float x = FieldValue(fieldX, ok), y = FieldValue(fieldY, ok);
        f.x0 = x;
        // The maximum moves by the same amount as the minimum: 10 to 110 with a field of 5 shows 5
        // to 105.
        f.x1 = e.Max.X + (x - e.Min.X);
        f.y0 = y;
        f.y1 = e.Max.Y + (y - e.Min.Y);
        return f;
    }
    // Row 0 is the top row, where the upper edge becomes zero and the drawing runs from -h to 0.
    // Index 4 with a width of 100 gives X from -50 to 50.
    const int column = index % 3, row = index / 3;
    f.x0 = column == 1 ? -w / 2 : column == 2 ? -w : 0;
    f.x1 = column == 1 ? w / 2 : column == 2 ? 0 : w;
    f.y0 = row == 0 ? -h : row == 1 ? -h / 2 : 0;
    f.y1 = row == 0 ? 0 : row == 1 ? h / 2 : h;
    return f;
}

// The inverse of the code table, counted from 0: 90 has column 1 and offset 6, giving 7. A code
// whose column part matches none of the three gives 9, the button for the typed point.
int ZeroPointButtonIndex(uint8_t code) {
    const int x = XPart(code);
    const int column = x == ZeroLeft ? 0 : x == ZeroCentreX ? 1 : x == ZeroRight ? 2 : 9;
    if (column == 9) return 9;
    const int offset = code >= 64 && code < 128 ? 6 : code >= 128 && code < 192 ? 3 : 0;
    return column + offset;
}

// Numbers count from 1. A number out of range or a closed dialog gives a default rectangle, so
// stale positions from an earlier showing are not handed out.
TButtonRect ZeroPointButtonRect(int n) {
    return n >= 1 && n <= 15 && ZeroPointDialog.Open ? ZeroPointDialog.Buttons[n - 1]
                                                     : TButtonRect{};
}

namespace {

// The form while it is shown: its outer rectangle and its client origin.
struct TNullpForm {
    TPopupWindow popup;
    int16_t cx = 0, cy = 0;
    // Run loops while this is 0, so setting it is what closes the form.
    int result = 0; // 1 OK, 2 cancel, 3 closed by the frame

    TZeroPointDialogState& S() { return ZeroPointDialog; }
    int16_t X(int x) const { return Wrap16(cx + x); }
    int16_t Y(int y) const { return Wrap16(cy + y); }
    const TButtonRect& Panel() { return S().Panel1; }

    void DrawLabel(int x, int y, const Str255& text) {
        SetPenAndTextRgb(RgbColour(0, 0, 0));
        DrawTextInFont(TLogFont{"Tahoma", 13, 5, 400, 0, false}, Wrap16(x), Wrap16(y), text);
    }
    void DrawValue(int x, int y, float v) { DrawLabel(x, y, FormatFloat(9, 3, v)); }

    // The caption labels and the frame's values below the panel.
    void DrawLabels() {
        const int top = Panel().y2 + 20, left = X(10), right = X(220);
        // Clears the old values before the new ones are written. The strip ends at 400, short of
        // the Esc and OK buttons that start at 415.
        FillRectangleRgb(X(0), Wrap16(top - 4), X(400), Wrap16(top + 3 * 24), ColourCodeToRgb(260));
        const TExtentsPairH2R& e = S().Extents;
        const float w = e.Max.X - e.Min.X, h = e.Max.Y - e.Min.Y;
        DrawLabel(left, top, GetText(3334, -20) + " dx");
        DrawLabel(right, top, GetText(3335, -20) + " dy");
        DrawLabel(left, top + 24, GetText(4101, -20) + " X0");
        DrawLabel(right, top + 24, GetText(4101, -20) + " Y0");
        DrawLabel(left, top + 48, GetText(4101, -20) + " X1");
        DrawLabel(right, top + 48, GetText(4101, -20) + " Y1");
        DrawValue(left + 120, top, w);
        DrawValue(right + 120, top, h);
        if (S().Marked < 0) return;
        const TZeroPointFrame f =
            ZeroPointFrameValues(S().Marked, e, S().FieldX.view(), S().FieldY.view());
        DrawValue(left + 120, top + 24, f.x0);
        DrawValue(left + 120, top + 48, f.x1);
        DrawValue(right + 120, top + 24, f.y0);
        DrawValue(right + 120, top + 48, f.y1);
    }

    void DrawReferenceButtons() {
        for (int n = 1; n <= 10; ++n) {
            const TButtonRect& r = S().Buttons[n - 1];
            const bool marked = S().Marked == n - 1;
            // The chosen point's button shows pressed, its caption in red.
            DrawTextButton(Str255(kButtonCaptions[n - 1]), r, 260, marked ? 4 : 1, marked);
        }
    }

    void ClearPreview() {
        const TButtonRect& b = S().PaintBox;
        FillRectangleRgb(b.x1, b.y1, b.x2, b.y2, RgbColour(255, 255, 255));
        SetPenRgb(RgbColour(0, 0, 255));
        DrawFrame(b.x1, b.y1, b.x2, b.y2);
    }

    void DrawPaths() {
        const TButtonRect& b = S().PaintBox;
        const TExtentsPairH2R& e = S().Extents;
        const int height = b.y2 - b.y1 + 1;
        TBlockReader<QuietIo, TVectorRecord> in(5000);
        if (!in.Open(S().FileName.view())) return;
        SetPenRgb(RgbColour(0, 0, 0));
        TVectorRecord r{};
        while (in.Next(r)) {
            // Other records are skipped without moving the pen, so the next line continues from
            // the last drawn point.
            if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D && r.Op != 27) continue;
            const int x = RoundHalfEven((r.X - e.Min.X) * S().Scale);
            // File Y grows upwards and screen Y downwards, so the distance from the minimum is
            // taken off the box height.
            const int y = height - RoundHalfEven((r.Y - e.Min.Y) * S().Scale);
            if (r.Op == OpMove)
                MoveToScreen(Wrap16(b.x1 + x), Wrap16(b.y1 + y));
            else
                LineToScreen(Wrap16(b.x1 + x), Wrap16(b.y1 + y));
        }
        in.Close();
    }

    void Timer1Timer() {
        // Cleared first, so the timer fires once per start; 0 means that no timer runs.
        S().TimerDue = 0;
        HideMouseCursor();
        ClearPreview();
        DrawPaths();
        // The buttons lie over the preview.
        DrawReferenceButtons();
        // From now on DrawForm draws the paths itself. Until then it leaves the box empty, so the
        // form appears before the file is read for the preview.
        S().PreviewDrawn = true;
    }
    void StartTimer() {
        S().TimerDue = GetTicks() + kTimerMs;
        WakeWaitWithin(kTimerMs);
    }

    void DrawPanel2() {
        const TButtonRect& p = S().Panel2;
        FillRectangleRgb(p.x1, p.y1, p.x2, p.y2, RgbColour(160, 160, 160));
        DrawRaisedFrame(p.x1, p.y1, p.x2, p.y2);
        DrawLabel(p.x1 + 10, p.y1 + 12, GetText(4103, -39));
        DrawLabel(p.x1 + 25, p.y1 + 40, GetText(4102, -20) + " X");
        DrawLabel(p.x1 + 25, p.y1 + 64, GetText(4102, -20) + " Y");
        DrawField(S().Field1, S().FieldX);
        DrawField(S().Field2, S().FieldY);
        DrawTextButton(GetText(609, -16), S().Buttons[kPanelCancel - 1], 260, 1, false);
        DrawTextButton(Str255("OK"), S().Buttons[kPanelOk - 1], 260, 1, false);
    }
    void DrawField(const TButtonRect& f, const ShortString<20>& text) {
        FillRectangleRgb(f.x1, f.y1, f.x2, f.y2, RgbColour(255, 255, 255));
        DrawSunkenFrame(f.x1, Wrap16(f.y1 - 2), f.x2, Wrap16(f.y2 + 2));
        const Str255 shown(text.view());
        // Right aligned with a gap of 4 pixels. The width is measured with the sizes 5 and 13 that
        // DrawLabel uses; a change of font there has to be made here too.
        DrawLabel(f.x2 - 4 - TextWidthSized(shown, 5, 13), f.y1, shown);
    }

    void DrawForm() {
        HideMouseCursor();
        const TPopupWindow& p = popup;
        DrawTitleBar(p.x1, p.y1, p.x2, p.y2, GetText(4100, -39), 2);
        DrawIconButton("Abbruch", S().Buttons[kCloseBox - 1], ColourCodeToRgb(260), false);
        FillRectangleRgb(X(0), Y(0), Wrap16(p.x2 - 1), Wrap16(p.y2 - 1), ColourCodeToRgb(260));
        const TButtonRect& panel = Panel();
        FillRectangleRgb(panel.x1, panel.y1, panel.x2, panel.y2, PlatformToRgb(kPanelColour));
        DrawSunkenFrame(panel.x1, panel.y1, panel.x2, panel.y2);
        ClearPreview();
        if (S().PreviewDrawn) DrawPaths();
        DrawReferenceButtons();
        DrawLabels();
        DrawTextButton(Str255("Esc"), S().Buttons[kEsc - 1], 260, 1, false);
        DrawTextButton(Str255("OK"), S().Buttons[kOk - 1], 260, 1, false);
        // Drawn last because the panel lies over the preview and its buttons.
        if (S().PanelShown) DrawPanel2();
    }

    // The paint box in the preview panel and the nine buttons on its corners, middles and centre.
    void PlaceButtons() {
        const TButtonRect& b = S().PaintBox;
        const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
        const int xs[3] = {b.x1, b.x1 + w / 2, b.x1 + w};
        const int ys[3] = {b.y1, b.y1 + h / 2, b.y1 + h};
        // 18 is half the button, which centres each one on its point. Buttons run left to right
        // from the top row, the order of the code table.
        for (int i = 0; i < 9; ++i) S().Buttons[i] = Rect(xs[i % 3] - 18, ys[i / 3] - 18, 36, 36);
    }
    void LayoutPreview() {
        const TZeroPointPreview p = LayoutZeroPointPreview(S().Extents, kPanelHeight);
        S().Scale = p.scale;
        S().PaintBox = Rect(Panel().x1 + p.left, Panel().y1 + p.top, p.width, p.height);
        PlaceButtons();
        // The fields start at the present minimum. Accepting them unchanged leaves at most the
        // rounding to three decimals, which for ordinary coordinates is below the tolerance, so
        // nothing moves.
        S().FieldX = FormatFloat(9, 3, S().Extents.Min.X).view();
        S().FieldY = FormatFloat(9, 3, S().Extents.Min.Y).view();
    }

    // Sets the code and the pressed button together, so that the picture matches what OK will
    // apply.
    void Select(uint8_t code) {
        S().Code = code;
        S().Marked = ZeroPointButtonIndex(code);
    }

    // FormActivate: the extents, the code they already have, the preview and its timer.
    void Activate() {
        // The code, the scale and the field texts all derive from these extents, so the scan comes
        // first.
        ScanFileExtents2D(S().FileName.view(), S().Extents);
        Select(ZeroPointFromExtents(S().Extents));
        LayoutPreview();
        DrawForm();
        StartTimer();
    }

    void EditField(const TButtonRect& f, ShortString<20>& text) {
        // Turns the pixel position back into the text cell that Layout chose: a field at x = 400
        // gives 407 / 8 = 50, and y1 = row x 16 + 4 gives the row again.
        const int16_t column = Wrap16((f.x1 + 7) / 8), row = Wrap16(f.y1 / 16);
        Str255 t(text.view());
        uint8_t end = 0;
        EditTextField(column, row, 15, 2, t, 261, 1, end);
        // A cancelled edit keeps the former text.
        if (end != EndCancel) text = t.view();
        DrawPanel2();
        if (S().Marked == 9) DrawLabels();
    }

    void Click(int n) {
        // Run polls the button state, so without this wait one long press would be handled again
        // on the next pass.
        WaitMouseRelease();
        if (n >= 1 && n <= 9) {
            Select(ZeroPointButtonCode(n));
        } else if (n == 10) {
            // Opens the panel and marks the button, but the code stays as it was until the panel's
            // own OK selects ZeroOutside.
            S().Marked = 9;
            S().PanelShown = true;
        } else if (n == kPanelCancel) {
            S().PanelShown = false;
            StartTimer();
        } else if (n == kPanelOk) {
            S().PanelShown = false;
            Select(ZeroOutside);
            StartTimer();
        } else if (n == kEsc) {
            S().Code = ZeroCancelled;
            result = 2;
        } else if (n == kOk) {
            result = 1;
        } else if (n == kCloseBox) {
            // A window closed by its frame moves nothing.
            S().Code = ZeroCancelled;
            result = 3;
        }
        // Repaints the whole form after a choice; once a result is set the form is about to close
        // and needs no drawing.
        if (result == 0) DrawForm();
    }

    void LeftClick() {
        // While the panel is up the reference buttons do not react, since it covers part of them.
        // Its fields and buttons are tested before those of the form.
        if (S().PanelShown) {
            if (MouseInButton(S().Field1)) return EditField(S().Field1, S().FieldX);
            if (MouseInButton(S().Field2)) return EditField(S().Field2, S().FieldY);
            for (int n : {kPanelCancel, kPanelOk})
                if (MouseInButton(S().Buttons[n - 1])) return Click(n);
            for (int n : {kEsc, kOk, kCloseBox})
                if (MouseInButton(S().Buttons[n - 1])) return Click(n);
            return;
        }
        for (int n = 1; n <= kCloseBox; ++n) {
            // These two have rectangles even while their panel is hidden, so they must be passed
            // over or an unseen button would react.
            if (n == kPanelCancel || n == kPanelOk) continue;
            if (MouseInButton(S().Buttons[n - 1])) return Click(n);
        }
    }

    // Computes every rectangle that does not depend on the drawing. The paint box and its nine
    // buttons follow in LayoutPreview. On a screen 600 high the top would be 50 + 80 = 130 and is
    // held at 100 so that the 500 pixel form fits.
    void Layout() {
        popup.x1 = Wrap16((Win.ScreenMaxX + 1 - kFormWidth) / 2);
        popup.y1 = Wrap16((Win.ScreenMaxY + 1 - kFormHeight) / 2 + 80);
        // Kept on the screen when the screen is small.
        popup.y1 = Wrap16(std::max(0, std::min<int>(popup.y1, Win.ScreenMaxY + 1 - kFormHeight)));
        popup.x1 = Wrap16(std::max<int>(popup.x1, 0));
        popup.x2 = Wrap16(popup.x1 + kFormWidth - 1);
        popup.y2 = Wrap16(popup.y1 + kFormHeight - 1);
        popup.lineCount = Wrap16(kFormHeight / 16 + 1);
        cx = popup.x1;
        cy = Wrap16(popup.y1 + kTitle);
        S().Panel1 = Rect(X(5), Y(5), kFormWidth - 15, kPanelHeight);
        // Stands to the right of the preview: the widest box ends 384 pixels into the panel and
        // its buttons 18 further, before this one starts at 450.
        S().Buttons[10 - 1] = Rect(S().Panel1.x1 + 450, S().Panel1.y1 + 250, 36, 36);
        const int below = S().Panel1.y2 + 16;
        S().Buttons[kEsc - 1] = Rect(X(kFormWidth - 100), below, 80, 28);
        S().Buttons[kOk - 1] = Rect(X(kFormWidth - 100), below + 38, 80, 28);
        S().Buttons[kCloseBox - 1] = Rect(popup.x2 - 22, popup.y1 + 3, 18, 18);
        // The outside-point panel centred on the preview area, its fields on the 8 x 16 text grid
        // of the edit line.
        const int px = S().Panel1.x1 + 24 + kAreaWidth / 2 - 155;
        const int py = S().Panel1.y1 + 24 + (kPanelHeight - 48) / 2 - 75;
        S().Panel2 = Rect(px, py, 310, 150);
        auto field = [&](int y) {
            const int column = (px + 310 - 25 - 120 + 7) / 8, row = (py + y) / 16;
            // A multiple of 8 across and a fixed 4 pixels into a 16 pixel row, which EditField
            // relies on to find the cell again. The width of 120 is the 15 characters the edit
            // line gets.
            return Rect(column * 8, row * 16 + 4, 120, 12);
        };
        S().Field1 = field(40);
        S().Field2 = field(64);
        const int buttons = S().Field2.y2 + 39 - 12;
        S().Buttons[kPanelCancel - 1] = Rect(px + 25, buttons, 80, 28);
        S().Buttons[kPanelOk - 1] = Rect(px + 310 - 25 - 80, buttons, 80, 28);
    }

    void Run() {
        Layout();
        OpenPopup(popup);
        S().Open = true;
        S().PanelShown = false;
        // Reset because the shared state still holds the values of the previous showing.
        S().PreviewDrawn = false;
        S().TimerDue = 0;
        Activate();
        while (result == 0) {
            TrackMouse();
            // The signed difference stays right when the tick counter wraps round. While the timer
            // is pending, the other branch asks for a wake-up within the time left, so that the
            // preview does not have to wait for input.
            if (S().TimerDue != 0 && static_cast<int32_t>(GetTicks() - S().TimerDue) >= 0)
                Timer1Timer();
            else if (S().TimerDue != 0)
                WakeWaitWithin(S().TimerDue - GetTicks());
            const uint8_t buttons = GetMouseButtons();
            if (buttons == 2)
                LeftClick();
            else if (buttons >= 4 || TrackedKey(kKeyEsc))
                Click(kEsc);
            if (result == 0 && ScreenFrame.ScreenState > 0) {
                // Cleared before drawing, so one request causes one repaint.
                ScreenFrame.ScreenState = 0;
                DrawForm();
            }
        }
        S().Open = false;
        ClosePopup(popup);
    }
};

} // namespace

void ShowZeroPointDialog(std::string_view file) {
    DimScreen(80);
    // Copied into the shared state because the form reads the name from there for the scan and the
    // preview.
    ZeroPointDialog.FileName = Str255(file);
    ZeroPointDialog.Marked = -1;
    TNullpForm form;
    form.Run();
    // The form has stored the code, the extents and the field texts by now. The extents are those
    // scanned before any move, which is what the shift is computed from.
    if (ZeroPointDialog.Code != ZeroCancelled)
        ApplyZeroPoint(file, ZeroPointDialog.Code, ZeroPointDialog.Extents,
                       ZeroPointDialog.FieldX.view(), ZeroPointDialog.FieldY.view());
    UndimScreen();
}

} // namespace vumo
