// The texts of the text lines as an ordinary text file: written out to "HS05.TMP", one text a
// line in the Windows code page (optionally numbered "001:"), edited or replaced there and taken
// back into the lines, which keep all their other parameters. The text import menu (command 1382)
// offers it together with clearing the lines.
#pragma once

#include "state/ShortString.h"
#include "state/WorkFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The eleven characters whose codes differ between the program's code page and the Windows one,
// in place.
void TextToAnsi(std::string& text);
void TextToDos(std::string& text);
// The number prefix of a line: three digits at least, then a colon ("001:", "1000:").
std::string LineNumberPrefix(int32_t number);
// A line that starts with such a prefix loses it; true when it did.
bool StripLineNumberPrefix(std::string& line);
// The lines of a text file's bytes: CR LF, LF or CR end a line; a last line without an end counts.
std::vector<std::string> SplitFileLines(std::string_view bytes);

// Writes the texts of a text-line file into "HS05.TMP"; the number of lines written.
int32_t ExportTextLines(std::string_view source, bool numbered);
// Takes the lines of "HS05.TMP" into the texts of the lines with the 0-based indices first..last
// of a text-line file. With replace, the file's lines replace the store behind first and the
// store is cut behind them; without, lines beyond the file's end get a single blank.
void ImportTextLines(std::string_view target, bool replace, bool numbered, int32_t last,
                     int32_t first);

// ---- The text import menu ------------------------------------------------------------------
void TextImportMenu();           // 1382
void EditTextsAsPlainText();     // entry 5
void AppendTextsFromFile();      // entry 4
void ReplaceTextsFromFile();     // entry 3
void ClearAllTextLinesCommand(); // entry 1: the lines deleted, after a question
void BlankAllTextLinesCommand(); // entry 2: their texts blanked, after a question

} // namespace vumo
