// The level-line view: a relief fitted into the graphic area as 50 height levels whose borders are
// marked; a ramp of 50 steps gives one border per step where the steps meet, a relief without a
// height range only the background, Esc ends the map early, and command 1746 draws the map at the
// graphic area's top left.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "relief/core/ViewPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TReliefNextRow RowsOf(const TRows& rows) {
    auto next = std::make_shared<size_t>(0);
    return [&rows, next](int16_t* out) {
        if (*next >= rows.size()) return false;
        std::copy(rows[*next].begin(), rows[*next].end(), out);
        ++*next;
        return true;
    };
}

// Heights 0 .. 50 rising along the columns (across) or down the rows.
TRows Ramp(int rows, int columns, bool across) {
    TRows r(static_cast<size_t>(rows), std::vector<int16_t>(static_cast<size_t>(columns)));
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c) r[i][c] = static_cast<int16_t>(across ? c : i);
    return r;
}

std::vector<int> MarkedInLine(const TLevelMap& m, int y) {
    std::vector<int> xs;
    for (int x = 0; x < m.Width; ++x) {
        EXPECT_TRUE(m.At(x, y) == kLevelMapLine || m.At(x, y) == kLevelMapBackground);
        if (m.At(x, y) == kLevelMapLine) xs.push_back(x);
    }
    return xs;
}

TEST(LevelMap, ARampAcrossTheColumnsMarksOneBorderPerStepWhereTheStepsMeet) {
    // 51 columns of 10 rows in 510 x 300 pixels: 10 pixels a grid point.
    const TRows rows = Ramp(10, 51, true);
    const double s = 10;
    const TLevelMap m =
        MakeReliefLevelMap(HeaderFor(rows, 1, 0, 0, 0, 50), 510, 300, RowsOf(rows), {});
    ASSERT_EQ(m.Width, 510);
    ASSERT_EQ(m.Height, 300);
    // Lines are drawn from the top down to one below the last row's line.
    const int last = static_cast<int>(std::lround(9 * s)) + 1;
    for (int y = 0; y < m.Height; ++y) {
        SCOPED_TRACE(y);
        const std::vector<int> xs = MarkedInLine(m, y);
        if (y > last) {
            EXPECT_TRUE(xs.empty());
            continue;
        }
        ASSERT_EQ(xs.size(), 50u);
        // The border between levels c - 1 and c lies where columns c - 1 and c meet.
        for (int c = 1; c <= 50; ++c) EXPECT_LE(std::abs(xs[c - 1] - (c - 0.5) * s), 1.0) << c;
    }
}

TEST(LevelMap, ARampDownTheRowsMarksOneWholeLinePerStep) {
    // 51 rows of 10 columns in 300 x 510 pixels: 10 pixels a grid point, 100 pixels a line.
    const TRows rows = Ramp(51, 10, false);
    const TLevelMap m =
        MakeReliefLevelMap(HeaderFor(rows, 1, 0, 0, 0, 50), 300, 510, RowsOf(rows), {});
    std::vector<int> lines;
    for (int y = 0; y < m.Height; ++y) {
        const std::vector<int> xs = MarkedInLine(m, y);
        if (xs.empty()) continue;
        EXPECT_EQ(xs.size(), 100u) << y; // the whole width of the relief, nothing beside it
        EXPECT_EQ(xs.back(), 99) << y;
        lines.push_back(y);
    }
    // The border between rows i and i + 1 on the line of row i: 10 pixels apart from the top.
    ASSERT_EQ(lines.size(), 50u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], 10 * static_cast<int>(i));
}

