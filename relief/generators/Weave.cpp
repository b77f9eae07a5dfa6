// The weave's and the weave line's height courses and their sweep.
#include "relief/generators/Weave.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/Geometry.h"
#include "relief/generators/ProfileSweep.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vumo {

namespace {

// Positions at or beyond this are never taken as events.
constexpr float kEventPositionLimit = 100000;
// A picked position farther than 10 m from every segment finds none (squared, mm).
constexpr double kNearestLimitSquared = 100000000.0;

// A record of either kind begins a new path, so no segment leads to it from the record before. The
// crossing search, the event collection and the course writer all split paths by this test.
bool StartsPath(const TVectorRecord& r) {
    return r.Op == OpMove || r.Op == OpPoint;
}

// The sample of a transition profile at d along it: forwards from its first sample, or backwards
// from its last. Beyond the profile's length a rise stays at its top and a fall at its foot.
float TransitionHeight(const TProfileCurve& p, float d, bool backwards) {
    // A step that is not positive would break the division below, so 1 stands in for it.
    const float step = p.Step > 0 ? p.Step : 1;
    const int last = kProfileSamples - 1;
    if (d >= p.Length) return backwards ? p.Samples[0] : p.Samples[size_t(last)];
    // The position is cut down to a whole sample, without interpolation: at step 0.5, d = 1.3
    // reads sample 2, or the second before the last when read backwards. A negative d counts as 0.
    const int k = std::clamp(int(std::trunc(std::max(d, 0.0f) / step)), 0, last);
    return p.Samples[size_t(backwards ? last - k : k)];
}

// A profile that falls from h to 0 over length for a transition shape code (a step stays at h).
TProfileCurve FallingProfile(int16_t code, float h, float length) {
    // The height divides the length below, so a height near zero is lifted to 0.0001. Its sign is
    // dropped: the result describes a positive fall, and a caller that needs a dip negates what it
    // reads.
    if (std::fabs(h) < 0.0001f) h = h < 0 ? -0.0001f : 0.0001f;
    h = std::fabs(h);
    length = std::max(length, 0.001f);
    TProfileCurve p;
    BuildProfileCurveFromShape(uint8_t(code), p, length / h, 1, h, 0);
    if (code == WeaveCubic) InvertProfileCurve(p);
    return p;
}

// The course written record by record from the path, each emitter continuing where the last
// one stopped.
class TCourseWriter {
  public:
    // The records, the distances and the course are held by reference and must outlive the writer.
    // Record 0 only seeds the last point and is not written, so the caller puts the start of the
    // course in place first.
    TCourseWriter(const std::vector<TVectorRecord>& records, const std::vector<float>& s,
                  std::vector<TVectorRecord>& course)
        : records_(records), s_(s), course_(course) {
        if (!records.empty()) last_ = records[0];
    }

    bool Overflow() const { return overflow_; }
    size_t Next() const { return next_; }
    void Skip(size_t k) { next_ = k, at_ = s_[k - 1], last_ = records_[k - 1]; }
    // At the cap the record is dropped and the overflow flag stays set. The emitters then stop,
    // and the builders empty the course instead of handing on a cut one.
    void Push(TVectorRecord r) {
        if (course_.size() >= size_t(kWeaveCourseCap)) {
            overflow_ = true;
            return;
        }
        course_.push_back(r);
    }

    // The records up to e at the height h, then the point at e.
    void Constant(float e, float h) {
        // Step 0 turns the cutting off: a level stretch needs no points between its records.
        Emit(
            e, [h](float) { return h; }, 0);
    }
    // The records up to e at the heights height(s), segments cut into pieces no longer than step.
    template <class F> void Shaped(float e, F height, float step) { Emit(e, height, step); }
    // A jump at the last point: a move there, then the same point at h.
    void Jump(float h) {
        // Both records carry the same X and Y, and neither the position nor the last point
        // changes, so the next emitter continues from this spot at its new height.
        TVectorRecord m = last_;
        m.Op = OpMove, m.Z = 0;
        Push(m);
        m.Op = OpLine3D, m.Z = h;
        Push(m);
    }

