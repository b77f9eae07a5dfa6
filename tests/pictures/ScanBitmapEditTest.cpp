// Editing the scan bitmap in its file: windows filled and cleared, the bitmap cut down to a
// window, inverted, single pixels, and the pixels inside a polygon.
#include "kernel/scan/ScanBitmapEdit.h"
#include "tests/pictures/ScanBitmaps.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Runs the scan bitmap's editing functions on a real file and compares the outcome pixel by pixel
// with an expectation worked out from the input picture. The fixture holds the one bitmap file:
// Write packs rows of text into it and notes their size, the edit under test changes the file in
// place, and Read unpacks it again. Read relies on the width the last Write noted, so Write must
// come first, and a result of another width has to be unpacked with its own. The conversions from
// windows and points to pixels need no file.
class ScanBitmapEditTest : public SessionTest {
  protected:
    std::string File() const { return Path("bitmap.tmp").string(); }
    void Write(const TArt& art) {
        // The first row gives the width of the whole picture, so the art needs at least one row,
        // and rows of equal length.
        width = static_cast<int32_t>(art.front().size());
        height = static_cast<int32_t>(art.size());
        WriteBytes(Path("bitmap.tmp"), ArtToBytes(art, width));
    }
    TArt Read() const { return BytesToArt(ReadBytes(Path("bitmap.tmp")), width); }
    int32_t width = 0, height = 0;
};

// Rows count from the top while y grows upwards, so the window's upper edge gives the first row.
// In the first case y2 = 5.0 is 10 pixels up, hence r1 = 20 - 10 = 10, and y1 = 2.0 is 4 pixels
// up, hence r2 = 20 - 4 - 1 = 15.
TEST_F(ScanBitmapEditTest, WindowCellsAreThePixelsTheWindowCoversWhole) {
    const float p = 0.5f;
    struct C {
        float x1, y1, x2, y2;
        TScanCells cells;
    } cases[] = {
        // Columns trunc(x1 / p) .. trunc(x2 / p) - 1; rows from the top of a 20-row bitmap.
        {1.5f, 2.0f, 6.5f, 5.0f, {3, 12, 10, 15}},
        {0.0f, 0.0f, 10.0f, 10.0f, {0, 19, 0, 19}},
        {1.7f, 1.0f, 2.2f, 1.5f, {3, 3, 17, 17}},
        {1.7f, 1.2f, 1.9f, 1.4f, {3, 2, 18, 17}}, // no whole column or row
    };
    for (const C& c : cases) {
        const TScanCells got = ScanWindowCells(c.x1, c.y1, c.x2, c.y2, p, 20);
        EXPECT_EQ(got.c1, c.cells.c1);
        EXPECT_EQ(got.c2, c.cells.c2);
        EXPECT_EQ(got.r1, c.cells.r1);
        EXPECT_EQ(got.r2, c.cells.r2);
        EXPECT_EQ(got.Empty(), c.cells.Empty());
    }
    // Geometrically: every covered pixel lies inside the window, its neighbours beyond do not.
    const TScanCells w = ScanWindowCells(1.5f, 2.0f, 6.5f, 5.0f, p, 20);
    // This window's edges lie on pixel borders, and multiples of 0.5 are exact in a float, so the
    // bounds need no tolerance: 3 * 0.5 = 1.5 and 13 * 0.5 = 6.5.
    EXPECT_GE(w.c1 * p, 1.5f);
    EXPECT_LE((w.c2 + 1) * p, 6.5f);
    EXPECT_GE((20 - w.r2 - 1) * p, 2.0f); // lower edge of the lowest row
    EXPECT_LE((20 - w.r1) * p, 5.0f);     // upper edge of the highest row
}

TEST_F(ScanBitmapEditTest, FillingColumnsThreeToTwelveSetsTheRightBitsOfTwoBytes) {
    Write({std::string(16, '.'), std::string(16, '.'), std::string(16, '.')});
    ASSERT_EQ(FillScanCells(File(), width, height, {3, 12, 1, 1}, TScanFill::Set),
              TScanEditError::None);
    const std::string bytes = ReadBytes(Path("bitmap.tmp"));
    // Sixteen pixels take two bytes, so row 1 is bytes 2 and 3. Column 0 is a byte's top bit:
    // columns 3 to 7 give 16 + 8 + 4 + 2 + 1 = 0x1F, columns 8 to 12 give 128 + 64 + 32 + 16 + 8 =
    // 0xF8.
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 0x1F); // bits 4-0 of byte 0
    EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 0xF8); // bits 7-3 of byte 1
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[5], 0);
}

