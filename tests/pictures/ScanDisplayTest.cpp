// The scan bitmap as the program keeps and shows it: the settings in parameter group 8 and the
// values held while the program runs, the test whether a bitmap is there, the zoom, and the
// bitmap drawn in the view where its world coordinates lie.
#include "pictures/ScanDisplay.h"
#include "frame/ParamLoad.h"
#include "kernel/scan/ScanBitmap.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/ViewHooks.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/pictures/ScanFixtures.h"
#include "tests/support/Session.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ScanDisplay : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
    }
    // Group 8 with the given first fields and the vectoriser's fields at markers.
    static void PutSettings(int32_t w, int32_t h, int32_t dpi) {
        TScanSettings s{};
        s.Width = w;
        s.Height = h;
        s.Resolution = dpi;
        s.ScanTraceStyle = 2;
        s.ScanTraceOption = 3;
        s.RoundCorners = 'J';
        s.SmoothLevel = 77;
        s.PassFractionChoice = 4;
        s.CornerThresholdChoice = 5;
        s.ToleranceChoice = 6;
        WriteGroup(s);
    }
    // A bitmap as the scan bitmap file, the globals set for it.
    void PutScan(const TScanPicture& p, int32_t dpi = 300) {
        std::string bytes(p.Bits.begin(), p.Bits.end());
        WriteFile(kScanBitmapFile, bytes);
        ScanState.ScanWidth = p.Width;
        ScanState.ScanHeight = p.Height;
        ScanState.ScanResolution = dpi;
    }
    bool ScanFileExists() const { return std::filesystem::exists(Path(kScanBitmapFile)); }
    static uint32_t ScreenPixel(int x, int y) { return host::Current().Fb().At(x, y) & 0xFFFFFF; }
    static uint32_t Dark() { return Gfx.GreyDibColours[18] & 0xFFFFFF; }
    static uint32_t Light() { return Gfx.GreyDibColours[25] & 0xFFFFFF; }
    // Every bitmap pixel whose world centre falls inside the view is drawn dark or light as the
    // bitmap has it, at the screen point of that centre; returns the pixels checked.
    static int64_t CheckShownWhereTheWorldPutsIt(const TScanPicture& p) {
        const float px = ScanPixelSize();
        int64_t checked = 0;
        for (int32_t y = 0; y < p.Height; ++y)
            for (int32_t x = 0; x < p.Width; ++x) {
                const float wx = (static_cast<float>(x) + 0.5f) * px;
                const float wy = (static_cast<float>(p.Height - y) - 0.5f) * px;
                int16_t sx, sy;
                WorldToScreen(wx, wy, sx, sy);
                if (sx < View.ViewPort[0] || sx > View.ViewPort[2] || sy <= View.ViewPort[1] ||
                    sy > View.ViewPort[3])
                    continue;
                const uint32_t want = ScanPixel(p.Row(y), x) ? Dark() : Light();
                EXPECT_EQ(ScreenPixel(sx, sy), want) << x << " " << y;
                if (ScreenPixel(sx, sy) != want) return -1;
                ++checked;
            }
        return checked;
    }
};

TEST_F(ScanDisplay, SettingsComeFromGroup8AndAWidthOf0DeletesTheStaleFile) {
    struct Case {
        int32_t w, h, dpi;
        int32_t wantW, wantH, wantDpi;
        bool fileStays;
    } cases[] = {
        {104, 50, 600, 104, 50, 600, true},
        {0, 50, 600, 0, 50, 600, false},
        // No resolution: the default, stored back, so that no pixel size divides by zero.
        {104, 50, 0, 104, 50, 300, true},
        {104, 50, 20000, 104, 50, 300, true},
        // Wider than the bitmap may be: no bitmap.
        {70000, 50, 300, 0, 0, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " " + std::to_string(c.dpi));
        WriteFile(kScanBitmapFile, std::string(13 * 50, '\x55'));
        PutSettings(c.w, c.h, c.dpi);
        LoadScanSettings();
        EXPECT_EQ(ScanState.ScanWidth, c.wantW);
        EXPECT_EQ(ScanState.ScanHeight, c.wantH);
        EXPECT_EQ(ScanState.ScanResolution, c.wantDpi);
        EXPECT_EQ(ScanState.ScanTraceStyle, 2);
        EXPECT_EQ(ScanState.ScanTraceOption, 3);
        EXPECT_EQ(ScanFileExists(), c.fileStays);
        const TScanSettings s = ReadGroup<TScanSettings>();
        EXPECT_EQ(+s.Resolution, c.wantDpi);
        EXPECT_EQ(+s.Width, c.wantW);
        EXPECT_EQ(+s.SmoothLevel, 77);
    }
}

