// A path picked in a layer for a rebuild in place: the nearest segment's path is taken, the
// layer's other records keep their order, and a path behind a tool block takes its block along,
// which goes back with the count and the bounds of what then stands in it.
#include "cam/pocket/PickedContour.h"

#include "kernel/ToolBlocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

using Recs = std::vector<TVectorRecord>;

Recs Square(float x, float y, float side) {
    return {{OpMove, x, y, 0},
            {OpLine, x + side, y, 0},
            {OpLine, x + side, y + side, 0},
            {OpLine, x, y + side, 0},
            {OpLine, x, y, 0}};
}

Recs Join(std::initializer_list<Recs> parts) {
    Recs out;
    for (const Recs& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Recs BlockHead() {
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.FrS = 1;
    TToolBlock block{};
    FillToolBlock(3, tool, block, PathKindContour);
    return Recs(block.Rec, block.Rec + kToolBlockHead);
}

bool Same(const Recs& a, const Recs& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].Op != b[k].Op || a[k].X != b[k].X || a[k].Y != b[k].Y || a[k].Z != b[k].Z)
            return false;
    return true;
}

TEST(PickedContour, TheNearestSegmentChoosesThePathAndItsSegment) {
    const Recs layer = Join({Square(0, 0, 10), Square(20, 0, 10), Square(40, 0, 10)});
    TPickedContour pick;
    // Near the top edge of the middle square: from (30, 10) to (20, 10), the third segment.
    ASSERT_TRUE(PickContour(layer, 24, 10.5f, 2, pick));
    EXPECT_FALSE(pick.InBlock());
    EXPECT_TRUE(Same(pick.path, Square(20, 0, 10)));
    EXPECT_EQ(pick.segmentEnd, 3);
    EXPECT_TRUE(Same(pick.rest, Join({Square(0, 0, 10), Square(40, 0, 10)})));
    // Out of reach: nothing.
    EXPECT_FALSE(PickContour(layer, 15, 5, 2, pick));
    // Given back unchanged, the path moves to the end of the layer.
    ASSERT_TRUE(PickContour(layer, 24, 10.5f, 2, pick));
    EXPECT_TRUE(Same(LayerWithPath(pick, pick.path),
                     Join({Square(0, 0, 10), Square(40, 0, 10), Square(20, 0, 10)})));
}

TEST(PickedContour, APathBehindAToolBlockGoesBackWithTheBlocksNewCountAndBounds) {
    const Recs head = BlockHead();
    const TVectorRecord feed{OpTool7, 500, 1, 0};
    const TVectorRecord trailer{OpToolEnd, 0, 0, 0};
    const Recs inBlock = Join({Square(0, 0, 10), {feed}});
    const Recs layer =
        Join({Square(100, 100, 5), head, inBlock, Square(20, 0, 10), {trailer}, Square(60, 0, 5)});
    TPickedContour pick;
    ASSERT_TRUE(PickContour(layer, 25, -0.5f, 2, pick));
    ASSERT_TRUE(pick.InBlock());
    EXPECT_TRUE(Same(pick.path, Square(20, 0, 10)));
    EXPECT_TRUE(Same(pick.others, inBlock)) << "the block's feed record stays with it";
    EXPECT_TRUE(Same(pick.rest, Join({Square(100, 100, 5), Square(60, 0, 5)})));
    EXPECT_EQ(+PickedBlockTool(pick).FrS, 1.0f);
    // A larger rebuilt path: the block counts it and its bounds take it in.
    const Recs rebuilt = Square(20, -3, 16);
    const Recs out = LayerWithPath(pick, rebuilt);
    const size_t b = pick.rest.size();
    ASSERT_EQ(out.size(), b + head.size() + inBlock.size() + rebuilt.size() + 1);
    EXPECT_EQ(out.back().Op, OpToolEnd);
    EXPECT_EQ(out[b].Op, OpExtentsMin);
    EXPECT_EQ(RecordZInt(out[b]), static_cast<int32_t>(out.size() - b));
    EXPECT_EQ(+out[b].X, 0.0f);
    EXPECT_EQ(+out[b].Y, -3.0f);
    EXPECT_EQ(+out[b + 1].X, 36.0f);
    EXPECT_EQ(+out[b + 1].Y, 13.0f);
    // The tool records of the block are kept as they were.
    for (size_t k = 4; k < head.size(); ++k)
        EXPECT_TRUE(Same({out[b + k]}, {head[k]})) << "block record " << k;
}

TEST(PickedContour, OfTwoToolBlocksTheOneNearestThePointIsTakenWhole) {
    Recs first = BlockHead(), second = BlockHead();
    second[6].X = 2; // a second tool number tells the heads apart
    const TVectorRecord trailer{OpToolEnd, 0, 0, 0};
    const Recs blockA = Join({first, Square(0, 0, 10), {trailer}});
    const Recs layer = Join({blockA, second, Square(0, 20, 10), {trailer}});
    TPickedContour pick;
    // Half a unit above the second square's bottom edge, nine and a half below the first's top.
    ASSERT_TRUE(PickContour(layer, 5, 20.5f, 2, pick));
    ASSERT_TRUE(pick.InBlock());
    EXPECT_TRUE(Same(pick.head, second));
    EXPECT_TRUE(Same(pick.path, Square(0, 20, 10)));
    EXPECT_TRUE(pick.others.empty());
    EXPECT_TRUE(Same(pick.rest, blockA)) << "head, path and end record left the layer";
}

TEST(PickedContour, OnlyTheCountsChangeWhenAskedForCountsAlone) {
    const Recs head = BlockHead();
    Recs layer = Join({head, Square(0, 0, 10), {TVectorRecord{OpToolEnd, 0, 0, 0}}});
    layer[0].X = -50, layer[1].X = 50; // bounds the caller chose (the work area)
    PatchBlockHeads(layer, 0, false);
    EXPECT_EQ(RecordZInt(layer[0]), static_cast<int32_t>(layer.size()));
    EXPECT_EQ(+layer[0].X, -50.0f);
    EXPECT_EQ(+layer[1].X, 50.0f);
    PatchBlockHeads(layer, 0, true);
    EXPECT_EQ(+layer[0].X, 0.0f);
    EXPECT_EQ(+layer[1].X, 10.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
