// The drawing-file commands that this version does not have yet: each says so.
#include "vectordata/DrawingServices.h"

#include <cstdint>

namespace vumo {

void ReportFeatureMissing(uint16_t command); // the program frame

void OpenDrawingCommand() { ReportFeatureMissing(3011); }
void RecentFilesMenu() { ReportFeatureMissing(3012); }
bool SaveDrawingAs(uint8_t mode) {
    ReportFeatureMissing(mode ? 3114 : 3113);
    return false;
}
void EditDrawingNote() { ReportFeatureMissing(1311); }
void MillingFeatureCommand() { ReportFeatureMissing(856); }
void ShowContourAreas() { ReportFeatureMissing(8802); }

} // namespace vumo
