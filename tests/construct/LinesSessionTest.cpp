// Sessions of the point and line constructions: typed coordinates and clicks, the rubber band,
// closing and shortening paths, lines by typed values and the end of a construction by Esc.
#include "tests/construct/ConstructionFixture.h"

#include "platform/HMessages.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class LinesSession : public ConstructionTest {};

TEST_F(LinesSession, OneLineByTypedCoordinatesAndByClicks) {
    Type("0 0");
    Type("10 5");
    Run(106);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    ExpectRecord(recs[0], OpMove, 0, 0);
    ExpectRecord(recs[1], OpLine, 10, 5);

    // Clicks: the points land on the mouse's world points; typed coordinates win over the mouse.
    ScriptClick(20, 20);
    MoveTo(40, 30);
    Type("33 44");
    Run(106);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    const TVectorRecord p = Landed(20, 20);
    ExpectRecord(recs[2], OpMove, p.X, p.Y);
    ExpectRecord(recs[3], OpLine, 33, 44);
    EXPECT_EQ(Drawing.MarkActive, 0);
}

TEST_F(LinesSession, NewStartsPointsAndLinesToAPoint) {
    Type("5 5");
    Run(102);
    Type("7 8");
    Run(94);
    Type("9 9");
    Run(103);
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    ExpectRecord(recs[0], OpMove, 5, 5);
    ExpectRecord(recs[1], OpMove, 7, 8);
    ExpectRecord(recs[2], OpLine, 7, 8);
    ExpectRecord(recs[3], OpLine, 9, 9);
}

TEST_F(LinesSession, AnEmptyLayerRefusesCodesThatNeedElements) {
    for (uint16_t code : {90, 91, 108, 123, 150}) {
        AnswerBoxes();
        Run(code);
        EXPECT_EQ(TakeBox(), ErrorText(67)) << code;
    }
    EXPECT_TRUE(LayerRecords().empty());
    // Codes without a construction merge the selection and take an undo snapshot all the same.
    PutLayer(0, Square(10, 10, 10));
    const int before = UndoLevelsHeld();
    Run(160);
    EXPECT_EQ(UndoLevelsHeld(), before + 1);
    EXPECT_EQ(LayerRecords().size(), 5u);
}

TEST_F(LinesSession, PolylineEndsWithTheRightButtonAndLeavesItsPathSelected) {
    PutLayer(0, Square(60, 10, 10));
    Type("0 0");
    Type("10 0");
    Type("10 10");
    Esc();
    Run(123);
    // The whole polyline (from its move on) went into the selection, out of the layer.
    EXPECT_EQ(Drawing.MarkActive, 1);
    const auto sel = ReadRecords(Sel());
    ASSERT_EQ(sel.size(), 3u);
    ExpectRecord(sel[0], OpMove, 0, 0);
    ExpectRecord(sel[1], OpLine, 10, 0);
    ExpectRecord(sel[2], OpLine, 10, 10);
    EXPECT_TRUE(SameRecords(LayerRecords(), Square(60, 10, 10)));
}

TEST_F(LinesSession, ClosingAndShorteningPaths) {
    PutLayer(0, {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)});
    Run(108);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    ExpectRecord(recs[3], OpLine, 0, 0);
    Run(236); // already closed: nothing more
    EXPECT_EQ(LayerRecords().size(), 4u);
    Run(91);
    EXPECT_EQ(LayerRecords().size(), 3u);
    // 229 takes an end record with the record behind it.
    PutLayer(0, {R(11, 0, 0), R(13, 5, 0, 1), R(0, 3, 4), R(10, 7, 7)});
    Run(229);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].Op, OpArc);
    Run(90);
    EXPECT_TRUE(LayerRecords().empty()) << "the last path goes whole";
    PutLayer(0, Join({Square(0, 0, 5), Square(20, 0, 5)}));
    Run(90);
    EXPECT_TRUE(SameRecords(LayerRecords(), Square(0, 0, 5)));
}

TEST_F(LinesSession, LinesByTypedValues) {
    PutLayer(0, {R(11, 5, 5)});
    Type("10 0");
    Run(114); // dX dY from the current point
    Type("10 90");
    Run(116); // length and angle
    Type("10 44");
    Run(117); // 44 degrees rounded to 45
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    ExpectRecord(recs[1], OpLine, 15, 5);
    ExpectRecord(recs[2], OpLine, 15, 15);
    ExpectRecord(recs[3], OpLine, 15 + 7.0710678f, 15 + 7.0710678f);
}

