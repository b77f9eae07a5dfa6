/*
 * Turns a picture held as the working relief into engraving paths and hands them to the export
 * menu or a machine program. The interactive loop, the direct outputs and the automatic job (a
 * command of that loop) share this chain. The engines are called through PhotoEngines and their
 * paths land in the path layer files, which are merged into the VekAR1 file for output.
 * EnterPhotoMode has to run first: it clears old path layers and saves the display settings in
 * Kept, from which they are put back at the end. PhotoWorkspace carries the result kind, preview
 * settings and line depth from one command to the next.
 */
#include "relief/workspace/PhotoWorkspace.h"

#include "kernel/GeneratorRandom.h"
#include "kernel/ToolTable.h"
#include "kernel/paths/LayerFamily.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/core/ReliefLimitMenus.h"
#include "relief/core/ReliefScaleMenu.h"
#include "relief/core/ReliefUndo.h"
#include "relief/workspace/FrNullpunkt.h"
#include "relief/workspace/LineCutCommands.h"
#include "relief/workspace/PhotoLayersCommand.h"
#include "relief/workspace/RasterEngraving.h"
#include "relief/workspace/RasterEngravingCommands.h"
#include "relief/workspace/ReliefFilterMenus.h"
#include "relief/workspace/ReliefPictureCommands.h"
#include "relief/workspace/ReliefRenderView.h"
#include "relief/workspace/ReliefSizeBox.h"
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
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefPictures.h"
#include "vectordata/ToolStrokes.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>

