#include "exchange/ExchangeServices.h"

#include "frame/pVumo.h"
#include "platform/H3SYS.h"

namespace vumo {

void OpenCommandLineFile(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return;
    Str255 name(arguments[0]);
    Str255 ext = PathPart(name.view(), 'E');
    for (int i = 1; i <= ext.len; ++i)
        if (ext[i] >= 'a' && ext[i] <= 'z') ext[i] = static_cast<char>(ext[i] - 32);
    if (!(ext == ".SLD" || ext == ".RO1" || ext == ".H2R")) return;
    if (!FileExistsChecked(name.view())) return;
    // Opening drawings and vector files is not part of this version yet.
    ReportFeatureMissing(3011);
}

void ExportCommand(uint16_t command) { ReportFeatureMissing(command); }
void MultipleExportCommand() { ReportFeatureMissing(3186); }
void CloseProject() { ReportFeatureMissing(3192); }
void ProjectMenu() { ReportFeatureMissing(3194); }
void SaveProject() { ReportFeatureMissing(3195); }
void PresetOutputCommand() { ReportFeatureMissing(3196); }
void RunOutputPipeline(uint16_t options) { ReportFeatureMissing(options == 136 ? 3232 : options == 8 ? 3199 : 3198); }
void LayerContentsReport(int16_t) { ReportFeatureMissing(8917); }
void ImportMenuTable(int16_t) { ReportFeatureMissing(9925); }
void PdfImportDefaults() {}
void PdfPageDefaults() {}

} // namespace vumo
