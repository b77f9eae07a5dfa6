/*
 * Smooths the contours of the selection or, without one, of the active layer, with tolerances that
 * follow from a pixel size the user gives as a resolution. The paths pass through a chain of work
 * files: a prepared copy, the smoothed result and, for modes 0 and 1, a version with rounded
 * corners and one with rebuilt corners. The source file is overwritten only once that chain has
 * succeeded, so the early returns have nothing to restore.
 */
#include "pictures/PathSmoothing.h"

#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "kernel/paths/TracedPathSmoothing.h"
#include "pictures/PictureCommands.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/OutputCleanupSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Paths.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr float kMinResolution = 100, kMaxResolution = 500000;

// The smoothed points drawn in the view as they are written.
class TViewSmoothPreview final : public TSmoothPreview {
  public:
    // The draw mode holds for the life of the object, so a preview should live no longer than the
    // smoothing it shows.
    TViewSmoothPreview() { SetDrawModeColour(13, 10); }
    ~TViewSmoothPreview() override { ResetDrawMode(); }
    void MoveTo(float x, float y) override { MoveToWorld(x, y); }
    void LineTo(float x, float y) override { LineToWorld(x, y); }
};

// The paths ordered for short travel; for a layer they are turned round before and after, so
// that the order is sought from both ends. False when Esc was confirmed.
bool ReorderPaths(std::string_view file, float q, bool turnRound, int16_t colour) {
    // The distance tolerances grow with the pixel size q: at 300 dpi q is about 0.0847, which
    // makes b about 0.0889 and the term with q * q about 0.0151.
    const float b = 1.05f * q;
    auto order = [&](int16_t c) {
        OptimizePathPoints(file, 2, 0, c, b, b, 2.1f * q * q, 0.003f, 0.001f);
    };
    if (turnRound) {
        ReversePaths(file, 13);
        if (CheckEscCancel()) return false;
        order(12);
        if (CheckEscCancel()) return false;
        ReversePaths(file, colour);
        if (CheckEscCancel()) return false;
    }
    // No Esc query follows this last pass, so without turnRound the answer is always true.
    order(12);
    return true;
}

} // namespace

