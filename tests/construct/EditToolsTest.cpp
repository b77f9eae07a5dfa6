// Corner, shape, line and measuring tools: rounded, notched, chamfered and sharpened corners and
// segments joined at their crossing checked geometrically; shapes of extents and drill points;
// parallel, trimmed and cleared segments; the readouts; and sessions of the commands.
#include "construct/CornerEdit.h"
#include "construct/LineTools.h"
#include "construct/Measure.h"
#include "construct/ShapeReplace.h"
#include "tests/construct/ConstructionFixture.h"

#include "construct/ConstructServices.h"
#include "kernel/CamOpRecords.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "tests/construct/GeometryChecks.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Plane distance of a record from a point; the Z value plays no part. The arc and circle checks
// rest on it, since a curve's number of points is not fixed but its radius is.
double Dist(const TVectorRecord& r, double x, double y) {
    return std::hypot(r.X - x, r.Y - y);
}

// Runs counter-clockwise from (0,0), and the last record repeats the first to close it. Record 1
// is therefore the corner (20,0), while records 0 and 4 both stand for the corner at the start.
// The Z of the move has to survive the edits, so it differs from the zero of the other records.
const TPath kSquare{R(11, 0, 0, -1005), R(10, 20, 0), R(10, 20, 20), R(10, 0, 20), R(10, 0, 0)};

// At a right angle the tangent length equals the radius: 5 back from (20,0) gives (15,0), 5 onward
// gives (20,5), and the centre is (15,5).
TEST(CornerRound, ATangentArcMeetsBothSidesAtTheTangentLength) {
    // The shared geometry state is put back to its defaults so that the result cannot depend on a
    // test that ran earlier.
    Geo = TGeometryState{};
    TPath out;
    ASSERT_TRUE(RoundCornerAt(kSquare, 1, 5, CornerTangentArc, out));
    // (0,0), the arc from (15,0) to (20,5) about (15,5), then the rest of the square.
    ExpectPath({out[1]}, {R(10, 15, 0)});
    // Three untouched corners follow the arc, so its last point is the fourth record from the end,
    // however many points the arc was divided into.
    const size_t end = out.size() - 4;
    ExpectPath({out[end]}, {R(10, 20, 5)});
    for (size_t i = 1; i <= end; ++i) EXPECT_NEAR(Dist(out[i], 15, 5), 5.0, 1e-3) << i;
    ExpectPath({out.end() - 3, out.end()}, {R(10, 20, 20), R(10, 0, 20), R(10, 0, 0)});
    // A radius whose tangent length exceeds a side cannot be used.
    EXPECT_FALSE(RoundCornerAt(kSquare, 1, 25, CornerTangentArc, out));
}

TEST(CornerRound, ChamferNotchAndTheStartOfAClosedPath) {
    Geo = TGeometryState{};
    TPath out;
    // A chamfer has the same two end points as the arc with nothing between them, so the whole
    // path can be compared: five records become six.
    ASSERT_TRUE(RoundCornerAt(kSquare, 1, 5, CornerChamfer, out));
    ExpectPath(out, {R(11, 0, 0, -1005), R(10, 15, 0), R(10, 20, 5), R(10, 20, 20), R(10, 0, 20),
                     R(10, 0, 0)});
    ASSERT_TRUE(RoundCornerAt(kSquare, 1, 5, CornerNotchArc, out));
    // Found as for the tangent arc, but the curve is now centred on the corner (20,0) itself
    // instead of on (15,5).
    const size_t end = out.size() - 4;
    ExpectPath({out[1]}, {R(10, 15, 0)});
    ExpectPath({out[end]}, {R(10, 20, 5)});
    for (size_t i = 1; i <= end; ++i) {
        EXPECT_NEAR(Dist(out[i], 20, 0), 5.0, 1e-3) << i;
        // The radius check alone would also accept the long way round through (25,0); the limit on
        // X rules that out. The unary plus hands the macro a temporary value instead of a
        // reference to the record's field.
        EXPECT_LE(+out[i].X, 20.0f + 1e-4f) << "the notch runs inside the corner";
    }
    // The start of the closed path: it restarts at the first tangent point and stays closed.
    ASSERT_TRUE(RoundCornerAt(kSquare, 4, 5, CornerChamfer, out));
    // Record 4 is the closing point, so the corner lies between the last side and the first. The
    // start moves to (0,5), keeps the Z of the old move, and the closing record has to move with
    // it or the contour would be left open.
    ExpectPath(out, {R(11, 0, 5, -1005), R(10, 5, 0), R(10, 20, 0), R(10, 20, 20), R(10, 0, 20),
                     R(10, 0, 5)});
}

