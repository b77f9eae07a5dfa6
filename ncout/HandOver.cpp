// The hand-over targets, their settings dialogs and the hand-over itself.
#include "ncout/HandOver.h"

#include "ncout/DINISO.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HStepper.h"
#include "state/ExportSettings.h"
#include "state/NcSettings.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <string>

namespace vumo {

namespace {

// Lets the user pick the outside program that receives NC output, keeps that choice and its paths
// in parameter group 14, and later writes the data file and starts the program. The menus store
// HandOverMode first and then open the target's dialog, which reads the group again, edits its own
// copy and writes it back. HandOverOutput reads the same record, branches on the mode, refuses
// when a needed path is missing, and writes through WriteForTarget or the writers handed in by the
// caller. OutputFileName is one field shared by the targets, so a data name set for one is seen by
// the next.
constexpr const char* kTargetTexts[kHandOverTargets] = {
    "Auto - Export",      "isel - Editask",     "Charlyrobot GPilote", "isel - REMOTE",
    "WinPC-NC + DIN/ISO", "WinPC-NC + HPGL",    "Kinetic_NC",          "Mach3",
    "Gie-Tec Laser DXF",  "Gie-Tec Laser HPGL",
};

constexpr char kMenuMark = '\x88'; // the sign in front of a path that exists
constexpr int16_t kStateFound = 17, kStateMissing = 19;

TNcOutputSettings Group14() {
    // Each call reads the group into a fresh, zeroed record. A caller that edits holds a private
    // copy, and writing it back replaces the whole group, so no other function may store the group
    // between that read and that write.
    TNcOutputSettings s{};
    ReadNcOutputSettings(s);
    return s;
}

void OpenMenuAtMouse(TIconMenu& menu, const Str255& title) {
    InitIconMenuBox(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.x = x;
    // The menu is placed 32 pixels above the mouse position, and its title is cut to 49
    // characters.
    menu.y = static_cast<int16_t>(y - 32);
    menu.title = title.view().substr(0, 49);
}

// The folder of a path, with its trailing separator.
std::string FolderOf(std::string_view path) {
    // Both separators count. "C:\NC\out.tmp" gives "C:\NC\", while a bare "out.tmp" has no
    // separator and gives an empty folder.
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool FileThere(const Str255& path) {
    // The test for an empty path comes first, so the file system is asked only about a real name.
    return !path.Empty() && FileExistsChecked(path.view());
}

void ProgramEntry(TIconMenu& menu, int i, const Str255& path) {
    // An existing program is shown with the mark and its bare path; a missing one gets the word
    // "Program: " instead, so an unset path still leaves a readable entry.
    if (FileThere(path)) {
        menu.texts[i] = std::string(1, kMenuMark) + path.str();
        menu.states[i] = kStateFound;
    } else {
        menu.texts[i] = "Program: " + path.str();
        menu.states[i] = kStateMissing;
    }
}

void DataEntry(TIconMenu& menu, int i, const Str255& path) {
    // Only the folder is tested, because the data file itself may not exist before the first
    // hand-over. A name without a folder, such as "export.DXF", therefore appears as missing.
    const std::string folder = FolderOf(path.view());
    if (!folder.empty() && DirectoryExistsChecked(folder)) {
        menu.texts[i] = std::string(1, kMenuMark) + path.str();
        menu.states[i] = kStateFound;
    } else {
        menu.texts[i] = "Data: " + path.str();
        menu.states[i] = kStateMissing;
    }
}

Str255 ChooseProgramFile(const Str255& current) {
    Str255 path;
    // The choice starts in the folder of the current program. The callers take an empty result as
    // no choice made.
    FrameServices.ChooseFile(Str255(FolderOf(current.view())), Str255(".EXE"), 10, 0, path);
    return path;
}

Str255 ChooseDataFile(const Str255& current, const char* filter) {
    Str255 path;
    FrameServices.ChooseFile(Str255(FolderOf(current.view())), Str255(filter), 10, 1, path);
    return path;
}

// ---- The settings dialogs ------------------------------------------------------------------

struct TTargetDialog {
    const char* title;
    Str255 TNcOutputSettings::*program; // null: the target has no program
    // Applies to the data file alone; programs are chosen with the fixed filter .EXE.
    const char* filter;
    const char* emptyDataName; // the data name that an empty one becomes before the dialog
};

// Program and data file, redrawn after each action until the user leaves the menu.
void ProgramAndDataDialog(const TTargetDialog& d, bool rapidFeedEntry) {
    // Read once, before the loop: the copy carries the edits from one pass to the next, while the
    // menu is built anew each time so that marks and texts follow the latest values.
    TNcOutputSettings s = Group14();
    for (;;) {
        TIconMenu menu;
        OpenMenuAtMouse(menu, Str255(d.title));
        ProgramEntry(menu, 0, s.*d.program);
        DataEntry(menu, 1, s.OutputFileName);
        // The third entry gets a text only for targets with a rapid feed. The same flag is tested
        // again when the result is read, so a 3 without it leaves the dialog.
        if (rapidFeedEntry)
            menu.texts[2] =
                GetText(3005, -30).str() + " = " + FormatFloat(0, 3, s.RapidFeed).str() + " m/min";
        ShowIconMenu(menu);
        if (menu.result == 1) {
            // A chosen program is kept only when the file exists.
            const Str255 chosen = ChooseProgramFile(s.*d.program);
            if (!chosen.Empty()) s.*d.program = chosen;
            if (FileThere(chosen)) WriteNcOutputSettings(s);
        } else if (menu.result == 2) {
            // The default name goes in before the file choice and is stored by the write below
            // even when no file is chosen. For the laser's DXF an empty name thus becomes
            // "export.DXF".
            if (s.OutputFileName.Empty() && d.emptyDataName) s.OutputFileName = d.emptyDataName;
            const Str255 chosen = ChooseDataFile(s.OutputFileName, d.filter);
            if (!chosen.Empty()) s.OutputFileName = chosen;
            WriteNcOutputSettings(s);
        } else if (menu.result == 3 && rapidFeedEntry) {
            // The stepper works on a copy, so cancelling it leaves the record and the stored group
            // as they were.
            float feed = s.RapidFeed;
            uint8_t result = 0;
            StepperDialog(GetText(3005, -30) + " m/min", 10, 10, false, feed, 0.1f, 20.0f, 0.5f, 3,
                          result);
            if (result != EndCancel) {
                s.RapidFeed = feed;
                WriteNcOutputSettings(s);
            }
        } else {
            // Any other result ends the dialog. Nothing is written here, since the branches above
            // store their own changes.
            return;
        }
    }
}

void WinPcNcDialog() {
    // Unlike the other target dialogs, this one gathers its changes in the copy and writes them
    // once, after the menu is left.
    TNcOutputSettings s = Group14();
    // Captures the record by reference and so works out the folder at the time of the call. Below,
    // it must be called after WinPcNcProgram is set, or it would give the old folder.
    const auto programFolder = [&] { return FolderOf(s.WinPcNcProgram.view()); };
    if (FileThere(s.WinPcNcProgram)) {
        // With a program that exists, the data name is put back to the hand-over file in the
        // program's folder each time the dialog opens, replacing a name chosen earlier.
        s.OutputFileName = programFolder() + kWinPcNcHandOverFile;
    } else {
        bool yes = false;
        AskYesNoByNumber(4104, yes);
        if (yes) {
            const Str255 found = ReadWinPcNcExePath();
            if (FileThere(found)) {
                s.WinPcNcProgram = found;
                s.OutputFileName = programFolder() + kWinPcNcHandOverFile;
            }
        }
    }
    for (;;) {
        TIconMenu menu;
        OpenMenuAtMouse(menu, Str255("WinPC-NC - Export"));
        ProgramEntry(menu, 0, s.WinPcNcProgram);
        DataEntry(menu, 1, s.OutputFileName);
        menu.texts[2] = "Pfad l\xF6schen";
        ShowIconMenu(menu);
        if (menu.result == 1) {
            const Str255 chosen = ChooseProgramFile(s.WinPcNcProgram);
            // A choice that is empty or names no existing file leaves the former program in place.
            if (FileThere(chosen)) s.WinPcNcProgram = chosen;
        } else if (menu.result == 2) {
            const Str255 chosen = ChooseDataFile(s.OutputFileName, ".TMP");
            if (!chosen.Empty()) s.OutputFileName = chosen;
        } else if (menu.result == 3) {
            // Both paths are cleared together, and the menu opens again with both entries shown as
            // missing. HandOverOutput refuses the WinPC-NC targets in that state.
            s.WinPcNcProgram = Str255();
            s.OutputFileName = Str255();
        } else {
            break;
        }
    }
    // Reached however the menu is left, so the defaults set before the loop and a deletion of the
    // paths are stored as well.
    WriteNcOutputSettings(s);
}

// KinetiC-NC and Mach3: the data file alone, kept in a field of its own.
void DataFileDialog(const char* title, Str255 TNcOutputSettings::*field, const char* filter,
                    bool plainText) {
    TNcOutputSettings s = Group14();
    for (;;) {
        // The target's own field leads, and OutputFileName is refreshed from it on each pass. This
        // touches only the copy; the group changes when a file is chosen, and then both fields
        // receive the same path.
        s.OutputFileName = s.*field;
        TIconMenu menu;
        OpenMenuAtMouse(menu, Str255(title));
        // In plain form the path is shown as found without a look at its folder.
        if (plainText) {
            menu.texts[0] = "Data: " + s.OutputFileName.str();
            menu.states[0] = kStateFound;
        } else {
            DataEntry(menu, 0, s.OutputFileName);
        }
        ShowIconMenu(menu);
        // The data file is the only entry, so any result but 1 closes the dialog.
        if (menu.result != 1) return;
        const Str255 chosen = ChooseDataFile(s.OutputFileName, filter);
        if (!chosen.Empty()) {
            s.OutputFileName = chosen;
            s.*field = chosen;
            WriteNcOutputSettings(s);
        }
    }
}

} // namespace

void HandOverTargetDialog(uint16_t mode) {
    switch (mode) {
    case HandOverEdiTasc:
        // The one target whose dialog also offers the rapid feed.
        ProgramAndDataDialog(
            {"isel - ncp - Export", &TNcOutputSettings::EdiTascProgram, ".NCP", nullptr}, true);
        break;
    case HandOverGPilote:
        ProgramAndDataDialog(
            {"GPilote - Export", &TNcOutputSettings::GPiloteProgram, ".ISO", nullptr}, false);
        break;
    case HandOverRemote:
        ProgramAndDataDialog(
            {"isel - REMOTE - Export", &TNcOutputSettings::RemoteProgram, ".NCP", nullptr}, false);
        break;
    case HandOverWinPcNcIso:
    // Both WinPC-NC modes share one program and one data name; they differ only in the writer that
    // HandOverOutput uses.
    case HandOverWinPcNcHpgl:
        WinPcNcDialog();
        break;
    case HandOverKinetic:
        DataFileDialog("KinetiC-NC - Export", &TNcOutputSettings::KineticDataFile, ".DIN", false);
        break;
    case HandOverMach3:
        DataFileDialog("Mach3 - Export", &TNcOutputSettings::Mach3DataFile, ".TAP", true);
        break;
    case HandOverGieTecDxf:
        // The two laser modes use the same program field but have their own filter and default
        // name, so switching between them keeps the program.
        ProgramAndDataDialog({"Gie-Tec Laser - Export (DXF)", &TNcOutputSettings::GieTecProgram,
                              ".DXF", "export.DXF"},
                             false);
        break;
    case HandOverGieTecHpgl:
        ProgramAndDataDialog({"Gie-Tec Laser - Export (HPGL)", &TNcOutputSettings::GieTecProgram,
                              ".PLT", "export.PLT"},
                             false);
        break;
    default:
        break;
    }
}

void HandOverMenu() {
    TNcOutputSettings s = Group14();
    TIconMenu menu;
    OpenMenuAtMouse(menu, GetText(3116, -39));
    // The entry position is the mode number, so kTargetTexts must stay in the order of
    // THandOverTarget.
    for (int i = 0; i < kHandOverTargets; ++i) menu.texts[i] = kTargetTexts[i];
    // The stored mode may lie outside the menu; the test keeps it from being used as an index past
    // the ten entries.
    if (s.HandOverMode < kHandOverTargets) menu.states[s.HandOverMode] = 2;
    ShowIconMenu(menu);
    if (menu.result < 1 || menu.result > kHandOverTargets) return;
    // Menu results count from 1 and modes from 0: picking the seventh entry, "Kinetic_NC", stores
    // mode 6.
    s.HandOverMode = static_cast<uint16_t>(menu.result - 1);
    // Must come before the dialog, which reads the group afresh and writes it back whole. Writing
    // this copy afterwards would undo what the user set there.
    WriteNcOutputSettings(s);
    HandOverTargetDialog(s.HandOverMode);
}

void ChooseAutoHandOver() {
    TNcOutputSettings s = Group14();
    TIconMenu menu;
    OpenMenuAtMouse(menu, GetText(3116, -39));
    const char* const texts[5] = {"KinetiC-NC", "WinPC-NC + DIN/ISO", "WinPC-NC + HPGL",
                                  "WinPC-NC + EPS", "Mach3"};
    for (int i = 0; i < 5; ++i) menu.texts[i] = texts[i];
    menu.texts[5] = GetText(1864, -39).view().substr(0, 49);
    // The entry of each mode: 6 -> 1, 4 -> 2, 5 -> 3, 8 -> 4, 7 -> 5.
    constexpr uint16_t kModes[5] = {HandOverKinetic, HandOverWinPcNcIso, HandOverWinPcNcHpgl,
                                    HandOverGieTecDxf, HandOverMach3};
    for (int i = 0; i < 5; ++i)
        if (s.HandOverMode == kModes[i]) menu.states[i] = 2;
    ShowIconMenu(menu);
    if (menu.result >= 1 && menu.result <= 5) {
        s.HandOverMode = kModes[menu.result - 1];
        // Stored before the dialog opens, for the same reason as in HandOverMenu.
        WriteNcOutputSettings(s);
        // Mode 8 (the laser's DXF) is offered here under its WinPC-NC name and set up as such.
        HandOverTargetDialog(menu.result == 4 ? uint16_t{HandOverWinPcNcIso} : s.HandOverMode);
    } else if (menu.result == 6) {
        HandOverParameters();
    }
}

bool IsAutoHandOverActive() {
    const uint16_t mode = Group14().HandOverMode;
    // A range test, so it depends on modes 4 to 8 staying next to each other in the enumeration.
    // Mode 9, the laser's HPGL, falls outside and gives false.
    return mode >= HandOverWinPcNcIso && mode <= HandOverGieTecDxf;
}

bool IsAutoExportMode() {
    return Group14().HandOverMode == HandOverAutoExport;
}

uint8_t CheckHandOverProgram() {
    const TNcOutputSettings s = Group14();
    // These two targets receive a data file only and no program is started, so there is no path to
    // check.
    if (s.HandOverMode == HandOverKinetic || s.HandOverMode == HandOverMach3) return 0;
    if (!s.WinPcNcProgram.Empty() && !s.OutputFileName.Empty() && FileThere(s.WinPcNcProgram))
        return 0;
    ShowInfo(GetText(3117, -39) + "\r\n" + GetText(3908, -39).str() + "\r\n" +
             GetText(3909, -39).str());
    return 1;
}

void HandOverParameters() {
    TNcOutputSettings s = Group14();
    enum Item : int {
        kStartX,
        kStartY,
        kRotaryDiameter,
        kCoolantOn,
        kParkX,
        kParkY,
        kRetractHeight,
        kItemCount
    };
    TDialogItem items[20];
    // The rows follow the order of Item, because the values are read back by those names. Row 3,
    // the coolant, is the yes/no row and gets other limits and decimals than the six numbers.
    const struct {
        int16_t label;
        float value;
    } rows[7] = {
        {228, s.StartX}, {229, s.StartY}, {222, s.RotaryDiameter}, {573, s.CoolantOn ? 1.0f : 0.0f},
        {220, s.ParkX},  {221, s.ParkY},  {227, s.RetractHeight}};
    for (int i = 0; i < 7; ++i) {
        TDialogItem& it = items[i];
        it.label = ShortString<39>(GetText(rows[i].label, -39).view());
        it.kind = i == 3 ? 'B' : 'S';
        it.value = rows[i].value;
        it.minimum = i == 3 ? 0.0f : -9999.999f;
        it.maximum = i == 3 ? 1.0f : 9999.999f;
        it.width = 8;
        it.decimals = i == 3 ? 0 : 3;
    }
    uint8_t end = 0;
    ParamDialog(GetText(1864, -39), items, kItemCount, 0, 0, end);
    // Cancelling can be reported by the end code or by the items, so both are asked before
    // anything is copied back.
    if (end == EndCancel || DialogEndCode(items) == EndCancel) return;
    s.StartX = items[kStartX].value;
    s.StartY = items[kStartY].value;
    s.RotaryDiameter = items[kRotaryDiameter].value;
    // The yes/no value comes back as a float; above 0.5 counts as on and is stored as 1.
    s.CoolantOn = items[kCoolantOn].value > 0.5f ? 1 : 0;
    s.ParkX = items[kParkX].value;
    s.ParkY = items[kParkY].value;
    s.RetractHeight = items[kRetractHeight].value;
    WriteNcOutputSettings(s);
}

Str255 ReadWinPcNcExePath() {
    return Str255();
}

// ---- The hand-over ---------------------------------------------------------------------------

namespace {

void RefuseHandOver() {
    ShowInfo(GetText(3117, -39));
}

// Writes the program for the target's own dialect; the stored controller stays the user's.
bool WriteForTarget(std::string_view file, const Str255& output, int32_t code) {
    return WriteNcProgram(file, output.view(), PathPart(output.view(), 'N').view(), true, code,
                          true) == NcRunResult::Written;
}

void StartProgram(const std::string& commandLine) {
    // The command line is cut to 255 characters to fit the string type.
    RunProgram(Str255(std::string_view(commandLine).substr(0, 255)));
}

// The stored automatic export: the first of the recent export commands (group 21).
uint16_t StoredExportCommand() {
    return static_cast<uint16_t>(ReadGroup<TOutputSettings>().RecentExports[0]);
}

} // namespace

void HandOverOutput(std::string_view file, const THandOverWriters& writers) {
    ShowStatusMessage(0, GetText(193, -8), 261, 12);
    TNcOutputSettings s = Group14();
    // A reference, not a copy: when the EdiTasc branch fills in its default name, out shows the
    // new name at once.
    const Str255& out = s.OutputFileName;
    const bool outputSet = !out.Empty();
    bool wrote = false;
    switch (s.HandOverMode) {
    case HandOverAutoExport: {
        const uint16_t command = StoredExportCommand();
        // The hand-over itself is no export: taking it as one would never end.
        if (command < 3100 || command > 3249 || command == 3113) return;
        // The stored export runs as if it were the current command. This branch returns directly
        // and so skips the repaint at the end.
        Program.CurrentCommand = command;
        FrameServices.DispatchFileCommand(command, kVekAR1, true);
        Delay(600);
        return;
    }
    case HandOverEdiTasc:
        if (!FileThere(s.EdiTascProgram)) return RefuseHandOver();
        if (!outputSet) {
            // The default name goes into a freshly read record for storing and then into the
            // working copy, so that this first hand-over already writes to it.
            TNcOutputSettings stored = Group14();
            stored.OutputFileName = "C:\\Programme\\EdiTasc\\isel.ncp";
            WriteNcOutputSettings(stored);
            s.OutputFileName = stored.OutputFileName;
        }
        wrote = WriteForTarget(file, out, 9);
        if (wrote)
            StartProgram(s.EdiTascProgram.str() + " " + PathPart(out.view(), 'N').str() +
                         PathPart(out.view(), 'E').str());
        break;
    case HandOverGPilote:
        // Paths are checked before anything is written, so a refusal leaves no data file behind.
        // The program starts only after a successful write, with the data file on its command
        // line.
        if (!outputSet || !FileThere(s.GPiloteProgram)) return RefuseHandOver();
        wrote = WriteForTarget(file, out, 50);
        if (wrote) StartProgram(s.GPiloteProgram.str() + " " + out.str());
        break;
    case HandOverRemote:
        if (!outputSet || !FileThere(s.RemoteProgram)) return RefuseHandOver();
        wrote = WriteForTarget(file, out, 9);
        if (wrote) StartProgram(s.RemoteProgram.str() + " " + out.str() + " /RESTORE");
        break;
    case HandOverWinPcNcIso:
    case HandOverWinPcNcHpgl:
        if (!outputSet || !FileThere(s.WinPcNcProgram)) return RefuseHandOver();
        // WinPC-NC is started first, and only when it is not running with its work file.
        if (!FileExistsChecked(FolderOf(s.WinPcNcProgram.view()) + "winpcnc.fil"))
            StartProgram(s.WinPcNcProgram.str());
        // The HPGL form goes through the caller's writer and the ISO form through the NC writer
        // with dialect 58. The caller must supply the writers, since they are called without a
        // test for null.
        if (s.HandOverMode == HandOverWinPcNcHpgl)
            wrote = writers.Hpgl2D(file, out.view());
        else
            wrote = WriteForTarget(file, out, 58);
        break;
    case HandOverKinetic:
        // Needs both the shared output name and the target's own field. Nothing is started
        // afterwards; the target gets its data through the file alone.
        if (!outputSet || s.KineticDataFile.Empty()) return RefuseHandOver();
        wrote = WriteForTarget(file, out, 115);
        break;
    case HandOverMach3:
        if (!outputSet || s.Mach3DataFile.Empty()) return RefuseHandOver();
        wrote = WriteForTarget(file, out, 86);
        break;
    case HandOverGieTecDxf:
        if (!outputSet || !FileThere(s.GieTecProgram)) return RefuseHandOver();
        // The laser program is started only with a data file written completely.
        wrote = writers.Dxf(file, out.view());
        if (wrote) StartProgram(s.GieTecProgram.str());
        break;
    case HandOverGieTecHpgl:
        if (!outputSet || !FileThere(s.GieTecProgram)) return RefuseHandOver();
        wrote = writers.Hpgl2D(file, out.view());
        if (wrote) StartProgram(s.GieTecProgram.str());
        break;
    default:
        return;
    }
    // Reached by the branches that tried to write; a failed write leaves the workspace without a
    // repaint.
    if (wrote) RepaintWorkspace();
}

} // namespace vumo