  private:
    template <class F> void Emit(float e, F height, float step) {
        const size_t n = records_.size();
        // First come the whole records at or before e. A path start becomes a point at its own
        // height, without a line across the gap; any other record is reached by a line in one or
        // more pieces.
        while (next_ < n && s_[next_] <= e && !overflow_) {
            const TVectorRecord& r = records_[next_];
            if (StartsPath(r)) {
                TVectorRecord q = r;
                q.Op = OpPoint, q.Z = height(s_[next_]);
                Push(q);
            } else {
                Pieces(r, s_[next_], height, step);
            }
            // This follows the writing, because Pieces still interpolates from the old last point
            // and position.
            last_ = r, at_ = s_[next_];
            ++next_;
        }
        // When the next record starts a path, e lies in the gap between two paths. No segment
        // holds it there, so no point is made.
        if (next_ >= n || next_ == 0 || overflow_ || StartsPath(records_[next_])) return;
        // The point at e on the segment that holds it.
        const float s0 = s_[next_ - 1], s1 = s_[next_];
        // A target at or behind the last position adds nothing, so the course never runs backwards
        // when two zones touch or overlap.
        if (!(e > at_) && !course_.empty()) return;
        // With the segment running from 10 to 20 and e = 15, f is 0.5 and the point lies in its
        // middle. A segment without length takes its end.
        const float f = s1 > s0 ? std::clamp((e - s0) / (s1 - s0), 0.0f, 1.0f) : 1;
        TVectorRecord p = records_[next_];
        const TVectorRecord& a = records_[next_ - 1];
        p.X = a.X + f * (p.X - a.X), p.Y = a.Y + f * (p.Y - a.Y);
        Pieces(p, e, height, step);
        // The point made at e becomes the new start, while next_ stays on the same record, so the
        // next emitter finishes the rest of this segment.
        last_ = p, at_ = e;
    }
    // From the last point to p (at position sp), cut when longer than step.
    template <class F> void Pieces(const TVectorRecord& p, float sp, F height, float step) {
        const float len = sp - at_;
        // A length of 10 at step 3 gives 4 pieces of 2.5. An exact multiple gets one piece more
        // than needed, so a piece is never longer than the step.
        const int pieces = step > 0 && len > step ? int(std::trunc(len / step)) + 1 : 1;
        for (int k = 1; k <= pieces; ++k) {
            const float f = float(k) / float(pieces);
            TVectorRecord q = p;
            q.Op = OpLine3D;
            q.X = last_.X + f * (p.X - last_.X), q.Y = last_.Y + f * (p.Y - last_.Y);
            q.Z = height(at_ + f * len);
            Push(q);
        }
    }

    const std::vector<TVectorRecord>& records_;
    const std::vector<float>& s_;
    std::vector<TVectorRecord>& course_;
    // Index of the first record not yet fully written; it begins at 1 because record 0 belongs to
    // the caller.
    size_t next_ = 1;
    // Position along the path of last_, the point the course has reached. The two change together,
    // and that point may lie inside a segment.
    float at_ = 0;
    TVectorRecord last_{};
    bool overflow_ = false;
};

// A uniform grid of cells over the segments' bounds, each cell listing the segments (by their
// end record) whose bounds touch it.
class TSegmentIndex {
  public:
    // The list must hold at least one record, since the bounds start from the first, and it must
    // outlive the index, which keeps a reference to it.
    explicit TSegmentIndex(const std::vector<TVectorRecord>& r) : r_(r) {
        float x0 = r[0].X, x1 = x0, y0 = r[0].Y, y1 = y0;
        for (const TVectorRecord& q : r)
            x0 = std::min(x0, +q.X), x1 = std::max(x1, +q.X), y0 = std::min(y0, +q.Y),
            y1 = std::max(y1, +q.Y);
        x0_ = x0, y0_ = y0;
        // Cells of about one segment's share of the bounds' area (of its length for a flat box):
        // at most about twice as many cells as segments.
        const double w = double(x1) - x0, h = double(y1) - y0;
        const double segments = double(std::max<size_t>(r.size(), 2) - 1);
        // 101 records in a box of 100 by 100 give cells of 10, so 11 by 11 of them. In a flat box
        // of 100 by 0 the root is 0 and the second term gives cells of 1.
        cell_ = std::max(std::sqrt(w * h / segments), (w + h) / segments);
        // When all records share one spot both terms are 0, and a cell of 1 keeps the divisions
        // below valid.
        if (!(cell_ > 0)) cell_ = 1;
        nx_ = int(std::min(w / cell_, 1e6)) + 1, ny_ = int(std::min(h / cell_, 1e6)) + 1;
        cells_.assign(size_t(nx_) * size_t(ny_), {});
        for (size_t i = 1; i < r.size(); ++i) {
            if (StartsPath(r[i])) continue;
            Cover(int32_t(i), [&](std::vector<int32_t>& c) { c.push_back(int32_t(i)); });
        }
    }
    // Calls f for each cell touched by the bounds of the segment ending at record i, which must be
    // at least 1. Filling and searching both use it, so two crossing segments share a cell: the
    // one that holds their crossing. They may share several, so a search can meet the same segment
    // more than once.
    template <class F> void Cover(int32_t i, F f) {
        const TVectorRecord &a = r_[size_t(i) - 1], &b = r_[size_t(i)];
        const float ax = a.X, bx = b.X, ay = a.Y, by = b.Y;
        const int cx0 = Cell(std::min(ax, bx) - x0_, nx_), cx1 = Cell(std::max(ax, bx) - x0_, nx_);
        const int cy0 = Cell(std::min(ay, by) - y0_, ny_), cy1 = Cell(std::max(ay, by) - y0_, ny_);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) f(cells_[size_t(y) * size_t(nx_) + size_t(x)]);
    }

