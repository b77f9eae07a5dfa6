// Corner and arc rebuild of path files.
#include "kernel/paths/PathRebuild.h"

#include "kernel/paths/PathOptimise.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vumo {

namespace {

constexpr float kNoZ = -99999.0f;
constexpr double kCornerLimit = 3.2855752; // a turn of more than 50 degrees
constexpr size_t kRunLimit = 1000;

// The run of points being fitted, in room of its own: the test at kRunLimit points ends a run,
// so that adding a point is a copy and a count (no check for room, at every point of a path).
class TRunPoints {
  public:
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    void clear() { n_ = 0; }
    void push_back(const TVectorRecord& r) { p_[n_++] = r; }
    TVectorRecord& operator[](size_t i) { return p_[i]; }
    const TVectorRecord& back() const { return p_[n_ - 1]; }
    TVectorRecord* data() { return p_.data(); }
    void erase_front(size_t count) {
        std::memmove(p_.data(), p_.data() + count, (n_ - count) * sizeof(TVectorRecord));
        n_ -= count;
    }

  private:
    std::array<TVectorRecord, kRunLimit> p_;
    size_t n_ = 0;
};

// Moves the anchor up until it lies on the level of neither other point, so that the three
// points can define a circle: by 0.0001 mm, or by the float's own step where that is larger
// (far from the origin a float cannot change by 0.0001). Points that are not finite stay.
void NudgeOffLevel(TVectorRecord& a, const TVectorRecord& m, const TVectorRecord& b) {
    while (std::isfinite(a.Y) && (m.Y == a.Y || b.Y == a.Y))
        a.Y = std::max(a.Y + 0.0001f, std::nextafter(+a.Y, INFINITY));
}

struct TRunCircle {
    bool valid = false; // three points that are not collinear
    double cx = 0, cy = 0, radius = 0;
    double start = 0, sweep = 0;
    float direction = 0; // 1 counter-clockwise, 0 clockwise
};

TVectorRecord PointOnCircle(const TRunCircle& c, double angle, const TVectorRecord& like) {
    TVectorRecord p = like;
    p.X = static_cast<float>(c.cx + c.radius * std::cos(angle));
    p.Y = static_cast<float>(c.cy + c.radius * std::sin(angle));
    return p;
}

// The circle through the anchor, the middle point and the end of a run.
TRunCircle CircleOfRun(TVectorRecord a, const TVectorRecord& m, const TVectorRecord& b) {
    TRunCircle c;
    NudgeOffLevel(a, m, b);
    const TVectorRecord circle = CircleFromThreePoints(a, m, b);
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
    const double cross = (static_cast<double>(m.X) - a.X) * (static_cast<double>(b.Y) - a.Y) -
                         (static_cast<double>(m.Y) - a.Y) * (static_cast<double>(b.X) - a.X);
    if (cross > 0)
        c.sweep = end - start + kTwoPi, c.direction = 1.0f;
    else
        c.sweep = end - start - kTwoPi, c.direction = 0.0f;
    if (c.sweep > kTwoPi) c.sweep -= kTwoPi;
    if (c.sweep < -kTwoPi) c.sweep += kTwoPi;
    return c;
}

} // namespace

// The rebuild of one run of records; TPathRebuilder is its face outside this file.
class TRebuild {
  public:
    TRebuild(std::vector<TVectorRecord>& out, uint8_t mode, float maxSweep, float tolerance,
             float maxRadius, const TPathPostSettings& settings)
        : out_(out), mode_(mode), maxSweep_(maxSweep), tolerance_(tolerance), maxRadius_(maxRadius),
          settings_(settings) {
        feedTemplate_ = TVectorRecord{OpTool7, settings.MaxFeed, 0, 0};
        lastFeed_ = feedTemplate_.X;
    }

