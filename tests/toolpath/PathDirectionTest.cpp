// Paths turned around in place, the crossing test of path files, and the twice-thinned check
// that tells a real crossing from one made by stray points.
#include "toolpath/paths/PathDirection.h"
#include "construct/Intersections.h"
#include "tests/vectordata/VecFixture.h"
#include "toolpath/PathOptimise.h"
#include "vectordata/VecStatus.h"

#include <cmath>

namespace vumo::test {
namespace {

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
        EXPECT_EQ(HasSelfIntersections("PATH.TMP", 1), c.crossing);
    }
    // The whole file is searched: a crossing behind 20,000 points is found too.
    std::vector<TVectorRecord> many;
    for (int i = 0; i < 5000; ++i) {
        const auto sq = Square(static_cast<float>(20 * i), 0, 10);
        many.insert(many.end(), sq.begin(), sq.end());
    }
    Write(many);
    EXPECT_FALSE(HasSelfIntersections("PATH.TMP", 1));
    many.push_back(R(OpMove, 20 * 4990 + 5, -5));
    many.push_back(R(OpLine, 20 * 4990 + 5, 5)); // across the bottom edge of square 4990
    Write(many);
    EXPECT_TRUE(HasSelfIntersections("PATH.TMP", 1));
}

TEST_F(PathDirection, TwiceThinnedTellsAStrayKnotFromARealCrossing) {
    // A square whose bottom edge holds a knot of stray points a thousandth apart: the knot's
    // segments cross, thinning removes it.
    const std::vector<TVectorRecord> knotted = {
        R(OpMove, 0, 0),      R(OpLine, 5, 0),      R(OpLine, 5.001f, 0.001f),
        R(OpLine, 5.001f, 0), R(OpLine, 5, 0.001f), R(OpLine, 10, 0),
        R(OpLine, 10, 10),    R(OpLine, 0, 10),     R(OpLine, 0, 0)};
    Write(knotted);
    ASSERT_TRUE(HasSelfIntersections("PATH.TMP", 1));
    EXPECT_FALSE(OptimizePathPointsTwice("PATH.TMP", 0.01f));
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
    EXPECT_TRUE(OptimizePathPointsTwice("PATH.TMP", 0.01f));
    Write(Square(0, 0, 10));
    EXPECT_FALSE(OptimizePathPointsTwice("PATH.TMP", 0.01f));
    EXPECT_EQ(Read().size(), 5u);
}

} // namespace
} // namespace vumo::test
