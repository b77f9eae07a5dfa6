// Sessions of the shape constructions: polygons, stars, rectangles as lines and as elements, the
// shape menu's boxes and its frame, slots, the spline through clicked points and free-hand paths.
#include "tests/construct/ConstructionFixture.h"

#include "construct/BoxShapes.h"
#include "construct/Slots.h"
#include "platform/HMessages.h"
#include "vectordata/CurveFlatten.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ShapesSession : public ConstructionTest {
  protected:
    static void ExpectPath(const std::vector<TVectorRecord>& got,
                           const std::vector<std::pair<float, float>>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            ExpectRecord(got[i], i == 0 ? OpMove : OpLine, want[i].first, want[i].second);
    }
    // Clicks the dialog's OK button: left of the cancel button at its title's right end.
    void ClickOk(std::function<int()> right, std::function<int()> top) {
        Host().ScriptWait(30);
        Host().ScriptCall([this, right, top] {
            okX_ = right() - 37, okY_ = top() + 15;
            Host().Input().MouseMove(okX_, okY_);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, okX_, okY_);
        });
        Host().ScriptWait(30);
        Host().ScriptCall([this] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, false, okX_, okY_);
        });
    }
    int okX_ = 0, okY_ = 0;
};

TEST_F(ShapesSession, RegularPolygonsByTypedCentreCountAndRadius) {
    Type("0 0");
    Type("4 0");
    Type("10");
    Run(109);
    ExpectPath(LayerRecords(), {{10, 0}, {0, 10}, {-10, 0}, {0, -10}, {10, 0}});
    PutLayer(0, {});
    Type("0 0");
    Type("4");
    Type("10");
    Run(112);
    ExpectPath(LayerRecords(), {{10, -10}, {10, 10}, {-10, 10}, {-10, -10}, {10, -10}});
    // Counts outside 3 .. 20 are asked again.
    PutLayer(0, {});
    Type("1 1");
    Type("21");
    Type("2");
    Type("3 90");
    Type("4");
    Run(110);
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(std::hypot(recs[i].X - 1.0, recs[i].Y - 1.0), 4, 1e-4);
}

TEST_F(ShapesSession, StarsAndTheShapeMenu) {
    Type("0 0");
    Type("5 0");
    Type("10");
    Type("4");
    Run(122);
    const auto star = LayerRecords();
    ASSERT_EQ(star.size(), 11u);
    ExpectRecord(star[0], OpMove, 4, 0);
    for (size_t k = 0; k < 10; ++k)
        EXPECT_NEAR(std::hypot(star[k].X, star[k].Y), k % 2 == 0 ? 4 : 10, 1e-4) << k;
    ExpectRecord(star[10], OpLine, 4, 0);
    // The same star from the shape menu; and the frame around the work area.
    PutLayer(0, {});
    ChooseEntry(5);
    Type("0 0");
    Type("5 0");
    Type("10");
    Type("4");
    Run(132);
    EXPECT_TRUE(SameRecords(LayerRecords(), star));
    PutLayer(0, {});
    ChooseEntry(6);
    Run(132);
    ExpectPath(LayerRecords(), {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
}

TEST_F(ShapesSession, RectanglesOfTheFourKindsAsLinesAndAsElements) {
    Type("0 0");
    Type("20 10");
    Run(118);
    Type("10 10");
    Type("15 12");
    Run(119); // the centre and a corner
    Type("10 10");
    Type("20 10");
    Run(120); // the centre and the size
    Type("1 1");
    Type("10 5");
    Run(121); // a corner and the size
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 20u);
    ExpectPath({recs.begin(), recs.begin() + 5}, {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}});
    ExpectPath({recs.begin() + 5, recs.begin() + 10},
               {{15, 12}, {5, 12}, {5, 8}, {15, 8}, {15, 12}});
    ExpectPath({recs.begin() + 10, recs.begin() + 15},
               {{0, 5}, {20, 5}, {20, 15}, {0, 15}, {0, 5}});
    ExpectPath({recs.begin() + 15, recs.end()}, {{1, 1}, {11, 1}, {11, 6}, {1, 6}, {1, 1}});

    PutLayer(0, {});
    Type("10 10");
    Type("20 10");
    Run(232);
    auto el = LayerRecords();
    ASSERT_EQ(el.size(), 2u);
    ExpectRecord(el[0], OpMove, 0, 5, kElementStartZ);
    ExpectRecord(el[1], OpRectangle, 20, 10, -1);
    // Corners given the other way round: the element starts at its lower left corner.
    PutLayer(0, {});
    Type("20 10");
    Type("4 3");
    Run(230);
    el = LayerRecords();
    ASSERT_EQ(el.size(), 2u);
    ExpectRecord(el[0], OpMove, 4, 3, kElementStartZ);
    ExpectRecord(el[1], OpRectangle, 16, 7, -1);
}

