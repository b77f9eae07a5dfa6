// Point reduction: the points of every path thinned by an area test against a moving anchor and
// a distance test against a running direction, at a scale that fits the drawing's size; paths too
// long for memory are thinned through the work file "VekAR2.TMP".
#include "kernel/paths/PathChain.h"

#include "kernel/EngineFiles.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vumo {

namespace {

// Tolerance raises of one path at most; each at least doubles the tolerance, so far fewer are
// ever needed before a path collapses to its corners.
constexpr int kMaxToleranceRaises = 64;

struct TRPoint {
    double x, y; // scaled
    float z;
};

double TwiceArea(const TRPoint& l, const TRPoint& p, const TRPoint& q) {
    return std::fabs((l.x - p.x) * (l.y - q.y) - (l.x - q.x) * (l.y - p.y));
}

// The first pass over a path: a point is kept when the triangle it makes with the anchor and the
// next point is larger than t; in a long run the middle point is tried as well. With a bound
// most above 0 a point is also kept when the line from the anchor to the next point would leave
// one of the points dropped since the anchor (this one included) farther than most: a small
// triangle on a long chord still holds a deep sag, and on a convex outline that sag lies in the
// part. Get(k) gives point k of the n + 1 points; keep receives the kept points in order.
template <class Get, class Keep>
void FirstPass(int64_t n, double t, double most, Get get, Keep keep) {
    // Runs of dropped points longer than this end with a kept point, so that the bound costs a
    // limited look back.
    constexpr int64_t kLongestRun = 256;
    int64_t anchor = 0;
    TRPoint l = get(0);
    keep(l);
    const auto leaves = [&](int64_t last, const TRPoint& next) {
        if (!(most > 0)) return false;
        if (last - anchor > kLongestRun) return true;
        const double dx = next.x - l.x, dy = next.y - l.y, len = std::hypot(dx, dy);
        for (int64_t j = anchor + 1; j <= last; ++j) {
            const TRPoint q = get(j);
            const double d = len > 0 ? std::fabs((q.x - l.x) * dy - (q.y - l.y) * dx) / len
                                     : std::hypot(q.x - l.x, q.y - l.y);
            if (d > most) return true;
        }
        return false;
    };
    for (int64_t f = 1; f <= n - 1; ++f) {
        const TRPoint pf = get(f), next = get(f + 1);
        if (TwiceArea(l, pf, next) > t || leaves(f, next)) {
            keep(pf);
            anchor = f, l = pf;
        } else if (f - anchor - 1 > 2) {
            const int64_t m = f - (f - anchor) / 2;
            const TRPoint pm = get(m);
            if (TwiceArea(l, pm, next) > t) {
                keep(pm);
                anchor = m, l = pm;
            }
        }
    }
    if (n >= 1) keep(get(n));
}

// The second pass: a line from the anchor towards the segment's first point; the point before
// the first point that leaves it by more than t is kept and starts the next line. The last point
// is never kept here.
class TSecondPass {
  public:
    TSecondPass(double t, double eps) : t_(t), eps_(eps) {}
    // False once more than limit points were kept.
    bool Add(const TRPoint& r, size_t limit) {
        ++seen_;
        if (seen_ == 1) {
            anchor_ = r;
            out.push_back(r);
            return true;
        }
        if (seen_ == 2) {
            segStart_ = prev_ = r;
            return true;
        }
        if (std::fabs(r.x - segStart_.x) > eps_ || std::fabs(r.y - segStart_.y) > eps_) {
            const double dx = segStart_.x - anchor_.x, dy = segStart_.y - anchor_.y;
            if (dx == 0 && dy == 0) {
                segStart_ = r; // no direction yet: the next distinct point gives it
            } else {
                const double d = std::fabs(dx) > std::fabs(dy)
                                     ? std::fabs(r.y - (anchor_.y + dy * (r.x - anchor_.x) / dx))
                                     : std::fabs(r.x - (anchor_.x + dx * (r.y - anchor_.y) / dy));
                if (d > t_) {
                    out.push_back(prev_);
                    if (out.size() > limit) return false;
                    anchor_ = prev_;
                    segStart_ = r;
                }
            }
        }
        prev_ = r;
        return true;
    }
    std::vector<TRPoint> out;

