// The DIN/ISO program import: the words and the modal state of the reader, its arcs checked as
// circles, the clean-up of 2D results, the options, and the programs that G-code generators
// write.
#include "frame/FileDispatcher.h"
#include "tests/exchange/DxfGeometry.h"
#include "tests/exchange/ImportFixture.h"

#include "exchange/DINIMP.h"
#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "state/GeneralSettings.h"
#include "tests/exchange/OutputChecks.h"
#include "tests/support/PathRecords.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TDinIsoRead Read(const std::string& text, uint8_t options, TDinIsoUi ui = {}) {
    TDinIsoRead r;
    ReadDinIsoText(text, options, "TEST.NC", ui, r);
    return r;
}

// The programs of the table as the import brings them in: read, then cleaned up in 2D.
std::vector<TVectorRecord> Imported(const std::string& text, uint8_t options) {
    const TDinIsoRead r = Read(text, options);
    EXPECT_EQ(r.Error, DinIsoOk) << text;
    return (options & DinIso3D) != 0 ? r.Records : CleanUpDinIsoRecords(r.Records);
}

TEST(DinIsoRead, WordsAndModalMovesGiveTheseRecords) {
    struct Case {
        const char* program;
        uint8_t options;
        std::vector<TVectorRecord> want;
    };
    const std::string plunge = "N10 G0 X10 Y10 Z5\nG1 Z-1\nX20\nG0 Z5\n";
    const Case cases[] = {
        // The plunge line and the retract move vanish in 2D; in 3D the depth is kept.
        {plunge.c_str(), 1, {R(OpMove, 10, 10), R(OpLine, 20, 10)}},
        {plunge.c_str(),
         5,
         {R(OpMove, 10, 10), R(OpLine3D, 10, 10, 1), R(OpLine3D, 20, 10, 1), R(OpMove, 20, 10)}},
        // Rapid moves as points that carry their depth.
        {plunge.c_str(),
         5 | DinIsoRapidPoints,
         {R(OpPoint, 10, 10, -5), R(OpLine3D, 10, 10, 1), R(OpLine3D, 20, 10, 1),
          R(OpPoint, 20, 10, -5)}},
        // Without any Z no linear move is known.
        {"G0 X0 Y0\nG1 X10 Y0\nX10 Y10\n", 1, {}},
        // Inches: coordinates times 25.4, depths too.
        {"G0 X0 Y0 Z0\nG1 X1 Y1 Z-0.1\n",
         5 | DinIsoInch,
         {R(OpMove, 0, 0), R(OpLine3D, 25.4f, 25.4f, 2.54f)}},
        // Comments, block skips, percent lines and unknown letters; words in lower case are read
        // as in upper case.
        {"%\n(a comment X99)\n/G1 X50 Y50 Z0\n; G1 X60\nG0 X0 Y0 Z0\nG1 X10 ; X99\n"
         "x20\nN20 M3 S1000 G1 X10 Y5\n",
         1,
         {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 20, 0), R(OpLine, 10, 5)}},
        {"g0 x0 y0 z0\ng1 x5 y-2\nn30 g0 z5\nG0X7Y1\ng1z-1\nx9\n",
         1,
         {R(OpMove, 0, 0), R(OpLine, 5, -2), R(OpMove, 7, 1), R(OpLine, 9, 1)}},
        // A comment in the middle of a block: the words after it count; an unclosed one ends the
        // line.
        {"G0 X0 Y0 Z0\nG1 X5 (to the corner) Y5 (done)\nG1 (X99) X8\nG1 Y9 (open X99\n",
         1,
         {R(OpMove, 0, 0), R(OpLine, 5, 5), R(OpLine, 8, 5), R(OpLine, 8, 9)}},
        // A program number is no subprogram.
        {"%\nO0001 (PART)\nG0 X0 Y0 Z0\nG1 X4\n", 1, {R(OpMove, 0, 0), R(OpLine, 4, 0)}},
        // Numbers with blanks, "=", commas and signs; G17 and G90 change nothing.
        {"G17 G90\nG0 X 0 Y=0 Z0\nG01 X+1,5 Y-2.25\n",
         1,
         {R(OpMove, 0, 0), R(OpLine, 1.5f, -2.25f)}},
        // A dwell does not move, neither G04 nor G4.
        {"G0 X0 Y0 Z0\nG1 X10\nG04 X2\nG4 P1.5 X3\nX12\n",
         1,
         {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 12, 0)}},
        // G98 drops the rest of its line; a G alone stops the motion.
        {"G0 X0 Y0 Z0\nG1 X5\nG98 X50\nX6\nG\nX70\n",
         1,
         {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpLine, 6, 0)}},
        // G0 at the end of a line sets rapid; G1 followed by a blank is linear.
        {"G0 X0 Y0 Z0\nG1 X5\nG0\nX9\nG1 X9 Y4\n",
         1,
         {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpMove, 9, 0), R(OpLine, 9, 4)}},
        // Parameters and bracket expressions as pstoedit writes them.
        {"#1003 = 0.5\n#7=[2*3]\nG0 X[#1003*4] Y#7 Z0\nG1 X[[1+2]*[10-4]/2-#9] Y-#7\n",
         1,
         {R(OpMove, 2, 6), R(OpLine, 9, -6)}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameRecs(Imported(c.program, c.options), c.want)) << c.program;
}

