// The path commands: picks, marks and previews around the record-level path edits.
#include "construct/PathEdit.h"

#include "kernel/paths/PathDirection.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {} // namespace

// ---- Start, closing, joining, reversing ------------------------------------------------------

void SetPathStart() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord p;
    if (!PickEditPoint(1506, p)) return;
    // The snapshot follows the pick, so a cancelled pick takes none, and it precedes
    // TakePathAtPoint, which moves the path out of the layer. After a successful take, every exit
    // has to put the path back.
    SaveUndoSnapshot(UndoActiveLayer);
    TPath path;
    if (!TakePathAtPoint(p, 7, path)) {
        EndEdit();
        return;
    }
    if (!IsClosedPath(path)) {
        ShowErrorByNumber(1508);
        GiveBackPath(path);
        EndEdit();
        return;
    }
    MarkPathStart(path[0], 2);
    TH2RRecord q;
    int32_t k = 0;
    if (PickEditPoint(1507, q)) {
        FindNearestRecord(SelectionFileName().view(), q, k, 0);
        MarkPathStart(path[0], Display.ForegroundColor);
        MarkPathStart(path[static_cast<size_t>(k)], 2);
    }
    // k is still 0 when the second pick was cancelled, and also when the old start was picked
    // again; both give the path back as it was.
    if (k > 0 && k < static_cast<int32_t>(path.size()))
        ReplaceTakenPath(path, RestartClosedPath(path, k));
    else
        GiveBackPath(path);
    EndEdit();
}

