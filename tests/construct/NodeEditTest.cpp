// Node edits: deleting, moving, deepening, inserting and projecting nodes as record tables, and
// sessions that pick a node, drag a window, type a position and a depth.
#include "construct/NodeEdit.h"
#include "tests/construct/ConstructionFixture.h"

#include "state/ProgramState.h"
#include "tests/construct/GeometryChecks.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Tests node edits at two levels. The TEST cases hand small record tables to the edit functions
// and compare the whole resulting path; the NodeSession cases queue clicks, drags and typed text,
// then call a command that consumes them, and read the layer back. In the tables op 11 starts a
// path, op 10 adds a flat point and op 12 a point with a depth in its fourth value. A path is
// closed when its last point repeats the position of its start, so edits of either end have to
// keep both in step.
TEST(NodeDelete, TheNearestNodeLeavesItsPath) {
    const TPath closed{R(11, 0, 0, -1004), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)};
    const struct {
        const char* what;
        TPath path;
        // Index into the records, with the op-11 start counted as 0.
        int32_t k;
        bool kept;
        TPath want;
    } cases[] = {
        {"a path of two records goes whole", {R(11, 0, 0), R(10, 5, 0)}, 1, false, {}},
        {"a middle node",
         closed,
         2,
         true,
         {R(11, 0, 0, -1004), R(10, 10, 0), R(10, 0, 10), R(10, 0, 0)}},
        {"the closing node: the path starts at the former second-last node and stays closed",
         closed,
         4,
         true,
         {R(11, 0, 10, -1004), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10)}},
        {"the start of an open path hands the start on",
         {R(11, 0, 0, -1004), R(10, 5, 0), R(10, 5, 5)},
         0,
         true,
         {R(11, 5, 0, -1004), R(10, 5, 5)}},
        {"the last node of an open path",
         {R(11, 0, 0), R(10, 5, 0), R(10, 5, 5)},
         2,
         true,
         {R(11, 0, 0), R(10, 5, 0)}},
        {"a 3D start of a closed path: it starts at the third record and opens",
         {R(11, 0, 0, -1004), R(12, 0, 0, 2), R(12, 10, 0, 2), R(12, 10, 10, 2), R(12, 0, 0, 2)},
         1,
         true,
         {R(11, 10, 0, -1004), R(12, 10, 0, 2), R(12, 10, 10, 2)}},
        {"the start of an open path with its depth stays",
         {R(11, 0, 0), R(12, 0, 0, 2), R(12, 5, 0, 2)},
         0,
         true,
         {R(11, 0, 0), R(12, 0, 0, 2), R(12, 5, 0, 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPath path = c.path;
        // The path is edited in place, and the return value says whether anything of it is left.
        // When it is false the table's contents are not compared.
        ASSERT_EQ(DeleteNodeAt(path, c.k), c.kept);
        if (c.kept) ExpectPath(path, c.want);
    }
}

TEST(NodeDelete, AWindowThatDropsAStartNeverJoinsThePathToTheOneBefore) {
    const TPath recs{R(11, 0, 0, -1002), R(10, 10, 0),    R(10, 20, 0), R(11, 30, 0, -1009),
                     R(10, 40, 0),       R(12, 50, 0, 3), R(10, 60, 0), R(13, 1, 2, 3),
                     R(11, 70, 0),       R(10, 80, 0)};
    // The two records are opposite corners, here X 25 to 45 and Y -1 to 1. The nodes at X 30 and X
    // 40 fall inside: the start of the second path and its first line.
    const TH2RRecord window[2] = {{0, 25, -1}, {0, 45, 1}};
    const TPath got = DeleteNodesInWindow(recs, window);
    // The second path lost its start and first node: it starts again at its op-12 node with its
    // depth and keeps its link; the arc record is left out; the third path stays.
    ExpectPath(got, {R(11, 0, 0, -1002), R(10, 10, 0), R(10, 20, 0), R(11, 50, 0, -1009),
                     R(12, 50, 0, 3), R(10, 60, 0), R(11, 70, 0), R(10, 80, 0)});
    // A path left with one node goes.
    const TH2RRecord most[2] = {{0, 5, -1}, {0, 20, 1}};
    // The right edge at X 20 runs through the last node, and the empty result shows that a node on
    // the edge counts as inside. Were it outside, (0, 0) and (20, 0) would survive as a path of
    // two nodes.
    ExpectPath(DeleteNodesInWindow({R(11, 0, 0), R(10, 10, 0), R(10, 20, 0)}, most), {});
}

TEST(NodeMove, TheClosingNodeCarriesTheStartAndTheWindowShiftsPointsOnly) {
    TPath closed{R(11, 0, 0, -1004), R(10, 10, 0), R(10, 10, 10), R(10, 0, 0)};
    // Record 3 lies on the start, so record 0 has to take the new position as well, or the path
    // would open. The start's -1004 is not a coordinate and stays.
    MoveNodeAt(closed, 3, R(10, -2, -3));
    ExpectPath(closed, {R(11, -2, -3, -1004), R(10, 10, 0), R(10, 10, 10), R(10, -2, -3)});
    TPath deep{R(11, 0, 0), R(12, 5, 0, 1)};
    // For a depth point the target's Z is taken over along with X and Y: 1 becomes 4.
    MoveNodeAt(deep, 1, R(12, 6, 1, 4));
    ExpectPath(deep, {R(11, 0, 0), R(12, 6, 1, 4)});
    // The real neighbours of the closing node are records 1 and 2, both at X 10. Taking the start
    // as a neighbour, which lies on the same spot, would give -2.
    const TPath around = NodeNeighbours(closed, 3);
    ASSERT_EQ(around.size(), 2u);
    EXPECT_EQ(+around[1].X, 10.0f);

    // The arc record holds 10 and 0 on purpose: read as a position they would lie inside the
    // window, so only its op can keep it from being shifted.
    TPath recs{R(11, 0, 0), R(10, 10, 0), R(13, 10, 0, 1), R(10, 20, 0)};
    const TH2RRecord window[2] = {{0, 5, -1}, {0, 15, 1}};
    const TVectorRecord ref = WindowReference(recs, window);
    EXPECT_EQ(+ref.X, 10.0f);
    ShiftNodesInWindow(recs, window, 1, 2);
    // The arc record keeps its values: they are no point.
    ExpectPath(recs, {R(11, 0, 0), R(10, 11, 2), R(13, 10, 0, 1), R(10, 20, 0)});
}

TEST(NodeDepth, ChosenNodesBecomeDepthPointsAndStartsGetTheirPair) {
    // A start's fourth value is no depth, so -1003 must survive and the depth goes into a record
    // behind the start. If the first node after a flat start becomes a depth point, a flat point
    // on the start's position is put between them, which is why the middle node's case grows to
    // four records. Node 2 needs none, because a flat node already precedes it.
    const TPath open{R(11, 0, 0, -1003), R(10, 10, 0), R(10, 20, 0)};
    const TPath closed{R(11, 0, 0, -1003), R(10, 10, 0), R(10, 10, 10), R(10, 0, 0)};
    const struct {
        const char* what;
        TPath path;
        int32_t k;
        TPath want;
    } cases[] = {
        {"a middle node",
         open,
         1,
         {R(11, 0, 0, -1003), R(10, 0, 0), R(12, 10, 0, 4), R(10, 20, 0)}},
        {"the last node of an open path",
         open,
         2,
         {R(11, 0, 0, -1003), R(10, 10, 0), R(12, 20, 0, 4)}},
        {"the start gets a depth point behind it",
         open,
         0,
         {R(11, 0, 0, -1003), R(12, 0, 0, 4), R(10, 10, 0), R(10, 20, 0)}},
        {"the closing node takes the start along",
         closed,
         3,
         {R(11, 0, 0, -1003), R(12, 0, 0, 4), R(10, 10, 0), R(10, 10, 10), R(12, 0, 0, 4)}},
        {"a start with its depth point changes that point",
         {R(11, 0, 0), R(12, 0, 0, 1), R(12, 5, 0, 1)},
         0,
         {R(11, 0, 0), R(12, 0, 0, 4), R(12, 5, 0, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPath path = c.path;
        // Nodes are chosen by a predicate that is asked with the record index, so one call can
        // deepen several nodes. Here it accepts just the case's index.
        SetNodesDepth(
            path, [&](int32_t i) { return i == c.k; }, 4);
        ExpectPath(path, c.want);
    }
}

TEST(NodeInsert, ANewNodeBetweenDepthPointsTakesTheirZByDistance) {
    TPath deep{R(11, 0, 0), R(12, 0, 0, 2), R(12, 10, 0, 6)};
    // The new record goes in front of index 2. It lies 2.5 of the 10 units along the segment, so
    // its Z is 2 + (6 - 2) * 0.25 = 3.
    InsertNodeAt(deep, 2, 2.5f, 0);
    ExpectPath(deep, {R(11, 0, 0), R(12, 0, 0, 2), R(12, 2.5f, 0, 3), R(12, 10, 0, 6)});
    TPath flat{R(11, 0, 0), R(10, 10, 0)};
    // Between flat nodes the new one is flat too, and it need not lie on the old segment.
    InsertNodeAt(flat, 1, 5, 5);
    ExpectPath(flat, {R(11, 0, 0), R(10, 5, 5), R(10, 10, 0)});
}

TEST(NodeAlign, ProjectionsFallOnTheLineAndAClosedPathStaysClosed) {
    const TVectorRecord a = R(10, 0, 0), b = R(10, 10, 10);
    // The foot lies at (10 * 10 + 0 * 10) / 200 = 0.5 of the way from a to b, which is (5, 5).
    const TVectorRecord f = ProjectOntoLine(R(10, 10, 0), a, b);
    EXPECT_NEAR(+f.X, 5.0f, 1e-5);
    EXPECT_NEAR(+f.Y, 5.0f, 1e-5);
    // A zero-length line moves nothing.
    EXPECT_EQ(+ProjectOntoLine(R(10, 3, 4), a, a).X, 3.0f);
    // Two paths in one table: records 0 and 3 share the position (2, 0) and must move together,
    // while the path starting at record 4 has to stay as it is.
    TPath recs{R(11, 2, 0), R(10, 10, 0), R(10, 10, 10), R(10, 2, 0), R(11, 40, 0), R(10, 50, 0)};
    ProjectNodeOnto(recs, 0, R(10, 0, 0), R(10, 0, 10)); // onto the Y axis
    ExpectPath(recs,
               {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 0), R(11, 40, 0), R(10, 50, 0)});
}

class NodeSession : public ConstructionTest {};

TEST_F(NodeSession, AClickDeletesTheNearestNodeAndAWindowEveryNodeInIt) {
    PutLayer(0, Join({{R(11, 10, 10), R(10, 20, 10), R(10, 30, 10), R(10, 40, 10)},
                      Square(60, 10, 10)}));
    const auto before = LayerRecords();
    ScriptClick(20, 10);
    DeleteNodes();
    auto recs = LayerRecords();
    // Nine records less one. The edited path now stands behind the untouched square, whose five
    // records fill 0 to 4, so the line is found from index 5 on.
    ASSERT_EQ(recs.size(), 8u);
    ExpectRecord(recs[5], OpMove, 10, 10);
    ExpectRecord(recs[6], OpLine, 30, 10);
    // A window over the square's upper nodes.
    ScriptDrag(58, 18, 72, 22);
    DeleteNodes();
    EXPECT_TRUE(Host().ScriptDone());
    recs = LayerRecords();
    // The square loses (70, 20) and (60, 20) and keeps three records, and it is now the path that
    // stands last, behind the three of the line.
    ASSERT_EQ(recs.size(), 6u);
    ExpectRecord(recs[3], OpMove, 60, 10);
    ExpectRecord(recs[4], OpLine, 70, 10);
    ExpectRecord(recs[5], OpLine, 60, 10);
    // Each of the two deletions is an undo level of its own, so it takes two steps to get back to
    // the first state.
    ASSERT_TRUE(UndoRedo(0));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(LayerRecords(), before));
}

TEST_F(NodeSession, ANodeMovesToATypedPositionAndAWindowFollowsTheMouse) {
    PutLayer(0, Square(10, 10, 20));
    ScriptClick(30, 30);
    // The typed pair is the new position itself, not a shift from (30, 30).
    Type("35 40");
    MoveNodes();
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 5u);
    ExpectRecord(recs[2], OpLine, 35, 40);
    // A window around the lower edge, moved by 5 in Y.
    ScriptDrag(8, 8, 32, 12);
    MoveTo(10, 15);
    ScriptClick(10, 15);
    MoveNodes();
    EXPECT_TRUE(Host().ScriptDone());
    recs = LayerRecords();
    ASSERT_EQ(recs.size(), 5u);
    const TVectorRecord to = Landed(10, 15);
    // The window holds the start, the closing node and (30, 10). The clicked point becomes the new
    // place of the corner (10, 10), and the other nodes move by the same difference.
    ExpectRecord(recs[0], OpMove, to.X, to.Y);
    EXPECT_NEAR(+recs[1].Y, +to.Y, 1e-4);
    // The node moved before lies outside the window and must not follow.
    ExpectRecord(recs[2], OpLine, 35, 40);
}

TEST_F(NodeSession, TheDepthDialogMakesTheNodeADepthPoint) {
    PutLayer(0, {R(11, 10, 10), R(10, 20, 10), R(10, 30, 10)});
    ScriptClick(20, 10);
    Type("2.5");
    SetNodeDepth();
    EXPECT_TRUE(Host().ScriptDone());
    const auto recs = LayerRecords();
    // Three records become four: the first node after the flat start turned into a depth point, so
    // a flat point at (10, 10) is put in front of it.
    ASSERT_EQ(recs.size(), 4u);
    ExpectRecord(recs[1], OpLine, 10, 10);
    ExpectRecord(recs[2], OpLine3D, 20, 10, 2.5f);
}

TEST_F(NodeSession, AnInsertedNodeEndedWithTheRightButtonLiesOnTheSegment) {
    PutLayer(0, {R(11, 10, 10), R(10, 40, 10)});
    ScriptClick(25, 11);
    MoveTo(25, 20);
    // Ending with the right button drops the dragged position. The node goes to the foot on the
    // segment, so Y is 10 and not the mouse's 20.
    ScriptClick(25, 20, host::MouseButton::Right);
    InsertNode();
    EXPECT_TRUE(Host().ScriptDone());
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 3u);
    const TVectorRecord c = Landed(25, 11);
    ExpectRecord(recs[1], OpLine, c.X, 10);
    // Finishing with the right button is a normal end and must leave no error code behind.
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(NodeSession, NodesAlignOnATypedVerticalLine) {
    PutLayer(0, {R(11, 10, 10), R(10, 20, 20), R(10, 30, 10), R(10, 35, 30)});
    ScriptClick(20, 20);                           // node A
    ScriptClick(20, 20, host::MouseButton::Right); // the pivot is A
    // The angle is in degrees, so 90 gives a vertical line through the pivot (20, 20).
    Type("90");
    ScriptClick(35, 30);
    ScriptClick(30, 10);
    // Nodes are picked one after another until Esc ends the command.
    Esc();
    AlignNodesOnLine();
    EXPECT_TRUE(Host().ScriptDone());
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    // Projection onto a vertical line changes X alone: the picked nodes take the pivot's X of 20
    // and keep their own Y, as the next two checks show. Record 1 is the pivot and stays put.
    for (int i : {1, 2, 3}) EXPECT_NEAR(+recs[static_cast<size_t>(i)].X, 20.0f, 2e-3) << i;
    EXPECT_NEAR(+recs[3].Y, 30.0f, 1e-3);
    EXPECT_NEAR(+recs[2].Y, 10.0f, 1e-3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
