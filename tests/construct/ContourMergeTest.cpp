// Contour merging and clipping, checked as geometry: areas and containment of union,
// intersection and differences of overlapping squares, pieces at crossings, the inside test on
// vertices, tool blocks through the filter.
#include "construct/ContourMerge.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

#include "state/ProgramState.h"

#include <algorithm>
#include <random>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

TRecs SquareAt(float x, float y, float s) {
    return {R(11, x, y), R(10, x + s, y), R(10, x + s, y + s), R(10, x, y + s), R(10, x, y)};
}

bool Closed(const TRecs& p) {
    return p.size() > 2 && std::hypot(p.front().X - p.back().X, p.front().Y - p.back().Y) < 0.02;
}

class ContourSplit : public ConstructionTest {};

TEST_F(ContourSplit, SegmentsAreCutAtEveryCrossing) {
    const TRecs contour = SquareAt(0, 0, 10);
    const TContourIndex index(contour);
    TRecs out;
    ASSERT_TRUE(SplitRecordsAtContours(index, {R(11, -5, 5), R(10, 15, 5)}, false, out));
    // Three pieces: -5..0, 0..10, 10..15.
    const auto pieces = PathsOf(out);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(pieces[0].back().X, 0, 1e-5);
    EXPECT_NEAR(pieces[1].front().X, 0, 1e-5);
    EXPECT_NEAR(pieces[1].back().X, 10, 1e-5);
    EXPECT_NEAR(pieces[2].back().X, 15, 1e-5);
    // A segment starting on the contour: no piece of length 0; one starting 0.0005 from it
    // starts a new path at its own start.
    ASSERT_TRUE(SplitRecordsAtContours(index, {R(11, 0, 5), R(10, 5, 5)}, false, out));
    EXPECT_EQ(out.size(), 2u);
    ASSERT_TRUE(SplitRecordsAtContours(index, {R(11, 10.0005f, 5), R(10, 5, 5)}, false, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(+out[1].Op, OpMove);
    EXPECT_NEAR(out[1].X, 10.0005, 1e-6);
    // A 3D line: a line to the crossing with its height, a move, the height again.
    ASSERT_TRUE(SplitRecordsAtContours(index, {R(11, -10, 5), R(12, 8, 5, -1.8f)}, false, out));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(+out[1].Op, 12);
    EXPECT_NEAR(out[1].Z, -1, 1e-5);
    EXPECT_EQ(+out[2].Op, OpMove);
    EXPECT_EQ(+out[2].Z, 0);
    EXPECT_EQ(+out[3].Op, 12);
    EXPECT_NEAR(out[3].Z, -1, 1e-5);
}

TEST(ContourInside, EvenOddWithVerticesOnTheTestLine) {
    // A diamond whose left vertex lies on the test line left of the point.
    const TRecs diamond{R(11, 0, 5), R(10, 5, 0), R(10, 10, 5), R(10, 5, 10), R(10, 0, 5)};
    const TContourIndex index(diamond);
    EXPECT_TRUE(InsideContours(index, 5, 5, false));
    EXPECT_FALSE(InsideContours(index, 12, 5, false));
    EXPECT_FALSE(InsideContours(index, -1, 5, false));
    // Nested squares: the ring between them is inside, the hole is not.
    const TRecs nested = [] {
        TRecs v = SquareAt(0, 0, 10), h = SquareAt(3, 3, 4);
        v.insert(v.end(), h.begin(), h.end());
        return v;
    }();
    const TRecs points{R(27, 1, 1), R(27, 5, 5), R(27, 8, 2), R(27, 20, 2)};
    const TRecs kept = KeepPointsInsideContours(points, nested);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(+kept[0].X, 1);
    EXPECT_EQ(+kept[1].X, 8);
}

// The ray along a row finds exactly the segments that the cells find for the box from the far
// left (the inside test counts them in any order): random contours, some with vertices and
// horizontal edges on the rows' borders and on the test lines, points inside, outside, on
// vertices and beyond the grid.
TEST(ContourInside, TheRayFindsWhatTheCellsFind) {
    std::mt19937 rng(66);
    std::uniform_real_distribution<float> u(0, 100);
    std::uniform_int_distribution<int> grid(0, 50);
    for (int run = 0; run < 12; ++run) {
        TRecs contours;
        const int loops = 1 + run * 40;
        for (int l = 0; l < loops; ++l) {
            const int n = 3 + l % 9;
            TVectorRecord first{};
            for (int i = 0; i < n; ++i) {
                // Every other run on a grid of 2: vertices meet the test lines exactly.
                const float x = run % 2 ? u(rng) : 2.0f * grid(rng);
                const float y = run % 2 ? u(rng) : 2.0f * grid(rng);
                contours.push_back(R(i == 0 ? 11 : 10, x, y));
                if (i == 0) first = contours.back();
            }
            contours.push_back(R(10, first.X, first.Y));
        }
        const TContourIndex index(contours);
        std::vector<int32_t> ray, cells;
        for (int q = 0; q < 400; ++q) {
            const double x = q % 4 == 0 ? contours[static_cast<size_t>(q) % contours.size()].X
                                        : u(rng) * 1.2 - 10;
            const double y = q % 4 == 0   ? contours[static_cast<size_t>(q) % contours.size()].Y
                             : q % 4 == 1 ? 2.0 * grid(rng)
                                          : u(rng) * 1.2 - 10;
            for (const bool anyVertex : {false, true}) {
                const double x1 = anyVertex ? 1e30 : x;
                index.RaySegments(x1, y - 0.00002, y + 0.00002, ray);
                index.Segments(-1e30, y - 0.00002, x1, y + 0.00002, cells);
                std::sort(ray.begin(), ray.end());
                std::sort(cells.begin(), cells.end());
                ASSERT_EQ(ray, cells) << run << " " << x << " " << y;
            }
        }
    }
}

TEST(ContourFilter, ToolBlocksPassWithTheirCountsCorrected) {
    const TRecs contour = SquareAt(0, 0, 10);
    const TContourIndex index(contour);
    const TRecs in{R(1), R(7, 1), R(11, 1, 1), R(10, 2, 2), R(11, 20, 20), R(10, 30, 30), R(9)};
    const TRecs out = FilterRecordsByContours(index, in, -1, 0);
    ASSERT_EQ(out.size(), 5u);
    int32_t n = 0;
    std::memcpy(&n, &out[0].Z, 4);
    EXPECT_EQ(n, 5);
}

class MergeFiles : public ConstructionTest {
  protected:
    // The result of the operation on the squares [0,10]^2 and [5,15]^2.
    TRecs Run(uint8_t a, uint8_t b) {
        WriteRecords("A.TMP", SquareAt(0, 0, 10));
        WriteRecords("B.TMP", SquareAt(5, 5, 10));
        EXPECT_TRUE(BooleanContourFiles(WorkFile("A.TMP").view(), WorkFile("B.TMP").view(),
                                        WorkFile("R.TMP").view(), a, b, false));
        return ReadRecords("R.TMP");
    }
};

TEST_F(MergeFiles, OverlappingSquaresByAreaAndContainment) {
    const struct {
        uint8_t a, b;
        double area;
        double inX, inY;   // a point inside the result
        double outX, outY; // a point outside it
    } cases[] = {
        {2, 2, 175, 12, 12, 2.5, 12}, // union
        {1, 1, 25, 7.5, 7.5, 2, 2},   // intersection
        {2, 1, 75, 2, 2, 7.5, 7.5},   // A minus B
        {1, 2, 75, 12, 12, 7.5, 7.5}, // B minus A
    };
    for (const auto& c : cases) {
        const TRecs r = Run(c.a, c.b);
        const auto paths = PathsOf(r);
        ASSERT_EQ(paths.size(), 1u) << int(c.a) << int(c.b);
        ASSERT_TRUE(Closed(paths[0]));
        EXPECT_NEAR(std::fabs(SignedArea(paths[0])), c.area, 1e-3) << int(c.a) << int(c.b);
        EXPECT_TRUE(InsideOf(c.inX, c.inY, r));
        EXPECT_FALSE(InsideOf(c.outX, c.outY, r));
    }
    // Punch-out: the part of A's outline inside B, as open pieces.
    const TRecs punched = Run(1, 0);
    double length = 0;
    for (const TRecs& p : PathsOf(punched)) length += PathLength(p);
    EXPECT_NEAR(length, 10, 1e-3);
    ForEachSample(punched, 4, [](double x, double y) {
        EXPECT_GE(x, 5 - 1e-4);
        EXPECT_GE(y, 5 - 1e-4);
    });
    // Both modes 0 leave the result file as it was.
    WriteRecords("R.TMP", {R(11, 1, 1)});
    EXPECT_TRUE(BooleanContourFiles(WorkFile("A.TMP").view(), WorkFile("B.TMP").view(),
                                    WorkFile("R.TMP").view(), 0, 0, false));
    EXPECT_EQ(ReadRecords("R.TMP").size(), 1u);
}

// Esc during the cutting, confirmed: the operation reports the cancel and appends nothing, so the
// command can give both sets back as they were.
TEST_F(MergeFiles, ACancelledOperationAppendsNothing) {
    WriteRecords("A.TMP", SquareAt(0, 0, 10));
    WriteRecords("B.TMP", SquareAt(5, 5, 10));
    WriteRecords("R.TMP", {R(11, 1, 1)});
    Host().ScriptKey(Key(host::VkEscape, 1));
    AnswerBoxes(); // yes, cancel
    const TExtentsPairH2R box{{OpExtentsMin, -1, -1}, {OpExtentsMax, 16, 16}};
    EXPECT_FALSE(ClipPathsByContourFile(WorkFile("A.TMP").view(), WorkFile("B.TMP").view(),
                                        WorkFile("R.TMP").view(), 2, box, false));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(ReadRecords("R.TMP").size(), 1u);
}

TEST_F(MergeFiles, AFigureEightAgainstASquare) {
    // A figure eight drawn as one closed path crossing itself at (5, 5), clipped to a square
    // around its lower loop: what is kept lies in the square.
    WriteRecords("A.TMP", {R(11, 0, 0), R(10, 10, 0), R(10, 0, 10), R(10, 10, 10), R(10, 0, 0)});
    WriteRecords("B.TMP", SquareAt(-1, -1, 7));
    ASSERT_TRUE(BooleanContourFiles(WorkFile("A.TMP").view(), WorkFile("B.TMP").view(),
                                    WorkFile("R.TMP").view(), 1, 0, false));
    const TRecs r = ReadRecords("R.TMP");
    ASSERT_FALSE(r.empty());
    ForEachSample(r, 4, [](double x, double y) {
        EXPECT_LE(x, 6 + 1e-4);
        EXPECT_LE(y, 6 + 1e-4);
    });
    // The bottom edge to x 6, the falling diagonal from (6, 4) to (4, 6) and the rising one from
    // (0, 0) to (6, 6).
    double length = 0;
    for (const TRecs& p : PathsOf(r)) length += PathLength(p);
    EXPECT_NEAR(length, 6 + 8 * std::sqrt(2.0), 1e-3);
}

class ClippedSpiral : public ConstructionTest {};

TEST_F(ClippedSpiral, TheSpiralStaysInTheWorkAreaAndOutOfTheContours) {
    const TRecs hole{R(11, 40, 15), R(10, 60, 15), R(10, 60, 35), R(10, 40, 35), R(10, 40, 15)};
    WriteRecords("C.TMP", hole);
    WriteRecords("T.TMP", {});
    AppendClippedSpiral(WorkFile("C.TMP").view(), WorkFile("T.TMP").view(), 5, 2.0f);
    const TRecs out = ReadRecords("T.TMP");
    ASSERT_GT(out.size(), 50u);
    ForEachSample(out, 2, [&](double x, double y) {
        EXPECT_GE(x, -1e-3);
        EXPECT_LE(x, 100 + 1e-3);
        EXPECT_GE(y, -1e-3);
        EXPECT_LE(y, 50 + 1e-3);
        // Nothing runs through the contour's inside (the border itself may be touched).
        EXPECT_FALSE(x > 40.01 && x < 59.99 && y > 15.01 && y < 34.99) << x << ", " << y;
    });
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
