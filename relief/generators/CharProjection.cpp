// The character projection's kernel: the fill of the contours, then the strokes along every path
// as bands and round caps, each point standing on the relief under the stroke's centre line.
#include "relief/generators/CharProjection.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vumo {

namespace {

constexpr double kSamePoint = 0.001; // mm: a repeated point of a path
constexpr double kTooShort = 0.0001; // mm: a segment without a direction

struct TPoint {
    double X, Y;
};

// The clamp comes before the cast because converting a double outside the int16_t range is
// undefined. Keeping the larger value lets bands and caps overlap freely and makes their drawing
// order irrelevant.
void PutMax(int16_t& cell, double v) {
    v = std::clamp(v, -32766.0, 32767.0);
    if (v > cell) cell = int16_t(v);
}

// Holds what one run shares, mostly by reference, so the curve, relief, grid and progress must
// outlive it. Heights are read from Relief and written to Grid, so a stroke never climbs on one
// drawn before it.
struct TProjection {
    const TProfileCurve& Curve;
    const TReliefGrid& Relief;
    float Base;
    TGeneratorGrid& Grid;
    TProgress& Progress;
    double Corner = CornerLimitFromAngle(2.0);

    // Turns millimetres into whole Z steps. Relief heights are already in steps and are added
    // after this: with a ZStep of 0.01, 1.234 mm becomes 123, and a relief of 50 below it gives
    // 173.
    double Steps(double heightMm) const { return RoundHalfEven(heightMm / Grid.Header.ZStep); }
    double Sample(double dist) const {
        // The quotient is cut, not rounded: with a Step of 0.05 a distance of 0.12 gives 2.4 and
        // takes sample 2. Only the upper end is limited, so dist must not be negative; the callers
        // pass lengths.
        const int32_t k = std::min(int32_t(dist / Curve.Step), kProfileSamples - 1);
        return Curve.Samples[size_t(k)];
    }
    // Grid rows count upwards from OriginY, the opposite of the relief's rows, which
    // ReliefHeightUnder has to turn round.
    double RowY(int32_t r) const { return double(Grid.Header.OriginY) + r * Grid.Header.PitchY; }
    double ColumnX(int32_t c) const { return double(Grid.Header.OriginX) + c * Grid.Header.PitchX; }

    // The disc of radius L around c, every point at the relief under c.
    bool Cap(const TPoint& c) {
        const TReliefHeader& h = Grid.Header;
        const double L = Curve.Length, under = ReliefHeightUnder(Relief, c.X, c.Y);
        const int32_t r1 = std::max(0, int32_t(std::ceil((c.Y - L - h.OriginY) / h.PitchY)));
        const int32_t r2 =
            std::min(Grid.Rows - 1, int32_t(std::floor((c.Y + L - h.OriginY) / h.PitchY)));
        for (int32_t r = r1; r <= r2; ++r) {
            const double dy = RowY(r) - c.Y;
            // Rounding in the row limits can leave dy a trace larger than L, and the square root
            // below would then get a negative number.
            if (std::fabs(dy) > L) continue;
            const double w = std::sqrt(L * L - dy * dy);
            // The column range is taken slightly too wide on purpose; the exact distance test
            // inside the loop drops the points beyond the radius.
            const double a = std::max(0.0, std::trunc((c.X - w - h.OriginX) / h.PitchX));
            const double b =
                std::min(double(Grid.Columns - 1), RoundHalfEven((c.X + w - h.OriginX) / h.PitchX));
            int16_t* row = Grid.Row(r);
            for (int32_t col = int32_t(a); col <= int32_t(b); ++col) {
                const double dist = std::hypot(ColumnX(col) - c.X, dy);
                if (dist > L) continue;
                PutMax(row[col], Steps(Base + Sample(dist)) + under);
            }
            if (Progress.Cancelled()) return false;
        }
        return true;
    }

