// The picture export: the path file drawn into a picture of the chosen size and saved as BMP, GIF
// or JPEG. The pictures are read back by ImageMagick, and the drawn pixels are checked against
// where the path lies on the picture.
#include "frame/FileDispatcher.h"
#include "tests/vectordata/DrawingFixture.h"

#include "exchange/ExchangeServices.h"
#include "exchange/printing/BitmapCanvas.h"
#include "exchange/printing/PathDrawing.h"
#include "exchange/printing/PictureExport.h"
#include "frame/ParamLoad.h"
#include "frame/pVumo.h"
#include "platform/DefaultRecords.h"
#include "platform/HGRAF.h"
#include "state/ErrorCodes.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct TRead {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0x00RRGGBB, rows from the top
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// The picture as ImageMagick reads it (through a binary PPM); empty when it cannot.
TRead ReadWithImageMagick(const std::filesystem::path& picture) {
    TRead r;
    const std::filesystem::path ppm = picture.string() + ".ppm";
    const std::string cmd = "convert '" + picture.string() + "' ppm:'" + ppm.string() + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) return r;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    in >> magic;
    auto number = [&in] {
        while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
        int v = 0;
        in >> v;
        return v;
    };
    if (magic != "P6") return r;
    const int w = number(), h = number(), max = number();
    in.get();
    if (w <= 0 || h <= 0 || max != 255) return r;
    std::vector<unsigned char> bytes(static_cast<size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) return r;
    r.width = w, r.height = h;
    for (size_t i = 0; i < bytes.size(); i += 3)
        r.rgb.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return r;
}

std::string Identify(const std::filesystem::path& picture) {
    const std::string cmd = "identify -format '%m %w %h' '" + picture.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    char buf[128] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    return std::string(buf, n);
}

bool Dark(uint32_t c) {
    return ((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 3 * 128;
}

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

class PictureExport : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
    }
    static TScreenSettings Settings(int w, int h, char mode, int lineWidth, char colours) {
        auto s = ReadGroup<TScreenSettings>();
        s.PictureWidth = static_cast<int16_t>(w), s.PictureHeight = static_cast<int16_t>(h);
        s.PrintDrawMode = mode, s.PrintLineWidth = static_cast<int16_t>(lineWidth);
        s.PrintColours = colours, s.JpegQuality = 90;
        return s;
    }
    // Where a world point lands on a picture of w x h pixels with the work area fitted: one scale
    // for X and Y, leaving the view margin, from the work area's lower-left corner at the
    // picture's lower-left pixel.
    struct Mapping {
        double scale, bottom;
        double X(double x) const { return std::round(x * scale); }
        double Y(double y) const { return bottom - std::round(y * scale); }
    };
    static Mapping MappingFor(int w, int h) {
        const double wp = w - 1, hp = h - 1;
        const double m = std::max(100.0 * hp / wp, 50.0);
        return {(hp - View.ViewMargin) / m, hp};
    }
    // Each answer waits a moment first, so that none is left once the dialogs have taken them.
    void Type(const std::string& text) {
        Host().ScriptWait(20);
        Host().ScriptText(text);
    }
    void Press(uint8_t vk, uint8_t scan) {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(vk, scan));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
};

