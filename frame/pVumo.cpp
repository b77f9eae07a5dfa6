// Program main: the process entry, module start-up, the start-up sequence and the exit routine.
#include "frame/pVumo.h"

#include "cam/stamp/StampMode.h"
#include "cam/tools/ToolEditor.h"
#include "cam/tools/ToolLibrary.h"
#include "platform/HParamDialog.h"
#include "platform/JournalLines.h"

#include "construct/BackgroundPicture.h"
#include "construct/InputRoutines.h"
#include "construct/SelectionGrips.h"
#include "construct/SelectionTransforms.h"
#include "drawing/DrawingFile.h"
#include "exchange/DINIMP.h"
#include "exchange/DXFImp.h"
#include "exchange/ExchangeServices.h"
#include "exchange/project/ProjectArchive.h"
#include "fonts/FontEditor.h"
#include "fonts/HZE.h"
#include "frame/FileDispatcher.h"
#include "frame/FileDlg.h"
#include "frame/FileLibrary.h"
#include "frame/FilePreview.h"
#include "frame/HMenue.h"
#include "frame/ModuleState.h"
#include "frame/NewDrawing.h"
#include "frame/ParamLoad.h"
#include "frame/ReliefProjectionMenu.h"
#include "frame/ScreenColours.h"
#include "frame/ScreenFrame.h"
#include "frame/StartOptions.h"
#include "machine/MachineDriver.h"
#include "machine/SerCom.h"
#include "ncout/HandOver.h"
#include "pictures/PictureCommands.h"
#include "pictures/ScanDisplay.h"
#include "platform/CodePage.h"
#include "platform/DisplaySchemes.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/ParamDefaults.h"
#include "platform/ParamFile.h"
#include "platform/WindowTitle.h"
#include "platform/host/Host.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostSignals.h"
#include "relief/core/MeshPreview.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/workspace/MeasuredPointImport.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ModuleState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/TextFrameHooks.h"
#include "text/TextLineRender.h"
#include "text/TextServices.h"
#include "toolpath/blocks/LayerTextLines.h"
#include "toolpath/view3d/PathView.h"
#include "vectordata/HImage.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerText.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vumo {

namespace {

// The write-test text: "TestStringTLV:0123456789!", a double quote and "§$%&/()=?" (§ is 0xA7).
const char kWriteTestText[] = "TestStringTLV:0123456789!\"\xA7$%&/()=?";
static_assert(sizeof(kWriteTestText) - 1 == 35, "the write test writes 35 characters");

// Ends the process before anything that the exit routine needs exists.
[[noreturn]] void EndBeforeStart(const char* why) {
    std::fprintf(stderr, "vumo: %s\n", why);
    SetExitRoutine(nullptr);
    EndProgram(3);
}

// Upper case for folder comparison, umlauts included (program code page).
std::string UpperPath(std::string_view s) {
    std::string u(s);
    for (char& c : u) {
        auto b = static_cast<uint8_t>(c);
        if (b >= 'a' && b <= 'z')
            c = static_cast<char>(b - 32);
        else if (b == 132)
            c = static_cast<char>(142);
        else if (b == 148)
            c = static_cast<char>(153);
        else if (b == 129)
            c = static_cast<char>(154);
    }
    return u;
}

// The path up to and including the separator that ends its first folder.
std::string CutAfterFirstFolder(std::string_view path) {
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') start = 2;
    if (start < path.size() && path[start] == '\\') ++start;
    size_t end = path.find('\\', start);
    return std::string(end == std::string_view::npos ? path : path.substr(0, end + 1));
}

void DeleteIfExists(const char* name) {
    DeleteFileIfExists((Program.WorkFolder + name).view());
}

} // namespace

// ---- Process entry and module start-up ---------------------------------------------------

void ConnectModules() {
    FrameServices.ChooseFile = ChooseFile;
    FrameServices.RestoreMainScreen = RestoreMainScreen;
    FrameServices.RestoreMainScreenWithPicture = RestoreMainScreenWithPicture;
    FrameServices.AskSaveChanges = AskSaveChanges;
    FrameServices.SetGraphicMode = SetGraphicMode;
    FrameServices.EditScreenColours = EditScreenColours;
    FrameServices.ShowMainMenuLoop = ShowMainMenuLoop;
    FrameServices.SetSidePanelValue = SetSidePanelValue;
    FrameServices.SetSidePanelAvailable = SetSidePanelAvailable;
    FrameServices.ClearSidePanel = ClearSidePanel;
    FrameServices.ShowProjectFolderList = ShowProjectFolderPanel;
    FrameServices.CloseProjectFolderList = CloseProjectFolderPanel;
    FrameServices.DispatchFileCommand = DispatchFileCommand;
    FrameServices.SetLineHeightsLinear = ApplyZRamp;
    FrameServices.InputCubicBezier = InputCubicBezier;
    ViewRedrawHooks.DrawTextLines = DrawTextLines;
    // The font engine's messages and questions in the program's boxes.
    FontEngine.ShowMessage = [](std::string_view text, bool error) {
        if (error)
            ShowError(Str255(text));
        else
            ShowInfo(Str255(text));
    };
    FontEngine.AskYesNo = [](std::string_view text) { return AskYesNo(Str255(text)); };
    LayerTextHooks.RenderLayerTextLines = RenderLayerTextLines;
    ConnectSharedDialogs();
}

