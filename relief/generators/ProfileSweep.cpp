// The profile sweep: bands along segments scanned row by row between their four edges, round caps
// scanned as discs, and the walk over the records that decides where the caps go.
#include "relief/generators/ProfileSweep.h"

#include "kernel/EngineFiles.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "platform/host/HostProcessors.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vumo {

namespace {

// Heights of 0.0005 mm or less stay unwritten where the peak was taken off; a point keeps the
// lower (MinMode, empty points taking any value) or the higher of its value and the new one.
inline void PutHeight(int16_t& cell, double h, const TSweepSettings& s, double zStep) {
    if ((s.SubtractMax || s.SkipLeast) && h <= kSweepLeastHeight) return;
    const double v = std::clamp(RoundHalfEven((h + s.Offset) / zStep), -32766.0, 32767.0);
    if (s.MinMode) {
        if (cell <= kEmptyReliefHeight || v < cell) cell = int16_t(v);
    } else if (v > cell) {
        cell = int16_t(v);
    }
}

// The profile at distance d (below its length), interpolated between the samples around it.
inline double InterpolatedSample(const TProfileCurve& c, double d) {
    const int32_t k = std::min(int32_t(d / c.Step), kProfileSamples - 2);
    const double a = c.Samples[size_t(k)], b = c.Samples[size_t(k) + 1];
    return a + (d - double(k) * c.Step) / c.Step * (b - a);
}

// The columns of a span: the nearest to both ends, held to the grid; false when it lies off it.
bool SpanColumns(const TReliefHeader& h, int32_t columns, double left, double right, int32_t& first,
                 int32_t& last) {
    const double a = RoundHalfEven((left - h.OriginX) / h.PitchX);
    const double b = RoundHalfEven((right - h.OriginX) / h.PitchX);
    if (!(a < columns) || !(b >= 0)) return false;
    first = int32_t(std::max(a, 0.0));
    last = int32_t(std::min(b, double(columns - 1)));
    return first <= last;
}

bool GridUsable(const TGeneratorGrid& g) {
    const TReliefHeader& h = g.Header;
    return g.Rows > 0 && g.Columns > 0 && h.PitchX > 0 && h.PitchY > 0 && h.ZStep > 0 &&
           g.Cells.size() >= size_t(g.Rows) * size_t(g.Columns);
}

} // namespace

TSweepSettings ProfileSweepSettings(const TProfileCurve& curve, bool roundEnds, float offset,
                                    bool subtractMax) {
    TSweepSettings s;
    s.RoundEnds = roundEnds;
    s.Offset = offset;
    s.SubtractMax = subtractMax;
    s.MaxSample = subtractMax ? GetProfileCurveMax(curve) : 0.0f;
    s.MinMode = CheckProfileCurveRise(curve);
    return s;
}

bool ProfileCurveEmpty(const TProfileCurve& curve) {
    return !(curve.Length > 0) || !(curve.Step > 0);
}

void ScanSweepBand(const TReliefHeader& h, const float cx[4], const float cy[4],
                   const std::function<void(float y, double left, double right)>& span) {
    if (!(h.PitchY > 0)) return;
    const float top = std::max({cy[0], cy[1], cy[2], cy[3]});
    const float bottom = std::min({cy[0], cy[1], cy[2], cy[3]});
    const float raise = h.PitchY / 20;
    float y = SnapToReliefRow(h, top);
    while (y >= bottom && y >= h.OriginY) {
        double xs[2] = {0, 0};
        bool found = false;
        for (int walk = 0; walk < 6 && !found; ++walk) {
            bool touched = false;
            for (int c = 0; c < 4; ++c) touched = touched || y == cy[c];
            int n = 0;
            // The edges C3-C0, C0-C1, C1-C2, C2-C3; the second crossing ends the walk.
            for (int e = 0; e < 4 && n < 2 && !touched; ++e) {
                const int a = (e + 3) % 4, b = e;
                if (cy[a] == cy[b]) continue;
                const double t = (double(y) - cy[a]) / (double(cy[b]) - cy[a]);
                if (t > 0 && t < 1) xs[n++] = cx[a] + t * (double(cx[b]) - cx[a]);
            }
            if (!touched && n == 2) {
                found = true;
            } else if (touched || n == 1) {
                y += raise;
            } else {
                break; // no crossing at all: the line misses the band
            }
        }
        if (found) span(y, std::min(xs[0], xs[1]), std::max(xs[0], xs[1]));
        const float next = y - h.PitchY;
        if (!(next < y)) break; // far from the origin the pitch no longer moves the line
        y = next;
    }
}