TEST(CornerSharpen, ABoxOverARoundedCornerGivesTheCornerBack) {
    Geo = TGeometryState{};
    TPath rounded;
    ASSERT_TRUE(RoundCornerAt(kSquare, 1, 5, CornerTangentArc, rounded));
    TCornerInBox c;
    // The box is placed over the middle of the arc, which passes through about (18.5, 1.5).
    // Sharpening replaces the arc by the crossing of the two sides, (20,0), so the five records of
    // the square come back.
    ASSERT_TRUE(FindBoxCorner(rounded, 18, 2, 3.5f, 3.5f, c));
    EXPECT_FALSE(c.Wraps);
    ExpectPath(SharpenPath(rounded, c), kSquare);
    // Over the start of a closed path: the corner becomes the start, with the link.
    TPath start;
    ASSERT_TRUE(RoundCornerAt(kSquare, 0, 5, CornerTangentArc, start));
    ASSERT_TRUE(FindBoxCorner(start, 2, 2, 3.5f, 3.5f, c));
    // The rounded path now starts on the arc's end, so the corner spans the seam between the last
    // and the first record. Wraps tells SharpenPath to renew both the start and the closing point.
    EXPECT_TRUE(c.Wraps);
    ExpectPath(SharpenPath(start, c), kSquare);
    // Nothing in the box.
    EXPECT_FALSE(FindBoxCorner(kSquare, 10, 10, 2, 2, c));
    // A failed search also leaves a negative First in the result, although the same variable held
    // a found corner just before.
    EXPECT_LT(c.First, 0);
}

// A segment is named by the record it ends at: 1 is the line y = 0 and 4 is the line x = 20. They
// cross at (20,0), outside both segments, and the records between them, (10,0), (10,10) and
// (20,10), give way to that one point.
TEST(CornerCrossing, TwoSegmentsJoinAtTheCrossingOfTheirLines) {
    const TPath path{R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 20, 10), R(10, 20, 20)};
    TPath out;
    ASSERT_TRUE(JoinSegmentsAtCrossing(path, 1, 4, out));
    ExpectPath(out, {R(11, 0, 0), R(10, 20, 0), R(10, 20, 20)});
    // The later segment first: only the loop between the segments stays, closed at the crossing.
    ASSERT_TRUE(JoinSegmentsAtCrossing(path, 4, 1, out));
    ExpectPath(out, {R(11, 20, 0), R(10, 10, 0), R(10, 10, 10), R(10, 20, 10), R(10, 20, 0)});
    // Segments 2 and 3 share the node (10,10) already; segments 1 and 3 lie on y = 0 and y = 10
    // and have no crossing. Both cases are refused through the return value.
    EXPECT_FALSE(JoinSegmentsAtCrossing(path, 2, 3, out)) << "neighbours";
    EXPECT_FALSE(JoinSegmentsAtCrossing(path, 1, 3, out)) << "parallel";
}

TEST(ShapeOfExtents, RectanglesCirclesEllipsesAndDrillPoints) {
    Geo = TGeometryState{};
    // The last argument gives the sense of rotation: false goes up the left side first
    // (clockwise), true along the bottom first (counter-clockwise).
    ExpectPath(ShapeOfExtents(ShapeRectangle, 0, 0, 20, 10, false),
               {R(11, 0, 0), R(10, 0, 10), R(10, 20, 10), R(10, 20, 0), R(10, 0, 0)});
    ExpectPath(ShapeOfExtents(ShapeRectangle, 0, 0, 20, 10, true),
               {R(11, 0, 0), R(10, 20, 0), R(10, 20, 10), R(10, 0, 10), R(10, 0, 0)});
    const TPath circle = ShapeOfExtents(ShapeCircle, 0, 0, 20, 10, true);
    ASSERT_GT(circle.size(), 10u);
    // Extents that are not square give a circle of their mean size: (20 + 10) / 4 = 7.5 about the
    // centre (10,5), so it reaches beyond the box in Y.
    for (const TVectorRecord& r : circle) EXPECT_NEAR(Dist(r, 10, 5), 7.5, 1e-3);
    EXPECT_TRUE(SamePointXY(circle.front(), circle.back()));
    const TPath ellipse = ShapeOfExtents(ShapeEllipse, 0, 0, 20, 10, false);
    for (const TVectorRecord& r : ellipse) {
        // Scaled by the half axes 10 and 5, each point of the ellipse must lie on the unit circle.
        const double u = (r.X - 10) / 10.0, v = (r.Y - 5) / 5.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-3);
    }
    // Clockwise: the second point lies below the start.
    EXPECT_LT(+ellipse[1].Y, 5.0f);
    // Each contour becomes a move and a line to the same place, at the middle of its extents. This
    // is not the mean of its nodes: the first contour's nodes average to (2, 0.5), but its extents
    // 0 to 4 and 0 to 2 give (2,1).
    const TPath points = DrillPointsOf({R(11, 0, 0), R(10, 4, 0), R(10, 4, 2), R(10, 0, 0),
                                        R(11, 10, 10), R(12, 20, 10, 1), R(10, 20, 30)});
    ExpectPath(points, {R(11, 2, 1), R(10, 2, 1), R(11, 15, 20), R(10, 15, 20)});
}

