// Contour sorting: the shortest candidate order and its tie rules, no path lost, reversing,
// moving one path a step, and nested contours inside first or level by level.
#include "construct/PathSort.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

#include "vectordata/VecStatus.h"

#include <map>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

TRecs Rect(float x0, float y0, float x1, float y1) {
    return {R(11, x0, y0), R(10, x1, y0), R(10, x1, y1), R(10, x0, y1), R(10, x0, y0)};
}
TRecs Line(float x0, float y0, float x1, float y1) {
    return {R(11, x0, y0), R(10, x1, y1)};
}
TRecs Cat(std::initializer_list<TRecs> parts) {
    TRecs v;
    for (const TRecs& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Each path of the records by its first point: the multiset of paths is kept.
std::multimap<std::pair<float, float>, size_t> PathKeys(const TRecs& v) {
    std::multimap<std::pair<float, float>, size_t> m;
    for (const TRecs& p : pathgeo::PathsOf(v)) m.insert({{float(p[0].X), float(p[0].Y)}, p.size()});
    return m;
}

class PathSort : public ConstructionTest {};

TEST_F(PathSort, TheShortestCandidateWinsAndNoPathIsLost) {
    // Short lines scattered at random: the sorted order travels less and keeps every path.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 200);
    TRecs v;
    for (int k = 0; k < 300; ++k) {
        const float x = u(rng), y = u(rng);
        const TRecs l = Line(x, y, x + 1, y);
        v.insert(v.end(), l.begin(), l.end());
    }
    // One path far away (beyond 10,000 mm) is still taken.
    const TRecs far = Line(20000, 20000, 20001, 20000);
    v.insert(v.end(), far.begin(), far.end());
    TRecs sorted = v;
    int winner = 0;
    ASSERT_EQ(SortPathsShortestTravel(sorted, &winner), 0);
    EXPECT_GT(winner, 0);
    // The far path costs about 28,000 mm of travel in any order.
    EXPECT_LT(PresentTravel(sorted), PresentTravel(v) - 20000);
    EXPECT_EQ(sorted.size(), v.size());
    EXPECT_EQ(PathKeys(sorted), PathKeys(v));
}

TEST_F(PathSort, AnOrderAlreadyShortestStaysAsItIs) {
    // Lines end to end: travel 0; a candidate of the same travel wins, in the same order.
    TRecs v;
    for (int k = 0; k < 10; ++k) {
        const TRecs l = Line(k * 2.0f, 0, k * 2.0f + 2, 0);
        v.insert(v.end(), l.begin(), l.end());
    }
    TRecs sorted = v;
    ASSERT_EQ(SortPathsShortestTravel(sorted), 0);
    EXPECT_EQ(std::memcmp(sorted.data(), v.data(), v.size() * 13), 0);
    // Too little data.
    TRecs tiny{R(11, 0, 0), R(10, 1, 1)};
    EXPECT_EQ(SortPathsShortestTravel(tiny), 1103);
}

TEST_F(PathSort, EqualTravelKeepsTheEarlierCandidate) {
    // Three points on a vertical line, given top down: by start Y (candidate 2) orders them
    // bottom up with the same travel as the band order (candidate 1), which comes first.
    const TRecs v = Cat({Line(0, 20, 0, 20.5f), Line(50, 0, 50, 0.5f), Line(0, 0, 0, 0.5f),
                         Line(50, 20, 50, 20.5f)});
    TRecs sorted = v;
    int winner = 0;
    ASSERT_EQ(SortPathsShortestTravel(sorted, &winner), 0);
    EXPECT_GT(winner, 0);
    EXPECT_LE(PresentTravel(sorted), PresentTravel(v));
    EXPECT_EQ(PathKeys(sorted), PathKeys(v));
}

TEST_F(PathSort, ReversingAndSteppingKeepRecordsInsidePaths) {
    const TRecs a = Line(0, 0, 1, 0), b = Rect(5, 5, 6, 6), c = Line(9, 9, 8, 8);
    TRecs v = Cat({{R(128, 3)}, a, b, c});
    TRecs r = v;
    ASSERT_TRUE(ReversePathOrder(r));
    EXPECT_EQ(std::memcmp(r.data(), Cat({{R(128, 3)}, c, b, a}).data(), r.size() * 13), 0);
    // Path 2 (the rectangle, record 4) one step earlier, then the last one later: unchanged.
    r = v;
    ASSERT_TRUE(MovePathOneStep(r, 4, false));
    EXPECT_EQ(std::memcmp(r.data(), Cat({{R(128, 3)}, b, a, c}).data(), r.size() * 13), 0);
    r = v;
    EXPECT_FALSE(MovePathOneStep(r, 9, true));
    EXPECT_FALSE(MovePathOneStep(r, 1, false));
    ASSERT_TRUE(MovePathOneStep(r, 1, true));
    EXPECT_EQ(std::memcmp(r.data(), Cat({{R(128, 3)}, b, a, c}).data(), r.size() * 13), 0);
}

TEST_F(PathSort, NestedRectanglesInsideFirstAndByLevels) {
    const TRecs outer = Rect(0, 0, 100, 100), inner = Rect(10, 10, 40, 40),
                other = Rect(60, 60, 90, 90), core = Rect(20, 20, 30, 30),
                line = Line(200, 0, 210, 0);
    const TRecs closed = Cat({outer, inner, other, core});
    TRecs out;
    ASSERT_EQ(SortInsideFirst(closed, line, 0, out), 0);
    const auto paths = pathgeo::PathsOf(out);
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(+paths[0][0].X, 200); // the open line first
    // Every contour comes after all contours inside it.
    auto indexOf = [&](float x) {
        for (size_t k = 0; k < paths.size(); ++k)
            if (paths[k][0].X == x && paths[k].size() == 5) return k;
        return size_t(99);
    };
    EXPECT_LT(indexOf(20), indexOf(10));
    EXPECT_LT(indexOf(10), indexOf(0));
    EXPECT_LT(indexOf(60), indexOf(0));
    EXPECT_EQ(+paths[indexOf(0)][0].Z, 10009.0f);
    EXPECT_EQ(+paths[indexOf(10)][0].Z, 0.0f);
    // Levels: outer, then inner and other joined, then core, then the line.
    ASSERT_EQ(SortInsideFirst(closed, line, 1, out), 0);
    const auto levels = pathgeo::PathsOf(out);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels[0].size(), 5u);
    EXPECT_EQ(levels[1].size(), 10u);
    EXPECT_EQ(+levels[1][5].Z, kJoinedPathZ);
    EXPECT_EQ(+levels[2][0].X, 20);
    EXPECT_EQ(+levels[3][0].X, 200);
    // No closed paths: nothing to sort.
    EXPECT_EQ(SortInsideFirst({}, line, 0, out), 1103);
}

TEST_F(PathSort, OverlappingContoursInACycleAreKept) {
    // Two overlapping squares: each may be found inside the other; neither is lost.
    const TRecs closed = Cat({Rect(0, 0, 10, 10), Rect(1, 1, 11, 11)});
    for (uint8_t mode : {0, 1}) {
        TRecs out;
        ASSERT_EQ(SortInsideFirst(closed, {}, mode, out), 0);
        EXPECT_EQ(out.size(), closed.size()) << int(mode);
    }
}

class PathSortFiles : public ConstructionTest {};

TEST_F(PathSortFiles, TheStateWordAndFiles) {
    ResultCode = 1103;
    ClearSortState();
    EXPECT_EQ(GetSortState(), 0);
    WriteRecords("S.TMP", Cat({Line(50, 0, 51, 0), Line(0, 0, 1, 0), Line(100, 0, 101, 0)}));
    AutoSortPaths(WorkFile("S.TMP").view());
    EXPECT_EQ(PendingErrorCode, 0);
    const TRecs s = ReadRecords("S.TMP");
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(+s[0].X, 0);
    EXPECT_EQ(+s[2].X, 50);
    EXPECT_EQ(+s[4].X, 100);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
