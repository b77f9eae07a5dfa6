// Pictures that Pillow and ImageMagick wrote (tests/pictures/make_picture_fixtures.sh) read as
// grey and index rasters: size, orientation (row 0 the top) and the grey value of every pixel
// against the PGM/PPM source they were made from; the colour weights; and the BMP, JPEG and GIF
// files we write, read back by Pillow.
#include "tests/support/Paths.h"
#include "tests/support/Session.h"

#include "platform/DefaultRecords.h"
#include "platform/PictureServices.h"
#include "state/ErrorCodes.h"
#include "vectordata/HImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace vumo {
namespace VUMO_TEST_LOCAL {

struct TSource {
    int w = 0, h = 0;
    std::vector<std::array<int, 3>> px; // red, green, blue
    std::array<int, 3> At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Plain (P2, P3) and binary grey (P5) netpbm files.
TSource ReadNetpbm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxv = 0;
    TSource s;
    in >> magic >> s.w >> s.h >> maxv;
    in.get();
    for (int i = 0; i < s.w * s.h; ++i) {
        std::array<int, 3> c{};
        if (magic == "P5")
            c[0] = c[1] = c[2] = in.get();
        else if (magic == "P2")
            in >> c[0], c[1] = c[2] = c[0];
        else
            in >> c[0] >> c[1] >> c[2];
        s.px.push_back(c);
    }
    return s;
}

// The grey value of a colour by the weights' definition: single-precision weights, products
// and sum in extended precision, truncated.
int32_t Weighted(const std::array<int, 3>& c, bool fine) {
    const long double f = fine ? 100.0L : 1.0L;
    return static_cast<int32_t>(static_cast<long double>(c[2]) * 0.11f * f +
                                static_cast<long double>(c[1]) * 0.59f * f +
                                static_cast<long double>(c[0]) * 0.30f * f);
}

class PictureRasters : public test::SessionTest {
  public:
    static std::filesystem::path Fixture(const std::string& name) {
        return std::filesystem::path(test::SourceDir()) / "tests" / "pictures" / name;
    }
    // The fixture copied into the session folder under its own name.
    Str255 Copy(const std::string& name) {
        std::filesystem::copy_file(Fixture(name), Path(name),
                                   std::filesystem::copy_options::overwrite_existing);
        return Str255(name);
    }
    // Pillow's reading of a picture: width, height and the RGB pixels.
    TSource ReadWithPillow(const std::string& name) {
        const std::filesystem::path out = Path(name + ".txt");
        const std::string cmd =
            "/usr/bin/python3 -c \"import sys; from PIL import Image; "
            "im = Image.open(sys.argv[1]).convert('RGB'); print(im.size[0], im.size[1]); "
            "print(' '.join('%d %d %d' % p for p in im.getdata()))\" '" +
            Path(name).string() + "' > '" + out.string() + "'";
        TSource s;
        if (std::system(cmd.c_str()) != 0) return s;
        std::ifstream in(out);
        in >> s.w >> s.h;
        for (int i = 0; i < s.w * s.h; ++i) {
            std::array<int, 3> c{};
            in >> c[0] >> c[1] >> c[2];
            s.px.push_back(c);
        }
        return s;
    }
};

using TGreyLoader = void (*)(const Str255&, bool, int32_t&, TGreyRows&, int32_t&, TPictureRefusal*,
                             const TPictureSizeCheck&);

TEST_F(PictureRasters, WeightedGreyTruncatesBelowTheNeutralLevel) {
    const uint8_t white[3] = {255, 255, 255}, grey[3] = {200, 200, 200}, black[3] = {0, 0, 0};
    EXPECT_EQ(254, WeightedGrey(white));
    EXPECT_EQ(25499, WeightedGreyFine(white));
    EXPECT_EQ(199, WeightedGrey(grey));
    EXPECT_EQ(19999, WeightedGreyFine(grey));
    EXPECT_EQ(0, WeightedGrey(black));
    // A neutral grey g gives g - 1 (fine 100 g - 1) for every level above black.
    for (int g = 1; g < 256; ++g) {
        const uint8_t p[3] = {uint8_t(g), uint8_t(g), uint8_t(g)};
        ASSERT_EQ(g - 1, WeightedGrey(p)) << g;
        ASSERT_EQ(100 * g - 1, WeightedGreyFine(p)) << g;
    }
}

// Every pixel of every fixture against its source, in normal and fine mode.
TEST_F(PictureRasters, FixturesBecomeGreyRowsFromTheTop) {
    const TSource grey = ReadNetpbm(Fixture("grey.pgm"));
    const TSource colour = ReadNetpbm(Fixture("colour.ppm"));
    const TSource big = ReadNetpbm(Fixture("big.pgm"));
    const TSource greyRle = ReadNetpbm(Fixture("grey8_rle.pgm"));
    const auto palette = [](const std::array<int, 3>& c, bool) { return Weighted(c, false); };
    const auto bit24 = [](const std::array<int, 3>& c, bool fine) { return Weighted(c, fine); };
    // 16 bit: ImageMagick rounds each colour to 5 (green 6) bits; the reader widens them by 8
    // (green 4) and weighs them with the fixed weights.
    const auto bit16 = [](int greenBits) {
        return [greenBits](const std::array<int, 3>& c, bool fine) {
            const auto cut = [](int v, int levels) {
                return static_cast<int>(std::lround(v * levels / 255.0));
            };
            const int g = greenBits == 6 ? cut(c[1], 63) * 4 : cut(c[1], 31) * 8;
            const int h = 11 * cut(c[2], 31) * 8 + 59 * g + 30 * cut(c[0], 31) * 8;
            return fine ? h : h / 100;
        };
    };
    struct TCase {
        const char* file;
        TGreyLoader load;
        const TSource* source;
        std::function<int32_t(const std::array<int, 3>&, bool)> grey;
    };
    const TCase cases[] = {
        {"grey8.bmp", LoadBmpGreyRaster, &grey, palette},
        {"grey8.gif", LoadGifGreyRaster, &grey, palette},
        {"big.gif", LoadGifGreyRaster, &big, palette},
        {"colour8.bmp", LoadBmpGreyRaster, &colour, palette},
        {"colour4.bmp", LoadBmpGreyRaster, &colour, palette},
        // Run-length coded: RLE8 as ImageMagick writes it, RLE4.
        {"grey8_rle.bmp", LoadBmpGreyRaster, &greyRle, palette},
        {"colour8_rle.bmp", LoadBmpGreyRaster, &colour, palette},
        {"colour4_rle.bmp", LoadBmpGreyRaster, &colour, palette},
        {"colour.gif", LoadGifGreyRaster, &colour, palette},
        {"colour24.bmp", LoadBmpGreyRaster, &colour, bit24},
        {"colour16_555.bmp", LoadBmpGreyRaster, &colour, bit16(5)},
        {"colour16_565.bmp", LoadBmpGreyRaster, &colour, bit16(6)},
    };
    for (const TCase& c : cases)
        for (const bool fine : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (fine ? " fine" : " normal"));
            int32_t w = -1, h = -1;
            TGreyRows rows;
            c.load(Copy(c.file), fine, w, rows, h, nullptr, nullptr);
            ASSERT_EQ(c.source->w, w);
            ASSERT_EQ(c.source->h, h);
            ASSERT_EQ(size_t(h), rows.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(c.grey(c.source->At(x, y), fine), rows[size_t(y)][size_t(x)])
                        << x << "," << y;
            FreeGreyRows(w, h, rows);
        }
}

// The values the conversion is known for: white and (200, 200, 200) in 24 bit, white in the two
// 16-bit layouts, pure red through an 8-bit palette.
TEST_F(PictureRasters, KnownValuesOfTheFormats) {
    struct TCase {
        const char* file;
        int x, y;
        int normal, fine;
    };
    const TCase cases[] = {
        {"colour24.bmp", 0, 0, 254, 25499},     {"colour24.bmp", 5, 2, 199, 19999},
        {"colour16_555.bmp", 0, 0, 248, 24800}, {"colour16_565.bmp", 0, 0, 250, 25036},
        {"colour8.bmp", 1, 0, 76, 76},          {"colour8.bmp", 0, 0, 254, 254},
        {"colour16_555.bmp", 5, 3, 0, 0},
    };
    for (const TCase& c : cases)
        for (const bool fine : {false, true}) {
            SCOPED_TRACE(c.file);
            int32_t w = 0, h = 0;
            TGreyRows rows;
            LoadBmpGreyRaster(Copy(c.file), fine, w, rows, h);
            ASSERT_GT(h, c.y);
            EXPECT_EQ(fine ? c.fine : c.normal, rows[size_t(c.y)][size_t(c.x)]);
        }
}

// A 1-bit picture is read by its bits: a set bit is white whatever the palette says.
TEST_F(PictureRasters, OneBitPicturesIgnoreTheirPalette) {
    for (const char* file : {"box1.bmp", "box1_blackat1.bmp"}) {
        SCOPED_TRACE(file);
        const bool blackAt1 = std::string(file) == "box1_blackat1.bmp";
        int32_t w = 0, h = 0;
        TGreyRows rows;
        LoadBmpGreyRaster(Copy(file), false, w, rows, h);
        ASSERT_EQ(11, w);
        ASSERT_EQ(6, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool box = x >= 2 && x <= 6 && y >= 1 && y <= 4;
                // box1.bmp: black is index 0 (bit clear); the other copy sets the box's bits.
                ASSERT_EQ(box == blackAt1 ? 255 : 0, rows[size_t(y)][size_t(x)]) << x << "," << y;
            }
        TPicturePalette palette{};
        palette[1].red = 77;
        LoadBmpIndexRaster(Str255(file), w, h, palette, rows);
        ASSERT_EQ(11, w);
        EXPECT_EQ(blackAt1 ? 255 : 0, rows[2][3]);
        EXPECT_EQ(77, palette[1].red) << "a 1-bit picture leaves the palette buffer alone";
    }
}

// 32 bit: no grey raster (error 200) but an index raster of greys. 4 bit: the other way round.
// 8 bit: indices and the palette.
TEST_F(PictureRasters, IndexRastersAndUnsupportedFormats) {
    const TSource colour = ReadNetpbm(Fixture("colour.ppm"));
    int32_t w = 7, h = 7;
    TGreyRows rows;
    PendingErrorCode = Code(ErrorCode::None);
    LoadBmpGreyRaster(Copy("colour32.bmp"), true, w, rows, h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(200, PendingErrorCode);
    PendingErrorCode = Code(ErrorCode::None);

    TPicturePalette palette{};
    LoadBmpIndexRaster(Str255("colour32.bmp"), w, h, palette, rows);
    ASSERT_EQ(6, w);
    ASSERT_EQ(4, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(Weighted(colour.At(x, y), false) & 255, rows[size_t(y)][size_t(x)]);

    LoadBmpGreyRaster(Copy("colour4.bmp"), false, w, rows, h);
    EXPECT_EQ(6, w);
    TGreyRows none;
    LoadBmpIndexRaster(Str255("colour4.bmp"), w, h, palette, none);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(0, PendingErrorCode) << "an index raster of 4 bits sets no code";

    // colour8.bmp: palette entry 5 is pure red, which the red quarter uses.
    LoadBmpIndexRaster(Copy("colour8.bmp"), w, h, palette, rows);
    ASSERT_EQ(6, w);
    EXPECT_EQ(5, rows[0][1]);
    EXPECT_EQ(5, rows[1][2]);
    EXPECT_EQ(255, palette[5].red);
    EXPECT_EQ(0, palette[5].green);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TPaletteEntry& e = palette[size_t(rows[size_t(y)][size_t(x)])];
            ASSERT_EQ(colour.At(x, y), (std::array<int, 3>{e.red, e.green, e.blue}));
        }
    // A GIF is an 8-bit picture too, whatever the size of its palette.
    LoadGifIndexRaster(Copy("colour.gif"), w, h, palette, rows);
    ASSERT_EQ(6, w);
    EXPECT_EQ(5, rows[0][1]);
}

TEST_F(PictureRasters, WeightSettersRescaleTheOtherTwo) {
    ResetGreyWeights();
    SetGreyWeightRed(0.5f);
    EXPECT_FLOAT_EQ(0.5f, GreyWeights.GreyWeightRed);
    EXPECT_NEAR(0.59 / 0.7 * 0.5, GreyWeights.GreyWeightGreen, 1e-6);
    EXPECT_NEAR(0.11 / 0.7 * 0.5, GreyWeights.GreyWeightBlue, 1e-6);
    // Clamping, a weight of 1 that leaves nothing to rescale, and sequences of the three.
    const std::vector<std::pair<int, float>> steps = {
        {1, 2.0f}, {0, 0.25f}, {2, -1.0f}, {1, std::nanf("")}, {2, 1.0f},
        {0, 0.6f}, {1, 0.3f},  {2, 0.33f}, {0, 1.0f},          {0, 0.0f}};
    for (const auto& [which, value] : steps) {
        (which == 0   ? SetGreyWeightRed
         : which == 1 ? SetGreyWeightGreen
                      : SetGreyWeightBlue)(value);
        const float set = which == 0   ? GreyWeights.GreyWeightRed
                          : which == 1 ? GreyWeights.GreyWeightGreen
                                       : GreyWeights.GreyWeightBlue;
        const float want = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
        SCOPED_TRACE(std::to_string(which) + " " + std::to_string(value));
        EXPECT_FLOAT_EQ(want, set);
        for (float w :
             {GreyWeights.GreyWeightRed, GreyWeights.GreyWeightGreen, GreyWeights.GreyWeightBlue}) {
            EXPECT_TRUE(std::isfinite(w));
            EXPECT_GE(w, -1e-6f);
        }
        EXPECT_NEAR(1.0,
                    double(GreyWeights.GreyWeightRed) + GreyWeights.GreyWeightGreen +
                        GreyWeights.GreyWeightBlue,
                    1e-5);
    }
    ResetGreyWeights();
}

// The weights set for a conversion are used by it and set back after it, also when the picture
// is one the conversion does not take.
TEST_F(PictureRasters, AConversionUsesTheWeightsAndResetsThem) {
    for (const char* file : {"colour24.bmp", "colour32.bmp"}) {
        SCOPED_TRACE(file);
        SetGreyWeightRed(1.0f);
        int32_t w = 0, h = 0;
        TGreyRows rows;
        LoadBmpGreyRaster(Copy(file), false, w, rows, h);
        if (w > 0) {
            EXPECT_EQ(255, rows[0][1]) << "red counts alone";
            EXPECT_EQ(0, rows[0][4]) << "green does not count";
        }
        EXPECT_FLOAT_EQ(0.30f, GreyWeights.GreyWeightRed);
        EXPECT_FLOAT_EQ(0.59f, GreyWeights.GreyWeightGreen);
        EXPECT_FLOAT_EQ(0.11f, GreyWeights.GreyWeightBlue);
    }
    PendingErrorCode = Code(ErrorCode::None);
}

// Colour JPEGs decode to 24 bits (hundredths in fine mode), grey ones to 8 bits with a grey
// palette (0..255 also in fine mode), with and without density in their APP0 and without APP0.
TEST_F(PictureRasters, JpegsOfBothKinds) {
    int32_t w = 0, h = 0;
    TGreyRows rows;
    LoadJpegGreyRaster(Copy("colour300dpi.jpg"), true, w, rows, h);
    ASSERT_EQ(32, w);
    ASSERT_EQ(16, h);
    // The centres of the four quarters: red, green / blue, (200, 200, 200).
    const std::array<int, 3> quarter[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 200, 200}};
    for (int q = 0; q < 4; ++q) {
        const int x = q % 2 == 0 ? 6 : 22, y = q < 2 ? 4 : 12;
        EXPECT_NEAR(Weighted(quarter[q], true), rows[size_t(y)][size_t(x)], 600) << q;
    }
    for (const char* file : {"grey.jpg", "grey_noapp0.jpg"})
        for (const bool fine : {false, true}) {
            SCOPED_TRACE(file);
            LoadJpegGreyRaster(Copy(file), fine, w, rows, h);
            ASSERT_EQ(16, w);
            ASSERT_EQ(16, h);
            EXPECT_NEAR(59, rows[5][3], 3);
            EXPECT_NEAR(219, rows[5][12], 3);
            for (const auto& row : rows)
                for (int16_t v : row) ASSERT_LE(v, 255);
        }
}

// A GIF one pixel wide or high loads and is shown without dividing by its size.
TEST_F(PictureRasters, GifsOfOnePixelAcross) {
    for (const auto& [file, ww, hh] : {std::tuple{"column1.gif", 1, 9}, {"row1.gif", 9, 1}}) {
        SCOPED_TRACE(file);
        int32_t w = 0, h = 0;
        TGreyRows rows;
        LoadGifGreyRaster(Copy(file), true, w, rows, h);
        ASSERT_EQ(ww, w);
        ASSERT_EQ(hh, h);
        for (int i = 0; i < 9; ++i) {
            const int v = 28 * i;
            EXPECT_EQ(std::max(v - 1, 0), ww == 1 ? rows[size_t(i)][0] : rows[0][size_t(i)]);
        }
    }
}

// Empty and cut-short files are no pictures: an empty raster, no error left behind, and the
// reason for the caller that tells the user.
TEST_F(PictureRasters, DamagedFilesGiveEmptyRasters) {
    const std::pair<const char*, TGreyLoader> cases[] = {
        {"colour24.bmp", LoadBmpGreyRaster},  {"grey8.bmp", LoadBmpGreyRaster},
        {"grey8_rle.bmp", LoadBmpGreyRaster}, {"colour4_rle.bmp", LoadBmpGreyRaster},
        {"big.gif", LoadGifGreyRaster},       {"colour300dpi.jpg", LoadJpegGreyRaster},
        {"grey.jpg", LoadJpegGreyRaster}};
    for (const auto& [file, load] : cases) {
        std::ifstream in(Fixture(file), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        for (const size_t keep : {size_t{0}, size_t{20}, bytes.size() / 2, bytes.size() - 8}) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(keep));
            const std::string name = std::string("cut_") + file;
            WriteFile(name, bytes.substr(0, keep));
            PendingErrorCode = Code(ErrorCode::None);
            int32_t w = 5, h = 5;
            TGreyRows rows(3);
            TPictureRefusal why = TPictureRefusal::None;
            load(Str255(name), false, w, rows, h, &why, nullptr);
            EXPECT_EQ(0, w);
            EXPECT_EQ(0, h);
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(0, PendingErrorCode);
            EXPECT_EQ(why, TPictureRefusal::Damaged);
        }
    }
}

