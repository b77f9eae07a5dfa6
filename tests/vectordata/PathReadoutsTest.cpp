// Readouts of vector data: the statistics of a selection (a vertical line is measured too), the
// element kind of a single path, and the depth view that splits a segment at the depth levels.
#include "vectordata/PathReadouts.h"

#include "platform/HGRAF.h"
#include "tests/construct/ConstructionFixture.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <map>

namespace vumo::test {
namespace {

class PathReadouts : public ConstructionTest {};

TEST_F(PathReadouts, SelectionStatistics) {
    // A vertical line has no extent in X and is still measured and counted.
    WriteRecords(Sel(), std::vector{R(11, 5, 0), R(10, 5, 10)});
    TSelectionStats s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(s.Records, 2);
    EXPECT_EQ(s.Open, 1);
    EXPECT_FLOAT_EQ(s.Ymax - s.Ymin, 10);
    EXPECT_DOUBLE_EQ(s.Length, 10);
    // Two lone moves at different places count as two closed paths.
    WriteRecords(Sel(), std::vector{R(11, 0, 0), R(11, 9, 9)});
    s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(s.Closed, 2);
    EXPECT_EQ(s.Open, 0);
    // A closed square and an open 3D line.
    WriteRecords(Sel(), Join({Square(0, 0, 10), {R(11, 20, 0), R(12, 23, 4, 1)}}));
    s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(s.Closed, 1);
    EXPECT_EQ(s.Open, 1);
    EXPECT_TRUE(s.Is3D);
    EXPECT_NEAR(s.Length, 45, 1e-5);
    EXPECT_FLOAT_EQ(s.Xmax, 23);
    // The element kind of a single path by the Z of its first line.
    auto slot = Square(0, 0, 10);
    slot[1].Z = -905;
    WriteRecords(Sel(), slot);
    s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(ElementKindMessage(s.KindCode, s.FirstClosed), 2728);
    slot.pop_back();
    WriteRecords(Sel(), slot);
    s = MeasureSelection(WorkFile(Sel()).view());
    EXPECT_EQ(ElementKindMessage(s.KindCode, s.FirstClosed), 2729);
    EXPECT_EQ(ElementKindMessage(-916, true), 2730);
    EXPECT_EQ(ElementKindMessage(0, true), 2727);
    EXPECT_EQ(ElementKindMessage(-3, true), 0);
}

TEST_F(PathReadouts, TheDepthViewSplitsASegmentAtTheLevels) {
    // From depth 0 to 6 with levels 2 and 4: three colours, a third of the segment each.
    WriteRecords("VekAR2.TMP", std::vector{R(11, 10, 20, 0), R(12, 40, 20, 6)});
    DrawViewBackground();
    const auto before = Host().Fb().pixels;
    DrawFileByDepth(WorkFile("VekAR2.TMP").view(), 9, 10, 12, 2, 4);
    int x0, x1, y;
    Screen(10, 20, x0, y);
    Screen(40, 20, x1, y);
    std::map<uint32_t, int> colours;
    const auto& fb = Host().Fb();
    for (int x = x0; x < x1; ++x)
        if (fb.At(x, y) != before[static_cast<size_t>(y) * fb.width + x]) ++colours[fb.At(x, y)];
    ASSERT_EQ(colours.size(), 3u);
    for (const auto& [colour, n] : colours) EXPECT_NEAR(n, (x1 - x0) / 3.0, 2);
    // In order along the segment: the start, the middle and the end each in its own band.
    const uint32_t a = fb.At(x0 + 2, y), b = fb.At((x0 + x1) / 2, y), c = fb.At(x1 - 3, y);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_TRUE(colours.count(a) && colours.count(b) && colours.count(c));
}

} // namespace
} // namespace vumo::test
