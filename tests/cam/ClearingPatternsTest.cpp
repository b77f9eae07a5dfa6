// Clearing patterns: lines and rectangular spirals over a box, the spiral with arc corners, the
// spiral with curved corners over the work area and the outline; and command 855 run by its
// number with the menu clicked and the dialog confirmed, one undo step.
#include "cam/pocket/ClearingPatterns.h"

#include "cam/CamServices.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "state/ProgramState.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using Pts = std::vector<Pt>;

// One path: a move, then lines, all at Z 0.
void ExpectOnePath(const std::vector<TVectorRecord>& recs) {
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0].Op, OpMove);
    for (size_t i = 0; i < recs.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(recs[i].Op, OpLine) << i;
        }
        EXPECT_EQ(+recs[i].Z, 0.0f);
    }
}

void ExpectPoints(const std::vector<TVectorRecord>& recs, const Pts& want, double tol = 1e-3) {
    ASSERT_EQ(recs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(recs[i].X, want[i].x, tol) << "point " << i;
        EXPECT_NEAR(recs[i].Y, want[i].y, tol) << "point " << i;
    }
}

constexpr TPatternBox kInner{10, 10, 90, 90};

TEST(ClearingPatterns, HorizontalLinesWithAndWithoutAFrame) {
    auto p = RectPattern(kInner, 'H', 10, 'N');
    ExpectOnePath(p);
    ASSERT_EQ(p.size(), 18u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(+p[2 * k].Y, 10.0f + 10 * k);
        EXPECT_EQ(+p[2 * k + 1].Y, 10.0f + 10 * k);
        EXPECT_EQ(+p[2 * k].X, k % 2 == 0 ? 10.0f : 90.0f) << "the lines zig-zag";
    }
    p = RectPattern(kInner, 'H', 10, 'J');
    ExpectOnePath(p);
    ASSERT_EQ(p.size(), 16u + 5u);
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(p[2 * k].Y, 20 + 10 * k, 1e-4);
    EXPECT_NEAR(p[14].Y, 89.9995, 1e-4);
    EXPECT_EQ(+p[15].X, 10.0f);
    ExpectPoints({p.end() - 5, p.end()}, {{10, 90}, {10, 10}, {90, 10}, {90, 90}, {10, 90}});
}

TEST(ClearingPatterns, VerticalLinesStopBeforeTheFrame) {
    const auto p = RectPattern(kInner, 'V', 10, 'J');
    ExpectOnePath(p);
    ASSERT_EQ(p.size(), 14u + 5u);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(+p[2 * k].X, 20.0f + 10 * k);
    EXPECT_EQ(+p[13].Y, 90.0f);
    ExpectPoints({p.end() - 5, p.end()}, {{90, 90}, {10, 90}, {10, 10}, {90, 10}, {90, 90}});
}

TEST(ClearingPatterns, RectangularSpiralsInwardAndOutward) {
    const TPatternBox whole{0, 0, 100, 100};
    const Pts inward = {{0, 0},   {100, 0}, {100, 100}, {0, 100}, {0, 30},
                        {70, 30}, {70, 70}, {30, 70},   {70, 60}, {70, 70}};
    auto p = RectPattern(whole, 'S', 30, 'N');
    ExpectOnePath(p);
    ExpectPoints(p, inward);
    // "R" is the same spiral run outward: only its own points are turned round.
    p = RectPattern(whole, 'R', 30, 'N');
    ExpectOnePath(p);
    ExpectPoints(p, Pts(inward.rbegin(), inward.rend()));
    // Clockwise: up the left side first; "T" ends at the lower left corner.
    p = RectPattern(whole, 'U', 30, 'N');
    ExpectOnePath(p);
    EXPECT_EQ(+p[1].X, 0.0f);
    EXPECT_EQ(+p[1].Y, 100.0f);
    p = RectPattern(whole, 'T', 30, 'N');
    EXPECT_EQ(+p.back().X, 0.0f);
    EXPECT_EQ(+p.back().Y, 0.0f);
}