TEST_F(ScanDisplay, WriteBackReplacesTheFirstFiveFieldsOnly) {
    PutSettings(8, 8, 300);
    ScanState.ScanWidth = 640;
    ScanState.ScanHeight = 480;
    ScanState.ScanResolution = 1200;
    ScanState.ScanTraceStyle = 4;
    ScanState.ScanTraceOption = 1;
    WriteBackScanSettings();
    TScanSettings s = ReadGroup<TScanSettings>();
    EXPECT_EQ(+s.Width, 640);
    EXPECT_EQ(+s.Height, 480);
    EXPECT_EQ(+s.Resolution, 1200);
    EXPECT_EQ(+s.ScanTraceStyle, 4);
    EXPECT_EQ(+s.ScanTraceOption, 1);
    EXPECT_EQ(s.RoundCorners, 'J');
    EXPECT_EQ(+s.SmoothLevel, 77);
    EXPECT_EQ(+s.PassFractionChoice, 4);
    EXPECT_EQ(+s.CornerThresholdChoice, 5);
    EXPECT_EQ(+s.ToleranceChoice, 6);
    // The group never takes a resolution of 0.
    ScanState.ScanResolution = 0;
    WriteBackScanSettings();
    s = ReadGroup<TScanSettings>();
    EXPECT_EQ(+s.Resolution, 300);
}

TEST_F(ScanDisplay, ABitmapIsPresentWithMoreThan3BytesAndMoreThan4PixelsASide) {
    struct Case {
        size_t bytes;
        int32_t w, h;
        bool present;
    } cases[] = {
        {640, 8, 80, true}, {3, 8, 80, false},   {4, 8, 80, true},
        {640, 8, 4, false}, {640, 4, 80, false}, {0, 8, 80, false},
    };
    for (const Case& c : cases) {
        if (c.bytes)
            WriteFile(kScanBitmapFile, std::string(c.bytes, '\0'));
        else
            std::filesystem::remove(Path(kScanBitmapFile));
        ScanState.ScanWidth = c.w;
        ScanState.ScanHeight = c.h;
        EXPECT_EQ(ScanBitmapPresent(), c.present) << c.bytes << " " << c.w << " " << c.h;
    }
}

TEST_F(ScanDisplay, ZoomIsAWholeEnlargementOrReduction) {
    ScanState.ScanResolution = 300;
    const float p = ScanPixelSize();
    EXPECT_FLOAT_EQ(p, 1387.0f / 16384.0f);
    struct Case {
        float m;
        int32_t zoom;
        uint8_t reduce;
    } cases[] = {
        {7.4f, 6, 0},   {6.6f, 6, 0},    {8.6f, 8, 0}, {1000.0f, 8, 0}, {4.0f, 4, 0},
        {1.0f, 1, 0},   {2.5f, 2, 0},    {0.3f, 4, 1}, {0.5f, 3, 1},    {0.001f, 141, 1},
        {0.0f, 141, 1}, {-3.0f, 141, 1}, {NAN, 8, 0},
    };
    for (const Case& c : cases) {
        SetScanZoom(c.m);
        EXPECT_EQ(ScanView.ScanZoom, c.zoom) << c.m;
        EXPECT_EQ(ScanView.ScanZoomReduce, c.reduce) << c.m;
        const double s = c.reduce ? 1.0 / c.zoom : c.zoom;
        EXPECT_FLOAT_EQ(View.ViewScaleX, static_cast<float>(s / p)) << c.m;
        EXPECT_FLOAT_EQ(View.ViewScaleY, View.ViewScaleX);
    }
}

