/*
 * Runs modal input boxes that edit a caller's variable in place and report through an end code how
 * they were left. The text side is layered: the number-list entry calls the filtered entry, which
 * reopens the plain text box until its characters pass, and the resulting text is then parsed into
 * flags. The slider side keeps its geometry in one TSlider, worked out once after the popup opens,
 * while wheel, mouse and typed input change the value and redraw the whole panel. Both boxes open
 * a popup first and leave their loops by paths that reach the matching ClosePopup, so a new exit
 * must do the same.
 */
#include "platform/HInputBoxes.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vumo {

namespace {

// Rounds down to a multiple of m (also below 0).
int FloorTo(int v, int m) {
    // Plain integer division would round -5 / 8 towards zero and give 0; the negative branch gives
    // -((5 + 7) / 8) = -1, so the result is -8. Exact multiples such as -8 stay as they are.
    return (v >= 0 ? v / m : -((-v + m - 1) / m)) * m;
}

// The edges do not count as inside, so a column shared by two adjacent buttons belongs to neither.
// A rectangle whose flag is 0 never matches.
bool StrictlyInside(const TButtonRect& r, int x, int y) {
    return r.flag != 0 && r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}

} // namespace

// ---- Placement ---------------------------------------------------------------------------------

void PlaceInputBox(int16_t placement, int16_t w, int16_t h, int16_t& x1, int16_t& y1) {
    // The two switches treat the placement as a column and a row of the keypad: 7, 8 and 9 are the
    // bottom row here, and 1, 2 and 3 the top one. Rounding x down to 8 and y down to 16 puts the
    // corner on a text cell. With ScreenMaxX 1023 and w 176, the right column starts at 847,
    // rounded to 840.
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    const TAreaRecord& area = ScreenLayout.GraphicArea;
    switch (placement) {
    case 1:
    case 4:
    case 7:
        x1 = Wrap16(FloorTo(area.left, 8));
        break;
    case 3:
    case 6:
    case 9:
        x1 = Wrap16(FloorTo(Win.ScreenMaxX - w, 8));
        break;
    default:
        x1 = Wrap16(FloorTo(cx - w / 2, 8));
        break;
    }
    switch (placement) {
    case 1:
    case 2:
    case 3:
        y1 = Wrap16(FloorTo(area.top, 16));
        break;
    case 7:
    case 8:
    case 9:
        y1 = Wrap16(FloorTo(Win.ScreenMaxY - h, 16));
        break;
    default:
        y1 = Wrap16(FloorTo(cy - h / 2, 16));
        break;
    }
}

// ---- Text entry --------------------------------------------------------------------------------