  private:
    // The clamp keeps the far edge of the bounds in the last cell.
    int Cell(double d, int n) const { return std::clamp(int(std::floor(d / cell_)), 0, n - 1); }
    const std::vector<TVectorRecord>& r_;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    std::vector<std::vector<int32_t>> cells_;
};

} // namespace

// The running distance of each record in X and Y: (0,0), (3,4), (3,10) give 0, 5, 11. Gaps between
// paths count too, so positions keep rising from path to path. The sum runs in double so that long
// paths do not gather float rounding.
std::vector<float> WeaveDistances(const std::vector<TVectorRecord>& records) {
    std::vector<float> s(records.size(), 0.0f);
    double d = 0;
    for (size_t k = 1; k < records.size(); ++k) {
        d += std::hypot(double(records[k].X) - records[k - 1].X,
                        double(records[k].Y) - records[k - 1].Y);
        s[k] = float(d);
    }
    return s;
}

// Solves a0 + t·a = b0 + u·b. For (0,0)-(10,0) and (5,-5)-(5,5) the determinant is 100 and both t
// and u are 0.5. t and u are meaningful only when the result is true.
bool WeaveSegmentsCross(const TVectorRecord& a0, const TVectorRecord& a1, const TVectorRecord& b0,
                        const TVectorRecord& b1, double& t, double& u) {
    const double ax = double(a1.X) - a0.X, ay = double(a1.Y) - a0.Y;
    const double bx = double(b1.X) - b0.X, by = double(b1.Y) - b0.Y;
    const double det = ax * by - ay * bx;
    // Parallel segments have no single crossing, and overlapping ones on the same line are not
    // reported either.
    if (det == 0) return false;
    const double cx = double(b0.X) - a0.X, cy = double(b0.Y) - a0.Y;
    t = (cx * by - cy * bx) / det;
    u = (cx * ay - cy * ax) / det;
    if (t < 0 || t > 1 || u < 0 || u > 1) return false;
    // The start of the first segment on the end of the second is how a closed path meets itself,
    // and that is not a crossing.
    return !(t == 0 && u == 1);
}

// Returns false only on a cancel, with the list emptied. The crossings come ordered by the first
// segment and then by the second.
bool FindPathCrossings(const std::vector<TVectorRecord>& records,
                       std::vector<TWeaveCrossing>& crossings, TProgress& progress) {
    crossings.clear();
    const int32_t count = int32_t(records.size());
    // The smallest pair that is not adjacent ends at records 1 and 3, which takes four records.
    if (count < 4) return true;
    TSegmentIndex index(records);
    // seen[j] holds the last i that took j as a candidate, so nothing has to be cleared between
    // the rounds.
    std::vector<int32_t> seen(size_t(count), -1), candidates;
    for (int32_t i = 1; i <= count - 3; ++i) {
        if (!StartsPath(records[size_t(i)])) {
            candidates.clear();
            index.Cover(i, [&](const std::vector<int32_t>& cell) {
                for (int32_t j : cell)
                    if (j >= i + 2 && seen[size_t(j)] != i) {
                        seen[size_t(j)] = i;
                        candidates.push_back(j);
                    }
            });
            // The cells deliver candidates in grid order. Sorting restores path order, on which
            // the alternation of over and under depends.
            std::sort(candidates.begin(), candidates.end());
            for (int32_t j : candidates) {
                double t = 0, u = 0;
                if (WeaveSegmentsCross(records[size_t(i) - 1], records[size_t(i)],
                                       records[size_t(j) - 1], records[size_t(j)], t, u))
                    crossings.push_back({i, j, t, u});
            }
        }
        if (progress.Cancelled()) {
            crossings.clear();
            return false;
        }
    }
    return true;
}

