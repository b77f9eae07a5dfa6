// Grey TIFF height maps read into relief files: 16-bit and 8-bit samples, both byte orders, the
// point pitch from the resolution, only the first image, and pictures that are not read; height
// maps that ImageMagick, Pillow and tiffcp wrote (fixtures/make_tiff.sh, make_height_maps.py).
// Reliefs written as 16-bit TIFF pictures that tiffinfo and Pillow read, RAW height files and
// the outside converter's part.
#include "relief/core/TiffRelief.h"
#include "relief/core/PictureRelief.h"
#include "state/WorkFiles.h"
#include "tests/relief/TiffFixture.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Session.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Where the exported TIFF's samples begin: behind the header, the eleven entries and the two
// resolutions.
constexpr size_t kExportedSamplesAt = 8 + 2 + 11 * 12 + 4 + 16;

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

// The heights of a relief file, its header and whether it holds one.
struct TReliefRead {
    TReliefHeader header;
    std::vector<int16_t> heights;
};
TReliefRead ReadTiffRelief(const std::string& file) {
    TReliefRead r;
    if (file.size() < 128) return r;
    std::memcpy(&r.header, file.data(), 128);
    r.heights.resize((file.size() - 128) / 2);
    std::memcpy(r.heights.data(), file.data() + 128, r.heights.size() * 2);
    return r;
}

// An int16 relief file of the rows (top row first) with the range given.
std::string ReliefFile(const std::vector<std::vector<int16_t>>& rows, int16_t lowest,
                       int16_t highest, float pitchX = 0.1f, float pitchY = 0.2f) {
    TReliefHeader h;
    BuildReliefHeader(h, uint16_t(rows.size()), uint16_t(rows[0].size()), lowest, highest, pitchX,
                      pitchY, 0.001f, 0, 0, 0, "r");
    std::string f(reinterpret_cast<const char*>(&h), 128);
    for (const auto& row : rows)
        f.append(reinterpret_cast<const char*>(row.data()), row.size() * 2);
    return f;
}

std::string ToolOutput(const std::string& command) {
    return CommandOutput(command);
}

TEST_F(TiffRelief, ReadsTheHeightMapsThatPillowAndTiffcpWrote) {
    // make_height_maps.py: Pillow's own reading of every sample lies beside each picture.
    struct Case {
        const char* name;
        int columns, rows, bits;
        float pitch;
    };
    std::string littleRows;
    for (const Case& c : {Case{"grey16_ii", 4, 3, 16, 0.1f}, Case{"grey16_mm", 4, 3, 16, 0.1f},
                          Case{"grey8_254dpi", 5, 2, 8, 0.1f}, Case{"grey8_plain", 5, 2, 8, 0.05f},
                          Case{"two_images", 3, 2, 16, 0.05f}}) {
        SCOPED_TRACE(c.name);
        WriteFile("map.tif", Fixture(std::string(c.name) + ".tif"));
        int16_t status = 1;
        ImportReliefPicture("map.tif", "map.TMR", 1, status);
        EXPECT_EQ(status, 0);
        const std::string file = ReadFile("map.TMR");
        const TReliefRead r = ReadTiffRelief(file);
        ASSERT_EQ(+r.header.Columns, c.columns);
        ASSERT_EQ(+r.header.Rows, c.rows);
        ASSERT_EQ(r.heights.size(), size_t(c.columns * c.rows));
        EXPECT_NEAR(+r.header.PitchX, c.pitch, 1e-6);
        EXPECT_NEAR(+r.header.PitchY, c.pitch, 1e-6);
        EXPECT_FLOAT_EQ(+r.header.ZStep, c.bits == 16 ? 0.0001f : 0.01f);
        EXPECT_FLOAT_EQ(+r.header.ZMin, c.bits == 16 ? -3.2768f : 0.0f);
        std::istringstream samples(Fixture(std::string(c.name) + ".txt"));
        int checked = 0, lowest = 65535, highest = -65535;
        for (int x, y, s; samples >> x >> y >> s; ++checked) {
            const int v = c.bits == 16 ? (s - 32768) / 2 : s;
            EXPECT_EQ(r.heights[size_t(y * c.columns + x)], v) << x << "," << y;
            lowest = std::min(lowest, v), highest = std::max(highest, v);
        }
        EXPECT_EQ(checked, c.columns * c.rows);
        EXPECT_EQ(+r.header.MinHeight, lowest);
        EXPECT_EQ(+r.header.MaxHeight, highest);
        // The big-endian copy gives the same relief, byte for byte.
        if (std::string(c.name) == "grey16_ii") littleRows = file;
        if (std::string(c.name) == "grey16_mm") EXPECT_EQ(file, littleRows);
    }
}