TEST_F(ScanDisplay, SnappingPutsCoordinatesOnPixelEdgesInsideTheBitmap) {
    const float p = ScanPixelSizeFor(300);
    struct Case {
        float in;
        int32_t limit;
        int32_t pixels;
    } cases[] = {{0.26f, 100, 3},    {-5.0f, 100, 0},    {100.0f, 100, 100},
                 {3.5f * p, 100, 4}, {2.5f * p, 100, 2}, {1e30f, 100, 100}};
    for (const Case& c : cases) {
        float v = c.in;
        SnapToScanPixel(v, c.limit, p);
        EXPECT_FLOAT_EQ(v, p * static_cast<float>(c.pixels)) << c.in;
    }
}

TEST_F(ScanDisplay, TheExtentsAreTheBitmapInMillimetres) {
    ScanState.ScanWidth = 104;
    ScanState.ScanHeight = 50;
    ScanState.ScanResolution = 254;
    TH2RRecord a, b;
    ScanBitmapExtents(a, b);
    EXPECT_EQ(+a.X, 0.0f);
    EXPECT_EQ(+a.Y, 0.0f);
    EXPECT_FLOAT_EQ(b.X, 104 * ScanPixelSizeFor(254));
    EXPECT_FLOAT_EQ(b.Y, 50 * ScanPixelSizeFor(254));
    // The view's extents of view kind 12 are these.
    WriteFile(kScanBitmapFile, std::string(13 * 50, '\0'));
    TAreaRect box;
    ASSERT_TRUE(ViewHooks.ScanExtents && ViewHooks.ScanExtents(box));
    EXPECT_FLOAT_EQ(box.upperRight.X, b.X);
    EXPECT_FLOAT_EQ(box.upperRight.Y, b.Y);
}

TEST_F(ScanDisplay, FittingEnlargesAtMost4TimesAndDrawsEachPixelAtItsWorldPlace) {
    SetViewPortRect(100, 80, 900, 680); // 801 x 601 pixels
    TScanPicture p = PbmFixture("scan100.pbm");
    // 50 rows: the picture twice, less the last rows.
    TScanPicture tall;
    tall.Resize(p.Width, 50);
    for (int32_t r = 0; r < 50; ++r)
        std::memcpy(tall.Row(r), p.Row(r % p.Height), static_cast<size_t>(p.RowBytes()));
    PutScan(tall);
    ASSERT_NE(Dark(), Light());
    FitScanBitmap();
    EXPECT_EQ(ScanView.ScanZoom, 4);
    EXPECT_EQ(ScanView.ScanZoomReduce, 0);
    EXPECT_EQ(+View.ViewOriginX, 0.0f);
    EXPECT_EQ(+View.ViewOriginY, 0.0f);
    EXPECT_EQ(CheckShownWhereTheWorldPutsIt(tall), int64_t{tall.Width} * tall.Height);
    // Every pixel at n x n screen pixels: the square of pixel (0, 0) is dark, its right
    // neighbour's (a light pixel) light, across all 4 x 4.
    int16_t sx, sy;
    WorldToScreen(0.5f * ScanPixelSize(), (50 - 0.5f) * ScanPixelSize(), sx, sy);
    ASSERT_TRUE(ScanPixel(tall.Row(0), 0));
    ASSERT_FALSE(ScanPixel(tall.Row(0), 1));
    const int x0 = 100, y0 = 680 - 50 * 4;
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(ScreenPixel(x0 + k % 4, y0 + k / 4), Dark()) << k;
        EXPECT_EQ(ScreenPixel(x0 + 4 + k % 4, y0 + k / 4), Light()) << k;
    }
}

TEST_F(ScanDisplay, AWideBitmapIsReducedAndShowsEveryNthPixel) {
    SetViewPortRect(100, 80, 900, 680);
    const TScanPicture p = PbmFixture("wide.pbm");
    PutScan(p);
    FitScanBitmap();
    // 801 / 3000 pixels: a reduction of trunc(3.75) + 1.
    ASSERT_EQ(ScanView.ScanZoomReduce, 1);
    ASSERT_EQ(ScanView.ScanZoom, 4);
    // The first row read is row 0 (its screen row is where the drawing started).
    const int row = ScanView.ScanTopRow;
    ASSERT_GT(row, 80);
    // 3000 / 4 pixels of each row, the rest of the view left as it was.
    for (int k = 0; k < 750; ++k)
        ASSERT_EQ(ScreenPixel(100 + k, row), ScanPixel(p.Row(0), 4 * k) ? Dark() : Light()) << k;
    const int next = row + 1;
    for (int k = 0; k < 750; ++k)
        ASSERT_EQ(ScreenPixel(100 + k, next), ScanPixel(p.Row(4), 4 * k) ? Dark() : Light()) << k;
}

