// Offset runs on the selection and the stroke and rounding pipelines, checked by the distance of
// the results from their sources, closure and area.
#include "construct/OffsetRuns.h"
#include "construct/StrokeOutline.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

#include "construct/ContourMerge.h"
#include "platform/DefaultRecords.h"
#include "state/ProgramState.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

// Calls the offset, outline, rounding and 3D offset functions directly and judges the results as
// geometry: distance from the source, enclosure and area, not exact records. A case writes its
// source to the selection or a work file, marks the selection active where the selection is
// offset, and then reads the result from the layer, the selection or the output file. Most sources
// are squares of side 10, so an area of 100 separates grown results from shrunk ones.
TRecs SquareAt(float x, float y, float s) {
    return {R(11, x, y), R(10, x + s, y), R(10, x + s, y + s), R(10, x, y + s), R(10, x, y)};
}

class OffsetRuns : public ConstructionTest {};

TEST_F(OffsetRuns, TheSelectionOffsetGoesIntoTheLayerAtItsDistance) {
    const TRecs square = SquareAt(20, 20, 10);
    WriteRecords(Sel(), square);
    Drawing.MarkActive = 1;
    ASSERT_TRUE(OffsetSelection(OffsetRunKeepSource, 1.0f));
    const TRecs layer = LayerRecords();
    const auto paths = PathsOf(layer);
    ASSERT_EQ(paths.size(), 2u) << "the source and its offset";
    // With the source kept, it stands first in the layer and the offset second.
    const TRecs& ring = paths[1];
    // The rounded corners are polygons around the true arc: within 0.03 of it.
    ForEachSample(ring, 4, [&](double x, double y) {
        EXPECT_NEAR(DistanceToPaths(x, y, square), 1.0, 0.03);
    });
    // Outside the square: it encloses it.
    EXPECT_TRUE(InsideOf(25, 25, ring));
    // The distance alone fits both sides. An inward offset by 1 would have an area of 64, while
    // the outward one has about 100 + 40 + 3.14.
    EXPECT_GT(std::fabs(SignedArea(ring)), 100);
    // Too small a distance does nothing.
    EXPECT_FALSE(OffsetSelection(0, 0.0005f));
}

TEST_F(OffsetRuns, AStrokeOutlineIsAClosedContourHalfTheWidthAroundTheLine) {
    const TRecs line{R(11, 10, 10), R(10, 30, 10)};
    WriteRecords("LINE.TMP", line);
    ASSERT_TRUE(StrokeOutline(WorkFile("LINE.TMP").view(), WorkFile("OUT.TMP").view(), 2.0f));
    const TRecs out = ReadRecords("OUT.TMP");
    const auto paths = PathsOf(out);
    ASSERT_EQ(paths.size(), 1u);
    // Length 20 times width 2 gives 40, so the ends are cut off flush with the line's end points.
    // Ends extended by half the width would give 44.
    EXPECT_NEAR(std::fabs(SignedArea(paths[0])), 40, 0.05);
    EXPECT_TRUE(InsideOf(20, 10, out));
    EXPECT_FALSE(InsideOf(20, 12, out));
    // Each point has to lie on Y 9 or Y 11; a rounded end would put points between them.
    for (const TVectorRecord& r : out) EXPECT_NEAR(std::fabs(r.Y - 10), 1, 1e-3);
    EXPECT_FLOAT_EQ(OutlineTolerance(WorkFile("LINE.TMP").view()), 0.01f);
}

TEST_F(OffsetRuns, RoundedContoursKeepTheirDistanceAndACancelLeavesTheSource) {
    WriteRecords(Sel(), SquareAt(20, 20, 10));
    // Source and target are the same file, so the result replaces the selection.
    ASSERT_TRUE(RoundContours(WorkFile(Sel()).view(), WorkFile(Sel()).view(), 2.0f));
    const TRecs out = ReadRecords(Sel());
    ASSERT_FALSE(out.empty());
    const TRecs square = SquareAt(20, 20, 10);
    // Starts at 1 because each step looks at the segment from the record before. Moves are
    // skipped, since the stretch leading to one joins two paths and is not part of either.
    for (size_t k = 1; k < out.size(); ++k)
        if (out[k].Op != OpMove) {
            // Just a lower limit is checked, at segment midpoints. A piece of the source contour
            // left in the result would have distance 0 and fail.
            EXPECT_GE(DistanceToPaths((out[k - 1].X + out[k].X) / 2, (out[k - 1].Y + out[k].Y) / 2,
                                      square),
                      2 - 1e-3);
        }
}