  private:
    double t_, eps_;
    size_t seen_ = 0;
    TRPoint anchor_{}, segStart_{}, prev_{};
};

// The closing step: every reduced path ends on its start point.
void ClosePath(std::vector<TRPoint>& out, const TRPoint& p0, const TRPoint& last, double eps) {
    if (out.size() < 2) {
        out.push_back({p0.x, p0.y, last.z});
        return;
    }
    TRPoint& l = out.back();
    if (std::fabs(l.x - p0.x) > eps || std::fabs(l.y - p0.y) > eps)
        out.push_back({p0.x, p0.y, last.z});
    else
        l.x = p0.x, l.y = p0.y;
}

// A bound on the whole reduction is shared by the two passes: the first keeps its dropped points
// within half of it; the second keeps them within its tolerance of the line it follows, and so
// within twice that of the chord it ends on, a quarter of the bound at most.
double FirstPassBound(double most) {
    return most / 2;
}
double SecondPassTolerance(double t, double most) {
    return most > 0 ? std::min(t, most / 4) : t;
}

double RaisedTolerance(double t, size_t count) {
    if (t < 0.0045) return t * 3.333;
    return count > static_cast<size_t>(kMaxReducedRecords) + 500 ? t * 2.0 : t * 1.5;
}

// The first and second pass and the closing over points held in memory (scaled), t raised
// while the result is too long.
std::vector<TRPoint> ReduceScaled(const std::vector<TRPoint>& p, double t, double eps,
                                  double most = 0) {
    std::vector<TRPoint> result;
    if (p.size() < 2) return p;
    const int64_t n = static_cast<int64_t>(p.size()) - 1;
    for (int raise = 0; raise <= kMaxToleranceRaises; ++raise) {
        TSecondPass second(SecondPassTolerance(t, most), eps);
        FirstPass(
            n, t, FirstPassBound(most), [&](int64_t k) { return p[static_cast<size_t>(k)]; },
            [&](const TRPoint& q) { second.Add(q, std::numeric_limits<size_t>::max()); });
        result = std::move(second.out);
        ClosePath(result, p[0], p.back(), eps);
        if (result.size() <= static_cast<size_t>(kMaxReducedRecords)) break;
        t = RaisedTolerance(t, result.size());
    }
    return result;
}

TVectorRecord Unscaled(const TRPoint& q, uint8_t op, double s) {
    return TVectorRecord{op, static_cast<float>(q.x * s), static_cast<float>(q.y * s), q.z};
}

// The state of one ReducePathPoints run.
struct TReduceRun {
    TQuietFile<TVectorRecord> in{1};
    TQuietFile<TVectorRecord> out{1000};
    double s = 1, t = 0.0001, eps = 0.005;
    double most = 0; // the bound of the deviation, scaled; 0 for none
    int16_t colour = 0;
    std::string_view scratch; // the first pass of a path too long for memory

