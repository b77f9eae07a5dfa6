// Hole patterns: a grey picture (written by outside tools) made the working relief becomes one
// point mark per grid point in the layer of its grey level; the marks become circles of each
// level's diameter, and the corner holes sit outside the work area by their offsets.
#include "relief/workspace/HolePattern.h"
#include "relief/photo/HoleRaster.h"

#include "frame/ParamLoad.h"
#include "platform/HGRAF.h"
#include "relief/core/PictureRelief.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Paths.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecs = std::vector<TVectorRecord>;

TEST(HoleLevels, NearestLevelWithHalvesToTheEvenOne) {
    struct TCase {
        double value;
        bool empty;
        int level;
    };
    // Six levels over heights 0 .. 100.
    const TCase cases[] = {{49, false, 2},  {50, false, 2},  {70, false, 4},  {0, false, 0},
                           {100, false, 5}, {150, false, 5}, {-20, false, 0}, {90, true, 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(HoleLevel(c.value, 0, 100, c.empty, 6), c.level) << c.value;
    EXPECT_EQ(HoleLevel(7, 5, 5, false, 6), 0); // no range: everything level 0
}

TEST(HoleLevels, TheLastColumnIsNeverUsed) {
    TReliefGrid grid;
    grid.Header.Rows = 3, grid.Header.Columns = 1, grid.Header.MaxHeight = 10;
    grid.Rows = {{0}, {5}, {10}};
    for (const TRecs& level : HoleLevelMarks(grid, 4)) EXPECT_TRUE(level.empty());
    grid.Header.Columns = 3, grid.Header.PitchX = 2, grid.Header.PitchY = 3;
    grid.Rows = {{0, 10, 10}, {5, 10, 0}, {10, 0, kEmptyReliefHeight}};
    const auto levels = HoleLevelMarks(grid, 3);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].size() + levels[1].size() + levels[2].size(), 12u); // 6 points, 2 records
    // Row 0 (the top) at Y = 3 x 3 - 1.5, its first point at X = 1: height 0, level 0.
    ASSERT_FALSE(levels[0].empty());
    EXPECT_EQ(+levels[0][0].X, 1.0f);
    EXPECT_EQ(+levels[0][0].Y, 7.5f);
    EXPECT_EQ(levels[1].size(), 2u); // the 5 of the middle row
    EXPECT_EQ(+levels[1][0].Y, 4.5f);
}

class HolePatternFiles : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadParamFile();
        LayerFiles.HighestLayer = 49;
        for (int k = 0; k <= 49; ++k) WriteFile(DrawingLayerFileName(k), "");
    }
    static std::string Fixture(const std::string& name) {
        std::ifstream in(std::filesystem::path(SourceDir()) / "tests/pictures" / name,
                         std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(HolePatternFiles, EveryGridPointLandsInTheLayerOfItsGrey) {
    // grey.pgm (13 x 5, greys 0 .. 244) as the 8-bit BMP that the picture tools wrote.
    WriteFile("grey8.bmp", Fixture("grey8.bmp"));
    std::istringstream pgm(Fixture("grey.pgm"));
    std::string magic;
    int width = 0, height = 0, most = 0;
    pgm >> magic >> width >> height >> most;
    std::vector<int> grey(static_cast<size_t>(width * height));
    for (int& g : grey) pgm >> g;
    ASSERT_TRUE(ImportPictureToRelief(Str255(Path("grey8.bmp").string()),
                                      WorkFile(kWorkReliefFile).view()));
    const int n = 6;
    int16_t first = 0;
    ASSERT_TRUE(CheckHolePatternLayers(n, first));
    EXPECT_EQ(first, 24);
    MakeHoleMarks(n, first);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefFileHeader(WorkFile(kWorkReliefFile).view(), h));
    size_t marks = 0;
    TReliefGrid grid;
    ASSERT_EQ(LoadAnyReliefGrid(WorkFile(kWorkReliefFile).view(), grid), TReliefLoadError::None);
    std::vector<std::pair<int, int>> levelOfGrey;
    for (int k = 0; k < n; ++k) {
        const TRecs level = ReadRecords(DrawingLayerFileName(first + k));
        ASSERT_EQ(level.size() % 2, 0u);
        for (size_t i = 0; i < level.size(); i += 2) {
            const double c = level[i].X / h.PitchX - 0.5, d = h.Rows - 0.5 - level[i].Y / h.PitchY;
            ASSERT_NEAR(c, std::round(c), 1e-3);
            ASSERT_NEAR(d, std::round(d), 1e-3);
            const int g = grey[static_cast<size_t>(std::lround(d) * width + std::lround(c))];
            const int16_t v =
                grid.Rows[static_cast<size_t>(std::lround(d))][static_cast<size_t>(std::lround(c))];
            EXPECT_EQ(k, HoleLevel(v, h.MinHeight, h.MaxHeight, false, n)) << g;
            levelOfGrey.push_back({g, k});
        }
        marks += level.size() / 2;
    }
    EXPECT_EQ(marks, static_cast<size_t>((width - 1) * height));
    // Darker greys never in a higher level than lighter ones, or never in a lower one.
    std::sort(levelOfGrey.begin(), levelOfGrey.end());
    bool rising = true, falling = true;
    for (size_t i = 1; i < levelOfGrey.size(); ++i) {
        rising = rising && levelOfGrey[i].second >= levelOfGrey[i - 1].second;
        falling = falling && levelOfGrey[i].second <= levelOfGrey[i - 1].second;
    }
    EXPECT_TRUE(rising || falling);
    EXPECT_NE(levelOfGrey.front().second, levelOfGrey.back().second);
    // The level layers are taken now: a second raster is refused (message 4028).
    AnswerBoxes(1);
    EXPECT_FALSE(CheckHolePatternLayers(n, first));

    TStonePatternSettings s = ReadGroup<TStonePatternSettings>();
    for (int k = 0; k < n; ++k) s.LevelDiameters[k] = 0.2f + 0.1f * k;
    const TRecs before = ReadRecords(DrawingLayerFileName(first + 3));
    HolesAsCircles(n, first, s);
    const TRecs circles = ReadRecords(DrawingLayerFileName(first + 3));
    // The circles in the order of the marks, each about its own mark.
    size_t starts = 0;
    for (const TVectorRecord& p : circles) {
        starts += p.Op == OpMove;
        ASSERT_GE(starts, 1u);
        const TVectorRecord& centre = before[2 * (starts - 1)];
        EXPECT_NEAR(std::hypot(p.X - centre.X, p.Y - centre.Y), 0.25, 1e-4);
    }
    EXPECT_EQ(starts, before.size() / 2);

    s.CornerKind = 1, s.CornerDiameter = 3, s.CornerOffsetX = 10, s.CornerOffsetY = 5;
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 40, 20}};
    ASSERT_TRUE(AppendCornerHoles(n, first, s));
    const TRecs withCorners = ReadRecords(DrawingLayerFileName(first));
    const float corners[4][2] = {{-10, -5}, {-10, 25}, {50, 25}, {50, -5}};
    for (const auto& c : corners) {
        int near = 0;
        for (const TVectorRecord& p : withCorners)
            near += std::fabs(std::hypot(p.X - c[0], p.Y - c[1]) - 1.5) < 1e-4;
        EXPECT_GT(near, 12) << c[0] << " " << c[1];
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
