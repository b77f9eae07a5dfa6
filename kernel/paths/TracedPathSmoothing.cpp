#include "kernel/paths/TracedPathSmoothing.h"

#include "kernel/EngineFiles.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/CurveMath.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <queue>
#include <utility>

namespace vumo {

TSmoothThresholds SmoothThresholdsFor(uint8_t mode, double p) {
    switch (mode) {
    case 0:
        return {4 * p, p / 2, p};
    case 3:
        return {p, 3 * p, 6 * p};
    default:
        return {2 * p, 3 * p, 6 * p};
    }
}

namespace {

// The mark of a stored point: below kOrdinary it is the length of the segment that ends there.
constexpr double kOrdinary = 9999, kCorner = 10000, kRemoved = 20000;
constexpr double kClosedGap = 0.001;
constexpr double kShortVector = 0.001;
constexpr double kCornerAngle = 50.0;

struct TPt {
    double x, y, L;
};

double Dist(double ax, double ay, double bx, double by) {
    return std::hypot(ax - bx, ay - by);
}
double Dist(const TPt& a, const TPt& b) {
    return Dist(a.x, a.y, b.x, b.y);
}

// Whether the direction turns by more than the corner angle at m: the unit vectors in and out of
// m add up to less than the limit.
bool TurnsSharply(double ax, double ay, double mx, double my, double bx, double by, double limit) {
    const double ux = mx - ax, uy = my - ay, vx = bx - mx, vy = by - my;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu <= kShortVector || lv <= kShortVector) return false;
    const double sx = ux / lu + vx / lv, sy = uy / lu + vy / lv;
    return sx * sx + sy * sy < limit;
}

// The crossing of the line through a and b with the line through c and d; false when they are
// parallel (or one of them has no direction).
bool CrossLines(const TPt& a, const TPt& b, const TPt& c, const TPt& d, double& x, double& y) {
    const double d1x = b.x - a.x, d1y = b.y - a.y, d2x = d.x - c.x, d2y = d.y - c.y;
    const double den = d1x * d2y - d1y * d2x;
    const double scale = std::hypot(d1x, d1y) * std::hypot(d2x, d2y);
    if (scale == 0.0 || std::fabs(den) <= 1e-12 * scale) return false;
    const double s = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / den;
    x = a.x + s * d1x;
    y = a.y + s * d1y;
    return std::isfinite(x) && std::isfinite(y);
}

// Reads the paths of the records one after the other.
class TPathReader {
  public:
    explicit TPathReader(const std::vector<TVectorRecord>& in) : in_(in) {}
    // The records read so far.
    size_t Position() const { return pos_; }

    // The next path into pts (empty at the end of the records); an error leaves it empty.
    TSmoothError Next(std::vector<TPt>& pts) {
        pts.clear();
        bool started = false, candidate = false;
        TVectorRecord start{};
        while (pos_ < in_.size()) {
            const TVectorRecord& r = in_[pos_];
            if (r.Op == OpMove) {
                if (started) break; // read again as the next path's start
                start = r;
                candidate = true;
            } else if (r.Op == OpLine) {
                TSmoothError e = TSmoothError::None;
                if (started) {
                    e = Append(pts, r);
                } else if (candidate) {
                    e = Append(pts, start);
                    if (e == TSmoothError::None) e = Append(pts, r);
                    started = true;
                } else {
                    e = TSmoothError::LineWithoutStart;
                }
                if (e != TSmoothError::None) {
                    pts.clear();
                    return e;
                }
            } else if (r.Op == OpLine3D) {
                pts.clear();
                return TSmoothError::CurveInPath;
            }
            ++pos_;
        }
        return TSmoothError::None;
    }

  private:
    static TSmoothError Append(std::vector<TPt>& pts, const TVectorRecord& r) {
        if (static_cast<int32_t>(pts.size()) >= kSmoothMaxPoints)
            return TSmoothError::TooManyPoints;
        if (!std::isfinite(r.X) || !std::isfinite(r.Y)) return TSmoothError::FloatFailure;
        const double x = r.X, y = r.Y;
        const double l = pts.empty() ? 0.0 : Dist(pts.back().x, pts.back().y, x, y);
        pts.push_back({x, y, l});
        return TSmoothError::None;
    }