void ClosePathCommand() {
    MergeSelectionIntoActiveLayer();
    TH2RRecord p;
    if (!PickEditPoint(45, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    TPath path;
    if (!TakePathAtPoint(p, 6, path)) {
        EndEdit();
        return;
    }
    TPath closed = path;
    if (ClosePathRecords(closed))
        ReplaceTakenPath(path, closed);
    else
        GiveBackPath(path);
    EndEdit();
}

void JoinPaths() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord p;
    if (!PickEditPoint(32, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    const Str255 layer = CurrentLayerFileName(), first = WorkFile(kVekAR2);
    EndEdit();
    uint8_t end1 = 0, end2 = 0;
    ExtractNearestPath(layer.view(), first.view(), p, 1e8f, 4, end1);
    if (end1 == 0) return;
    TPath one;
    LoadRecords(first.view(), one);
    const TVectorRecord other = end1 == OpMove ? one.back() : one.front();
    // The second search is limited by the first path's own other end, taken as |dx| + |dy|: with
    // the pick at (0, 0) and that end at (3, 4) the limit is 7. When it finds no second path, the
    // first is closed on itself below.
    const float limit = std::fabs(p.X - other.X) + std::fabs(p.Y - other.Y);
    ExtractNearestPath(layer.view(), SelectionFileName().view(), p, limit, 4, end2);
    TPath result;
    if (end2 != 0) {
        const TPath two = ReadSelectionFile();
        result = JoinPathPair(one, end1 == OpMove, two, end2 == OpMove);
        // The joint is shown briefly.
        const TVectorRecord a = end1 == OpMove ? one.front() : one.back();
        const TVectorRecord b = end2 == OpMove ? two.front() : two.back();
        HideMouseCursor();
        SetDrawModeColour(7, 12);
        // The gap is judged on screen: 2 units at scale 3 make 6, which is not above 8, so a box
        // marks the joint where a line would hardly show. Drawing the same shape again after the
        // delay takes it away.
        if (DistanceXY(a, b) * View.ViewScaleX > 8.0f) {
            MoveToWorld(a.X, a.Y);
            LineToWorld(b.X, b.Y);
            Delay(200);
            MoveToWorld(a.X, a.Y);
            LineToWorld(b.X, b.Y);
        } else {
            DrawWorldBox(2, a.X, a.Y);
            Delay(200);
            DrawWorldBox(2, a.X, a.Y);
        }
        ResetDrawMode();
        TPath both = one;
        both.insert(both.end(), two.begin(), two.end());
        ReplaceTakenPath(both, result);
    } else {
        ReplaceTakenPath(one, CloseOnItself(one));
    }
    RefreshCurrentLayerCount();
    EndEdit();
}

void ReverseSelection() {
    const Str255 sel = SelectionFileName();
    if (!ConfirmStripContent(sel.view(), 12, 7)) return;
    SaveUndoSnapshot(UndoActiveLayer | UndoSelection);
    ReversePaths(sel.view(), 12);
    if (Params.ViewOptionFlags & 0x20) RedrawViewKind(2);
}

// ---- Cutting -------------------------------------------------------------------------------

void DeleteSegment() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord p;
    if (!PickEditPoint(32, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    TPath path;
    if (!TakePathAtPoint(p, 5, path)) {
        EndEdit();
        return;
    }
    int32_t k = 0;
    FindNearestRecord(SelectionFileName().view(), p, k, 1);
    TPath head, tail;
    CutOutSegment(path, k, head, tail);
    // The tail carries its own start record, so head and tail can sit in one array as two paths. A
    // path of a single segment leaves both empty and is removed whole.
    TPath result = head;
    result.insert(result.end(), tail.begin(), tail.end());
    ReplaceTakenPath(path, result);
    Drawing.MarkActive = 0;
    EndEdit();
}

void SplitSegmentAtPoint() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord c;
    if (!PickEditPoint(32, c)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    TPath path;
    if (!TakePathAtPoint(c, 5, path)) {
        EndEdit();
        return;
    }
    // The search overwrites the point it is given with the record found, so it gets a copy; c
    // keeps the picked place, which is projected onto the segment afterwards.
    TH2RRecord q = c;
    int32_t k = 0;
    FindNearestRecord(SelectionFileName().view(), q, k, 1);
    TPath cut;
    if (CutSegmentAtPoint(path, k, c.X, c.Y, cut)) {
        MarkCutNode(cut[static_cast<size_t>(k)].X, cut[static_cast<size_t>(k)].Y);
        ReplaceTakenPath(path, cut);
    } else {
        AppendToActiveLayer(path, false);
    }
    EndEdit();
}

// The second pick decides the outcome. If a node of the same contour is nearest, the contour is
// cut in two between both nodes; if a node of another path is nearer, the two contours are bridged
// into one. A contour that is not closed stops the command with message 1641.
void CutContour() {
    if (!PrepareActiveLayerForOperation(7)) return;
    const Str255 layer = CurrentLayerFileName();
    DrawPointsInView(layer, 0);
    TH2RRecord p;
    if (!PickEditPoint(50, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    TPath first;
    if (!TakePathAtPoint(p, 4, first)) {
        EndEdit();
        return;
    }
    if (!IsClosedPath(first)) {
        ShowErrorByNumber(1641);
        GiveBackPath(first);
        EndEdit();
        return;
    }
    TH2RRecord n1p = p;
    int32_t i1 = 0;
    FindNearestRecord(SelectionFileName().view(), n1p, i1, 2);
    const Str255 contour = WorkFile(kVekAR2);
    // The first contour now lives in memory and in this work file, while the layer no longer holds
    // it. That lets the second pick be measured against this contour and against the rest of the
    // layer separately.
    SaveRecords(contour.view(), first, false);
    CreateEmptyFile(SelectionFileName().view());
    TH2RRecord q;
    if (!PickEditPoint(51, q)) {
        GiveBackPath(first);
        EndEdit();
        return;
    }
    TH2RRecord r1 = q, r2 = q;
    int32_t k1 = 0, i2 = 0;
    FindNearestRecord(layer.view(), r1, k1, 2);
    FindNearestRecord(contour.view(), r2, i2, 2);
    const auto dist = [&](const TH2RRecord& r) { return std::hypot(r.X - q.X, r.Y - q.Y); };
    // Both searches replaced their point by the node found, so these are distances to nodes. The
    // other path must be strictly nearer; on a tie the first contour is cut.
    const bool otherPath = r1.Op != 0 && k1 > 0 && dist(r1) < dist(r2);
    if (!otherPath) {
        // CutContourAtNodes needs i1 < i2, so picks made in the other order are swapped; the same
        // node twice leaves nothing to cut.
        if (i1 > i2) std::swap(i1, i2);
        if (i1 == i2)
            GiveBackPath(first);
        else
            ReplaceTakenPath(first, CutContourAtNodes(first, i1, i2));
        Drawing.MarkActive = 0;
        EndEdit();
        return;
    }
    TPath second;
    if (!TakePathAtPoint(r1, 4, second)) {
        GiveBackPath(first);
        EndEdit();
        return;
    }
    if (!IsClosedPath(second)) {
        GiveBackPath(first);
        ShowErrorByNumber(1641);
        GiveBackPath(second);
        EndEdit();
        return;
    }
    // Both contours oriented: the outer one way, a hole the other.
    TPath both = first;
    both.insert(both.end(), second.begin(), second.end());
    const Str255 oriented = WorkFile(kVekAR3);
    SaveRecords(contour.view(), both, false);
    CreateEmptyFile(oriented.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(contour.view(), oriented.view(), 0, true, false, orientProgress);
    TPath turned;
    LoadRecords(oriented.view(), turned);
    // The second path begins at the next move after record 0. Without one the orienting did not
    // return two paths, and the original records go back.
    int32_t split = 1;
    while (split < static_cast<int32_t>(turned.size()) &&
           turned[static_cast<size_t>(split)].Op != OpMove)
        ++split;
    if (split >= static_cast<int32_t>(turned.size())) {
        GiveBackPath(both);
        EndEdit();
        return;
    }
    const TPath a(turned.begin(), turned.begin() + split), b(turned.begin() + split, turned.end());
    SaveRecords(contour.view(), a, false);
    SaveRecords(SelectionFileName().view(), b, false);
    // Turning a contour renumbers its nodes, so the indices found before no longer hold and both
    // nodes are looked up again by position. Matching p with a and r1 with b relies on the
    // orienting step keeping the paths in order.
    TH2RRecord pa = p, pb = r1;
    int32_t n1 = 0, n2 = 0;
    FindNearestRecord(contour.view(), pa, n1, 0);
    FindNearestRecord(SelectionFileName().view(), pb, n2, 0);
    ReplaceTakenPath(both, BridgeContours(a, n1, b, n2));
    Drawing.MarkActive = 0;
    EndEdit();
}

void SplitAtNodes() {
    if (!PrepareActiveLayerForOperation(5)) return;
    const Str255 layer = CurrentLayerFileName();
    TPath all;
    // This one copy serves the highlight, the cut test and the rewrite, so a record index means
    // the same in all three.
    LoadRecords(layer.view(), all);
    // The record nearest to the mouse within the pick radius follows it, highlighted.
    const uint8_t cursorKind = Cursor.CursorKind;
    Cursor.CursorKind = 4;
    int32_t lit = -1;
    const auto highlight = [&](int32_t i) {
        if (i < 0) return;
        HideMouseCursor();
        SetDrawModeColour(7, 13);
        DrawMarker(13, all[static_cast<size_t>(i)].X, all[static_cast<size_t>(i)].Y);
    };
    WaitMouseRelease();
    while (GetMouseButtons() == 0) {
        TrackMouseInView();
        const TH2RRecord m{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        int32_t best = -1;
        float bestD = PickRadius();
        for (int32_t i = 0; i < static_cast<int32_t>(all.size()); ++i) {
            const float d = VertexDistance(m, all[static_cast<size_t>(i)], false);
            if (d < bestD) bestD = d, best = i;
        }
        // Drawing a marker a second time removes it, so the old one is drawn again before the new
        // one; the call after the loop clears the last.
        if (best != lit) {
            highlight(lit);
            lit = best;
            highlight(lit);
        }
    }
    highlight(lit);
    ResetDrawMode();
    Cursor.CursorKind = cursorKind;
    if (GetMouseButtons() != 2) return;
    TH2RRecord pick[2];
    pick[0] = TH2RRecord{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
    // A highlighted record supplies its exact position in place of the mouse's, because the reach
    // used for cutting below is very small.
    if (lit >= 0)
        pick[0] = TH2RRecord{0, all[static_cast<size_t>(lit)].X, all[static_cast<size_t>(lit)].Y};
    const bool window = DragPickWindow(pick);
    SaveUndoSnapshot(UndoActiveLayer);
    // The picks only decide whether anything is in reach: the layer is rewritten whole.
    bool found = false;
    CreateEmptyFile(SelectionFileName().view());
    if (window)
        SelectPathsInWindow(layer.view(), WindowExtents(pick), 1 | 4, found);
    else
        SelectPathAtPoint(layer.view(), pick[0], 0, found);
    CreateEmptyFile(SelectionFileName().view());
    Drawing.MarkActive = 0;
    if (!found) return;
    // This is one screen unit in drawing units: 0.25 at scale 4. Nodes of several paths on the
    // same spot are therefore all chosen; a scale of zero or less counts as 1.
    const float near = 1.0f / (View.ViewScaleX > 0 ? View.ViewScaleX : 1.0f);
    const auto cut = [&](int32_t i) {
        const TVectorRecord& r = all[static_cast<size_t>(i)];
        const bool chosen =
            window ? InWindow(r, pick) : std::hypot(r.X - pick[0].X, r.Y - pick[0].Y) <= near;
        if (chosen) MarkCutNode(r.X, r.Y);
        return chosen;
    };
    const TPath result = SplitAtChosenNodes(all, cut);
    RewriteActiveLayer(result);
}

void DeleteNearestPath(const Str255& file) {
    // The selection is merged into the file first, so its paths can be deleted too and are part of
    // the rewrite below.
    MergeSelectionInto(file);
    RefreshCurrentLayerCount();
    TPath v;
    LoadRecords(file.view(), v);
    if (v.empty()) {
        ShowErrorByNumber(42);
        return;
    }
    TH2RRecord p;
    if (!PickEditPoint(32, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    int32_t s = 0, e = 0;
    if (!NearestPathBySegment(v, p, s, e)) return;
    const TPath path(v.begin() + s, v.begin() + e);
    DrawRecordsInColour(path, 12);
    // v stays whole because it is written back if saving the rest fails; the drawn path is erased
    // only after a successful write.
    TPath rest = v;
    rest.erase(rest.begin() + s, rest.begin() + e);
    if (!SaveRecords(file.view(), rest, false)) {
        SaveRecords(file.view(), v, false);
        ShowErrorByNumber(8);
    } else {
        EraseRecords(path);
    }
    RefreshCurrentLayerCount();
    EndEdit();
}

// ---- Joining and extending by a line ---------------------------------------------------------

namespace {
// Takes the path with the end nearest to a picked point out of the layer, turned so that the
// picked end is its last point; false when none.
bool TakePickedEnd(TPath& path) {
    if (!PrepareActiveLayerForOperation(7)) return false;
    TH2RRecord p;
    if (!PickEditPoint(50, p)) return false;
    SaveUndoSnapshot(UndoActiveLayer);
    // TakeNearestPath appends to this file and the whole file is read back below, so leftovers in
    // it would end up in the path.
    CreateEmptyFile(SelectionFileName().view());
    bool atStart = false;
    if (!TakeNearestPath(CurrentLayerFileName().view(), SelectionFileName().view(), p, atStart,
                         10000.0f)) {
        CreateEmptyFile(SelectionFileName().view());
        RefreshCurrentLayerCount();
        return false;
    }
    RefreshCurrentLayerCount();
    path = ReadSelectionFile();
    if (atStart) path = ReversedPath(path);
    return !path.empty();
}
} // namespace

void JoinPathsWithLine() {
    TPath path;
    if (!TakePickedEnd(path)) return;
    const TVectorRecord s = path.front(), e = path.back();
    const auto band = [&](const TVectorRecord& m) { DrawSegmentXor(e, m, 12); };
    TVectorRecord c;
    if (RunPreviewLoop(51, band, c) != 2) {
        GiveBackPath(path);
        EndEdit();
        return;
    }
    // The first path still lies in the selection file from TakePickedEnd and is now held in
    // memory; without emptying the file, the read below would return both paths.
    CreateEmptyFile(SelectionFileName().view());
    bool atStart = false;
    const TH2RRecord cp{0, c.X, c.Y};
    // The limit is the distance from the pick to the path's own free end. With that at 5, another
    // path's end at 3 is joined, while one at 6 is ignored and the path is closed on s.
    const float limit = static_cast<float>(std::hypot(c.X - s.X, c.Y - s.Y));
    TPath result = path;
    TPath taken;
    if (TakeNearestPath(CurrentLayerFileName().view(), SelectionFileName().view(), cp, atStart,
                        limit)) {
        taken = ReadSelectionFile();
        // The second path must begin at its picked end, so it is turned when its last point was
        // the nearest. Its first record is then dropped because the connecting line already ends
        // there.
        const TPath second = atStart ? taken : ReversedPath(taken);
        result.push_back(TVectorRecord{OpLine, second.front().X, second.front().Y, 0.0f});
        result.insert(result.end(), second.begin() + 1, second.end());
    } else {
        result.push_back(TVectorRecord{OpLine, s.X, s.Y, 0.0f});
    }
    RefreshCurrentLayerCount();
    TPath original = path;
    original.insert(original.end(), taken.begin(), taken.end());
    ReplaceTakenPath(original, result);
    EndEdit();
}

void ExtendPathWithLine() {
    TPath path;
    if (!TakePickedEnd(path)) return;
    const TVectorRecord e = path.back();
    const auto band = [&](const TVectorRecord& m) { DrawSegmentXor(e, m, 12); };
    TVectorRecord c;
    TPath result = path;
    // The picked end is last, so the new point is simply appended. After a cancel result equals
    // path, and the call below puts it back; a path picked at its start returns running the other
    // way.
    if (RunPreviewLoop(51, band, c) == 2) result.push_back(TVectorRecord{OpLine, c.X, c.Y, 0.0f});
    ReplaceTakenPath(path, result);
    EndEdit();
}

} // namespace vumo
