/*
 * Computes the ellipse's cap as plain numbers, without touching the screen or any file. One part
 * turns centre, height and radii into grid values row by row, the edit functions bring a height
 * and its radii into line with each other, and the last part gives the cap's base ellipse as a
 * polyline. The sign of the height picks dome or dish in the grid, while the outline is the same
 * for both. Nothing is kept between calls: each works on the grid or the values passed in.
 */
#include "relief/generators/Ellipse.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// The grid column nearest to x, limited to the grid.
int32_t NearestColumn(const TReliefHeader& h, int32_t columns, double x) {
    const double k = RoundHalfEven((x - h.OriginX) / h.PitchX);
    // The negated test also sends a NaN quotient to column 0, before it can reach the integer
    // cast.
    if (!(k >= 0)) return 0;
    return int32_t(std::min(k, double(columns - 1)));
}

int16_t CapValue(double z, float zStep) {
    const double v = RoundHalfEven(z / zStep);
    // -32767 marks an empty point: the lowest value stays one above it.
    return int16_t(std::clamp(v, -32766.0, 32767.0));
}

} // namespace

TGeneratorInputError RasterizeEllipsoidCap(TGeneratorGrid& grid, float centreX, float centreY,
                                           float height, float radiusX, float radiusY,
                                           float baseHeight, TProgress& progress) {
    const TReliefHeader& hd = grid.Header;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(hd.PitchX > 0) || !(hd.PitchY > 0) ||
        !(hd.ZStep > 0) || !(radiusX > 0) || !(radiusY > 0) || !std::isfinite(height))
        return TGeneratorInputError::None;
    const double a = radiusX, b = radiusY;
    double h = height;
    // The cap stays lower than the half ellipsoid, so its base ellipse has a size.
    if (a - 0.0001 < std::fabs(h)) h = std::copysign(a - 0.0002, h);
    if (b - 0.0001 < std::fabs(h)) h = std::copysign(b - 0.0002, h);
    if (!(std::fabs(h) > 0)) return TGeneratorInputError::None;
    // Scaling X by s turns the ellipsoid into a sphere of radius r = radiusY, cut by a plane c
    // from its centre. Radii 10 and 5 with height -2 give s = 0.5, c = 3, m = 4 and mx = 8: at x =
    // 8 the scaled distance is 4, the sphere is 3 high there and z is 0.
    const double r = b, s = b / a, r2 = r * r;
    const double c = r - std::fabs(h);
    const double m = std::sqrt(std::max(r2 - c * c, 0.0)); // base half-axis in Y
    const double mx = m / s;                               // and in X
    const double cx = centreX, cy = centreY;

    const int32_t firstColumn = NearestColumn(hd, grid.Columns, cx - mx);
    const int32_t lastColumn = NearestColumn(hd, grid.Columns, cx + mx);
    const int32_t top = SelectGridRow(grid, float(cy + m));
    double yEnd = cy - m - 0.0001;
    if (yEnd < hd.OriginY) yEnd = hd.OriginY;
    if (yEnd > double(hd.OriginY) + double(grid.Rows) * hd.PitchY)
        return TGeneratorInputError::None;

    progress.Begin(top + 1);
    for (int32_t row = top; row >= 0; --row) {
        const double y = double(hd.OriginY) + double(row) * hd.PitchY;
        // Rows run downwards, so the first one below the cap's lower edge ends the loop; the top
        // row is worked in any case.
        if (row < top && y < yEnd) break;
        const double dy2 = (y - cy) * (y - cy);
        int16_t* cells = grid.Row(row);
        for (int32_t k = firstColumn; k <= lastColumn; ++k) {
            const double x = double(hd.OriginX) + double(k) * hd.PitchX;
            const double dx = (x - cx) * s;
            const double u = dx * dx + dy2;
            if (u >= r2) continue;
            double z;
            if (h < 0) {
                z = std::max(std::sqrt(r2 - u) - c, 0.0);
            } else {
                // Beyond the rim the sphere would go on rising above h, so those points are set to
                // 0 and skipped below.
                z = r - std::sqrt(r2 - u);
                if (z > h) z = 0;
            }
            if (z == 0) continue;
            const int16_t v = CapValue(z + baseHeight, hd.ZStep);
            // CapValue gives at least -32766, so a cap value wins over an empty point too.
            if (v > cells[k]) cells[k] = v;
        }
        progress.Step(top - row + 1);
        if (progress.Cancelled()) return TGeneratorInputError::Cancelled;
    }
    return TGeneratorInputError::None;
}

