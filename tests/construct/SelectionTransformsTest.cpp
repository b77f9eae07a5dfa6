// The transforms of the selection: mirror maps and turned paths, the interactive transform's
// maps, array orders and polar copies, the Z ramp and the reference point, checked as geometry;
// and sessions of the commands through the edit dispatcher, each with its undo.
#include "construct/SelectionTransforms.h"
#include "frame/EditDispatcher.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/GeometryChecks.h"
#include "tests/support/LayerListClicks.h"

#include "construct/ConstructServices.h"
#include "construct/LayoutFunctions.h"
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "state/DrawingAids.h"
#include "state/ProgramState.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The contour is one move and four lines, the last one back on the start, so a square counts as
// five records and runs counter-clockwise. The size checks further down rest on this: three copies
// give 15 records, four give 20.
TPath Sq(float x, float y, float s) {
    return {R(11, x, y), R(10, x + s, y), R(10, x + s, y + s), R(10, x, y + s), R(10, x, y)};
}

TEST(SelectionMirror, EveryEdgeAndCentreLineMirrorsOntoItsSideAndContoursKeepTheirSense) {
    const TPath sq = Sq(10, 20, 10); // counter-clockwise
    // Entries 1 to 3 mirror about the vertical lines through the left edge, the centre and the
    // right edge (x = 10, 15, 20). Entries 4 to 6 do the same with the horizontal lines y = 20, 25
    // and 30. About a centre line the box falls on itself.
    const struct {
        int entry;
        double x0, y0, x1, y1;
    } cases[] = {{1, 0, 20, 10, 30},  {2, 10, 20, 20, 30}, {3, 20, 20, 30, 30},
                 {4, 10, 10, 20, 20}, {5, 10, 20, 20, 30}, {6, 10, 30, 20, 40}};
    for (const auto& c : cases) {
        TPath m = sq;
        TransformRecords(m, MirrorBoxMap(c.entry, Box(sq)));
        // A mirror map turns a counter-clockwise contour clockwise. The paths are therefore
        // reversed after the map; without this step the area below would come out as -100.
        m = ReversedPaths(m);
        ExpectBox(Box(m), c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(Areas(m).size(), 1u);
        EXPECT_NEAR(Areas(m)[0], 100.0, 1e-6) << "entry " << c.entry << " still runs ccw";
    }
}

TEST(SelectionMirror, TurnedPathsKeepDepthsWithTheirPointsAndCurvedPathsStay) {
    const TPath deep{R(11, 0, 0, -7), R(12, 0, 0, 1), R(12, 10, 0, 2), R(12, 10, 10, 3)};
    const TPath turned = ReversedPaths(deep);
    ASSERT_EQ(turned.size(), 4u);
    EXPECT_EQ(+turned[0].Op, OpMove);
    EXPECT_EQ(+turned[0].Z, -7.0f) << "the link stays at the start";
    for (const TVectorRecord& r : turned)
        if (r.Op == OpLine3D) {
            // Every depth still belongs to the point it was given at.
            for (const TVectorRecord& o : deep)
                if (o.Op == OpLine3D && o.X == r.X && o.Y == r.Y) {
                    // The three depth points have different X and Y, so a match by position finds
                    // exactly one partner and the depth can be compared with it.
                    EXPECT_EQ(+o.Z, +r.Z);
                }
        }
    // The order is now 3, 2, 1: the former end point (10, 10) comes first behind the move, and the
    // former start (0, 0) comes last.
    EXPECT_EQ(+turned[1].Z, 3.0f);
    EXPECT_EQ(+turned[3].X, 0.0f);
    const TPath arc{R(11, 0, 0), R(13, 5, 0, 3.14159f), R(0, 10, 0)};
    // The path holds a record that is neither a move nor a plain or 3D line, so it has to come
    // back in its old order; compare the operations one by one, not just the count.
    const TPath kept = ReversedPaths(arc);
    ASSERT_EQ(kept.size(), arc.size());
    for (size_t i = 0; i < arc.size(); ++i) EXPECT_EQ(+kept[i].Op, +arc[i].Op);
}

TEST(SelectionInteractive, TheMapsOfEachModeFromTheBasePoint) {
    const TBox2D box{10, 10, 30, 20};
    const TPath sq{R(11, 10, 10), R(10, 30, 10), R(10, 30, 20), R(10, 10, 20), R(10, 10, 10)};
    // Starts from a fresh copy of the rectangle on each call, so the cases don't build on each
    // other. The base point is always (10, 10), the rectangle's lower left corner. The first
    // number of t tells how many values were typed; with an empty t the pointer (px, py) decides.
    auto boxAfter = [&](int mode, bool absolute, double px, double py, TTypedNumbers t) {
        TPath v = sq;
        TransformRecords(v, InteractiveMap(mode, absolute, 10, 10, px, py, 20, 10, box, t));
        return Box(v);
    };
    // Typing 10 in X scaling: a tenth of the width about the base point.
    ExpectBox(boxAfter(3, false, 0, 0, {1, 10, 0}), 10, 10, 12, 20);
    // -100 in uniform scaling mirrors through the base point.
    ExpectBox(boxAfter(2, false, 0, 0, {1, -100, 0}), -10, 0, 10, 10);
    // Uniform by the pointer: the smaller factor wins in both axes (x factor 2, y factor 1).
    ExpectBox(boxAfter(2, false, 50, 20, {}), 10, 10, 30, 20);
    // The pointer straight above the base point gives no rotation.
    ExpectBox(boxAfter(6, false, 10, 40, {}), 10, 10, 30, 20);
    // 90 degrees typed turns about the base point.
    ExpectBox(boxAfter(6, false, 0, 0, {1, 90, 0}), 0, 10, 10, 30);
    // Absolute targets put the base point on them; relative ones shift by them.
    ExpectBox(boxAfter(1, true, 0, 0, {2, 0, 0}), 0, 0, 20, 10);
    // The base point moves by (5, -5) here, whereas the absolute case above would have put it on
    // (5, -5).
    ExpectBox(boxAfter(1, false, 0, 0, {2, 5, -5}), 15, 5, 35, 15);
    // Mode 7 takes just the X way of the pointer: 40 - 10 = 30 to the right, while the 99 in Y has
    // no effect.
    ExpectBox(boxAfter(7, false, 40, 99, {}), 40, 10, 60, 20);
    // Mode 8 moves in Y alone, so the single typed number is the Y target: the lower edge goes
    // from 10 to 0 and X stays.
    ExpectBox(boxAfter(8, true, 0, 0, {1, 0, 0}), 10, 0, 30, 10);
    // Slanting by 45 degrees typed: the top edge moves by its height (to the left for +45).
    ExpectBox(boxAfter(5, false, 0, 0, {1, 45, 0}), 0, 10, 30, 20);
}

TEST(SelectionArrays, OrderCountsAndTheDialogsRules) {
    using P = std::vector<std::pair<int, int>>;
    // The positions run to and fro: the second line starts at the column where the first one
    // ended, so (1, 1) comes before (0, 1).
    EXPECT_EQ(ArrayPositions(1, 2, 2), (P{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(ArrayPositions(0, 3, 5), (P{{0, 0}, {1, 0}, {2, 0}})) << "a row has one line";
    EXPECT_EQ(ArrayPositions(1, 3, 3).size(), 9u);
    // Index 3 is the first position of the second line. It lies in the last column, 2, because
    // that line runs backwards.
    EXPECT_EQ(ArrayPositions(1, 3, 3)[3], (std::pair<int, int>{2, 1}));
    // A row runs along its spacing vector; a tile steps dX per column and dY per row.
    EXPECT_EQ(ArrayOffset(0, 2, 0, 10, -7), (std::pair<double, double>{20, -14}));
    // Column 2 and row 1 give 2 * 10 and 1 * -7. The row above instead multiplied both spacings by
    // the same index 2.
    EXPECT_EQ(ArrayOffset(1, 2, 1, 10, -7), (std::pair<double, double>{20, -7}));
    EXPECT_FALSE(ArrayValuesValid(1, 1, 10, 10)) << "a tile of 1 x 1";
    // Three copies with no spacing at all would lie on top of each other.
    EXPECT_FALSE(ArrayValuesValid(3, 1, 0, 0));
    EXPECT_FALSE(ArrayValuesValid(1000, 1, 10, 0)) << "|dX nX| = 10000 exactly";
    // 10 * 999 = 9990 stays under the limit that the case before just reaches.
    EXPECT_TRUE(ArrayValuesValid(999, 1, 10, 0));
    // One spacing may be zero and the other negative, as long as they are not both zero.
    EXPECT_TRUE(ArrayValuesValid(2, 1, 0, -5));
}

TEST(SelectionArrays, PolarCopiesLieOnTheCircleAndTurnByTheirStep) {
    const TPath sel = Sq(10, -1, 2); // box centre (11, 0)
    // From the centre (1, 0) to the box centre (11, 0) the vector is (10, 0), which gives the
    // radius 10.
    const TPolarGeometry g = PolarArrayGeometry(1, 0, Box(sel));
    EXPECT_NEAR(g.radius, 10, 1e-9);
    EXPECT_NEAR(g.alpha, 360, 1e-9) << "v.y <= 0 with v.x > 0 adds a full turn";
    for (int k = 1; k <= 4; ++k) {
        const TPath c = PolarCopy(sel, g, 1, 0, k, 90, true);
        const TBox2D b = Box(c);
        // Copies count from 1, and the first one stands at the selection's own angle. With a step
        // of 90 degrees copy 2 is at 90 and copy 4 at 270.
        const double th = (k - 1) * std::numbers::pi / 2;
        EXPECT_NEAR((b.x0 + b.x1) / 2, 1 + 10 * std::cos(th), 1e-4) << k;
        EXPECT_NEAR((b.y0 + b.y1) / 2, 10 * std::sin(th), 1e-4) << k;
        // The start corner (nearest the centre on the first copy) stays nearest the centre.
        EXPECT_NEAR(std::hypot(+c[0].X - 1, +c[0].Y), std::hypot(10 - 1, -1), 1e-4) << k;
    }
    // Without turning, the copies keep their orientation.
    const TPath kept = PolarCopy(sel, g, 1, 0, 2, 90, false);
    // The first edge still runs 2 to the right. Had the second copy been turned by its 90 degrees,
    // this difference in X would be 0.
    EXPECT_NEAR(+kept[1].X - +kept[0].X, 2, 1e-5);
    // A centre on the box centre: every copy on the selection's place, turned about it.
    const TPolarGeometry zero = PolarArrayGeometry(11, 0, Box(sel));
    EXPECT_NEAR(zero.radius, 0, 1e-12);
    // The third copy is turned by 180 degrees about the square's own centre, which maps its box
    // onto itself.
    ExpectBox(Box(PolarCopy(sel, zero, 11, 0, 3, 90, true)), 10, -1, 12, 1);
    EXPECT_NEAR(PolarArrayGeometry(0, 0, {-1, 4, 1, 6}).alpha, 90, 1e-12);
    // The box centre is (-5, 0). Here v.y is 0 too, but v.x is negative, so no full turn is added.
    EXPECT_NEAR(PolarArrayGeometry(0, 0, {-6, -1, -4, 1}).alpha, 180, 1e-12);
}

TEST(SelectionZRamp, ALineGetsItsDepthAlongItsLength) {
    TPath v{R(11, 0, 0), R(10, 10, 0)};
    ASSERT_TRUE(ZRampRecords(v, 0, 5));
    // Two records become three: a depth point is put in at the start position, because the move
    // itself does not carry the ramp's first depth.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(+v[0].Op, OpMove);
    EXPECT_EQ(+v[1].Op, OpLine3D);
    EXPECT_EQ(+v[1].Z, 0.0f);
    EXPECT_EQ(+v[2].Op, OpLine3D);
    EXPECT_NEAR(+v[2].Z, 5.0f, 1e-6);
    // A path that starts with its depth point is not extended; the ramp may fall.
    TPath d{R(11, 0, 0), R(12, 0, 0, 9), R(10, 3, 4), R(10, 3, 14)};
    ASSERT_TRUE(ZRampRecords(d, 6, 1));
    ASSERT_EQ(d.size(), 4u);
    // The old depth 9 of the start point is overwritten by the ramp's first value.
    EXPECT_NEAR(+d[1].Z, 6, 1e-6);
    // The path is 5 + 10 = 15 long and this point lies 5 along it, so a third of the fall from 6
    // to 1 is used up: 6 - 1.667 = 4.333.
    EXPECT_NEAR(+d[2].Z, 6 - 5 * 5.0 / 15, 1e-5);
    EXPECT_NEAR(+d[3].Z, 1, 1e-5);
    TPath two{R(11, 0, 0), R(10, 1, 0), R(11, 5, 5), R(10, 6, 5)};
    // A ramp needs a single path. With a second move in the records the call refuses, and the
    // length measured for them is 0.
    EXPECT_FALSE(ZRampRecords(two, 0, 1));
    EXPECT_EQ(MeasurePathLength(two), 0.0);
}

TEST(SelectionReference, GridPointsAndTheSavedCopysOrigin) {
    const TPath sel = {R(11, 10, 20), R(10, 30, 20), R(10, 30, 40), R(10, 10, 40)};
    const TBox2D b = Box(sel);
    double x, y;
    // The nine grid points count from the upper left (1) to the lower right (9). Point 5 is the
    // centre (20, 30), so the box 10..30 by 20..40 becomes -10..10 both ways.
    BoxGridPoint(b, 5, x, y);
    ExpectBox(Box(RecordsFromReference(sel, x, y)), -10, -10, 10, 10);
    BoxGridPoint(b, 1, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 40);
    BoxGridPoint(b, 9, x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);
    double rx = 0, ry = 0;
    EXPECT_FALSE(SelectionReferencePoint(sel, rx, ry));
    // What marks a reference point here is a leading move with the depth -3. The plain contour
    // before has no such record and yields none.
    EXPECT_TRUE(SelectionReferencePoint({R(11, 3, 4, -3), R(11, 0, 0)}, rx, ry));
    EXPECT_EQ(rx, 3);
}

// ---- Sessions ----------------------------------------------------------------------------------

class SelectionSession : public ConstructionTest {
  protected:
    // Puts the records into layer 0 and marks them all, which takes them out of the layer and into
    // the selection. The ASSERT ends just this helper, not the calling test.
    void Select(const TPath& layer) {
        PutLayer(0, layer);
        SelectWholeActiveLayer();
        ASSERT_EQ(Drawing.MarkActive, 1);
    }
    // Clicks, keys and typed values have to be queued before this call, because the command
    // consumes them while it runs. The check afterwards shows that it asked for as much input as
    // the test supplied.
    void Dispatch(uint16_t c) {
        Program.CurrentCommand = c;
        EditCamDispatcher(c);
        EXPECT_TRUE(Host().ScriptDone()) << c << " left script steps unread";
    }
    void Key(char c) {
        Host().ScriptWait(30);
        Host().ScriptText(std::string(1, c));
    }
    // Undo gives back the layer and the selection of before.
    void ExpectUndoRestores(const TPath& layer, const TPath& sel) {
        // Layer and selection are both compared, since a command may move records from one to the
        // other and an undo of one side alone would lose or double objects.
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_TRUE(SameRecords(LayerRecords(), layer));
        EXPECT_TRUE(SameRecords(ReadRecords(Sel()), sel));
    }
};

TEST_F(SelectionSession, MirrorAboutTheLeftEdgeKeepingTheOriginal) {
    Select(Sq(20, 10, 10));
    const TPath sel = ReadRecords(Sel()), layer = LayerRecords();
    ChooseEntry(1);
    Key('N'); // keep the original
    Dispatch(60);
    const TPath kept = LayerRecords(), mirrored = ReadRecords(Sel());
    // The answer N sends the original back to the layer, while the mirrored square stays selected.
    // About the left edge x = 20 the range 20..30 becomes 10..20.
    ExpectBox(Box(kept), 20, 10, 30, 20);
    ExpectBox(Box(mirrored), 10, 10, 20, 20);
    EXPECT_NEAR(Areas(mirrored)[0], 100, 1e-6);
    ExpectUndoRestores(layer, sel);
}

TEST_F(SelectionSession, MirrorAboutADrawnDiagonalReplacingTheOriginal) {
    Select(Sq(20, 10, 10));
    ScriptClick(0, 0);
    ScriptClick(40, 40);
    Key('J');
    Dispatch(61);
    const TPath m = ReadRecords(Sel());
    // The line y = x swaps the coordinates, so 20..30 by 10..20 turns into 10..20 by 20..30. The
    // wide tolerance allows for clicks that land on whole pixels.
    ExpectBox(Box(m), 10, 20, 20, 30, 0.2);
    EXPECT_TRUE(LayerRecords().empty());
    EXPECT_GT(Areas(m)[0], 0);
}

TEST_F(SelectionSession, QuarterTurnsAboutTheCentreOrTheStoredReference) {
    Select(Sq(20, 10, 20)); // centre (30, 20)
    ChooseEntry(1);
    Dispatch(62);
    ExpectBox(Box(ReadRecords(Sel())), 20, 10, 40, 30);
    // Seen from the centre (30, 20) the start corner is at (-10, -10); a turn by +90 degrees takes
    // it to (10, -10), which is (40, 10).
    EXPECT_NEAR(+ReadRecords(Sel())[0].X, 40, 1e-4) << "+90 turns the start corner round";
    EXPECT_NEAR(+ReadRecords(Sel())[0].Y, 10, 1e-4);
    // A reference point of an imported selection is the fixed point, and turns along.
    TPath ref = {R(11, 0, 0, -3)};
    for (const TVectorRecord& r : Sq(10, 0, 10)) ref.push_back(r);
    // The records go straight into the selection's file. The selection is still active from the
    // first part, so the next command works on them.
    WriteRecords(Sel(), ref);
    ChooseEntry(2);
    Dispatch(62);
    const TPath t = ReadRecords(Sel());
    EXPECT_EQ(+t[0].X, 0);
    EXPECT_EQ(+t[0].Y, 0);
    // The reference record is left out of the box. Entry 2 turns by -90 degrees, which maps (x, y)
    // to (y, -x): 10..20 by 0..10 becomes 0..10 by -20..-10.
    ExpectBox(Box(TPath(t.begin() + 1, t.end())), 0, -20, 10, -10);
}

TEST_F(SelectionSession, APickedLineTurnsHorizontalOrVerticalAboutTheSelectionsCentre) {
    Select({R(11, 10, 10), R(10, 20, 20)});
    ChooseEntry(4);
    ScriptClick(10.5f, 10.5f); // snapped to the line's ends
    ScriptClick(19.5f, 19.5f);
    Dispatch(62);
    TPath t = ReadRecords(Sel());
    EXPECT_NEAR(+t[0].Y, +t[1].Y, 1e-4);
    // Turning must not change the length: the line from (10, 10) to (20, 20) is still 14.142 long.
    EXPECT_NEAR(std::fabs(t[1].X - t[0].X), std::hypot(10, 10), 1e-3);
    EXPECT_NEAR((t[0].X + t[1].X) / 2, 15, 1e-4) << "about the centre of the selection";
    ChooseEntry(5);
    // The line now lies where the first turn left it, so the clicks use its new ends.
    ScriptClick(t[0].X, t[0].Y);
    ScriptClick(t[1].X, t[1].Y);
    Dispatch(62);
    t = ReadRecords(Sel());
    EXPECT_NEAR(+t[0].X, +t[1].X, 1e-4);
    // Both points share X, so the angle comes from Y and Z: 10 up over 10 along is 45 degrees, and
    // the result is the turn back onto the axis.
    EXPECT_NEAR(AngleToAxis(2, {10, 0, 0}, {10, 10, 10}), -std::numbers::pi / 4, 1e-12);
    EXPECT_NEAR(AngleToAxis(2, {10, 5, 0}, {10, 5, 10}), -std::numbers::pi / 2, 1e-12);
    // Two equal points have no direction, and the answer is no turn.
    EXPECT_EQ(AngleToAxis(3, {10, 5, 5}, {10, 5, 5}), 0.0);
}

TEST_F(SelectionSession, ScalingTheWidthToATypedLengthAboutTheBottomLeft) {
    Select(Sq(10, 10, 50));
    const TPath sel = ReadRecords(Sel()), layer = LayerRecords();
    ChooseEntry(4); // the width to a length
    Type("100");
    Dispatch(66);
    // 50 to 100 is a factor of 2. It applies to the height as well, and the lower left corner (10,
    // 10) stays fixed.
    ExpectBox(Box(ReadRecords(Sel())), 10, 10, 110, 110);
    ExpectUndoRestores(layer, sel);
}

TEST_F(SelectionSession, MovingByTypedValuesAndCopyingWithTheMoveMenu) {
    Select(Sq(10, 10, 10));
    const TPath sel = ReadRecords(Sel()), layer = LayerRecords();
    ChooseEntry(2); // free move, relative
    ScriptClick(10, 10);
    Type("5 7");
    Dispatch(67);
    ExpectBox(Box(ReadRecords(Sel())), 15, 17, 25, 27);
    EXPECT_TRUE(LayerRecords().empty());
    ExpectUndoRestores(layer, sel);
    // Absolute input with a copy: the copy stays, the base point lands on the target.
    ChooseEntry(1);
    // The choice before this one switches the input to absolute; this one then starts the free
    // move. The undo above has put the square back at 10..20.
    ChooseEntry(2);
    ScriptClick(10, 10);
    Type("40 30");
    Dispatch(68);
    ExpectBox(Box(ReadRecords(Sel())), 40, 30, 50, 40);
    // Command 68 leaves the original in the layer, where 67 left the layer empty.
    ExpectBox(Box(LayerRecords()), 10, 10, 20, 20);
    // Cancelling the menu moves nothing.
    Esc();
    Dispatch(67);
    ExpectBox(Box(ReadRecords(Sel())), 40, 30, 50, 40);
}

TEST_F(SelectionSession, ScalingByTypedPercentAndRotatingByTypedDegrees) {
    Select(Sq(10, 10, 10));
    ChooseEntry(6); // stretch in X about the bottom left
    Type("300");
    Dispatch(66);
    // 300 percent of the width 10 is 30, counted from the fixed left edge at 10; the height is
    // untouched.
    ExpectBox(Box(ReadRecords(Sel())), 10, 10, 40, 20);
    ChooseEntry(3); // rotate by dragging: a base point, then the angle typed
    ScriptClick(10, 10);
    Type("90");
    Dispatch(62);
    // The 30 by 10 rectangle stands upright after the turn about (10, 10): its width now runs up
    // to 40 and its height reaches left to 0.
    ExpectBox(Box(ReadRecords(Sel())), 0, 10, 10, 40);
}

TEST_F(SelectionSession, RowArrayPutsEveryCopyIntoTheLayerAndEndsTheSelection) {
    Select(Sq(0, 0, 5));
    const TPath sel = ReadRecords(Sel()), layer = LayerRecords();
    // The dialog takes the count first, then the spacing in X and in Y.
    Type("3");
    Type("10");
    Type("0");
    Dispatch(57);
    EXPECT_EQ(Drawing.MarkActive, 0);
    const TPath l = LayerRecords();
    // The count includes the original: three squares of five records, stored one after the other
    // in the order of the row.
    ASSERT_EQ(l.size(), 15u);
    for (int k = 0; k < 3; ++k) {
        const TPath part(l.begin() + 5 * k, l.begin() + 5 * k + 5);
        ExpectBox(Box(part), 10 * k, 0, 10 * k + 5, 5);
    }
    ExpectUndoRestores(layer, sel);
}

TEST_F(SelectionSession, TileArrayOfOneByOneIsRefused) {
    Select(Sq(0, 0, 5));
    Type("1");
    Type("1");
    Type("10");
    Type("10");
    // The reply to the message box must be prepared before the command runs, as the command shows
    // the box while it is still at work.
    AnswerBoxes();
    Dispatch(58);
    EXPECT_EQ(TakeBox(), ErrorText(27));
    EXPECT_EQ(Drawing.MarkActive, 1);
}

TEST_F(SelectionSession, PolarArrayOfFourAroundACentre) {
    Select(Sq(20, 19, 2)); // box centre (21, 20)
    const TPath sel = ReadRecords(Sel()), layer = LayerRecords();
    // The settings are written to their stored group first, so the dialog opens with them and
    // Enter can accept its rows unchanged.
    auto g = ReadGroup<TPolarArraySettings>();
    g.Count = 4, g.TotalAngle = 360, g.Turn = 'J';
    WriteGroup(g);
    Type("11 20"); // the centre
    Host().ScriptWait(30);
    Enter(); // the dialog as it stands
    for (int i = 0; i < 6; ++i) Enter();
    Dispatch(78);
    const TPath l = LayerRecords();
    ASSERT_EQ(l.size(), 20u);
    for (int k = 0; k < 4; ++k) {
        const TBox2D b = Box(TPath(l.begin() + 5 * k, l.begin() + 5 * k + 5));
        // Four copies over 360 degrees stand 90 apart. The first is at angle 0, since the box
        // centre (21, 20) lies 10 to the right of the centre (11, 20).
        const double th = k * std::numbers::pi / 2;
        EXPECT_NEAR((b.x0 + b.x1) / 2, 11 + 10 * std::cos(th), 1e-3) << k;
        EXPECT_NEAR((b.y0 + b.y1) / 2, 20 + 10 * std::sin(th), 1e-3) << k;
    }
    EXPECT_EQ(Drawing.MarkActive, 0);
    ExpectUndoRestores(layer, sel);
}

TEST_F(SelectionSession, MovingIntoAnotherLayerAndUndoRestoresBoth) {
    PutLayer(1, Sq(50, 10, 5));
    Select(Sq(10, 10, 5));
    const TPath sel = ReadRecords(Sel());
    const TPath layer1 = ReadRecords(Layer(1));
    ScriptLayerListClick(Host(), 1);
    Dispatch(75);
    EXPECT_EQ(LayerFiles.ActiveLayer, 0);
    EXPECT_EQ(Drawing.MarkActive, 0);
    // Five records were there and five are added. The move changes the target layer but not which
    // layer is active.
    EXPECT_EQ(ReadRecords(Layer(1)).size(), 10u);
    EXPECT_TRUE(LayerRecords().empty());
    ASSERT_TRUE(UndoRedo(0));
    // The target layer must be restored as well as the selection, or the objects would exist twice
    // after the undo.
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(1)), layer1));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), sel));
}

