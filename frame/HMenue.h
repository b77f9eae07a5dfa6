// The menus and the main input loop: the menu text file, the top menu line, the icon menu bar
// and side panel, and the loop that turns keys and clicks into a command number.
#pragma once

#include "platform/RunTime.h"
#include "platform/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// One line of the menu text file: entry text in columns 1-19, kind character in column 29,
// hot-key letter in column 36, command number in columns 37-40, CR LF.
constexpr int32_t kMenuLineSize = 42;
constexpr int32_t kMenuGroupLines = 26;

struct TMenuState {
    TFile MenuTextFile; // kept open from start-up on
    uint8_t MenuMode = 0;
    uint8_t SavedMenuMode = 0;
    int16_t TopMenuGroup = 0;
    // Digits typed as a command number (the least input loop).
    Str255 typedNumber;
};
extern TMenuState Menus;

void AssignMenuTextFile(std::string_view name);
void OpenMenuTextFile();
void CloseMenuTextFile();
// The text of the first menu line whose command number is the given one (trailing blanks
// removed); empty when there is none.
Str255 MenuTextOfCommand(uint16_t command);
// The journal line of the current command.
void LogCommand();

void BuildMenus();
void FreeMenuTables();
void BuildTopMenuLine(int16_t group);
void RestoreMainScreen(int16_t group);
void RestoreMainScreenWithPicture(int16_t group, const Str255& picture);
void SetGraphicMode(int16_t mode);
void ClearZoomBoxMode();
void MeasureActiveLayer();
void CheckViewDrag();
void ShowMainMenuLoop();

} // namespace vumo
