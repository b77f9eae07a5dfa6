// The poly radius's kernel: the radius profile, the body's height beside the line, and the
// rectangle round the line scanned row by row.
#include "relief/generators/PolyRadius.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/generators/TypedProfiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// The radii are clamped on a copy of each record, so the caller's points stay as they were.
// MaxRadius starts at 0, so an empty list or one with only negative radii gives 0. Nothing is
// sorted: PolyRadiusAt relies on X rising in file order.
TPolyRadiusProfile MakePolyRadiusProfile(const std::vector<TH2RRecord>& points) {
    TPolyRadiusProfile p;
    for (TH2RRecord r : points) {
        if (r.Op != OpLine && r.Op != OpLine3D) continue;
        if (r.Y < 0) r.Y = 0;
        p.MaxRadius = std::max(p.MaxRadius, double(r.Y));
        p.Points.push_back(r);
    }
    return p;
}

double PolyRadiusAt(const TPolyRadiusProfile& profile, double p) {
    const std::vector<TH2RRecord>& v = profile.Points;
    if (v.size() < 2) return 0;
    // The search starts at the second point so that v[i - 1] exists. With the points (0, 2) and
    // (10, 4), p = 5 stops at i = 1 and gives 2 + 2 / 10 * 5 = 3.
    size_t i = 1;
    while (i < v.size() && double(v[i].X) < p) ++i;
    if (i == v.size()) return 0;
    const double x0 = v[i - 1].X, y0 = v[i - 1].Y, y1 = v[i].Y;
    const double dp = std::max(p - x0, 0.0001);
    // Holding the length to at least dp avoids a division by zero at a vertical step and keeps the
    // fraction from passing 1. The points (0, 0) and (0, 5) with p = 0 give dp = length = 0.0001
    // and so the radius 5.
    const double length = std::max(double(v[i].X) - x0, dp);
    return y0 + (y1 - y0) / length * dp;
}

double PolyRadiusHeight(const TPolyRadiusProfile& profile, const TH2RRecord& a, const TH2RRecord& b,
                        double x, double y) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, l2 = dx * dx + dy * dy;
    if (!(l2 > 0)) return 0;
    // t is the foot of the perpendicular as a fraction of the line, 0 at a and 1 at b; times the
    // line's length it becomes the profile position.
    const double t = ((x - a.X) * dx + (y - a.Y) * dy) / l2;
    double d = 0, p = 0;
    if (t >= 0 && t <= 1) {
        d = std::hypot(a.X + t * dx - x, a.Y + t * dy - y);
        p = t * std::sqrt(l2);
    } else {
        d = std::hypot(double(b.X) - x, double(b.Y) - y);
        p = std::sqrt(l2);
    }
    const double r = PolyRadiusAt(profile, p);
    // Written as a negation so that a NaN also ends here. Past this test the root's argument is
    // positive: r = 5 and d = 3 give a height of 4.
    if (!(std::fabs(d) < r)) return 0;
    return std::min(std::sqrt(r * r - d * d), profile.MaxRadius);
}

namespace {

// The crossings of the scan line y with the rectangle's four edges, each strictly inside its
// edge; false when the line meets a corner.
bool RectangleCrossings(const double (&cx)[4], const double (&cy)[4], double y,
                        std::vector<double>& xs) {
    xs.clear();
    for (int k = 0; k < 4; ++k) {
        // A corner belongs to two edges, and the strict test on t below would count it for
        // neither. Refusing the line lets the caller move it and try again.
        if (cy[k] == y) return false;
        const int m = (k + 1) % 4;
        if (cy[m] == cy[k]) continue;
        const double t = (y - cy[k]) / (cy[m] - cy[k]);
        if (t > 0 && t < 1) xs.push_back(cx[k] + t * (cx[m] - cx[k]));
    }
    // No crossing at all is also an even number and returns true, so the caller must still test
    // for exactly two.
    return xs.size() % 2 == 0;
}

} // namespace

TPolyRadiusError RasterizePolyRadiusGrid(TGeneratorGrid& grid, const TH2RRecord& a,
                                         const TH2RRecord& b, const TPolyRadiusProfile& profile,
                                         float baseHeight, float targetHeight,
                                         TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    if (a.X == b.X && a.Y == b.Y) return TPolyRadiusError::NotALine;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0) || !(h.ZStep > 0))
        return TPolyRadiusError::None;
    float nx = 0, ny = 0;
    SegmentNormal(a.X, a.Y, b.X, b.Y, float(profile.MaxRadius), nx, ny);
    // Corners B - n, A - n, A + n, B + n.
    const double cx[4] = {double(b.X) - nx, double(a.X) - nx, double(a.X) + nx, double(b.X) + nx};
    const double cy[4] = {double(b.Y) - ny, double(a.Y) - ny, double(a.Y) + ny, double(b.Y) + ny};
    const double top = *std::max_element(cy, cy + 4), bottom = *std::min_element(cy, cy + 4);
    double y = SnapToReliefRowF(h, float(top));
    // Five nudges at most move a line by a quarter of the pitch. With a pitch of 0.1, a line on
    // the row at 2.0 ends at 2.025 or lower and still rounds to that row.
    const double nudge = double(h.PitchY) / 20;
    progress.Begin(std::max(1, int32_t((y - bottom) / h.PitchY) + 1));
    int32_t line = 0;
    std::vector<double> xs;
    while (y >= bottom) {
        bool fit = RectangleCrossings(cx, cy, y, xs);
        for (int tries = 1; !fit && tries < 6; ++tries) {
            y += nudge; // the moved line stays moved
            fit = RectangleCrossings(cx, cy, y, xs);
        }
        const double at = RoundHalfEven((y - h.OriginY) / h.PitchY);
        // A scan line off the grid writes nothing (its heights would pile on the edge row).
        if (fit && xs.size() == 2 && at >= 0 && at < grid.Rows) {
            int16_t* row = grid.Row(int32_t(at));
            const double x1 = std::min(xs[0], xs[1]), x2 = std::max(xs[0], xs[1]);
            // The left end stays unclamped for the loop's test. With 100 columns, a span from -3
            // to 4 fills columns 0 to 4, while one from 120 to 130 has j = 99 and fills none.
            const double i = RoundHalfEven((x1 - h.OriginX) / h.PitchX);
            const double j =
                std::min(RoundHalfEven((x2 - h.OriginX) / h.PitchX), double(grid.Columns - 1));
            for (int32_t c = int32_t(std::max(i, 0.0)); i < grid.Columns && j >= 0 && c <= j; ++c) {
                const double x = double(c) * h.PitchX + h.OriginX;
                double v = PolyRadiusHeight(profile, a, b, x, y);
                // The base height lifts only points under the body. With a Z step of 0.001, a
                // height of 2.5 on a base of 1 is stored as 3500; outside the body v stays 0.
                if (v > 0) v += baseHeight;
                const double z = std::clamp(RoundHalfEven(v / h.ZStep), -32766.0, 32767.0);
                if (z > row[c]) row[c] = int16_t(z);
            }
        }
        progress.Step(++line);
        if (progress.Cancelled()) return TPolyRadiusError::Cancelled;
        y -= h.PitchY;
    }
    if (targetHeight > 0.009f) ScaleGridToHeight(grid, targetHeight);
    return TPolyRadiusError::None;
}

} // namespace vumo