bool SmoothContoursDialog(float& resolution, uint8_t& mode, bool& sortPaths) {
    TSmoothContourSettings g = ReadGroup<TSmoothContourSettings>();
    // A group that never held a resolution (or a damaged one) starts from the usual scan one.
    float r = std::isfinite(g.Resolution) ? g.Resolution : 0;
    // NaN would pass both comparisons, which is why it was turned into 0 above; 0 lies below the
    // minimum and so becomes 300.
    if (r < kMinResolution || r > kMaxResolution) r = 300;
    enum Item : int { kResolution, kMode, kSort, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kResolution], GetText(292, -39), 'I', r, kMinResolution, kMaxResolution, 6);
    // A stored mode above 3 is offered as 3. The plus makes a plain value, so that std::min binds
    // no reference to the field itself.
    SetDialogItem(items[kMode], GetText(327, -39), 'I', std::min<uint8_t>(+g.SmoothMode, 3), 0, 3,
                  1);
    SetDialogItem(items[kSort], GetText(2069, -39), 'B', g.SmoothSortPaths == 'J' ? 1.0f : 0.0f, 0,
                  1, 4);
    ShowParamDialog(GetText(328, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return false;
    // Clamped again after rounding, so the caller can divide by the resolution without a check of
    // its own.
    resolution = std::clamp(std::round(items[kResolution].value), kMinResolution, kMaxResolution);
    mode = static_cast<uint8_t>(std::clamp<long>(std::lround(items[kMode].value), 0, 3));
    sortPaths = items[kSort].value == 1.0f;
    // Read afresh after the dialog, so that only these three fields change against what is stored
    // by now.
    g = ReadGroup<TSmoothContourSettings>();
    g.Resolution = resolution;
    g.SmoothMode = mode;
    g.SmoothSortPaths = sortPaths ? 'J' : 'N';
    WriteGroup(g);
    return true;
}

// Only None gives true. A cancelled run shows no message and just leaves its pending code; a float
// failure ends silently.
bool SmoothingSucceeded(TSmoothError e) {
    switch (e) {
    case TSmoothError::None:
        return true;
    case TSmoothError::CurveInPath:
        ShowError(GetText(76, -39));
        break;
    case TSmoothError::LineWithoutStart:
    case TSmoothError::FileFailure:
        ShowError(GetText(58, -39));
        break;
    case TSmoothError::TooManyPoints: {
        Str255 t = GetText(58, -39);
        t += " 3";
        ShowError(t);
        break;
    }
    case TSmoothError::Cancelled:
        PendingErrorCode = Code(ErrorCode::Cancelled);
        break;
    case TSmoothError::FloatFailure:
        break;
    }
    return false;
}

void SmoothDrawingContours() {
    // The selection when there is one, else the active layer.
    const Str255 selectionFile = SelectionFileName();
    // The mark flag alone is not enough: with an empty selection file the command falls back to
    // the active layer.
    const bool selection =
        Drawing.MarkActive != 0 && VectorFileRecordCount(selectionFile.view()) > 0;
    Str255 source;
    int16_t colour = 12;
    if (selection) {
        source = selectionFile;
        if (!ConfirmStripContent(source.view(), colour, 7)) return;
    } else {
        if (!PrepareActiveLayerForOperation(7)) return;
        source = CurrentLayerFileName();
        colour = CurrentLayerColour();
    }
    float resolution = 0;
    uint8_t mode = 0;
    bool sortPaths = false;
    if (!SmoothContoursDialog(resolution, mode, sortPaths)) return;
    // Taken after the dialog, so a cancelled dialog leaves no undo step, and before the first
    // write to the source.
    SaveUndoSnapshot(selection ? UndoSelection : UndoActiveLayer);
    const float q = 25.4f / resolution;

    // The source is prepared in a copy and replaced only by a finished result: a run that fails
    // or is cancelled leaves it as it was.
    const Str255 prepared = WorkFile(kVekAR5), smoothed = WorkFile(kVekAR2);
    CopyVectorFileEx(source.view(), prepared.view(), CopyCreate, colour);
    if (!sortPaths) {
        SnapPathsToGrid(prepared.view(), 0, 0.001f);
    } else {
        RemoveDuplicatePaths(prepared.view());
        if (!ReorderPaths(prepared.view(), q, !selection, colour)) {
            PendingErrorCode = Code(ErrorCode::Cancelled);
            RedrawViewKind(2);
            return;
        }
    }
    TScreenProgress progress;
    TSmoothError e = TSmoothError::None;
    {
        // The block ends the preview, and with it the draw mode, before a message or a redraw
        // follows.
        TViewSmoothPreview preview;
        e = SmoothTracedPaths(prepared.view(), smoothed.view(), mode, 2, q, progress, &preview);
    }
    if (!SmoothingSucceeded(e)) {
        RedrawViewKind(2);
        return;
    }
    // The tolerance is a fraction of the pixel size: at 300 dpi modes 0 to 2 get 0.0847 / 20,
    // about 0.0042, and mode 3 gets about 0.0056.
    auto optimise = [&](std::string_view file, float base) {
        const float x = mode <= 2 ? base / 20 : base / 15;
        OptimizePathPoints(file, 2, 0, 256, x, x, 2 * x * x, 0.001f, 0.001f);
    };
    optimise(smoothed.view(), q);

    // Draws the old contours, so it has to come before the source file is overwritten below.
    DrawVectorFile(source, 13, colour, 0);
    if (mode > 1) {
        CopyVectorFileEx(smoothed.view(), source.view(), 29, colour);
    } else {
        const Str255 rounded = WorkFile(kVekAR4), rebuilt = WorkFile(kVekAR3);
        // The second step runs only when the first succeeded. Both write work files, so a failure
        // of either still leaves the source as it was.
        ErrorCode r = RoundPathCorners(smoothed.view(), rounded.view(), -1, q / 2, progress);
        if (r == ErrorCode::None)
            r = CleanAndRebuildPathCorners(rounded.view(), rebuilt.view(), RebuildArcRecords,
                                           2 * std::numbers::pi_v<float>, q / 2, 5000, progress);
        if (r != ErrorCode::None) {
            PutPendingError(r);
            RedrawViewKind(2);
            return;
        }
        FlattenCurves(rebuilt.view(), source.view(), colour, 0);
        // A quarter of the pixel size keeps the flattened curves finer: at 300 dpi the tolerance
        // is q / 80, about 0.0011.
        optimise(source.view(), q / 4);
    }
    if (sortPaths) {
        ReorderPaths(source.view(), q, !selection, colour);
        TSmoothContourSettings g = ReadGroup<TSmoothContourSettings>();
        // The next dialog then offers half the resolution, 150 after 300. Values up to 199 stay,
        // as half of them would fall below the minimum of 100 and be replaced by 300.
        if (g.Resolution > 199) {
            g.Resolution /= 2;
            WriteGroup(g);
        }
    }
    if (!selection) RefreshCurrentLayerCount();
    RedrawViewKind(2);
}

void PathSmoothingCommand() {
    SmoothDrawingContours();
}

} // namespace vumo
