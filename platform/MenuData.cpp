// The menu text file's readers.
#include "platform/MenuData.h"

#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HMessages.h"
#include "platform/TextPlaces.h"
#include "state/ModuleState.h"

#include <cstring>

namespace vumo {

// One file handle serves all readers below, and each read moves its position. A reader therefore
// seeks before it reads and must not rely on where an earlier call stopped.
TMenuTextState MenuText;
VUMO_STATE_RESET(MenuText, Program, [] {
    // Closing comes first: overwriting the state would drop the handle of a file that is still
    // open.
    CloseMenuTextFile();
    MenuText = TMenuTextState{};
});

void AssignMenuTextFile(std::string_view name) {
    AssignFileChecked(MenuText.File, name);
}

void OpenMenuTextFile() {
    // The readers below seek and count in bytes, 42 to a line, so the 1 must stay.
    ResetFileChecked(MenuText.File, 1, 0);
}

void CloseMenuTextFile() {
    if (MenuText.File.state != FileState::Closed) CloseFileChecked(MenuText.File);
}

Str255 MenuTextOfCommand(uint16_t command, bool entriesOnly) {
    TFile& f = MenuText.File;
    if (f.state == FileState::Closed) return Str255();
    // The lookup reads quietly: a failed read gives an empty name, not an error.
    Seek(f, 0);
    char line[kMenuLineSize];
    for (int32_t index = 0;; ++index) {
        uint32_t got = 0;
        BlockRead(f, line, kMenuLineSize, &got);
        // Only whole lines of 42 bytes count here. A last line without its CR LF ends the scan,
        // while FindMenuText still examines it.
        if (IOResult() != 0 || got < static_cast<uint32_t>(kMenuLineSize)) return Str255();
        int16_t err = 0;
        int32_t number = ValInt(std::string_view(line + 36, 4), err);
        if (err != 0) {
            // Blank number fields are empty lines; anything else ends the scan.
            if (std::string_view(line + 36, 4) != "    ") return Str255();
            continue;
        }
        // The top menu lines (groups 0 and 44) name the groups that their numbers open.
        const int32_t group = index / kMenuGroupLines;
        // Index 1144 is the first line of group 44, since 1144 / 26 = 44. With entriesOnly the
        // scan goes on past it to the entries.
        if (entriesOnly && (group == 0 || group == 44)) continue;
        if (number == command) {
            Str255 name(std::string_view(line, 19));
            while (name.len > 0 && name.s[name.len - 1] == ' ') --name.len;
            return name;
        }
    }
}

char UpperDos(char c) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    // The DOS umlauts: ä ö ü to Ä Ö Ü.
    if (b == 0x84) return static_cast<char>(0x8E);
    if (b == 0x94) return static_cast<char>(0x99);
    if (b == 0x81) return static_cast<char>(0x9A);
    return c;
}

int16_t MenuLineNumber(const TMenuLine& line) {
    int16_t err = 0;
    const int32_t n = ValInt(TrimTrailingSpaces(std::string_view(line.text + 36, 4)).view(), err);
    // Four columns hold at most 9999, so the cast to 16 bits loses nothing.
    return err != 0 ? 0 : static_cast<int16_t>(n);
}

bool ReadMenuLine(int32_t position, TMenuLine& line) {
    // The blanks go in first, so that a closed file or a short read still leaves the caller a
    // usable empty line.
    std::memset(line.text, ' ', sizeof(line.text));
    TFile& f = MenuText.File;
    if (f.state == FileState::Closed) return false;
    char buffer[kMenuLineSize];
    uint32_t got = 0;
    Seek(f, position);
    BlockRead(f, buffer, kMenuLineSize, &got);
    // A line that reads short is a blank line.
    if (got < 40) return false;
    std::memcpy(line.text, buffer, 40);
    return true;
}

TMenuEntry MenuEntryOfLine(const TMenuLine& line) {
    TMenuEntry e;
    e.command = MenuLineNumber(line);
    e.kind = line.text[28];
    e.hotKey = UpperDos(line.text[35]);
    e.text = TrimTrailingSpaces(std::string_view(line.text, 18));
    CheckTextCut("menu entry", std::string_view(line.text, 19), 18);
    return e;
}

TMenuEntry ReadMenuEntry(int16_t group, int16_t line) {
    TMenuLine l;
    ReadMenuLine(int32_t(group) * kMenuLineSize * kMenuGroupLines + (line - 1) * kMenuLineSize, l);
    return MenuEntryOfLine(l);
}

// Unlike MenuTextOfCommand, this scan passes over lines whose number does not parse and keeps
// trailing blanks in the result.
ShortString<19> FindMenuText(int16_t command) {
    TFile& f = MenuText.File;
    if (f.state == FileState::Closed) return ShortString<19>();
    for (int32_t pos = 0;; pos += kMenuLineSize) {
        TMenuLine l;
        char buffer[kMenuLineSize];
        uint32_t got = 0;
        Seek(f, pos);
        BlockRead(f, buffer, kMenuLineSize, &got);
        if (got == 0) return ShortString<19>();
        std::memset(l.text, ' ', sizeof(l.text));
        std::memcpy(l.text, buffer, std::min<uint32_t>(got, 40));
        if (MenuLineNumber(l) == command) return ShortString<19>(std::string_view(l.text, 19));
        if (got < static_cast<uint32_t>(kMenuLineSize)) return ShortString<19>();
    }
}

} // namespace vumo
