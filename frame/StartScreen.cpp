/*
 * Shows a modal form with six choices and carries out the one clicked. ShowStartScreens dims the
 * screen, lets RunForm wait for a click, undims it and only then hands the number to RunChoice, so
 * dialogs opened by the action stand on the normal screen. Drawing, mouse tests and the public
 * point functions take their rectangles from the same helpers, which keeps them in step when the
 * layout changes. Choices count from 1, so table lookups use k - 1.
 */
#include "frame/StartScreen.h"

#include "construct/ConstructServices.h"
#include "drawing/DrawingFileCommands.h"
#include "frame/PatternGallery.h"
#include "frame/ScreenFrame.h"
#include "frame/StartOptions.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/GeneralSettings.h"
#include "state/ModuleState.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"

#include <algorithm>

namespace vumo {

TStartScreenState StartScreen;
VUMO_STATE(StartScreen, Program);

namespace {

// The form: 480 x 355 centred on the screen, a caption bar, the six choices below it.
constexpr int16_t kWidth = 480, kHeight = 355, kCaption = 24, kClose = 18;
constexpr int16_t kImageLeft = 33, kImageTop = 13, kImageStep = 50, kImageSize = 50;
constexpr int16_t kLabelLeft = 118, kLabelDrop = 17, kLabelCharW = 7, kLabelCharH = 17;
constexpr int kChoices = 6;
// The order must match kMessages in LabelText and the cases in RunChoice.
constexpr const char* kIcons[kChoices] = {"NEUGRAF",      "OEFFNEN", "AUSWAHL",
                                          "_MUSTERDATEN", "KHilfe",  "NOTAUSW"};
const uint32_t kNavy = RgbColour(0, 0, 128), kGrey = RgbColour(128, 128, 128);

// Worked out at each call, so the form follows the current screen size. With ScreenMaxX 1023 the
// left edge is (1023 - 480) / 2 = 271, the half pixel dropped.
int16_t Left() {
    return Wrap16((Win.ScreenMaxX - kWidth) / 2);
}
int16_t Top() {
    return Wrap16((Win.ScreenMaxY - kHeight) / 2);
}
// The client area lies below the caption bar.
int16_t StartClientX(int x) {
    return Wrap16(Left() + x);
}
int16_t StartClientY(int y) {
    return Wrap16(Top() + kCaption + y);
}

// Trailing spaces are cut because LabelRect measures this text, and they would widen the area that
// takes a click.
Str255 LabelText(int k) {
    static constexpr int16_t kMessages[kChoices] = {1148, 1149, 1150, 4084, 2396, 1152};
    return TrimTrailingSpaces(GetText(kMessages[k - 1], k == 5 ? -20 : -39).view());
}

TButtonRect ImageRect(int k) {
    const int16_t x1 = StartClientX(kImageLeft),
                  y1 = StartClientY(kImageTop + (k - 1) * kImageStep);
    // The corners are inclusive, hence the - 1: a 50-pixel image starting at 63 ends at 112.
    return TButtonRect{1, x1, y1, Wrap16(x1 + kImageSize - 1), Wrap16(y1 + kImageSize - 1)};
}

// A drop of 17 and a height of 17 put the label in the middle of the 50-pixel image. The width is
// at least 8, so even an empty text leaves something to click, and the extra pixel on the right
// makes room for the second, shifted copy of the text.
TButtonRect LabelRect(int k) {
    const TButtonRect image = ImageRect(k);
    const int16_t x1 = StartClientX(kLabelLeft), y1 = Wrap16(image.y1 + kLabelDrop);
    const int16_t w = std::max<int16_t>(TextWidthSized(LabelText(k), kLabelCharW, kLabelCharH), 8);
    return TButtonRect{1, x1, y1, Wrap16(x1 + w + 1), Wrap16(y1 + kLabelCharH - 1)};
}

// The box spans 459 to 476 from the form's left edge and 3 to 20 from its top, within the 24-pixel
// caption bar.
TButtonRect CloseRect() {
    const int16_t x2 = Wrap16(Left() + kWidth - 4), y1 = Wrap16(Top() + 3);
    return TButtonRect{1, Wrap16(x2 - kClose + 1), y1, x2, Wrap16(y1 + kClose - 1)};
}

void DrawLabel(int k, uint32_t colour) {
    const TButtonRect r = LabelRect(k);
    // Clears the row almost to the form's right edge before writing, so a label can be redrawn in
    // another colour over its old text.
    FillRectangleRgb(r.x1, r.y1, Wrap16(StartClientX(kWidth) - 8), r.y2, ColourCodeToRgb(260));
    SetPenAndTextRgb(colour);
    // Bold: the text twice, a pixel apart.
    const Str255 text = LabelText(k);
    DrawTextSized(r.x1, Wrap16(r.y1 + 3), text, kLabelCharW, kLabelCharH);
    DrawTextSized(Wrap16(r.x1 + 1), Wrap16(r.y1 + 3), text, kLabelCharW, kLabelCharH);
}

void DrawForm() {
    HideMouseCursor();
    const int16_t x1 = Left(), y1 = Top(), x2 = Wrap16(x1 + kWidth - 1),
                  y2 = Wrap16(y1 + kHeight - 1);
    Str255 caption = TrimTrailingSpaces(GetText(1153, -29).view());
    caption = caption + " " + GetProductName().view();
    DrawTitleBar(x1, y1, x2, y2, caption, 2);
    // Drawn after the title bar, which would otherwise cover it.
    DrawIconButton("Abbruch", CloseRect(), ColourCodeToRgb(260), false);
    FillRectangleRgb(StartClientX(2), StartClientY(2), Wrap16(x2 - 2), Wrap16(y2 - 2),
                     ColourCodeToRgb(260));
    for (int k = 1; k <= kChoices; ++k) {
        const TButtonRect r = ImageRect(k);
        // The button is one pixel larger than ImageRect to the right and below, so it reaches the
        // next image's first line. Drawing from top to bottom lets the next image cover that line.
        DrawIconButton(kIcons[k - 1],
                       TButtonRect{1, r.x1, r.y1, Wrap16(r.x2 + 1), Wrap16(r.y2 + 1)},
                       ColourCodeToRgb(260), false);
        DrawLabel(k, kNavy);
    }
}

// The choice under the mouse: its number, or 0; onImage tells which of its parts.
int ChoiceAtMouse(bool& onImage) {
    // When nothing is hit, onImage ends as false, since the last image test failed too.
    for (int k = 1; k <= kChoices; ++k) {
        onImage = MouseInButton(ImageRect(k));
        if (onImage || MouseInButton(LabelRect(k))) return k;
    }
    return 0;
}

// The form's modal loop: the choice clicked, or -1 when the form was closed.
int32_t RunForm() {
    TPopupWindow popup;
    popup.x1 = Left();
    popup.y1 = Top();
    popup.x2 = Wrap16(popup.x1 + kWidth - 1);
    popup.y2 = Wrap16(popup.y1 + kHeight - 1);
    popup.lineCount = Wrap16(kHeight / 16 + 1);
    OpenPopup(popup);
    DrawForm();
    int32_t choice = 0;
    // A click outside the choices and the close box leaves choice at 0, and the loop goes on.
    while (choice == 0) {
        TrackMouse();
        if (GetMouseButtons() == 2) {
            bool onImage = false;
            const int k = ChoiceAtMouse(onImage);
            if (MouseInButton(CloseRect())) {
                choice = -1;
            } else if (k > 0) {
                // The label turns grey as the button goes down; the third label's own text
                // stays as it is.
                if (onImage || k != 3) DrawLabel(k, kGrey);
                choice = k;
            }
            // Waiting for the release keeps one click from being read again in the next round or
            // by the dialog that the choice opens.
            WaitMouseRelease();
        }
        if (ScreenFrame.ScreenState > 0) {
            // The request is cleared before drawing, so one that arrives during the drawing is
            // served in the next round.
            ScreenFrame.ScreenState = 0;
            DrawForm();
        }
    }
    ClosePopup(popup);
    return choice;
}

void RunChoice(int32_t choice) {
    switch (choice) {
    case 1:
        // A drawing the user wants saved is saved first; when that is cancelled it stays.
        if (AskSaveDrawing() && !SaveDrawingAs(1)) break;
        ResetDrawingData(0xFFFF);
        RedrawLayoutPanel();
        break;
    case 2:
        // The same rule as for a new drawing: a cancelled save leaves the current drawing and
        // skips the import.
        if (AskSaveDrawing() && !SaveDrawingAs(1)) break;
        ImportDrawingFile(0);
        DrawCommandBar();
        break;
    case 4:
        RunPatternGallery();
        break;
    case 5:
        ShowHelpPage();
        break;
    case 6: {
        auto g0 = ReadGroup<TGeneralSettings>();
        // Clears only this flag; the other bits of the byte keep their values.
        g0.StartAndHelpOptions &= static_cast<uint8_t>(~ShowStartSelection);
        WriteGroup(g0);
        break;
    }
    default: // 3 goes on with the drawing in work; -1 runs nothing
        break;
    }
}

} // namespace

void ShowStartScreens() {
    if (!(ReadGroup<TGeneralSettings>().StartAndHelpOptions & ShowStartSelection)) return;
    DimScreen(160);
    // While the form is open the state reads -1, so an earlier choice is not taken for the current
    // one.
    StartScreen.StartChoice = -1;
    SetArrowCursor();
    StartScreen.StartChoice = RunForm();
    UndimScreen();
    RunChoice(StartScreen.StartChoice);
}

void StartChoiceImagePoint(int k, int16_t& x, int16_t& y) {
    // Numbers outside 1 to 6 are pulled to the nearest choice: 0 gives the first, 9 the sixth.
    const TButtonRect r = ImageRect(std::clamp(k, 1, kChoices));
    x = Wrap16((r.x1 + r.x2) / 2);
    y = Wrap16((r.y1 + r.y2) / 2);
}

void StartChoiceLabelPoint(int k, int16_t& x, int16_t& y) {
    const TButtonRect r = LabelRect(std::clamp(k, 1, kChoices));
    // The point lies 4 pixels in from the label's left edge, which is inside even the narrowest
    // label.
    x = Wrap16(r.x1 + 4);
    y = Wrap16((r.y1 + r.y2) / 2);
}

// The point comes from the rectangle that RunForm tests, so a click there closes the form with -1.
void StartScreenClosePoint(int16_t& x, int16_t& y) {
    const TButtonRect r = CloseRect();
    x = Wrap16((r.x1 + r.x2) / 2);
    y = Wrap16((r.y1 + r.y2) / 2);
}

} // namespace vumo
