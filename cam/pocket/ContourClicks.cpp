/*
 * Repeats a point prompt and passes each left-click point to the callback, with one undo snapshot
 * for the whole run.
 */
#include "cam/pocket/ContourClicks.h"

#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/ProgramState.h"
#include "vectordata/LayerEdit.h"
#include "vectordata/Undo.h"

namespace vumo {

void RebuildContoursAtClicks(const std::function<void(const TH2RRecord&)>& atPoint) {
    bool snapshot = false;
    for (;;) {
        TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        InputPoint(GetText(32, -39), p);
        const uint8_t buttons = GetMouseButtons();
        // p starts with Op 0, so a prompt that leaves it unchanged also ends the loop.
        if (p.Op == 0 || buttons == 4) break;
        if (buttons != 2) continue;
        if (!snapshot) {
            SaveUndoSnapshot(UndoActiveLayer);
            snapshot = true;
        }
        atPoint(p);
        WaitMouseRelease();
    }
    EndEdit();
}

} // namespace vumo
