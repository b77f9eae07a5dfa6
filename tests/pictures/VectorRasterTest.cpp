// The rasteriser of vectors: the layout of the raster, thin and thick pens, the pixels a square,
// a ring and a letter cover, the limits of the raster, and the round trip through the smoothed
// tracer.
#include "kernel/scan/VectorRaster.h"
#include "kernel/scan/ScanTraceSmoothed.h"
#include "tests/pictures/ScanGeometry.h"
#include "tests/support/Session.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = std::numbers::pi;

TRasterCanvas Canvas(float x1, float y1, float x2, float y2, float pixel, uint8_t mode = 1) {
    TRasterCanvas c;
    c.Xmin = x1, c.Ymin = y1, c.Xmax = x2, c.Ymax = y2;
    c.PixelX = c.PixelY = pixel;
    c.Mode = mode;
    InitRasterCanvas(c);
    return c;
}

int64_t CountSet(const TRasterCanvas& c) {
    int64_t n = 0;
    for (int32_t y = 0; y < c.Height; ++y)
        for (int32_t x = 0; x < c.Width; ++x) n += CanvasPixel(c, x, y);
    return n;
}

// The world point of a pixel's centre.
TPt CentreOf(const TRasterCanvas& c, int32_t x, int32_t y) {
    return {c.Xmin + x * c.PixelX, c.Ymin + (c.Height - 2 - y) * c.PixelY};
}

std::vector<TPt> Circle(TPt centre, double r, int n) {
    std::vector<TPt> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * i / n;
        pts.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return pts;
}

double PolylineDistance(TPt p, const std::vector<TPt>& line) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, SegmentDistance(p, line[i], line[i + 1]));
    return best;
}

void DrawThin(TRasterCanvas& c, const std::vector<TPt>& line) {
    CanvasMoveTo(c, static_cast<float>(line[0].x), static_cast<float>(line[0].y));
    for (size_t i = 1; i < line.size(); ++i)
        CanvasLineTo(c, static_cast<float>(line[i].x), static_cast<float>(line[i].y));
}

void DrawThick(TRasterCanvas& c, const std::vector<TPt>& line, float r) {
    ThickCanvasMoveTo(c, static_cast<float>(line[0].x), static_cast<float>(line[0].y), r);
    for (size_t i = 1; i < line.size(); ++i)
        ThickCanvasLineTo(c, static_cast<float>(line[i].x), static_cast<float>(line[i].y), r);
}

TEST(VectorRaster, LayoutOfTheKerningWindowAndAnEmptyWindow) {
    TRasterCanvas c = Canvas(-3, -3.75f, 24, 12, 0.1f);
    EXPECT_EQ(c.Status, TCanvasStatus::Ready);
    EXPECT_EQ(c.Width, 272);
    EXPECT_EQ(c.Height, 160);
    EXPECT_EQ(c.BytesPerRow, 34);
    EXPECT_EQ(c.BlockCount, 1);
    EXPECT_EQ(c.BlockSize, 5440);
    EXPECT_EQ(c.AllocatedBlocks, 1);
    EXPECT_EQ(CountSet(c), 0);
    for (auto [x2, y2] : {std::pair{0.0f, 5.0f}, {5.0f, 0.0f}, {-1.0f, 5.0f}}) {
        TRasterCanvas e = Canvas(0, 0, x2, y2, 0.1f);
        EXPECT_EQ(e.Status, TCanvasStatus::EmptyWindow);
        EXPECT_TRUE(e.Blocks.empty());
    }
}

