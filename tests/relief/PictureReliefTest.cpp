// Pictures made reliefs and reliefs made pictures. The pictures are those Pillow and ImageMagick
// wrote (tests/pictures/make_picture_fixtures.sh, tests/relief/fixtures/make_pcx.sh), compared
// with the netpbm sources they were made of; our PCX and BMP pictures are opened by Pillow. A
// picture that cannot become a relief leaves the working relief and its backup byte for byte as
// they were.
#include "relief/core/PictureRelief.h"
#include "frame/ParamLoad.h"
#include "platform/DisplaySchemes.h"
#include "platform/HGRAF.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/relief/GreyBmp.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/relief/TiffFixture.h"
#include "tests/support/CommandOutput.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/ReliefPictures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string PictureFixture(const std::string& name) {
    return Bytes(fs::path(SourceDir()) / "tests/pictures" / name);
}

// A netpbm picture, plain (P2) or binary (P5): its grey values row by row.
struct TGrey {
    int width = 0, height = 0;
    std::vector<int> values;
    int At(int x, int y) const { return values[static_cast<size_t>(y * width + x)]; }
};
TGrey ReadPgm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    TGrey g;
    in >> magic >> g.width >> g.height >> maxValue;
    if (magic == "P5") {
        in.get();
        for (char c; in.get(c);) g.values.push_back(static_cast<uint8_t>(c));
    } else {
        for (int v; in >> v;) g.values.push_back(v);
    }
    return g;
}

uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + size_t(i)]);
    return v;
}

std::string RunTool(const std::string& command) {
    return CommandOutput(command + " 2>&1");
}

// Pillow's reading of a picture: its format, mode ("L" for a grey palette, "P" for another),
// width and height, then every pixel value (palette index or grey) row by row from the top, then
// the palette's red, green and blue at 0, 128, 255.
struct TPillow {
    std::string format, mode;
    int width = 0, height = 0;
    std::vector<int> pixels, palette;
    int At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};
TPillow Pillow(const fs::path& file) {
    const std::string out = RunTool(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "w, h = im.size; p = im.getpalette() or [0] * 768; "
        "print(im.format, im.mode, w, h, *[im.getpixel((x, y)) for y in range(h) for x in "
        "range(w)], "
        "*(p[3 * i + k] for i in (0, 128, 255) for k in range(3)))\" '" +
        file.string() + "'");
    std::istringstream in(out);
    TPillow p;
    in >> p.format >> p.mode >> p.width >> p.height;
    p.pixels.resize(static_cast<size_t>(std::max(0, p.width * p.height)));
    for (int& v : p.pixels) in >> v;
    p.palette.resize(9);
    for (int& v : p.palette) in >> v;
    EXPECT_TRUE(in) << out;
    return p;
}

class PictureRelief : public VecTest {
  protected:
    // The relief a picture becomes, written into the file; empty when none was made.
    TReliefFileContents Made(const std::string& file = "PIC.TMR") const {
        return ReadRelief(ReadFile(file));
    }
    Str255 Put(const std::string& name, const std::string& bytes) {
        WriteFile(name, bytes);
        return Str255(Path(name).string());
    }
    // Heights as millimetres above the relief's zero.
    static double Mm(const TReliefFileContents& r, int x, int y) {
        return r.Rows[size_t(y)][size_t(x)] * double(r.Header.ZStep);
    }
};

TEST_F(PictureRelief, EachPictureKindBecomesARowsFromTheTopReliefOfItsGreys) {
    const TGrey grey = ReadPgm(PictureFixture("grey.pgm"));
    const TGrey big = ReadPgm(PictureFixture("big.pgm"));
    const TGrey greyRle = ReadPgm(PictureFixture("grey8_rle.pgm"));
    struct Case {
        const char* name; // the extension as the file has it, in any case
        const char* fixture;
        const TGrey* source;
    } cases[] = {
        {"grey8.BmP", "grey8.bmp", &grey},
        {"grey8.Gif", "grey8.gif", &grey},
        {"big.gif", "big.gif", &big},
        // Run-length coded, as ImageMagick writes 8-bit palette BMPs.
        {"grey8_rle.BMP", "grey8_rle.bmp", &greyRle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ImportPictureToRelief(Put(c.name, PictureFixture(c.fixture)), "PIC.TMR"));
        const TReliefFileContents r = Made();
        ASSERT_EQ(+r.Header.Columns, c.source->width);
        ASSERT_EQ(+r.Header.Rows, c.source->height);
        ASSERT_EQ(r.Rows.size(), size_t(c.source->height));
        // Palette pictures may come as 0 .. 255 or as hundredths: the millimetres are the same,
        // within the one grey level that weighting the palette's colours may take off.
        const int hi = *std::max_element(c.source->values.begin(), c.source->values.end());
        for (int y = 0; y < c.source->height; ++y)
            for (int x = 0; x < c.source->width; ++x)
                ASSERT_NEAR(Mm(r, x, y), c.source->At(x, y) / 255.0 * 5.1, 0.0201) << x << "," << y;
        EXPECT_NEAR(r.Header.MaxHeight * double(r.Header.ZStep), hi / 255.0 * 5.1, 0.0201);
        EXPECT_FLOAT_EQ(r.Header.ZStep, r.Header.MaxHeight <= 255 ? 0.02f : 0.0002f)
            << "white stands 5.1 mm high in either scale";
        EXPECT_FLOAT_EQ(r.Header.ZMax, 25.5f);
    }
}

