// Command 804 as a user runs it: a grey picture of bands from dark at the bottom to light at the
// top, then the step menu's entries in their order (size, pitch and levels, raster, diameters,
// circles, corner holes). Every grid point of the picture gets one circle of its level's diameter
// in its level's layer, the darker the band the lower the level, and every level layer gets the
// four corner holes outside the work area by their offsets.
#include "tests/relief/PhotoSessionFixture.h"
#include "tests/support/Reference.h"

#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "relief/workspace/HolePattern.h"
#include "state/LayerState.h"
#include "state/PhotoSettings.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct TCircle {
    double x, y, radius;
};

class HolePatternSession : public PhotoSessionFixture {
  protected:
    void SetUp() override {
        PhotoSessionFixture::SetUp();
        picture_ = "bands.bmp";
        // 24 x 32 pixels of 0.5 mm: four bands of eight rows, the darkest at the bottom.
        WriteFile(picture_, GreyBmp(24, 32, [](int, int r) { return 30 + 60 * (r / 8); }));
        s_ = ReadGroup<TStonePatternSettings>();
        s_.Pitch = 2, s_.LevelCount = kLevels;
        for (int k = 0; k < kLevels; ++k) s_.LevelDiameters[k] = 0.5f + 0.2f * k;
        s_.CornerKind = 1, s_.CornerDiameter = 3, s_.CornerOffsetX = 10, s_.CornerOffsetY = 5;
        WriteGroup(s_);
    }
    // The circles of a layer file, each from its start point and checked to be round.
    std::vector<TCircle> Circles(int16_t layer) {
        const std::string bytes = Slurp(host::RealPath(LayerFileName(layer).view()));
        std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
        std::vector<std::vector<TVectorRecord>> shapes;
        for (const TVectorRecord& p : r) {
            if (p.Op == OpMove || shapes.empty()) shapes.emplace_back();
            shapes.back().push_back(p);
        }
        std::vector<TCircle> circles;
        for (const auto& shape : shapes) {
            // The circle through three of its points.
            EXPECT_GT(shape.size(), 8u);
            if (shape.size() < 3) continue;
            const TVectorRecord &p = shape[0], &q = shape[shape.size() / 3],
                                &u = shape[2 * shape.size() / 3];
            const double d = 2 * (p.X * (q.Y - u.Y) + q.X * (u.Y - p.Y) + u.X * (p.Y - q.Y));
            const double pp = p.X * p.X + p.Y * p.Y, qq = q.X * q.X + q.Y * q.Y,
                         uu = u.X * u.X + u.Y * u.Y;
            TCircle c{(pp * (q.Y - u.Y) + qq * (u.Y - p.Y) + uu * (p.Y - q.Y)) / d,
                      (pp * (u.X - q.X) + qq * (p.X - u.X) + uu * (q.X - p.X)) / d, 0};
            c.radius = std::hypot(p.X - c.x, p.Y - c.y);
            for (const TVectorRecord& v : shape)
                EXPECT_NEAR(std::hypot(v.X - c.x, v.Y - c.y), c.radius, 1e-3);
            circles.push_back(c);
        }
        return circles;
    }
    static constexpr int kLevels = 6;
    TStonePatternSettings s_{};
};

TEST_F(HolePatternSession, TheStepMenuLeadsFromThePictureToCirclesPerLevelAndCornerHoles) {
    const std::string reliefBefore = ReadFile(kWorkReliefFile);
    host::Framebuffer menu;
    Step([] { return OpenIconMenuEntries() > 0; },
         [&] {
             // The menu at the right edge of the screen, below the top of the graphic area.
             const int top = ScreenLayout.GraphicArea.top;
             menu = CutPicture(Host().Fb(), Win.ScreenMaxX - 560, top, Win.ScreenMaxX, top + 460);
         });
    for (int entry : {1, 2, 3, 5, 6, 8}) {
        MenuEntry(entry);
        // Size, pitch and levels, diameters and corner holes ask in a dialog: confirmed.
        if (entry != 3 && entry != 6)
            Step([] { return true; }, [this] { Host().Input().Key(Key(host::VkF1, 59)); });
    }
    ASSERT_TRUE(RunMain(804)) << left_ << " steps left; " << Messages.LastBoxText << "; "
                              << OpenIconMenuTexts() << "; " << int(LayerFiles.HighestLayer);
    // The working relief is given back.
    EXPECT_EQ(ReadFile(kWorkReliefFile), reliefBefore);

    const int16_t first = static_cast<int16_t>(LayerFiles.HighestLayer / 2);
    std::map<double, std::set<int>> levelsOfRow; // levels met on each row of holes
    std::set<double> columns;
    size_t holes = 0;
    std::vector<TCircle> cornersOfFirst;
    for (int k = 0; k < kLevels; ++k) {
        std::vector<TCircle> c = Circles(static_cast<int16_t>(first + k));
        ASSERT_GE(c.size(), 4u) << k;
        const std::vector<TCircle> corners(c.end() - 4, c.end());
        c.resize(c.size() - 4);
        for (const TCircle& h : corners) EXPECT_NEAR(h.radius, 1.5, 1e-3);
        if (k == 0) cornersOfFirst = corners;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, cornersOfFirst[i].x, 1e-4);
            EXPECT_NEAR(corners[i].y, cornersOfFirst[i].y, 1e-4);
        }
        for (const TCircle& h : c) {
            EXPECT_NEAR(h.radius, s_.LevelDiameters[k] / 2, 1e-3) << k;
            levelsOfRow[std::round(h.y * 1000) / 1000].insert(k);
            columns.insert(std::round(h.x * 1000) / 1000);
        }
        holes += c.size();
    }
    // One hole per grid point, on a grid of the pitch; the picture's last column unused.
    ASSERT_GE(levelsOfRow.size(), 2u);
    ASSERT_GE(columns.size(), 2u);
    EXPECT_EQ(holes, levelsOfRow.size() * columns.size());
    EXPECT_EQ(levelsOfRow.size(), 8u);
    EXPECT_EQ(columns.size(), 5u);
    for (auto a = columns.begin(), b = std::next(a); b != columns.end(); ++a, ++b)
        EXPECT_NEAR(*b - *a, 2, 1e-3);
    for (auto a = levelsOfRow.begin(), b = std::next(a); b != levelsOfRow.end(); ++a, ++b)
        EXPECT_NEAR(b->first - a->first, 2, 1e-3);
    // One level along a row; the darker bands below in the lower levels, from the lowest to the
    // highest.
    int below = -1;
    for (const auto& [y, levels] : levelsOfRow) {
        ASSERT_EQ(levels.size(), 1u) << "row at Y " << y;
        EXPECT_GE(*levels.begin(), below) << "row at Y " << y;
        below = *levels.begin();
    }
    EXPECT_EQ(*levelsOfRow.begin()->second.begin(), 0);
    EXPECT_EQ(*levelsOfRow.rbegin()->second.begin(), kLevels - 1);

    // The corner holes outside the field of holes: half a pitch (the edge of the grid's cells)
    // and the offset beyond its outermost centres.
    const double x0 = *columns.begin() - 1 - 10, x1 = *columns.rbegin() + 1 + 10;
    const double y0 = levelsOfRow.begin()->first - 1 - 5;
    const double y1 = levelsOfRow.rbegin()->first + 1 + 5;
    const double expected[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(cornersOfFirst[i].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(cornersOfFirst[i].y, expected[i][1], 1e-3) << i;
    }

    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/HolePatternMenu.png"))
        GTEST_SKIP() << "reference written";
}

