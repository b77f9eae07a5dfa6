/*
 * Runs the command loop of the relief workspace around one table that maps command numbers to
 * small handlers. Entry sets up mode, screen and display state. Each pass then takes the command
 * word from the main input loop, finds its row, runs it, and shows and clears the pending error.
 * Handlers communicate with the loop through shared state, chiefly Program.CurrentCommand, where
 * 9998 or more ends it, and PendingErrorCode. Leaving hands the screen and toolbar state back to
 * the drawing workspace. The status panel gets its figures from the working relief's header and
 * from a scan of the parking vector file.
 */
#include "relief/workspace/ReliefWorkspace.h"
#include "relief/workspace/SurfaceViewCommands.h"

#include "kernel/EngineFiles.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefContourMenus.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefEditTools.h"
#include "relief/core/ReliefFileCommands.h"
#include "relief/core/ReliefInfoPanel.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefLimitMenus.h"
#include "relief/core/ReliefPlacement.h"
#include "relief/core/ReliefSaveMenu.h"
#include "relief/core/ReliefScaleMenu.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/ViewPicture.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/InsertObjectLayer.h"
#include "relief/generators/InsertRelief.h"
#include "relief/generators/LineEngrave.h"
#include "relief/generators/ReliefObjectBrowser.h"
#include "relief/generators/ReliefObjectCommands.h"
#include "relief/generators/ReliefObjectList.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Slope.h"
#include "relief/workspace/LineReliefImport.h"
#include "relief/workspace/ReliefContourLevelCommand.h"
#include "relief/workspace/ReliefDisplayModes.h"
#include "relief/workspace/ReliefExportMenus.h"
#include "relief/workspace/ReliefFilterMenus.h"
#include "relief/workspace/ReliefImportMenus.h"
#include "relief/workspace/ReliefLevelCommands.h"
#include "relief/workspace/ReliefMeasureCommands.h"
#include "relief/workspace/ReliefMeshImport.h"
#include "relief/workspace/ReliefMillingJob.h"
#include "relief/workspace/ReliefOutlineCommands.h"
#include "relief/workspace/ReliefPictureCommands.h"
#include "relief/workspace/ReliefRenderView.h"
#include "relief/workspace/ReliefScaleTiltMenu.h"
#include "relief/workspace/ReliefSingleLayerCommands.h"
#include "relief/workspace/ReliefSizeBox.h"
#include "relief/workspace/ReliefSliceMilling.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "relief/workspace/ToolPreviewCommand.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <string>

