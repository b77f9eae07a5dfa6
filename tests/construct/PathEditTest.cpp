// Path edits: restarting, closing, reversing and joining, cutting at segments, points and nodes,
// cutting and bridging contours, and the nearest path by segment or end, as record tables and
// geometry; sessions of the commands by their numbers.
#include "construct/PathEdit.h"
#include "frame/EditDispatcher.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/GeometryChecks.h"

#include "construct/ConstructServices.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

const TPath kSquare{R(11, 0, 0, -1006), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)};

TEST(PathStart, ARestartedPathKeepsItsShapeAndItsLink) {
    ExpectPath(RestartClosedPath(kSquare, 2),
               {R(11, 10, 10, -1006), R(10, 0, 10), R(10, 0, 0), R(10, 10, 0), R(10, 10, 10)});
    // A depth node as the new start keeps its depth behind the start.
    const TPath deep{R(11, 0, 0, -1006), R(10, 10, 0), R(12, 10, 10, 2), R(10, 0, 0)};
    ExpectPath(RestartClosedPath(deep, 2), {R(11, 10, 10, -1006), R(12, 10, 10, 2), R(10, 0, 0),
                                            R(10, 10, 0), R(12, 10, 10, 2)});
}

TEST(PathClose, TheClosingRecordIsAPlainLine) {
    TPath two{R(11, 0, 0), R(10, 5, 0)};
    EXPECT_FALSE(ClosePathRecords(two));
    TPath closed = kSquare;
    EXPECT_FALSE(ClosePathRecords(closed));
    TPath open{R(11, 0, 0, -1006), R(10, 10, 0), R(10, 10, 10)};
    ASSERT_TRUE(ClosePathRecords(open));
    ExpectPath({open.back()}, {R(10, 0, 0, 0)});
    TPath deepStart{R(11, 0, 0, -4), R(12, 0, 0, 3), R(12, 10, 0, 3), R(12, 10, 10, 3)};
    ASSERT_TRUE(ClosePathRecords(deepStart));
    ExpectPath({deepStart.back()}, {R(12, 0, 0, 3)});
}

TEST(PathJoin, EndsOfOneKindTurnTheSecondPathAndNearJointsAreNotRepeated) {
    const TPath a{R(11, 0, 0, -1001), R(10, 10, 0)};
    const TPath b{R(11, -5, 0, -1002), R(10, -20, 0)};
    // Both picked at their starts: b is turned and leads into a over a connecting segment.
    ExpectPath(JoinPathPair(a, true, b, true),
               {R(11, -20, 0, -1002), R(10, -5, 0), R(10, 0, 0), R(10, 10, 0)});
    // Ends 0.01 apart: the joint point occurs once.
    const TPath c{R(11, 10.01f, 0), R(10, 20, 0)};
    ExpectPath(JoinPathPair(a, false, c, true), {R(11, 0, 0, -1001), R(10, 10, 0), R(10, 20, 0)});
    // Closing on itself: the start as a line, or the end snapped onto the start.
    ExpectPath(CloseOnItself({R(11, 0, 0, -1001), R(10, 10, 0), R(10, 5, 5)}),
               {R(11, 0, 0, -1001), R(10, 10, 0), R(10, 5, 5), R(10, 0, 0)});
    ExpectPath(CloseOnItself({R(11, 0, 0), R(10, 10, 0), R(10, 0.01f, 0)}),
               {R(11, 0, 0), R(10, 10, 0), R(10, 0, 0)});
    // Reversing leaves the link at the start.
    ExpectPath(ReversedPath(a), {R(11, 10, 0, -1001), R(10, 0, 0, 0)});
}

TEST(PathCut, SegmentsAndPointsCutPathsApart) {
    const TPath open{R(11, 0, 0), R(10, 10, 0), R(10, 20, 0), R(10, 30, 0)};
    TPath head, tail;
    CutOutSegment(open, 1, head, tail); // the first segment
    ExpectPath(head, {});
    ExpectPath(tail, {R(11, 10, 0), R(10, 20, 0), R(10, 30, 0)});
    CutOutSegment(open, 3, head, tail); // the last segment
    ExpectPath(head, {R(11, 0, 0), R(10, 10, 0), R(10, 20, 0)});
    ExpectPath(tail, {});
    TPath cut;
    EXPECT_FALSE(CutSegmentAtPoint(open, 1, 12, 3, cut)) << "beyond the segment's end";
    ASSERT_TRUE(CutSegmentAtPoint(open, 2, 14, 3, cut));
    ExpectPath(cut,
               {R(11, 0, 0), R(10, 10, 0), R(10, 14, 0), R(11, 14, 0), R(10, 20, 0), R(10, 30, 0)});
    // On a 3D segment the cut point keeps its height on both sides.
    const TPath deep{R(11, 0, 0), R(12, 0, 0, 1), R(12, 10, 0, 3)};
    ASSERT_TRUE(CutSegmentAtPoint(deep, 2, 5, 1, cut));
    ExpectPath(cut, {R(11, 0, 0), R(12, 0, 0, 1), R(12, 5, 0, 2), R(11, 5, 0), R(12, 5, 0, 2),
                     R(12, 10, 0, 3)});
}