namespace {

// A bound on what a round cap can write at a point from its squared distance alone, so that the
// caps of a sweep pass over the points where the grid already holds as much: the squared radius
// in equal bins, each with the highest sample any distance in it can take (its least sample
// number, one less for rounding, and every sample beyond). Only for a sweep that keeps the higher
// value and adds the profile to the path Z.
class TCapBound {
  public:
    static constexpr int32_t kBins = 8192;
    static bool Applies(const TProfileCurve& c, const TSweepSettings& s, double zStep) {
        return !s.MinMode && !s.ScaleByZ && !ProfileCurveEmpty(c) && zStep > 0;
    }
    TCapBound(const TProfileCurve& c, const TSweepSettings& s, double zStep) {
        usable_ = Applies(c, s, zStep);
        if (!usable_) return;
        std::vector<double> beyond(size_t(kProfileSamples) + 1,
                                   -std::numeric_limits<double>::infinity());
        for (int32_t k = kProfileSamples - 1; k >= 0; --k)
            beyond[size_t(k)] = std::max(beyond[size_t(k) + 1], double(c.Samples[size_t(k)]));
        const double l2 = double(c.Length) * c.Length;
        width_ = l2 / kBins, perBin_ = 1 / width_, perStep_ = 1 / zStep, offset_ = s.Offset;
        high_.resize(size_t(kBins) + 1);
        for (int32_t b = 0; b <= kBins; ++b) {
            const double d = std::sqrt(double(std::max(b - 1, 0)) * width_);
            const int32_t k = std::clamp(int32_t(d / c.Step) - 1, 0, kProfileSamples - 1);
            high_[size_t(b)] = beyond[size_t(k)];
        }
        usable_ = std::isfinite(width_) && width_ > 0;
    }
    bool Usable() const { return usable_; }
    // Whether the cap with the path Z zc leaves the point (squared distance d2, value held)
    // as it is: the highest value it can round to is no more than the held one.
    bool Leaves(double zc, double d2, int16_t held) const {
        if (held < -32766) return false; // an empty point takes any value
        const double bin = d2 * perBin_;
        if (!(bin >= 0)) return false;
        const double top = (zc + high_[size_t(std::min(bin, double(kBins)))] + offset_) * perStep_;
        return top < double(held) + 0.5 - 1e-6;
    }

#if defined(__x86_64__)
    // Leaves on four points of a cap's row (dx their offsets from the centre across, dy2 the
    // squared offset along, held their values), bit for bit as above; the points to draw (in the
    // disc of squared radius l2 and not left) come back as the bits of the mask.
    [[gnu::target("avx2")]] int LeavesWide(double zc, __m256d dx, double dy2, double l2,
                                           const int16_t* held) const {
        const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_set1_pd(dy2));
        const __m256d bin = _mm256_mul_pd(d2, _mm256_set1_pd(perBin_));
        const __m256d ok = _mm256_cmp_pd(bin, _mm256_setzero_pd(), _CMP_GE_OQ);
        // A NaN takes the last bin here; ok leaves it undecided.
        const __m256d clamped =
            _mm256_max_pd(_mm256_min_pd(bin, _mm256_set1_pd(kBins)), _mm256_setzero_pd());
        // Four loads rather than a gather, which some processors take slowly.
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm256_cvttpd_epi32(clamped));
        const __m256d high = _mm256_setr_pd(high_[size_t(at[0])], high_[size_t(at[1])],
                                            high_[size_t(at[2])], high_[size_t(at[3])]);
        const __m256d top = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(zc), high), _mm256_set1_pd(offset_)),
            _mm256_set1_pd(perStep_));
        const __m128i h16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(held));
        const __m128i h32 = _mm_cvtepi16_epi32(h16);
        const __m256d limit = _mm256_sub_pd(
            _mm256_add_pd(_mm256_cvtepi32_pd(h32), _mm256_set1_pd(0.5)), _mm256_set1_pd(1e-6));
        const __m256d filled = _mm256_castsi256_pd(
            _mm256_cvtepi32_epi64(_mm_cmpgt_epi32(h32, _mm_set1_epi32(-32767))));
        const __m256d leaves =
            _mm256_and_pd(_mm256_and_pd(ok, filled), _mm256_cmp_pd(top, limit, _CMP_LT_OQ));
        const __m256d inside = _mm256_cmp_pd(d2, _mm256_set1_pd(l2), _CMP_NGT_UQ);
        return _mm256_movemask_pd(_mm256_andnot_pd(leaves, inside));
    }
