// The contour gradient's kernel: offsets of the contours at growing distances, each drawn into the
// grid at the profile's height for its distance.
#include "relief/generators/ContourGradient.h"

#include "kernel/paths/PathDirection.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

int16_t ContourGradientLevel(const TProfileCurve& c, float base, double d, float zStep) {
    double p = c.EndHeight;
    if (d < c.Length && c.Step > 0)
        p = c.Samples[size_t(std::clamp(std::trunc(d / c.Step), 0.0, double(kProfileSamples - 1)))];
    const double v = RoundHalfEven((p + base) / zStep);
    // NaN, the one value unequal to itself, becomes level 0, because its cast to int16_t would be
    // undefined; the clamp brings infinities into range as well.
    return int16_t(v == v ? std::clamp(v, -32766.0, 32767.0) : 0.0);
}

namespace {

// Draws by raising only: a cell keeps the higher of its own level and Height, so where offsets
// overlap, their order does not change the result.
struct TGridPen {
    TGeneratorGrid& Grid;
    int16_t Height;
    double PitchX, PitchY, OriginX, OriginY;

    double SnapX(double x) const { return RoundHalfEven(x / PitchX) * PitchX; }
    double SnapY(double y) const { return RoundHalfEven(y / PitchY) * PitchY; }
    void Set(double x, double y) const {
        const double c = RoundHalfEven((x - OriginX) / PitchX);
        const double r = RoundHalfEven((y - OriginY) / PitchY);
        // Tested while still doubles, so that NaN and far-off points drop out before the casts to
        // int32_t.
        if (!(c >= 0 && c < Grid.Columns && r >= 0 && r < Grid.Rows)) return;
        int16_t& cell = Grid.Row(int32_t(r))[int32_t(c)];
        if (cell < Height) cell = Height;
    }
    void Segment(double ax, double ay, double bx, double by) const {
        const double dx = bx - ax, dy = by - ay;
        if (dx == 0 && dy == 0) return;
        // Steps are counted along the longer axis and stay shorter than its pitch: 10 pitches in X
        // give n = 10 and 11 steps.
        const double n = std::fabs(dx) >= std::fabs(dy) ? std::trunc(std::fabs(dx) / PitchX)
                                                        : std::trunc(std::fabs(dy) / PitchY);
        // Starts at 1, leaving out the start point: the caller sets it after a move, and otherwise
        // the previous draw ended there.
        for (double i = 1; i <= n + 1; ++i) Set(ax + i * dx / (n + 1), ay + i * dy / (n + 1));
    }
};

} // namespace

void DrawPathsIntoGrid(TGeneratorGrid& grid, std::span<const TVectorRecord> r, int16_t height) {
    const TReliefHeader& h = grid.Header;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0)) return;
    const TGridPen pen{grid, height, h.PitchX, h.PitchY, h.OriginX, h.OriginY};
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op != OpLine) continue;
        const TVectorRecord& a = r[i - 1];
        if (a.Op != OpLine && a.Op != OpMove) continue;
        const double ax = pen.SnapX(a.X), ay = pen.SnapY(a.Y);
        if (a.Op == OpMove) pen.Set(ax, ay);
        pen.Segment(ax, ay, pen.SnapX(r[i].X), pen.SnapY(r[i].Y));
    }
}

ErrorCode RasterizeContourGradientGrid(TGeneratorGrid& grid,
                                       std::span<const TVectorRecord> contours,
                                       const TContourGradientSettings& s, const TOffsetStore& store,
                                       std::string_view offsets, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    const double step = std::min<double>(h.PitchX, h.PitchY) / 2;
    if (contours.size() < 3 || !(step >= 0.0001) || grid.Rows <= 0 || grid.Columns <= 0 ||
        !(h.ZStep > 0))
        return ErrorCode::None;
    const double length = s.Curve.Length;
    // With a pitch of 0.1, step is 0.05 and the first offset lies at 0.0125.
    const double first = step / 4;
    // The first distance is always drawn, so the engine must reach it whatever the profile.
    const float w = OffsetWorkDistance(s.Area, float(std::max(length, first)));
    TOffsetPreparation prep;
    prep.Side = 1;
    prep.Dw = w;
    prep.RoundStep = float((s.SharpCorners ? 170.0 : 10.0) * std::numbers::pi / 180.0);
    prep.CornerLimit = kOffsetNoSharpCorners;
    // Must come before any tracing, which reads the store it prepares; Side and Dw are the same in
    // both.
    ErrorCode e = PrepareOffsets(contours, prep, store, progress);
    if (e != ErrorCode::None) return e;
    // Matches the loop's passes: length 1, step 0.05 and first 0.0125 give floor(19.75) + 1 = 20.
    // A length below first still counts one.
    const double count = std::max(1.0, std::floor((length - first) / step) + 1);
    progress.Begin(int32_t(std::min(count, 2e9)));
    TOffsetPaths paths;
    paths.Side = 1;
    paths.Dw = w;
    paths.Pieces = true;
    paths.ToleranceIndex = 1;
    std::vector<TVectorRecord> drawn;
    int32_t done = 0;
    for (double d = first;; d += step) {
        paths.Dt = float(d);
        e = TraceOffsetPaths(store, paths, offsets, "");
        if (e != ErrorCode::None) return e;
        drawn.clear();
        LoadRecords(offsets, drawn);
        DrawPathsIntoGrid(grid, drawn, ContourGradientLevel(s.Curve, s.BaseHeight, d, h.ZStep));
        progress.Step(++done);
        if (progress.Cancelled()) return ErrorCode::Cancelled;
        if (!(d + step <= length)) break;
    }
    // Runs once, after the last offset; a cancel or an error returns earlier, leaving the offsets
    // drawn so far with their gaps unfilled.
    FillGapsAlongRows(grid, 3);
    return ErrorCode::None;
}

} // namespace vumo
