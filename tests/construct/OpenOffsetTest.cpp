// Offsets of open paths and the distance filter, checked by the distance of every result point
// from its source and by the corners where shifted legs meet.
#include "construct/OpenOffset.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

// Every sampled point of the result lies exactly d from the source (within the tolerance).
void ExpectAtDistance(const TRecs& result, const TRecs& source, double d) {
    ASSERT_FALSE(result.empty());
    ForEachSample(result, 8, [&](double x, double y) {
        EXPECT_NEAR(DistanceToPaths(x, y, source), d, 1e-3) << x << ", " << y;
    });
}

TEST(OpenOffset, LinesAndCornersKeepTheirDistanceOnTheLeftForPositiveDistances) {
    const TRecs line{R(11, 0, 0), R(10, 10, 0)};
    const TRecs parallel = OffsetPathArray(line, OpenOffsetQuiet, 2);
    ASSERT_EQ(parallel.size(), 2u);
    EXPECT_EQ(+parallel[0].Op, OpMove);
    EXPECT_NEAR(parallel[0].Y, 2, 1e-5);
    EXPECT_NEAR(parallel[1].X, 10, 1e-5);
    ExpectAtDistance(parallel, line, 2);
    // An L bending left: the inside corner is where the two shifted legs meet.
    const TRecs ell{R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)};
    const TRecs inner = OffsetPathArray(ell, OpenOffsetQuiet, 1);
    ASSERT_EQ(inner.size(), 3u);
    EXPECT_NEAR(inner[1].X, 9, 1e-5);
    EXPECT_NEAR(inner[1].Y, 1, 1e-5);
    ExpectAtDistance(inner, ell, 1);
    // Repeated points and op-12 records take no part.
    const TRecs noisy{R(11, 0, 0), R(10, 10, 0), R(10, 10, 0), R(12, 50, 50), R(10, 10, 10)};
    EXPECT_EQ(OffsetPathArray(noisy, OpenOffsetQuiet, 1).size(), 3u);
}

TEST(OpenOffset, AClosedSquareStaysClosedAndStartsAtItsJoinedCorner) {
    const TRecs square{R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)};
    for (const float d : {1.0f, -1.0f}) {
        const TRecs out = OffsetPathArray(square, OpenOffsetQuiet, d);
        ASSERT_EQ(out.size(), 5u) << d;
        EXPECT_EQ(+out.front().X, +out.back().X);
        EXPECT_EQ(+out.front().Y, +out.back().Y);
        // Counter-clockwise: the left side is inside, so +1 shrinks the square to side 8.
        const double side = 10 - 2 * d;
        EXPECT_NEAR(SignedArea(out), side * side, 1e-3) << d;
        // Each side lies at |d| from its source side (the mitred corners farther).
        for (size_t k = 1; k < out.size(); ++k)
            EXPECT_NEAR(DistanceToPaths((out[k - 1].X + out[k].X) / 2,
                                        (out[k - 1].Y + out[k].Y) / 2, square),
                        std::fabs(d), 1e-4);
    }
}

TEST(OpenOffset, PointsBecomeSquaresOnlyWhenAsked) {
    const TRecs dot{R(11, 5, 5), R(10, 5, 5)};
    EXPECT_TRUE(OffsetPathArray(dot, OpenOffsetQuiet, 1).empty());
    const TRecs sq = OffsetPathArray(dot, OpenOffsetQuiet | OpenOffsetPointSquares, 1);
    ASSERT_EQ(sq.size(), 5u);
    EXPECT_NEAR(SignedArea(sq), 4.0, 1e-5);
    EXPECT_NEAR(sq[0].X, 4, 1e-6);
    EXPECT_NEAR(sq[2].Y, 6, 1e-6);
    EXPECT_TRUE(
        OffsetPathArray({R(11, 1, 1)}, OpenOffsetQuiet | OpenOffsetPointSquares, 1).empty());
    // Many point marks are all kept: the result grows as far as it needs.
    TRecs many;
    for (int k = 0; k < 100; ++k) {
        many.push_back(R(11, k * 5.0f, 0));
        many.push_back(R(10, k * 5.0f, 0));
    }
    EXPECT_EQ(OffsetPathArray(many, OpenOffsetQuiet | OpenOffsetPointSquares, 1).size(), 500u);
}

