#include "pictures/PictureMode.h"

#include "pictures/ScanDisplay.h"
#include "pictures/ScanEditing.h"
#include "pictures/ScanImport.h"
#include "pictures/Vectorise.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <string>

namespace vumo {

namespace {

// The cursor of the picture mode.
constexpr uint8_t kPictureModeCursor = 5;
// The view kind of the drawing that the layer choice redraws.
constexpr int16_t kDrawingView = 1;
// The view kind of the whole drawing, shown when the mode ends.
constexpr int16_t kWholeDrawingView = 2;
// The help picture under the side panel.
constexpr char kHelpPicture[] = "M6-Scanner.gif";
// The scan program's path is shown in its menu entry up to this many characters.
constexpr size_t kProgramPathShown = 49;

// The outputs a scan program may leave, in the order they are taken.
constexpr const char* kScanOutputs[] = {kScanOutputPcx, kScanOutputBmp, kScanOutputTif};

void ChooseLayerAndRedraw(uint16_t) {
    ChooseActiveLayer(0);
    RedrawFileInRect(Str255(), View.WorkArea, kDrawingView);
}

// The clipboard's bitmap as the scan bitmap, shown.
void TakeClipboardBitmap() {
    if (!ClipboardBitmapToScanFile()) return;
    WriteBackScanSettings();
    FitScanBitmap();
}

// clang-format off
const TCommandRow<TPictureModeRun> kPictureModeCommands[] = {
    // The view, the screen and the layer.
    {1092, [](uint16_t) { FrameServices.EditScreenColours(); }},
    {1105, [](uint16_t) { FitScanBitmap(); }},
    {1106, [](uint16_t) { ZoomScanView(false); }},
    {1107, [](uint16_t) { ZoomScanView(true); }},
    {7926, ChooseLayerAndRedraw},

    // Vectorising into the active layer: outlines and centre lines.
    {8002, [](uint16_t) { VectoriseCommand(10); }},
    {8003, [](uint16_t) { VectoriseCommand(11); }},

    // The picture in and out.
    {8201, [](uint16_t) { ImportScanPictureCommand(); }},
    {8202, [](uint16_t) { ScannerCommand(); }},
    {8203, [](uint16_t) { ExportScanPcxCommand(); }},

    // Morphology.
    {8205, [](uint16_t) { ErodeScanBitmap(); }},
    {8206, [](uint16_t) { ThinScanCommand(); }},
    {8207, [](uint16_t) { OutlineScanBitmap(); }},

    // Editing.
    {8210, [](uint16_t) { EditScanPixels(); }},
    {8211, [](uint16_t) { FillScanWindow(1); }},
    {8212, [](uint16_t) { FillScanWindow(2); }},
    {8213, [](uint16_t) { CropScanBitmap(); }},
    {8214, [](uint16_t) { InvertScanCommand(); }},
    {8215, [](uint16_t) { DilateScanCommand(); }},
    {8217, [](uint16_t) { SmoothScanMenu(); }},
    {8218, 8220, [](uint16_t c) { EditScanPolygon(static_cast<int16_t>(c - 8218)); }},
    {8221, [](uint16_t) { ThinScanRepeated(); }},
};
// clang-format on

} // namespace

std::span<const TCommandRow<TPictureModeRun>> PictureModeRows() {
    return kPictureModeCommands;
}

bool RunPictureModeCommand(uint16_t command) {
    const auto* row = FindCommandRow(PictureModeRows(), command);
    if (!row) return false;
    row->run(command);
    return true;
}

void ScanInfoPairs(TLabelValue (&pairs)[7]) {
    const Str255 size = ScanBitmapPresent()
                            ? Str255(IntToStr32(ScanState.ScanWidth, 1).str() + "x" +
                                     IntToStr32(ScanState.ScanHeight, 1).str())
                            : GetText(279, -39);
    pairs[0] = {size, Str255()};
    pairs[1] = {GetText(292, -39), Str255(IntToStr32(ScanState.ScanResolution, 1).str())};
    pairs[2] = {GetText(190, -39), Str255(IntToStr32(LayerFiles.ActiveLayer, 1).str())};
}

void ShowScanInfoPanel() {
    TLabelValue pairs[7];
    ScanInfoPairs(pairs);
    ShowLabelValuePanel(GetText(136, -39), pairs);
}

void FindScanOutputFile(Str255& fileName) {
    for (const char* name : kScanOutputs)
        if (FileExistsChecked(WorkFile(name).view())) {
            fileName = Str255(name);
            return;
        }
}

Str255 CurrentScanProgram() {
    TScanProgramSettings s = ReadGroup<TScanProgramSettings>();
    if (!s.ProgramPath.Empty() && !FileExistsWild(s.ProgramPath.view())) {
        s.ProgramPath = Str255();
        WriteGroup(s);
    }
    return s.ProgramPath;
}

void PickScanProgram() {
    Str255 path;
    FrameServices.ChooseFile(Str255(), Str255(".EXE"), 0, 0, path);
    if (path.Empty()) return;
    TScanProgramSettings s = ReadGroup<TScanProgramSettings>();
    s.ProgramPath = path;
    WriteGroup(s);
}

void RunScanProgram(const Str255& program) {
    // A stale scan is never taken for the new one.
    for (const char* name : kScanOutputs) DeleteFileIfExists(WorkFile(name).view());
    // The program is started without arguments; quotes keep a path with blanks one argument.
    RunProgramWaitClick(Str255("\"" + program.str() + "\""), 1);
    if (ClipboardHasBitmap()) {
        TakeClipboardBitmap();
        return;
    }
    Str255 output;
    FindScanOutputFile(output);
    if (!output.Empty()) ImportPictureForVectorising(WorkFile(output.view()));
}

void ScannerCommand() {
    const Str255 program = CurrentScanProgram();
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = "Scanner";
    menu.picture = "ScannerLogo";
    menu.pictureWidth = 50, menu.pictureHeight = 38;
    ShortString<39> lines[11];
    lines[0] = GetText(2218, -39).view();
    lines[1] = GetText(2219, -39).view();
    menu.extraLines = &lines;
    // The entries in their order; what each one does.
    enum class Entry { Clipboard, Program, Choose };
    Entry entries[3];
    int n = 0;
    if (ClipboardHasBitmap()) {
        menu.texts[n] = GetText(1919, -39);
        menu.keys[n] = "ZwiEinfgueg";
        entries[n++] = Entry::Clipboard;
    }
    if (!program.Empty()) {
        menu.texts[n] = Str255(program.view().substr(0, kProgramPathShown));
        menu.keys[n] = "SCANNER";
        entries[n++] = Entry::Program;
    }
    menu.texts[n] = GetText(1706, -39);
    menu.keys[n] = "SPEICHE";
    entries[n++] = Entry::Choose;
    ShowIconMenu(menu);
    if (menu.result < 1 || menu.result > n) return;
    switch (entries[menu.result - 1]) {
    case Entry::Clipboard:
        TakeClipboardBitmap();
        break;
    case Entry::Program:
        RunScanProgram(program);
        break;
    case Entry::Choose:
        PickScanProgram();
        break;
    }
}

void PictureModeWorkspace(int16_t menuMode) {
    const int16_t menuBefore = Program.MenuMode;
    Program.Workspace = WorkspaceScanner;
    RefreshGraphicsToolbar();
    FrameServices.RestoreMainScreenWithPicture(menuMode, Str255(kHelpPicture));
    LoadScanSettings();
    FitScanBitmap();
    ShowScanInfoPanel();
    Cursor.CursorKindSaved = kPictureModeCursor;
    // Without the frame's input loop there is nothing to choose from.
    while (FrameServices.ShowMainMenuLoop) {
        HideMouseCursor();
        Cursor.CursorKind = kPictureModeCursor;
        FrameServices.ShowMainMenuLoop();
        RefreshGraphicsToolbar();
        RunPictureModeCommand(Program.CurrentCommand);
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
        WaitMouseRelease();
        ScreenFrame.ScreenState = 0;
        if (Program.CurrentCommand >= 9998) break;
    }
    Program.Workspace = WorkspaceDrawing;
    // Back in the drawing: its menus, and the drawing where the picture lay, so that contours
    // just traced are seen at once. The command that ended the mode stays.
    const uint16_t next = Program.CurrentCommand;
    FrameServices.RestoreMainScreen(menuBefore);
    Program.CurrentCommand = next;
    RedrawViewRect(TraceExtents(), kWholeDrawingView);
}

} // namespace vumo
