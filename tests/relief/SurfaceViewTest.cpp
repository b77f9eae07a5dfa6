// The 3D surface view's model and renderer, checked geometrically: facets sit on the relief's
// points, the depth buffer holds the surface's heights where it lies, the light darkens what
// faces away, the line view and overlays land where the turned points lie, and the mouse
// rotation follows its formulas on points worked out by hand.
#include "relief/view3d/SurfaceView.h"
#include "kernel/PointRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kDeg = static_cast<float>(std::numbers::pi / 180);

// A grid of rows x columns at pitch 1 mm from (0, 0), heights from f(column, file row) in steps
// of 0.01 mm.
template <class F> TReliefGrid Grid(int rows, int columns, F f, float zOffset = 0) {
    TReliefGrid g;
    BuildReliefHeader(g.Header, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), -32000,
                      32000, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, zOffset, "t");
    g.Rows.assign(static_cast<size_t>(rows), std::vector<int16_t>(static_cast<size_t>(columns)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(f(c, r));
    return g;
}

TEST(SurfaceView, FacetsSitOnTheReliefPointsAndBaseCellsAreLeftOutWhateverTheOffset) {
    // A ramp rising 0.5 mm per column; file row 0 is the top row (Y = 2).
    const TReliefGrid ramp = Grid(
        3, 4, [](int c, int) { return 50 * c; }, 7.0f);
    const TReliefFacets f = BuildReliefFacets(ramp);
    // Column 0 is at the base: the cells of column 1 touch it but are not all at the base.
    ASSERT_EQ(f.Quads.size(), 6u);
    for (const TSurfaceQuad& q : f.Quads) {
        EXPECT_EQ(q.Corner[0].Op, OpMove);
        for (const TVectorRecord& c : q.Corner) {
            // Every corner is a relief point: on the grid and at the ramp's height.
            EXPECT_FLOAT_EQ(c.X, std::round(c.X));
            EXPECT_FLOAT_EQ(c.Y, std::round(c.Y));
            EXPECT_NEAR(c.Z, 7.0f + 0.5f * c.X, 1e-4);
        }
        // The four corners span one cell.
        EXPECT_FLOAT_EQ(q.Corner[2].X - q.Corner[0].X, 1);
        EXPECT_FLOAT_EQ(q.Corner[0].Y - q.Corner[1].Y, 1);
    }
    EXPECT_FLOAT_EQ(f.Bounds.Min.Z, 7.0f);
    EXPECT_FLOAT_EQ(f.Bounds.Max.Z, 8.5f);
    EXPECT_FLOAT_EQ(f.Bounds.Max.X, 3);
    EXPECT_FLOAT_EQ(f.Bounds.Max.Y, 2);

    // A relief at its base gives no facets, with a large positive or a negative Z offset alike.
    for (float offset : {0.0f, 500.0f, -40.0f}) {
        const TReliefFacets none = BuildReliefFacets(Grid(
            5, 5, [](int, int) { return 0; }, offset));
        EXPECT_TRUE(none.Quads.empty()) << offset;
        EXPECT_FLOAT_EQ(none.Bounds.Min.Z, offset);
        EXPECT_FLOAT_EQ(none.Bounds.Max.Z, offset);
        // ... and a raised point shows with any offset.
        const TReliefFacets bump = BuildReliefFacets(Grid(
            5, 5, [](int c, int r) { return c == 2 && r == 2 ? 300 : 0; }, offset));
        EXPECT_EQ(bump.Quads.size(), 4u) << offset;
    }
    // A cell with an empty corner is never a facet: empty points are no heights.
    const TReliefFacets holes = BuildReliefFacets(
        Grid(3, 3, [](int c, int r) { return c == 0 && r == 0 ? kEmptyReliefHeight : 100; }));
    EXPECT_EQ(holes.Quads.size(), 3u);
    for (const TSurfaceQuad& q : holes.Quads)
        for (const TVectorRecord& c : q.Corner) EXPECT_NEAR(c.Z, 1.0f, 1e-5);
}

TEST(SurfaceView, ResamplingKeepsTheWidthAndNeverBlendsAnEmptyPoint) {
    const TReliefGrid g =
        Grid(2, 101, [](int c, int) { return c == 51 ? kEmptyReliefHeight : 10 * c; });
    EXPECT_FLOAT_EQ(FacetResampleFactor(10, 2, 101), 100.0f / 202);
    const TReliefGrid r = ResampleReliefX(g, 0.5f);
    ASSERT_EQ(r.Header.Columns, 50);
    EXPECT_NEAR(r.Header.PitchX * 49, 100.0f, 1e-3);
    for (int k = 0; k < 50; ++k) {
        const int16_t v = r.Rows[0][static_cast<size_t>(k)];
        const double x = k * r.Header.PitchX;
        if (v == kEmptyReliefHeight) {
            EXPECT_NEAR(x, 51, 1.5);
            continue;
        }
        EXPECT_NEAR(v, 10 * x, 10.0) << k; // on the ramp
    }
}

TEST(SurfaceView, ViewBoxHoldsTheModelAboutItsMiddle) {
    const TExtentsPair b{{1, 0, 0, -2}, {5, 40, 30, 10}};
    TExtentsPair box;
    TVectorRecord c;
    ComputeViewBox(b, box, c);
    EXPECT_FLOAT_EQ(c.X, 20);
    EXPECT_FLOAT_EQ(c.Y, 15);
    EXPECT_FLOAT_EQ(c.Z, 4);
    const float r = 1.02f * std::sqrt(40.0f * 40 + 30 * 30 + 12 * 12) / 2;
    EXPECT_NEAR(box.Max.X - c.X, r, 1e-3);
    EXPECT_NEAR(c.Z - box.Min.Z, r, 1e-3);
    // Every corner of the model lies inside the box however it is turned.
    for (int k = 0; k < 8; ++k) {
        float x = k & 1 ? b.Max.X : b.Min.X, y = k & 2 ? b.Max.Y : b.Min.Y,
              z = k & 4 ? b.Max.Z : b.Min.Z;
        RotatePoint3Planes(x, y, z, c, 0.7f, -1.1f, 0.4f);
        EXPECT_GE(x, +box.Min.X);
        EXPECT_LE(x, +box.Max.X);
        EXPECT_GE(y, +box.Min.Y);
        EXPECT_LE(y, +box.Max.Y);
        EXPECT_GE(z, +box.Min.Z);
        EXPECT_LE(z, +box.Max.Z);
    }
}

// The height in mm that a buffer point holds; NaN for nothing drawn.
float BufferHeight(const TReliefGrid& d, int row, int column) {
    const int16_t v = d.Rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (v == kDepthEmpty) return std::nanf("");
    return static_cast<float>(v) * d.Header.ZStep + d.Header.ZOffset;
}

TEST(SurfaceView, TheDepthBufferHoldsTheSurfaceWhereItLies) {
    // A plane z = 0.1 x + 0.05 y + 1 over 21 x 21 points.
    const TReliefGrid plane =
        Grid(21, 21, [](int c, int r) { return 10 * c + 5 * (20 - r) + 100; });
    const TReliefFacets f = BuildReliefFacets(plane);
    TExtentsPair box;
    TVectorRecord centre;
    ComputeViewBox(f.Bounds, box, centre);
    TNoProgress none;
    const TSurfacePicture top = RenderSurface(f.Quads, box, centre, {}, 400, none, 2);
    const TReliefHeader& h = top.Depth.Header;
    int inside = 0;
    for (int r = 0; r < 400; r += 7)
        for (int c = 0; c < 400; c += 7) {
            // Row 0 is the top row of the finished buffer.
            const float x = h.OriginX + c * h.PitchX, y = h.OriginY + (399 - r) * h.PitchY;
            const float z = BufferHeight(top.Depth, r, c);
            const bool over = x > 0.1f && x < 19.9f && y > 0.1f && y < 19.9f;
            const bool off = x < -0.1f || x > 20.1f || y < -0.1f || y > 20.1f;
            if (over) {
                ++inside;
                ASSERT_FALSE(std::isnan(z)) << x << "," << y;
                EXPECT_NEAR(z, 0.1f * x + 0.05f * y + 1, 0.02f) << x << "," << y;
            } else if (off) {
                EXPECT_TRUE(std::isnan(z)) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 1000);

    // Turned a quarter in XY about the centre, the ramp that rose along X rises along Y.
    const TSurfacePicture turned =
        RenderSurface(f.Quads, box, centre, {90 * kDeg, 0, 0}, 400, none, 2);
    const float low = BufferHeight(turned.Depth, 300, 200),
                high = BufferHeight(turned.Depth, 100, 200);
    ASSERT_FALSE(std::isnan(low) || std::isnan(high));
    EXPECT_NEAR(high - low, 0.1f * 200 * h.PitchY, 0.03f);
    // ... and what rose along Y now falls along X.
    EXPECT_NEAR(BufferHeight(turned.Depth, 200, 100) - BufferHeight(turned.Depth, 200, 300),
                0.05f * 200 * h.PitchX, 0.03f);
}

TEST(SurfaceView, TheLightDarkensWhatFacesAwayAndLeavesTheEmptyPointsEmpty) {
    // Two slopes: the western half rises to the east and so faces the light in the west; the
    // eastern half falls to the east, more than a right angle away from the light.
    const TReliefGrid roof =
        Grid(41, 41, [](int c, int) { return 400 * std::min(c, 40 - c) + 10; });
    const TReliefFacets f = BuildReliefFacets(roof);
    TExtentsPair box;
    TVectorRecord centre;
    ComputeViewBox(f.Bounds, box, centre);
    TNoProgress none;
    const TSurfacePicture p = RenderSurface(f.Quads, box, centre, {}, 400, none, 2);
    const TReliefHeader& h = p.Depth.Header;
    auto litAt = [&](float x, float y) {
        const int c = static_cast<int>(std::lround((x - h.OriginX) / h.PitchX));
        const int r = 399 - static_cast<int>(std::lround((y - h.OriginY) / h.PitchY));
        return p.Lit.Rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
    };
    EXPECT_EQ(litAt(30, 20), 0); // the darkest level
    EXPECT_GT(litAt(10, 20), 5000);
    EXPECT_EQ(litAt(box.Min.X + 1, box.Min.Y + 1), -1); // no facet there
    EXPECT_EQ(p.Lit.Header.MinHeight, -1);
    // The shade of the lit slope by the formula: n = (z - z_right, z_below - z, pitches).
    const float x = 10.0f, y = 20.0f;
    const int c = static_cast<int>(std::lround((x - h.OriginX) / h.PitchX));
    const int r = 399 - static_cast<int>(std::lround((y - h.OriginY) / h.PitchY));
    const double z = p.Depth.Rows[r][c] * static_cast<double>(h.ZStep);
    const double zr = p.Depth.Rows[r][c + 1] * static_cast<double>(h.ZStep);
    const double zb = p.Depth.Rows[r + 1][c] * static_cast<double>(h.ZStep);
    const double n[3] = {z - zr, zb - z, static_cast<double>(h.PitchX) + h.PitchY};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double wx = h.OriginX + c * static_cast<double>(h.PitchX);
    const double wy = h.OriginY + (399 - r) * static_cast<double>(h.PitchY);
    const double l[3] = {-5000 - wx, 5000 - wy, 10000 - (z + h.ZOffset)};
    const double rl = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    double e = 0;
    for (int k = 0; k < 3; ++k) e += std::pow(rl * n[k] / nl - l[k], 2);
    const double a = std::sqrt(e) / rl;
    EXPECT_NEAR(p.Lit.Rows[r][c], std::max(0.0, std::sqrt(2.0) - a) * 16000, 1.0);

    // The colours: the background for nothing drawn, grey rising with the shade.
    const std::vector<uint32_t> t = MakeLitColourTable(p.Lit, SurfaceBackgroundRgb(6, 0), 42);
    EXPECT_EQ(t[0], 0xFCFF71u);
    for (size_t i = 2; i < t.size(); i += 997) EXPECT_GE(t[i] & 0xFF, t[i - 1] & 0xFF);
    EXPECT_EQ(SurfaceBackgroundRgb(1, 0x123456), 0x123456u);
    EXPECT_EQ(SurfaceBackgroundRgb(42, 0), 0x128DC2u);
}

TEST(SurfaceView, LitLinesCoverTheViewWithTheBackgroundWhereNothingWasDrawn) {
    const TReliefGrid hill = Grid(11, 11, [](int c, int r) {
        return 100 + 10 * (25 - (c - 5) * (c - 5) - (r - 5) * (r - 5));
    });
    const TReliefFacets f = BuildReliefFacets(hill);
    TExtentsPair box;
    TVectorRecord centre;
    ComputeViewBox(f.Bounds, box, centre);
    TNoProgress none;
    const TSurfacePicture p = RenderSurface(f.Quads, box, centre, {}, 400, none, 1);
    const std::vector<uint32_t> t = MakeLitColourTable(p.Lit, 0xFF0000, 42);
    // The view shows the box square 1:1 in a 400 x 400 area.
    TReliefViewMapping v;
    v.Left = 0, v.Top = 0, v.Right = 401, v.Bottom = 401;
    v.OriginX = box.Min.X, v.OriginY = box.Min.Y, v.MaxX = box.Max.X, v.MaxY = box.Max.Y;
    v.ScaleX = 401 / (box.Max.X - box.Min.X), v.ScaleY = 401 / (box.Max.Y - box.Min.Y);
    int lines = 0, red = 0, grey = 0;
    ASSERT_TRUE(
        MakeLitGridLines(p.Lit, v, t, [&](int32_t, int32_t y, const uint32_t* px, int32_t w) {
            EXPECT_GT(y, v.Top);
            EXPECT_LT(y, v.Bottom);
            ++lines;
            for (int k = 0; k < w; ++k) (px[k] == 0xFF0000u ? red : grey)++;
        }));
    EXPECT_GT(lines, 350);
    // The hill fills the middle; the corners of the box are background.
    EXPECT_GT(red, 0);
    EXPECT_GT(grey, 0);
    const float share = static_cast<float>(grey) / static_cast<float>(red + grey);
    const float expected = 100.0f / ((box.Max.X - box.Min.X) * (box.Max.Y - box.Min.Y));
    EXPECT_NEAR(share, expected, 0.05f);
}

TEST(SurfaceView, TheLineViewDrawsPathsAtTheirDepthsTurnedAboutTheCentre) {
    int32_t red = 0xFF0000;
    float redZ;
    std::memcpy(&redZ, &red, sizeof redZ);
    const TVectorRecord file[] = {
        {OpMove, 0, 0, -1}, {OpLine, 10, 0, 0}, {OpTool2, 0, 0, redZ}, {OpTool7, 0, 2, 0},
        {OpMove, 0, 5, 0},  {OpLine, 10, 5, 0}, {OpMove, 0, 9, 0},     {OpLine3D, 10, 9, 3},
    };
    const TVectorRecord centre{12, 5, 5, 0};
    const std::vector<TViewSegment> flat = LineViewSegments(file, 4, centre, {});
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0].Colour, -1);
    EXPECT_EQ(flat[1].Colour, 0xFF0000);
    EXPECT_FLOAT_EQ(flat[1].X1, 0);
    EXPECT_FLOAT_EQ(flat[1].Y1, 5);
    EXPECT_FLOAT_EQ(flat[1].X2, 10);
    // Tilted back a quarter in YZ about the centre, a point's Y on the screen is the centre's Y
    // plus its Z: the first line lies at the top 4, the op-10 line after op 156 at 4 - 2, the
    // op-12 line goes down to 4 - 3.
    const std::vector<TViewSegment> side = LineViewSegments(file, 4, centre, {0, -90 * kDeg, 0});
    ASSERT_EQ(side.size(), 3u);
    EXPECT_NEAR(side[0].Y1, 5 + 4, 1e-4);
    EXPECT_NEAR(side[1].Y1, 5 + 2, 1e-4);
    EXPECT_NEAR(side[2].Y1, 5 + 2, 1e-4); // starts at the move, at the current depth
    EXPECT_NEAR(side[2].Y2, 5 + 1, 1e-4);
    EXPECT_NEAR(side[2].X2, 10, 1e-4);
}

