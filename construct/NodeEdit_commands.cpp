// The node commands: the picks, the rubber bands and previews, the depth dialog, and the
// writing back of what the record-level edits made.
#include "construct/NodeEdit.h"

#include "construct/InputRoutines.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {

// The path that holds record k of the records: its [start, end).
void PathAround(const TPath& v, int32_t k, int32_t& s, int32_t& e) {
    // Walks back until it stands on a move or on record 0, so k may itself be the path's start.
    // With moves at 0 and 4 in 7 records, k = 2 gives [0, 4) and k = 5 gives [4, 7).
    s = k;
    while (s > 0 && v[static_cast<size_t>(s)].Op != OpMove) --s;
    // The search for the end begins behind k; starting at k would give an empty range when k is
    // itself a move.
    e = k + 1;
    while (e < static_cast<int32_t>(v.size()) && v[static_cast<size_t>(e)].Op != OpMove) ++e;
}

// The numbers are formatted to a fixed width, so their leading blanks are cut before the labels
// are joined on.
Str255 PositionText(const TVectorRecord& r) {
    return Str255("X=") + TrimLeadingBlanks(FormatFloat(10, 4, r.X).view()).view() +
           " Y=" + TrimLeadingBlanks(FormatFloat(10, 4, r.Y).view()).view();
}

} // namespace

// ---- Deleting ------------------------------------------------------------------------------

void DeleteNodes() {
    TH2RRecord pick[2];
    if (!PickEditPoint(32, pick[0])) return;
    const bool window = DragPickWindow(pick);
    // Taken only once the pick is complete, so a cancelled pick adds no undo step, and before the
    // first change to the layer or the selection file.
    SaveUndoSnapshot(UndoActiveLayer);
    const Str255 layer = CurrentLayerFileName();
    bool found = false;
    // A pending selection is edited with the picked paths: all of it ends in the layer.
    if (!Drawing.MarkActive) CreateEmptyFile(SelectionFileName().view());
    if (window)
        SelectPathsInWindow(layer.view(), WindowExtents(pick), 9, found);
    else
        SelectPathAtPoint(layer.view(), pick[0], 12, found);
    // Brought up to date even when nothing was found, before the early return.
    RefreshCurrentLayerCount();
    if (!found) return;
    TPath recs = ReadSelectionFile();
    if (window) {
        recs = DeleteNodesInWindow(recs, pick);
    } else {
        // The search works on a copy of the click, so pick[0] keeps the position that was picked.
        TH2RRecord p = pick[0];
        int32_t k = 0, s = 0, e = 0;
        // The index counts records of the selection file, and recs was read from that same file,
        // so k fits recs as long as nothing writes the file in between.
        FindNearestRecord(SelectionFileName().view(), p, k, 0);
        PathAround(recs, k, s, e);
        TPath path(recs.begin() + s, recs.begin() + e);
        // DeleteNodeAt counts from the path's own start: with a path starting at 12, record 15 of
        // the selection is node 3. A false result means the path is not put back below.
        const bool keep = DeleteNodeAt(path, k - s);
        // Cut out and put back at the same place, so the other paths of the selection keep their
        // order.
        recs.erase(recs.begin() + s, recs.begin() + e);
        if (keep) recs.insert(recs.begin() + s, path.begin(), path.end());
    }
    // The mark is cleared only after the records have reached the layer; the next line then
    // empties the selection file, which would otherwise hold the same paths a second time.
    if (AppendToActiveLayer(recs)) Drawing.MarkActive = 0;
    if (!Drawing.MarkActive) CreateEmptyFile(SelectionFileName().view());
}

// ---- Moving --------------------------------------------------------------------------------

