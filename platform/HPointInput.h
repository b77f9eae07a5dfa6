// Points, rectangles and numbers asked for in the command bar: the bar's one-step line editor,
// the parser that turns a typed line into up to three points, point input by click or typed
// coordinates, point-or-key input, rectangle input by click or drag, and a number stepper placed
// in the bar. The inputs report how they ended through the mouse buttons (2 accept, 4 cancel).
#pragma once

#include "platform/HStepper.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vumo {

// Three points as typed; the first record's op byte holds the count of numbers read.
#pragma pack(push, 1)
struct TParsedPoints {
    TH2RRecord p[3];
};
#pragma pack(pop)
static_assert(sizeof(TParsedPoints) == 27, "three 9-byte point records");

// Help topic offered when a typed line holds the wrong count of numbers.
constexpr uint16_t kCoordinateHelpTopic = 7802;

// One step of line editing in the bar; the caller repeats it until a mouse button is set.
void EditCommandLine(Str255& text);
// The count and the points without the question asked on a wrong count.
uint8_t ScanCoordinates(std::string_view text, TParsedPoints& out);
void ParseCoordinates(std::string_view text, TParsedPoints& out, uint8_t expected, uint8_t& count);
// Op byte on return: 10 given, 0 cancelled, 255 the mouse went to the side panel (asked for by
// an op byte of 255 on entry).
void InputPoint(const Str255& prompt, TH2RRecord& point);
// Op byte: 8 F1, 10 F3, 11 F4, 0 cancelled, else the buttons that ended it.
void InputPointOrKey(const Str255& prompt, TH2RRecord& point);
// A picked point moved with the mouse, the prompt in the bar: each time the bar's input returns,
// the point jumps to the mouse when it lies elsewhere (show(x, y) draws it in exclusive-or, once
// to remove and once to draw). A button still held from the pick drags it until released; else it
// follows until a click or Enter. Two numbers typed in the bar set X and Y instead. False when the
// right button cancels (x and y as they were).
bool DragPoint(const Str255& prompt, float& x, float& y,
               const std::function<void(float x, float y)>& show);
// rectangle[0] the lower left, rectangle[1] the upper right corner; an accepted rectangle stays
// drawn in exclusive-or mode (the first corner's op byte is then 255) for the caller to erase.
// snap, when given, moves each corner as it is taken from the mouse (a guide-line snap).
using TPointSnap = void (*)(TH2RRecord& point);
void InputPointByMouse(TH2RRecord (&rectangle)[2], uint8_t& accepted, TPointSnap snap = nullptr);
void WaitForClick();
// Draws the rectangle of two corners as the rubber band does (exclusive-or).
void DrawInputRectangle(const TH2RRecord& a, const TH2RRecord& b);

// The number stepper of the bar: spare1 and spare2 of the box become its minus and plus buttons.
void ShowStepperInBar(const Str255& prompt, TStepperBox& box);
void EditStepperInBar(TStepperBox& box);

} // namespace vumo
