/*
 * Draws a turned and tilted relief into a pixel raster and builds the lit height grid of its
 * rendered image. TReliefProjector takes relief points to a plane, ViewRasterPoint takes that
 * plane to pixels, and FillPolygon and RasterLine paint there. No depth is stored per pixel: what
 * is painted later covers what was there, so the row and column order of the loops decides what
 * stays visible. RenderReliefGrid works on one grid in place, first projecting, then smoothing,
 * then shading.
 */
#include "relief/view3d/ReliefProjectionView.h"

#include "platform/Rounding.h"
#include "relief/core/ReliefFilters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vumo {

// Takes the offset from the centre as a length and a direction, adds the angle in radians and
// writes the result back into x and y. The point (2, 0) turned by 90 degrees about (0, 0) goes to
// (0, 2). The centre itself has no direction and stays.
void RotateAbout(double cx, double cy, double angle, double& x, double& y) {
    const double dx = x - cx, dy = y - cy;
    const double r = std::hypot(dx, dy);
    if (r == 0) return;
    const double a = std::atan2(dy, dx) + angle;
    x = cx + r * std::cos(a);
    y = cy + r * std::sin(a);
}

// The cosine is rounded to tenths before the choice: a tilt of 60 degrees gives 5 and so 0.8.
// Values of 1, 0 and below, a nearly edge-on view or one from behind, fall to 0.6.
double RowDensityFactor(double tilt) {
    switch (Round32(10 * std::cos(tilt))) {
    case 2:
    case 3:
        return 0.7;
    case 4:
    case 5:
        return 0.8;
    case 6:
    case 7:
        return 0.9;
    case 8:
    case 9:
        return 0.95;
    case 10:
        return 1.0;
    default:
        return 0.6;
    }
}

namespace {

// The relief's points lie at x 0 .. (columns - 1) pitch X and y pitch Y .. rows pitch Y.
double ReliefWidth(const TReliefHeader& h) {
    // The maximum keeps a relief without columns at width 0 instead of minus one pitch.
    return std::max(0, h.Columns - 1) * static_cast<double>(h.PitchX);
}
// This is the Y of row 0: with 100 rows at pitch 0.5 it is 50, and row 99 lies at 0.5, the bottom.
double ReliefTop(const TReliefHeader& h) {
    return h.Rows * static_cast<double>(h.PitchY);
}
double ReliefBottom(const TReliefHeader& h) {
    return h.PitchY;
}

int32_t ClampRow(int32_t r, int32_t rows) {
    return std::clamp(r, 0, std::max(0, rows - 1));
}

// An empty point is drawn at the lowest height.
int32_t Visible(int16_t h, const TReliefHeader& header) {
    return h <= kEmptyReliefHeight ? header.MinHeight : h;
}

// Starts inside out, so the first point added sets all four limits.
struct TBox {
    double MinX = std::numeric_limits<double>::max(), MinY = std::numeric_limits<double>::max();
    double MaxX = std::numeric_limits<double>::lowest(),
           MaxY = std::numeric_limits<double>::lowest();
    void Add(double x, double y) {
        MinX = std::min(MinX, x), MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y), MaxY = std::max(MaxY, y);
    }
};

// The projected corners of the relief at its lowest and highest heights.
TBox ProjectedBox(const TReliefProjector& p, double zLow, double zHigh) {
    const TReliefHeader& h = p.Header;
    TBox box;
    const double xs[2] = {0, ReliefWidth(h)}, ys[2] = {ReliefBottom(h), ReliefTop(h)},
                 zs[2] = {zLow, zHigh};
    // The projection is linear, so the extremes of the whole block lie at its eight corners and no
    // point between them needs a look.
    for (double x : xs)
        for (double y : ys)
            for (double z : zs) {
                double X = 0, Y = 0;
                p.ProjectXYZ(x, y, z, X, Y);
                box.Add(X, Y);
            }
    return box;
}

// A point of the raster with a value carried along (the height of the shaded modes).
struct TRasterPoint {
    double X, Y, V;
};

