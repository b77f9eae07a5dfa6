#include "exchange/ExchangeServices.h"

#include "frame/FileDlg.h"
#include "frame/VumoPar.h"
#include "frame/pVumo.h"
#include "ncout/HandOver.h"
#include "ncout/NcOutput.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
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

bool DispatchFileCommand(std::string_view fileName, bool automatic) {
    const Str255 file(fileName);
    const uint16_t command = Program.CurrentCommand;
    bool handled = false;
    if (command == 3014) {
        // A merge is one undo step: the selection goes back first, then the snapshot is taken.
        MergeSelectionIntoActiveLayer();
        SaveUndoSnapshot(UndoAllLayers | UndoTextLines);
        ImportDrawingFile(1);
        handled = true;
    } else if (command >= 3100 && command <= 3249) {
        DrawCommandBar();
        const char* literal = command == 3106                        ? " RO1"
                              : (command == 3110 || command == 3111) ? " H2R"
                                                                     : nullptr;
        if (literal) ShowStatusMessage(0, GetText(193, -8) + literal, 261, 12);
        handled = true;
        switch (command) {
        case 3106:
            ExportVectorFile(file.view());
            break;
        case 3110:
        case 3111:
            ExportH2R(file.view());
            break;
        case 3107: // with automatic set, the stored controller (asked for when none is stored)
            automatic ? OutputNcStoredController(file.view()) : ChooseNcAndWrite(file.view());
            break;
        case 3112:
            ShowStatusMessage(0, GetText(193, -8) + " DIN/ISO auto", 261, 12);
            OutputNcAuto(file.view());
            break;
        case 3113: // in this dispatcher always the hand-over
            HandOverOutput(file.view());
            break;
        default:
            handled = false;
            break;
        }
    }
    ShowPendingError();
    return handled;
}

void ExportCommand(uint16_t command) {
    ReportFeatureMissing(command);
}
void MultipleExportCommand() {
    ReportFeatureMissing(3186);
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
void PresetOutputCommand() {
    ReportFeatureMissing(3196);
}
void RunOutputPipeline(uint16_t options) {
    ReportFeatureMissing(options == 136 ? 3232 : options == 8 ? 3199 : 3198);
}
void LayerContentsReport(int16_t) {
    ReportFeatureMissing(8917);
}
void ImportMenuTable(int16_t) {
    ReportFeatureMissing(9925);
}
void PdfImportDefaults() {}
void PdfPageDefaults() {}

} // namespace vumo