namespace vumo {

TPhotoWorkspaceState PhotoWorkspace;
VUMO_STATE(PhotoWorkspace, Program);

namespace {

// The unattended raster run of the automatic job: the raster engine on the stored settings into
// path layer file 0, without its menu; Esc still cancels it.
bool RasterFromSettings(const TPhotoRasterParams& settings) {
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    // Whatever the engine returns other than None counts as failure, so the caller cannot tell the
    // reasons apart.
    return RunRasterEngraving(WLayerFileName(0).view(), settings, progress, GeneratorClockSeed()) ==
           TRasterCutError::None;
}

} // namespace

// The entries are matched to the fields of TPhotoEngines by position. DitherPicture and
// PhotoLayers have the same signature, so swapping them would still compile and run the wrong
// engine.
TPhotoEngines PhotoEngines{
    RasterEngravingCommand,    DitherPictureCommand, StoneBlastCommand, RunLineCut,
    RunReliefPatternEngraving, PhotoLayersCommand,   RasterFromSettings};
VUMO_STATE_RESET(PhotoEngines, Program, [] {});

namespace {

constexpr int16_t kReliefView = 7;
// The workspace's own side menu (group 23) with its module picture under it.
constexpr int16_t kPhotoMenu = 23;
constexpr char kModulePicture[] = "M5-ZizeruDaruz.gif";
constexpr uint8_t kPhotoCursor = 132;
constexpr int16_t kSchemeNormal = 1006, kSchemeDark = 1007;
// Byte 52 of group 7: the path view's style, cleared while the widths show.
constexpr size_t kPathViewStyleByte = 52;
// The path layer family with the flags of the photo output: the path layers, appended.
constexpr uint16_t kPathLayers = 1, kPathLayersAppended = 257;

// What the workspace keeps of the display while it runs.
struct TPhotoDisplayKept {
    // There is one slot per value. reliefDisplayMode and scheme are filled by EnterPhotoMode, the
    // other two by RunPhotoWorkspace. Entering again before leaving would overwrite the user's
    // values with those of the workspace (display mode 1, scheme 1006).
    uint8_t reliefDisplayMode = 0;
    int16_t scheme = 0;
    uint8_t mainFrameActive = 1;
    int16_t menuMode = 0;
};
TPhotoDisplayKept Kept;
VUMO_STATE(Kept, Program);

Str255 VekAR1() {
    return WorkFile(kVekAR1);
}

// The code is stored in group 3 as well as applied, so the previous scheme is lost here. A caller
// that wants it back must read it first, as EnterPhotoMode does.
void ApplyScheme(int16_t code) {
    auto g3 = ReadGroup<TScreenSettings>();
    g3.DisplayScheme = code;
    WriteGroup(g3);
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    ApplyDisplayScheme(code, curves);
}

void RedrawRelief() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

// Decides whether there is anything to output. It looks at the layer files themselves, so layers
// left from an earlier run would count too; that is why they are deleted before new work starts.
bool PathLayersHoldRecords() {
    return AnyLayerFileInUse(kPathLayers);
}

// The kind is kept for ShowPathWidthView, but the drawing follows the preview kind read on entry.
// A relief pattern (kind 3) is therefore shown as a relief preview when PreviewKind is 1.
void SetResult(int16_t kind) {
    PhotoWorkspace.PhotoResultKind = kind;
    ShowPhotoResult(PhotoWorkspace.PreviewKind, PhotoWorkspace.PreviewScheme,
                    PhotoWorkspace.PhotoLineDepth);
}

// The set-up that the workspace and the direct outputs share.
void EnterPhotoMode(bool deleteLayersQuietly) {
    ReliefWorkspaceFrame.SetZAboveZeroWarning(0);
    auto relief = ReadGroup<TReliefSettings>();
    // Saved before the next line overwrites it with 1; the leaving code writes it back to the
    // group.
    Kept.reliefDisplayMode = relief.DisplayMode;
    relief.DisplayMode = 1;
    WriteGroup(relief);
    PhotoWorkspace.PhotoResultKind = 0;
    PhotoWorkspace.PhotoLineDepth = 20.0f;
    const auto g27 = ReadGroup<TPhotoRasterParams>();
    // The preview settings are copied once on entry. A later change to group 27 does not alter the
    // copies while the workspace runs.
    PhotoWorkspace.PreviewKind = g27.PreviewKind;
    PhotoWorkspace.PreviewScheme = g27.PreviewScheme;
    // Both branches remove old path layers, so that records found later come from this session.
    // The direct outputs and the stone blast take the first branch, the workspace the second with
    // layers 0 to 15.
    if (deleteLayersQuietly)
        DeleteWLayerFiles();
    else
        for (int n = 0; n < 16; ++n) DeleteFileIfExists(WLayerFileName(n).view());
    PendingErrorCode = Code(ErrorCode::None);
    Program.Workspace = WorkspacePhoto;
    RefreshGraphicsToolbar();
    const Str255 relief0 = WorkFile(kWorkReliefFile);
    // An existing working relief is kept, so work can go on with it; a missing one is replaced by
    // an empty file before the redraw below.
    if (!FileExistsChecked(relief0.view())) CreateEmptyFile(relief0.view());
    HideMouseCursor();
    Cursor.CursorKindSaved = kPhotoCursor;
    Cursor.CursorKind = kPhotoCursor;
    ScreenFrame.RedrawMode = 7;
    // Must come before ApplyScheme, which stores 1006 in the same group.
    Kept.scheme = ReadGroup<TScreenSettings>().DisplayScheme;
    ApplyScheme(kSchemeNormal);
    DrawGreyScaleLegend(ScreenLayout.TopBarLegendX);
    RedrawRelief();
}

// Undoes the display changes of EnterPhotoMode from Kept. It also empties the merged path file, so
// output has to be finished by then. The path layer files stay, and the workspace becomes
// WorkspaceDrawing whatever it was before.
void LeavePhotoMode() {
    auto relief = ReadGroup<TReliefSettings>();
    relief.DisplayMode = Kept.reliefDisplayMode;
    WriteGroup(relief);
    ApplyScheme(Kept.scheme);
    CreateEmptyFile(VekAR1().view());
    ScreenFrame.RedrawMode = 2;
    Program.Workspace = WorkspaceDrawing;
}

// The command of the table that runs an engine after the tool guard; result on success.
template <bool (*Run)(), int16_t Kind> void ToolThen(uint16_t) {
    // The tool is made usable before the engine runs. When the run fails or is cancelled, the
    // earlier result kind and the screen are left alone.
    EnsurePhotoTool();
    if (Run()) SetResult(Kind);
}
bool RasterRun() {
    return PhotoEngines.RasterEngraving(0);
}
// The same engine as RasterRun, but in mode 1; its result is recorded as kind 2.
bool DitherRun() {
    return PhotoEngines.RasterEngraving(1);
}
bool DitherPictureRun() {
    return PhotoEngines.DitherPicture();
}
bool PatternRun() {
    // The depth is passed by reference, so a value changed by the engine is the one SetResult then
    // uses for the preview. LineCutRun works the same way.
    return PhotoEngines.ReliefPattern(PhotoWorkspace.PhotoLineDepth, 0);
}
bool LineCutRun() {
    return PhotoEngines.LineCut(PhotoWorkspace.PhotoLineDepth);
}

void StorePreviewKind(uint16_t) {
    auto g = ReadGroup<TPhotoRasterParams>();
    g.PreviewKind = 1;
    WriteGroup(g);
    // The stored kind counts from the next run; this one shows as it began.
    ShowPhotoResult(PhotoWorkspace.PreviewKind, PhotoWorkspace.PreviewScheme,
                    PhotoWorkspace.PhotoLineDepth);
}

void TakeOverPaths(uint16_t) {
    if (PathLayersHoldRecords()) ReliefWorkspaceFrame.TakeOverPathLayers(1);
}

void WizardRow(uint16_t command) {
    const int kind = command == 1753 ? RunPhotoWizard() : RunCrossHatchWizard();
    // A wizard that made nothing returns 0 and leaves the previous result kind standing.
    if (kind != 0) PhotoWorkspace.PhotoResultKind = static_cast<int16_t>(kind);
}

// clang-format off
const TCommandRow<TPhotoCommandRun> kPhotoCommands[] = {
    {944, 945, [](uint16_t) { SharedDialogs.SelectTool(LayerFiles.ActiveLayer, 0); }},
    {1092, [](uint16_t) { FrameServices.EditScreenColours(); }},
    {1101, [](uint16_t) { RedrawViewRepeating(Str255(), kReliefView); }},
    {1102, [](uint16_t) { RedrawFile(Str255(), kReliefView); }},
    {1104, [](uint16_t) { ShowPathWidthView(); }},
    {1105, [](uint16_t) { RedrawRelief(); }},
    {1106, [](uint16_t) { ZoomOutCommand(kReliefView); }},
    {1107, [](uint16_t) { ZoomWindowCommand(kReliefView); }},
    {1111, [](uint16_t) { ZoomExtentsCommand(kReliefView); }},
    {1114, [](uint16_t) { ZoomMenu(Str255(), kReliefView, 255); }},
    {1702, [](uint16_t) { UndoWorkRelief(); }},
    {1703, [](uint16_t) { if (RunPhotoAutoJob()) PhotoWorkspace.PhotoResultKind = 1; }},
    {1704, [](uint16_t) { EditPhotoAutoOptions(); }},
    {1705, StorePreviewKind},
    {1738, [](uint16_t) { ReliefRotateMenu(); ZoomToWorkRelief(); }},
    {1740, [](uint16_t) { ReliefScaleMenu(1); ZoomToWorkRelief(); }},
    {1741, [](uint16_t) { ReliefFilterMenu(); }},
    {1750, [](uint16_t) { ShowReliefInfo(); }},
    {1753, 1754, WizardRow},
    {1755, [](uint16_t) { ImportPictureCommand(1); }},
    {1762, [](uint16_t) { ReliefLimitsMenu(1); }},
    {1763, ToolThen<RasterRun, 1>},
    {1764, ToolThen<DitherRun, 2>},
    {1765, [](uint16_t) { if (PhotoEngines.PhotoLayers()) SetResult(3); }},
    {1790, ToolThen<PatternRun, 3>},
    {1793, ToolThen<DitherPictureRun, 2>},
    {1798, ToolThen<LineCutRun, 3>},
    {3095, [](uint16_t) { ReliefWorkspaceFrame.ExportToolTable(); }},
    {3096, [](uint16_t) { ReliefWorkspaceFrame.ImportToolTable(); }},
    {3123, TakeOverPaths},
    {7901, [](uint16_t) { ReliefWorkspaceFrame.StartOptionsMenu(); }},
    {7940, [](uint16_t) { ReliefWorkspaceFrame.ShowHelpPage(); }},
    {9926, 9927, [](uint16_t) { OutputPhotoPaths(); }},
};
// clang-format on

// The controller of a direct output and the variant of its relief pattern.
int32_t DirectOutputController(uint16_t command) {
    return command == 1794 ? 111 : command == 1796 || command == 1797 ? 117 : 107;
}
// Together with the controller this gives, for example, 107 with variant 1 for command 1791, 107
// with variant 2 for 1795, and 117 with variant 2 for 1797.
int DirectOutputPatternMode(uint16_t command) {
    return command == 1795 || command == 1797 ? 2 : 1;
}

} // namespace

std::span<const TCommandRow<TPhotoCommandRun>> PhotoWorkspaceRows() {
    return kPhotoCommands;
}

bool RunPhotoWorkspaceCommand(uint16_t command) {
    const auto* row = FindCommandRow(PhotoWorkspaceRows(), command);
    // A number without a row does nothing. The workspace loop ignores this result, so its end
    // codes from 9998 up pass through here without effect.
    if (!row) return false;
    row->run(command);
    return true;
}

void SetPhotoDisplayScheme(int16_t code) {
    ApplyScheme(code == kSchemeDark ? kSchemeDark : kSchemeNormal);
}

void ShowPhotoResult(int16_t kind, int16_t scheme, float depth) {
    if (kind == 0) {
        RedrawFileInRect(Str255(), View.WorkArea, 4);
        return;
    }
    // Kinds other than 0, 1 and 2 draw nothing and leave the scheme untouched.
    if (kind != 1 && kind != 2) return;
    SetPhotoDisplayScheme(scheme);
    PreviewVectorFileAsRelief(WLayerFileName(0).view(), kind == 2, depth);
    // The requested scheme is for this one drawing. Going back to 1006 keeps later redraws, and
    // the code stored in group 3, from staying on the dark scheme.
    SetPhotoDisplayScheme(kSchemeNormal);
}

void EnsurePhotoTool() {
    auto g = ReadGroup<TPhotoRasterParams>();
    // Indexes 0 and 199 pass, while -1 and 200 become 0. The corrected index is written back, so
    // the stored setting and the tool prepared below agree.
    if (g.RasterToolIndex < 0 || g.RasterToolIndex > 199) {
        g.RasterToolIndex = 0;
        WriteGroup(g);
    }
    EnsureRasterTool(g.RasterToolIndex);
}

void ShowPathWidthView() {
    // Raster and dither results, kinds 1 and 2, are drawn with this flag set; it is cleared after
    // the redraw whatever the kind.
    if (PhotoWorkspace.PhotoResultKind == 1 || PhotoWorkspace.PhotoResultKind == 2)
        StrokeDisplay.PathViewStyleFlag = 1;
    std::vector<uint8_t> g7 = ReadParamGroupBytes(7);
    const uint8_t kept = GetGroupField<uint8_t>(g7, kPathViewStyleByte);
    PutGroupField<uint8_t>(g7, kPathViewStyleByte, 0);
    WriteParamGroup(7, g7.data(), static_cast<uint16_t>(g7.size()));
    RedrawViewRepeating(Str255(), 36);
    StrokeDisplay.PathViewStyleFlag = 0;
    // The group is read again instead of writing back the first copy, so that other bytes changed
    // during the redraw survive and just the style byte is restored.
    g7 = ReadParamGroupBytes(7);
    PutGroupField<uint8_t>(g7, kPathViewStyleByte, kept);
    WriteParamGroup(7, g7.data(), static_cast<uint16_t>(g7.size()));
}

void OutputPhotoPaths() {
    // Without a valid working relief the command ends silently; missing paths get message 42.
    if (!WorkReliefValid()) return;
    if (!PathLayersHoldRecords()) {
        ShowErrorByNumber(42);
        return;
    }
    // Remembered because the output step may bring up other menus; the screen is rebuilt with this
    // mode below.
    const int16_t menuMode = Program.MenuMode;
    MergeLayerFamily(VekAR1().view(), kPathLayers);
    if (GetOutputRoute() == 2) {
        // When the hand-over is not ready nothing is sent, but the screen is still restored below.
        if (ReliefWorkspaceFrame.ReadyForAutoHandOver()) {
            Program.CurrentCommand = 3113;
            FrameServices.DispatchFileCommand(3113, VekAR1().view(), false);
        }
    } else {
        SharedDialogs.ShowExportMenu(VekAR1().view());
    }
    FrameServices.RestoreMainScreenWithPicture(menuMode, Str255(kModulePicture));
    // Clears the 3113 set above, and anything else the output step left, before the workspace loop
    // tests the command word for its end.
    Program.CurrentCommand = 0;
    RedrawRelief();
}

// Runs the steps in order and returns at the first failure. Nothing is rolled back: a failure
// after the import leaves the working relief already replaced.
TPhotoAutoError PhotoAutoJobSteps(const TPhotoRasterParams& g) {
    if (g.AutoPictureFile.Empty()) return TPhotoAutoError::NoPicture;
    Str255 ext = PathPart(g.AutoPictureFile.view(), 'E');
    // The comparison below is exact, so upper case lets names ending in .pcx or .bmp match as
    // well.
    UpperCaseUmlauts(ext);
    const Str255 relief = WorkFile(kWorkReliefFile);
    bool read = false;
    if (ext.view() == ".PCX") {
        // Done once the picture type is known, so an unsupported type leaves these files alone; a
        // picture that then fails to read does not.
        DeleteFeatureReliefFiles();
        read = ImportPcxToRelief(g.AutoPictureFile, relief.view());
        if (read) ZoomExtentsCommand(kReliefView);
    } else if (ext.view() == ".BMP") {
        DeleteFeatureReliefFiles();
        read = ImportBmpToRelief(g.AutoPictureFile, relief.view());
    } else {
        return TPhotoAutoError::PictureType;
    }
    if (!read) return TPhotoAutoError::PictureRead;
    TReliefHeader h{};
    if (!ReadWorkReliefHeaderRecord(h)) return TPhotoAutoError::PictureRead;
    // A picture too small or too flat fails before the header is touched.
    if (h.Columns < 2 || h.Rows < 2 || h.MaxHeight - h.MinHeight < 2)
        return TPhotoAutoError::TooSmall;
    // The pitch is the distance between neighbouring points, and n points have n - 1 gaps: 101
    // columns over a width of 100 give 1.0. The size check above keeps the divisor at 1 or more.
    h.PitchX = g.AutoWidth / static_cast<float>(h.Columns - 1);
    h.PitchY = g.AutoHeight / static_cast<float>(h.Rows - 1);
    // Heights from 0 to 255 give a step of 1/254. The check for a range of at least 2 keeps this
    // divisor from becoming 0.
    h.ZStep = 1.0f / static_cast<float>(h.MaxHeight - h.MinHeight - 1);
    // Written before the filter, which reads the pitch back from the header.
    UpdateWorkReliefHeader(h);
    // J means yes; any other stored character counts as no, here and for the filter.
    if (g.AutoInvert == 'J') TransformRelief(relief.view(), TReliefTransform::Invert);
    if (g.AutoFilter == 'J') {
        // The correction filter with its stepper's first value, as nobody is there to ask.
        TReliefHeader now{};
        if (ReadWorkReliefHeaderRecord(now))
            OffsetWorkReliefByBall(2, (10.0f + 2) * now.PitchX / 2);
    }
    ZoomToWorkRelief();
    // Old layers have to go before the run, or the record check below could take them for its
    // result.
    for (int n = 0; n < 16; ++n) DeleteFileIfExists(WLayerFileName(n).view());
    // Both tests are needed, as an engine that reports success may still have written no records.
    // A run cancelled with Esc also ends as NoPaths.
    if (!PhotoEngines.RasterFromSettings(g) || !PathLayersHoldRecords())
        return TPhotoAutoError::NoPaths;
    CreateEmptyFile(VekAR1().view());
    MergeLayerFamily(VekAR1().view(), kPathLayers);
    if (!SharedDialogs.OutputNcAuto(VekAR1().view())) return TPhotoAutoError::Output;
    return TPhotoAutoError::None;
}

bool RunPhotoAutoJob() {
    switch (PhotoAutoJobSteps(ReadGroup<TPhotoRasterParams>())) {
    case TPhotoAutoError::None:
        return true;
    case TPhotoAutoError::NoPicture:
        ShowError(GetText(2357, -39));
        return false;
    case TPhotoAutoError::TooSmall:
        ShowError(GetText(2359, -39));
        return false;
    // The remaining errors show no message here; the caller just gets false and keeps the previous
    // result kind.
    default:
        return false;
    }
}

void EditPhotoAutoOptions() {
    auto g = ReadGroup<TPhotoRasterParams>();
    // The array reaches up to the dialog's result item, although just the first two items are
    // fields.
    TDialogItem items[kDialogResultItem + 1];
    const int16_t texts[2] = {1944, 1350};
    const char values[2] = {g.AutoInvert, g.AutoFilter};
    for (int i = 0; i < 2; ++i) {
        items[i].label = GetText(texts[i], -39).view();
        items[i].kind = 'B';
        items[i].width = 5;
        items[i].decimals = 0;
        items[i].minimum = 0;
        items[i].maximum = 1;
        // The stored letter becomes a number for the dialog, J as 1 and anything else as 0, and is
        // turned back into J or N below.
        items[i].value = values[i] == 'J' ? 1.0f : 0.0f;
    }
    ShowParamDialog(GetText(1976, -39), items, 2);
    // A cancelled or unchanged dialog leaves the stored group as it is.
    if (DialogEndCode(items) == EndCancel || !DialogChanged(items)) return;
    g.AutoInvert = items[0].value == 1.0f ? 'J' : 'N';
    g.AutoFilter = items[1].value == 1.0f ? 'J' : 'N';
    WriteGroup(g);
}

void RunPhotoWorkspace() {
    // The workspace draws its own side panel while it runs, as a module of its own.
    Kept.mainFrameActive = Program.MainFrameActive;
    Kept.menuMode = Program.MenuMode;
    Program.MainFrameActive = 0;
    FrameServices.RestoreMainScreenWithPicture(kPhotoMenu, Str255(kModulePicture));
    EnterPhotoMode(false);
    // Without the frame's input loop there is nothing to choose from.
    while (FrameServices.ShowMainMenuLoop) {
        FrameServices.ShowMainMenuLoop();
        // Drops an error or cancel code left by the menu loop or the previous command, so the next
        // command starts without it.
        PendingErrorCode = Code(ErrorCode::None);
        RefreshGraphicsToolbar();
        RunPhotoWorkspaceCommand(Program.CurrentCommand);
        WaitMouseRelease();
        // The command word is read again after the command has run, so a command that changes it
        // also decides whether the loop goes on.
        if (Program.CurrentCommand >= 9998) break;
    }
    LeavePhotoMode();
    Program.MainFrameActive = Kept.mainFrameActive;
    // The main frame's menus and panel come back in place of the workspace's side panel.
    if (Program.MainFrameActive != 0) FrameServices.RestoreMainScreen(Kept.menuMode);
}

void RunPhotoDirectOutput(uint16_t command) {
    EnterPhotoMode(true);
    // A cancelled or failed import skips straight to LeavePhotoMode, without a message from here.
    if (ImportPictureWithSize()) {
        if (PhotoEngines.ReliefPattern(PhotoWorkspace.PhotoLineDepth,
                                       DirectOutputPatternMode(command)))
            ShowPhotoResult(1, kSchemeDark, PhotoWorkspace.PhotoLineDepth);
        // The layer files decide, not the engine's return value. EnterPhotoMode deleted the old
        // ones, so records found here were made during this run.
        if (WorkReliefExists() && PathLayersHoldRecords()) {
            // The merge appends (257), so the file must be emptied first or earlier paths would go
            // out again.
            CreateEmptyFile(VekAR1().view());
            MergeLayerFamily(VekAR1().view(), kPathLayersAppended);
            // Comes before the question and the output because it works on the merged file that
            // the output then reads.
            ShowZeroPointDialog(VekAR1().view());
            // The two texts form one question. After a no, nothing is output and LeavePhotoMode
            // empties the merged file.
            if (AskYesNo(GetText(2214, -39) + "\r\n" + GetText(3926, -39).view()))
                SharedDialogs.OutputNcForMachine(VekAR1().view(), DirectOutputController(command));
            RedrawRelief();
        } else {
            ShowErrorByNumber(42);
        }
    }
    LeavePhotoMode();
}

// Restores the display as LeavePhotoMode does, but does not empty the VekAR1 file. A setting newly
// saved in EnterPhotoMode has to be restored in both places.
void RunStoneBlastCommand() {
    EnterPhotoMode(true);
    PhotoEngines.StoneBlast();
    auto relief = ReadGroup<TReliefSettings>();
    relief.DisplayMode = Kept.reliefDisplayMode;
    WriteGroup(relief);
    ApplyScheme(Kept.scheme);
    ScreenFrame.RedrawMode = 2;
    Program.Workspace = WorkspaceDrawing;
}

} // namespace vumo
