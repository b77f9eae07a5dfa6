// Path part replacement: the plan of a run from three picks, the rebuilt path, the replacement
// points of the arc and the curve, the turning sense by a probe line, and the command.
#include "construct/PathPart.h"

#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

// Puts the two nodes in order, lets the side pick choose between the two stretches, then refuses
// one that holds no node to replace. Once the indices pass, run is filled in even if the result is
// false, so it may be used only after true.
bool PlanPathPart(const TPath& path, int32_t first, int32_t second, int32_t side,
                  TPathPartRun& run) {
    const auto count = static_cast<int32_t>(path.size());
    if (second < first) std::swap(first, second);
    // Two different indices inside the path also prove that it has at least two records, which
    // path.front() below relies on.
    if (first == second || first < 0 || second >= count) return false;
    run.FirstNode = first;
    run.SecondNode = second;
    // The range is half open. With nodes 2 and 5, a side pick of 2, 3 or 4 means the inner
    // stretch, while 5 or anything outside means the outer one.
    run.Inner = first <= side && side < second;
    run.Closed = IsClosedPath(path);
    run.ThreeD = path[static_cast<size_t>(first)].Op == OpLine3D &&
                 path[static_cast<size_t>(second)].Op == OpLine3D;
    run.StartZ = path.front().Z;
    if (!run.Inner && !run.Closed) return false;
    if (run.Inner) return second - first >= 2;
    // The last record and the start of a closed path count as one corner. With 5 records and nodes
    // 1 and 3, 5 + 1 - 3 = 3 passes, as the stretch runs 3, 4 (= 0), 1; nodes 1 and 4 give 2, a
    // single segment, and are refused.
    return count + first - second >= 3;
}

// The outer stretch is travelled from the second node round to the first, so the ends swap there.
// The reference points into path and lasts only while path is unchanged.
const TVectorRecord& PartStartNode(const TPath& path, const TPathPartRun& run) {
    return path[static_cast<size_t>(run.Inner ? run.FirstNode : run.SecondNode)];
}

const TVectorRecord& PartEndNode(const TPath& path, const TPathPartRun& run) {
    return path[static_cast<size_t>(run.Inner ? run.SecondNode : run.FirstNode)];
}

namespace {

// The replacement points as records: lines, or op-12 points with their Z by length travelled.
TPath PlacePoints(const TPath& points, const TVectorRecord& from, const TVectorRecord& to,
                  bool threeD) {
    TPath out;
    out.reserve(points.size());
    if (!threeD) {
        for (const TVectorRecord& p : points) out.push_back({OpLine, p.X, p.Y, 0.0f});
        return out;
    }
    // The whole length must be known before a share can be given, hence two passes over the
    // points.
    double total = 0;
    TVectorRecord prev = from;
    for (const TVectorRecord& p : points) {
        total += DistanceXY(prev, p);
        prev = p;
    }
    // The last leg to the end node counts too, so the points stop short of its height. From Z 0 to
    // Z 10 over a length of 10, points after 3 and 5 get Z 3 and 5.
    total += DistanceXY(prev, to);
    double run = 0;
    prev = from;
    for (const TVectorRecord& p : points) {
        run += DistanceXY(prev, p);
        prev = p;
        const double share = total > 0 ? run / total : 0;
        out.push_back({OpLine3D, p.X, p.Y, static_cast<float>(from.Z + (to.Z - from.Z) * share)});
    }
    return out;
}

// Copies records [from, to] of the path; a start at the head of the block becomes a line.
void CopyBlock(TPath& out, const TPath& path, int32_t from, int32_t to) {
    // Copies nothing when from is greater than to.
    for (int32_t i = from; i <= to; ++i) {
        const TVectorRecord& r = path[static_cast<size_t>(i)];
        out.push_back(i == from ? AsLine(r) : r);
    }
}

} // namespace