TEST(DinIsoRead, FeedSpeedAndToolReachTheToolBlocksIn3D) {
    // F1500 is 1.5 m/min, F20 stays 20 m/min; T0 is tool 1.
    for (auto [feedWord, feed] : {std::pair{"F1500", 1.5f}, std::pair{"F20", 20.0f}}) {
        const std::string program = std::string("T0 S12000 ") + feedWord +
                                    "\nG0 X0 Y0 Z2\nG1 Z-1\nX5\nT3\nG0 Z2\nG1 Z-2\nX9\n";
        const TDinIsoRead r = Read(program, 5 | DinIsoKeepTools);
        ASSERT_EQ(r.Error, DinIsoOk);
        std::vector<float> tools, feeds, speeds;
        int blocks = 0, ends = 0;
        for (const auto& rec : r.Records) {
            if (rec.Op == OpExtentsMin) ++blocks;
            if (rec.Op == OpToolEnd) ++ends;
            const float x = rec.X, z = rec.Z; // the records are packed
            if (rec.Op == OpTool8) {
                speeds.push_back(x);
                tools.push_back(z);
            }
            if (rec.Op == OpTool7) feeds.push_back(x);
        }
        EXPECT_EQ(blocks, 2) << "a block for each tool";
        EXPECT_EQ(ends, 2) << "each block is closed";
        EXPECT_EQ(tools, (std::vector<float>{1, 3}));
        EXPECT_EQ(feeds, (std::vector<float>{feed, feed}));
        EXPECT_EQ(speeds, (std::vector<float>{12000, 12000}));
        EXPECT_EQ(r.Records.back().Op, OpToolEnd);
    }
    // In 2D a tool change writes nothing.
    const TDinIsoRead flat = Read("T2\nG0 X0 Y0 Z2\nG1 Z-1\nX5\n", 1);
    for (const auto& rec : flat.Records) EXPECT_TRUE(rec.Op == OpMove || rec.Op == OpLine);
}

TEST(DinIsoRead, HighestZOfTheLinearMoves) {
    EXPECT_EQ(Read("G0 X10 Y10 Z5\nG1 Z-1\nX20\nG0 Z5\n", 5).HighestZ, 0.0f)
        << "rapid moves do not count";
    EXPECT_EQ(Read("G0 X10 Y10 Z5\nG1 Z2\nG1 Z-1\nX20\n", 5).HighestZ, 2.0f);
}

// The centre, radius and end of an arc record that starts at from.
struct TArc {
    TPt centre;
    double radius, start, sweep;
    TPt end;
};
TArc ArcOf(const TVectorRecord& r, TPt from) {
    TArc a{};
    a.radius = r.X;
    a.start = r.Y;
    a.sweep = r.Z;
    a.centre = {from.x - a.radius * std::cos(a.start), from.y - a.radius * std::sin(a.start)};
    a.end = {a.centre.x + a.radius * std::cos(a.start + a.sweep),
             a.centre.y + a.radius * std::sin(a.start + a.sweep)};
    return a;
}