namespace {

// Expects a path just taken from the layer, with the selection file still holding the same
// records, because the node index comes from that file. Each way out must end in GiveBackPath or
// ReplaceTakenPath, or the path would be missing from the layer.
void MoveOneNode(TPath& path, const TH2RRecord& at) {
    TH2RRecord p = at;
    int32_t k = 0;
    FindNearestRecord(SelectionFileName().view(), p, k, 0);
    const TVectorRecord node = path[static_cast<size_t>(k)];
    const TPath around = NodeNeighbours(path, k);
    ShowBarInfoText(PositionText(node));
    // Draws one segment from each neighbour to the pointer. XOR drawing lets the same call made
    // twice remove the band again.
    const auto band = [&](const TVectorRecord& m) {
        for (const TVectorRecord& n : around) DrawSegmentXor(n, m, 12);
    };
    const TH2RRecord ortho{0, node.X, node.Y};
    TVectorRecord to;
    const uint8_t buttons = RunPreviewLoop(32, band, to, &ortho);
    // The move is made in plan: the depth is set back to the node's own, whatever the preview loop
    // left in Z.
    to.Z = node.Z;
    if (node.Op == OpLine3D) {
        // For a 3D node, button 4 discards the dragged position and offers the old coordinates for
        // typing. Cancelling the dialog then gives the path back unchanged, while cancelling after
        // another button keeps the dragged position.
        if (buttons == 4) to = node;
        TVectorRecord edited = to;
        if (EditPointXYZ(edited))
            to = edited;
        else if (buttons == 4) {
            GiveBackPath(path);
            return;
        }
    }
    // The edit is made on a copy because ReplaceTakenPath needs the old records as well as the new
    // ones.
    TPath moved = path;
    MoveNodeAt(moved, k, to);
    ReplaceTakenPath(path, moved);
}

// All nodes in the window shift by the same amount, the pointer position less the reference node.
// With the reference at 10, 20 and the pointer at 15, 18 the shift is 5, -2.
void MoveWindowNodes(TPath& recs, const TH2RRecord (&window)[2]) {
    const TVectorRecord ref = WindowReference(recs, window);
    const auto preview = [&](const TVectorRecord& m) {
        // Each preview starts from the untouched records; shifting an already shifted copy would
        // add up the movements.
        TPath shifted = recs;
        ShiftNodesInWindow(shifted, window, m.X - ref.X, m.Y - ref.Y);
        DrawRecordsXor(shifted, 12);
    };
    const TH2RRecord ortho{0, ref.X, ref.Y};
    TVectorRecord to;
    if (RunPreviewLoop(32, preview, to, &ortho) == 4) {
        GiveBackPath(recs);
        return;
    }
    TPath moved = recs;
    ShiftNodesInWindow(moved, window, to.X - ref.X, to.Y - ref.Y);
    ReplaceTakenPath(recs, moved);
}

} // namespace

void MoveNodes() {
    if (!PrepareActiveLayerForOperation(7)) return;
    TH2RRecord pick[2];
    if (!PickEditPoint(32, pick[0])) return;
    const bool window = DragPickWindow(pick);
    SaveUndoSnapshot(UndoActiveLayer);
    TPath recs;
    if (window) {
        // Emptied first so that the read below returns only the paths this window picks.
        CreateEmptyFile(SelectionFileName().view());
        bool found = false;
        SelectPathsInWindow(CurrentLayerFileName().view(), WindowExtents(pick), 1, found);
        RefreshCurrentLayerCount();
        recs = found ? ReadSelectionFile() : TPath{};
        if (!recs.empty()) MoveWindowNodes(recs, pick);
    } else if (TakePathAtPoint(pick[0], 4, recs)) {
        MoveOneNode(recs, pick[0]);
    }
    // Reached with and without a hit, so an edit that found nothing is also closed.
    EndEdit();
}

// ---- Depth ---------------------------------------------------------------------------------

