#include "platform/PendingError.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "state/ProgramState.h"

namespace vumo {

namespace {
// Texts in the program's code page: \x9A is Ü, \x94 ö, \x84 ä, \x81 ü.
constexpr const char* kReduce =
    "Reduzieren Sie die Datenmenge und/oder\r\nerh\x94hen Sie den Abrundungswinkel!";

enum class Box { None, Error, Info, Numbered, ErrorText };
struct TErrorText {
    Box box;
    const char* text; // the fixed text, or nothing for the message-file kinds
    uint16_t message; // message number of the numbered and message-text kinds
};

TErrorText ErrorTextOf(int32_t code) {
    switch (code) {
    case 2:
        return {Box::Error, "HRKORRD : zuviele Vektoren pro Bahn", 0};
    case 3:
        return {Box::Error, "HRKORRD : zuviele Konturen (>20000)", 0};
    case 4:
        return {Box::Error, "HRKORRD : Plattenfehler", 0};
    case 6:
    case 8:
    case 11:
        return {Box::Error,
                "HRKORRD : \x9A"
                "berschneidung in Bahn(en)?",
                0};
    case 7:
        return {Box::Info, nullptr, 7};
    case 9:
        return {Box::Error,
                "HRKORRD : Rechentiefe \x81"
                "berschritten",
                0};
    case 10:
        return {Box::Error, "HRKORRD :\r\nZu viele 3D-Vektoren aus einem Konturvektor!", 0};
    case 12:
        return {Box::Info, nullptr, 12};
    case 13:
        return {Box::Error, "HRKORRD : Fehler in der Kontur!", 0};
    case 14:
        return {Box::Error, "HRKORRD : Zu wenig Speicher!", 0};
    case 40:
        return {Box::Error, "HSCHRAFF : falsche Abr\x84umgrenze", 0};
    case 41:
        return {Box::Error, "HSCHRAFF : keine Daten - leeres Feld", 0};
    case 42:
        return {Box::Error, "HSCHRAFF : falsche Abr\x84umdaten", 0};
    case 43:
        return {Box::Error, "HSCHRAFF : Fehler 23", 0};
    case 44:
        return {Box::Error, "HSCHRAFF : zuviele Abr\x84umbahnen", 0};
    case 45:
        return {Box::Error, "HSCHRAFF : falscher Abr\x84umwinkel", 0};
    case 50:
        return {Box::Numbered, nullptr, 8};
    case 51:
        return {Box::ErrorText, nullptr, 1106};
    case 52:
        return {Box::Error, "Kein Werkzeugwinkel!", 0};
    case 54:
        return {Box::ErrorText, nullptr, 685};
    case 60:
        return {Box::Numbered, nullptr, 59};
    case 100:
        return {Box::Error, "KONTBILD : keine Daten", 0};
    case 101:
        return {Box::Error, "KONTBILD : zuviele Teilbahnen", 0};
    case 102:
        return {Box::Numbered, nullptr, 8};
    case 103:
    case 104:
        return {Box::Error, "KONTBILD : Bahnerzeugung unm\x94glich", 0};
    case 105:
        return {Box::Info, nullptr, 2330};
    case 200:
        return {Box::Info, "Dieses Bildformat wird nicht unterst\x81tzt!", 0};
    case 125:
        return {Box::ErrorText, nullptr, 4136};
    case 310:
        return {Box::Info, "oMek Konturspirale: Schnittpunkt mit Kontur!", 0};
    case 311:
        return {Box::ErrorText, nullptr, 4134};
    case 312:
        return {Box::ErrorText, nullptr, 4135};
    default:
        break;
    }
    if (code >= 120 && code <= 199) return {Box::Error, nullptr, 0};
    return {Box::None, nullptr, 0};
}

bool IsFileError(int32_t code) {
    return code >= 1000 && code <= 1100;
}
} // namespace

uint16_t PendingErrorMessage(int32_t code) {
    if (IsFileError(code)) return 0; // the text of the I/O result
    const TErrorText e = ErrorTextOf(code);
    const bool fromFile = e.box == Box::Numbered || e.box == Box::ErrorText ||
                          (e.box == Box::Info && !e.text && e.message == 2330);
    return fromFile ? e.message : 0;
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
        ShowError(e.text ? Str255(e.text) : Str255("Error: " + std::to_string(code)));
        break;
    case Box::Info:
        if (e.text)
            ShowInfo(Str255(e.text));
        else if (e.message == 2330)
            ShowInfo(GetText(2330, -40));
        else if (e.message == 7)
            ShowInfo(Str255(std::string("HRKORRD : zuviele Kontrollvektoren!\r\n") + kReduce));
        else
            ShowInfo(Str255(std::string("HRKORRD Zu viele Punkte.\r\n") + kReduce));
        break;
    case Box::Numbered:
        ShowErrorByNumber(e.message);
        break;
    case Box::ErrorText:
        ShowError(GetText(static_cast<int16_t>(e.message), -40));
        break;
    case Box::None:
        break;
    }
    WriteLogEntry(0, PendingErrorJournalText(code));
}

} // namespace vumo
