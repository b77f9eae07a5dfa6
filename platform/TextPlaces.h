// Texts in places of limited size. Texts drawn into a place that the layout sized (a menu entry, a
// label before its field) are drawn whole; a text that does not fit its place is told to the
// check that tests install, so that a walk over the menus and dialogs finds every clipped or
// overlapping text.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

enum class TTextFont : uint8_t { Default, Small, Narrow, Alt };
struct TTextOverflow {
    std::string place; // what holds the text ("menu entry", "dialog label" ...)
    std::string text;  // program code page
    int16_t x = 0, y = 0;
    int16_t width = 0, room = 0; // pixels; characters for a text cut to a column count
};
using TTextOverflowCheck = void (*)(const TTextOverflow&);
// None unless a test installs one.
extern TTextOverflowCheck TextOverflowCheck;
// Told every text drawn into a place, fitting or not: tests read what a dialog or menu shows.
// None unless a test installs one.
using TTextPlaceWatch = void (*)(const char* place, const Str255& text);
extern TTextPlaceWatch TextPlaceWatch;
// Told every text drawn on the screen, in the Windows code page as the screen shows it: tests
// read what a workspace shows, wherever it draws it. None unless a test installs one.
using TDrawnTextWatch = void (*)(const Str255& text);
extern TDrawnTextWatch DrawnTextWatch;
int16_t TextWidthIn(TTextFont font, const Str255& text);
void DrawTextIn(TTextFont font, int16_t x, int16_t y, const Str255& text);
// Draws the text at (x, y) into a place room pixels wide.
void DrawTextInPlace(TTextFont font, int16_t x, int16_t y, const Str255& text, int room,
                     const char* place);
// Tells the check about a text of width pixels in a place room pixels wide, when it overflows.
void CheckTextPlace(const char* place, const Str255& text, int16_t x, int16_t y, int width,
                    int room);
// Tells the check about a text that a column count cut: full is the text before the cut.
void CheckTextCut(const char* place, std::string_view full, int columns);

} // namespace vumo
