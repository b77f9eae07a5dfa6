// The height-driven smoothing: every mask point averages the relief over a round window whose
// radius the mask height gives, weighted by a falling profile.
#include "relief/generators/MaskSmoothing.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/Rounding.h"
#include "platform/host/HostProcessors.h"
#include "platform/host/LargeArray.h"
#include "relief/core/RowBands.h"
#include "relief/core/WindowSums.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

constexpr uint8_t kFallingShape = 128;
constexpr uint8_t kDefaultType = 5;

// The falling shape codes that draw a shape (the others set nothing and would give no weights).
bool FallingShapeDrawn(int32_t code) {
    switch (code) {
    case 128:
    case 129:
    case 130:
    case 132:
    case 133:
    case 135:
        return true;
    default:
        return false;
    }
}

struct TWindowScale {
    float K = 0; // mm of radius per mask unit
    float PitchX = 1, PitchY = 1;
    bool Square = true; // one radius in cells serves both directions
};

// The weights of one window size: the sample at the scaled distance of every cell offset. Points
// of one mask height share them, so that each is worked out once.
struct TWindowWeights {
    int16_t Height = kEmptyReliefHeight; // the mask height they were made for (none yet)
    int32_t Ex = 1, Ey = 1;
    std::vector<float> W; // Ey rows of Ex offsets
};

// The window of mask height a: Ex columns and Ey rows from the centre out, and the sample steps
// per column and per row.
struct TWindowExtent {
    int32_t Ex = 1, Ey = 1;
    float Tx = 0, Ty = 0;
};

TWindowExtent WindowExtent(const TGeneratorGrid& relief, const TWindowScale& s, int16_t a) {
    const float radius = float(a) * s.K;
    float rx = radius / s.PitchX;
    if (!(rx >= 1)) rx = 1;
    float ry = rx;
    if (!s.Square) {
        ry = radius / s.PitchY;
        if (!(ry >= 1)) ry = 1;
    }
    // A radius beyond the grid needs no more cells than the grid has.
    TWindowExtent e;
    e.Ex = int32_t(std::min<double>(RoundHalfEven(rx), relief.Columns + 1.0));
    e.Ey = int32_t(std::min<double>(RoundHalfEven(ry), relief.Rows + 1.0));
    e.Tx = float(kMaskWindowScale) / rx;
    e.Ty = float(kMaskWindowScale) / ry;
    return e;
}

void TakeWindow(TWindowWeights& w, const TGeneratorGrid& relief, const TProfileCurve& weights,
                const TWindowScale& s, int16_t a) {
    if (w.Height == a) return;
    w.Height = a;
    const TWindowExtent e = WindowExtent(relief, s, a);
    w.Ex = e.Ex;
    w.Ey = e.Ey;
    w.W.resize(size_t(w.Ex) * size_t(w.Ey));
    for (int32_t i = 0; i < w.Ey; ++i) {
        const float y2 = (float(i) * e.Ty) * (float(i) * e.Ty);
        for (int32_t j = 0; j < w.Ex; ++j) {
            const float d = std::sqrt((float(j) * e.Tx) * (float(j) * e.Tx) + y2);
            const int32_t n = std::min(int32_t(RoundHalfEven(d)), kProfileSamples - 1);
            w.W[size_t(i) * size_t(w.Ex) + size_t(j)] = weights.Samples[size_t(n)];
        }
    }
}

// The mean of a window times the output factor, rounded and limited to the heights; no weight at
// all (a profile without height) keeps the point's relief value.
int16_t SmoothedHeight(double sum, double total, int16_t own, float outputFactor) {
    const double mean = total != 0 ? sum / total : double(own);
    return int16_t(
        std::clamp<double>(RoundHalfEven(mean * outputFactor), kEmptyReliefHeight, 32767));
}