TEST(LineToolFunctions, ParallelTrimSegmentListAndClearedEnd) {
    // A positive distance lies to the right of the direction of travel: going along +X, 5 to the
    // right is y = -5. A segment without length has no direction, so its point comes back unmoved.
    ExpectPath(ParallelSegmentOf(R(10, 0, 0), R(10, 10, 0), 5), {R(11, 0, -5), R(10, 10, -5)});
    ExpectPath(ParallelSegmentOf(R(10, 3, 3), R(10, 3, 3), 5), {R(11, 3, 3), R(10, 3, 3)});
    TPath out;
    // Meeting beyond both ends: the first extended to the crossing, the second kept whole.
    ASSERT_TRUE(TrimSegmentPair(R(10, 0, 0), R(10, 10, 0), R(10, 20, 5), R(10, 20, 15), out));
    ExpectPath(out, {R(11, 0, 0), R(10, 20, 0), R(10, 20, 15)});
    EXPECT_FALSE(TrimSegmentPair(R(10, 0, 0), R(10, 10, 0), R(10, 0, 5), R(10, 10, 5), out));
    TPath list;
    EXPECT_TRUE(AddSegmentOnce(list, R(10, 0, 0), R(10, 5, 0)));
    // The same segment drawn backwards counts as already present, so the list keeps its two
    // records.
    EXPECT_FALSE(AddSegmentOnce(list, R(10, 5, 0), R(10, 0, 0)));
    EXPECT_EQ(list.size(), 2u);
    // A line ending 3 before a crossing line is extended to end 0.5 before it.
    TPath line{R(11, 0, 0), R(10, 10, 0)};
    // The lines cross at x = 13; taking off the gap of 0.5 leaves the end at 12.5. With false it
    // is the last point that moves, and the start stays.
    ASSERT_TRUE(ClearPathEnd(line, false, {R(11, 13, -5), R(10, 13, 5)}, 0.5f));
    ExpectPath(line, {R(11, 0, 0), R(10, 12.5f, 0)});
    EXPECT_FALSE(ClearPathEnd(line, false, {R(11, 0, 5), R(10, 10, 5)}, 0.5f)) << "parallel";
}

// The two readouts fix the range of the angle: down to the left reads 225, not -135, while
// straight down reads -90, not 270.
TEST(MeasureReadout, DistancesAndDirections) {
    const std::string a = FormatDistanceReadout(R(10, 0, 0), R(10, -1, -1)).str();
    EXPECT_EQ(a, "dx=-1.0000  dy=-1.0000  R=1.4142  Wi=225.0000");
    const std::string b = FormatDistanceReadout(R(10, 0, 0), R(10, 0, -2)).str();
    EXPECT_NE(b.find("Wi=-90.0000"), std::string::npos) << b;
    EXPECT_DOUBLE_EQ(ReadoutAngle(1, 1), 45.0);
    EXPECT_DOUBLE_EQ(ReadoutAngle(0, 3), 90.0);
}

// Where a test acts as the user, its clicks and keys are queued before the command is called, in
// the order the command will ask for them. ScriptDone afterwards shows that the command took the
// whole input.
class EditToolsSession : public ConstructionTest {};

