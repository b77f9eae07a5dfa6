#include "platform/PendingError.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/ProgramState.h"

#include <array>
#include <vector>

namespace vumo {

namespace {
enum class Box { None, Error, Info, Numbered, ErrorText };
// The box of a code and its text: the lines of a box are messages of the catalogues (joined by
// line breaks), so that they follow the menu language; the numbered kind shows its error message.
struct TErrorText {
    Box box;
    std::array<uint16_t, 3> lines{}; // the messages of the box's lines, 0 where there are fewer
    uint16_t message = 0;            // message number of the numbered kind
    std::vector<uint16_t> Lines() const {
        std::vector<uint16_t> v;
        for (const uint16_t line : lines)
            if (line) v.push_back(line);
        return v;
    }
};

constexpr uint16_t kReduceLine1 = 5140, kReduceLine2 = 5141;

TErrorText ErrorTextOf(int32_t code) {
    switch (code) {
    case 2:
        return {Box::Error, {5114}};
    case 3:
        return {Box::Error, {5115}};
    case 4:
        return {Box::Error, {5116}};
    case 6:
    case 8:
    case 11:
        return {Box::Error, {5117}};
    case 7:
        return {Box::Info, {5138, kReduceLine1, kReduceLine2}};
    case 9:
        return {Box::Error, {5118}};
    case 10:
        return {Box::Error, {5119, 5120, 5121}};
    case 12:
        return {Box::Info, {5139, kReduceLine1, kReduceLine2}};
    case 13:
        return {Box::Error, {5122}};
    case 14:
        return {Box::Error, {5123}};
    case 40:
        return {Box::Error, {5124}};
    case 41:
        return {Box::Error, {5125}};
    case 42:
        return {Box::Error, {5126}};
    case 43:
        return {Box::Error, {5127}};
    case 44:
        return {Box::Error, {5128}};
    case 45:
        return {Box::Error, {5129}};
    case 50:
        return {Box::Numbered, {}, 8};
    case 51:
        return {Box::ErrorText, {1106}};
    case 52:
        return {Box::Error, {5130}};
    case 54:
        return {Box::ErrorText, {685}};
    case 60:
        return {Box::Numbered, {}, 59};
    case 100:
        return {Box::Error, {5131}};
    case 101:
        return {Box::Error, {5132}};
    case 102:
        return {Box::Numbered, {}, 8};
    case 103:
    case 104:
        return {Box::Error, {5133}};
    case 105:
        return {Box::Info, {2330}};
    case 200:
        return {Box::Info, {5134, 5135}};
    case 125:
        return {Box::ErrorText, {4136}};
    case 310:
        return {Box::Info, {5136, 5137}};
    case 311:
        return {Box::ErrorText, {4134}};
    case 312:
        return {Box::ErrorText, {4135}};
    default:
        break;
    }
    if (code >= 120 && code <= 199) return {Box::Error, {}};
    return {Box::None, {}};
}

Str255 BoxText(const TErrorText& e, int32_t code) {
    if (e.Lines().empty())
        return Str255(LanguageWord(kWordError).str() + ": " + std::to_string(code));
    std::string text;
    for (const uint16_t line : e.Lines()) {
        if (!text.empty()) text += "\r\n";
        text += GetText(static_cast<int16_t>(line), -40).str();
    }
    return Str255(text);
}

bool IsFileError(int32_t code) {
    return code >= 1000 && code <= 1100;
}
} // namespace

std::vector<uint16_t> PendingErrorMessages(int32_t code) {
    if (IsFileError(code)) return {}; // the text of the I/O result
    const TErrorText e = ErrorTextOf(code);
    if (e.box == Box::Numbered) return {e.message};
    if (e.Lines().empty() && e.box != Box::None) return {static_cast<uint16_t>(kWordError)};
    return e.Lines();
}

std::string PendingErrorJournalText(int32_t code) {
    if (IsFileError(code))
        return (LanguageWord(kWordIoError).str() + " " + std::to_string(code)).substr(0, 19);
    return (LanguageWord(kWordError).str() + " " + std::to_string(code).substr(0, 10))
        .substr(0, 17);
}

void ShowPendingError() {
    const int32_t code = PendingErrorCode;
    if (code == 0) return;
    if (code == 1) {
        MarkLastLogEntryAborted(Program.CurrentCommand); // clears the code for its own file work
        PendingErrorCode = code;
        WriteLogEntry(0, PendingErrorJournalText(code));
        return;
    }
    if (IsFileError(code)) {
        ShowErrorByNumber(static_cast<uint16_t>(code + 10000));
        WriteLogEntry(0, PendingErrorJournalText(code));
        PendingErrorCode = 0;
        return;
    }
    const TErrorText e = ErrorTextOf(code);
    switch (e.box) {
    case Box::Error:
    case Box::ErrorText:
        ShowError(BoxText(e, code));
        break;
    case Box::Info:
        ShowInfo(BoxText(e, code));
        break;
    case Box::Numbered:
        ShowErrorByNumber(e.message);
        break;
    case Box::None:
        break;
    }
    WriteLogEntry(0, PendingErrorJournalText(code));
}

} // namespace vumo
