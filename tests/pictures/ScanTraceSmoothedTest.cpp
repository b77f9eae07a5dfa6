// The smoothed outline tracer: contours on or near the pixel edges, clockwise outlines and
// counter-clockwise holes, corners kept, short contours dropped, the block cache swapping through
// its file alike, and every limit an error instead of an overflow.
#include "kernel/scan/ScanTraceSmoothed.h"
#include "platform/Rounding.h"
#include "tests/pictures/ScanGeometry.h"
#include "tests/support/Session.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SmoothTrace : public SessionTest {
  protected:
    std::string P(const char* name) const { return Path(name).string(); }
    // Traces a bitmap at e mm per pixel with the lower left corner of the bitmap at the origin,
    // as the vectorise commands place it.
    TScanTraceError Trace(const TTextBitmap& b, TSmoothTraceSettings s,
                          TProgress& progress = NoProgress(), float e = 1) {
        WriteFile("bitmap.bin", b.Data());
        setup.Width = b.Width, setup.Height = b.Height;
        setup.ScaleX = setup.ScaleY = e, setup.OffsetX = e / 2, setup.OffsetY = -e / 2;
        s.OutlineOffset *= e;
        return TraceScanSmoothed(setup, s, progress, preview);
    }
    void SetUp() override {
        SessionTest::SetUp();
        setup.BitmapPath = P("bitmap.bin"), setup.SwapPath = P("swap.bin");
        setup.OutputPath = P("out.bin");
    }
    TScanTraceSetup setup;
    TNoScanTracePreview preview;
    std::vector<TVectorRecord> Output() const {
        const std::string bytes = ReadFile("out.bin");
        std::vector<TVectorRecord> recs(bytes.size() / sizeof(TVectorRecord));
        if (!recs.empty())
            std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(TVectorRecord));
        return recs;
    }
    static TSmoothTraceSettings Edges() { // on the pixel edges, unsmoothed
        TSmoothTraceSettings s;
        s.OutlineOffset = 0.5f, s.Level = 0, s.CornerThreshold = 2;
        return s;
    }
    static TSmoothTraceSettings Smoothed() { // the settings of the relief slices
        TSmoothTraceSettings s;
        s.OutlineOffset = 0.5f, s.Level = 40, s.PassFraction = 0.75f, s.CornerThreshold = 0.52f;
        return s;
    }
};

TTextBitmap Ring(int outer, int inner, int size) {
    TTextBitmap b = Blank(size, size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - c, y - c);
            if (r <= outer && r >= inner) b.Set(x, y);
        }
    return b;
}

const std::vector<std::string> kLetterB = {
    "..............", "..#########...", "..##.....###..", "..##......##..",
    "..##.....###..", "..#########...", "..##......###.", "..##.......##.",
    "..##......###.", "..##########..", "..............",
};

// How far an unsmoothed outline may lie from the pixel edges, in pixels: runs along rows and
// columns lie on them; a diagonal step moved by half a pixel cuts a stair's corner by at most
// (sqrt 2 - 1) / 2; the tip of a one-pixel spur stays on its pixel centre.
constexpr double kDiagonal = 0.2072, kSpurTip = 0.5001, kOnEdge = 1e-4;

struct TShapeCase {
    const char* name;
    TTextBitmap bitmap;
    size_t outlines, holes;
    double tolerance;
};

std::vector<TShapeCase> Shapes() {
    return {
        {"square", FromText({"......", ".####.", ".####.", ".####.", ".####.", "......"}), 1, 0,
         kOnEdge},
        {"ring", Ring(9, 5, 24), 1, 1, kDiagonal},
        {"letter with holes", FromText(kLetterB), 1, 2, kDiagonal},
        {"spur",
         FromText(
             {"..........", ".####.....", ".#######..", ".####.....", ".####.....", ".........."}),
         1, 0, kSpurTip},
        {"two blobs",
         FromText({"............", ".###....###.", ".###...####.", ".###...####.", "............"}),
         2, 0, kDiagonal},
    };
}