// Pen stepping: a line to the pen pixel plots nothing, one to the next pixel only that pixel; a
// line plots its end and not its start, and every pixel of it lies within half a pixel of the
// exact line.
TEST(VectorRaster, ThinLinesPlotTheirEndAndNotTheirStart) {
    TRasterCanvas c = Canvas(0, 0, 10, 10, 0.1f);
    SetCanvasPen(c, 10, 10);
    CanvasLineToPixel(c, 10, 10);
    EXPECT_EQ(CountSet(c), 0);
    CanvasLineToPixel(c, 11, 10);
    EXPECT_EQ(CountSet(c), 1);
    EXPECT_TRUE(CanvasPixel(c, 11, 10));
    struct Case {
        int32_t x0, y0, x1, y1;
    } cases[] = {{20, 20, 60, 35}, {20, 20, 25, 70}, {50, 50, 10, 10}, {60, 30, 20, 80}};
    for (const Case& k : cases) {
        ClearCanvasRect(c, 0, 0, c.Height - 1, c.Width);
        SetCanvasPen(c, k.x0, k.y0);
        CanvasLineToPixel(c, k.x1, k.y1);
        EXPECT_EQ(CountSet(c), std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0)));
        EXPECT_FALSE(CanvasPixel(c, k.x0, k.y0));
        EXPECT_TRUE(CanvasPixel(c, k.x1, k.y1));
        const std::vector<TPt> line = {{1.0 * k.x0, 1.0 * k.y0}, {1.0 * k.x1, 1.0 * k.y1}};
        for (int32_t y = 0; y < c.Height; ++y)
            for (int32_t x = 0; x < c.Width; ++x)
                if (CanvasPixel(c, x, y))
                    EXPECT_LE(PolylineDistance({1.0 * x, 1.0 * y}, line), 0.5 + 1e-9);
    }
}

// The pixels of a line stepped one by one as the pen moves: the reference for lines that start or
// end far outside the raster.
std::vector<std::pair<int32_t, int32_t>> SteppedPixels(int32_t x0, int32_t y0, int32_t x1,
                                                       int32_t y1) {
    std::vector<std::pair<int32_t, int32_t>> out;
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const int32_t major = xMajor ? std::abs(dx) : std::abs(dy);
    const int32_t minor = xMajor ? std::abs(dy) : std::abs(dx);
    const uint32_t step = static_cast<uint32_t>(int64_t{minor} * 65536 / major);
    uint32_t acc = 0x8000;
    int32_t x = x0, y = y0;
    for (int32_t i = 0; i < major; ++i) {
        (xMajor ? x : y) += (xMajor ? dx : dy) > 0 ? 1 : -1;
        acc += step;
        if (acc > 0xFFFF) {
            (xMajor ? y : x) += (xMajor ? dy : dx) > 0 ? 1 : -1;
            acc &= 0xFFFF;
        }
        out.push_back({x, y});
    }
    return out;
}

// Lines from far outside the raster plot exactly the pixels of the stepped line that lie inside
// it, and finish at once even from a billion pixels away.
TEST(VectorRaster, LinesFromFarOutsidePlotTheirInsidePixels) {
    TRasterCanvas c = Canvas(0, 0, 10, 5, 0.1f);
    struct Case {
        int32_t x0, y0, x1, y1;
    } cases[] = {{-300, -200, 90, 40}, {-5000, 20, 60, 30}, {50, -7000, 20, 49},
                 {40, 900, 10, -400},  {-77, 3, 101, 55},   {200, 30, 0, 10}};
    for (const Case& k : cases) {
        ClearCanvasRect(c, 0, 0, c.Height - 1, c.Width);
        SetCanvasPen(c, k.x0, k.y0);
        CanvasLineToPixel(c, k.x1, k.y1);
        std::vector<bool> want(static_cast<size_t>(c.Width * c.Height), false);
        for (auto [x, y] : SteppedPixels(k.x0, k.y0, std::clamp(k.x1, 0, c.Width - 1), k.y1))
            if (x >= 0 && y >= 0 && x < c.Width && y < c.Height)
                want[static_cast<size_t>(y * c.Width + x)] = true;
        for (int32_t y = 0; y < c.Height; ++y)
            for (int32_t x = 0; x < c.Width; ++x)
                EXPECT_EQ(CanvasPixel(c, x, y), want[static_cast<size_t>(y * c.Width + x)])
                    << k.x0 << "," << k.y0 << " " << x << "," << y;
        EXPECT_EQ(c.PenY, k.y1);
    }
    ClearCanvasRect(c, 0, 0, c.Height - 1, c.Width);
    SetCanvasPen(c, 5, -1000000000);
    CanvasLineToPixel(c, 5, 1000000000);
    SetCanvasPen(c, -1000000000, 7);
    CanvasLineToPixel(c, c.Width - 1, 7);
    EXPECT_EQ(CountSet(c), c.Height + c.Width - 1);
    DrawThick(c, {{-1e30, -1e30}, {1e30, 1e30}, {0, 0}}, 0.3f);
    DrawThick(c, {{0, 0}, {std::nanf(""), 1}}, std::nanf(""));
}

