// Path part replacement: the plan of the picks, the rebuilt paths of every kind as record tables,
// the arc and curve points checked geometrically, the turning sense by the probe line, and
// sessions that pick the nodes with the mouse, type a corner, fail a write and undo.
#include "construct/PathPart.h"
#include "construct/ConstructServices.h"
#include "tests/construct/ConstructionFixture.h"

#include "platform/host/HostFiles.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/construct/GeometryChecks.h"

#include <cerrno>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TPath Open6() {
    return {R(11, 0, 0, -1003), R(10, 10, 0), R(10, 20, 0),
            R(10, 30, 0),       R(10, 40, 0), R(10, 50, 0)};
}
TPath ClosedSquare(float link = 0) {
    return {R(11, 0, 0, link), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)};
}

TEST(PathPartPlan, PicksChooseTheStretchAndRefuseWhatCannotBeReplaced) {
    TPathPartRun run;
    // The third pick nearest the first node or between the nodes: the inner stretch.
    ASSERT_TRUE(PlanPathPart(ClosedSquare(), 3, 1, 1, run));
    EXPECT_TRUE(run.Inner);
    EXPECT_EQ(run.FirstNode, 1);
    EXPECT_EQ(run.SecondNode, 3);
    ASSERT_TRUE(PlanPathPart(ClosedSquare(), 1, 3, 2, run));
    EXPECT_TRUE(run.Inner);
    // Nearest the second node or beyond it: the outer stretch.
    ASSERT_TRUE(PlanPathPart(ClosedSquare(), 1, 3, 3, run));
    EXPECT_FALSE(run.Inner);
    ASSERT_TRUE(PlanPathPart(ClosedSquare(), 1, 3, 4, run));
    EXPECT_FALSE(run.Inner);
    // Neighbours, equal nodes and the outer stretch of an open path cannot be replaced.
    EXPECT_FALSE(PlanPathPart(ClosedSquare(), 1, 2, 1, run));
    EXPECT_FALSE(PlanPathPart(ClosedSquare(), 2, 2, 2, run));
    EXPECT_FALSE(PlanPathPart(Open6(), 1, 4, 5, run));
    // The outer stretch needs room around the start.
    EXPECT_FALSE(PlanPathPart(ClosedSquare(), 0, 3, 4, run));
}

TEST(PathPartRebuild, EveryKindAsARecordTable) {
    const struct {
        const char* what;
        TPath path;
        int32_t first, second, side;
        uint8_t kind;
        TPath points;
        TPath want;
    } cases[] = {
        {"a line over the inner stretch",
         Open6(),
         1,
         4,
         2,
         PartLine,
         {},
         {R(11, 0, 0, -1003), R(10, 10, 0), R(10, 40, 0), R(10, 50, 0)}},
        {"a corner over the inner stretch",
         Open6(),
         1,
         3,
         1,
         PartCorner,
         {R(10, 20, 5)},
         {R(11, 0, 0, -1003), R(10, 10, 0), R(10, 20, 5), R(10, 30, 0), R(10, 40, 0),
          R(10, 50, 0)}},
        {"a line over the outer stretch of a closed square restarts at the first node",
         ClosedSquare(-1007),
         1,
         3,
         3,
         PartLine,
         {},
         {R(11, 10, 0, -1007), R(10, 10, 10), R(10, 0, 10), R(10, 10, 0)}},
        {"a corner over the outer stretch leads with the corner",
         ClosedSquare(-1007),
         1,
         3,
         4,
         PartCorner,
         {R(10, -5, -5)},
         {R(11, -5, -5, -1007), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, -5, -5)}},
        {"deleting the inner stretch of an open path leaves two paths",
         Open6(),
         2,
         4,
         3,
         PartDelete,
         {},
         {R(11, 40, 0, -1003), R(10, 50, 0), R(11, 0, 0, -1003), R(10, 10, 0), R(10, 20, 0)}},
        {"deleting the inner stretch of a closed path leaves one open path over the old start",
         ClosedSquare(-1007),
         1,
         2,
         1,
         PartDelete,
         {},
         {}},
        {"deleting the inner stretch of a closed path",
         ClosedSquare(-1007),
         1,
         3,
         2,
         PartDelete,
         {},
         {R(11, 0, 10, -1007), R(10, 0, 0), R(10, 0, 0), R(10, 10, 0)}},
        {"deleting the outer stretch keeps the inner one open",
         ClosedSquare(-1007),
         1,
         3,
         4,
         PartDelete,
         {},
         {R(11, 10, 0, -1007), R(10, 10, 10), R(10, 0, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPathPartRun run;
        if (c.want.empty()) {
            EXPECT_FALSE(PlanPathPart(c.path, c.first, c.second, c.side, run));
            continue;
        }
        ASSERT_TRUE(PlanPathPart(c.path, c.first, c.second, c.side, run));
        const TPath got = RebuildPathPart(c.path, run, c.kind, c.points);
        ExpectPath(got, c.want);
        // A link never lands in a line record.
        for (size_t i = 1; i < got.size(); ++i)
            if (got[i].Op == OpLine) {
                EXPECT_GT(+got[i].Z, -1000.0f) << i;
            }
    }
}

TEST(PathPartRebuild, ThreeDReplacementsRiseByTheLengthTravelled) {
    const TPath path{R(11, 0, 0), R(12, 0, 0, 1), R(12, 10, 0, 1), R(12, 20, 0, 3),
                     R(12, 30, 0, 5)};
    TPathPartRun run;
    ASSERT_TRUE(PlanPathPart(path, 1, 4, 1, run));
    ASSERT_TRUE(run.ThreeD);
    // Corner at (15, 10): legs of 18.03 and 18.03 from (0,0) to (30,0); Z 1 .. 5.
    const TPath got = RebuildPathPart(path, run, PartCorner, {R(10, 15, 10)});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].Op, OpLine3D);
    EXPECT_NEAR(+got[2].Z, 3.0f, 1e-4);
    ExpectPath({got[3]}, {R(12, 30, 0, 5)});
    // The same run replaced by an arc: every point's Z grows with its distance along the arc.
    const TPath arc = ArcPartPoints(path[1], R(10, 15, 15), path[4]);
    const TPath placed = RebuildPathPart(path, run, PartArc, arc);
    float prev = 1;
    for (size_t i = 2; i + 1 < placed.size(); ++i) {
        EXPECT_EQ(placed[i].Op, OpLine3D);
        EXPECT_GT(+placed[i].Z, prev);
        EXPECT_LT(+placed[i].Z, 5.0f);
        prev = placed[i].Z;
    }
}

