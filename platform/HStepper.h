// The stepper box: one number edited with a minus and a plus button, a number field between them,
// the mouse wheel and typed entry. As a complete modal dialog, as a box that a caller lays out in
// its own panel and polls step by step, as a stepper over the side panel, and as a group of
// several steppers in one popup. Features of other subsystems keep the record and run the box
// themselves, so its fields are part of the interface.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TStepperBox {
    ShortString<39>
        entryText; // typed text to evaluate at the end of StepperDialog; openers empty it
    float value = 0, minimum = 0, maximum = 0;
    float step = 0; // one click on minus or plus, and the wheel's raster
    uint8_t decimals = 0;
    uint8_t lastDirection = 0;  // 0 none, 1 minus, 2 plus: for the repeat timing
    TButtonRect spare1, spare2; // free for the box's users (the command bar's step buttons)
    TButtonRect cancelButton, okButton, minusButton, plusButton, numberField;
    int16_t repeatTime = 0;     // hundredths at the last step
    int16_t repeatInterval = 5; // hundredths before the next step while a button is held: 5 or 40
    int16_t numberColumn = 0, numberRow = 0;
    TPopupWindow popup;
    uint8_t hasNumberField = 0; // 1: every step begins with a typed edit of the value
    uint8_t result = 0; // 0 go on, 2 OK, 3 cancel, 9 F2 or middle; or the field editor's code
};

struct TStepperGroupEntry {
    float value = 0, minimum = 0, maximum = 0, step = 0;
    ShortString<20> title;
    TStepperBox box;
    int16_t decimals = 0;
    uint8_t flag = 0;
};

void OpenStepperBox(int16_t column, int16_t row, bool inSidePanel, const Str255& title,
                    bool withButtons, TStepperBox& box);
void OpenStepperBoxTitled(int16_t column, int16_t row, const Str255& title, TStepperBox& box);
// Inside a panel of the caller: no popup, no title bar, no OK and Cancel.
void LayoutStepperBox(int16_t column, int16_t row, const Str255& title, TStepperBox& box);
void DrawStepperValue(const TStepperBox& box);
// The minus and plus buttons, unpressed, outlined in dark grey (the pen stays dark grey).
void DrawStepButtons(const TButtonRect& minus, const TButtonRect& plus);
// A small button showing only the named picture (the OK and Abbruch of a title bar).
void DrawEmptyFaceButton(const TButtonRect& b, const char* picture);
void ResetStepperDrag();
// A pending wheel movement snaps the value to the step's raster and moves it one step.
bool ApplyWheelStep(float& value, float step);
void RunStepperBox(TStepperBox& box, bool wheel);
// The box of the stepper dialog while it runs, else null (tests click its buttons there).
const TStepperBox* OpenStepperDialogBox();
void StepperDialog(const Str255& title, int16_t column, int16_t row, bool inSidePanel, float& value,
                   float minimum, float maximum, float step, uint8_t decimals, uint8_t& result);
void StepperDialogFloat(const Str255& title, int16_t row, float& value, float minimum,
                        float maximum, float step, uint8_t& result);
void StepperDialogInt(const Str255& title, int16_t row, int32_t& value, float minimum,
                      float maximum, float step, uint8_t& result);
void SidePanelStepperDialog(const Str255& title, const Str255& text, const Str255& boxTitle,
                            int16_t row, float& value, float minimum, float maximum, float step,
                            uint8_t& result);
float StepForValue(float x);
void OpenStepperGroup(int16_t leftColumn, int16_t rightColumn, int16_t row, const Str255& title,
                      TPopupWindow& popup, TStepperGroupEntry* entries, int n);
void DrawStepperGroup(int n, TStepperGroupEntry* entries, TPopupWindow& popup, const Str255& title);
void RunStepperGroup(int n, TStepperGroupEntry* entries, uint8_t& code, const Str255& title);

} // namespace vumo