// Leaves the position untouched when it returns false. At equal distance the earlier segment wins,
// because only a smaller distance replaces the best.
bool NearestPathPosition(const std::vector<TVectorRecord>& records, const std::vector<float>& s,
                         float x, float y, float& position) {
    double best = kNearestLimitSquared;
    bool found = false;
    for (size_t k = 1; k < records.size(); ++k) {
        if (records[k].Op != OpLine) continue;
        const TVectorRecord &a = records[k - 1], &b = records[k];
        const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, len2 = dx * dx + dy * dy;
        // The foot of the perpendicular as a share of the segment, held between its ends. A pick
        // at (4,3) beside (0,0)-(10,0) gives 0.4; if that segment starts at 20, the position is
        // 24.
        double f = len2 > 0 ? ((double(x) - a.X) * dx + (double(y) - a.Y) * dy) / len2 : 0;
        f = std::clamp(f, 0.0, 1.0);
        const double px = a.X + f * dx, py = a.Y + f * dy;
        const double d2 = (px - x) * (px - x) + (py - y) * (py - y);
        if (d2 < best) {
            best = d2, found = true;
            position = s[k - 1] + float(f * std::sqrt(len2));
        }
    }
    return found;
}

// Gathers the events unsorted, first the crossings and then the path ends; BuildWeavePath puts
// them in order. The distances must not be empty, since the last one is read as the total length.
TWeaveError CollectWeaveEvents(const std::vector<TVectorRecord>& records,
                               const std::vector<float>& s, const TWeaveSettings& w,
                               std::vector<TWeaveEvent>& events, TProgress& progress) {
    events.clear();
    const size_t n = records.size();
    bool several = false;
    for (size_t k = 1; k < n; ++k) several = several || records[k].Op == OpMove;
    const float length = s.back();
    // Orders 0 and 2 begin with the pass over, the others with the pass under; orders 2 and 3 also
    // swap after each crossing.
    bool over = w.Order == 0 || w.Order == 2;
    auto pass = [&](bool o) { return o ? WeaveOver : WeaveUnder; };
    auto add = [&](uint8_t kind, float at) {
        if (events.size() >= size_t(kWeaveEventCap)) return false;
        events.push_back({kind, at});
        return true;
    };
    if (w.CrossForm == WeaveHalfway) {
        if (several) return TWeaveError::SeveralPaths;
        add(pass(over), length / 2);
    } else if (w.CrossForm == WeaveAtPosition) {
        float at = 0;
        if (NearestPathPosition(records, s, w.PositionX, w.PositionY, at)) add(pass(over), at);
    } else if (w.CrossForm == WeaveSelfFixed || w.CrossForm == WeaveSelfReaching) {
        std::vector<TWeaveCrossing> crossings;
        if (!FindPathCrossings(records, crossings, progress)) return TWeaveError::Cancelled;
        const bool alternate = w.Order == 2 || w.Order == 3;
        for (const TWeaveCrossing& c : crossings) {
            const TVectorRecord &a0 = records[size_t(c.First) - 1], &a1 = records[size_t(c.First)];
            const TVectorRecord &b0 = records[size_t(c.Second) - 1],
                                &b1 = records[size_t(c.Second)];
            const double da = c.T * std::hypot(double(a1.X) - a0.X, double(a1.Y) - a0.Y);
            const double db = c.U * std::hypot(double(b1.X) - b0.X, double(b1.Y) - b0.Y);
            // One crossing makes two events, one on each strand, with opposite passes. Under order
            // 2 the first crossing is over then under, and the next is under then over.
            if (!add(pass(over), s[size_t(c.First) - 1] + float(da)) ||
                !add(pass(!over), s[size_t(c.Second) - 1] + float(db)))
                return TWeaveError::TooManyEvents;
            if (alternate) over = !over;
        }
    }
    // The ends of every path of positive length.
    static constexpr uint8_t kStarts[] = {WeavePathStart, WeaveRunIn, WeavePathStart, WeaveRunIn};
    // Both tables are indexed by the run-out kind: 1 shapes the starts, 2 the ends, 3 both, and 0
    // leaves them plain.
    static constexpr uint8_t kEnds[] = {WeavePathEnd, WeavePathEnd, WeaveRunOut, WeaveRunOut};
    const int kind = std::clamp<int>(w.RunOutKind, 0, 3);
    for (size_t a = 0; a < n;) {
        size_t b = a + 1;
        while (b < n && !StartsPath(records[b])) ++b;
        if (s[b - 1] > s[a] && (!add(kStarts[kind], s[a]) || !add(kEnds[kind], s[b - 1])))
            return TWeaveError::TooManyEvents;
        a = b;
    }
    // Plain path ends alone shape nothing.
    const bool shaping = std::any_of(events.begin(), events.end(),
                                     [](const TWeaveEvent& e) { return e.Kind <= WeaveRunOut; });
    return shaping ? TWeaveError::None : TWeaveError::NoEvents;
}