    // Inline in the loop over a block of records.
    [[gnu::always_inline]] void Take(const TVectorRecord& r) {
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
            if (currentZ_ == kNoZ && !run_.empty())
                run_.push_back(r);
            else
                StartWith(r);
            currentZ_ = kNoZ;
            break;
        case OpLine3D:
            if (r.Z == currentZ_ && !run_.empty())
                run_.push_back(r);
            else
                StartWith(r);
            currentZ_ = r.Z;
            break;
        case OpSmoothPoint: {
            TVectorRecord line = r;
            line.Op = OpLine;
            StartWith(line);
            currentZ_ = r.Z;
            break;
        }
        default:
            Flush();
            Write(r);
            Restart(r);
            currentZ_ = kNoZ;
            if (r.Op == OpTool7) feedTemplate_ = r, lastFeed_ = r.X;
            if (r.Op == 19) afterCentre_ = true;
            return;
        }
        Test(r);
    }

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
    TRunPoints run_;
    float currentZ_ = kNoZ;
    double lastChord_ = 0;
    TVectorRecord feedTemplate_{};
    float lastFeed_ = 0;
    bool afterCentre_ = false;
    TRunCircleFit fit_;

    void Restart(const TVectorRecord& anchor) {
        run_.clear();
        run_.push_back(anchor);
        fit_.Forget();
    }

    void DropFront(size_t count) {
        run_.erase_front(count);
        fit_.Forget();
    }

    void StartWith(const TVectorRecord& r) {
        Flush();
        Write(r);
        Restart(r);
    }

    // Inline: every record kept goes through these two.
    [[gnu::always_inline]] void WriteFeed(float feed) {
        if (feed == lastFeed_) return;
        if (settings_.On)
            out_.push_back(TVectorRecord{OpTool7, feed, feedTemplate_.Y, feedTemplate_.Z});
        lastFeed_ = feed;
    }

    [[gnu::always_inline]] void Write(const TVectorRecord& r) {
        if (IsLineOp(r.Op)) WriteFeed(std::min(+feedTemplate_.X, +settings_.MaxFeed));
        out_.push_back(r);
    }

    TVectorRecord MiddlePoint(const TVectorRecord* p, size_t n) const {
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

    // last: the run's last point as the caller took it (see Test).
    bool RunFits(const TVectorRecord* p, size_t n, const TVectorRecord& last) {
        const double chord = DistanceXY(p[0], p[n - 2]);
        if (chord < lastChord_) return false;
        TVectorRecord a = p[0];
        const TVectorRecord m = MiddlePoint(p, n);
        NudgeOffLevel(a, m, last);
        const TVectorRecord circle = CircleFromThreePoints(a, m, last);
        if (circle.Op == OpEmpty) return false;
        if (!fit_.Holds(p, n, circle, tolerance_, tolerance_ * ArcSagittaFactor(circle.Z)))
            return false;
        // The chord is kept only from a test that passed, so that long straight segments before
        // a curve do not block the curve's runs.
        lastChord_ = chord;
        return true;
    }

    bool IsCorner(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) const {
        return !(mode_ & RebuildBisector) && IsCornerPoint(a, b, c, kCornerLimit);
    }

    // last: the point just added to the run, as the caller took it. Its copy at the run's end
    // was written a moment ago, in two pieces that a read of its coordinates would straddle
    // (a stall at every point).
    void Test(const TVectorRecord& last) {
        const size_t g = run_.size();
        if (g < 3) return;
        if (g == 3) {
            if (IsCorner(run_[0], run_[1], last) || !RunFits(run_.data(), 3, last)) {
                Write(run_[1]);
                DropFront(1);
            }
            return;
        }
        if (g == kRunLimit) {
            ArcStage(run_.data(), kRunLimit - 1);
            DropFront(g - 2);
            return;
        }
        if (IsCorner(run_[g - 3], run_[g - 2], last) || !RunFits(run_.data(), g, last)) {
            ArcStage(run_.data(), g - 1);
            DropFront(g - 2);
        }
    }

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
        constexpr double kBack = 0.00349066, kTrim = 0.00174533;
        for (int trims = 0;; ++trims) {
            const double sign = c.sweep < 0 ? -1.0 : 1.0;
            const TVectorRecord end = PointOnCircle(c, c.start + c.sweep, realEnd);
            const TVectorRecord ref = PointOnCircle(c, c.start + c.sweep - sign * kBack, realEnd);
            if (!(DistanceXY(end, ref) > DistanceXY(realEnd, ref) + 0.002)) return true;
            if (trims == 16) return false;
            if (std::fabs(c.sweep) <= kBack)
                c.sweep *= 0.9;
            else
                c.sweep -= sign * kTrim;
        }
    }

    void WriteRunUnchanged(const TVectorRecord* p, size_t n) {
        for (size_t i = 1; i < n; ++i) Write(p[i]);
    }

    void ArcStage(const TVectorRecord* p, size_t n) {
        const TVectorRecord m = MiddlePoint(p, n);
        TRunCircle c = CircleOfRun(p[0], m, p[n - 1]);
        lastChord_ = 0;
        if (mode_ & RebuildFeedByRadius) {
            const float feed = FeedOfRadius(c.radius);
            WriteFeed(feed);
            for (size_t i = 1; i < n; ++i) out_.push_back(p[i]);
            return;
        }
        if (c.radius < 0.2) {
            WriteRunUnchanged(p, n);
            return;
        }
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
            const int parts = std::fabs(c.sweep) > maxSweep_
                                  ? static_cast<int>(std::ceil(std::fabs(c.sweep) / maxSweep_))
                                  : 1;
            for (int k = 1; k <= parts; ++k) {
                out_.push_back(TVectorRecord{19, static_cast<float>(c.cx), static_cast<float>(c.cy),
                                             c.direction});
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

float ArcSagittaFactor(float radius) {
    // By the whole millimetres of the radius; compared as a float, since a fit can find a circle
    // of any radius, an infinite one included (which takes the largest factor, as NaN does).
    if (radius < 5) return 1.2f;
    if (radius < 50) return 1.5f;
    if (radius < 250) return 2.0f;
    if (radius < 1000) return 4.0f;
    if (radius < 5000) return 6.0f;
    return 8.0f;
}

// ---- The fit test of a growing run ---------------------------------------------------------

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// What the float arithmetic of DistanceToCircle may add to a distance below the limit, for a
// circle of the radius: the distance from the centre rounded to a float (the difference of two
// floats that near is exact, or rounded by half a unit of the limit), taken twice over.
double RoundingAllowance(double radius, double limit) {
    return (radius + 2 * limit) * 1.2e-7 + 1e-9;
}

constexpr TRunCircleFit::TSpread kEmptySpread{kUnbounded,  -kUnbounded, 0,           kUnbounded,
                                              -kUnbounded, kUnbounded,  -kUnbounded, kUnbounded};

// The smallest and largest cosine over the angles from a to b (a <= b).
void CosineRange(double a, double b, double& low, double& high) {
    low = std::min(std::cos(a), std::cos(b)), high = std::max(std::cos(a), std::cos(b));
    if (std::ceil(a / kTwoPi) * kTwoPi <= b) high = 1;
    if (std::ceil((a - kPi) / kTwoPi) * kTwoPi + kPi <= b) low = -1;
}

} // namespace

void TRunCircleFit::Take(const TVectorRecord& q, TSpread& s) const {
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) {
        // Such a point fails every test; no bound may pass it.
        s.sHigh = s.eLow = s.eHigh = kUnbounded;
        return;
    }
    const double dx = static_cast<double>(q.X) - ox_, dy = static_cast<double>(q.Y) - oy_;
    const double t = dx * ux_ + dy * uy_;
    s.tLow = std::min(s.tLow, t), s.tHigh = std::max(s.tHigh, t);
    s.sHigh = std::max(s.sHigh, std::fabs(dx * uy_ - dy * ux_));
    if (radius_ == 0) return;
    const double vx = q.X - cx_, vy = q.Y - cy_;
    const double d = std::sqrt(vx * vx + vy * vy);
    s.eLow = std::min(s.eLow, d - radius_), s.eHigh = std::max(s.eHigh, d - radius_);
    if (d > 0) {
        const double sine = (wx_ * vy - wy_ * vx) / d, cosine = (wx_ * vx + wy_ * vy) / d;
        s.sinLow = std::min(s.sinLow, sine), s.sinHigh = std::max(s.sinHigh, sine);
        s.cosLow = std::min(s.cosLow, cosine);
    } else {
        s.cosLow = -1;
    }
}