    const std::vector<TVectorRecord>& in_;
    size_t pos_ = 0;
};

// The store of one path with its points linked in path order, so that removed points are passed
// over at once. A closed path is a ring over points 1 .. n-1; point 0 stands for point n-1.
class TPathSmoother {
  public:
    TPathSmoother(std::vector<TPt>& pts, const TSmoothThresholds& t, double p, double limit)
        : P_(pts), n_(static_cast<int>(pts.size())), t_(t), p_(p), limit_(limit) {
        closed_ = n_ > 0 && Dist(P_[0], P_[static_cast<size_t>(n_ - 1)]) <= kClosedGap;
        prev_.resize(static_cast<size_t>(n_));
        next_.resize(static_cast<size_t>(n_));
        for (int i = 0; i < n_; ++i) {
            prev_[static_cast<size_t>(i)] = i - 1;
            next_[static_cast<size_t>(i)] = i + 1 < n_ ? i + 1 : -1;
        }
        if (closed_ && n_ >= 2) {
            prev_[1] = n_ - 1;
            next_[static_cast<size_t>(n_ - 1)] = 1;
            prev_[0] = next_[0] = -1;
        }
    }

    bool Closed() const { return closed_; }

    // Merges the points of short segments; false when the path is to be dropped.
    bool ReduceShortSegments() {
        using TEntry = std::pair<double, int>;
        std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> queue;
        for (int i = 1; i < n_; ++i)
            if (L(i) <= p_) queue.push({L(i), i});
        while (!queue.empty()) {
            const auto [l, r] = queue.top();
            queue.pop();
            if (L(r) != l) continue; // examined or removed since
            const int q1 = Walk(r, t_.MergeRadius, false), q2 = Walk(r, t_.MergeRadius, true);
            if (q1 == r || q2 == r) return !closed_;
            const int f = next_[static_cast<size_t>(q1)], g = prev_[static_cast<size_t>(q2)];
            TPt& pr = P_[static_cast<size_t>(r)];
            if (f == r && g == r) {
                pr.L = kOrdinary;
                if (Dist(At(q1), pr) >= t_.CornerSegment && Dist(pr, At(q2)) >= t_.CornerSegment &&
                    IsCornerAt(r))
                    pr.L = kCorner;
                continue;
            }
            double x = 0, y = 0;
            if (!CrossLines(At(q1), At(f), At(g), At(q2), x, y) ||
                Dist(x, y, pr.x, pr.y) >= t_.MergeRadius) {
                pr.L = kOrdinary;
                continue;
            }
            const bool corner = IsCornerAt(r);
            for (int j = f;; j = next_[static_cast<size_t>(j)]) {
                P_[static_cast<size_t>(j)].L = kRemoved;
                if (j == g) break;
            }
            // r stays between Q1 and Q2, either moved to the crossing as a corner or as it was.
            next_[static_cast<size_t>(q1)] = r;
            prev_[static_cast<size_t>(r)] = q1;
            next_[static_cast<size_t>(r)] = q2;
            prev_[static_cast<size_t>(q2)] = r;
            if (corner) {
                pr = {x, y, kCorner};
                if (r == n_ - 1) P_[0] = {x, y, P_[0].L};
            } else {
                pr.L = kOrdinary;
            }
        }
        return true;
    }

    const TPt& At(int i) const { return P_[static_cast<size_t>(i)]; }
    double L(int i) const { return P_[static_cast<size_t>(i)].L; }

  private:
    // From r back or forward to the first point farther than the radius; an open path's end is
    // taken whatever its distance; r itself when the walk comes round (or cannot leave r).
    int Walk(int r, double radius, bool forward) const {
        int j = r;
        for (;;) {
            const int k = forward ? next_[static_cast<size_t>(j)] : prev_[static_cast<size_t>(j)];
            if (k < 0) return j;
            j = k;
            if (j == r || Dist(At(j), At(r)) > radius) return j;
        }
    }

    bool IsCornerAt(int r) const {
        const int r1 = Walk(r, t_.CornerRadius, false), r2 = Walk(r, t_.CornerRadius, true);
        if (r1 == r || r2 == r) return false;
        const TPt &a = At(r1), &m = At(r), &b = At(r2);
        return TurnsSharply(a.x, a.y, m.x, m.y, b.x, b.y, limit_);
    }

