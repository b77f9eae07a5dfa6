// Sessions of the curve constructions: circles and ellipses as lines and as elements, arcs through
// three points, tangent arcs, arcs by typed values, arcs by two points and a radius, half
// circles, and the arc dialog.
#include "tests/construct/ConstructionFixture.h"

#include "construct/ArcDialog.h"
#include "platform/Geometry.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "vectordata/ViewRedraw.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CurvesSession : public ConstructionTest {
  protected:
    // Every line record of the records lies on the circle.
    static void ExpectOnCircle(const std::vector<TVectorRecord>& recs, size_t from, double cx,
                               double cy, double r) {
        for (size_t i = from; i < recs.size(); ++i) {
            if (recs[i].Op != OpLine) continue;
            EXPECT_NEAR(std::hypot(recs[i].X - cx, recs[i].Y - cy), r, 1e-4 * (1 + r)) << i;
        }
    }
};

TEST_F(CurvesSession, CircleByCentreAndTypedRadiusAsLinesAndAsElement) {
    Type("10 10");
    Type("5");
    Run(100);
    auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 10u);
    ExpectRecord(recs[0], OpMove, 15, 10);
    EXPECT_EQ(+recs.back().X, 15.0f) << "the circle ends on its start exactly";
    EXPECT_EQ(+recs.back().Y, 10.0f);
    ExpectOnCircle(recs, 1, 10, 10, 5);

    PutLayer(0, {});
    Type("10 10");
    Type("5");
    Run(227);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    // The element's start carries the element start code, never a path code.
    ExpectRecord(recs[0], OpMove, 15, 10, kElementStartZ);
    ExpectRecord(recs[1], OpEllipse, 5, 5, -1);
}

TEST_F(CurvesSession, CircleRadiusFollowsTheMouse) {
    Type("30 20");
    MoveTo(36, 28); // 10 mm away (a 6-8-10 triangle)
    Host().ScriptWait(20);
    Enter();
    Run(100);
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 10u);
    const TVectorRecord m = Landed(36, 28);
    const double r = std::hypot(m.X - 30.0, m.Y - 20.0);
    ExpectRecord(recs[0], OpMove, static_cast<float>(30 + r), 20, 0, 1e-3f);
    ExpectOnCircle(recs, 1, 30, 20, r);
}

TEST_F(CurvesSession, EllipsesByCentreAndInABox) {
    Type("50 25");
    Type("10 -4"); // signed radii: the start is at the left-hand point of the lines
    Run(96);
    auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 10u);
    ExpectRecord(recs[0], OpMove, 60, 25);
    for (size_t i = 1; i < recs.size(); ++i) {
        const double u = (recs[i].X - 50) / 10.0, v = (recs[i].Y - 25) / 4.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-3) << i;
    }
    PutLayer(0, {});
    Type("0 0");
    Type("-20 10");
    Run(97);
    recs = LayerRecords();
    ExpectRecord(recs[0], OpMove, -20, 5); // rx = -10, ry = 5: the start (-20, 5)
    for (size_t i = 1; i < recs.size(); ++i) {
        const double u = (recs[i].X + 10) / 10.0, v = (recs[i].Y - 5) / 5.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-3) << i;
    }
    // As an element the radii are stored positive; its start is its right-hand point, where the
    // radii place it.
    PutLayer(0, {});
    Type("0 0");
    Type("-20 10");
    Run(235);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    ExpectRecord(recs[0], OpMove, 0, 5, kElementStartZ);
    ExpectRecord(recs[1], OpEllipse, 10, 5, -1);
    PutLayer(0, {});
    Type("50 25");
    Type("-10 4");
    Run(234);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    ExpectRecord(recs[0], OpMove, 60, 25, kElementStartZ);
    ExpectRecord(recs[1], OpEllipse, 10, 4, -1);
}

TEST_F(CurvesSession, CircleByTwoDiameterPoints) {
    Type("0 0");
    Type("10 0");
    Run(101);
    auto recs = LayerRecords();
    ExpectRecord(recs[0], OpMove, 10, 0);
    ExpectOnCircle(recs, 1, 5, 0, 5);
    PutLayer(0, {});
    Type("0 0");
    Type("0 8");
    Run(228);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    ExpectRecord(recs[0], OpMove, 4, 4, kElementStartZ);
    ExpectRecord(recs[1], OpEllipse, 4, 4, -1);
}