TEST_F(TiffRelief, CutsAFileAfterItsFirstImage) {
    WriteFile("two.tif", Fixture("two_images.tif"));
    bool several = false;
    TruncateTiffToFirstImage("two.tif", several);
    EXPECT_TRUE(several);
    // libtiff now finds one directory; the file keeps its bytes.
    const std::string info = ToolOutput("tiffinfo '" + Path("two.tif").string() + "' 2>&1");
    EXPECT_NE(info.find("Image Width: 3 Image Length: 2"), std::string::npos) << info;
    EXPECT_EQ(info.find("Image Width: 6"), std::string::npos) << info;
    EXPECT_EQ(ReadFile("two.tif").size(), Fixture("two_images.tif").size());
    TruncateTiffToFirstImage("two.tif", several);
    EXPECT_FALSE(several);
}

TEST_F(TiffRelief, RefusesCompressedColourAndEndlessPicturesLeavingNoRelief) {
    std::string loop = Tiff({false, 8, 2, 1, {4, 5}});
    loop[82] = 8; // the next directory is the first one again
    std::string noEntries = Tiff({false, 8, 2, 1, {4, 5}});
    noEntries[8] = 0;
    TTiffLayout twoLoop{true, 8, 2, 1, {4, 5}};
    twoLoop.secondImage = true;
    std::string backAgain = Tiff(twoLoop);
    backAgain[91] = 8; // the empty second directory leads back to the first (big-endian)
    struct Case {
        const char* what;
        std::string tiff;
        int16_t status;
    };
    for (const Case& c :
         {Case{"rgb", Fixture("rgb.tif"), -3}, Case{"packbits", Fixture("grey16_packbits.tif"), -2},
          Case{"loop", loop, -4}, Case{"no entries", noEntries, -4},
          Case{"loop through a second directory", backAgain, -4}}) {
        SCOPED_TRACE(c.what);
        WriteFile("map.TMR", ReliefFile({{1, 2}, {3, 4}}, 1, 4));
        WriteFile("map.tif", c.tiff);
        int16_t status = 0;
        ImportReliefPicture("map.tif", "map.TMR", 0, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ReadFile("map.TMR"), "");
    }
}