// A picture coarser than the pitch: 6 x 8 pixels of 4 mm under a pitch of 2 mm. The holes stand
// on the pitch's grid all the same, twice as many each way as the picture has pixels, each in
// the level of the pixel it lies in.
TEST_F(HolePatternSession, APictureCoarserThanThePitchGetsItsHolesAtThePitch) {
    std::string coarse = GreyBmp(6, 8, [](int, int r) { return 30 + 60 * (r / 2); });
    const uint32_t perMetre = 250; // 4 mm a pixel
    std::memcpy(&coarse[38], &perMetre, 4);
    std::memcpy(&coarse[42], &perMetre, 4);
    WriteFile(picture_, coarse);
    for (int entry : {1, 2, 3}) {
        MenuEntry(entry);
        if (entry != 3)
            Step([] { return true; }, [this] { Host().Input().Key(Key(host::VkF1, 59)); });
    }
    Step([] { return OpenIconMenuEntries() > 0; },
         [this] { Host().Input().Key(Key(host::VkEscape, 1)); });
    ASSERT_TRUE(RunMain(804)) << left_ << " steps left; " << Messages.LastBoxText;
    const int16_t first = static_cast<int16_t>(LayerFiles.HighestLayer / 2);
    std::map<double, std::set<int>> levelsOfRow;
    std::set<double> columns;
    size_t holes = 0;
    for (int k = 0; k < kLevels; ++k) {
        const std::string bytes =
            Slurp(host::RealPath(LayerFileName(static_cast<int16_t>(first + k)).view()));
        for (size_t at = 0; at + sizeof(TVectorRecord) <= bytes.size();
             at += sizeof(TVectorRecord)) {
            TVectorRecord r;
            std::memcpy(&r, bytes.data() + at, sizeof r);
            if (r.Op != OpMove) continue;
            ++holes;
            levelsOfRow[std::round(r.Y * 1000) / 1000].insert(k);
            columns.insert(std::round(r.X * 1000) / 1000);
        }
    }
    // 12 columns (the last unused) and 16 rows of the grid, 2 mm apart.
    EXPECT_EQ(columns.size(), 11u);
    EXPECT_EQ(levelsOfRow.size(), 16u);
    EXPECT_EQ(holes, columns.size() * levelsOfRow.size());
    for (auto a = columns.begin(), b = std::next(a); b != columns.end(); ++a, ++b)
        EXPECT_NEAR(*b - *a, 2, 1e-3);
    for (auto a = levelsOfRow.begin(), b = std::next(a); b != levelsOfRow.end(); ++a, ++b)
        EXPECT_NEAR(b->first - a->first, 2, 1e-3);
    // Each row of holes in the level of the picture's row nearest to it (a hole half-way between
    // two takes the even one): the bands from the bottom, grey 30, 90, 150 and 210, are levels 0,
    // 2, 3 and 5 of the six.
    const int bandLevel[4] = {0, 2, 3, 5};
    int i = 0;
    for (const auto& [y, in] : levelsOfRow) {
        ASSERT_EQ(in.size(), 1u) << "row at Y " << y;
        const int pixelRow = std::min(static_cast<int>(std::nearbyint(i / 2.0)), 7);
        EXPECT_EQ(*in.begin(), bandLevel[pixelRow / 2]) << "row " << i;
        ++i;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