// Without smoothing, the outline moved by half a pixel lies on or next to the pixel edges: outer
// contours clockwise, holes counter-clockwise.
TEST_F(SmoothTrace, OutlinesMovedByHalfAPixelLieOnThePixelEdges) {
    constexpr float e = 0.5f;
    for (const TShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Trace(c.bitmap, Edges(), NoProgress(), e), TScanTraceError::None);
        const auto recs = Output();
        for (const auto& r : recs) EXPECT_EQ(+r.Z, 0.0f);
        const auto contours = SplitContours(recs);
        const auto edges = PixelEdges(c.bitmap, e);
        size_t outlines = 0, holes = 0;
        for (const TContour& k : contours) {
            const double a = SignedArea(k);
            (a < 0 ? outlines : holes)++;
            for (const TPt& p : k)
                EXPECT_LT(DistanceToEdges(p, edges), c.tolerance * e) << p.x << " " << p.y;
        }
        EXPECT_EQ(outlines, c.outlines);
        EXPECT_EQ(holes, c.holes);
    }
}

// The area the contours enclose is the set pixels' area for rectangles.
TEST_F(SmoothTrace, EdgeOutlinesEncloseTheSetPixels) {
    const TTextBitmap b =
        FromText({"..............", ".####...#####.", ".####...#####.", "........#####.",
                  ".######.......", ".######.......", ".............."});
    ASSERT_EQ(Trace(b, Edges()), TScanTraceError::None);
    double area = 0;
    for (const TContour& k : SplitContours(Output())) area -= SignedArea(k);
    EXPECT_NEAR(area, static_cast<double>(b.Count()), 1e-3);
}

// Smoothed with the relief settings, a round figure stays within a pixel of its pixel edges, and
// the smoothed contour keeps orientation and separates set from clear pixel centres well inside.
TEST_F(SmoothTrace, SmoothedContoursStayWithinAPixelOfTheEdges) {
    const TTextBitmap b = Ring(14, 6, 34);
    ASSERT_EQ(Trace(b, Smoothed(), NoProgress(), 0.25f), TScanTraceError::None);
    const auto contours = SplitContours(Output());
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_LT(SignedArea(contours[0]), 0);
    EXPECT_GT(SignedArea(contours[1]), 0);
    const auto edges = PixelEdges(b, 0.25);
    double worst = 0;
    for (const TContour& k : contours)
        for (const TPt& p : k) worst = std::max(worst, DistanceToEdges(p, edges));
    EXPECT_LT(worst, 0.75 * 0.25);
    EXPECT_GT(worst, kDiagonal * 0.25); // it was smoothed
    // Pixel centres more than half a pixel away from the edges are on their own side.
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            const TPt c{(x + 0.5) * 0.25, (b.Height - y - 0.5) * 0.25};
            if (DistanceToEdges(c, edges) < 0.6 * 0.25) continue;
            const bool in = Inside(c, contours[0]) && !Inside(c, contours[1]);
            EXPECT_EQ(in, b.At(x, y)) << x << "," << y;
        }
}

// A 40 x 40 square with corner detection at 0.52 pixel and level 40: the four corners stay, the
// sides stay straight and the contour starts at a corner.
TEST_F(SmoothTrace, CornersOfASquareStay) {
    TTextBitmap b = Blank(48, 48);
    for (int y = 4; y < 44; ++y)
        for (int x = 4; x < 44; ++x) b.Set(x, y);
    ASSERT_EQ(Trace(b, Smoothed()), TScanTraceError::None);
    const auto contours = SplitContours(Output());
    ASSERT_EQ(contours.size(), 1u);
    const TContour& k = contours[0];
    const auto edges = PixelEdges(b);
    for (const TPt& p : k) EXPECT_LT(DistanceToEdges(p, edges), 1e-4);
    const TPt corners[] = {{4, 4}, {44, 4}, {44, 44}, {4, 44}};
    for (const TPt& c : corners) {
        double best = 1e9;
        for (const TPt& p : k) best = std::min(best, std::hypot(p.x - c.x, p.y - c.y));
        EXPECT_LT(best, 1e-4) << c.x << "," << c.y;
    }
    bool startsAtCorner = false;
    for (const TPt& c : corners)
        startsAtCorner |= std::hypot(k.front().x - c.x, k.front().y - c.y) < 1e-4;
    EXPECT_TRUE(startsAtCorner);
    EXPECT_LT(SignedArea(k), 0);
}

