// The view picture export: the BMP of a screen rectangle (header, drawing palette, rows from the
// bottom up padded to 4 bytes, each pixel the palette index on the screen), the work area cut to
// the graphic area, nothing for a work area under 2 pixels or without a file name, and the menu.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/vectordata/DrawingFixture.h"

#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ViewPicture.h"

#include "tests/support/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::string ChosenFile; // what the file dialog answers; empty: cancelled

class ViewPicture : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ScreenLayout.GraphicArea = TAreaRecord{0, 100, 100, 900, 500};
        chooseFile_ = FrameServices.ChooseFile;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t,
                                      Str255& path) { path = Str255(ChosenFile); };
        ChosenFile.clear();
    }
    void TearDown() override {
        FrameServices.ChooseFile = chooseFile_;
        DrawingTest::TearDown();
    }
    static TBmpHeader HeaderOf(const std::string& bytes) {
        TBmpHeader h{};
        EXPECT_GE(bytes.size(), sizeof h);
        if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
    // The palette index of the picture's pixel (x, y), y counted from the picture's top.
    static uint8_t PixelAt(const std::string& bytes, const TBmpHeader& h, int x, int y) {
        const size_t stride = static_cast<size_t>((h.Width + 3) / 4 * 4);
        return static_cast<uint8_t>(bytes[1078 + (h.Height - 1 - y) * stride + x]);
    }
    decltype(FrameServices.ChooseFile) chooseFile_ = nullptr;
};

TEST_F(ViewPicture, ARectangleIsWrittenBottomUpWithTheScreensPaletteIndices) {
    // 101 x 7 pixels in colour 12 with one pixel of colour 9 in the top left and one of colour
    // 13 in the bottom right.
    const TAreaRecord r{0, 200, 150, 300, 156};
    for (int16_t y = r.top; y <= r.bottom; ++y)
        for (int16_t x = r.left; x <= r.right; ++x) SetPixelIndex(x, y, 12);
    SetPixelIndex(r.left, r.top, 9);
    SetPixelIndex(r.right, r.bottom, 13);
    ExportScreenRectBmp(Path("view.BMP").string(), r);

    const std::string bytes = ReadFile("view.BMP");
    ASSERT_EQ(bytes.size(), 1078u + 104u * 7u); // rows of 101 pixels padded to 104 bytes
    const TBmpHeader h = HeaderOf(bytes);
    EXPECT_EQ(std::string(h.Magic, 2), "BM");
    EXPECT_EQ(+h.Width, 101);
    EXPECT_EQ(+h.Height, 7);
    EXPECT_EQ(+h.BitCount, 8);
    EXPECT_EQ(+h.PixelOffset, 1078u);
    EXPECT_EQ(+h.ImageSize, 101u * 7u);
    EXPECT_EQ(+h.PixelsPerMetreX, 11811); // 300 dots per inch
    EXPECT_EQ(+h.PixelsPerMetreY, 11811);
    EXPECT_EQ(+h.ColoursUsed, 256u);

    // The palette is the drawing palette, entry 255 too (blue, green, red, 0).
    TPaletteEntry e[256]{};
    GetProgramPaletteEntries(0, 256, e);
    for (int i : {0, 9, 12, 255}) {
        EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 4 * i]), e[i].blue) << i;
        EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 4 * i + 1]), e[i].green) << i;
        EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 4 * i + 2]), e[i].red) << i;
        EXPECT_EQ(bytes[54 + 4 * i + 3], 0) << i;
    }
    // Every pixel as the screen shows it, the marked corners where they are on the screen.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 101; ++x)
            ASSERT_EQ(PixelAt(bytes, h, x, y), GetPixelIndex(static_cast<int16_t>(r.left + x),
                                                             static_cast<int16_t>(r.top + y)))
                << x << "," << y;
    EXPECT_NE(PixelAt(bytes, h, 0, 0), PixelAt(bytes, h, 1, 0));
    EXPECT_NE(PixelAt(bytes, h, 100, 6), PixelAt(bytes, h, 99, 6));
    EXPECT_NE(PixelAt(bytes, h, 0, 0), PixelAt(bytes, h, 100, 6));
    for (int y = 0; y < 7; ++y) // the padding is zero
        for (int x = 101; x < 104; ++x) EXPECT_EQ(bytes[1078 + y * 104 + x], 0);
}

// What Pillow reads from a picture: width, height, mode, then the palette index of every pixel
// row by row from the top, then the colour (red, green, blue) of the pixel at (5, 0).
std::string ReadWithPillow(const std::string& file) {
    const std::string command =
        "/usr/bin/python3 -W ignore -c \"import sys; from PIL import Image; "
        "im = Image.open(sys.argv[1]); im.load(); print(im.size[0], im.size[1], im.mode); "
        "print(' '.join(str(im.getpixel((x, y))) for y in range(im.size[1]) "
        "for x in range(im.size[0]))); print(*im.convert('RGB').getpixel((5, 0)))\" '" +
        file + "' 2>&1";
    return CommandOutput(command);
}

