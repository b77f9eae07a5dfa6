// The previews of height fields and pictures: PCX pictures of 1, 4 and 8 bits, reliefs of int16,
// LANG and float heights (flat and damaged headers among them), STL models, BMP pictures.
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "relief/core/MeshPreview.h"
#include "state/WorkFiles.h"
#include "tests/frame/PreviewFixture.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/relief/TiffFixture.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Cells of 202 x 202 at (100, 100): the in-cell forms draw from (101, 101).
const TButtonRect kCell{1, 100, 100, 302, 302};
constexpr int kX = 101, kY = 101;

class PcxPreview : public PreviewTest {};

TEST_F(PcxPreview, ShowsOnePlaneOf1_4And8BitsInGreys) {
    struct Case {
        int bits, width;
        std::vector<std::vector<uint8_t>> lines;
        std::vector<std::vector<int>> greys; // expected greys of the shown rows
    };
    const std::vector<Case> cases = {
        // One bit: black and white, highest bit first.
        {1,
         16,
         {{0xF0, 0x0F}, {0xAA, 0x55}},
         {{255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255},
          {255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255}}},
        // Four bits: the values 0-15 themselves, very dark greys, high half first.
        {4, 4, {{0x05, 0xAF}, {0xFF, 0x00}}, {{0, 5, 10, 15}, {15, 15, 0, 0}}},
        // Eight bits: the value is the grey; the line is padded to an even byte count, and the
        // run of 200s reaches from the end of the first line into the second.
        {8, 3, {{0, 128, 200, 200}, {200, 200, 255, 0}}, {{0, 128, 200}, {200, 200, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Fill(kBackdrop);
        WriteFile("pic.PCX", Pcx(c.bits, c.width, int(c.lines.size()), c.lines));
        PreviewPcxFileInCell("pic.PCX", kCell);
        for (size_t row = 0; row < c.greys.size(); ++row)
            for (size_t x = 0; x < c.greys[row].size(); ++x)
                EXPECT_EQ(Pixel(kX + int(x), kY + int(row)), Grey(c.greys[row][x]))
                    << row << "," << x;
        // Drawn at scale 1: nothing below the last row, nothing right of the last column but the
        // repeated last column (the column table reaches one past it).
        EXPECT_EQ(Pixel(kX, kY + int(c.greys.size())), kBackdrop);
        EXPECT_EQ(Pixel(kX + c.width + 1, kY), kBackdrop);
    }
}

TEST_F(PcxPreview, RefusesWhatItCannotDecodeAndStopsAtTheEndOfTheData) {
    const std::vector<std::vector<uint8_t>> lines = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    std::string threePlanes = Pcx(8, 4, 3, lines, 3);
    std::string twoBits = Pcx(2, 4, 3, lines);
    std::string inverted = Pcx(8, 4, 3, lines);
    inverted[4] = 9; // Xmin beyond Xmax
    for (const std::string& file :
         {threePlanes, twoBits, inverted, Pcx(8, 4, 3, lines).substr(0, 100)}) {
        Fill(kBackdrop);
        WriteFile("bad.pcx", file);
        PreviewPcxFileInCell("bad.pcx", kCell);
        EXPECT_EQ(CountNot(kBackdrop, 100, 100, 302, 302), 0);
    }
    // The data ends inside the third row: two rows are shown.
    Fill(kBackdrop);
    const std::string whole = Pcx(8, 4, 3, lines);
    WriteFile("cut.pcx", whole.substr(0, whole.size() - 2));
    PreviewPcxFileInCell("cut.pcx", kCell);
    EXPECT_EQ(Pixel(kX + 3, kY + 1), Grey(8));
    EXPECT_EQ(Pixel(kX, kY + 2), kBackdrop);
}

class ReliefPreview : public PreviewTest {};

TEST_F(ReliefPreview, ShowsAReliefAtScaleOneWithEmptyPointsWhite) {
    // 100 x 50 points in a 200 x 200 box: not enlarged. Heights rise to the right.
    std::vector<std::vector<int16_t>> rows(50, std::vector<int16_t>(100));
    for (auto& r : rows)
        for (int x = 0; x < 100; ++x) r[size_t(x)] = int16_t(10 * x);
    rows[5][5] = kEmptyReliefHeight;
    // The extension in lower case is taken like one in capitals.
    WriteFile("ramp.hrl", ReliefFile(rows, 0, 990));
    PreviewReliefFileInCell("ramp.hrl", kCell);
    EXPECT_NE(Pixel(kX + 99, kY + 49), kBackdrop);
    EXPECT_EQ(Pixel(kX + 100, kY), kBackdrop);
    EXPECT_EQ(Pixel(kX, kY + 50), kBackdrop);
    EXPECT_EQ(Pixel(kX + 5, kY + 5), 0xFFFFFFu);
    EXPECT_LT(Pixel(kX, kY) & 0xFF, Pixel(kX + 50, kY) & 0xFF);
    EXPECT_LT(Pixel(kX + 50, kY) & 0xFF, Pixel(kX + 99, kY) & 0xFF);
    EXPECT_EQ(Pixel(kX + 50, kY), Pixel(kX + 50, kY + 40));
}

TEST_F(ReliefPreview, FlatAndDamagedHeadersNeitherDivideByZeroNorReadBeyondTheFile) {
    // Equal lowest and highest heights: one grey over the whole relief.
    WriteFile("flat.HRL",
              ReliefFile(std::vector<std::vector<int16_t>>(8, std::vector<int16_t>(10, 7)), 7, 7));
    PreviewReliefFileInCell("flat.HRL", kCell);
    const uint32_t flat = Pixel(kX, kY);
    EXPECT_NE(flat, kBackdrop);
    EXPECT_EQ(Count(flat, kX, kY, kX + 9, kY + 7), 80);

    // No columns, no rows, and counts that a tiny file cannot hold.
    auto header = [](uint16_t rows, uint16_t columns, int16_t lowest, int16_t highest) {
        TReliefHeader h;
        BuildReliefHeader(h, rows, columns, lowest, highest, 1, 1, 1, 0, 0, 0, "");
        return Bytes(&h, sizeof h) + std::string(200, '\x11');
    };
    for (const std::string& file : {header(5, 0, 0, 10), header(0, 5, 0, 10)}) {
        Fill(kBackdrop);
        WriteFile("none.HRL", file);
        PreviewReliefFileInCell("none.HRL", kCell);
        EXPECT_EQ(CountNot(kBackdrop, 100, 100, 302, 302), 0);
    }
    for (const std::string& file : {header(60000, 60000, 0, 10), header(3, 50, 10, -10)}) {
        Fill(kBackdrop);
        WriteFile("short.HRL", file);
        PreviewReliefFileInCell("short.HRL", kCell);
        EXPECT_NE(Pixel(kX, kY), kBackdrop);
    }
}

// A LANG relief: the 128-byte header, rows padded to 8 heights.
std::string LangRelief(const std::vector<std::vector<int16_t>>& rows, int16_t lowest,
                       int16_t highest) {
    std::string h(128, '\0');
    const auto r = uint16_t(rows.size()), c = uint16_t(rows[0].size());
    std::memcpy(&h[9], &r, 2);
    std::memcpy(&h[11], &c, 2);
    std::memcpy(&h[29], &lowest, 2);
    std::memcpy(&h[31], &highest, 2);
    for (auto row : rows) {
        row.resize((row.size() + 7) / 8 * 8, 0);
        h += std::string(reinterpret_cast<const char*>(row.data()), row.size() * 2);
    }
    return h;
}

TEST_F(ReliefPreview, LangReliefsSkipTheirRowPaddingAndStayFlatWithoutAHeightRange) {
    // Six rows: a file must hold more than 128 words to count as a relief.
    std::vector<std::vector<int16_t>> rows(6, std::vector<int16_t>(10));
    for (auto& r : rows)
        for (int x = 0; x < 10; ++x) r[size_t(x)] = int16_t(10 * x);
    // A name without extension is a LANG relief too.
    for (const char* name : {"lang.rlf", "lang"}) {
        Fill(kBackdrop);
        WriteFile(name, LangRelief(rows, 0, 90));
        PreviewLangRelief(name, kCell);
        const double f = double(Gfx.PaletteSize - 32) / 90;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(Pixel(kX + x, kY + y),
                          Grey(int((std::nearbyint(10 * x * f) + 32)) & 0xFF))
                    << x;
        EXPECT_EQ(Pixel(kX, kY + 6), kBackdrop);
    }
    Fill(kBackdrop);
    WriteFile("flat.RLF",
              LangRelief(std::vector<std::vector<int16_t>>(9, std::vector<int16_t>(3, 5)), 5, 5));
    PreviewLangRelief("flat.RLF", kCell);
    EXPECT_EQ(Count(Grey(32), kX, kY, kX + 2, kY + 8), 27);
}

// A float relief: the header, then rows of float heights.
std::string FloatRelief(const std::vector<std::vector<float>>& rows, float lowest, float highest,
                        uint16_t columns = 0) {
    TReliefHeader h;
    h.Format = h.Kind = 10;
    h.Rows = uint16_t(rows.size());
    h.Columns = columns ? columns : uint16_t(rows[0].size());
    h.ZMin = lowest, h.ZMax = highest;
    std::string f(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto& r : rows)
        f += std::string(reinterpret_cast<const char*>(r.data()), r.size() * 4);
    return f;
}

TEST_F(ReliefPreview, FloatReliefsKeepTheirGreysInRange) {
    // A point far above the highest height stays white, one below the lowest black.
    WriteFile("f.HRS",
              FloatRelief({{0.0f, 5.0f, 1e7f, -3.0f}, {10.0f, 10.0f, 10.0f, 10.0f}}, 0.0f, 10.0f));
    PreviewFloatRelief("f.HRS", kCell);
    const double f = double(Gfx.PaletteSize - 32) / 10;
    EXPECT_EQ(Pixel(kX, kY), Grey(0));
    EXPECT_EQ(Pixel(kX + 1, kY), Grey(int(std::nearbyint(5 * f))));
    EXPECT_EQ(Pixel(kX + 2, kY), Grey(255));
    EXPECT_EQ(Pixel(kX + 3, kY), Grey(0));
    EXPECT_EQ(Pixel(kX, kY + 1), Grey(int(std::nearbyint(10 * f))));

    // Equal heights: flat. More columns than the row buffer holds: not shown.
    Fill(kBackdrop);
    WriteFile("flat.hrs", FloatRelief({{3.0f, 3.0f}, {3.0f, 3.0f}}, 3.0f, 3.0f));
    PreviewFloatRelief("flat.hrs", kCell);
    EXPECT_EQ(Count(Grey(0), kX, kY, kX + 1, kY + 1), 4);
    Fill(kBackdrop);
    WriteFile("wide.HRS", FloatRelief({{1.0f, 2.0f}}, 0.0f, 2.0f, 40000));
    PreviewFloatRelief("wide.HRS", kCell);
    EXPECT_EQ(CountNot(kBackdrop, 100, 100, 302, 302), 0);
}

TEST_F(ReliefPreview, ChoosesThePreviewByTheExtensionInAnyCase) {
    WriteFile("a.hrs", FloatRelief({{0.0f, 10.0f}}, 0.0f, 10.0f));
    WriteFile("b.Rlf", LangRelief(std::vector<std::vector<int16_t>>(9, {0, 90}), 0, 90));
    WriteFile("c.dxf", FloatRelief({{0.0f, 10.0f}}, 0.0f, 10.0f));
    for (const char* name : {"a.hrs", "b.Rlf"}) {
        Fill(kBackdrop);
        PreviewReliefByExtension(name, kCell);
        EXPECT_NE(Pixel(kX, kY), kBackdrop) << name;
    }
    Fill(kBackdrop);
    PreviewReliefByExtension("c.dxf", kCell);
    EXPECT_EQ(CountNot(kBackdrop, 100, 100, 302, 302), 0);
    EXPECT_TRUE(HasOneOfExtensions("x.TmR", ".HRL", ".tmr", ".BAK"));
    EXPECT_TRUE(HasOneOfExtensions("PROJECT\\noext", ".RLF", "", ".BAK"));
    EXPECT_FALSE(HasOneOfExtensions("x.hrlx", ".HRL", ".HRS", ""));
}

TEST_F(ReliefPreview, TiffHeightMapsShowAsReliefsAndLeaveNoScratchFile) {
    // 8-bit samples rising to the right, 20 x 10 points; an RGB picture shows nothing.
    TTiffLayout grey{false, 8, 20, 10, {}};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) grey.samples.push_back(uint32_t(x * 10));
    WriteFile("map.TIFF", Tiff(grey));
    TTiffLayout rgb = grey;
    rgb.photometric = 2;
    WriteFile("rgb.tif", Tiff(rgb));
    PreviewTiffHeightMap("map.TIFF", kCell);
    EXPECT_LT(Pixel(kX, kY + 5) & 0xFF, Pixel(kX + 19, kY + 5) & 0xFF);
    EXPECT_EQ(Pixel(kX + 20, kY), kBackdrop);
    EXPECT_EQ(Pixel(kX, kY + 10), kBackdrop);
    Fill(kBackdrop);
    PreviewTiffHeightMap("rgb.tif", kCell);
    EXPECT_EQ(CountNot(kBackdrop, 100, 100, 302, 302), 0);
    EXPECT_FALSE(std::filesystem::exists(Path(kPreviewReliefFile)));
}

TEST_F(ReliefPreview, PackedReliefsAreUnpackedIntoTheScratchRelief) {
    // A packed relief of 10 rows of 0 .. 90 in steps of 10; the helper relief's backup stays
    // untouched and no scratch file is left.
    std::string f = std::string("\x01\x02\x00\x03\x0a\x00\x04\x0a\x00\x06\x5a\x00\x3c", 13);
    f += std::string("\x00\x00\x00\x48", 4) + std::string(9, '\x0a');
    f += std::string(9, '\x0b');
    WriteFile("steps.hrp", f);
    WriteFile(kRelief1BackupFile, "the helper relief's backup");
    PreviewReliefByExtension("steps.hrp", kCell);
    EXPECT_LT(Pixel(kX, kY + 9) & 0xFF, Pixel(kX + 9, kY + 9) & 0xFF);
    EXPECT_EQ(Pixel(kX + 10, kY), kBackdrop);
    EXPECT_EQ(Pixel(kX, kY + 10), kBackdrop);
    EXPECT_EQ(ReadFile(kRelief1BackupFile), "the helper relief's backup");
    EXPECT_FALSE(std::filesystem::exists(Path(kPreviewReliefFile)));
}

TEST_F(ReliefPreview, PackedReliefsAreDrawnRowByRowWithoutAnyScratchFile) {
    // A folder holds the scratch relief's name: a preview that needed a relief file shows nothing.
    std::filesystem::create_directories(Path(kPreviewReliefFile));
    std::string f = std::string("\x01\x02\x00\x03\x0a\x00\x04\x0a\x00\x06\x5a\x00\x3c", 13);
    f += std::string("\x00\x00\x00\x48", 4) + std::string(9, '\x0a');
    f += std::string(9, '\x0b');
    WriteFile("steps.hrp", f);
    PreviewReliefByExtension("steps.hrp", kCell);
    EXPECT_LT(Pixel(kX, kY + 9) & 0xFF, Pixel(kX + 9, kY + 9) & 0xFF);
    EXPECT_EQ(Pixel(kX + 10, kY), kBackdrop);
    EXPECT_EQ(Pixel(kX, kY + 10), kBackdrop);
    // 66 KB that declare 65535 rows of 30000 points (3.9 GB unpacked): the lines the box shows,
    // from the one packed row and its repeats, fill the box.
    WriteFile("huge.hrp", PackedRepeats(65535, 30000, 65534));
    Fill(kBackdrop);
    PreviewReliefByExtension("huge.hrp", kCell);
    EXPECT_NE(Pixel(kX, kY), kBackdrop);
    EXPECT_EQ(Pixel(kX + 80, kY + 190), Pixel(kX, kY));
    EXPECT_EQ(Pixel(kX + 95, kY), kBackdrop) << "30000 of 65535: under half the width";
    // Rows wider than a relief holds are not shown at all.
    WriteFile("wide.hrp", PackedRepeats(65535, 65535, 65534));
    Fill(kBackdrop);
    PreviewReliefByExtension("wide.hrp", kCell);
    EXPECT_EQ(CountNot(kBackdrop, 100, 100, 302, 302), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Path(kPreviewReliefFile)));
}

// A binary STL of a pyramid over 40 x 20 mm, 10 mm high.
std::string PyramidStl() {
    const float apex[3] = {20, 10, 10};
    const float base[4][3] = {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}};
    std::string f(80, '\0');
    const uint32_t count = 4;
    f += std::string(reinterpret_cast<const char*>(&count), 4);
    for (int k = 0; k < 4; ++k) {
        std::string facet(50, '\0');
        std::memcpy(&facet[12], base[k], 12);
        std::memcpy(&facet[24], base[(k + 1) % 4], 12);
        std::memcpy(&facet[36], apex, 12);
        f += facet;
    }
    return f;
}