// Contours of at most the minimum points are dropped: a pixel, a 2 x 2 block; a 3 x 3 block (9
// points) is traced; a minimum of 30 counts as 20.
TEST_F(SmoothTrace, ShortContoursAreDropped) {
    struct Case {
        std::vector<std::string> rows;
        int16_t minimum;
        size_t contours;
    } cases[] = {
        {{"....", ".#..", "....", "...."}, 6, 0},
        {{"....", ".##.", ".##.", "...."}, 6, 0},
        {{".....", ".###.", ".###.", ".###.", "....."}, 6, 1},
        {{".....", ".###.", ".###.", ".###.", "....."}, 3, 1},
        {{"........", ".######.", ".######.", ".######.", "........"}, 30, 0}, // 15 points
    };
    for (const Case& c : cases) {
        TSmoothTraceSettings s = Edges();
        s.MinPoints = c.minimum;
        ASSERT_EQ(Trace(FromText(c.rows), s), TScanTraceError::None);
        EXPECT_EQ(SplitContours(Output()).size(), c.contours) << c.rows.size();
    }
}

TEST_F(SmoothTrace, SettingsAreBroughtIntoRange) {
    TSmoothTraceSettings s;
    s.MinPoints = 3, s.OutlineOffset = 1, s.Level = 500, s.CornerThreshold = 0.52f;
    TSmoothTraceSettings c = ClampSmoothTraceSettings(s, 0.1f);
    EXPECT_EQ(c.MinPoints, 6);
    EXPECT_FLOAT_EQ(c.OutlineOffset, 0.2f);
    EXPECT_EQ(c.Level, 200);
    EXPECT_FLOAT_EQ(c.CornerThreshold, 0.052f);
    s.MinPoints = 30, s.CornerThreshold = 2;
    c = ClampSmoothTraceSettings(s, 0.1f);
    EXPECT_EQ(c.MinPoints, 20);
    EXPECT_EQ(c.CornerThreshold, 0.0f);
}

// Pixels in the first and last rows and columns are not traced, and the user's bitmap file stays
// as it was.
TEST_F(SmoothTrace, BorderPixelsCountAsClearAndTheFileStays) {
    TTextBitmap b = Blank(16, 8);
    for (int x = 0; x < 16; ++x) b.Set(x, 0), b.Set(x, 7);
    for (int y = 0; y < 8; ++y) b.Set(0, y), b.Set(15, y);
    ASSERT_EQ(Trace(b, Edges()), TScanTraceError::None);
    EXPECT_TRUE(Output().empty());
    EXPECT_EQ(ReadFile("bitmap.bin"), b.Data());
    // A figure beside the border is traced, and the file still stays.
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 12; ++x) b.Set(x, y);
    ASSERT_EQ(Trace(b, Edges()), TScanTraceError::None);
    EXPECT_EQ(SplitContours(Output()).size(), 1u);
    EXPECT_EQ(ReadFile("bitmap.bin"), b.Data());
}

// A bitmap of many blocks traced with room for three of them swaps its marks through the swap
// file and writes the same records as with every block in memory.
TEST_F(SmoothTrace, SwappingBlocksGivesTheSameRecords) {
    // 16384 bytes per row: three rows per block.
    TTextBitmap b = Blank(131072, 64);
    for (int k = 0; k < 5; ++k) {
        const int cx = 20 + k * 23, cy = 10 + (k % 3) * 20;
        for (int y = 0; y < 64; ++y)
            for (int x = cx - 12; x <= cx + 12; ++x) {
                const double r = std::hypot(x - cx, y - cy);
                if (r <= 9 && r >= (k % 2 ? 3 : 0)) b.Set(x, y);
            }
    }
    for (int y = 2; y < 62; ++y) b.Set(131000, y), b.Set(131001, y); // a tall bar
    ASSERT_EQ(Trace(b, Smoothed()), TScanTraceError::None);
    const std::string inMemory = ReadFile("out.bin");
    setup.FreeMemory = 10001 + 6 * 49152;
    ASSERT_EQ(Trace(b, Smoothed()), TScanTraceError::None);
    EXPECT_FALSE(inMemory.empty());
    EXPECT_EQ(ReadFile("out.bin"), inMemory);
    EXPECT_GT(std::filesystem::file_size(Path("swap.bin")), 20u * 49152);
}