TEST(LevelMap, WithoutAHeightRangeOnlyTheBackgroundIsDrawn) {
    const TRows flat(20, std::vector<int16_t>(30, 7));
    const TRows ramp = Ramp(20, 30, true);
    struct Case {
        const char* what;
        TReliefHeader header;
        const TRows* rows;
    };
    TReliefHeader none = HeaderFor(ramp, 1, 0, 0, 0, 29);
    none.Rows = 0;
    TReliefHeader narrow = HeaderFor(ramp, 1, 0, 0, 0, 29);
    narrow.Columns = 0;
    const Case cases[] = {
        {"flat", HeaderFor(flat, 1, 0, 0, 7, 7), &flat},
        {"range upside down", HeaderFor(ramp, 1, 0, 0, 29, 0), &ramp},
        {"no rows", none, &ramp},
        {"no columns", narrow, &ramp},
    };
    for (const Case& c : cases) {
        const TLevelMap m = MakeReliefLevelMap(c.header, 200, 100, RowsOf(*c.rows), {});
        ASSERT_EQ(m.Pixels.size(), 200u * 100u) << c.what;
        EXPECT_EQ(std::count(m.Pixels.begin(), m.Pixels.end(), kLevelMapBackground), 200 * 100)
            << c.what;
    }
    // A relief of its range marks lines in the same area.
    const TLevelMap m =
        MakeReliefLevelMap(HeaderFor(ramp, 1, 0, 0, 0, 29), 200, 100, RowsOf(ramp), {});
    EXPECT_GT(std::count(m.Pixels.begin(), m.Pixels.end(), kLevelMapLine), 0);
}

TEST(LevelMap, ACancelEndsTheMapWithTheRowsDone) {
    const TRows rows = Ramp(10, 51, true);
    int asked = 0;
    const TLevelMap m =
        MakeReliefLevelMap(HeaderFor(rows, 1, 0, 0, 0, 50), 510, 300, RowsOf(rows), [&] {
            ++asked;
            return true;
        });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(MarkedInLine(m, 0).size(), 50u) << "the first row stays";
    for (int y = 1; y < m.Height; ++y) ASSERT_TRUE(MarkedInLine(m, y).empty()) << y;
}

class LevelLinesCommand : public ReliefCommandSession {};

TEST_F(LevelLinesCommand, TheMapOfTheWorkingReliefFillsTheGraphicAreaAndAFlatReliefOnlyClears) {
    // The map fills the graphic area but for a margin of 2 pixels.
    const TAreaRecord g = ScreenLayout.GraphicArea;
    const TRows rows = DomeRows();
    const TReliefHeader h = HeaderFor(rows, 0.5f, 20, 10, 0, 1500);
    WriteFile(kWorkReliefFile, Bytes(h, rows));
    Run(1746);
    const TLevelMap m =
        MakeReliefLevelMap(h, g.right - g.left - 4, g.bottom - g.top - 4, RowsOf(rows), {});
    ASSERT_EQ(m.Width, 796);
    ASSERT_EQ(m.Height, 376);
    ASSERT_GT(std::count(m.Pixels.begin(), m.Pixels.end(), kLevelMapLine), 500);
    for (int y = 0; y < m.Height; ++y)
        for (int x = 0; x < m.Width; ++x)
            ASSERT_EQ(Host().Fb().At(g.left + 2 + x, g.top + 2 + y) & 0xFFFFFF,
                      RasterRgb(m.At(x, y)))
                << x << "," << y;
    const bool same = MatchReferencePicture(Host().Fb(), "tests/relief/data/ReliefLevelLines.png");

    // A flat relief over the map: the view background alone, as an empty view shows it.
    const TRows flat(30, std::vector<int16_t>(40, 12));
    WriteFile(kWorkReliefFile, Bytes(HeaderFor(flat, 0.5f, 20, 10, 12, 12), flat));
    Run(1746);
    const host::Framebuffer shown = Host().Fb();
    DrawViewBackground();
    for (int y = g.top; y <= g.bottom; ++y)
        for (int x = g.left; x <= g.right; ++x)
            ASSERT_EQ(shown.At(x, y), Host().Fb().At(x, y)) << x << "," << y;
    if (!same) GTEST_SKIP() << "reference written";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