TEST_F(PictureRelief, TrueColourAndJpegPicturesStandFivePointOneMillimetresAtWhite) {
    // The colour picture's white corner and black corner; its red, green and blue quarters in
    // between by their grey.
    ASSERT_TRUE(ImportPictureToRelief(Put("c.bmp", PictureFixture("colour24.bmp")), "PIC.TMR"));
    TReliefFileContents r = Made();
    ASSERT_EQ(+r.Header.Columns, 6);
    ASSERT_EQ(+r.Header.Rows, 4);
    EXPECT_FLOAT_EQ(r.Header.ZStep, 0.0002f) << "hundredths of a grey level";
    EXPECT_NEAR(Mm(r, 0, 0), 5.1, 0.001) << "white, top left";
    EXPECT_EQ(r.Rows[3][5], 0) << "black, bottom right";
    EXPECT_GT(Mm(r, 4, 0), Mm(r, 1, 0)) << "green is lighter than red";
    EXPECT_GT(Mm(r, 1, 0), Mm(r, 1, 3)) << "red is lighter than blue";
    // JPEG: the grey picture's halves, 60 and 220 of 255, whatever scale the decoder gives.
    for (const char* name : {"grey.jpg", "grey_noapp0.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(
            ImportPictureToRelief(Put(std::string("p") + name, PictureFixture(name)), "PIC.TMR"));
        r = Made();
        ASSERT_EQ(+r.Header.Columns, 16);
        ASSERT_EQ(r.Rows.size(), 16u);
        for (int y : {0, 15})
            for (auto [x, grey] : {std::pair{0, 60}, std::pair{15, 220}})
                EXPECT_NEAR(Mm(r, x, y), grey / 255.0 * 5.1, 0.1);
        EXPECT_FLOAT_EQ(r.Header.PitchX, 25.4f / 72) << "no usable density: 72 dots per inch";
    }
    ASSERT_TRUE(
        ImportPictureToRelief(Put("c.JPEG", PictureFixture("colour300dpi.jpg")), "PIC.TMR"));
    r = Made();
    EXPECT_EQ(+r.Header.Columns, 32);
    EXPECT_NEAR(r.Header.PitchX, 0.084666, 1e-6);
    EXPECT_NEAR(r.Header.PitchY, 0.084666, 1e-6);
    EXPECT_GT(Mm(r, 24, 12), Mm(r, 8, 12)) << "the light grey quarter above the blue one";
}

