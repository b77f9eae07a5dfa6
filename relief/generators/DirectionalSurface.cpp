// The directional surface's kernel: the contours turned so that the direction becomes the X
// axis, scanned line by line, every stretch inside them turned back and filled with the profile.
#include "relief/generators/DirectionalSurface.h"

#include "platform/Rounding.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// A quarter turn is exact, so that the directions along the axes give mirror images of each
// other point for point.
void DegreeCosSin(double degrees, double& c, double& s) {
    const double quarters = degrees / 90.0;
    if (quarters == std::round(quarters) && std::fabs(quarters) < 1e9) {
        static constexpr double kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
        const int k = int(((int64_t(quarters) % 4) + 4) % 4);
        c = kCos[k], s = kSin[k];
        return;
    }
    const double r = degrees * std::numbers::pi / 180.0;
    c = std::cos(r), s = std::sin(r);
}

int16_t HeightSteps(double h, float zStep) {
    const double v = RoundHalfEven(h / zStep);
    return int16_t(v == v ? std::clamp(v, -32766.0, 32767.0) : 0.0);
}

void RaisePoint(TGeneratorGrid& grid, double x, double y, int16_t v) {
    const TReliefHeader& h = grid.Header;
    const double r = RoundHalfEven((y - h.OriginY) / h.PitchY);
    const double c = RoundHalfEven((x - h.OriginX) / h.PitchX);
    if (!(r >= 0 && r < grid.Rows && c >= 0 && c < grid.Columns)) return;
    int16_t& cell = grid.Row(int32_t(r))[int32_t(c)];
    if (v > cell) cell = v;
}

double Sample(const TProfileCurve& p, int64_t k) {
    return p.Samples[size_t(std::clamp<int64_t>(k, 0, kProfileSamples - 1))];
}

} // namespace

TProfileCurve FlatCrossProfile() {
    TProfileCurve c;
    c.Length = 10000;
    c.Step = 10000.0f / float(kProfileSamples - 1);
    c.EndHeight = 1;
    c.Samples.fill(1.0f);
    return c;
}

double CrossProfileValue(const TProfileCurve& cross, double x) {
    if (x > cross.Length) return 1.0;
    if (!(cross.Step > 0)) return cross.Samples[0];
    return Sample(cross, int64_t(std::clamp(std::trunc(x / cross.Step), -1.0, 1e9)));
}

void FillDirectionalStretch(TGeneratorGrid& grid, const TProfileCurve& d, double px, double py,
                            double qx, double qy, double t, float base) {
    const TReliefHeader& h = grid.Header;
    if (!(h.PitchX > 0) || !(h.PitchY > 0) || !(h.ZStep > 0) || !(d.Length > 0)) return;
    const double dx = qx - px, dy = qy - py;
    double len = std::hypot(dx, dy);
    if (len == 0) len = 0.001;
    // The count is taken on the length, whichever way the stretch runs, so that a stretch
    // towards -X or -Y gets as many points as one towards +X or +Y.
    const double n = std::fabs(dx) > std::fabs(dy) ? RoundHalfEven(std::fabs(dx) / h.PitchX) + 1
                                                   : RoundHalfEven(std::fabs(dy) / h.PitchY) + 1;
    if (!(n >= 2)) {
        const double w = d.Length / len;
        const double height = Sample(d, (kProfileSamples - 1) / 2) * t / w + base;
        RaisePoint(grid, px, py, HeightSteps(height, h.ZStep));
        return;
    }
    // Point i of n lies at i / (n - 1) of the stretch, the last one at Q; its share of the
    // profile's samples is the same fraction of the last sample's number.
    const int64_t last = int64_t(std::min(n, 4e9)) - 1;
    for (int64_t i = 0; i <= last; ++i) {
        const double f = double(i) / double(last);
        const int64_t k = i * (kProfileSamples - 1) / last;
        RaisePoint(grid, px + f * dx, py + f * dy, HeightSteps(Sample(d, k) + base, h.ZStep));
    }
}

TGeneratorInputError RasterizeDirectionalSurfaceGrid(TGeneratorGrid& grid,
                                                     std::vector<TVectorRecord>& records,
                                                     const TDirectionalSurfaceSettings& s,
                                                     TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0))
        return TGeneratorInputError::None;
    if (records.size() > 1) {
        double c = 1, sn = 0;
        DegreeCosSin(s.Angle, c, sn);
        double yMin = 1e30, yMax = -1e30;
        for (TVectorRecord& r : records) {
            const double x = r.X, y = r.Y;
            r.X = float(x * c + y * sn);
            r.Y = float(-x * sn + y * c);
            yMin = std::min(yMin, double(r.Y)), yMax = std::max(yMax, double(r.Y));
        }
        const double height = yMax - yMin;
        const double yEnd = yMin - 0.1 * h.PitchY;
        std::vector<TRowCrossing> crossings;
        crossings.reserve(size_t(kScanCrossingCap) + 1);
        std::vector<float> xs;
        for (int64_t line = 0;; ++line) {
            const double distance = double(line) * h.PitchY;
            const double y = yMax - distance;
            if (y < yEnd) break;
            // A line that crosses the contours too often is left out, as one that misses them.
            if (IntersectContourWithRow(records.data(), int32_t(records.size()), crossings,
                                        h.PitchY / 20.0, y) != TGeneratorInputError::None ||
                crossings.empty())
                continue;
            xs.clear();
            for (const TRowCrossing& k : crossings)
                if (k.X >= -10000.0f) xs.push_back(+k.X);
            std::sort(xs.begin(), xs.end(), [](float a, float b) { return a > b; });
            const double x = s.CrossMode == 0         ? distance
                             : s.CrossMode == 1       ? height - distance
                             : distance <= height / 2 ? distance
                                                      : height - distance;
            const double t = CrossProfileValue(s.Cross, x);
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // The front end Q from the larger X, the rear end P from the smaller, turned back.
                const double x1 = xs[k], x2 = xs[k + 1];
                FillDirectionalStretch(grid, s.Direction, x2 * c - y * sn, x2 * sn + y * c,
                                       x1 * c - y * sn, x1 * sn + y * c, t, s.BaseHeight);
            }
            if (progress.Cancelled()) return TGeneratorInputError::Cancelled;
        }
    }
    FillGapsAlongRows(grid, 5);
    for (int pass = 0; pass < s.SmoothPasses; ++pass) SmoothGeneratorGrid(grid, s.SmoothPasses);
    return TGeneratorInputError::None;
}

} // namespace vumo