namespace {
// The depth dialog; false when cancelled.
bool AskDepth(float& z) {
    enum Item : int { kDepth, kItemCount };
    TDialogItem items[20];
    // The field starts from the caller's z and is limited to 0 to 9999.999. On cancel z is left as
    // it was.
    SetDialogItem(items[kDepth], GetText(2911, -29), 'S', z, 0.0f, 9999.999f, 8, 3);
    ShowParamDialog(GetText(3300, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return false;
    z = items[kDepth].value;
    return true;
}
} // namespace

void SetNodeDepth() {
    if (!PrepareActiveLayerForOperation(5)) return;
    TH2RRecord pick[2];
    if (!PickEditPoint(32, pick[0])) return;
    const bool window = DragPickWindow(pick);
    SaveUndoSnapshot(UndoActiveLayer);
    if (window) {
        float z = 0;
        // The window branch has taken nothing out of the layer at this point, so a cancel can
        // return directly.
        if (!AskDepth(z)) return;
        TPath all;
        LoadRecords(CurrentLayerFileName().view(), all);
        SetNodesDepth(
            all, [&](int32_t i) { return InWindow(all[static_cast<size_t>(i)], pick); }, z);
        // The window branch rewrites the layer as a whole, whereas a single click below works on
        // one taken path.
        RewriteActiveLayer(all);
        return;
    }
    TPath path;
    if (!TakePathAtPoint(pick[0], 4, path)) {
        EndEdit();
        return;
    }
    TH2RRecord p = pick[0];
    int32_t k = 0;
    FindNearestRecord(SelectionFileName().view(), p, k, 0);
    // The unary plus passes a copy of the field to std::max. A stored depth of -2 is offered as 0,
    // the dialog's lower limit.
    float z = std::max(+path[static_cast<size_t>(k)].Z, 0.0f);
    // A start offers 0 whatever Z its move record carries.
    if (path[static_cast<size_t>(k)].Op == OpMove) z = 0;
    if (!AskDepth(z)) {
        GiveBackPath(path);
        EndEdit();
        return;
    }
    // SetNodesDepth can insert points, so the new path may be longer than the old one; both are
    // kept for the replacement.
    TPath deep = path;
    SetNodesDepth(
        deep, [k](int32_t i) { return i == k; }, z);
    ReplaceTakenPath(path, deep);
    EndEdit();
}

// ---- Inserting -----------------------------------------------------------------------------

void InsertNode() {
    if (!PrepareActiveLayerForOperation(5)) return;
    // Set in advance so that each later exit reports a cancel; only a successful replacement at
    // the end clears it.
    PendingErrorCode = Code(ErrorCode::Cancelled);
    TH2RRecord p;
    if (!PickEditPoint(39, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    TPath path;
    if (!TakePathAtPoint(p, 5, path)) {
        EndEdit();
        return;
    }
    TH2RRecord q = p;
    int32_t k = 0;
    FindNearestRecord(SelectionFileName().view(), q, k, 1);
    // Record k must be the end of a segment: a start has no record before it in the path, and
    // other kinds of record cannot be split.
    if (k < 1 || !IsLineOp(path[static_cast<size_t>(k)].Op)) {
        GiveBackPath(path);
        EndEdit();
        return;
    }
    const TVectorRecord a = path[static_cast<size_t>(k - 1)];
    const TVectorRecord b = path[static_cast<size_t>(k)];
    float fx = p.X, fy = p.Y;
    NearestPointOnSegment(a, b, p.X, p.Y, fx, fy);
    const auto band = [&](const TVectorRecord& m) { DrawPolylineXor({a, m, b}, 12); };
    TVectorRecord node;
    const uint8_t buttons = RunPreviewLoop(53, band, node);
    // Button 4 puts the node on the segment near the click, button 2 takes the pointer position,
    // and other results give the path back.
    if (buttons == 4) node = TVectorRecord{OpLine, fx, fy, 0.0f};
    if (buttons != 2 && buttons != 4) {
        GiveBackPath(path);
        EndEdit();
        return;
    }
    TPath longer = path;
    // Only X and Y are handed over; InsertNodeAt chooses the kind of record and the depth from the
    // two neighbours.
    InsertNodeAt(longer, k, node.X, node.Y);
    if (ReplaceTakenPath(path, longer)) PendingErrorCode = Code(ErrorCode::None);
    EndEdit();
}

// ---- Aligning ------------------------------------------------------------------------------

namespace {

// A direction point on the pivot is moved 0.01 away in X and Y: the line then runs at 45 degrees
// rather than having no direction.
TVectorRecord Direction(const TVectorRecord& pivot, TVectorRecord d) {
    // Both differences must be small: a point 0.005 away in X but 3 away in Y has a usable
    // direction and is kept.
    if (std::fabs(d.X - pivot.X) < 0.01f && std::fabs(d.Y - pivot.Y) < 0.01f) {
        d.X = pivot.X + 0.01f;
        d.Y = pivot.Y + 0.01f;
    }
    return d;
}

// Extends the line beyond both points by twice the view height. With pivot 0, 0, d at 3, 4 and a
// reach of 100 it runs from -60, -80 to 63, 84. The points must differ, since l is a divisor;
// callers pass d through Direction first.
void DrawAlignLine(const TVectorRecord& pivot, const TVectorRecord& d) {
    const double dx = static_cast<double>(d.X) - pivot.X, dy = static_cast<double>(d.Y) - pivot.Y;
    const double l = std::hypot(dx, dy);
    const double reach = 2.0 * (View.ViewMaxY - View.ViewOriginY);
    const TVectorRecord from{OpLine, static_cast<float>(pivot.X - reach * dx / l),
                             static_cast<float>(pivot.Y - reach * dy / l), 0.0f};
    const TVectorRecord to{OpLine, static_cast<float>(d.X + reach * dx / l),
                           static_cast<float>(d.Y + reach * dy / l), 0.0f};
    DrawSegmentXor(from, to, 13);
}

// Projects record k of the layer file and redraws the segments around it.
void ProjectLayerNode(int32_t k, const TVectorRecord& pivot, const TVectorRecord& d) {
    // Loaded afresh on each call, so a node is projected on top of the alignments already written.
    TPath all;
    LoadRecords(CurrentLayerFileName().view(), all);
    if (k < 0 || k >= static_cast<int32_t>(all.size())) return;
    int32_t s = 0, e = 0;
    PathAround(all, k, s, e);
    // Copied before the projection, because the old segments are needed to erase them. The range s
    // to e is used again afterwards, which relies on the projection keeping the number of records.
    const TPath before(all.begin() + s, all.begin() + e);
    ProjectNodeOnto(all, k, pivot, d);
    // The screen is changed only after the layer was written, so both show the same state.
    if (!RewriteActiveLayer(all)) return;
    EraseRecords(before);
    DrawRecordsInColour(TPath(all.begin() + s, all.begin() + e), CurrentLayerColour());
}

} // namespace

void AlignNodesOnLine() {
    if (!PrepareActiveLayerForOperation(7)) return;
    const Str255 layer = CurrentLayerFileName();
    DrawPointsInView(layer, 1);
    TH2RRecord p;
    if (!PickEditPoint(32, p)) return;
    SaveUndoSnapshot(UndoActiveLayer);
    int32_t k = 0;
    FindNearestRecord(layer.view(), p, k, 2);
    const TVectorRecord a{OpLine, p.X, p.Y, 0.0f};
    TH2RRecord q{0, p.X, p.Y};
    Str255 prompt;
    ReadMessageText39(118, prompt);
    InputPoint(prompt, q);
    // The second input replaces the pivot only when it returned a point and button 2 is down;
    // otherwise the line runs through a.
    const TVectorRecord pivot =
        q.Op != 0 && GetMouseButtons() == 2 ? TVectorRecord{OpLine, q.X, q.Y, 0.0f} : a;
    ShowBarInfoText(PositionText(a));
    TVectorRecord d;
    Str255 typed;
    const auto line = [&](const TVectorRecord& m) { DrawAlignLine(pivot, Direction(pivot, m)); };
    const uint8_t buttons = RunPreviewLoop(119, line, d, nullptr, &typed);
    TParsedPoints parsed;
    const uint8_t count = ScanCoordinates(typed.view(), parsed);
    // A single typed number within 360 either way is an angle in degrees. Typing 90 puts d 10
    // above the pivot; the length 10 has no influence, since only the direction counts.
    if (count == 1 && std::fabs(parsed.p[0].X) <= 360.0f) {
        const float angle = parsed.p[0].X * kDegreeF;
        d = TVectorRecord{OpLine, pivot.X + 10.0f * std::cos(angle),
                          pivot.Y + 10.0f * std::sin(angle), 0.0f};
    }
    // The preview adjusted only its own copy, so the final point has to be kept off the pivot here
    // too.
    d = Direction(pivot, d);
    MarkNodeXor(a);
    if (buttons != 2) {
        ResetDrawMode();
        return;
    }
    ProjectLayerNode(k, pivot, d);
    // Further clicks bring more nodes onto the same line until a pick is cancelled. The one
    // snapshot above covers them all.
    for (;;) {
        TH2RRecord c;
        if (!PickEditPoint(32, c)) break;
        int32_t n = 0;
        FindNearestRecord(layer.view(), c, n, 4);
        ProjectLayerNode(n, pivot, d);
    }
    RedrawFile(Str255(), 2);
}

} // namespace vumo