#endif

  private:
    bool usable_ = false;
    double width_ = 1, perBin_ = 1, perStep_ = 1, offset_ = 0;
    std::vector<double> high_;
};

constexpr int32_t kCapRun = 8;

#if defined(__x86_64__)

// A cap's row as the wide loops see it: the centre across, the squared offset along, the squared
// radius, the last column and the row's points.
struct TCapRow {
    double Zc, Px, Dy2, L2;
    int32_t Last;
    int16_t* Points;
    const TProfileCurve& Curve;
    const TSweepSettings& Settings;
};

// The four points of columns q .. q + 3 (the fourth on the grid's row): those the bound cannot
// leave are drawn as the cap's loop draws them, in the same steps (a bound is only made for a sweep
// that keeps the higher value and adds the profile to the path Z); past the row's last column the
// block only looks.
[[gnu::target("avx2")]] inline void StampCapQuad(const TCapBound& bound, const TReliefHeader& h,
                                                 const TCapRow& r, int32_t q) {
    const __m256d at = _mm256_add_pd(_mm256_set1_pd(double(q)), _mm256_setr_pd(0, 1, 2, 3));
    const __m256d dx = _mm256_sub_pd(
        _mm256_add_pd(_mm256_set1_pd(h.OriginX), _mm256_mul_pd(at, _mm256_set1_pd(h.PitchX))),
        _mm256_set1_pd(r.Px));
    int draw = bound.LeavesWide(r.Zc, dx, r.Dy2, r.L2, r.Points + q);
    if (q + 3 > r.Last) draw &= (1 << (r.Last - q + 1)) - 1;
    if (draw == 0) return;
    // The sample number (held to the profile; a point off the disc, not drawn, to its ends too),
    // the height and its value.
    const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_set1_pd(r.Dy2));
    const __m256d step = _mm256_div_pd(_mm256_sqrt_pd(d2), _mm256_set1_pd(double(r.Curve.Step)));
    alignas(16) int32_t k[4];
    _mm_store_si128(
        reinterpret_cast<__m128i*>(k),
        _mm_max_epi32(_mm_min_epi32(_mm256_cvttpd_epi32(step), _mm_set1_epi32(kProfileSamples - 1)),
                      _mm_setzero_si128()));
    const float* samples = r.Curve.Samples.data();
    const __m256d sample =
        _mm256_cvtps_pd(_mm_setr_ps(samples[k[0]], samples[k[1]], samples[k[2]], samples[k[3]]));
    const TSweepSettings& s = r.Settings;
    const __m256d height = _mm256_add_pd(_mm256_set1_pd(r.Zc), sample);
    if (s.SubtractMax || s.SkipLeast)
        draw &= _mm256_movemask_pd(
            _mm256_cmp_pd(height, _mm256_set1_pd(double(kSweepLeastHeight)), _CMP_NLE_UQ));
    // Rounding to the nearest, halves to even, is what RoundHalfEven gives.
    const __m256d value = _mm256_min_pd(
        _mm256_max_pd(
            _mm256_round_pd(_mm256_div_pd(_mm256_add_pd(height, _mm256_set1_pd(double(s.Offset))),
                                          _mm256_set1_pd(double(h.ZStep))),
                            _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
            _mm256_set1_pd(-32766.0)),
        _mm256_set1_pd(32767.0));
    alignas(16) int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm256_cvttpd_epi32(value));
    while (draw != 0) {
        const int i = __builtin_ctz(unsigned(draw));
        draw &= draw - 1;
        int16_t& cell = r.Points[q + i];
        if (v[i] > cell) cell = int16_t(v[i]);
    }
}