TEST_F(TiffRelief, ReadsSixteenBitRowsOfAnyWidth) {
    // 40000 samples of 16 bits are 80000 bytes a row, more than one read of the file wrappers;
    // 65535 columns become 65534 at a pitch that keeps the width.
    for (const int width : {40000, 65535}) {
        SCOPED_TRACE(width);
        std::vector<uint32_t> samples(size_t(width) * 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint32_t(i * 7 % 65536);
        int16_t status = 1;
        TReliefHeader h;
        const auto heights = Import({false, 16, width, 2, samples}, status, h);
        EXPECT_EQ(status, 0);
        const int columns = std::min(width, 65534);
        ASSERT_EQ(+h.Columns, columns);
        ASSERT_EQ(heights.size(), size_t(columns) * 2);
        EXPECT_FLOAT_EQ(+h.PitchX, width == 65535 ? 0.05f / 65534 * 65535 : 0.05f);
        for (int r = 0; r < 2; ++r)
            for (const int c : {0, 1, columns / 2, columns - 1}) {
                const uint32_t s = samples[size_t(r) * size_t(width) + size_t(c)];
                EXPECT_EQ(heights[size_t(r * columns + c)], (int32_t(s) - 32768) / 2) << r << c;
            }
    }
}

TEST_F(TiffRelief, BuildsHeadersLikeTheReliefHeader) {
    for (const uint16_t columns : {uint16_t(65535), uint16_t(65534), uint16_t(3)}) {
        TReliefHeader tiff, relief;
        BuildTiffReliefHeader(tiff, 7, columns, "d", 1.5f, 2, 3, 0.01f, 0.2f, 0.3f, -5, 9);
        BuildReliefHeader(relief, 7, columns, -5, 9, 0.2f, 0.3f, 0.01f, 2, 3, 1.5f, "d");
        EXPECT_EQ(std::memcmp(&tiff, &relief, 128), 0) << columns;
        EXPECT_EQ(+tiff.Columns, columns == 65535 ? 65534 : columns);
    }
}

TEST_F(TiffRelief, ExportsAHeightMapThatPillowAndTiffinfoRead) {
    // 3 x 2 heights from -100 to 300: the lowest becomes 0, the highest 65535, the others in
    // proportion (halves to even), an empty point 0.
    WriteFile("r.TMR", ReliefFile({{-100, 100, 300}, {0, -32767, 50}}, -100, 300, 0.1f, 0.25f));
    ASSERT_TRUE(ExportReliefPicture("r.TMR", "out.tif", 1));
    const std::string tiff = ReadFile("out.tif");
    ASSERT_EQ(tiff.size(), kExportedSamplesAt + 12u);
    std::vector<uint16_t> samples(6);
    std::memcpy(samples.data(), tiff.data() + kExportedSamplesAt, 12);
    EXPECT_EQ(samples, (std::vector<uint16_t>{0, 32768, 65535, 16384, 0, 24576}));
    // A baseline TIFF: libtiff reads it without a word of warning (entries in ascending tag
    // order, the strip with its rows and byte count).
    const std::string info = ToolOutput("tiffinfo '" + Path("out.tif").string() + "' 2>&1");
    EXPECT_NE(info.find("Image Width: 3 Image Length: 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 100, 40 pixels/cm"), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 2"), std::string::npos) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    const std::string strips =
        ToolOutput("tiffdump '" + Path("out.tif").string() + "' 2>&1 | grep -E 'Strip|Rows'");
    EXPECT_NE(strips.find("StripByteCounts (279) LONG (4) 1<12>"), std::string::npos) << strips;
    const std::string pillow = ToolOutput(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]); "
        "print(p.size, list(p.getdata()))\" '" +
        Path("out.tif").string() + "' 2>&1");
    EXPECT_EQ(pillow, "(3, 2) [0, 32768, 65535, 16384, 0, 24576]\n");
    // ImageMagick reads the same samples, without a warning.
    const std::string magick =
        ToolOutput("/usr/bin/convert '" + Path("out.tif").string() +
                   "' -depth 16 -endian LSB gray:- 2>&1 | od -An -tu2 -v | tr -s ' \\n' ' '");
    EXPECT_EQ(magick, " 0 32768 65535 16384 0 24576 ") << magick;
    // Read back, the picture gives the heights in proportion: every point lies on the line
    // through the lowest and the highest.
    int16_t status = 1;
    ImportReliefPicture("out.tif", "back.TMR", 1, status);
    const TReliefRead back = ReadTiffRelief(ReadFile("back.TMR"));
    EXPECT_NEAR(+back.header.PitchX, 0.1, 1e-6);
    EXPECT_NEAR(+back.header.PitchY, 0.25, 1e-6);
    const std::vector<int> heights{-100, 100, 300, 0, -100, 50};
    for (size_t i = 0; i < heights.size(); ++i)
        EXPECT_NEAR(back.heights[i], -16384 + (heights[i] + 100) * 32767.0 / 400, 1.0) << i;
    // A relief of one height has no scale: every sample 0.
    WriteFile("flat.TMR", ReliefFile({{7, 7}, {7, 7}}, 7, 7));
    ASSERT_TRUE(ExportTiffRelief("flat.TMR", "flat.tif"));
    EXPECT_EQ(ReadFile("flat.tif").substr(kExportedSamplesAt), std::string(8, '\0'));
    // Nothing is written for an empty name, by the missing converter or from a relief that ends
    // early, whose old picture stays.
    EXPECT_FALSE(ExportReliefPicture("r.TMR", "", 1));
    EXPECT_FALSE(ExportReliefPicture("r.TMR", "none.tif", 2));
    EXPECT_FALSE(std::filesystem::exists(Path("none.tif")));
    std::string cut = ReliefFile({{1, 2, 3}, {4, 5, 6}}, 1, 6);
    cut.resize(cut.size() - 2);
    WriteFile("cut.TMR", cut);
    EXPECT_FALSE(ExportTiffRelief("cut.TMR", "out.tif"));
    EXPECT_EQ(ReadFile("out.tif"), tiff);
}