TEST(DinIsoRead, ArcsByTheirCentresRadiiAndSweeps) {
    struct Case {
        const char* program; // after a move to (0, 0)
        uint8_t centreMode;
        TPt centre;
        double radius, sweep;
        TPt end;
    };
    const Case cases[] = {
        {"G2 X20 Y0 I10 J0", 2, {10, 0}, 10, -kPi, {20, 0}},
        {"G2 X20 Y0 I10 J0", 3, {10, 0}, 10, -kPi, {20, 0}},
        {"G3 X20 Y0 I10 J0", 1, {10, 0}, 10, kPi, {20, 0}},
        // I and J as absolute coordinates of the centre.
        {"G2 X10 Y10 I10 J0", 3, {10, 0}, 10, -0.5 * kPi, {10, 10}},
        {"G3 X10 Y10 I10 J0", 3, {10, 0}, 10, 1.5 * kPi, {10, 10}},
        // The radius form: a positive radius gives the shorter arc, a negative the longer.
        {"G3 X10 Y10 R10", 1, {0, 10}, 10, 0.5 * kPi, {10, 10}},
        {"G3 X10 Y10 R-10", 1, {10, 0}, 10, 1.5 * kPi, {10, 10}},
        {"G2 X10 Y10 R10", 1, {10, 0}, 10, -0.5 * kPi, {10, 10}},
        {"G2 X10 Y10 R-10", 1, {0, 10}, 10, -1.5 * kPi, {10, 10}},
        // An end equal to the start is a full circle.
        {"G3 X0 Y0 I5 J0", 2, {5, 0}, 5, 2 * kPi, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const TDinIsoRead r = Read(std::string("G0 X0 Y0 Z0\n") + c.program + "\n",
                                   static_cast<uint8_t>(c.centreMode));
        ASSERT_EQ(r.Records.size(), 2u) << "the move to the start, then the arc";
        EXPECT_EQ(r.Records[0].Op, OpMove);
        ASSERT_EQ(r.Records[1].Op, OpArc);
        const TArc a = ArcOf(r.Records[1], {0, 0});
        EXPECT_LT(Dist(a.centre, c.centre), 1e-4);
        EXPECT_NEAR(a.radius, c.radius, 1e-4);
        EXPECT_NEAR(a.sweep, c.sweep, 1e-4);
        EXPECT_LT(Dist(a.end, c.end), 1e-4);
    }
}

TEST(DinIsoRead, AutomaticCentreDetectionDecidesByTheFirstArcThatFits) {
    // Incremental centres: read as absolute, (0, 10) would not lie as far from both ends. The
    // first arc decides, and the second one, read the same way, goes on around (20, 10).
    const TDinIsoRead inc = Read("G0 X20 Y0 Z0\nG3 X30 Y10 I0 J10\nG3 X20 Y20 I-10 J0\n", 1);
    ASSERT_EQ(inc.Records.size(), 3u);
    const TArc a1 = ArcOf(inc.Records[1], {20, 0}), a2 = ArcOf(inc.Records[2], a1.end);
    EXPECT_LT(Dist(a1.centre, {20, 10}), 1e-4);
    EXPECT_LT(Dist(a1.end, {30, 10}), 1e-4);
    EXPECT_LT(Dist(a2.centre, {20, 10}), 1e-4);
    EXPECT_LT(Dist(a2.end, {20, 20}), 1e-4);
    EXPECT_EQ(inc.IncrementalCount, 2);
    EXPECT_EQ(inc.AbsoluteCount, 0);
    // Absolute centres.
    const TDinIsoRead abs = Read("G0 X30 Y0 Z0\nG3 X50 Y0 I40 J0\nG3 X30 Y0 I40 J0\n", 1);
    ASSERT_EQ(abs.Records.size(), 3u);
    EXPECT_LT(Dist(ArcOf(abs.Records[1], {30, 0}).centre, {40, 0}), 1e-4);
    EXPECT_EQ(abs.AbsoluteCount, 2);
}

TEST(DinIsoRead, MendedModalArcsDwellsAndUnknownEnds) {
    // A feed, speed or tool line while an arc is the mode repeats no arc: no full circle.
    for (const char* line : {"F200", "S8000", "T2", "M8 F300"}) {
        SCOPED_TRACE(line);
        for (const char* arc : {"G2 X20 Y0 I10 J0", "G2 X20 Y0 R10"}) {
            const TDinIsoRead r = Read(std::string("G0 X0 Y0 Z0\n") + arc + "\n" + line + "\n", 2);
            ASSERT_EQ(r.Records.size(), 2u) << arc;
            EXPECT_NEAR(r.Records[1].Z, -kPi, 1e-5);
        }
    }
    // An arc before X and Y are known is refused and counted for the message.
    const TDinIsoRead unknown = Read("G2 I10 J0\nG0 X0 Y0 Z0\nG1 Z-1\nX5\n", 2);
    EXPECT_EQ(unknown.RefusedArcs, 1);
    for (const auto& rec : unknown.Records) EXPECT_NE(rec.Op, OpArc);
    // Arcs whose radius is below half the chord, or tiny, are dropped.
    for (const char* dropped : {"G2 X20 Y0 R5", "G2 X0.0001 Y0 I0.0001 J0"}) {
        const TDinIsoRead r = Read(std::string("G0 X0 Y0 Z0\n") + dropped + "\n", 3);
        EXPECT_TRUE(SameRecs(r.Records, {R(OpMove, 0, 0)})) << dropped;
        EXPECT_TRUE(r.SomethingWritten) << "an arc was met";
    }
}

TEST(DinIsoRead, UnreadableLinesStopTheRunWithTheirKindAndLine) {
    struct Case {
        const char* line;
        uint8_t error;
    };
    const Case cases[] = {
        // A word without a number.
        {"G1 X", DinIsoBadNumber},
        {"G1 X-", DinIsoBadNumber},
        {"G1 X1.2.3", DinIsoBadNumber},
        {"G1 X99999999999999999999999999999999999999999", DinIsoBadNumber},
        {"g1 y", DinIsoBadNumber},
        // Parameters and expressions that are not worked out.
        {"G1 X[1+", DinIsoExpression},
        {"#5 = ", DinIsoExpression},
        {"G1 X[1/0]", DinIsoExpression},
        {"#<depth> = 2", DinIsoExpression},
        {"G1 X#<depth>", DinIsoExpression},
        {"G1 X[SIN[30]]", DinIsoExpression},
        {"g1 x[#1 lt 2]", DinIsoExpression},
        // Subprograms, calls, loops and conditions.
        {"o100 sub", DinIsoSubprogram},
        {"O100 CALL [2]", DinIsoSubprogram},
        {"N5 o<spiral> call", DinIsoSubprogram},
        {"o101 while [#1 LT 10]", DinIsoSubprogram},
        {"O102 if [#2 GT 0]", DinIsoSubprogram},
        {"o103 repeat [5]", DinIsoSubprogram},
    };
    for (const Case& c : cases) {
        const TDinIsoRead r = Read(std::string("G0 X0 Y0 Z0\nG1 X5\n") + c.line + "\nX9\n", 1);
        EXPECT_EQ(r.Error, c.error) << c.line;
        EXPECT_EQ(r.StopLine, 3) << c.line;
        EXPECT_EQ(r.StopText, c.line);
    }
    // In XY10 the X reads 10 as well: no error.
    EXPECT_TRUE(SameRecs(Read("G0 XY10 Z0\n", 1).Records, {R(OpMove, 10, 10)}));

    int asked = 0;
    TDinIsoUi no, yes;
    no.AcceptKWords = [&] { return ++asked, false; };
    yes.AcceptKWords = [&] { return ++asked, true; };
    EXPECT_EQ(Read("G0 X0 Y0 Z0\nG1 X5 K1\nK2\n", 1, no).Error, DinIsoKDeclined);
    EXPECT_EQ(asked, 1);
    asked = 0;
    const TDinIsoRead kept = Read("G0 X0 Y0 Z0\nG1 X5 K1\nG1 X7 K2\n", 1, yes);
    EXPECT_EQ(kept.Error, DinIsoOk);
    EXPECT_EQ(asked, 1) << "only the first K word asks";

    // A cancel keeps what was read before it.
    int lines = 0;
    TDinIsoUi cancel;
    cancel.Cancelled = [&] { return ++lines == 3; };
    const TDinIsoRead part = Read("G0 X0 Y0 Z0\nG1 X5\nG1 X6\nG1 X7\n", 1, cancel);
    EXPECT_EQ(part.Error, DinIsoOk);
    EXPECT_TRUE(SameRecs(part.Records, {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpLine, 6, 0)}));
}