    void Write(const std::vector<TRPoint>& r) {
        if (r.size() < 4) return;
        if (colour > 0) SetDrawModeColour(13, static_cast<TColourCode>(colour));
        for (size_t k = 0; k < r.size(); ++k) {
            const TVectorRecord rec = Unscaled(r[k], k == 0 ? OpMove : OpLine, s);
            out.Put(rec);
            if (colour > 0) DrawVectorRecord(rec);
        }
    }
    TRPoint Scaled(const TVectorRecord& r) const { return TRPoint{r.X / s, r.Y / s, r.Z}; }
};

// Points of a path read again from the input by their number: the start record, then the
// op-10 records from the first record after it to the last.
class TPathPoints {
  public:
    TPathPoints(TReduceRun& run, const TVectorRecord& start, int32_t first, int32_t last, bool pure)
        : run_(run), start_(run.Scaled(start)), first_(first), last_(last) {
        if (pure) return;
        // Other records inside the path: the numbers of its points are listed once.
        for (int32_t k = first; k <= last; k += kBlock) {
            const int32_t n = std::min(kBlock, last - k + 1);
            block_.resize(static_cast<size_t>(n));
            if (!run_.in.ReadAt(k, block_.data(), n)) break;
            for (int32_t r = 0; r < n; ++r)
                if (block_[static_cast<size_t>(r)].Op == OpLine) index_.push_back(k + r);
        }
        blockFirst_ = -1;
    }
    int64_t Count() const { return index_.empty() ? last_ - first_ + 1 : int64_t(index_.size()); }
    TRPoint operator()(int64_t k) {
        if (k == 0) return start_;
        const int32_t rec = index_.empty() ? first_ + static_cast<int32_t>(k) - 1
                                           : index_[static_cast<size_t>(k - 1)];
        if (blockFirst_ < 0 || rec < blockFirst_ || rec >= blockFirst_ + kBlock) {
            blockFirst_ = rec;
            block_.assign(static_cast<size_t>(kBlock), TVectorRecord{});
            run_.in.ReadAt(rec, block_.data(), std::min(kBlock, last_ - rec + 1));
        }
        return run_.Scaled(block_[static_cast<size_t>(rec - blockFirst_)]);
    }

  private:
    static constexpr int32_t kBlock = 1000;
    TReduceRun& run_;
    TRPoint start_;
    int32_t first_, last_;
    std::vector<int32_t> index_;
    std::vector<TVectorRecord> block_;
    int32_t blockFirst_ = -1;
};

// A path too long for memory: the first pass streams from the input into the scratch file, the
// second pass reads that back into memory; the tolerance grows until both fit.
void ReduceLongPath(TReduceRun& run, const TVectorRecord& start, int32_t first, int32_t last,
                    bool pure) {
    TPathPoints points(run, start, first, last, pure);
    const int64_t n = points.Count(); // points after the start
    const std::string_view scratch = run.scratch;
    double t = run.t;
    std::vector<TRPoint> kept;
    bool fits = false;
    for (int raise = 0; raise <= kMaxToleranceRaises && !fits; ++raise) {
        {
            TQuietFile<TVectorRecord> pass1(501);
            if (!pass1.Create(scratch)) return;
            FirstPass(n, t, FirstPassBound(run.most), points,
                      [&](const TRPoint& q) { pass1.Put(Unscaled(q, OpLine, run.s)); });
            pass1.Close();
        }
        TQuietFile<TVectorRecord> back(1);
        back.Open(scratch, 0);
        const int32_t count = back.Size();
        if (count <= 9999) {
            TSecondPass second(SecondPassTolerance(t, run.most), run.eps);
            std::vector<TVectorRecord> block(1000);
            fits = true;
            for (int32_t k = 0; k < count && fits;) {
                const int32_t got = back.Read(block.data(), std::min(1000, count - k));
                if (got <= 0) break;
                for (int32_t r = 0; r < got && fits; ++r)
                    fits = second.Add(run.Scaled(block[static_cast<size_t>(r)]),
                                      static_cast<size_t>(kReductionBuffer - 1));
                k += got;
            }
            kept = std::move(second.out);
        }
        back.Close();
        DeleteFileQ(scratch);
        if (!fits) t = t < 0.0045 ? t * 3.333 : t * 2.0;
    }
    if (!fits) return;
    // The kept points form the path that the reduction in memory finishes.
    const TRPoint lastPoint = points(n);
    kept.push_back(lastPoint);
    run.Write(ReduceScaled(kept, t, run.eps, run.most));
}

double ScaleOf(std::string_view input, float code, float multiplier) {
    double s = 1.0;
    const int c = static_cast<int>(code);
    if (code == static_cast<float>(c) && c >= -4 && c <= -1) {
        std::vector<TVectorRecord> all;
        LoadWholeFile<QuietIo>(input, all);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const TVectorRecord& r : all)
            if (r.Op >= OpLine && r.Op <= OpLine3D) {
                x0 = std::min<double>(x0, r.X), x1 = std::max<double>(x1, r.X);
                y0 = std::min<double>(y0, r.Y), y1 = std::max<double>(y1, r.Y);
            }
        static constexpr double kDivisors[] = {50, 100, 200, 500};
        const double size = x1 >= x0 ? std::max(x1 - x0, y1 - y0) : 0.0;
        s = size / kDivisors[-c - 1];
    }
    if (code != -5.0f && multiplier > 1.0f) s *= multiplier;
    // A drawing without extent cannot give a scale: its points are taken as they are.
    if (!(s > 0) || !std::isfinite(s)) s = 1.0;
    return s;
}

} // namespace

