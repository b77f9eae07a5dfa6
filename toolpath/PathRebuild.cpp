// Corner and arc rebuild of path files.
#include "toolpath/PathRebuild.h"

#include "frame/VumoPar.h"
#include "platform/DefaultRecords.h"
#include "platform/HDialogs.h"
#include "toolpath/PathOptimise.h"
#include "vectordata/Geometry.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Plain lines carry this value in currentZ_, which keeps them out of a run of lines that have a Z.
constexpr float kNoZ = -99999.0f;
constexpr double kCornerLimit = 3.2855752; // a turn of more than 50 degrees
constexpr size_t kRunLimit = 1000;

bool IsLineOp(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// The sweep is in radians, positive counter-clockwise. It stays 0 when the points are collinear,
// when the radius exceeds 19999.999 or when both end angles agree; outside the feed mode ArcStage
// then handles the run as straight.
struct TRunCircle {
    bool valid = false; // three points that are not collinear
    double cx = 0, cy = 0, radius = 0;
    double start = 0, sweep = 0;
    float direction = 0; // 1 counter-clockwise, 0 clockwise
};

// Op and Z come from the record given as pattern; X and Y are replaced.
TVectorRecord PointOnCircle(const TRunCircle& c, double angle, const TVectorRecord& like) {
    TVectorRecord p = like;
    p.X = static_cast<float>(c.cx + c.radius * std::cos(angle));
    p.Y = static_cast<float>(c.cy + c.radius * std::sin(angle));
    return p;
}

// The circle through the anchor, the middle point and the end of a run.
TRunCircle CircleOfRun(TVectorRecord a, const TVectorRecord& m, const TVectorRecord& b) {
    // The anchor is passed by value, so shifting its Y until it differs from both other points
    // leaves the run itself unchanged.
    TRunCircle c;
    while (m.Y == a.Y || b.Y == a.Y) a.Y += 0.0001f;
    const TVectorRecord circle = CircleFromThreePoints(a, m, b);
    // Collinear points get a large radius instead of none, so that FeedOfRadius still has a value
    // to look up.
    if (circle.Op == OpEmpty) {
        c.radius = 9999.99;
        return c;
    }
    c.cx = circle.X, c.cy = circle.Y, c.radius = circle.Z;
    if (c.radius > 19999.999) {
        c.radius = 19999.99;
        return c;
    }
    c.valid = true;
    const TVectorRecord centre{0, circle.X, circle.Y, 0};
    const double start = AngleOnCircle(a, centre, circle.Z);
    const double end = AngleOnCircle(b, centre, circle.Z);
    c.start = start;
    if (std::fabs(end - start) < 0.00002) return c;
    // The cross product is positive when the middle point lies to the right of the chord, which
    // means a counter-clockwise run.
    const double cross = (static_cast<double>(m.X) - a.X) * (static_cast<double>(b.Y) - a.Y) -
                         (static_cast<double>(m.Y) - a.Y) * (static_cast<double>(b.X) - a.X);
    if (cross > 0)
        c.sweep = end - start + kTwoPi, c.direction = 1.0f;
    else
        c.sweep = end - start - kTwoPi, c.direction = 0.0f;
    // Brings the sweep back within one turn. Counter-clockwise from 0.5 to 1.5 gives 1 + 6.283 =
    // 7.283, reduced to 1; from 6.0 to 0.5 it gives 0.783 and stays.
    if (c.sweep > kTwoPi) c.sweep -= kTwoPi;
    if (c.sweep < -kTwoPi) c.sweep += kTwoPi;
    return c;
}

// Collects points in run_ as long as one circle fits them and writes the run when it breaks. The
// first point of run_ is the anchor and is already in the output; the points behind it are still
// pending. Take has to be followed by a final Flush, or the pending points are lost.
class TRebuild {
  public:
    TRebuild(std::vector<TVectorRecord>& out, uint8_t mode, float maxSweep, float tolerance,
             float maxRadius, const TPathPostSettings& settings)
        : out_(out), mode_(mode), maxSweep_(maxSweep), tolerance_(tolerance), maxRadius_(maxRadius),
          settings_(settings) {
        // Template and last feed start equal, so no feed record is written until a different feed
        // is needed.
        feedTemplate_ = TVectorRecord{OpTool7, settings.MaxFeed, 0, 0};
        lastFeed_ = feedTemplate_.X;
    }

    void Take(const TVectorRecord& r) {
        if (afterCentre_ && IsLineOp(r.Op)) {
            // The end point of a kept arc record passes unchanged and anchors what follows.
            afterCentre_ = false;
            Flush();
            Write(r);
            Restart(r);
            currentZ_ = r.Op == OpLine3D ? r.Z : kNoZ;
            return;
        }
        afterCentre_ = false;
        switch (r.Op) {
        case OpLine:
            // A plain line extends a run of plain lines; after a line with a Z it starts a new
            // run.
            if (currentZ_ == kNoZ && !run_.empty())
                run_.push_back(r);
            else
                StartWith(r);
            currentZ_ = kNoZ;
            break;
        case OpLine3D:
            // Arcs are flat, so a change of Z ends the run: with Z values -1, -1, -2 the third
            // point is written directly and becomes the new anchor.
            if (r.Z == currentZ_ && !run_.empty())
                run_.push_back(r);
            else
                StartWith(r);
            currentZ_ = r.Z;
            break;
        case OpSmoothPoint: {
            TVectorRecord line = r;
            // A smooth point goes out as a plain line and breaks the run, but its Z is remembered,
            // so a following 3D line at that Z can extend from it.
            line.Op = OpLine;
            StartWith(line);
            currentZ_ = r.Z;
            break;
        }
        default:
            // Other records must not overtake pending points, so the run is written first. A move
            // then serves as the anchor of the lines behind it.
            Flush();
            Write(r);
            Restart(r);
            currentZ_ = kNoZ;
            if (r.Op == OpTool7) feedTemplate_ = r, lastFeed_ = r.X;
            if (r.Op == 19) afterCentre_ = true;
            return;
        }
        Test();
    }

    // Writes what is pending and keeps the last point as anchor, so a second call adds nothing. A
    // single pending point is a plain line end; three or more have already passed the fit test.
    void Flush() {
        if (run_.size() == 2)
            Write(run_[1]);
        else if (run_.size() >= 3)
            ArcStage(run_.data(), run_.size());
        if (!run_.empty()) Restart(run_.back());
    }

  private:
    std::vector<TVectorRecord>& out_;
    uint8_t mode_;
    float maxSweep_, tolerance_, maxRadius_;
    const TPathPostSettings& settings_;
    std::vector<TVectorRecord> run_;
    float currentZ_ = kNoZ;
    // The chord of the last fit test that passed; ArcStage sets it to 0 so that the next run
    // starts afresh.
    double lastChord_ = 0;
    // The latest feed record of the input; its Y and Z are copied into the feed records written
    // here.
    TVectorRecord feedTemplate_{};
    float lastFeed_ = 0;
    bool afterCentre_ = false;

    void Restart(const TVectorRecord& anchor) {
        run_.clear();
        run_.push_back(anchor);
    }

    void StartWith(const TVectorRecord& r) {
        Flush();
        Write(r);
        Restart(r);
    }

    void WriteFeed(float feed) {
        if (feed == lastFeed_) return;
        if (settings_.On)
            out_.push_back(TVectorRecord{OpTool7, feed, feedTemplate_.Y, feedTemplate_.Z});
        // The feed is tracked even when feed records are switched off.
        lastFeed_ = feed;
    }

    void Write(const TVectorRecord& r) {
        // Returns to the normal feed after a run slowed for its radius. With a programmed feed of
        // 30 and a MaxFeed of 20 the line gets 20.
        if (IsLineOp(r.Op)) WriteFeed(std::min(+feedTemplate_.X, +settings_.MaxFeed));
        out_.push_back(r);
    }

    TVectorRecord MiddlePoint(const TVectorRecord* p, size_t n) const {
        // For a closed run the chord has no length, no crossing is found, and the point at index n
        // / 2 is used as in the other mode.
        if (mode_ & RebuildBisector) {
            // Where the polyline first crosses the perpendicular bisector of the chord.
            const double mx = (static_cast<double>(p[0].X) + p[n - 1].X) / 2,
                         my = (static_cast<double>(p[0].Y) + p[n - 1].Y) / 2;
            const double dx = static_cast<double>(p[n - 1].X) - p[0].X,
                         dy = static_cast<double>(p[n - 1].Y) - p[0].Y;
            auto side = [&](const TVectorRecord& q) { return (q.X - mx) * dx + (q.Y - my) * dy; };
            for (size_t i = 0; i + 1 < n; ++i) {
                const double s0 = side(p[i]), s1 = side(p[i + 1]);
                if ((s0 <= 0 && s1 > 0) || (s0 >= 0 && s1 < 0)) {
                    // The values on both sides change sign in this segment: -2 and 6 give t = -2 /
                    // -8 = 0.25, a quarter of the way along.
                    const double t = s0 / (s0 - s1);
                    TVectorRecord m = p[i];
                    m.X = static_cast<float>(p[i].X + t * (p[i + 1].X - p[i].X));
                    m.Y = static_cast<float>(p[i].Y + t * (p[i + 1].Y - p[i].Y));
                    return m;
                }
            }
        }
        return p[n / 2];
    }

    // Tests whether one circle fits the whole run including its newest point; needs at least three
    // points.
    bool RunFits(const TVectorRecord* p, size_t n) {
        // The chord to the next to last point must not shrink, which ends a run soon after a half
        // circle. On radius 10 it is 20 at 180 degrees but about 19.92 at 190.
        const double chord = DistanceXY(p[0], p[n - 2]);
        if (chord < lastChord_) return false;
        TVectorRecord a = p[0];
        const TVectorRecord m = MiddlePoint(p, n);
        while (m.Y == a.Y || p[n - 1].Y == a.Y) a.Y += 0.0001f;
        const TVectorRecord circle = CircleFromThreePoints(a, m, p[n - 1]);
        // Straight stretches have no circle, so their points are passed on one by one.
        if (circle.Op == OpEmpty) return false;
        // Three points skip this test and depend on the segment middles below.
        if (n > 3)
            for (size_t i = 1; i < n; ++i)
                if (!(DistanceToCircle(circle, p[i]) < tolerance_)) return false;
        // Segment middles lie inside the arc even when the ends are exact, so they get more room:
        // tolerance 0.01 at radius 100 allows 0.02.
        const float allowance = tolerance_ * ArcSagittaFactor(circle.Z);
        for (size_t i = 0; i + 1 < n; ++i) {
            TVectorRecord mid;
            MidPointRecord(p[i], p[i + 1], mid);
            if (!(DistanceToCircle(circle, mid) < allowance)) return false;
        }
        // The chord is kept only from a test that passed, so that long straight segments before
        // a curve do not block the curve's runs.
        lastChord_ = chord;
        return true;
    }

    bool IsCorner(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) const {
        return !(mode_ & RebuildBisector) && IsCornerPoint(a, b, c, kCornerLimit);
    }

    // Called after each added point; decides whether the run goes on or is written up to the next
    // to last point.
    void Test() {
        const size_t g = run_.size();
        if (g < 3) return;
        if (g == 3) {
            if (IsCorner(run_[0], run_[1], run_[2]) || !RunFits(run_.data(), 3)) {
                // No arc starts here: the middle point goes out as a line end and becomes the
                // anchor, with the newest point pending.
                Write(run_[1]);
                run_.erase(run_.begin());
            }
            return;
        }
        if (g == kRunLimit) {
            // Limits the cost of the tests, which go through the whole run for each new point. The
            // 999th point ends the arc and anchors the next run.
            ArcStage(run_.data(), kRunLimit - 1);
            run_.erase(run_.begin(), run_.end() - 2);
            return;
        }
        if (IsCorner(run_[g - 3], run_[g - 2], run_[g - 1]) || !RunFits(run_.data(), g)) {
            // The newest point broke the fit, the ones before it passed. If the fifth point fails,
            // points one to four form the arc, and four and five start the next run.
            ArcStage(run_.data(), g - 1);
            run_.erase(run_.begin(), run_.end() - 2);
        }
    }

    // Interpolates the percentage between the table radii, which must ascend, and rounds it to a
    // whole percent. With 40 % at radius 5 and 60 % at 10, radius 7 gives 48 %. Radii beyond the
    // table take its end values, and the programmed feed is the upper limit.
    float FeedOfRadius(double r) const {
        const float* t = settings_.Radius;
        const float* pc = settings_.Percent;
        double percent = pc[13];
        if (r <= t[0])
            percent = pc[0];
        else
            for (int k = 1; k < 14; ++k)
                if (r <= t[k]) {
                    percent = std::nearbyint(pc[k - 1] + (pc[k] - pc[k - 1]) * (r - t[k - 1]) /
                                                             (t[k] - t[k - 1]));
                    break;
                }
        return std::min(static_cast<float>(percent / 100.0 * settings_.MaxFeed), +feedTemplate_.X);
    }

    // The end check of an op-13 arc: trims the sweep until the computed end lies near the real
    // one; false after 16 trims.
    bool CheckArcEnd(TRunCircle& c, const TVectorRecord& realEnd) const {
        // 0.2 and 0.1 degrees in radians.
        constexpr double kBack = 0.00349066, kTrim = 0.00174533;
        for (int trims = 0;; ++trims) {
            const double sign = c.sweep < 0 ? -1.0 : 1.0;
            const TVectorRecord end = PointOnCircle(c, c.start + c.sweep, realEnd);
            const TVectorRecord ref = PointOnCircle(c, c.start + c.sweep - sign * kBack, realEnd);
            // The reference lies 0.2 degrees before the computed end; if that end is farther from
            // it than the real end by more than 0.002, the arc runs too far and is trimmed.
            if (!(DistanceXY(end, ref) > DistanceXY(realEnd, ref) + 0.002)) return true;
            if (trims == 16) return false;
            // Very short sweeps shrink by a tenth, so that the trims cannot carry them through
            // zero and reverse the arc.
            if (std::fabs(c.sweep) <= kBack)
                c.sweep *= 0.9;
            else
                c.sweep -= sign * kTrim;
        }
    }

    // Starts at index 1 because the anchor has already been written.
    void WriteRunUnchanged(const TVectorRecord* p, size_t n) {
        for (size_t i = 1; i < n; ++i) Write(p[i]);
    }

    // Writes points 1 to n - 1 in the form the mode asks for. In each form the last record is the
    // run's real end, on which the next run is anchored.
    void ArcStage(const TVectorRecord* p, size_t n) {
        const TVectorRecord m = MiddlePoint(p, n);
        TRunCircle c = CircleOfRun(p[0], m, p[n - 1]);
        lastChord_ = 0;
        if (mode_ & RebuildFeedByRadius) {
            const float feed = FeedOfRadius(c.radius);
            WriteFeed(feed);
            // Bypasses Write, which would set the normal feed again before the first line.
            for (size_t i = 1; i < n; ++i) out_.push_back(p[i]);
            return;
        }
        if (c.radius < 0.2) {
            WriteRunUnchanged(p, n);
            return;
        }
        // Nearly straight runs stay lines, thinned to points more than 0.05 from the last one
        // kept; the end is written regardless.
        if (std::fabs(c.sweep) <= kPi / 180.0 || c.radius >= maxRadius_) {
            TVectorRecord last = p[0];
            for (size_t i = 1; i + 1 < n; ++i)
                if (DistanceXY(p[i], last) > 0.05f) Write(p[i]), last = p[i];
            Write(p[n - 1]);
            return;
        }
        const TVectorRecord& end = p[n - 1];
        switch (mode_ & RebuildFormMask) {
        case RebuildArcRecords:
            // The check may shorten c.sweep, and the arc record carries the trimmed value.
            if (CheckArcEnd(c, end)) {
                out_.push_back(TVectorRecord{OpArc, static_cast<float>(c.radius),
                                             static_cast<float>(c.start),
                                             static_cast<float>(c.sweep)});
                Write(end);
            } else {
                // A failed end check keeps the segments the arc would have replaced.
                WriteRunUnchanged(p, n);
            }
            break;
        case RebuildCentreRecords: {
            // A sweep of 5 with a limit of 2 gives ceil(2.5) = 3 equal parts. The limit must be
            // above zero.
            const int parts = std::fabs(c.sweep) > maxSweep_
                                  ? static_cast<int>(std::ceil(std::fabs(c.sweep) / maxSweep_))
                                  : 1;
            for (int k = 1; k <= parts; ++k) {
                out_.push_back(TVectorRecord{19, static_cast<float>(c.cx), static_cast<float>(c.cy),
                                             c.direction});
                // Inner part ends are computed, but the last part takes the real end, so rounding
                // does not shift the path.
                if (k < parts)
                    Write(PointOnCircle(c, c.start + c.sweep * k / parts, end));
                else
                    Write(end);
            }
            break;
        }
        case RebuildCentreSweep:
            out_.push_back(TVectorRecord{19, static_cast<float>(c.cx), static_cast<float>(c.cy),
                                         static_cast<float>(c.sweep)});
            Write(end);
            break;
        case RebuildLines: {
            std::vector<TVectorRecord> pts(kMaxCurvePoints + 1);
            int16_t count = 0;
            ArcToLines(pts.data(), count, p[0].X, p[0].Y, p[0].Z, static_cast<float>(c.radius),
                       static_cast<float>(c.radius), static_cast<float>(c.start),
                       static_cast<float>(c.sweep));
            const uint8_t op = p[0].Op == OpLine3D ? OpLine3D : OpLine;
            // The last computed point is left out because the real end replaces it.
            for (int16_t i = 0; i + 1 < count; ++i) {
                TVectorRecord q = pts[static_cast<size_t>(i)];
                q.Op = op;
                if (op == OpLine3D) q.Z = p[0].Z;
                Write(q);
            }
            Write(end);
            break;
        }
        default:
            Write(end);
            break;
        }
    }
};

} // namespace

