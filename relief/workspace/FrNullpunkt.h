// The zero-point dialog (form TFrNullp): before photo engraving paths go to a machine program, the
// user puts the machine's zero point on a corner, an edge middle or the centre of the paths'
// extents, or on a point outside given by coordinates; on closing the path file is moved so that
// the chosen point becomes X 0, Y 0. The form is drawn by the program itself over the dimmed
// screen; a one-shot 100 ms timer draws the preview once the form is up.
#pragma once

#include "platform/HButtons.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The zero-point codes: an X part (left, centre, right) plus a Y part (bottom, middle, top); 0 the
// outside point of the two fields; 255 cancelled.
enum : uint8_t {
    ZeroLeft = 12,
    ZeroCentreX = 26,
    ZeroRight = 18,
    ZeroBottom = 64,
    ZeroMiddleY = 128,
    ZeroTop = 192,
    ZeroOutside = 0,
    ZeroCancelled = 255
};

// The code of the nine reference buttons, Button1 (top left) .. Button9 (bottom right).
uint8_t ZeroPointButtonCode(int button);

// The reference point that the extents already have at 0,0 (0 when none of the nine).
uint8_t ZeroPointFromExtents(const TExtentsPairH2R& e);

// The shift that brings the chosen point to 0,0. The outside point (code 0) takes the fields' X
// and Y (the data's lower-left corner where a field is no number) as the new place of the lower
// left corner. Code 255 gives no shift.
TH2RRecord ZeroPointShift(uint8_t code, const TExtentsPairH2R& e, std::string_view fieldX,
                          std::string_view fieldY);

// Moves the file in place by that shift; a shift below 0.001 mm on both axes leaves it untouched.
// True when the file was moved.
bool ApplyZeroPoint(std::string_view file, uint8_t code, const TExtentsPairH2R& e,
                    std::string_view fieldX, std::string_view fieldY);

// The preview's scale (pixels per mm) and the paint box size and place inside the preview panel.
struct TZeroPointPreview {
    float scale = 1.0f;
    int16_t width = 144, height = 144, left = 24, top = 24;
};
TZeroPointPreview LayoutZeroPointPreview(const TExtentsPairH2R& e, int16_t panelHeight);

// The frame relative to the chosen point for the button index 0..8 (reading order from the top
// left) or 9 (the outside point with the fields' values).
struct TZeroPointFrame {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
TZeroPointFrame ZeroPointFrameValues(int index, const TExtentsPairH2R& e, std::string_view fieldX,
                                     std::string_view fieldY);
// The button index 0..9 that marks a code.
int ZeroPointButtonIndex(uint8_t code);

// The dialog on a path file: shown modally, the file moved on close (OK or a frame close keep the
// chosen code; Esc and the close box of the title bar move nothing).
void ShowZeroPointDialog(std::string_view file);

// The dialog's state, kept from one call to the next.
struct TZeroPointDialogState {
    Str255 FileName;
    TExtentsPairH2R Extents{};
    float Scale = 1.0f;
    uint8_t Code = ZeroCancelled;
    ShortString<20> FieldX, FieldY;
    // While the form is up: the buttons (1..14, 15 the close box), the preview and whether the
    // outside-point panel shows; the timer's due time (0 when off).
    TButtonRect Buttons[15]{};
    TButtonRect PaintBox{}, Panel1{}, Panel2{}, Field1{}, Field2{};
    bool Open = false, PanelShown = false;
    int Marked = -1;
    uint32_t TimerDue = 0;
    bool PreviewDrawn = false;
};
extern TZeroPointDialogState ZeroPointDialog;

// The screen rectangle of a button of the open form (1..14; 15 the close box of the title bar).
TButtonRect ZeroPointButtonRect(int n);

} // namespace vumo
