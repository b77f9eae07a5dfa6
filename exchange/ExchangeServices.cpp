#include "exchange/ExchangeServices.h"

#include "exchange/DXFImp.h"
#include "exchange/EXCELLON.h"
#include "exchange/HEPS.h"
#include "exchange/HPGL.h"
#include "exchange/VumoDXF.h"
#include "exchange/WIN_WMF.h"

#include "frame/FileDlg.h"
#include "frame/HMenue.h"
#include "frame/ScreenColours.h"
#include "ncout/HandOver.h"
#include "ncout/NcOutput.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "toolpath/ToolpathServices.h"
#include "vectordata/DrawingServices.h"
#include "vectordata/VecUtils.h"
#include "vectordata/VectorFiles.h"

namespace vumo {

namespace {
constexpr int16_t kDrawingFolderGroup = 9;
} // namespace

void OpenCommandLineFile(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return;
    const Str255 name(arguments[0]); // at most 255 characters
    Str255 ext = PathPart(name.view(), 'E');
    UpperCaseUmlauts(ext);
    if (!(ext == ".SLD" || ext == ".RO1" || ext == ".H2R")) return;
    if (!FileExistsChecked(name.view()) || AskSaveBeforeOpen()) return;
    OpenDrawingFile(name, 0);
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
}

Str255 ChooseFileInGroupFolder(int16_t group, std::string_view extension, uint8_t fileClass,
                               uint8_t mode) {
    Str255 folder;
    ReadParamGroup(group, &folder, sizeof folder);
    Str255 chosen;
    ChooseFile(folder, Str255(extension), fileClass, mode, chosen);
    if (chosen.Empty()) return chosen;
    folder = PathDirectory(chosen.view());
    WriteParamGroup(group, &folder, sizeof folder);
    return chosen;
}

void ExportH2R(std::string_view file) {
    const Str255 target = ChooseFileInGroupFolder(kDrawingFolderGroup, "", 3, 1);
    if (target.Empty()) return;
    AskRemoveLayerMarkers(file);
    CopyVectorFileEx(file, target.view(), CopyCreate, 0);
}

namespace {
// The imports with the undo flags of their snapshot (one undo step takes the import back, so
// the snapshot holds every layer the import may write) and their operation on the given file.
struct TImportRow {
    uint16_t command;
    uint16_t undo;
    void (*run)(std::string_view file);
};
constexpr uint16_t kAll = UndoAllLayers, kAllAndText = UndoAllLayers | UndoTextLines;
void ImportDrawing(std::string_view) {
    ImportDrawingFile(1);
}
void ImportDxfCommand(std::string_view) {
    ImportDxf();
}
void ImportGerber(std::string_view) {
    ImportGerberDrill();
}

const TImportRow kImports[] = {
    {3002, UndoActiveLayer, nullptr},
    {3003, UndoActiveLayer, nullptr},
    {3006, kAll, ImportAiEpsCommand},
    {3007, UndoActiveLayer, nullptr},
    {3008, kAll, ImportHpglFile},
    {3009, kAll, ImportGerber},
    {3014, kAllAndText, ImportDrawing},
    {3016, UndoActiveLayer, nullptr},
    {3017, UndoActiveLayer, nullptr},
    {3018, UndoActiveLayer, ImportWmf},
    {3019, UndoActiveLayer, nullptr},
    {3021, kAll, nullptr},
    {3022, kAll, nullptr},
    {3023, kAll, ImportExcellon},
    {3024, kAll, nullptr},
    {3026, kAllAndText, ImportDxfCommand},
    {3027, kAll, nullptr},
    {3028, UndoActiveLayer, nullptr},
    {3029, UndoActiveLayer, nullptr},
    {3030, UndoActiveLayer, nullptr},
};

const TImportRow* FindImport(uint16_t command) {
    for (const auto& row : kImports)
        if (row.command == command) return &row;
    return nullptr;
}

// The status bar text of an export, after message 193.
struct TExportLiteral {
    uint16_t command;
    const char* text;
};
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
    return nullptr;
}

// The view commands: on the active layer file the whole view, on any other file that file.
bool RunViewCommand(uint16_t command, const Str255& file) {
    const bool active = file == CurrentLayerFileName();
    switch (command) {
    case 1102:
        active ? RedrawViewKind(2) : RedrawFile(file, 1);
        break;
    case 1105:
        if (active) {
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
        return false;
    }
    if (active) PressMarkButton();
    return true;
}

void RunImport(const TImportRow& row, const Str255& file) {
    // The selection goes back first, so that the snapshot holds it and undo keeps it.
    MergeSelectionIntoActiveLayer();
    SaveUndoSnapshot(row.undo);
    if (row.run)
        row.run(file.view());
    else
        ReportFeatureMissing(row.command);
}

bool RunExport(uint16_t command, const Str255& file, bool automatic) {
    DrawCommandBar();
    if (command == 3193)
        ShowStatusMessage(0, GetText(1709, -20), 261, 12);
    else if (const char* literal = ExportLiteral(command))
        ShowStatusMessage(0, GetText(193, -8) + literal, 261, 12);
    // One row per export; the formats this version does not have say so.
    // clang-format off
    switch (command) {
    case 3102: ExportEpsCommand(file.view()); break;
    case 3103: ExportPlainHpgl(file.view()); break;
    case 3104: ExportDxf(file.view()); break;
    case 3106: ExportVectorFile(file.view()); break;
    case 3107: // with automatic set, the stored controller (asked for when none is stored)
        automatic ? OutputNcStoredController(file.view()) : ChooseNcAndWrite(file.view());
        break;
    case 3110: case 3111: ExportH2R(file.view()); break;
    case 3108: WriteIselAdiFile(file.view()); break;
    case 3112: OutputNcAuto(file.view()); break;
    case 3113: HandOverOutput(file.view()); break; // in this dispatcher always the hand-over
    case 3123: break;
    case 3131: ExportPathFileAsDrawing(file, 1); break;
    case 3132: ExportPathFileAsDrawing(file, 2); break;
    case 3101: case 3105: case 3109: case 3115:
    case 3117: case 3118: case 3119: case 3122: case 3124: case 3125: case 3126: case 3127:
    case 3128: case 3129: case 3130: case 3133: case 3134: case 3193: case 3200:
        ReportFeatureMissing(command); // their automatic variants come with the formats
        break;
    default: return false;
    }
    // clang-format on
    return true;
}
} // namespace

bool DispatchFileCommand(std::string_view fileName, bool automatic) {
    const Str255 file(fileName);
    const uint16_t command = Program.CurrentCommand;
    bool handled = true;
    if (command == 1092) {
        EditScreenColours();
    } else if (command == 7926) {
        ChooseActiveLayer(0);
        PressMarkButton();
        ClearZoomBoxMode();
    } else if (RunViewCommand(command, file)) {
        // done
    } else if (const TImportRow* import = FindImport(command)) {
        RunImport(*import, file);
    } else if (command >= 3100 && command <= 3249) {
        handled = RunExport(command, file, automatic);
    } else {
        handled = false;
    }
    ShowPendingError();
    return handled;
}

void CloseProject() {
    ReportFeatureMissing(3192);
}
void ProjectMenu() {
    ReportFeatureMissing(3194);
}
void SaveProject() {
    ReportFeatureMissing(3195);
}
void LayerContentsReport(int16_t) {
    ReportFeatureMissing(8917);
}
void PdfImportDefaults() {}
void PdfPageDefaults() {}

} // namespace vumo
