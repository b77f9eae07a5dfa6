// The pass engine of layered milling: one pass at a ratio of the full depth, the passes with
// their ramps, the continuous descent along closed paths and the plain depth offset.
#include "cam/milling/LayeredMilling.h"

#include "platform/Geometry.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Esc is asked after every 1000 records.
bool Cancelled(size_t i) {
    // A list shorter than 1000 records is worked through without a single Esc check, as the first
    // one comes at index 999.
    return i % 1000 == 999 && CheckEscCancel();
}

} // namespace

int32_t DepthPassCount(float depth, float step) {
    if (!(step >= 0.001f)) return 1; // no usable step: one pass
    // The 0.002 keeps an exact multiple from getting an extra pass: depth 9 at step 3 gives
    // trunc(2.999) + 1 = 3, depth 10 gives trunc(3.33) + 1 = 4. The clamp comes before the cast,
    // so a huge quotient cannot overflow the integer.
    const double n = std::trunc((static_cast<double>(depth) - 0.002) / step) + 1;
    return static_cast<int32_t>(std::clamp(n, 1.0, 999.0));
}

// Appends to pass without clearing it, while s carries the tool position from one call to the
// next. That is how the second pass of a closed path finds the tool already at its start and
// leaves the move out. After a cancel both hold whatever was done up to then.
bool WriteDepthPass(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& pass,
                    float total, float ratio, TDepthPassState& s) {
    const auto put = [&](const TVectorRecord& r) {
        pass.push_back(r);
        s.HaveLast = true;
        s.LastX = r.X;
        s.LastY = r.Y;
    };
    // The ratio scales the depth alone and the offset is added afterwards, so it is the same in
    // every pass: total 6, ratio 0.5 and offset 0.2 give 3.2.
    const float flat = total * ratio + s.DepthOffset;
    bool moveHeld = false;
    TVectorRecord move{};
    for (size_t i = 0; i < source.size(); ++i) {
        if (Cancelled(i)) return false;
        const TVectorRecord& r = source[i];
        if (r.Op == OpMove) {
            // A move waits until a line follows it. Of several moves in a row the last one counts,
            // and a move at the end of the list is not written.
            move = r;
            moveHeld = true;
            continue;
        }
        if (!IsLineOp(r.Op)) continue;
        if (moveHeld) {
            if (r.Op == OpLine) {
                // A move to where the tool already stands is left out: the tool goes straight
                // down there from the pass above.
                const bool away =
                    !s.HaveLast || PointDistance(s.LastX, s.LastY, move.X, move.Y) > 0.001;
                if (s.FirstMove || s.MoveFlag || away) put(move);
                put(MakeRecord(OpLine3D, move.X, move.Y, flat));
            } else {
                put(move);
            }
            s.FirstMove = false;
            moveHeld = false;
        }
        put(MakeRecord(OpLine3D, r.X, r.Y, r.Op == OpLine ? flat : r.Z * ratio + s.DepthOffset));
    }
    return true;
}

