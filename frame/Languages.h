// Languages and interface variants: per-language copies of the menu, message and help files, and
// alternative menu files arranged for a kind of work, copied over the standard names on request.
#pragma once

#include "platform/HIconMenu.h"
#include "state/ShortString.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace vumo {

// Copies and reopens the files of a language code ("DE", "EN", ...) and repaints.
void SwitchLanguage(std::string_view code);
// The language icon menu; does nothing when no language files are installed.
void ChooseLanguage();
// True when any of the code's three files holds more than 10 bytes.
bool LanguageFilesPresent(std::string_view code);
// Stores the language number (group 0, offset 163) and its running copy.
void SetLanguageCode(int16_t number);
// The interface variant icon menu.
void ChooseInterfaceVariant();
// Copies and reopens the variant's menu file and rebuilds the menus.
void SwitchInterfaceVariant(std::string_view fileCode);
// True when "Vumo7_" + code + ".TXT" holds more than 10 bytes.
bool VariantFilePresent(std::string_view fileCode);
// Stores the variant number (group 3, offset 108) and updates the window title.
void SetInterfaceVariant(int16_t number);
// The start options' menus: at the mouse, `up` pixels higher, titled with message `title` and
// the further title lines below it in the left column (`lines` must live as long as the menu);
// the messages are read at `width` characters.
void PrepareStartMenu(TIconMenu& menu, ShortString<39> (&lines)[11], int16_t up, int16_t title,
                      std::initializer_list<int16_t> lineMessages, int16_t width);
// Byte-for-byte copy in blocks of 65,000 bytes; the target is created or truncated.
void CopyFileChunked(std::string_view source, std::string_view target);

} // namespace vumo
