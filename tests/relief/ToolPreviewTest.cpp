// The tool in the relief: the step-over and its limit, the window that stays inside the relief,
// and the four grids checked geometrically: a flat relief leaves nothing, the closing of a V
// groove by a ball fills its bottom to where the ball touches both flanks, passes one step apart
// leave the scallop of the ball between them on the flanks, and no grid ever cuts into the relief.
#include "relief/machining/ToolPreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kPitch = 0.05f, kZStep = 0.001f;

// rows x columns points of heights in mm from f(x, y) (x from the left column, y down from the
// top row).
TReliefGrid Grid(int rows, int columns, const std::function<double(double, double)>& f) {
    TReliefGrid g;
    std::memset(static_cast<void*>(&g.Header), 0, sizeof g.Header);
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, kPitch, kPitch, kZStep, 0,
                      0, 0, "");
    g.Rows.assign(size_t(rows), std::vector<int16_t>(size_t(columns)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.Rows[size_t(r)][size_t(c)] = int16_t(std::lround(f(c * kPitch, r * kPitch) / kZStep));
    SetPreviewGridRange(g);
    return g;
}

TToolShape Ball(float r) {
    TToolShape t;
    t.BallRadius = r;
    t.CutterRadius = r;
    return t;
}
TToolShape FlatEnd(float r) {
    TToolShape t;
    t.TipRadius = r;
    t.CutterRadius = r;
    return t;
}

double Mm(const TReliefGrid& g, int r, int c) {
    return g.Rows[size_t(r)][size_t(c)] * double(g.Header.ZStep);
}

// The result never lies below the relief by more than the height steps and the sampling of the
// offset surface between its points allow.
void ExpectNoCutIn(const TToolPreview& p, double tolerance) {
    for (size_t r = 0; r < p.CutOut.Rows.size(); ++r)
        for (size_t c = 0; c < p.CutOut.Rows[r].size(); ++c)
            ASSERT_GE(Mm(p.Result, int(r), int(c)) - Mm(p.CutOut, int(r), int(c)), -tolerance)
                << "row " << r << " column " << c;
}

TEST(ToolPreviewStep, TwentyRowsAtMostAndTinyStepsAreNone) {
    struct Case {
        float size, percent, pitchY, step, shownPercent;
    } cases[] = {
        {2.0f, 25.0f, 0.1f, 0.5f, 25.0f},   // as asked
        {2.0f, 100.0f, 0.05f, 1.0f, 50.0f}, // 2 mm limited to 20 x 0.05 mm
        {1.0f, 0.05f, 0.1f, 0.0f, 0.0f},    // 0.0005 mm: no step
        {0.0f, 50.0f, 0.1f, 0.0f, 0.0f},    // a tool without size
    };
    for (const Case& c : cases) {
        const TPreviewStep s = PreviewToolStep(c.size, c.percent, c.pitchY);
        EXPECT_NEAR(s.Step, c.step, 1e-5) << c.size << " " << c.percent;
        EXPECT_NEAR(s.Percent, c.shownPercent, 1e-4) << c.size << " " << c.percent;
    }
}

TEST(ToolPreviewWindow, NearTheBorderTheNearestWindowInside) {
    struct Case {
        int column, row, firstColumn, firstRow;
    } cases[] = {
        {50, 40, 38, 33}, // inside: around the point one up and to the left
        {0, 0, 0, 0},     // the top left corner
        {99, 79, 77, 67}, // the bottom right corner
        {5, 75, 0, 67},
    };
    for (const Case& c : cases) {
        int32_t fc = -1, fr = -1;
        PlacePreviewWindow(100, 80, 22, 12, c.column, c.row, fc, fr);
        EXPECT_EQ(fc, c.firstColumn) << c.column << "," << c.row;
        EXPECT_EQ(fr, c.firstRow) << c.column << "," << c.row;
        EXPECT_GE(fc, 0);
        EXPECT_LE(fc + 22, 100);
        EXPECT_LE(fr + 12, 80);
    }
    // A relief smaller than the window gives its first point.
    int32_t fc = -1, fr = -1;
    PlacePreviewWindow(10, 8, 22, 12, 5, 5, fc, fr);
    EXPECT_EQ(fc, 0);
    EXPECT_EQ(fr, 0);
}

TEST(ToolPreviewWindow, CutOutKeepsThePointsAndPlacesTheOrigin) {
    const TReliefGrid relief = Grid(30, 40, [](double x, double y) { return x + 2 * y; });
    TReliefGrid cut;
    ASSERT_TRUE(CutOutReliefWindow(relief, 5, 7, 10, 6, cut));
    ASSERT_EQ(cut.Header.Columns, 10);
    ASSERT_EQ(cut.Header.Rows, 6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(cut.Rows[size_t(r)][size_t(c)], relief.Rows[size_t(r + 7)][size_t(c + 5)]);
    // The lower left point of the window: column 5, file row 12 (17 rows above the bottom).
    EXPECT_NEAR(cut.Header.OriginX, 5 * kPitch, 1e-6);
    EXPECT_NEAR(cut.Header.OriginY, 17 * kPitch, 1e-6);
    EXPECT_EQ(cut.Header.MinHeight, relief.Rows[7][5]);
    EXPECT_EQ(cut.Header.MaxHeight, relief.Rows[12][14]);
    EXPECT_FALSE(CutOutReliefWindow(relief, 35, 7, 10, 6, cut));
}

TEST(ToolPreview, FlatReliefLeavesNothing) {
    const TReliefGrid flat = Grid(40, 60, [](double, double) { return 2.0; });
    struct Case {
        TToolShape tool;
        float step;
    } cases[] = {{Ball(0.5f), 0}, {FlatEnd(0.5f), 0}, {FlatEnd(0.5f), 0.4f}};
    for (const Case& c : cases) {
        TNoProgress progress;
        TToolPreview p;
        ASSERT_EQ(BuildToolPreview(flat, c.tool, c.step, progress, p, 2), TToolOffsetError::None);
        EXPECT_FLOAT_EQ(p.Range[0], 0);
        EXPECT_FLOAT_EQ(p.Range[3], 0) << c.step;
        for (const auto& row : p.Remains.Rows)
            for (const int16_t v : row) ASSERT_EQ(v, 0);
    }
}

// A V groove across X: flanks at 45 degrees, the bottom at x = 4 mm.
constexpr double kBottom = 4.0;
double Groove(double x, double) {
    return std::abs(x - kBottom);
}

TEST(ToolPreview, BallClosesTheBottomOfAVGroove) {
    const TReliefGrid v = Grid(41, 161, Groove);
    TNoProgress progress;
    TToolPreview p;
    const float radius = 1.5f;
    ASSERT_EQ(BuildToolPreview(v, Ball(radius), 0, progress, p, 2), TToolOffsetError::None);
    // The ball touching both flanks stands R / cos 45 above the bottom with its centre; its
    // lowest point fills R (sqrt 2 - 1) of the groove.
    const double filled = radius * (std::sqrt(2.0) - 1);
    const int bottom = int(std::lround(kBottom / kPitch));
    for (int r = 5; r < 36; ++r) {
        // The tip follows the flanks the same height above them everywhere.
        EXPECT_NEAR(Mm(p.Offset, r, bottom) - Mm(p.CutOut, r, bottom), filled, 0.004) << r;
        EXPECT_NEAR(Mm(p.Offset, r, bottom + 40) - Mm(p.CutOut, r, bottom + 40), filled, 0.004);
        EXPECT_NEAR(Mm(p.Result, r, bottom) - Mm(p.CutOut, r, bottom), filled, 0.004) << r;
        EXPECT_NEAR(-Mm(p.Remains, r, bottom), filled, 0.004) << r;
        // Where the flank lies further out than the ball's contact (R sin 45), nothing remains.
        EXPECT_NEAR(Mm(p.Remains, r, bottom + 30), 0, 0.004) << r;
    }
    EXPECT_NEAR(p.Range[3], filled, 0.01);
    ExpectNoCutIn(p, 0.003);
}

TEST(ToolPreview, PassesLeaveTheBallsScallopOnTheFlanks) {
    const TReliefGrid v = Grid(81, 161, Groove);
    TNoProgress progress;
    TToolPreview p;
    const float radius = 1.5f, step = 0.6f;
    ASSERT_EQ(BuildToolPreview(v, Ball(radius), step, progress, p, 2), TToolOffsetError::None);
    ExpectNoCutIn(p, 0.004);
    // On a flank at 45 degrees the passes lie step apart along the level direction: the cusp
    // between two stands R - sqrt(R^2 - (step/2)^2) off the flank, 1 / cos 45 of that upright.
    const double cusp = (radius - std::sqrt(radius * radius - step * step / 4)) * std::sqrt(2.0);
    // Rows of the passes (a quarter step below the top, then every step) and of the cusps.
    const int rows = p.CutOut.Header.Rows;
    double deepest = 0, shallowest = 1e9;
    for (int c = 10; c < 40; ++c) { // the left flank, clear of the bottom and the edge
        double high = 0;
        for (int r = 20; r < rows - 20; ++r)
            high = std::max(high, Mm(p.Result, r, c) - Mm(p.CutOut, r, c));
        deepest = std::max(deepest, high);
        shallowest = std::min(shallowest, high);
        // On a pass the tool touches the flank.
        const int onPass = int(std::lround((step / 4 + 4 * step) / kPitch));
        EXPECT_NEAR(Mm(p.Result, onPass, c) - Mm(p.CutOut, onPass, c), 0, 0.004) << c;
    }
    EXPECT_NEAR(deepest, cusp, 0.006);
    EXPECT_NEAR(shallowest, cusp, 0.006);
}

TEST(ToolPreview, PointsNoPassReachesKeepTheStockTop) {
    // Passes 2 mm apart with a 0.2 mm ball leave a band between them untouched.
    const TReliefGrid slope = Grid(61, 41, [](double x, double) { return x; });
    TNoProgress progress;
    TToolPreview p;
    ASSERT_EQ(BuildToolPreview(slope, Ball(0.2f), 1.0f, progress, p, 1), TToolOffsetError::None);
    const int16_t top = p.Offset.Header.MaxHeight;
    const int between = int(std::lround((0.25 + 0.5) / kPitch)); // half way between passes 1, 2
    for (int c = 0; c < 41; ++c) EXPECT_EQ(p.Result.Rows[size_t(between)][size_t(c)], top) << c;
    ExpectNoCutIn(p, 0.003);
}

TEST(ToolPreview, DisplayRangeSpansAtLeastTheCutOuts) {
    TReliefHeader cut, panel;
    cut.MinHeight = 100, cut.MaxHeight = 600;
    panel.MinHeight = 450, panel.MaxHeight = 500;
    WidenPreviewDisplayRange(panel, cut);
    EXPECT_EQ(panel.MinHeight, 0);
    panel.MinHeight = -32600, panel.MaxHeight = -32500;
    WidenPreviewDisplayRange(panel, cut);
    EXPECT_EQ(panel.MinHeight, kEmptyReliefHeight);
    panel.MinHeight = 0, panel.MaxHeight = 1000;
    WidenPreviewDisplayRange(panel, cut);
    EXPECT_EQ(panel.MinHeight, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