TEST(PathPartPoints, ArcsLieOnTheCircleThroughTheThreePointsAndDegenerateToLines) {
    Geo = TGeometryState{};
    const TVectorRecord s = R(10, 0, 0), m = R(10, 10, 10), e = R(10, 20, 0);
    const TPath arc = ArcPartPoints(s, m, e);
    ASSERT_GT(arc.size(), 4u);
    for (const TVectorRecord& p : arc) {
        EXPECT_NEAR(std::hypot(p.X - 10.0f, p.Y - 0.0f), 10.0f, 1e-3);
        EXPECT_GE(+p.Y, 0.0f);
    }
    // The end node is not part of the points.
    EXPECT_GT(std::hypot(arc.back().X - e.X, arc.back().Y - e.Y), 0.1f);
    // A through point on an end node, or three points on a line: a straight segment.
    EXPECT_TRUE(ArcPartPoints(s, R(10, 20, 0.0005f), e).empty());
    EXPECT_TRUE(ArcPartPoints(s, R(10, 0.0004f, 0), e).empty());
    EXPECT_TRUE(ArcPartPoints(s, R(10, 5, 0), e).empty());
}

TEST(PathPartPoints, CurveHandlesFollowTheOldStretchAndRefuseRepeatedPoints) {
    const TPath path{R(11, 0, 0), R(10, 10, 0), R(10, 20, 10), R(10, 30, 10), R(10, 40, 10)};
    TPathPartRun run;
    ASSERT_TRUE(PlanPathPart(path, 1, 3, 2, run));
    TVectorRecord h1, h2;
    ASSERT_TRUE(CurvePartHandles(path, run, h1, h2));
    const float third = std::hypot(20.0f, 10.0f) / 3.0f;
    // From node 1 towards node 2, from node 3 towards node 2, each a third of the nodes' distance.
    EXPECT_NEAR(std::hypot(h1.X - 10, h1.Y), third, 1e-4);
    EXPECT_NEAR((h1.Y - 0) / (h1.X - 10), 1.0f, 1e-4);
    EXPECT_NEAR(std::hypot(h2.X - 30, h2.Y - 10), third, 1e-4);
    EXPECT_NEAR(+h2.Y, 10.0f, 1e-4);
    const TPath quad = CurvePartPoints(path[1], h1, R(10, 20, 20), h2, path[3], false, 10);
    ASSERT_EQ(quad.size(), 9u);
    // A quadratic curve at t = 1/2 lies on (s + 2m + e) / 4.
    EXPECT_NEAR(+quad[4].X, (10 + 40 + 30) / 4.0f, 1e-4);
    EXPECT_NEAR(+quad[4].Y, (0 + 40 + 10) / 4.0f, 1e-4);
    // A neighbour repeating its node gives no handle.
    const TPath repeated{R(11, 0, 0), R(10, 10, 0), R(10, 10, 0), R(10, 30, 10), R(10, 40, 10)};
    ASSERT_TRUE(PlanPathPart(repeated, 1, 3, 2, run));
    EXPECT_FALSE(CurvePartHandles(repeated, run, h1, h2));
}