TEST_F(ViewPicture, PillowReadsTheScreensPixelsFromTheExport) {
    // A known drawing: diagonal bands of palette indices, index 255 among them (first at (5, 0)),
    // over a rectangle 13 pixels wide (rows padded by 3 bytes) and 5 high.
    const TAreaRecord r{0, 400, 300, 412, 304};
    for (int16_t y = r.top; y <= r.bottom; ++y)
        for (int16_t x = r.left; x <= r.right; ++x) {
            const int band = (x - r.left + 2 * (y - r.top)) % 6;
            SetPixelIndex(x, y, static_cast<uint8_t>(band == 5 ? 255 : 9 + band));
        }
    ExportScreenRectBmp(Path("pillow.BMP").string(), r);

    std::istringstream in(ReadWithPillow(Path("pillow.BMP").string()));
    int w = 0, h = 0;
    std::string mode;
    in >> w >> h >> mode;
    ASSERT_TRUE(in) << in.str();
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(mode, "P");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int index = -1;
            in >> index;
            const uint8_t screen =
                GetPixelIndex(static_cast<int16_t>(r.left + x), static_cast<int16_t>(r.top + y));
            ASSERT_EQ(index, screen) << x << "," << y;
        }
    // Index 255 at (5, 0) shows in the drawing palette's colour 255.
    int red = -1, green = -1, blue = -1;
    in >> red >> green >> blue;
    ASSERT_TRUE(in) << in.str();
    TPaletteEntry e[256]{};
    GetProgramPaletteEntries(0, 256, e);
    EXPECT_EQ(red, e[255].red);
    EXPECT_EQ(green, e[255].green);
    EXPECT_EQ(blue, e[255].blue);
}

TEST_F(ViewPicture, TheWorkAreaIsCutToTheGraphicAreaAndTooSmallOrUnnamedWritesNothing) {
    struct Case {
        const char* name;
        TAreaRect workArea;
        int width, height; // 0: no file
    };
    // The view shows 0 .. 100 x 0 .. 50 in the view port 100 .. 900 x 100 .. 500.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Screen(10, 40, x1, y1);
    Screen(60, 20, x2, y2);
    const Case cases[] = {
        {"inside.BMP", {{0, 10, 20}, {0, 60, 40}}, x2 - x1 + 1, y2 - y1 + 1},
        {"beyond.BMP", {{0, -500, -500}, {0, 500, 500}}, 801, 401}, // the whole graphic area
        {"tiny.BMP", {{0, 10, 20}, {0, 10.1f, 40}}, 0, 0},          // under 2 pixels wide
    };
    for (const Case& c : cases) {
        View.WorkArea = c.workArea;
        ChosenFile = Path(c.name).string();
        ExportViewPicture(ViewPictureWorkArea);
        if (c.width == 0) {
            EXPECT_FALSE(Exists(c.name)) << c.name;
            continue;
        }
        const TBmpHeader h = HeaderOf(ReadFile(c.name));
        EXPECT_EQ(+h.Width, c.width) << c.name;
        EXPECT_EQ(+h.Height, c.height) << c.name;
    }
    // Cancelling the file dialog writes nothing.
    const auto files = [&] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_)) ++n;
        return n;
    };
    const size_t before = files();
    ChosenFile.clear();
    ExportViewPicture(ViewPictureGraphicArea);
    EXPECT_EQ(files(), before);
}

TEST_F(ViewPicture, TheMenuWritesTheWholeGraphicArea) {
    ChosenFile = Path("all.BMP").string();
    Host().ScriptWait(100); // the menu first waits for the buttons to be up
    ScriptIconMenuClick(2, true);
    ExportViewPictureMenu();
    EXPECT_TRUE(Host().ScriptDone());
    const TBmpHeader h = HeaderOf(ReadFile("all.BMP"));
    EXPECT_EQ(+h.Width, 801);
    EXPECT_EQ(+h.Height, 401);
}

class ViewPictureCommand : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        chooseFile_ = FrameServices.ChooseFile;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t,
                                      Str255& path) { path = Str255(ChosenFile); };
    }
    void TearDown() override {
        FrameServices.ChooseFile = chooseFile_;
        ReliefCommandSession::TearDown();
    }
    decltype(FrameServices.ChooseFile) chooseFile_ = nullptr;
};

TEST_F(ViewPictureCommand, TheWorkspaceCommandExportsTheReliefOverTheWorkArea) {
    // The work area 100 x 50 mm fills the view: the picture is the graphic area's part over it,
    // the relief drawn there included.
    ChosenFile = Path("relief.BMP").string();
    Menu(1);
    Run(1002);
    const std::string bytes = ReadFile("relief.BMP");
    TBmpHeader h{};
    ASSERT_GE(bytes.size(), sizeof h);
    std::memcpy(&h, bytes.data(), sizeof h);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Screen(0, 50, x1, y1);
    Screen(100, 0, x2, y2);
    const TAreaRecord g = ScreenLayout.GraphicArea;
    const int left = std::max<int>(x1, g.left), right = std::min<int>(x2, g.right);
    const int top = std::max<int>(y1, g.top), bottom = std::min<int>(y2, g.bottom);
    EXPECT_EQ(+h.Width, right - left + 1);
    EXPECT_EQ(+h.Height, bottom - top + 1);
    ASSERT_EQ(bytes.size(), 1078u + static_cast<size_t>((h.Width + 3) / 4 * 4) * h.Height);
    // The dome's middle, 60 x 30 mm from (20, 10), as the screen shows it.
    int cx = 0, cy = 0;
    Screen(50, 25, cx, cy);
    const size_t stride = static_cast<size_t>((h.Width + 3) / 4 * 4);
    const size_t at = 1078 + (bottom - cy) * stride + (cx - left);
    EXPECT_EQ(static_cast<uint8_t>(bytes[at]),
              GetPixelIndex(static_cast<int16_t>(cx), static_cast<int16_t>(cy)));
    ChosenFile.clear();
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