TEST_F(PictureRelief, ThePitchOfEachSource) {
    // BMP: 1000 / pixels per metre (<= 0 counts as 1), reduced by tens while a side is longer
    // than 10 m.
    const auto bmp = [](int32_t ppmX, int32_t ppmY) {
        std::string b(54, '\0');
        std::memcpy(&b[38], &ppmX, 4), std::memcpy(&b[42], &ppmY, 4);
        return b;
    };
    const struct {
        int32_t ppmX, ppmY, width, height;
        float x, y;
    } bmps[] = {{2835, 2835, 100, 100, 0.35273f, 0.35273f},
                {1, 1, 20, 1, 100, 100},
                {0, -5, 3, 3, 1000, 1000},
                {1, 4000, 20000, 3, 0.1f, 0.000025f}};
    for (const auto& c : bmps) {
        float px = 0, py = 0;
        BmpPitch(bmp(c.ppmX, c.ppmY), px, py);
        while (float(c.width) * px > 10000 || float(c.height) * py > 10000) px /= 10, py /= 10;
        EXPECT_NEAR(px, c.x, c.x * 1e-4) << c.ppmX;
        EXPECT_NEAR(py, c.y, c.y * 1e-4) << c.ppmY;
        EXPECT_LE(float(c.width) * px, 10000);
    }
    // The grey raster import applies the same rule to a picture file.
    std::string wide = PictureFixture("grey8.bmp");
    const int32_t one = 1;
    std::memcpy(&wide[38], &one, 4), std::memcpy(&wide[42], &one, 4);
    ASSERT_TRUE(GreyRasterToRelief(Put("w.bmp", wide), PictureBmp, "PIC.TMR"));
    EXPECT_FLOAT_EQ(Made().Header.PitchX, 100) << "13 x 1000 mm is more than 10 m";
    // GIF: the longer side 100 mm; one pixel wide or high does not divide by zero.
    const struct {
        int32_t w, h;
        float pitch;
    } gifs[] = {{201, 101, 0.5f}, {101, 201, 0.5f}, {1, 9, 12.5f}, {1, 1, 100}};
    for (const auto& c : gifs) {
        float px = 0, py = 0;
        GifPitch(c.w, c.h, px, py);
        EXPECT_FLOAT_EQ(px, c.pitch);
        EXPECT_FLOAT_EQ(py, c.pitch);
    }
    for (const char* name : {"column1.gif", "row1.gif"}) {
        ASSERT_TRUE(GreyRasterToRelief(Put(name, PictureFixture(name)), PictureGif, "PIC.TMR"));
        EXPECT_FLOAT_EQ(Made().Header.PitchX, 12.5f) << name;
    }
}

// JPEG bytes: the start marker, then segments given as marker and data.
std::string Jpeg(std::initializer_list<std::pair<uint8_t, std::string>> segments,
                 std::string between = "") {
    std::string b = "\xFF\xD8";
    for (const auto& [marker, data] : segments) {
        b += between;
        b += '\xFF';
        b += static_cast<char>(marker);
        const size_t n = data.size() + 2;
        b += static_cast<char>(n >> 8), b += static_cast<char>(n & 0xFF);
        b += data;
    }
    return b;
}
std::string App0(int dx, int dy) {
    std::string d("JFIF\0\x01\x01\x01", 8);
    d += static_cast<char>(dx >> 8), d += static_cast<char>(dx & 0xFF);
    d += static_cast<char>(dy >> 8), d += static_cast<char>(dy & 0xFF);
    return d + std::string(2, '\0');
}

TEST_F(PictureRelief, TheJpegDensityWalk) {
    const struct {
        const char* what;
        std::string bytes;
        int dx, dy;
    } cases[] = {
        {"300 x 300", Jpeg({{0xE0, App0(300, 300)}}), 300, 300},
        {"the last APP0 counts",
         Jpeg({{0xE0, App0(300, 300)}, {0xDB, "xyz"}, {0xE0, App0(96, 200)}}), 96, 200},
        {"bytes before a marker and FF fill are stepped over",
         Jpeg({{0xE1, std::string(40, 'a')}, {0xE0, App0(150, 75)}},
              std::string("\0\x12\xFF\xFF", 4)),
         150, 75},
        {"a segment of length 0 still moves on",
         Jpeg({{0xE0, App0(1, 1)}}) + std::string("\xFF\xE2\0\0", 4) +
             Jpeg({{0xE0, App0(72, 72)}}).substr(2),
         72, 72},
        {"no APP0", Jpeg({{0xDB, "abc"}}), 0, 0},
        {"a cut APP0", Jpeg({{0xE0, App0(300, 300)}}).substr(0, 14), 0, 0},
        {"not a JPEG", "\xFF\xD9" + Jpeg({{0xE0, App0(300, 300)}}).substr(2), 0, 0},
    };
    for (const auto& c : cases) {
        uint16_t dx = 1, dy = 1;
        JpegDensity(c.bytes, dx, dy);
        EXPECT_EQ(dx, c.dx) << c.what;
        EXPECT_EQ(dy, c.dy) << c.what;
    }
    // Densities of 25.4 or below (an aspect ratio) give 72 dots per inch.
    const struct {
        int dx, dy;
        float x, y;
    } pitches[] = {{300, 300, 0.0846667f, 0.0846667f},
                   {1, 1, 0.35277778f, 0.35277778f},
                   {300, 25, 0.35277778f, 0.35277778f},
                   {100, 254, 0.254f, 0.1f}};
    for (const auto& p : pitches) {
        float px = 0, py = 0;
        JpegPitch(Jpeg({{0xE0, App0(p.dx, p.dy)}}), px, py);
        EXPECT_NEAR(px, p.x, 1e-6) << p.dx;
        EXPECT_NEAR(py, p.y, 1e-6) << p.dy;
    }
}