// The smoothed value of mask point (r, c) of height a; a window point takes part when `members`
// holds a height there.
int16_t SmoothPoint(const TGeneratorGrid& relief, const TGeneratorGrid& members,
                    const TProfileCurve& weights, const TWindowScale& s, float outputFactor,
                    int32_t r, int32_t c, int16_t a, TWindowWeights& w) {
    TakeWindow(w, relief, weights, s, a);
    const int32_t ex = w.Ex, ey = w.Ey;
    const int32_t i0 = std::max(0, r - ey + 1), i1 = std::min(relief.Rows - 1, r + ey - 1);
    const int32_t j0 = std::max(0, c - ex + 1), j1 = std::min(relief.Columns - 1, c + ex - 1);
    float sum = 0, total = 0;
    for (int32_t i = i0; i <= i1; ++i) {
        const int16_t* values = relief.Row(i);
        const int16_t* in = members.Row(i);
        const float* wr = w.W.data() + size_t(std::abs(i - r)) * size_t(ex);
        for (int32_t j = j0; j <= j1; ++j) {
            if (in[j] <= kEmptyReliefHeight) continue;
            const float weight = wr[std::abs(j - c)];
            sum += weight * float(values[j]);
            total += weight;
        }
    }
    return SmoothedHeight(sum, total, relief.Row(r)[c], outputFactor);
}

constexpr int32_t kLanes = 8;

// What the windows read of the mask as it came: the runs of set points of every row, and the
// relief's values there (0 elsewhere) in rows with 2 x kLanes zeros after the last column, so that
// a window may sum two whole blocks of kLanes cells past a run's end at no cost.
struct TMembers {
    struct TRun {
        int32_t First, Last;
    };
    std::vector<TRun> Runs;
    std::vector<size_t> RowStart; // row r's runs are RowStart[r] .. RowStart[r + 1] - 1
    int32_t Stride;
    TLargeArray<int16_t> Values;

    TMembers(const TGeneratorGrid& relief, const TGeneratorGrid& mask)
        : RowStart(size_t(mask.Rows) + 1, 0), Stride(mask.Columns + 2 * kLanes),
          Values(size_t(mask.Rows) * size_t(Stride), 0) {
        for (int32_t r = 0; r < mask.Rows; ++r) {
            const int16_t* in = mask.Row(r);
            for (int32_t c = 0; c < mask.Columns;) {
                if (in[c] <= kEmptyReliefHeight) {
                    ++c;
                    continue;
                }
                const int32_t first = c;
                while (c < mask.Columns && in[c] > kEmptyReliefHeight) ++c;
                Runs.push_back({first, c - 1});
                std::copy(relief.Row(r) + first, relief.Row(r) + c, Row(r) + first);
            }
            RowStart[size_t(r) + 1] = Runs.size();
        }
    }
    int16_t* Row(int32_t r) { return Values.data() + size_t(r) * size_t(Stride); }
    const int16_t* Row(int32_t r) const { return Values.data() + size_t(r) * size_t(Stride); }
};

// A window's weights as whole rows for the sums: row i (0 .. Ey - 1) holds the weights of the
// column offsets -(Ex - 1) .. Ex - 1 and 2 x kLanes zeros after them, and beside each row the sums
// of its first q weights (q = 0 .. 2 Ex - 1), so that the total weight of a run costs two reads.
struct TWindowRows {
    int16_t Height = kEmptyReliefHeight;
    int32_t Ex = 1, Ey = 1, Stride = 1;
    const float* W = nullptr;
    const float* Prefix = nullptr;

    static int32_t StrideOf(int32_t ex) { return 2 * ex - 1 + 2 * kLanes; }
    // The floats the rows of a window of Ex x Ey take.
    static size_t FloatsOf(const TWindowExtent& e) {
        return 2 * size_t(e.Ey) * size_t(StrideOf(e.Ex));
    }
    TWindowRows() = default;
    // Writes the rows of the quarter's window into `at` (FloatsOf floats).
    TWindowRows(const TWindowWeights& q, float* at)
        : Height(q.Height), Ex(q.Ex), Ey(q.Ey), Stride(StrideOf(q.Ex)), W(at),
          Prefix(at + size_t(q.Ey) * size_t(Stride)) {
        for (int32_t i = 0; i < Ey; ++i) {
            const float* quarter = q.W.data() + size_t(i) * size_t(Ex);
            float* row = at + size_t(i) * size_t(Stride);
            std::fill_n(row, Stride, 0.0f);
            for (int32_t j = 0; j < Ex; ++j) row[Ex - 1 + j] = row[Ex - 1 - j] = quarter[j];
            float* sums = at + size_t(Ey + i) * size_t(Stride);
            std::fill_n(sums, Stride, 0.0f);
            double sum = 0;
            for (int32_t j = 0; j < 2 * Ex - 1; ++j) {
                sums[j] = float(sum);
                sum += double(row[j]);
            }
            sums[2 * Ex - 1] = float(sum);
        }
    }
};

