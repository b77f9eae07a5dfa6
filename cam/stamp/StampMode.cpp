/*
 * Runs the stamp workspace, from taking over the active layer to returning to the drawing.
 * Entering it renders that layer into the contours file and works out the extents, which are kept
 * in a shared state for the clearing and cutting commands. A loop then looks up each menu command
 * in two tables and runs it, showing and clearing its error afterwards. The commands read the
 * contours file and the tool-path layer files, which can be viewed, exported, deleted or merged
 * into a drawing layer. Leaving deletes the contours file and restores the saved screen settings.
 */
#include "cam/stamp/StampMode.h"

#include "cam/CorrectionSettings.h"
#include "cam/milling/MultiToolClearing.h"
#include "cam/stamp/ProfileCutting.h"
#include "cam/stamp/SpecialCut.h"
#include "cam/stamp/StampFiles.h"
#include "cam/stamp/StampProfile.h"
#include "cam/stamp/ToolSetStamp.h"
#include "cam/tools/ToolEditor.h"
#include "cam/tools/ToolLibrary.h"
#include "kernel/EngineFiles.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/paths/LayerFamily.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "state/ErrorCodes.h"
#include "state/LayerState.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerText.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathReadouts.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>

namespace vumo {

// Holds 1 or 0 for the tool-path layer files. It is refreshed after each command by whether a file
// is in use, and on leaving the mode by whether one is not empty.
uint8_t PathLayersInUse = 0;
VUMO_STATE(PathLayersInUse, Drawing);

namespace {

constexpr int16_t kStampMenuGroup = 29;
// The file family of the array copies: the tool-path layer files.
constexpr uint8_t kPathLayerFamily = 1;

// The workspace's own state: the extents of the stamp contours and the menu group.
struct TStampModeState {
    // Written by BuildStampContours and passed to commands 2010 and 2023, so it has to be rebuilt
    // whenever the contours change.
    TExtentsPairH2R extents{};
    int16_t menuGroup = kStampMenuGroup;
};
TStampModeState Stamp;
VUMO_STATE(Stamp, Command);

Str255 Contours() {
    return StampFile(kStampContours);
}

void RestoreStampScreen() {
    FrameServices.RestoreMainScreenWithPicture(Stamp.menuGroup, Str255("M3-Stempel.gif"));
}

// Records a stamp must not hold: tool blocks and block markers, and 3D lines.
bool HoldsRefusedContent(std::string_view file) {
    // A file that cannot be opened counts as holding nothing refused.
    TBlockReader<CheckedIo, TVectorRecord> in(5000);
    if (!in.Open(file)) return false;
    TVectorRecord r{};
    while (in.Next(r)) {
        const uint8_t op = r.Op;
        if (op == 1 || op == 5 || op == 6 || op == 7 || op == 9 || (op >= 150 && op <= 157) ||
            op == OpLine3D)
            return true;
    }
    return false;
}

// The contours file is a rendering of the active layer, so a change of layer makes it and the
// extents out of date and both are built again. Choosing the same layer leaves everything as it
// is.
void ChooseStampLayer() {
    const int16_t before = LayerFiles.ActiveLayer;
    ChooseActiveLayer(0);
    if (LayerFiles.ActiveLayer == before) return;
    RefreshCurrentLayerCount();
    BuildStampContours(Stamp.extents);
    DrawCommandBar();
}

// Tests first, so that without tool paths the command does nothing, where TakeOverPathLayers would
// show message 42.
void TakeOverStampLayers() {
    if (AnyLayerFileInUse(1)) TakeOverPathLayers(1);
}

// Ties a command number to a plain function pointer. The lambdas in the tables can capture nothing
// and therefore get the extents from Stamp.
struct TStampCommand {
    uint16_t command;
    void (*run)();
};

const Str255 ContoursName() {
    return Contours();
}

// The first table.
const TStampCommand kFirstTable[] = {
    {945, [] { SelectTool(0, 0); }},
    {1002, [] { SharedDialogs.ExportViewPictureMenu(); }},
    {1092, [] { FrameServices.EditScreenColours(); }},
    {1102, [] { RedrawFile(ContoursName(), 3); }},
    {1105, [] { RedrawFileInRect(ContoursName(), View.WorkArea, 3); }},
    {1106, [] { ZoomOut3x(ContoursName(), 3); }},
    {1107, [] { ZoomWindow(ContoursName(), 3); }},
    {1108, StampViewMenu},
    {1111, [] { ZoomToExtents(ContoursName(), 3); }},
    {1114, [] { ZoomMenu(ContoursName(), 3, 255); }},
    {2010, [] { RunToolSetStampClearing(Stamp.extents); }},
    {3123, TakeOverStampLayers},
    {7926, ChooseStampLayer},
    {9926, ExportStampPathLayers},
};

// The second table, looked up after the first.
const TStampCommand kSecondTable[] = {
    {944, [] { SelectTool(0, 0); }},
    {1201, [] { SharedDialogs.Show3DPathView(0); }},
    {1202, [] { SharedDialogs.Show3DPathView(1); }},
    {2004, [] { EditCorrectionSettings(0, 1); }},
    {2005, EditToolSlots},
    {2006, [] { SplitToolFilesIntoPasses(true); }},
    {2011, RunProfileCutting},
    {2012, AskDeletePathLayers},
    {2013, RunStampProfile},
    {2020, [] { SharedDialogs.ArrayDrawing(0, kPathLayerFamily); }},
    {2021, [] { SharedDialogs.ArrayDrawing(1, kPathLayerFamily); }},
    {2022, [] { SharedDialogs.ArrayDrawingMenu(kPathLayerFamily); }},
    {2023, [] { StartSpecialCut(Stamp.extents); }},
    {3095, ExportToolTable},
    {3096, ImportToolTable},
};

} // namespace

// Merges a whole family of layer files into one drawing layer picked by the user. Kind 1 takes the
// W layers, other kinds the P layers. Until the layer and the way of merging are settled nothing
// is changed, so a cancel needs no undoing.
void TakeOverPathLayers(int16_t kind) {
    if (!AnyLayerFileInUse(kind)) {
        ShowErrorByNumber(42);
        return;
    }
    int16_t layer = LayerFiles.ActiveLayer;
    if (!SharedDialogs.ChooseLayer(layer)) return;
    bool append = true;
    // A layer that already holds records needs a decision: 1 appends, 2 replaces, and any other
    // answer, including the initial 0, ends the command. An empty layer is not asked about and is
    // merged in append mode.
    if (LayerRecordCountOf(layer) > 0) {
        const std::string text = GetText(2081, -39).str() + "\r\n" + GetText(2082, -39).str();
        int16_t choice = 0;
        ShowChoiceDialog(GetText(2080, -39), text, GetText(2083, -39), "OK", GetText(2084, -39),
                         "LOESCHEN", GetText(609, -39), "Abbruch", 0, 0, choice);
        if (choice != 1 && choice != 2) return;
        append = choice == 1;
    }
    // The snapshot has to be taken before the merge, while the layer still has its old content.
    SaveLayerUndoSnapshot(layer);
    uint16_t flags = static_cast<uint16_t>(kind == 1 ? FamilyWLayer : FamilyPLayer);
    if (append) flags |= FamilyAppend;
    if (kind == 1) {
        TCorrectionSettings c{};
        ReadParamGroup(7, c);
        // The order setting applies to the W layers alone, which is why the parameter group is
        // read just for kind 1.
        if (c.AZ == 0) flags |= FamilyTenLast;
    }
    PutPendingError(MergeLayerFamily(LayerFileName(layer).view(), flags));
    // The merge has changed the layer file, so its stored record count must be renewed.
    RefreshLayerCount(layer);
}

// The first match wins, so a number entered in both tables would run from the first one only.
// False means that neither table knows the command and nothing was run.
bool RunStampCommand(uint16_t command) {
    for (const TStampCommand& c : kFirstTable)
        if (c.command == command) {
            c.run();
            return true;
        }
    for (const TStampCommand& c : kSecondTable)
        if (c.command == command) {
            c.run();
            return true;
        }
    return false;
}

// Lists the numbers in the order of the lookup, the first table before the second.
std::vector<uint16_t> StampCommands() {
    std::vector<uint16_t> out;
    for (const TStampCommand& c : kFirstTable) out.push_back(c.command);
    for (const TStampCommand& c : kSecondTable) out.push_back(c.command);
    return out;
}

// Renders the active layer into the contours file, checks its content, and sets the view to an
// area that covers both the contours and the work area. Refused content leaves Cancelled pending
// for the caller, but extents and drawing are still completed.
void BuildStampContours(TExtentsPairH2R& extents) {
    DrawViewBackground();
    const Str255 file = Contours();
    LayerTextHooks.RenderLayerTextLines(file.view(), LayerFiles.ActiveLayer);
    // A layer without data is a permitted start for a stamp, so this code is dropped while other
    // errors stay pending.
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
    FreeFontBuffers();
    if (HoldsRefusedContent(file.view())) {
        ShowInfo(GetText(58, -40) + "\r\n" + GetText(1082, -40));
        PendingErrorCode = Code(ErrorCode::Cancelled);
    }
    TExtentsPairH2R box{};
    GetFileExtents2D(file.view(), true, box);
    const TAreaRect work = View.WorkArea;
    const bool empty = VectorFileRecordCount(file.view()) == 0;
    // Without contours the work area alone becomes the box.
    if (empty) {
        box.Min = TH2RRecord{0, work.lowerLeft.X, work.lowerLeft.Y};
        box.Max = TH2RRecord{0, work.upperRight.X, work.upperRight.Y};
    }
    // The box grows to the union of both areas: a work area from 0 to 100 and contours from 20 to
    // 130 give 0 to 130.
    box.Min.X = std::min(+box.Min.X, +work.lowerLeft.X);
    box.Min.Y = std::min(+box.Min.Y, +work.lowerLeft.Y);
    box.Max.X = std::max(+box.Max.X, +work.upperRight.X);
    box.Max.Y = std::max(+box.Max.Y, +work.upperRight.Y);
    extents = box;
    SetWorldWindow(TAreaRect{{0, box.Min.X, box.Min.Y}, {0, box.Max.X, box.Max.Y}});
    DrawDrawingArea();
    DrawPlateFrame(false);
    DrawVectorFile(file, 13, GetCursorColor(), 72);
}

// A move opens a contour and the next move or the end of the file closes its account. It is closed
// when its last line ends on the starting point. A move followed by four lines back to the start
// counts as five records and one closed contour.
TStampContourCount CountStampContours(std::string_view file) {
    TStampContourCount n;
    TBlockReader<CheckedIo, TVectorRecord> in(5000);
    if (!in.Open(file)) return n;
    TVectorRecord r{}, start{}, last{};
    bool inContour = false, hasLine = false;
    // A move without a line behind it is no contour and counts as neither closed nor open.
    auto judge = [&] {
        if (!inContour || !hasLine) return;
        if (SamePointXY(last, start))
            ++n.closed;
        else
            ++n.open;
    };
    while (in.Next(r)) {
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) ++n.records;
        if (r.Op == OpMove) {
            // The contour before must be judged while start still holds its own first point.
            judge();
            start = r, inContour = true, hasLine = false;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            last = r, hasLine = true;
        }
    }
    // No move follows the last contour, so it is judged here.
    judge();
    return n;
}