TEST(SurfaceView, OverlaysAreOneRectangleFromAboveAndABoxOtherwise) {
    const TExtentsPair b{{1, 0, 0, 0}, {5, 20, 10, 4}};
    TExtentsPair box;
    TVectorRecord c;
    ComputeViewBox(b, box, c);
    const std::vector<TViewSegment> top = OverlaySegments(b, box, c, {0.5f, 0.001f, 0}, {});
    // Cross 2, rectangle 4, axes 3.
    ASSERT_EQ(top.size(), 9u);
    EXPECT_TRUE(top[0].Dotted);
    EXPECT_FLOAT_EQ(top[0].X1, c.X - 5); // not turned
    EXPECT_FLOAT_EQ(top[0].X2, c.X + 5);
    const std::vector<TViewSegment> tilted = OverlaySegments(b, box, c, {0, -45 * kDeg, 0}, {});
    EXPECT_EQ(tilted.size(), 2u + 12u + 3u);
    // Every box corner is turned about the centre: distances to it are kept.
    const float half = std::sqrt(10.0f * 10 + 5 * 5 + 2 * 2);
    for (size_t k = 2; k < 14; ++k) {
        const float dx = tilted[k].X1 - c.X, dy = tilted[k].Y1 - c.Y;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), half + 1e-3f);
    }
    EXPECT_EQ(OverlaySegments(b, box, c, {}, {false, false, true}).size(), 3u);
}