TEST_F(ScanBitmapEditTest, WindowsSetClearAndLeaveTheRest) {
    // 29 is no multiple of eight, so the rows end in padding bits that a fill up to the last
    // column could spill into.
    const TArt in = RandomArt(29, 9, 4);
    struct C {
        TScanCells cells;
        TScanFill mode;
    } cases[] = {
        {{2, 20, 1, 6}, TScanFill::Set},    {{0, 28, 0, 8}, TScanFill::Clear},
        {{9, 9, 3, 3}, TScanFill::Set},     {{5, 14, 2, 7}, TScanFill::Clear},
        {{-4, 40, -2, 30}, TScanFill::Set}, // held to the bitmap
        {{7, 6, 1, 5}, TScanFill::Set},     // no whole column: nothing changes
    };
    for (const C& c : cases) {
        Write(in);
        ASSERT_EQ(FillScanCells(File(), width, height, c.cells, c.mode), TScanEditError::None);
        const TArt out = Read();
        EXPECT_TRUE(PaddingClear(ReadBytes(Path("bitmap.tmp")), width));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // The loops visit real pixels only, so a window reaching past the bitmap needs no
                // clamping here, and one with c1 > c2 contains no pixel.
                const bool inside =
                    x >= c.cells.c1 && x <= c.cells.c2 && y >= c.cells.r1 && y <= c.cells.r2;
                const bool want = inside ? c.mode == TScanFill::Set : ArtPixel(in, x, y);
                ASSERT_EQ(ArtPixel(out, x, y), want) << x << "," << y;
            }
    }
}

// The width grows outwards to whole bytes and the height up to a multiple of 16. In the first case
// columns 13 to 20 touch bytes 1 and 2, giving 16 columns from column 8, and the 20 rows from 2 to
// 21 become 32.
TEST_F(ScanBitmapEditTest, CroppingKeepsWholeBytesAndPadsTheRowsToSixteen) {
    const TArt in = RandomArt(40, 30, 8);
    struct C {
        TScanCells cells;
        int32_t width, height, firstColumn;
    } cases[] = {
        // A left edge at column 13 keeps the columns from 8 on; c2 = 20 keeps its byte, to 23.
        {{13, 20, 2, 21}, 16, 32, 8},
        {{0, 39, 0, 29}, 40, 32, 0},
        {{17, 17, 5, 5}, 8, 16, 16},
        {{8, 15, 0, 15}, 8, 16, 8},
    };
    for (const C& c : cases) {
        Write(in);
        int32_t w = 0, h = 0;
        ASSERT_EQ(CropScanFile(File(), width, height, c.cells, w, h), TScanEditError::None);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const std::string bytes = ReadBytes(Path("bitmap.tmp"));
        // The new width is a multiple of eight, so w / 8 is the exact length of a row.
        ASSERT_EQ(bytes.size(), static_cast<size_t>(w / 8 * h));
        const TArt out = BytesToArt(bytes, w);
        const int32_t kept = c.cells.r2 - c.cells.r1 + 1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Rows from kept on are padding and must be clear; testing y first keeps them from
                // being looked up in the source picture.
                const bool want = y < kept && ArtPixel(in, c.firstColumn + x, c.cells.r1 + y);
                ASSERT_EQ(ArtPixel(out, x, y), want) << x << "," << y;
            }
    }
}

TEST_F(ScanBitmapEditTest, CroppingAnEmptyWindowChangesNothingAndRowsBeyondTheFileAreLeftOut) {
    const TArt in = RandomArt(24, 10, 2);
    Write(in);
    int32_t w = 0, h = 0;
    // An empty window counts as success, and w and h still come back as the present size, so a
    // caller can take them over without a special case.
    ASSERT_EQ(CropScanFile(File(), width, height, {5, 4, 0, 9}, w, h), TScanEditError::None);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(Read(), in);
    // Settings that claim more rows than the file holds: only the rows there are kept.
    ASSERT_EQ(CropScanFile(File(), width, 50, {0, 23, 6, 40}, w, h), TScanEditError::None);
    EXPECT_EQ(w, 24);
    // Rows 6 to 9 are the four the file has of the 35 asked for. The padding to 16 starts from
    // those four; rounding 35 up would have given 48.
    EXPECT_EQ(h, 16);
    const TArt out = Read();
    ASSERT_EQ(out.size(), 16u);
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(out[static_cast<size_t>(y)], in[static_cast<size_t>(6 + y)]);
    for (int32_t y = 4; y < 16; ++y) EXPECT_EQ(out[static_cast<size_t>(y)], std::string(24, '.'));
}