void ModuleStartUp() {
    // Each module sets its own globals to their defaults; the modules that do more than that at
    // start-up are called here in the program's order.
    Win.WheelDelta = 0;
    ResetTransformDialogState();
    InitCadView();
    InitFontEngine();
    Media = TMediaState{};
    ResetGreyWeights();
    AllocUndoBlocks();
    DeleteUndoSnapshotFiles();
    EnsureCamStoreFile();
    SetViewDefaults();
    PdfImportDefaults();
    PdfPageDefaults();
    SetReliefFolder();
    // The parameter dialog chooses tools through the tool table's editor.
    ParamDialogs.ToolChooserHook = ToolSelectHook;
    // The STL preview has its triangles rendered by the relief core.
    FilePreviews.MeshPreviewHook = TriangleFilePreviewHook;
    ConnectModules();
    ConnectTextFrameHooks();
    ConnectReliefWorkspaceHooks();
    // The DXF support points of the relief import are read by the drawing's DXF reader.
    MeasuredPointFrame.ReadDxfFile = [](std::string_view dxf, std::string_view vectorFile,
                                        std::string_view textFile, std::string_view lineTypeFile) {
        TDxfReport report;
        ReadDxfFile(dxf, vectorFile, textFile, lineTypeFile, report);
        return report.Result == DxfDone;
    };
}

void ConnectReliefWorkspaceHooks() {
    // The relief workspace builds its tabs' menu bar and reaches the tool table's files, the
    // project commands, the path layers of the stamp and relief milling, the oblique preview of
    // tool paths and the DIN/ISO reader through the frame.
    TReliefWorkspaceHooks& r = ReliefWorkspaceFrame;
    r.BuildMenuBar = BuildMenuBar;
    r.BuildTopMenuLine = BuildTopMenuLine;
    r.StartOptionsMenu = StartOptionsMenu;
    r.ExportToolTable = ExportToolTable;
    r.ImportToolTable = ImportToolTable;
    r.TakeOverPathLayers = TakeOverPathLayers;
    r.ShowPathLayerIndicator = [](bool held) {
        Menus.PLayerSwitch = held ? 1 : 0;
        DrawPLayerIndicator();
    };
    r.ShowHelpPage = ShowHelpPage;
    r.RedrawWorkspace = RedrawWorkspace;
    r.SetZAboveZeroWarning = SetZAboveZeroWarning;
    r.EditHeightDirection = EditZAboveZeroWarning;
    r.CloseProject = CloseProject;
    r.ProjectMenu = OpenProject;
    r.SaveProject = [] { SaveProject(); };
    r.DrawLinesOblique3D = DrawObliquePreview;
    r.ShowProjectedPaths3D = ShowProjectedPaths3D;
    r.ConvertIsoNcToLines = ConvertIsoNcToLines;
    r.ProjectFileOntoRelief = ProjectFileOntoRelief;
    r.ChooseAutoHandOver = ChooseAutoHandOver;
    r.ReadyForAutoHandOver = [] {
        if (!IsAutoHandOverActive()) ChooseAutoHandOver();
        return CheckHandOverProgram() == 0;
    };
    r.ConfirmQuit = ConfirmQuit;
}

void ConnectTextFrameHooks() {
    // The text workspace reads its commands through the main input loop and shows its values in
    // the side panel.
    TTextFrameHooks& t = TextFrame;
    t.ReadCommand = ShowMainMenuLoop;
    t.RestoreMainScreenWithPicture = RestoreMainScreenWithPicture;
    t.SidePanelValue = SetSidePanelValue;
    t.SidePanelGreyValue = [](int16_t row, const Str255& value) {
        SetSidePanelColouredValue(row, value, 7);
    };
    t.SidePanelPicture = SetSidePanelPicture;
    t.SidePanelLabel = SidePanelRowLabel;
}