TEST_F(PictureRelief, EightBitBmpsBecomeReliefsOfTheirPaletteIndices) {
    const TGrey grey = ReadPgm(PictureFixture("grey.pgm"));
    const std::string grey8 = PictureFixture("grey8.bmp");
    ASSERT_TRUE(ImportBmpToRelief(Put("g.bmp", grey8), "PIC.TMR"));
    TReliefFileContents r = Made();
    ASSERT_EQ(+r.Header.Columns, grey.width);
    ASSERT_EQ(r.Rows.size(), size_t(grey.height));
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x)
            EXPECT_EQ(r.Rows[size_t(y)][size_t(x)], grey.At(x, y)) << x << "," << y;
    EXPECT_EQ(+r.Header.MinHeight, grey.values.front());
    EXPECT_EQ(+r.Header.MaxHeight, grey.values.back());
    EXPECT_FLOAT_EQ(r.Header.ZStep, 0.01f);
    const auto ppm = std::max<int32_t>(int32_t(Le32(grey8, 38)), 1);
    EXPECT_FLOAT_EQ(r.Header.PitchX, 1000.0f / float(ppm)) << "no limit on the size";
    // The colour picture's palette indices: white 0, green 1, blue 2, grey 3, black 4, red 5.
    ASSERT_TRUE(ImportBmpToRelief(Put("c.bmp", PictureFixture("colour8.bmp")), "PIC.TMR"));
    r = Made();
    ASSERT_EQ(r.Rows.size(), 4u);
    const TRows want = {
        {0, 5, 5, 1, 1, 1}, {5, 5, 5, 1, 1, 1}, {2, 2, 2, 3, 3, 3}, {2, 2, 2, 3, 3, 4}};
    EXPECT_EQ(r.Rows, want) << "the top picture row first";
}

TEST_F(PictureRelief, OtherBmpsAreRefusedWithTheirMessage) {
    std::string cut = PictureFixture("grey8.bmp");
    cut.resize(cut.size() - 20); // into the last row's pixels
    std::string wide = PictureFixture("grey8.bmp");
    const int32_t width = 8192;
    std::memcpy(&wide[18], &width, 4);
    std::string topDown = PictureFixture("grey8.bmp");
    const int32_t up = -5;
    std::memcpy(&topDown[22], &up, 4);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"24 bits", PictureFixture("colour24.bmp")},
        {"4 bits", PictureFixture("colour4.bmp")},
        {"1 bit", PictureFixture("box1.bmp")},
        {"wider than 8191", wide},
        {"rows from the top", topDown},
        {"cut pixel data", cut},
        {"a GIF", PictureFixture("grey8.gif")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("PIC.TMR", std::string(300, 'x'));
        AnswerBoxes();
        EXPECT_FALSE(ImportBmpToRelief(Put("bad.bmp", c.bytes), "PIC.TMR"));
        EXPECT_EQ(TakeBox(), GetText(26, -39).str());
        EXPECT_EQ(ReadFile("PIC.TMR"), "") << "another file than the working relief is emptied";
    }
}

class WorkReliefPicture : public PictureRelief {
  protected:
    void SetUp() override {
        PictureRelief::SetUp();
        WriteFile(kWorkReliefFile, work_);
        WriteFile(kWorkReliefBackupFile, backup_);
    }
    void ExpectUnchanged() {
        EXPECT_EQ(ReadFile(kWorkReliefFile), work_);
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), backup_);
    }
    Str255 Work() const { return WorkFile(kWorkReliefFile); }
    const std::string work_ = ReliefBytes({{1, 2, 3}, {4, 5, 6}});
    const std::string backup_ = ReliefBytes({{7, 8}, {9, 10}});
};