// Our BMP, JPEG and GIF files, opened by Pillow.
TEST_F(PictureRasters, WrittenPicturesOpenInPillow) {
    const TSource colour = ReadNetpbm(Fixture("colour.ppm"));
    ASSERT_TRUE(ConvertGifToBmp(Copy("colour.gif"), Str255("fromgif.bmp")));
    const TSource fromGif = ReadWithPillow("fromgif.bmp");
    ASSERT_EQ(6, fromGif.w);
    ASSERT_EQ(4, fromGif.h);
    EXPECT_EQ(colour.px, fromGif.px);

    ASSERT_TRUE(ConvertBmpToJpeg(Copy("colour24.bmp"), Str255("colour.jpg"), 90));
    const TSource jpeg = ReadWithPillow("colour.jpg");
    ASSERT_EQ(6, jpeg.w);
    ASSERT_EQ(4, jpeg.h);
    // Pillow's own JPEG of the same picture at the same quality decodes to (nearly) the same
    // pixels: the colours and the quality reached the encoder.
    const std::string ref = Path("pillow90.jpg").string();
    ASSERT_EQ(0, std::system(("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                              "Image.open(sys.argv[1]).save(sys.argv[2], quality=90)\" '" +
                              Path("colour24.bmp").string() + "' '" + ref + "'")
                                 .c_str()));
    const TSource pillow = ReadWithPillow("pillow90.jpg");
    ASSERT_EQ(pillow.px.size(), jpeg.px.size());
    for (size_t i = 0; i < jpeg.px.size(); ++i)
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(pillow.px[i][k], jpeg.px[i][k], 3) << i;

    // A drawing: a white picture with a red block at the top left and a blue one at the bottom
    // right, 40 x 30.
    for (const char* name : {"draw.BMP", "draw.jpg", "draw.gif"}) {
        SCOPED_TRACE(name);
        TBitmap bitmap = 0;
        TDeviceContext saved;
        const host::Framebuffer* before = GlobalDC.target;
        BeginBitmapDrawing(bitmap, 40, 30, saved);
        ASSERT_NE(0u, bitmap);
        FillRectangleRgb(0, 0, 39, 29, 0xFFFFFF);
        FillRectangleRgb(0, 0, 19, 9, 0x0000FF);    // red in the lowest byte
        FillRectangleRgb(20, 20, 39, 29, 0xFF0000); // blue
        ASSERT_TRUE(EndBitmapDrawing(Str255(name), 90, bitmap, saved));
        EXPECT_EQ(before, GlobalDC.target) << "the context is given back";
        EXPECT_EQ(nullptr, BitmapSurface(bitmap)) << "and the bitmap freed";
        const TSource pic = ReadWithPillow(name);
        ASSERT_EQ(40, pic.w);
        ASSERT_EQ(30, pic.h);
        const int tolerance = std::string(name) == "draw.jpg" ? 24 : 0;
        const std::pair<std::pair<int, int>, std::array<int, 3>> samples[] = {
            {{5, 4}, {255, 0, 0}},
            {{30, 25}, {0, 0, 255}},
            {{30, 4}, {255, 255, 255}},
            {{5, 25}, {255, 255, 255}}};
        for (const auto& [at, want] : samples)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(want[size_t(k)], pic.At(at.first, at.second)[size_t(k)], tolerance)
                    << at.first << "," << at.second;
    }
    // ".jpeg" is not one of the three: nothing is written, the bitmap is freed all the same.
    TBitmap bitmap = 0;
    TDeviceContext saved;
    BeginBitmapDrawing(bitmap, 8, 8, saved);
    EXPECT_FALSE(EndBitmapDrawing(Str255("draw.jpeg"), 90, bitmap, saved));
    EXPECT_FALSE(std::filesystem::exists(Path("draw.jpeg")));
    EXPECT_EQ(nullptr, BitmapSurface(bitmap));
    // A BMP that cannot be written leaves code 102.
    PendingErrorCode = Code(ErrorCode::None);
    BeginBitmapDrawing(bitmap, 8, 8, saved);
    EXPECT_FALSE(EndBitmapDrawing(Str255("nofolder/draw.bmp"), 90, bitmap, saved));
    EXPECT_EQ(102, PendingErrorCode);
    PendingErrorCode = Code(ErrorCode::None);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
