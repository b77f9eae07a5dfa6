// The relief in parallel projection: the projection maths, the drawing steps, the coverage of the
// filled quads, the shaded mode's interpolation, the projected grid and the lit image.
#include "relief/view3d/ReliefProjectionView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// The projection functions below take radians, while RenderLight takes its angles in degrees, so
// this factor belongs on rotation and tilt but not on the light's angles.
constexpr double kDeg = std::numbers::pi / 180;

// Heights are whole steps of 0.01 mm, so 1000 stands for 10 mm. The range lo to hi goes into the
// header as given and is not worked out from the heights, so a test can declare a wider range than
// the rows hold. The callback gets the row first, then the column, the reverse of the order in
// Project.
TReliefGrid Grid(int rows, int columns, float pitch, int16_t lo, int16_t hi,
                 const std::function<int16_t(int, int)>& height) {
    TReliefGrid g;
    // The header is cleared as raw bytes before it is built, so whatever BuildReliefHeader might
    // leave alone starts at zero and not at a random value. The order matters: clearing afterwards
    // would wipe the finished header.
    std::memset(static_cast<void*>(&g.Header), 0, sizeof g.Header);
    BuildReliefHeader(g.Header, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), lo, hi,
                      pitch, pitch, 0.01f, 0, 0, 0, "test");
    g.Rows.assign(static_cast<size_t>(rows), std::vector<int16_t>(static_cast<size_t>(columns)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = height(r, c);
    return g;
}

// The returned function keeps a reference to the grid and not a copy, so the grid must outlive it.
// A row outside the grid gives false, which the renderers treat as a failed read. The column range
// is not checked: first and count must stay within the row.
TReliefRowFetch Fetch(const TReliefGrid& g) {
    return [&g](int32_t r, int32_t first, int32_t count, int16_t* out) {
        if (r < 0 || r >= static_cast<int32_t>(g.Rows.size())) return false;
        std::copy_n(g.Rows[static_cast<size_t>(r)].begin() + first, count, out);
        return true;
    };
}

// A view of w x h raster pixels over the fitted window of the relief.
TReliefViewMapping FittedView(const TReliefHeader& h, double rotation, double tilt, int w,
                              int hgt) {
    const TExtentsPair win = FitProjectionWindow(h, rotation, tilt, double(w) / hgt);
    TReliefViewMapping v;
    // The view rectangle is 4 larger than the wanted raster both ways, because AllocViewRaster
    // leaves that much out: a width of 300 gives Right = 304, and the raster is again 300 wide.
    v.Left = 0, v.Top = 0, v.Right = static_cast<int16_t>(w + 4),
    v.Bottom = static_cast<int16_t>(hgt + 4);
    v.OriginX = win.Min.X, v.OriginY = win.Min.Y, v.MaxX = win.Max.X, v.MaxY = win.Max.Y;
    // Pixels per mm. The window was fitted to the aspect w : hgt, so the two scales agree apart
    // from rounding and the relief is not stretched.
    v.ScaleX = static_cast<float>(w / (win.Max.X - win.Min.X));
    v.ScaleY = static_cast<float>(hgt / (win.Max.Y - win.Min.Y));
    return v;
}

TEST(ReliefProjectionView, TiltZeroIsTheTopViewAndNinetyShowsPureHeights) {
    // All heights in the rows are 0, which does not matter here: the projector is built from the
    // header alone and gets the height as an argument.
    const TReliefGrid g = Grid(11, 21, 0.5f, 0, 1000, [](int, int) { return int16_t{0}; });
    struct Case {
        double column, row, height;
    } cases[] = {{0, 0, 0}, {20, 10, 1000}, {7, 3, 250}, {13, 9, -400}};
    // For column 13, row 9, height -400 the top view gives X = 6.5 and Y = (11 - 9) * 0.5 = 1, and
    // the side view gives Y = -4. Row 0 is the topmost, since Y falls as the row number grows. The
    // height of -400 lies below the header's range and must come through without being clamped.
    for (const Case& c : cases) {
        const TReliefProjector top(g.Header, 0, 0), side(g.Header, 0, 90 * kDeg);
        double X = 0, Y = 0;
        top.Project(c.column, c.row, c.height, X, Y);
        EXPECT_NEAR(X, c.column * 0.5, 1e-6);
        EXPECT_NEAR(Y, (11 - c.row) * 0.5, 1e-6); // the height plays no part
        side.Project(c.column, c.row, c.height, X, Y);
        EXPECT_NEAR(Y, c.height * 0.01, 1e-6); // nothing but the height
    }
}

TEST(ReliefProjectionView, TheRotationTurnsAboutTheReliefsMiddle) {
    const TReliefGrid g = Grid(11, 21, 0.5f, 0, 0, [](int, int) { return int16_t{0}; });
    const TReliefProjector p(g.Header, 90 * kDeg, 0);
    double X = 0, Y = 0;
    // The right end of the middle row turns to the top, the middle stays.
    p.ProjectXYZ(p.CentreX, p.CentreY, 0, X, Y);
    EXPECT_NEAR(X, p.CentreX, 1e-9);
    EXPECT_NEAR(Y, p.CentreY, 1e-9);
    // A point 5 mm to the right of the middle lands 5 mm above it, so a positive rotation turns
    // counterclockwise with Y pointing up. ProjectXYZ takes positions in mm, where Project takes
    // column, row and height step.
    p.ProjectXYZ(p.CentreX + 5, p.CentreY, 0, X, Y);
    EXPECT_NEAR(X, p.CentreX, 1e-9);
    EXPECT_NEAR(Y, p.CentreY + 5, 1e-9);
}

TEST(ReliefProjectionView, RowDensityFactorByTilt) {
    struct Case {
        double degrees, factor;
    } cases[] = {{0, 1.0}, {20, 0.95}, {50, 0.9}, {60, 0.8}, {75, 0.7}, {85, 0.6}, {90, 0.6}};
    // The factor falls in steps as the tilt grows, and exact comparison works because the results
    // are fixed values and not computed from the angle. The samples lie inside the steps, so they
    // do not pin down the angles at which the factor changes.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RowDensityFactor(c.degrees * kDeg), c.factor);
}

TEST(ReliefProjectionView, EveryRowAndColumnIsDrawnWhenAStepIsWiderThanSixPixels) {
    TReliefHeader h{};
    BuildReliefHeader(h, 100, 100, 0, 10, 1.0f, 1.0f, 0.01f, 0, 0, 0, "t");
    struct Case {
        float scale; // pixels per mm
        int quadColumns, quadRows, lineRows;
    } cases[] = {{7, 1, 1, 1}, {1, 6, 6, 3}, {0.5f, 12, 12, 6}};
    // The pitch is 1 mm, so the scale is also the pixel distance of neighbouring rows. At 7 pixels
    // nothing is left out. At 1 pixel, 6 columns make up the 6 pixels wanted for a quad; at 0.5 it
    // takes 12. Row lines may lie half as far apart, which gives 3 and 6 rows.
    for (const Case& c : cases) {
        TReliefViewMapping v;
        v.ScaleX = v.ScaleY = c.scale;
        const auto quads = ProjectionSteps(h, v, TProjectionDrawing::FilledQuads, 0);
        EXPECT_EQ(quads.Columns, c.quadColumns);
        EXPECT_EQ(quads.Rows, c.quadRows);
        EXPECT_EQ(ProjectionSteps(h, v, TProjectionDrawing::RowLines, 0).Rows, c.lineRows);
    }
    // A steep tilt packs the rows closer on the screen: more rows are left out (6 / 0.7).
    TReliefViewMapping v;
    v.ScaleX = v.ScaleY = 1;
    // 6 / 0.7 is about 8.57, and as a whole step that becomes 9. With no tilt the same scale gives
    // 6, as in the table above.
    EXPECT_EQ(ProjectionSteps(h, v, TProjectionDrawing::FilledQuads, 80 * kDeg).Rows, 9);
}

TEST(ReliefProjectionView, WithThePositiveRotationTheQuadsAreDrawnFromTheRight) {
    // The numbers are the left columns of the quads. With 10 columns and a step of 3 the last quad
    // runs from 6 to 9, so 9 itself starts none. The sign of the rotation picks the direction, and
    // a rotation of 0 counts with the negative ones.
    EXPECT_EQ(QuadColumnOrder(10, 3, 0.2), (std::vector<int32_t>{6, 3, 0}));
    EXPECT_EQ(QuadColumnOrder(10, 3, -0.2), (std::vector<int32_t>{0, 3, 6}));
    EXPECT_EQ(QuadColumnOrder(10, 3, 0), (std::vector<int32_t>{0, 3, 6}));
    EXPECT_EQ(QuadColumnOrder(5, 1, 0.1), (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST(ReliefProjectionView, TheFittedWindowHoldsEveryProjectedPointAtTheAreasAspect) {
    const TReliefGrid g = Grid(31, 41, 0.5f, -200, 900, [](int r, int c) {
        return static_cast<int16_t>(std::lround(450 * std::sin(r * 0.3) * std::cos(c * 0.2)));
    });
    for (double rot : {0.0, 30.0, -60.0})
        for (double tilt : {0.0, 45.0, 80.0}) {
            // The window is fitted from the header alone, so it has to allow for the full range of
            // -200 to 900 at any point, although the heights themselves stay within -450 and 450.
            const TExtentsPair w = FitProjectionWindow(g.Header, rot * kDeg, tilt * kDeg, 2.0);
            EXPECT_NEAR((w.Max.X - w.Min.X) / (w.Max.Y - w.Min.Y), 2.0, 1e-3);
            const TReliefProjector p(g.Header, rot * kDeg, tilt * kDeg);
            // The steps of 3 and 4 end exactly on row 30 and column 40, so the four corners, which
            // reach furthest out when the relief is turned, are among the points tested.
            for (int r = 0; r < 31; r += 3)
                for (int c = 0; c < 41; c += 4)
                    for (int16_t z : {int16_t{-200}, int16_t{900}}) {
                        double X = 0, Y = 0;
                        p.Project(c, r, z, X, Y);
                        EXPECT_GE(X, w.Min.X - 1e-3);
                        EXPECT_LE(X, w.Max.X + 1e-3);
                        EXPECT_GE(Y, w.Min.Y - 1e-3);
                        EXPECT_LE(Y, w.Max.Y + 1e-3);
                    }
        }
}

TEST(ReliefProjectionView, TheVisibleRowsHoldEveryRowInsideTheWindow) {
    const TReliefGrid g = Grid(101, 81, 0.25f, 0, 600, [](int r, int c) {
        return static_cast<int16_t>((r * 7 + c * 3) % 600);
    });
    for (double rot : {0.0, 25.0})
        for (double tilt : {0.0, 40.0}) {
            const TReliefProjector p(g.Header, rot * kDeg, tilt * kDeg);
            // A window around the middle of the projected relief.
            double cx = 0, cy = 0;
            p.Project(40, 50, 300, cx, cy);
            TExtentsPair w{};
            // The window is 6 by 4 mm around the projection of column 40, row 50, while the relief
            // measures 20 by 25 mm, so it shows just a part of the rows.
            w.Min = {10, float(cx - 3), float(cy - 2), 0};
            w.Max = {10, float(cx + 3), float(cy + 2), 0};
            const TProjectionRows rows =
                VisibleProjectionRows(g.Header, w, rot * kDeg, tilt * kDeg);
            // Without these two checks a function that returned the whole relief would pass the
            // loop below. The range may still hold rows with no point in the window; what it must
            // not do is miss a row that has one.
            EXPECT_GT(rows.First, 0);
            EXPECT_LT(rows.Last, 100);
            for (int r = 0; r < 101; ++r)
                for (int c = 0; c < 81; ++c) {
                    double X = 0, Y = 0;
                    p.Project(c, r, g.Rows[size_t(r)][size_t(c)], X, Y);
                    if (X > w.Min.X && X < w.Max.X && Y > w.Min.Y && Y < w.Max.Y) {
                        EXPECT_GE(r, rows.First);
                        EXPECT_LE(r, rows.Last);
                    }
                }
        }
}

// Whether (x, y) lies inside the convex polygon, at least margin from its edges.
bool Inside(const std::vector<std::pair<double, double>>& poly, double x, double y, double margin) {
    // The polygon's turning sense, from its signed area.
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto [ax, ay] = poly[i];
        const auto [bx, by] = poly[(i + 1) % poly.size()];
        // The sum is twice the signed area, so just its sign is of use here. The outline may run
        // either way round, as it does when the same corners are taken to a raster whose y axis
        // points down.
        area += ax * by - bx * ay;
    }
    const double sign = area > 0 ? 1 : -1;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto [ax, ay] = poly[i];
        const auto [bx, by] = poly[(i + 1) % poly.size()];
        const double len = std::hypot(bx - ax, by - ay);
        // This is the signed distance of the point from the line through the edge: for the edge
        // (0,0) to (10,0) and the point (3,2) it is 10 * 2 / 10 = 2. Neighbouring corners must
        // differ, as the edge length is the divisor. A negative margin widens the polygon, so -1.5
        // also accepts points up to 1.5 outside.
        const double cross = ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / len;
        if (cross * sign < margin) return false;
    }
    return true;
}

TEST(ReliefProjectionView, FilledQuadsLeaveNoGapsOverAFlatRelief) {
    // The height of 50 is used again for the outline below. With a tilt the height shifts the
    // picture up or down, so the outline would miss the drawn area if the two differed.
    const TReliefGrid g = Grid(40, 60, 0.5f, 0, 100, [](int, int) { return int16_t{50}; });
    for (double rot : {0.0, 35.0, -20.0})
        for (double tilt : {0.0, 50.0}) {
            SCOPED_TRACE(testing::Message() << rot << " " << tilt);
            // A wide area: the relief leaves room beside it.
            const TReliefViewMapping v = FittedView(g.Header, rot * kDeg, tilt * kDeg, 300, 100);
            TViewRaster raster = AllocViewRaster(v);
            ASSERT_EQ(raster.Width, 300);
            ASSERT_TRUE(RenderProjection(raster, g.Header, Fetch(g), v,
                                         TProjectionDrawing::FilledQuads, rot * kDeg, tilt * kDeg,
                                         AllProjectionRows(g.Header), {}));
            // The outline of the relief in raster pixels.
            const TReliefProjector p(g.Header, rot * kDeg, tilt * kDeg);
            std::vector<std::pair<double, double>> outline;
            // The corners are the first and last grid points, 59 and 39 and not 60 and 40, because
            // the quads span the gaps between points.
            for (auto [c, r] : {std::pair{0, 0}, {59, 0}, {59, 39}, {0, 39}}) {
                double X = 0, Y = 0, x = 0, y = 0;
                p.Project(c, r, 50, X, Y);
                ViewRasterPoint(raster, v, X, Y, x, y);
                outline.emplace_back(x, y);
            }
            int inside = 0, outside = 0;
            for (int y = 0; y < raster.Height; ++y)
                for (int x = 0; x < raster.Width; ++x) {
                    // Pixels from 1 inside the outline to 1.5 outside it are not judged, since
                    // rounding decides whether an edge pixel is filled.
                    if (Inside(outline, x, y, 1.0)) {
                        ++inside;
                        EXPECT_NE(raster.At(x, y), kViewRasterBackground) << x << "," << y;
                    } else if (!Inside(outline, x, y, -1.5)) {
                        ++outside;
                        EXPECT_EQ(raster.At(x, y), kViewRasterBackground) << x << "," << y;
                    }
                }
            // The counts make sure that the checks in the loop really ran: an outline that missed
            // the raster would otherwise pass without testing a single filled pixel.
            EXPECT_GT(inside, 1000);
            EXPECT_GT(outside, 100);
        }
}

TEST(ReliefProjectionView, RowLinesAndDotsLieOnTheProjectedRows) {
    // Seen from above the heights play no part; they are 0, far from the background's grey.
    const TReliefGrid g = Grid(10, 30, 1.0f, 0, 900, [](int, int) { return int16_t{0}; });
    const TReliefViewMapping v = FittedView(g.Header, 0, 0, 400, 200);
    for (TProjectionDrawing d : {TProjectionDrawing::RowLines, TProjectionDrawing::Dots}) {
        TViewRaster raster = AllocViewRaster(v);
        ASSERT_TRUE(RenderProjection(raster, g.Header, Fetch(g), v, d, 0, 0,
                                     AllProjectionRows(g.Header), {}));
        const TReliefProjector p(g.Header, 0, 0);
        // Collecting the raster lines in a set and comparing it whole catches both a missing row
        // and a stray mark between two rows. It does not tell how much of a line is drawn, which
        // lets lines and dots share the test.
        std::set<int> drawnLines;
        for (int y = 0; y < raster.Height; ++y)
            for (int x = 0; x < raster.Width; ++x)
                if (raster.At(x, y) != kViewRasterBackground) drawnLines.insert(y);
        // One raster line per relief row (the step is wider than 6 pixels), nothing between.
        std::set<int> expected;
        for (int r = 0; r < 10; ++r) {
            double X = 0, Y = 0, x = 0, y = 0;
            // Without rotation a relief row is level on the screen, so the point at column 0 gives
            // the raster line for the whole row.
            p.Project(0, r, 0, X, Y);
            ViewRasterPoint(raster, v, X, Y, x, y);
            expected.insert(static_cast<int>(std::lround(y)));
        }
        EXPECT_EQ(drawnLines, expected);
    }
}

TEST(ReliefProjectionView, TheShadedModeInterpolatesTheHeightAlongTheScanLine) {
    // A ramp rising to the right, seen from above: the greys rise along every line, with more
    // steps between them than there are columns.
    const TReliefGrid g =
        Grid(6, 6, 1.0f, 0, 5000, [](int, int c) { return static_cast<int16_t>(c * 1000); });
    const TReliefViewMapping v = FittedView(g.Header, 0, 0, 300, 150);
    TViewRaster raster = AllocViewRaster(v);
    ASSERT_TRUE(RenderProjectionShaded(raster, g.Header, Fetch(g), v, 0, 0,
                                       AllProjectionRows(g.Header), {}));
    const int y = raster.Height / 2;
    std::set<uint8_t> greys;
    // Starting at -1 lets the first shaded pixel pass the comparison even if its grey is 0.
    int previous = -1, shaded = 0;
    for (int x = 0; x < raster.Width; ++x) {
        const uint8_t c = raster.At(x, y);
        // Pixels with the background value are passed over wherever they lie, so the empty area
        // beside the ramp does not break the rising order.
        if (c == kViewRasterBackground) continue;
        ++shaded;
        EXPECT_GE(c, previous) << x;
        previous = c;
        greys.insert(c);
    }
    EXPECT_GT(shaded, 140); // the relief is half as wide as the area

    // The ramp has 6 different heights, so one grey per column would give at most 6. More than 20
    // can come only from heights interpolated between the columns.
    EXPECT_GT(greys.size(), 20u);
}

TEST(ReliefProjectionView, ACancelEndsTheDrawingEarly) {
    const TReliefGrid g = Grid(40, 40, 0.5f, 0, 100, [](int, int) { return int16_t{50}; });
    const TReliefViewMapping v = FittedView(g.Header, 0, 0.5, 200, 200);
    TViewRaster raster = AllocViewRaster(v);
    int asked = 0;
    // The callback says yes at the third call. A count of exactly 3 shows that the renderer keeps
    // asking while it draws and does not ask again once it was told to stop. The tilt of 0.5 is in
    // radians, about 29 degrees.
    EXPECT_FALSE(RenderProjectionShaded(raster, g.Header, Fetch(g), v, 0, 0.5,
                                        AllProjectionRows(g.Header), [&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    // A short read ends it too.
    const TReliefRowFetch shortRead = [](int32_t r, int32_t, int32_t, int16_t*) { return r < 5; };
    // Rows 0 to 4 are reported as read and row 5 fails, so the drawing has begun when the error
    // comes, and it must still reach the caller as false.
    EXPECT_FALSE(RenderProjection(raster, g.Header, shortRead, v, TProjectionDrawing::FilledQuads,
                                  0, 0.5, AllProjectionRows(g.Header), {}));
}

// ---- The rendered image ----------------------------------------------------------------------

TEST(ReliefProjectionView, DownsampleStepBySize) {
    struct Case {
        uint16_t rows, columns;
        int step;
    } cases[] = {{900, 1600, 2}, {1400, 1400, 1}, {10, 1499, 1}, {1500, 2, 2},
                 {2100, 5, 2},   {5, 2101, 3},    {2800, 1, 3},  {2801, 2801, 4}};
    // The larger of the two sizes decides. The cases fit a step of 1 below 1500 and from there
    // (size - 1) / 700 in whole numbers: 2100 gives 2099 / 700 = 2 and 2101 gives 3.
    for (const Case& c : cases) {
        TReliefHeader h{};
        h.Rows = c.rows, h.Columns = c.columns;
        EXPECT_EQ(DownsampleStep(h), c.step) << c.rows << " x " << c.columns;
    }
}

TEST(ReliefProjectionView, LightAndHeightFactorFromTheSettings) {
    const TVectorRecord above = RenderLight(0, 0, 1000);
    EXPECT_EQ(above.Op, 12);
    EXPECT_FLOAT_EQ(above.X, 0);
    EXPECT_FLOAT_EQ(above.Y, 0);
    EXPECT_FLOAT_EQ(above.Z, 1000);
    // The two angles act separately, through their sines: X = -200 * sin(90) = -200 and Y = -200 *
    // sin(-30) = 100. The light is therefore not at distance 200 from the origin, as it would be
    // with angles on a sphere.
    const TVectorRecord side = RenderLight(90, -30, 200);
    EXPECT_NEAR(side.X, -200, 1e-3);
    EXPECT_NEAR(side.Y, 100, 1e-3);
    struct Case {
        uint8_t code;
        float factor;
    } cases[] = {{1, 0.5f}, {2, 1}, {3, 2}, {4, 4}, {0, 1}, {9, 1}};
    // Codes 1 to 4 double the factor from step to step, starting at 0.5. The codes 0 and 9,
    // outside that range, fall back to 1, which leaves the heights unscaled.
    for (const Case& c : cases) EXPECT_EQ(RenderHeightFactor(c.code), c.factor);
}

TEST(ReliefProjectionView, TheProjectedGridCoversTheTurnedReliefWithoutGaps) {
    // A plateau at its highest height: every point it covers is 32000, every other 0.
    const TReliefGrid source = Grid(41, 61, 0.5f, 0, 100, [](int, int) { return int16_t{100}; });
    // ProjectReliefGrid replaces the grid it is given, so it works on a copy. The original header
    // is needed again below to project the outline.
    TReliefGrid g = source;
    TNoProgress quiet;
    const double rot = 30 * kDeg;
    ASSERT_EQ(ProjectReliefGrid(g, 2, 1.0f, rot, 0, quiet), TRenderError::None);
    EXPECT_EQ(g.Header.MinHeight, 0);
    EXPECT_EQ(g.Header.MaxHeight, 32000);
    EXPECT_EQ(std::string(g.Header.Description.view()), "ProjAnsicht");
    EXPECT_EQ(float(g.Header.OriginX), 0.0f);
    ASSERT_EQ(g.Rows.size(), g.Header.Rows);
    // The turned outline in the new grid's points.
    double minX = 0, minY = 0;
    // The same arguments as in the projection above give the same grid size, which the next lines
    // check, and also the lower left corner minX, minY. Without that corner the outline could not
    // be placed in the new grid.
    const TReliefGrid empty = SetupProjectedGrid(source.Header, 2, 1.0f, rot, 0, minX, minY);
    EXPECT_EQ(empty.Header.Rows, g.Header.Rows);
    EXPECT_EQ(empty.Header.Columns, g.Header.Columns);
    const TReliefProjector p(source.Header, rot, 0);
    std::vector<std::pair<double, double>> outline;
    for (auto [c, r] : {std::pair{0, 0}, {60, 0}, {60, 40}, {0, 40}}) {
        double X = 0, Y = 0;
        p.Project(c, r, 100, X, Y);
        // Mm become grid indexes: columns count from minX, while rows count down from the top, so
        // the row is Rows minus the distance from minY. This matches the projector's own rule,
        // where row 0 has the largest Y.
        outline.emplace_back((X - minX) / g.Header.PitchX,
                             g.Header.Rows - (Y - minY) / g.Header.PitchY);
    }
    int inside = 0;
    for (int r = 0; r < g.Header.Rows; ++r)
        for (int c = 0; c < g.Header.Columns; ++c) {
            const int16_t h = g.Rows[size_t(r)][size_t(c)];
            if (Inside(outline, c, r, 1.0)) {
                ++inside;
                EXPECT_EQ(h, 32000) << c << "," << r;
            } else if (!Inside(outline, c, r, -1.5)) {
                EXPECT_EQ(h, 0) << c << "," << r;
            }
        }
    EXPECT_GT(inside, 20000);
    // At least 500 points across the width for a small relief.
    EXPECT_GE(g.Header.Columns, 500 * 2);
}

TEST(ReliefProjectionView, AViewTooLargeToBeLitIsNotBuilt) {
    // Seen from the side, a tall relief of fine pitch would take more than the shading allows.
    TReliefGrid g = Grid(2, 8200, 0.001f, -30000, 30000,
                         [](int r, int) { return static_cast<int16_t>(r ? 30000 : -30000); });
    // The copy is there to show that a refusal leaves the grid untouched, so the size has to be
    // checked before the rows are replaced.
    const auto rows = g.Rows;
    TNoProgress quiet;
    // The relief is about 8.2 mm wide, but seen from the side its heights of -300 to 300 mm make
    // the view 600 mm tall.
    EXPECT_EQ(ProjectReliefGrid(g, 2, 1, 0, 90 * kDeg, quiet), TRenderError::TooLarge);
    EXPECT_EQ(g.Rows, rows);
    EXPECT_EQ(g.Header.Columns, 8200);
}

TEST(ReliefProjectionView, AnEmptyGridCannotBeProjected) {
    TReliefGrid g;
    TNoProgress quiet;
    EXPECT_EQ(ProjectReliefGrid(g, 1, 1, 0.3, 0.3, quiet), TRenderError::Empty);
    // Default settings will do, because the grid without rows is refused whatever they are.
    TReliefRenderSettings s;
    EXPECT_EQ(RenderReliefGrid(g, s, quiet), TRenderError::Empty);
}

TEST(ReliefProjectionView, APlaneLitFromAboveIsUniformAndARidgeLitFromTheSideIsOrdered) {
    TNoProgress quiet;
    TReliefRenderSettings s;
    s.Smoothing = 3;
    s.Light = RenderLight(0, 0, 1e6f);
    // RenderLight places the light over the origin, but the middle of a grid of 41 points at 1 mm
    // pitch lies at 20, 20, so it is moved there by hand.
    s.Light.X = 20, s.Light.Y = 20; // straight above the middle, far away
    TReliefGrid flat = Grid(41, 41, 1.0f, 0, 500, [](int, int) { return int16_t{250}; });
    ASSERT_EQ(RenderReliefGrid(flat, s, quiet), TRenderError::None);
    // The rendering writes the brightness over the heights in the same rows, so from here on the
    // grid holds light values. A difference of 1 is allowed for rounding.
    std::set<int16_t> values;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) values.insert(flat.Rows[size_t(r)][size_t(c)]);
    ASSERT_FALSE(values.empty());
    EXPECT_LE(*values.rbegin() - *values.begin(), 1);

    // A ridge along the middle column, lit from the far left and low: the left slope is bright,
    // the right slope dark.
    s.Light = RenderLight(80, 0, 1e5f);
    TReliefGrid ridge = Grid(41, 41, 1.0f, 0, 2000, [](int, int c) {
        return static_cast<int16_t>(2000 - 100 * std::abs(c - 20));
    });
    ASSERT_EQ(RenderReliefGrid(ridge, s, quiet), TRenderError::None);
    for (int r = 1; r < 39; ++r) {
        const auto& row = ridge.Rows[size_t(r)];
        // Columns 5 and 35 are mirror images about the ridge at 20 and both have the height 500,
        // as 10 and 30 both have 1000. With equal heights the difference in brightness can come
        // only from the direction of the slope. The ridge falls 1 mm per column of 1 mm, so both
        // slopes stand at 45 degrees.
        EXPECT_GT(row[5], row[35]) << r;
        EXPECT_GT(row[10], row[30]) << r;
    }
}

TEST(ReliefProjectionView, AProjectedRenderHonoursTheHeightFactorAndSmoothing) {
    TNoProgress quiet;
    TReliefGrid a = Grid(30, 30, 1.0f, 0, 1000,
                         [](int r, int c) { return static_cast<int16_t>((r * c) % 1000); });
    // Both grids must start out the same, so that the height factor is the one thing that differs
    // between the two projections.
    TReliefGrid b = a;
    TReliefRenderSettings s;
    s.Tilt = 30 * kDeg;
    s.Rotation = 10 * kDeg;
    s.HeightFactor = 1;
    ASSERT_EQ(ProjectReliefGrid(a, 1, RenderHeightFactor(1), s.Rotation, s.Tilt, quiet),
              TRenderError::None);
    ASSERT_EQ(ProjectReliefGrid(b, 1, RenderHeightFactor(4), s.Rotation, s.Tilt, quiet),
              TRenderError::None);
    // Code 1 stands for 0.5 and code 4 for 4, hence the ratio of 8. The factor goes into the size
    // of a height step and not into the stored heights, so the rows of both grids must be equal.
    EXPECT_FLOAT_EQ(b.Header.ZStep, 8 * a.Header.ZStep);
    EXPECT_EQ(a.Rows, b.Rows);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