TEST(SurfaceView, MouseRotationFollowsItsFormulasOnKnownPoints) {
    const TVectorRecord c{12, 0, 0, 0};
    struct Case {
        TSurfaceAnglesDeg from;
        float px, py, x, y;
        TSurfaceAnglesDeg to;
    };
    // R = 10: 30 / R = 3 degrees per mm. Near the centre only the tilt changes; beyond 0.8 R the
    // turn about the axis takes over, its sign following the way the mouse circles the centre.
    const Case cases[] = {
        // Right by 1 at the centre's level: XZ -= 1 x 3.
        {{0, 0, 0}, 1, 0, 2, 0, {0, 0, -3}},
        // Up by 2 beside the centre: YZ -= 2 x 3.
        {{0, 0, 0}, 1, 1, 1, 3, {0, -6, 0}},
        // At the rim above the centre (y = 9.5, x = -0.5), left by 1: w(9.5) = 0.15 so XZ gains
        // 1 x 0.25 x 3; w(|(-0.5, 9.5)|) = 0.1513 so XY gains +1 x 0.7566 x 3 (left above the
        // centre turns positive).
        {{0, 0, 0},
         0.5f,
         9.5f,
         -0.5f,
         9.5f,
         {3 * (std::hypot(0.5f, 9.5f) / 10 - 0.8f) / 0.2f, 0, 0.75f}},
        // Beyond R at the right (x = 12, y = 0), up by 1: YZ unchanged (w = 0.2), XY +3.
        {{0, 0, 0}, 12, -1, 12, 0, {3, 0, 0}},
        // The turn wraps once into -180 .. 180; the tilts stop at 90.
        {{179, 0, 0}, 12, -1, 12, 0, {-178, 0, 0}},
        {{0, 89, -89}, 0, 0, -1, -1, {0, 90, -86}},
    };
    for (const Case& k : cases) {
        TSurfaceAnglesDeg a = k.from;
        StepMouseRotation(a, k.px, k.py, k.x, k.y, c, 10);
        EXPECT_NEAR(a.XY, k.to.XY, 1e-3) << k.px << "," << k.py << " -> " << k.x << "," << k.y;
        EXPECT_NEAR(a.YZ, k.to.YZ, 1e-3) << k.px << "," << k.py << " -> " << k.x << "," << k.y;
        EXPECT_NEAR(a.XZ, k.to.XZ, 1e-3) << k.px << "," << k.py << " -> " << k.x << "," << k.y;
    }
    const TExtentsPair b{{1, -20, -5, 0}, {5, 20, 5, 1}};
    EXPECT_FLOAT_EQ(MouseRotationRadius(b, c, 100, 50), 0.8f * 20);
    EXPECT_FLOAT_EQ(MouseRotationRadius(b, c, 8, 50), 0.8f * 8);
}