// The span of a convex polygon on scan line y: false when the line misses it.
bool PolygonSpan(const TRasterPoint* p, int n, double y, double& x0, double& v0, double& x1,
                 double& v1) {
    // Lets a scan line that passes a hair beside a vertex still meet the edge; the clamp of t then
    // keeps the crossing on the edge itself.
    constexpr double kEps = 0.001;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const TRasterPoint& a = p[i];
        const TRasterPoint& b = p[(i + 1) % n];
        const double lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
        if (y < lo - kEps || y > hi + kEps) continue;
        double xs[2], vs[2];
        int k = 0;
        // A level edge lies on the scan line as a whole, so both its ends count; the division by
        // the height difference below would fail for it.
        if (hi - lo < 1e-9) {
            xs[0] = a.X, vs[0] = a.V, xs[1] = b.X, vs[1] = b.V, k = 2;
        } else {
            const double t = std::clamp((y - a.Y) / (b.Y - a.Y), 0.0, 1.0);
            xs[0] = a.X + t * (b.X - a.X), vs[0] = a.V + t * (b.V - a.V), k = 1;
        }
        for (int j = 0; j < k; ++j) {
            // Position and value change together, so v0 and v1 belong to the outermost crossings
            // and not to the extremes of the values.
            if (!any || xs[j] < x0) x0 = xs[j], v0 = vs[j];
            if (!any || xs[j] > x1) x1 = xs[j], v1 = vs[j];
            any = true;
        }
    }
    return any;
}

// Fills a convex polygon scan line by scan line; every pixel's value comes from plot with the
// value interpolated along the line. Spans are widened by `widen` on each side so that
// neighbouring polygons leave no gap.
template <class Plot>
void FillPolygon(const TRasterPoint* p, int n, int32_t width, int32_t height, double widen,
                 Plot&& plot) {
    double lo = p[0].Y, hi = p[0].Y;
    for (int i = 1; i < n; ++i) lo = std::min(lo, p[i].Y), hi = std::max(hi, p[i].Y);
    if (!(lo <= hi)) return; // not a number
    // Both ends kept within the target: a far-off polygon must not reach the integer casts.
    lo = std::clamp(lo, -1.0, static_cast<double>(height));
    // A polygon wholly above the target ends with both limits at -1, one wholly below with both at
    // height; in either case the loop over y runs zero times.
    hi = std::clamp(hi, -1.0, static_cast<double>(height));
    const int32_t y0 = std::max<int32_t>(0, static_cast<int32_t>(std::ceil(lo - 0.001)));
    const int32_t y1 = std::min<int32_t>(height - 1, static_cast<int32_t>(std::floor(hi + 0.001)));
    for (int32_t y = y0; y <= y1; ++y) {
        double xa = 0, va = 0, xb = 0, vb = 0;
        if (!PolygonSpan(p, n, y, xa, va, xb, vb)) continue;
        // Only the part inside the target is walked; the values keep their slope.
        const double from = std::max(xa - widen, -1.0), to = std::min(xb + widen, double(width));
        if (!(from <= to)) continue;
        // With widen 0.4 a span from 2.2 to 4.2 becomes 1.8 to 4.6 and fills pixels 2 to 5, where
        // the bare span would end at 4.
        for (int32_t x = std::max(0, Round32(from)); x <= std::min(width - 1, Round32(to)); ++x) {
            // Interpolated over the unwidened span and clamped, so the extra pixels repeat the end
            // value instead of running beyond it.
            const double t = xb > xa ? std::clamp((x - xa) / (xb - xa), 0.0, 1.0) : 0.0;
            plot(x, y, va + t * (vb - va));
        }
    }
}

// Clips the line first and then steps from pixel to pixel with integer errors. The order matters:
// the integer casts and the stepping loop must see only ends near the raster, or a far-off end
// would overflow or cost a very long walk.
void RasterLine(TViewRaster& raster, double xa, double ya, double xb, double yb, uint8_t colour) {
    // The segment clipped to a pixel around the raster (parametric clipping).
    double t0 = 0, t1 = 1;
    const double dx = xb - xa, dy = yb - ya;
    const double p[4] = {-dx, dx, -dy, dy};
    // The limits are -1 and the width or height, so a clipped end can lie one pixel outside and
    // Set must cope with such coordinates.
    const double q[4] = {xa + 1, raster.Width - xa, ya + 1, raster.Height - ya};
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(p[i]) || !std::isfinite(q[i])) return;
        // The line runs parallel to this border: it is either wholly outside it or not limited by
        // it.
        if (p[i] == 0) {
            if (q[i] < 0) return;
        } else {
            const double t = q[i] / p[i];
            // A negative p means the line enters across this border, a positive one that it
            // leaves. From x -11 to 9 the left border gives -10 / -20 = 0.5, so drawing starts at
            // x -1.
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) return;
    int32_t x0 = Round32(xa + t0 * dx), y0 = Round32(ya + t0 * dy);
    const int32_t x1 = Round32(xa + t1 * dx), y1 = Round32(ya + t1 * dy);
    // ey is kept negative, so one error term serves steep and shallow lines in all directions;
    // both end pixels are set.
    const int32_t ex = std::abs(x1 - x0), ey = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = ex + ey;
    for (;;) {
        raster.Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int32_t e2 = 2 * err;
        if (e2 >= ey) err += ey, x0 += sx;
        if (e2 <= ex) err += ex, y0 += sy;
    }
}

