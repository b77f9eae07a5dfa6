/*
 * Turns the selected contours into offset paths and appends them to a target layer, on request
 * behind a tool block. ContourOffset checks the contours, runs the dialog, makes the target layer
 * active and opens the block; OffsetContoursByType then picks the method, after which the block is
 * patched and the former layer becomes active again. The methods hand their intermediate results
 * on through shared numbered work files, so one must finish before another starts. Errors travel
 * in the global PendingErrorCode, which has to be cleared or tested around the engine calls.
 */
#include "cam/contour/ContourOffset.h"

#include "cam/contour/CamOpDialogItems.h"
#include "cam/tools/ToolTable.h"
#include "kernel/OffsetEngine.h"
#include "kernel/ToolBlocks.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/HCommandBar.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

// The offsets of the selection are the drawing's offset runs, which tell the user their
// notices themselves; this operation runs the same ones behind a tool block.
#include "construct/OffsetRuns.h"
// So are the offsets of open paths.
#include "construct/OpenOffset.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

// The longest contour the per-contour double offset takes; the rest of the file is left.
constexpr size_t kLongestContour = 32766;

// Each call reads the stored group afresh, so what a caller changes in its copy does not carry
// over to the next offset.
TCorrectionSettings CorrectionSettings(uint8_t side) {
    TCorrectionSettings g{};
    ReadParamGroup(kCorrectionGroup, &g, sizeof g);
    g.GL = side;
    return g;
}

// More than one record: something came out of an offset.
bool Holds(std::string_view file) {
    return VectorFileRecordCount(file) > 1;
}

// The colour is taken from the current layer at the moment of the call, so the target layer must
// already be active.
void AppendDrawn(std::string_view source, std::string_view target) {
    CopyVectorFileEx(source, target, CopyDraw, CurrentLayerColour());
}

// Type 3: rings outward at the distance up to the limit, the contours first.
bool ParallelOffsetsToLimit(float d, float limit, std::string_view target) {
    // A distance above the limit leaves no room for even one ring, while one equal to it is
    // accepted. The negated comparison turns away NaN as well as values up to 0.001.
    if (!(d > 0.001f) || d > limit) {
        ShowInfo(GetText(2330, -40));
        return false;
    }
    const Str255 contours = WorkFile(kVekAR4), rings = WorkFile(kVekAR10);
    CopyVectorFileEx(SelectionFileName().view(), contours.view(), CopyCreate, -1);
    // The limit comes before the distance here, the reverse of this function's own parameters;
    // both are floats, so a swap would compile unnoticed.
    ClearContourFile(contours.view(), rings.view(), CorrectionSettings(0), 12, limit, d);
    AppendDrawn(rings.view(), target);
    // The type counts as having produced a result once it ran, so no code from the clearing is
    // passed on.
    PendingErrorCode = Code(ErrorCode::None);
    return true;
}

// Type 4: one offset to the right of the contours' direction.
bool OffsetPath(float d, std::string_view target) {
    // Not "VekAR2.TMP": the offset engine works in it.
    const Str255 out = WorkFile(kVekAR4);
    CreateEmptyFile(out.view());
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContourFile(SelectionFileName().view(), out.view(), -1, CorrectionSettings(1), d,
                      kOffsetNoSharpCorners);
    // An offset can end without an error and still leave nothing. That case gets the code
    // ChainNoData first, so that ShowPendingError has something to tell.
    if (PendingErrorCode > 0 || !Holds(out.view())) {
        if (PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::ChainNoData);
        ShowPendingError();
        return false;
    }
    AppendDrawn(out.view(), target);
    return true;
}

