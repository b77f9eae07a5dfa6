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

inline TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) {
    return {op, x, y, z};
}

} // namespace vumo::test
