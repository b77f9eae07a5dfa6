#include "toolpath/milling/VectorOptimise.h"

#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/OutputCleanupSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Paths.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Above this resolution one fine run suffices; below it the paths are thinned from both ends.
constexpr float kFineResolution = 50000.0f;

// The dialog on parameter group 23; false when cancelled.
bool AskOptimiseSettings(TOutputCleanupSettings& s) {
    enum Item : int { kSize, kPoints, kClose, kResolution, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kSize], GetText(636, -39), 'S', std::clamp(s.MinimumSize, 0.0005f, 1.0f),
                  0.0005f, 1.0f, 9, 4);
    SetDialogItem(items[kPoints], GetText(637, -39), 'S', std::clamp(s.MinimumPoints, 1.0f, 100.0f),
                  1, 100, 9, 3);
    SetDialogItem(items[kClose], GetText(638, -39), 'B', s.ClosePaths == 1 ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[kResolution], GetText(639, -39), 'S',
                  std::clamp(s.Resolution, 100.0f, 500000.0f), 100, 500000, 9, 0);
    ShowParamDialog(GetText(634, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return false;
    s.MinimumSize = items[kSize].value;
    s.MinimumPoints = items[kPoints].value;
    s.ClosePaths = items[kClose].value != 0 ? 1 : 0;
    s.Resolution = items[kResolution].value;
    WriteGroup(s);
    return true;
}

// The runs of the engine; Esc ends them between two runs.
void Optimise(const Str255& file, const TOutputCleanupSettings& s) {
    const float p = 25.4f / s.Resolution;
    const float n = 1.05f * p, a = 1.05f * p * p;
    const int32_t minimum = std::clamp<int32_t>(std::lround(s.MinimumPoints), 1, 299);
    const int16_t colour = CurrentLayerColour();
    auto run = [&](int16_t drawn, float corner, float grid) {
        OptimizePathPoints(file.view(), minimum, s.ClosePaths, drawn, corner, n, a, s.MinimumSize,
                           grid);
    };
    if (s.Resolution > kFineResolution) {
        run(12, n / 2, 0.000001f);
        return;
    }
    // The collinear test keeps the point where a run of points turns away from its first one:
    // thinning the reversed paths first takes from the other end what one run leaves.
    if (!FileHas3DRecords(file.view())) {
        ReversePaths(file.view(), 13);
        if (CheckEscCancel()) return;
        run(colour, n, 0.0001f);
        if (CheckEscCancel()) return;
        ReversePaths(file.view(), colour);
        if (CheckEscCancel()) return;
    }
    run(colour, n, 0.0001f);
    if (CheckEscCancel()) return;
    RemoveDuplicatePaths(file.view());
}

} // namespace

void OptimizeVectorsCommand() {
    const Str255 selection = SelectionFileName();
    const bool onSelection = Drawing.MarkActive && VectorFileRecordCount(selection.view()) > 0;
    if (!onSelection) MergeSelectionIntoActiveLayer();
    const Str255 file = onSelection ? selection : CurrentLayerFileName();
    if (VectorFileRecordCount(file.view()) < 2) {
        ShowErrorByNumber(42);
        return;
    }
    // Before the check, which may strip tool and 3D records: undo gives them back too. With the
    // layer, so that an undo of the selection alone does not merge the thinned paths into it.
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    if (!ConfirmStripContent(file.view(), CurrentLayerColour(), 7)) return;
    JoinOrSplitPathsAtMarks(file, 0);
    auto s = ReadGroup<TOutputCleanupSettings>();
    if (AskOptimiseSettings(s)) Optimise(file, s);
    if (!onSelection) RefreshCurrentLayerCount();
    RedrawFile(Str255(), 2);
}

} // namespace vumo