// The first input of the rectangles, polygons and stars shares one prompt: it asks for the
// centre (centre and corner, centre and size, the polygons) or the first corner (the other
// rectangles), so it names both.
TEST_F(ShapesSession, TheFirstPromptNamesTheCentreAsWellAsTheCorner) {
    const std::string prompt = GetText(6, -39).str();
    EXPECT_NE(prompt.find("Centre"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("corner"), std::string::npos) << prompt;
}

TEST_F(ShapesSession, ARectangleFollowsTheMouseToItsSecondCorner) {
    Type("10 10");
    ScriptClick(30, 20);
    Run(118);
    const TVectorRecord p = Landed(30, 20);
    ExpectPath(LayerRecords(), {{10, 10}, {+p.X, 10}, {+p.X, +p.Y}, {10, +p.Y}, {10, 10}});
}

TEST_F(ShapesSession, BoxesFromTheShapeMenuDialog) {
    // Box with chamfered corners: width 40, height 20, corners 5, position 7 (bottom left) at the
    // origin, no turn; the dialog's last row accepted with Enter.
    auto g = ReadParamGroupBytes(kBoxShapeGroup);
    PutGroupField<uint8_t>(g, 12, 7);
    WriteParamGroup(kBoxShapeGroup, g.data(), static_cast<uint16_t>(g.size()));
    ChooseEntry(9);
    for (const char* v : {"40", "20", "5"}) Type(v);
    Host().ScriptWait(20);
    Enter(); // the reference position stays
    for (const char* v : {"0", "0", "0"}) Type(v);
    Run(132);
    ExpectPath(LayerRecords(),
               {{0, 5}, {0, 15}, {5, 20}, {35, 20}, {40, 15}, {40, 5}, {35, 0}, {5, 0}, {0, 5}});
    TBoxShapeSettings s{};
    ReadParamGroup(kBoxShapeGroup, s);
    EXPECT_EQ(+s.Width, 40.0f) << "the values are kept";
    EXPECT_EQ(+s.CornerSize, 5.0f);
}

TEST_F(ShapesSession, StraightSlotFromItsDialog) {
    ChooseEntry(1);
    for (const char* v : {"0", "0", "30", "10", "0"}) Type(v);
    Run(136);
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 6u);
    ExpectRecord(recs[0], OpMove, -10, 5);
    ExpectRecord(recs[1], OpLine, 10, 5);
    EXPECT_EQ(+recs.back().X, -10.0f);
    EXPECT_EQ(+recs.back().Y, 5.0f);
    TSlotSettings s{};
    ReadParamGroup(kSlotGroup, s);
    EXPECT_EQ(+s.Length, 30.0f);
}