// The weighted sums of the window of point (r, c) over the mask's points: blocks of kLanes cells
// from each run's start (or the last block's end) on; the weights of a run add up from the row's
// sums. Each row's lanes (a few hundred terms at most) are gathered in single precision, the rows'
// lanes in double.
[[gnu::always_inline]] inline void WindowSumsLoop(const TMembers& members, const TWindowRows& w,
                                                  int32_t rows, int32_t columns, int32_t r,
                                                  int32_t c, double& sum, double& total) {
    const int32_t ex = w.Ex, ey = w.Ey;
    const int32_t i0 = std::max(0, r - ey + 1), i1 = std::min(rows - 1, r + ey - 1);
    const int32_t j0 = std::max(0, c - ex + 1), j1 = std::min(columns - 1, c + ex - 1);
    // Column j's weight is entry j + shift of a row.
    const int32_t shift = ex - 1 - c;
    double lanes[kLanes] = {}, weight = 0;
    for (int32_t i = i0; i <= i1; ++i) {
        const TMembers::TRun* run = members.Runs.data() + members.RowStart[size_t(i)];
        const TMembers::TRun* end = members.Runs.data() + members.RowStart[size_t(i) + 1];
        run = std::lower_bound(run, end, j0,
                               [](const TMembers::TRun& a, int32_t j) { return a.Last < j; });
        if (run == end || run->First > j1) continue;
        const size_t at = size_t(std::abs(i - r)) * size_t(w.Stride);
        const float* wr = w.W + at;
        const float* pr = w.Prefix + at;
        const int16_t* v = members.Row(i);
        float s[kLanes] = {}, s2[kLanes] = {};
        int32_t next = j0; // the first column no block has summed yet
        float runWeights = 0;
        for (; run != end && run->First <= j1; ++run) {
            const int32_t from = std::max(run->First, j0), to = std::min(run->Last, j1);
            runWeights += pr[to + shift + 1] - pr[from + shift];
            // Two blocks at a time into two sets of lanes, so that neither waits on the other.
            for (int32_t j = std::max(from, next); j <= to; j += 2 * kLanes) {
                const float* wj = wr + (j + shift);
                const int16_t* vj = v + j;
                for (int32_t k = 0; k < kLanes; ++k) {
                    s[k] += wj[k] * float(vj[k]);
                    s2[k] += wj[kLanes + k] * float(vj[kLanes + k]);
                }
                next = j + 2 * kLanes;
            }
        }
        for (int32_t k = 0; k < kLanes; ++k) lanes[k] += double(s[k]) + double(s2[k]);
        weight += double(runWeights);
    }
    for (int32_t k = 0; k < kLanes; ++k) sum += lanes[k];
    total += weight;
}

// The weights of every mask height left to the windows, made once before the threads start and
// read by all of them: a band of the fade has a height of its own at nearly every point, and each
// height's weights cost as much as a window's sums. When they would take more memory than
// kSharedWeightsLimit allows, each thread makes them as the heights come.
constexpr size_t kSharedWeightsLimit = size_t(16) << 20; // floats