// Tests every point and midpoint against the circle and takes the spread of the run about this
// circle and the chord afresh, in one pass.
bool TRunCircleFit::TestEach(const TVectorRecord* p, size_t n, const TVectorRecord& circle,
                             float tolerance, float allowance) {
    count_ = 0;
    ox_ = p[0].X, oy_ = p[0].Y;
    const double dx = static_cast<double>(p[n - 1].X) - ox_,
                 dy = static_cast<double>(p[n - 1].Y) - oy_;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0 && std::isfinite(length))
        ux_ = dx / length, uy_ = dy / length;
    else
        ux_ = 1, uy_ = 0;
    radius_ = 0;
    const double r = circle.Z;
    if (r > 0 && std::isfinite(r) && std::isfinite(circle.X) && std::isfinite(circle.Y)) {
        cx_ = circle.X, cy_ = circle.Y;
        // The reference direction points from the centre to the chord's middle.
        const double mx = (ox_ + p[n - 1].X) / 2 - cx_, my = (oy_ + p[n - 1].Y) / 2 - cy_;
        const double m = std::sqrt(mx * mx + my * my);
        if (m > 0 && std::isfinite(m)) wx_ = mx / m, wy_ = my / m, radius_ = r;
    }
    points_ = mids_ = kEmptySpread;
    for (size_t i = 1; i < n; ++i) {
        TVectorRecord mid;
        MidPointRecord(p[i - 1], p[i], mid);
        if (!(DistanceToCircle(circle, mid) < allowance)) return false;
        if (n > 3 && !(DistanceToCircle(circle, p[i]) < tolerance)) return false;
        Take(p[i], points_);
        Take(mid, mids_);
    }
    count_ = n;
    return true;
}