TPath RebuildPathPart(const TPath& path, const TPathPartRun& run, uint8_t kind,
                      const TPath& points) {
    const auto last = static_cast<int32_t>(path.size()) - 1;
    const int32_t a = run.FirstNode, b = run.SecondNode;
    TPath out;
    if (kind == PartDelete) {
        // Deleting the outer stretch leaves nodes a to b as one open path that starts at a.
        if (!run.Inner) {
            AppendStart(out, path[static_cast<size_t>(a)], run.StartZ);
            CopyBlock(out, path, a + 1, b);
            return out;
        }
        // A remainder needs two records to form a segment, so a lone node is dropped here and for
        // the head below. On a closed path with a = 0 and b = last, nothing is left and the result
        // is empty.
        const bool tail = last - b + 1 >= 2;
        // The tail goes out before the head so that a closed path can run on through its old start
        // as one open path. An open path instead falls into two: with records 0 to 6 and nodes 2
        // and 4, the output is 4 5 6, then 0 1 2 with its own start record.
        if (tail) {
            AppendStart(out, path[static_cast<size_t>(b)], run.StartZ);
            CopyBlock(out, path, b + 1, last);
        }
        if (a + 1 >= 2) {
            if (run.Closed && tail)
                CopyBlock(out, path, 0, a);
            else
                for (int32_t i = 0; i <= a; ++i) out.push_back(path[static_cast<size_t>(i)]);
        }
        return out;
    }
    const TPath placed =
        PlacePoints(points, PartStartNode(path, run), PartEndNode(path, run), run.ThreeD);
    // Without placed points, node b directly follows node a, which is the straight segment of
    // PartLine. An arc that yields no points ends up the same way.
    if (run.Inner) {
        for (int32_t i = 0; i <= a; ++i) out.push_back(path[static_cast<size_t>(i)]);
        out.insert(out.end(), placed.begin(), placed.end());
        CopyBlock(out, path, b, last);
        return out;
    }
    // The outer stretch: the replacement from the second node around to the first leads, its
    // first point the new start, and closes the path again at the end.
    TVectorRecord head;
    // The kept nodes run from a to b, and the closing record at a's place draws the straight
    // replacement.
    if (placed.empty()) {
        head = path[static_cast<size_t>(a)];
        // Node 0 is the start record, whose Z holds a link and not a height, so it is turned into
        // a plain line record first.
        if (head.Op == OpMove) head = TVectorRecord{OpLine, head.X, head.Y, 0.0f};
        AppendStart(out, head, run.StartZ);
        CopyBlock(out, path, a + 1, b);
    } else {
        // With points p and q and nodes 1 and 3, the output is p q 1 2 3 p. CopyBlock turns node a
        // into a line if it was the old start, which would otherwise begin a second path.
        head = placed.front();
        AppendStart(out, head, run.StartZ);
        out.insert(out.end(), placed.begin() + 1, placed.end());
        CopyBlock(out, path, a, b);
    }
    // A 3D head keeps its Z, so the path closes at the height it began with.
    out.push_back(head.Op == OpLine3D ? head : TVectorRecord{OpLine, head.X, head.Y, 0.0f});
    return out;
}

TPath ArcPartPoints(const TVectorRecord& s, const TVectorRecord& m, const TVectorRecord& e) {
    // An empty result is not an error: RebuildPathPart then joins the nodes with a straight
    // segment.
    if (DistanceXY(m, s) < 0.001f || DistanceXY(m, e) < 0.001f) return {};
    TVectorRecord raised = s;
    float start = 0, sweep = 0, radius = 0;
    ArcFromThreePoints(raised, m, e, start, sweep, radius);
    if (sweep == 0.0f || radius >= kNoCircleRadius - 0.01f) return {};
    TVectorRecord buf[kMaxCurvePoints];
    int16_t n = 0;
    ArcToLines(buf, n, s.X, s.Y, 0.0f, radius, radius, start, sweep);
    // The arc's last point is the end node, which the copied remainder brings.
    if (n > 0) --n;
    return TPath(buf, buf + n);
}

namespace {
// Goes from node towards the other point by length: node (0,0), toward (0,5) and length 2 give
// (0,2). Points closer than 0.001 have no usable direction and would divide by almost zero, so
// handle is left untouched.
bool Handle(const TVectorRecord& node, const TVectorRecord& toward, float length,
            TVectorRecord& handle) {
    const float d = DistanceXY(node, toward);
    if (d < 0.001f) return false;
    handle = TVectorRecord{OpLine, node.X + (toward.X - node.X) / d * length,
                           node.Y + (toward.Y - node.Y) / d * length, 0.0f};
    return true;
}

TVectorRecord Mirror(const TVectorRecord& p, const TVectorRecord& about) {
    return TVectorRecord{OpLine, 2 * about.X - p.X, 2 * about.Y - p.Y, 0.0f};
}
} // namespace

