/*
 * Moves small pieces of import state between memory and disk and asks before files are replaced.
 * The header goes from FontEngine to the start of the file named by CurrentFontName; the folder
 * travels through its parameter group as a whole Str255, so reading and writing must keep the same
 * size.
 */
#include "fonts/import/ImportCommon.h"

#include "kernel/fonts/HZE_font.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"

namespace vumo {

namespace {
constexpr int16_t kFontImportGroup = 50;
}

bool WriteCurrentFontHeader() {
    if (FontEngine.CurrentFontName.Empty()) return false;
    TFile f;
    AssignFileChecked(f, FontEngine.CurrentFontName);
    ResetFileChecked(f, 1, 2);
    if (f.state == FileState::Closed) return false;
    SeekChecked(f, 0);
    uint32_t written = 0;
    BlockWriteLongChecked(f, &FontEngine.Header, sizeof(THzeHeader), written);
    CloseFileChecked(f);
    return written == sizeof(THzeHeader);
}

Str255 FontImportFolder() {
    Str255 folder;
    ReadParamGroup(kFontImportGroup, &folder, sizeof folder);
    return folder;
}

void StoreFontImportFolder(std::string_view chosenFile) {
    // The separator is kept: "C:\FONTS\A.HZE" stores "C:\FONTS\", and a bare file name stores an
    // empty folder.
    const size_t sep = chosenFile.find_last_of("\\/");
    Str255 folder(sep == std::string_view::npos ? std::string_view()
                                                : chosenFile.substr(0, sep + 1));
    WriteParamGroup(kFontImportGroup, &folder, sizeof folder);
}

bool AgreeToReplaceFonts(std::initializer_list<std::string> files) {
    for (const std::string& f : files) {
        if (f.empty() || !FileExistsChecked(f)) continue;
        Str255 question(f);
        question.Append("\r\n").Append(GetText(2244, -40)).Append("\r\n").Append(GetText(122, -40));
        // The answer holds for the whole list, so files after this one raise no further question.
        return FontAskYesNo(question);
    }
    return true;
}

std::string_view BareFileName(std::string_view path) {
    // Only the last dot is cut, and a drive colon ends the folder too: "C:A.B.HZE" gives "A.B".
    const size_t sep = path.find_last_of("\\/:");
    std::string_view n = sep == std::string_view::npos ? path : path.substr(sep + 1);
    const size_t dot = n.find_last_of('.');
    return dot == std::string_view::npos ? n : n.substr(0, dot);
}

} // namespace vumo
