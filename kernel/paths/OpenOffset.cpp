/*
 * Shifts paths sideways by a signed distance and can cut away the parts of a result that lie too
 * near a reference. OffsetPathArray splits the records into paths at each move; OffsetOnePath then
 * shifts every segment and joins neighbours where their lines cross, leaving a corner out when its
 * join fails. If such failures were counted, RemovePartsNear takes out what came closer to the
 * source than the offset allows. OffsetPathArrayInSteps covers the distance in five passes,
 * thinning the path before each.
 */
#include "kernel/paths/OpenOffset.h"

#include "kernel/offset/OffsetClearing.h"
#include "platform/HGRAF.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <cstring>
#include <string>

namespace vumo {

namespace {

struct TPt {
    double x, y;
};

// No tolerance: points a hair apart still form a segment, and a path counts as closed only when
// its last point equals its first.
bool SameExactly(const TPt& a, const TPt& b) {
    return a.x == b.x && a.y == b.y;
}

TVectorRecord Rec(uint8_t op, double x, double y) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0.0f};
}

// A segment shifted by d to the left of its direction.
struct TShifted {
    TPt a, b;
};

// The points must differ, since the length divides; OffsetPathArray drops repeated points
// beforehand. With d = 2 the segment (0,0) to (10,0) becomes (0,2) to (10,2), and a negative d
// shifts to the right.
TShifted Shift(const TPt& p, const TPt& q, double d) {
    const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
    const double nx = -dy / len * d, ny = dx / len * d;
    return {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}};
}

// The join of two shifted segments: true with the point when it is accepted.
bool Join(const TShifted& prev, const TShifted& next, TPt& out) {
    const double rx = prev.b.x - prev.a.x, ry = prev.b.y - prev.a.y;
    const double sx = next.b.x - next.a.x, sy = next.b.y - next.a.y;
    const double cross = rx * sy - ry * sx;
    // Parallel segments have no single crossing, so the end of the first one serves as the join.
    if (cross == 0) {
        out = prev.b;
        return !SameExactly(prev.a, next.b);
    }
    const double qx = next.a.x - prev.a.x, qy = next.a.y - prev.a.y;
    const double s = (qx * sy - qy * sx) / cross;
    const double u = (qx * ry - qy * rx) / cross;
    out = {prev.a.x + s * rx, prev.a.y + s * ry};
    // The crossing must lie ahead of the first segment's start and not beyond the second's end; s
    // above 1 or u below 0 merely lengthens them at an outer corner. For (0,0), (10,0), (10,10), d
    // = 2 gives s = 0.8, u = 0.2 and the point (8,2), while d = -2 gives s = 1.2, u = -0.2 and
    // (12,-2).
    return s > 0 && u <= 1;
}

void MarkFailedJoin(const TPt& p) {
    DrawWorldBox(2, static_cast<float>(p.x), static_cast<float>(p.y));
}

// One path's points (its start and the op-10 records that do not repeat the point before).
void OffsetOnePath(const std::vector<TPt>& pts, bool hadLine, uint8_t flags, double d, TPath& out,
                   int32_t& failures) {
    // A path whose line records all repeat its start has no direction to shift, so it becomes a
    // square of side 2d around the point, if the flag asks for it. A move without any line gives
    // nothing.
    if (pts.size() == 1) {
        if (!hadLine || !(flags & OpenOffsetPointSquares)) return;
        const double x = pts[0].x, y = pts[0].y;
        out.push_back(Rec(OpMove, x - d, y - d));
        out.push_back(Rec(OpLine, x + d, y - d));
        out.push_back(Rec(OpLine, x + d, y + d));
        out.push_back(Rec(OpLine, x - d, y + d));
        out.push_back(Rec(OpLine, x - d, y - d));
        return;
    }
    const size_t m = pts.size();
    std::vector<TShifted> seg(m - 1);
    for (size_t k = 0; k + 1 < m; ++k) seg[k] = Shift(pts[k], pts[k + 1], d);
    const size_t startIndex = out.size();
    out.push_back(Rec(OpMove, seg[0].a.x, seg[0].a.y));
    // Failures are counted only when loops are to be removed, so the caller's failure count stays
    // 0 without that flag. The box marks the source corner, not the rejected crossing.
    auto failed = [&](const TPt& p) {
        if (flags & OpenOffsetRemoveLoops) ++failures;
        if (!(flags & OpenOffsetQuiet)) MarkFailedJoin(p);
    };
    for (size_t k = 1; k + 1 < m; ++k) {
        TPt j;
        if (Join(seg[k - 1], seg[k], j))
            out.push_back(Rec(OpLine, j.x, j.y));
        else
            failed(pts[k]);
    }
    // The last segment of a closed path meets the first one. Their join both ends the path and
    // replaces the start written earlier, so that the result closes again.
    if (SameExactly(pts.back(), pts.front()) && m > 2) {
        TPt j;
        if (Join(seg[m - 2], seg[0], j)) {
            out.push_back(Rec(OpLine, j.x, j.y));
            out[startIndex].X = static_cast<float>(j.x);
            out[startIndex].Y = static_cast<float>(j.y);
        } else {
            failed(pts.front());
        }
    } else {
        out.push_back(Rec(OpLine, seg[m - 2].b.x, seg[m - 2].b.y));
    }
}

