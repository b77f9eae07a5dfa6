// Paths turned around in place, the crossing test of path files, and the twice-thinned check
// that tells a real crossing from one made by stray points.
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathOptimise.h"
#include "tests/support/TestProgress.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class PathDirection : public VecTest {
  protected:
    void Write(const std::vector<TVectorRecord>& recs) { WriteRecords("PATH.TMP", recs); }
    std::vector<TVectorRecord> Read() { return ReadRecords("PATH.TMP"); }
};

// A closed square, counter-clockwise, from (x, y) with side a.
std::vector<TVectorRecord> Square(float x, float y, float a) {
    return {R(OpMove, x, y), R(OpLine, x + a, y), R(OpLine, x + a, y + a), R(OpLine, x, y + a),
            R(OpLine, x, y)};
}

TEST_F(PathDirection, EveryPathIsTurnedAroundAndOtherRecordsAreLeftOut) {
    // A path with a mark in its move, a tool record between the paths, a 3D path.
    Write({R(OpMove, 0, 0, -4), R(OpLine, 1, 0, 0), R(OpLine, 1, 1, 0), R(OpTool7, 1, 2, 3),
           R(OpMove, 5, 5, 0), R(OpLine3D, 6, 5, 2), R(OpLine3D, 6, 6, 3)});
    ReversePaths("PATH.TMP", -1);
    EXPECT_EQ(ResultCode, 0);
    const std::vector<TVectorRecord> expected = {R(OpMove, 1, 1, -4), R(OpLine, 1, 0, 0),
                                                 R(OpLine, 0, 0, -4), R(OpMove, 6, 6, 0),
                                                 R(OpLine, 6, 5, 2),  R(OpLine, 5, 5, 0)};
    const auto out = Read();
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameRecord(out[i], expected[i])) << i;

    // Turned twice, a plain path is itself again; a file of arcs only becomes empty.
    const auto square = Square(0, 0, 2);
    Write(square);
    ReversePaths("PATH.TMP", -1);
    ReversePaths("PATH.TMP", -1);
    const auto twice = Read();
    ASSERT_EQ(twice.size(), square.size());
    for (size_t i = 0; i < square.size(); ++i) EXPECT_TRUE(SameRecord(twice[i], square[i])) << i;
    Write({R(13, 1, 2, 3), R(13, 4, 5, 6)});
    ReversePaths("PATH.TMP", -1);
    EXPECT_TRUE(Read().empty());
}

TEST_F(PathDirection, CrossingsBetweenAndWithinPaths) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> recs;
        bool crossing;
    };
    auto joined = [](std::vector<TVectorRecord> a, const std::vector<TVectorRecord>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"a square", Square(0, 0, 10), false},
        {"a bow tie",
         {R(OpMove, 0, 0), R(OpLine, 10, 10), R(OpLine, 10, 0), R(OpLine, 0, 10), R(OpLine, 0, 0)},
         true},
        {"two squares apart", joined(Square(0, 0, 10), Square(20, 0, 10)), false},
        {"two overlapping squares", joined(Square(0, 0, 10), Square(5, 5, 10)), true},
        {"a square inside another", joined(Square(0, 0, 10), Square(2, 2, 5)), false},
        // The corner both squares pass through is a point that repeats.
        {"squares touching at a corner", joined(Square(0, 0, 10), Square(10, 10, 10)), true},
        {"a crossing 3D path",
         {R(OpMove, 0, 0), R(OpLine3D, 10, 10, 1), R(OpLine3D, 10, 0, 1), R(OpLine3D, 0, 10, 1)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.recs);
        EXPECT_EQ(HasSelfIntersections("PATH.TMP", 1, NoProgress()), c.crossing);
    }
    // The whole file is searched: a crossing behind 20,000 points is found too.
    std::vector<TVectorRecord> many;
    for (int i = 0; i < 5000; ++i) {
        const auto sq = Square(static_cast<float>(20 * i), 0, 10);
        many.insert(many.end(), sq.begin(), sq.end());
    }
    Write(many);
    EXPECT_FALSE(HasSelfIntersections("PATH.TMP", 1, NoProgress()));
    many.push_back(R(OpMove, 20 * 4990 + 5, -5));
    many.push_back(R(OpLine, 20 * 4990 + 5, 5)); // across the bottom edge of square 4990
    Write(many);
    EXPECT_TRUE(HasSelfIntersections("PATH.TMP", 1, NoProgress()));
}