TEST_F(ScanBitmapEditTest, InvertingTwiceRestoresTheBitmapAndKeepsThePaddingClear) {
    const TArt in = RandomArt(21, 7, 6);
    Write(in);
    ASSERT_EQ(InvertScanFile(File(), width), TScanEditError::None);
    // Flipping whole bytes would set the bits after column 20, so they have to be cleared again
    // after the inversion.
    EXPECT_TRUE(PaddingClear(ReadBytes(Path("bitmap.tmp")), width));
    const TArt once = Read();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) ASSERT_NE(ArtPixel(once, x, y), ArtPixel(in, x, y));
    ASSERT_EQ(InvertScanFile(File(), width), TScanEditError::None);
    EXPECT_EQ(Read(), in);
    EXPECT_EQ(InvertScanFile(Path("none.tmp").string(), width), TScanEditError::OpenBitmap);
}

// The result of SetPixel tells whether the file changed, so it is false both for a pixel that
// already has the value and for one outside the bitmap.
TEST_F(ScanBitmapEditTest, PixelEditorChangesOnlyPixelsThatDiffer) {
    Write({"........", "...#....", "........"});
    TScanPixelFile f;
    ASSERT_TRUE(f.Open(File(), width, height));
    EXPECT_TRUE(f.Pixel(3, 1));
    EXPECT_FALSE(f.SetPixel(3, 1, true)); // a set pixel set again: no change
    EXPECT_TRUE(f.SetPixel(5, 2, true));
    EXPECT_TRUE(f.SetPixel(3, 1, false));
    EXPECT_FALSE(f.SetPixel(3, 1, false));
    // Column 8 and row 3 are the first ones past an 8 by 3 bitmap, the nearest misses on either
    // axis.
    EXPECT_FALSE(f.SetPixel(8, 0, true)); // outside
    EXPECT_FALSE(f.SetPixel(0, 3, true));
    // Every change is in the file at once, while the editor still holds it open.
    EXPECT_EQ(Read(), (TArt{"........", "........", ".....#.."}));
    f.Close();
    TScanPixelFile missing;
    EXPECT_FALSE(missing.Open(Path("none.tmp").string(), 8, 3));
}

// The right and upper borders, 8 * 0.5 = 4.0 and 10 * 0.5 = 5.0, are already outside. The point
// (2.5, 2.0) on a pixel corner belongs to the pixel right of and above it: column 5, and row 10 -
// 1 - 4 = 5.
TEST_F(ScanBitmapEditTest, PixelUnderAWorldPoint) {
    struct C {
        float x, y;
        bool inside;
        int32_t column, row;
    } cases[] = {
        {0.1f, 0.1f, true, 0, 9},  {3.9f, 4.9f, true, 7, 0},  {2.5f, 2.0f, true, 5, 5},
        {4.0f, 1.0f, false, 0, 0}, {1.0f, 5.0f, false, 0, 0}, {-0.5f, 1.0f, false, 0, 0},
    };
    for (const C& c : cases) {
        int32_t col = -1, row = -1;
        EXPECT_EQ(ScanPixelAt(c.x, c.y, 0.5f, 8, 10, col, row), c.inside) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_EQ(col, c.column);
            EXPECT_EQ(row, c.row);
            // The point lies in the pixel's square.
            EXPECT_LE(col * 0.5f, c.x);
            EXPECT_GT((col + 1) * 0.5f, c.x);
            EXPECT_LE((10 - row - 1) * 0.5f, c.y);
            EXPECT_GT((10 - row) * 0.5f, c.y);
        }
    }
}

// Corners, unlike pixels, run from 0 to the size itself, so 8 columns allow x = 8. For (1.3, 0.2)
// the quotients 2.6 and 0.4 round to 3 and 0, and the flip from the top gives y = 10.
TEST_F(ScanBitmapEditTest, MousePointsBecomeClampedPixelCorners) {
    struct C {
        float x, y;
        int32_t px, py;
    } cases[] = {
        {1.0f, 1.0f, 2, 8},   {1.3f, 0.2f, 3, 10},  {-3.0f, 9.0f, 0, 0},
        {9.0f, -1.0f, 8, 10}, {1.25f, 1.25f, 2, 8}, // halves to even
    };
    for (const C& c : cases) {
        const TScanPolyPoint p = MouseToScanPixel(c.x, c.y, 0.5f, 8, 10);
        EXPECT_EQ(p.x, c.px) << c.x;
        EXPECT_EQ(p.y, c.py) << c.y;
    }
}