TEST(DinIsoRead, TheCleanUpShrinksMovesAndDropsPlunges) {
    struct Case {
        std::vector<TVectorRecord> in, want;
    };
    const Case cases[] = {
        // Runs of moves shrink to their last, moves at the end vanish.
        {{R(OpMove, 0, 0), R(OpMove, 1, 1), R(OpLine, 5, 1), R(OpMove, 7, 7)},
         {R(OpMove, 1, 1), R(OpLine, 5, 1)}},
        // A plunge line on the move's point is dropped with its move when a move follows it.
        {{R(OpMove, 2, 2), R(OpLine, 2, 2), R(OpMove, 3, 3), R(OpLine, 3, 3), R(OpLine, 4, 3)},
         {R(OpMove, 3, 3), R(OpLine, 4, 3)}},
        // A first line that goes somewhere stays.
        {{R(OpMove, 2, 2), R(OpLine, 3, 2), R(OpMove, 0, 0)}, {R(OpMove, 2, 2), R(OpLine, 3, 2)}},
        // Arcs after a move; layer markers go.
        {{R(OpLayer, 3), R(OpMove, 0, 0), R(OpArc, 5, 0, 1), R(OpLine, 1, 1)},
         {R(OpMove, 0, 0), R(OpArc, 5, 0, 1), R(OpLine, 1, 1)}},
        {{R(OpMove, 0, 0), R(OpLine, 0, 0), R(OpArc, 5, 0, 1)},
         {R(OpMove, 0, 0), R(OpArc, 5, 0, 1)}},
        // A plunge at the end of the file leaves nothing.
        {{R(OpMove, 0, 0), R(OpLine, 2, 0), R(OpMove, 5, 5), R(OpLine, 5, 5)},
         {R(OpMove, 0, 0), R(OpLine, 2, 0)}},
    };
    for (const Case& c : cases) EXPECT_TRUE(SameRecs(CleanUpDinIsoRecords(c.in), c.want));
}

// pstoedit's program of shapes.ps (see the fixtures' README): inches, parameters and bracket
// expressions. pstoedit scales by 0.0139 inch per point, not 1/72, so its shapes come out 0.08 %
// larger than drawn.
TEST(DinIsoRead, APstoeditProgramGivesTheDrawnShapes) {
    const TDinIsoRead r = Read(ReadFixture("shapes_pstoedit.ngc"), 1 | DinIsoInch);
    ASSERT_EQ(r.Error, DinIsoOk);
    const auto paths = GeoPathsOf(CleanUpDinIsoRecords(r.Records));
    ASSERT_EQ(paths.size(), 3u) << "square, circle, triangle; no plunges or retracts left";
    const double tol = 0.1;
    for (auto [a, b] : {std::pair<TPt, TPt>{{10, 10}, {30, 10}},
                        {{30, 10}, {30, 30}},
                        {{30, 30}, {10, 30}},
                        {{10, 30}, {10, 10}},
                        {{80, 10}, {90, 30}},
                        {{90, 30}, {70, 30}},
                        {{70, 30}, {80, 10}}})
        EXPECT_TRUE(HasSegment(paths, 0, a, b, tol))
            << a.x << "," << a.y << " " << b.x << "," << b.y;
    const TGeoPath& circle = paths[1];
    for (const TPt& q : circle.pts) EXPECT_NEAR(Dist(q, {60, 20}), 10, tol);
    EXPECT_TRUE(CoversFullTurn(circle, {60, 20}, 0.5));
}