void TextEntryBox(const Str255& title, const Str255& prompt, Str255& text, uint8_t mode,
                  int16_t placement, int16_t fieldWidth, uint8_t& endCode) {
    HideMouseCursor();
    TPopupWindow popup;
    // The two extra cells leave one free cell on either side of the field: a fieldWidth of 20
    // gives 8 * 22 = 176 pixels.
    const int16_t w = Wrap16(8 * (fieldWidth + 2)), h = 70;
    PlaceInputBox(placement, w, h, popup.x1, popup.y1);
    popup.x2 = Wrap16(popup.x1 + w);
    popup.y2 = Wrap16(popup.y1 + h);
    popup.lineCount = 5;
    popup.cellAligned = 1;
    OpenPopup(popup);
    // The field's cell is derived from the popup's corners, so it must be worked out again after a
    // drag. With y1 = 160 the bottom is 230, and 230 / 16 - 1 gives row 13, which covers pixels
    // 208 to 223 inside the box.
    auto fieldCell = [&] {
        popup.textX = Wrap16(popup.x1 / 8 + 1);
        popup.textY = Wrap16(popup.y2 / 16 - 1);
    };
    fieldCell();
    TButtonRect ok, cancel, titleBar;
    auto draw = [&] {
        HideMouseCursor();
        DrawOkCancelTitle(popup.x1, popup.y1, popup.x2, popup.y2, title, ok, cancel);
        DrawCellInputBox(popup.textX, popup.textY, fieldWidth);
        SetDrawModeColour(13, 3);
        DrawTextSized(Wrap16(8 * popup.textX), Wrap16(16 * popup.textY - 14), prompt, 5, 12);
        ResetDrawMode();
    };
    draw();
    endCode = EndGoOn;
    // Only cancel and F1 end the loop. With any other end code the field is opened again on the
    // same text, so nothing typed is lost.
    while (endCode != EndCancel && endCode != EndF1) {
        EditTextField(popup.textX, popup.textY, fieldWidth, mode, text, 261, 1, endCode);
        // The hit areas are rebuilt on each pass because a drag moves the popup. OK and cancel are
        // 22 pixels wide and meet at x2 - 26.
        ok = TButtonRect{1, Wrap16(popup.x2 - 48), Wrap16(popup.y1 + 4), Wrap16(popup.x2 - 26),
                         Wrap16(popup.y1 + 26)};
        cancel = TButtonRect{1, Wrap16(popup.x2 - 26), Wrap16(popup.y1 + 4), Wrap16(popup.x2 - 4),
                             Wrap16(popup.y1 + 26)};
        // A placement of 0 or below clears the flag, so such a box cannot be dragged.
        titleBar = TButtonRect{static_cast<uint8_t>(placement > 0 ? 1 : 0), popup.x1, popup.y1,
                               popup.x2, Wrap16(popup.y1 + 22)};
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        if (GetMouseButtons() != 2) continue;
        // The title bar rectangle also covers both buttons, so it has to be tested last; otherwise
        // a click on OK would start a drag.
        if (StrictlyInside(ok, mx, my)) {
            endCode = EndF1;
        } else if (StrictlyInside(cancel, mx, my)) {
            endCode = EndCancel;
        } else if (StrictlyInside(titleBar, mx, my)) {
            Cursor.MouseX = mx, Cursor.MouseY = my;
            DragPopup(popup);
            // The popup may have moved, so the field has to follow it before EditTextField runs
            // again.
            fieldCell();
            endCode = EndGoOn;
        }
    }
    ClosePopup(popup);
}

void FilteredTextEntry(const Str255& title, const Str255& prompt, Str255& text, uint8_t mode,
                       const Str255& allowed, int16_t placement, int16_t fieldWidth,
                       uint8_t& endCode) {
    // Taken before the first box opens, because TextEntryBox edits the caller's text directly and
    // leaves the changes there even when it is cancelled.
    const Str255 copy = text;
    endCode = EndGoOn;
    while (endCode != EndAccept && endCode != EndCancel) {
        TextEntryBox(title, prompt, text, mode, placement, fieldWidth, endCode);
        if (endCode == EndF1) endCode = EndAccept;
        // The continue goes back to the loop condition, so a cancelled entry, or an accepted one
        // without a filter, ends here. An empty text also passes the filter, since it has no
        // character to reject.
        if (endCode != EndAccept || allowed.Length() == 0) continue;
        for (const char c : text.view())
            if (allowed.view().find(c) == std::string_view::npos) {
                // Setting the code back to EndGoOn reopens the box with the rejected text still in
                // it, so that it can be corrected rather than typed again.
                endCode = EndGoOn;
                SignalAttention();
                break;
            }
    }
    if (endCode == EndCancel) text = copy;
}

// ---- Number lists ------------------------------------------------------------------------------

