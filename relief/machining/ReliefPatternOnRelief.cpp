#include "relief/machining/ReliefPatternOnRelief.h"

#include "kernel/EngineFiles.h"
#include "relief/core/ReliefPathSampling.h"
#include "relief/machining/ToolOffset.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vumo {

namespace {

constexpr size_t kOutputBlock = 200000;
constexpr int32_t kInt16InputBlock = 5000;
constexpr int32_t kFloatInputBlock = 2000;
// Longer stretches than this many samples are not checked: they come only from broken patterns.
constexpr double kMostSamples = 1e8;
// A link may lie this far below the surface's grid points before it is made to follow them.
constexpr float kLinkSlack = 1e-4f;

struct TPoint {
    float X = 0, Y = 0, Z = 0;
    bool operator==(const TPoint&) const = default;
};

// Writes records through the output buffer, dropping one that repeats the last.
class TPathWriter {
  public:
    explicit TPathWriter(TQuietFile<TVectorRecord>& file) : file_(file) {}
    void Put(uint8_t op, float x, float y, float z) {
        if (any_ && op == last_.Op && x == last_.X && y == last_.Y && z == last_.Z) return;
        last_ = {op, x, y, z};
        any_ = true;
        file_.Put(last_);
    }

  private:
    TQuietFile<TVectorRecord>& file_;
    TVectorRecord last_{};
    bool any_ = false;
};

// Thins the samples of one pattern segment: a sample is held back while the samples since the
// last written one stay within the tolerance of a straight line; once one leaves it, the sample
// before is released to be written and starts the next run.
class TPointReduction {
  public:
    void Restart(const TPoint& p) {
        buf_[0] = p;
        n_ = 1;
    }
    // True when a point is released.
    bool Add(const TPoint& p, float tolerance, TPoint& released) {
        if (n_ < 2) {
            buf_[n_++] = p;
            return false;
        }
        if (Releases(p, tolerance, released)) {
            buf_[0] = released;
            buf_[1] = p;
            n_ = 2;
            return true;
        }
        if (n_ <= 10) {
            buf_[n_++] = p;
            if (n_ == kSize) accepted_ = p;
        } else {
            accepted_ = p;
        }
        return false;
    }
    // Whether adding p would release a point, and which (the run then starts there): nothing
    // changes.
    bool Releases(const TPoint& p, float tolerance, TPoint& released) const {
        const int n = n_;
        float t = tolerance;
        if (n > 5) t = n <= 9 ? tolerance * 0.5f : tolerance * 0.2f;
        if (n < 2) return false;
        if (n <= 10) {
            const TPoint& b0 = buf_[0];
            const TPoint& bn = p;
            for (int g = 1; g < n; ++g) {
                const float f = float(g) / float(n);
                const float dx = buf_[g].X - (b0.X + (bn.X - b0.X) * f);
                const float dy = buf_[g].Y - (b0.Y + (bn.Y - b0.Y) * f);
                const float dz = buf_[g].Z - (b0.Z + (bn.Z - b0.Z) * f);
                if (std::sqrt(dx * dx + dy * dy + dz * dz) > t) {
                    released = buf_[n - 1];
                    return true;
                }
            }
            return false;
        }
        // Full: the depth is checked against the line through the first and the tenth point.
        const TPoint& b0 = buf_[0];
        const TPoint& b9 = buf_[9];
        const float d1 = std::hypot(p.X - b0.X, p.Y - b0.Y);
        const float d2 = std::hypot(b9.X - b0.X, b9.Y - b0.Y);
        const float expected = d2 > 0 ? b0.Z + d1 / d2 * (b9.Z - b0.Z) : b0.Z;
        if (std::fabs(p.Z - expected) <= t) return false;
        released = accepted_;
        return true;
    }

    // The point the run being thinned starts at: the last one written.
    const TPoint& First() const { return buf_[0]; }

