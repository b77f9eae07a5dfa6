// Two small modal boxes that ask for one input: the text entry box (with its filtered form and
// the number-list entry built on that, which marks numbers and ranges such as "1,3,7-11 15" in a
// table of 200 flags) and the slider box at the right edge of the screen, which sets a value by
// clicking or dragging along a track, by the wheel or by a typed number or expression.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

constexpr int kNumberListSize = 200;
// The characters a number list may hold.
inline constexpr const char* kNumberListCharacters = "1234567890-, ";

// Places a box of w x h like the keys of a numeric keypad (0 and others: centre).
void PlaceInputBox(int16_t placement, int16_t w, int16_t h, int16_t& x1, int16_t& y1);
// Ends with 8 (confirmed: F1 or OK) or 3 (cancelled); the text holds what was typed in both
// cases. Enter and clicks beside the buttons go back to the field.
void TextEntryBox(const Str255& title, const Str255& prompt, Str255& text, uint8_t mode,
                  int16_t placement, int16_t fieldWidth, uint8_t& endCode);
// Ends with 2 (confirmed, every character allowed) or 3 (cancelled, the text put back); an empty
// set allows any character.
void FilteredTextEntry(const Str255& title, const Str255& prompt, Str255& text, uint8_t mode,
                       const Str255& allowed, int16_t placement, int16_t fieldWidth,
                       uint8_t& endCode);
// Marks the numbers and ranges of a list; false on a number that does not read or lies outside
// 0..199, or a range that runs downwards (what was marked before stays marked).
bool ParseNumberList(std::string_view text, uint8_t (&flags)[kNumberListSize]);
void NumberListEntry(const Str255& title, const Str255& prompt, uint8_t (&flags)[kNumberListSize],
                     int16_t placement, int16_t fieldWidth, uint8_t& endCode);

// Ends with 2 (accepted), 3 (right button, Esc, F1) or 9 (middle button, F2). There is no
// cancel that restores the value.
void SliderBox(int16_t x, int16_t y, int16_t width, int16_t height, const Str255& title,
               float& value, float scaleMin, float scaleMax, float clampMin, float clampMax,
               float step, uint8_t& endCode);
// The change of one wheel notch for a scale of that range.
float SliderWheelStep(float scaleMin, float scaleMax);
void SliderDialog(int16_t textRow, const Str255& title, float& value, float minimum, float maximum);
void SliderDialogUnitStep(int16_t textRow, const Str255& title, float& value, float minimum,
                          float maximum);
void SliderDialogEx(int16_t textRow, const Str255& title, float& value, float scaleMin,
                    float scaleMax, float clampMin, float clampMax, uint8_t& endCode);

} // namespace vumo