// The columns c1 .. r.Last of a cap's row sixteen and then four at a time, as long as a block's
// last point lies on the grid's row. Gives the first column left undone.
[[gnu::target("avx2")]] int32_t StampCapRowWide(const TCapBound& bound, const TReliefHeader& h,
                                                int32_t columns, int32_t c1, const TCapRow& r) {
    const __m256i lanes16 = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const int32_t c2 = r.Last;
    int32_t c = c1;
    for (; c <= c2 && c + 15 < columns; c += 16) {
        // Sixteen points that all hold at least what the cap can give at the one nearest to its
        // centre are passed over whole (the points past the row's end count as full).
        const int32_t end = std::min(c + 15, c2);
        const __m256i held =
            _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.Points + c)),
                               _mm256_set1_epi16(INT16_MAX),
                               _mm256_cmpgt_epi16(lanes16, _mm256_set1_epi16(int16_t(end - c))));
        const __m128i half = _mm_xor_si128(
            _mm_min_epi16(_mm256_castsi256_si128(held), _mm256_extracti128_si256(held, 1)),
            _mm_set1_epi16(int16_t(0x8000)));
        const int16_t least = int16_t(_mm_cvtsi128_si32(_mm_minpos_epu16(half)) ^ 0x8000);
        const double x0 = double(h.OriginX) + double(c) * h.PitchX - r.Px;
        const double x1 = double(h.OriginX) + double(end) * h.PitchX - r.Px;
        const double near = x0 > 0 ? x0 : (x1 < 0 ? -x1 : 0.0);
        if (bound.Leaves(r.Zc, (near * near + r.Dy2) * (1 - 1e-9), least)) continue;
        for (int32_t q = c; q <= end; q += 4) StampCapQuad(bound, h, r, q);
    }
    for (; c <= c2 && c + 3 < columns; c += 4) StampCapQuad(bound, h, r, c);
    return c;
}
#endif

// The round cap; with a bound, points the cap cannot raise are passed over.
void StampDisc(const TVectorRecord& p, const TProfileCurve& curve, const TSweepSettings& s,
               TGeneratorGrid& grid, const TCapBound* bound) {
    if (ProfileCurveEmpty(curve) || !GridUsable(grid)) return;
    const TReliefHeader& h = grid.Header;
    const double L = curve.Length, L2 = L * L;
    TExtentsPairH2R box{};
    box.Min = {0, float(p.X - L), float(p.Y - L)};
    box.Max = {0, float(p.X + L), float(p.Y + L)};
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, box);
    const double zc = s.SubtractMax ? double(p.Z) - s.MaxSample : double(p.Z);
    for (float y = first; y >= last;) {
        const double dy = double(y) - p.Y, dy2 = dy * dy;
        if (dy2 <= L2) {
            const double half = std::sqrt(L2 - dy2);
            const double a = std::trunc((p.X - half - h.OriginX) / h.PitchX);
            const double b = RoundHalfEven((p.X + half - h.OriginX) / h.PitchX);
            if (a < grid.Columns && b >= 0) {
                const int32_t c1 = int32_t(std::max(a, 0.0));
                const int32_t c2 = int32_t(std::min(b, double(grid.Columns - 1)));
                int16_t* row = grid.Row(SelectGridRow(grid, y));
                int32_t c = c1;
#if defined(__x86_64__)
                // With wide vectors, blocks of points while they lie on the grid's row; the
                // bound still decides each point drawn, so they are those the loop below draws.
                if (bound != nullptr && host::ProcessorHas(host::TInstructions::Avx2))
                    c = StampCapRowWide(*bound, h, grid.Columns, c1,
                                        TCapRow{zc, p.X, dy2, L2, c2, row, curve, s});
#endif
                for (; c <= c2; ++c) {
                    // A run of points that all hold at least what the cap can give at the run's
                    // point nearest to its centre is passed over whole.
                    if (bound != nullptr && (c - c1) % kCapRun == 0) {
                        const int32_t end = std::min(c + kCapRun - 1, c2);
                        const double x0 = double(h.OriginX) + double(c) * h.PitchX - p.X;
                        const double x1 = double(h.OriginX) + double(end) * h.PitchX - p.X;
                        const double near = x0 > 0 ? x0 : (x1 < 0 ? -x1 : 0.0);
                        int16_t least = row[c];
                        for (int32_t e = c + 1; e <= end; ++e) least = std::min(least, row[e]);
                        if (bound->Leaves(zc, (near * near + dy2) * (1 - 1e-9), least)) {
                            c = end;
                            continue;
                        }
                    }
                    const double dx = double(h.OriginX) + double(c) * h.PitchX - p.X;
                    const double d2 = dx * dx + dy2;
                    if (d2 > L2) continue;
                    if (bound != nullptr && bound->Leaves(zc, d2, row[c])) continue;
                    const int32_t k =
                        std::min(int32_t(std::sqrt(d2) / curve.Step), kProfileSamples - 1);
                    const double sample = curve.Samples[size_t(k)];
                    PutHeight(row[c], s.ScaleByZ ? zc * sample : zc + sample, s, h.ZStep);
                }
            }
        }
        const float next = y - h.PitchY;
        if (!(next < y)) break;
        y = next;
    }
}

