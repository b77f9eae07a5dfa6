// Holding tabs: the tab's length and depth from the tool, the contours that take one, the tab
// before a picked place and before the contour's start (its last stretch lifted to the tab's
// depth, a second tab at the same place refused), tabs on every path of a layer with the tool
// blocks and feed records in their places, and the thin outline beside the contour.
#include "cam/pocket/HoldingTabs.h"
#include "cam/pocket/PickedContour.h"

#include "kernel/ToolBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

TToolRecord Tool(float tipRadius, float depth, uint16_t number = 1) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FrS = tipRadius, t.FEt = depth, t.WSt = number, t.FWi = 0;
    return t;
}

double Length(const Recs& p, size_t from, size_t to) {
    double l = 0;
    for (size_t k = from + 1; k <= to; ++k)
        l += std::hypot(p[k].X - p[k - 1].X, p[k].Y - p[k - 1].Y);
    return l;
}

// The length of the path's end that runs at the depth as 3D lines.
double RaisedEnd(const Recs& p, float depth) {
    size_t k = p.size();
    while (k > 0 && p[k - 1].Op == OpLine3D && std::fabs(p[k - 1].Z - depth) < 1e-5f) --k;
    return k == p.size() ? 0 : Length(p, k == 0 ? 0 : k - 1, p.size() - 1) - 0;
}

