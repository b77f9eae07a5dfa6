// Grey TIFF height maps read into relief files: 16-bit and 8-bit samples, both byte orders, the
// point pitch from the resolution, only the first image, and pictures that are not read; height
// maps that ImageMagick wrote (fixtures/make_tiff.sh) with their directory beyond 64 KiB.
#include "relief/core/TiffRelief.h"
#include "relief/core/PictureRelief.h"
#include "tests/relief/TiffFixture.h"
#include "tests/support/Session.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace vumo::test {
namespace {

class TiffRelief : public SessionTest {
  protected:
    // The heights of the relief file, row by row, and its header.
    std::vector<int16_t> Import(const TTiffLayout& layout, int16_t& status, TReliefHeader& header) {
        WriteFile("map.tif", Tiff(layout));
        ImportReliefPicture("map.tif", "map.TMR", 0, status);
        const std::string file = ReadFile("map.TMR");
        if (file.size() < 128) return {};
        std::memcpy(&header, file.data(), 128);
        std::vector<int16_t> heights((file.size() - 128) / 2);
        std::memcpy(heights.data(), file.data() + 128, heights.size() * 2);
        return heights;
    }
};

TEST_F(TiffRelief, TurnsSamplesIntoHeightsInEitherByteOrder) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big);
        int16_t status = 1;
        TReliefHeader h;
        const auto heights = Import({big, 16, 2, 2, {0, 1, 65535, 32768}}, status, h);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(heights, (std::vector<int16_t>{-16384, -16383, 16383, 0}));
        EXPECT_EQ(+h.Rows, 2);
        EXPECT_EQ(+h.Columns, 2);
        EXPECT_EQ(+h.MinHeight, -16384);
        EXPECT_EQ(+h.MaxHeight, 16383);
        EXPECT_FLOAT_EQ(+h.ZStep, 0.0001f);
        EXPECT_FLOAT_EQ(+h.PitchX, 0.05f);
        EXPECT_EQ(h.Description.view(), "map");
    }
    int16_t status = 1;
    TReliefHeader h;
    EXPECT_EQ(Import({false, 8, 3, 1, {0, 7, 255}}, status, h), (std::vector<int16_t>{0, 7, 255}));
    EXPECT_FLOAT_EQ(+h.ZStep, 0.01f);
}

TEST_F(TiffRelief, APictureThatEndsEarlyGivesTheRowsItHolds) {
    // The directory claims 60000 x 60000 samples; the file holds one row and a half.
    int16_t status = 1;
    TReliefHeader h;
    std::vector<uint32_t> samples(90000, 7);
    const auto heights = Import({false, 8, 60000, 60000, samples}, status, h);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(+h.Rows, 1);
    EXPECT_EQ(+h.Columns, 60000);
    ASSERT_EQ(heights.size(), 60000u);
    EXPECT_EQ(heights.front(), 7);
    EXPECT_EQ(heights.back(), 7);
}

TEST_F(TiffRelief, ThePitchFollowsTheResolution) {
    struct Case {
        int unit;
        int32_t numerator, denominator;
        float pitch;
    };
    for (const Case& c : {Case{2, 254, 1, 0.1f}, Case{3, 100, 1, 0.1f}, Case{3, 1000, 4, 0.04f},
                          Case{1, 10, 1, 0.05f}}) {
        int16_t status = 1;
        TReliefHeader h;
        TTiffLayout layout{false, 8, 2, 1, {1, 2}};
        layout.unit = c.unit, layout.numerator = c.numerator, layout.denominator = c.denominator;
        Import(layout, status, h);
        EXPECT_FLOAT_EQ(+h.PitchX, c.pitch) << c.unit;
        EXPECT_FLOAT_EQ(+h.PitchY, c.pitch) << c.unit;
    }
}

TEST_F(TiffRelief, ReadsTwoStripsWhoseOffsetsStandInTheEntry) {
    int16_t status = 1;
    TReliefHeader h;
    TTiffLayout layout{false, 16, 2, 2, {0, 1, 65535, 32768}};
    layout.twoShortStrips = true;
    EXPECT_EQ(Import(layout, status, h), (std::vector<int16_t>{-16384, -16383, 16383, 0}));
    EXPECT_EQ(status, 0);
}