// Heights are offsets from the normal level 0: a pass over rises by the lift, a pass under sinks
// by it, and a run-in or run-out reaches down to -s0. On overflow or a failed event collection the
// course comes back empty.
TWeaveError BuildWeavePath(const std::vector<TVectorRecord>& records, const TWeaveSettings& w,
                           float s0, std::vector<TVectorRecord>& course, TProgress& progress) {
    course.clear();
    const int32_t steps = std::clamp(w.TransitionSteps, 10, 50);
    // The crossing height is held above s0: 5 over an s0 of 3 gives a lift of 2, used as +2 or -2.
    const float crossHeight = std::max(w.CrossHeight, s0 + 0.001f);
    const float lift = crossHeight - s0;
    if (records.size() < 2) return TWeaveError::TooFewRecords;
    const std::vector<float> s = WeaveDistances(records);
    const float length = s.back();
    std::vector<TWeaveEvent> events;
    const TWeaveError found = CollectWeaveEvents(records, s, w, events, progress);
    if (found != TWeaveError::None) return found;

    TVectorRecord first = records[0];
    first.Z = 0;
    course.push_back(first);
    const bool runIn =
        (w.RunOutKind == 1 || w.RunOutKind == 3) && w.RunOutShape > 0 && w.RunOutLength > 0;
    // With a run-in the course begins sunk at -s0. The writer starts at record 1 and the run-in at
    // position 0 writes no start of its own, so the sunk point is set here.
    if (runIn) {
        first.Op = OpPoint, first.Z = -s0;
        course.push_back(first);
    }
    // Taken in order of position, ties in the order found; far positions never.
    std::vector<size_t> order(events.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return events[a].Position < events[b].Position; });
    // The negated comparison also drops a position that is not a number.
    std::erase_if(order, [&](size_t k) { return !(events[k].Position < kEventPositionLimit); });

    TCourseWriter out(records, s, course);
    // One curve falling from s0 to 0 serves both ends: negated and read forwards it climbs from
    // -s0 to 0, read backwards it sinks from 0 to -s0.
    const TProfileCurve runProfile =
        FallingProfile(w.RunOutShape, s0, std::max(w.RunOutLength, 0.001f));
    TProfileCurve fixedProfile;
    bool haveFixed = false;
    const bool reaching = w.CrossForm == WeaveSelfReaching;
    for (size_t q = 0; q < order.size() && !out.Overflow(); ++q) {
        const TWeaveEvent& ev = events[order[q]];
        const float c = ev.Position;
        const float prev = q > 0 ? events[order[q - 1]].Position : 0;
        const float next = q + 1 < order.size() ? events[order[q + 1]].Position : length;
        switch (ev.Kind) {
        case WeaveOver:
        case WeaveUnder: {
            const float h = ev.Kind == WeaveOver ? lift : -lift;
            float zoneStart = 0, zoneEnd = 0, plateauStart = 0, plateauEnd = 0;
            float riseLength = 0, fallLength = 0;
            if (!reaching) {
                // A crossing at 50 with cross width 10 and inner width 4 has its zone from 45 to
                // 55, its plateau from 48 to 52 and slopes of 3. The neighbouring events cut the
                // zone short.
                zoneStart = std::max(c - w.CrossWidth / 2, prev);
                plateauStart = std::max(c - w.InnerWidth / 2, zoneStart);
                zoneEnd = std::min(c + w.CrossWidth / 2, next);
                plateauEnd = std::min({c + w.InnerWidth / 2, next, zoneEnd});
                riseLength = fallLength = (w.CrossWidth - w.InnerWidth) / 2;
            } else {
                zoneStart = (w.RunOutKind == 1 || w.RunOutKind == 3) ? w.RunOutLength : 0;
                // Neighbouring crossings meet halfway: with events at 40 and 80, one zone ends and
                // the other begins at 60.
                if (q > 0 && prev > zoneStart + 0.001f) zoneStart = (c + prev) / 2;
                zoneEnd =
                    (w.RunOutKind == 2 || w.RunOutKind == 3) ? length - w.RunOutLength : length;
                if (q + 1 < order.size() && next < zoneEnd - 0.001f) {
                    // What follows decides the end of the zone: halfway to another crossing, the
                    // beginning of a run-out, or the path end itself.
                    const uint8_t k = events[order[q + 1]].Kind;
                    zoneEnd = k == WeaveOver || k == WeaveUnder ? (c + next) / 2
                              : k == WeaveRunOut                ? next - w.RunOutLength
                                                                : next;
                }
                plateauStart = std::max(c - w.InnerWidth / 2, zoneStart);
                plateauEnd = std::min(c + w.InnerWidth / 2, zoneEnd);
                // What remains between the zone's edge and the plateau: from 60 to a crossing at
                // 80 with inner width 4 that is 18. It can turn negative in a tight zone, so it is
                // clamped where it is used.
                riseLength = (c - zoneStart) - w.InnerWidth / 2;
                fallLength = (zoneEnd - c) - w.InnerWidth / 2;
            }
            // A crossing inside a run-in or run-out would fall outside its zone; this stretches
            // the zone to hold it.
            zoneStart = std::min(zoneStart, c), zoneEnd = std::max(zoneEnd, c);
            out.Constant(zoneStart, 0);
            if (w.Transition == WeaveStep) {
                out.Jump(h);
                out.Constant(zoneEnd, h);
                out.Jump(0);
                break;
            }
            // Fixed crossings have equal slopes, so one curve serves them all. Reaching ones
            // differ in length, so the curve is rebuilt for each rise and again for each fall.
            if (reaching || !haveFixed) {
                fixedProfile = FallingProfile(w.Transition, lift, riseLength);
                haveFixed = true;
            }
            const float sign = h < 0 ? -1.0f : 1.0f;
            const float riseStart = zoneStart;
            // The falling curve read backwards gives the rise, cut into about as many pieces as
            // there are transition steps.
            out.Shaped(
                plateauStart,
                [&](float at) {
                    return sign * TransitionHeight(fixedProfile, at - riseStart, true);
                },
                std::max(riseLength, 0.0f) / float(steps));
            out.Constant(plateauEnd, h);
            if (reaching) fixedProfile = FallingProfile(w.Transition, lift, fallLength);
            out.Shaped(
                zoneEnd,
                [&](float at) {
                    return sign * TransitionHeight(fixedProfile, at - plateauEnd, false);
                },
                std::max(fallLength, 0.0f) / float(steps));
            break;
        }
        case WeaveRunIn: {
            // At most half the way to the next event is used, which leaves the other half to that
            // event.
            const float e = std::min(w.RunOutLength, (next - c) / 2);
            if (e < 0.01f) break;
            // Only a later path needs its sunk start written here.
            if (c > 0) out.Constant(c, -s0);
            out.Shaped(
                c + e, [&](float at) { return -TransitionHeight(runProfile, at - c, false); },
                w.RunOutLength / float(steps));
            break;
        }
        case WeaveRunOut: {
            const float e = std::min(w.RunOutLength, (c - prev) / 2);
            if (e < 0.01f) {
                out.Constant(c, 0);
                break;
            }
            out.Constant(c - e, 0);
            out.Shaped(
                c, [&](float at) { return -TransitionHeight(runProfile, at - (c - e), true); },
                w.RunOutLength / float(steps));
            break;
        }
        // Plain path starts and ends just carry the course on at level 0, so the last path is
        // written to its end.
        default:
            out.Constant(c, 0);
            break;
        }
    }
    if (out.Overflow()) {
        course.clear();
        return TWeaveError::CourseTooLong;
    }
    return TWeaveError::None;
}

