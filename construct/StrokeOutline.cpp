/*
 * Builds closed outlines by offsetting paths into work files, splitting the result where it
 * crosses itself, dropping the pieces that lie too near the original path and joining what remains
 * across gaps. StrokeOutline and RoundContours both follow this route and share the kVekAR work
 * files, so one run overwrites the intermediates of another. The two command-level functions add
 * the undo, erasing and redrawing around them.
 */
#include "construct/StrokeOutline.h"

#include "construct/CrossingSplit.h"
#include "construct/EditCommon.h"
#include "construct/OffsetRuns.h"
#include "construct/OpenOffset.h"
#include "kernel/paths/ContourClosing.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/DefaultRecords.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

Str255 Work(const char* name) {
    return WorkFile(name);
}

// Closes the open contours of the file: chains joined across gaps up to the gap, oriented.
void CloseWithGap(std::string_view file, double gap) {
    CloseContoursInFile(file, CloseExactJoins | CloseNoMessage | CloseStepwise, true, gap);
}

} // namespace

float OutlineTolerance(std::string_view file) {
    TExtentsPairH2R box{};
    GetFileExtents2D(file, true, box);
    // The largest absolute coordinate counts, so a drawing reaching to X = -6000 gets 0.5, while
    // exactly 5000 still gets 0.05.
    const float m = std::max(
        {std::fabs(box.Min.X), std::fabs(box.Min.Y), std::fabs(box.Max.X), std::fabs(box.Max.Y)});
    return m > 5000 ? 0.5f : m > 500 ? 0.05f : 0.01f;
}

bool StrokeOutline(std::string_view source, std::string_view target, float w) {
    const Str255 a2 = Work(kVekAR2), a3 = Work(kVekAR3);
    OffsetOpenPaths(source, a3.view(), 15, w / 2);
    OffsetOpenPaths(source, a2.view(), 7, -w / 2);
    CopyVectorFileEx(a2.view(), a3.view(), 0, 0);
    uint8_t status = 0;
    // a2 can be reused as the output because its offset was already copied into a3.
    SplitContoursChecked(a3.view(), a2.view(), status);
    if (status != 0) return false;
    // Slightly less than the offset distance w / 2, so true offset pieces survive: w = 10 gives
    // about 4.98 at tolerance 0.01 and 4 at 0.5.
    const float t = w / (OutlineTolerance(source) + 2);
    TPath pieces, reference;
    LoadRecords(a2.view(), pieces);
    LoadRecords(source, reference);
    if (!SaveRecords(target, RemovePartsNear(pieces, reference, t), false)) return false;
    CloseWithGap(target, w / 2);
    return true;
}

void OutlineStrokes(std::string_view source, std::string_view target, bool rounded, float w) {
    TPath shown;
    LoadRecords(source, shown);
    if (w <= 0.02f) {
        EraseRecords(shown);
        StrokeOutline(source, target, w);
        MergeSelectionInto(CurrentLayerFileName());
        return;
    }
    StrokeOutline(source, target, 0.01f);
    // The thin outline already lies 0.005 from the path, so the rest is added here: w = 2 gives
    // 0.995, together 1.
    OffsetOriented(true, rounded, false, (w - 0.01f) / 2);
    DropSelection();
    RefreshCurrentLayerCount();
    RedrawViewKind(2);
}

bool RoundContours(std::string_view source, std::string_view target, float r) {
    const Str255 a2 = Work(kVekAR2), a3 = Work(kVekAR3), a4 = Work(kVekAR4),
                 snapped = Work(kVekAR5);
    // Snapping works on a copy, which leaves the source untouched if a later step fails.
    CopyVectorFileEx(source, snapped.view(), CopyCreate, 0);
    SnapPathsToGrid(snapped.view(), 0, 0.0005f);
    OffsetOpenPaths(snapped.view(), a3.view(), 3, -r);
    uint8_t status = 0;
    SplitContoursChecked(a3.view(), a2.view(), status);
    if (status != 0) {
        PendingErrorCode = Code(ErrorCode::OffsetTooManyContours);
        return false;
    }
    TPath pieces, reference;
    LoadRecords(a2.view(), pieces);
    LoadRecords(snapped.view(), reference);
    if (!SaveRecords(a4.view(), RemovePartsNear(pieces, reference, r - 0.0005f), false))
        return false;
    CloseWithGap(a4.view(), r);
    if (VectorFileRecordCount(a4.view()) <= 0) return false;
    // The target is written last, so it may be the same file as the source.
    CopyVectorFileEx(a4.view(), target, CopyCreate, 0);
    return true;
}

void RoundContoursCommand() {
    SaveUndoSnapshot(3);
    const Str255 sel = SelectionFileName();
    TPath before;
    // Read before rounding, which overwrites the selection file; the old shape is needed for
    // erasing.
    LoadRecords(sel.view(), before);
    if (RoundContours(sel.view(), sel.view(), 2.0f)) {
        EraseRecords(before);
        TPath after;
        LoadRecords(sel.view(), after);
        DrawRecordsInColour(after, 12);
    }
}

} // namespace vumo
