/*
 * Runs the contour engine on the selection and puts the outcome into the active layer or, for the
 * 3D offset, back into the selection. Some runs hand whole files to the engine; the others first
 * flatten and reduce the selection, build the offset contours and turn the engine's data into path
 * records. The steps pass data through fixed work files, so their order matters and runs must not
 * overlap. Errors travel in PendingErrorCode, which each run clears before its engine calls and
 * tests after them.
 */
#include "construct/OffsetRuns.h"

#include "construct/EditCommon.h"
#include "construct/OpenOffset.h"
#include "kernel/PathOrder.h"
#include "kernel/ToolTable.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// The record starts zeroed and is then filled from the stored group; GL is set to 1 afterwards, so
// the stored value of that field has no effect here.
TCorrectionSettings Settings() {
    TCorrectionSettings s{};
    ReadParamGroup(kCorrectionGroup, &s, sizeof s);
    s.GL = 1;
    return s;
}

TExtentsPairH2R WorkAreaBox() {
    const TAreaRect& a = View.WorkArea;
    return {{OpExtentsMin, a.lowerLeft.X, a.lowerLeft.Y},
            {OpExtentsMax, a.upperRight.X, a.upperRight.Y}};
}

// The run's end: the engine's error shown; true when there was none.
bool Finish() {
    // Only codes above zero count as errors. The message is shown here, so callers need only the
    // result.
    if (PendingErrorCode > 0) {
        ShowPendingError();
        return false;
    }
    return true;
}

bool AppendFileToLayer(const Str255& file) {
    TPath v;
    LoadRecords(file.view(), v);
    return AppendToActiveLayer(v);
}

// Reads the engine's offset data ("VekAR6.TMP").
std::vector<TOffsetPointRecord> ReadOffsetData() {
    std::string bytes;
    LoadBytes(WorkFile(kVekAR6).view(), bytes);
    // The division drops an incomplete record at the end of the file, and the copy is skipped for
    // an empty vector.
    std::vector<TOffsetPointRecord> v(bytes.size() / sizeof(TOffsetPointRecord));
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TOffsetPointRecord));
    return v;
}

// The selection's points reduced into "VekAR9.TMP". 3D lines take part as plain lines: the
// offset is flat.
void ReduceSelection(float scale) {
    const TCorrectionSettings s = Settings();
    TPath flat;
    LoadRecords(SelectionFileName().view(), flat);
    for (TVectorRecord& r : flat)
        if (r.Op == OpLine3D) r.Op = OpLine, r.Z = 0;
    const Str255 flatFile = WorkFile(kVekAR8);
    // The flattened records go to a work file of their own, so the selection keeps its 3D lines.
    SaveRecords(flatFile.view(), flat, false);
    // PN is held between 1 and 6 and passed as a negative number, so a stored 9 arrives as -6. The
    // call uses kVekAR9 and kVekAR2, so callers must not keep data in them across it.
    ReducePathPoints(flatFile.view(), WorkFile(kVekAR9).view(), WorkFile(kVekAR2).view(), 7,
                     0.0001f, -static_cast<float>(std::clamp<int>(s.PN, 1, 6)), scale,
                     kMillingReductionBound);
}

} // namespace

bool OffsetSelectionRun(uint8_t flags) {
    // Tested before the question, so no distance is asked for when there is no selection file.
    if (!FileExistsChecked(SelectionFileName().view())) return false;
    float d = ActiveToolWidth();
    if (flags & OffsetRunAsk) AskOffsetDistance(d);
    return OffsetSelection(flags, d);
}

