// Tiled output: the tile grid from every start corner covers the work area without gaps, the
// example of a 500 x 400 plate, and a damaged start corner that tiles from the top left.
#include "cam/tiles/TiledOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TAreaRect Area(float x1, float y1, float x2, float y2) {
    return {{0, x1, y1}, {0, x2, y2}};
}

TEST(TileGrid, AFiveHundredByFourHundredPlateTakesFourTilesFromTheTopLeft) {
    const TTileSettings s{300, 300, 10, 10, 1};
    const auto tiles = TileGrid(s, Area(0, 0, 500, 400));
    ASSERT_EQ(tiles.size(), 4u);
    const float expected[4][2] = {{0, 100}, {290, 100}, {0, -190}, {290, -190}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(tiles[k].Number, k + 1);
        EXPECT_FLOAT_EQ(+tiles[k].X, expected[k][0]);
        EXPECT_FLOAT_EQ(+tiles[k].Y, expected[k][1]);
    }
    // A damaged corner value tiles as corner 1.
    const auto damaged = TileGrid({300, 300, 10, 10, 0}, Area(0, 0, 500, 400));
    ASSERT_EQ(damaged.size(), 4u);
    EXPECT_FLOAT_EQ(+damaged[1].X, 290);
}

TEST(TileGrid, TilesCoverTheWorkAreaWithoutGapsFromEveryCorner) {
    struct Case {
        TTileSettings s;
        TAreaRect area;
    } cases[] = {
        {{300, 300, 10, 10, 1}, Area(0, 0, 500, 400)},
        {{300, 300, 10, 10, 2}, Area(0, 0, 500, 400)},
        {{300, 300, 10, 10, 3}, Area(0, 0, 500, 400)},
        {{300, 300, 10, 10, 4}, Area(0, 0, 500, 400)},
        {{120, 80, 0, 0, 1}, Area(-50, 20, 431, 333)},
        {{120, 80, 60, 40, 4}, Area(-50, 20, 431, 333)},
        {{1000, 1000, 5, 5, 2}, Area(0, 0, 100, 50)},
        {{10, 10, 0, 5, 3}, Area(0, 0, 95, 95)},
    };
    for (const Case& c : cases) {
        const auto tiles = TileGrid(c.s, c.area);
        ASSERT_FALSE(tiles.empty());
        // Every point of the work area on a fine raster lies in some tile.
        const float x1 = c.area.lowerLeft.X, y1 = c.area.lowerLeft.Y;
        const float x2 = c.area.upperRight.X, y2 = c.area.upperRight.Y;
        int uncovered = 0;
        for (int i = 0; i <= 200; ++i)
            for (int j = 0; j <= 200; ++j) {
                const float x = x1 + (x2 - x1) * i / 200, y = y1 + (y2 - y1) * j / 200;
                bool in = false;
                for (const TTile& t : tiles)
                    in = in || (x >= t.X - 1e-3f && x <= t.X + c.s.TileWidth + 1e-3f &&
                                y >= t.Y - 1e-3f && y <= t.Y + c.s.TileHeight + 1e-3f);
                uncovered += !in;
            }
        EXPECT_EQ(uncovered, 0) << "corner " << int(c.s.StartCorner);
        // Neighbours in a row overlap by the set overlap.
        if (tiles.size() > 1 && tiles[1].Y == tiles[0].Y) {
            EXPECT_NEAR(std::fabs(tiles[1].X - tiles[0].X), c.s.TileWidth - c.s.OverlapX, 1e-3);
        }
        for (size_t k = 0; k < tiles.size(); ++k)
            EXPECT_EQ(tiles[k].Number, static_cast<int>(k + 1));
    }
}

TEST(TileGrid, NoStepGivesNoTiles) {
    EXPECT_TRUE(TileGrid({10, 10, 10, 0, 1}, Area(0, 0, 100, 100)).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
