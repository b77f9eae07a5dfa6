// The shape-macro interpreter: routines and their labels, moves and lines, arcs of every form
// checked as circles, rounded corners, calls with scale, rotation, mirroring and repetition,
// numbers and the errors, and the bounds that keep a hostile macro finite.
#include "exchange/ShapeMacro.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TShapeMacroRun RunMacro(const std::string& text, const TShapeMacroLimits& limits = {}) {
    return RunShapeMacroText(text, 26, {}, limits);
}

std::string Show(const std::vector<TVectorRecord>& v) {
    std::string s;
    for (const auto& r : v)
        s += "{" + std::to_string(r.Op) + ", " + std::to_string(r.X) + ", " + std::to_string(r.Y) +
             ", " + std::to_string(r.Z) + "} ";
    return s;
}

::testing::AssertionResult Same(const std::vector<TVectorRecord>& got,
                                const std::vector<TVectorRecord>& want, double tol = 1e-4) {
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = got[i].Op == want[i].Op && std::fabs(got[i].X - want[i].X) < tol &&
               std::fabs(got[i].Y - want[i].Y) < tol && std::fabs(got[i].Z - want[i].Z) < tol;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got  " << Show(got) << "\nwant " << Show(want);
}

double Dist(const TVectorRecord& r, double x, double y) {
    return std::hypot(r.X - x, r.Y - y);
}

TEST(ShapeMacro, RunsMainAndDrawsMovesLinesAndShapes) {
    struct Case {
        std::string text;
        std::vector<TVectorRecord> want;
    };
    const Case cases[] = {
        // A line with no move before it has no path start.
        {"PR MAIN\nD 10 0\nEND\n", {R(OpLine, 10, 0)}},
        // A run of moves writes only the last one, and only when something is drawn from it.
        {"PR MAIN\nM 0 0\nM 5 5\nD 10 10\nM 3 3\nEND\n", {R(OpMove, 5, 5), R(OpLine, 10, 10)}},
        // Relative moves and lines; a point is a move and a line to the same place.
        {"PR MAIN\r\nM 1 1\r\nDR 2 0\r\nMR 0 3\r\nDR -1 0\r\nPIK 7 7\r\nEND\r\n",
         {R(OpMove, 1, 1), R(OpLine, 3, 1), R(OpMove, 3, 4), R(OpLine, 2, 4), R(OpMove, 7, 7),
          R(OpLine, 7, 7)}},
        // Rectangles by corner and size or by two corners.
        {"PR MAIN\nRQ 1 2 3 4\nRQA 0 0 -2 -1\nEND",
         {R(OpMove, 1, 2), R(OpLine, 4, 2), R(OpLine, 4, 6), R(OpLine, 1, 6), R(OpLine, 1, 2),
          R(OpMove, 0, 0), R(OpLine, -2, 0), R(OpLine, -2, -1), R(OpLine, 0, -1), R(OpLine, 0, 0)}},
        // 3D lines carry the depth downward; layer changes write the pending move first.
        {"PR MAIN\nM 1 1\nWZ 2.6\nD3A 5 5 1.5\nEND",
         {R(OpMove, 1, 1), R(OpLayer, 3), R(OpLine3D, 5, 5, -1.5f)}},
        // A move back to where a path began after lines starts a new path there.
        {"PR MAIN\nM 0 0\nD 5 0\nM 0 0\nD 0 5\nEND",
         {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpMove, 0, 0), R(OpLine, 0, 5)}},
        // Comments, blank-led lines and the words that only mark do nothing; the text after
        // column 59 is not read.
        {"; note\nPR MAIN\n  D 9 9\nRE\nRA\nD 1 1 ;" + std::string(60, ' ') + "D 2 2\nEND",
         {R(OpLine, 1, 1)}},
        // A routine without END ends with the file; only MAIN runs by itself.
        {"PR OTHER\nD 4 4\nEND\nPR MAIN\nD 1 0\nD 2 0", {R(OpLine, 1, 0), R(OpLine, 2, 0)}},
    };
    for (const Case& c : cases) {
        const TShapeMacroRun run = RunMacro(c.text);
        EXPECT_EQ(run.Error, MacroOk) << c.text;
        EXPECT_TRUE(Same(run.Records, c.want)) << c.text;
    }
}

