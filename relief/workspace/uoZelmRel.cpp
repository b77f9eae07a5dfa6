/*
 * Runs the guided relief workspace, which leads from importing a picture, mesh or relief through
 * filtering and turning to milling and path output. RunReliefWizard sets up screen, tools and
 * milling job, opens the step page and then serves menu commands from a table until the program or
 * the workspace is left. The step page and the table share the same functions for import, milling
 * and output, so a step can also be done from the menus. ReliefWizard holds the current step and
 * whether paths exist, while the relief itself passes between the steps as the working relief
 * file.
 */
#include "relief/workspace/uoZelmRel.h"

#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileNote.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/MenuData.h"
#include "platform/PendingError.h"
#include "platform/PictureServices.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "relief/core/HRLF_EA.h"
#include "relief/core/NewRelief.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefLimitMenus.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/workspace/ReliefFilterMenus.h"
#include "relief/workspace/ReliefMeshImport.h"
#include "relief/workspace/ReliefMillingJob.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/HrpFile.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ViewRedraw.h"

#include <cstring>
#include <string>

namespace vumo {

// ModuleStep outlives the step page: closing the page without its last entry keeps the step, and
// the next opening goes on from there.
TReliefWizardState ReliefWizard;
VUMO_STATE(ReliefWizard, Program);

namespace {

constexpr uint8_t kReliefCursor = 132;
constexpr int16_t kReliefView = 7;
// The file dialog's classes: pictures, meshes and reliefs; in the simple form without meshes.
constexpr uint8_t kSourceClass = 22, kSimpleSourceClass = 27, kOpen = 0;
constexpr int16_t kPictureFolderGroup = 10;
// The bit of byte 116 of parameter group 0 that records that a guided page was opened.
constexpr size_t kGuidedPageByte = 116;
// A mask, not a bit number: 4 is the third bit from the bottom.
constexpr uint8_t kGuidedPageBit = 4;
constexpr char kStartToolFile[] = "StartWerkz.WZB";
// The start library's finishing ball, the first job's tool.
constexpr int16_t kStartFinishingTool = 8;
constexpr char kExamplesFolder[] = "BEISPIELE_oZelmRel";
constexpr char kPictureArchive[] = "TLVBiPrg.DAT";
constexpr int16_t kStepPictureWidth = 86, kStepPictureHeight = 111;
// The pages' entries show their 32-pixel icons beside the text.
constexpr int16_t kEntryHeight = 36;
// The path layer files "PLayer" + n + ".TMP".
constexpr int kPathLayerFamily = 2;
// Icon menu states: the current step, the navigation entries, the other steps.
constexpr int16_t kStateCurrent = 113, kStateNavigation = 114, kStateOther = 115;

Str255 WorkReliefName() {
    return WorkFile(kWorkReliefFile);
}

bool WorkReliefValid() {
    return IsReliefFileValid(WorkReliefName().view());
}

void RedrawRelief() {
    RedrawFile(Str255(), kReliefView);
}

bool PathLayersHoldPaths() {
    return AnyLayerFileInUse(kPathLayerFamily);
}

// A relief file taken over as the working relief: the feature caches go, the file becomes
// "RELAR0.TMR" by the given copy, the view fits it and the reduced copy is emptied.
template <class Copy> bool TakeReliefFile(Copy copy) {
    // The caches belong to the previous relief and have to go before the new one arrives. Success
    // is judged by the working relief after the copy, so an unpacking or import that left no valid
    // file gives false without a result of its own.
    DeleteFeatureReliefFiles();
    copy(WorkReliefName().view());
    ZoomToWorkRelief();
    CreateEmptyFile(WorkFile(kRelief1File).view());
    return WorkReliefValid();
}

bool IsPictureExtension(std::string_view e) {
    // Compares capitals with the dot included; LoadWizardSource converts the extension before it
    // calls.
    for (std::string_view p : {".BMP", ".GIF", ".JPG", ".JPEG", ".TIF", ".TIFF", ".PCX"})
        if (e == p) return true;
    return false;
}

// The wizard's own rows; everything the relief workspace does the same way runs through its
// table.
void WorkspaceRow(uint16_t command) {
    RunReliefWorkspaceCommand(command);
}

void PathView3D(uint16_t command) {
    // Needs the clearing option to be 1, otherwise an error box replaces the view. Command 1201
    // opens view 2 and 1202 view 3.
    if (!ClearingOptionEquals(1)) {
        ShowErrorByNumber(1254);
        return;
    }
    SharedDialogs.Show3DPathView(command == 1201 ? 2 : 3);
}

void ProbeHeight(uint16_t command) {
    if (!WorkReliefValid()) {
        ShowErrorByNumber(42);
        return;
    }
    WorkspaceRow(command);
}

void LayerMachining(uint16_t command) {
    WorkspaceRow(command);
    // Machining may have made or removed path layers, so the flag is taken anew from the layer
    // files instead of being assumed.
    ReliefWizard.ModulePathsPresent = PathLayersHoldPaths() ? 1 : 0;
}

void ProjectWithFreshTool(uint16_t) {
    // The tool is initialised anew for each call and handed on; nothing is read from or written to
    // the tool table here.
    TToolRecord tool{};
    InitToolRecord(tool, 274);
    ProjectWizardPaths(tool);
}

// clang-format off
const TCommandRow<TReliefWizardRun> kWizardCommands[] = {
    {944, 946, [](uint16_t) { SharedDialogs.SelectTool(0, 0); }},
    {1092, WorkspaceRow},
    {1102, WorkspaceRow},
    {1105, WorkspaceRow},
    {1106, 1107, WorkspaceRow},
    {1111, WorkspaceRow},
    {1114, WorkspaceRow},
    {1115, WorkspaceRow},
    {1201, 1202, PathView3D},
    {1702, WorkspaceRow},
    {1710, 1713, WorkspaceRow},
    {1714, ProbeHeight},
    {1718, WorkspaceRow},
    {1738, 1741, WorkspaceRow},
    {1747, WorkspaceRow},
    {1749, 1750, WorkspaceRow},
    {1751, [](uint16_t) { LoadWizardSource(false); }},
    {1752, WorkspaceRow},
    {1757, [](uint16_t) { MillWizardRelief(false); }},
    {1760, LayerMachining},
    {1762, [](uint16_t) { ReliefLimitsMenu(0); ZoomToWorkRelief(); }},
    {1767, WorkspaceRow},
    {1776, WorkspaceRow},
    {1781, WorkspaceRow},
    {1786, WorkspaceRow},
    {3095, 3096, WorkspaceRow},
    {3191, [](uint16_t) { ReliefWorkspaceFrame.ChooseAutoHandOver(); }},
    {3306, [](uint16_t) { LoadWizardSource(false); }},
    {6002, [](uint16_t) { RunReliefWizardSteps(0, 6002); }},
    {7901, [](uint16_t) { LeaveReliefWorkspaceToOptions(); }},
    {7940, [](uint16_t) { ReliefWorkspaceFrame.ShowHelpPage(); }},
    {8728, ProjectWithFreshTool},
    {8757, 8758, [](uint16_t c) { ShowWizardPaths3D(c); }},
    {8759, [](uint16_t) { ExportWizardPaths(); }},
    {8760, [](uint16_t) { RunWizardPathPage(); }},
    {8762, ProjectWithFreshTool},
    {8763, [](uint16_t) { DistortWizardPaths(); }},
    {8765, [](uint16_t) { ScaleWizardPaths(); }},
    {8766, [](uint16_t) { MoveWizardPaths(); }},
    {8767, [](uint16_t) { PlaceWizardPathsByMouse(); }},
    {8768, [](uint16_t) { CentreWizardPaths(); }},
    {8769, [](uint16_t) { OpenWizardPaths(); }},
    {9927, [](uint16_t) { OutputReliefPaths(); }},
    // Quitting from the wizard's menus asks first, as File, Exit does.
    {9999, [](uint16_t) { ReliefWorkspaceFrame.ConfirmQuit(); }},
};
// clang-format on

void ShowStepEntry(TIconMenu& menu, int n, const Str255& text, const char* key, int16_t state) {
    menu.texts[n - 1] = text.view();
    // Icon keys begin with "1", which is put in front here so that the callers give the bare name.
    menu.keys[n - 1] = "1";
    menu.keys[n - 1].Append(key);
    menu.states[n - 1] = state;
}

Str255 MenuText(int16_t command) {
    return Str255(FindMenuText(command).view());
}

// The step page's menu, the current step highlighted.
void BuildStepMenu(TIconMenu& menu, uint8_t step) {
    InitIconMenuBox(menu);
    menu.x = static_cast<int16_t>(ScreenLayout.GraphicArea.right - 240);
    menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 128);
    menu.title = MenuText(6005).view();
    menu.picture = WorkFile(kWizardStepPictureShown);
    menu.pictureWidth = kStepPictureWidth;
    menu.pictureHeight = kStepPictureHeight;
    menu.iconSize = 32;
    // Entries 1 to 5 are steps and one of them is highlighted; entries 6 to 9 keep the navigation
    // state at every step.
    auto stepState = [step](uint8_t s) { return step == s ? kStateCurrent : kStateOther; };
    ShowStepEntry(menu, 1, GetText(598, -39), "IMPORT", stepState(WizardStepImport));
    ShowStepEntry(menu, 2, GetText(1347, -39), "RelFiltern", stepState(WizardStepFilter));
    ShowStepEntry(menu, 3, MenuText(1738), "Spiegeln", stepState(WizardStepMirror));
    ShowStepEntry(menu, 4, GetText(3939, -39), "RelFrKorr", stepState(WizardStepMill));
    ShowStepEntry(menu, 5, GetText(3899, -39), "ExportFr", stepState(WizardStepExport));
    ShowStepEntry(menu, 6, GetText(1566, -39), "weiterv", kStateNavigation);
    ShowStepEntry(menu, 7, GetText(1567, -39), "zurueckv", kStateNavigation);
    ShowStepEntry(menu, 8, GetText(1154, -39), "HILFE_W", kStateNavigation);
    ShowStepEntry(menu, 9, GetText(601, -39), "EndNavig", kStateNavigation);
}

// A step entry acts only at its own step; a relief that has become invalid sends the wizard
// back to the import without a word.
void RunStepEntry(int entry, bool simple) {
    // A reference into the wizard's state: the assignments below change what the step page
    // highlights at its next showing.
    uint8_t& step = ReliefWizard.ModuleStep;
    switch (entry) {
    case 1:
        if (step != WizardStepImport) return;
        Program.CurrentCommand = 3306;
        // The relief is checked as well as the load's result, because a ".HRS" choice reports
        // success without touching the working relief.
        if (LoadWizardSource(simple) && WorkReliefValid()) step = WizardStepFilter;
        return;
    case 2:
    case 3:
        // Relies on the numbers of the steps: entry 2 runs at step 1 and leads to step 2, entry 3
        // runs at step 2 and leads to step 3. A change to the step values has to keep this.
        if (step != entry - 1) return;
        if (!WorkReliefValid()) {
            step = WizardStepImport;
            return;
        }
        Program.CurrentCommand = entry == 2 ? 1741 : 1738;
        if (entry == 2)
            ReliefFilterMenu();
        else
            ReliefRotateMenu();
        // The step moves on after the menu closes, whatever was done there, so filtering and
        // turning can be passed over.
        step = static_cast<uint8_t>(entry);
        return;
    case 4:
        if (step != WizardStepMill) return;
        // If milling left no paths, the step stays, and the user can try again.
        if (!WorkReliefValid())
            step = WizardStepImport;
        else if (MillWizardRelief(simple))
            step = WizardStepExport;
        return;
    case 5:
        if (step != WizardStepExport) return;
        Program.CurrentCommand = 9926;
        // A finished output starts the round again at the import; one that did not succeed goes
        // back to milling, where paths can be made anew.
        step = OutputReliefPaths() ? WizardStepImport : WizardStepMill;
        return;
    case 6:
        // Moving on by this entry does not look at the relief; the steps check it when they are
        // run. At the last step, as at the first one going back, a signal sounds and the step
        // stays.
        if (step < WizardStepExport)
            ++step;
        else
            SignalAttention();
        return;
    case 7:
        if (step > WizardStepImport)
            --step;
        else
            SignalAttention();
        return;
    default:
        return;
    }
}

void EnterReliefWizard() {
    // Entering the wizard starts at the import, whatever step was reached before.
    ReliefWizard.ModuleStep = WizardStepImport;
    Program.Workspace = WorkspaceRelief;
    RefreshGraphicsToolbar();
    // The working relief is checked before the flags, legend and picture below are made from it.
    CheckWorkReliefSanity();
    ReliefDisplay.ReliefVecShown = LayerReliefFlag(Params.ReliefVectorLayer) ? 1 : 0;
    HideMouseCursor();
    // Set as the saved cursor too, so that code restoring the saved one brings back the relief
    // cursor.
    Cursor.CursorKindSaved = kReliefCursor;
    Cursor.CursorKind = kReliefCursor;
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    ApplyDisplayScheme(ReadGroup<TScreenSettings>().DisplayScheme, curves);
    DrawGreyScaleLegend(ScreenLayout.TopBarLegendX);
    RedrawRelief();
    Program.ReliefWorkspaceActive = 1;
    UpdateWindowTitle(kProgramVersion);
    // The last three calls fill in what a new installation lacks and leave the user's own choices
    // alone. The tools have to be loaded before the milling job, because the job presets a tool
    // number from the start library.
    SetExamplesFolder();
    LoadStartToolFile();
    InitWizardMillingSettings();
}

void LeaveReliefWizard() {
    Program.ReliefWorkspaceActive = 0;
    Program.Workspace = WorkspaceDrawing;
    UpdateWindowTitle(kProgramVersion);
}

} // namespace