// Every limit is an error, never an overflow: a contour longer than the record capacity, a bitmap
// beyond what the files address or of rows wider than a block, a file shorter than its rows, too
// little disk space.
TEST_F(SmoothTrace, LimitsEndTheTraceWithAnError) {
    TSmoothTraceSettings s = Edges();
    s.RecordCapacity = 20;
    const TTextBitmap square = FromText(
        {"..........", ".########.", ".########.", ".########.", ".########.", ".........."});
    EXPECT_EQ(Trace(square, s), TScanTraceError::ContourTooLong);
    EXPECT_TRUE(Output().empty());

    WriteFile("bitmap.bin", std::string(16, '\0'));
    TScanTraceSetup big = setup;
    big.OutputPath = P("out2.bin");
    big.Width = 524280, big.Height = 40000; // beyond 2 GB
    EXPECT_EQ(TraceScanSmoothed(big, Edges(), NoProgress(), preview), TScanTraceError::TooLarge);
    big.Width = 524288, big.Height = 4;
    EXPECT_EQ(TraceScanSmoothed(big, Edges(), NoProgress(), preview), TScanTraceError::TooLarge);
    big.Width = 64, big.Height = 4; // 16 of its 32 bytes are missing
    EXPECT_EQ(TraceScanSmoothed(big, Edges(), NoProgress(), preview), TScanTraceError::Unreadable);
    EXPECT_FALSE(std::filesystem::exists(Path("out2.bin")));

    setup.FreeDisk = 100;
    std::filesystem::remove(Path("out.bin"));
    std::filesystem::remove(Path("swap.bin"));
    EXPECT_EQ(Trace(square, Edges()), TScanTraceError::DiskSpace);
    EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
    EXPECT_FALSE(std::filesystem::exists(Path("swap.bin")));
}

// A stop asked for in the middle keeps what was written; the contour in the buffer is not written.
TEST_F(SmoothTrace, AStopKeepsTheContoursWrittenBefore) {
    TTextBitmap b = Blank(32, 40);
    for (int k = 0; k < 3; ++k)
        for (int y = 2 + k * 12; y < 10 + k * 12; ++y)
            for (int x = 4; x < 20; ++x) b.Set(x, y);
    ASSERT_EQ(Trace(b, Edges()), TScanTraceError::None);
    EXPECT_EQ(SplitContours(Output()).size(), 3u);
    TCancelAt stop(20); // in the rows of the second block
    EXPECT_EQ(Trace(b, Edges(), stop), TScanTraceError::Cancelled);
    EXPECT_EQ(SplitContours(Output()).size(), 1u);
}

// ---- The steps of a contour -------------------------------------------------------------------

std::vector<TVectorRecord> Closed(const std::vector<TPt>& pts) {
    std::vector<TVectorRecord> c;
    for (const TPt& p : pts)
        c.push_back({c.empty() ? uint8_t{OpMove} : uint8_t{OpLine}, static_cast<float>(p.x),
                     static_cast<float>(p.y), 0.0f});
    c.push_back(c.front());
    c.back().Op = OpLine;
    return c;
}

TContour AsContour(const std::vector<TVectorRecord>& c) {
    TContour k;
    for (const auto& r : c) k.push_back({+r.X, +r.Y});
    return k;
}