// Builds one rise, a level middle and one fall along a single path. Heights are factors of s0
// taken relative to it: with s0 = 4, a factor of 1.5 gives +2, 1 gives 0 and 0 gives -4.
TWeaveError BuildWeaveLinePath(const std::vector<TVectorRecord>& records,
                               const TWeaveLineSettings& w, float s0,
                               std::vector<TVectorRecord>& course) {
    course.clear();
    const int32_t steps = std::clamp(w.TransitionSteps, 10, 50);
    if (records.size() < 2) return TWeaveError::TooFewRecords;
    for (size_t k = 1; k < records.size(); ++k)
        if (records[k].Op == OpMove) return TWeaveError::SeveralPaths;
    const std::vector<float> s = WeaveDistances(records);
    const float length = s.back();
    const float m = length * w.MiddlePosition;
    // A length of 100 with the middle at 0.5 and 20 long puts the level part from 40 to 60. Both
    // slopes must keep at least 0.01, as checked next.
    const float a = m - w.MiddleLength / 2, b = m + w.MiddleLength / 2;
    if (a < 0.01f || length - b < 0.01f) return TWeaveError::SeveralPaths;
    const float zA = (w.StartHeight - 1) * s0, zM = (w.MiddleHeight - 1) * s0,
                zE = (w.EndHeight - 1) * s0;
    // An S-curve from (0, from) to (span, to) whose inner control points share the X shape x span.
    auto curve = [steps](float span, float shape, float from, float to) {
        // The steps are clamped to 50 at most, which stays below these 64 records.
        TVectorRecord buf[64];
        int16_t count = 0;
        // Each inner point has the height of its nearer end, so the curve leaves and arrives level
        // and joins the middle without a kink.
        const TVectorRecord p0{OpLine, 0, from, 0}, p1{OpLine, span * shape, from, 0},
            p2{OpLine, span * shape, to, 0}, p3{OpLine, span, to, 0};
        AppendCubicBezier(p0, p1, p2, p3, steps, buf, count);
        std::vector<TH2RRecord> points{{OpMove, 0, from}};
        for (int16_t k = 0; k < count; ++k) points.push_back({OpLine, buf[k].X, buf[k].Y});
        TProfileCurve p;
        BuildProfileCurve(points, p, 1, 1);
        return p;
    };
    TVectorRecord first = records[0];
    first.Op = OpPoint, first.Z = zA;
    course.push_back(first);
    first.Op = OpLine3D;
    course.push_back(first);
    TCourseWriter out(records, s, course);
    const TProfileCurve rise = curve(a, w.StartShape, zA, zM);
    // The curve already runs from the start height to the middle height, so it is read forwards
    // even where the middle lies lower.
    out.Shaped(
        a, [&](float at) { return TransitionHeight(rise, at, false); }, a / float(steps));
    out.Constant(b, zM);
    const TProfileCurve fall = curve(length - b, w.EndShape, zM, zE);
    out.Shaped(
        length, [&](float at) { return TransitionHeight(fall, at - b, false); },
        (length - b) / float(steps));
    if (out.Overflow()) {
        course.clear();
        return TWeaveError::SeveralPaths;
    }
    return TWeaveError::None;
}

// An empty course or an empty profile counts as success and leaves the grid untouched.
TWeaveError SweepWeaveCourse(const std::vector<TVectorRecord>& course, const TProfileCurve& curve,
                             float base, TGeneratorGrid& grid, TProgress& progress) {
    if (course.empty() || ProfileCurveEmpty(curve)) return TWeaveError::None;
    const TSweepEnd end = SweepSpverlProfile(course.data(), int32_t(course.size()), curve, true,
                                             base, false, grid, progress);
    return end == TSweepEnd::Cancelled ? TWeaveError::Cancelled : TWeaveError::None;
}

} // namespace vumo