TEST_F(SelectionSession, CopyingPickedObjectsFromAnotherLayerIntoTheActiveOne) {
    const TPath own = {R(11, 0, 40), R(10, 5, 40)};
    PutLayer(0, own);
    PutLayer(1, Join({Sq(10, 10, 5), Sq(30, 10, 5)}));
    Select(own); // a pending selection goes back first
    const TPath layer0 = LayerRecords();
    ScriptLayerListClick(Host(), 1);
    ScriptClick(30, 12); // the second square's edge
    Host().ScriptWait(30);
    // The right click ends the picking.
    ScriptClick(60, 45, host::MouseButton::Right);
    // The command is called directly here and not through Dispatch, so the test sets the command
    // number and checks the script itself.
    Program.CurrentCommand = 81;
    CopyFromLayerCommand();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(LayerFiles.ActiveLayer, 0);
    EXPECT_EQ(Drawing.MarkActive, 0);
    const TPath l0 = LayerRecords(), l1 = ReadRecords(Layer(1));
    // Two records of the layer's own line, put back from the selection, and five of the picked
    // square behind them.
    ASSERT_EQ(l0.size(), 7u);
    EXPECT_TRUE(SameRecords(TPath(l0.begin(), l0.begin() + 2), own));
    ExpectBox(Box(TPath(l0.begin() + 2, l0.end())), 30, 10, 35, 15);
    ASSERT_EQ(l1.size(), 10u) << "the source layer keeps both squares";
    ExpectBox(Box(l1), 10, 10, 35, 15);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(LayerRecords().size(), 2u);
    EXPECT_EQ(ReadRecords(Layer(1)).size(), 10u);
}

