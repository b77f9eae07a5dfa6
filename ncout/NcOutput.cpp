// Naming of NC output and the output with the stored controller.
#include "ncout/NcOutput.h"

#include "ncout/DINISO.h"
#include "ncout/DINISO_tables.h"
#include "ncout/ISOEing.h"
#include "platform/D_Fenster.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/JournalLines.h"
#include "state/VumoPar.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace vumo {

// Finds the extension and name for an NC program, has the program written and reports the result.
// OutputNcStoredController and OutputNcForMachine lead to WriteToChosenName, which asks for a file
// name; without a controller code they go through ChooseNcAndWrite and its settings dialog first.
// OutputNcAuto asks nothing and takes both name and controller from the stored settings. An
// accepted name is stored on the way, its folder in parameter group 11 and the full path in the NC
// settings, where later runs find them. ProgramNotesDialog stands apart and edits four lines of
// notes.
ShortString<4> DefaultNcExtension(int32_t code) {
    if (DialectValue(NcTable::Extension, code) == kUserExtension) {
        TNcOutputSettings settings{};
        ReadNcOutputSettings(settings);
        return ShortString<4>("." + settings.UserExtension.str());
    }
    if (!IsNcDialectCode(code)) return ShortString<4>();
    return ShortString<4>(kNcExtensions[DialectValue(NcTable::Extension, code)]);
}

namespace {

// True when the program was written; the journal then says which file it made.
bool ReportNcRun(NcRunResult result, std::string_view file) {
    if (result != NcRunResult::Written) return false;
    JournalFinished(file);
    return true;
}

// The name of a path without folder and extension; a name without any "." gets one first.
std::string BareName(std::string_view path) {
    // The folder goes first, so that a dot in a folder name is not taken for the extension.
    // "C:\nc\part.old.nc" gives "part.old", and ".nc" gives an empty name.
    std::string name(path);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.find('.') == std::string::npos) name += ".";
    return name.substr(0, name.find_last_of('.'));
}

// An empty string does not count as digits, which also turns down a numeric program name with
// nothing before its extension.
bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace

bool CheckNcOutputName(int32_t code, std::string_view path) {
    if (path.empty()) return false;
    const std::string name = BareName(path);
    // This rule is tested first, so a dialect with both traits is held to digits only.
    if (DialectHas(NcTrait::NumericProgramNames, code)) {
        if (!AllDigits(name)) {
            ShowInfo(GetText(382, -40) + "\r\n12345678  !");
            return false;
        }
        return true;
    }
    if (DialectHas(NcTrait::ONumberProgramNames, code)) {
        // Fits are an O of either case, alone or with one to four digits: "O1234" and "o7" do,
        // "O12345" is one character too long.
        const bool fits = !name.empty() && name.size() <= 5 && (name[0] == 'O' || name[0] == 'o') &&
                          (name.size() == 1 || AllDigits(name.substr(1)));
        if (!fits)
            ShowInfo(GetText(1505, -40) + "\r\n" + GetText(382, -40).str() + "\r\n\"O1234\"");
    }
    return true;
}

void StoreNcOutputName(std::string_view path) {
    Str255 folder(path);
    const size_t slash = std::string_view(path).find_last_of("\\/");
    // The separator stays at the end: in "C:\nc\part.nc" the last one is at index 5, so the folder
    // keeps 6 characters. A path without a separator stores an empty folder.
    folder.SetLength(slash == std::string_view::npos ? 0 : static_cast<int>(slash) + 1);
    uint8_t group11[256] = {};
    // Copied in the memory layout of Str255, because ChooseNcOutputName reads the group straight
    // back into one.
    std::memcpy(group11, &folder, sizeof folder);
    WriteParamGroup(11, group11, static_cast<uint16_t>(GetParamGroupSize(11)));
    TNcOutputSettings settings{};
    // Read, change and write back as a whole, so the other settings keep their values.
    ReadNcOutputSettings(settings);
    settings.OutputFileName = path;
    WriteNcOutputSettings(settings);
}

// Works without a dialog for name or controller. With no stored name or an unknown code it returns
// false before anything is written.
bool OutputNcAuto(std::string_view inputFile) {
    TNcOutputSettings settings{};
    ReadNcOutputSettings(settings);
    const int32_t code = settings.ControllerIndex;
    const Str255 name = settings.OutputFileName;
    if (name.Empty()) {
        ShowInfo(GetText(1675, -40));
        return false;
    }
    if (RefuseUnknownNcCode(code)) return false;
    DrawCommandBar();
    ShowStatusMessage(0, GetText(1675, -40) + name.view(), 261, 274);
    return ReportNcRun(
        WriteNcProgram(inputFile, name.view(), PathPart(name.view(), 'N').view(), true, code),
        name.view());
}

// The file chooser starts in the folder of the last accepted name. The result is empty when no
// file was chosen or CheckNcOutputName turned the name down; nothing is stored then.
Str255 ChooseNcOutputName(int maxLength, int32_t code) {
    Str255 folder;
    ReadParamGroup(11, &folder, sizeof folder);
    Str255 path;
    FrameServices.ChooseFile(folder, Str255(DefaultNcExtension(code).view()), 10, 1, path);
    if (path.Empty() || !CheckNcOutputName(code, path.view())) return Str255();
    StoreNcOutputName(path.view());
    // Only the returned copy is shortened, the stored path is complete by now. A negative
    // maxLength counts as 0 and gives an empty result.
    path.SetLength(std::min(path.Length(), std::max(0, maxLength)));
    return path;
}