int ProgramEntry(const std::vector<std::string>& arguments) {
    // The same start values that the tests' sessions begin from.
    ResetModuleState();
    Program.Arguments = arguments;
    ModuleStartUp();
    ProgramMain();
    // The normal end of the process runs the exit routine.
    EndProgram(0);
}

void ProgramMain() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SetProgramFolder();
    AssignMenuTextFile((Program.ProgramFolder + "Vumo.TXT").view());
    InitProgram();
    OpenCommandLineFile(Program.Arguments);
    RunMainLoop();
}

void SetProgramFolder() {
    Str255 path;
    GetProgramPath(path, 255);
    Str255 folder = PathDirectory(path.view());
    Str255 current = ExpandPath("");
    if (!(current == folder)) {
        ChangeDir(folder.view());
        IOResult();
    }
    InitFolders();
}

void InitFolders() {
    Program.ProgramFolder = ExpandPath("");
    Program.WorkFolder = Program.ProgramFolder;
}

// ---- Start-up ----------------------------------------------------------------------------

bool IsUnderProgramFiles(std::string_view programPath, std::string_view programFilesDir) {
    if (programFilesDir.empty()) return false;
    const std::string prog = UpperPath(programPath);
    const std::string files = UpperPath(programFilesDir);
    if (UpperPath(CutAfterFirstFolder(prog)) == UpperPath(CutAfterFirstFolder(files))) return true;
    const size_t x86 = files.find(" (X86)");
    if (x86 == std::string::npos) return false;
    return prog.compare(0, x86, files, 0, x86) == 0;
}

bool IsUnderProgramFiles() {
    Str255 path;
    GetProgramPath(path, 255);
    return IsUnderProgramFiles(path.view(), GetProgramFilesDir().view());
}

bool TestFolderWritable() {
    PendingErrorCode = Code(ErrorCode::None);
    const char* name = "Vumo-TestNam.bak";
    TFile f;
    AssignFileChecked(f, name);
    // Written as every save writes, under a new name beside it and then renamed: a test file
    // that a cut-short start left must not make a folder that takes no new file look writable.
    RewriteWholeChecked(f, 1);
    uint32_t n = 0;
    BlockWriteLongChecked(f, kWriteTestText, 35, n);
    CloseFileChecked(f);
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 2);
    char buf[1000];
    uint32_t got = 0;
    BlockReadLongChecked(f, buf, sizeof buf, got);
    CloseFileChecked(f);
    const bool failed =
        PendingErrorCode != 0 || std::string_view(buf, got) != std::string_view(kWriteTestText, 35);
    if (FileExistsChecked(name)) {
        int32_t saved = PendingErrorCode;
        EraseFileChecked(f);
        PendingErrorCode = saved;
    }
    return failed;
}

void NormaliseFileAttributes(std::string_view folder) {
    TSearchRec r;
    const std::string f(folder);
    for (int32_t e = FindFirstChecked(f + "*.*", faArchive, r); e == 0; e = FindNextChecked(r)) {
        if (r.Attr & faDirectory) continue;
        if (r.Attr != faArchive) SetFileAttrChecked((Str255(f) + r.Name).view(), faArchive);
    }
    FindCloseChecked(r);
}

void EnsureWorkFiles() {
    for (const char* name : {kVekAR1, kVekAR2})
        CreateFileIfMissing((Program.WorkFolder + name).view());
    CreateFileIfMissing(WorkReliefName().view());
    for (const char* name : {kFeatureStoreFile, kFrameFile, kTextLinesFile, kScaleFile, kVekArZw})
        CreateFileIfMissing((Program.WorkFolder + name).view());
    CreateMissingLayerFiles();
}

void ResetDataFileSlots() {
    CloseAllDataFiles();
}

void ApplyDisplayOptions() {
    auto g3 = ReadGroup<TScreenSettings>();
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    SelectDisplayScheme(g3.DisplayScheme, curves);
    SetCursorLinePattern(g3.CrossHair);
}

void SetCursorLinePattern(uint8_t choice) {
    switch (choice & 3) {
    case 0:
        Cursor.CursorLinePattern = 0xFFFF;
        break;
    case 1:
        Cursor.CursorLinePattern = 0x3333;
        break;
    case 2:
        Cursor.CursorLinePattern = 0x7070;
        break;
    default:
        break;
    }
}

void CreateProjectFolder() {
    const Str255 path = Program.WorkFolder + "PROJECT";
    if (!DirectoryExistsChecked(path.view())) ForceDirectoriesChecked(path.view());
    if (DirectoryExistsChecked(path.view())) ShowStatusMessage(1, "Create " + path, 274, 261);
}