// A clockwise square grows by the distance on every side; a counter-clockwise one shrinks.
TEST(SmoothTraceSteps, OffsetMovesToTheLeftOfTheWay) {
    auto cw = Closed({{0, 0}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}});
    OffsetClosedContour(cw, 0.25);
    EXPECT_NEAR(-SignedArea(AsContour(cw)), 2.5 * 2.5, 1e-5);
    auto ccw = Closed({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    OffsetClosedContour(ccw, 0.25);
    EXPECT_NEAR(SignedArea(AsContour(ccw)), 1.5 * 1.5, 1e-5);
    EXPECT_FLOAT_EQ(+ccw.back().X, +ccw.front().X); // the twin of the first point moves alike
    EXPECT_FLOAT_EQ(+ccw.back().Y, +ccw.front().Y);
}

// Filters keep straight lines straight, open polylines keep their ends, and a closed contour's
// centre of mass stays.
TEST(SmoothTraceSteps, FiltersKeepEndsAndLines) {
    std::vector<TVectorRecord> line;
    for (int i = 0; i < 15; ++i)
        line.push_back({OpLine, static_cast<float>(i), static_cast<float>(i % 3 == 0 ? 1 : 0), 0});
    const auto before = line;
    SmoothOpenPolyline(line, 40);
    EXPECT_FLOAT_EQ(+line.front().X, +before.front().X);
    EXPECT_FLOAT_EQ(+line.back().Y, +before.back().Y);
    for (size_t i = 1; i + 1 < line.size(); ++i) // the zigzag of height 1 is flattened
        EXPECT_LT(std::fabs(line[i].Y - line[i + 1].Y), 0.25) << i;
    for (int order : {2, 4, 6, 8, 10}) {
        std::vector<TVectorRecord> straight;
        for (int i = 0; i < 12; ++i)
            straight.push_back({OpLine, static_cast<float>(i), static_cast<float>(2 * i), 0});
        FilterOpenPolyline(straight, order);
        for (const auto& r : straight) EXPECT_NEAR(+r.Y, 2 * r.X, 1e-5) << order;
    }
}

// Without corners, the level of the closed curve is at most the pass fraction of the points: level
// 40 on a 40-point contour with fraction 0.75 smooths as level 30.
TEST(SmoothTraceSteps, PassFractionLimitsTheLevel) {
    std::vector<TPt> pts;
    for (int i = 0; i < 39; ++i) {
        const double a = -2 * 3.14159265358979 * i / 39;
        pts.push_back({10 * std::cos(a) + (i % 2) * 0.3, 10 * std::sin(a)});
    }
    auto a = Closed(pts), b = Closed(pts), c = Closed(pts);
    ASSERT_EQ(a.size(), 40u);
    SmoothContour(a, 40, 0.75, 0);
    SmoothClosedContour(b, 30);
    SmoothClosedContour(c, 40);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_FLOAT_EQ(+a[i].X, +b[i].X);
        EXPECT_FLOAT_EQ(+a[i].Y, +b[i].Y);
    }
    EXPECT_NE(+a[3].X, +c[3].X);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TRecordingPreview final : public TScanTracePreview {
  public:
    void MoveTo(int32_t x, int32_t y) override { points.push_back({true, x, y}); }
    void LineTo(int32_t x, int32_t y) override { points.push_back({false, x, y}); }
    struct Point {
        bool move;
        int32_t x, y;
    };
    std::vector<Point> points;
};

// The preview gets the traced pixel centres of the written contours at the scan display's zoom:
// enlarged by the zoom, or reduced by it, from the row offset on.
TEST_F(SmoothTrace, ThePreviewDrawsTheTracedPixelsAtTheZoom) {
    const TTextBitmap b = FromText(kLetterB);
    struct Case {
        int32_t zoom, rowOffset;
        uint8_t reduce;
    } cases[] = {{3, 0, 0}, {2, 4, 1}};
    std::vector<TRecordingPreview::Point> plain;
    for (const Case& c : cases) {
        TRecordingPreview rec;
        setup.Preview = {c.zoom, c.rowOffset, c.reduce};
        WriteFile("bitmap.bin", b.Data());
        setup.Width = b.Width, setup.Height = b.Height;
        ASSERT_EQ(TraceScanSmoothed(setup, Edges(), NoProgress(), rec), TScanTraceError::None);
        ASSERT_FALSE(rec.points.empty());
        size_t moves = 0;
        for (const auto& p : rec.points) moves += p.move;
        EXPECT_EQ(moves, SplitContours(Output()).size());
        if (!c.reduce) {
            plain = rec.points;
            for (const auto& p : rec.points) {
                EXPECT_EQ(p.x % 3, 0);
                EXPECT_EQ(p.y % 3, 0);
                EXPECT_TRUE(b.At(p.x / 3, p.y / 3)) << p.x << "," << p.y; // a set pixel
            }
        } else {
            ASSERT_EQ(rec.points.size(), plain.size());
            for (size_t i = 0; i < plain.size(); ++i) {
                EXPECT_EQ(rec.points[i].x, Round32(plain[i].x / 3 / 2.0));
                EXPECT_EQ(rec.points[i].y, Round32((plain[i].y / 3 - 4) / 2.0));
            }
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