TEST(PathPartSense, TheProbeLineTellsTheTurningSense) {
    EXPECT_TRUE(IsPathCounterClockwiseByProbe(ClosedSquare()));
    TPath cw{R(11, 0, 0), R(10, 0, 10), R(10, 10, 10), R(10, 10, 0), R(10, 0, 0)};
    EXPECT_FALSE(IsPathCounterClockwiseByProbe(cw));
    const TPath triangleCcw{R(11, 0, 0), R(10, 10, -3), R(10, 5, 8), R(10, 0, 0)};
    EXPECT_TRUE(IsPathCounterClockwiseByProbe(triangleCcw));
    const TPath triangleCw{R(11, 0, 0), R(10, 5, 8), R(10, 10, -3), R(10, 0, 0)};
    EXPECT_FALSE(IsPathCounterClockwiseByProbe(triangleCw));
    EXPECT_FALSE(IsPathCounterClockwiseByProbe({R(11), R(10, 1), R(10, 1, 1)}));
}

class PathPartSession : public ConstructionTest {
  protected:
    // Picks the path at a, then the nodes b and c, then the side d.
    void Picks(TVectorRecord a, TVectorRecord b, TVectorRecord c) {
        ScriptClick(a.X, a.Y);
        ScriptClick(b.X, b.Y);
        ScriptClick(c.X, c.Y);
    }
    void RunKind(uint8_t kind) {
        ReplacePathPart(kind);
        EXPECT_TRUE(Host().ScriptDone());
    }
};

TEST_F(PathPartSession, ALineReplacesTheStretchAndTheEditIsOneUndoStep) {
    const auto other = Square(60, 10, 10);
    const auto square = Square(10, 10, 20);
    PutLayer(0, Join({square, other}));
    const auto before = LayerRecords();
    ScriptClick(30.2f, 10.3f); // node 1 of the square
    ScriptClick(10.4f, 29.8f); // node 3
    ScriptClick(29.7f, 30.1f); // node 2: the inner stretch
    RunKind(PartLine);
    const auto recs = LayerRecords();
    // The other square stays in front; the edited path comes last.
    ASSERT_EQ(recs.size(), 9u);
    EXPECT_TRUE(SameRecords({recs.begin(), recs.begin() + 5}, other));
    ExpectRecord(recs[5], OpMove, 10, 10);
    ExpectRecord(recs[6], OpLine, 30, 10);
    ExpectRecord(recs[7], OpLine, 10, 30);
    ExpectRecord(recs[8], OpLine, 10, 10);
    EXPECT_TRUE(ReadRecords(Sel()).empty());
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(LayerRecords(), before));
}

TEST_F(PathPartSession, ATypedCornerAndACancelledPick) {
    PutLayer(0, Square(10, 10, 20));
    ScriptClick(30, 10);
    ScriptClick(10, 30);
    ScriptClick(30, 30);
    Type("40 40");
    RunKind(PartCorner);
    auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 5u);
    ExpectRecord(recs[2], OpLine, 40, 40);
    ExpectRecord(recs[3], OpLine, 10, 30);
    // Esc at the second pick gives the path back unchanged (at the end of the layer).
    const auto now = LayerRecords();
    ScriptClick(30, 10);
    Esc();
    RunKind(PartLine);
    EXPECT_TRUE(SameRecords(LayerRecords(), now));
}

TEST_F(PathPartSession, AFailedWriteLeavesThePathAsItWas) {
    PutLayer(0, Square(10, 10, 20));
    const auto before = LayerRecords();
    host::InjectFileFault({host::FileOp::Write, kVekAR2, ENOSPC, -1});
    ScriptClick(30, 10);
    ScriptClick(10, 30);
    ScriptClick(30, 30);
    AnswerBoxes();
    RunKind(PartLine);
    host::ClearFileFaults();
    EXPECT_EQ(TakeBox(), ErrorText(8));
    EXPECT_TRUE(SameRecords(LayerRecords(), before));
}

TEST_F(PathPartSession, TheCommandsReachTheReplacementByNumber) {
    PutLayer(0, Square(10, 10, 20));
    ScriptClick(30, 10);
    ScriptClick(10, 30);
    ScriptClick(30, 30);
    Program.CurrentCommand = 620;
    ReplaceElementCommand(8);
    EXPECT_TRUE(Host().ScriptDone());
    const auto recs = LayerRecords();
    // The stretch 1 .. 3 deleted: one open path from node 3 over the old start to node 1.
    ASSERT_EQ(recs.size(), 4u);
    ExpectRecord(recs[0], OpMove, 10, 30);
    ExpectRecord(recs[3], OpLine, 30, 10);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