TEST(ShapeMacro, ArcsOfEveryFormLieOnTheirCircle) {
    struct Case {
        const char* text;
        double cx, cy, r;
        double endX, endY;
        bool ccw;
    };
    const Case cases[] = {
        {"PR MAIN\nM 10 0\nO 0 0 10 0 10 +\nEND", 0, 0, 10, 0, 10, true},
        {"PR MAIN\nM 10 0\nO 0 0 10 0 10 -\nEND", 0, 0, 10, 0, 10, false},
        {"PR MAIN\nM 10 0\nOB 0 90 10\nEND", 0, 0, 10, 0, 10, true},
        {"PR MAIN\nM 0 5\nOB 90 -180 5\nEND", 0, 0, 5, 0, -5, false},
        {"PR MAIN\nM 3 0\nOBM 0 180 3 0 0\nEND", 0, 0, 3, -3, 0, true},
        {"PR MAIN\nOP 10 0 0 10 -10 0\nEND", 0, 0, 10, -10, 0, true},
        {"PR MAIN\nOP -10 0 0 10 10 0\nEND", 0, 0, 10, 10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TShapeMacroRun run = RunMacro(c.text);
        ASSERT_EQ(run.Error, MacroOk);
        ASSERT_GE(run.Records.size(), 3u) << Show(run.Records);
        EXPECT_EQ(run.Records.front().Op, OpMove);
        double turn = 0;
        for (size_t i = 1; i < run.Records.size(); ++i) {
            const TVectorRecord& p = run.Records[i];
            const TVectorRecord& q = run.Records[i - 1];
            EXPECT_EQ(p.Op, OpLine);
            EXPECT_NEAR(Dist(p, c.cx, c.cy), c.r, 2e-3) << i;
            turn += (q.X - c.cx) * (p.Y - c.cy) - (q.Y - c.cy) * (p.X - c.cx);
        }
        EXPECT_EQ(turn > 0, c.ccw) << "the arc turns its way";
        EXPECT_NEAR(Dist(run.Records.back(), c.endX, c.endY), 0, 2e-3);
    }
    // A full circle around the current point: a move to its right, a closed ring back there;
    // the pen stays there.
    const TShapeMacroRun ring = RunMacro("PR MAIN\nOK 5\nD 6 0\nEND");
    ASSERT_EQ(ring.Error, MacroOk);
    ASSERT_GE(ring.Records.size(), 20u);
    EXPECT_TRUE(Same({ring.Records.front()}, {R(OpMove, 5, 0)}));
    for (size_t i = 1; i + 1 < ring.Records.size(); ++i)
        EXPECT_NEAR(Dist(ring.Records[i], 0, 0), 5, 1e-3);
    EXPECT_NEAR(Dist(ring.Records[ring.Records.size() - 2], 5, 0), 0, 1e-4);
    EXPECT_TRUE(Same({ring.Records.back()}, {R(OpLine, 6, 0)}));
    // Three points on one line draw nothing.
    const TShapeMacroRun straight = RunMacro("PR MAIN\nOP 0 0 5 5 10 10\nEND");
    EXPECT_EQ(straight.Error, MacroOk);
    EXPECT_TRUE(straight.Records.empty()) << Show(straight.Records);
    // The points per radian follow the radius and the resolution, within their bounds.
    const auto small = RunMacro("PR MAIN\nM 1 0\nOB 0 90 1\nEND").Records.size();
    const auto large = RunMacro("PR MAIN\nM 40 0\nOB 0 90 40\nEND").Records.size();
    EXPECT_LT(small, large);
}

TEST(ShapeMacro, RoundsOneCornerAndRefusesWhatCannotBeRounded) {
    const TShapeMacroRun run = RunMacro("PR MAIN\nM 0 0\nD 10 0\nR 2\nD 10 10\nD 0 10\nEND");
    ASSERT_EQ(run.Error, MacroOk);
    const auto& v = run.Records;
    ASSERT_GE(v.size(), 6u);
    EXPECT_TRUE(Same({v[0], v[1]}, {R(OpMove, 0, 0), R(OpLine, 8, 0)}));
    // The fillet: a quarter circle of radius 2 around (8, 2) from (8, 0) to (10, 2).
    for (size_t i = 2; i + 2 < v.size(); ++i) EXPECT_NEAR(Dist(v[i], 8, 2), 2, 1e-4) << i;
    EXPECT_NEAR(Dist(v[v.size() - 3], 10, 2), 0, 1e-4);
    // One corner only: the next corner stays sharp.
    EXPECT_TRUE(Same({v[v.size() - 2], v.back()}, {R(OpLine, 10, 10), R(OpLine, 0, 10)}));

    for (const char* text :
         {"PR MAIN\nM 0 0\nD 10 0\nR 20\nD 10 10\nEND", "PR MAIN\nM 0 0\nD 10 0\nR 1\nD 0 0\nEND",
          "PR MAIN\nM 0 0\nD 10 0\nR 1\nD 10.01 0.01\nEND"})
        EXPECT_EQ(RunMacro(text).Error, MacroRoundingError) << text;
}

TEST(ShapeMacro, ARadiusAfterAMoveRoundsTheNextCornerAndTakesNothingBack) {
    // The line drawn before the move stays whole; the radius waits for the corner at (10, 0).
    const TShapeMacroRun run = RunMacro("PR MAIN\nM 5 5\nD 6 5\nM 0 0\nR 2\nD 10 0\nD 10 10\nEND");
    ASSERT_EQ(run.Error, MacroOk);
    const auto& v = run.Records;
    ASSERT_GE(v.size(), 6u);
    EXPECT_TRUE(Same({v[0], v[1], v[2], v[3]},
                     {R(OpMove, 5, 5), R(OpLine, 6, 5), R(OpMove, 0, 0), R(OpLine, 8, 0)}));
    EXPECT_TRUE(Same({v.back()}, {R(OpLine, 10, 10)}));
}

TEST(ShapeMacro, CallsTransformEachRepetitionAndChainThem) {
    // Five copies of a 10 mm stroke, each turned 72 degrees further and mirrored in X, each
    // starting where the one before ended.
    const TShapeMacroRun star = RunMacro(
        "PR STAR\nM 0 0\nD 10 0\nEND\nPR MAIN\nM 20 20\nCALL STAR 1 1 0 72 X 4\nD 0 0\nEND");
    ASSERT_EQ(star.Error, MacroOk);
    std::vector<TVectorRecord> lines;
    for (const auto& r : star.Records)
        if (r.Op == OpLine) lines.push_back(r);
    ASSERT_EQ(lines.size(), 6u) << Show(star.Records);
    double x = 20, y = 20;
    for (int i = 0; i < 5; ++i) {
        const double a = i * 72 * std::numbers::pi / 180;
        x += -10 * std::cos(a), y += 10 * std::sin(a);
        EXPECT_NEAR(+lines[static_cast<size_t>(i)].X, x, 1e-3) << i;
        EXPECT_NEAR(+lines[static_cast<size_t>(i)].Y, y, 1e-3) << i;
    }
    // The caller goes on from the end of the last copy.
    EXPECT_TRUE(Same({lines.back()}, {R(OpLine, 0, 0)}));

    struct Case {
        const char* call;
        std::vector<TVectorRecord> want;
    };
    const Case cases[] = {
        // No count: once; scale 0 counts as 1.
        {"CALL SQ 0", {R(OpMove, 5, 5), R(OpLine, 7, 5), R(OpLine, 7, 6)}},
        // Scale 2, mirrored in Y.
        {"CALL SQ 2 1 0 0 Y 0", {R(OpMove, 5, 5), R(OpLine, 9, 5), R(OpLine, 9, 3)}},
        // Two repetitions, the second one scaled by the factor and turned by the step.
        {"CALL SQ 1 2 0 90 XY 1",
         {R(OpMove, 5, 5), R(OpLine, 3, 5), R(OpLine, 3, 4), R(OpLine, 3, 0), R(OpLine, 5, 0)}},
        // A routine that does not exist, or MAIN, draws nothing.
        {"CALL NONE 1 1 0 0 X 3", {}},
        {"CALL MAIN 1 1 0 0 X 3", {}},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string("PR SQ\nD 2 0\nD 2 1\nEND\nPR MAIN\nM 5 5\n") + c.call + "\nEND";
        const TShapeMacroRun run = RunMacro(text);
        EXPECT_EQ(run.Error, MacroOk) << c.call;
        std::vector<TVectorRecord> want = c.want;
        if (want.empty()) want = {R(OpMove, 5, 5)};
        EXPECT_TRUE(Same(run.Records, want)) << c.call;
    }
    // Calls nest: the inner output is transformed again by the outer call.
    const TShapeMacroRun nested =
        RunMacro("PR A\nM 0 0\nD 1 0\nEND\nPR B\nM 0 0\nCALL A 3 1 0 0 X 0\nEND\n"
                 "PR MAIN\nM 10 10\nCALL B 2 1 90 0 X 0\nEND");
    ASSERT_EQ(nested.Error, MacroOk);
    EXPECT_TRUE(Same({nested.Records.back()}, {R(OpLine, 10, 4)})) << Show(nested.Records);
}

TEST(ShapeMacro, NumbersWordsAndErrors) {
    struct Case {
        const char* text;
        int16_t error;
        std::vector<TVectorRecord> want;
    };
    const Case cases[] = {
        {"PR MAIN\nD 1,5 x2\nEND", MacroOk, {R(OpLine, 1.5f, 2)}},
        {"PR MAIN\nD 1.2.3 0\nD 5 5\nEND", MacroNumberUnreadable, {}},
        {"PR MAIN\nD 1 1\nD 5\nD 6 6\nEND", MacroNumberMissing, {R(OpLine, 1, 1)}},
        {"PR MAIN\nD 5 ; 6\nEND", MacroNumberMissing, {}},
        {"PR MAIN\nM 1 0\nO 0 0 1 0 1\nEND", MacroCancelled, {}},
        {"PR main\nD 1 1\nEND", MacroNoMain, {}},
        {"", MacroNoMain, {}},
        {"PR MAIN\nD 1 1\nPR X\nD 2 2\nEND", MacroLoopError, {}},
    };
    for (const Case& c : cases) {
        const TShapeMacroRun run = RunMacro(c.text);
        EXPECT_EQ(run.Error, c.error) << c.text;
        EXPECT_TRUE(Same(run.Records, c.want)) << c.text;
    }
    // First words that are no command are listed, upper-cased, each with one blank.
    const TShapeMacroRun words = RunMacro("PR MAIN\nfoo 1 2\nBAR\nD 1 1\nEND");
    EXPECT_EQ(words.Error, MacroOk);
    EXPECT_EQ(words.Unrecognised, "FOO BAR ");
    // Too many routines.
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "PR R" + std::to_string(i) + "\nEND\n";
    EXPECT_EQ(RunMacro(many + "PR MAIN\nEND").Error, MacroTooManyRoutines);
}

TEST(ShapeMacro, EndlessMacrosEndWithAnError) {
    TShapeMacroLimits limits;
    limits.Lines = 100000;
    limits.Records = 50000;
    // A routine that calls itself, a repetition without end, a drawing without end.
    EXPECT_EQ(RunMacro("PR A\nD 1 1\nCALL A\nEND\nPR MAIN\nCALL A\nEND", limits).Error,
              MacroLoopError);
    EXPECT_EQ(
        RunMacro("PR A\nM 0 0\nEND\nPR MAIN\nCALL A 1 1 0 0 X 99999999999\nEND", limits).Error,
        MacroLoopError);
    EXPECT_EQ(RunMacro("PR A\nOK 1000\nEND\nPR MAIN\nCALL A 1 1 0 0 X 100000\nEND", limits).Error,
              MacroWriteError);
    EXPECT_EQ(RunMacro("PR MAIN\nM 0 0\nOB 0 9999999999 100\nEND", limits).Error, MacroWriteError);
    // The cancel question ends the run after the line.
    int asked = 0;
    const TShapeMacroRun cancelled =
        RunShapeMacroText("PR MAIN\nD 1 1\nD 2 2\nEND", 26, [&] { return ++asked == 3; });
    EXPECT_EQ(cancelled.Error, MacroCancelled);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