TEST_F(ShapesSession, CurvedSlotFromItsOwnDialog) {
    TSlotSettings s{};
    ReadParamGroup(kSlotGroup, s);
    s.Placement = 1, s.X = 50, s.Y = 0, s.Radius = 40, s.Width = 6, s.AngleMode = 1;
    s.MiddleAngle = 90, s.Extent = 40;
    WriteParamGroup(kSlotGroup, s);
    ChooseEntry(2);
    // Rows 1 .. 8: the placement stays (Enter), the values are kept; then OK.
    Host().ScriptWait(30);
    Enter();
    for (int i = 0; i < 7; ++i) {
        Host().ScriptWait(20);
        Enter();
    }
    ClickOk(
        [] {
            int16_t cx, cy;
            GetScreenCentreCell(cx, cy);
            return (cx - 160) / 8 * 8 + 319;
        },
        [] {
            int16_t cx, cy;
            GetScreenCentreCell(cx, cy);
            return std::max(0, (cy - 112) / 16 * 16);
        });
    Run(136);
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 10u);
    for (const TVectorRecord& r : recs) {
        const double d = std::hypot(r.X - 50.0, r.Y - 0.0);
        EXPECT_GE(d, 37 - 1e-3);
        EXPECT_LE(d, 43 + 1e-3);
    }
}

TEST_F(ShapesSession, SplineThroughClickedPointsAsLinesAndAsCurveRecords) {
    // Four points after the start, the last one ending the curve (typed, then Esc); the curve
    // ends as cancelled, so its path is left selected.
    const auto input = [this] {
        Type("10 10");
        Type("20 0");
        Type("30 10");
        Host().ScriptWait(20);
        Host().ScriptText("40 0");
        Esc();
    };
    PutLayer(0, {R(11, 0, 0)});
    input();
    Run(95);
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_TRUE(LayerRecords().empty());
    auto recs = ReadRecords(Sel());
    ASSERT_EQ(recs.size(), 1u + 4 * Geo.CurveQuality) << "four spans";
    // The curve runs through every point exactly.
    for (int k = 1; k <= 4; ++k) {
        const TVectorRecord& end = recs[static_cast<size_t>(k * Geo.CurveQuality)];
        EXPECT_EQ(+end.X, 10.0f * k);
        EXPECT_EQ(+end.Y, k % 2 == 1 ? 10.0f : 0.0f);
    }

    DropSelection();
    PutLayer(0, {R(11, 0, 0)});
    input();
    Run(218);
    recs = ReadRecords(Sel());
    ASSERT_EQ(recs.size(), 8u);
    ExpectRecord(recs[1], OpSmooth, 10.0f / 3, 10.0f / 3);
    for (int k = 1; k <= 4; ++k)
        ExpectRecord(recs[static_cast<size_t>(k + 1)], OpSmoothPoint, 10.0f * k,
                     k % 2 == 1 ? 10.0f : 0.0f);
    EXPECT_EQ(recs[6].Op, OpSmooth) << "the end tangent point";
    ExpectRecord(recs[7], OpEmpty, 40, 0);
}

TEST_F(ShapesSession, FreehandPathIsCopiedWholeAndClosesOnItsStart) {
    PutLayer(0, {});
    int sx, sy;
    Screen(15, 25, sx, sy);
    Host().ScriptMouseMove(sx, sy);
    Host().ScriptWait(20);
    Host().ScriptMouseButton(host::MouseButton::Left, true, sx, sy);
    // A circle of 3000 steps of the mouse that returns to its start.
    for (int k = 1; k <= 3000; ++k) {
        const double a = 2 * 3.14159265358979 * k / 3000;
        int px, py;
        Screen(static_cast<float>(30 - 15 * std::cos(a)), static_cast<float>(25 + 10 * std::sin(a)),
               px, py);
        Host().ScriptMouseMove(px, py);
        Host().ScriptWait(6);
    }
    Host().ScriptMouseButton(host::MouseButton::Left, false, sx, sy);
    ConstructionDispatcher(CurrentLayerFileName(), 107);
    Host().ClearScript();
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 50u);
    EXPECT_EQ(recs[0].Op, OpMove);
    // Back within 8 pixels of the start after leaving it: ended on the start exactly.
    EXPECT_EQ(+recs.back().X, +recs[0].X);
    EXPECT_EQ(+recs.back().Y, +recs[0].Y);
    for (const TVectorRecord& r : recs) {
        const double u = (r.X - 30) / 15.0, v = (r.Y - 25) / 10.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 0.05);
    }
    EXPECT_TRUE(ReadRecords(Sel()).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