// A pixel of row y is changed when its column lies between two crossings of the line y + 0.2:
// for a convex polygon, between the leftmost and rightmost crossing, both rounded.
TEST_F(ScanBitmapEditTest, PolygonSetsThePixelsBetweenItsCrossings) {
    const std::vector<TScanPolyPoint> triangle = {{2, 1}, {20, 4}, {6, 12}};
    Write(RandomArt(24, 14, 1, 1000)); // nearly empty
    const TArt before = Read();
    std::vector<TScanSpan> spans;
    ASSERT_EQ(EditScanPolygonFile(File(), width, height, triangle, TScanFill::Set,
                                  [&](const TScanSpan& s, const uint8_t*) { spans.push_back(s); }),
              TScanEditError::None);
    const TArt out = Read();
    // Horizontal edges are dropped before the division by their height of zero. Corners have whole
    // y values and the line lies at y + 0.2, so it never meets a corner and the strict bounds on t
    // lose no crossing.
    auto cross = [](TScanPolyPoint a, TScanPolyPoint b, double y, double& x) {
        if (a.y == b.y) return false;
        const double t = (y - a.y) / (b.y - a.y);
        x = a.x + t * (b.x - a.x);
        return t > 0 && t < 1;
    };
    int32_t changedRows = 0;
    for (int32_t y = 0; y < height; ++y) {
        // A row without crossings keeps lo above hi, so no column counts as inside. Row 1 is cut
        // at x = 2.07 and 3.2, which makes columns 2 and 3 inside.
        double lo = 1e9, hi = -1e9, x = 0;
        for (size_t i = 0; i < 3; ++i)
            if (cross(triangle[i], triangle[(i + 1) % 3], y + 0.2, x)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        for (int32_t c = 0; c < width; ++c) {
            const bool inside = c >= std::nearbyint(lo) && c <= std::nearbyint(hi);
            ASSERT_EQ(ArtPixel(out, c, y), inside || ArtPixel(before, c, y)) << c << "," << y;
        }
        if (hi >= lo) ++changedRows;
    }
    EXPECT_EQ(changedRows, 11); // rows 1 .. 11 cross the triangle
    // A line cuts a convex polygon in one piece, so the callback is expected once for each of
    // these rows.
    EXPECT_EQ(spans.size(), 11u);
}

// A repeated first corner adds an edge of no height and so changes nothing. A polygon without area
// leaves the bitmap as it is and still reports success.
TEST_F(ScanBitmapEditTest, PolygonCasesAtTheEdges) {
    const TArt in = RandomArt(16, 12, 5);
    struct C {
        const char* name;
        std::vector<TScanPolyPoint> polygon;
        TScanFill mode;
        int32_t x1, x2, y1, y2; // the block expected to change, -1: none
    } cases[] = {
        // Rows 2 .. 5 cross y + 0.2 inside; columns 3 .. 9 included.
        {"rectangle cleared", {{3, 2}, {9, 2}, {9, 6}, {3, 6}}, TScanFill::Clear, 3, 9, 2, 5},
        {"closed rectangle set",
         {{3, 2}, {9, 2}, {9, 6}, {3, 6}, {3, 2}},
         TScanFill::Set,
         3,
         9,
         2,
         5},
        {"partly right and below",
         {{10, 8}, {30, 8}, {30, 40}, {10, 40}},
         TScanFill::Set,
         10,
         15,
         8,
         11},
        {"all edges horizontal", {{1, 3}, {9, 3}, {12, 3}}, TScanFill::Set, -1, -1, -1, -1},
        {"two corners", {{1, 1}, {9, 9}}, TScanFill::Set, -1, -1, -1, -1},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        Write(in);
        ASSERT_EQ(EditScanPolygonFile(File(), width, height, c.polygon, c.mode, {}),
                  TScanEditError::None);
        const std::string bytes = ReadBytes(Path("bitmap.tmp"));
        // The polygon reaching down to row 40 must not lengthen the file: it stays at 12 rows of
        // two bytes.
        EXPECT_EQ(bytes.size(), static_cast<size_t>(2 * 12));
        const TArt out = BytesToArt(bytes, width);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // A block given as -1 contains no pixel, as x and y start at 0, so the whole input
                // is expected back.
                const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
                const bool want = inside ? c.mode == TScanFill::Set : ArtPixel(in, x, y);
                ASSERT_EQ(ArtPixel(out, x, y), want) << x << "," << y;
            }
    }
}

TEST_F(ScanBitmapEditTest, InvertingInsideAPolygonTwiceRestoresTheBitmap) {
    const TArt in = RandomArt(19, 11, 9);
    Write(in);
    // The outline crosses itself, so a row can have more than two crossings: row 3 has four, near
    // x = 3.4, 6.8, 9.9 and 10.4.
    const std::vector<TScanPolyPoint> star = {{1, 1}, {18, 5}, {2, 10}, {9, 0}, {12, 11}};
    ASSERT_EQ(EditScanPolygonFile(File(), width, height, star, TScanFill::Invert, {}),
              TScanEditError::None);
    // Without this check an edit that did nothing would pass the round trip too.
    EXPECT_NE(Read(), in);
    EXPECT_TRUE(PaddingClear(ReadBytes(Path("bitmap.tmp")), width));
    ASSERT_EQ(EditScanPolygonFile(File(), width, height, star, TScanFill::Invert, {}),
              TScanEditError::None);
    EXPECT_EQ(Read(), in);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
