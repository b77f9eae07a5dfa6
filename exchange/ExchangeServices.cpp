/*
 * Copies a vector file to a chosen H2R file and passes the report command on to its writer.
 */
#include "exchange/ExchangeServices.h"

#include "exchange/VectorExport.h"
#include "exchange/reports/LayerReport.h"
#include "platform/FrameServices.h"
#include "vectordata/VecUtils.h"

namespace vumo {

namespace {
constexpr int16_t kDrawingFolderGroup = 9;
} // namespace

void ExportH2R(std::string_view file) {
    const Str255 target = ChooseFileInGroupFolder(kDrawingFolderGroup, "", 3, 1);
    // Without a name the export ends here, before the question about layer markers is asked.
    if (target.Empty()) return;
    AskRemoveLayerMarkers(file);
    CopyVectorFileEx(file, target.view(), CopyCreate, 0);
}

void LayerContentsReport(int16_t) {
    WriteLayerContentsReport();
}
void PdfImportDefaults() {}
void PdfPageDefaults() {}

} // namespace vumo