// With relative centres a centre word that the block does not give is 0, not the value of an
// earlier block (the outline of LinuxCNC's comp-g1.ngc, in millimetres here).
TEST(DinIsoRead, RelativeCentresTakeAMissingWordAsZero) {
    const std::string program = "G0 X2 Y3 Z0\nG2 X3 Y2 J-1\nG1 Y-1\nG2 X2 Y-2 I-1\n";
    for (uint8_t centres : {1, 2}) {
        SCOPED_TRACE(int(centres));
        const TDinIsoRead r = Read(program, centres);
        ASSERT_EQ(r.Records.size(), 4u);
        const TArc first = ArcOf(r.Records[1], {2, 3});
        EXPECT_LT(Dist(first.centre, {2, 2}), 1e-4);
        EXPECT_NEAR(first.sweep, -kPi / 2, 1e-4);
        const TArc second = ArcOf(r.Records[3], {3, -1});
        EXPECT_LT(Dist(second.centre, {2, -1}), 1e-4);
        EXPECT_NEAR(second.radius, 1, 1e-4);
        EXPECT_NEAR(second.sweep, -kPi / 2, 1e-4);
        EXPECT_LT(Dist(second.end, {2, -2}), 1e-4);
    }
    // Absolute centres keep the last value given.
    const TDinIsoRead abs = Read("G0 X0 Y0 Z0\nG2 X20 Y0 I10 J0\nG2 X0 Y0 I10\n", 3);
    ASSERT_EQ(abs.Records.size(), 3u);
    EXPECT_LT(Dist(ArcOf(abs.Records[2], {20, 0}).centre, {10, 0}), 1e-4);
}