// A square drawn thin: its pixels are the square's outline, none missing and none more than half
// a pixel off; the first pixel after the move is left for the closing line.
TEST(VectorRaster, AThinSquareCoversItsOutline) {
    TRasterCanvas c = Canvas(0, 0, 10, 10, 0.1f);
    const std::vector<TPt> square = {{2, 2}, {2, 7}, {7, 7}, {7, 2}, {2, 2}};
    DrawThin(c, square);
    EXPECT_EQ(CountSet(c), 4 * 50);
    for (int32_t y = 0; y < c.Height; ++y)
        for (int32_t x = 0; x < c.Width; ++x)
            if (CanvasPixel(c, x, y))
                EXPECT_LT(PolylineDistance(CentreOf(c, x, y), square), 0.05 + 1e-4);
    EXPECT_TRUE(CanvasPixel(c, CanvasColumn(c, 2), CanvasRow(c, 2)));
    EXPECT_TRUE(CanvasPixel(c, CanvasColumn(c, 7), CanvasRow(c, 7)));
}

// A ring drawn with the thick pen covers the pixels within the pen radius of the circle: every
// pixel clearly inside the stroke is set, none clearly outside it.
TEST(VectorRaster, AThickRingCoversTheStroke) {
    TRasterCanvas c = Canvas(0, 0, 20, 20, 0.1f);
    const auto circle = Circle({10, 10}, 6, 90);
    DrawThick(c, circle, 1.0f);
    int64_t set = 0;
    for (int32_t y = 0; y < c.Height; ++y)
        for (int32_t x = 0; x < c.Width; ++x) {
            const double d = PolylineDistance(CentreOf(c, x, y), circle);
            if (d < 1.0 - 0.15) EXPECT_TRUE(CanvasPixel(c, x, y)) << x << "," << y;
            if (d > 1.0 + 0.15) EXPECT_FALSE(CanvasPixel(c, x, y)) << x << "," << y;
            set += CanvasPixel(c, x, y);
        }
    // The filled rows take both their crossings: the stroke is half a pixel wider on each side.
    const double area = kPi * (7.05 * 7.05 - 4.95 * 4.95) / 0.01; // in pixels
    EXPECT_NEAR(static_cast<double>(set), area, area * 0.02);
}

// Thin lines placed outside the window are clipped, thick ones outside the raster's rows are
// skipped, a huge radius is capped: nothing is written beside the raster.
TEST(VectorRaster, DrawingOutsideStaysOutside) {
    TRasterCanvas c = Canvas(0, 0, 5, 5, 0.1f);
    DrawThin(c, {{-3, 2.5}, {8, 2.5}});
    const int32_t row = CanvasRow(c, 2.5);
    for (int32_t x = 0; x < c.Width; ++x)
        EXPECT_EQ(CanvasPixel(c, x, row), x >= 1 && x <= CanvasColumn(c, 5)) << x;
    ClearCanvasRect(c, -10, -10, 1000, 1000);
    EXPECT_EQ(CountSet(c), 0);
    DrawThick(c, {{2.5, -40}, {2.5, 40}}, 0.5f);
    DrawThick(c, {{-100, -100}, {100, 100}}, 1e6f);
    SetCanvasPen(c, 3, -50);
    CanvasLineToPixel(c, 3, 5000);
    EXPECT_GT(CountSet(c), 0);
}

