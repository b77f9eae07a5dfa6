/*
 * Carries out the file commands by number: views, imports, exports, printing and hand-over to
 * machines. DispatchFileCommand looks the number up in kFileCommands and runs the row's function
 * with the command, the file name and the automatic flag, then shows any pending error. Import
 * rows go through templates that merge the selection and save an undo snapshot before anything is
 * read, and most export rows first show their status text. Opening a drawing from the command line
 * stands apart from the table.
 */
#include "frame/FileDispatcher.h"

#include "drawing/DrawingFileCommands.h"
#include "drawing/VectorFiles.h"
#include "exchange/ADATRON.h"
#include "exchange/APTImp.h"
#include "exchange/AsciiVectors.h"
#include "exchange/Baublys.h"
#include "exchange/DINIMP.h"
#include "exchange/DXFImp.h"
#include "exchange/EXCELLON.h"
#include "exchange/ExchangeServices.h"
#include "exchange/HEPS.h"
#include "exchange/HPGL.h"
#include "exchange/H_MCR.h"
#include "exchange/KSOR.h"
#include "exchange/LANGLDP.h"
#include "exchange/Mastercam.h"
#include "exchange/NRLOG.h"
#include "exchange/PdfImportWindow.h"
#include "exchange/VectorExport.h"
#include "exchange/VumoDXF.h"
#include "exchange/WIN_WMF.h"
#include "exchange/ZEI.h"
#include "exchange/exporthelper/ExportHelper.h"
#include "exchange/printing/PictureExport.h"
#include "exchange/printing/Printing.h"
#include "exchange/reports/LayerReport.h"
#include "machine/HLaser.h"
#include "machine/HPGLImpVHF.h"
#include "machine/HPGL_3D.h"
#include "machine/HPGL_Roland.h"
#include "machine/HpglWriter.h"
#include "machine/MachineMenu.h"
#include "ncout/HandOver.h"
#include "ncout/NcOutput.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "toolpath/ToolpathServices.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

// Only the first argument counts. Anything but an existing .SLD, .RO1 or .H2R file is passed over
// without a message from here.
void OpenCommandLineFile(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return;
    const Str255 name(arguments[0]); // at most 255 characters
    Str255 ext = PathPart(name.view(), 'E');
    // Makes the comparison below independent of case, so "part.sld" is accepted too.
    UpperCaseUmlauts(ext);
    if (!(ext == ".SLD" || ext == ".RO1" || ext == ".H2R")) return;
    // The file is looked for first, so the user is not asked about saving for a file that is not
    // there. A true answer from AskSaveBeforeOpen ends the opening with the current drawing left
    // in place.
    if (!FileExistsChecked(name.view()) || AskSaveBeforeOpen()) return;
    OpenDrawingFile(name, 0);
    // The counts are refreshed and the view fitted only once the new drawing is loaded, as both
    // depend on its contents.
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
}