bool ParseNumberList(std::string_view text, uint8_t (&flags)[kNumberListSize]) {
    // Digits collect in number until a comma, a hyphen, a digit after a blank or the end of the
    // text closes it. In "7-11 15" the hyphen moves 7 to rangeStart, the blank alone does nothing,
    // the 1 of 15 makes finish mark 7 to 11, and the end of the text marks 15.
    bool error = false;
    int rangeStart = -1;
    std::string number;
    char previous = 'a';
    // Flags are only ever set here, so the caller has to clear the table first. The highest number
    // accepted is 199.
    auto mark = [&](int n) {
        if (n >= 0 && n < kNumberListSize)
            flags[n] = 1;
        else
            error = true;
    };
    // A start of -1 means that no range is open and b stands alone. The loop stops at the first
    // number outside the table: "198-205" marks 198 and 199, then fails at 200.
    auto markRange = [&](int a, int b) {
        if (a < 0)
            mark(b);
        else if (b < a)
            error = true;
        else
            for (int n = a; n <= b && !error; ++n) mark(n);
    };
    // The number text as a 16-bit integer; false when it does not read.
    auto read = [&](int& n) {
        int16_t pos = 0;
        const int32_t v = ValInt(number, pos);
        // Cleared even when the number fails to read, so its digits cannot run into a following
        // number.
        number.clear();
        if (pos != 0 || v < -32768 || v > 32767) {
            error = true;
            return false;
        }
        n = v;
        return true;
    };
    auto finish = [&] {
        // Separators in a row, as in "1,,3" or "1, 3", arrive here with no digits and are not an
        // error.
        if (number.empty()) return;
        int n = 0;
        if (!read(n)) return;
        markRange(rangeStart, n);
        rangeStart = -1;
    };
    size_t at = text.find_first_not_of(' ');
    // A text that is empty or all blanks skips the loop and counts as a valid list with nothing
    // marked.
    if (at == std::string_view::npos) at = text.size();
    for (; at < text.size() && !error; ++at) {
        const char c = text[at];
        if (c == ' ') {
            if (previous != '-') previous = ' ';
        } else if (c == ',') {
            previous = ',';
            finish();
        } else if (c == '-') {
            previous = '-';
            // A hyphen without digits before it opens no range, so "-5" marks 5. In a chain such
            // as "3-5-9" the second hyphen marks 3 to 5 and starts again from 5, which gives 3 to
            // 9 in all.
            if (!number.empty()) {
                int n = 0;
                if (!read(n)) break;
                if (rangeStart >= 0) markRange(rangeStart, n);
                rangeStart = n;
            }
        } else if (c >= '0' && c <= '9') {
            if (previous == ' ') finish();
            number += c;
            previous = c;
        }
    }
    if (!error) finish();
    return !error;
}

void NumberListEntry(const Str255& title, const Str255& prompt, uint8_t (&flags)[kNumberListSize],
                     int16_t placement, int16_t fieldWidth, uint8_t& endCode) {
    Str255 text;
    FilteredTextEntry(title, prompt, text, 5, Str255(kNumberListCharacters), placement, fieldWidth,
                      endCode);
    // Done before the cancel test, so a cancelled entry also leaves the caller with an empty
    // table, not with its earlier flags.
    std::fill(std::begin(flags), std::end(flags), uint8_t{0});
    if (endCode == EndCancel) return;
    if (!ParseNumberList(text.view(), flags)) {
        ShowInfo(LanguageWord(kWordNumberInputError));
        // A list that does not parse is reported to the caller as a cancel, although flags marked
        // before the error stay set.
        endCode = EndCancel;
    }
}

// ---- Slider ------------------------------------------------------------------------------------

namespace {

// The title is borrowed, not copied: it must be set before DrawSlider dereferences it and must
// outlive the box. The scale limits place the knob, while the clamp limits bound wheel and typed
// input, and the two pairs may differ.
struct TSlider {
    TPopupWindow popup;
    const Str255* title = nullptr;
    float scaleMin = 0, scaleMax = 1, clampMin = 0, clampMax = 1, step = 0.1f, wheelStep = 0.1f;
    int trackLeft = 0, trackRight = 0, trackSpan = 1, knobX = 0, lastX = 0;
    TButtonRect areaRect, numberRect;