// The rectangle clear takes columns x1 .. x2 - 1 of rows y1 .. y2, across byte boundaries.
TEST(VectorRaster, ClearTakesTheColumnsBeforeTheRightEdge) {
    TRasterCanvas c = Canvas(0, 0, 5, 5, 0.1f);
    for (int32_t y = 0; y < c.Height; ++y) {
        SetCanvasPen(c, -1, y);
        CanvasLineToPixel(c, c.Width - 1, y);
    }
    ASSERT_EQ(CountSet(c), int64_t{c.Width} * c.Height);
    ClearCanvasRect(c, 3, 10, 20, 21);
    for (int32_t y = 0; y < c.Height; ++y)
        for (int32_t x = 0; x < c.Width; ++x)
            EXPECT_EQ(CanvasPixel(c, x, y), !(y >= 10 && y <= 20 && x >= 3 && x < 21)) << x << y;
}

// A raster too large is reported in mode 3 and made to fit in mode 1, also into the memory there
// is.
TEST(VectorRaster, RastersTooLargeAreReportedOrMadeToFit) {
    TRasterCanvas big = Canvas(0, 0, 2000, 2000, 0.1f, 3);
    EXPECT_EQ(big.Status, TCanvasStatus::TooLarge);
    EXPECT_TRUE(big.Blocks.empty());
    TRasterCanvas fit = Canvas(0, 0, 2000, 2000, 0.1f, 1);
    EXPECT_EQ(fit.Status, TCanvasStatus::Ready);
    EXPECT_LT(fit.BlockCount, kCanvasMaxBlocks);
    EXPECT_LE(int64_t{fit.BlockCount} * fit.BlockSize, kCanvasMaxBytes);
    EXPECT_GT(fit.PixelX, 0.1f);
    EXPECT_EQ(fit.AllocatedBlocks, fit.BlockCount);
    TRasterCanvas wide = Canvas(0, 0, 1e6f, 1, 0.1f, 1); // rows longer than a block at first
    EXPECT_EQ(wide.Status, TCanvasStatus::Ready);
    EXPECT_LE(wide.BytesPerRow, kCanvasBlockBytes);

    TRasterCanvas c;
    c.Xmin = 0, c.Ymin = 0, c.Xmax = 100, c.Ymax = 100, c.PixelX = c.PixelY = 0.1f;
    c.MemoryAvailable = 65536 + 3 * 49152 + 1;
    InitRasterCanvas(c);
    EXPECT_EQ(c.Status, TCanvasStatus::Ready);
    EXPECT_LE(int64_t{c.BlockCount} * c.BlockSize, 3 * 49152 + 1);
    EXPECT_EQ(c.AllocatedBlocks, c.BlockCount);
    DrawThick(c, {{0, 0}, {100, 100}}, 2.0f);
    EXPECT_GT(CountSet(c), 0);
    FreeRasterCanvas(c);
    EXPECT_TRUE(c.Blocks.empty());
}

class VectorRasterFile : public SessionTest {
  protected:
    std::string Write(const char* name, const std::vector<TVectorRecord>& recs) {
        std::string bytes(recs.size() * sizeof(TVectorRecord), '\0');
        std::memcpy(bytes.data(), recs.data(), bytes.size());
        WriteFile(name, bytes);
        return Path(name).string();
    }
};

// A file with an arc draws only its straight records; a pen radius that rounds to no pixel
// draws 2 x 2 blocks; a missing file is reported.
TEST_F(VectorRasterFile, DrawsTheStraightRecordsOfAFile) {
    const std::string file = Write("lines.bin", {{OpMove, 1, 1, 0},
                                                 {OpLine, 4, 1, 0},
                                                 {OpArc, 1, 0, 3.14f},
                                                 {OpMove, 1, 3, 0},
                                                 {OpLine3D, 4, 3, 0}});
    TRasterCanvas c = Canvas(0, 0, 5, 5, 0.1f);
    ASSERT_TRUE(DrawVectorFileOnCanvas(c, file, NoProgress(), 0));
    EXPECT_EQ(CountSet(c), 2 * 30);
    ClearCanvasRect(c, 0, 0, c.Height - 1, c.Width);
    ASSERT_TRUE(DrawVectorFileOnCanvas(c, file, NoProgress(), 0.04f));
    EXPECT_EQ(CountSet(c), 2 * 2 * 31);
    EXPECT_TRUE(CanvasPixel(c, CanvasColumn(c, 4) + 1, CanvasRow(c, 1) + 1));
    EXPECT_FALSE(c.ThickPixel);
    EXPECT_FALSE(DrawVectorFileOnCanvas(c, Path("missing.bin").string(), NoProgress(), 0));
}