namespace {
// The status bar text of an export, after message 193.
struct TExportLiteral {
    uint16_t command;
    // Starts with a space, because it is appended directly to the message text.
    const char* text;
};
// Searched from the top by command number. It needs a row only for exports that call
// ShowExportStatus and should name their format; 3107, 3113 and 3123 call it without having one.
constexpr TExportLiteral kExportLiterals[] = {
    {3101, " ZEI"},
    {3102, " EPS"},
    {3103, " HP-GL"},
    {3104, " DXF"},
    {3105, " ASCII"},
    {3106, " RO1"},
    {3108, " isel-ADI"},
    {3110, " H2R"},
    {3111, " H2R"},
    {3112, " DIN/ISO auto"},
    {3117, " DATRON"},
    {3118, " Kuhlmann SOR"},
    {3119, " Roland Printer"},
    {3122, " Baublys DIG"},
    {3124, " Generic CADD MCR"},
    {3125, " Mastercam NCI"},
    {3126, " Baublys AH3"},
    {3127, " ZEI"},
    {3128, " Baublys .3"},
    {3129, " Nill & Ritz LOG"},
    {3130, " LANG LDP"},
    {3131, " Tolvan SLD"},
    {3132, " Tolvan SLD"},
    {3133, " Bitmap BMP/GIF/JPG"},
    {3134, " via printer"},
};

const char* ExportLiteral(uint16_t command) {
    for (const auto& row : kExportLiterals)
        if (row.command == command) return row.text;
    // No row is not an error: ShowExportStatus then leaves out the message.
    return nullptr;
}

// The view commands: on the active layer file the whole view, on any other file that file.
bool RunViewCommand(uint16_t command, const Str255& file) {
    // Decides between the two families of calls below: those for the whole view, given kind 2, and
    // those for a single file, given its name and 1.
    const bool active = file == CurrentLayerFileName();
    switch (command) {
    case 1102:
        active ? RedrawViewKind(2) : RedrawFile(file, 1);
        break;
    case 1105:
        if (active) {
            // In the active case of 1105 to 1107 this flag is set before the view call, so keep
            // that order when adding a similar command.
            ScreenLayout.GraphicArea.flag = 1;
            RedrawViewRect(View.WorkArea, 2);
        } else {
            RedrawFileInRect(file, View.WorkArea, 1);
        }
        break;
    case 1106:
        if (active) {
            ScreenLayout.GraphicArea.flag = 1;
            ZoomOutCommand(2);
        } else {
            ZoomOut3x(file, 1);
        }
        break;
    case 1107:
        if (active) {
            ScreenLayout.GraphicArea.flag = 1;
            ZoomWindowCommand(2);
        } else {
            ZoomWindow(file, 1);
        }
        break;
    case 1111:
        active ? ZoomExtentsCommand(2) : ZoomToExtents(file, 1);
        break;
    case 1114:
        active ? ZoomMenu(Str255(), 2, 255) : ZoomMenu(file, 1, 255);
        break;
    default:
        // Leaves before the mark button is touched, so an unknown command changes nothing.
        return false;
    }
    // Reached only after one of the view commands has run. Views of another file leave the button
    // as it is.
    if (active) PressMarkButton();
    return true;
}

// An import merges the selection back first, so that the undo snapshot holds it and one undo
// step takes the import back; the snapshot holds every layer the import may write. The drawing
// and the DXF import may bring text lines too.
template <void (*Import)()> void ImportWithTextLines(uint16_t, const Str255&, bool) {
    // The order of these three steps matters: a snapshot taken before the merge would lack the
    // selected vectors, and one taken after the import could not take it back.
    MergeSelectionIntoActiveLayer();
    SaveUndoSnapshot(UndoAllLayers | UndoTextLines);
    Import();
}

// Gives ImportDrawingFile its fixed argument, so that it fits the parameterless function the
// template above takes.
void ImportDrawingMerged() {
    ImportDrawingFile(1);
}

// The imports that read the file the dispatcher was given.
template <void (*Import)(std::string_view), uint16_t Undo>
void ImportGivenFile(uint16_t, const Str255& file, bool) {
    MergeSelectionIntoActiveLayer();
    // Undo names what the snapshot stores and is chosen for each import in the table. An import
    // that begins to write other layers needs UndoAllLayers there, otherwise undo would bring back
    // only the active one.
    SaveUndoSnapshot(Undo);
    Import(file.view());
}
// The name is dropped because ImportGerberDrill takes none. The wrapper only gives it the
// signature ImportGivenFile needs, so it gets the same merge and snapshot as the others.
void ImportGerber(std::string_view) {
    ImportGerberDrill();
}
// The Mastercam menu imports into the active layer.
void ImportMastercam(std::string_view) {
    ImportMastercamMenu();
}
// The vhf import writes both of its targets into the active layer file.
void ImportVhfIntoFile(std::string_view file) {
    // Both targets being the same file, a snapshot of the active layer is enough for this import
    // in the table.
    ImportVhfHpgl(file, file);
}

// Every export first shows what it writes in the status bar.
void ShowExportStatus(uint16_t command) {
    // The command bar is redrawn for every command that comes here, also for one that has no text
    // to show.
    DrawCommandBar();
    // The export helper has a complete message of its own, while the other exports share message
    // 193 followed by their format. For 3104 that is message 193 and " DXF".
    if (command == 3193)
        ShowStatusMessage(0, GetText(1709, -20), 261, 12);
    else if (const char* literal = ExportLiteral(command))
        ShowStatusMessage(0, GetText(193, -8) + literal, 261, 12);
}

void ViewRow(uint16_t command, const Str255& file, bool) {
    // The result can be dropped, because the table sends only numbers here that RunViewCommand
    // knows: 1102, 1105 to 1107, 1111 and 1114.
    RunViewCommand(command, file);
}

// The hand-over targets that read HPGL or DXF get the files of the machine and exchange writers.
const THandOverWriters kHandOverWriters{
    [](std::string_view input, std::string_view output) {
        // Adds the dialect as a fixed third argument, so that WriteHpglFile fits the writer's form
        // of input and output name. ExportDxfFile has that form already.
        return WriteHpglFile(input, output, kHpglDialect2D);
    },
    ExportDxfFile,
};

// The file dispatcher's table.
// clang-format off
const TCommandRow<TFileCommandRun> kFileCommands[] = {
    {1092, [](uint16_t, const Str255&, bool) { FrameServices.EditScreenColours(); }, "main"},
    {1102, ViewRow, "main"},
    {1105, 1107, ViewRow, "main"},
    {1111, ViewRow, "main"},
    {1114, ViewRow, "main"},
    {7926, [](uint16_t, const Str255&, bool) { ChooseActiveLayer(0); PressMarkButton(); ClearZoomBoxMode(); }, "main"},

    // Imports.
    {3002, ImportGivenFile<ImportZeiDrawing, UndoActiveLayer>},
    {3003, ImportGivenFile<ImportZeiProject, UndoActiveLayer>},
    {3006, ImportGivenFile<ImportAiEpsCommand, UndoAllLayers>},
    {3007, ImportGivenFile<RunPdfImport, UndoActiveLayer>},
    {3008, ImportGivenFile<ImportHpglFile, UndoAllLayers>},
    {3009, ImportGivenFile<ImportGerber, UndoAllLayers>},
    {3014, ImportWithTextLines<ImportDrawingMerged>},
    {3016, ImportGivenFile<ImportAsciiVectors, UndoActiveLayer>},
    {3017, ImportGivenFile<ImportMcrCommand, UndoActiveLayer>},
    {3018, ImportGivenFile<ImportWmf, UndoActiveLayer>},
    {3019, ImportGivenFile<ImportMastercam, UndoActiveLayer>},
    {3021, ImportGivenFile<ImportDigFile, UndoAllLayers>},
    {3022, ImportGivenFile<ImportSorProgram, UndoAllLayers>},
    {3023, ImportGivenFile<ImportExcellon, UndoAllLayers>},
    {3024, ImportGivenFile<ImportAh3File, UndoAllLayers>},
    {3026, ImportWithTextLines<ImportDxf>},
    {3027, ImportGivenFile<ImportDinIsoCommand, UndoAllLayers>},
    {3028, ImportGivenFile<ImportAptCommand, UndoActiveLayer>},
    {3029, ImportGivenFile<ImportLogFile, UndoActiveLayer>},
    {3030, ImportGivenFile<ImportVhfIntoFile, UndoActiveLayer>},

    // Exports of the path file.
    {3101, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportZeiDrawing(file.view()); }},
    {3102, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportEpsCommand(file.view()); }},
    {3103, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportPlainHpgl(file.view()); }},
    {3104, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportDxf(file.view()); }},
    {3105, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportAsciiVectors(file.view()); }},
    {3106, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportVectorFile(file.view()); }},
    // Automatic: the stored controller (asked for when none is stored).
    {3107, [](uint16_t c, const Str255& file, bool automatic) {
        // The status is shown before the controller is chosen, so it already stands there while
        // the user is being asked. 3107 has no literal, so only the command bar is redrawn.
        ShowExportStatus(c);
        automatic ? OutputNcStoredController(file.view()) : ChooseNcAndWrite(file.view());
    }},
    {3108, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); WriteIselAdiFile(file.view()); }},
    {3109, [](uint16_t, const Str255& file, bool automatic) {
        // Unlike most exports, this row and the laser row 3115 show no status here and go straight
        // to the automatic run or the menu.
        automatic ? RunHpglAuto(file.view()) : RunHpglMenu(file.view());
    }},
    {3110, 3111, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportH2R(file.view()); }},
    {3112, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); OutputNcAuto(file.view()); }},
    {3113, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); HandOverOutput(file.view(), kHandOverWriters); }, "main: Save"},
    {3115, [](uint16_t, const Str255& file, bool automatic) {
        // The flag chooses between running at once and letting the user decide in the menu; both
        // get the same path file.
        automatic ? RunLaserAuto(file.view()) : RunLaserMenu(file.view());
    }},
    {3117, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportDatronCommand(file.view()); }},
    {3118, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportSorProgram(file.view()); }},
    {3119, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); RunRolandPrinterExport(file.view()); }},
    {3122, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportDigFile(file.view()); }},
    {3123, [](uint16_t c, const Str255&, bool) { ShowExportStatus(c); }},
    {3124, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportMcrCommand(file.view()); }},
    {3125, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportNciFile(file.view()); }},
    {3126, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportAh3File(file.view(), 2); }},
    {3127, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportZeiProject(file.view()); }},
    {3128, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportDot3File(file.view()); }},
    {3129, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportLogFile(file.view()); }},
    {3130, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportLangLdp(file.view()); }},
    {3131, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportPathFileAsDrawing(file, 1); }},
    {3132, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportPathFileAsDrawing(file, 2); }},
    {3133, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ExportPicture(file.view()); }},
    // Automatic: the kept printer without asking.
    {3134, [](uint16_t c, const Str255& file, bool automatic) { ShowExportStatus(c); PrintPathFileTrueScale(file.view(), automatic); }},
    {3193, [](uint16_t c, const Str255& file, bool) { ShowExportStatus(c); ShowExportHelper(file.view()); }},
    {3200, [](uint16_t, const Str255& file, bool) { RunMachineMenu(file, -1); }},
};
// clang-format on
} // namespace

// The span points at the constant table, which lasts as long as the program, so callers may keep
// it. A row can cover a range of numbers: 1105 to 1107 share one, and 1106 is found through it.
std::span<const TCommandRow<TFileCommandRun>> FileCommandRows() {
    return kFileCommands;
}

bool DispatchFileCommand(uint16_t command, std::string_view fileName, bool automatic) {
    // This copy lives until the command has returned, so the views of it that the rows pass on
    // stay valid during the whole run. A row that wanted to keep the name longer would have to
    // copy it.
    const Str255 file(fileName);
    const auto* row = FindCommandRow(FileCommandRows(), command);
    if (row) row->run(command, file, automatic);
    // Comes after the command, so that an error it left pending is shown before control goes back
    // to the caller. It also runs when no row was found.
    ShowPendingError();
    // Tells whether the command belongs to this table, not whether it succeeded: a cancelled or
    // failed export still returns true.
    return row != nullptr;
}

} // namespace vumo