// Arcs in the XZ and YZ planes and helices: flattened in their plane, the axis normal to it going
// evenly; in 2D seen from above. Their K words ask nothing; K words elsewhere still do.
TEST(DinIsoRead, ArcsInOtherPlanesAndHelicesAreFollowed) {
    struct Case {
        const char* program; // after a move to (0, 0, 0)
        int plane;           // 0 XY, 1 ZX, 2 YZ: the axes of the circle
        double ca, cb, radius;
        double normalStart, normalEnd;
    };
    const Case cases[] = {
        // G18 G2 from X0 to X20 around X10: clockwise seen from +Y, below Z 0.
        {"G18 G2 X20 I10 K0", 1, 0, 10, 10, 0, 0},
        // The same half circle above, Y going to 5 on the way.
        {"G18 G3 X20 Y5 I10", 1, 0, 10, 10, 0, 5},
        {"G19 G2 Y20 Z0 J10 K0", 2, 10, 0, 10, 0, 0},
        {"G19 G3 Y0 Z0 J0 K-4", 2, 0, -4, 4, 0, 0}, // a full circle
        {"G19 G2 Y8 R4", 2, 4, 0, 4, 0, 0},
        // A helix: a full turn going down 3.
        {"G17 G3 X0 Y0 Z-3 I5", 0, 5, 0, 5, 0, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        int asked = 0;
        TDinIsoUi ui;
        ui.AcceptKWords = [&] { return ++asked, false; };
        const TDinIsoRead r =
            Read(std::string("G0 X0 Y0 Z0\n") + c.program + "\n", 2 | DinIso3D, ui);
        ASSERT_EQ(r.Error, DinIsoOk);
        EXPECT_EQ(asked, 0);
        ASSERT_GT(r.Records.size(), 8u) << "flattened";
        double turned = 0, lastAngle = 0;
        for (size_t k = 1; k < r.Records.size(); ++k) {
            const TVectorRecord& q = r.Records[k];
            ASSERT_EQ(q.Op, OpLine3D);
            const double x = q.X, y = q.Y, z = -q.Z;
            const double a = c.plane == 1 ? z : c.plane == 2 ? y : x;
            const double b = c.plane == 1 ? x : c.plane == 2 ? z : y;
            const double n = c.plane == 1 ? y : c.plane == 2 ? x : z;
            EXPECT_NEAR(std::hypot(a - c.ca, b - c.cb), c.radius, 1e-3);
            const double angle = std::atan2(b - c.cb, a - c.ca);
            if (k > 1) turned += std::remainder(angle - lastAngle, 2 * kPi);
            lastAngle = angle;
            // The normal axis goes with the angle.
            const double t = k + 1 == r.Records.size() ? 1.0 : std::fabs(turned);
            if (k + 1 == r.Records.size()) {
                EXPECT_NEAR(n, c.normalEnd, 1e-4);
            } else if (c.normalEnd != c.normalStart) {
                EXPECT_GE((n - c.normalStart) / (c.normalEnd - c.normalStart), -1e-4) << t;
                EXPECT_LE((n - c.normalStart) / (c.normalEnd - c.normalStart), 1 + 1e-4) << t;
            }
        }
        // In 2D the same arc is seen from above.
        const TDinIsoRead flat = Read(std::string("G0 X0 Y0 Z0\n") + c.program + "\n", 2);
        for (size_t k = 1; k < flat.Records.size(); ++k) {
            const uint8_t op = flat.Records[k].Op;
            EXPECT_TRUE(op == (c.plane == 0 ? OpArc : OpLine)) << int(op);
        }
    }
    // The clockwise XZ arc passes below the start, the counter-clockwise one above.
    auto lowest = [](const TDinIsoRead& r) {
        double z = 0;
        for (const auto& q : r.Records) z = std::max<double>(z, q.Z); // depths are -Z
        return z;
    };
    EXPECT_NEAR(lowest(Read("G0 X0 Y0 Z0\nG18 G2 X20 I10 K0\n", 2 | DinIso3D)), 10, 1e-3);
    EXPECT_NEAR(lowest(Read("G0 X0 Y0 Z0\nG18 G3 X20 I10 K0\n", 2 | DinIso3D)), 0, 1e-3);

    // K words outside those planes are not read: asked about once.
    int asked = 0;
    TDinIsoUi ui;
    ui.AcceptKWords = [&] { return ++asked, true; };
    const TDinIsoRead k = Read("G0 X0 Y0 Z0\nG17 G2 X10 I5 K2\nG18\nG1 X12 K1\n", 2, ui);
    EXPECT_EQ(k.Error, DinIsoOk);
    EXPECT_EQ(asked, 1);
    // An arc in another plane from or to an unknown place is left out, and its line named.
    const TDinIsoRead unknown = Read("G0 X0 Y0\nG18 G2 X10 I5 K0\nG0 Z0\n", 2);
    EXPECT_EQ(unknown.RefusedArcs, 1);
    EXPECT_EQ(unknown.FirstRefusedLine, 2);
}

// G20 and G21: a program that sets other units than the options is asked about once, with the
// line; followed, it is read in its units from there on, the state going over with it.
TEST(DinIsoRead, UnitsThatDifferFromTheOptionsAreAskedAbout) {
    struct Asked {
        bool inch;
        int32_t line;
    };
    auto run = [](const std::string& program, uint8_t options, bool answer,
                  std::vector<Asked>& asked) {
        TDinIsoUi ui;
        ui.FollowUnits = [&asked, answer](bool inch, int32_t line) {
            asked.push_back({inch, line});
            return answer;
        };
        return Read(program, options, ui);
    };
    // pstoedit's program sets G20 in its second line.
    const std::string shapes = ReadFixture("shapes_pstoedit.ngc");
    std::vector<Asked> asked;
    const TDinIsoRead inInches = Read(shapes, 1 | DinIsoInch);
    const TDinIsoRead followed = run(shapes, 1, true, asked);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].inch);
    EXPECT_EQ(asked[0].line, 2);
    EXPECT_TRUE(SameRecs(followed.Records, inInches.Records, 1e-3));
    asked.clear();
    const TDinIsoRead kept = run(shapes, 1, false, asked);
    EXPECT_EQ(asked.size(), 1u);
    const TDinIsoRead asMm = Read(shapes, 1);
    EXPECT_TRUE(SameRecs(kept.Records, asMm.Records));
    // Programs in the units of the options ask nothing.
    asked.clear();
    run(shapes, 1 | DinIsoInch, true, asked);
    run("G21\nG0 X0 Y0 Z0\nG1 X5\n", 1, true, asked);
    EXPECT_TRUE(asked.empty());

    // Millimetres in a program read in inches; then a change of units in the middle, the
    // position going over (a word before G20 in its block is in inches too).
    asked.clear();
    const TDinIsoRead mixed =
        run("G21\nG0 X0 Y0 Z0\nG1 X10 Z1\nY1 G20\nX0\nG21 Y0\n", 1 | DinIsoInch, true, asked);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].inch);
    EXPECT_EQ(asked[0].line, 1);
    EXPECT_TRUE(SameRecs(CleanUpDinIsoRecords(mixed.Records),
                         {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 25.4f),
                          R(OpLine, 0, 25.4f), R(OpLine, 0, 0)},
                         1e-3));
    EXPECT_NEAR(mixed.HighestZ, 1, 1e-5) << "in millimetres";
    // Not followed: the options' units hold for the whole program, and nothing more is asked.
    asked.clear();
    const TDinIsoRead notFollowed = run("G20\nG0 X0 Y0 Z0\nG1 X1\nG21\nG20 Y2\n", 1, false, asked);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(SameRecs(CleanUpDinIsoRecords(notFollowed.Records),
                         {R(OpMove, 0, 0), R(OpLine, 1, 0), R(OpLine, 1, 2)}));
}

