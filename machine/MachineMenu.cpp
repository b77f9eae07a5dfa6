/*
 * Runs the operator's menu for one path file on a directly controlled machine. The menu loads the
 * settings into a copy, analyses the job once and then repeats a cycle: wait for a command, run
 * it, close the status panel, report errors and set the row states again. Settings, job and
 * menuType live as long as the menu, so what one command changes in them is seen by the next.
 * Choosing a new machine type writes the settings and lays the menu out anew.
 */
#include "machine/MachineMenu.h"

#include "machine/MTastFra.h"
#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "machine/MachineSettings.h"
#include "machine/Maschvhf.h"
#include "machine/RunJob.h"
#include "machine/RunPanels.h"
#include "machine/SetupWindows.h"
#include "platform/FrameServices.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HTrack.h"
#include "platform/MenuData.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "vectordata/ViewRedraw.h"

#include <memory>

namespace vumo {

namespace {

// The side-panel row that names the machine type.
constexpr int16_t kTypeRow = 13;

void ShowMachineType(uint8_t type) {
    FrameServices.SetSidePanelValue(kTypeRow, Str255(" ") + MachineTypeName(type));
}

// A run kind with the view in the run's redraw mode, back to the tool paths after it.
void RunJobKind(TMachineSettings& s, TMachineJob& job, int16_t kind) {
    // Mode 20 is set outright afterwards instead of the value found before, so a caller that needs
    // another mode must set it after this call.
    ScreenFrame.RedrawMode = 97;
    RunMachineJob(s, job, kind);
    ScreenFrame.RedrawMode = 20;
}

void RedrawJob(const TMachineJob& job) {
    RedrawFileInRect(job.PathFile, View.WorkArea, 2);
}

// One command of the menu.
void RunMenuCommand(TMachineSettings& s, TMachineJob& job, uint8_t& menuType, bool fixedType,
                    uint16_t command) {
    // clang-format off
    TSetupContext setup{s, menuType, job};
    // A command without a case does nothing here. Leaving the menu relies on that, since
    // RunMachineMenu tests for it after this call.
    switch (command) {
    case 1101: case 1105: RedrawJob(job); break;
    case 1106: ZoomOut3x(job.PathFile, 2); break;
    case 1107: ZoomWindow(job.PathFile, 2); break;
    case 3208: ChooseMachineType(s, menuType, fixedType); break;
    case 3209: RunMachineSetupWindow(setup); break;
    case 3210: RunToolSetupWindow(setup); break;
    case 3211: RunJobSetupWindow(setup); break;
    case 3214: StartToolLengthSetup(setup); break;
    case 3218: EditJobToolList(setup, job); break;
    case 3223: RunJobKind(s, job, RunToolChange); break;
    case 3224: RunJobKind(s, job, RunWholeJob); RedrawJob(job); break;
    case 3225: RunJobKind(s, job, RunFromStart); RedrawJob(job); break;
    case 3226: RunJobKind(s, job, DrawWholeJob); break;
    case 3227: RunJobKind(s, job, DrawFromStart); break;
    case 3228: ProbeAndMill(s, job); break;
    case 3229: RunSurfaceGridProbe(); break;
    default: break;
    }
    // clang-format on
}

} // namespace

bool MachineMenuCommandAvailable(uint8_t type, int16_t command) {
    // Names just the commands with limits, so a new command is offered to all types until it gets
    // a case.
    switch (command) {
    case 3210:
    case 3214:
    case 3229:
        return type != MachineVhf && type != MachineGravograph && type != MachineRoland3D &&
               type != MachineRoland2D;
    case 3228:
        return type == MachineLangMcg;
    default:
        return true;
    }
}

void EnableMachineMenuEntries(uint8_t type) {
    for (int16_t row = 0; row < static_cast<int16_t>(kMenuGroupLines); ++row) {
        // Panel rows count from 0 and menu entries from 1. Rows without a positive command are
        // left as they are.
        const int16_t command =
            ReadMenuEntry(kMachineMenuGroup, static_cast<int16_t>(row + 1)).command;
        if (command > 0)
            FrameServices.SetSidePanelAvailable(row, MachineMenuCommandAvailable(type, command));
    }
}

void ChooseMachineType(TMachineSettings& s, uint8_t& menuType, bool fixedType) {
    if (fixedType) return;
    // The order here is the order of the menu, whose result counts from 1: 3 means index 2, the
    // vhf entry. A new entry needs just a line here, as long as the menu's text and key arrays can
    // hold it.
    static const struct {
        const char* text;
        const char* picture;
        uint8_t type;
    } kChoices[] = {{"MIMAKI", "FilterMimaki", MachineMimaki},
                    {"LANG MCG", "LANGICON", MachineLangMcg},
                    {"vhf cnc750", "LOGO_VHF", MachineVhf},
                    {"Gravograph", "GravographIco", MachineGravograph},
                    {"Roland 2D", "ExportFr", MachineRoland2D},
                    {"Roland 3D", "ExportFr", MachineRoland3D}};
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = ScreenLayout.SidePanelLeft;
    menu.y = FrameAreas.SidePanelArea.top;
    menu.title = ShortString<49>("Maschinentyp");
    for (size_t i = 0; i < std::size(kChoices); ++i) {
        menu.texts[i] = ShortString<49>(kChoices[i].text);
        menu.keys[i] = ShortString<20>(kChoices[i].picture);
    }
    menu.result = 1;
    ShowIconMenu(menu);
    // A result outside the list counts as no choice and leaves the settings as they were.
    if (menu.result < 1 || menu.result > static_cast<int16_t>(std::size(kChoices))) return;
    const uint8_t type = kChoices[menu.result - 1].type;
    // Comes before the test for an unchanged type, so choosing vhf again still asks for its
    // initialisation and shows the notes. In that case the copy in s changes but is not written
    // here.
    if (type == MachineVhf) {
        // The vhf machine keeps no tool lengths of the engravers' kind.
        if (s.MachineType == MachineVhf || s.MachineType >= MachineGravograph)
            for (TMachineToolEntry& t : s.Tools) t.Length = 1.0f;
        s.MachineType = MachineVhf;
        RequestVhfInit();
        s.Serial.Baud = 19200;
        ShowVhfNotes();
    }
    if (type == menuType) return;
    ApplyMachineTypeDefaults(s, type);
    s.MachineType = type;
    // Called while menuType still holds the previous type; assigning it earlier would hand over
    // the new one. The write follows both sets of defaults so that the file receives them.
    ApplyIsoTypeDefaults(s, menuType);
    WriteMachineSettings(s);
    menuType = type;
    // The new layout comes first because it makes the rows choosable again, and greying done
    // before it would be lost.
    FrameServices.RestoreMainScreen(kMachineMenuGroup);
    ShowMachineType(type);
    EnableMachineMenuEntries(type);
}

void RunMachineMenu(const Str255& pathFile, int16_t fixedType) {
    RefreshGraphicsToolbar();
    FrameAreas.FrameProgress = 0;
    FrameServices.RestoreMainScreen(kMachineMenuGroup);
    auto settings = std::make_unique<TMachineSettings>();
    TMachineSettings& s = *settings;
    ReadMachineSettings(s);
    // Changes the menu's copy alone, and ChooseMachineType returns at once for a fixed type.
    if (fixedType >= 0) s.MachineType = static_cast<uint8_t>(fixedType);
    uint8_t menuType = s.MachineType;
    ShowMachineType(menuType);

    auto job = std::make_unique<TMachineJob>();
    job->PathFile = pathFile;
    job->SecondFile = pathFile;
    // Needs the settings read above: with a surface reference the safe height replaces the tools'
    // offsets. The blocks' extents records do not widen the box here.
    AnalyseMachineJob(*job, false, JobSafeHeightOffset(s));
    ApplyIsoTypeDefaults(s, menuType);
    // The failure states are negative, so such a job skips the menu but still reaches the clean-up
    // below.
    if (job->Status >= 0) {
        ShowJobSummary(s, *job);
        EnableMachineMenuEntries(menuType);
        // Without the frame's input loop (nothing installed it) there is nothing to choose from.
        while (FrameServices.ShowMainMenuLoop) {
            FrameServices.ShowMainMenuLoop();
            HideMouseCursor();
            // Kept because the next line overwrites both cursor fields; it goes back into
            // CursorKindSaved after the command.
            const uint8_t cursor = Cursor.CursorKind;
            Cursor.CursorKind = Cursor.CursorKindSaved = 4;
            RunMenuCommand(s, *job, menuType, fixedType >= 0, Program.CurrentCommand);
            CloseMachineStatusPanel(s);
            Cursor.CursorKindSaved = cursor;
            ReportMachineError();
            // A command that laid the menu out anew read its rows back as choosable.
            EnableMachineMenuEntries(menuType);
            WaitMouseRelease();
            // Tested last so that a leaving command also closes the status panel and reports a
            // pending error.
            if (Program.CurrentCommand >= 9900) break;
        }
    }
    FreeMachineJob(*job);
    job.reset();
    settings.reset();
    FrameServices.SetSidePanelValue(kTypeRow, Str255());
}

} // namespace vumo
