// The TrueType font picker: a form over the dimmed screen that lists the installed TrueType
// styles ten rows at a time, each with a sample in its own outline, lets the user jump to a
// family by typing the beginning of its name, and starts the import of the chosen style.
#pragma once

#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

constexpr int kWinFontsRows = 10;
constexpr const char* kWinFontsSample = "ABC\xC4"
                                        "abc\xF6"
                                        "123\xFC"; // ABCÄabcö123ü, Windows code page

// The form while it is open and as it ended.
struct TWinFontsForm {
    Str255 SelectionLabel;  // family, TAB, style code; empty when nothing was chosen
    Str255 SelectionFields; // the chosen entry's fields
    std::string RowFamily[kWinFontsRows];
    std::string RowStyle[kWinFontsRows];
    Str255 RowFields[kWinFontsRows];
    int First = 0;          // the entry in the first row
    int ScrollPosition = 0; // the scroll bar's position
    int ScrollMax = 0;
    bool ScrollEnabled = false;
    std::string EditText; // Windows code page
    std::string Choice = ">";
    bool OkEnabled = false;
};
extern TWinFontsForm WinFonts;

// The form's places on the screen: the client area of 464 x 377 pixels in the middle.
struct TWinFontsLayout {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // the whole form with its caption
    int16_t cx = 0, cy = 0;                 // the client area's origin
    TButtonRect close;
    TButtonRect rows[kWinFontsRows]; // the family labels
    TButtonRect edit, ok, esc;
    TButtonRect rowUp, pageUp, pageDown, rowDown; // the scroll bar
};
TWinFontsLayout WinFontsGeometry();

// The entry whose label begins with the text, both folded to upper case (ä, ö, ü as Ä, Ö, Ü);
// -1 for none or an empty text.
int FindFontEntry(std::string_view text);
// Fills the ten rows from entry first on (rows without an entry keep what they showed).
void ShowFontRows(int first);
// The handlers: a new edit text, a click on row k, the scroll bar, OK and Esc. OK and Esc
// return true when the form closes.
void WinFontsEditChange(std::string_view text);
void WinFontsRowClick(int k);
void WinFontsScrollTo(int position);
bool WinFontsOk();
void WinFontsEsc();

// Opens the picker and imports the chosen style.
void ChooseTrueTypeFont();

} // namespace vumo