TEST_F(LinesSession, FifteenDegreeLinesFollowTheMouseOnTheirRays) {
    PutLayer(0, {R(11, 10, 10)});
    // The mouse at 44 degrees: the line lands on the 45-degree ray.
    const float d = 20;
    ScriptClick(10 + d * std::cos(44 * 3.14159265f / 180),
                10 + d * std::sin(44 * 3.14159265f / 180));
    Run(117);
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_NEAR(recs[1].X - 10.0, recs[1].Y - 10.0, 1e-4);
}

TEST_F(LinesSession, LineOrMoveByTypedLetters) {
    PutLayer(0, {R(11, 0, 0), R(10, 10, 0)});
    Type("20 0"); // the default on a path: a line to the typed point
    Run(105);
    // A letter ends the input at once, at the mouse point: A a new start, E a line.
    MoveTo(30, 5);
    Host().ScriptText("A");
    Run(105);
    MoveTo(40, 5);
    Host().ScriptText("e");
    Run(105);
    Host().ScriptWait(20);
    Host().ScriptText("S"); // S: back to the path's start, wherever the mouse is
    Run(105);
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 6u);
    ExpectRecord(recs[2], OpLine, 20, 0);
    const TVectorRecord a = Landed(30, 5), e = Landed(40, 5);
    ExpectRecord(recs[3], OpMove, a.X, a.Y);
    ExpectRecord(recs[4], OpLine, e.X, e.Y);
    ExpectRecord(recs[5], OpLine, a.X, a.Y);
    // After a closed path the code only takes a new start point.
    Type("50 50");
    Run(105);
    ExpectRecord(LayerRecords().back(), OpMove, 50, 50);
}

TEST_F(LinesSession, LineOrMoveByButton) {
    PutLayer(0, {R(11, 0, 0)});
    Type("10 10");
    Run(93); // left: a line
    ScriptClick(30, 20, host::MouseButton::Right);
    Run(93); // right: a new start, and the construction does not end as cancelled
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 3u);
    ExpectRecord(recs[1], OpLine, 10, 10);
    const TVectorRecord p = Landed(30, 20);
    ExpectRecord(recs[2], OpMove, p.X, p.Y);
    EXPECT_EQ(Drawing.MarkActive, 0);
    // Esc writes nothing, and like every cancelled construction it leaves the last path (the
    // new start) selected.
    Esc();
    Run(93);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(Drawing.MarkActive, 1);
    const auto sel = ReadRecords(Sel());
    ASSERT_EQ(sel.size(), 1u);
    ExpectRecord(sel[0], OpMove, p.X, p.Y);
}

TEST_F(LinesSession, PointWithZ) {
    PutLayer(0, {R(11, 0, 0)});
    Type("4 5 -2");
    Run(131);
    Type("6 7");
    Run(131);
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 3u);
    ExpectRecord(recs[1], OpLine3D, 4, 5, -2);
    ExpectRecord(recs[2], OpLine, 6, 7);
}

TEST_F(LinesSession, ClickingNearThePathsStartClosesItExactly) {
    PutLayer(0, {R(11, 10.01f, 10.02f), R(10, 30, 10), R(10, 30, 30)});
    // Within 8 pixels (1 mm) of the start: the line ends on the start's exact point.
    ScriptClick(10.5f, 10.4f);
    Run(93);
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[3].Op, OpLine);
    EXPECT_EQ(+recs[3].X, 10.01f);
    EXPECT_EQ(+recs[3].Y, 10.02f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
TEST_F(LinesSession, UndoTakesBackTheLastConstructionOnly) {
    Type("0 0");
    Type("10 5");
    Run(106);
    Type("20 20");
    Type("3");
    Run(100);
    const std::string two = ReadFile(Layer(0));
    Type("40 20");
    Type("4");
    Run(100);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(Layer(0)), two);
    // A construction from a menu the same way.
    ChooseEntry(5);
    Type("70 20");
    Type("5 90");
    Type("5");
    Type("2");
    Run(132);
    EXPECT_GT(ReadFile(Layer(0)).size(), two.size());
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(Layer(0)), two);
}
} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