// Gives the number of points to advance so that drawn ones lie about 6 pixels apart: 1.5 pixels
// per point gives 4, 10 pixels give 1. The floor on pixels and the upper limit keep a tiny scale
// from overflowing the result, and a step is at least 1, so the loops using it advance.
int32_t StepOf(double pixels) {
    return std::max(1, RoundedWithin(6.0 / std::max(pixels, 1e-9), 1 << 30));
}

} // namespace

// The turning centre is the middle of the area the points cover, so Y runs from one pitch up to
// Rows pitches. Cosine and sine are taken once here, since every projected point needs them;
// changing Tilt later would not update them.
TReliefProjector::TReliefProjector(const TReliefHeader& header, double rotation, double tilt)
    : Header(header), Rotation(rotation), Tilt(tilt), CosTilt(std::cos(tilt)),
      SinTilt(std::sin(tilt)) {
    CentreX = ReliefWidth(header) / 2;
    CentreY = (ReliefBottom(header) + ReliefTop(header)) / 2;
}

// Turns about the centre within the relief's plane first, then tilts about the line Y 0. At tilt 0
// the height has no effect; at 60 degrees y 10 and z 2 give 5 + 1.73 = 6.73. Swapping the two
// steps would turn the picture itself and not the relief.
void TReliefProjector::ProjectXYZ(double x, double y, double z, double& X, double& Y) const {
    RotateAbout(CentreX, CentreY, Rotation, x, y);
    X = x;
    Y = y * CosTilt + z * SinTilt;
}

// Takes indices and height steps to millimetres. Rows count downwards while Y grows upwards, hence
// Rows - row; fractional indices work too.
void TReliefProjector::Project(double column, double row, double height, double& X,
                               double& Y) const {
    ProjectXYZ(column * Header.PitchX, (Header.Rows - row) * static_cast<double>(Header.PitchY),
               height * Header.ZStep, X, Y);
}

TExtentsPair FitProjectionWindow(const TReliefHeader& header, double rotation, double tilt,
                                 double aspect) {
    const TReliefProjector p(header, rotation, tilt);
    TBox box = ProjectedBox(p, header.MinHeight * static_cast<double>(header.ZStep),
                            header.MaxHeight * static_cast<double>(header.ZStep));
    // The floor keeps the division by h possible when the relief is seen edge-on or has no extent.
    double w = std::max(box.MaxX - box.MinX, 1e-6), h = std::max(box.MaxY - box.MinY, 1e-6);
    // Only the side that falls short grows, half at each end, so the relief stays centred and
    // wholly inside: a box of 40 by 30 with aspect 2 gets 10 added left and right and becomes 60
    // by 30. An aspect of 0 or less leaves the box as it is.
    if (aspect > 0) {
        if (w / h < aspect) {
            const double grow = (h * aspect - w) / 2;
            box.MinX -= grow, box.MaxX += grow;
        } else {
            const double grow = (w / aspect - h) / 2;
            box.MinY -= grow, box.MaxY += grow;
        }
    }
    TExtentsPair window{};
    window.Min = {10, static_cast<float>(box.MinX), static_cast<float>(box.MinY), 0};
    window.Max = {10, static_cast<float>(box.MaxX), static_cast<float>(box.MaxY), 0};
    return window;
}

TProjectionRows AllProjectionRows(const TReliefHeader& header) {
    // Both ends are inclusive; a relief without rows gives a last row of -1.
    return {0, header.Rows - 1};
}

