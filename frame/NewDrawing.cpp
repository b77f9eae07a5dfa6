#include "frame/NewDrawing.h"

#include "frame/pVumo.h"

namespace vumo {

// Drawings cannot be saved to drawing files in this version yet; the work files keep the
// drawing from one run to the next, so there is nothing to ask at exit.
void AskSaveChanges(int16_t mode, int16_t) {
    if (mode != 2) ReportFeatureMissing(mode == 0 ? 38 : 39);
}
void ClearTextObjectsCommand() { ReportFeatureMissing(7938); }

} // namespace vumo