std::vector<TVectorRecord> ReducePathInMemory(const std::vector<TVectorRecord>& path, float t,
                                              double s) {
    if (!(s > 0)) s = 1.0;
    std::vector<TRPoint> p;
    p.reserve(path.size());
    for (const TVectorRecord& r : path) p.push_back({r.X / s, r.Y / s, r.Z});
    const std::vector<TRPoint> reduced = ReduceScaled(p, std::max(t, 0.0001f), 0.005 / s);
    std::vector<TVectorRecord> out;
    out.reserve(reduced.size());
    for (size_t k = 0; k < reduced.size(); ++k)
        out.push_back(Unscaled(reduced[k], k == 0 ? OpMove : OpLine, s));
    return out;
}

void ReducePathPoints(std::string_view input, std::string_view output, std::string_view scratch,
                      int16_t colour, float tolerance, float scaleCode, float scaleMultiplier,
                      float mostDeviation) {
    if (!FileExistsQ(input)) return;
    if (scaleCode == -6.0f) {
        CopyOrAppendFileQ(input, output, false);
        if (colour > 0) {
            std::vector<TVectorRecord> all;
            LoadWholeFile<QuietIo>(output, all);
            SetDrawModeColour(13, static_cast<TColourCode>(colour));
            for (const TVectorRecord& r : all) DrawVectorRecord(r);
        }
        return;
    }
    TReduceRun run;
    run.colour = colour;
    run.scratch = scratch;
    run.s = ScaleOf(input, scaleCode, scaleMultiplier);
    run.t = std::max(tolerance, 0.0001f);
    run.eps = 0.005 / run.s;
    run.most = mostDeviation > 0 ? mostDeviation / run.s : 0;
    if (!run.in.Open(input, 0)) return;
    if (!run.out.Create(output)) return;
    const int32_t count = run.in.Size();
    if (count <= 2) return;

    std::vector<TRPoint> path;
    path.reserve(static_cast<size_t>(kReductionBuffer));
    TVectorRecord held{};
    bool haveStart = false, inPath = false, pure = true;
    int32_t first = 0, last = 0;
    int64_t points = 0; // points of the path in progress, its start included
    auto finish = [&] {
        if (!inPath) return;
        inPath = false;
        if (points <= 2) return;
        if (points > kReductionBuffer)
            ReduceLongPath(run, held, first + 1, last, pure);
        else
            run.Write(ReduceScaled(path, run.t, run.eps, run.most));
    };
    std::vector<TVectorRecord> block(1000);
    for (int32_t base = 0; base < count;) {
        // A long path is read again by record numbers: each block is read from its own place.
        run.in.Seek(base);
        const int32_t n = run.in.Read(block.data(), std::min(1000, count - base));
        if (n <= 0) break;
        for (int32_t r = 0; r < n; ++r) {
            const TVectorRecord& rec = block[static_cast<size_t>(r)];
            const int32_t k = base + r;
            if (rec.Op == OpMove) {
                finish();
                held = rec, haveStart = true, first = k;
            } else if (rec.Op == OpLine) {
                if (!inPath) {
                    if (!haveStart) continue; // a line with no start to begin from
                    inPath = true, pure = true;
                    path.clear();
                    path.push_back(run.Scaled(held));
                    points = 1;
                    // Records between the start and its first point break the numbering.
                    if (k != first + 1) pure = false;
                }
                if (points < kReductionBuffer) path.push_back(run.Scaled(rec));
                ++points;
                last = k;
            } else if (inPath) {
                pure = false;
            }
        }
        base += n;
    }
    finish();
    run.out.Close();
    run.in.Close();
}

} // namespace vumo