// True when the point lies closer than r to a reference point or to the foot of its perpendicular
// on a segment. For (4,3) against (0,0) to (10,0) with r = 4, the ends are too far (25 and 45
// against 16), but t = 0.4 puts the foot at (4,0), and 9 is below 16.
bool Near(const TVectorRecord& m, const TPath& ref, double r) {
    const double r2 = r * r;
    for (size_t k = 0; k < ref.size(); ++k) {
        const double px = ref[k].X, py = ref[k].Y;
        const double ex = m.X - px, ey = m.Y - py;
        if (ex * ex + ey * ey < r2) return true;
        if (k == 0 || !IsLineOp(ref[k].Op)) continue;
        const double ax = ref[k - 1].X, ay = ref[k - 1].Y;
        const double vx = px - ax, vy = py - ay, l2 = vx * vx + vy * vy;
        if (l2 <= 0) continue;
        const double t = ((m.X - ax) * vx + (m.Y - ay) * vy) / l2;
        if (t < 0 || t > 1) continue;
        const double fx = ax + t * vx - m.X, fy = ay + t * vy - m.Y;
        if (fx * fx + fy * fy < r2) return true;
    }
    return false;
}

} // namespace

void ThinPath(TPath& records, float tolerance) {
    if (records.empty()) return;
    TRecordArray a;
    AllocRecordArrayOfCount(a, static_cast<int32_t>(records.size()));
    // If the array cannot be allocated, the path stays unthinned.
    if (!a.Items) return;
    std::memcpy(a.Items, records.data(), records.size() * sizeof(TVectorRecord));
    ThinRecordArray(a, tolerance);
    records.assign(a.Items, a.Items + a.Count);
    FreeRecordArray(a);
}

TPath OffsetPathArray(const TPath& source, uint8_t flags, float distance, int32_t* failureCount) {
    TPath out;
    out.reserve(source.size() * 2 + 10);
    int32_t failures = 0;
    const double d = distance;
    std::vector<TPt> pts;
    bool inPath = false, hadLine = false;
    auto flush = [&] {
        if (inPath && !pts.empty()) OffsetOnePath(pts, hadLine, flags, d, out, failures);
        pts.clear();
        hadLine = false;
    };
    for (const TVectorRecord& r : source) {
        if (r.Op == OpMove) {
            flush();
            inPath = true;
            pts.push_back({r.X, r.Y});
        } else if (r.Op == OpLine && inPath) {
            // Set even when the point repeats the one before, which is how a path reduced to one
            // point is told from a lone move.
            hadLine = true;
            const TPt p{r.X, r.Y};
            if (!SameExactly(p, pts.back())) pts.push_back(p);
        }
    }
    flush();
    // A correct offset runs at the full distance from the source, so the limit is set slightly
    // lower to keep rounding from removing it: distance 2 or -2 gives about 1.98.
    if (failures > 0 && (flags & OpenOffsetRemoveLoops))
        out = RemovePartsNear(out, source, std::fabs(distance) / 1.01f);
    if (flags & OpenOffsetDraw) DrawRecordsInColour(out, 12);
    if (failureCount) *failureCount = failures;
    return out;
}

TPath OffsetPathArrayInSteps(const TPath& source, uint8_t flags, float distance) {
    const float step = distance / 5;
    TPath pass = source;
    for (int k = 1; k <= 5; ++k) {
        ThinPath(pass, std::fabs(step));
        // Loop removal and drawing wait for the fifth pass, where the source compared against is
        // the fourth pass's thinned result, one step away.
        pass = OffsetPathArray(pass, k == 5 ? flags : 0, step);
    }
    return pass;
}

TPath RemovePartsNear(const TPath& source, const TPath& reference, float r) {
    TPath out;
    if (source.empty()) return out;
    TVectorRecord prev = source[0];
    for (size_t i = 1; i < source.size(); ++i) {
        const TVectorRecord& rec = source[i];
        if (rec.Op == OpMove) {
            prev = rec;
            continue;
        }
        if (!IsLineOp(rec.Op)) continue;
        const double len =
            std::hypot(static_cast<double>(rec.X) - prev.X, static_cast<double>(rec.Y) - prev.Y);
        // prev stays where it is, so a run of tiny segments is measured from the last point used
        // until it adds up to more than 0.0002.
        if (len <= 0.0002) continue;
        const TVectorRecord mid{OpLine, (prev.X + rec.X) / 2, (prev.Y + rec.Y) / 2, 0};
        // The midpoint alone decides for the whole segment. A dropped one leaves its end as a
        // pending move, written only when a kept segment follows, so a gap starts a new path and
        // leaves no empty moves behind.
        if (Near(mid, reference, r)) {
            prev = rec;
            prev.Op = OpMove;
            continue;
        }
        if (prev.Op == OpMove) out.push_back(prev);
        out.push_back(rec);
        prev = rec;
    }
    return out;
}

void RemovePartsNear(std::string_view source, std::string_view target, std::string_view reference,
                     float distance) {
    TPath in, ref;
    LoadRecords(source, in);
    if (in.empty()) {
        SaveRecords(target, in, false);
        return;
    }
    LoadRecords(reference, ref);
    if (ref.empty()) return;
    SaveRecords(target, RemovePartsNear(in, ref, distance), false);
}

} // namespace vumo