std::span<const TCommandRow<TReliefWizardRun>> ReliefWizardRows() {
    return kWizardCommands;
}

bool RunReliefWizardCommand(uint16_t command) {
    // The row's function gets the command itself, not the start of the row's range, so a row such
    // as 1201 to 1202 can tell its commands apart. False means that the wizard has no row for the
    // command.
    const auto* row = FindCommandRow(ReliefWizardRows(), command);
    if (!row) return false;
    row->run(command);
    return true;
}

void SetExamplesFolder() {
    Str255 folder;
    ReadParamGroup(kPictureFolderGroup, &folder, sizeof folder);
    // A picture folder other than the program folder is the user's choice and stays.
    if (folder.view() != Program.ProgramFolder.view()) return;
    const Str255 examples = Program.ProgramFolder + kExamplesFolder;
    if (!DirectoryExistsChecked(examples.view())) return;
    // The separator is added after the existence check, as the group keeps its folder with a
    // backslash at the end.
    folder = examples + "\\";
    WriteParamGroup(kPictureFolderGroup, &folder, sizeof folder);
}

void LoadStartToolFile() {
    // A table with tools already defined is not mixed with the start library.
    if (AnyToolDefined(kLayerToolCount - 1)) return;
    const Str255 file = Program.ProgramFolder + kStartToolFile;
    std::string bytes;
    if (!FileExistsChecked(file.view()) || !LoadBytes(file.view(), bytes)) return;
    TToolTable table;
    ReadToolTable(table);
    // The records follow one another directly after the file's note, so slot n lies at
    // sizeof(TFileNote) + n * sizeof(TToolRecord).
    size_t at = sizeof(TFileNote);
    // Ends at the table's last slot or where the file has no whole record left, so a cut-off file
    // is never read past its end.
    for (int slot = 0; slot < kToolCount && at + sizeof(TToolRecord) <= bytes.size();
         ++slot, at += sizeof(TToolRecord)) {
        // A slot that no longer holds a default tool stops the loading instead of being
        // overwritten.
        if (!IsDefaultTool(table.Tools[slot])) break;
        // A damaged library brings no values into the table that no tool can have.
        TToolRecord tool;
        std::memcpy(&tool, bytes.data() + at, sizeof tool);
        // The records before the bad one are kept: if record 5 is out of range, slots 0 to 4 are
        // still taken and written.
        if (ToolOutOfRange(tool)) break;
        table.Tools[slot] = tool;
    }
    WriteToolTable(table);
}