    // The polygon's grid points, each at the profile of its distance from P -> Q (from Q past
    // the segment) plus the relief at that foot.
    template <size_t N>
    bool Band(const std::array<TPoint, N>& poly, const TPoint& p, const TPoint& q) {
        const TReliefHeader& h = Grid.Header;
        const double L = Curve.Length;
        double y1 = poly[0].Y, y2 = poly[0].Y;
        for (const TPoint& v : poly) y1 = std::min(y1, v.Y), y2 = std::max(y2, v.Y);
        const int32_t r1 = std::max(0, int32_t(std::floor((y1 - h.OriginY) / h.PitchY)));
        const int32_t r2 = std::min(Grid.Rows - 1, int32_t(std::ceil((y2 - h.OriginY) / h.PitchY)));
        const double dx = q.X - p.X, dy = q.Y - p.Y, d2 = dx * dx + dy * dy;
        std::vector<double> xs;
        for (int32_t r = r2; r >= r1; --r) {
            const double y = RowY(r);
            xs.clear();
            for (size_t i = 0; i < N; ++i) {
                const TPoint &a = poly[i], &b = poly[(i + 1) % N];
                // An edge counts only if exactly one end lies above the row. A vertex on the row
                // between a lower and a higher neighbour is thus counted once, level edges are
                // skipped, and the division below never meets a zero height. A closed polygon
                // always gives an even number of crossings.
                if ((a.Y > y) == (b.Y > y)) continue;
                xs.push_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
            }
            std::sort(xs.begin(), xs.end());
            int16_t* row = Grid.Row(r);
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                const double a = std::max(0.0, std::ceil((xs[k] - h.OriginX) / h.PitchX));
                const double b = std::min(double(Grid.Columns - 1),
                                          std::floor((xs[k + 1] - h.OriginX) / h.PitchX));
                for (int32_t col = int32_t(a); col <= int32_t(b); ++col) {
                    const double x = ColumnX(col);
                    // The foot's position along the segment, 0 at p and 1 at q. The division needs
                    // p and q apart, which Segment ensures by sending short segments to Cap. For p
                    // (0,0), q (10,0) and the point (11,1), t is 1.1, so the foot is q and the
                    // distance 1.41.
                    const double t = ((x - p.X) * dx + (y - p.Y) * dy) / d2;
                    const TPoint f = t >= 0 && t <= 1 ? TPoint{p.X + t * dx, p.Y + t * dy} : q;
                    const double dist = std::hypot(x - f.X, y - f.Y);
                    const double hgt = dist >= L ? double(Curve.EndHeight) : Sample(dist);
                    PutMax(row[col], Steps(hgt + Base) + ReliefHeightUnder(Relief, f.X, f.Y));
                }
            }
            if (Progress.Cancelled()) return false;
        }
        return true;
    }

    // The segment P -> Q with the point after Q (none at the path's end).
    bool Segment(const TPoint& p, const TPoint& q, const TPoint* next) {
        const double L = Curve.Length;
        const double dx = q.X - p.X, dy = q.Y - p.Y, d = std::hypot(dx, dy);
        // A segment this short gets a disc at its start instead of a band; with L = 2 that means
        // up to 1 mm. The test also keeps d above zero for the divisions below.
        if (d <= L / 2) return Cap(p);
        const double nx = -dy / d * L, ny = dx / d * L; // the left normal of length L
        bool corner = next == nullptr;
        double ex = 0, ey = 0, e = 0;
        if (!corner) {
            ex = next->X - q.X, ey = next->Y - q.Y, e = std::hypot(ex, ey);
            // Without a usable direction for the following segment no joint can be computed, and
            // dividing by e would fail, so the point is treated as a corner.
            corner = e < kTooShort || d < kTooShort;
        }
        if (!corner) {
            // The squared length of the sum of the two unit directions measures the turn without
            // an angle function: 4 for straight on, 2 for a right angle, 0 for a full reversal. A
            // value below the limit is a corner.
            const double sx = dx / d + ex / e, sy = dy / d + ey / e;
            corner = sx * sx + sy * sy < Corner;
        }
        if (corner) {
            const std::array<TPoint, 4> rect = {
                TPoint{p.X - nx, p.Y - ny}, TPoint{p.X + nx, p.Y + ny}, TPoint{q.X + nx, q.Y + ny},
                TPoint{q.X - nx, q.Y - ny}};
            // The square-ended band leaves a gap on the outer side of the turn, which the disc at
            // q closes. The same disc rounds the path's end.
            return Band(rect, p, q) && Cap(q);
        }
        // The outer side of the turn: right of the path for a left turn.
        const double s = dx * ey - dy * ex > 0 ? -1 : 1;
        const double mx = -ey / e * L, my = ex / e * L;
        // For a slight bend the rectangle gains a thin triangle on the outer side, from this
        // segment's normal at q to the next one's. A following band starts on that second normal,
        // so the two meet without a gap and no disc is needed.
        const std::array<TPoint, 6> poly = {TPoint{p.X - s * nx, p.Y - s * ny},
                                            TPoint{p.X + s * nx, p.Y + s * ny},
                                            TPoint{q.X + s * nx, q.Y + s * ny},
                                            TPoint{q.X + s * mx, q.Y + s * my},
                                            q,
                                            TPoint{q.X - s * nx, q.Y - s * ny}};
        return Band(poly, p, q);
    }

