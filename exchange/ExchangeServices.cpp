#include "exchange/ExchangeServices.h"

#include "frame/FileDlg.h"
#include "frame/HMenue.h"
#include "frame/ScreenColours.h"
#include "frame/VumoPar.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenLayout.h"
#include "platform/HToolBar.h"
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

void ExportH2R(std::string_view file) {
    Str255 folder;
    ReadParamGroup(kDrawingFolderGroup, &folder, sizeof folder);
    Str255 target;
    ChooseFile(folder, Str255(), 3, 1, target);
    if (target.Empty()) return;
    folder = PathDirectory(target.view());
    WriteParamGroup(kDrawingFolderGroup, &folder, sizeof folder);
    AskRemoveLayerMarkers(file);
    CopyVectorFileEx(file, target.view(), CopyCreate, 0);
}

namespace {
// The undo flags an import takes its snapshot with (one undo step takes the import back).
uint16_t ImportUndoFlags(uint16_t command) {
    switch (command) {
    case 3008:
    case 3021:
    case 3022:
    case 3024:
    case 3027:
        return UndoAllLayers;
    case 3014:
    case 3026:
        return UndoAllLayers | UndoTextLines;
    default:
        return UndoActiveLayer;
    }
}

bool IsImportCommand(uint16_t command) {
    switch (command) {
    case 3002:
    case 3003:
    case 3006:
    case 3007:
    case 3008:
    case 3009:
    case 3014:
    case 3016:
    case 3017:
    case 3018:
    case 3019:
    case 3021:
    case 3022:
    case 3023:
    case 3024:
    case 3026:
    case 3027:
    case 3028:
    case 3029:
    case 3030:
        return true;
    default:
        return false;
    }
}

// The status bar text of an export, after message 193.
const char* ExportLiteral(uint16_t command) {
    switch (command) {
    case 3101:
    case 3127:
        return " ZEI";
    case 3102:
        return " EPS";
    case 3103:
        return " HP-GL";
    case 3104:
        return " DXF";
    case 3105:
        return " ASCII";
    case 3106:
        return " RO1";
    case 3108:
        return " isel-ADI";
    case 3110:
    case 3111:
        return " H2R";
    case 3112:
        return " DIN/ISO auto";
    case 3117:
        return " DATRON";
    case 3118:
        return " Kuhlmann SOR";
    case 3119:
        return " Roland Printer";
    case 3122:
        return " Baublys DIG";
    case 3124:
        return " Generic CADD MCR";
    case 3125:
        return " Mastercam NCI";
    case 3126:
        return " Baublys AH3";
    case 3128:
        return " Baublys .3";
    case 3129:
        return " Nill & Ritz LOG";
    case 3130:
        return " LANG LDP";
    case 3131:
    case 3132:
        return " Tolvan SLD";
    case 3133:
        return " Bitmap BMP/GIF/JPG";
    case 3134:
        return " via printer";
    default:
        return nullptr;
    }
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

void RunImport(uint16_t command) {
    // An import is one undo step: the selection goes back first, then the snapshot is taken.
    MergeSelectionIntoActiveLayer();
    SaveUndoSnapshot(ImportUndoFlags(command));
    if (command == 3014)
        ImportDrawingFile(1);
    else
        ReportFeatureMissing(command);
}

bool RunExport(uint16_t command, const Str255& file, bool automatic) {
    DrawCommandBar();
    if (command == 3193)
        ShowStatusMessage(0, GetText(1709, -20), 261, 12);
    else if (const char* literal = ExportLiteral(command))
        ShowStatusMessage(0, GetText(193, -8) + literal, 261, 12);
    switch (command) {
    case 3106:
        ExportVectorFile(file.view());
        return true;
    case 3107:
        ReportFeatureMissing(command);
        return true;
    case 3110:
    case 3111:
        ExportH2R(file.view());
        return true;
    case 3112:
        ReportFeatureMissing(command);
        return true;
    case 3113:
        ReportFeatureMissing(command);
        return true;
    case 3123:
        return true;
    case 3131:
        ExportPathFileAsDrawing(file, 1);
        return true;
    case 3132:
        ExportPathFileAsDrawing(file, 2);
        return true;
    case 3101:
    case 3102:
    case 3103:
    case 3104:
    case 3105:
    case 3108:
    case 3109:
    case 3115:
    case 3117:
    case 3118:
    case 3119:
    case 3122:
    case 3124:
    case 3125:
    case 3126:
    case 3127:
    case 3128:
    case 3129:
    case 3130:
    case 3133:
    case 3134:
    case 3193:
    case 3200:
        (void)automatic; // the formats' automatic variants come with the formats
        ReportFeatureMissing(command);
        return true;
    default:
        return false;
    }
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
    } else if (IsImportCommand(command)) {
        RunImport(command);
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