TEST(OpenOffset, AZigZagThatFoldsLosesTheLoopsNearItsSource) {
    // Teeth 1 mm wide offset by 2 inward: the joins fail and the folded parts are cut away.
    TRecs zig{R(11, 0, 0)};
    for (int k = 1; k <= 10; ++k) zig.push_back(R(10, static_cast<float>(k), k % 2 ? 1.0f : 0.0f));
    int32_t failures = 0;
    const TRecs out = OffsetPathArray(zig, OpenOffsetQuiet | OpenOffsetRemoveLoops, -2, &failures);
    EXPECT_GT(failures, 0);
    // What is left lies no nearer than |d| / 1.01 to the source at its segment midpoints.
    for (size_t k = 1; k < out.size(); ++k) {
        if (out[k].Op == OpMove) continue;
        const double mx = (out[k - 1].X + out[k].X) / 2, my = (out[k - 1].Y + out[k].Y) / 2;
        EXPECT_GE(DistanceToPaths(mx, my, zig), 2 / 1.01 - 1e-4);
    }
}

TEST(OpenOffset, RemovePartsNearKeepsThePartsAwayFromTheReferenceAsSeparatePaths) {
    TRecs line{R(11, 0, 5)};
    for (int k = 1; k <= 20; ++k) line.push_back(R(10, static_cast<float>(k), 5));
    const TRecs reference{R(11, 10, 0), R(10, 10, 10)};
    const TRecs out = RemovePartsNear(line, reference, 2.5f);
    const auto paths = PathsOf(out);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NEAR(paths[0].back().X, 8, 1e-6);
    EXPECT_NEAR(paths[1].front().X, 12, 1e-6);
    EXPECT_NEAR(paths[1].back().X, 20, 1e-6);
    ForEachSample(out, 4, [&](double x, double y) {
        EXPECT_GE(DistanceToPaths(x, y, reference), 2.0 - 1e-6);
    });
}

TEST(OpenOffset, FivePassesReachTheWholeDistance) {
    const TRecs line{R(11, 0, 0), R(10, 10, 0), R(10, 10, 10)};
    const TRecs out = OffsetPathArrayInSteps(line, OpenOffsetQuiet, 2);
    ExpectAtDistance(out, line, 2);
}

class OpenOffsetFiles : public ConstructionTest {};

TEST_F(OpenOffsetFiles, FilesAreThinnedOffsetAndFiltered) {
    // The point 0.0005 behind another is thinned away before the offset.
    WriteRecords("A.TMP", {R(11, 0, 0), R(10, 5, 0), R(10, 5.0005f, 0), R(10, 10, 0)});
    OffsetOpenPaths(WorkFile("A.TMP").view(), WorkFile("B.TMP").view(), OpenOffsetQuiet, 1);
    const TRecs b = ReadRecords("B.TMP");
    ASSERT_EQ(b.size(), 3u);
    for (const TVectorRecord& r : b) EXPECT_NEAR(r.Y, 1, 1e-6);
    // An empty reference leaves the target; an empty source empties it.
    WriteRecords("REF.TMP", {});
    RemovePartsNear(WorkFile("A.TMP").view(), WorkFile("B.TMP").view(), WorkFile("REF.TMP").view(),
                    1);
    EXPECT_EQ(ReadRecords("B.TMP").size(), 3u);
    WriteRecords("EMPTY.TMP", {});
    RemovePartsNear(WorkFile("EMPTY.TMP").view(), WorkFile("B.TMP").view(),
                    WorkFile("A.TMP").view(), 1);
    EXPECT_TRUE(ReadRecords("B.TMP").empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