// A bound of the distance from the circle of every point of the spread, the smaller of two.
// By the line: a point at s from it and t along it lies within s of the line's point at t, whose
// distance from the circle is |(t - tc)^2 + h^2 - R^2| / (its distance from the centre + R), tc
// and h the centre's place in the line's frame, and the denominator at least |h| + R; the
// numerator is a parabola in t, largest at an end of the spread's t or at tc. By the circle: a
// point at R' + e from the old centre in direction w lies at |(R' + e) w - D| from the new one
// (D the centre's move), which is R' + e - D.w plus at most |D|^2 / (2 (R' + e - |D|)); D.w
// ranges over the cosines of the spread's directions.
double TRunCircleFit::Bound(const TSpread& s, const TVectorRecord& c) const {
    const double r = c.Z;
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(c.X) || !std::isfinite(c.Y) ||
        !(s.tLow <= s.tHigh))
        return kUnbounded;
    const double dx = c.X - ox_, dy = c.Y - oy_;
    const double tc = dx * ux_ + dy * uy_, h = dx * uy_ - dy * ux_;
    const double k = r * r - h * h;
    auto parabola = [&](double t) { return std::fabs((t - tc) * (t - tc) - k); };
    double top = std::max(parabola(s.tLow), parabola(s.tHigh));
    if (tc >= s.tLow && tc <= s.tHigh) top = std::max(top, std::fabs(k));
    double bound = s.sHigh + top / (std::fabs(h) + r);
    if (radius_ > 0 && s.eLow <= s.eHigh) {
        const double mx = c.X - cx_, my = c.Y - cy_;
        const double move = std::sqrt(mx * mx + my * my);
        const double inner = radius_ + s.eLow - move;
        if (inner > 0) {
            double low = -1, high = 1;
            if (move > 0 && s.cosLow > 0) {
                const double from = std::atan2(wy_, wx_) - std::atan2(my, mx);
                CosineRange(from + std::asin(std::clamp(s.sinLow, -1.0, 1.0)),
                            from + std::asin(std::clamp(s.sinHigh, -1.0, 1.0)), low, high);
            }
            const double change = radius_ - r;
            const double below = s.eLow + change - move * high;
            const double above = s.eHigh + change - move * low + move * move / (2 * inner);
            bound = std::min(bound, std::max(std::fabs(below), std::fabs(above)));
        }
    }
    return std::isfinite(bound) ? bound : kUnbounded;
}