// A progress that asks to stop after the given number of rows.
class TStopAfter final : public TProgress {
  public:
    explicit TStopAfter(int rows) : rows_(rows) {}
    void Begin(int32_t) override {}
    void Step(int32_t done) override { done_ = done; }
    bool Cancelled() override { return done_ >= rows_; }

  private:
    int rows_, done_ = 0;
};

std::string Raw(uint32_t width, uint32_t height, uint32_t type, double x, double y,
                const std::vector<uint16_t>& samples) {
    TRawHeightHeader h;
    h.Width = width, h.Height = height, h.SampleType = type, h.ResolutionX = x, h.ResolutionY = y;
    std::string f(reinterpret_cast<const char*>(&h), 32);
    for (uint16_t s : samples) {
        f += char(s);
        if (type != 1) f += char(s >> 8);
    }
    return f;
}

TEST_F(TiffRelief, ReadsRawHeightFiles) {
    struct Case {
        const char* what;
        std::string raw;
        bool several, converted;
        float pitchX, pitchY;
        std::vector<int16_t> heights;
    };
    const std::vector<uint16_t> four{0, 1, 65535, 32768};
    for (const Case& c : {
             Case{"fixture",
                  Fixture("ramp16.raw"),
                  false,
                  true,
                  0.1f,
                  0.2f,
                  {-16384, -16383, 0, 0, 16383, 16383}},
             Case{"8 bits",
                  Raw(2, 2, 1, 254, 254, {0, 7, 200, 255}),
                  false,
                  true,
                  0.1f,
                  0.1f,
                  {0, 7, 200, 255}},
             Case{"no X resolution, several images",
                  Raw(2, 2, 2, 0, 127, four),
                  true,
                  true,
                  0.2f,
                  0.2f,
                  {-16384, -16383, 16383, 0}},
             Case{"no X resolution",
                  Raw(2, 2, 2, 0, 127, four),
                  false,
                  true,
                  0.05f,
                  0.05f,
                  {-16384, -16383, 16383, 0}},
             Case{"ends after two rows",
                  Raw(2, 5, 2, 254, 254, four),
                  false,
                  true,
                  0.1f,
                  0.1f,
                  {-16384, -16383, 16383, 0}},
             Case{"width 1", Raw(1, 4, 2, 254, 254, four), false, false, 0, 0, {}},
             Case{"height 1", Raw(4, 1, 2, 254, 254, four), false, false, 0, 0, {}},
             Case{"short header", Fixture("ramp16.raw").substr(0, 31), false, false, 0, 0, {}},
         }) {
        SCOPED_TRACE(c.what);
        WriteFile("h.raw", c.raw);
        WriteFile("h.TMR", ReliefFile({{1, 2}, {3, 4}}, 1, 4));
        TNoProgress progress;
        EXPECT_EQ(ImportRawRelief("h.raw", "h.TMR", "ramp", c.several, progress), c.converted);
        const TReliefRead r = ReadTiffRelief(ReadFile("h.TMR"));
        EXPECT_EQ(r.heights, c.heights);
        if (!c.converted) continue;
        EXPECT_EQ(size_t(r.header.Rows) * r.header.Columns, c.heights.size());
        EXPECT_NEAR(+r.header.PitchX, c.pitchX, 1e-6);
        EXPECT_NEAR(+r.header.PitchY, c.pitchY, 1e-6);
        EXPECT_EQ(+r.header.MinHeight, *std::min_element(c.heights.begin(), c.heights.end()));
        EXPECT_EQ(+r.header.MaxHeight, *std::max_element(c.heights.begin(), c.heights.end()));
        EXPECT_EQ(r.header.Description.view(), "ramp");
    }
    // A reading stopped after a row leaves no relief.
    WriteFile("h.raw", Raw(2, 3, 2, 254, 254, {1, 2, 3, 4, 5, 6}));
    TStopAfter stop(1);
    EXPECT_FALSE(ImportRawRelief("h.raw", "h.TMR", "ramp", false, stop));
    EXPECT_EQ(ReadFile("h.TMR"), "");
}