class StlPreview : public PreviewTest {
  protected:
    void SetUp() override {
        PreviewTest::SetUp();
        FilePreviews.MeshPreviewHook = RenderMeshPreview;
    }
};

TEST_F(StlPreview, ShowsTheModelFromAboveWithoutTouchingTheWorkFiles) {
    WriteFile("pyramid.stl", PyramidStl());
    WriteFile(kWorkReliefFile, "the working relief");
    WriteFile(kVekAR2, "a running operation's work file");
    PreviewStlFileInCell("pyramid.stl", kCell);
    // 186 points over the 40 mm side, the 20 mm side centred: the apex in the middle is the
    // brightest, the base darker, the points beside the model empty (white).
    // 186 points over the 40 mm side, the 20 mm side centred: the apex in the middle is the
    // brightest, the foot of the model dark, the points beside the model empty (white).
    const int cx = kX + 1 + 93, cy = kY + 1 + 93;
    EXPECT_GT(Pixel(cx, cy) & 0xFF, Pixel(cx - 60, cy) & 0xFF);
    EXPECT_LT(Pixel(kX + 2, cy) & 0xFF, 80u);
    EXPECT_EQ(Pixel(cx, kY + 1 + 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(kX + 1 + 186, cy), kBackdrop);
    // The size label of the cell form, below the relief.
    EXPECT_GT(CountNot(kBackdrop, 106, 289, 220, 301), 20);
    EXPECT_EQ(ReadFile(kWorkReliefFile), "the working relief");
    EXPECT_EQ(ReadFile(kVekAR2), "a running operation's work file");
    for (const char* scratch : {kWorkReliefSnapshotFile, kPreviewTrianglesFile, kPreviewReliefFile})
        EXPECT_FALSE(std::filesystem::exists(Path(scratch))) << scratch;
}

TEST_F(StlPreview, RefusesModelsOverTheSizeLimit) {
    WriteFile("huge.STL", "");
    std::filesystem::resize_file(Path("huge.STL"), 50000000);
    PreviewStlFileInCell("huge.STL", kCell);
    EXPECT_GT(Count(Colour(15), kX, kY, kX + 200, kY + 200), 30000);
    EXPECT_GT(Count(Colour(13), kX, kY, kX + 120, kY + 20), 0);
}

class PicturePreview : public PreviewTest {};

TEST_F(PicturePreview, ShowsBmpPicturesInGreysFromTheSecondRowOn) {
    // Red with the light grey left column of the fixture: greys 76 and 191.
    WriteFile("red.BMP", SolidBmp(4, 3, 0xFF0000));
    PreviewPictureFileInCell("red.BMP", 0, kCell);
    EXPECT_EQ(Pixel(kX, kY), kBackdrop);
    EXPECT_EQ(Pixel(kX, kY + 1), Grey(191));
    EXPECT_EQ(Pixel(kX + 1, kY + 1), Grey(76));
    EXPECT_EQ(Pixel(kX + 4, kY + 2), Grey(76));
    EXPECT_EQ(Pixel(kX + 5, kY + 1), kBackdrop);
    EXPECT_EQ(Pixel(kX, kY + 3), kBackdrop);
    // A kind other than BMP, GIF and JPEG draws nothing.
    Fill(kBackdrop);
    PreviewPictureFileInCell("red.BMP", 3, kCell);
    EXPECT_EQ(CountNot(kBackdrop, 100, 100, 302, 302), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
