/*
 * Measures and draws text in a chosen font and reports what was drawn, or what did not fit,
 * through hook pointers that start as null. DrawTextInPlace draws first, then tells the watch,
 * then measures the text for the overflow check. The two Check functions build a TTextOverflow and
 * pass it on. The text itself is neither shortened nor moved here.
 */
#include "platform/TextPlaces.h"

#include "platform/H3SYS_draw.h"
#include "state/ModuleState.h"

#include <algorithm>

namespace vumo {

TTextOverflowCheck TextOverflowCheck = nullptr;
VUMO_STATE(TextOverflowCheck, Program);
TTextPlaceWatch TextPlaceWatch = nullptr;
VUMO_STATE(TextPlaceWatch, Program);
TDrawnTextWatch DrawnTextWatch = nullptr;
VUMO_STATE(DrawnTextWatch, Program);

int16_t TextWidthIn(TTextFont font, const Str255& text) {
    switch (font) {
    case TTextFont::Small:
        return TextWidthSmall(text);
    case TTextFont::Narrow:
        return TextWidthNarrow(text);
    case TTextFont::Alt:
        // The third font is measured as the small one, whose face and size it has.
        return TextWidthSmall(text);
    default:
        return TextWidth(text);
    }
}

void DrawTextIn(TTextFont font, int16_t x, int16_t y, const Str255& text) {
    switch (font) {
    case TTextFont::Small:
        DrawTextSmall(x, y, text);
        break;
    case TTextFont::Narrow:
        DrawTextNarrow(x, y, text);
        break;
    case TTextFont::Alt:
        DrawTextAlt(x, y, text);
        break;
    default:
        DrawTextAt(x, y, text);
        break;
    }
}

void DrawTextInPlace(TTextFont font, int16_t x, int16_t y, const Str255& text, int room,
                     const char* place) {
    DrawTextIn(font, x, y, text);
    if (TextPlaceWatch) TextPlaceWatch(place, text);
    // The width is measured only while a check is installed, so ordinary drawing does not pay for
    // it.
    if (TextOverflowCheck) CheckTextPlace(place, text, x, y, TextWidthIn(font, text), room);
}

void CheckTextPlace(const char* place, const Str255& text, int16_t x, int16_t y, int width,
                    int room) {
    // A text exactly as wide as its room fits; only a wider one is reported.
    if (!TextOverflowCheck || width <= room) return;
    TTextOverflow o;
    o.place = place;
    o.text = text.str();
    o.x = x;
    o.y = y;
    // Width and room arrive as int but are stored in 16 bits, so they are limited first: 40000 is
    // reported as 32767 instead of wrapping to a negative number.
    o.width = static_cast<int16_t>(std::clamp(width, -32768, 32767));
    o.room = static_cast<int16_t>(std::clamp(room, -32768, 32767));
    TextOverflowCheck(o);
}

void CheckTextCut(const char* place, std::string_view full, int columns) {
    if (!TextOverflowCheck) return;
    while (!full.empty() && full.back() == ' ') full.remove_suffix(1);
    // Trailing blanks were dropped above, so "abc  " fits 3 columns while "abcd" is reported with
    // width 4 and room 3. The cast needs a column count that is not negative.
    if (full.size() <= static_cast<size_t>(columns)) return;
    TTextOverflow o;
    o.place = place;
    o.text = std::string(full);
    o.width = static_cast<int16_t>(full.size());
    o.room = static_cast<int16_t>(columns);
    TextOverflowCheck(o);
}

} // namespace vumo