// One closed contour out by x, in by 2x and out by x again; false when an offset failed.
void OffsetContourThrice(const std::vector<TVectorRecord>& contour, float a, float x,
                         std::string_view target) {
    // The smallest closed contour is a triangle, one move and three lines, so fewer than four
    // records are passed over silently. This also covers the empty contour that the caller hands
    // in at the first move of a file.
    if (contour.size() < 4) return;
    if (!SamePointXY(contour.front(), contour.back())) {
        ShowInfo(GetText(1641, -40));
        // This code is what makes DoubleOffsetPerContour stop; contours appended earlier stay in
        // the target.
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    const Str255 source = WorkFile(kVekAR4), a10 = WorkFile(kVekAR10), a11 = WorkFile(kVekAR11);
    std::vector<TVectorRecord> copy = contour;
    SavePathRecords(source.view(), copy);
    TCorrectionSettings g = CorrectionSettings(1);
    g.A2 = a;
    // Set anew for each contour, so that an error left by the one before does not make the test
    // after the first pass fail.
    PendingErrorCode = Code(ErrorCode::Working);
    struct Pass {
        const Str255 &from, &to;
        uint8_t side;
        int16_t colour;
        float distance;
    };
    // The distances cancel out: with x = 1 the contour goes out by 1, in by 2 and out by 1. Two
    // work files suffice because the third pass reads a11 and may overwrite a10, whose content the
    // second pass has already used.
    const Pass passes[] = {
        {source, a10, 1, Display.ForegroundColor, x}, {a10, a11, 0, 8, 2 * x}, {a11, a10, 1, 8, x}};
    for (const Pass& p : passes) {
        g.GL = p.side;
        CreateEmptyFile(p.to.view());
        OffsetContourFile(p.from.view(), p.to.view(), p.colour, g, p.distance);
        // A failed or empty pass drops this contour only, as nothing reaches the target before all
        // three are through; the caller goes on unless the code is Cancelled.
        if (PendingErrorCode > 0 || VectorFileRecordCount(p.to.view()) < 2) return;
    }
    AppendDrawn(a10.view(), target);
}

// Type 6: the open paths (or any) moved sideways by the distance, on a 0.0001 mm grid first so
// that nearly repeated points do not turn the offset round.
void SnappedLineOffset(float d, std::string_view target) {
    const Str255 snapped = WorkFile(kVekAR3), out = WorkFile(kVekAR2);
    // The snapping changes the points, so it works on a copy and leaves the selection as it is.
    CopyVectorFileEx(SelectionFileName().view(), snapped.view(), CopyCreate, -1);
    SnapPathsToGrid(snapped.view(), 0, 0.0001f);
    // The sign of the distance picks the side, which is why the dialog admits negative values for
    // this type.
    OffsetOpenPaths(snapped.view(), out.view(), 3, -d);
    AppendDrawn(out.view(), target);
    CopyVectorFileEx(out.view(), snapped.view(), CopyCreate, -1);
}

} // namespace

void DoubleOffset(float x, std::string_view target) {
    TCorrectionSettings g = CorrectionSettings(0);
    const Str255 inner = WorkFile(kVekAR10), outer = WorkFile(kVekAR11);
    CreateEmptyFile(inner.view());
    PendingErrorCode = Code(ErrorCode::None);
    // The inward pass comes first and the outward one takes its result, so the path ends x outside
    // the contours: with x = 0.5 it goes in by 0.5 and out by 1. Swapping the two would treat
    // corners and narrow parts differently.
    OffsetContourFile(SelectionFileName().view(), inner.view(), Display.ForegroundColor, g, x);
    if (PendingErrorCode == 0 && Holds(inner.view())) {
        g.GL = 1;
        CreateEmptyFile(outer.view());
        OffsetContourFile(inner.view(), outer.view(), 8, g, 2 * x);
        DrawVectorFile(inner, 13, Display.ForegroundColor, 0);
        // The target is touched only when both offsets succeeded and left records; otherwise it
        // stays unchanged.
        if (PendingErrorCode == 0 && Holds(outer.view())) AppendDrawn(outer.view(), target);
    }
    if (PendingErrorCode > 0) ShowPendingError();
}