  private:
    static constexpr int kSize = 11;
    TPoint buf_[kSize];
    TPoint accepted_;
    int n_ = 0;
};

// The relief of a run, loaded whole; geometry and depth reference from the caller's header.
bool LoadSurface(std::string_view reliefFile, const TReliefHeader& header, TReliefGrid& grid) {
    if (reliefFile.empty()) return false;
    if (LoadAnyReliefGrid(reliefFile, grid) != TReliefLoadError::None) return false;
    if (IsFloatGrid(grid.Header) != IsFloatGrid(header) || grid.Header.Rows != header.Rows ||
        grid.Header.Columns != header.Columns)
        return false;
    grid.Header = header;
    return true;
}

// The depth of the surface the tip follows: the bilinear depth of the offset grid, and with the
// exact offset the shallower of that and the exact one. Between the grid points the line between
// them runs below the true surface where the grid bends upwards (a wall's edge, a ridge, a dome),
// and the grid's heights are rounded to its steps, which may put them below the true surface by
// half a step.
class TSurfaceDepth {
  public:
    TSurfaceDepth(const TReliefGrid& relief, bool depthFromZero, const TToolOffsetSurface* exact)
        : relief_(relief), fromZero_(depthFromZero), exact_(exact) {
        const TReliefHeader& h = relief.Header;
        if (h.Columns < 1 || h.Rows < 1) exact_ = nullptr;
    }

    float At(float x, float y) const {
        return Refined(x, y, SampleReliefDepth(relief_, fromZero_, x, y));
    }
    // The bilinear depth d at (x, y) made the depth the tip follows.
    float Refined(float x, float y, float d) const {
        if (exact_ == nullptr) return d;
        // Only grid points that lift the tip above the grid's own surface here matter.
        float height = 0;
        if (!exact_->HeightAbove(x, y, ReliefDepthHeight(relief_.Header, fromZero_, d), height))
            return d;
        return std::min(d, ReliefHeightDepth(relief_.Header, fromZero_, height));
    }
    // The depth of a grid point (column, row from the bottom).
    float Point(int32_t c, int32_t b) const {
        return ReliefPointDepth(relief_, fromZero_, c, relief_.Header.Rows - 1 - b);
    }
    bool Exact() const { return exact_ != nullptr; }
    // The shallowest depth the tip must keep along the whole stretch (from the exact offset,
    // and no deeper than the surface at its ends); false without an exact offset.
    bool ShallowestOver(float x0, float y0, float x1, float y1, float& depth) const {
        if (exact_ == nullptr) return false;
        depth = std::min(At(x0, y0), At(x1, y1));
        float height = 0;
        if (exact_->HighestAlong(x0, y0, x1, y1, height))
            depth = std::min(depth, ReliefHeightDepth(relief_.Header, fromZero_, height));
        return true;
    }
    // How far the straight line from a to b (depths) lies below the exact offset at most, over
    // its whole length; negative without an exact offset. A dip within `allowed` is only told to
    // be within it, one past it only to pass it.
    float ExactDip(float ax, float ay, float az, float bx, float by, float bz,
                   float allowed) const {
        if (exact_ == nullptr) return -1;
        // A stretch found to dip is followed at once, and its first question is the same.
        const TDipQuestion question{ax, ay, az, bx, by, bz, allowed};
        if (lastDip_.has_value() && lastDip_->first == question) return lastDip_->second;
        const TReliefHeader& h = relief_.Header;
        const float ha = ReliefDepthHeight(h, fromZero_, az);
        const float hb = ReliefDepthHeight(h, fromZero_, bz);
        // Depths fall as heights rise, by the same amount for every unit.
        const double perUnit = std::fabs(double(ReliefHeightDepth(h, fromZero_, 0)) -
                                         ReliefHeightDepth(h, fromZero_, 1));
        // A little less than allowed, so that what is passed over stays within it after rounding.
        const double care = perUnit > 0 ? double(allowed) / perUnit * (1 - 1e-6) : 0;
        // A little more than allowed, so that a dip past it is still past it after rounding: the
        // search may stop there.
        const double enough = perUnit > 0 && allowed >= 0 ? double(allowed) / perUnit * (1 + 1e-6)
                                                          : std::numeric_limits<double>::infinity();
        // Both ends are points of this surface (every depth the sampler and At give is refined
        // by the exact offset), no lower than it there but for the rounding of their depths.
        const double endsBelow = 1e-5 * (std::fabs(double(ha)) + std::fabs(double(hb))) + 1e-6;
        const double units =
            exact_->DeepestBelow(ax, ay, ha, bx, by, hb, std::max(care, 0.0), enough, endsBelow);
        lastDip_.emplace(question, float(units * perUnit));
        return lastDip_->second;
    }
    const TReliefGrid& Relief() const { return relief_; }
    bool FromZero() const { return fromZero_; }