TEST_F(CurvesSession, CancelledPreviewsWriteNothingAndLeaveTheViewAsItWas) {
    // Each construction takes its first point at (30, 20); then the mouse moves its preview
    // (rubber band, circle, arc, rectangle, polygon) over a drawing on another layer, and Esc.
    struct Case {
        uint16_t code;
        std::vector<const char*> typed; // after the first point
    };
    const Case cases[] = {{106, {}}, {100, {}},       {97, {}},
                          {118, {}}, {109, {"6 15"}}, {98, {"34 26"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PutLayer(0, {R(11, 30, 20)});
        PutLayer(1, Square(25, 10, 20));
        RedrawFile(Str255(), 2);
        HideMouseCursor();
        const auto before = Host().Fb().pixels;
        if (c.code != 98) Type("30 20");
        for (const char* t : c.typed) Type(t);
        MoveTo(40, 20);
        MoveTo(45, 30);
        MoveTo(35, 15);
        MoveTo(28, 32);
        Esc();
        Run(c.code);
        EXPECT_EQ(LayerRecords().size() + ReadRecords(Sel()).size(), 1u) << "nothing written";
        EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), Square(25, 10, 20)));
        DropSelection();
        HideMouseCursor();
        // Only the markers of the points taken changed: the preview left no pixel behind.
        std::vector<std::pair<int16_t, int16_t>> marks;
        for (const auto& p : {std::pair<float, float>{30, 20}, {34, 26}}) {
            int16_t x, y;
            WorldToScreen(p.first, p.second, x, y);
            marks.push_back({x, y});
        }
        const auto& after = Host().Fb().pixels;
        const int w = Host().Fb().width;
        size_t changed = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
            const bool inView = x >= View.ViewPort[0] && x <= View.ViewPort[2] &&
                                y >= View.ViewPort[1] && y <= View.ViewPort[3];
            bool atMark = false;
            for (const auto& m : marks)
                atMark = atMark || (std::abs(x - m.first) <= 3 && std::abs(y - m.second) <= 3);
            if (inView && !atMark && after[i] != before[i]) ++changed;
        }
        EXPECT_EQ(changed, 0u);
    }
}

TEST_F(CurvesSession, ArcThroughThreePoints) {
    PutLayer(0, {R(11, 0, 0)});
    Type("10 10");
    Type("20 0");
    Run(219);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 3u) << "the element: the arc record and its end record";
    EXPECT_EQ(recs[1].Op, OpArc);
    EXPECT_NEAR(recs[1].X, 10, 1e-4);
    EXPECT_NEAR(recs[1].Y, kPi, 1e-4);
    EXPECT_NEAR(recs[1].Z, -kPi, 1e-4);
    ExpectRecord(recs[2], OpEmpty, 20, 0, 0, 1e-4f);

    PutLayer(0, {R(11, 0, 0)});
    Type("10 10");
    Type("20 0");
    Run(98);
    recs = LayerRecords();
    ASSERT_GT(recs.size(), 5u);
    ExpectOnCircle(recs, 1, 10, 0, 10);
    ExpectRecord(recs.back(), OpLine, 20, 0, 0, 1e-4f);
    // The third point on the second gives the straight segment.
    PutLayer(0, {R(11, 0, 0)});
    Type("10 10");
    Type("10 10");
    Run(98);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    ExpectRecord(recs[1], OpLine, 10, 10);
}

TEST_F(CurvesSession, TangentArcsAndTheirRefusal) {
    PutLayer(0, {R(11, 0, 0), R(10, 10, 0)});
    Type("20 10");
    Run(220);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[2].Op, OpArc);
    EXPECT_NEAR(recs[2].X, 10, 1e-3);
    EXPECT_NEAR(recs[2].Z, kPi / 2, 1e-4);
    ExpectRecord(recs[3], OpEmpty, 20, 10, 0, 1e-3f);
    // After a move-only end and after an arc's end record the arc is built too.
    PutLayer(0, {R(11, 0, 0), R(11, 0, 5)});
    Type("5 10");
    Run(99);
    EXPECT_GT(LayerRecords().size(), 3u);
    PutLayer(0, {R(11, 0, 0), R(13, 5, 0, 1), R(0, 3, 4), R(10, 6, 6)});
    Type("9 2");
    Run(99);
    EXPECT_GT(LayerRecords().size(), 5u);
    // The last record an arc: message 18.
    PutLayer(0, {R(11, 0, 0), R(13, 5, 0, 1)});
    AnswerBoxes();
    Run(99);
    EXPECT_EQ(TakeBox(), ErrorText(18));
    EXPECT_EQ(LayerRecords().size(), 2u);
}