TEST_F(EditToolsSession, ThePositionInTheWorkAreaAtItsCorner) {
    Str255 l1, l2;
    FormatPositionReadout(R(10, 0, 0), l1, l2);
    // The point is the lower left corner of a work area of 100 by 50, so the left and bottom
    // distances are zero and the other two are its full size.
    EXPECT_EQ(l2.str(), "dL=0.0000 dB=0.0000 dR=100.0000 dT=50.0000");
}

TEST_F(EditToolsSession, RoundingACornerThroughItsDialog) {
    // Stored with a different radius, so that the 5 read back at the end can only come from the
    // typed text.
    StoreCornerSettings(1, CornerTangentArc);
    PutLayer(0, {R(11, 10, 10), R(10, 30, 10), R(10, 30, 30)});
    Type("5");
    Host().ScriptWait(30);
    Enter(); // the corner kind stays; the last row accepts
    ScriptClick(30, 10);
    Esc();
    Program.CurrentCommand = 630;
    FilletCommand();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NEAR(CornerRadiusSetting(), 5.0f, 1e-5);
    const auto recs = LayerRecords();
    ASSERT_GT(recs.size(), 5u);
    // The corner (30,10) is cut back by 5 on both sides, to (25,10) and (30,15), about the centre
    // (25,15). The first and last records are the untouched ends and are left out of the distance
    // check.
    ExpectRecord(recs[1], OpLine, 25, 10);
    ExpectRecord(recs[recs.size() - 2], OpLine, 30, 15);
    for (size_t i = 1; i + 1 < recs.size(); ++i) EXPECT_NEAR(Dist(recs[i], 25, 15), 5.0, 1e-3);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(LayerRecords().size(), 3u);
}

TEST_F(EditToolsSession, AClockwisePathBecomesAClockwiseRectangleAndAWindowDrillPoints) {
    // Up to (15,20) and then down on the right is clockwise, and the rectangle over the extents 10
    // to 20 must keep that sense.
    PutLayer(0, {R(11, 10, 10), R(10, 15, 20), R(10, 20, 10), R(10, 10, 10)});
    ScriptClick(15, 20);
    ReplaceByShape(ShapeRectangle);
    EXPECT_TRUE(Host().ScriptDone());
    ExpectPath(LayerRecords(),
               {R(11, 10, 10), R(10, 10, 20), R(10, 20, 20), R(10, 20, 10), R(10, 10, 10)});
    PutLayer(0, Join({Square(10, 10, 4), Square(30, 10, 6), Square(80, 30, 4)}));
    // The window holds the squares at 10 and 30 completely and misses the one at 80. That one
    // stays as it was and comes first; the drill points, at the middles (12,12) and (33,13),
    // follow it.
    ScriptDrag(5, 5, 40, 25);
    ContoursToDrillPoints();
    EXPECT_TRUE(Host().ScriptDone());
    ExpectPath(
        LayerRecords(),
        Join({Square(80, 30, 4), {R(11, 12, 12), R(10, 12, 12), R(11, 33, 13), R(10, 33, 13)}}));
}

TEST_F(EditToolsSession, ALineEndClearsTheCrossingLine) {
    // The gap is one field of a larger parameter group, so the group is read, changed in that
    // place and written back whole.
    auto g = ReadParamGroupBytes(0);
    PutGroupField<float>(g, 10, 0.5f);
    WriteParamGroup(0, g.data(), static_cast<uint16_t>(g.size()));
    PutLayer(0, {R(11, 10, 20), R(10, 20, 20), R(11, 23, 10), R(10, 23, 30)});
    ScriptClick(20, 20.5f);
    ClearLineEnd();
    EXPECT_TRUE(Host().ScriptDone());
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 4u);
    // The crossing line stands at x = 23, so the end moves from 20 to 22.5. The changed line is
    // now behind the crossing line in the layer, which is why its end is record 3 and not record
    // 1.
    ExpectRecord(recs[3], OpLine, 22.5f, 20);
}