class TSharedWindows {
  public:
    TSharedWindows(const TGeneratorGrid& relief, const TGeneratorGrid& original,
                   const std::vector<uint8_t>& done, const TProfileCurve& weights,
                   const TWindowScale& s) {
        std::vector<uint8_t> used(65536, 0);
        for (size_t i = 0; i < original.Cells.size(); ++i)
            if (original.Cells[i] > kEmptyReliefHeight && done[i] == 0)
                used[size_t(original.Cells[i] + 32768)] = 1;
        size_t floats = 0;
        for (size_t h = 0; h < used.size(); ++h)
            if (used[h] != 0)
                floats +=
                    TWindowRows::FloatsOf(WindowExtent(relief, s, int16_t(int32_t(h) - 32768)));
        if (floats > kSharedWeightsLimit) return;
        // One block of large pages for all of them: fresh small pages fault more than they cost.
        pool_.resize(floats);
        index_.assign(65536, -1);
        TWindowWeights q;
        size_t at = 0;
        for (size_t h = 0; h < used.size(); ++h) {
            if (used[h] == 0) continue;
            TakeWindow(q, relief, weights, s, int16_t(int32_t(h) - 32768));
            index_[h] = int32_t(windows_.size());
            windows_.emplace_back(q, pool_.data() + at);
            at += TWindowRows::FloatsOf({q.Ex, q.Ey});
        }
    }
    // The weights of height a: shared when they were made, else made in `own` (kept while the
    // height stays the same); none when one window's rows alone would pass the limit (the point is
    // then summed from the quarter in `quarter`).
    const TWindowRows* Of(int16_t a, TWindowRows& own, std::vector<float>& ownRows,
                          TWindowWeights& quarter, const TGeneratorGrid& relief,
                          const TProfileCurve& weights, const TWindowScale& s) const {
        if (!index_.empty()) return &windows_[size_t(index_[size_t(a + 32768)])];
        if (quarter.Height != a || own.Height != a) {
            TakeWindow(quarter, relief, weights, s, a);
            own = TWindowRows{};
            const size_t floats = TWindowRows::FloatsOf({quarter.Ex, quarter.Ey});
            if (floats > kSharedWeightsLimit) return nullptr;
            ownRows.resize(floats);
            own = TWindowRows(quarter, ownRows.data());
        }
        return &own;
    }

  private:
    TLargeArray<float> pool_;
    std::vector<int32_t> index_;
    std::vector<TWindowRows> windows_;
};

// A mask point left to the windows, in the order a block of rows takes them: by height.
struct TBlockPoint {
    int16_t Height;
    int32_t R, C;
    bool operator<(const TBlockPoint& o) const {
        return Height != o.Height ? Height < o.Height : R != o.R ? R < o.R : C < o.C;
    }
};
// At most this many rows a block; a small grid is cut finer, so that a cancel stops it before its
// end and the threads share it out.
constexpr int32_t kRowBlock = 48;

using TWindowSumsRoutine = void (*)(const TMembers&, const TWindowRows&, int32_t, int32_t, int32_t,
                                    int32_t, double&, double&);

void WindowSumsNarrow(const TMembers& members, const TWindowRows& w, int32_t rows, int32_t columns,
                      int32_t r, int32_t c, double& sum, double& total) {
    WindowSumsLoop(members, w, rows, columns, r, c, sum, total);
}

// The window's loops are compiled a second time for the wider vectors of a processor that has
// them; the sums are the same, every lane being added alike whatever the vector's width.
#if defined(__x86_64__)
[[gnu::target("avx2")]] void WindowSumsWide(const TMembers& members, const TWindowRows& w,
                                            int32_t rows, int32_t columns, int32_t r, int32_t c,
                                            double& sum, double& total) {
    WindowSumsLoop(members, w, rows, columns, r, c, sum, total);
}
#endif

TWindowSumsRoutine PickWindowSums() {
#if defined(__x86_64__)
    if (host::ProcessorHas(host::TInstructions::Avx2)) return WindowSumsWide;
#endif
    return WindowSumsNarrow;
}

TWindowScale WindowScale(const TGeneratorGrid& relief, const TGeneratorGrid& mask,
                         float radiusFactor) {
    float factor = radiusFactor;
    if (factor / relief.Header.PitchX > kMaskRadiusCap)
        factor = kMaskRadiusCap * relief.Header.PitchX;
    TWindowScale s;
    s.K = mask.Header.ZStep * factor;
    s.PitchX = mask.Header.PitchX;
    s.PitchY = mask.Header.PitchY;
    s.Square = s.PitchX == s.PitchY;
    return s;
}