// The radius is cut to a whole number first: 4.9 counts as 4 and gives 1.2, 5.0 gives 1.5.
float ArcSagittaFactor(float radius) {
    const int64_t r = static_cast<int64_t>(radius);
    if (r < 5) return 1.2f;
    if (r < 50) return 1.5f;
    if (r < 250) return 2.0f;
    if (r < 1000) return 4.0f;
    if (r < 5000) return 6.0f;
    return 8.0f;
}

// The output is cleared before the records are read, so they must not lie in it.
void RebuildPathRecords(const TVectorRecord* records, int32_t count,
                        std::vector<TVectorRecord>& output, uint8_t mode, float maxSweep,
                        float tolerance, float maxRadius, const TPathPostSettings& settings) {
    PendingErrorCode = 0;
    output.clear();
    output.reserve(static_cast<size_t>(count) +
                   ((mode & RebuildFormMask) == RebuildLines ? count + 100000 : 0));
    TRebuild rebuild(output, mode, maxSweep, tolerance, maxRadius, settings);
    for (int32_t i = 0; i < count; ++i) {
        rebuild.Take(records[i]);
        // Esc is polled once per 5000 records. After a cancel the pending run is still flushed, so
        // the output ends at the last record taken.
        if (i % 5000 == 4999 && CheckEscCancel()) {
            PendingErrorCode = 1;
            break;
        }
    }
    rebuild.Flush();
}

void RebuildPathCorners(std::string_view source, std::string_view target, uint8_t mode,
                        float maxSweep, float tolerance, float maxRadius) {
    TRecordArray input;
    LoadRecordArray(source, input);
    // An empty source leaves the target untouched.
    if (input.Count == 0) {
        FreeRecordArray(input);
        return;
    }
    TPathPostSettings settings{};
    ReadParamGroup(42, settings);
    std::vector<TVectorRecord> output;
    RebuildPathRecords(input.Items, input.Count, output, mode, maxSweep, tolerance, maxRadius,
                       settings);
    FreeRecordArray(input);
    TRecordArray result;
    // The result borrows the vector's memory, so it must not go to FreeRecordArray.
    result.Items = output.data();
    result.Count = result.Capacity = static_cast<int32_t>(output.size());
    int32_t written = 0;
    SaveRecordArray(target, result, written);
}

void CleanAndRebuildPathCorners(std::string_view source, std::string_view target, uint8_t mode,
                                float maxSweep, float tolerance, float maxRadius) {
    // Has to come first, since the rebuild reads the same source file.
    SnapPathsToGrid(source, mode, 0.001f);
    RebuildPathCorners(source, target, mode, maxSweep, tolerance, maxRadius);
}

} // namespace vumo
