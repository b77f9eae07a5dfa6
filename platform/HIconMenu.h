// The icon menu: the program's pop-up choice list of up to 26 entries, each a line of text with
// an optional icon, over the (usually dimmed) screen, with an optional title bar and close box,
// a picture and explanatory lines to the left of the entries; it can be dragged by its title.
#pragma once

#include "platform/HButtons.h"
#include "state/ShortString.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vumo {

constexpr int kIconMenuEntries = 26;

// Results of an icon menu besides the chosen entry 1..n.
enum : int16_t {
    IconMenuCancelled = 0,
    IconMenuNavigation = -1,
    IconMenuRepainted = -2,
    IconMenuClickOutside = -3
};

struct TIconMenu {
    int16_t x = 0, y = 0; // requested top left; updated when the user drags the box
    ShortString<49> title;
    ShortString<49> texts[kIconMenuEntries];
    ShortString<20> keys[kIconMenuEntries]; // "1" + name: a 32 x 32 icon
    int16_t states[kIconMenuEntries] = {};  // bits 0-3 text colour, above them the background
    int16_t result = -1;
    uint8_t closeOnArrows = 0;
    int16_t options = 1; // bit 0: draggable by the title bar
    int16_t titleStyle = 8;
    Str255 picture;
    int16_t pictureWidth = 0, pictureHeight = 0;
    ShortString<39> (*extraLines)[11] = nullptr; // lines under the picture; empty ones are skipped
    int16_t iconSize = 16;
    uint8_t dim = 1;
};

void InitIconMenuBox(TIconMenu& menu);
void SetIconMenuStates(TIconMenu& menu, int16_t value);
void RunIconMenuBox(TIconMenu& menu, int16_t rowHeight, int16_t clickMode, int16_t fontMode,
                    int16_t minimumWidth);
void ShowIconMenu(TIconMenu& menu);
// A small choice: the entries (text and picture key, shown 32 x 32) in an icon menu at (x, y);
// the entry numbered current (from 1) shows in blue. The entry chosen, 0 when cancelled.
struct TIconMenuChoice {
    Str255 text;
    const char* key;
};
int ChooseIconMenuEntry(const Str255& title, int16_t x, int16_t y,
                        std::initializer_list<TIconMenuChoice> entries, int current = 0);
// The rectangle of entry 1..n (0 the close box) of the menu shown last, where a click chooses it.
TButtonRect IconMenuEntryRect(int entry);
// The icon menu that waits for a choice now: its number of entries, 0 when none waits, and its
// title and entry texts, which tell one menu from another (for walks through the menus).
int OpenIconMenuEntries();
std::string OpenIconMenuTexts();
void ShowKeyedPicture(const Str255& pictureName, int16_t x, int16_t y, int16_t width,
                      int16_t height, int16_t transparentIndex);
void ShowArchiveFittedPicture(const Str255& archiveName, const Str255& pictureName, int16_t x,
                              int16_t y, int16_t width, int16_t height);

// The text and background colours (platform colours) of an entry state.
uint32_t IconMenuTextColour(int16_t state, int16_t titleStyle);
uint32_t IconMenuBackground(int16_t state);

// No icon menu shown.
void ResetIconMenuState();

} // namespace vumo