    std::vector<TPt>& P_;
    int n_;
    TSmoothThresholds t_;
    double p_, limit_;
    bool closed_ = false;
    std::vector<int> prev_, next_;
};

// Writes the points of smoothed paths: curves between corners through the window accumulator.
class TPathWriter {
  public:
    TPathWriter(std::vector<TVectorRecord>& out, TSmoothPreview* preview, double p)
        : out_(out), preview_(preview), p_(p), acc_(std::make_unique<TCurveAccumulator>()) {}

    // False when a value did not fit a record.
    bool Write(TPathSmoother& s, const std::vector<TPt>& P, const TSmoothThresholds& t,
               double limit) {
        const int n = static_cast<int>(P.size());
        first_ = true;
        failed_ = false;
        hasPrev_ = false;
        pushed_ = 0;
        Restart();
        // The next point that is kept, for each point (wrapping round a closed path past point 0,
        // which stands for its last point).
        std::vector<int> after(static_cast<size_t>(n), -1);
        int nextKept = -1;
        for (int pass = 0; pass < (s.Closed() ? 2 : 1); ++pass) {
            for (int i = n - 1; i >= 0; --i) {
                if (pass == 0)
                    after[static_cast<size_t>(i)] = nextKept;
                else if (after[static_cast<size_t>(i)] < 0)
                    after[static_cast<size_t>(i)] = nextKept;
                if (P[static_cast<size_t>(i)].L <= kCorner && !(s.Closed() && i == 0)) nextKept = i;
            }
        }
        if (s.Closed()) {
            for (int i = n - 2; i >= 0; --i)
                if (P[static_cast<size_t>(i)].L <= kCorner) {
                    prevX_ = P[static_cast<size_t>(i)].x, prevY_ = P[static_cast<size_t>(i)].y;
                    hasPrev_ = true;
                    break;
                }
        }
        std::vector<TPt> work = P;
        for (int i = 0; i < n; ++i) {
            TPt& pt = work[static_cast<size_t>(i)];
            if (pt.L == kRemoved) continue;
            if (pt.L <= kOrdinary) {
                const int nx = after[static_cast<size_t>(i)];
                if (hasPrev_ && nx >= 0 && nx != i) {
                    const TPt& q = work[static_cast<size_t>(nx)];
                    const double a = Dist(pt.x, pt.y, prevX_, prevY_), b = Dist(q, pt);
                    if (a > t.CornerSegment && b > t.CornerSegment) {
                        double ratio = a / b;
                        if (ratio > 0.0001 && ratio < 1) ratio = 1 / ratio;
                        if (ratio > 10 || TurnsSharply(prevX_, prevY_, pt.x, pt.y, q.x, q.y, limit))
                            pt.L = kCorner;
                    }
                }
            }
            if (pt.L == kCorner) {
                Finish(&pt);
                Put(pt.x, pt.y);
                Restart();
                Push(pt);
            } else {
                if (i == 0) Put(pt.x, pt.y);
                Push(pt);
            }
        }
        Finish(nullptr);
        if (s.Closed() && !first_ && Dist(firstX_, firstY_, lastX_, lastY_) > kClosedGap)
            Put(firstX_, firstY_);
        return !failed_;
    }