// Where the caps go: drawn at once, or (for a sweep that keeps the higher value, where the
// order changes nothing) kept and drawn after the bands, coarsely spread first and then the
// ones between, so that most points of a cap are already as high as it makes them and are
// passed over by the bound.
class TCaps {
  public:
    TCaps(const TProfileCurve& curve, const TSweepSettings& s, TGeneratorGrid& grid, bool defer)
        : curve_(curve), s_(s), grid_(grid),
          defer_(defer && TCapBound::Applies(curve, s, grid.Header.ZStep)) {}
    void Add(const TVectorRecord& p) {
        if (defer_)
            kept_.push_back(p);
        else
            StampDisc(p, curve_, s_, grid_, nullptr);
    }
    void Finish() {
        // Block by block along the caps (near one another in the grid): the block's ends first,
        // then halving the gaps.
        const size_t n = kept_.size();
        constexpr size_t kBlock = 16;
        // A few caps are drawn as they are: the bound would cost more than it saves.
        constexpr size_t kFew = 64;
        std::optional<TCapBound> bound;
        if (n >= kFew) bound.emplace(curve_, s_, double(grid_.Header.ZStep));
        const TCapBound* use = bound && bound->Usable() ? &*bound : nullptr;
        auto stamp = [&](size_t i) {
            if (i < n) StampDisc(kept_[i], curve_, s_, grid_, use);
        };
        stamp(0);
        for (size_t start = 0; start < n; start += kBlock) {
            stamp(start + kBlock);
            for (size_t stride = kBlock / 2; stride >= 1; stride /= 2)
                for (size_t i = start + stride; i < start + kBlock; i += 2 * stride) stamp(i);
        }
        kept_.clear();
    }

  private:
    const TProfileCurve& curve_;
    const TSweepSettings& s_;
    TGeneratorGrid& grid_;
    bool defer_;
    std::vector<TVectorRecord> kept_;
};

// The band of p0-p1 and its cap (or a short segment's cap) handed to caps.
void SweepSegment(const TVectorRecord& p0, const TVectorRecord& p1, bool capEnd,
                  const TProfileCurve& curve, const TSweepSettings& s, TGeneratorGrid& grid,
                  TCaps& caps) {
    if (ProfileCurveEmpty(curve) || !GridUsable(grid)) return;
    const TReliefHeader& h = grid.Header;
    const double dx = double(p1.X) - p0.X, dy = double(p1.Y) - p0.Y, dz = double(p1.Z) - p0.Z;
    const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    if (!(len > h.PitchX)) {
        if (!capEnd) return;
        TVectorRecord at = p0;
        at.Z = std::max(+p0.Z, +p1.Z);
        caps.Add(at);
        return;
    }
    float nx = 0, ny = 0;
    SegmentNormal(p0.X, p0.Y, p1.X, p1.Y, curve.Length, nx, ny);
    const float cx[4] = {p0.X - nx, p1.X - nx, p1.X + nx, p0.X + nx};
    const float cy[4] = {p0.Y - ny, p1.Y - ny, p1.Y + ny, p0.Y + ny};
    const double L = curve.Length, lift = s.SubtractMax ? double(s.MaxSample) : 0.0;
    ScanSweepBand(h, cx, cy, [&](float y, double left, double right) {
        int32_t c1 = 0, c2 = 0;
        if (!SpanColumns(h, grid.Columns, left, right, c1, c2)) return;
        int16_t* row = grid.Row(SelectGridRow(grid, y));
        const double qy = double(y) - p0.Y;
        for (int32_t c = c1; c <= c2; ++c) {
            const double qx = double(h.OriginX) + double(c) * h.PitchX - p0.X;
            const double t = (qx * dx + qy * dy) / len2;
            double d = 0, z = 0;
            if (t >= 0 && t <= 1) {
                d = std::hypot(qx - t * dx, qy - t * dy);
                z = p0.Z + t * dz;
            } else {
                const double d0 = std::hypot(qx, qy), d1 = std::hypot(qx - dx, qy - dy);
                d = d1 <= d0 ? d1 : d0;
                z = d1 <= d0 ? double(p1.Z) : double(p0.Z);
            }
            z -= lift;
            const double sample = d >= L ? double(curve.EndHeight) : InterpolatedSample(curve, d);
            const double height = s.ScaleByZ ? z * sample : z + sample;
            PutHeight(row[c], height, s, h.ZStep);
        }
    });
    if (capEnd) caps.Add(p1);
}

} // namespace

