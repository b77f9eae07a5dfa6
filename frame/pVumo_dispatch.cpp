// The main loop, the central command dispatcher, the quit command and the presence list.
#include "cam/CamServices.h"
#include "cam/milling/LayeredMilling.h"
#include "construct/ConstructServices.h"
#include "construct/Rhinestones.h"
#include "drawing/DrawingFileCommands.h"
#include "exchange/ExchangeMenus.h"
#include "exchange/ExchangeServices.h"
#include "exchange/OutputPipeline.h"
#include "exchange/project/ProjectArchive.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "frame/EditDispatcher.h"
#include "frame/HMenue.h"
#include "frame/NewDrawing.h"
#include "frame/PatternGallery.h"
#include "frame/PerformanceIndex.h"
#include "frame/ReliefProjectionMenu.h"
#include "frame/ScreenColours.h"
#include "frame/ScreenFrame.h"
#include "frame/StartOptions.h"
#include "frame/StartScreen.h"
#include "frame/pVumo.h"
#include "ncout/HandOver.h"
#include "ncout/NcServices.h"
#include "pictures/PictureCommands.h"
#include "pictures/PictureMode.h"
#include "platform/CommandTable.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/WindowTitle.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/generators/ReliefViewServices.h"
#include "relief/workspace/HolePattern.h"
#include "relief/workspace/PhotoWorkspace.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "relief/workspace/SurfaceViewCommands.h"
#include "relief/workspace/VolumeView.h"
#include "relief/workspace/uoZelmRel.h"
#include "state/ErrorCodes.h"
#include "state/FrameAreas.h"
#include "state/NcSettings.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/PlainText.h"
#include "text/TextServices.h"
#include "toolpath/DrawingToPath.h"
#include "toolpath/ToolpathServices.h"
#include "toolpath/features/SelectionFeatures.h"
#include "vectordata/CamSortHelp.h"
#include "vectordata/ContourAreas.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>

