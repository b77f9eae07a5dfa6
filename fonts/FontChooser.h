// The font chooser: the one dialog in which the user picks a font. A window at the right edge of
// the screen lists the fonts of the font index (file name and display name) in 15 rows with
// scroll buttons, the wheel and the keys, and previews the selected font with a sample text.
#pragma once

#include "fonts/HZE_index.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kFontChooserRows = 15;

// The dialog while it is open (and as it ended).
struct TFontChooserState {
    std::vector<TFontFileName> Files;
    std::vector<TFontDisplayName> Names;
    int Count = 0;
    int Selected = 1; // 1-based
    int Top = 1;      // entry in the first row
};
extern TFontChooserState FontChooserDialog;

// The dialog's places on the screen (they follow the screen's right edge).
struct TFontChooserLayout {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;     // the window
    int16_t listX1 = 0, listY1 = 0, listX2 = 0; // the list box; rows of 16 pixels from listY1 + 4
    int16_t rowTop = 0;
    TButtonRect ok, cancel;
    TButtonRect rowUp, pageUp, pageDown, rowDown;
    int16_t previewX1 = 0, previewY1 = 0, previewX2 = 0, previewY2 = 0;
};
TFontChooserLayout FontChooserGeometry();

// name: in, the font to select (a folder before it is ignored); out, the chosen font's file
// name, or empty when the dialog was cancelled. sample: the preview text (at most 30
// characters are set); empty gives the chooser's own sample.
void FontChooser(Str255& name, std::string_view sample = {});
// For a text line's 12-character font field: a chosen name that does not fit comes back empty.
void FontChooser(ShortString<12>& name);
// Reads the index into the dialog's lists; false when it cannot be read (an empty list).
bool LoadFontIndex();

// The first row shown for a selection: the selection itself, but no further than the last
// page, and at least 1.
int FontChooserTopRow(int count, int selected);
// Hundredths of a second from a first reading to a later one, both within their second.
int HundredthsSince(int first, int now);
// The sample set in the preview (the first 30 characters of the caller's text, or the
// chooser's own sixteen characters).
std::string FontPreviewSample(std::string_view sample);

} // namespace vumo
