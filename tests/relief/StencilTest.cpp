// The dot paths of two-level pictures: dots only on dark points, visited in a serpentine order,
// the peck path's single opening move and its closing record, the threshold, the inversion and
// the tool of a stored index.
#include "relief/photo/Stencil.h"

#include "kernel/ToolBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A picture from text rows: '#' dark (height 200), '.' light (0), top row first.
TReliefGrid Picture(const std::vector<const char*>& rows, float pitchX = 0.5f,
                    float pitchY = 0.25f) {
    TReliefGrid g;
    const int columns = int(std::strlen(rows[0]));
    BuildReliefHeader(g.Header, uint16_t(rows.size()), uint16_t(columns), 0, 200, pitchX, pitchY,
                      0.01f, 10, 20, 0, "stencil");
    for (const char* r : rows) {
        g.Rows.emplace_back();
        for (int c = 0; c < columns; ++c) g.Rows.back().push_back(r[c] == '#' ? 200 : 0);
    }
    return g;
}

std::vector<TVectorRecord> Trace(const TReliefGrid& g, TStencilMode mode, int16_t direction) {
    return StencilRecords(g, mode, direction, StoneBlastTool());
}

// The grid point of a position.
std::pair<int, int> Cell(const TReliefGrid& g, float x, float y) {
    const TReliefHeader& h = g.Header;
    const double top = (h.Rows - 1) * double(h.PitchY) + h.OriginY;
    return {int(std::lround((top - y) / h.PitchY)), int(std::lround((x - h.OriginX) / h.PitchX))};
}

const std::vector<const char*> kPicture{
    "..##....",
    ".####...",
    "..##..#.",
    "......##",
};

TEST(Stencil, DotsLieOnTheDarkPointsOnly) {
    const TReliefGrid g = Picture(kPicture);
    std::set<std::pair<int, int>> dark;
    for (size_t r = 0; r < kPicture.size(); ++r)
        for (int c = 0; kPicture[r][c]; ++c)
            if (kPicture[r][c] == '#') dark.insert({int(r), c});
    for (int16_t direction : {0, 1}) {
        for (TStencilMode mode : {StencilDots, StencilPecks}) {
            SCOPED_TRACE(::testing::Message() << direction << " " << int(mode));
            const std::vector<TVectorRecord> out = Trace(g, mode, direction);
            ASSERT_GT(out.size(), 12u);
            std::set<std::pair<int, int>> hit;
            const uint8_t deep = mode == StencilDots ? 10 : 12;
            for (size_t i = 12; i + 1 < out.size(); ++i) {
                const TVectorRecord& r = out[i];
                if (r.Op != deep || !(r.Z > 0)) continue;
                // On the grid, and dark.
                const auto cell = Cell(g, r.X, r.Y);
                EXPECT_NEAR(r.X, g.Header.OriginX + cell.second * g.Header.PitchX, 1e-5);
                EXPECT_TRUE(dark.count(cell)) << cell.first << "," << cell.second;
                EXPECT_FLOAT_EQ(+r.Z, 0.1f);
                hit.insert(cell);
            }
            EXPECT_EQ(hit, dark); // every dark point once
        }
    }
}

TEST(Stencil, DotsAndPecksRecords) {
    const TReliefGrid g = Picture({"#.#", "..."});
    const std::vector<TVectorRecord> dots = Trace(g, StencilDots, 0);
    ASSERT_EQ(dots.size(), 12u + 4 + 1);
    EXPECT_EQ(dots[12].Op, 11);
    EXPECT_EQ(dots[13].Op, 10);
    EXPECT_FLOAT_EQ(+dots[12].Z, 0);
    EXPECT_FLOAT_EQ(+dots[13].Z, 0.1f);
    // Only the first dark point of the peck path gets the move before it; the gap to the next is
    // bridged at -0.1.
    const std::vector<TVectorRecord> pecks = Trace(g, StencilPecks, 0);
    ASSERT_EQ(pecks.size(), 12u + 1 + 4 + 1);
    const uint8_t ops[] = {28, 12, 12, 12, 12, 28};
    const float zs[] = {-0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pecks[size_t(12 + i)].Op, ops[i]) << i;
        EXPECT_FLOAT_EQ(+pecks[size_t(12 + i)].Z, zs[i]) << i;
    }
    EXPECT_FLOAT_EQ(+pecks[12].X, 10.0f);
    EXPECT_FLOAT_EQ(+pecks[15].X, 11.0f);
}