TEST_F(WorkReliefPicture, APictureThatCannotBecomeAReliefLeavesTheWorkingReliefAsItWas) {
    std::string cutPcx = Fixture("ramp8.pcx");
    cutPcx.resize(150);
    TTiffLayout colour;
    colour.photometric = 2;
    TTiffLayout packed;
    packed.compression = 5;
    const struct {
        const char* name;
        std::string bytes;
        int boxes;
    } cases[] = {
        {"cut.pcx", cutPcx, 1},
        {"ramp24.pcx", Fixture("ramp24.pcx"), 1},
        {"junk.jpg", "\xFF\xD8 this is no picture", 1},
        {"junk.GIF", "GIF89a", 1},
        {"colour.TiF", Tiff(colour), 1},
        {"packed.tiff", Tiff(packed), 1},
        {"picture.xyz", Fixture("ramp8.pcx"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerBoxes(c.boxes);
        EXPECT_FALSE(ImportPictureIntoWorkRelief(Put(c.name, c.bytes), 0));
        ExpectUnchanged();
        EXPECT_FALSE(Exists(kRelief1File));
        Host().ClearScript();
    }
    EXPECT_FALSE(ImportPictureIntoWorkRelief(Str255(), 0));
    EXPECT_FALSE(ImportPictureIntoWorkRelief(Str255(Path("none.pcx").string()), 0));
    ExpectUnchanged();
    // The importers themselves, as the photo jobs call them with the working relief as target.
    AnswerBoxes(3);
    EXPECT_FALSE(ImportBmpToRelief(Put("c.bmp", PictureFixture("colour24.bmp")), Work().view()));
    EXPECT_FALSE(ImportPcxToRelief(Put("cut.pcx", cutPcx), Work().view()));
    EXPECT_FALSE(GreyRasterToRelief(Put("j.jpg", "\xFF\xD8"), PictureJpeg, Work().view()));
    Host().ClearScript();
    ExpectUnchanged();
}

// "Picture to relief" with a picture that is not read: the box says why, and the working relief
// stays.
TEST_F(WorkReliefPicture, APictureThatIsNotReadSaysWhy) {
    const std::string rle = PictureFixture("grey8_rle.bmp");
    std::string embedded = rle; // a BMP that holds a PNG picture
    embedded[30] = 5;
    std::string huge = rle;
    huge[20] = 2; // 131072 + 13 pixels wide
    const auto text = [](int16_t n) { return GetText(n, -40).str(); };
    const std::string damaged = text(4470), unsupported = text(5134), tooLarge = text(5160);
    // BMP sizes as a picture may declare them: 100000 square, none, negative, 2^32 - 1.
    const auto bmpSized = [&](uint32_t w, uint32_t h) {
        std::string b = rle;
        std::memcpy(&b[18], &w, 4);
        std::memcpy(&b[22], &h, 4);
        return b;
    };
    // A JPEG's size stands in its frame header.
    const auto jpegSized = [](int w, int h) {
        std::string b = PictureFixture("grey.jpg");
        const size_t sof = b.find("\xFF\xC0");
        b[sof + 5] = char(h >> 8), b[sof + 6] = char(h), b[sof + 7] = char(w >> 8);
        b[sof + 8] = char(w);
        return b;
    };
    // Height maps with a size no relief holds, given as LONGs (a reader of the low half would
    // see a picture 100 wide or 100 high).
    TTiffLayout wideTiff{false, 8, 65636, 2, std::vector<uint32_t>(200, 7)};
    TTiffLayout highTiff{false, 8, 2, 65636, std::vector<uint32_t>(200, 7)};
    TTiffLayout endlessTiff{false, 8, -1, 2, {}};
    const struct {
        const char* name;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"cut.bmp", rle.substr(0, rle.size() - 40), damaged},
        {"empty.bmp", "", damaged},
        {"png.bmp", embedded, unsupported},
        {"huge.bmp", huge, tooLarge},
        {"square100000.bmp", bmpSized(100000, 100000), tooLarge},
        {"nowidth.bmp", bmpSized(0, 4), damaged},
        {"negative.bmp", bmpSized(uint32_t(-5), 4), damaged},
        {"widest.bmp", bmpSized(0xFFFFFFFF, 0xFFFFFFFF), damaged},
        {"junk.jpg", "\xFF\xD8 this is no picture", damaged},
        {"nowidth.jpg", jpegSized(0, 16), damaged},
        {"widest.jpg", jpegSized(65535, 65535), damaged},
        {"junk.gif", "GIF89a", damaged},
        {"wide.tif", Tiff(wideTiff), tooLarge},
        {"high.tif", Tiff(highTiff), tooLarge},
        {"widest.tif", Tiff(endlessTiff), tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerBoxes();
        EXPECT_FALSE(ImportPictureIntoWorkRelief(Put(c.name, c.bytes), 0));
        const std::string box = TakeBox();
        EXPECT_NE(box.find(c.says), std::string::npos) << box;
        ExpectUnchanged();
        Host().ClearScript();
    }
}

// A small JPEG may declare a picture of hundreds of megabytes: its relief's size is asked about
// before a pixel is decoded. This one declares 16384 pixels square at 72 dpi (5.8 m) and ends
// after its scan header, so decoding it would find it cut: the question comes first.
TEST_F(WorkReliefPicture, ALargePictureIsAskedAboutBeforeItIsDecoded) {
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 300, 200}};
    std::string big = PictureFixture("grey.jpg");
    const size_t sof = big.find("\xFF\xC0"), sos = big.find("\xFF\xDA");
    big[sof + 5] = char(0x40), big[sof + 6] = 0, big[sof + 7] = char(0x40), big[sof + 8] = 0;
    big.resize(sos + 2 + size_t((uint8_t(big[sos + 2]) << 8) | uint8_t(big[sos + 3])));
    const std::string question = GetText(5649, -39).str() + "\r\n" + GetText(5650, -39).str();
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EXPECT_FALSE(ImportPictureFileToRelief(Put("big.jpg", big)));
    EXPECT_TRUE(Host().ScriptDone()) << "nothing was asked";
    EXPECT_EQ(TakeBox(), question) << "declined: no other box";
    ExpectUnchanged();
    Host().ClearScript();
    // Said yes to, the picture is decoded and found cut.
    Host().ScriptWait(20);
    Host().ScriptText("j");
    AnswerBoxes();
    EXPECT_FALSE(ImportPictureFileToRelief(Put("big.jpg", big)));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NE(TakeBox().find(GetText(4470, -40).str()), std::string::npos);
    ExpectUnchanged();
    Host().ClearScript();
}