bool OffsetSelection(uint8_t flags, float d) {
    // Written as a negated comparison so that a NaN distance is refused as well.
    if (!(d >= 0.001f)) return false;
    PendingErrorCode = Code(ErrorCode::None);
    const Str255 sel = SelectionFileName(), result = WorkFile(kVekAR10);
    const TCorrectionSettings settings = Settings();
    // Without the clear flag the offset is added to the layer, after the source paths if these are
    // to be kept.
    if (!(flags & OffsetRunClear)) {
        CreateEmptyFile(result.view());
        OffsetContourFile(sel.view(), result.view(), 8, settings, d);
        // Left before anything is appended, so an engine error does not change the layer.
        if (PendingErrorCode > 0) return Finish();
        if (flags & OffsetRunKeepSource) AppendFileToLayer(sel);
        AppendFileToLayer(result);
        return Finish();
    }
    TExtentsPairH2R box{};
    GetFileExtents2D(sel.view(), true, box);
    // The work area's fields are packed: std::min and std::max get copies, never references.
    const TAreaRect& a = View.WorkArea;
    // The box covers both the selection grown by d and the work area. With a selection from 10 to
    // 50, d = 5 and a work area from 0 to 40 it runs from 0 to 55.
    box.Min.X = std::min(box.Min.X - d, +a.lowerLeft.X);
    box.Min.Y = std::min(box.Min.Y - d, +a.lowerLeft.Y);
    box.Max.X = std::max(box.Max.X + d, +a.upperRight.X);
    box.Max.Y = std::max(box.Max.Y + d, +a.upperRight.Y);
    CopyVectorFileEx(sel.view(), result.view(), CopyCreate | CopyDraw, CurrentLayerColour());
    Str255 frame;
    GetFrameFileName(frame);
    OffsetWithBoundary(sel.view(), result.view(), frame.view(), CurrentLayerColour(), box,
                       BoundarySideOne, d, d, OffsetWorkDistance(WorkAreaBox(), d), settings);
    // Having no data to chain is an accepted outcome here; the code must be cleared before the
    // test below, which would show it as an error.
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
    if (PendingErrorCode > 0) return Finish();
    // The ordered paths are written straight to the layer's file, so no append follows and the
    // record count has to be refreshed.
    OrderPathsNearest(result.view(), CurrentLayerFileName().view(), sel.view(), d,
                      CurrentLayerColour(), settings.AV != 0, false);
    RefreshCurrentLayerCount();
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
    return Finish();
}

bool EngineOffsetRun(uint8_t flags) {
    float d = ActiveToolWidth();
    if (flags & OffsetRunAsk) AskOffsetDistance(d);
    return EngineOffsetToLayer(d);
}

bool EngineOffsetToLayer(float d) {
    if (!(d >= 0.001f)) return false;
    PendingErrorCode = Code(ErrorCode::None);
    const TCorrectionSettings settings = Settings();
    const float w = OffsetWorkDistance(WorkAreaBox(), d);
    ReduceSelection(w);
    const Str255 reduced = WorkFile(kVekAR9), out = WorkFile(kVekAR2);
    // When the reduction leaves no records the run ends quietly: the result is false but no
    // message appears.
    if (VectorFileRecordCount(reduced.view()) <= 0) return false;
    OffsetContours(reduced.view(), 1, w, settings.A2 * kDegreeF, kOffsetNoSharpCorners);
    if (PendingErrorCode > 0) return Finish();
    // The contours were built with the work distance w; both w and the wanted distance d are
    // passed on for writing the paths.
    WriteOffsetPaths("", out.view(), 1, w, d, 0, 0, 13, 1);
    if (PendingErrorCode > 0) return Finish();
    TPath in, flat;
    LoadRecords(out.view(), in);
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove) {
            flat.push_back({OpMove, r.X, r.Y, 0});
        } else if (IsLineOp(r.Op)) {
            // Compared with the last point kept, not the last one read, so tiny steps add up: of
            // two steps of 0.00006 in X the first is dropped and the second, 0.00012 away, is
            // kept.
            if (!flat.empty() && std::fabs(r.X - flat.back().X) <= 0.0001f &&
                std::fabs(r.Y - flat.back().Y) <= 0.0001f)
                continue;
            flat.push_back({OpLine, r.X, r.Y, 0});
        }
    }
    // Moves and lines are the only records copied, all with Z 0, so the layer receives a flat
    // path.
    AppendToActiveLayer(flat);
    return Finish();
}