TEST(HoldingTabs, TheToolGivesTheTabsLengthAndDepthOrRefusesIt) {
    struct Case {
        const char* what;
        TToolRecord tool;
        float width, height;
        bool usable;
        float length, depth;
    } cases[] = {
        {"tip radius 1 and width 2", Tool(1, 2), 2, 1.5f, true, 4, 0.5f},
        {"a tab 0.1 below the depth", Tool(1, 2), 2, 1.9f, true, 4, 0.1f},
        {"a tab too close to the depth", Tool(1, 2), 2, 1.95f, false, 4, 0.05f},
        {"no tool number", Tool(1, 2, 0), 2, 1, false, 4, 1},
        {"no tip radius", Tool(0.005f, 2), 2, 1, false, 2.01f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTabValues v;
        EXPECT_EQ(HoldingTabValues(c.tool, c.width, c.height, v), c.usable);
        EXPECT_NEAR(v.Length, c.length, 1e-5);
        EXPECT_NEAR(v.Depth, c.depth, 1e-5);
    }
}

TEST(HoldingTabs, OnlyAClosedContourLongerThanFiveTabsTakesOne) {
    EXPECT_EQ(CheckTabContour(Square(0, 0, 10), 4), 0);
    EXPECT_EQ(CheckTabContour(Square(0, 0, 4), 4), 2361);
    Recs open = Square(0, 0, 10);
    open.pop_back();
    EXPECT_EQ(CheckTabContour(open, 4), 1508);
}

TEST(HoldingTabs, ATabBeforeThePickedPlaceRestartsTheContourThereAndLiftsItsLastStretch) {
    TTabValues v{4, 0.5f};
    bool refused = true;
    // Picked in the middle of the top edge, from (10, 10) to (0, 10): P = (5, 10).
    const Recs p = TabBeforePickedPoint(Square(0, 0, 10), 3, 5, 10, 2, v, refused);
    ASSERT_FALSE(refused);
    ASSERT_GE(p.size(), 6u);
    EXPECT_EQ(p.front().Op, OpMove);
    EXPECT_EQ(+p.front().X, 5.0f);
    EXPECT_EQ(+p.front().Y, 10.0f);
    EXPECT_EQ(+p.back().X, 5.0f);
    EXPECT_EQ(+p.back().Y, 10.0f);
    // The whole contour is run: 40 mm, and its last 4 mm at the tab's depth.
    EXPECT_NEAR(Length(p, 0, p.size() - 1), 40, 1e-4);
    EXPECT_NEAR(RaisedEnd(p, 0.5f), 4, 1e-4);
    // The tab starts 4 mm before P along the top edge: at (9, 10).
    size_t first = p.size();
    while (first > 0 && p[first - 1].Op == OpLine3D) --first;
    EXPECT_NEAR(p[first].X, 9, 1e-4);
    EXPECT_NEAR(p[first].Y, 10, 1e-4);
    for (size_t k = 1; k < first; ++k) EXPECT_EQ(+p[k].Z, 0.0f);
    // A second tab at the same place is refused: its end already holds depth records.
    const Recs again =
        TabBeforePickedPoint(p, static_cast<int32_t>(p.size() - 1), 5, 10, 2, v, refused);
    EXPECT_TRUE(refused);
    // The path comes back restarted but with no second tab: the first one's depth records, no
    // more.
    const auto atTab = [](const Recs& r) {
        return std::count_if(r.begin(), r.end(), [](const TVectorRecord& x) {
            return x.Op == OpLine3D && std::fabs(x.Z - 0.5f) < 1e-5f;
        });
    };
    EXPECT_EQ(atTab(again), atTab(p));
    EXPECT_EQ(+again.back().X, 5.0f);
}

TEST(HoldingTabs, ATabBeforeTheStartKeepsTheContourAndItsFeedRecords) {
    TTabValues v{3, 0.25f};
    Recs path = Square(0, 0, 10);
    const TVectorRecord feed{OpTool7, 300, 2, 0};
    path.insert(path.begin() + 2, feed); // a feed behind (10, 0)
    path.push_back(TVectorRecord{OpTool7, 1000, 2, 0});
    bool refused = true;
    const Recs p = TabAtContourEnd(path, v, refused);
    ASSERT_FALSE(refused);
    // The contour starts where it did; the last 3 mm before (0, 0) run at 0.25.
    EXPECT_EQ(+p.front().X, 0.0f);
    EXPECT_EQ(+p.front().Y, 0.0f);
    EXPECT_EQ(p[2].Op, OpTool7);
    EXPECT_EQ(+p[2].X, 300.0f);
    EXPECT_EQ(+p[1].X, 10.0f);
    EXPECT_EQ(p.back().Op, OpTool7);
    EXPECT_EQ(+p.back().X, 1000.0f);
    const Recs points(p.begin(), p.end() - 1);
    EXPECT_NEAR(RaisedEnd(points, 0.25f), 3, 1e-4);
}

TEST(HoldingTabs, EveryPathOfALayerGetsItsTabAndTheBlocksKeepTheirPlaces) {
    TToolRecord small = Tool(0.5f, 2), large = Tool(1.5f, 3);
    TToolBlock a{}, b{};
    FillToolBlock(1, small, a, PathKindContour);
    FillToolBlock(2, large, b, PathKindContour);
    Recs layer(a.Rec, a.Rec + kToolBlockHead);
    for (const Recs& s : {Square(0, 0, 20), Square(30, 0, 20)})
        layer.insert(layer.end(), s.begin(), s.end());
    layer.push_back({OpToolEnd, 0, 0, 0});
    layer.insert(layer.end(), b.Rec, b.Rec + kToolBlockHead);
    const Recs third = Square(60, 0, 20);
    layer.insert(layer.end(), third.begin(), third.end());
    layer.push_back({OpToolEnd, 0, 0, 0});
    int32_t refusals = -1;
    Recs out = TabsOnEveryPath(layer, Tool(9, 9), true, 1, 0.5f, refusals);
    PatchBlockHeads(out, 0, false);
    EXPECT_EQ(refusals, 0);
    // Block heads and end records in their places, each path ending in its block's tab:
    // 2 x 0.5 + 1 = 2 mm at 1.5, then 2 x 1.5 + 1 = 4 mm at 2.5.
    std::vector<size_t> heads, ends, starts;
    for (size_t k = 0; k < out.size(); ++k) {
        if (out[k].Op == OpExtentsMin) heads.push_back(k);
        if (out[k].Op == OpToolEnd) ends.push_back(k);
        if (out[k].Op == OpMove) starts.push_back(k);
    }
    ASSERT_EQ(heads.size(), 2u);
    ASSERT_EQ(ends.size(), 2u);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(heads[0], 0u);
    EXPECT_EQ(heads[1], ends[0] + 1);
    EXPECT_EQ(RecordZInt(out[heads[0]]), static_cast<int32_t>(ends[0] + 1));
    EXPECT_EQ(RecordZInt(out[heads[1]]), static_cast<int32_t>(ends[1] - heads[1] + 1));
    const auto pathOf = [&](size_t start, size_t end) {
        return Recs(out.begin() + start, out.begin() + end);
    };
    EXPECT_NEAR(RaisedEnd(pathOf(starts[0], starts[1]), 1.5f), 2, 1e-4);
    EXPECT_NEAR(RaisedEnd(pathOf(starts[1], ends[0]), 1.5f), 2, 1e-4);
    EXPECT_NEAR(RaisedEnd(pathOf(starts[2], ends[1]), 2.5f), 4, 1e-4);
    // Done again, every path already ends in a tab: each refused, the layer unchanged.
    const Recs twice = TabsOnEveryPath(out, Tool(9, 9), true, 1, 0.5f, refusals);
    EXPECT_EQ(refusals, 3);
    ASSERT_EQ(twice.size(), out.size());
}

TEST(HoldingTabs, TheOutlineIsAThinClosedStripBesideTheTabsPlace) {
    const Recs square = Square(0, 0, 20);
    // Picked on the bottom edge at (10, 0): the stretch runs from (8, 0) to (12, 0).
    const Recs stretch = TabStretch(square, 1, 10, 0, 4);
    ASSERT_GE(stretch.size(), 2u);
    EXPECT_NEAR(stretch.front().X, 8, 1e-4);
    EXPECT_NEAR(stretch.back().X, 12, 1e-4);
    for (const TVectorRecord& r : stretch) EXPECT_NEAR(r.Y, 0, 1e-4);
    // Around a corner: picked at (1, 0) on the first edge, the stretch starts on the left edge.
    const Recs corner = TabStretch(square, 1, 1, 0, 4);
    EXPECT_NEAR(corner.front().X, 0, 1e-4);
    EXPECT_NEAR(corner.front().Y, 1, 1e-4);
    EXPECT_NEAR(corner.back().X, 3, 1e-4);
    TToolRecord tool = Tool(1, 2);
    const Recs outline = TabOutline(stretch, tool, 0.5f);
    ASSERT_GE(outline.size(), 5u);
    EXPECT_EQ(outline.front().Op, OpMove);
    EXPECT_NEAR(outline.front().X, outline.back().X, 1e-5);
    EXPECT_NEAR(outline.front().Y, outline.back().Y, 1e-5);
    // w = 2 x (1 + tan 0 x 1.5) = 2: the strip lies between 2 and 2.02 from the stretch, on
    // the right of its travel (below the bottom edge, outside the counter-clockwise square).
    for (const TVectorRecord& r : outline) {
        EXPECT_GE(-r.Y, 2 - 1e-3);
        EXPECT_LE(-r.Y, 2.02 + 1e-3);
        EXPECT_GE(+r.X, 8 - 2.1);
        EXPECT_LE(+r.X, 12 + 2.1);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