bool TRunCircleFit::Holds(const TVectorRecord* p, size_t n, const TVectorRecord& circle,
                          float tolerance, float allowance) {
    // Short runs are tested point by point; a longer one first against the bounds.
    constexpr size_t kBoundFrom = 8;
    if (count_ == 0 || count_ > n || n < kBoundFrom)
        return TestEach(p, n, circle, tolerance, allowance);
    for (size_t i = count_; i < n; ++i) {
        TVectorRecord mid;
        MidPointRecord(p[i - 1], p[i], mid);
        Take(p[i], points_);
        Take(mid, mids_);
    }
    count_ = n;
    const double r = circle.Z;
    if (std::isfinite(r) && Bound(points_, circle) + RoundingAllowance(r, tolerance) < tolerance &&
        Bound(mids_, circle) + RoundingAllowance(r, allowance) < allowance)
        return true;
    // Tested point by point, the spread is then taken about this circle and chord, which the
    // next tests of this run are likely to lie near.
    return TestEach(p, n, circle, tolerance, allowance);
}

ErrorCode RebuildPathRecords(const TVectorRecord* records, int32_t count,
                             std::vector<TVectorRecord>& output, uint8_t mode, float maxSweep,
                             float tolerance, float maxRadius, const TPathPostSettings& settings,
                             TProgress& progress) {
    ErrorCode result = ErrorCode::None;
    output.clear();
    output.reserve(static_cast<size_t>(count) +
                   ((mode & RebuildFormMask) == RebuildLines ? count + 100000 : 0));
    TRebuild rebuild(output, mode, maxSweep, tolerance, maxRadius, settings);
    const bool showing = !(mode & RebuildNoProgress);
    if (showing) progress.Begin(count);
    for (int32_t i = 0; i < count; ++i) {
        rebuild.Take(records[i]);
        if (i % 5000 != 4999) continue;
        if (showing) progress.Step(i + 1);
        if (progress.Cancelled()) {
            result = ErrorCode::Cancelled;
            break;
        }
    }
    rebuild.Flush();
    return result;
}

TPathRebuilder::TPathRebuilder(std::vector<TVectorRecord>& output, uint8_t mode, float maxSweep,
                               float tolerance, float maxRadius, const TPathPostSettings& settings)
    : settings_(settings), rebuild_(std::make_unique<TRebuild>(output, mode, maxSweep, tolerance,
                                                               maxRadius, settings_)) {}

TPathRebuilder::~TPathRebuilder() = default;

void TPathRebuilder::Take(const TVectorRecord* records, size_t count) {
    for (size_t i = 0; i < count; ++i) rebuild_->Take(records[i]);
}

void TPathRebuilder::Finish() {
    rebuild_->Flush();
}

ErrorCode RebuildPathCorners(std::string_view source, std::string_view target, uint8_t mode,
                             float maxSweep, float tolerance, float maxRadius,
                             TProgress& progress) {
    std::vector<TVectorRecord> input = LoadPathRecords(source);
    if (input.empty()) return ErrorCode::None;
    const TPathPostSettings settings = ReadGroup<TPathPostSettings>();
    std::vector<TVectorRecord> output;
    const ErrorCode result =
        RebuildPathRecords(input.data(), static_cast<int32_t>(input.size()), output, mode, maxSweep,
                           tolerance, maxRadius, settings, progress);
    SavePathRecords(target, output);
    return result;
}

ErrorCode CleanAndRebuildPathCorners(std::string_view source, std::string_view target, uint8_t mode,
                                     float maxSweep, float tolerance, float maxRadius,
                                     TProgress& progress) {
    SnapPathsToGrid(source, mode, 0.001f);
    return RebuildPathCorners(source, target, mode, maxSweep, tolerance, maxRadius, progress);
}

// ---- Rounded corners ------------------------------------------------------------------------

namespace {

bool IsDrawingOp(uint8_t op) {
    return op == OpLine || op == OpLine3D || op == OpSmoothPoint;
}

struct TCornerRounder {
    int16_t points;
    float radius;
    bool roundAfterMove; // the in-place variant also rounds the first corner of a path
    std::vector<TVectorRecord>& out;
    std::optional<TVectorRecord> prev, pending, lastPoint;
    float depth156 = 0;

    void WritePoint(TVectorRecord p) {
        if (p.Op == OpLine || p.Op == OpMove) p.Z = 0;
        if (lastPoint && std::fabs(p.X - lastPoint->X) <= 0.001f &&
            std::fabs(p.Y - lastPoint->Y) <= 0.001f)
            return;
        out.push_back(p);
        lastPoint = p;
    }