// Runs the projection backwards for the four window corners, each at the lowest and the highest
// height, and takes the range of relief Y they reach. Since the reverse is linear too, what lies
// inside the window at heights between stays within that range.
TProjectionRows VisibleProjectionRows(const TReliefHeader& header, const TExtentsPair& window,
                                      double rotation, double tilt) {
    const TReliefProjector p(header, rotation, tilt);
    // An edge-on view has no reverse: the division by the cosine would blow up, so the full range
    // is returned.
    if (header.Rows == 0 || std::abs(p.CosTilt) < 1e-6) return AllProjectionRows(header);
    const double zs[2] = {header.MinHeight * static_cast<double>(header.ZStep),
                          header.MaxHeight * static_cast<double>(header.ZStep)};
    const double Xs[2] = {window.Min.X, window.Max.X}, Ys[2] = {window.Min.Y, window.Max.Y};
    double yLow = std::numeric_limits<double>::max(), yHigh = std::numeric_limits<double>::lowest();
    for (double X : Xs)
        for (double Y : Ys)
            for (double z : zs) {
                // Undoes the steps of ProjectXYZ in reverse order: first the tilt, then the turn
                // by the opposite angle.
                double x = X, y = (Y - z * p.SinTilt) / p.CosTilt;
                RotateAbout(p.CentreX, p.CentreY, -rotation, x, y);
                yLow = std::min(yLow, y), yHigh = std::max(yHigh, y);
            }
    const int32_t rows = header.Rows;
    // One row is added at each end against rounding: with 100 rows at pitch 1 and a highest y of
    // 80, where row 20 lies, the first row becomes 19. The clamp then keeps both ends within the
    // relief.
    const double py = header.PitchY;
    // Rows are counted from the top: the highest y is the first row.
    return {ClampRow(rows - RoundedWithin(yHigh / py, 1 << 30) - 1, rows),
            ClampRow(rows - RoundedWithin(yLow / py, 1 << 30) + 1, rows)};
}

TViewRaster AllocViewRaster(const TReliefViewMapping& view) {
    TViewRaster r;
    // A view of 4 pixels or less gives a raster of size 0 without pixels, not a negative size.
    r.Width = std::max(0, view.Right - view.Left - 4);
    r.Height = std::max(0, view.Bottom - view.Top - 4);
    r.Pixels.assign(static_cast<size_t>(r.Width) * static_cast<size_t>(r.Height),
                    kViewRasterBackground);
    return r;
}

void ViewRasterPoint(const TViewRaster& raster, const TReliefViewMapping& view, double X, double Y,
                     double& x, double& y) {
    x = (X - view.OriginX) * view.ScaleX;
    y = raster.Height - (Y - view.OriginY) * view.ScaleY;
}

TProjectionSteps ProjectionSteps(const TReliefHeader& header, const TReliefViewMapping& view,
                                 TProjectionDrawing drawing, double tilt) {
    // A smaller factor widens the row step. At one pixel per row and tilt 0 quads advance 6 rows
    // and the other drawings 3, because of the doubled pitch there; at factor 0.6 it is 10 and 5.
    // Only quads skip columns.
    const double f = RowDensityFactor(tilt);
    TProjectionSteps s;
    if (drawing == TProjectionDrawing::FilledQuads) {
        s.Columns = StepOf(header.PitchX * static_cast<double>(view.ScaleX));
        s.Rows = StepOf(f * header.PitchY * static_cast<double>(view.ScaleY));
    } else {
        s.Rows = StepOf(f * 2 * header.PitchY * static_cast<double>(view.ScaleY));
    }
    return s;
}

// Lists the left column of each quad, so the last column does not start one: 10 columns in steps
// of 4 give 0, 4, 8, or 8, 4, 0 when the rotation is positive. A step below 1 would loop without
// end and gives an empty list.
std::vector<int32_t> QuadColumnOrder(int32_t columns, int32_t step, double rotation) {
    std::vector<int32_t> order;
    if (step < 1) return order;
    for (int32_t c = 0; c + 1 < columns; c += step) order.push_back(c);
    if (rotation > 0) std::reverse(order.begin(), order.end());
    return order;
}