TEST(WideLine, PassesLieASpacingApartAcrossTheWidth) {
    // Width 2 in 3 passes: the line and one on each side, 1 away; in 2 passes: the line's place
    // empty, the passes 1 to each side; in 4 passes: 2/3 apart, symmetric about the line.
    const TPath line = {R(11, 10, 20), R(10, 40, 20)};
    const struct {
        int count;
        std::vector<double> offsets; // the passes' Y, from one edge to the other
    } cases[] = {
        {3, {19, 20, 21}},
        {2, {19, 21}},
        {4, {19, 19 + 2.0 / 3, 21 - 2.0 / 3, 21}},
        {5, {19, 19.5, 20, 20.5, 21}},
    };
    // The outer passes lie half the width from the line, so the spacing is the width divided by
    // one less than the count: 2 / 3 for four passes, 0.5 for five.
    for (const auto& c : cases) {
        const auto passes = WideLinePasses(line, 2, c.count);
        ASSERT_EQ(passes.size(), c.offsets.size()) << c.count;
        std::vector<double> ys;
        for (const TPath& pass : passes) {
            ASSERT_GE(pass.size(), 2u);
            double y = 0;
            for (const TVectorRecord& r : pass) {
                EXPECT_NEAR(r.Y, pass.front().Y, 1e-3) << "a straight pass";
                y = r.Y;
            }
            ys.push_back(y);
            // Each pass as long as the line, over the same stretch.
            EXPECT_NEAR(std::min(+pass.front().X, +pass.back().X), 10, 1e-3);
            EXPECT_NEAR(std::max(+pass.front().X, +pass.back().X), 40, 1e-3);
        }
        // Ordered across the width, one way or the other.
        if (ys.front() > ys.back()) std::reverse(ys.begin(), ys.end());
        for (size_t k = 0; k < ys.size(); ++k) EXPECT_NEAR(ys[k], c.offsets[k], 1e-3) << c.count;
    }
    // A single move has no segment, and the result is an empty list rather than passes of one
    // point.
    EXPECT_TRUE(WideLinePasses({R(11, 10, 20)}, 2, 3).empty()) << "no line to widen";
}

TEST(WideLine, PassesAreJoinedBackAndForthIntoOnePath) {
    const std::vector<TPath> passes = {{R(11, 0, 0), R(10, 10, 0)},
                                       {R(11, 0, 1), R(10, 5, 1), R(10, 10, 1)},
                                       {R(11, 0, 2), R(10, 10, 2)}};
    // Every second pass is reversed, so the tool steps straight across from (10,0) to (10,1) and
    // from (0,1) to (0,2). The moves at the starts of the later passes become lines; only the
    // first record stays a move.
    ExpectPath(JoinPassesBackAndForth(passes),
               {R(11, 0, 0), R(10, 10, 0), R(10, 10, 1), R(10, 5, 1), R(10, 0, 1), R(10, 0, 2),
                R(10, 10, 2)});
}

TEST_F(EditToolsSession, ALineWidenedIntoPassesReplacesItInTheLayer) {
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    g.WideLineWidth = 2;
    g.WideLineCount = 3;
    WriteGroup(g);
    const TPath other = {R(11, 10, 40), R(10, 40, 40)};
    PutLayer(0, Join({other, {R(11, 10, 20), R(10, 40, 20)}}));
    // Picked 0.2 beside the line at y = 20, far from the other path at y = 40.
    ScriptClick(25, 20.2f);
    Program.CurrentCommand = 625;
    StretchCommand();
    EXPECT_TRUE(Host().ScriptDone());
    const auto recs = LayerRecords();
    ASSERT_EQ(recs.size(), 2u + 6u);
    ExpectPath(TPath(recs.begin(), recs.begin() + 2), other);
    // One path: three passes 1 apart, each 30 long, joined at alternate ends.
    const TPath wide(recs.begin() + 2, recs.end());
    EXPECT_EQ(+wide[0].Op, OpMove);
    double length = 0;
    for (size_t i = 1; i < wide.size(); ++i) {
        EXPECT_EQ(+wide[i].Op, OpLine) << i;
        length += Dist(wide[i], wide[i - 1].X, wide[i - 1].Y);
    }
    // Three passes of 30 and two steps of 1 make 92; a join at the wrong end would add a further
    // 30.
    EXPECT_NEAR(length, 3 * 30 + 2 * 1, 1e-3);
    std::set<long> rows;
    // Rounded to thousandths, so that small float differences do not count as further rows.
    for (const TVectorRecord& r : wide) rows.insert(std::lround(r.Y * 1000));
    EXPECT_EQ(rows, (std::set<long>{19000, 20000, 21000}));
    // Undo puts the line back.
    ASSERT_TRUE(UndoRedo(0));
    ExpectPath(LayerRecords(), Join({other, {R(11, 10, 20), R(10, 40, 20)}}));
}