void StampProfileDisc(const TVectorRecord& p, const TProfileCurve& curve, const TSweepSettings& s,
                      TGeneratorGrid& grid) {
    StampDisc(p, curve, s, grid, nullptr);
}

void SweepProfileSegment(const TVectorRecord& p0, const TVectorRecord& p1, bool capEnd,
                         const TProfileCurve& curve, const TSweepSettings& s,
                         TGeneratorGrid& grid) {
    TCaps caps(curve, s, grid, false);
    SweepSegment(p0, p1, capEnd, curve, s, grid, caps);
}

TSweepEnd SweepProfileAlongPath(const TVectorRecord* records, int32_t count,
                                const TProfileCurve& curve, const TSweepSettings& s,
                                TGeneratorGrid& grid, TProgress& progress) {
    TCaps caps(curve, s, grid, true);
    bool have = false;
    TVectorRecord previous{};
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord r = records[i];
        switch (r.Op) {
        case OpLine:
            r.Z = 0;
            [[fallthrough]];
        case OpLine3D:
            if (have) {
                if (previous.Op == OpMove && s.RoundEnds && !SamePointXYAlt(previous, r))
                    caps.Add(previous);
                const bool capEnd =
                    i + 1 < count && records[i + 1].Op == OpLine ? true : s.RoundEnds;
                SweepSegment(previous, r, capEnd, curve, s, grid, caps);
            }
            previous = r, have = true;
            break;
        case OpMove:
            previous = r, previous.Z = 0, have = true;
            break;
        case OpArc:
        case OpPoint:
            previous = r, have = true;
            break;
        default:
            break;
        }
        if (progress.Cancelled()) return TSweepEnd::Cancelled;
    }
    caps.Finish();
    return TSweepEnd::Done;
}

TSweepEnd SweepSpverlProfile(const TVectorRecord* records, int32_t count,
                             const TProfileCurve& curve, bool roundEnds, float offset,
                             bool subtractMax, TGeneratorGrid& grid, TProgress& progress) {
    if (ProfileCurveEmpty(curve)) return TSweepEnd::Done;
    return SweepProfileAlongPath(records, count, curve,
                                 ProfileSweepSettings(curve, roundEnds, offset, subtractMax), grid,
                                 progress);
}

TSweepEnd SweepProfileFromVectorFile(std::string_view file, const TProfileCurve& curve,
                                     bool roundEnds, float offset, bool subtractMax,
                                     TGeneratorGrid& grid, TProgress& progress,
                                     int32_t pathRecords) {
    TBlockReader<CheckedIo, TVectorRecord> reader{size_t{kSweepBlockRecords}};
    if (!reader.Open(file)) return TSweepEnd::CannotRead;
    TSweepEnd end = TSweepEnd::Done;
    if (ProfileCurveEmpty(curve)) {
        reader.Close();
        return end;
    }
    const TSweepSettings s = ProfileSweepSettings(curve, roundEnds, offset, subtractMax);
    const size_t cap = size_t(std::max(pathRecords, 2));
    std::vector<TVectorRecord> path;
    path.reserve(cap + 1);
    auto sweep = [&] {
        if (end == TSweepEnd::Done && path.size() > 1)
            end =
                SweepProfileAlongPath(path.data(), int32_t(path.size()), curve, s, grid, progress);
        path.clear();
    };
    TVectorRecord r{};
    while (end == TSweepEnd::Done && reader.Next(r)) {
        if (r.Op == OpLine && r.Z <= -10000.0f) {
            sweep();
            r.Op = OpMove;
        } else if (r.Op == OpMove) {
            sweep();
        }
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        if (path.size() < cap || r.Op == OpMove) {
            path.push_back(r);
            continue;
        }
        // A full collection: swept with this record, so that its last vertex is capped as in the
        // whole path; the rest goes on from that vertex (a band drawn twice changes nothing).
        path.push_back(r);
        const TVectorRecord joint = path[path.size() - 2];
        sweep();
        path.push_back(joint);
        path.push_back(r);
    }
    sweep();
    reader.Close();
    return end;
}

} // namespace vumo