    void PlaceKnob(float value) {
        // A scale without a range (a limit of 0 on both sides) keeps the knob at its left end.
        const double range = static_cast<double>(scaleMax - scaleMin);
        // On a scale of 0 to 10 with a span of 176 pixels, 2.5 gives 2.5 * 176 / 10 = 44 pixels
        // from the left end.
        double p = range != 0 ? static_cast<double>(value - scaleMin) * trackSpan / range : 0;
        // Only NaN differs from itself. It is replaced because clamping would not remove it and it
        // has no integer value.
        if (p != p) p = 0;
        // The first clamp keeps huge values within what can be rounded to an integer; the second
        // stops the knob at an end of the track when the value lies outside the scale.
        knobX = trackLeft + static_cast<int>(std::clamp<int64_t>(
                                RoundEven(std::clamp(p, -1e9, 1e9)), 0, trackSpan));
    }
};

void NumberBox(const TSlider& s) {
    FillRectangleRgb(Wrap16(s.numberRect.x1 - 1), Wrap16(s.numberRect.y1 - 4),
                     Wrap16(s.numberRect.x2 + 1), Wrap16(s.numberRect.y2 + 1),
                     RgbColour(255, 255, 255));
}

void DrawSlider(const TSlider& s, float value) {
    HideMouseCursor();
    const int16_t x1 = s.popup.x1, y1 = s.popup.y1, x2 = s.popup.x2, y2 = s.popup.y2;
    // The background is filled first, which wipes the old knob and texts; the track and then the
    // knob are painted over it.
    FillRectangleRgb(Wrap16(x1 + 2), Wrap16(y1 + 2), Wrap16(x2 - 2), Wrap16(y2 - 2),
                     RgbColour(230, 235, 230));
    FillRectangleRgb(Wrap16(s.trackLeft), Wrap16(y2 - 23), Wrap16(s.trackRight), Wrap16(y2 - 20),
                     RgbColour(150, 140, 130));
    FillRectangleRgb(Wrap16(s.knobX - 2), Wrap16(y2 - 28), Wrap16(s.knobX + 2), Wrap16(y2 - 15),
                     RgbColour(50, 50, 200));
    SetDrawModeColour(13, 274);
    const Str255 low = FormatFloat(1, 3, s.scaleMin), high = FormatFloat(1, 3, s.scaleMax);
    DrawTextSized(Wrap16(s.trackLeft), Wrap16(y2 - 35), low, 5, 13);
    DrawTextSized(Wrap16(s.trackRight - TextWidthSized(high, 5, 13)), Wrap16(y2 - 35), high, 5, 13);
    DrawTextSmall(Wrap16(x1 + 8), Wrap16(y1 + 12), *s.title);
    NumberBox(s);
    // Even the largest float fits: a sign, 39 digits, a point and three decimals make 44
    // characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8.3f", static_cast<double>(value));
    SetColour(274);
    DrawCellGlyphs(Wrap16(x2 - 80), Wrap16(y1 + 12), Str255(buf));
    ResetDrawMode();
}

// The typed entry in the number field; the field's end code becomes the box's.
void TypedEntry(const TSlider& s, float& value, Str255 text, uint8_t& endCode) {
    NumberBox(s);
    const int16_t column = Wrap16(s.numberRect.x1 / 8), row = Wrap16(s.numberRect.y1 / 16);
    endCode = EndGoOn;
    int16_t error = 0;
    do {
        value = std::clamp(value, s.clampMin, s.clampMax);
        EditTextField(column, row, 8, 0, text, 261, 274, endCode);
        error = 0;
        const float v = EvaluateExpression(text.view(), error);
        if (error == 0) value = v;
        if (ScreenFrame.ScreenState != 0 && error != 0) break; // a repaint ends the field for good
    } while (error != 0);
    // The evaluated result has not been checked yet: with a clampMax of 10, a typed 12 becomes 10
    // before it is shown and returned.
    value = std::clamp(value, s.clampMin, s.clampMax);
    WriteCellText(column, row, FormatFloat(8, 3, value), 261, 274);
}

} // namespace