// Counts in the file of the current layer, not in the rendered contours file. Open contours get an
// exclamation mark behind their number and an attention signal.
void ShowStampContourInfo() {
    const TStampContourCount n = CountStampContours(CurrentLayerFileName().view());
    TLabelValue pairs[7];
    pairs[0] = {GetText(2755, -30), FormatFloat(0, 0, LayerFiles.ActiveLayer)};
    pairs[1] = {GetText(1931, -30), FormatFloat(0, 0, static_cast<float>(n.records))};
    pairs[2] = {GetText(1812, -30), FormatFloat(0, 0, static_cast<float>(n.closed))};
    pairs[3] = {GetText(5705, -30),
                FormatFloat(0, 0, static_cast<float>(n.open)) + (n.open > 0 ? "!" : "")};
    ShowLabelValuePanel(pairs);
    if (n.open > 0) SignalAttention();
}

// Merges the tool-path layers into the selection file and passes that on by the output route: up
// to 1 opens the export menu, 2 dispatches command 3113, and other routes send nothing. The
// selection file is overwritten as the carrier.
void ExportStampPathLayers() {
    if (!AnyLayerFileInUse(1)) {
        ShowErrorByNumber(42);
        Program.CurrentCommand = 0;
        return;
    }
    const TCorrectionSettings s = ReadStampSettings();
    // The flags are 1 | 16 = 17 when AZ is 0, otherwise just 1.
    PutPendingError(MergeLayerFamily(SelectionFileName().view(),
                                     static_cast<uint16_t>(1 | (s.AZ == 0 ? 16 : 0))));
    const uint8_t route = GetOutputRoute();
    if (route <= 1) {
        SharedDialogs.ShowExportMenu(SelectionFileName().view());
        RestoreStampScreen();
    } else if (route == 2) {
        Program.CurrentCommand = 3113;
        FrameServices.DispatchFileCommand(3113, SelectionFileName().view(), false);
        RestoreStampScreen();
    }
    Program.CurrentCommand = 0;
}