void DoubleOffsetPerContour(std::string_view file, float a, float x, std::string_view target) {
    // All records are in memory before the first offset runs, so the work files written in the
    // loop cannot disturb the reading.
    const std::vector<TVectorRecord> recs = LoadPathRecords(file);
    std::vector<TVectorRecord> contour;
    PendingErrorCode = Code(ErrorCode::None);
    for (const TVectorRecord& r : recs) {
        // A move both ends the contour collected so far and starts the next one with itself as
        // first point. Records that are neither moves nor lines are skipped.
        if (r.Op == OpMove) {
            OffsetContourThrice(contour, a, x, target);
            if (PendingErrorCode == Code(ErrorCode::Cancelled)) return;
            contour.assign(1, r);
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            contour.push_back(r);
            // Leaving the loop still leads to the call below, so what was collected up to here is
            // handed on.
            if (contour.size() >= kLongestContour) break;
        }
    }
    // No move follows the last contour, so it has to be processed after the loop.
    OffsetContourThrice(contour, a, x, target);
}

// The result only tells ContourOffset whether to redraw; false does not mean that nothing was
// appended, as types 1 and 6 show.
bool OffsetContoursByType(int16_t type, float d, float limit, std::string_view target) {
    switch (type) {
    case OffsetCopy:
        CopyVectorFileEx(SelectionFileName().view(), target, 0, -1);
        return false;
    case OffsetParallelToLimit:
        return ParallelOffsetsToLimit(d, limit, target);
    case OffsetOnce:
        return OffsetPath(d, target);
    case OffsetWithCornersType:
        // Shown first and kept on a yes, into the active layer, which the operation made the
        // target.
        return CorrectionPreview(d);
    case OffsetDouble:
        DoubleOffset(d, target);
        return true;
    case OffsetDoublePerContour:
        // This type works with a fixed rounding angle of 10 instead of one from the settings.
        DoubleOffsetPerContour(SelectionFileName().view(), 10.0f, d, target);
        return true;
    case OffsetClearAroundType:
        // Into the active layer, which the operation made the target.
        return OffsetSelection(OffsetRunClear, d);
    case OffsetSnappedLine:
        SnappedLineOffset(d, target);
        return false;
    default:
        return false;
    }
}

namespace {

// Must match the rows filled below and the Item enum in ContourOffsetDialog, which reads the same
// rows by name.
constexpr int kOffsetItems = 7;

void FillOffsetItems(const TCamOpSettings& s, TDialogItem (&items)[20]) {
    SetDialogItem(items[0], GetText(2155, -39), 'W', s.ToolNumber, -1, 199);
    items[0].previewFlags = 1;
    SetDialogItem(items[1], GetText(1423, -39), 'L', s.TargetLayer, 0, LayerFiles.HighestLayer);
    // The stored types 7 and 8 stay as they are; the list offers 1 to 6.
    SetChoiceItem(items[2], 687, s.OffsetType,
                  {GetText(2093, -20), GetText(530, -20), GetText(2094, -20), GetText(2095, -20),
                   GetText(2096, -20), GetText(2097, -20), GetText(2950, -20)});
    // A stored type above 6 must stay within the range of the row: a stored 8 raises the maximum
    // to 8, a stored 3 leaves it at 6.
    items[2].maximum = static_cast<float>(std::max<int16_t>(6, s.OffsetType));
    // The range follows the type stored when the dialog opens: signed for the sideways move of
    // open paths, positive for the others.
    if (s.OffsetType == OffsetSnappedLine)
        SetDialogItem(items[3], GetText(70, -39), 'S', s.PathOffset, -99.999f, 99.999f, 8, 3);
    else
        SetDialogItem(items[3], GetText(70, -39), 'S', s.PathOffset, 0.01f, 99.999f, 8, 3);
    SetDialogItem(items[4], GetText(1756, -39), 'S', s.OffsetLimit, 0.01f, 99.999f, 8, 3);
    SetDialogItem(items[5], GetText(2092, -39), 'c', SwitchValue(s.DeleteOriginal), 0, 1, 5);
    SetDialogItem(items[6], GetText(2314, -39), 'C', SwitchValue(s.SaveWithTool), 0, 1, 5);
}

} // namespace

