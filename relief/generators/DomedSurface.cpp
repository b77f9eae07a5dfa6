// The domed surface's kernel: the dome's shape, its fit to the contours, and the contours scanned
// row by row, every point inside taking the faded dome height above the base.
#include "relief/generators/DomedSurface.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/generators/ContourDistance.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// Computes the height of an elliptical dome and rasterizes it inside contours. The shape functions
// convert between height, radii and foot ellipse, and the fit uses the same relations to derive
// radii from the contours' bounds. The grid kernel scans the contours by rows, multiplies the dome
// height by a fade taken from the distance to the nearest edge, adds the base and keeps the higher
// value. With Height 2 and both radii 5, the centre gives 5 - (5 - 2) = 2, and at distance 4 the
// root is 3, so the height is 0.
double DomeHeightAt(const TDomeShape& d, double x, double y) {
    const double a = d.Height, h = d.RadiusX, i = d.RadiusY;
    if (!(h > 0) || !(i > 0)) return 0;
    const double u = (x - d.CentreX) * i / h, v = y - d.CentreY;
    const double root = i * i - u * u - v * v;
    if (!(root >= 0)) return 0;
    const double z = std::sqrt(root) - (i - a);
    return z > 0 ? z : 0;
}

// For Height 2, RadiusY 5 and RadiusX 10 the half-axes are sqrt(25 - 9) = 4 along Y and 4 * 10 / 5
// = 8 along X.
void DomeFootAxes(const TDomeShape& d, double& footX, double& footY) {
    footX = footY = 0;
    const double h = d.RadiusX, i = d.RadiusY;
    if (!(h > 0) || !(i > 0)) return;
    // Beyond the radius the cap is the whole half sphere: its foot is the ellipse of the radii.
    const double a = std::min(std::fabs(double(d.Height)), i);
    footY = std::sqrt(std::max(i * i - (i - a) * (i - a), 0.0));
    footX = footY * h / i;
}

void SetDomeHeightKeepingFoot(TDomeShape& d, float height) {
    double footX = 0, footY = 0;
    // The foot has to be measured before Height is overwritten, as it depends on the old height.
    DomeFootAxes(d, footX, footY);
    d.Height = height;
    // Without a foot or with height 0 only Height changes; the radii stay, since the formula would
    // divide by zero.
    if (!(footY > 0) || !(height != 0)) return;
    // A foot of 4 raised to height 1 gives (16 + 1) / 2 = 8.5, so a flatter dome gets a larger
    // radius.
    const double i = (footY * footY + double(height) * height) / (2.0 * height);
    d.RadiusY = float(i);
    d.RadiusX = float(i * footX / footY);
}

// The limits are inclusive: a smaller radius of exactly 5 gives 0.5, one just above it 0.8.
float DomeFadeWidth(float radiusX, float radiusY) {
    const float r = std::min(radiusX, radiusY);
    if (r <= 1) return 0.2f;
    if (r <= 2) return 0.3f;
    if (r <= 5) return 0.5f;
    if (r <= 10) return 0.8f;
    if (r <= 20) return 1.3f;
    if (r <= 50) return 2.0f;
    return 3.0f;
}

// Keeps RadiusY above the height, so the cap stays below a half sphere. Height 5 with radii 4 and
// 6 becomes 5.001 and 6.
void RaiseDomeRadii(TDomeShape& d) {
    const float least = d.Height + 0.001f;
    if (d.RadiusX < least) d.RadiusX = least;
    if (d.RadiusY < least) d.RadiusY = least;
}

namespace {

// Where the ray from the origin through (ax, ay) meets the segment p-q: the distance along the
// ray, or -1 when it misses.
double RayHitDistance(double ax, double ay, double px, double py, double qx, double qy) {
    const double ex = qx - px, ey = qy - py;
    const double den = ax * ey - ay * ex;
    // A ray parallel to the segment counts as a miss, even when both lie on one line.
    if (den == 0) return -1;
    const double t = (px * ey - py * ex) / den; // along the ray, in units of (ax, ay)
    const double s = (px * ay - py * ax) / den; // along the segment
    // Both ends of the segment count as hits, so a ray through a corner shared by two edges is not
    // lost between them.
    if (!(t > 0) || s < 0 || s > 1) return -1;
    return t * std::hypot(ax, ay);
}

} // namespace