void AskDeletePathLayers() {
    if (!AnyLayerFileInUse(1)) {
        ShowErrorByNumber(42);
        return;
    }
    bool yes = false;
    // Deletes only if the question was answered and the answer was yes.
    if (AskYesNoByNumber(9, yes) && yes) DeleteWLayerFiles();
}

// Opens the menu again after each view until it is left. Tool paths are required, and that test
// comes before the workspace is changed, so the early return has nothing to restore.
void StampViewMenu() {
    if (!AnyLayerFileInUse(1)) {
        ShowErrorByNumber(42);
        return;
    }
    const TWorkspace before = Program.Workspace;
    // The workspace is set to 99 for as long as the menu runs and put back after the loop; an
    // added return inside the loop would have to restore it as well.
    Program.Workspace = static_cast<TWorkspace>(99);
    for (;;) {
        const int entry = ChooseIconMenuEntry(GetText(1665, -39), MenuX(), MenuY(),
                                              {{GetText(1666, -39), "Auswahl"},
                                               {GetText(1667, -39), "FrSpur"},
                                               {GetText(1668, -39), "MarkAussp"},
                                               {GetText(1669, -39), "MarkLevel"},
                                               {GetText(1670, -39), "ZeigePos3DZ"},
                                               {GetText(1671, -39), "ProjNormZoom"},
                                               {GetText(1672, -39), "ProjNZoom"}});
        if (entry <= 0) break;
        switch (entry) {
        case 1:
            EditToolSlots();
            break;
        case 2:
            RedrawViewRepeating(Contours(), 36);
            break;
        case 3:
            ShowSlotDepthView(false);
            break;
        case 4:
            ShowSlotDepthView(true);
            break;
        case 5:
            ShowPathPoints(false);
            break;
        case 6:
            SharedDialogs.Show3DPathView(0);
            break;
        case 7:
            SharedDialogs.Show3DPathView(1);
            break;
        }
    }
    Program.Workspace = before;
}