// Lines of a square and a triangle, 3 pixels wide: every dark pixel lies on a drawn segment, and
// every point along the segments has a dark pixel next to it; the inside stays white.
TEST_F(PictureExport, EachKindDrawsThePathWhereItLies) {
    const std::vector<std::array<float, 2>> square = {
        {20, 10}, {45, 10}, {45, 35}, {20, 35}, {20, 10}};
    const std::vector<std::array<float, 2>> triangle = {{60, 5}, {90, 5}, {75, 40}};
    std::vector<TVectorRecord> recs = {R(11, square[0][0], square[0][1])};
    for (size_t i = 1; i < square.size(); ++i) recs.push_back(R(10, square[i][0], square[i][1]));
    recs.push_back(R(11, triangle[0][0], triangle[0][1]));
    for (size_t i = 1; i < triangle.size(); ++i)
        recs.push_back(R(12, triangle[i][0], triangle[i][1]));
    WriteRecords("PATH.TMP", recs);
    struct Case {
        const char* name;
        const char* format;
        int w, h;
    };
    const Case cases[] = {
        {"OUT.BMP", "BMP3", 300, 160}, {"OUT.GIF", "GIF", 240, 200}, {"OUT.JPG", "JPEG", 400, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WritePathPicture("PATH.TMP", Settings(c.w, c.h, 'N', 3, 'N'), Str255(c.name)));
        EXPECT_EQ(Identify(Path(c.name)),
                  std::string(c.format) + " " + std::to_string(c.w) + " " + std::to_string(c.h));
        const TRead pic = ReadWithImageMagick(Path(c.name));
        ASSERT_EQ(pic.width, c.w);
        ASSERT_EQ(pic.height, c.h);
        const Mapping m = MappingFor(c.w, c.h);
        std::vector<std::array<double, 4>> segments;
        for (size_t i = 1; i < square.size(); ++i)
            segments.push_back({m.X(square[i - 1][0]), m.Y(square[i - 1][1]), m.X(square[i][0]),
                                m.Y(square[i][1])});
        for (size_t i = 1; i < triangle.size(); ++i)
            segments.push_back({m.X(triangle[i - 1][0]), m.Y(triangle[i - 1][1]),
                                m.X(triangle[i][0]), m.Y(triangle[i][1])});
        int dark = 0, stray = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                if (!Dark(pic.At(x, y))) continue;
                ++dark;
                double d = 1e9;
                for (const auto& s : segments)
                    d = std::min(d, SegmentDistance(x, y, s[0], s[1], s[2], s[3]));
                if (d > 3.5) ++stray;
            }
        EXPECT_GT(dark, 0);
        EXPECT_EQ(stray, 0) << "dark pixels away from the path";
        int missing = 0;
        for (const auto& s : segments)
            for (int k = 0; k <= 20; ++k) {
                const double x = s[0] + (s[2] - s[0]) * k / 20, y = s[1] + (s[3] - s[1]) * k / 20;
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int px = static_cast<int>(std::lround(x)) + dx,
                                  py = static_cast<int>(std::lround(y)) + dy;
                        if (px >= 0 && py >= 0 && px < pic.width && py < pic.height)
                            found = Dark(pic.At(px, py));
                    }
                if (!found) ++missing;
            }
        EXPECT_EQ(missing, 0) << "points of the path without a drawn pixel";
        EXPECT_FALSE(Dark(pic.At(static_cast<int>(m.X(32.5)), static_cast<int>(m.Y(22.5)))))
            << "the square's inside stays white";
    }
}

// Filled mode: a square closed within 0.001 mm is filled, one whose end stays 0.01 mm away is
// an outline; the fill ends at the square's edges.
TEST_F(PictureExport, ClosedPathsAreFilledAndOpenOnesOutlined) {
    struct Case {
        float gap;
        bool filled;
    };
    for (const Case c : {Case{0.0f, true}, Case{0.0005f, true}, Case{0.01f, false}}) {
        SCOPED_TRACE(c.gap);
        WriteRecords("PATH.TMP", std::vector{R(11, 20, 10), R(10, 60, 10), R(10, 60, 40),
                                             R(10, 20, 40), R(10, 20 + c.gap, 10)});
        ASSERT_TRUE(WritePathPicture("PATH.TMP", Settings(200, 100, 'J', 1, 'N'), Str255("F.BMP")));
        const TRead pic = ReadWithImageMagick(Path("F.BMP"));
        ASSERT_EQ(pic.width, 200);
        const Mapping m = MappingFor(200, 100);
        const int x0 = static_cast<int>(m.X(20)), x1 = static_cast<int>(m.X(60));
        const int yTop = static_cast<int>(m.Y(40)), yBottom = static_cast<int>(m.Y(10));
        int insideDark = 0, inside = 0, outsideDark = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const bool in = x > x0 + 1 && x < x1 - 1 && y > yTop + 1 && y < yBottom - 1;
                const bool out = x < x0 - 2 || x > x1 + 2 || y < yTop - 2 || y > yBottom + 2;
                if (in) ++inside, insideDark += Dark(pic.At(x, y));
                if (out) outsideDark += Dark(pic.At(x, y));
            }
        EXPECT_EQ(outsideDark, 0);
        EXPECT_EQ(insideDark, c.filled ? inside : 0);
        EXPECT_TRUE(Dark(pic.At(x0, (yTop + yBottom) / 2))) << "the left edge is drawn";
    }
}