  private:
    struct TDipQuestion {
        float AX, AY, AZ, BX, BY, BZ, Allowed;
        bool operator==(const TDipQuestion&) const = default;
    };
    const TReliefGrid& relief_;
    bool fromZero_;
    const TToolOffsetSurface* exact_;
    mutable std::optional<std::pair<TDipQuestion, float>> lastDip_;
};

// The shallowest depth of the grid points around the cells a stretch crosses: the bilinear
// surface never rises above its grid points, so a line kept at or above this never cuts in,
// however the surface runs between them. Off the relief it is depth 0.
float ShallowestAlong(const TSurfaceDepth& surface, float x0, float y0, float x1, float y1) {
    const TReliefGrid& relief = surface.Relief();
    const TReliefHeader& h = relief.Header;
    const double u0 = (double(std::min(x0, x1)) - h.OriginX) / h.PitchX;
    const double u1 = (double(std::max(x0, x1)) - h.OriginX) / h.PitchX;
    const double v0 = (double(std::min(y0, y1)) - h.OriginY) / h.PitchY;
    const double v1 = (double(std::max(y0, y1)) - h.OriginY) / h.PitchY;
    if (!(std::isfinite(u0) && std::isfinite(u1) && std::isfinite(v0) && std::isfinite(v1)))
        return 0;
    const double lastColumn = h.Columns - 1, lastRow = h.Rows - 1;
    float z = std::numeric_limits<float>::max();
    if (u0 < 0 || v0 < 0 || u1 > lastColumn || v1 > lastRow) z = 0;
    const int32_t c0 = int32_t(std::clamp(std::floor(u0), 0.0, lastColumn));
    const int32_t c1 = int32_t(std::clamp(std::ceil(u1), 0.0, lastColumn));
    const int32_t b0 = int32_t(std::clamp(std::floor(v0), 0.0, lastRow));
    const int32_t b1 = int32_t(std::clamp(std::ceil(v1), 0.0, lastRow));
    for (int32_t b = b0; b <= b1; ++b)
        for (int32_t c = c0; c <= c1; ++c) z = std::min(z, surface.Point(c, b));
    if (!surface.Exact()) return z;
    // Between the grid points the exact surface may stand higher still.
    const float fine = std::min(+h.PitchX, +h.PitchY) / 4;
    const double q = fine > 0 ? double(std::hypot(x1 - x0, y1 - y0)) / double(fine) : 1;
    const int32_t n = q < kMostSamples ? int32_t(q) + 1 : 1;
    for (int32_t j = 0; j <= n; ++j) {
        const float f = float(j) / float(n);
        z = std::min(z, surface.At(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f));
    }
    return z;
}

// How far the straight line a-b lies below the surface at most, walked a quarter of the finer
// pitch at a time (never more finely than the segment cap allows).
float DeepestDip(const TSurfaceDepth& surface, const TPoint& a, const TPoint& b) {
    const TReliefHeader& h = surface.Relief().Header;
    const float fine = std::min(+h.PitchX, +h.PitchY) / 4;
    const float length = std::hypot(b.X - a.X, b.Y - a.Y);
    const double q = fine > 0 ? double(length) / double(fine) : 1;
    const int32_t n = q < kMostSamples ? int32_t(q) + 1 : 1;
    float dip = 0;
    for (int32_t j = 1; j < n; ++j) {
        const float f = float(j) / float(n);
        const float z = a.Z + (b.Z - a.Z) * f;
        const float at = surface.At(a.X + (b.X - a.X) * f, a.Y + (b.Y - a.Y) * f);
        dip = std::max(dip, z - at);
    }
    return dip;
}

// Writes the samples of the pattern's passes as the surface path: each segment's end, and the
// interior samples the point reduction releases.
class TSurfacePathSink final : public TPathSampleSink {
  public:
    TSurfacePathSink(TQuietFile<TVectorRecord>& out, const TSurfaceDepth& surface, float offset,
                     float tolerance, float dipAllowed, TPatternPen* pen)
        : write_(out), surface_(surface), s_(offset), tolerance_(tolerance),
          dipAllowed_(dipAllowed), pen_(pen) {}