// Records in memory draw what the same records draw from a file, at every kind of pen.
TEST_F(VectorRasterFile, RecordsInMemoryDrawAsTheirFile) {
    const std::vector<TVectorRecord> recs = {{OpMove, 1, 1, 0},    {OpLine, 4, 2, 0},
                                             {OpArc, 1, 0, 3.14f}, {OpLine, 2, 4, 0},
                                             {OpMove, 0.5f, 4, 0}, {OpLine3D, 4.5f, 0.5f, 0}};
    const std::string file = Write("lines.bin", recs);
    for (const float radius : {0.0f, 0.04f, 0.3f}) {
        TRasterCanvas a = Canvas(0, 0, 5, 5, 0.1f), b = Canvas(0, 0, 5, 5, 0.1f);
        ASSERT_TRUE(DrawVectorFileOnCanvas(a, file, NoProgress(), radius));
        DrawVectorRecordsOnCanvas(b, recs.data(), static_cast<int32_t>(recs.size()), radius);
        EXPECT_GT(CountSet(b), 0) << radius;
        EXPECT_EQ(CanvasBitmap(a), CanvasBitmap(b)) << radius;
        EXPECT_FALSE(b.ThickPixel);
    }
}

// Rasterised with the thick pen and traced back with the smoothed tracer on the pixel edges, a
// ring comes back as a clockwise outline and a counter-clockwise hole along the stroke's edges
// (which the raster widens by half a pixel on each side): within a pixel and a half, as the stair
// corners of a diagonal edge lie half a pixel's diagonal off the ideal circle and a kept corner
// keeps that.
TEST_F(VectorRasterFile, RasterisedRingTracesBackWithinAPixel) {
    const auto circle = Circle({10, 10}, 6, 120);
    std::vector<TVectorRecord> recs;
    for (const TPt& p : circle)
        recs.push_back({recs.empty() ? uint8_t{OpMove} : uint8_t{OpLine}, static_cast<float>(p.x),
                        static_cast<float>(p.y), 0});
    const std::string file = Write("ring.bin", recs);
    TRasterCanvas c = Canvas(0, 0, 20, 20, 0.1f);
    ASSERT_TRUE(DrawVectorFileOnCanvas(c, file, NoProgress(), 1.5f));
    WriteFile("scan.bin", std::string(reinterpret_cast<const char*>(CanvasBitmap(c).data()),
                                      static_cast<size_t>(c.TotalBytes)));
    // Pixel (x, y) of the raster has its centre at (Xmin + x e, Ymin + (H - 2 - y) e).
    TScanTraceSetup setup;
    setup.BitmapPath = Path("scan.bin").string(), setup.SwapPath = Path("swap.bin").string();
    setup.OutputPath = Path("out.bin").string();
    setup.Width = c.Width, setup.Height = c.Height;
    setup.ScaleX = setup.ScaleY = 0.1f;
    setup.OffsetX = c.Xmin, setup.OffsetY = c.Ymin - 2 * 0.1f;
    TSmoothTraceSettings s;
    s.OutlineOffset = 0.05f, s.Level = 40, s.PassFraction = 0.75f, s.CornerThreshold = 0.52f;
    TNoScanTracePreview none;
    ASSERT_EQ(TraceScanSmoothed(setup, s, NoProgress(), none), TScanTraceError::None);
    const std::string bytes = ReadFile("out.bin");
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    std::memcpy(out.data(), bytes.data(), bytes.size());
    const auto contours = SplitContours(out);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_LT(SignedArea(contours[0]), 0);
    EXPECT_GT(SignedArea(contours[1]), 0);
    double sum = 0;
    for (const TPt& p : contours[0]) {
        EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 7.55, 0.15);
        sum += std::hypot(p.x - 10, p.y - 10);
    }
    EXPECT_NEAR(sum / static_cast<double>(contours[0].size()), 7.55, 0.05); // on average
    for (const TPt& p : contours[1]) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 4.45, 0.15);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
