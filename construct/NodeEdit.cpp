// The record-level node edits: deleting, moving, deepening, inserting and projecting nodes.
#include "construct/NodeEdit.h"

#include "platform/Geometry.h"

#include <cmath>

namespace vumo {

namespace {
// The paths of a record file: [start, end) ranges that begin at an op-11 record (records before
// the first start form a range of their own).
template <class Fn> void ForEachPath(const TPath& v, Fn fn) {
    // The first record of a range is taken whatever its op, which guarantees progress. Move, line,
    // line, move, line gives [0, 3) and [3, 5).
    const auto n = static_cast<int32_t>(v.size());
    int32_t i = 0;
    while (i < n) {
        int32_t e = i + 1;
        while (e < n && v[static_cast<size_t>(e)].Op != OpMove) ++e;
        fn(i, e);
        i = e;
    }
}
} // namespace

// ---- Deleting ------------------------------------------------------------------------------

bool DeleteNodeAt(TPath& path, int32_t k) {
    const auto count = static_cast<int32_t>(path.size());
    // False tells the caller that the path is too short to lose a node; an index out of range
    // changes nothing and still returns true.
    if (count < 3) return false;
    if (k < 0 || k >= count) return true;
    // The Z of the start record is its link, not a depth, so each new start must take it over.
    const float link = path[0].Z;
    const int32_t last = count - 1;
    if (k == last) {
        // A closed path ends on its start point, so the start moves to the node before the end. A,
        // B, C, D, A without its last record becomes D, B, C, D and stays closed.
        if (IsClosedPath(path)) {
            const TVectorRecord& before = path[static_cast<size_t>(last - 1)];
            path[0] = TVectorRecord{OpMove, before.X, before.Y, link};
        }
        path.pop_back();
        return true;
    }
    if (k == 0) {
        if (path[1].Op == OpLine3D) return true; // the depth of the start stays
        path.erase(path.begin());
        path[0] = TVectorRecord{OpMove, path[0].X, path[0].Y, link};
        return true;
    }
    if (k == 1 && path[1].Op == OpLine3D && SamePointXY(path[0], path[1])) {
        // A 3D start: the start moves on to the next node, which keeps its own record.
        const bool closed = IsClosedPath(path);
        // After the erase path[1] is the former third record. Closure had to be tested before,
        // while the start still held its old position.
        path.erase(path.begin() + 1);
        path[0] = TVectorRecord{OpMove, path[1].X, path[1].Y, link};
        // The closing record repeats the start point just deleted, so it goes as well.
        if (closed) path.pop_back();
        return true;
    }
    path.erase(path.begin() + k);
    return true;
}

TPath DeleteNodesInWindow(const TPath& records, const TH2RRecord (&window)[2]) {
    TPath out;
    ForEachPath(records, [&](int32_t s, int32_t e) {
        const float link =
            records[static_cast<size_t>(s)].Op == OpMove ? records[static_cast<size_t>(s)].Z : 0.0f;
        TPath path;
        for (int32_t i = s; i < e; ++i) {
            const TVectorRecord& r = records[static_cast<size_t>(i)];
            // Records that are not nodes are dropped here too, wherever they lie.
            if (!IsNodeOp(r.Op) || InWindow(r, window)) continue;
            // The first node left becomes the start and inherits the link. A surviving move is
            // passed on as a line with Z 0 so that its link is not taken for a depth.
            if (path.empty())
                AppendStart(path, r.Op == OpMove ? TVectorRecord{OpLine, r.X, r.Y, 0.0f} : r, link);
            else
                path.push_back(AsLine(r));
        }
        // A path with a single node left disappears entirely.
        if (path.size() >= 2) out.insert(out.end(), path.begin(), path.end());
    });
    return out;
}

// ---- Moving --------------------------------------------------------------------------------

TPath NodeNeighbours(const TPath& path, int32_t k) {
    // The caller must pass an index inside the path; only paths with fewer than two records are
    // caught here.
    const auto last = static_cast<int32_t>(path.size()) - 1;
    if (last < 1) return {};
    if (k == 0) return {path[1]};
    if (k == last) {
        // The closing node coincides with the start, so its second neighbour is the node after the
        // start.
        if (IsClosedPath(path)) return {path[static_cast<size_t>(last - 1)], path[1]};
        return {path[static_cast<size_t>(last - 1)]};
    }
    return {path[static_cast<size_t>(k - 1)], path[static_cast<size_t>(k + 1)]};
}

void MoveNodeAt(TPath& path, int32_t k, const TVectorRecord& to) {
    const auto last = static_cast<int32_t>(path.size()) - 1;
    if (k < 0 || k > last) return;
    // Closure is tested before the move, since afterwards the two end points would no longer
    // match.
    const bool closingNode = k == last && last > 0 && IsClosedPath(path);
    TVectorRecord& r = path[static_cast<size_t>(k)];
    r.X = to.X;
    r.Y = to.Y;
    // Only a 3D line takes over the depth; the Z of a move is the link and must survive.
    if (r.Op == OpLine3D) r.Z = to.Z;
    if (k == 0) r.Op = OpMove;
    if (closingNode) {
        path[0].X = to.X;
        path[0].Y = to.Y;
        path[0].Op = OpMove;
    }
}

// The first record in file order wins, whatever its op; with none in the window the result is (0,
// 0).
TVectorRecord WindowReference(const TPath& records, const TH2RRecord (&window)[2]) {
    for (const TVectorRecord& r : records)
        if (InWindow(r, window)) return TVectorRecord{OpLine, r.X, r.Y, 0.0f};
    return TVectorRecord{OpLine, 0.0f, 0.0f, 0.0f};
}

void ShiftNodesInWindow(TPath& records, const TH2RRecord (&window)[2], float dx, float dy) {
    for (TVectorRecord& r : records) {
        // Start and closing node of a closed path share one position, so the window catches both
        // and the path stays closed. Z is left alone.
        if (!(IsNodeOp(r.Op) || r.Op == OpPoint) || !InWindow(r, window)) continue;
        r.X += dx;
        r.Y += dy;
    }
}

// ---- Depth ---------------------------------------------------------------------------------

void SetNodesDepth(TPath& records, const std::function<bool(int32_t)>& chosen, float z) {
    // The result is built separately because the inserted copies shift positions, while the
    // indexes given to chosen refer to the original records.
    TPath out;
    out.reserve(records.size() + 16);
    ForEachPath(records, [&](int32_t s, int32_t e) {
        const TVectorRecord& start = records[static_cast<size_t>(s)];
        if (start.Op != OpMove) {
            for (int32_t i = s; i < e; ++i) {
                TVectorRecord r = records[static_cast<size_t>(i)];
                if (IsLineOp(r.Op) && chosen(i)) r = TVectorRecord{OpLine3D, r.X, r.Y, z};
                out.push_back(r);
            }
            return;
        }
        const int32_t last = e - 1;
        TPath path(records.begin() + s, records.begin() + e);
        // A line record on the start point can carry the start's depth, so no second copy is
        // needed.
        const bool pairAtStart =
            path.size() >= 2 && IsLineOp(path[1].Op) && SamePointXY(path[0], path[1]);
        bool startDepth = chosen(s);
        bool lineCopy = false;
        for (int32_t i = s + 1; i <= last; ++i) {
            TVectorRecord& r = path[static_cast<size_t>(i - s)];
            if (!IsLineOp(r.Op) || !chosen(i)) continue;
            if (i == s + 1 && pairAtStart) {
                // Choosing that record means choosing the start; its depth is written after the
                // loop.
                startDepth = true;
                continue;
            }
            r = TVectorRecord{OpLine3D, r.X, r.Y, z};
            if (i == s + 1) lineCopy = true;
            // The closing node is the same point as the start, so its depth is applied there too.
            if (i == last && last > s + 1 && IsClosedPath(path)) startDepth = true;
        }
        out.push_back(path[0]);
        // For A, B, C without such a record, choosing A inserts a 3D copy of A after the move.
        // Choosing only B gives move A, line A, 3D B, line C.
        if (startDepth && pairAtStart) {
            path[1] = TVectorRecord{OpLine3D, path[1].X, path[1].Y, z};
        } else if (startDepth) {
            out.push_back(TVectorRecord{OpLine3D, path[0].X, path[0].Y, z});
        } else if (lineCopy) {
            // The start's own record holds its link: the copy is a plain line.
            out.push_back(TVectorRecord{OpLine, path[0].X, path[0].Y, 0.0f});
        }
        out.insert(out.end(), path.begin() + 1, path.end());
    });
    records.swap(out);
}

// ---- Inserting and aligning --------------------------------------------------------------------

void InsertNodeAt(TPath& path, int32_t k, float x, float y) {
    if (k < 1 || k >= static_cast<int32_t>(path.size())) return;
    const TVectorRecord& a = path[static_cast<size_t>(k - 1)];
    const TVectorRecord& b = path[static_cast<size_t>(k)];
    TVectorRecord node{OpLine, x, y, 0.0f};
    if (a.Op == OpLine3D && b.Op == OpLine3D) {
        // The depth is shared out by distance, so the point need not lie exactly on the segment.
        // With depths -1 and -3 and distances 2.5 and 7.5 the share is 0.25 and the new depth
        // -1.5.
        const double d1 = DistanceXY(a, node), d2 = DistanceXY(node, b);
        const double share = d1 + d2 > 0 ? d1 / (d1 + d2) : 0;
        node = TVectorRecord{OpLine3D, x, y, static_cast<float>(a.Z + share * (b.Z - a.Z))};
    }
    path.insert(path.begin() + k, node);
}

// The foot of the perpendicular may lie beyond a or b, because t is not limited: (12, 3) onto (0,
// 0)-(10, 0) has t = 1.2 and gives (12, 0). Op and Z are kept, and a line without length returns
// the point unchanged.
TVectorRecord ProjectOntoLine(const TVectorRecord& p, const TVectorRecord& a,
                              const TVectorRecord& b) {
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double l2 = dx * dx + dy * dy;
    TVectorRecord r = p;
    if (l2 <= 0) return r;
    const double t =
        ((static_cast<double>(p.X) - a.X) * dx + (static_cast<double>(p.Y) - a.Y) * dy) / l2;
    r.X = static_cast<float>(a.X + t * dx);
    r.Y = static_cast<float>(a.Y + t * dy);
    return r;
}

void ProjectNodeOnto(TPath& records, int32_t k, const TVectorRecord& a, const TVectorRecord& b) {
    const auto n = static_cast<int32_t>(records.size());
    if (k < 0 || k >= n) return;
    // The old record is copied first, because the end of the path is compared with its position
    // after it has been overwritten.
    const TVectorRecord old = records[static_cast<size_t>(k)];
    records[static_cast<size_t>(k)] = ProjectOntoLine(old, a, b);
    if (old.Op != OpMove) return;
    int32_t e = k + 1;
    while (e < n && records[static_cast<size_t>(e)].Op != OpMove) ++e;
    TVectorRecord& end = records[static_cast<size_t>(e - 1)];
    // When the start moves, an end that lay exactly on it is projected too, which keeps a closed
    // path closed.
    if (e - 1 > k && end.X == old.X && end.Y == old.Y) end = ProjectOntoLine(end, a, b);
}

} // namespace vumo
