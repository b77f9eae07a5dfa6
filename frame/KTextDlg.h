// The file note editor: a form with a memo of free lines, OK and Cancel. On OK the memo must fit
// a file note (four lines of at most 50 characters); when it does not, the user is asked whether
// the excess may go, and a No keeps the form open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The memo's lines of a text whose lines end in CR LF (or LF); an empty text is one empty line.
std::vector<std::string> SplitNoteLines(std::string_view text);
// Removes the empty lines at the end (a line of blanks is not empty).
void DropTrailingEmptyLines(std::vector<std::string>& lines);
// More than four lines, or a line of more than 50 characters.
bool NoteTooLong(const std::vector<std::string>& lines);
// Lines 1 to 4 (a missing line empty), each cut to 50 characters, joined by CR LF.
std::string FitNoteLines(const std::vector<std::string>& lines);

// Edits text (lines joined by CR LF) in the form. The captions are optional zero-terminated
// texts: a given one replaces the OK caption, the Cancel caption, the question's caption, the
// form's caption or the question. True and the fitted text when the user confirmed; false and
// text unchanged when cancelled.
bool EditFileNoteText(std::string& text, const char* okCaption = nullptr,
                      const char* cancelCaption = nullptr, const char* questionCaption = nullptr,
                      const char* formCaption = nullptr, const char* questionText = nullptr);

// Where the form stands on the current screen: the middle of memo row n (0 the top row shown),
// and of its OK and Cancel buttons.
void FileNoteMemoPoint(int row, int16_t& x, int16_t& y);
void FileNoteButtonPoint(bool ok, int16_t& x, int16_t& y);

} // namespace vumo