// Returns false when a row cannot be read or the run is cancelled; what was painted until then
// stays in the raster. An empty relief counts as done. Quads need two rows at a time, the row
// lines and points only one, hence the two separate loops.
bool RenderProjection(TViewRaster& raster, const TReliefHeader& header, const TReliefRowFetch& read,
                      const TReliefViewMapping& view, TProjectionDrawing drawing, double rotation,
                      double tilt, const TProjectionRows& rows, const TReliefCancel& cancel) {
    if (header.Rows == 0 || header.Columns == 0) return true;
    const int32_t columns = header.Columns;
    const TReliefProjector p(header, rotation, tilt);
    const TGreyTable grey = MakeGreyTable(header.MaxHeight, header.MinHeight);
    auto toRaster = [&](double c, double r, int32_t h, double& x, double& y) {
        double X = 0, Y = 0;
        p.Project(c, r, h, X, Y);
        ViewRasterPoint(raster, view, X, Y, x, y);
    };
    std::vector<int16_t> row(static_cast<size_t>(columns)), kept(static_cast<size_t>(columns));

    if (drawing == TProjectionDrawing::FilledQuads) {
        const TProjectionSteps steps = ProjectionSteps(header, view, drawing, tilt);
        const int32_t sc = steps.Columns, sr = steps.Rows;
        // Nearer quads are drawn last: from the right end when the rotation is positive.
        const std::vector<int32_t> order = QuadColumnOrder(columns, sc, rotation);
        auto drawQuads = [&](int32_t top, int32_t bottom) {
            for (const int32_t c0 : order) {
                // The last quad is cut off at the last column, so it may be narrower than the
                // step.
                const int32_t c1 = std::min(columns - 1, c0 + sc);
                TRasterPoint q[4];
                const int32_t cs[4] = {c0, c1, c1, c0}, rs[4] = {top, top, bottom, bottom};
                for (int j = 0; j < 4; ++j) {
                    // During the call row holds the lower edge of the strip and kept the upper
                    // one, so the strip has to be drawn before the buffers are swapped.
                    const auto& src = rs[j] == bottom ? row : kept;
                    toRaster(cs[j], rs[j], Visible(src[static_cast<size_t>(cs[j])], header), q[j].X,
                             q[j].Y);
                    q[j].V = 0;
                }
                FillPolygon(
                    q, 4, raster.Width, raster.Height, 0.4,
                    [&](int32_t x, int32_t y, double) { raster.Set(x, y, kProjectionFill); });
                // The outline follows the fill of the same quad, which has just covered whatever
                // lay behind it; outlining all quads at the end would show the hidden edges too.
                for (int j = 0; j < 4; ++j)
                    RasterLine(raster, q[j].X, q[j].Y, q[(j + 1) % 4].X, q[(j + 1) % 4].Y,
                               kProjectionOutline);
            }
        };
        // Rows from the top down in steps of sr; the bottom row closes the relief.
        int32_t keptRow = -1;
        // The bottom row is visited even when the step would jump over it: 10 rows in steps of 4
        // give 0, 4, 8, 9.
        for (int32_t r = 0; r < header.Rows;
             r = r == header.Rows - 1 ? header.Rows : std::min(r + sr, header.Rows - 1)) {
            if (!read(r, 0, columns, row.data())) return false;
            // A strip is drawn when it touches the visible rows, not only when it lies inside: the
            // strip from row 40 to 46 counts for visible rows 43 to 50. Rows outside are still
            // read, because each one is the upper edge of the next strip.
            if (keptRow >= 0 && r >= rows.First && keptRow <= rows.Last) drawQuads(keptRow, r);
            std::swap(row, kept);
            keptRow = r;
            if (cancel && cancel()) return false;
        }
        return true;
    }

    const int32_t sr = ProjectionSteps(header, view, drawing, tilt).Rows;
    for (int32_t r = 0; r < header.Rows; r += sr) {
        // Each row stands alone here, so rows out of view are not even read.
        if (r >= rows.First && r <= rows.Last) {
            if (!read(r, 0, columns, row.data())) return false;
            double px = 0, py = 0;
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t h = Visible(row[static_cast<size_t>(c)], header);
                double x = 0, y = 0;
                toRaster(c, r, h, x, y);
                // Row lines join each point to the one before it; the first point sets a single
                // pixel, so a relief of one column still leaves a mark.
                if (drawing == TProjectionDrawing::RowLines) {
                    if (c > 0)
                        RasterLine(raster, px, py, x, y, kProjectionOutline);
                    else
                        raster.Set(RoundedWithin(x, 1 << 30), RoundedWithin(y, 1 << 30),
                                   kProjectionOutline);
                    // Kept unrounded, so the next line starts from the exact point and rounding
                    // does not add up.
                    px = x, py = y;
                } else {
                    raster.Set(RoundedWithin(x, 1 << 30), RoundedWithin(y, 1 << 30),
                               GreyOfHeight(grey, h, header.MinHeight));
                }
            }
        }
        // Asked only when the row number divides by 4: with a step of 3 that means rows 0, 12, 24
        // and so on.
        if (r % 4 == 0 && cancel && cancel()) return false;
    }
    return true;
}