// A height map that declares no columns gives no rows: the box says its size is not valid.
TEST_F(WorkReliefPicture, AHeightMapWithoutColumnsSaysItsSizeIsNotValid) {
    TTiffLayout none{false, 8, 0, 10, {}};
    AnswerBoxes();
    EXPECT_FALSE(ImportPictureIntoWorkRelief(Put("none.tif", Tiff(none)), 0));
    EXPECT_EQ(TakeBox(), GetText(5648, -39).str());
    ExpectUnchanged();
    Host().ClearScript();
}

// A picture whose relief would be more than ten times as wide or high as the work area is made
// only when the user says so; one that says nothing of its pixel size is fitted and not asked.
TEST_F(WorkReliefPicture, AReliefFarLargerThanTheWorkAreaIsMadeOnlyWhenTheUserSaysSo) {
    View.WorkArea = TAreaRect{{0, 0, 0}, {0, 4, 4}};
    // 100 pixels of 0.5 mm: 49.5 mm, more than ten times the 4 mm of the work area.
    const std::string wide = GreyBmp(100, 4, [](int c, int) { return c; });
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EXPECT_FALSE(ImportPictureFileToRelief(Put("wide.bmp", wide)));
    EXPECT_TRUE(Host().ScriptDone()) << "nothing was asked";
    EXPECT_EQ(TakeBox(), GetText(5649, -39).str() + "\r\n" + GetText(5650, -39).str());
    ExpectUnchanged();
    Host().ClearScript();
    Host().ScriptWait(20);
    Host().ScriptText("j");
    ASSERT_TRUE(ImportPictureFileToRelief(Put("wide.bmp", wide)));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(+Made(kWorkReliefFile).Header.Columns, 100);
    Host().ClearScript();
    // 36 pixels (17.5 mm) are not asked about.
    ASSERT_TRUE(
        ImportPictureFileToRelief(Put("narrow.bmp", GreyBmp(36, 4, [](int, int) { return 9; }))));
    EXPECT_EQ(+Made(kWorkReliefFile).Header.Columns, 36);
}

TEST_F(WorkReliefPicture, APictureThatBecomesTheReliefMakesTheOneBeforeTheBackup) {
    const struct {
        const char* name;
        std::string bytes;
        int columns, rows;
    } cases[] = {
        {"ramp.PcX", Fixture("ramp8.pcx"), 13, 5},
        {"grey.BMP", PictureFixture("grey8.bmp"), 13, 5},
        {"map.TiF", Fixture("height16_lsb.tif"), 190, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = ReadFile(kWorkReliefFile);
        ASSERT_TRUE(ImportPictureFileToRelief(Put(c.name, c.bytes)));
        const TReliefFileContents r = Made(kWorkReliefFile);
        EXPECT_EQ(+r.Header.Columns, c.columns);
        EXPECT_EQ(r.Rows.size(), size_t(c.rows));
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), before);
        EXPECT_FALSE(Exists(kRelief1File));
    }
    // Mode 1: the relief 0.5 mm high; its size dialog confirmed as proposed.
    Host().ScriptWait(150);
    Host().ScriptKey(Key(host::VkF1, 59));
    ASSERT_TRUE(ImportPictureIntoWorkRelief(Put("g.gif", PictureFixture("grey8.gif")), 1));
    EXPECT_TRUE(Host().ScriptDone()) << "the size dialog was asked";
    const TReliefFileContents r = Made(kWorkReliefFile);
    EXPECT_NEAR((r.Header.MaxHeight - r.Header.MinHeight) * double(r.Header.ZStep), 0.5, 1e-5);
    // The direct BMP importer onto the working relief.
    const std::string before = ReadFile(kWorkReliefFile);
    ASSERT_TRUE(ImportBmpToRelief(Put("g.bmp", PictureFixture("grey8.bmp")), Work().view()));
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), before);
}