// Tool-width mode: a line becomes a band as wide as the active layer's tool cuts (4 mm), lines
// mode draws it one pixel wide.
TEST_F(PictureExport, ToolWidthModeDrawsTheCutsWidth) {
    auto table = ReadGroup<TToolTable>();
    table.Tools[0] = TToolRecord{};
    table.Tools[0].FrS = 2;
    table.Tools[0].SnR = 2;
    WriteGroup(table);
    WriteRecords("PATH.TMP", std::vector{R(11, 20, 25), R(10, 80, 25)});
    const Mapping m = MappingFor(200, 100);
    for (const auto& [mode, pixels] : {std::pair{'B', 4 * m.scale + 1}, std::pair{'N', 1.0}}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(
            WritePathPicture("PATH.TMP", Settings(200, 100, mode, 1, 'N'), Str255("T.BMP")));
        const TRead pic = ReadWithImageMagick(Path("T.BMP"));
        ASSERT_EQ(pic.width, 200);
        int dark = 0;
        for (int y = 0; y < pic.height; ++y) dark += Dark(pic.At(static_cast<int>(m.X(50)), y));
        EXPECT_NEAR(dark, pixels, 1.5);
        EXPECT_TRUE(Dark(pic.At(static_cast<int>(m.X(50)), static_cast<int>(m.Y(25)))));
    }
}

// With colours on, lines take the colour of their layer marker; with colours off all are black.
TEST_F(PictureExport, LayerColoursOnlyWhenAsked) {
    WriteRecords("PATH.TMP", std::vector{R(128, 1), R(11, 10, 25), R(10, 90, 25)});
    for (const char colours : {'J', 'N'}) {
        ASSERT_TRUE(
            WritePathPicture("PATH.TMP", Settings(200, 100, 'N', 1, colours), Str255("C.BMP")));
        const TRead pic = ReadWithImageMagick(Path("C.BMP"));
        ASSERT_EQ(pic.width, 200);
        const Mapping m = MappingFor(200, 100);
        const uint32_t expected =
            SwapRedBlue(ColourCodeToRgb(colours == 'J' ? LayerColour(1) : TColourCode{0})) &
            0xFFFFFF;
        EXPECT_EQ(pic.At(static_cast<int>(m.X(50)), static_cast<int>(m.Y(25))), expected)
            << colours;
    }
}

// The work area is fitted inside pictures of any shape, its lower-left corner at the picture's
// lower-left pixel.
TEST_F(PictureExport, TheWorkAreaFitsPicturesOfAnyShape) {
    for (const auto& [w, h] :
         {std::pair{200, 100}, std::pair{10, 10000}, std::pair{3000, 10}, std::pair{100, 100}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SetViewPortRect(0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1));
        FitViewToPage(View.WorkArea);
        int32_t llx, lly, urx, ury;
        WorldToScreen32(0, 0, llx, lly);
        WorldToScreen32(100, 50, urx, ury);
        EXPECT_EQ(llx, 0);
        EXPECT_EQ(lly, h - 1);
        EXPECT_LE(urx, w - 1);
        EXPECT_GE(ury, 0);
        // The work area fills the picture along its tighter side, less the margin.
        const double share = std::max(double(urx) / (w - 1), double(h - 1 - ury) / (h - 1));
        EXPECT_GE(share, 0.75) << urx << " " << ury;
        EXPECT_GT(View.ViewScaleX, 0.0f);
        EXPECT_EQ(+View.ViewScaleX, +View.ViewScaleY);
    }
}

// Scanlines through corners are moved up and still pair their crossings.
TEST_F(PictureExport, ScanlinesThroughCornersStillPairTheirCrossings) {
    const std::vector<TFillPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const std::vector<TFillPoint> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}};
    const std::vector<TFillPoint> triangle = {{0, 0}, {10, 0}, {5, 10}, {0, 0}};
    struct Case {
        const std::vector<TFillPoint>* polygon;
        float y;
        int spans;
        float left, right; // of the one span
    };
    const Case cases[] = {
        {&square, 0, 1, 0, 10},          {&square, 5, 1, 0, 10},   {&diamond, 5, 1, 0, 10},
        {&diamond, 2.5f, 1, 2.5f, 7.5f}, {&triangle, 10, 0, 0, 0}, {&triangle, 5, 1, 2.5f, 7.5f},
        {&square, 11, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const auto spans = ScanlineSpans({*c.polygon}, c.y, 0.1f);
        ASSERT_EQ(static_cast<int>(spans.size()), c.spans);
        if (c.spans == 1) {
            EXPECT_NEAR(spans[0].first, c.left, 0.05);
            EXPECT_NEAR(spans[0].second, c.right, 0.05);
        }
    }
    // Two nested squares: the hole between the inner square's sides stays out.
    const std::vector<TFillPoint> inner = {{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}};
    const auto spans = ScanlineSpans({square, inner}, 5, 0.1f);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].second, 3, 1e-4);
    EXPECT_NEAR(spans[1].first, 7, 1e-4);
}