namespace {

// The quads between two rows (rows r - 1 and r), runs of columns at unchanged heights merged,
// each handed on as two triangles of raster points whose value is the height.
template <class Triangle>
void WalkRowQuads(const std::vector<int16_t>& upper, const std::vector<int16_t>& lower, int32_t row,
                  const TReliefHeader& header,
                  const std::function<void(double, double, int32_t, double&, double&)>& toPoint,
                  Triangle&& triangle) {
    const int32_t columns = header.Columns;
    int32_t c0 = 0;
    while (c0 + 1 < columns) {
        // The quad grows to the right while both rows keep their heights: 5 5 5 7 above 3 3 3 3
        // gives one quad for columns 0 to 2 and another for 2 to 3. The merged quad is flat along
        // its columns, so it covers the same area with the same values as the single ones, at less
        // cost.
        const int16_t u = upper[static_cast<size_t>(c0)], l = lower[static_cast<size_t>(c0)];
        int32_t c1 = c0 + 1;
        while (c1 + 1 < columns && upper[static_cast<size_t>(c1)] == u &&
               lower[static_cast<size_t>(c1)] == l && upper[static_cast<size_t>(c1 + 1)] == u &&
               lower[static_cast<size_t>(c1 + 1)] == l)
            ++c1;
        const int32_t hs[4] = {Visible(upper[static_cast<size_t>(c0)], header),
                               Visible(upper[static_cast<size_t>(c1)], header),
                               Visible(lower[static_cast<size_t>(c1)], header),
                               Visible(lower[static_cast<size_t>(c0)], header)};
        const int32_t cs[4] = {c0, c1, c1, c0}, rs[4] = {row - 1, row - 1, row, row};
        TRasterPoint q[4];
        for (int j = 0; j < 4; ++j) {
            toPoint(cs[j], rs[j], hs[j], q[j].X, q[j].Y);
            q[j].V = hs[j];
        }
        // Four heights need not lie in one plane, three always do. Cutting along the diagonal from
        // upper left to lower right gives convex shapes, as PolygonSpan needs, with values that
        // run evenly across each.
        const TRasterPoint a[3] = {q[0], q[1], q[2]}, b[3] = {q[0], q[2], q[3]};
        triangle(a);
        triangle(b);
        // The next quad starts on the column where this one ended, so neighbours share an edge.
        c0 = c1;
    }
}

} // namespace

// Paints the strips between neighbouring rows from the top down without skipping any row, each
// pixel in the grey of its interpolated height. Returns false on a failed read or a cancel, with
// the raster partly painted.
bool RenderProjectionShaded(TViewRaster& raster, const TReliefHeader& header,
                            const TReliefRowFetch& read, const TReliefViewMapping& view,
                            double rotation, double tilt, const TProjectionRows& rows,
                            const TReliefCancel& cancel) {
    if (header.Rows == 0 || header.Columns == 0) return true;
    const int32_t columns = header.Columns;
    const TReliefProjector p(header, rotation, tilt);
    const TGreyTable grey = MakeGreyTable(header.MaxHeight, header.MinHeight);
    std::vector<int16_t> upper(static_cast<size_t>(columns)), lower(upper);
    // The first strip needs its upper row in advance. A relief of a single row has no strip and
    // leaves the raster as it was.
    if (!read(0, 0, columns, upper.data())) return false;
    const std::function<void(double, double, int32_t, double&, double&)> toRaster =
        [&](double c, double r, int32_t h, double& x, double& y) {
            double X = 0, Y = 0;
            p.Project(c, r, h, X, Y);
            ViewRasterPoint(raster, view, X, Y, x, y);
        };
    for (int32_t r = 1; r < header.Rows; ++r) {
        if (!read(r, 0, columns, lower.data())) return false;
        // Only the drawing depends on the visible rows; reading goes on, since lower becomes the
        // upper row of the next strip.
        if (r >= rows.First && r - 1 <= rows.Last)
            WalkRowQuads(upper, lower, r, header, toRaster, [&](const TRasterPoint* t) {
                FillPolygon(t, 3, raster.Width, raster.Height, 0.4,
                            [&](int32_t x, int32_t y, double v) {
                                raster.Set(x, y, GreyOfHeight(grey, Round32(v), header.MinHeight));
                            });
            });
        std::swap(upper, lower);
        if (cancel && cancel()) return false;
    }
    return true;
}

// ---- The rendered image ----------------------------------------------------------------------

int DownsampleStep(const TReliefHeader& header) {
    // The longer side decides: 1499 gives 1, 1500 and 2100 give 2, 2800 gives 3 and 2801 gives 4.
    const int32_t m = std::max<int32_t>(header.Rows, header.Columns);
    if (m < 1500) return 1;
    if (m <= 2100) return 2;
    if (m <= 2800) return 3;
    return 4;
}

