/*
 * Runs a modal popup for choosing and flipping the 14 curve ramps, opens a framed picture box, and
 * fills a bitmap's colour table from the stored scheme. The dialog edits a local copy of the
 * curves, previews each choice through the palette and the caller's redraw, and stores the copy
 * only on OK. However it ends, it then reads the stored settings back and applies them, which
 * undoes a cancelled preview.
 */
#include "platform/DisplaySettings.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ScreenSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

#include <vector>

namespace vumo {

namespace {

// The rectangles are set while drawing and read by the dialog's hit test, so DrawSettingsPopup has
// to run before the first test. The popup member is needed again to close the window.
struct TSettingsPopup {
    TPopupWindow popup;
    TButtonRect cancel, ok;
    TButtonRect ramps[14], flips[14];
};

// The dialog's OK and Cancel buttons: 22-pixel icon buttons at the right end of the title bar.
void DrawDialogButton(TButtonRect& b, int16_t x, int16_t y, const char* icon) {
    // Keeps the rectangle in b so that the dialog tests clicks against exactly the area drawn
    // here.
    b = TButtonRect{1, x, y, Wrap16(x + 22), Wrap16(y + 22)};
    DrawPanelIconButton(Str255(icon), b, 260, false);
}

void DrawSettingsPopup(TSettingsPopup& s, const TDisplayCurves& curves) {
    SetArrowCursor();
    HideMouseCursor();
    auto& p = s.popup;
    p = TPopupWindow{};
    p.x1 = Wrap16(Win.ScreenMaxX - 184);
    p.x2 = Win.ScreenMaxX;
    p.y1 = Wrap16(View.ViewPort[1] + 32);
    // 368 pixels are 28 for the title area, 14 rows of 24 and 4 below.
    p.y2 = Wrap16(p.y1 + 368);
    // If the popup would reach past the lower edge of the view, both edges move up by the same
    // amount, so its height stays the same.
    if (p.y2 > View.ViewPort[3]) {
        const int up = p.y2 - View.ViewPort[3];
        p.y1 = Wrap16(p.y1 - up);
        p.y2 = Wrap16(p.y2 - up);
    }
    p.lineCount = Wrap16((p.y2 - p.y1) / 16 + 1);
    OpenPopup(p);
    DrawTitleBarGradient(p.x1, p.y1, p.x2, p.y2, GetText(3367, -20));
    DrawDialogButton(s.cancel, Wrap16(p.x2 - 28), Wrap16(p.y1 + 4), "Abbruch");
    DrawDialogButton(s.ok, Wrap16(p.x2 - 52), Wrap16(p.y1 + 4), "OK");
    const int paletteTop = Gfx.PaletteSize;
    for (int i = 0; i < 14; ++i) {
        const int ry = p.y1 + 24 * (i + 1) + 4;
        s.ramps[i] =
            TButtonRect{1, Wrap16(p.x1 + 4), Wrap16(ry), Wrap16(p.x2 - 28), Wrap16(ry + 24)};
        DrawTextButton(Str255(), s.ramps[i], 260, 274, false);
        // The strip is drawn in ramp indices, so this row's curve must be in the palette before
        // its lines are drawn. After the loop the last row's curve is still loaded, one reason why
        // the dialog applies the stored scheme when it ends.
        LoadCurvePalette(curves[static_cast<size_t>(i)]);
        const int a = p.x1 + 6, w = p.x2 - p.x1 - 36;
        const float step = static_cast<float>(paletteTop - 32) / static_cast<float>(w);
        for (int x = a; x <= p.x2 - 30; ++x) {
            // Runs from the top index at the left end down to 32 at the right. The strip is 184 -
            // 36 = 148 pixels wide, so with a top index of 255 each pixel moves about 1.5 entries.
            SetColour(Wrap16(Round32(static_cast<float>(w + a - x) * step) + 32));
            ResetDrawMode();
            SetLineStyle(0, 0, 1);
            DrawLine(Wrap16(x), Wrap16(ry + 2), Wrap16(x), Wrap16(ry + 22));
        }
        SetColour(12);
        ResetDrawMode();
        DrawTextSmall(Wrap16(p.x1 + 8), Wrap16(ry + 8), Str255(std::to_string(i + 1)));
        s.flips[i] =
            TButtonRect{1, Wrap16(p.x2 - 28), Wrap16(ry), Wrap16(p.x2 - 4), Wrap16(ry + 24)};
        DrawTextButton(Str255(), s.flips[i], 260, 274, false);
        DrawNamedBitmap(Wrap16(p.x2 - 23), Wrap16(ry + 5), 16, 16, Str255("_GRAFINVERS"),
                        host::RopSrcCopy);
    }
}

} // namespace

void DisplaySettingsDialog(TDisplayRedraw redraw) {
    // Flips change this copy only, so leaving without OK needs no undo of the stored group.
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    int selection = -1;
    bool accepted = false, ended = false, shown = false;
    TSettingsPopup s;
    while (!ended) {
        // The popup is closed before each preview and opened again here, which also redraws the
        // strips with any changed flip.
        if (!shown) {
            DrawSettingsPopup(s, curves);
            shown = true;
        }
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        Cursor.MouseX = x;
        Cursor.MouseY = y;
        const uint8_t b = GetMouseButtons();
        if (b == 2) {
            int hit = -1; // 0 cancel, 1 OK, 2 + 2k ramp k, 3 + 2k flip k
            if (MouseInButton(s.cancel))
                hit = 0;
            else if (MouseInButton(s.ok))
                hit = 1;
            for (int k = 0; k < 14 && hit < 0; ++k) {
                if (MouseInButton(s.ramps[k]))
                    hit = 2 + 2 * k;
                else if (MouseInButton(s.flips[k]))
                    hit = 3 + 2 * k;
            }
            if (hit >= 0) {
                // Waits for the release so that one click is not taken again on the next pass.
                WaitMouseRelease();
                ClosePopup(s.popup);
                shown = false;
                if (hit == 0) {
                    ended = true;
                    selection = -1;
                } else if (hit == 1) {
                    ended = accepted = true;
                } else {
                    // Undoes the numbering above: hit 9 is odd, so it is a flip, and (9 - 2) / 2
                    // gives k = 3. A click on a flip button also selects that row.
                    const int k = (hit - 2) / 2;
                    if (hit % 2 == 1) curves[static_cast<size_t>(k)].Flip ^= 1;
                    LoadCurvePalette(curves[static_cast<size_t>(k)]);
                    // Runs after the popup is closed and the curve is loaded, so the caller draws
                    // its view uncovered and in the new colours. The callback may be empty.
                    if (redraw) redraw(Str255(), ScreenFrame.RedrawMode);
                    selection = k;
                }
                WaitMouseRelease();
            }
        } else if (b >= 4) {
            ClosePopup(s.popup);
            ended = true;
            selection = -1;
        } else {
            WaitForInput(kInputWaitLimitMs);
        }
    }
    if (accepted) {
        // Flips are stored on OK even if no row is selected, but the scheme code changes only with
        // a selection. The settings group is read just before it is written, so its other fields
        // keep their stored values.
        WriteParamGroup(74, curves);
        TScreenSettings group = ReadGroup<TScreenSettings>();
        if (selection >= 0) {
            group.DisplayScheme = kCurveSchemeCodes[selection];
            WriteGroup(group);
        }
    }
    // Read again rather than taken from curves, which may hold flips that were cancelled. The
    // legend comes last, after the palette is back to the stored scheme.
    TDisplayCurves stored{};
    ReadParamGroup(74, stored);
    ApplyDisplayScheme(ReadGroup<TScreenSettings>().DisplayScheme, stored);
    DrawGreyScaleLegend(ScreenLayout.TopBarLegendX);
}

void ShowPictureBox(int16_t x, int16_t y, const Str255& pictureName, TPopupWindow& popup,
                    const Str255& bottomText, const Str255& topText, int16_t height,
                    int16_t width) {
    // Each text gets 16 pixels only if it is not empty. The 28 in the sizes is a margin of 14 on
    // both sides: at x = 10 with width 100 the box ends at 138 and the picture covers 24 to 124.
    const int top = topText.Length() > 0 ? 16 : 0, bottom = bottomText.Length() > 0 ? 16 : 0;
    const int16_t x2 = Wrap16(x + width + 28), y2 = Wrap16(y + height + 28 + top + bottom);
    popup = TPopupWindow{};
    popup.x1 = x;
    popup.y1 = y;
    popup.x2 = x2;
    popup.y2 = y2;
    popup.lineCount = LinesForHeight(Wrap16(y2 - y));
    // The window is left open on return; the caller gets popup filled in and needs it to close the
    // box.
    OpenPopup(popup);
    DrawTitleBar(x, y, x2, y2, Str255(), 6);
    // The second, smaller rectangle covers the middle of the first, leaving a frame 6 pixels wide
    // in the highlight colour.
    FillRectangleRgb(Wrap16(x + 2), Wrap16(y + 2), Wrap16(x2 - 2), Wrap16(y2 - 2),
                     static_cast<uint32_t>(Scheme.UiColorHighlight));
    FillRectangleRgb(Wrap16(x + 8), Wrap16(y + 8), Wrap16(x2 - 8), Wrap16(y2 - 8),
                     static_cast<uint32_t>(Scheme.UiColorTitleAlt));
    ShowKeyedPicture(pictureName, Wrap16(x + 14), Wrap16(y + 14 + top), width, height, -1);
    SetColour(1);
    ResetDrawMode();
    SetTextJustify(1, 2);
    const int16_t xc = Wrap16((x + x2) / 2);
    DrawTextSized(xc, Wrap16(y + 14), topText, 7, 16);
    DrawTextSized(xc, Wrap16(y2 - 24), bottomText, 7, 16);
    // Sets the justification back to (0, 2), as DrawGreyLegend does, so the centring does not
    // carry over into later text.
    SetTextJustify(0, 2);
}

// Uses the stored curves and scheme, so a choice still being previewed in the dialog has no effect
// here. The buffer must reach past the header to the end of the 256-entry colour table; a null
// pointer writes nothing.
void FillSchemePalette(uint8_t* header) {
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    SetBitmapSchemeColours(header, ReadGroup<TScreenSettings>().DisplayScheme, curves);
}

} // namespace vumo