    void PathStart(float x, float y, float depth) override {
        write_.Put(OpMove, x, y, 0);
        prev_ = {x, y, depth};
        reduction_.Restart(prev_);
        write_.Put(OpLine3D, x, y, depth - s_);
        if (pen_) pen_->MoveTo(x, y);
    }
    void Sample(const TSegmentSample& q) override {
        const TPoint p{q.X, q.Y, q.Depth};
        if (StepAcross(p)) {
            // Ends a run: the path went round the wall to p.
        } else if (q.N >= 2) {
            TPoint released;
            // A sample is left out only while the line past it stays on the surface: where the
            // line from the last point written to p would cut in, the sample before p is written.
            // Where the reduction writes that sample anyway (and starts the run there), the line
            // is not asked about.
            const TPoint& first = reduction_.First();
            const bool restarts = reduction_.Releases(p, tolerance_, released) && released == prev_;
            if (!restarts && surface_.ExactDip(first.X, first.Y, first.Z, p.X, p.Y, p.Z,
                                               dipAllowed_) > dipAllowed_) {
                write_.Put(OpLine3D, prev_.X, prev_.Y, prev_.Z - s_);
                reduction_.Restart(prev_);
            }
            // The segment end is always written; it is weighed like the samples before it, so
            // that none left out strays from the path by more than the tolerance.
            if (reduction_.Add(p, tolerance_, released))
                write_.Put(OpLine3D, released.X, released.Y, released.Z - s_);
        }
        if (q.K == q.N) {
            write_.Put(OpLine3D, p.X, p.Y, p.Z - s_);
            reduction_.Restart(p);
        }
        prev_ = p;
    }
    void SegmentDone(float x, float y) override {
        if (pen_) pen_->LineTo(x, y);
    }

  private:
    // Where the surface falls or rises between two samples more steeply than a straight line
    // may follow (a wall), that line would cut into the wall's edge: the path keeps the shallower
    // depth of the cells crossed until over the deeper sample, climbing or dropping straight
    // there. True when p was reached that way; p then starts the next run.
    bool StepAcross(const TPoint& p) {
        if (surface_.Exact()) {
            if (surface_.ExactDip(prev_.X, prev_.Y, prev_.Z, p.X, p.Y, p.Z, dipAllowed_) <=
                dipAllowed_)
                return false;
            write_.Put(OpLine3D, prev_.X, prev_.Y, prev_.Z - s_);
            FollowExactly(prev_, p, 0);
            reduction_.Restart(p);
            return true;
        }
        if (DeepestDip(surface_, prev_, p) <= dipAllowed_) return false;
        const float over = ShallowestAlong(surface_, prev_.X, prev_.Y, p.X, p.Y);
        write_.Put(OpLine3D, prev_.X, prev_.Y, prev_.Z - s_);
        write_.Put(OpLine3D, prev_.X, prev_.Y, std::min(prev_.Z, over) - s_);
        write_.Put(OpLine3D, p.X, p.Y, std::min(p.Z, over) - s_);
        write_.Put(OpLine3D, p.X, p.Y, p.Z - s_);
        reduction_.Restart(p);
        return true;
    }

    // The stretch from a (written) to b, halved where the line would cut into the exact offset,
    // each new point on the surface; a part too short to halve further (a wall of the offset
    // within it) is crossed at the highest the tip must keep over it, climbing or dropping
    // straight at its ends.
    void FollowExactly(const TPoint& a, const TPoint& b, int level) {
        const TReliefHeader& h = surface_.Relief().Header;
        const float shortest = std::min(+h.PitchX, +h.PitchY) / 64;
        const float length = std::hypot(b.X - a.X, b.Y - a.Y);
        if (surface_.ExactDip(a.X, a.Y, a.Z, b.X, b.Y, b.Z, dipAllowed_) <= dipAllowed_) {
            write_.Put(OpLine3D, b.X, b.Y, b.Z - s_);
            return;
        }
        if (length <= shortest || level >= 16) {
            float over = std::min(a.Z, b.Z);
            surface_.ShallowestOver(a.X, a.Y, b.X, b.Y, over);
            write_.Put(OpLine3D, a.X, a.Y, std::min(a.Z, over) - s_);
            write_.Put(OpLine3D, b.X, b.Y, std::min(b.Z, over) - s_);
            write_.Put(OpLine3D, b.X, b.Y, b.Z - s_);
            return;
        }
        TPoint m{(a.X + b.X) / 2, (a.Y + b.Y) / 2, 0};
        m.Z = surface_.At(m.X, m.Y);
        FollowExactly(a, m, level + 1);
        FollowExactly(m, b, level + 1);
    }