    static TVectorRecord Along(const TVectorRecord& a, const TVectorRecord& b, double t) {
        TVectorRecord r = a;
        r.X = static_cast<float>(a.X + t * (static_cast<double>(b.X) - a.X));
        r.Y = static_cast<float>(a.Y + t * (static_cast<double>(b.Y) - a.Y));
        r.Z = static_cast<float>(a.Z + t * (static_cast<double>(b.Z) - a.Z));
        return r;
    }

    void RoundCorner(const TVectorRecord& p, const TVectorRecord& c, const TVectorRecord& n) {
        const double r = radius;
        const double pc = DistanceXYZ(p, c), cn = DistanceXYZ(c, n);
        int o = 4, t = 4;
        TVectorRecord s, e;
        if (pc >= 2 * r)
            s = Along(c, p, r / pc);
        else
            s = Along(p, c, 0.5), o = static_cast<int>(std::lround(3 * pc / r));
        if (cn >= 2 * r)
            e = Along(c, n, r / cn);
        else
            e = Along(c, n, 0.5), t = static_cast<int>(std::lround(3 * cn / r));
        const int count = points >= 2 ? points : std::max(2, std::max(o, t));
        const uint8_t op =
            (p.Op == OpLine3D || c.Op == OpLine3D || n.Op == OpLine3D) ? OpLine3D : OpLine;
        auto at = [&](double u) {
            TVectorRecord q{op, 0, 0, 0};
            const double a = (1 - u) * (1 - u), b = 2 * u * (1 - u), d = u * u;
            q.X = static_cast<float>(a * s.X + b * c.X + d * e.X);
            q.Y = static_cast<float>(a * s.Y + b * c.Y + d * e.Y);
            q.Z = static_cast<float>(a * s.Z + b * c.Z + d * e.Z);
            return q;
        };
        s.Op = op;
        WritePoint(s);
        if (points < 0) {
            WritePoint(at(0.5));
            e.Op = op;
            WritePoint(e);
            return;
        }
        for (int k = 1; k <= count; ++k) WritePoint(at(static_cast<double>(k) / count));
    }

    void FlushPending() {
        if (pending) WritePoint(*pending);
        pending.reset();
    }

    void Take(TVectorRecord r) {
        if (r.Op == OpLine || r.Op == OpLine3D || r.Op == OpSmoothPoint) {
            if (r.Op == OpLine) r.Z = depth156;
            const bool prevDraws =
                prev &&
                (IsDrawingOp(prev->Op) || (roundAfterMove && r.Op == OpLine && prev->Op == OpMove));
            if (prevDraws && pending)
                RoundCorner(*prev, *pending, r);
            else if (pending)
                WritePoint(*pending);
            prev = pending;
            pending = r;
        } else if (r.Op == OpMove) {
            FlushPending();
            prev.reset();
            pending = r;
        } else if (r.Op == OpTool7) {
            depth156 = r.Y;
            out.push_back(r);
        } else {
            FlushPending();
            prev.reset();
            out.push_back(r);
        }
    }
};

// The records between two looks at the progress.
constexpr size_t kRoundingBlock = 1024;

// The rounded records; false (and nothing rounded) after a cancel of the progress, which counts
// the records taken.
bool RoundCorners(const std::vector<TVectorRecord>& in, int16_t points, float radius,
                  bool roundAfterMove, TProgress& progress, std::vector<TVectorRecord>& out) {
    out.clear();
    out.reserve(in.size() * 2);
    TCornerRounder rounder{static_cast<int16_t>(std::min<int16_t>(points, 8)),
                           radius,
                           roundAfterMove,
                           out,
                           {},
                           {},
                           {}};
    progress.Begin(static_cast<int32_t>(in.size()));
    for (size_t i = 0; i < in.size(); ++i) {
        if (i % kRoundingBlock == 0 && i > 0) {
            progress.Step(static_cast<int32_t>(i));
            if (progress.Cancelled()) {
                out.clear();
                return false;
            }
        }
        rounder.Take(in[i]);
    }
    rounder.FlushPending();
    progress.Step(static_cast<int32_t>(in.size()));
    return true;
}

} // namespace