// The import asks for the relief's size. A picture that does not say how large its pixels are
// (ImageMagick's BMP without a density, netpbm's PCX without a resolution) is proposed filling
// the relief in place, or the work area without one, from its lower left corner; a picture that
// says it keeps its size. The proposal is taken with F1, or the width typed is the relief's.
TEST_F(WorkReliefPicture, TheImportProposesASizeThatFitsTheReliefInPlaceOrTheWorkArea) {
    // The relief in place: 101 x 51 points over 100 x 100 mm from (10, -5).
    const std::string inPlace = ReliefBytes(TRows(51, std::vector<int16_t>(101, 7)), 1.0f);
    const struct {
        const char* name;
        std::string picture;
        bool reliefInPlace;
        const char* typedWidth; // nullptr: the proposal is taken
        float width, height, originX, originY;
    } cases[] = {
        // 6 x 4 pixels: 20 mm a pixel fills the 100 mm of the relief's width.
        {"colour4.bmp", PictureFixture("colour4.bmp"), true, nullptr, 100, 60, 10, -5},
        // 11 x 6 pixels in the work area of 300 x 200 mm: 30 mm a pixel.
        {"box1.pcx", Fixture("box1.pcx"), false, nullptr, 300, 150, 0, 0},
        // The same, typed 150 mm wide: the proportions are kept.
        {"box1.pcx", Fixture("box1.pcx"), false, "150", 150, 75, 0, 0},
        // 3780 pixels per metre: 13 x 5 pixels at 1000 / 3780 mm, where the picture lies.
        {"grey8.bmp", PictureFixture("grey8.bmp"), true, nullptr, 12 * 1000.0f / 3780,
         4 * 1000.0f / 3780, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reliefInPlace)
            WriteFile(kWorkReliefFile, inPlace);
        else
            std::filesystem::remove(Path(kWorkReliefFile));
        View.WorkArea.lowerLeft.X = 0, View.WorkArea.lowerLeft.Y = 0;
        View.WorkArea.upperRight.X = 300, View.WorkArea.upperRight.Y = 200;
        Host().ScriptWait(150);
        if (c.typedWidth) {
            Host().ScriptText(c.typedWidth);
            Host().ScriptKey(Key(host::VkReturn, 28));
            Host().ScriptWait(20);
        }
        Host().ScriptKey(Key(host::VkF1, 59));
        ASSERT_TRUE(ImportPictureIntoWorkRelief(Put(c.name, c.picture), 0));
        EXPECT_TRUE(Host().ScriptDone()) << "the size dialog was asked";
        Host().ClearScript();
        const TReliefHeader h = Made(kWorkReliefFile).Header;
        EXPECT_NEAR(h.PitchX * float(h.Columns - 1), c.width, 1e-3);
        EXPECT_NEAR(h.PitchY * float(h.Rows - 1), c.height, 1e-3);
        EXPECT_NEAR(h.OriginX, c.originX, 1e-4);
        EXPECT_NEAR(h.OriginY, c.originY, 1e-4);
    }
}

// A relief of 70 columns and 3 rows over -100 .. 400: a run longer than 63, single light pixels,
// the lowest and highest height.
TRows ExportRows() {
    TRows rows(3, std::vector<int16_t>(70, 150));
    for (int c = 0; c < 70; ++c) rows[1][size_t(c)] = int16_t(-100 + c * 7);
    rows[2][0] = 400, rows[2][1] = -100, rows[2][2] = 399;
    return rows;
}
int PixelOf(int16_t v) {
    return (v + 100) * 255 / 500;
}