TEST_F(SelectionSession, TheZRampOfTheSelectedLine) {
    Select({R(11, 10, 10), R(10, 30, 10)});
    const TPath sel = ReadRecords(Sel()), layer = LayerRecords();
    // The depth at the start of the line, then the one at its end.
    Type("1");
    Type("3");
    Dispatch(708);
    const TPath r = ReadRecords(Sel());
    // As in the geometry test, a depth point is added at the start, so the line has three records.
    ASSERT_EQ(r.size(), 3u);
    ExpectRecord(r[1], OpLine3D, 10, 10, 1);
    ExpectRecord(r[2], OpLine3D, 30, 10, 3);
    ExpectUndoRestores(layer, sel);
    // Two paths: the message, nothing changed.
    DropSelection();
    Select(Join({Sq(0, 0, 5), Sq(10, 0, 5)}));
    AnswerBoxes();
    Dispatch(708);
    EXPECT_NE(TakeBox().find(GetText(1289, -39).str()), std::string::npos);
    EXPECT_EQ(ReadRecords(Sel()).size(), 10u);
}

TEST_F(SelectionSession, SavingWithTheCentreGridPointAsOrigin) {
    Select({R(11, 10, 20), R(10, 30, 20), R(10, 30, 40), R(10, 10, 40), R(10, 10, 20)});
    const TPath sel = ReadRecords(Sel());
    // Static, so that the lambda below can use it without a capture.
    static std::string chosen;
    chosen = Path("PART.RO1").string();
    // The file chooser is shared by the whole program. The test replaces it and puts the old one
    // back after the command, so that later tests get the normal one.
    const auto saved = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t cls, uint8_t mode,
                                  Str255& path) {
        EXPECT_EQ(cls, 3);
        EXPECT_EQ(mode, 1);
        path = Str255(chosen);
    };
    ChooseEntry(1);      // a grid point
    // The grid point nearest to the click is taken, so (21, 29) means the centre (20, 30). The
    // choice returns to the menu, which is why the save is a further entry.
    ScriptClick(21, 29); // nearest to the centre
    ChooseEntry(3);      // save
    Dispatch(77);
    FrameServices.ChooseFile = saved;
    ExpectBox(Box(ReadRecords("PART.RO1")), -10, -10, 10, 10);
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), sel)) << "the selection stays as it was";
    EXPECT_EQ(Drawing.MarkActive, 1);
    // Without choosing, the origin is the lower left corner.
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& path) {
        path = Str255(chosen);
    };
    ChooseEntry(3);
    Dispatch(77);
    FrameServices.ChooseFile = saved;
    ExpectBox(Box(ReadRecords("PART.RO1")), 0, 0, 20, 20);
}