// The points of one mask height whose windows are large and many enough go through the transform
// together (the weights must give every member a weight of its own: the centre above 0, none
// below, so that no total comes out 0 but by rounding). Their results go into the mask and `done`
// marks them. Cancelled between heights: false.
bool SmoothHeightsByTransform(const TGeneratorGrid& relief, const TGeneratorGrid& original,
                              TGeneratorGrid& mask, const TProfileCurve& weights,
                              const TWindowScale& s, float outputFactor, std::vector<uint8_t>& done,
                              std::atomic<bool>& emptied, TProgress& progress) {
    const int32_t rows = mask.Rows, columns = mask.Columns;
    struct TGroup {
        int64_t Points = 0;
        int32_t R0 = 0, R1 = -1, C0 = 0, C1 = -1;
    };
    std::vector<TGroup> groups(65536);
    for (int32_t r = 0; r < rows; ++r) {
        const int16_t* in = original.Row(r);
        for (int32_t c = 0; c < columns; ++c) {
            if (in[c] <= kEmptyReliefHeight) continue;
            TGroup& g = groups[size_t(in[c] + 32768)];
            if (g.Points++ == 0) g.R0 = g.R1 = r, g.C0 = g.C1 = c;
            g.R0 = std::min(g.R0, r), g.R1 = std::max(g.R1, r);
            g.C0 = std::min(g.C0, c), g.C1 = std::max(g.C1, c);
        }
    }
    TWindowWeights w;
    for (size_t h = 0; h < groups.size(); ++h) {
        const TGroup& g = groups[h];
        // A window smaller than 5 x 5 costs less cell by cell however many points share it.
        if (g.Points < 25) continue;
        const int16_t a = int16_t(int32_t(h) - 32768);
        // The window reaches Ey - 1 rows and Ex - 1 columns beyond the points. Whether the
        // transform pays off needs only its size; the weights are made after.
        const TWindowExtent e = WindowExtent(relief, s, a);
        const int32_t r0 = std::max(0, g.R0 - e.Ey + 1), r1 = std::min(rows - 1, g.R1 + e.Ey - 1);
        const int32_t c0 = std::max(0, g.C0 - e.Ex + 1),
                      c1 = std::min(columns - 1, g.C1 + e.Ex - 1);
        const int32_t h0 = r1 - r0 + 1, w0 = c1 - c0 + 1;
        if (!WindowSumsPayOff(g.Points, e.Ex, e.Ey, h0, w0)) continue;
        TakeWindow(w, relief, weights, s, a);
        if (!(w.W[0] > 0) || std::any_of(w.W.begin(), w.W.end(), [](float x) { return !(x >= 0); }))
            continue;
        TWindowSums sums(h0, w0, TWindowQuarter{w.Ex, w.Ey, w.W.data()});
        for (int32_t r = 0; r < h0; ++r) {
            const int16_t* in = original.Row(r0 + r) + c0;
            const int16_t* v = relief.Row(r0 + r) + c0;
            for (int32_t c = 0; c < w0; ++c)
                if (in[c] > kEmptyReliefHeight) sums.Set(r, c, v[c], 1);
        }
        sums.Run();
        for (int32_t r = g.R0; r <= g.R1; ++r) {
            const int16_t* in = original.Row(r);
            int16_t* out = mask.Row(r);
            for (int32_t c = g.C0; c <= g.C1; ++c) {
                if (in[c] != a) continue;
                const double mean = sums.Sum(r - r0, c - c0) / sums.Total(r - r0, c - c0);
                out[c] = int16_t(std::clamp<double>(RoundHalfEven(mean * outputFactor),
                                                    kEmptyReliefHeight, 32767));
                if (out[c] <= kEmptyReliefHeight) emptied = true;
                done[size_t(r) * size_t(columns) + size_t(c)] = 1;
            }
        }
        if (progress.Cancelled()) return false;
    }
    return true;
}

} // namespace

void BuildMaskSmoothingWeights(uint8_t type, TProfileCurve& weights) {
    int32_t code = int32_t(type) + kFallingShape;
    if (!FallingShapeDrawn(code)) code = kDefaultType + kFallingShape;
    BuildProfileCurveFromShape(uint8_t(code), weights, 1, 1, 1, 0);
}