TEST_F(PictureRelief, OurPcxIsAGreyPictureOneBlackColumnWiderThatReadsBack) {
    const TRows rows = ExportRows();
    WriteFile("R.TMR", ReliefBytes(rows, 0.25f));
    ASSERT_TRUE(ExportReliefAsPcx(Path("R.TMR").string(), Path("R.PCX").string()));
    const std::string pcx = ReadFile("R.PCX");
    ASSERT_GT(pcx.size(), 128u + 769u);
    EXPECT_EQ(pcx.substr(0, 4), std::string("\x0A\x05\x01\x08", 4));
    EXPECT_EQ(uint8_t(pcx[12]) | uint8_t(pcx[13]) << 8, 102) << "round(25.4 / 0.25)";
    EXPECT_EQ(uint8_t(pcx[14]) | uint8_t(pcx[15]) << 8, 51) << "round(25.4 / 0.5)";
    EXPECT_EQ(pcx[pcx.size() - 769], '\x0C');
    const TPillow p = Pillow(Path("R.PCX"));
    EXPECT_EQ(p.format, "PCX");
    ASSERT_EQ(p.width, 71);
    ASSERT_EQ(p.height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 70; ++x) EXPECT_EQ(p.At(x, y), PixelOf(rows[size_t(y)][size_t(x)]));
        EXPECT_EQ(p.At(70, y), 0) << "the extra column is black";
    }
    EXPECT_EQ(p.mode, "L") << "Pillow sees the grey palette";
    std::string greys;
    for (int i = 0; i < 256; ++i) greys.append(3, static_cast<char>(i));
    EXPECT_EQ(pcx.substr(pcx.size() - 768), greys);
    // Read back as a relief: the pixels are the heights.
    ASSERT_TRUE(ImportPcxToRelief(Str255(Path("R.PCX").string()), "BACK.TMR"));
    const TReliefFileContents back = Made("BACK.TMR");
    ASSERT_EQ(back.Rows.size(), 3u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 71; ++x) EXPECT_EQ(back.Rows[size_t(y)][size_t(x)], p.At(x, y));
    EXPECT_NEAR(back.Header.PitchX, 0.25, 0.002);
}

TEST_F(PictureRelief, OurBmpHasTheSchemeColoursBottomRowFirstInRowsOfFourBytes) {
    LoadParamFile();
    auto g3 = ReadGroup<TScreenSettings>();
    g3.DisplayScheme = 1007; // the inverted grey ramp
    WriteGroup(g3);
    const TRows rows = {{-100, 0, 100, 200, 400}, {400, 400, 400, 400, -100}};
    WriteFile("R.TMR", ReliefBytes(rows, 0.5f));
    ASSERT_TRUE(ExportReliefAsBmp(Path("R.TMR").string(), Path("R.BMP").string()));
    const std::string bmp = ReadFile("R.BMP");
    ASSERT_EQ(bmp.size(), 1078u + 2 * 8) << "5 pixels padded to 8";
    EXPECT_EQ(Le32(bmp, 10), 1078u);
    EXPECT_EQ(Le32(bmp, 38), 2000u) << "1000 / 0.5 mm";
    EXPECT_EQ(Le32(bmp, 42), 1000u) << "1000 / 1 mm";
    EXPECT_EQ(uint8_t(bmp[1078]), PixelOf(400)) << "the bottom row is stored first";
    for (size_t pad = 1083; pad < 1086; ++pad) EXPECT_EQ(bmp[pad], '\0');
    std::string palette(1078, '\0');
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    SetBitmapSchemeColours(reinterpret_cast<uint8_t*>(palette.data()), 1007, curves);
    EXPECT_EQ(bmp.substr(54, 1024), palette.substr(54, 1024));
    const TPillow p = Pillow(Path("R.BMP"));
    EXPECT_EQ(p.format, "BMP");
    EXPECT_EQ(p.mode, "P");
    ASSERT_EQ(p.width, 5);
    ASSERT_EQ(p.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(p.At(x, y), PixelOf(rows[size_t(y)][size_t(x)])) << x << "," << y;
    EXPECT_EQ(p.palette, (std::vector<int>{255, 255, 255, 127, 127, 127, 0, 0, 0}));
    // A flat relief is written black; no relief writes no picture.
    WriteFile("F.TMR", ReliefBytes({{7, 7}, {7, 7}}));
    ASSERT_TRUE(ExportReliefAsBmp(Path("F.TMR").string(), Path("F.BMP").string()));
    EXPECT_EQ(ReadFile("F.BMP").substr(1078), std::string(8, '\0'));
    WriteFile("E.TMR", "");
    EXPECT_FALSE(ExportReliefAsBmp(Path("E.TMR").string(), Path("E.BMP").string()));
    EXPECT_FALSE(ExportReliefAsPcx(Path("E.TMR").string(), Path("E.PCX").string()));
    EXPECT_FALSE(Exists("E.BMP"));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