TEST(ClearingPatterns, BoxesAndValuesThatGiveNothing) {
    struct Case {
        const char* what;
        TPatternBox box;
        char direction;
        float step;
    } cases[] = {
        {"an edge distance of half the side", {50, 50, 50, 50}, 'H', 10},
        {"a box turned inside out", {60, 10, 40, 90}, 'S', 10},
        {"10,000 lines or more", {0, 0, 100, 100}, 'H', 0.01f},
        {"a step of 0", {0, 0, 100, 100}, 'S', 0},
        {"a letter the pattern does not know", {0, 0, 100, 100}, 'X', 10},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(RectPattern(c.box, c.direction, c.step, 'N').empty()) << c.what;
        EXPECT_TRUE(ArcCornerSpiral(c.box, c.direction, 5, c.step).empty()) << c.what;
    }
    // A work area of no width or height would never be used up: refused.
    EXPECT_TRUE(CurvedCornerSpiral({0, 0, 100, 0}, 'T', 5).empty());
    EXPECT_TRUE(CurvedCornerSpiral({0, 0, 0, 100}, 'U', 5).empty());
    EXPECT_TRUE(CurvedCornerSpiral({0, 0, 100, 100}, 'U', 0).empty());
}

TEST(ClearingPatterns, ArcCornerSpiralsStayInTheBoxWithRoundCorners) {
    for (char d : {'S', 'R', 'T', 'U'}) {
        SCOPED_TRACE(std::string(1, d));
        const auto p = ArcCornerSpiral(kInner, d, 8, 5);
        ExpectOnePath(p);
        ASSERT_GT(p.size(), 40u);
        for (const TVectorRecord& r : p) {
            EXPECT_GE(+r.X, 10 - 1e-3);
            EXPECT_LE(+r.X, 90 + 1e-3);
            EXPECT_GE(+r.Y, 10 - 1e-3);
            EXPECT_LE(+r.Y, 90 + 1e-3);
        }
        // The box's corners are never reached (but for the entry arc at the lower left): the
        // corners are arcs of radius 8.
        for (const TVectorRecord& r : p)
            for (const Pt c : {Pt{90, 10}, Pt{90, 90}, Pt{10, 90}})
                EXPECT_GT(std::hypot(r.X - c.x, r.Y - c.y), 8 * (std::sqrt(2.0) - 1) - 0.01);
        // No step between points is longer than a side.
        for (size_t i = 1; i < p.size(); ++i)
            EXPECT_LE(std::hypot(p[i].X - p[i - 1].X, p[i].Y - p[i - 1].Y), 80.001);
    }
    // A radius above half the box's side is cut to it; one below the step leaves no entry arc:
    // the path starts at the first line's end.
    const auto small = ArcCornerSpiral(kInner, 'S', 2, 5);
    ExpectPoints({small.begin(), small.begin() + 1}, {{88, 10}});
    const auto big = ArcCornerSpiral({0, 0, 40, 20}, 'S', 50, 2);
    for (const TVectorRecord& r : big) EXPECT_LE(std::fabs(r.Y - 10), 10 + 1e-3);
}

TEST(ClearingPatterns, CurvedCornersGrowRounderTowardsTheMiddle) {
    const TPatternBox area{0, 0, 100, 100};
    const auto t = CurvedCornerSpiral(area, 'T', 5);
    ExpectOnePath(t);
    EXPECT_EQ(+t.front().X, 50.0f);
    EXPECT_EQ(+t.front().Y, 50.0f);
    // The outermost ring keeps the sharp corners of the work area.
    int corners = 0;
    for (const TVectorRecord& r : t)
        for (const Pt c : {Pt{100, 0}, Pt{100, 100}, Pt{0, 100}})
            corners += std::hypot(r.X - c.x, r.Y - c.y) < 1e-3;
    EXPECT_GE(corners, 3);
    // Everything stays in the area, and the rings near the middle are curves of many points.
    for (const TVectorRecord& r : t) {
        EXPECT_GE(+r.X, -1e-3);
        EXPECT_LE(+r.X, 100 + 1e-3);
        EXPECT_GE(+r.Y, -1e-3);
        EXPECT_LE(+r.Y, 100 + 1e-3);
    }
    // Ten rings of four corners; the curves add points beyond them.
    EXPECT_GT(t.size(), 80u);
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_GT(std::hypot(t[i].X - t[i - 1].X, t[i].Y - t[i - 1].Y), 0.001);
    // Inward on a wide area: the two axes need the same number of rings and end in the middle.
    const auto u = CurvedCornerSpiral({0, 0, 200, 100}, 'U', 5);
    ExpectOnePath(u);
    EXPECT_NEAR(u.back().X, 100, 1e-3);
    EXPECT_NEAR(u.back().Y, 50, 1e-3);
}