TEST_F(SelectionSession, ImportingAFileAndPlacingItByItsOrigin) {
    WriteRecords("PART.RO1", Join({Sq(0, 0, 4), Sq(10, 0, 2)}));
    PutLayer(0, Sq(60, 10, 5));
    const TPath layer = LayerRecords();
    static std::string chosen;
    chosen = Path("PART.RO1").string();
    const auto saved = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& path) {
        path = Str255(chosen);
    };
    ScriptClick(40, 30);
    Dispatch(799);
    TPath placed = ReadRecords(Sel());
    // Ten records of the two squares and, in front of them, one reference record that the import
    // adds.
    ASSERT_EQ(placed.size(), 11u);
    EXPECT_NEAR(+placed[0].X, Landed(40, 30).X, 1e-4) << "the reference point travels along";
    placed.erase(placed.begin());
    const TBox2D b = Box(placed);
    // The file's origin (0, 0) is also the lower left corner of its objects, so this corner must
    // land where the click did. Landed gives that place after rounding to the screen.
    EXPECT_NEAR(b.x0, Landed(40, 30).X, 1e-4);
    EXPECT_NEAR(b.y0, Landed(40, 30).Y, 1e-4);
    EXPECT_NEAR(b.x1 - b.x0, 12, 1e-4);
    EXPECT_TRUE(SameRecords(LayerRecords(), layer)) << "no copy at the first placement";
    // A right click at the first placement discards the imported objects.
    DropSelection();
    ScriptClick(40, 30, host::MouseButton::Right);
    Dispatch(799);
    FrameServices.ChooseFile = saved;
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_TRUE(SameRecords(LayerRecords(), layer));
    // The undo after the discarded import must not touch the layer either.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(LayerRecords(), layer));
}

TEST_F(SelectionSession, DeletingTheSelectionAndTheWholeLayer) {
    Select(Sq(10, 10, 5));
    Dispatch(69);
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_TRUE(LayerRecords().empty());
    ASSERT_TRUE(UndoRedo(0));
    // The objects come back as the selection, in which they were when command 69 deleted them.
    EXPECT_EQ(ReadRecords(Sel()).size(), 5u);
    // Without a selection the layer's contents go after the question.
    DropSelection();
    PutLayer(0, Sq(10, 10, 5));
    // J answers the question; it is queued first because the call below waits for it.
    Key('J');
    DeleteFileContentsCommand(CurrentLayerFileName());
    EXPECT_TRUE(LayerRecords().empty());
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(LayerRecords().size(), 5u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