TEST_F(ScanDisplay, AWindowBeyondTheRightEdgeStarts10PixelsBeforeIt) {
    SetViewPortRect(100, 80, 900, 680);
    TScanPicture p = PbmFixture("scan100.pbm");
    PutScan(p);
    const float px = ScanPixelSize();
    ShowScanWindow(TH2RRecord{0, 102 * px, 5 * px}, TH2RRecord{0, 130 * px, 15 * px});
    // x1 lowered to (104 - 10) p, then to the byte boundary nearest it.
    EXPECT_FLOAT_EQ(View.ViewOriginX, 96 * px);
    EXPECT_FLOAT_EQ(View.ViewOriginY, 5 * px);
    EXPECT_EQ(ScanView.ScanZoomReduce, 0);
    EXPECT_GT(CheckShownWhereTheWorldPutsIt(p), 0);
    // A window left of and below the bitmap is shifted into it.
    ShowScanWindow(TH2RRecord{0, -20 * px, -4 * px}, TH2RRecord{0, 20 * px, 12 * px});
    EXPECT_EQ(+View.ViewOriginX, 0.0f);
    EXPECT_EQ(+View.ViewOriginY, 0.0f);
    EXPECT_GT(CheckShownWhereTheWorldPutsIt(p), 40 * 16);
    // Entirely left of the bitmap: nothing changes.
    const float scale = View.ViewScaleX;
    ShowScanWindow(TH2RRecord{0, -40 * px, 0}, TH2RRecord{0, -20 * px, 10 * px});
    EXPECT_EQ(+View.ViewScaleX, scale);
    // Zooming out shows three times as much.
    ShowScanWindow(TH2RRecord{0, 40 * px, 5 * px}, TH2RRecord{0, 60 * px, 10 * px});
    const float before = View.ViewMaxX - View.ViewOriginX;
    ZoomScanView(false);
    EXPECT_GT(View.ViewMaxX - View.ViewOriginX, 2.0f * before);
    EXPECT_GT(CheckShownWhereTheWorldPutsIt(p), 0);
}

TEST_F(ScanDisplay, TheRedrawOfViewKind12ShowsTheBitmap) {
    TScanPicture p = PbmFixture("scan100.pbm");
    PutScan(p);
    Params.ViewOptionFlags |= 0x04;
    int16_t kind = 2;
    AdjustViewKind(kind);
    ASSERT_EQ(kind, 12);
    RedrawViewRect(TAreaRect{{0, 0.0f, 0.0f}, {0, 104 * ScanPixelSize(), 23 * ScanPixelSize()}}, 2);
    HideMouseCursor();
    EXPECT_GT(CheckShownWhereTheWorldPutsIt(p), int64_t{100} * 23 / 2);
}

TEST_F(ScanDisplay, APickedWindowIsSnappedToThePixels) {
    TScanPicture p = PbmFixture("scan100.pbm");
    PutScan(p);
    FitScanBitmap();
    const float px = ScanPixelSize();
    // Corners typed in the command bar: one inside, one beyond the bitmap.
    Host().ScriptWait(20);
    Host().ScriptText("0.9 0.3");
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(50);
    Host().ScriptText("50 50");
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(50);
    TH2RRecord w[2];
    EXPECT_TRUE(InputScanWindow(w));
    EXPECT_FLOAT_EQ(w[0].X, px * std::round(0.9f / px));
    EXPECT_FLOAT_EQ(w[0].Y, px * std::round(0.3f / px));
    EXPECT_FLOAT_EQ(w[1].X, 104 * px);
    EXPECT_FLOAT_EQ(w[1].Y, 23 * px);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