TEST_F(PathDirection, TwiceThinnedTellsAStrayKnotFromARealCrossing) {
    // A square whose bottom edge holds a knot of stray points a thousandth apart: the knot's
    // segments cross, thinning removes it.
    const std::vector<TVectorRecord> knotted = {
        R(OpMove, 0, 0),      R(OpLine, 5, 0),      R(OpLine, 5.001f, 0.001f),
        R(OpLine, 5.001f, 0), R(OpLine, 5, 0.001f), R(OpLine, 10, 0),
        R(OpLine, 10, 10),    R(OpLine, 0, 10),     R(OpLine, 0, 0)};
    Write(knotted);
    ASSERT_TRUE(HasSelfIntersections("PATH.TMP", 1, NoProgress()));
    EXPECT_FALSE(OptimizePathPointsTwice("PATH.TMP", 0.01f, NoProgress()));
    const auto out = Read();
    // The square is left, in its own direction again, with its start where it was.
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0].Op, OpMove);
    EXPECT_FLOAT_EQ(+out[0].X, 0.0f);
    EXPECT_FLOAT_EQ(+out[0].Y, 0.0f);
    EXPECT_FLOAT_EQ(+out[1].X, 10.0f);
    EXPECT_FLOAT_EQ(+out[1].Y, 0.0f);
    for (const auto& r : out)
        EXPECT_FALSE(r.X > 4.9f && r.X < 5.1f && std::fabs(r.Y) < 0.01f) << r.X << " " << r.Y;

    // A bow tie stays crossed; a plain square comes through whole.
    Write(
        {R(OpMove, 0, 0), R(OpLine, 10, 10), R(OpLine, 10, 0), R(OpLine, 0, 10), R(OpLine, 0, 0)});
    EXPECT_TRUE(OptimizePathPointsTwice("PATH.TMP", 0.01f, NoProgress()));
    Write(Square(0, 0, 10));
    EXPECT_FALSE(OptimizePathPointsTwice("PATH.TMP", 0.01f, NoProgress()));
    EXPECT_EQ(Read().size(), 5u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(OffsetWorkDistance, ALittleMoreThanTheDistanceAndNotTooFineForTheDrawing) {
    struct Case {
        float d, width, height, expected;
    } cases[] = {
        {0.0f, 100, 100, 0.03f}, // at least 0.03
        {0.01f, 1000, 10, 0.2f}, // at least 0.0002 of the drawing
        {1.0f, 100, 100, 1.05f}, // 5 % more
        {0.1f, 100, 100, 0.11f}, // at least 0.01 more
        {20.0f, 10, 10, 21.0f},
    };
    for (const Case& c : cases) {
        const TExtentsPairH2R box{{1, 5, 7}, {5, 5 + c.width, 7 + c.height}};
        EXPECT_NEAR(OffsetWorkDistance(box, c.d), c.expected, 1e-6) << c.d;
    }
    EXPECT_NEAR(OffsetWorkDistanceNoBox(0.01f), 0.03f, 1e-6);
    EXPECT_NEAR(OffsetWorkDistanceNoBox(1.0f), 1.05f, 1e-6);
}

class PathTurning : public VecTest {};

TEST_F(PathTurning, AFileBecomesOnePathBackwards) {
    // Extents and tool records take part like points; the first written becomes the move.
    WriteRecords("F.TMP", std::vector<TVectorRecord>{R(OpExtentsMin, 0, 0, 0),
                                                     R(OpExtentsMax, 9, 9, 1), R(OpMove, 1, 2, 3),
                                                     R(OpLine, 4, 5, 6), R(OpTool7, 7, 8, 9)});
    ReverseFileAsOnePath("F.TMP");
    const std::vector<TVectorRecord> expected = {R(OpMove, 7, 8, 9), R(OpLine, 4, 5, 6),
                                                 R(OpLine, 1, 2, 3), R(OpLine, 9, 9, 1),
                                                 R(OpLine, 0, 0, 0)};
    const auto out = ReadRecords("F.TMP");
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameRecord(out[i], expected[i])) << i;
    WriteFile("E.TMP", "");
    ReverseFileAsOnePath("E.TMP");
    EXPECT_TRUE(ReadFile("E.TMP").empty());
}

TEST_F(PathTurning, APathLongerThanTheBufferLeavesTheFileAsItWas) {
    std::vector<TVectorRecord> recs = {R(OpMove, 0, 0)};
    for (int i = 1; i <= kLongestReversedPath + 1; ++i)
        recs.push_back(R(OpLine, static_cast<float>(i % 1000), static_cast<float>(i / 1000)));
    recs.push_back(R(OpMove, 5, 5));
    recs.push_back(R(OpLine, 6, 6));
    WriteRecords("LONG.TMP", recs);
    const std::string before = ReadFile("LONG.TMP");
    ReversePaths("LONG.TMP", -1);
    EXPECT_EQ(ResultCode, 1101);
    EXPECT_EQ(ReadFile("LONG.TMP"), before);
    // One record shorter it is turned.
    recs.erase(recs.begin() + 1);
    WriteRecords("LONG.TMP", recs);
    ReversePaths("LONG.TMP", -1);
    EXPECT_EQ(ResultCode, 0);
    EXPECT_TRUE(SameRecord(ReadRecords("LONG.TMP")[0],
                           R(OpMove, recs[recs.size() - 3].X, recs[recs.size() - 3].Y)));
}

class Orientation : public VecTest {
  protected:
    std::vector<TVectorRecord> Orient(const std::vector<TVectorRecord>& in, uint8_t mark = 0,
                                      bool variant = true) {
        WriteRecords("A.TMP", in);
        WriteFile("B.TMP", "");
        OrientPathsAppend("A.TMP", "B.TMP", mark, false, variant, NoProgress());
        return ReadRecords("B.TMP");
    }
};