// Finds the neighbour of each node on the side of the stretch being replaced and sets the handles
// towards them. They are worked out for a and b first and put into travel order at the end.
bool CurvePartHandles(const TPath& path, const TPathPartRun& run, TVectorRecord& startHandle,
                      TVectorRecord& endHandle) {
    const auto last = static_cast<int32_t>(path.size()) - 1;
    const int32_t a = run.FirstNode, b = run.SecondNode;
    const TVectorRecord& na = path[static_cast<size_t>(a)];
    const TVectorRecord& nb = path[static_cast<size_t>(b)];
    const float length = DistanceXY(na, nb) / 3.0f;
    TVectorRecord towardA, towardB;
    // The outer stretch leaves a backwards. Node 0 has no record before it, so record 1 is
    // mirrored about it and the handle prolongs the kept segment 0-1 in a straight line; b at the
    // last record is treated likewise.
    if (run.Inner)
        towardA = path[static_cast<size_t>(a + 1)];
    else
        towardA = a == 0 ? Mirror(path[1], na) : path[static_cast<size_t>(a - 1)];
    if (run.Inner)
        towardB = path[static_cast<size_t>(b - 1)];
    else
        towardB = b == last ? Mirror(path[static_cast<size_t>(b - 1)], nb)
                            : path[static_cast<size_t>(b + 1)];
    TVectorRecord ha, hb;
    if (!Handle(na, towardA, length, ha) || !Handle(nb, towardB, length, hb)) return false;
    // The outer replacement starts at b, so its handle comes first.
    startHandle = run.Inner ? ha : hb;
    endHandle = run.Inner ? hb : ha;
    return true;
}

// The handles h1 and h2 have no effect unless quartic is set.
TPath CurvePartPoints(const TVectorRecord& s, const TVectorRecord& h1, const TVectorRecord& m,
                      const TVectorRecord& h2, const TVectorRecord& e, bool quartic, int n) {
    TVectorRecord buf[kMaxCurvePoints];
    int16_t count = 0;
    if (quartic)
        QuarticBezierToLines(s, h1, m, h2, e, n, buf, count);
    else
        QuadBezierToLines(s, m, e, n, buf, count);
    if (count > 0) --count; // the end node comes with the copied remainder
    return TPath(buf, buf + count);
}

// ---- The turning sense ---------------------------------------------------------------------

bool IsPathCounterClockwiseByProbe(const TPath& v) {
    const auto n = static_cast<int32_t>(v.size());
    if (n < 4) return false;
    // Looks for the leftmost line record, the first one among equals, and remembers the start of
    // its path for the wrap-around below.
    int32_t at = -1, pathStart = 0, startOfAt = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord& r = v[static_cast<size_t>(i)];
        if (r.Op == OpMove) pathStart = i;
        if (!IsLineOp(r.Op)) continue;
        if (at < 0 || r.X < v[static_cast<size_t>(at)].X) {
            at = i;
            startOfAt = pathStart;
        }
    }
    if (at < 1) return false;
    const TVectorRecord& p = v[static_cast<size_t>(at)];
    const TVectorRecord& pred = v[static_cast<size_t>(at - 1)];
    int32_t next = at + 1;
    // The last record of a closed path repeats the start's place, so the next different corner is
    // the record after the start.
    if (next >= n || v[static_cast<size_t>(next)].Op == OpMove) next = startOfAt + 1;
    const TVectorRecord& succ = v[static_cast<size_t>(next)];
    // The probe runs halfway up a segment next to the leftmost point, taking the outgoing one if
    // the incoming one is level.
    const double probe = pred.Y != p.Y ? (static_cast<double>(p.Y) + pred.Y) / 2
                                       : (static_cast<double>(p.Y) + succ.Y) / 2;
    // Gives the X where a segment crosses the probe, or 10000 as "no crossing" for level segments
    // and those that do not pass strictly through it.
    auto crossing = [probe](const TVectorRecord& u, const TVectorRecord& w) {
        const double dy = static_cast<double>(w.Y) - u.Y;
        if (dy == 0) return 10000.0;
        const double t = (probe - u.Y) / dy;
        if (!(t > 0 && t < 1)) return 10000.0;
        return u.X + t * (static_cast<double>(w.X) - u.X);
    };
    const double first = crossing(pred, p), second = crossing(p, succ);
    // The crossing further left lies on the outer edge, and going down there means
    // counter-clockwise with Y upwards. For (0,0) (4,0) (4,4) (0,4) (0,0) the leftmost point is
    // (0,4): the incoming segment is level, the outgoing one crosses at X 0 and falls from 4 to 0,
    // so the result is true.
    if (second <= first) return p.Y > succ.Y;
    return pred.Y > p.Y;
}

bool IsPathFileCounterClockwise(std::string_view file) {
    TPath v;
    LoadRecords(file, v);
    return IsPathCounterClockwiseByProbe(v);
}

// ---- The command ---------------------------------------------------------------------------