TEST(SurfaceView, PresetsAndRenderSizes) {
    TSurfaceAnglesDeg a;
    ASSERT_TRUE(PresetViewAngles(1836, a));
    EXPECT_EQ(a.XY, 180);
    EXPECT_EQ(a.YZ, -90);
    EXPECT_EQ(a.XZ, 0);
    ASSERT_TRUE(PresetViewAngles(1834, a));
    EXPECT_EQ(a.YZ, -45);
    EXPECT_EQ(a.XZ, 45);
    EXPECT_FALSE(PresetViewAngles(1837, a));
    for (int e = 1; e <= 7; ++e) EXPECT_EQ(EntryOfRenderSize(RenderSizeOfEntry(e)), e);
    EXPECT_EQ(EntryOfRenderSize(500), 1);
    EXPECT_EQ(EntryOfRenderSize(501), 2);
    EXPECT_EQ(EntryOfRenderSize(9999), 7);
}

// The status line of the rotation names each angle with its own value, eight wide, one decimal.
TEST(SurfaceView, RotationStatusTextNamesEachAngle) {
    const TSurfaceAnglesDeg a{-123.46f, -45.0f, 7.5f};
    const std::string text = RotationStatusText(a);
    const struct {
        const char* name;
        float value;
    } cases[] = {{"WIXY=", a.XY}, {"WIYZ=", a.YZ}, {"WIXZ=", a.XZ}};
    for (const auto& c : cases) {
        const size_t at = text.find(c.name);
        ASSERT_NE(at, std::string::npos) << c.name;
        const std::string field = text.substr(at + 5, 8);
        EXPECT_EQ(field.size(), 8u) << c.name;
        EXPECT_NEAR(std::stof(field), c.value, 0.051f) << c.name << " in " << text;
        EXPECT_EQ(field.find('.'), 6u) << "one decimal: " << field;
    }
    EXPECT_LT(text.find("WIXY="), text.find("WIXZ="));
    EXPECT_LT(text.find("WIXZ="), text.find("WIYZ="));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