void InitWizardMillingSettings() {
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    // A negative number means a role without a tool. One role with a tool is enough to leave the
    // whole job as the user set it.
    if (job.Role[0].Tool >= 0 || job.Role[1].Tool >= 0 || job.Role[2].Tool >= 0) return;
    // The finishing role with the start library's ball, hatching across at half its width.
    PresetFinishingRole(job.Role[2], kStartFinishingTool, 'H', 0, 0);
    job.Role[0].Option27 = 0;
    job.Role[1].Option27 = 1;
    WriteGroup(job);
}

bool LoadWizardSource(bool simple) {
    const Str255 file = ChooseFileInGroupFolder(kPictureFolderGroup, "",
                                                simple ? kSimpleSourceClass : kSourceClass, kOpen);
    // Reset before the cancel check, so it happens whether or not a file was chosen.
    ScreenFrame.ScreenState = 0;
    if (file.Empty()) return false;
    Str255 ext = PathPart(file.view(), 'E');
    // Makes ".stl" and ".STL" the same for the comparisons below, which know capitals alone.
    UpperCaseUmlauts(ext);
    const std::string_view e = ext.view();
    bool loaded = false;
    if (IsPictureExtension(e)) {
        // The user sizes the picture's relief inside the import, which shows it whole.
        loaded = ImportPictureIntoWorkRelief(file, 0);
    } else if (e == ".STL") {
        WaitMouseRelease();
        loaded = ImportStlRelief(file.view());
    } else if (e == ".DXF") {
        WaitMouseRelease();
        loaded = ImportDxfMeshRelief(file.view());
        if (!loaded) ShowInfo(GetText(3876, -39));
    } else if (e == ".HRL") {
        // Copied as it is, while ".HRP" and ".RLF" are unpacked or converted; all three then go
        // through the same steps in TakeReliefFile.
        loaded = TakeReliefFile(
            [&file](std::string_view relief) { CopyFileBlocks(file.view(), relief); });
    } else if (e == ".HRP") {
        loaded = TakeReliefFile(
            [&file](std::string_view relief) { UnpackHrpFile(file.view(), relief); });
    } else if (e == ".RLF") {
        loaded = TakeReliefFile([&file](std::string_view relief) {
            // Escape can break off the conversion; whether a usable relief came out is then
            // decided by the check at the end of TakeReliefFile.
            TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
            ImportRlfRelief(file.view(), relief, progress);
        });
    } else if (e == ".HRS") {
        // Counts as loaded with no import here, and the working relief stays as it was. An
        // extension that matches no case leaves the result false.
        loaded = true;
    }
    UpdateWindowTitle(kProgramVersion);
    return loaded;
}