    TPathWriter write_;
    const TSurfaceDepth& surface_;
    float s_, tolerance_, dipAllowed_;
    TPatternPen* pen_;
    TPointReduction reduction_;
    TPoint prev_;
};

} // namespace

TReliefPathError PutPatternOnRelief(std::string_view patternFile, std::string_view pathFile,
                                    std::string_view reliefFile, const TReliefHeader& reliefHeader,
                                    float zOffset, float toolStep, float& largestDepth,
                                    float tolerance, bool depthFromZero, TProgress& progress,
                                    TPatternPen* pen, const TToolOffsetSurface* exact) {
    largestDepth = 0;
    TQuietFile<TVectorRecord> out(kOutputBlock);
    if (!out.Create(pathFile)) return TReliefPathError::CannotWrite;
    TReliefGrid relief;
    if (!LoadSurface(reliefFile, reliefHeader, relief)) {
        out.Close();
        return TReliefPathError::NoRelief;
    }
    const bool isFloat = IsFloatGrid(reliefHeader);
    TQuietFile<TVectorRecord> in;
    if (!in.Open(patternFile, 0)) {
        out.Close();
        return TReliefPathError::Missing;
    }
    if (!(zOffset >= 0)) pen = nullptr;
    const int32_t block = isFloat ? kFloatInputBlock : kInt16InputBlock;
    const float dipAllowed = std::max(tolerance, kLinkSlack);
    const TSurfaceDepth surface(relief, depthFromZero, exact);
    TReliefDepthSampler sampler(
        relief, depthFromZero ? TDepthReference::Zero : TDepthReference::Top,
        [&surface](float x, float y, float d) { return surface.Refined(x, y, d); });
    TSurfacePathSink sink(out, surface, std::max(zOffset, 0.0f), tolerance, dipAllowed, pen);
    TPathSampleWalk walk(sampler, LongerSideSteps(reliefHeader, toolStep), sink,
                         isFloat ? -10.0f : -10000.0f);
    const int32_t total = in.Size();
    progress.Begin((total + block - 1) / block);
    std::vector<TVectorRecord> records(size_t(block), TVectorRecord{});
    bool cancelled = false;
    int32_t blocks = 0;
    for (;;) {
        const int32_t got = in.Read(records.data(), block);
        walk.Feed(std::span<const TVectorRecord>(records.data(), size_t(std::max(got, 0))));
        progress.Step(++blocks);
        if (progress.Cancelled()) {
            cancelled = true;
            break;
        }
        if (got < block) break;
    }
    const float largest = sampler.Largest();
    in.Close();
    largestDepth = largest;
    if (!out.Close()) return TReliefPathError::CannotWrite;
    return cancelled ? TReliefPathError::Cancelled : TReliefPathError::None;
}