namespace {

constexpr float kLeast = 0.001f;

// The height scaled down so that it stays below the radius (its sign kept).
void LowerHeightTo(TEllipseValues& v, float radius) {
    const float a = std::fabs(v.Height);
    if (a - kLeast > radius && a > 0) v.Height = v.Height * (radius - kLeast) / a;
}

} // namespace

void SetEllipseShownHeight(TEllipseValues& v, float shown) {
    v.Height = -shown;
    const float least = std::fabs(v.Height) + kLeast;
    v.RadiusX = std::max(v.RadiusX, least);
    v.RadiusY = std::max(v.RadiusY, least);
}

void SetEllipseRadiusX(TEllipseValues& v, float radius) {
    LowerHeightTo(v, radius);
    v.RadiusX = radius;
}

void SetEllipseRadiusY(TEllipseValues& v, float radius) {
    LowerHeightTo(v, radius);
    v.RadiusY = radius;
}

void SetEllipseRadii(TEllipseValues& v, float radiusX) {
    // The radii keep their difference, not their ratio: 10 and 6 with a new 12 give d = 2, so 12
    // and 8. Only the floor kLeast breaks this.
    const float d = radiusX - v.RadiusX;
    v.RadiusX = std::max(v.RadiusX + d, kLeast);
    v.RadiusY = std::max(v.RadiusY + d, kLeast);
    LowerHeightTo(v, v.RadiusX);
    LowerHeightTo(v, v.RadiusY);
}

void RaiseEllipseRadii(TEllipseValues& v) {
    const float least = std::fabs(v.Height) + kLeast;
    if (v.RadiusX < least) v.RadiusX = least;
    if (v.RadiusY < least) v.RadiusY = least;
}

TEllipseFit FitEllipseForOk(TEllipseValues& v) {
    const float a = std::fabs(v.Height);
    if (!(v.RadiusX - 0.0001f < a) && !(v.RadiusY - 0.0001f < a)) return TEllipseFit::Fits;
    if (a < kLeast || v.RadiusX < kLeast || v.RadiusY < kLeast) return TEllipseFit::Nothing;
    // The cuts run in turn, so the smaller radius decides: height -12 with radii 10 and 8 becomes
    // -9.999, then -7.999.
    if (std::fabs(v.Height) > v.RadiusX - kLeast)
        v.Height = std::copysign(v.RadiusX - kLeast, v.Height);
    if (std::fabs(v.Height) > v.RadiusY - kLeast)
        v.Height = std::copysign(v.RadiusY - kLeast, v.Height);
    return TEllipseFit::Cut;
}

std::vector<TH2RRecord> EllipseCapOutline(float cx, float cy, float radiusX, float radiusY,
                                          float height, float viewScale) {
    std::vector<TH2RRecord> points;
    if (!(radiusX > 0) || !(radiusY > 0) || height == 0 || !std::isfinite(height)) return points;
    const double ry = radiusY, h = std::min(double(std::fabs(height)), ry);
    const double g = std::sqrt(ry * ry - (ry - h) * (ry - h));
    const double l = g * radiusX / ry;
    // Points lie about 5 pixels apart along a circle of radius g. With g = 4 and 10 pixels per
    // millimetre n is 8, giving 49 inner points 1/8 radian apart. For n = 0 inner is -1, so the
    // division by n is not reached.
    const double n = std::min(g * std::max(double(viewScale), 0.0) / 5, 28.0);
    points.push_back({OpMove, float(cx + l), cy});
    const int64_t inner = int64_t(RoundHalfEven(std::fabs(2 * kPi * n))) - 1;
    for (int64_t k = 1; k <= inner; ++k) {
        const double t = double(k) / n;
        points.push_back({OpLine, float(cx + l * std::cos(t)), float(cy + g * std::sin(t))});
    }
    points.push_back({OpLine, float(cx + l), cy});
    return points;
}

} // namespace vumo
