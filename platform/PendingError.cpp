/*
 * Turns PendingErrorCode into what the user sees and into a journal line. ShowPendingError sorts
 * the code first: 0, a cancel (1) and file errors take paths of their own, and the rest go by the
 * kind of box that ErrorTextOf gives. BoxText and PendingErrorMessages both take their lines from
 * Lines, so the box and the list of its messages start from the same texts.
 */
#include "platform/PendingError.h"

#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"

#include <vector>

namespace vumo {

// Codes that other headers name as well.
static_assert(kPopupSlotsExhausted == Code(ErrorCode::PopupSlotsExhausted) &&
              kPictureTooWide == Code(ErrorCode::PictureTooWide) &&
              kParamFileRepaired == Code(ErrorCode::FileBlockReadWrite));

namespace {
// The messages of a box's lines, in order.
std::vector<uint16_t> Lines(const TErrorText& e) {
    std::vector<uint16_t> v;
    for (const uint16_t line : e.lines)
        if (line) v.push_back(line);
    return v;
}

Str255 BoxText(const TErrorText& e, int32_t code) {
    // A code without lines of its own still gets a readable box: the word for an error, a colon
    // and the number.
    if (Lines(e).empty())
        return Str255(LanguageWord(kWordError).str() + ": " + std::to_string(code));
    std::string text;
    for (const uint16_t line : Lines(e)) {
        if (!text.empty()) text += "\r\n";
        text += GetText(static_cast<int16_t>(line), -40).str();
    }
    return Str255(text);
}

} // namespace

std::vector<uint16_t> PendingErrorMessages(int32_t code) {
    if (IsFileError(code)) return {}; // the text of the I/O result
    const TErrorText e = ErrorTextOf(code);
    if (e.box == ErrorBox::Numbered) return {e.message};
    // The counterpart of the fallback in BoxText: a box without lines shows the word for an error,
    // so that word is listed.
    if (Lines(e).empty() && e.box != ErrorBox::None) return {static_cast<uint16_t>(kWordError)};
    return Lines(e);
}

std::string PendingErrorJournalText(int32_t code) {
    if (IsFileError(code))
        return (LanguageWord(kWordIoError).str() + " " + std::to_string(code)).substr(0, 19);
    // The cut to 17 applies to the whole text: after a word of 10 letters and the space, 6
    // characters remain for the number.
    return (LanguageWord(kWordError).str() + " " + std::to_string(code).substr(0, 10))
        .substr(0, 17);
}

void ShowPendingError() {
    const int32_t code = PendingErrorCode;
    if (code == 0) return;
    if (code == 1) {
        // A cancel is no error: the command's line is marked, and nothing else is said.
        MarkLastLogEntryAborted(Program.CurrentCommand); // clears the code for its own file work
        // Set again so that the code is still 1 on return.
        PendingErrorCode = code;
        return;
    }
    if (IsFileError(code)) {
        ShowErrorByNumber(static_cast<uint16_t>(code + 10000));
        WriteLogEntry(0, PendingErrorJournalText(code));
        PendingErrorCode = Code(ErrorCode::None);
        return;
    }
    const TErrorText e = ErrorTextOf(code);
    switch (e.box) {
    case ErrorBox::Error:
    case ErrorBox::ErrorText:
        ShowError(BoxText(e, code));
        break;
    case ErrorBox::Info:
        ShowInfo(BoxText(e, code));
        break;
    case ErrorBox::Numbered:
        ShowErrorByNumber(e.message);
        break;
    case ErrorBox::File: // shown above
    case ErrorBox::None:
        break;
    }
    WriteLogEntry(0, PendingErrorJournalText(code));
}

} // namespace vumo