float SliderWheelStep(float scaleMin, float scaleMax) {
    // A range of 8 gives steps of 0.1, and one of 100 gives steps of 1. A reversed scale has a
    // negative range and falls into the first case.
    const int64_t r = RoundEven(static_cast<double>(scaleMax - scaleMin));
    if (r <= 5) return 0.05f;
    if (r <= 10) return 0.1f;
    if (r <= 20) return 0.2f;
    if (r <= 50) return 0.5f;
    return 1.0f;
}

void SliderBox(int16_t x, int16_t y, int16_t width, int16_t height, const Str255& title,
               float& value, float scaleMin, float scaleMax, float clampMin, float clampMax,
               float step, uint8_t& endCode) {
    HideMouseCursor();
    const uint8_t savedKind = Cursor.CursorKind;
    Cursor.CursorKind = 4;
    TSlider s;
    s.title = &title;
    s.scaleMin = scaleMin, s.scaleMax = scaleMax, s.clampMin = clampMin, s.clampMax = clampMax,
    s.step = step;
    TPopupWindow& p = s.popup;
    // The 16 extra pixels are a margin of 8 on each side, so the track is exactly width pixels
    // long.
    p.x1 = x, p.x2 = Wrap16(x + width + 16), p.y1 = y, p.y2 = Wrap16(y + height + 16);
    if (p.y2 > Win.ScreenMaxY) {
        p.y2 = Win.ScreenMaxY;
        // The box is moved up rather than shortened, so its height stays height + 16.
        p.y1 = Wrap16(Win.ScreenMaxY - (height + 16));
    }
    p.lineCount = Wrap16((p.y2 - p.y1) / 16 + 1);
    p.cellAligned = 0;
    OpenPopup(p);
    FillColourRamp(p.x1, p.y1, p.x2, p.y2, 0.85f, 1.0f);
    s.trackLeft = p.x1 + 8;
    s.trackRight = p.x2 - 8;
    s.trackSpan = std::max(1, p.x2 - p.x1 - 16);
    s.areaRect =
        TButtonRect{1, Wrap16(p.x1 + 8), Wrap16(p.y1 + 8), Wrap16(p.x2 - 8), Wrap16(p.y2 - 8)};
    s.numberRect =
        TButtonRect{1, Wrap16(p.x2 - 80), Wrap16(p.y1 + 12), Wrap16(p.x2 - 8), Wrap16(p.y1 + 23)};
    s.PlaceKnob(value);
    View.IdleHints = 0;
    ResetStepperDrag();
    s.wheelStep = SliderWheelStep(scaleMin, scaleMax);
    DrawSlider(s, value);
    s.lastX = s.knobX;
    endCode = EndGoOn;
    ClearKeyBuffer();
    // Esc gives back the value the box started with; a right click keeps the value shown.
    const float startValue = value;
    while (endCode != EndAccept && endCode != EndCancel) {
        // Cleared on each pass so that a key handled earlier is not taken again, and so that the
        // Esc test below does not see an old code.
        Track.KeyCode = 0;
        if (ApplyWheelStep(value, s.wheelStep)) {
            value = std::clamp(value, clampMin, clampMax);
            s.PlaceKnob(value);
            DrawSlider(s, value);
        }
        TrackMouseInView();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 1) {
            // EndF2 is not among the codes that end the loop, so the break is what leaves it.
            endCode = EndF2;
            break;
        }
        if (buttons == 4) {
            if (Track.KeyCode == 27) value = startValue;
            endCode = EndCancel;
            break;
        }
        if (buttons == 2) {
            if (!MouseInRect(s.areaRect)) continue;
            // The number field lies inside the area rectangle and must be tested first, or a click
            // on it would move the knob.
            if (MouseInRect(s.numberRect)) {
                TypedEntry(s, value, TrimLeadingBlanks(FormatFloat(8, 3, value).view()), endCode);
                s.PlaceKnob(value);
                DrawSlider(s, value);
            } else if (Cursor.MouseX != s.lastX) {
                // The area rectangle spans the same columns as the track, which keeps raw within
                // the scale. On 0 to 10 over 176 pixels, column 45 gives about 2.557, and a step
                // of 0.1 turns that into 2.6. A step of 0 skips the rounding and so the division
                // by it.
                const float raw = s.scaleMin + static_cast<float>(Cursor.MouseX - s.trackLeft) /
                                                   static_cast<float>(s.trackSpan) *
                                                   (s.scaleMax - s.scaleMin);
                value =
                    s.step != 0
                        ? static_cast<float>(RoundEven(static_cast<double>(raw / s.step))) * s.step
                        : raw;
                // The knob stays under the mouse and is not moved to the rounded value.
                // Remembering the column avoids a redraw while the button is held still.
                s.knobX = Cursor.MouseX;
                DrawSlider(s, value);
                s.lastX = Cursor.MouseX;
            }
            continue;
        }
        const uint8_t k = Track.KeyCode;
        // Codes 43 to 46 are plus, comma, minus and point. The key pressed becomes the first
        // character of the field, replacing the old number, and an accept or cancel in the field
        // also ends this loop.
        if (Track.ExtendedKey == 0 && ((k >= 43 && k <= 46) || (k >= '0' && k <= '9'))) {
            TypedEntry(s, value, Str255(std::string(1, static_cast<char>(k))), endCode);
            s.PlaceKnob(value);
            DrawSlider(s, value);
        } else if (k == 59) {
            endCode = EndCancel;
            break;
        }
    }
    ClosePopup(p);
    View.IdleHints = 1;
    HideMouseCursor();
    Cursor.CursorKind = savedKind;
}