ErrorCode RoundPathCorners(std::string_view source, std::string_view target,
                           int16_t pointsPerCorner, float radius, TProgress& progress) {
    const auto in = LoadPathRecords(source);
    std::vector<TVectorRecord> out;
    if (!RoundCorners(in, pointsPerCorner, radius, false, progress, out))
        return ErrorCode::Cancelled;
    SavePathRecords(target, out);
    return ErrorCode::None;
}

void RoundPathCorners(std::string_view source, std::string_view target, int16_t pointsPerCorner,
                      float radius) {
    TNoProgress silent;
    RoundPathCorners(source, target, pointsPerCorner, radius, silent);
}

void RoundPathCornersInPlace(std::string_view file, int16_t pointsPerCorner, float radius) {
    const auto in = LoadPathRecords(file);
    if (in.empty()) return;
    TNoProgress silent;
    std::vector<TVectorRecord> out;
    RoundCorners(in, pointsPerCorner, radius, true, silent, out);
    SavePathRecords(file, out);
}

// ---- Full circles -------------------------------------------------------------------------

namespace {

// The centre of an op-13 arc that starts at the given point.
void ArcCentre(const TVectorRecord& start, const TVectorRecord& arc, double& cx, double& cy) {
    cx = start.X - arc.X * std::cos(static_cast<double>(arc.Y));
    cy = start.Y - arc.X * std::sin(static_cast<double>(arc.Y));
}

// A closed path of a few arcs of one circle (its move first), or nothing.
bool FullCircleOf(const std::vector<TVectorRecord>& b, float tol,
                  std::vector<TVectorRecord>& replaced) {
    if (b.size() < 2 || b.size() > 8 || !SamePointXY(b.front(), b.back())) return false;
    double sx = 0, sy = 0, sr = 0;
    int arcs = 0, sign = 0;
    size_t firstArc = 0;
    for (size_t i = 1; i < b.size(); ++i) {
        if (b[i].Op != OpArc) continue;
        const int s = b[i].Z < 0 ? -1 : 1;
        if (arcs == 0)
            sign = s, firstArc = i;
        else if (s != sign)
            return false;
        double cx, cy;
        ArcCentre(b[i - 1], b[i], cx, cy);
        sx += cx, sy += cy, sr += b[i].X;
        ++arcs;
    }
    if (arcs < 2) return false;
    const double mx = sx / arcs, my = sy / arcs, mr = sr / arcs;
    auto distance = [&](double x, double y) { return std::hypot(x - mx, y - my); };
    for (size_t i = 1; i < b.size(); ++i) {
        const TVectorRecord& r = b[i];
        const TVectorRecord& before = b[i - 1];
        if (r.Op == OpArc) {
            double cx, cy;
            ArcCentre(before, r, cx, cy);
            if (distance(cx, cy) > tol || r.X < mr - tol) return false;
        } else if ((r.Op == OpLine || r.Op == OpLine3D) &&
                   (before.Op == OpLine || before.Op == OpMove || before.Op == OpLine3D)) {
            const double d0 = distance(before.X, before.Y);
            if (std::fabs(distance(r.X, r.Y) - d0) > tol ||
                std::fabs(distance((static_cast<double>(r.X) + before.X) / 2,
                                   (static_cast<double>(r.Y) + before.Y) / 2) -
                          d0) > tol)
                return false;
        }
    }
    const TVectorRecord& start = b[firstArc - 1];
    replaced = {TVectorRecord{OpMove, start.X, start.Y, start.Z},
                TVectorRecord{OpArc, static_cast<float>(mr), b[firstArc].Y, 6.2831855f},
                TVectorRecord{OpLine, start.X, start.Y, 0}};
    return true;
}

} // namespace

void RecogniseFullCircles(std::string_view file, float tolerance) {
    std::vector<TVectorRecord> in = LoadPathRecords(file);
    if (in.size() < 4) return;
    const Str255 backup = BackupFileName(file);
    RenameFileIfExists(file, backup.view());
    std::vector<TVectorRecord> out, buffer, replaced;
    out.reserve(in.size());
    auto flush = [&] {
        if (FullCircleOf(buffer, tolerance, replaced))
            out.insert(out.end(), replaced.begin(), replaced.end());
        else
            out.insert(out.end(), buffer.begin(), buffer.end());
        buffer.clear();
    };
    for (const auto& r : in) {
        if (r.Op != OpLine && r.Op != OpLine3D && r.Op != OpArc) flush();
        buffer.push_back(r);
    }
    flush();
    SavePathRecords(file, out);
}