    // One path: a start and its line points, with a window of the last three distinct points.
    bool Path(const std::vector<TPoint>& path) {
        // Draws each segment once its successor is known, since the shape at q depends on the next
        // direction. Points A, B, C, D give the segments AB with C, BC with D, and last CD with
        // none. A lone start point draws nothing.
        if (path.size() < 2) return true;
        if (!Cap(path[0])) return false;
        std::vector<TPoint> window{path[0], path[1]};
        for (size_t i = 2; i < path.size(); ++i) {
            const TPoint& v = path[i];
            // The comparison is with the last point kept, not the last one read, so a run of tiny
            // steps still adds a point once it has moved far enough. The first two points enter
            // unchecked; if they coincide, Segment draws only a disc.
            if (std::hypot(v.X - window.back().X, v.Y - window.back().Y) <= kSamePoint) continue;
            window.push_back(v);
            if (!Segment(window[0], window[1], &window[2])) return false;
            window.erase(window.begin());
        }
        return Segment(window[0], window[1], nullptr);
    }
};

} // namespace

int16_t ReliefHeightUnder(const TReliefGrid& relief, double x, double y) {
    const TReliefHeader& h = relief.Header;
    const int32_t rows = int32_t(relief.Rows.size());
    if (rows == 0 || relief.Rows[0].empty() || !(h.PitchX > 0) || !(h.PitchY > 0)) return 0;
    const int32_t columns = int32_t(relief.Rows[0].size());
    // Points outside the relief take the height of its nearest edge. With 100 rows, r = 0 at the
    // bottom reads Rows[99] below.
    const double c = std::clamp(RoundHalfEven((x - h.OriginX) / h.PitchX), 0.0, columns - 1.0);
    const double r = std::clamp(RoundHalfEven((y - h.OriginY) / h.PitchY), 0.0, rows - 1.0);
    // The rows run from the top down.
    const std::vector<int16_t>& row = relief.Rows[size_t(rows - 1 - int32_t(r))];
    // The column count comes from the first row only, so a shorter row is checked here and yields
    // 0.
    return size_t(c) < row.size() ? row[size_t(c)] : 0;
}

bool RasterizeCharProjectionGrid(const std::vector<TVectorRecord>& records,
                                 const TProfileCurve& curve, const TReliefGrid& relief, float base,
                                 bool fill, TGeneratorGrid& grid, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    // Unusable input returns true, since false is reserved for a cancel. The negated comparisons
    // also catch NaN.
    if (!(curve.Length > 0) || grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) ||
        !(h.PitchY > 0) || !(h.ZStep > 0))
        return true;
    TProjection o{curve, relief, base, grid, progress};
    if (fill && records.size() >= 4) {
        TExtentsPairH2R bounds{};
        bounds.Min = {0, 1e30f, 1e30f};
        bounds.Max = {0, -1e30f, -1e30f};
        for (const TVectorRecord& r : records)
            bounds.Min.X = std::min(+bounds.Min.X, +r.X),
            bounds.Min.Y = std::min(+bounds.Min.Y, +r.Y),
            bounds.Max.X = std::max(+bounds.Max.X, +r.X),
            bounds.Max.Y = std::max(+bounds.Max.Y, +r.Y);
        // The fill's height above the relief is the same everywhere and is computed once. Each
        // filled point then adds the relief below itself, whereas stroke points use the relief
        // below their foot on the centre line.
        const double top = o.Steps(double(GetProfileCurveMax(curve)) + base);
        const TGeneratorInputError e = ScanContourRows(
            grid, records.data(), int32_t(records.size()), bounds, TRowScanCrossingRule::SkipLine,
            progress, 0, [&](int16_t* row, float, const std::vector<TColumnSpan>& spans) {
                // The scan hands over a row pointer, so the index is recovered from its offset in
                // the cells: with 200 columns an offset of 600 is row 3.
                const int32_t r = int32_t((row - grid.Cells.data()) / grid.Columns);
                for (const TColumnSpan& s : spans)
                    for (int32_t c = s.First; c <= s.Last; ++c)
                        PutMax(row[c], top + ReliefHeightUnder(relief, o.ColumnX(c), o.RowY(r)));
            });
        if (e == TGeneratorInputError::Cancelled) return false;
    }
    const int32_t n = int32_t(records.size());
    if (n > 100) progress.Begin(n);
    std::vector<TPoint> path;
    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord& r = records[size_t(i)];
        // A move first draws the path collected so far, then starts a new one; at the first move
        // that path is empty and draws nothing. Line records before any move are skipped.
        if (r.Op == OpMove) {
            if (!o.Path(path)) return false;
            path.assign(1, TPoint{r.X, r.Y});
        } else if (IsLineOp(r.Op) && !path.empty()) {
            path.push_back(TPoint{r.X, r.Y});
        }
        if (n > 100 && i % 64 == 0) progress.Step(i);
    }
    // No move follows the last path, so it is drawn here.
    return o.Path(path);
}

} // namespace vumo