bool CorrectionPreview(float d) {
    if (!(d >= 0.001f)) return false;
    PendingErrorCode = Code(ErrorCode::None);
    const TCorrectionSettings settings = Settings();
    ReduceSelection(d);
    OffsetContours(WorkFile(kVekAR9).view(), 1, d, settings.A2 * kDegreeF, kOffsetSharpCorners36);
    if (PendingErrorCode > 0) return Finish();
    const std::vector<TOffsetPointRecord> data = ReadOffsetData();
    TPath shown;
    for (const TOffsetPointRecord& p : data)
        shown.push_back({p.Op == OpMove ? OpMove : OpLine, static_cast<float>(p.X),
                         static_cast<float>(p.Y), 0});
    EraseRecords(shown);
    // Marked points (W below 0.05) cut the path: the segment into such a point ends d before it,
    // the one out of it starts a new path.
    TPath out;
    auto put = [&](const TVectorRecord& r) {
        // Skips a record equal in all its bytes to the one before; the same point with another Op
        // is kept.
        if (!out.empty() && std::memcmp(&out.back(), &r, sizeof r) == 0) return;
        out.push_back(r);
    };
    bool pendingStart = false;
    // Two bits describe the current segment: 1 means its end point is marked, 2 its start point.
    // With both set, nothing is put out for it.
    uint8_t state = 0;
    double px = 0, py = 0;
    for (const TOffsetPointRecord& p : data) {
        if (p.Op == OpMove) {
            // The move is held back until a segment is really drawn, so a path whose segments all
            // drop out leaves no lone move.
            pendingStart = true;
            px = p.X, py = p.Y;
            state = p.W < 0.05 ? 2 : 0;
            continue;
        }
        // A repeated point makes no segment, so the state and the previous point stay as they are.
        if (p.X == px && p.Y == py) continue;
        if (p.W < 0.05) state |= 1;
        const double len = std::hypot(p.X - px, p.Y - py);
        if (state == 0) {
            if (pendingStart) put({OpMove, static_cast<float>(px), static_cast<float>(py), 0});
            pendingStart = false;
            put({OpLine, static_cast<float>(p.X), static_cast<float>(p.Y), 0});
        } else if (state == 1) {
            // The segment must be longer than d by more than 0.01, or no useful piece would
            // remain. From 0, 0 to 10, 0 with d = 2, t is 0.8 and the line ends at 8, 0.
            if (len > d + 0.01) {
                const double t = (len - d) / len;
                if (pendingStart) put({OpMove, static_cast<float>(px), static_cast<float>(py), 0});
                pendingStart = false;
                put({OpLine, static_cast<float>(px + t * (p.X - px)),
                     static_cast<float>(py + t * (p.Y - py)), 0});
            }
        } else if (state == 2 && len > d + 0.01) {
            put({pendingStart ? OpMove : OpLine, static_cast<float>(p.X), static_cast<float>(p.Y),
                 0});
            pendingStart = false;
        }
        // The end of this segment is the start of the next, so bit 1 moves up to bit 2: states 1
        // and 3 become 2, states 0 and 2 become 0.
        state = static_cast<uint8_t>((state & 1) * 2);
        px = p.X, py = p.Y;
    }
    const Str255 work = WorkFile(kVekAR2);
    SaveRecords(work.view(), out, false);
    DrawRecordsInColour(out, 13);
    bool yes = false;
    AskYesNoByNumber(44, yes);
    // A refusal removes the preview and returns false, the same result as a failed run; the layer
    // has not been touched.
    if (!yes) {
        EraseRecords(out);
        return false;
    }
    TPath sel;
    LoadRecords(SelectionFileName().view(), sel);
    // Removes the source from the screen only; its file is not cleared here.
    EraseRecords(sel);
    AppendToActiveLayer(out);
    return Finish();
}