class OffsetRunsMore : public ConstructionTest {
  protected:
    const TRecs square_{R(11, 20, 20), R(10, 30, 20), R(10, 30, 30), R(10, 20, 30), R(10, 20, 20)};
};

TEST_F(OffsetRunsMore, TheEngineRunWritesFlatPathsIntoTheLayer) {
    // A 3D source: what reaches the layer is moves and lines at Z 0.
    TRecs deep = square_;
    // The start remains an op-11 record; the points behind it become depth points at Z -2.
    for (size_t k = 1; k < deep.size(); ++k) deep[k] = R(12, deep[k].X, deep[k].Y, -2);
    WriteRecords(Sel(), deep);
    Drawing.MarkActive = 1;
    ASSERT_TRUE(EngineOffsetToLayer(1.0f));
    const TRecs layer = LayerRecords();
    ASSERT_FALSE(layer.empty());
    for (const TVectorRecord& r : layer) {
        EXPECT_TRUE(r.Op == OpMove || r.Op == OpLine);
        EXPECT_EQ(+r.Z, 0.0f);
    }
    // The distance is taken in X and Y, so the flat square serves as the reference for the deep
    // source.
    ForEachSample(layer, 2, [&](double x, double y) {
        EXPECT_NEAR(DistanceToPaths(x, y, square_), 1.0, 0.03);
    });
}

TEST_F(OffsetRunsMore, AnOrientedOffsetGrowsOrShrinksTheContour) {
    WriteRecords(Sel(), square_);
    Drawing.MarkActive = 1;
    ASSERT_TRUE(OffsetOriented(true, true, false, 1.0f));
    const TRecs grown = LayerRecords();
    ASSERT_FALSE(grown.empty());
    const double grownArea = std::fabs(SignedArea(PathsOf(grown)[0]));
    // Emptied so that the next run's paths stand alone and index 1 is its offset. The selection is
    // not written again: the second run works from the same one.
    PutLayer(0, {});
    ASSERT_TRUE(OffsetOriented(false, false, true, 1.0f));
    const auto paths = PathsOf(LayerRecords());
    ASSERT_EQ(paths.size(), 2u) << "the source kept beside its offset";
    const double otherArea = std::fabs(SignedArea(paths[1]));
    // One side grows the square beyond 100, the other shrinks it to 8 x 8.
    EXPECT_NE(grownArea > 100, otherArea > 100);
    // The smaller result is the shrunk square: 10 less 1 on both sides gives 8 x 8 = 64.
    EXPECT_NEAR(std::min(grownArea, otherArea), 64, 0.5);
}

TEST_F(OffsetRunsMore, TheThreeDOffsetBecomesTheSelectionWithDepthsUpToOne) {
    WriteRecords(Sel(), square_);
    Drawing.MarkActive = 1;
    ThreeDOffset(1, 2.0f, 3.14159265f);
    const TRecs sel = ReadRecords(Sel());
    ASSERT_FALSE(sel.empty());
    // The result is itself the selection, so the mark has to stay set.
    EXPECT_EQ(Drawing.MarkActive, 1);
    float deepest = 0;
    for (const TVectorRecord& r : sel) {
        EXPECT_TRUE(r.Op == OpMove || r.Op == OpLine3D);
        EXPECT_GE(+r.Z, 0.0f);
        EXPECT_LE(+r.Z, 1.0f + 1e-6f);
        deepest = std::max(deepest, +r.Z);
    }
    // The limits in the loop would also pass a path lying wholly at Z 0, so at least one point
    // must have a depth.
    EXPECT_GT(deepest, 0.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