TGeneratorInputError SmoothReliefByMaskWeights(const TGeneratorGrid& relief, TGeneratorGrid& mask,
                                               const TProfileCurve& weights, float radiusFactor,
                                               float outputFactor, TProgress& progress,
                                               int threads) {
    const int32_t rows = mask.Rows, columns = mask.Columns;
    if (rows <= 0 || columns <= 0 || relief.Rows != rows || relief.Columns != columns ||
        !(relief.Header.PitchX > 0) || !(mask.Header.PitchX > 0) || !(mask.Header.PitchY > 0))
        return TGeneratorInputError::None;
    const TWindowScale s = WindowScale(relief, mask, radiusFactor);
    // The points are done in parallel against the mask as it came; a later window then sees a
    // point done before it as a member exactly when the mask had it, unless its result was empty.
    // Only then (rare: a mean clipped to -32767) is the grid done again point after point in place.
    const TGeneratorGrid original = mask;
    std::vector<uint8_t> rowDone(size_t(rows), 0);
    std::atomic<bool> emptied{false};
    progress.Begin(rows - 1);
    std::vector<uint8_t> done(size_t(rows) * size_t(columns), 0);
    if (!SmoothHeightsByTransform(relief, original, mask, weights, s, outputFactor, done, emptied,
                                  progress)) {
        mask.Cells = original.Cells;
        return TGeneratorInputError::Cancelled;
    }
    const TMembers members(relief, original);
    const TSharedWindows shared(relief, original, done, weights, s);
    const TWindowSumsRoutine windowSums = PickWindowSums();
    // The rows go in blocks; inside a block the points go by height, so that the weights of a
    // height are read from the cache by all its points there rather than from memory by each.
    const int32_t block = std::clamp(rows / 32, 1, kRowBlock);
    const int32_t blocks = (rows + block - 1) / block;
    const TRowRunEnd end = RunRowBands(
        blocks, threads > 0 ? threads : DefaultRowThreads(), progress, [&](TRowBand& band) {
            TWindowRows own;
            std::vector<float> ownRows;
            TWindowWeights quarter;
            std::vector<TBlockPoint> points;
            for (int32_t b = band.Begin; b < band.End; ++b) {
                if (!band.Going()) return;
                const int32_t r0 = b * block, r1 = std::min(rows, r0 + block);
                points.clear();
                for (int32_t r = r0; r < r1; ++r) {
                    const int16_t* in = original.Row(r);
                    const uint8_t* by = done.data() + size_t(r) * size_t(columns);
                    for (int32_t c = 0; c < columns; ++c)
                        if (in[c] > kEmptyReliefHeight && by[c] == 0)
                            points.push_back({in[c], r, c});
                }
                std::sort(points.begin(), points.end());
                for (const TBlockPoint& p : points) {
                    const TWindowRows* w =
                        shared.Of(p.Height, own, ownRows, quarter, relief, weights, s);
                    int16_t& out = mask.Row(p.R)[p.C];
                    if (w == nullptr) {
                        out = SmoothPoint(relief, original, weights, s, outputFactor, p.R, p.C,
                                          p.Height, quarter);
                    } else {
                        double sum = 0, total = 0;
                        windowSums(members, *w, rows, columns, p.R, p.C, sum, total);
                        out = SmoothedHeight(sum, total, relief.Row(p.R)[p.C], outputFactor);
                    }
                    if (out <= kEmptyReliefHeight) emptied = true;
                }
                for (int32_t r = r0; r < r1; ++r) {
                    rowDone[size_t(r)] = 1;
                    band.Done();
                }
            }
        });
    if (end == TRowRunEnd::Cancelled) {
        // Rows not done keep their mask values.
        for (int32_t r = 0; r < rows; ++r)
            if (!rowDone[size_t(r)]) std::copy_n(original.Row(r), columns, mask.Row(r));
        return TGeneratorInputError::Cancelled;
    }
    if (!emptied) return TGeneratorInputError::None;
    mask.Cells = original.Cells;
    TWindowWeights w;
    for (int32_t r = 0; r < rows; ++r) {
        int16_t* row = mask.Row(r);
        for (int32_t c = 0; c < columns; ++c)
            if (row[c] > kEmptyReliefHeight)
                row[c] = SmoothPoint(relief, mask, weights, s, outputFactor, r, c, row[c], w);
    }
    return TGeneratorInputError::None;
}

TGeneratorInputError SmoothReliefByMaskHeight(const TGeneratorGrid& relief, TGeneratorGrid& mask,
                                              uint8_t type, float radiusFactor, float outputFactor,
                                              TProgress& progress, int threads) {
    TProfileCurve weights;
    BuildMaskSmoothingWeights(type, weights);
    return SmoothReliefByMaskWeights(relief, mask, weights, radiusFactor, outputFactor, progress,
                                     threads);
}

} // namespace vumo