// Rows run left to right, then right to left; columns top to bottom, then bottom to top. The
// closing op 28 lies at the last point visited, dark or not.
TEST(Stencil, SerpentineOrderAndClosingRecord) {
    const TReliefGrid g = Picture({"####", "####", "####"});
    struct TCase {
        int16_t direction;
        std::pair<int, int> last;
    } cases[] = {{0, {2, 3}}, {1, {0, 3}}};
    const TReliefGrid even = Picture({"##", "##"}); // after an even number of rows: column 0
    for (const TCase& c : cases) {
        const std::vector<TVectorRecord> out = Trace(g, StencilDots, c.direction);
        std::vector<std::pair<int, int>> order;
        for (size_t i = 12; i < out.size(); ++i)
            if (out[i].Op == 10) order.push_back(Cell(g, out[i].X, out[i].Y));
        ASSERT_EQ(order.size(), 12u);
        for (size_t i = 1; i < order.size(); ++i) {
            // Neighbours on the grid: a serpentine never jumps.
            const int step = std::abs(order[i].first - order[i - 1].first) +
                             std::abs(order[i].second - order[i - 1].second);
            EXPECT_EQ(step, 1) << c.direction << " at " << i;
        }
        if (c.direction == 0) {
            EXPECT_EQ(order[3], std::make_pair(0, 3));
            EXPECT_EQ(order[4], std::make_pair(1, 3));
        } else {
            EXPECT_EQ(order[2], std::make_pair(2, 0));
            EXPECT_EQ(order[3], std::make_pair(2, 1));
        }
        EXPECT_EQ(out.back().Op, 28);
        EXPECT_EQ(Cell(g, out.back().X, out.back().Y), c.last);
        EXPECT_FLOAT_EQ(+out.back().Z, 0);
    }
    const std::vector<TVectorRecord> e = Trace(even, StencilPecks, 0);
    EXPECT_EQ(Cell(even, e.back().X, e.back().Y), std::make_pair(1, 0));
}

TEST(Stencil, OneGreyLevelAndOtherDirections) {
    TReliefGrid flat = Picture({"####", "####"});
    flat.Header.MinHeight = flat.Header.MaxHeight = 200; // the middle is the level itself
    const std::vector<TVectorRecord> out = Trace(flat, StencilPecks, 0);
    ASSERT_EQ(out.size(), 13u);
    EXPECT_EQ(out[12].Op, 28);
    EXPECT_EQ(Trace(Picture(kPicture), StencilDots, 2).size(), 12u); // only the tool block
}

TEST(Stencil, ToolBlockOfTheStoneBlastTool) {
    const std::vector<TVectorRecord> out = Trace(Picture({"#"}), StencilDots, 0);
    TToolBlock block;
    FillToolBlock(0, StoneBlastTool(), block, PathKindRelief);
    EXPECT_EQ(std::memcmp(out.data(), block.Rec, 12 * sizeof(TVectorRecord)), 0);
    const TToolRecord t = StoneBlastTool();
    EXPECT_FLOAT_EQ(+t.FWi, 30.0f);
    EXPECT_FLOAT_EQ(+t.FEt, 0.1f);
    EXPECT_EQ(+t.WSt, 1);
    EXPECT_EQ(StencilToolProblem(t), 0);
}

TEST(Stencil, ToolOfAStoredIndex) {
    TToolRecord tool;
    EXPECT_TRUE(StencilTool(kStoneBlastToolIndex, tool));
    EXPECT_FLOAT_EQ(+tool.SnR, 2.0f);
    for (int16_t index : {-1, 200, 1001, 1500}) EXPECT_FALSE(StencilTool(index, tool)) << index;
    TToolRecord narrow = StoneBlastTool();
    narrow.FWi = 4.9f;
    EXPECT_EQ(StencilToolProblem(narrow), kStencilAngleMessage);
    TToolRecord noFeed = StoneBlastTool();
    noFeed.VXY = 0; // no feed
    EXPECT_NE(StencilToolProblem(noFeed), 0);
}

TEST(Stencil, MiddleLevelInversionAndGreyCount) {
    TReliefHeader h;
    struct TCase {
        int16_t lo, hi, middle;
    } cases[] = {{0, 255, 127}, {-5, 0, -2}, {-32767, 32767, 0}, {100, 100, 100}};
    for (const TCase& c : cases) {
        h.MinHeight = c.lo, h.MaxHeight = c.hi;
        EXPECT_EQ(StencilMiddleLevel(h), c.middle);
    }
    TReliefGrid g = Picture({"#.", ".#"});
    InvertPictureGridHeights(g);
    EXPECT_EQ(g.Rows[0][0], 0);
    EXPECT_EQ(g.Rows[0][1], 200);
    g.Header.MinHeight = -30000, g.Header.MaxHeight = 30000; // a span past 32767: negated
    InvertPictureGridHeights(g);
    EXPECT_EQ(g.Rows[0][1], -200);

    TReliefGrid grey = Picture({"#.", ".."});
    EXPECT_EQ(CountGridHeights(grey, 2), 2);
    grey.Rows[1][1] = 50;
    grey.Rows[1][0] = 70;
    EXPECT_EQ(CountGridHeights(grey, 2), 3); // stops at the first height past the limit
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