namespace vumo {

// Both tests must hold for the marked branch: the mark flag is set and the selection file in the
// work folder holds at least one record. A set flag with an empty selection file therefore leads
// to the layer branch, which acts on the whole file of the active layer. The neighbouring rows 50
// to 68 and 70 to 80 go straight to EditCamDispatcher; 69 has its own row because of this choice.
void DeleteOrEditSelection(uint16_t command) {
    if (Drawing.MarkActive && VectorFileRecordCount((Program.WorkFolder + kVekAR1).view()) > 0)
        EditCamDispatcher(command);
    else
        DeleteFileContentsCommand(CurrentLayerFileName());
}

namespace {

// Carries the cursor a command has left in CursorKindBase over to the main loop, which copies
// LoopCursorKind into CursorKind and CursorKindSaved at the start of its next pass. Call it after
// the drawing or zooming step, since a later change of CursorKindBase would not reach the loop.
void RememberCursor() {
    Program.LoopCursorKind = Cursor.CursorKindBase;
}

// After the view commands the mark button is pressed (command 41 follows).
void PressMark() {
    PressMarkButton();
}

// Wraps a zoom routine in the steps the view commands share. The graphic area's flag is set before
// the zoom runs, and the cursor is remembered only afterwards, so that a cursor kind set by the
// zoom is the one kept. The kind is passed through unchanged; rows 1106 and 1107 both give 2.
void ViewCommand(void (*zoom)(int16_t), int16_t kind) {
    ScreenLayout.GraphicArea.flag = 1;
    zoom(kind);
    RememberCursor();
    PressMark();
}

// The steps every workspace command shares before its loop runs.
void LeaveWorkspace(uint8_t redraw) {
    // The surface view is left first and the cursor read second, so a cursor kind changed while
    // leaving is still picked up. The redraw value goes straight to LeaveSurfaceView: the photo,
    // projection and stamp commands pass 1, the picture mode of command 9917 passes 0.
    LeaveSurfaceView(redraw);
    RememberCursor();
}

// Runs the relief workspace for commands 9944, 9945 and 9948 and then builds the drawing screen
// again. The steps before RunReliefWorkspace put the selection aside, free buffers and markers and
// save the menu mode; those after it depend on that saved mode and on the command the workspace
// leaves behind.
void ReliefWorkspaceCommand(uint16_t command) {
    SetZAboveZeroWarning(0);
    StashSelection();
    BuildTopMenuLine(44);
    FreeFontBuffers();
    FreeViewMarkers();
    // Must be saved before the workspace runs, because RestoreMainScreen below takes its menu mode
    // from here.
    Menus.SavedMenuMode = Program.MenuMode;
    // Cleared on each entry, so an inversion left from an earlier session does not carry over into
    // this one.
    Params.ReliefInvert = 0;
    // The workspace gets the command number less 9900: 9944 gives 44, 9945 gives 45 and 9948 gives
    // 48. A new row for this routine must keep to numbers for which that difference is a mode the
    // workspace knows.
    RunReliefWorkspace(static_cast<int16_t>(command - 9900));
    SelectActiveLayerContents();
    SetGraphicMode(7);
    BuildTopMenuLine(0);
    // The side menu and the icon bar of the mode before, or of the main tab that ended the
    // workspace; a quit chosen in the workspace still ends the program.
    const uint16_t next = Program.CurrentCommand;
    RestoreMainScreen(Menus.SavedMenuMode);
    // Puts back the number read before the screen was rebuilt, whatever RestoreMainScreen did to
    // it. The main loop tests this field right after the dispatcher returns: 9999 ends the loop, a
    // smaller number lets it go on.
    Program.CurrentCommand = next;
    LeaveSurfaceView(1);
    RedrawViewKind(2);
    RememberCursor();
}

// Serves two commands that differ only in the store file: 1754 passes true and starts with an
// empty one, 9923 passes false and keeps what the file already holds.
void PhotoWorkspaceCommand(bool emptyStore) {
    EnterSurfaceView();
    FreeFontBuffers();
    FreeViewMarkers();
    // Has to happen before RunPhotoWorkspace, so that the workspace meets the emptied file and not
    // the contents of an earlier run.
    if (emptyStore) CreateEmptyFile((Program.WorkFolder + kVekArZw).view());
    RunPhotoWorkspace();
    LeaveWorkspace(1);
}

// Does nothing for a layer whose relief flag is not set. Otherwise the points of the layer file
// are drawn first and those of the selection file after them, the latter only while a mark is
// active.
void MarkPointsOfActiveLayer() {
    if (!LayerReliefFlag(LayerFiles.ActiveLayer)) return;
    DrawPointsInView(CurrentLayerFileName(), 1);
    if (Drawing.MarkActive) DrawPointsInView(Program.WorkFolder + kVekAR1, 1);
}

// The font editor runs between StashSelection and SelectActiveLayerContents, as the relief
// workspace and the wizard do. The selection file is drawn last, once the selection calls are
// done, so the picture shows the file as they left it.
void RunFontEditorCommand() {
    StashSelection();
    RunFontEditor();
    SelectActiveLayerContents();
    DrawVectorFile(Program.WorkFolder + kVekAR1, 13, 12, 0);
}

void ReliefWizardCommand() {
    StashSelection();
    BuildTopMenuLine(kWizardTopMenuGroup);
    FreeFontBuffers();
    FreeViewMarkers();
    Menus.SavedMenuMode = Program.MenuMode;
    SetWizardLayout();
    // The top line takes input beside the icon menu, so that the wizard's menu opens from it.
    SetGraphicMode(5);
    RestoreMainScreen(15);
    // Cleared after RestoreMainScreen, so that the wizard starts with 0 here whatever the rebuild
    // of the screen left in the flag.
    FrameAreas.ToolbarArea.flag = 0;
    RunReliefWizard();
    SelectActiveLayerContents();
    SetGraphicMode(7);
    BuildTopMenuLine(0);
    LeaveSurfaceView(1);
    RedrawViewKind(2);
    RememberCursor();
    // Reports an error of the wizard at once, over the redrawn view, instead of leaving it to the
    // check at the top of the main loop's next pass.
    ShowPendingError();
}

// The path view settings and the Z warning are reset before the surface view is entered, so the
// projection menu does not start with values from an earlier view.
void ProjectionCommand() {
    ResetPathViewSettings();
    SetZAboveZeroWarning(0);
    EnterSurfaceView();
    RunProjectionMenu();
    LeaveWorkspace(1);
}

// The main dispatcher's table, by the subsystem that owns the commands.
// clang-format off
const TCommandRow<TMainCommandRun> kMainCommands[] = {
    // The program frame and the view.
    {1,
     [](uint16_t) {
         // The redraw comes first and the sort numbers second, so that the numbers go onto the
         // fresh view and are not painted over by it.
         RedrawWorkspace();
         ShowCamSortNumbers();
     }},
    {38, [](uint16_t) { AskSaveChanges(0, 1); }},
    {39, [](uint16_t) { AskSaveChanges(1, 1); }},
    {40, [](uint16_t) { MarkPointsOfActiveLayer(); }},
    {1090, [](uint16_t) { ShowPerformanceIndex(); }},
    {1092, [](uint16_t) { EditScreenColours(); PressMark(); }, "file"},
    {1094, [](uint16_t) { if (EditDisplaySettings()) RedrawViewKind(2); PressMark(); }},
    {1102, [](uint16_t) { RedrawViewKind(2); RememberCursor(); PressMark(); }, "file"},
    {1105, [](uint16_t) {
        // These are the steps of ViewCommand written out. That helper accepts only a routine with
        // a single int16_t argument, while RedrawViewRect also needs the work area; row 1114 does
        // the same for ZoomMenu with its three arguments. A change to the shared steps has to be
        // made in all three places.
        ScreenLayout.GraphicArea.flag = 1;
        RedrawViewRect(View.WorkArea, 2);
        RememberCursor();
        PressMark();
    }, "file"},
    {1106, [](uint16_t) { ViewCommand(ZoomOutCommand, 2); }, "file"},
    {1107, [](uint16_t) { ViewCommand(ZoomWindowCommand, 2); }, "file"},
    {1109, [](uint16_t) { if (OpenLayerList(12)) RedrawWorkspace(); }},
    {1111, [](uint16_t) { ZoomExtentsCommand(GetMouseButtons() == 1 ? 13 : 2); PressMark(); }, "file"},
    {1114, [](uint16_t) {
        ScreenLayout.GraphicArea.flag = 1;
        ZoomMenu("", 2, 13);
        RememberCursor();
        PressMark();
    }, "file"},
    {6006, [](uint16_t) { RunPatternGallery(); }},
    {7901, [](uint16_t) { RunStartOptions(); }},
    {7903, 7906, [](uint16_t c) { ShowHelpByNumber(static_cast<int16_t>(c)); }},
    {7925, [](uint16_t) { OpenLayerList(2); }},
    {7926, [](uint16_t) { ChooseActiveLayer(1); RefreshLayerMarkers(); FillActiveLayerContours(); PressMark(); ClearZoomBoxMode(); }, "file"},
    {7927, [](uint16_t) { PickLayerFromSidePanel(); RefreshLayerMarkers(); FillActiveLayerContours(); PressMark(); ClearZoomBoxMode(); }},
    {7937, [](uint16_t) { DeleteLayersCommand(); }},
    {7938, [](uint16_t) { ClearAllTextLinesCommand(); }},
    {7940, [](uint16_t) { ShowHelpPage(); }},
    {9999, [](uint16_t) { ConfirmQuit(); }},

    // Vector data and drawing files.
    {43, [](uint16_t) { SelectWholeActiveLayer(); }},
    {44, [](uint16_t) { DeselectInteractively(); }},
    {411, [](uint16_t) { if (RunSelectCommand(CurrentLayerFileName(), 1) == PickMissed) TellNothingPicked(); }},
    {414, [](uint16_t) { CutSelectionToClipboard(); }},
    {415, [](uint16_t) { CopySelectionToClipboard(); }},
    {416, [](uint16_t) { PasteClipboard(); }},
    {632, [](uint16_t) { if (UndoRedo(0)) RedrawFile("", 2); }},
    {636, [](uint16_t) { if (UndoRedo(1)) RedrawFile("", 2); }},
    {856, [](uint16_t) { EditMillingFeatures(); }},
    {1311, [](uint16_t) { EditFileNote(); }},
    {3011, [](uint16_t) { OpenDrawingCommand(); }},
    {3012, [](uint16_t) { RecentFilesMenu(); }},
    {3113, [](uint16_t) { SaveDrawingAs(0); }, "file: the hand-over"},
    {3114, [](uint16_t) { SaveDrawingAs(1); }},
    {8802, [](uint16_t) { ShowContourAreas(); }},

    // Drawing construction and editing: the second dispatcher, the construction dispatcher and
    // the editing commands.
    {50, 68, EditCamDispatcher},
    {69, DeleteOrEditSelection},
    {70, 80, EditCamDispatcher},
    {90, 399, [](uint16_t c) { ConstructionDispatcher(CurrentLayerFileName(), c); }},
    {700, 799, EditCamDispatcher},
    {20, [](uint16_t) { RedrawLayoutPanel(); }},
    {26, [](uint16_t) { LayoutFunctionsPanel(); }},
    {81, [](uint16_t) { CopyFromLayerCommand(); }},
    {84, [](uint16_t) { MergeContoursCommand(); }},
    {400, [](uint16_t) { ScaleSelectionCommand(); }},
    {401, [](uint16_t) { DistortSelectionCommand(); }},
    {600, [](uint16_t) { DimensionCommand(12); }},
    {601, [](uint16_t) { DimensionLineCommand(); }},
    {606, [](uint16_t) { DimensionCommand(13); }},
    {607, [](uint16_t) { SetStartPointCommand(); }},
    {610, [](uint16_t) { PickPathCommand(); }},
    {611, [](uint16_t) { ReplaceElementCommand(13); }},
    {612, [](uint16_t) { AlignPointCommand(); }},
    {613, [](uint16_t) { DeletePointCommand(); }},
    {614, [](uint16_t) { ReplaceElementCommand(1); }},
    {615, [](uint16_t) { ReplaceElementCommand(2); }},
    {616, [](uint16_t) { ReplaceElementCommand(3); }},
    {617, [](uint16_t) { InsertPointCommand(); }},
    {618, [](uint16_t) { MovePointCommand(); }},
    {619, [](uint16_t) { DeleteVectorCommand(); }},
    {620, [](uint16_t) { ReplaceElementCommand(8); }},
    {621, [](uint16_t) { SplitVectorCommand(); }},
    {622, [](uint16_t) { EditDrillingCommand(); }},
    {624, [](uint16_t) { NavigatorCommand(); }},
    {625, [](uint16_t) { StretchCommand(); }},
    {626, [](uint16_t) { ShortenSegmentCommand(); }},
    {627, [](uint16_t) { EditSegmentCommand(); }},
    {628, [](uint16_t) { LineTypeCommand(); }},
    {629, [](uint16_t) { ConnectPointsCommand(); }},
    {630, [](uint16_t) { FilletCommand(); }},
    {631, [](uint16_t) { SplitContourCommand(); }},
    {633, [](uint16_t) { ReplaceByShapeCommand(10); }},
    {634, [](uint16_t) { ReplaceByShapeCommand(11); }},
    {635, [](uint16_t) { ReplaceByShapeCommand(12); }},
    {637, [](uint16_t) { JoinSegmentsCommand(); }},
    {638, [](uint16_t) { AppendPointCommand(); }},
    {639, [](uint16_t) { SplitAtPointCommand(); }},
    {640, [](uint16_t) { DeleteNearestPathCommand(CurrentLayerFileName()); }},
    {641, [](uint16_t) { CornerInFrameCommand(); }},
    {643, [](uint16_t) { SelectionPropertiesCommand(); }},
    {645, [](uint16_t) { SortPathsMenu(); }},
    {660, [](uint16_t) { IntersectionPointCommand(); }},
    {698, [](uint16_t) { VectorContourMenu(); }},
    {699, [](uint16_t) { PolylineMenu(); }},
    {1110, [](uint16_t) { ViewQuarterCommand(); PressMark(); }},
    {1112, [](uint16_t) { PlaceWorkAreaCommand(1); }},
    {1113, [](uint16_t) { BackgroundPictureCommand(); PressMark(); RedrawViewKind(2); RememberCursor(); }},
    {1306, [](uint16_t) { DrawCutterTracks(); PressMark(); }},
    {1695, [](uint16_t) { GuideLineCommand(3); }},
    {1696, [](uint16_t) { GuideLineCommand(1); }},
    {1697, [](uint16_t) { GuideLineCommand(2); }},
    {1698, [](uint16_t) { GuideLineCommand(0); }},

    // Tool-path geometry and the CAM operations.
    {45, [](uint16_t) { if (MarkChoiceMenu()) EditTextAtMouse(LayerFiles.ActiveLayer); }},
    {83, [](uint16_t) { LayeredMilling(false); }},
    {410, [](uint16_t) { UnmarkAllCommand(); }},
    {412, [](uint16_t) { MarkInLayerCommand(); }},
    {413, [](uint16_t) { PathInfoCommand(); }},
    {648, [](uint16_t) { NestingMenu(); }},
    {649, [](uint16_t) { SplineEditCommand(); }},
    {663, [](uint16_t) { NestingCommand(); }},
    {801, [](uint16_t) { DrillingMenu(); }},
    {853, [](uint16_t) { ApproachMenu(); }},
    {854, [](uint16_t) { HoldingTabsCommand(0); }},
    {855, [](uint16_t) { ClearingMenu(); }},
    {857, [](uint16_t) { DrillingCommand(0); }},
    {858, [](uint16_t) { SearchPathsCommand(); }},
    {860, [](uint16_t) { HoldingTabsCommand(1); }},
    {861, [](uint16_t) { DrillingCommand(1); }},
    {862, [](uint16_t) { VortexMillingMenu(); }},
    {944, [](uint16_t) { SelectTool(LayerFiles.ActiveLayer, 0); }},
    {945, [](uint16_t) { EditLayerToolCommand(); PressMark(); }},
    {1003, [](uint16_t) { SimulationMenu(); }},
    {1202, [](uint16_t) { Show3DPathView(7); }},
    {3095, [](uint16_t) { ExportToolTable(); }},
    {3096, [](uint16_t) { ImportToolTable(); }},
    {3099, [](uint16_t) { EditToolBlocksOfFile(CurrentLayerFileName()); }},
    {3197, [](uint16_t) { ExportMaxFieldCommand(); }},
    {8800, [](uint16_t) { OptimizeVectorsCommand(); }},
    {8801, [](uint16_t) { PathCheckMenu(); }},
    {8803, [](uint16_t) { CheckPaths(); }},
    {8804, [](uint16_t) { CloseContoursCommand(); }},

    // Text, signs and scales; import, export and output.
    {36, [](uint16_t) { SignSeriesOutputCommand(); }},
    {37, [](uint16_t) { TextToMachineCommand(2); }},
    {41, [](uint16_t) { SelectOrEditText(0); }},
    {1318, [](uint16_t) { SignWorkflowMenu(); }},
    {1319, [](uint16_t) { RunSignMenuCommand(); }},
    {1381, 1382, [](uint16_t) { RunSignMenuCommand(); }},
    {1383, [](uint16_t) { NewSignFromSelection(); }},
    {1384, [](uint16_t) { RunSignMenuCommand(); }},
    {3098, [](uint16_t) { OpenSystemTextFile(0); }},
    {3184, 3185, [](uint16_t c) { RunControllerOutput(c, DrawingToPathFile); }},
    {3186, [](uint16_t) { SetOutputRoute(1); RunRepeatedOutput(DrawingToPathFile); }},
    {3188, 3189, [](uint16_t) { RunMachineOutput(); }},
    {3190, [](uint16_t) { HandOverMenu(); }},
    {3192, [](uint16_t) { CloseProject(); }},
    {3194, [](uint16_t) { OpenProject(); }},
    {3195, [](uint16_t) { SaveProject(); }},
    {3196, [](uint16_t) { RunAutoOutput(DrawingToPathFile); }},
    {3198, [](uint16_t) { SetOutputRoute(1); RunOutputPipeline(7, DrawingToPathFile); }},
    {3199, [](uint16_t) { SetOutputRoute(1); RunOutputPipeline(8, DrawingToPathFile); }},
    {3232, [](uint16_t) { RunOutputPipeline(136, DrawingToPathFile); }},
    {8917, [](uint16_t) { LayerContentsReport(1); }},
    {9912, [](uint16_t) { RunSignMenuCommand(); }},
    {9920, [](uint16_t) { RunSignMenuCommand(); }},
    {9925, [](uint16_t) { ShowImportMenu(true); }},

    // Pictures and reliefs.
    {642, [](uint16_t) { PathSmoothingCommand(); }},
    {803, [](uint16_t) { RunRhinestones(); }},
    {804, [](uint16_t) { RunHolePattern(); }},
    {1201, [](uint16_t) { ShowDrawing3DView(); }},
    {1203, [](uint16_t) { ShowLayerVolumeView(); }},
    {1791, [](uint16_t c) { RunPhotoDirectOutput(c); }},
    {1792, [](uint16_t) { RunStoneBlastCommand(); }},
    {1794, 1797, [](uint16_t c) { RunPhotoDirectOutput(c); }},
    {1840, [](uint16_t) { ShowDrawing3DView(); }},
    {1841, [](uint16_t) { ShowLayerVolumeView(); }},
    {8795, [](uint16_t) { ProjectionCommand(); }},

    // The workspaces.
    {1754, [](uint16_t) { PhotoWorkspaceCommand(true); }},
    {6005, [](uint16_t) { RunReliefWizardSteps(1, 6005); RedrawViewRect(View.WorkArea, 2); }},
    {9911, [](uint16_t) { RunFontEditorCommand(); }},
    {9915, [](uint16_t) { ReliefWizardCommand(); }},
    {9917, [](uint16_t) { EnterSurfaceView(); FreeFontBuffers(); FreeViewMarkers(); PictureModeWorkspace(17); LeaveWorkspace(0); }},
    {9923, [](uint16_t) { PhotoWorkspaceCommand(false); }},
    {9929, [](uint16_t) { EnterSurfaceView(); FreeViewMarkers(); RunStampMode(29); LeaveWorkspace(1); }},
    {9944, 9945, ReliefWorkspaceCommand},
    {9948, ReliefWorkspaceCommand},
};
// clang-format on

} // namespace

// The table itself is local to this source file, and this view of it is the way in for the
// header's users. The table has static storage, so the span stays valid while the program runs.
// Dispatching and DispatchedCommands both read it, which keeps the list of commands in step with
// what is really run.
std::span<const TCommandRow<TMainCommandRun>> MainCommandRows() {
    return kMainCommands;
}

// A number without a row, such as the 0 that ConfirmQuit leaves after a "no", does nothing here.
void DispatchMainCommand() {
    // The number is copied first, so the routine receives the command that was chosen even if it
    // changes Program.CurrentCommand while running. For example, 3185 is found in the row 3184 to
    // 3185 and passed on as 3185, which lets RunControllerOutput tell the two apart.
    const uint16_t c = Program.CurrentCommand;
    if (const auto* row = FindCommandRow(MainCommandRows(), c)) row->run(c);
}

// Built from the table on the first call and kept; later calls return the same vector, so the
// reference stays valid.
const std::vector<uint16_t>& DispatchedCommands() {
    static const std::vector<uint16_t> commands = [] {
        std::vector<uint16_t> v;
        for (const TCommandListing& l : ListCommands(MainCommandRows())) v.push_back(l.command);
        // The table is grouped by subsystem and not by number, for instance 20 stands after the
        // range 700 to 799, so the sorted order has to be made here.
        std::sort(v.begin(), v.end());
        return v;
    }();
    return commands;
}

// Reached through the row for 9999, so the quit number is already in Program.CurrentCommand on
// entry. "Yes" leaves 9999 there and the main loop ends; "no" replaces it by 0 and the loop goes
// on. A workspace that returns with 9999 ends the loop without this question, because the
// dispatcher has then run the row of the workspace.
void ConfirmQuit() {
    // The mouse button must be up and the key buffer empty before the question appears; otherwise
    // the click or key that chose "quit" could answer it as well.
    WaitMouseRelease();
    ClearKeyBuffer();
    HideMouseCursor();
    // Starts as "no", so the program goes on unless the question explicitly sets it to true.
    bool yes = false;
    AskYesNoByNumber(10, yes);
    Program.CurrentCommand = yes ? 9999 : 0;
}

void RunMachineOutput() {
    // The setting is read on every call, so a changed hand-over mode applies to the next output.
    // Mode 0 uses the automatic output; other values select route 2 and then run the pipeline with
    // 7, the same number row 3198 uses with route 1.
    if (ReadGroup<TNcOutputSettings>().HandOverMode == 0) {
        RunAutoOutput(DrawingToPathFile);
    } else {
        // The route must be set before the pipeline starts, since it is not among the arguments of
        // RunOutputPipeline.
        SetOutputRoute(2);
        RunOutputPipeline(7, DrawingToPathFile);
    }
}

// Reads the whole settings group, changes two fields and writes it back, so the other screen
// settings keep their values. ReliefWizardCommand calls it before RestoreMainScreen, so that the
// rebuilt screen can follow the new layout.
void SetWizardLayout() {
    auto g3 = ReadGroup<TScreenSettings>();
    g3.SidePanelLayout = 2;
    g3.LayerLegend = 0;
    WriteGroup(g3);
}

// Only warns: the main loop goes on with the command whatever the result.
void CheckDiskForActiveLayer() {
    // The active layer may need 13 bytes per record more room; warn before that is not there.
    const int64_t needed = static_cast<int64_t>(LayerRecordCountOf(LayerFiles.ActiveLayer)) * 13;
    const int64_t free = GetDiskFree(0);
    // A negative value is no usable size, so it brings no warning. An empty layer needs 0 bytes
    // and is warned about only when the drive has nothing left.
    if (free >= 0 && free <= needed) ShowErrorByNumber(59);
}

// Sets up the drawing screen once and then repeats one cycle: show a pending error, prepare layer
// data and cursor, run the menu, dispatch the command. It returns when Program.CurrentCommand is
// 9999 or more after a dispatch; commands steer the loop through that field, not through a return
// value.
void RunMainLoop() {
    RebuildScreenFrame();
    UpdateWindowTitle(kProgramVersion);
    Program.Workspace = WorkspaceDrawing;
    RefreshGraphicsToolbar();
    KeyPressed();
    LoadCurrentTextLine(1);
    RefreshAllLayerCounts();
    HideMouseCursor();
    Cursor.CursorKindBase = 0;
    ScreenFrame.RedrawMode = 255;
    RedrawViewRect(View.WorkArea, 2);
    // Read after the redraw and not taken as the 0 set above, so a cursor kind that the redraw
    // chose is the one the first pass uses.
    Program.LoopCursorKind = Cursor.CursorKindBase;
    ScreenFrame.ScreenState = 0;
    // Drops an error code left over from start-up and the first redraw. Errors raised by the steps
    // that follow are still shown by the first ShowPendingError in the loop.
    PendingErrorCode = Code(ErrorCode::None);
    RestoreMainScreen(2);
    ShowStartScreens();
    CreateEmptyFile((Program.WorkFolder + kVekArZwC).view());
    ProgramPresenceList();
    do {
        ShowPendingError();
        // The loop condition lets only numbers below 9999 into a further pass, so this test
        // matters for a 9999 that was set before the loop began or while the pending error was
        // shown. The layer measuring and the disk check are then skipped.
        if (Program.CurrentCommand != 9999) {
            MeasureActiveLayer();
            CheckDiskForActiveLayer();
            HideMouseCursor();
            Cursor.CursorKind = Program.LoopCursorKind;
            Cursor.CursorKindSaved = Program.LoopCursorKind;
            CheckViewDrag();
            // Before the menu the command bar is restored only if the bit with value 2 is clear in
            // its state. After the menu it is restored in any case, so a command starts with the
            // bar in place.
            if (!(CommandBar.CommandBarState & 2)) RestoreCommandBar();
        }
        ShowMainMenuLoop();
        RestoreCommandBar();
        // The loop condition reads Program.CurrentCommand again after this call, so what counts is
        // the number the routine left there, not the one that was dispatched.
        DispatchMainCommand();
    } while (Program.CurrentCommand < 9999);
}

// ---- Presence list -----------------------------------------------------------------------

std::vector<TPresenceEntry> CheckProgramPresence() {
    // The installation's files by the names it ships: the button library and the archiver of
    // the original installation are the picture archive "Resourc1.DAT" and the program's own
    // archive code here.
    static const std::pair<const char*, const char*> kFiles[] = {
        {"TLVBiPrg.DAT", "Info"},           {"*.HZE", "Font(s)"},
        {"H4Help.TXT", "Hilfetexte"},       {"Vumo.TX0", "Meldungen"},
        {"Vumo.TXT", "Men\x81texte"},       {"Resourc1.DAT", "ICONs"},
        {"ZUORD.ASC", "Type1 Font-Import"}, {"TLVBild.DAT", "Bilddaten"},
    };
    // The result has one entry for each row of the table, found or not, in the table's order; the
    // caller counts the missing ones itself.
    std::vector<TPresenceEntry> out;
    for (const auto& [file, label] : kFiles) {
        bool present;
        // Only the first character decides, so a pattern must begin with the star to be searched
        // for. A name with a wildcard further on would be handed to FileSizeBytes as a plain name.
        if (file[0] == '*') {
            TSearchRec r;
            present = false;
            // Stops at the first match larger than 10 bytes, so one usable font is enough. Smaller
            // matches are passed over, and if no file matches at all, present stays false.
            for (int32_t e = FindFirstChecked(file, faArchive, r); e == 0 && !present;
                 e = FindNextChecked(r))
                present = r.Size > 10;
            // Runs after the scan however it ended, by a hit or by running out of matches, so that
            // the search is closed each time.
            FindCloseChecked(r);
        } else {
            // A file must have at least 11 bytes to count as present; an empty or nearly empty one
            // is listed as missing, just like one that is not there.
            present = FileSizeBytes(file) > 10;
        }
        out.push_back({file, label, present});
    }
    return out;
}

// Prepares a line for each checked file, including those found, but stays silent when nothing is
// missing. Otherwise it shows a message, writes the full list to a text file in the work folder
// and opens that file in the viewer.
void ProgramPresenceList() {
    std::vector<std::string> lines;
    int missing = 0;
    for (const auto& e : CheckProgramPresence()) {
        std::string l = ("\"" + e.file + "\"");
        // Pads with blanks or cuts to exactly 20 characters so that the labels line up.
        // "TLVBiPrg.DAT" with its quotes has 14 characters and gets 6 blanks. The second resize to
        // 40 leaves 19 characters for the label after its leading blank; the longest one now,
        // "Type1 Font-Import", has 17.
        l.resize(20, ' ');
        l += " " + e.label;
        l.resize(40, ' ');
        l += " : ";
        l += e.present ? " 1 = vorhanden" : " 0 = fehlt";
        lines.push_back(l);
        if (!e.present) ++missing;
    }
    if (missing == 0) return;
    SignalAttention();
    // The literal has to be split right after \x81. A hex escape takes in all hex digits that
    // follow, so the "fe" of "fergebnisse" would become part of it. "Men\x81texte" in the table
    // above needs no split, because t is not a hex digit.
    const std::string head =
        "Zur korrekten \"Minimal-Installation\"\r\nfehlen Dateien. Die Pr\x81"
        "fergebnisse\r\nentnehmen Sie bitte der folgenden Liste.\r\nIm Zweifelsfall "
        "senden Sie diese Liste an\r\nsupport@vumo.example";
    AskMessageBoxLong(GetProductName(), head.c_str(), MbOk);
    TTextFile t;
    const Str255 name = Program.WorkFolder + "FehlerDatei.TXT";
    AssignFileChecked(t, name.view());
    RewriteTextChecked(t);
    for (const auto& l : lines) WriteLn(t, l);
    // The file is closed before the viewer opens it, so that all lines have been written out by
    // then.
    CloseFileChecked(t);
    ViewTextFileIfPresent(name);
}

} // namespace vumo