TEST_F(EditToolsSession, TrimmedSegmentsBecomeTheSelection) {
    PutLayer(0, {R(11, 10, 10), R(10, 20, 10), R(11, 30, 15), R(10, 30, 25)});
    const auto before = LayerRecords();
    ChooseEntry(2);
    ScriptClick(15, 10);
    ScriptClick(30, 20);
    Program.CurrentCommand = 698;
    VectorContourMenu();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Drawing.MarkActive, 1);
    // The lines y = 10 and x = 30 cross at (30,10): the first segment is extended from 20 to 30,
    // and the second now begins 5 lower.
    ExpectPath(ReadRecords(Sel()), {R(11, 10, 10), R(10, 30, 10), R(10, 30, 25)});
    EXPECT_TRUE(SameRecords(LayerRecords(), before)) << "the picked segments stay";
}

TEST_F(EditToolsSession, TheParallelDistanceIsKeptBesideTheInlayShoulderSettings) {
    // The distance shares its settings group with the shoulder values. These get values of their
    // own here, so that a command writing back a fresh group instead of the one it read would be
    // noticed.
    TCamOpSettings stored = ReadGroup<TCamOpSettings>();
    stored.SecondLayer = 7;
    stored.ShoulderWidth = 0.4f;
    stored.ShoulderDepth = 0.25f;
    stored.EditOffsetDistance = 2.0f;
    WriteGroup(stored);
    PutLayer(0, {R(11, 10, 10), R(10, 30, 10)});
    ChooseEntry(1);
    ScriptClick(20, 10);
    Host().ScriptWait(30);
    Host().ScriptText("3");
    Host().ScriptWait(20);
    Enter();
    Program.CurrentCommand = 698;
    VectorContourMenu();
    EXPECT_TRUE(Host().ScriptDone());
    const TCamOpSettings after = ReadGroup<TCamOpSettings>();
    EXPECT_EQ(+after.EditOffsetDistance, 3.0f);
    EXPECT_EQ(+after.SecondLayer, 7) << "the shoulder's layer stays";
    EXPECT_EQ(+after.ShoulderWidth, 0.4f) << "the shoulder's width stays";
    EXPECT_EQ(+after.ShoulderDepth, 0.25f);
    // The parallel runs 3 to the right of the segment, as long as the segment.
    const TPath sel = ReadRecords(Sel());
    // The selection holds the parallel alone: a move and a line at y = 10 - 3 = 7. The length is
    // taken without sign, so either direction would pass.
    ASSERT_EQ(sel.size(), 2u);
    EXPECT_NEAR(+sel[0].Y, 7.0, 1e-4);
    EXPECT_NEAR(+sel[1].Y, 7.0, 1e-4);
    EXPECT_NEAR(std::fabs(sel[1].X - sel[0].X), 20.0, 1e-4);
}

TEST_F(EditToolsSession, TheMeasureOriginIsKeptForTheNextRun) {
    StoreMeasureOrigin(R(10, 0, 0));
    ScriptClick(40, 30);
    // The right button ends the command; its position, 10 further along, must not become the
    // origin.
    ScriptClick(50, 30, host::MouseButton::Right);
    Program.CurrentCommand = 601;
    DimensionLineCommand();
    EXPECT_TRUE(Host().ScriptDone());
    const TVectorRecord o = MeasureOriginSetting();
    // A click falls on whole pixels, so the origin is compared with the point the click really
    // reached.
    const TVectorRecord want = Landed(40, 30);
    EXPECT_NEAR(+o.X, +want.X, 1e-4);
    EXPECT_NEAR(+o.Y, +want.Y, 1e-4);
}

TEST_F(EditToolsSession, TwoPointsMeasuredSnapToNodes) {
    PutLayer(0, {R(11, 10, 10), R(10, 30, 20)});
    // Both clicks miss their node by half a millimetre in X and in Y.
    ScriptClick(10.5f, 10.5f);
    ScriptClick(29.5f, 19.5f);
    Host().ScriptWait(30);
    Enter(); // the readout stays until a key
    MeasurePoints(12);
    EXPECT_TRUE(Host().ScriptDone());
    // Measuring only reads, so the layer must come out record for record as it went in.
    EXPECT_TRUE(SameRecords(LayerRecords(), {R(11, 10, 10), R(10, 30, 20)}));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