TEST(PathCut, AContourCutAlongItsDiagonalMakesTwoTrianglesAndABridgeJoinsAHole) {
    const TPath parts = CutContourAtNodes(kSquare, 1, 3);
    const auto areas = Areas(parts);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], 50.0, 1e-6);
    EXPECT_NEAR(areas[1], 50.0, 1e-6);
    for (const TVectorRecord& r : parts)
        if (r.Op == OpLine) {
            EXPECT_GT(+r.Z, -1000.0f);
        }
    // A hole (clockwise) inside the square, bridged from node 1 to its node 0: one path whose
    // area is the square's less the hole's, over a bridge travelled both ways.
    const TPath hole{R(11, 4, 4), R(10, 4, 6), R(10, 6, 6), R(10, 6, 4), R(10, 4, 4)};
    const TPath bridged = BridgeContours(kSquare, 1, hole, 0);
    ASSERT_EQ(Areas(bridged).size(), 1u);
    EXPECT_NEAR(Areas(bridged)[0], 100.0 - 4.0, 1e-6);
    EXPECT_TRUE(SamePointXY(bridged.front(), bridged.back()));
    int bridgeWalks = 0;
    for (size_t i = 0; i + 1 < bridged.size(); ++i) {
        const bool out =
            SamePointXY(bridged[i], R(10, 10, 0)) && SamePointXY(bridged[i + 1], R(10, 4, 4));
        const bool back =
            SamePointXY(bridged[i], R(10, 4, 4)) && SamePointXY(bridged[i + 1], R(10, 10, 0));
        bridgeWalks += out || back;
    }
    EXPECT_EQ(bridgeWalks, 2);
}

TEST(PathCut, SplittingAtNodesKeepsEveryRecordKindAndDepths) {
    const TPath recs{R(11, 0, 0), R(10, 10, 0), R(12, 20, 0, 2), R(13, 5, 1, 2),
                     R(0, 1, 1),  R(10, 30, 0), R(11, 50, 0),    R(10, 60, 0)};
    const TPath got = SplitAtChosenNodes(recs, [](int32_t i) { return i != 0; });
    ExpectPath(got, {R(11, 0, 0), R(10, 10, 0), R(11, 10, 0), R(12, 20, 0, 2), R(11, 20, 0),
                     R(12, 20, 0, 2), R(13, 5, 1, 2), R(0, 1, 1), R(10, 30, 0), R(11, 50, 0),
                     R(10, 60, 0)});
}

TEST(PathSearch, TheNearestPathBySegmentAndByEnd) {
    const TPath recs = [] {
        TPath v{R(11, 0, 0), R(10, 10, 0), R(11, 0, 20), R(10, 10, 20), R(10, 10, 30)};
        return v;
    }();
    int32_t s = 0, e = 0;
    ASSERT_TRUE(NearestPathBySegment(recs, {0, 5, 14}, s, e));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 5);
    bool atStart = false;
    ASSERT_TRUE(NearestPathEnd(recs, {0, 11, 29}, 100, s, e, atStart));
    EXPECT_EQ(s, 2);
    EXPECT_FALSE(atStart);
    ASSERT_TRUE(NearestPathEnd(recs, {0, -1, 1}, 100, s, e, atStart));
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(atStart);
    EXPECT_FALSE(NearestPathEnd(recs, {0, -1, 1}, 0.5f, s, e, atStart));
}

class PathSession : public ConstructionTest {
  protected:
    void RunCommand(uint16_t c, void (*run)()) {
        Program.CurrentCommand = c;
        run();
        EXPECT_TRUE(Host().ScriptDone()) << c;
    }
};

