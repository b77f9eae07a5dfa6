// The height-driven smoothing: every mask point averages the relief over a round window whose
// radius the mask height gives, weighted by a falling profile.
#include "relief/generators/MaskSmoothing.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/Rounding.h"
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

void TakeWindow(TWindowWeights& w, const TGeneratorGrid& relief, const TProfileCurve& weights,
                const TWindowScale& s, int16_t a) {
    if (w.Height == a) return;
    w.Height = a;
    const float radius = float(a) * s.K;
    float rx = radius / s.PitchX;
    if (!(rx >= 1)) rx = 1;
    float ry = rx;
    if (!s.Square) {
        ry = radius / s.PitchY;
        if (!(ry >= 1)) ry = 1;
    }
    // A radius beyond the grid needs no more cells than the grid has.
    w.Ex = int32_t(std::min<double>(RoundHalfEven(rx), relief.Columns + 1.0));
    w.Ey = int32_t(std::min<double>(RoundHalfEven(ry), relief.Rows + 1.0));
    const float tx = float(kMaskWindowScale) / rx, ty = float(kMaskWindowScale) / ry;
    w.W.resize(size_t(w.Ex) * size_t(w.Ey));
    for (int32_t i = 0; i < w.Ey; ++i) {
        const float y2 = (float(i) * ty) * (float(i) * ty);
        for (int32_t j = 0; j < w.Ex; ++j) {
            const float d = std::sqrt((float(j) * tx) * (float(j) * tx) + y2);
            const int32_t n = std::min(int32_t(RoundHalfEven(d)), kProfileSamples - 1);
            w.W[size_t(i) * size_t(w.Ex) + size_t(j)] = weights.Samples[size_t(n)];
        }
    }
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
    // No weight at all (a profile without height): the point keeps its relief value.
    const double mean = total != 0 ? double(sum / total) : double(relief.Row(r)[c]);
    return int16_t(
        std::clamp<double>(RoundHalfEven(mean * outputFactor), kEmptyReliefHeight, 32767));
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
        TakeWindow(w, relief, weights, s, a);
        if (!(w.W[0] > 0) || std::any_of(w.W.begin(), w.W.end(), [](float x) { return !(x >= 0); }))
            continue;
        // The window reaches Ey - 1 rows and Ex - 1 columns beyond the points.
        const int32_t r0 = std::max(0, g.R0 - w.Ey + 1), r1 = std::min(rows - 1, g.R1 + w.Ey - 1);
        const int32_t c0 = std::max(0, g.C0 - w.Ex + 1),
                      c1 = std::min(columns - 1, g.C1 + w.Ex - 1);
        const int32_t h0 = r1 - r0 + 1, w0 = c1 - c0 + 1;
        if (!WindowSumsPayOff(g.Points, w.Ex, w.Ey, h0, w0)) continue;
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
    const TRowRunEnd end = RunRowBands(
        rows, threads > 0 ? threads : DefaultRowThreads(), progress, [&](TRowBand& band) {
            TWindowWeights w;
            for (int32_t r = band.Begin; r < band.End; ++r) {
                if (!band.Going()) return;
                const int16_t* in = original.Row(r);
                const uint8_t* by = done.data() + size_t(r) * size_t(columns);
                int16_t* out = mask.Row(r);
                for (int32_t c = 0; c < columns; ++c) {
                    if (in[c] <= kEmptyReliefHeight || by[c] != 0) continue;
                    out[c] =
                        SmoothPoint(relief, original, weights, s, outputFactor, r, c, in[c], w);
                    if (out[c] <= kEmptyReliefHeight) emptied = true;
                }
                rowDone[size_t(r)] = 1;
                band.Done();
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