class DinIsoCommand : public ImportTest {
  protected:
    // The command as a user runs it: the file typed into the file dialog, then the keys of the
    // options dialog, then Enter for the boxes that follow.
    bool Run(const std::string& file, const std::function<void()>& options, int boxes = 0) {
        Host().ScriptWait(20);
        Host().ScriptText(file);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(40);
        options();
        for (int i = 0; i < boxes; ++i) {
            Host().ScriptWait(40);
            AnswerBoxes(1);
        }
        Program.CurrentCommand = 3027;
        const bool handled = DispatchFileCommand(3027, CurrentLayerFileName().view(), false);
        // Every key and box answer was used (only the wait after the last key may be left).
        if (boxes > 0) {
            EXPECT_TRUE(Host().ScriptDone());
        }
        return handled;
    }
    void Key1(uint8_t vk, uint8_t scan) {
        Host().ScriptKey(Key(vk, scan));
        Host().ScriptWait(20);
    }
    void Enter() { Key1(host::VkReturn, 28); }
    void Type(const std::string& t) {
        Host().ScriptText(t);
        Host().ScriptWait(20);
    }
};

TEST_F(DinIsoCommand, ImportsIn2DAppendsToTheActiveLayerAndIsOneUndoStep) {
    const auto before = std::vector<TVectorRecord>{R(OpMove, 50, 50), R(OpLine, 60, 50)};
    PutLayer(0, before);
    WriteFile("PART.NC", "%\nN10 G0 X10 Y10 Z5\nG1 Z-1 F300\nX20\nG3 X30 Y20 I0 J10\nG0 Z5\nM30\n");
    // Stored: relative centres and 3D. In the dialog 3D is switched off, and the options are
    // stored so.
    auto general = ReadGroup<TGeneralSettings>();
    general.DinIsoImportOptions = 6;
    WriteGroup(general);
    EXPECT_TRUE(Run("PART.NC", [this] {
        Enter();            // the centre mode stays
        Type("n"), Enter(); // not 3D
        Enter();            // tool data
        Enter();            // millimetres
        Enter();            // rapid moves as moves
    }));
    EXPECT_EQ(ReadGroup<TGeneralSettings>().DinIsoImportOptions, 2);
    const auto paths = GeoPathsOf(ReadRecords(Layer(0)));
    EXPECT_TRUE(HasSegment(paths, 0, {50, 50}, {60, 50}, 1e-4)) << "what was there stays";
    EXPECT_TRUE(HasSegment(paths, 0, {10, 10}, {20, 10}, 1e-3));
    // The quarter circle around (20, 20), flattened into lines that go on from the line.
    bool end = false, middle = false;
    for (const TGeoPath& p : paths)
        for (const TPt& q : p.pts) {
            if (q.x > 20.001 && q.y < 40) {
                EXPECT_NEAR(Dist(q, {20, 20}), 10, 0.01);
            }
            end = end || Dist(q, {30, 20}) < 1e-3;
            middle = middle ||
                     Dist(q, {20 + 10 * std::cos(-kPi / 4), 20 + 10 * std::sin(-kPi / 4)}) < 0.05;
        }
    EXPECT_TRUE(end && middle);
    for (const auto& rec : ReadRecords(Layer(0))) EXPECT_NE(rec.Op, OpArc);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecs(ReadRecords(Layer(0)), before));
}

TEST_F(DinIsoCommand, ACancelledDialogKeepsTheOptionsAndImportsNothing) {
    const auto before = std::vector<TVectorRecord>{R(OpMove, 50, 50), R(OpLine, 60, 50)};
    PutLayer(0, before);
    WriteFile("PART.NC", "G0 X10 Y10 Z5\nG1 Z-1\nX20\n");
    auto general = ReadGroup<TGeneralSettings>();
    general.DinIsoImportOptions = 6;
    WriteGroup(general);
    EXPECT_TRUE(Run("PART.NC", [this] { Key1(host::VkEscape, 1); }));
    EXPECT_EQ(ReadGroup<TGeneralSettings>().DinIsoImportOptions, 6);
    EXPECT_TRUE(SameRecs(ReadRecords(Layer(0)), before));
}