float RenderHeightFactor(uint8_t code) {
    switch (code) {
    case 1:
        return 0.5f;
    case 3:
        return 2.0f;
    case 4:
        return 4.0f;
    // Code 2 and unknown codes leave the heights unscaled.
    default:
        return 1.0f;
    }
}

TVectorRecord RenderLight(float wx, float wy, float distance) {
    constexpr double kDeg = 3.14159265358979323846 / 180;
    // The angles move the light sideways only, its Z stays the full distance: 30 and -30 degrees
    // at 1000 give about X -500 and Y 500.
    return {12, static_cast<float>(-std::sin(wx * kDeg) * distance),
            static_cast<float>(-std::sin(wy * kDeg) * distance), distance};
}

TVectorRecord PrepareVectorPreviewSettings(TProjectionSettings& s) {
    // Only the distance can survive from the caller's settings; the negated test also replaces a
    // value that is not a number.
    if (!(s.LightDistance >= 1 && s.LightDistance <= 9999)) s.LightDistance = 1000;
    s.LightWX = 30, s.LightWY = -30;
    s.RenderTilt = 0, s.RenderRotation = 0;
    s.RenderRaster = 2, s.RenderSmoothing = 3, s.RenderHeight = 4;
    s.VolumeExtent = 0, s.VolumeRaster = 2;
    return RenderLight(s.LightWX, s.LightWY, s.LightDistance);
}

// Sizes the grid that takes the projected relief and returns its lower left corner in minX and
// minY, which the caller needs to place points in it. With fill false only the header is made, so
// the size can be checked without taking the memory.
TReliefGrid SetupProjectedGrid(const TReliefHeader& header, uint8_t raster, float factor,
                               double rotation, double tilt, double& minX, double& minY,
                               bool fill) {
    const TReliefProjector p(header, rotation, tilt);
    TBox box = ProjectedBox(p, header.MinHeight * static_cast<double>(header.ZStep),
                            header.MaxHeight * static_cast<double>(header.ZStep));
    // The border keeps the outermost points off the edge of the grid.
    box.MinX -= 2.0 * header.PitchX, box.MaxX += 2.0 * header.PitchX;
    box.MinY -= header.PitchY, box.MaxY += header.PitchY;
    const double width = box.MaxX - box.MinX, height = box.MaxY - box.MinY;
    const double r = std::max<uint8_t>(raster, 1);
    double gx = r / header.PitchX, gy = r / header.PitchY;
    // A side that would get fewer than 500 cells is made finer: width 100 at pitch 1 and raster 2
    // would give 200, so gx becomes 10 and the width 1000 cells. The grid pitch below is the
    // inverse of gx and gy, so the size in millimetres stays.
    if (width * gx < 500) gx = 500 * r / width;
    if (height * gy < 500) gy = 500 * r / height;
    const int32_t columns = std::min(32767, RoundedWithin(width * gx, 32767) + 1);
    const int32_t rows = std::max(1, RoundedWithin(height * gy, 32767));
    TReliefGrid grid;
    // Spreads the source's height span, times the factor, over 32000 steps: 1000 steps of 0.01 at
    // factor 2 give 20 / 32000 = 0.000625. A flat relief would give 0, which the header call
    // replaces by a small positive step.
    const float zStep =
        static_cast<float>(std::abs((header.MaxHeight - header.MinHeight) *
                                    static_cast<double>(header.ZStep) / 32000.0 * factor));
    BuildReliefHeader(grid.Header, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), 0,
                      32000, static_cast<float>(1 / gx), static_cast<float>(1 / gy),
                      zStep > 0 ? zStep : 1e-6f, 0, 0, 0, "ProjAnsicht");
    // Cells no quad reaches keep height 0, the same as the lowest height of the source.
    if (fill)
        grid.Rows.assign(static_cast<size_t>(rows),
                         std::vector<int16_t>(static_cast<size_t>(columns)));
    minX = box.MinX, minY = box.MinY;
    return grid;
}