namespace {

void SliderAtEdge(int16_t textRow, const Str255& title, float& value, float scaleMin,
                  float scaleMax, float clampMin, float clampMax, float step, uint8_t& endCode) {
    // Rows are counted from the top of the graphic area: row 3 with a top of 32 gives 16 * (3 + 2)
    // + 9 = 89.
    const int16_t y = Wrap16(16 * (textRow + ScreenLayout.GraphicArea.top / 16) + 9);
    SliderBox(Wrap16(Win.ScreenMaxX - 176), y, 176, 50, title, value, scaleMin, scaleMax, clampMin,
              clampMax, step, endCode);
}

} // namespace

void SliderDialog(int16_t textRow, const Str255& title, float& value, float minimum,
                  float maximum) {
    uint8_t code = 0;
    // Of the codes SliderBox ends with, only F2 is above 3, and it opens the box again. The new
    // box takes the current value as its start, so Esc then goes back to that one.
    do SliderAtEdge(textRow, title, value, minimum, maximum, minimum, maximum, 0.1f, code);
    while (code > 3);
}

void SliderDialogUnitStep(int16_t textRow, const Str255& title, float& value, float minimum,
                          float maximum) {
    uint8_t code = 0;
    // The step of 1 rounds only values set on the track; wheel and typed input can still give
    // fractions.
    do SliderAtEdge(textRow, title, value, minimum, maximum, minimum, maximum, 1.0f, code);
    while (code > 3);
}

void SliderDialogEx(int16_t textRow, const Str255& title, float& value, float scaleMin,
                    float scaleMax, float clampMin, float clampMax, uint8_t& endCode) {
    // Called once without a loop, so the caller also receives F2 and has to deal with it.
    SliderAtEdge(textRow, title, value, scaleMin, scaleMax, clampMin, clampMax, 0.1f, endCode);
}

} // namespace vumo