TReliefPathError JoinPassesZigzag(std::string_view pathFile, std::string_view reliefFile,
                                  const TReliefHeader& reliefHeader, float zOffset, float toolStep,
                                  bool depthFromZero, TProgress& progress,
                                  const TToolOffsetSurface* exact) {
    if (!FileExistsQ(pathFile)) return TReliefPathError::Missing;
    TReliefGrid relief;
    const bool haveSurface = LoadSurface(reliefFile, reliefHeader, relief);
    const TSurfaceDepth surface(relief, depthFromZero, haveSurface ? exact : nullptr);
    const std::string backup(BackupFileNameQ(pathFile).view());
    if (!fileio::ReplaceByRenameT<QuietIo>(pathFile, backup)) return TReliefPathError::CannotWrite;
    TQuietFile<TVectorRecord> in;
    if (!in.Open(backup, 0)) return TReliefPathError::Missing;
    TQuietFile<TVectorRecord> out(kOutputBlock);
    if (!out.Create(pathFile)) {
        in.Close();
        fileio::ReplaceByRenameT<QuietIo>(backup, pathFile);
        return TReliefPathError::CannotWrite;
    }
    const float s = std::max(zOffset, 0.0f);
    const TSegmentSteps steps = LongerSideSteps(reliefHeader, toolStep);

    std::vector<TVectorRecord> pass;
    int64_t passes = 0;
    bool haveEnd = false; // a pass has been written: the tool stands at its last point
    TVectorRecord end{};
    auto put = [&](const TVectorRecord& r) {
        out.Put(r);
        end = r;
        haveEnd = true;
    };
    auto shallowest = [&](float x0, float y0, float x1, float y1) {
        return ShallowestAlong(surface, x0, y0, x1, y1) - s;
    };
    // The tool goes from the end of the last pass to p at depth. Where the straight line could
    // dip below the surface, it rises over the end, follows the surface and comes down over p;
    // without a surface to judge by it is lifted.
    auto link = [&](const TVectorRecord& p) {
        if (!haveEnd) return;
        if (!haveSurface) {
            out.Put(TVectorRecord{OpMove, p.X, p.Y, 0});
            return;
        }
        const float dx = p.X - end.X, dy = p.Y - end.Y;
        const int32_t m = int32_t(SegmentParts(steps, end.X, end.Y, p.X, p.Y));
        std::vector<TPoint> at(static_cast<size_t>(m) + 1);
        for (int32_t k = 0; k <= m; ++k) {
            const float f = float(k) / float(m);
            at[size_t(k)] = {end.X + dx * f, end.Y + dy * f, end.Z + (p.Z - end.Z) * f};
        }
        at[size_t(m)] = {p.X, p.Y, p.Z};
        std::vector<float> limit(static_cast<size_t>(m));
        bool dips = false;
        for (size_t k = 0; k < size_t(m); ++k) {
            limit[k] = shallowest(at[k].X, at[k].Y, at[k + 1].X, at[k + 1].Y);
            if (std::max(at[k].Z, at[k + 1].Z) > limit[k] + kLinkSlack) dips = true;
        }
        if (!dips) return;
        out.Put(TVectorRecord{OpLine3D, end.X, end.Y, std::min(+end.Z, limit[0])});
        for (size_t k = 1; k < size_t(m); ++k)
            out.Put(TVectorRecord{OpLine3D, at[k].X, at[k].Y,
                                  std::min({at[k].Z, limit[k - 1], limit[k]})});
        out.Put(TVectorRecord{OpLine3D, p.X, p.Y, std::min(+p.Z, limit[size_t(m) - 1])});
    };
    auto finish = [&] {
        if (pass.empty()) return;
        ++passes;
        if (passes == 1) {
            for (const TVectorRecord& r : pass) put(r);
        } else if (passes % 2 == 0) {
            if (pass.size() == 1) {
                link(pass[0]);
                put(TVectorRecord{OpLine3D, pass[0].X, pass[0].Y, pass[0].Z});
            } else {
                link(pass.back());
                for (size_t i = pass.size() - 1; i >= 1; --i) put(pass[i]);
            }
        } else if (pass.size() > 1) {
            link(pass[1]);
            for (size_t i = 1; i < pass.size(); ++i) put(pass[i]);
        }
        pass.clear();
    };

    const int32_t total = in.Size();
    progress.Begin((total + int32_t(kOutputBlock) - 1) / int32_t(kOutputBlock));
    std::vector<TVectorRecord> records(kOutputBlock);
    int32_t blocks = 0;
    for (;;) {
        const int32_t got = in.Read(records.data(), int32_t(kOutputBlock));
        for (int32_t i = 0; i < got; ++i) {
            const TVectorRecord& r = records[size_t(i)];
            if (r.Op == OpMove) {
                finish();
                pass.push_back(r);
            } else if (r.Op == OpLine || r.Op == OpLine3D) {
                pass.push_back(r);
            } else if (r.Op == OpToolEnd) {
                finish();
                out.Put(r);
            } else {
                out.Put(r);
            }
        }
        progress.Step(++blocks);
        if (got < int32_t(kOutputBlock)) break;
    }
    finish();
    in.Close();
    if (!out.Close()) {
        // The joined path is incomplete: the path as it was comes back.
        fileio::ReplaceByRenameT<QuietIo>(backup, pathFile);
        return TReliefPathError::CannotWrite;
    }
    DeleteFileIfExistsQ(backup);
    return TReliefPathError::None;
}

} // namespace vumo
