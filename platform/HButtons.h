// Buttons and drop-down lists. Every button of the program is a rectangle that it draws itself
// and tests against the mouse position; a drop-down list offers up to eleven fixed choices
// below a dialog field.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/ShortString.h"

#include <cstdint>
#include <memory>

namespace vumo {

#pragma pack(push, 1)
struct TButtonRect {
    uint8_t flag = 0; // 1 placed and live; a toggle: release after the current command
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
#pragma pack(pop)
static_assert(sizeof(TButtonRect) == 9, "a button rectangle is a flag and four 16-bit edges");

constexpr int kDropDownEntries = 11;

#pragma pack(push, 1)
struct TDropDownList {
    int16_t column = 0, row = 0; // text cell of the field; the list opens on the rows below it
    int16_t width = 1;           // characters
    int16_t selected = 1;        // 1-based
    uint8_t result = 0;          // how the last RunDropDownList ended
    ShortString<20> entries[kDropDownEntries];
};
#pragma pack(pop)
static_assert(sizeof(TDropDownList) == 9 + 11 * 21, "a drop-down list record");

// The mouse lies on the rectangle (both corners included).
bool MouseInButton(const TButtonRect& r);

void DrawButton(const Str255& label, const Str255& iconKey, TButtonRect rect, TColourCode fill,
                TColourCode textColour, int16_t state);
void DrawTextButton(const Str255& label, const TButtonRect& rect, TColourCode fill,
                    TColourCode textColour, bool pressed);
// fill: a platform colour (red in the lowest byte).
void DrawIconButton(const Str255& iconKey, const TButtonRect& rect, uint32_t fill, bool pressed);
void DrawPanelIconButton(const Str255& iconKey, const TButtonRect& rect, TColourCode fill,
                         bool sunken);
void DrawMarkF2(int16_t x);
void DrawScrollButtons(int16_t x2, int16_t y1, int16_t y2, int16_t w, TButtonRect& top,
                       TButtonRect& second, TButtonRect& third, TButtonRect& bottom);
void NewDropDownList(std::unique_ptr<TDropDownList>& list);
void RunDropDownList(TDropDownList& list, bool open);

} // namespace vumo