namespace vumo {

// The single definition of the hook table declared extern in ReliefWorkspaceHooks.h. Each member
// starts with a default lambda, so the table's rows can call through it without a null check.
TReliefWorkspaceHooks ReliefWorkspaceFrame;
VUMO_STATE(ReliefWorkspaceFrame, Program);

namespace {

// The cursor of the relief workspace.
constexpr uint8_t kReliefCursor = 132;
// The view kinds of the redraw: the relief with the drawing, and without it.
constexpr int16_t kReliefView = 7;
constexpr int16_t kReliefViewOnly = 8;
// The byte of parameter group 5 that is 1 while the path files hold relief milling paths.
constexpr size_t kReliefPathsByte = 2723;
// ClearingOptionEquals reads this byte through a raw pointer into the settings struct, so index
// 2723 needs a struct of at least 2724 bytes. A shortened struct stops the build here instead of
// reading past its end.
static_assert(kReliefPathsByte < sizeof(TPathViewSettings));
// The status panel's description line is at most this wide.
constexpr int16_t kDescriptionWidth = 272;

// What the loop remembers between two passes. EnterReliefWorkspace resets it, so nothing carries
// over from an earlier visit; mode keeps the menu mode the workspace was opened with, which
// command 9900 compares with the current one.
struct TReliefWorkspaceState {
    int16_t mode = 0;
    // The status panel of mode 44 is up until the first command.
    bool statusPanelUp = false;
};
TReliefWorkspaceState Loop;
VUMO_STATE(Loop, Command);

void RedrawRelief() {
    RedrawFile(Str255(), kReliefView);
}

// Copies the relief flag of the layer in Params.ReliefVectorLayer into the display state as 0 or
// 1. It is a copy, so it has to be taken again whenever the layer's flag may have changed: at
// entry, and after the screen colours were edited (1092).
void ShowReliefVectorLayerToggle() {
    ReliefDisplay.ReliefVecShown = LayerReliefFlag(Params.ReliefVectorLayer) ? 1 : 0;
}

// The commands that read the path files refuse when they hold no relief milling paths.
bool ReliefPathsPresent() {
    // A refusal reports error 1254 here already, so the rows that ask (1201, 1202, 3123 and 9926)
    // simply do nothing more when they get false.
    if (ClearingOptionEquals(1)) return true;
    ShowErrorByNumber(1254);
    return false;
}

// A generator command: the kind's create entry, then the rebuild when the switch is on. Every
// generator row names a generator of the frame (the workspace's table test holds it to that).
void RunGeneratorRow(uint16_t command) {
    // The command number itself selects the generator, which is why many rows can share this one
    // handler. Adding a generator row therefore also needs a matching entry behind
    // RunGeneratorCommand.
    RunThenAutoRecompute(command, RunGeneratorCommand);
}

// Command 9900 has two meanings. In the menu mode the workspace was opened with, it writes 9998
// into the command word, which the loop tests after the handler returns. In another menu mode it
// goes back to group 44 and draws the grey scale legend again, as at entry.
void LeaveOrBackToGroup44(uint16_t) {
    if (Program.MenuMode == Loop.mode) {
        Program.CurrentCommand = 9998;
        return;
    }
    FrameServices.RestoreMainScreen(44);
    DrawGreyScaleLegend(ScreenLayout.TopBarLegendX);
}

// After a milling command: whether the photo path layers hold records, on the top bar.
void RefreshPathLayerIndicator() {
    // The result is stored in the shared drawing state first and the indicator is drawn from that
    // stored value, so the two agree. The rows call this after the milling routine has returned,
    // when its path files can be examined.
    Drawing.PhotoLayerFilesHoldData = AnyLayerFileNotEmpty(2) ? 1 : 0;
    ReliefWorkspaceFrame.ShowPathLayerIndicator(Drawing.PhotoLayerFilesHoldData != 0);
}

// The group is the command minus 9900: 9901 shows group 1, 9925 group 25 and 9950 group 50. The
// number 9926 is left out of both ranges in the table because it outputs the relief paths.
void ShowMenuGroup(uint16_t command) {
    FrameServices.RestoreMainScreen(static_cast<int16_t>(command - 9900));
}

// The viewer opens only when the feature text file exists; without it the command ends silently.
void ShowFeatureStore(uint16_t) {
    const Str255 file = WorkFile(kFeatureStoreFile);
    if (FileExistsChecked(file.view())) SharedDialogs.ShowTextFileViewer(file.view(), 75, 0);
}

// clang-format off
const TCommandRow<TReliefCommandRun> kReliefCommands[] = {
    // The view and the screen.
    {1092, [](uint16_t) { FrameServices.EditScreenColours(); ShowReliefVectorLayerToggle(); }},
    {1102, [](uint16_t) { RedrawRelief(); }},
    {1103, [](uint16_t) { RedrawFile(Str255(), kReliefViewOnly); }},
    {1105, [](uint16_t) { RedrawFileInRect(Str255(), View.WorkArea, kReliefView); }},
    {1106, [](uint16_t) { ZoomOutCommand(kReliefView); }},
    {1107, [](uint16_t) { ZoomWindowCommand(kReliefView); }},
    {1111, [](uint16_t) { ZoomExtentsCommand(kReliefView); }},
    {1114, [](uint16_t) { ZoomMenu(Str255(), kReliefView, 255); }},

    // The project, the tools, the layers and the feature texts.
    {859, ShowFeatureStore},
    {944, 945, [](uint16_t) { SharedDialogs.SelectTool(0, 0); }},
    {3095, [](uint16_t) { ReliefWorkspaceFrame.ExportToolTable(); }},
    {3096, [](uint16_t) { ReliefWorkspaceFrame.ImportToolTable(); }},
    {3192, [](uint16_t) { ReliefWorkspaceFrame.CloseProject(); }},
    {3194, [](uint16_t) { ReliefWorkspaceFrame.ProjectMenu(); }},
    {3195, [](uint16_t) { ReliefWorkspaceFrame.SaveProject(); }},
    {7901, 7902, [](uint16_t) { LeaveReliefWorkspaceToOptions(); }},
    {7926, [](uint16_t) { ChooseActiveLayer(0); }},
    {7927, [](uint16_t) { PickLayerFromSidePanel(); PressMarkButton(); ClearZoomBoxMode(); }},

    // The working relief: its files, undo, display, inspection and editing.

    {11, [](uint16_t) { ColourShadeDialog(); }},

    {1002, [](uint16_t) { ExportViewPictureMenu(); }}, // the view as a picture

    {1701, [](uint16_t) { RedoReliefStep(); }},
    {1702, [](uint16_t) { UndoReliefStep(); }},
    {1710, [](uint16_t) { DrawReliefHeightLines(); }},
    {1711, [](uint16_t) { ReliefPointEditCommand(); }}, // operations at picked points
    {1712, [](uint16_t) { ReliefRampCommand(); }},      // between two picked points
    {1713, [](uint16_t) { ReliefBrushCommand(); }},     // the four-point menu
    {1715, [](uint16_t) { NewReliefCommand(); if (PendingErrorCode == 0) RecomputeAllReliefObjects(1); }},
    {1716, [](uint16_t) { DrawReliefOverlays(); }},
    {1719, [](uint16_t) { ReliefCorrectionMenu(); }}, // the edit menu
    {1720, [](uint16_t) { ReliefContoursMenu(); }},
    {1738, [](uint16_t) { ReliefRotateMenu(); }},
    {1739, [](uint16_t) { ReliefPlacementMenu(); }},
    {1740, [](uint16_t) { ReliefScaleMenu(0); }},
    {1741, [](uint16_t) { ReliefFilterMenu(); }},
    {1742, [](uint16_t) { NewReliefCommand(); if (RecomputeAllReliefObjectsFresh()) ReliefViewMenu(); }},

    {1746, [](uint16_t) { DrawReliefLevelLines(); }},

    {1748, [](uint16_t) { ShowReliefWireframe3D(); }}, // wire frame in the 3D view

    {1750, [](uint16_t) { ShowReliefInfo(); }},
    {1751, [](uint16_t) { LoadReliefCommand(); }},
    {1752, [](uint16_t) { ReliefSaveMenu(); }},
    {1762, [](uint16_t) { ReliefLimitsMenu(0); }},

    {1765, [](uint16_t) { ExportPcxCommand(); }}, // PCX grey picture

    {1766, [](uint16_t) { ExportBmpCommand(); }}, // BMP grey picture

    {1767, [](uint16_t) { ReliefCutOutCommand(); }},
    {1768, [](uint16_t) { ExportReliefInFrame(); }},
    {1771, [](uint16_t) { StoreReliefAsBackground(); }},
    {1776, [](uint16_t) { MeasureDistance(); }},
    {1780, [](uint16_t) { ReliefDifferenceMenu(); }},

    {1781, [](uint16_t) { ReliefViewMenu(); }},

    {1782, [](uint16_t) { EditReliefOptions(); }},
    {1786, [](uint16_t) { ReliefBorderDialog(0); }},
    {1789, [](uint16_t) { ReliefDepthLimitMenu(); }},
    {1806, [](uint16_t) { ShowReliefHeightThreshold(); }},
    {3301, [](uint16_t) { ImportRlfCommand(); }},
    {3302, [](uint16_t) { ExportRlfCommand(); }},
    {3305, [](uint16_t) { ImportBffCommand(); }},

    {3306, [](uint16_t) { ImportPictureCommand(0); }}, // a picture into the relief

    // Measuring, rendering, projection and the 3D view of the relief.
    {1115, [](uint16_t) { if (EditRenderSettings()) RedrawRelief(); }},
    {1116, [](uint16_t) { RenderRelief(); }},
    {1709, [](uint16_t) { ShowReliefVolume(); }},
    {1718, [](uint16_t) { InterpolateReliefBetweenPicks(); }},

    {1747, [](uint16_t) { ShowRelief3DView(); RedrawRelief(); }}, // the relief in 3D

    {1749, [](uint16_t) { EditReliefHeightLimits(); }},
    {1758, [](uint16_t) { ReliefWorkspaceFrame.EditHeightDirection(); }},
    {1759, [](uint16_t) { SliceReliefToLayers(); }},
    {1779, [](uint16_t) { AddReliefDraft(); }},
    {1801, [](uint16_t) {}}, // does nothing
    {1802, [](uint16_t) { ChooseReliefProjection(); }},
    {1813, [](uint16_t) { ScaleMirrorTiltRelief(1); }},

    // Relief objects and their generators.
    {1714, [](uint16_t) { ProbeReliefHeightCommand(); }},

    {1717, RunGeneratorRow}, // line gradient

    {1721, [](uint16_t) { RunThenAutoRecompute([] { EditSlopeObject(1, 1); }); }}, // slope

    {1722, RunGeneratorRow}, // mirror surface

    {1723, RunGeneratorRow}, // edge plane

    {1724, RunGeneratorRow}, // line sweep

    {1725, RunGeneratorRow}, // line blend

    {1726, RunGeneratorRow}, // surface
    {1727, RunGeneratorRow}, // ellipse
    {1728, RunGeneratorRow},
    {1729, RunGeneratorRow}, // contour cylinder

    {1730, [](uint16_t) { EditObjectAndRecompute(); }},
    {1731, [](uint16_t) { RecomputeAllReliefObjects(1); }},

    {1732, [](uint16_t) { DeleteReliefObjects(); }},

    {1733, [](uint16_t) { ObjectListEditorCommand(); }},
    {1734, [](uint16_t) { RunReliefObjectList(); }}, // nothing runs after the browser

    {1735, RunGeneratorRow}, // mirror section

    {1736, [](uint16_t) { ShowPatternGeneratorMenu(); }},
    {1737, [](uint16_t) { RunThenAutoRecompute(TransformReliefObject); }},

    {1743, [](uint16_t) { RunThenAutoRecompute(CreateLineEngraveObject); }},
    {1769, [](uint16_t) { RunThenAutoRecompute(CreateInsertReliefObject); }}, // a relief file
    {1770, RunGeneratorRow}, // mirror crest
    {1772, [](uint16_t) { ResortReliefObjectContours(); }},

    {1773, RunGeneratorRow}, // scale and smooth

    {1774, [](uint16_t) { ShowVtrParameterMenu(); }},
    {1775, [](uint16_t) { NewObjectContoursCommand(); }},
    {1777, [](uint16_t) { EditSlopeObject(1, 0); }}, // four-point slope, no rebuild after it
    {1800, RunGeneratorRow}, // character projection
    {1803, RunGeneratorRow}, // contour gradient

    {1804, [](uint16_t) { RunThenAutoRecompute([] { EditInsertObjectLayerObject(1); }); }},
    {1805, RunGeneratorRow}, // 3D surface
    {1807, RunGeneratorRow}, // poly radius
    {1808, RunGeneratorRow}, // directional surface
    {1809, RunGeneratorRow}, // poly blend
    {1811, RunGeneratorRow}, // domed surface
    {1812, RunGeneratorRow}, // 3D line
    {1814, RunGeneratorRow}, // hammer
    {1817, RunGeneratorRow}, // weave
    {1818, RunGeneratorRow}, // weave line
    {1820, RunGeneratorRow}, // guide-curve surface
    {1821, RunGeneratorRow}, // sculpt

    {1822, [](uint16_t) { ShowSpecialFormsMenu(); }},

    {1829, [](uint16_t) { RunThenAutoRecompute(CreatePictureReliefObject); }}, // a picture

    // Relief machining and the path files.
    {1201, [](uint16_t) { if (ReliefPathsPresent()) ReliefWorkspaceFrame.ShowProjectedPaths3D(); }},
    {1202, [](uint16_t) { if (ReliefPathsPresent()) SharedDialogs.Show3DPathView(3); }},
    {1756, [](uint16_t) { CorrectReliefForTool(); }}, // tool correction of the whole relief

    {1757, [](uint16_t) { MillReliefWithTools(); RefreshPathLayerIndicator(); }},

    {1760, [](uint16_t) { MillReliefLayers(); RefreshPathLayerIndicator(); }},
    {1761, [](uint16_t) { MillReliefSingleLayer(); RefreshPathLayerIndicator(); }}, // contour levels
    {1778, [](uint16_t) { TraceReliefOutline(); }},
    {1783, [](uint16_t) { OffsetReliefAreaForTool(); }},

    {1784, [](uint16_t) { PreviewToolInRelief(); }}, // tool preview

    {1785, [](uint16_t) { MillReliefZLevels(); RefreshPathLayerIndicator(); }},

    {1787, [](uint16_t) { MillReliefToolRole3(); RefreshPathLayerIndicator(); }},

    {1788, [](uint16_t) { MillReliefToolRole1(); RefreshPathLayerIndicator(); }},

    {3123, [](uint16_t) { if (ReliefPathsPresent()) ReliefWorkspaceFrame.TakeOverPathLayers(2); }},
    {9926, [](uint16_t) { if (ReliefPathsPresent()) OutputReliefPaths(); }},

    // Imports and exports of other subsystems.
    {3303, [](uint16_t) { ImportRo1Lines(); }},

    {3304, [](uint16_t) { ImportDinIsoLinesCommand(); }},

    {3307, [](uint16_t) { ImportMirrorSurfaceLines(); }},

    {3308, [](uint16_t) { ShowReliefImportMenu(); }},

    {3309, [](uint16_t) { ShowReliefMeshImportMenu(); }},

    {3310, [](uint16_t) { ShowReliefExportMenu(); }},

    {3311, [](uint16_t) { ShowReliefMeshExportMenu(); }},


    {3314, [](uint16_t) { ExportReliefDxf3DFace(); }},

    {3316, [](uint16_t) { ImportIgesVdaRelief(); }},

    // The side menu's groups and leaving.
    {9900, LeaveOrBackToGroup44},
    {9901, 9925, ShowMenuGroup},
    {9927, 9950, ShowMenuGroup},
};
// clang-format on

void CountPath(TReliefContourCount& n, const TVectorRecord& start, const TVectorRecord& last) {
    // A path counts as closed when its last point coincides with its start according to
    // SamePointXY. A move to (0,0) with lines to (10,0), (10,10) and back to (0,0) is closed;
    // without the last line it is open.
    if (SamePointXY(start, last))
        ++n.closed;
    else
        ++n.open;
}

// The loop's entry: the workspace state, the screen of the mode and the status panel.
void EnterReliefWorkspace(int16_t mode) {
    // The state is reset before the mode is stored, because the reset also clears the mode and the
    // panel flag.
    Loop = TReliefWorkspaceState{};
    Loop.mode = mode;
    LoadAutoRecomputeFlag();
    Program.Workspace = WorkspaceRelief;
    RefreshGraphicsToolbar();
    CheckWorkReliefSanity();
    ShowReliefVectorLayerToggle();
    HideMouseCursor();
    Cursor.CursorKindSaved = kReliefCursor;
    Cursor.CursorKind = kReliefCursor;
    ReliefWorkspaceFrame.BuildMenuBar(mode, false);
    FrameServices.RestoreMainScreen(mode);
    // The curves start zeroed and are filled from parameter group 74 before the display scheme is
    // applied with them. Scheme and legend come before the first redraw of the relief, so the
    // picture is drawn with the settings already in place.
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    ApplyDisplayScheme(ReadGroup<TScreenSettings>().DisplayScheme, curves);
    DrawGreyScaleLegend(ScreenLayout.TopBarLegendX);
    View.FillMode = 2;
    RedrawRelief();
    Program.ReliefWorkspaceActive = 1;
    ReliefRecompute.CurrentReliefObjectIndex = 0;
    // Installs the routine that recomputes relief objects as the layer callback, with the current
    // object index set back to 0 first.
    ReliefRecompute.ReliefLayerCallback = RecomputeReliefObjectsOnTop;
    UpdateWindowTitle(kProgramVersion);
    // Only mode 44 shows the panel, and it comes after RedrawRelief so that the redraw does not
    // paint over it. The flag tells the loop to redraw the relief once the first command has been
    // read.
    if (mode == 44) {
        ShowReliefWorkspaceStatus();
        Loop.statusPanelUp = true;
    }
}

// The counterpart of EnterReliefWorkspace, run once after the loop ends. It empties the vector
// work file, clears the active flag, refreshes the count of the relief vector layer and sets the
// workspace back to drawing. The command word is not assigned here.
void LeaveReliefWorkspace() {
    CreateEmptyFile(WorkFile(kVekAR1).view());
    ScreenFrame.RedrawMode = 2;
    Program.ReliefWorkspaceActive = 0;
    RefreshLayerCount(Params.ReliefVectorLayer);
    ScreenLayout.FrameMode = 1;
    BuildGraphicsToolbar();
    Program.Workspace = WorkspaceDrawing;
    UpdateWindowTitle(kProgramVersion);
}

} // namespace

// Reads the parameter group anew on each call, so a change made by the previous command is seen.
// The byte is addressed by its offset because the comparison works on the raw bytes of the
// settings.
bool ClearingOptionEquals(uint8_t value) {
    const TPathViewSettings g = ReadGroup<TPathViewSettings>();
    return reinterpret_cast<const uint8_t*>(&g)[kReliefPathsByte] == value;
}

// Hands out a view of the constant table without copying it. The dispatcher below searches through
// this same view, so whoever inspects the rows sees exactly what will run.
std::span<const TCommandRow<TReliefCommandRun>> ReliefWorkspaceRows() {
    return kReliefCommands;
}

// The row's handler receives the command number as well, because a row can cover a range, such as
// 9901 to 9925, and some handlers derive their work from the number. An unknown command leaves
// everything untouched and returns false.
bool RunReliefWorkspaceCommand(uint16_t command) {
    const auto* row = FindCommandRow(ReliefWorkspaceRows(), command);
    if (!row) return false;
    row->run(command);
    return true;
}

// Paths are counted with one path of delay, since a path's end is known only when the next move or
// the end of the file arrives. For move A, line B, line A, move C, line D the result is 5 points,
// one closed path (judged at move C) and one open path (judged after the loop).
TReliefContourCount CountReliefContours(std::string_view file) {
    TReliefContourCount n;
    TBlockReader<QuietIo, TVectorRecord> in(5000);
    // A file that cannot be opened gives zero for all three counts, the same result as an empty
    // file.
    if (!in.Open(file)) return n;
    TVectorRecord r{}, start{}, last{};
    bool haveStart = false, haveLine = false;
    while (in.Next(r)) {
        // Records of other kinds are skipped entirely: they add no point and do not end a path.
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        ++n.points;
        if (r.Op == OpMove) {
            // A new path start judges the path before it against the last line point read.
            if (haveStart) CountPath(n, start, last);
            start = r;
            haveStart = true;
        } else {
            last = r;
            haveLine = true;
        }
    }
    in.Close();
    // No further move follows the last path, so it is judged here. A file with a single move and
    // no lines has a point but no path, and lines without a preceding move add points only.
    if (haveStart && haveLine) CountPath(n, start, last);
    return n;
}

// Fills the panel from two independent sources, the working relief's header and the parking vector
// file, so a missing relief still leaves the counts usable. All seven entries are assigned in
// every case.
void ReliefWorkspaceStatusPairs(TLabelValue (&pairs)[7]) {
    TReliefHeader header{};
    const bool read = ReadWorkReliefHeaderRecord(header);
    // An unreadable header counts as 0 by 0, which makes the size show the "none" text. The
    // product is formed in 64 bits because the two int32_t values can exceed the 32-bit range:
    // 50000 by 50000 is 2,500,000,000.
    const int32_t columns = read ? header.Columns : 0, rows = read ? header.Rows : 0;
    const Str255 none = GetText(1409, -20);
    const Str255 size = static_cast<int64_t>(columns) * rows <= 0
                            ? none
                            : Str255(std::to_string(columns) + "x" + std::to_string(rows));
    const Str255 direction = GetText(Params.ReliefInvert ? 336 : 337, -8);
    Str255 description;
    // The stored length byte is limited to 63 before it is used, so a header with a length of 200
    // yields 63 characters and not a read of 200. Without a readable header the description stays
    // empty.
    if (read)
        description = Str255(
            std::string_view(header.Description.s, std::min<uint8_t>(header.Description.len, 63)));
    // Drops one character from the end at a time until the measured width is 272 or less.
    // Measuring is needed because the width depends on the characters as well as on their number;
    // the length test ends the loop on an empty text.
    while (description.Length() > 0 && TextWidthSized(description, 7, 12) > kDescriptionWidth)
        description = Str255(description.view().substr(0, description.Length() - 1));

    const TReliefContourCount n = CountReliefContours(WorkFile(kVekArZw).view());
    pairs[0] = {GetText(1803, -29), size};
    pairs[1] = {GetText(2045, -29), direction};
    pairs[2] = {description, Str255()};
    // This line acts as a heading for the three counts below it: its value is the "none" text when
    // the file holds no points and stays blank otherwise.
    pairs[3] = {GetText(1919, -29), n.points == 0 ? none : Str255()};
    pairs[4] = {GetText(1931, -29), Str255(std::to_string(n.points))};
    pairs[5] = {GetText(1812, -29), Str255(std::to_string(n.closed))};
    pairs[6] = {GetText(672, -39), Str255(std::to_string(n.open))};
}

void ShowReliefWorkspaceStatus() {
    TLabelValue pairs[7];
    ReliefWorkspaceStatusPairs(pairs);
    // The pairs are computed completely before the panel is drawn, and are read afresh on each
    // call.
    ShowLabelValuePanel(pairs);
}

void LeaveReliefWorkspaceToOptions() {
    // The hook's default returns false, so until the frame installs its own routine the command
    // changes nothing on the screen.
    if (!ReliefWorkspaceFrame.StartOptionsMenu()) return;
    ReliefWorkspaceFrame.BuildTopMenuLine(0);
    FrameServices.RestoreMainScreen(2);
}

// Blocks until a command word of 9998 or more ends the loop. Entry and leaving are paired here:
// with no input loop installed the body is skipped, but both still run.
void RunReliefWorkspace(int16_t mode) {
    EnterReliefWorkspace(mode);
    // Without the frame's input loop there is nothing to choose from.
    while (FrameServices.ShowMainMenuLoop) {
        // Drawn again on every pass before input is awaited, since the previous command may have
        // changed the relief or repainted the screen.
        DrawReliefSizeBox();
        ShowAutomarkNotice();
        FrameServices.ShowMainMenuLoop();
        RefreshGraphicsToolbar();
        // The first input has been read at this point, so the status panel is removed by redrawing
        // the relief before the command runs and draws its own output. Clearing the flag limits
        // this to the first pass.
        if (Loop.statusPanelUp) {
            RedrawRelief();
            Loop.statusPanelUp = false;
        }
        CheckIOResult();
        // The idle hints are off only while a command runs and are switched on again before its
        // error is shown. A handler should therefore return normally and not skip the rest of the
        // pass.
        View.IdleHints = 0;
        // The returned false for a command without a row is ignored on purpose: the pass still
        // finishes its error display and resets.
        RunReliefWorkspaceCommand(Program.CurrentCommand);
        View.IdleHints = 1;
        ShowPendingError();
        // Cleared only after the error was shown. A code left standing would affect the next
        // command too: row 1715, for one, rebuilds the relief objects only while the pending code
        // is 0.
        PendingErrorCode = Code(ErrorCode::None);
        WaitMouseRelease();
        ResultCode = 0;
        // Tested after the command has run, because command 9900 sets 9998 from inside its
        // handler. Comparing with 9998 or more also lets the quit command 9999 end the loop.
        if (Program.CurrentCommand >= 9998) break;
    }
    LeaveReliefWorkspace();
}

} // namespace vumo