// The early returns leave width as the caller passed it, so it needs a value beforehand.
TDomeShape FitDomeToContours(const std::vector<TVectorRecord>& records, float height,
                             float& width) {
    TDomeShape d;
    d.Height = height;
    if (records.size() < 2) return d;
    float x0 = records[0].X, x1 = x0, y0 = records[0].Y, y1 = y0;
    for (const TVectorRecord& r : records) {
        x0 = std::min(+x0, +r.X), x1 = std::max(+x1, +r.X);
        y0 = std::min(+y0, +r.Y), y1 = std::max(+y1, +r.Y);
    }
    d.CentreX = (x0 + x1) / 2, d.CentreY = (y0 + y1) / 2;
    const double boxW = double(x1) - x0, boxH = double(y1) - y0;
    if (!(boxW > 0) || !(boxH > 0)) return d;
    // The first quadrant of the ellipse of the bounds' proportions as 30 edges.
    const double q = boxH / boxW;
    double px[31], py[31];
    for (int k = 0; k <= 30; ++k) {
        const double a = double(k) * 3 * kPi / 180;
        px[k] = std::cos(a), py[k] = q * std::sin(a);
    }
    double scale = 1;
    // Finds the largest factor by which a line point lies outside the unit ellipse. For a
    // rectangle of 100 by 40 the corner offset (50, 20) meets the ellipse near (0.707, 0.283),
    // giving a scale of about 70.7 and a foot of about 70.7 by 28.3.
    for (const TVectorRecord& r : records) {
        if (r.Op != OpLine && r.Op != OpLine3D) continue;
        // Absolute offsets fold the point into the first quadrant; by symmetry the quarter ellipse
        // is enough.
        const double ax = std::fabs(double(r.X) - d.CentreX),
                     ay = std::fabs(double(r.Y) - d.CentreY);
        const double dist = std::hypot(ax, ay);
        if (!(dist > 0)) continue;
        for (int k = 0; k < 30; ++k) {
            const double hit = RayHitDistance(ax, ay, px[k], py[k], px[k + 1], py[k + 1]);
            if (hit < 0) continue;
            if (dist > hit) scale = std::max(scale, dist / hit);
            break;
        }
    }
    const double footX = scale, footY = scale * q;
    const double a = height;
    // Height 0 would divide by zero, so the radii stay 0 until RaiseDomeRadii lifts them.
    if (a != 0) {
        const double i = (footY * footY + a * a) / (2 * a);
        d.RadiusY = float(i);
        d.RadiusX = float(i * footX / footY);
    }
    // Taken from the fitted radii, before RaiseDomeRadii may enlarge them.
    width = DomeFadeWidth(d.RadiusX, d.RadiusY);
    RaiseDomeRadii(d);
    return d;
}

double DomeEdgeDistanceSq(const std::vector<TVectorRecord>& records, double x, double y,
                          double start) {
    double best = start;
    for (size_t k = 1; k < records.size(); ++k) {
        if (records[k].Op != OpLine) continue;
        const TVectorRecord& a = records[k - 1];
        const TVectorRecord& b = records[k];
        bool onSegment = false;
        double s = PointSegmentDistanceSq(a, b, float(x), float(y), onSegment);
        if (!onSegment) {
            // Testing only the segment's end is enough in a closed chain of lines, where each
            // start is another segment's end.
            const double ex = x - b.X, ey = y - b.Y;
            s = ex * ex + ey * ey;
        }
        if (s < best) best = s;
    }
    return best;
}

TProfileCurve DomeFadeProfile(uint8_t transition, float width) {
    TProfileCurve curve;
    BuildProfileCurveFromShape(transition, curve, width, 1, 1.0f, 0);
    return curve;
}

TGeneratorInputError RasterizeDomedSurfaceGrid(TGeneratorGrid& grid,
                                               const std::vector<TVectorRecord>& records,
                                               const TExtentsPairH2R& bounds,
                                               const TDomeSettings& s, TProgress& progress,
                                               int threads) {
    const TReliefHeader& h = grid.Header;
    // Unusable input leaves the grid as it was and is not reported as an error.
    if (records.size() < 2 || grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) ||
        !(h.PitchX > 0) || !(h.ZStep > 0))
        return TGeneratorInputError::None;
    const TProfileCurve fade = DomeFadeProfile(s.Transition, s.Width);
    // The search starts one unit beyond the fade. With length 2 it starts at 9, so deep inner
    // points report distance 3, already past the profile's end.
    const double far = (double(fade.Length) + 1) * (double(fade.Length) + 1);
    const TGeneratorInputError e = ScanContourRows(
        grid, records.data(), int32_t(records.size()), bounds, TRowScanCrossingRule::SkipLine,
        progress, threads, [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
            for (const TColumnSpan& span : spans)
                for (int32_t col = span.First; col <= span.Last; ++col) {
                    // Every other column; the gaps are filled along the row afterwards.
                    if (col % 2 != 0 && col > span.First + 1 && col < span.Last - 1) continue;
                    const double x = double(h.OriginX) + double(col) * h.PitchX;
                    const double dist = std::sqrt(DomeEdgeDistanceSq(records, x, y, far));
                    const double t = ProfileHeightAtDistance(fade, float(dist));
                    const double z = t * DomeHeightAt(s.Shape, x, y) + s.BaseHeight;
                    const double v = RoundHalfEven(z / h.ZStep);
                    // -32767 marks an empty point: the lowest value stays one above it.
                    const int16_t value = int16_t(std::clamp(v == v ? v : 0.0, -32766.0, 32767.0));
                    if (value > row[col]) row[col] = value;
                }
        });
    // Any scan error returns before the filling, so the skipped columns remain as gaps.
    if (e != TGeneratorInputError::None) return e;
    FillGapsAlongRows(grid, 2);
    return TGeneratorInputError::None;
}

} // namespace vumo