TEST_F(PathSession, StartCloseAndJoinByTheirCommands) {
    PutLayer(0, Square(10, 10, 20));
    ScriptClick(30, 20); // on the right edge
    ScriptClick(30, 30);
    RunCommand(607, SetStartPointCommand);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 5u);
    ExpectRecord(recs[0], OpMove, 30, 30);
    ExpectRecord(recs[4], OpLine, 30, 30);
    // An open path cannot get a new start.
    PutLayer(0, {R(11, 10, 10), R(10, 30, 10), R(10, 30, 30)});
    ScriptClick(30, 20);
    AnswerBoxes();
    RunCommand(607, SetStartPointCommand);
    EXPECT_EQ(TakeBox(), ErrorText(1508));
    // Closing it.
    ScriptClick(30, 30);
    RunCommand(610, PickPathCommand);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    ExpectRecord(recs[3], OpLine, 10, 10);
    // Two open paths picked at their starts: the second is turned and leads.
    PutLayer(0, {R(11, 10, 10), R(10, 30, 10), R(11, 8, 14), R(10, 8, 40)});
    ScriptClick(9, 11);
    RunCommand(629, ConnectPointsCommand);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    ExpectRecord(recs[0], OpMove, 8, 40);
    ExpectRecord(recs[1], OpLine, 8, 14);
    ExpectRecord(recs[2], OpLine, 10, 10);
    ExpectRecord(recs[3], OpLine, 30, 10);
}

TEST_F(PathSession, CuttingAndDeletingByTheirCommands) {
    PutLayer(0, {R(11, 10, 10), R(10, 30, 10), R(10, 50, 10)});
    ScriptClick(20, 11);
    RunCommand(621, SplitVectorCommand);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 5u);
    const TVectorRecord c = Landed(20, 11);
    ExpectRecord(recs[1], OpLine, c.X, 10);
    ExpectRecord(recs[2], OpMove, c.X, 10);
    ScriptClick(40, 10.5f);
    RunCommand(619, DeleteVectorCommand);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u) << "the last segment goes with its single end";
    ExpectRecord(recs[1], OpLine, c.X, 10);
    ExpectRecord(recs[2], OpMove, c.X, 10);
    ExpectRecord(recs[3], OpLine, 30, 10);
    // The nearest path of a layer with one path: the layer becomes empty.
    PutLayer(0, {R(11, 10, 10), R(10, 30, 10)});
    ScriptClick(0, 40);
    RunCommand(640, [] { DeleteNearestPathCommand(CurrentLayerFileName()); });
    EXPECT_TRUE(LayerRecords().empty());
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(LayerRecords().size(), 2u);
}

TEST_F(PathSession, SplittingAtNodesInAWindowRewritesTheLayerInItsOrder) {
    PutLayer(0, Join({Square(10, 10, 20), {R(11, 60, 10), R(10, 70, 10), R(10, 80, 10)}}));
    ScriptDrag(25, 25, 75, 35);
    RunCommand(639, SplitAtPointCommand);
    const auto recs = LayerRecords();
    // Node 2 of the square (30, 30) starts a new path; the open path has no node in the window.
    ASSERT_EQ(recs.size(), 9u);
    ExpectRecord(recs[2], OpLine, 30, 30);
    ExpectRecord(recs[3], OpMove, 30, 30);
    ExpectRecord(recs[4], OpLine, 10, 30);
}

TEST_F(PathSession, JoiningAndExtendingByALine) {
    PutLayer(0, {R(11, 10, 10), R(10, 30, 10), R(11, 10, 20), R(10, 30, 20)});
    ScriptClick(10, 10.5f); // the first path's start
    ScriptClick(10, 19.5f); // near the second path's start
    RunCommand(637, JoinSegmentsCommand);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    ExpectRecord(recs[0], OpMove, 30, 10);
    ExpectRecord(recs[1], OpLine, 10, 10);
    ExpectRecord(recs[2], OpLine, 10, 20);
    ExpectRecord(recs[3], OpLine, 30, 20);
    ScriptClick(30, 20.5f);
    Type("10 40");
    RunCommand(638, AppendPointCommand);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 5u);
    ExpectRecord(recs[4], OpLine, 10, 40);
    // A right click during the band puts the path back (turned, as its start was picked).
    ScriptClick(30, 10.5f);
    ScriptClick(50, 50, host::MouseButton::Right);
    RunCommand(637, JoinSegmentsCommand);
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 5u);
    ExpectRecord(recs[0], OpMove, 10, 40);
}

TEST_F(PathSession, ReversingTheSelection) {
    PutLayer(0, {R(11, 10, 10), R(10, 30, 10)});
    SelectWholeActiveLayer();
    Program.CurrentCommand = 55;
    EditCamDispatcher(55);
    const auto sel = ReadRecords(Sel());
    ASSERT_EQ(sel.size(), 2u);
    ExpectRecord(sel[0], OpMove, 30, 10);
    ExpectRecord(sel[1], OpLine, 10, 10);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