void ContourOffsetDialog(TCamOpSettings& s, TToolRecord& tool, uint8_t& result) {
    ReadParamGroup(kCamOpGroup, s);
    Str255 title;
    GetTextIndented(757, -39, title);
    enum Item : int {
        kToolNumber,
        kTargetLayer,
        kOffsetType,
        kPathOffset,
        kOffsetLimit,
        kDeleteOriginal,
        kSaveWithTool,
        kItemCount
    };
    TDialogItem items[20];
    FillOffsetItems(s, items);
    uint8_t code = 0;
    ParamDialog(GetText(2100, -39) + title, items, kOffsetItems, 5, 0, code);
    if (code == EndCancel) {
        result = EndCancel;
        return;
    }
    s.ToolNumber = static_cast<int16_t>(std::lround(items[kToolNumber].value));
    s.TargetLayer = static_cast<int16_t>(
        std::clamp<long>(std::lround(items[kTargetLayer].value), 0, LayerFiles.HighestLayer));
    s.OffsetType = static_cast<int16_t>(std::lround(items[kOffsetType].value));
    s.PathOffset = items[kPathOffset].value;
    // The limit matters to this type alone; for the others the stored value is kept.
    if (s.OffsetType == OffsetParallelToLimit) s.OffsetLimit = items[kOffsetLimit].value;
    s.DeleteOriginal = SwitchChar(items[kDeleteOriginal].value);
    s.SaveWithTool = SwitchChar(items[kSaveWithTool].value);
    // Stored before the tool is looked at, so the input survives an incomplete tool, and before
    // the tool number may become -1, so that value stays out of the stored group.
    WriteParamGroup(kCamOpGroup, s);
    result = kConfirmed;
    if (s.SaveWithTool != 'J') {
        s.ToolNumber = -1;
        return;
    }
    // A tool block was asked for but no tool chosen, which ends the command like a cancel.
    if (s.ToolNumber < 0) {
        result = EndCancel;
        return;
    }
    GetTool(s.ToolNumber, tool);
    if (!CheckToolComplete(tool, ToolNeedsAll)) result = EndCancel;
}

void ContourOffset() {
    const Str255 contours = SelectionFileName();
    if (VectorFileRecordCountQ(contours.view()) <= 1) return;
    if (!ConfirmStripContent(contours.view(), 12, 7)) return;
    TCamOpSettings s{};
    TToolRecord tool{};
    uint8_t result = 0;
    ContourOffsetDialog(s, tool, result);
    if (result != kConfirmed) return;
    // Taken after the last question and before the first change to a layer, so a cancelled dialog
    // leaves no snapshot behind.
    SaveUndoSnapshot(UndoSelection | UndoAllLayers);
    const int16_t active = LayerFiles.ActiveLayer;
    const int16_t target = s.TargetLayer;
    // Has to come before the offsets, because types 2 and 5 write into the active layer and not
    // into the file name they are given.
    SetActiveLayer(target);
    const Str255 targetFile = LayerFileName(target);
    const bool withBlock = s.ToolNumber >= 0;
    TToolBlock block{};
    int32_t start = 0;
    // The block must stand in front of the path, but its extents are patched in only after the
    // path is written; start keeps its position until then.
    if (withBlock)
        AppendToolBlock(targetFile.view(), static_cast<uint16_t>(target), tool, PathKindContour,
                        block, start);
    TExtentsPairH2R extents{};
    InitExtentsPairH2R(extents);
    // The extents are those of the source contours, measured before any offset is made.
    GetFileExtents2D(contours.view(), true, extents);
    const bool produced =
        OffsetContoursByType(s.OffsetType, s.PathOffset, s.OffsetLimit, targetFile.view());
    PendingErrorCode = Code(ErrorCode::None);
    if (withBlock) PatchToolBlockAtEnd(targetFile.view(), extents, block, start);
    RefreshLayerCount(target);
    // The former layer must be active again before the source is dealt with, since the merge below
    // puts the contours into whichever layer is active.
    SetActiveLayer(active);
    if (s.DeleteOriginal != 'J') {
        MergeSelectionIntoActiveLayer();
    } else {
        DrawVectorFile(contours, 13, Display.ForegroundColor, 0);
        DropSelection();
    }
    if (produced) RedrawFile(Str255(), 2);
}

} // namespace vumo