// The signed area of each path of a record list (positive: counter-clockwise).
std::vector<double> Areas(const std::vector<TVectorRecord>& recs) {
    std::vector<double> areas;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].Op == OpMove) areas.push_back(0);
        const TVectorRecord& a = recs[i];
        const TVectorRecord& b = i + 1 < recs.size() && recs[i + 1].Op != OpMove ? recs[i + 1] : a;
        areas.back() += (double(a.X) * b.Y - double(b.X) * a.Y) / 2;
    }
    return areas;
}

std::vector<TVectorRecord> Reversed(std::vector<TVectorRecord> p) {
    std::reverse(p.begin(), p.end());
    for (auto& r : p) r.Op = OpLine;
    p[0].Op = OpMove;
    return p;
}

std::vector<TVectorRecord> Joined(std::vector<TVectorRecord> a,
                                  const std::vector<TVectorRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Orientation, OuterContoursCounterClockwiseHolesClockwise) {
    const auto ccw = Square(0, 0, 10), cw = Reversed(Square(0, 0, 10));
    const auto holeCcw = Square(3, 3, 4), holeCw = Reversed(Square(3, 3, 4));
    struct Case {
        const char* what;
        std::vector<TVectorRecord> in;
        std::vector<double> areas; // of the paths written, in order
    } cases[] = {
        {"a clockwise square", cw, {100}},
        {"a counter-clockwise square", ccw, {100}},
        {"a square with a hole, both counter-clockwise", Joined(ccw, holeCcw), {100, -16}},
        {"a square with a hole, both clockwise", Joined(cw, holeCw), {100, -16}},
        {"an island in a hole",
         Joined(Joined(cw, holeCcw), Reversed(Square(4, 4, 2))),
         {100, -16, 4}},
        {"an open triangle of three records",
         {R(OpMove, 0, 0), R(OpLine, 5, 0), R(OpLine, 0, 5)},
         {}},
        {"arcs only", {R(OpArc, 1, 2, 3), R(OpArc, 4, 5, 6), R(OpArc, 7, 8, 9)}, {}},
        // Its middle height runs through two of its corners: the test line is moved.
        {"a diamond",
         {R(OpMove, 0, 0), R(OpLine, 1, 1), R(OpLine, 2, 0), R(OpLine, 1, -1), R(OpLine, 0, 0)},
         {2}},
        // Far to the right the leftmost crossing is still found.
        {"squares beyond 10 m",
         Joined(Square(20000, 0, 10), Reversed(Square(20003, 3, 4))),
         {100, -16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = Orient(c.in);
        EXPECT_EQ(ResultCode, 0);
        const auto areas = Areas(out);
        ASSERT_EQ(areas.size(), c.areas.size());
        for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-3) << i;
    }
    // A clockwise square turned: its old last point starts it.
    auto out = Orient(Reversed(Square(0, 0, 10)));
    EXPECT_TRUE(SameRecord(out[0], R(OpMove, 0, 0)));
    EXPECT_TRUE(SameRecord(out[1], R(OpLine, 10, 0)));
    // With the mark the moves say which is which; without the variant the same result.
    out = Orient(Joined(ccw, holeCcw), 1, false);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(+out[0].Z, kOuterContourMark);
    EXPECT_EQ(+out[5].Z, kHoleContourMark);
    EXPECT_NEAR(Areas(out)[1], -16, 1e-3);
}

TEST_F(Orientation, AppendsBehindWhatTheTargetHolds) {
    WriteRecords("A.TMP", Square(0, 0, 10));
    WriteRecords("B.TMP", std::vector<TVectorRecord>{R(OpTool7, 1, 2, 3)});
    OrientPathsAppend("A.TMP", "B.TMP", 0, true, true, NoProgress());
    const auto out = ReadRecords("B.TMP");
    ASSERT_EQ(out.size(), 6u);
    EXPECT_TRUE(SameRecord(out[0], R(OpTool7, 1, 2, 3)));
    // A missing target takes nothing; a source of one record is not read.
    std::filesystem::remove(Path("B.TMP"));
    OrientPathsAppend("A.TMP", "B.TMP", 0, false, true, NoProgress());
    EXPECT_FALSE(Exists("B.TMP"));
    EXPECT_NE(ResultCode, 0);
}

TEST_F(Orientation, ACancelStopsTheWalkAndKeepsWhatWasAppended) {
    std::vector<TVectorRecord> in;
    for (int i = 0; i < 5; ++i) in = Joined(in, Reversed(Square(20.0f * i, 0, 10)));
    WriteRecords("A.TMP", in);
    WriteFile("B.TMP", "");
    TCancelAt cancel(1);
    OrientPathsAppend("A.TMP", "B.TMP", 0, false, true, cancel);
    EXPECT_EQ(ResultCode, 1);
    EXPECT_EQ(cancel.asked, 1);
    const auto out = ReadRecords("B.TMP");
    EXPECT_EQ(out.size(), 5u) << "the first path was written before the cancel was seen";
    EXPECT_GT(Areas(out)[0], 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