// Collects points along the path for half the ramp length, then runs over them forwards and back
// while the depth grows. This ends at the start point, from where the path is cut at its own
// depth. 2D lines come out as 3D lines, except when the ramp is too short to matter and the source
// is copied unchanged.
void AppendWithRampEntry(const std::vector<TVectorRecord>& source,
                         std::vector<TVectorRecord>& target, float upper, float lower,
                         float entryAngle) {
    const double U = upper, Z = lower;
    // Depth difference over tangent: from 2 to 4 at 45 degrees the ramp is 2 long, so it runs 1
    // forwards and 1 back. An angle of 0 or less, or one close to vertical, gives length 0 and so
    // no ramp.
    const double length =
        entryAngle >= 89.9f || entryAngle <= 0.0f ? 0.0 : (Z - U) / std::tan(entryAngle * kDegree);
    if (length <= 0.01) {
        target.insert(target.end(), source.begin(), source.end());
        return;
    }
    const double half = length / 2;
    // A first line counts as deep when it lies more than a fifth of the step, and at least 0.05,
    // below the upper depth; from 2 to 4 the limit is 2.4.
    const double threshold = U + std::max((Z - U) / 5, 0.05);
    bool haveLast = false;
    TVectorRecord last{};
    const auto put = [&](uint8_t op, double x, double y, double z) {
        const TVectorRecord r =
            MakeRecord(op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        // Compared after narrowing to float, so points that differ only in double precision also
        // count as repeats.
        if (haveLast && r.Op == last.Op && r.X == last.X && r.Y == last.Y && r.Z == last.Z) return;
        target.push_back(r);
        last = r;
        haveLast = true;
    };
    const auto depthOf = [&](const TVectorRecord& r) { return r.Op == OpLine ? Z : double(r.Z); };

    struct TPoint {
        double x, y, z;
    };
    bool moveHeld = false;
    TVectorRecord move{};
    size_t i = 0;
    while (i < source.size()) {
        const TVectorRecord& r = source[i];
        if (r.Op == OpMove) {
            if (moveHeld) put(OpMove, move.X, move.Y, move.Z);
            move = r;
            moveHeld = true;
            ++i;
            continue;
        }
        if (!IsLineOp(r.Op)) {
            if (moveHeld) put(OpMove, move.X, move.Y, move.Z);
            moveHeld = false;
            target.push_back(r);
            // Forgetting the last record lets the next one be written even if it equals the one
            // before this foreign record.
            haveLast = false;
            ++i;
            continue;
        }
        // The first line of a path decides where its ramp starts.
        std::vector<TPoint> pts;
        size_t next = i;
        // The first line is still ahead here, so next stays at i and the ramp runs along it too.
        // In the branch below, that line itself is the starting point and is stepped over.
        if (moveHeld && depthOf(r) > threshold) {
            pts.push_back({move.X, move.Y, depthOf(r)});
        } else if (!moveHeld || PointDistance(move.X, move.Y, r.X, r.Y) <= 0.005) {
            // Without a move the tool stays down from the pass before: the ramp starts where it
            // stands.
            pts.push_back({r.X, r.Y, depthOf(r)});
            next = i + 1;
        } else {
            // No ramp: the path as it is.
            if (moveHeld) put(OpMove, move.X, move.Y, move.Z);
            moveHeld = false;
            for (; i < source.size() && IsLineOp(source[i].Op); ++i)
                put(OpLine3D, source[i].X, source[i].Y, depthOf(source[i]));
            continue;
        }
        const bool moveBefore = moveHeld;
        moveHeld = false;
        // The points of the ramp: along the path until half the ramp length is used up.
        double run = 0;
        for (; next < source.size() && IsLineOp(source[next].Op) && pts.size() < 5000; ++next) {
            const TVectorRecord& q = source[next];
            const TPoint& p = pts.back();
            const double seg = PointDistance(p.x, p.y, q.X, q.Y);
            // The segment that would exceed half is cut at the exact point, its depth interpolated
            // as well: half 1, run 0.4 and a segment of 2 give t = 0.3. next stays on the end of
            // this segment, so the rest of it is cut later.
            if (run + seg >= half) {
                const double t = seg > 0 ? (half - run) / seg : 0;
                pts.push_back(
                    {p.x + t * (q.X - p.x), p.y + t * (q.Y - p.y), p.z + t * (depthOf(q) - p.z)});
                run = half;
                break;
            }
            run += seg;
            pts.push_back({q.X, q.Y, depthOf(q)});
        }
        const TPoint& p0 = pts.front();
        if (moveBefore) put(OpMove, p0.x, p0.y, 0);
        if (half >= 0.01) {
            put(OpLine3D, p0.x, p0.y, std::min(p0.z, U));
            // Down half the way running forwards, the rest running back.
            double s = 0;
            // s is the way travelled since the ramp began. With U 2, path depth 4 and length 2,
            // the far end at s = 1 gets 3 and the start at s = 2 gets 4. The minimum keeps a
            // shallow spot of a 3D path from being cut deeper than its own Z.
            const auto rampDepth = [&](const TPoint& p) {
                return std::min(U + s / length * (p.z - U), p.z);
            };
            for (size_t k = 1; k < pts.size(); ++k) {
                s += PointDistance(pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y);
                put(OpLine3D, pts[k].x, pts[k].y, rampDepth(pts[k]));
            }
            // Counts down from the last but one point to 0. Testing before the decrement keeps the
            // unsigned index from wrapping into the body when pts holds a single point.
            for (size_t k = pts.size() - 1; k-- > 0;) {
                s += PointDistance(pts[k + 1].x, pts[k + 1].y, pts[k].x, pts[k].y);
                put(OpLine3D, pts[k].x, pts[k].y, rampDepth(pts[k]));
            }
        }
        // The ramp ended at point 0, so this run begins at point 1 and removes the slope the ramp
        // left behind.
        for (size_t k = 1; k < pts.size(); ++k) put(OpLine3D, pts[k].x, pts[k].y, pts[k].z);
        // The rest of the path at its own depth.
        for (i = next; i < source.size() && IsLineOp(source[i].Op); ++i)
            put(OpLine3D, source[i].X, source[i].Y, depthOf(source[i]));
    }
    if (moveHeld) put(OpMove, move.X, move.Y, move.Z);
}

// Runs WriteDepthPass once per depth with one shared state, then appends the result with or
// without a ramp. The depth of one pass is the upper end of the next ramp, so the depths must come
// in rising order. Passes finished before a cancel stay in target.
bool MillDepthPasses(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                     int32_t passes, bool moveFlag, const TToolRecord& tool, float entryAngle,
                     float depthStep, float depthOffset, float total, float start, char division) {
    // Below 1 degree the slope a, which the 'V' formula divides by, is close to zero, so equal
    // steps are used instead.
    if (tool.FWi < 1.0f) division = 'L';
    const bool ramp = entryAngle < 89.9f;
    passes = std::min<int32_t>(passes, 999);
    // After this start is zero or negative: start -1, total 5 and 3 passes give a step of 2 and
    // the depths 1, 3 and 5.
    if (start > 0.0f || start <= -10000.0f) start = 0.0f;
    TDepthPassState state;
    state.MoveFlag = moveFlag;
    state.DepthOffset = depthOffset;
    double previous = start;
    std::vector<TVectorRecord> pass;
    const auto one = [&](double depth) {
        pass.clear();
        // A path without depth is cut once, where it lies.
        const float ratio = total != 0.0f ? static_cast<float>(depth / total) : 1.0f;
        if (!WriteDepthPass(source, pass, total, ratio, state)) return false;
        // The floor of 0.1 degrees keeps the tangent above zero in the division that follows.
        const double angle = std::max<double>(entryAngle, 0.1);
        if (ramp && (depth - previous) / std::tan(angle * kDegree) > 0.01)
            AppendWithRampEntry(pass, target, static_cast<float>(previous + depthOffset),
                                static_cast<float>(depth + depthOffset), entryAngle);
        else
            target.insert(target.end(), pass.begin(), pass.end());
        previous = depth;
        return true;
    };
    if (passes > 0) {
        const double step = (static_cast<double>(total) - start) / passes;
        // Equal chip cross-section for a V-tool: t the tip width, a the flank's slope, D the
        // tool's cutting depth.
        const double t = tool.FrS, a = std::tan(tool.FWi * kDegree), D = tool.FEt;
        const double c = D * (t + a * D) / passes, h = a > 0 ? t / (2 * a) : 0;
        for (int32_t k = 1; k <= passes; ++k) {
            // The 'V' case solves a*d*d + t*d = k*c for d. With t 0, a 1, D 4 and 4 passes, c is 4
            // and the depths are 2, 2.83, 3.46 and 4: the wider the groove gets, the thinner the
            // pass.
            const double depth =
                division == 'V' && a > 0 ? std::sqrt(h * h + k * c / a) - h : start + k * step;
            if (!one(depth)) return false;
        }
        return true;
    }
    const double step = depthStep >= 0.001f ? depthStep : static_cast<double>(total) - start;
    double r = start;
    for (;;) {
        r += step;
        // A rest under 0.002 joins the current pass: step 3 and total 10 give 3, 6, 9 and 10.
        if (r > total || total - r < 0.002) r = total;
        if (!one(r)) return false;
        // A step of zero, as with total equal to start and no usable depth step, ends the loop
        // after its first pass.
        if (r >= total - 0.001 || step <= 0) return true;
    }
}

// Each round starts at the depth where the one before ended, so the tool goes down without
// lifting. Rounds written before Esc stay in target.
bool DescendAlongPaths(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                       int32_t passes, float depthStep, float depthOffset, float total,
                       float start) {
    const auto refuse = [] {
        ShowError(GetText(2955, -40) + "\r\n" + GetText(4157, -40) + "\r\n" + GetText(1395, -40));
        return false;
    };
    // The first and last records are compared exactly, without a tolerance.
    if (source.size() <= 3 || source.front().X != source.back().X ||
        source.front().Y != source.back().Y)
        return refuse();
    // The length travelled up to every record.
    std::vector<double> along(source.size(), 0.0);
    for (size_t i = 1; i < source.size(); ++i)
        along[i] = along[i - 1] +
                   (IsLineOp(source[i].Op)
                        ? PointDistance(source[i - 1].X, source[i - 1].Y, source[i].X, source[i].Y)
                        : 0.0);
    const double length = along.back();
    // length is a divisor in every round, so a path of coinciding points stops here, without the
    // message.
    if (length < 0.001) return false;
    passes = std::min<int32_t>(passes, 999);
    bool moveWritten = false;
    const auto round = [&](double from, double to) {
        for (size_t i = 0; i < source.size(); ++i) {
            const TVectorRecord& r = source[i];
            // The depth grows in proportion to the way covered: from 2 to 4 on a length of 100,
            // the point at 25 gets 2.5.
            const double depth = from + (to - from) * along[i] / length;
            if (r.Op == OpMove) {
                // One move serves all rounds, because on a closed path the next round starts where
                // the last one ended.
                if (!moveWritten) target.push_back(r);
                moveWritten = true;
            } else if (r.Op == OpLine) {
                target.push_back(
                    MakeRecord(OpLine3D, r.X, r.Y, static_cast<float>(depth + depthOffset)));
            } else if (r.Op == OpLine3D) {
                // Z is scaled by the share of the full depth reached here, and the minimum below
                // keeps it from going deeper than the path's own Z.
                const double scaled = total != 0.0f ? r.Z * depth / total : r.Z;
                target.push_back(
                    MakeRecord(OpLine3D, r.X, r.Y,
                               static_cast<float>(std::min<double>(scaled, r.Z) + depthOffset)));
            }
        }
        return !CheckEscCancel();
    };
    double previous = start;
    if (passes > 0) {
        const double step = (static_cast<double>(total) - start) / passes;
        for (int32_t k = 1; k <= passes; ++k) {
            const double depth = start + k * step;
            if (!round(previous, depth)) return false;
            previous = depth;
        }
    } else {
        const double step = depthStep >= 0.001f ? depthStep : static_cast<double>(total) - start;
        for (double r = start; r < total - 0.001 && step > 0;) {
            r += step;
            if (r > total || total - r < 0.002) r = total;
            if (!round(previous, r)) return false;
            previous = r;
        }
    }
    // The last round at the full depth.
    return round(total, total);
}

void AddDepthOffset(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                    float offset) {
    // The loop works on a copy of each record, so source stays as it was.
    for (TVectorRecord r : source) {
        if (r.Op == OpLine3D || r.Op == OpPoint) r.Z += offset;
        target.push_back(r);
    }
}

} // namespace vumo