// The folders that the factory settings offer: the sign layouts' folder and that of the plot
// file. A dialog that starts in one must find it.
void CreateDefaultFolders() {
    for (const char* name : {"HSchild", "Plot"}) {
        const Str255 path = Program.WorkFolder + name;
        if (!DirectoryExistsChecked(path.view())) ForceDirectoriesChecked(path.view());
    }
}

void CheckDataAtStart() {
    int32_t layers = 0, texts = 0;
    CountDamagedLayerRecords(layers);
    CountDamagedTextRecords(texts);
    const int32_t sum = layers + texts;
    if (sum <= 0) return;
    WriteLogEntry(0, LanguageWord(kWordLayerDataError).str() + " " + std::to_string(layers) +
                         " Textdatenfehler= " + std::to_string(texts));
    ShowInfo(GetText(1234, -39) + "\r\n" + std::to_string(sum) + " " + GetText(278, -29));
    Delay(200);
}

void ShowStartWarnings(uint8_t bits) {
    if (bits == 0) return;
    // The settings taken from a backup copy: said after whatever else there is to say.
    const uint8_t code = bits;
    const bool restored = bits & WarnParamRestored;
    bits &= static_cast<uint8_t>(~WarnParamRestored);
    Str255 path;
    GetProgramPath(path, 255);
    char head[16];
    std::snprintf(head, sizeof head, "F: %02u", static_cast<unsigned>(code));
    std::string text = head;
    auto line = [&](const Str255& s) { text += "\r\n" + s.str(); };
    const Str255 where = GetText(124, -15) + " " + path;
    if (bits == 0) {
    } else if (bits == 1) {
        line(GetText(1505, -29));
        line(where);
        line(GetText(4079, -39));
        line(GetText(4080, -39));
    } else if (bits % 2 == 0) {
        line(GetText(4021, -39));
        line(GetText(4022, -39));
    } else {
        line(GetText(1505, -29));
        line(where);
        line(GetText(4021, -39));
        line(GetText(4079, -39));
        line(GetText(4080, -39));
    }
    if (restored) {
        line(GetText(4594, -39));
        line(GetText(4595, -39) + " " + Params.RestoredFrom);
    }
    AskMessageBoxLong(GetProductName(), text.c_str(), MbOk);
}

namespace {
[[noreturn]] void EndInUnwritableFolder() {
    // The exit routine is not installed yet: it would save into the folder.
    const std::string folder = host::RealPath(HostName(Program.ProgramFolder.view()));
    const std::string text = GetText(4598, -40).str() + "\r\n" +
                             ShownPath(Program.ProgramFolder.view()).str() + "\r\n" +
                             GetText(4599, -40).str() + "\r\n\r\n" + GetText(4079, -39).str() +
                             "\r\n" + GetText(4080, -39).str();
    AskMessageBoxLong(GetProductName(), text.c_str(), MbOk);
    EndBeforeStart(("the program folder " + folder +
                    " is not writable; Vumo needs to write its work files there")
                       .c_str());
}
} // namespace

void WaitAtStart() {
    ClearKeyBuffer();
    for (int round = 0; round < 101; ++round) {
        Delay(20);
        PumpAndUpdateButtons();
        if (Win.KeyCount > 0 || GetMouseButtons() != 0) break;
    }
    if (KeyPressed()) ReadKey();
}