TEST_F(CurvesSession, ArcsByTypedValues) {
    PutLayer(0, {R(11, 0, 0)});
    Type("10 0 90");
    Run(221);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 3u);
    ExpectRecord(recs[1], OpArc, 10, 0, static_cast<float>(kPi / 2));
    ExpectRecord(recs[2], OpEmpty, -10, 10, 0, 1e-4f);
    Type("10 10");
    AnswerBoxes();
    Run(223);
    EXPECT_EQ(TakeBox(), ErrorText(58));
    EXPECT_EQ(LayerRecords().size(), 3u);
    // A wrong count of numbers ends without an arc; the lines form of kind 2.
    PutLayer(0, {R(11, 0, 0)});
    Type("5 30");
    Run(222);
    EXPECT_EQ(LayerRecords().size(), 1u);
    Type("5 0 180");
    Run(130);
    recs = LayerRecords();
    ASSERT_GT(recs.size(), 5u);
    ExpectOnCircle(recs, 1, -5, 0, 5);
    ExpectRecord(recs.back(), OpLine, -10, 0, 0, 1e-4f);
}

TEST_F(CurvesSession, ArcsOfTheMenusByTwoPointsAndHalfCircles) {
    PutLayer(0, {R(11, 0, 0)});
    ChooseEntry(3); // counter-clockwise, centre on the left of the chord
    Type("13");
    Type("10 0");
    Run(134);
    auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 3u);
    ExpectOnCircle(recs, 1, 5, 12, 13);
    ExpectRecord(recs.back(), OpLine, 10, 0, 0, 1e-3f);
    // Half circle from angle 0: its size follows the mouse's height.
    PutLayer(0, {R(11, 40, 20)});
    ChooseEntry(5);
    Type("35 24");
    Run(134);
    recs = LayerRecords();
    ASSERT_GT(recs.size(), 3u);
    ExpectOnCircle(recs, 1, 36, 20, 4);
    ExpectRecord(recs.back(), OpLine, 32, 20, 0, 1e-3f);
    // No typed radius: message 633.
    PutLayer(0, {R(11, 0, 0)});
    ChooseEntry(1);
    Type("1 2");
    AnswerBoxes();
    Run(134);
    EXPECT_EQ(TakeBox(), GetText(633, -39).str());
}

TEST_F(CurvesSession, ArcByRadiusAndHeightInTheDialog) {
    PutLayer(0, {R(11, 0, 0)});
    ChooseEntry(3); // the arc dialog
    // The mode list: Enter keeps R + H; then R and H are typed; then OK.
    Host().ScriptWait(30);
    Enter();
    Type("10");
    Type("2");
    Host().ScriptWait(30);
    Host().ScriptCall([this] {
        // OK sits left of the cancel button at the title's right end.
        const int x = Win.ScreenMaxX - 37, y = 48 + 14;
        Host().Input().MouseMove(x, y);
        Host().Input().MouseButtonEvent(host::MouseButton::Left, true, x, y);
    });
    Host().ScriptWait(30);
    Host().ScriptCall([this] {
        Host().Input().MouseButtonEvent(host::MouseButton::Left, false, Win.ScreenMaxX - 37, 62);
    });
    Run(133);
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 3u);
    // Radius 10, height 2: the chord of 12 runs along X, the arc dips 2 below it.
    ExpectRecord(recs.back(), OpLine, 12, 0, 0, 1e-3f);
    ExpectOnCircle(recs, 1, 6, 8, 10);
    double lowest = 0;
    for (const TVectorRecord& r : recs) lowest = std::min<double>(lowest, r.Y);
    EXPECT_NEAR(lowest, -2, 0.05);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