namespace {

// The nearest node of the picked path (in the selection work file), marked with a box.
bool PickNode(uint16_t prompt, int32_t& node, TVectorRecord& marked) {
    TH2RRecord p;
    if (!PickEditPoint(prompt, p)) return false;
    FindNearestRecord(SelectionFileName().view(), p, node, 0);
    // The place is kept because drawing the same XOR box a second time erases it.
    marked = TVectorRecord{OpLine, p.X, p.Y, 0.0f};
    MarkNodeXor(marked);
    return true;
}

// The replacement points of kinds 2, 3 and 13 from the user; false when cancelled.
bool InputReplacement(const TPath& path, const TPathPartRun& run, uint8_t kind, TPath& points) {
    const TVectorRecord& s = PartStartNode(path, run);
    const TVectorRecord& e = PartEndNode(path, run);
    TVectorRecord m;
    switch (kind) {
    case PartCorner: {
        const auto band = [&](const TVectorRecord& q) { DrawPolylineXor({s, q, e}, 12); };
        if (RunPreviewLoop(53, band, m) != 2) return false;
        points = {m};
        return true;
    }
    case PartArc: {
        const auto arc = [&](const TVectorRecord& q) {
            TPath line{s};
            // Preview and result use the same function, so the accepted picture matches the points
            // returned.
            const TPath pts = ArcPartPoints(s, q, e);
            line.insert(line.end(), pts.begin(), pts.end());
            line.push_back(e);
            DrawPolylineXor(line, 12);
        };
        if (RunPreviewLoop(55, arc, m) != 2) return false;
        points = ArcPartPoints(s, m, e);
        return true;
    }
    case PartCurve: {
        TVectorRecord h1, h2;
        // The handles do not depend on the shaping point, so an impossible curve is reported
        // before the preview starts.
        if (!CurvePartHandles(path, run, h1, h2)) {
            Str255 text = GetText(1886, -39);
            for (int16_t n = 1887; n <= 1889; ++n) text = text + "\r\n" + GetText(n, -39).view();
            ShowInfo(text);
            return false;
        }
        const int n = Geo.CurveQuality > 0 ? Geo.CurveQuality : 10;
        const auto curve = [&](const TVectorRecord& q) {
            HideMouseCursor();
            SetLineStyle(4, 0x3333, 1);
            SetDrawModeColour(7, 12);
            MoveToWorld(s.X, s.Y);
            LineToWorld(q.X, q.Y);
            LineToWorld(e.X, e.Y);
            TPath line{s};
            const TPath pts = CurvePartPoints(s, h1, q, h2, e, !IsShiftUp(), n);
            line.insert(line.end(), pts.begin(), pts.end());
            line.push_back(e);
            DrawPolylineXor(line, 12);
        };
        if (RunPreviewLoop(1640, curve, m) != 2) return false;
        // Shift is read again after the loop, so its state at this moment, not during the preview,
        // decides the result: held gives the quadratic curve, released the quartic one.
        points = CurvePartPoints(s, h1, m, h2, e, !IsShiftUp(), n);
        return true;
    }
    default:
        // A straight segment and a deletion need no further input.
        points.clear();
        return true;
    }
}

} // namespace

void ReplacePathPart(uint8_t kind) {
    if (!PrepareActiveLayerForOperation(5)) return;
    TH2RRecord p;
    if (!PickEditPoint(50, p)) return;
    // The snapshot must come before the path is taken out of the layer, or undo would restore a
    // layer without it.
    SaveUndoSnapshot(UndoActiveLayer);
    TPath path;
    if (!TakePathAtPoint(p, 4, path)) {
        EndEdit();
        return;
    }
    int32_t first = 0, second = 0, side = 0;
    FindNearestRecord(SelectionFileName().view(), p, first, 0);
    TVectorRecord marks[3];
    // Counts the boxes drawn so far, so that after a cancelled pick the loop below erases just
    // those; an extra XOR call would draw a new box.
    int shown = 1;
    marks[0] = TVectorRecord{OpLine, p.X, p.Y, 0.0f};
    MarkNodeXor(marks[0]);
    TPathPartRun run;
    TPath points;
    bool ok = PickNode(51, second, marks[1]);
    if (ok) {
        ++shown;
        ok = PickNode(52, side, marks[2]);
    }
    if (ok) {
        ++shown;
        ok = PlanPathPart(path, first, second, side, run) &&
             InputReplacement(path, run, kind, points);
    }
    for (int i = 0; i < shown; ++i) MarkNodeXor(marks[i]);
    ResetDrawMode();
    // The path is out of the layer since TakePathAtPoint, so both outcomes must put something
    // back: the rebuilt path, or the old one after a cancel or a refused plan.
    if (ok)
        ReplaceTakenPath(path, RebuildPathPart(path, run, kind, points));
    else
        GiveBackPath(path);
    EndEdit();
}

} // namespace vumo