bool OffsetOriented(bool keepDirection, bool fineCorners, bool keepSource, float d) {
    if (!(d >= 0.001f)) return false;
    PendingErrorCode = Code(ErrorCode::None);
    TCorrectionSettings settings = Settings();
    // Overrides the corner value in the local copy only; the stored settings keep theirs.
    settings.A2 = fineCorners ? 20.0f : 160.0f;
    const Str255 sel = SelectionFileName(), oriented = WorkFile(kVekAR3),
                 result = WorkFile(kVekAR10);
    // The oriented paths are appended, so the work file must be empty beforehand or paths of an
    // earlier run would be offset too.
    CreateEmptyFile(oriented.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(sel.view(), oriented.view(), 0, true, false, orientProgress);
    // Orienting first gives the paths a known direction; reversing them all then puts the offset
    // on the other side, which the closed-path menu uses for inward.
    if (!keepDirection) ReversePaths(oriented.view(), -1);
    CreateEmptyFile(result.view());
    OffsetContourFile(oriented.view(), result.view(), 8, settings, d);
    if (PendingErrorCode > 0) return Finish();
    if (keepSource) AppendFileToLayer(sel);
    AppendFileToLayer(result);
    return Finish();
}

void ThreeDOffsetRun(float angle) {
    // The proposal is a fixed 1, not the tool width as in the other runs.
    float d = 1.0f;
    AskOffsetDistance(d);
    ThreeDOffset(1, d, angle);
}

void ThreeDOffset(uint8_t side, float d, float angle) {
    if (!(d >= 0.001f)) return;
    PendingErrorCode = Code(ErrorCode::None);
    const TCorrectionSettings settings = Settings();
    ReduceSelection(d);
    OffsetContours(WorkFile(kVekAR9).view(), side, OffsetWorkDistance(WorkAreaBox(), d),
                   settings.A2 * kDegreeF, angle);
    if (PendingErrorCode > 0) {
        Finish();
        return;
    }
    // Comes after the engine has succeeded and has read the selection. The source paths must be in
    // the layer by now, because the selection file is overwritten below.
    MergeSelectionIntoActiveLayer();
    TPath out;
    double deepest = 0;
    // A move with no point after its own is no path: the engine's data ends with such a move,
    // which would plunge the tool once more where the last ring began.
    auto dropLonePoint = [&out] {
        // Each path begins with a move and a 3D line at the same point, so a move in the last
        // place but one means that nothing followed; both records go.
        if (out.size() >= 2 && out[out.size() - 2].Op == OpMove) out.resize(out.size() - 2);
    };
    for (const TOffsetPointRecord& p : ReadOffsetData()) {
        const float x = static_cast<float>(p.X), y = static_cast<float>(p.Y),
                    w = static_cast<float>(p.W);
        // The maximum covers all points read, including those that are dropped below.
        deepest = std::max(deepest, static_cast<double>(p.W));
        if (p.Op == OpMove) {
            dropLonePoint();
            out.push_back({OpMove, x, y, w});
            // A 3D line on the starting point carries the depth of the start. Points after it are
            // dropped when they differ by no more than 0.0001 in X and Y, even if their depth
            // differs.
            out.push_back({OpLine3D, x, y, w});
        } else if (out.empty() || std::fabs(x - out.back().X) > 0.0001f ||
                   std::fabs(y - out.back().Y) > 0.0001f) {
            out.push_back({OpLine3D, x, y, w});
        }
    }
    // The last path has no move behind it to trigger the test, so it is checked once more here.
    dropLonePoint();
    // Shallow results are scaled until the deepest point is 1: depths 0.2 and 0.5 become 0.4 and
    // 1. A deepest value of 1 or more stays as it is, and zero is left out because it would be the
    // divisor.
    if (deepest > 0 && deepest < 1)
        for (TVectorRecord& r : out) r.Z = static_cast<float>(r.Z / deepest);
    DrawRecordsInColour(out, CurrentLayerColour());
    if (!SaveRecords(SelectionFileName().view(), out, false)) {
        ShowErrorByNumber(8);
        return;
    }
    DrawRecordsInColour(out, 12);
    // Set only after the file was saved: the result is now the pending selection and has not been
    // added to the layer.
    Drawing.MarkActive = 1;
}

} // namespace vumo
