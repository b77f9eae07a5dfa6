// The menus' data that commands in every layer read: the menu text file ("Vumo.TXT", 26 lines of
// 42 bytes per group) and the command key table (the icon key of every command).
#pragma once

#include "platform/RunTime.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// One line of the menu text file: entry text in columns 1-19, kind character in column 29,
// hot-key letter in column 36, command number in columns 37-40, CR LF.
constexpr int32_t kMenuLineSize = 42;
constexpr int32_t kMenuGroupLines = 26;
constexpr int kCommandKeyRowCount = 717;

#pragma pack(push, 1)
// One row of the command key table: the command (negative: it works on the marked selection;
// 0: an empty row) and the key of its icon.
struct TCommandKeyRow {
    int16_t command = 0;
    ShortString<20> key;
};
static_assert(sizeof(TCommandKeyRow) == 23);
#pragma pack(pop)

// One line of the menu text file as read: columns 1 to 40.
struct TMenuLine {
    char text[40];
};
// A menu line taken apart: text (columns 1-18, trailing blanks removed), kind character, hot key
// (upper case, blank for none) and command number (0 when the field does not parse).
struct TMenuEntry {
    ShortString<21> text;
    char kind = ' ';
    char hotKey = ' ';
    int16_t command = 0;
};

struct TMenuTextState {
    TFile File; // kept open from start-up on
};
extern TMenuTextState MenuText;

void AssignMenuTextFile(std::string_view name);
void OpenMenuTextFile();
void CloseMenuTextFile();
// The text of the first menu line whose command number is the given one (trailing blanks
// removed); empty when there is none. With entriesOnly the top menu lines are passed over: their
// numbers open groups, and a command of the same number is named by its entry in a group.
Str255 MenuTextOfCommand(uint16_t command, bool entriesOnly = false);
// Reading the menu text file. A line that reads short is blank (and the result false).
bool ReadMenuLine(int32_t position, TMenuLine& line);
TMenuEntry MenuEntryOfLine(const TMenuLine& line);
// Line 1 to 26 of a group.
TMenuEntry ReadMenuEntry(int16_t group, int16_t line);
// Columns 1-19 of the first line carrying the command; empty when no line does.
ShortString<19> FindMenuText(int16_t command);
// The command number in columns 37-40 of a menu line; 0 when the field does not parse.
int16_t MenuLineNumber(const TMenuLine& line);
// A hot-key letter in upper case: ASCII letters and the DOS umlauts.
char UpperDos(char c);

// The command key table.
void FillCommandKeyTable(TCommandKeyRow* table);

} // namespace vumo