TEST_F(TiffRelief, WritesRawHeightFilesScaledAsTheTiff) {
    WriteFile("r.TMR", ReliefFile({{-100, 100, 300}, {0, -32767, 50}}, -100, 300, 0.1f, 0.25f));
    ASSERT_TRUE(WriteRawRelief("r.TMR", "r.raw"));
    const std::string raw = ReadFile("r.raw");
    ASSERT_EQ(raw.size(), 32u + 12u);
    TRawHeightHeader h;
    std::memcpy(&h, raw.data(), 32);
    EXPECT_EQ(h.HeaderSize, 32u);
    EXPECT_EQ(h.Width, 3u);
    EXPECT_EQ(h.Height, 2u);
    EXPECT_EQ(h.SampleType, 2u);
    EXPECT_NEAR(h.ResolutionX, 254, 1e-3);
    EXPECT_NEAR(h.ResolutionY, 101.6, 1e-3);
    ASSERT_TRUE(ExportTiffRelief("r.TMR", "r.tif"));
    EXPECT_EQ(raw.substr(32), ReadFile("r.tif").substr(kExportedSamplesAt));
}

TEST_F(TiffRelief, TheConverterRunsOnlyWhenItIsThere) {
    Host().realSpawn = false;
    WriteFile("map.tif", Fixture("two_images.tif"));
    EXPECT_FALSE(IsImageConverterPresent());
    int16_t status = 1;
    ImportReliefPicture("map.tif", "map.TMR", 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("map.TMR")));
    WriteFile("ImageConvert.exe", std::string(100000, 'x'));
    EXPECT_FALSE(IsImageConverterPresent());
    WriteFile("ImageConvert.exe", std::string(100001, 'x'));
    EXPECT_TRUE(IsImageConverterPresent());
    // The converter's result stands ready as it would after its run (the run is only recorded).
    const std::string result = Raw(2, 150, 2, 0, 127, std::vector<uint16_t>(300, 40000));
    WriteFile(kConverterRawFile, result);
    ImportReliefPicture("map.tif", "map.TMR", 0, status);
    ASSERT_EQ(Host().spawned.size(), 1u);
    EXPECT_EQ(Host().spawned[0], (std::vector<std::string>{
                                     "ImageConvert.exe", std::string("-i:") + kConverterTiffFile}));
    const TReliefRead r = ReadTiffRelief(ReadFile("map.TMR"));
    EXPECT_EQ(+r.header.Rows, 150);
    EXPECT_EQ(r.heights, std::vector<int16_t>(300, (40000 - 32768) / 2));
    // The picture held two images: the missing X resolution is the Y one.
    EXPECT_NEAR(+r.header.PitchX, 0.2, 1e-6);
    EXPECT_EQ(r.header.Description.view(), "map");
    EXPECT_FALSE(std::filesystem::exists(Path(kConverterRawFile)));
    EXPECT_FALSE(std::filesystem::exists(Path(kConverterTiffFile)));
    // The export hands a RAW file to the converter and removes it after the run.
    EXPECT_TRUE(ExportReliefPicture("map.TMR", "out.tif", 2));
    ASSERT_EQ(Host().spawned.size(), 2u);
    EXPECT_EQ(Host().spawned[1], (std::vector<std::string>{"ImageConvert.exe", "-i:out.raw"}));
    EXPECT_FALSE(std::filesystem::exists(Path("out.raw")));
    // The own reader and writer still work when asked for.
    ImportReliefPicture("map.tif", "map.TMR", 1, status);
    EXPECT_EQ(+ReadTiffRelief(ReadFile("map.TMR")).header.Rows, 2);
    EXPECT_TRUE(ExportReliefPicture("map.TMR", "out.tif", 1));
    EXPECT_EQ(ReadFile("out.tif").size(), kExportedSamplesAt + 12u);
    EXPECT_EQ(Host().spawned.size(), 2u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