bool MillWizardRelief(bool simple) {
    // Inversion and the warning are switched off for both ways of milling, so a setting left from
    // earlier work does not carry over.
    Params.ReliefInvert = 0;
    ReliefWorkspaceFrame.SetZAboveZeroWarning(0);
    if (simple) {
        Program.CurrentCommand = 1787;
        MillReliefToolRole3();
    } else {
        Program.CurrentCommand = 1757;
        MillReliefWithTools();
    }
    // Success is measured by path layers in use after milling, not by an answer from the milling
    // call. If there are none, the 3D view is skipped, and RunStepEntry keeps the wizard at the
    // milling step.
    ReliefWizard.ModulePathsPresent = PathLayersHoldPaths() ? 1 : 0;
    if (ReliefWizard.ModulePathsPresent) SharedDialogs.Show3DPathView(2);
    return ReliefWizard.ModulePathsPresent != 0;
}

void RunReliefWizardSteps(int16_t simple, int16_t command) {
    Program.CurrentCommand = static_cast<uint16_t>(command);
    std::vector<uint8_t> g0 = ReadParamGroupBytes(0);
    const uint8_t flags = GetGroupField<uint8_t>(g0, kGuidedPageByte);
    // The group is written back only the first time. The other bits of the byte are kept: 0x41
    // becomes 0x45.
    if (!(flags & kGuidedPageBit)) {
        PutGroupField<uint8_t>(g0, kGuidedPageByte, static_cast<uint8_t>(flags | kGuidedPageBit));
        WriteParamGroup(0, g0.data(), static_cast<uint16_t>(g0.size()));
    }
    ReliefWizard.ModuleStep2 = 0;
    const Str255 picture = WorkFile(kWizardStepPictureShown);
    for (;;) {
        // A picture that came out broken is taken out again before each showing.
        if (!FileExistsChecked(picture.view()) || FileSizeBytes(picture.view()) < 50)
            ExtractArchivePicture(Str255(kPictureArchive), Str255(kWizardStepPictureShown),
                                  picture);
        TIconMenu menu;
        BuildStepMenu(menu, ReliefWizard.ModuleStep);
        // The steps put their own command numbers here, 3306 or 1741 for example, so the page's
        // number is set again before each showing.
        Program.CurrentCommand = 6002;
        menu.result = 1;
        RunIconMenuBox(menu, kEntryHeight, 0, 0, 0);
        const int entry = menu.result;
        // A result outside 1 to 9 closes the page and keeps the step for the next time; entry 9
        // closes it and returns to the import.
        if (entry < 1 || entry > 9) break;
        if (entry == 9) {
            ReliefWizard.ModuleStep = WizardStepImport;
            break;
        }
        RunStepEntry(entry, simple != 0);
    }
    // The picture is a work file for the page alone and is taken from the archive again at the
    // next opening.
    DeleteFileIfExists(picture.view());
}

void RunReliefWizard() {
    EnterReliefWizard();
    RunReliefWizardSteps(0, 6002);
    // Without the frame's input loop there is nothing to choose from.
    while (FrameServices.ShowMainMenuLoop && Program.CurrentCommand < 9998) {
        FrameServices.ShowMainMenuLoop();
        RefreshGraphicsToolbar();
        CheckIOResult();
        RunReliefWizardCommand(Program.CurrentCommand);
        ShowPendingError();
        // Cleared once shown, so an error does not appear again after the next command.
        PendingErrorCode = Code(ErrorCode::None);
        WaitMouseRelease();
    }
    LeaveReliefWizard();
}

} // namespace vumo