TEST_F(PictureExport, TheJpegQualityIsAskedOnlyForJpegNames) {
    const auto s = ReadGroup<TScreenSettings>();
    for (const auto& [name, count] : {std::pair{"A.JPG", 5}, std::pair{"A.GIF", 4},
                                      std::pair{"A.BMP", 4}, std::pair{"A.PCX", 4}}) {
        TDialogItem items[kDialogResultItem + 1];
        EXPECT_EQ(PictureSettingsItems(s, name, items), count) << name;
    }
}

// The command: the file dialog, the settings dialog, the picture; a picture kind that cannot be
// written says so and writes nothing; a path file of one record asks nothing.
TEST_F(PictureExport, TheCommandWritesThePictureOrSaysWhyNot) {
    WriteRecords(kVekAR1, Square(10, 10, 30));
    auto g = ReadGroup<TScreenSettings>();
    g.PictureWidth = 120, g.PictureHeight = 90, g.PrintDrawMode = 'N';
    WriteGroup(g);
    auto run = [this] {
        Program.CurrentCommand = 3133;
        EXPECT_TRUE(DispatchFileCommand(3133, kVekAR1, false));
        EXPECT_TRUE(Host().ScriptDone()) << "every scripted answer was used";
    };
    Type("PIC.GIF"), Press(host::VkReturn, 28); // the file dialog
    Press(host::VkF1, 59);                      // the settings as they stand
    run();
    EXPECT_EQ(Identify(Path("PIC.GIF")), "GIF 120 90");
    EXPECT_EQ(TakeBox(), "");

    Type("PIC.PCX"), Press(host::VkReturn, 28);
    Press(host::VkReturn, 28); // the box
    run();
    EXPECT_NE(TakeBox().find(GetText(1091, -39).str()), std::string::npos);
    EXPECT_FALSE(Exists("PIC.PCX"));

    // Cancelling the settings writes nothing.
    Type("NOT.BMP"), Press(host::VkReturn, 28);
    Press(host::VkEscape, 1);
    run();
    EXPECT_FALSE(Exists("NOT.BMP"));

    WriteRecords(kVekAR1, std::vector{R(11, 1, 1)});
    run();
}

// A picture of more colours than a GIF holds is reduced to a palette whose colours stay near the
// picture's; BMP keeps every colour exactly.
TEST_F(PictureExport, ManyColoursAreReducedForGifAndKeptForBmp) {
    host::Framebuffer pic;
    pic.Resize(64, 48, 0);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            pic.Row(y)[x] = uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x + y) * 2);
    std::vector<uint8_t> gif;
    ASSERT_TRUE(EncodeGif(pic, gif));
    WriteFile("MANY.GIF", std::string(gif.begin(), gif.end()));
    const std::vector<uint8_t> bmp = EncodeBmp24(pic);
    WriteFile("MANY.BMP", std::string(bmp.begin(), bmp.end()));
    for (const auto& [name, tolerance] : {std::pair{"MANY.GIF", 40}, std::pair{"MANY.BMP", 0}}) {
        SCOPED_TRACE(name);
        const TRead back = ReadWithImageMagick(Path(name));
        ASSERT_EQ(back.width, 64);
        ASSERT_EQ(back.height, 48);
        int worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int(back.At(x, y) >> shift & 255) -
                                                     int(pic.At(x, y) >> shift & 255)));
        EXPECT_LE(worst, tolerance);
    }
}

// A picture that cannot be written leaves error 102 and no file.
TEST_F(PictureExport, AFailedWriteLeavesItsError) {
    WriteRecords("PATH.TMP", Square(10, 10, 30));
    PendingErrorCode = Code(ErrorCode::None);
    host::Framebuffer* const window = GlobalDC.target;
    EXPECT_FALSE(
        WritePathPicture("PATH.TMP", Settings(50, 50, 'N', 1, 'N'), Str255("NOFOLDER/OUT.BMP")));
    EXPECT_EQ(PendingErrorCode, 102);
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(GlobalDC.target, window) << "the window has its context back";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