TEST_F(DinIsoCommand, LinesAboveTheSurfaceAreOfferedAShiftDown) {
    // The highest line lies at Z 2: the shift by minus that is offered. (The retract at the
    // end is a move that nothing follows: the layer does not keep it.)
    WriteFile("HIGH.NC", "N10 G0 X10 Y10 Z5\nG1 Z2\nG1 Z-1\nX20\nG0 Z5\n");
    struct Case {
        const char* program;
        uint8_t flags;
        bool yes;
        const char* amount; // in the question; null: not asked
        std::vector<TVectorRecord> want;
    };
    const uint8_t plain = DinIsoAppend | DinIsoNoDialog;
    const Case cases[] = {
        // Yes: every depth moves down by 2, so the highest line starts at 0.
        {"HIGH.NC",
         plain,
         true,
         "-2.000mm",
         {R(OpMove, 10, 10), R(OpLine3D, 10, 10, 0), R(OpLine3D, 10, 10, 3),
          R(OpLine3D, 20, 10, 3)}},
        // No: the depths stay as the program has them.
        {"HIGH.NC",
         plain,
         false,
         "-2.000mm",
         {R(OpMove, 10, 10), R(OpLine3D, 10, 10, -2), R(OpLine3D, 10, 10, 1),
          R(OpLine3D, 20, 10, 1)}},
        // The caller that reads lines for itself is not asked.
        {"HIGH.NC",
         plain | DinIsoNoZShift,
         false,
         nullptr,
         {R(OpMove, 10, 10), R(OpLine3D, 10, 10, -2), R(OpLine3D, 10, 10, 1),
          R(OpLine3D, 20, 10, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        PutLayer(0, {});
        Messages.LastBoxText.clear();
        if (c.amount) {
            Host().ScriptWait(40); // after the reading, which polls the keys for Esc
            Host().ScriptKey(Key(c.yes ? host::VkReturn : host::VkEscape, c.yes ? 28 : 1));
        }
        ImportDinIsoProgram(WorkFile(c.program).view(), CurrentLayerFileName().view(), c.flags);
        EXPECT_TRUE(Host().ScriptDone());
        const std::string box = TakeBox();
        if (c.amount) {
            EXPECT_NE(box.find(c.amount), std::string::npos) << box;
            EXPECT_NE(box.find(GetText(1673, -39).str()), std::string::npos) << box;
        } else {
            EXPECT_EQ(box, "");
        }
        EXPECT_TRUE(SameRecs(ReadRecords(Layer(0)), c.want));
    }
}

TEST_F(DinIsoCommand, BadProgramsAreReportedAndImportNothing) {
    const auto before = std::vector<TVectorRecord>{R(OpMove, 50, 50), R(OpLine, 60, 50)};
    struct Case {
        const char* program;
        int message;      // the reason, or the first line of the box
        const char* line; // the number of the line named, and its text
        const char* text;
    };
    // The errors name what stopped the import and the line; a program of only rapid moves holds
    // nothing.
    const Case cases[] = {
        {"G0 X10 Y10 Z5\nG1 Z-1\nX\n", 4870, "3.", "X"},
        {"G0 X10 Y10 Z5\n#<depth> = 1\nG1 Z-#<depth>\n", 4871, "2.", "#<depth> = 1"},
        {"(spiral)\nG0 X10 Y10 Z5\no100 repeat [3]\nG1 Z-1\no100 endrepeat\n", 4872, "3.",
         "o100 repeat [3]"},
        {"G0 X10 Y10 Z5\nG0 X20\n", 1451, nullptr, nullptr},
    };
    auto general = ReadGroup<TGeneralSettings>();
    general.DinIsoImportOptions = 2;
    WriteGroup(general);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        PutLayer(0, before);
        WriteFile("BAD.NC", c.program);
        Messages.LastBoxText.clear();
        EXPECT_TRUE(Run(
            "BAD.NC",
            [this] {
                for (int i = 0; i < 5; ++i) Enter();
            },
            1));
        const std::string box = TakeBox();
        EXPECT_NE(box.find(GetText(c.message, -39).str()), std::string::npos) << box;
        if (c.line) {
            EXPECT_NE(box.find(GetText(4869, -39).str() + " " + c.line), std::string::npos) << box;
            EXPECT_NE(box.find(std::string("\r\n") + c.text), std::string::npos) << box;
            EXPECT_EQ(box.find(ErrorText(58)), std::string::npos) << box;
        }
        EXPECT_TRUE(SameRecs(ReadRecords(Layer(0)), before));
    }
}

TEST_F(DinIsoCommand, AProgramInInchesIsAskedAboutAndReadAsAnswered) {
    // LinuxCNC's comp-g1.ngc sets G20 in its line 7; the options (no dialog) read millimetres.
    WriteFile("COMP.NGC", ReadFixture("comp_g1_linuxcnc.ngc"));
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        PutLayer(0, {});
        Messages.LastBoxText.clear();
        Host().ScriptWait(40);
        Host().ScriptKey(Key(yes ? host::VkReturn : host::VkEscape, yes ? 28 : 1));
        ImportDinIsoProgram(WorkFile("COMP.NGC").view(), CurrentLayerFileName().view(),
                            DinIsoAppend | DinIsoNoDialog);
        EXPECT_TRUE(Host().ScriptDone());
        const std::string box = TakeBox();
        EXPECT_NE(box.find(GetText(4873, -39).str() + " 7."), std::string::npos) << box;
        EXPECT_NE(box.find(GetText(4874, -39).str()), std::string::npos) << box;
        const double s = yes ? 25.4 : 1;
        const auto paths = GeoPathsOf(ReadRecords(Layer(0)));
        EXPECT_TRUE(HasSegment(paths, 0, {3 * s, 2 * s}, {3 * s, -1 * s}, 1e-3));
        EXPECT_TRUE(HasSegment(paths, 0, {2 * s, -2 * s}, {-3 * s, -2 * s}, 1e-3));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