TEST(ClearingPatterns, TheWorkAreaOutline) {
    ExpectPoints(WorkAreaOutline({0, 0, 100, 50}), {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
}

// ---- Command 855 --------------------------------------------------------------------------------

class ClearingCommand : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        Cursor.MouseX = 300, Cursor.MouseY = 300;
    }
    void ClickEntry(int entry, bool last = false) {
        Host().ScriptWait(40);
        ScriptIconMenuClick(entry, last);
    }
    void RunCommand() {
        Program.CurrentCommand = 855;
        ClearingMenu();
        EXPECT_TRUE(Host().ScriptDone()) << "the command left script steps unread";
    }
};

TEST_F(ClearingCommand, TheChosenPatternGoesIntoTheActiveLayerAsOneUndoStep) {
    TPathViewSettings g{};
    ReadParamGroup(TPathViewSettings::kGroup, g);
    g.RectDirection = 'S';
    g.RectEdgeDistance = 0;
    g.RectStep = 30;
    g.RectFrame = 'N';
    WriteParamGroup(TPathViewSettings::kGroup, g);
    View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
    PutLayer(0, {});
    ClickEntry(4);
    ScriptConfirm();
    RunCommand();
    const auto recs = ReadRecords(Layer(0));
    ExpectPoints(recs, {{0, 0},
                        {100, 0},
                        {100, 100},
                        {0, 100},
                        {0, 30},
                        {70, 30},
                        {70, 70},
                        {30, 70},
                        {70, 60},
                        {70, 70}});
    EXPECT_EQ(Drawing.LayerRecordCount[0], 10);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(ReadRecords(Layer(0)).empty());

    // Entry 7 adds the outline; closing the menu adds nothing.
    ClickEntry(7, true);
    RunCommand();
    ExpectPoints(ReadRecords(Layer(0)), {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
}

TEST_F(ClearingCommand, RadialLinesRunBetweenTheirTwoRadiiAboutTheCentre) {
    TPathViewSettings g{};
    ReadParamGroup(TPathViewSettings::kGroup, g);
    g.PatternCentreX = 50, g.PatternCentreY = 25;
    g.PatternRadiusA = 5, g.PatternRadiusB = 20, g.PatternStep = 2;
    WriteParamGroup(TPathViewSettings::kGroup, g);
    PutLayer(0, {});
    ClickEntry(3);
    ScriptConfirm();
    RunCommand();
    const auto recs = ReadRecords(Layer(0));
    ASSERT_GT(recs.size(), 20u);
    // Every point lies on one of the two circles, and the spokes point at the centre: each
    // line either runs along a spoke (radius changes by 15) or joins neighbours on a circle.
    int spokes = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        const double r = std::hypot(recs[i].X - 50.0, recs[i].Y - 25.0);
        EXPECT_TRUE(std::fabs(r - 5) < 1e-3 || std::fabs(r - 20) < 1e-3) << i << " at " << r;
        if (i == 0) continue;
        const double r0 = std::hypot(recs[i - 1].X - 50.0, recs[i - 1].Y - 25.0);
        if (std::fabs(std::fabs(r - r0) - 15) < 1e-3) {
            ++spokes;
            const double a0 = std::atan2(recs[i - 1].Y - 25.0, recs[i - 1].X - 50.0);
            const double a1 = std::atan2(recs[i].Y - 25.0, recs[i].X - 50.0);
            EXPECT_NEAR(std::remainder(a1 - a0, 2 * std::numbers::pi), 0, 1e-3);
        }
    }
    // About one spoke every 2 mm on the outer circle.
    EXPECT_NEAR(spokes, 2 * std::numbers::pi * 20 / 2, 3);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(ReadRecords(Layer(0)).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