// ---- Arcs to Bezier curves ------------------------------------------------------------------

void ConvertArcsToBeziers(std::string_view file) {
    std::vector<TVectorRecord> in = LoadPathRecords(file);
    if (in.empty()) return;
    constexpr double kPart = 0.6108652; // 35 degrees
    constexpr double t1 = 1 / 2.93, t2 = 1.93 / 2.93;
    std::vector<TVectorRecord> out;
    out.reserve(in.size() * 2);
    TVectorRecord last{OpMove, 0, 0, 0};
    for (size_t i = 0; i < in.size(); ++i) {
        const TVectorRecord& r = in[i];
        if (r.Op != OpArc) {
            out.push_back(r);
            if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == OpBezierEnd)
                last = r;
            continue;
        }
        const double radius = r.X, start = r.Y, sweep = r.Z;
        const double cx = last.X - radius * std::cos(start), cy = last.Y - radius * std::sin(start);
        auto at = [&](double a) {
            return std::pair<double, double>{cx + radius * std::cos(a), cy + radius * std::sin(a)};
        };
        const bool lineFollows = i + 1 < in.size() && in[i + 1].Op == OpLine;
        if (std::fabs(radius * sweep) <= 0.1) {
            const auto mid = at(start + sweep / 2);
            out.push_back(TVectorRecord{OpLine, static_cast<float>(mid.first),
                                        static_cast<float>(mid.second), 0});
            auto end = at(start + sweep);
            TVectorRecord e{OpLine, static_cast<float>(end.first), static_cast<float>(end.second),
                            0};
            if (lineFollows) e = in[++i];
            out.push_back(e);
            last = e;
            continue;
        }
        const int parts =
            std::fabs(sweep) <= kPart ? 1 : static_cast<int>(std::fabs(sweep) / kPart) + 1;
        const double b0 = (1 - t1) * (1 - t1) * (1 - t1), b1 = 3 * t1 * (1 - t1) * (1 - t1),
                     b2 = 3 * t1 * t1 * (1 - t1), b3 = t1 * t1 * t1;
        const double c0 = (1 - t2) * (1 - t2) * (1 - t2), c1 = 3 * t2 * (1 - t2) * (1 - t2),
                     c2 = 3 * t2 * t2 * (1 - t2), c3 = t2 * t2 * t2;
        for (int k = 0; k < parts; ++k) {
            const double a0 = start + sweep * k / parts, step = sweep / parts;
            const auto p0 = at(a0);
            auto p3 = at(a0 + step);
            if (k == parts - 1 && lineFollows) p3 = {+in[i + 1].X, +in[i + 1].Y};
            const auto q1 = at(a0 + step * t1), q2 = at(a0 + step * t2);
            // Q1 = b0 P0 + b1 P1 + b2 P2 + b3 P3, Q2 = c0 P0 + c1 P1 + c2 P2 + c3 P3: solved for
            // P1, P2.
            auto solve = [&](double p0v, double p3v, double q1v, double q2v, double& p1v,
                             double& p2v) {
                const double r1 = q1v - b0 * p0v - b3 * p3v, r2 = q2v - c0 * p0v - c3 * p3v;
                const double det = b1 * c2 - b2 * c1;
                p1v = (r1 * c2 - b2 * r2) / det;
                p2v = (b1 * r2 - r1 * c1) / det;
            };
            double p1x, p2x, p1y, p2y;
            solve(p0.first, p3.first, q1.first, q2.first, p1x, p2x);
            solve(p0.second, p3.second, q1.second, q2.second, p1y, p2y);
            out.push_back(
                TVectorRecord{OpBezier1, static_cast<float>(p1x), static_cast<float>(p1y), 0});
            out.push_back(
                TVectorRecord{OpBezier2, static_cast<float>(p2x), static_cast<float>(p2y), 0});
            out.push_back(TVectorRecord{OpBezierEnd, static_cast<float>(p3.first),
                                        static_cast<float>(p3.second), 0});
        }
        last = out.back();
        if (lineFollows) ++i;
    }
    SavePathRecords(file, out);
}

} // namespace vumo