TEST_F(TiffRelief, ReadsImageMagicksHeightMapsWhoseDirectoryLiesBeyond64KiB) {
    // 190 x 180 samples at 254 pixels per inch; the directory, the resolutions and the list of
    // strip offsets follow the samples. ImageMagick's own reading of some samples lies beside.
    for (const char* name : {"height16_lsb", "height16_msb"}) {
        SCOPED_TRACE(name);
        const std::string tiff = Fixture(std::string(name) + ".tif");
        ASSERT_GT(tiff.size(), 65536u);
        WriteFile("map.tif", tiff);
        int16_t status = 1;
        ImportReliefPicture("map.tif", "map.TMR", 0, status);
        EXPECT_EQ(status, 0);
        const std::string file = ReadFile("map.TMR");
        ASSERT_EQ(file.size(), 128u + 2u * 190 * 180);
        TReliefHeader h;
        std::memcpy(&h, file.data(), 128);
        EXPECT_EQ(+h.Columns, 190);
        EXPECT_EQ(+h.Rows, 180);
        EXPECT_NEAR(+h.PitchX, 0.1, 1e-6);
        EXPECT_NEAR(+h.PitchY, 0.1, 1e-6);
        std::istringstream samples(Fixture(std::string(name) + ".txt"));
        int checked = 0, lowest = 65535, highest = 0;
        for (int x, y, s; samples >> x >> y >> s; ++checked) {
            int16_t v = 0;
            std::memcpy(&v, file.data() + 128 + 2 * (size_t(y) * 190 + size_t(x)), 2);
            EXPECT_EQ(v, (s - 32768) / 2) << x << "," << y;
            lowest = std::min(lowest, s), highest = std::max(highest, s);
        }
        EXPECT_EQ(checked, 30);
        EXPECT_LT(lowest, highest); // the samples compared are not all alike
    }
}

TEST_F(TiffRelief, ReadsOnlyTheFirstImageAndLeavesOtherPicturesEmpty) {
    int16_t status = 1;
    TReliefHeader h;
    TTiffLayout two{false, 8, 2, 1, {4, 5}};
    two.secondImage = true;
    EXPECT_EQ(Import(two, status, h), (std::vector<int16_t>{4, 5}));
    EXPECT_EQ(status, 0);
    TTiffLayout rgb{false, 8, 2, 1, {4, 5}};
    rgb.photometric = 2;
    Import(rgb, status, h);
    EXPECT_EQ(status, -3);
    EXPECT_EQ(ReadFile("map.TMR"), "");
    TTiffLayout packed{false, 8, 2, 1, {4, 5}};
    packed.compression = 5;
    Import(packed, status, h);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(ReadFile("map.TMR"), "");
}

TEST_F(TiffRelief, RefusesADirectoryThatClaimsMoreEntriesThanTheFileHolds) {
    // A readable image whose directory claims 65,535 entries in a file of 232 bytes (the input
    // kept in fuzz/regressions/pictures): each entry read was a seek and four reads past the end.
    std::string tiff = Tiff({false, 8, 2, 2, {1, 2, 3, 4}});
    tiff[8] = char(0xFF), tiff[9] = char(0xFF);
    tiff.resize(232, '\0');
    std::ifstream kept(std::filesystem::path(SourceDir()) /
                           "fuzz/regressions/pictures/tiff-directory-of-65535-entries.tif",
                       std::ios::binary);
    std::ostringstream keptBytes;
    keptBytes << kept.rdbuf();
    EXPECT_EQ(tiff, keptBytes.str());
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big);
        std::string file = big ? Tiff({true, 8, 2, 2, {1, 2, 3, 4}}) : tiff;
        if (big) file[8] = char(0xFF), file[9] = char(0xFF), file.resize(232, '\0');
        WriteFile("map.tif", file);
        int16_t status = 1;
        ImportReliefPicture("map.tif", "map.TMR", 0, status);
        EXPECT_EQ(status, -4);
        EXPECT_EQ(ReadFile("map.TMR"), "");
    }
    // A directory that starts beyond the end of the file is refused alike.
    std::string beyond = Tiff({false, 8, 2, 2, {1, 2, 3, 4}});
    beyond[4] = char(0xF0), beyond[5] = char(0x0F);
    WriteFile("map.tif", beyond);
    int16_t status = 1;
    ImportReliefPicture("map.tif", "map.TMR", 0, status);
    EXPECT_EQ(status, -4);
}

// The import into a relief says why such a picture brings nothing.
class TiffReliefImport : public VecTest {};

TEST_F(TiffReliefImport, ADirectoryBeyondTheFileIsRefusedWithAMessage) {
    std::string tiff = Tiff({false, 8, 2, 2, {1, 2, 3, 4}});
    tiff[8] = char(0xFF), tiff[9] = char(0xFF);
    tiff.resize(232, '\0');
    WriteFile("map.tif", tiff);
    AnswerBoxes();
    ImportPictureToRelief(Str255("map.tif"), "map.TMR");
    EXPECT_EQ(TakeBox(), GetText(4451, -39).str());
    EXPECT_EQ(ReadFile("map.TMR"), "");
    EXPECT_TRUE(Host().ScriptDone());
}

} // namespace
} // namespace vumo::test