// Paints the projected relief as heights into a new grid, which takes the place of the old one
// only at the very end: on an error or a cancel the caller's grid is unchanged. Each row of the
// grid must hold as many heights as the header has columns.
TRenderError ProjectReliefGrid(TReliefGrid& grid, uint8_t raster, float factor, double rotation,
                               double tilt, TProgress& progress) {
    const TReliefHeader source = grid.Header;
    if (source.Rows == 0 || source.Columns == 0 || grid.Rows.size() < source.Rows ||
        !(source.PitchX > 0) || !(source.PitchY > 0) || !std::isfinite(source.PitchX) ||
        !std::isfinite(source.PitchY))
        return TRenderError::Empty;
    // A view that could not be lit is not built: the grid would only take the memory.
    {
        double x0 = 0, y0 = 0;
        const TReliefHeader probe =
            SetupProjectedGrid(source, raster, factor, rotation, tilt, x0, y0, false).Header;
        // Counts two bytes for each height of the planned grid.
        if (static_cast<double>(probe.Rows) * probe.Columns * 2.0 >= kShadeLimitBytes)
            return TRenderError::TooLarge;
    }
    double minX = 0, minY = 0;
    TReliefGrid out = SetupProjectedGrid(source, raster, factor, rotation, tilt, minX, minY);
    const TReliefProjector p(source, rotation, tilt);
    // Taken back from the float pitch in the header, so points are placed with the pitch the
    // result really carries.
    const double gx = 1 / static_cast<double>(out.Header.PitchX);
    const double gy = 1 / static_cast<double>(out.Header.PitchY);
    const int32_t outRows = out.Header.Rows, outColumns = out.Header.Columns;
    // Maps the source's span to 0 .. 32000: for heights 100 to 300 the factor is 160, and 200
    // becomes 16000. The maximum with 1 avoids a division by zero on a flat relief.
    const double q = 32000.0 / std::max(source.MaxHeight - source.MinHeight, 1);
    // Grid line v of the result (top 0) lies at Y' = minY + (rows - v) / gy.
    const std::function<void(double, double, int32_t, double&, double&)> toGrid =
        [&](double c, double r, int32_t h, double& u, double& v) {
            double X = 0, Y = 0;
            p.Project(c, r, h, X, Y);
            u = (X - minX) * gx;
            v = outRows - (Y - minY) * gy;
        };
    progress.Begin(source.Rows);
    for (int32_t r = 1; r < source.Rows; ++r) {
        WalkRowQuads(
            grid.Rows[static_cast<size_t>(r - 1)], grid.Rows[static_cast<size_t>(r)], r, source,
            toGrid, [&](const TRasterPoint* t) {
                // Rows come from the top down, so where the tilted surface folds over itself the
                // lower row overwrites the upper one. The widening by 0.45 closes gaps between
                // triangles that would otherwise stay at height 0.
                FillPolygon(t, 3, outColumns, outRows, 0.45, [&](int32_t x, int32_t y, double h) {
                    if (x < 0 || x >= outColumns) return;
                    const double v = std::clamp((h - source.MinHeight) * q, 0.0, 32000.0);
                    out.Rows[static_cast<size_t>(y)][static_cast<size_t>(x)] =
                        static_cast<int16_t>(Round32(v));
                });
            });
        progress.Step(r);
        if (progress.Cancelled()) return TRenderError::Cancelled;
    }
    grid = std::move(out);
    return TRenderError::None;
}

// Each stage replaces the grid's content, so after a cancel during smoothing or shading the grid
// may already hold the projected relief and not the source.
TRenderError RenderReliefGrid(TReliefGrid& grid, const TReliefRenderSettings& settings,
                              TProgress& progress) {
    if (grid.Header.Rows == 0 || grid.Header.Columns == 0) return TRenderError::Empty;
    // Seen straight from above the relief is lit as it is; raster and height factor then have no
    // effect.
    if (settings.Tilt != 0 || settings.Rotation != 0) {
        const TRenderError e =
            ProjectReliefGrid(grid, settings.Raster, RenderHeightFactor(settings.HeightFactor),
                              settings.Rotation, settings.Tilt, progress);
        if (e != TRenderError::None) return e;
    }
    if (settings.Smoothing == 1 || settings.Smoothing == 2) {
        const TReliefKernelError e =
            SmoothReliefGrid(grid, settings.Smoothing == 1 ? 7 : 5, progress);
        if (e == TReliefKernelError::Cancelled) return TRenderError::Cancelled;
        // A relief smaller than the window is lit unsmoothed.
    }
    switch (ShadeReliefGrid(grid, settings.Light, false, [&] { return progress.Cancelled(); })) {
    case TShadeResult::TooLarge:
        return TRenderError::TooLarge;
    case TShadeResult::Cancelled:
        return TRenderError::Cancelled;
    default:
        return TRenderError::None;
    }
}

} // namespace vumo
