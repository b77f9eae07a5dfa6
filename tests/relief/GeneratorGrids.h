// What the generator kernel tests share: generator grids, a path record, the exact distance to
// segments and a profile that rises with its distance.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefGenerator.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace vumo::test {

// rows x columns points of the value fill at the pitches from (x0, y0), heights in steps of zStep.
inline TGeneratorGrid FilledGeneratorGrid(int32_t rows, int32_t columns, float pitchX, float pitchY,
                                          float zStep, int16_t fill, float x0 = 0, float y0 = 0) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, pitchX, pitchY, zStep, x0,
                      y0, 0, "grid");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * size_t(columns), fill);
    return g;
}
inline TGeneratorGrid EmptyGeneratorGrid(int32_t rows, int32_t columns, float pitch, float x0,
                                         float y0, float zStep) {
    return FilledGeneratorGrid(rows, columns, pitch, pitch, zStep, kEmptyReliefHeight, x0, y0);
}
// Every point (row r, column c) from the function.
inline void FillGrid(TGeneratorGrid& g, const std::function<int16_t(int32_t r, int32_t c)>& f) {
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) g.Row(r)[c] = f(r, c);
}

// The points of the grid that a kernel wrote: their place and value.
struct TWrittenCell {
    float X, Y;
    int16_t Value;
};
inline std::vector<TWrittenCell> WrittenCells(const TGeneratorGrid& g) {
    std::vector<TWrittenCell> cells;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c)
            if (g.Row(r)[c] != kEmptyReliefHeight)
                cells.push_back({g.Header.OriginX + float(c) * g.Header.PitchX,
                                 g.Header.OriginY + float(r) * g.Header.PitchY, g.Row(r)[c]});
    return cells;
}

// The distance from a point to the line segments of the records (exact, in doubles).
inline double SegmentDistance(const std::vector<TVectorRecord>& r, double x, double y) {
    double best = 1e30;
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op != OpLine) continue;
        const double ax = r[i - 1].X, ay = r[i - 1].Y, dx = r[i].X - ax, dy = r[i].Y - ay;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
}

// Whether a point lies inside the closed paths of the records by the even-odd rule.
inline bool InsideEvenOdd(const std::vector<TVectorRecord>& r, double x, double y) {
    bool in = false;
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op == OpMove) continue;
        const TVectorRecord& a = r[i - 1];
        const TVectorRecord& b = r[i];
        if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) in = !in;
    }
    return in;
}

// A profile whose height is its distance: samples i x step, end height the length.
inline TProfileCurve RisingProfile(float length) {
    TProfileCurve p;
    p.Length = length;
    p.Step = length / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i) p.Samples[size_t(i)] = float(i) * p.Step;
    p.EndHeight = length;
    return p;
}

// The height-driven smoothing's mean at mask point (r, c), summed point by point in doubles: the
// mask height x its Z step x the radius factor (at most 100 column pitches) is the window's
// radius in mm, Round of it in cells (at least one) the window's reach either way, the weight of
// a mask point in it the sample at Round(its distance scaled so that the reach's edge lies at
// sample 1400). The mask is the one the smoothing came with.
inline double MaskWindowMean(const TGeneratorGrid& relief, const TGeneratorGrid& mask,
                             const TProfileCurve& weights, float radiusFactor, int32_t r,
                             int32_t c) {
    const float factor = std::min(radiusFactor, 100 * relief.Header.PitchX);
    const float k = mask.Header.ZStep * factor, radius = float(mask.Row(r)[c]) * k;
    const float rx = std::max(1.0f, radius / mask.Header.PitchX);
    const float ry =
        mask.Header.PitchX == mask.Header.PitchY ? rx : std::max(1.0f, radius / mask.Header.PitchY);
    const int32_t ex = int32_t(std::nearbyint(rx)), ey = int32_t(std::nearbyint(ry));
    const float tx = 1400.0f / rx, ty = 1400.0f / ry;
    double sum = 0, total = 0;
    for (int32_t i = std::max(0, r - ey + 1); i < std::min(mask.Rows, r + ey); ++i)
        for (int32_t j = std::max(0, c - ex + 1); j < std::min(mask.Columns, c + ex); ++j) {
            if (mask.Row(i)[j] == kEmptyReliefHeight) continue;
            const float di = float(std::abs(i - r)) * ty, dj = float(std::abs(j - c)) * tx;
            const long n = std::min(std::lround(std::nearbyint(std::sqrt(dj * dj + di * di))),
                                    long(kProfileSamples - 1));
            sum += double(weights.Samples[size_t(n)]) * relief.Row(i)[j];
            total += weights.Samples[size_t(n)];
        }
    return sum / total;
}

inline TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) {
    return {op, x, y, z};
}

} // namespace vumo::test