  private:
    void Restart() {
        InitCurveEvaluation(*acc_, 3, 5);
        acc_->Kind = 5; // the middle span of the window: each push continues where the last ended
        pushed_ = 0;
    }
    void Push(const TPt& pt) {
        if (pushed_ < 3) held_[pushed_] = pt;
        ++pushed_;
        AddBSplinePoint(
            TVectorRecord{OpLine, static_cast<float>(pt.x), static_cast<float>(pt.y), 0}, *acc_);
        // The pieces of this accumulator leave out their start point, so each is written whole.
        if (acc_->WindowCount == 255) PutEvaluated();
    }
    void PutEvaluated() {
        for (int i = 0; i < acc_->Evaluated; ++i) Put(acc_->Eval[i].X, acc_->Eval[i].Y);
    }
    // Ends the pending curve, before the corner c or at the end of the path.
    void Finish(const TPt* c) {
        if (acc_->WindowCount == 255) {
            acc_->Kind = 3; // the last span, ending at the last point pushed
            EvaluateBSpline(*acc_);
            PutEvaluated();
        } else if (pushed_ == 3) {
            CutCorner(held_[0], held_[1], held_[2]);
            if (c)
                CutCorner(held_[1], held_[2], *c);
            else
                Put(held_[2].x, held_[2].y);
        } else if (pushed_ == 2) {
            Put(held_[1].x, held_[1].y);
        }
    }
    // The corner at m between a and b cut by the midpoints of its sides, kept within p of m.
    void CutCorner(const TPt& a, const TPt& m, const TPt& b) {
        for (const TPt* o : {&a, &b}) {
            double x = (o->x + m.x) / 2, y = (o->y + m.y) / 2;
            const double d = Dist(x, y, m.x, m.y);
            if (d > p_) x = m.x + (x - m.x) * p_ / d, y = m.y + (y - m.y) * p_ / d;
            Put(x, y);
        }
    }
    static bool FitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }
    void Put(double x, double y) {
        if (!FitsFloat(x) || !FitsFloat(y)) {
            failed_ = true;
            return;
        }
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        out_.push_back(TVectorRecord{first_ ? uint8_t(OpMove) : uint8_t(OpLine), fx, fy, 0.0f});
        if (preview_) {
            if (first_)
                preview_->MoveTo(fx, fy);
            else
                preview_->LineTo(fx, fy);
        }
        if (first_) firstX_ = fx, firstY_ = fy;
        first_ = false;
        lastX_ = prevX_ = fx, lastY_ = prevY_ = fy;
        hasPrev_ = true;
    }

    std::vector<TVectorRecord>& out_;
    TSmoothPreview* preview_;
    double p_;
    std::unique_ptr<TCurveAccumulator> acc_;
    TPt held_[3] = {};
    int pushed_ = 0;
    bool first_ = true, failed_ = false, hasPrev_ = false;
    double prevX_ = 0, prevY_ = 0, firstX_ = 0, firstY_ = 0, lastX_ = 0, lastY_ = 0;
};

} // namespace

TSmoothError SmoothPathRecords(const std::vector<TVectorRecord>& in,
                               std::vector<TVectorRecord>& out, uint8_t mode, uint8_t minimumPoints,
                               float pixelSize, TProgress& progress, TSmoothPreview* preview) {
    const double p = pixelSize;
    if (!(p > 0) || !std::isfinite(p)) return TSmoothError::FloatFailure;
    const TSmoothThresholds t = SmoothThresholdsFor(mode, p);
    const double limit = CornerLimitFromAngle(kCornerAngle);
    TPathReader reader(in);
    TPathWriter writer(out, preview, p);
    std::vector<TPt> pts;
    const auto steps = static_cast<int32_t>(std::min<size_t>(in.size(), INT32_MAX));
    progress.Begin(steps);
    for (;;) {
        const TSmoothError e = reader.Next(pts);
        if (e != TSmoothError::None) return e;
        if (pts.empty()) return TSmoothError::None;
        if (static_cast<int32_t>(pts.size()) >= minimumPoints) {
            TPathSmoother smoother(pts, t, p, limit);
            if (smoother.ReduceShortSegments()) {
                const size_t before = out.size();
                if (!writer.Write(smoother, pts, t, limit)) {
                    out.resize(before);
                    return TSmoothError::FloatFailure;
                }
            }
        }
        progress.Step(static_cast<int32_t>(std::min<size_t>(reader.Position(), INT32_MAX)));
        if (progress.Cancelled()) return TSmoothError::Cancelled;
    }
}

TSmoothError SmoothTracedPaths(std::string_view source, std::string_view target, uint8_t mode,
                               uint8_t minimumPoints, float pixelSize, TProgress& progress,
                               TSmoothPreview* preview) {
    std::vector<TVectorRecord> in;
    if (!LoadWholeFile<QuietIo>(source, in)) return TSmoothError::FileFailure;
    std::vector<TVectorRecord> out;
    const TSmoothError e =
        SmoothPathRecords(in, out, mode, minimumPoints, pixelSize, progress, preview);
    TQuietFile<TVectorRecord> f(1000);
    if (!f.Create(target)) return TSmoothError::FileFailure;
    f.Write(out.data(), static_cast<int32_t>(out.size()));
    if (!f.Close()) return TSmoothError::FileFailure;
    return e;
}

} // namespace vumo