void InitProgram() {
    PendingErrorCode = Code(ErrorCode::None);
    uint8_t warnings = 0;
    if (IsUnderProgramFiles()) warnings |= WarnProgramFiles;
    const bool unwritable = TestFolderWritable();
    if (unwritable) {
        // The program ends, after it has said so in its window: nothing of the folder is read
        // or written from here on, the factory settings give the window its look.
        Program.CurrentCommand = 9999;
        PendingErrorCode = Code(ErrorCode::None);
        SetDefaultParams();
    }
    Cursor.BusyCursor = 0;
    InitDibHeader();
    ScreenFrame.RedrawMode = 254;
    ScreenLayout.FrameMode = 1;
    ScreenLayout.GraphicModeFlags = 7;
    Cursor.CursorKindBase = 0;

    if (!unwritable) {
        LoadParamFile();
        if (PendingErrorCode > 0) warnings |= WarnParamFile;
        if (!Params.RestoredFrom.empty()) warnings |= WarnParamRestored;
    }
    ApplyColourScheme(ReadGroup<TScreenSettings>().ColourScheme);
    Gfx.PaletteSize = 245;
    Display.GreyRampBase = 42;
    Gfx.GraphicsState = 0;

    Win.RepaintHook = RedrawWorkspace;
    Win.PrePaintHook = PrePaintWorkspace;
    Win.CloseHook = ShutDownProgram;
    View.ViewRedrawHook = RedrawByMode;
    InstallBackgroundDrawing();
    InstallScanViewDrawing();
    InstallReliefViewDrawing();
    Track.HelpHook = ShowCurrentCommandHelp;
    ParamDialogs.LayerChooserHook = ChooseLayer;

    CreateMainWindow(0, 3);
    OpenGraphics();
    ApplyDisplayOptions();
    KeyPressed();

    OpenMessageFile();
    OpenMenuTextFile();
    ComputeScreenLayout();
    if (unwritable) EndInUnwritableFolder();
    // Under the instance lock, before anything is written: what a killed run left half written
    // goes, wherever it was written.
    SetWholeFileJournal((Program.WorkFolder + "VumoTmp.LST").view());
    RemoveJournaledWholeFileLeftovers();
    NormaliseFileAttributes(Program.WorkFolder.view());
    NormaliseFileAttributes((Program.WorkFolder + "PROJECT\\").view());

    Program.SavedExitRoutine = nullptr;
    SetExitRoutine(ShutDownProgram);

    CaptureMouse();
    Cursor.CursorDrawn = 0;
    SetWorldWindow(View.WorkArea);
    UpdateWindowTitle(kProgramVersion);
    PlayEventSound(10);
    ResetEditorFont();
    if (!FileExistsChecked((Program.WorkFolder + "VumoHZE.PAR").view())) RebuildFontIndex(true);
    ResetDataFileSlots();
    Program.MainFrameActive = 1;
    BuildMenus();

    Cursor.CursorKind = 4;
    ClearKeyBuffer();
    DropSelection();
    CreateMissingLayerFiles();
    FreeFontBuffers();
    InitDefaultFontHeader();
    EnsureWorkFiles();
    CheckFontsPresent();

    TrackMouseInView();
    WaitMouseRelease();
    ReleaseMouse();
    StartJournal();
    InstallCrashJournalLine();
    LoadTextHeader();
    LoadScanSettings();
    RefreshLayerDataFlags();
    CreateProjectFolder();
    CreateDefaultFolders();
    RemoveDrawingSaveLeftovers(Program.WorkFolder.view());
    RemoveDrawingSaveLeftovers((Program.WorkFolder + "PROJECT\\").view());
    CheckDataAtStart();
    ShowStartWarnings(warnings);
    WaitAtStart();
}

// ---- Exit --------------------------------------------------------------------------------

void ShutDownProgram() {
    // The exit routine runs once: a close request that arrives while it runs (it may pump
    // messages) finds it busy.
    static bool running = false;
    VUMO_STATE(running, Command);
    if (running) return;
    struct Running {
        Running() { running = true; }
        ~Running() { running = false; }
    } guard;
    PlayEventSound(30);
    Delay(600);
    for (const char* name : {kWorkReliefBackupFile, kRelief1File, kRelief1BackupFile, kRelief2File,
                             kRelief2BackupFile})
        DeleteIfExists(name);
    SetExitRoutine(Program.SavedExitRoutine);

    if (Program.ReliefWorkspaceActive && FileSizeBytes((Program.WorkFolder + kVekArZw).view()) > 1)
        SelectActiveLayerContents();
    MergeSelectionInto(CurrentLayerFileName());

    // The work area and the usage time go into the parameters.
    auto g3 = ReadGroup<TScreenSettings>();
    g3.WorkArea = View.WorkArea;
    WriteGroup(g3);
    auto g0 = ReadGroup<TGeneralSettings>();
    const int32_t ms = g0.RunMilliseconds;
    g0.RunSeconds = g0.RunSeconds + ms / 1000;
    g0.RunMilliseconds = 0;
    WriteGroup(g0);

    // A request to end from outside (a signal) has nobody to answer a question.
    if (ReadGroup<TScreenSettings>().NoSaveQuestionAtExit == 0 && !host::EndingOnRequest())
        AskSaveChanges(-1, 2);
    LoadDefaultTextLine();
    LoadOrSaveParamImage(0);
    DropSignLayout();
    CloseComPort();
    WriteLogEntryWithTime((LanguageWord(kWordEnd) + " ").view());
    CreateEmptyFile((Program.WorkFolder + kWorkReliefBackupFile).view());

    CloseAllDataFiles();
    FreeFontBuffers();
    FreeViewMarkers();
    DeletePLayerFilesFrom(0);
    FreeMachineDriverState();
    CloseMenuTextFile();
    CloseMessageFile();
    FreeMenuTables();
    FreeUndoBlocks();
    ReleaseMouse();
    DestroyMainWindow();
}

} // namespace vumo