// Saves the workspace, the menu mode and the redraw mode, runs the command loop and puts them
// back. The contours must be built before the loop starts, since the view commands draw that file
// and the cutting commands need its extents.
void RunStampMode(int16_t menuGroup) {
    const TWorkspace workspace = Program.Workspace;
    const int16_t menuBefore = Program.MenuMode;
    Program.Workspace = WorkspaceStamp;
    // State left from an earlier stay in the mode is discarded before the new menu group is
    // stored.
    Stamp = TStampModeState{};
    Stamp.menuGroup = menuGroup;
    // A pending selection belongs to the layer that becomes the stamp.
    MergeSelectionInto(CurrentLayerFileName());
    BuildGraphicsToolbar();
    const uint8_t redrawMode = ScreenFrame.RedrawMode;
    ScreenFrame.RedrawMode = 3;
    RestoreStampScreen();
    BuildStampContours(Stamp.extents);
    ShowStampContourInfo();

    // Without the frame's input loop there is nothing to choose from.
    while (FrameServices.ShowMainMenuLoop) {
        FrameServices.ShowMainMenuLoop();
        // The number is kept in a local variable because a command may change
        // Program.CurrentCommand, as the export does.
        const uint16_t command = Program.CurrentCommand;
        // Numbers from 9900 upwards leave the mode, except 9926, which is the export in the first
        // table.
        if (command >= 9900 && command != 9926) break;
        RunStampCommand(command);
        ShowPendingError();
        // Cleared after showing, so that the error of one command cannot stop the next.
        PendingErrorCode = Code(ErrorCode::None);
        // Waits out the click and drops waiting keys, so that input meant for this command does
        // not reach the menu.
        WaitMouseRelease();
        ClearKeyBuffer();
        PathLayersInUse = AnyLayerFileInUse(1) ? 1 : 0;
        ScreenFrame.ScreenState = 0;
    }

    // The contours file lives only as long as the mode. The selection file is emptied too, because
    // an export may have left merged tool paths in it.
    DeleteFileIfExists(Contours().view());
    CreateEmptyFile(SelectionFileName().view());
    ScreenFrame.RedrawMode = redrawMode;
    PathLayersInUse = AnyLayerFileNotEmpty(1) ? 1 : 0;
    Program.Workspace = workspace;
    // Back in the drawing: its side panel and icons instead of the stamp's; the command that
    // ended the mode stays.
    const uint16_t next = Program.CurrentCommand;
    FrameServices.RestoreMainScreen(menuBefore);
    Program.CurrentCommand = next;
}

} // namespace vumo
