// The main loop, the central command dispatcher, the quit command and the presence list.
#include "cam/CamServices.h"
#include "construct/ConstructServices.h"
#include "exchange/ExchangeMenus.h"
#include "exchange/ExchangeServices.h"
#include "exchange/OutputPipeline.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "frame/HMenue.h"
#include "frame/NewDrawing.h"
#include "frame/PerformanceIndex.h"
#include "frame/ScreenColours.h"
#include "frame/ScreenFrame.h"
#include "frame/StartOptions.h"
#include "frame/StartScreen.h"
#include "frame/pVumo.h"
#include "ncout/HandOver.h"
#include "ncout/NcServices.h"
#include "pictures/PictureCommands.h"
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
#include "relief/workspace/ReliefWorkspaceServices.h"
#include "state/FrameAreas.h"
#include "state/VumoPar.h"
#include "text/PlainText.h"
#include "text/TextServices.h"
#include "toolpath/ToolpathServices.h"
#include "vectordata/DrawingServices.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/VecUtils.h"

#include <algorithm>

namespace vumo {
// clang-format off

namespace {

void RememberCursor() { Program.LoopCursorKind = Cursor.CursorKindBase; }

// After the view commands the mark button is pressed (command 41 follows).
void PressMark() { PressMarkButton(); }

void ViewCommand(void (*zoom)(int16_t), int16_t kind) {
    ScreenLayout.GraphicArea.flag = 1;
    zoom(kind);
    RememberCursor();
    PressMark();
}

// The steps every workspace command shares before its loop runs.
void LeaveWorkspace(uint8_t redraw) {
    LeaveSurfaceView(redraw);
    RememberCursor();
}

void ReliefWorkspaceCommand(uint16_t command) {
    SetZAboveZeroWarning(0);
    StashSelection();
    BuildTopMenuLine(44);
    FreeFontBuffers();
    FreeViewMarkers();
    Menus.SavedMenuMode = Menus.MenuMode;
    Params.ReliefInvert = 0;
    RunReliefWorkspace(static_cast<int16_t>(command - 9900));
    SelectActiveLayerContents();
    SetGraphicMode(7);
    BuildTopMenuLine(0);
    LeaveSurfaceView(1);
    RedrawViewKind(2);
    RememberCursor();
}

void PhotoWorkspaceCommand(bool emptyStore) {
    EnterSurfaceView();
    FreeFontBuffers();
    FreeViewMarkers();
    RestoreMainScreenWithPicture(23, "M5-ZizeruDaruz.gif");
    if (emptyStore) CreateEmptyFile((Program.WorkFolder + "VekArZw.TMP").view());
    RunZizeruDaruzWorkspace(0);
    LeaveWorkspace(1);
}

// Frame and view commands; true when the command was one of them.
bool DispatchFrameAndView(uint16_t c) {
    switch (c) {
    case 1: RedrawWorkspace(); return true;
    case 38: AskSaveChanges(0, 1); return true;
    case 39: AskSaveChanges(1, 1); return true;
    case 40:
        if (LayerReliefFlag(LayerFiles.ActiveLayer)) {
            DrawPointsInView(CurrentLayerFileName(), 1);
            if (Drawing.MarkActive) DrawPointsInView(Program.WorkFolder + "VekAR1.TMP", 1);
        }
        return true;
    case 1090: ShowPerformanceIndex(); return true;
    case 1092: EditScreenColours(); PressMark(); return true;
    case 1094:
        if (EditDisplaySettings()) RedrawViewKind(2);
        PressMark();
        return true;
    case 1102: RedrawViewKind(2); RememberCursor(); PressMark(); return true;
    case 1105:
        ScreenLayout.GraphicArea.flag = 1;
        RedrawViewRect(View.WorkArea, 2);
        RememberCursor();
        PressMark();
        return true;
    case 1106: ViewCommand(ZoomOutCommand, 2); return true;
    case 1107: ViewCommand(ZoomWindowCommand, 2); return true;
    case 1109:
        if (OpenLayerList(12)) RedrawWorkspace();
        return true;
    case 1111:
        ZoomExtentsCommand(GetMouseButtons() == 1 ? 13 : 2);
        PressMark();
        return true;
    case 1114:
        ScreenLayout.GraphicArea.flag = 1;
        ZoomMenu("", 2, 13);
        RememberCursor();
        PressMark();
        return true;
    case 7901: RunStartOptions(); return true;
    case 7903: case 7904: case 7905: case 7906: ShowHelpByNumber(static_cast<int16_t>(c)); return true;
    case 7925: OpenLayerList(2); return true;
    case 7926: ChooseActiveLayer(1); RefreshLayerMarkers(); PressMark(); ClearZoomBoxMode(); return true;
    case 7927: PickLayerFromSidePanel(); RefreshLayerMarkers(); PressMark(); ClearZoomBoxMode(); return true;
    case 7937: DeleteLayersCommand(); return true;
    case 7938: ClearAllTextLinesCommand(); return true;
    case 7940: ShowHelpPage(); return true;
    case 6006: RunPatternGallery(); return true;
    case 9999: ConfirmQuit(); return true;
    default: return false;
    }
}

bool DispatchVectorData(uint16_t c) {
    switch (c) {
    case 43: SelectWholeActiveLayer(); return true;
    case 44: DeselectInteractively(); return true;
    case 411: RunSelectCommand(CurrentLayerFileName(), 1); return true;
    case 414: CutSelectionToClipboard(); return true;
    case 415: CopySelectionToClipboard(); return true;
    case 416: PasteClipboard(); return true;
    case 632:
    case 636:
        if (UndoRedo(c == 632 ? 0 : 1)) RedrawFile("", 2);
        return true;
    case 856: MillingFeatureCommand(); return true;
    case 1311: EditFileNote(); return true;
    case 3011: OpenDrawingCommand(); return true;
    case 3012: RecentFilesMenu(); return true;
    case 3113: SaveDrawingAs(0); return true;
    case 3114: SaveDrawingAs(1); return true;
    case 8802: ShowContourAreas(); return true;
    default: return false;
    }
}

bool DispatchConstruction(uint16_t c) {
    if ((c >= 50 && c <= 80 && c != 69) || (c >= 700 && c <= 799)) {
        EditCamDispatcher();
        return true;
    }
    if (c >= 90 && c <= 399) {
        ConstructionDispatcher(CurrentLayerFileName(), c);
        return true;
    }
    switch (c) {
    case 20: RedrawLayoutPanel(); return true;
    case 26: LayoutFunctionsPanel(); return true;
    case 69:
        if (Drawing.MarkActive && VectorFileRecordCount((Program.WorkFolder + "VekAR1.TMP").view()) > 0)
            EditCamDispatcher();
        else
            DeleteFileContentsCommand(CurrentLayerFileName());
        return true;
    case 81: CopyFromLayerCommand(); return true;
    case 84: MergeContoursCommand(); return true;
    case 400: ScaleSelectionCommand(); return true;
    case 401: DistortSelectionCommand(); return true;
    case 600: DimensionCommand(12); return true;
    case 606: DimensionCommand(13); return true;
    case 601: DimensionLineCommand(); return true;
    case 607: SetStartPointCommand(); return true;
    case 610: PickPathCommand(); return true;
    case 611: ReplaceElementCommand(13); return true;
    case 614: ReplaceElementCommand(1); return true;
    case 615: ReplaceElementCommand(2); return true;
    case 616: ReplaceElementCommand(3); return true;
    case 620: ReplaceElementCommand(8); return true;
    case 612: AlignPointCommand(); return true;
    case 613: DeletePointCommand(); return true;
    case 617: InsertPointCommand(); return true;
    case 618: MovePointCommand(); return true;
    case 619: DeleteVectorCommand(); return true;
    case 621: SplitVectorCommand(); return true;
    case 622: EditDrillingCommand(); return true;
    case 624: NavigatorCommand(); return true;
    case 625: StretchCommand(); return true;
    case 626: ShortenSegmentCommand(); return true;
    case 627: EditSegmentCommand(); return true;
    case 628: LineTypeCommand(); return true;
    case 629: ConnectPointsCommand(); return true;
    case 630: FilletCommand(); return true;
    case 631: SplitContourCommand(); return true;
    case 633: ReplaceByShapeCommand(10); return true;
    case 634: ReplaceByShapeCommand(11); return true;
    case 635: ReplaceByShapeCommand(12); return true;
    case 637: JoinSegmentsCommand(); return true;
    case 638: AppendPointCommand(); return true;
    case 639: SplitAtPointCommand(); return true;
    case 640: DeleteNearestPathCommand(CurrentLayerFileName()); return true;
    case 641: CornerInFrameCommand(); return true;
    case 643: SelectionPropertiesCommand(); return true;
    case 645: SortPathsMenu(); return true;
    case 660: IntersectionPointCommand(); return true;
    case 698: VectorContourMenu(); return true;
    case 699: PolylineMenu(); return true;
    case 1110: ViewQuarterCommand(); PressMark(); return true;
    case 1112: PlaceWorkAreaCommand(1); return true;
    case 1113:
        BackgroundPictureCommand();
        PressMark();
        RedrawViewKind(2);
        RememberCursor();
        return true;
    case 1306: DrawCutterTracks(); PressMark(); return true;
    case 1695: GuideLineCommand(3); return true;
    case 1696: GuideLineCommand(1); return true;
    case 1697: GuideLineCommand(2); return true;
    case 1698: GuideLineCommand(0); return true;
    default: return false;
    }
}

bool DispatchPathsAndCam(uint16_t c) {
    switch (c) {
    case 83: LayeredMilling(false); return true;
    case 1202: Show3DPathView(7); return true;
    case 8800: OptimisePathsCommand(); return true;
    case 8801: PathCheckMenu(); return true;
    case 8803: CheckPaths(); return true;
    case 8804: CloseContoursCommand(); return true;
    case 45:
        if (MarkChoiceMenu()) SignMarkCommand(LayerFiles.ActiveLayer);
        return true;
    case 410: UnmarkAllCommand(); return true;
    case 412: MarkInLayerCommand(); return true;
    case 413: PathInfoCommand(); return true;
    case 648: NestingMenu(); return true;
    case 649: SplineEditCommand(); return true;
    case 663: NestingCommand(); return true;
    case 801: DrillingMenu(); return true;
    case 853: ApproachMenu(); return true;
    case 854: HoldingTabsCommand(0); return true;
    case 860: HoldingTabsCommand(1); return true;
    case 855: ClearingMenu(); return true;
    case 857: DrillingCommand(0); return true;
    case 861: DrillingCommand(1); return true;
    case 858: SearchPathsCommand(); return true;
    case 862: VortexMillingMenu(); return true;
    case 944: SelectTool(LayerFiles.ActiveLayer, 0); return true;
    case 945: EditLayerToolCommand(); PressMark(); return true;
    case 1003: SimulationMenu(); return true;
    case 3095: ExportToolTable(); return true;
    case 3096: ImportToolTable(); return true;
    case 3099: EditToolBlocksOfFile(CurrentLayerFileName()); return true;
    case 3197: ExportMaxFieldCommand(); return true;
    default: return false;
    }
}

bool DispatchTextAndExchange(uint16_t c) {
    switch (c) {
    case 36: NewSeriesSignCommand(); return true;
    case 37: NewSignCommand(2); return true;
    case 41: MarkSearchCommand(); return true;
    case 1318: TypePlateCommand(); return true;
    case 1319: case 1381: case 1382: case 1384: case 9912: case 9920: RunSignWorkspace(); return true;
    case 1383: GraphicTextCommand(); return true;
    case 3098: OpenSystemTextFile(0); return true;
    case 3184: case 3185: RunControllerOutput(c); return true;
    case 3186: SetOutputRoute(1); RunRepeatedOutput(); return true;
    case 3188: case 3189: RunMachineOutput(); return true;
    case 3192: CloseProject(); return true;
    case 3194: ProjectMenu(); return true;
    case 3195: SaveProject(); return true;
    case 3196: RunAutoOutput(); return true;
    case 3198: SetOutputRoute(1); RunOutputPipeline(7); return true;
    case 3199: SetOutputRoute(1); RunOutputPipeline(8); return true;
    case 3232: RunOutputPipeline(136); return true;
    case 8917: LayerContentsReport(1); return true;
    case 9925: ShowImportMenu(true); return true;
    case 3190: HandOverMenu(); return true;
    default: return false;
    }
}

bool DispatchPicturesAndReliefs(uint16_t c) {
    switch (c) {
    case 642: PathSmoothingCommand(); return true;
    case 803: RhinestoneLineCommand(); return true;
    case 804: RhinestoneDrillCommand(); return true;
    case 1791: case 1794: case 1795: case 1796: case 1797: HatchingCommand(c); return true;
    case 1792: StoneBlasterCommand(); return true;
    case 1201: case 1840: ShowDrawing3DView(); return true;
    case 1203: case 1841: ShowRelief3DGraphic(); return true;
    case 8795:
        ResetPathViewSettings();
        SetZAboveZeroWarning(0);
        EnterSurfaceView();
        RunProjectionMenu();
        LeaveWorkspace(1);
        return true;
    default: return false;
    }
}

bool DispatchWorkspaces(uint16_t c) {
    switch (c) {
    case 1754: PhotoWorkspaceCommand(true); return true;
    case 9923: PhotoWorkspaceCommand(false); return true;
    case 9911:
        StashSelection();
        RunFontEditor();
        SelectActiveLayerContents();
        DrawVectorFile(Program.WorkFolder + "VekAR1.TMP", 13, 12, 0);
        return true;
    case 9915:
        StashSelection();
        BuildTopMenuLine(15);
        FreeFontBuffers();
        FreeViewMarkers();
        Menus.SavedMenuMode = Menus.MenuMode;
        SetWizardLayout();
        SetGraphicMode(4);
        RestoreMainScreen(15);
        FrameAreas.ToolbarArea.flag = 0;
        RunReliefWizard();
        SelectActiveLayerContents();
        SetGraphicMode(7);
        BuildTopMenuLine(0);
        LeaveSurfaceView(1);
        RedrawViewKind(2);
        RememberCursor();
        ShowPendingError();
        return true;
    case 9917:
        EnterSurfaceView();
        FreeFontBuffers();
        FreeViewMarkers();
        RunScanner(17);
        LeaveWorkspace(0);
        return true;
    case 9929:
        EnterSurfaceView();
        FreeViewMarkers();
        RunStampMode(29);
        LeaveWorkspace(1);
        return true;
    case 9944: case 9945: case 9948: ReliefWorkspaceCommand(c); return true;
    case 6005:
        RunReliefWizardSteps(1, 6005);
        RedrawViewRect(View.WorkArea, 2);
        return true;
    default: return false;
    }
}

} // namespace

void DispatchMainCommand() {
    const uint16_t c = Program.CurrentCommand;
    DispatchFrameAndView(c) || DispatchVectorData(c) || DispatchConstruction(c) || DispatchPathsAndCam(c) ||
        DispatchTextAndExchange(c) || DispatchPicturesAndReliefs(c) || DispatchWorkspaces(c);
}

const std::vector<uint16_t>& DispatchedCommands() {
    static const std::vector<uint16_t> commands = [] {
        std::vector<uint16_t> v = {
            1,    38,   39,   40,   1090, 1092, 1094, 1102, 1105, 1106, 1107, 1109, 1111, 1114, 7901, 7903,
            7904, 7905, 7906, 7925, 7926, 7927, 7937, 7938, 7940, 6006, 9999, 43,   44,   411,  414,  415,
            416,  632,  636,  856,  1311, 3011, 3012, 3113, 3114, 8802, 20,   26,   69,   81,   84,   400,
            401,  600,  606,  601,  607,  610,  611,  614,  615,  616,  620,  612,  613,  617,  618,  619,
            621,  622,  624,  625,  626,  627,  628,  629,  630,  631,  633,  634,  635,  637,  638,  639,
            640,  641,  643,  645,  660,  698,  699,  1110, 1112, 1113, 1306, 1695, 1696, 1697, 1698, 83,
            1202, 8800, 8801, 8803, 8804, 45,   410,  412,  413,  648,  649,  663,  801,  853,  854,  860,
            855,  857,  861,  858,  862,  944,  945,  1003, 3095, 3096, 3099, 3197, 36,   37,   41,   1318,
            1319, 1381, 1382, 1384, 9912, 9920, 1383, 3098, 3184, 3185, 3186, 3188, 3189, 3192, 3194, 3195,
            3196, 3198, 3199, 3232, 8917, 9925, 3190, 642,  803,  804,  1791, 1794, 1795, 1796, 1797, 1792,
            1201, 1840, 1203, 1841, 8795, 1754, 9923, 9911, 9915, 9917, 9929, 9944, 9945, 9948, 6005};
        for (uint16_t c = 50; c <= 80; ++c)
            if (c != 69) v.push_back(c);
        for (uint16_t c = 700; c <= 799; ++c) v.push_back(c);
        for (uint16_t c = 90; c <= 399; ++c) v.push_back(c);
        std::sort(v.begin(), v.end());
        return v;
    }();
    return commands;
}

void ConfirmQuit() {
    WaitMouseRelease();
    ClearKeyBuffer();
    HideMouseCursor();
    bool yes = false;
    AskYesNoByNumber(10, yes);
    Program.CurrentCommand = yes ? 9999 : 0;
}

void RunMachineOutput() {
    auto g14 = ReadParamGroupBytes(14);
    if (GetGroupField<int16_t>(g14, 1049 * 2) == 0) {
        RunAutoOutput();
    } else {
        SetOutputRoute(2);
        RunOutputPipeline(7);
    }
}

void SetWizardLayout() {
    auto g3 = ReadParamGroupBytes(3);
    PutGroupField<uint8_t>(g3, 63, 2);
    PutGroupField<uint8_t>(g3, 86, 0);
    WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
}

void CheckDiskForActiveLayer() {
    // The active layer may need 13 bytes per record more room; warn before that is not there.
    const int64_t needed = static_cast<int64_t>(LayerRecordCountOf(LayerFiles.ActiveLayer)) * 13;
    const int64_t free = GetDiskFree(0);
    if (free >= 0 && free <= needed) ShowErrorByNumber(59);
}

void RunMainLoop() {
    RebuildScreenFrame();
    UpdateWindowTitle(kProgramVersion);
    Program.Workspace = 0;
    RefreshGraphicsToolbar();
    KeyPressed();
    LoadCurrentTextLine(1);
    RefreshAllLayerCounts();
    HideMouseCursor();
    Cursor.CursorKindBase = 0;
    ScreenFrame.RedrawMode = 255;
    RedrawViewRect(View.WorkArea, 2);
    Program.LoopCursorKind = Cursor.CursorKindBase;
    ScreenFrame.ScreenState = 0;
    PendingErrorCode = 0;
    RestoreMainScreen(2);
    ShowStartScreens();
    CreateEmptyFile((Program.WorkFolder + "VekArZwC.TMP").view());
    ProgramPresenceList();
    do {
        ShowPendingError();
        if (Program.CurrentCommand != 9999) {
            MeasureActiveLayer();
            CheckDiskForActiveLayer();
            HideMouseCursor();
            Cursor.CursorKind = Program.LoopCursorKind;
            Cursor.CursorKindSaved = Program.LoopCursorKind;
            CheckViewDrag();
            if (!(CommandBar.CommandBarState & 2)) RestoreCommandBar();
        }
        ShowMainMenuLoop();
        RestoreCommandBar();
        DispatchMainCommand();
    } while (Program.CurrentCommand < 9999);
}

// ---- Presence list -----------------------------------------------------------------------

std::vector<TPresenceEntry> CheckProgramPresence() {
    // The installation's files by the names it ships: the button library and the archiver of
    // the original installation are the picture archive "Resourc1.DAT" and the program's own
    // archive code here.
    static const std::pair<const char*, const char*> kFiles[] = {
        {"TLVBiPrg.DAT", "Info"},       {"*.HZE", "Font(s)"},     {"H4Help.TXT", "Hilfetexte"},
        {"Vumo.TX0", "Meldungen"},      {"Vumo.TXT", "Men\x81texte"}, {"Resourc1.DAT", "ICONs"},
        {"ZUORD.ASC", "Type1 Font-Import"}, {"TLVBild.DAT", "Bilddaten"},
    };
    std::vector<TPresenceEntry> out;
    for (const auto& [file, label] : kFiles) {
        bool present;
        if (file[0] == '*') {
            TSearchRec r;
            present = false;
            for (int32_t e = FindFirstChecked(file, faArchive, r); e == 0 && !present; e = FindNextChecked(r))
                present = r.Size > 10;
            FindCloseChecked(r);
        } else {
            present = FileSizeBytes(file) > 10;
        }
        out.push_back({file, label, present});
    }
    return out;
}

void ProgramPresenceList() {
    std::vector<std::string> lines;
    int missing = 0;
    for (const auto& e : CheckProgramPresence()) {
        std::string l = ("\"" + e.file + "\"");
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
    const std::string head = "Zur korrekten \"Minimal-Installation\"\r\nfehlen Dateien. Die Pr\x81"
                             "fergebnisse\r\nentnehmen Sie bitte der folgenden Liste.\r\nIm Zweifelsfall "
                             "senden Sie diese Liste an\r\nsupport@vumo.example";
    AskMessageBoxLong(GetProductName(), head.c_str(), MbOk);
    TTextFile t;
    const Str255 name = Program.WorkFolder + "FehlerDatei.TXT";
    AssignFileChecked(t, name.view());
    RewriteTextChecked(t);
    for (const auto& l : lines) WriteLn(t, l);
    CloseFileChecked(t);
    ViewTextFileIfPresent(name);
}

// clang-format on
} // namespace vumo
