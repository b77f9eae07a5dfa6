/*
 * Brings both sources of contours, the marked selection and the active layer, to one selection
 * file, so the caller reads a single place whichever was used.
 */
#include "vectordata/WorkingContours.h"

#include "platform/DefaultRecords.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerText.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

namespace vumo {

bool MarkedElementsPresent() {
    if (Drawing.MarkActive && VectorFileRecordCount(SelectionFileName().view()) > 1) return true;
    Drawing.MarkActive = 0;
    return false;
}

int32_t GetWorkingContours() {
    const Str255 selection = SelectionFileName();
    if (MarkedElementsPresent())
        ShowStatusMessage(0, GetText(3738, -39), 261, 274);
    else
        LayerTextHooks.RenderLayerTextLines(selection.view(), LayerFiles.ActiveLayer);
    // Counted only after the rendering, which is handed this same file; the bound of two agrees
    // with the mark test, so a valid selection passes.
    const int32_t count = VectorFileRecordCount(selection.view());
    if (count >= 2) return count;
    ShowInfo(GetText(42, -39));
    PendingErrorCode = Code(ErrorCode::Cancelled);
    return count;
}

} // namespace vumo