namespace {

Str255 StatusPrefix() {
    return GetText(193, -8);
}

// False means either that no name was chosen or that the program was not written.
bool WriteToChosenName(std::string_view inputFile, int32_t code) {
    const Str255 name = ChooseNcOutputName(255, code);
    if (name.Empty()) return false;
    return ReportNcRun(
        WriteNcProgram(inputFile, name.view(), PathPart(name.view(), 'N').view(), false, code),
        name.view());
}

} // namespace

bool ChooseNcAndWrite(std::string_view inputFile) {
    // A vector file without records ends here, before the user is asked for any settings.
    if (VectorFileRecordCount(inputFile) <= 0) return false;
    ShowStatusMessage(0, StatusPrefix() + " DIN/ISO", 261, 12);
    const int16_t code = NcOutputSettingsDialog();
    // The dialog returns -1 on cancel; 0 is a valid controller code.
    if (code < 0) return false;
    return WriteToChosenName(inputFile, code);
}

bool OutputNcForMachine(std::string_view inputFile, int32_t code) {
    if (code < 0) return ChooseNcAndWrite(inputFile);
    if (RefuseUnknownNcCode(code)) return false;
    TNcOutputSettings settings{};
    ReadNcOutputSettings(settings);
    const Str255 controller =
        code < kControllerCount ? Str255(settings.Controllers[code].view()) : Str255();
    ShowStatusMessage(0, StatusPrefix() + " DIN/ISO " + controller.str(), 261, 12);
    return WriteToChosenName(inputFile, code);
}

bool OutputNcStoredController(std::string_view inputFile) {
    TNcOutputSettings settings{};
    ReadNcOutputSettings(settings);
    // A negative index means none is stored; one outside the table is refused before its row
    // or name is read.
    if (settings.ControllerIndex < 0) return ChooseNcAndWrite(inputFile);
    return OutputNcForMachine(inputFile, settings.ControllerIndex);
}

// ---- Program notes ---------------------------------------------------------------------------

void ProgramNotesDialog(std::string_view title) {
    // The dialog edits this copy; the parameter group changes only when EndF1 writes it back.
    TProgramNotes notes{};
    ReadParamGroup(kProgramNotesGroup, &notes, sizeof notes);
    constexpr int16_t kColumns = 56, kFirstRow = 8;
    TPopupWindow popup;
    // Cells are 8 by 16 pixels. A ScreenMaxX of 799 gives (99 - 56) / 2 = 21, so the popup spans x
    // 168 to 615; the lower limit of 1 holds on narrow screens.
    const int16_t column = static_cast<int16_t>(std::max(1, (Win.ScreenMaxX / 8 - kColumns) / 2));
    popup.x1 = static_cast<int16_t>(8 * column);
    popup.x2 = static_cast<int16_t>(8 * (column + kColumns) - 1);
    popup.y1 = static_cast<int16_t>(16 * (kFirstRow - 2));
    popup.lineCount = 8;
    popup.y2 = static_cast<int16_t>(popup.y1 + 16 * popup.lineCount - 1);
    popup.cellAligned = 1;
    OpenPopup(popup);
    TButtonRect ok, cancel;
    DrawDialogFrame(popup, Str255(std::string(title) + ": " + GetText(2521, -25).str()), true, ok,
                    cancel);
    // Three columns of margin on each side of the 50-character field make up the 56 columns.
    const int16_t fieldColumn = static_cast<int16_t>(column + 3);
    // All four lines are drawn beforehand, since the editor below handles just the current one.
    for (int i = 0; i < 4; ++i) {
        DrawCellInputBox(fieldColumn, static_cast<int16_t>(kFirstRow + i), 50);
        // Where the line's editor draws it: inside the box.
        WriteCellText(fieldColumn, static_cast<int16_t>(kFirstRow + i),
                      Str255(notes.Lines[i].view()), 15, 0);
    }
    int line = 0;
    for (;;) {
        Str255 text(notes.Lines[line].view());
        uint8_t end = EndGoOn;
        EditTextField(fieldColumn, static_cast<int16_t>(kFirstRow + line), 50, 0, text, 15, 0, end);
        // Taken over before the end code or a click is looked at, so changing lines or saving
        // keeps what was typed.
        notes.Lines[line] = text.view().substr(0, 50);
        if (GetMouseButtons() == 2) {
            int32_t clicked = line;
            uint8_t code = 0;
            // The click area covers the four text rows, y 128 to 191, and numbers them 0 to 3.
            PollDialogClick(popup.x1, static_cast<int16_t>(16 * kFirstRow), popup.x2,
                            static_cast<int16_t>(16 * (kFirstRow + 4) - 1), 0, 3, ok, cancel,
                            clicked, code);
            WaitMouseRelease();
            if (code == EndCancel || code == EndF1) {
                end = code;
            } else {
                // The clamp keeps the index inside notes.Lines; the loop then edits the clicked
                // line.
                line = std::clamp<int32_t>(clicked, 0, 3);
                continue;
            }
        }
        if (end == EndCancel) break;
        if (end == EndF1) {
            WriteParamGroup(kProgramNotesGroup, &notes, sizeof notes);
            break;
        }
        // Accepting the last line stays on it; the dialog closes only through EndF1 or EndCancel.
        if (end == EndAccept || end == EndDown || end == EndPgDn) line = std::min(line + 1, 3);
        if (end == EndUp || end == EndPgUp) line = std::max(line - 1, 0);
    }
    ClosePopup(popup);
}

} // namespace vumo
