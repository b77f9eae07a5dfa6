// The morphology passes over scan bitmap files: the cases drawn by hand, the passes against their
// definitions on random bitmaps, the borders, the padding bits, the bounded row buffers, a
// cancelled run and a file that ends inside a row.
#include "kernel/scan/ScanMorphology.h"
#include "tests/pictures/ScanBitmaps.h"
#include "tests/support/Session.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Writes small pictures drawn as text, '#' for a set pixel and '.' for a clear one, to a bitmap
// file, runs RunScanPass over it and reads the result back from the same path. Pass makes this
// round trip and checks each time that the run succeeded, the work file is gone and the padding is
// clear, so the pixel tests need to compare only the art. Expected pixels are drawn by hand,
// worked out from a definition restated here, or taken from SmoothStepRule and ThinningRule, which
// also have tests of their own. Tests of limits, cancelling and broken files call RunScanPass
// directly, because they expect errors or look at raw bytes.
class ScanMorphologyTest : public SessionTest {
  protected:
    // Runs the pass over the art (width = its row length) and gives back the new bitmap.
    TArt Pass(TScanPass pass, const TArt& art, TScanPassResult* result = nullptr) {
        // The art needs at least one row, and its rows must be equally long, since the first one
        // sets the width for all.
        const int32_t w = static_cast<int32_t>(art.front().size());
        WriteBytes(Path("bitmap.tmp"), ArtToBytes(art, w));
        const TScanPassResult r = RunScanPass(pass, Path("bitmap.tmp").string(),
                                              Path("work.tmp").string(), w, NoProgress());
        // Handed out before the checks, for callers that also want the row counts.
        if (result != nullptr) *result = r;
        EXPECT_EQ(r.error, TScanPassError::None);
        EXPECT_FALSE(std::filesystem::exists(Path("work.tmp")));
        const std::string bytes = ReadBytes(Path("bitmap.tmp"));
        // Doubling is the one pass that changes the row length. The file holds no size of its own,
        // so decoding with the wrong width would shear the picture; the number of rows follows
        // from the file's length.
        const int32_t outW = pass == TScanPass::Double ? 2 * w : w;
        EXPECT_TRUE(PaddingClear(bytes, outW));
        return BytesToArt(bytes, outW);
    }
};

// ---- Cases drawn by hand

struct TDrawnCase {
    const char* name;
    TScanPass pass;
    // Rows from the top. These passes keep the size, so both pictures have the same number of rows
    // and columns.
    TArt in, out;
};

// Two cases traced. The corner pixel (0,0) dilates to (0,0), (1,0), (0,1) and (1,1), and clearing
// the border leaves (1,1). In the notch case, the pixel at column 2, row 2 sees 111 above, 001 in
// its own row and 001 below, and is filled; its mirror image at column 4 sees 110 above, because
// the bar ends there, and stays clear.
const TDrawnCase kDrawnCases[] = {
    {"erosion of a 3 x 3 block leaves its centre",
     TScanPass::Erode,
     {".......", ".###...", ".###...", ".###...", "......."},
     {".......", ".......", "..#....", ".......", "......."}},
    {"erosion clears the border rows and columns",
     TScanPass::Erode,
     {"#######", "#######", "#######", "#######"},
     {".......", ".#####.", ".#####.", "......."}},
    {"dilation of a single pixel gives a 3 x 3 block",
     TScanPass::Dilate,
     {".......", ".......", "...#...", ".......", "......."},
     {".......", "..###..", "..###..", "..###..", "......."}},
    {"dilation of a corner pixel stops at the cleared border",
     TScanPass::Dilate,
     {"#......", ".......", ".......", "......."},
     {".......", ".#.....", ".......", "......."}},
    {"the outline of a filled rectangle is its ring",
     TScanPass::Outline,
     {"........", ".######.", ".######.", ".######.", ".######.", "........"},
     {"........", ".######.", ".#....#.", ".#....#.", ".######.", "........"}},
    {"the outline keeps the first and last column and clears the first and last row",
     TScanPass::Outline,
     {"########", "########", "########", "########"},
     {"........", "#......#", "#......#", "........"}},
    {"thinning removes an isolated pixel",
     TScanPass::Thin,
     {".....", ".....", "..#..", ".....", "....."},
     {".....", ".....", ".....", ".....", "....."}},
    {"thinning shortens a one-pixel line by its end pixels",
     TScanPass::Thin,
     {"..........", "..........", "..######..", "..........", ".........."},
     {"..........", "..........", "...####...", "..........", ".........."}},
    {"thinning shortens a vertical stroke by its end pixels",
     TScanPass::Thin,
     {"...........", "...........", "...........", "...........", "....#......", "....#......",
      "....#......", "...........", "..........."},
     {"...........", "...........", "...........", "...........", "...........", "....#......",
      "...........", "...........", "..........."}},
    {"staircase smoothing cuts a step corner whose only neighbours are right and below",
     TScanPass::Smooth,
     {".....", ".....", "..##.", "..#..", "....."},
     {".....", ".....", "...#.", "..#..", "....."}},
    {"staircase smoothing fills the notch under a row and beside a column",
     TScanPass::Smooth,
     {"......", ".####.", "...#..", "...#..", "...#..", "......"},
     {"......", ".####.", "..##..", "...#..", "...#..", "......"}},
    {"a pixel on a straight edge stays under smoothing",
     TScanPass::Smooth,
     {"......", "......", "..#...", "######", "......"},
     {"......", "......", "..#...", "######", "......"}},
};

// Whole pictures are compared, so a stray pixel far from the drawn shape fails the case too.
TEST_F(ScanMorphologyTest, PassesGiveTheDrawnPixels) {
    for (const TDrawnCase& c : kDrawnCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pass(c.pass, c.in), c.out);
    }
}

TEST_F(ScanMorphologyTest, RepeatedThinningShortensALineFurther) {
    // Ten set pixels, in columns 1 to 10 of the middle row. Each round thins the result of the
    // round before.
    TArt art = {"............", "............", ".##########.", "............", "............"};
    for (int k = 1; k <= 3; ++k) {
        art = Pass(TScanPass::Thin, art);
        int set = 0, first = -1;
        for (int32_t x = 0; x < 12; ++x)
            if (ArtPixel(art, x, 2)) {
                ++set;
                if (first < 0) first = x;
            }
        // One pixel goes at either end per pass: 8 pixels from column 2 after the first, 6 from
        // column 3 after the second, 4 from column 4 after the third.
        EXPECT_EQ(set, 10 - 2 * k) << "pass " << k;
        EXPECT_EQ(first, 1 + k) << "pass " << k;
    }
}

// ---- The passes against their definitions on random bitmaps

// The pixel's 3 x 3 neighbourhood: all set (want all) or any set.
bool Nine(const TArt& a, int32_t x, int32_t y, bool all) {
    // The first pixel that disagrees with the wanted state settles the answer. With all true, a
    // clear pixel returns false at once and a full block returns true; with all false, a set pixel
    // returns true and an empty block returns false. The centre pixel counts as one of the nine.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (ArtPixel(a, x + dx, y + dy) != all) return !all;
    return all;
}

TEST_F(ScanMorphologyTest, NeighbourhoodPassesFollowTheirDefinitionsOnRandomBitmaps) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        // The widths run from 16 to 51 in steps of 7, and after the first none is a multiple of 8,
        // so rows with padding bits are covered along with a row of whole bytes.
        const int32_t w = 9 + static_cast<int32_t>(seed) * 7, h = 6 + static_cast<int32_t>(seed);
        const TArt in = RandomArt(w, h, seed, seed % 2 == 0 ? 2 : 3);
        const TArt eroded = Pass(TScanPass::Erode, in);
        const TArt dilated = Pass(TScanPass::Dilate, in);
        const TArt outline = Pass(TScanPass::Outline, in);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " pixel " << x << "," << y);
                // Erosion and dilation clear the outermost rows and columns whatever the input
                // holds there. The test for it comes first in the expressions below, so Nine is
                // asked only about pixels whose whole neighbourhood lies inside the art.
                const bool inner = x > 0 && x < w - 1 && y > 0 && y < h - 1;
                EXPECT_EQ(ArtPixel(eroded, x, y), inner && Nine(in, x, y, true));
                EXPECT_EQ(ArtPixel(dilated, x, y), inner && Nine(in, x, y, false));
                // At the border this asks ArtPixel for coordinates outside the art, such as x =
                // -1, so it has to accept them. The answer does not matter there, because the
                // border rules below replace the result.
                const bool plus = ArtPixel(in, x - 1, y) && ArtPixel(in, x + 1, y) &&
                                  ArtPixel(in, x, y - 1) && ArtPixel(in, x, y + 1);
                // A set pixel belongs to the outline unless its left, right, upper and lower
                // neighbours are all set; diagonal neighbours play no part.
                bool want = ArtPixel(in, x, y) && !plus;
                // The order of the two tests decides the corners. They lie in a border row as well
                // as in a border column, and the row rule wins: they are cleared, while the rest
                // of the first and last column is copied from the input.
                if (y == 0 || y == h - 1)
                    want = false;
                else if (x == 0 || x == w - 1)
                    want = ArtPixel(in, x, y);
                EXPECT_EQ(ArtPixel(outline, x, y), want);
            }
    }
}

// Thinning decides on the unchanged input and only ever removes pixels; smoothing decides in
// place from the top left.
TEST_F(ScanMorphologyTest, ThinningAndSmoothingFollowTheirRulesOnRandomBitmaps) {
    // Packs n pixels of a row into a number, the leftmost in the highest bit: "#.#" gives 101. In
    // a window of three that starts at x - 1, the pixel at x is therefore the middle bit.
    auto bits = [](const TArt& a, int32_t x0, int32_t y, int32_t n) {
        uint32_t v = 0;
        for (int32_t i = 0; i < n; ++i) v = (v << 1) | (ArtPixel(a, x0 + i, y) ? 1u : 0u);
        return v;
    };
    for (uint32_t seed = 11; seed <= 15; ++seed) {
        const int32_t w = 13 + static_cast<int32_t>(seed), h = 9;
        const TArt in = RandomArt(w, h, seed, 2);
        const TArt thin = Pass(TScanPass::Thin, in);
        TArt smooth = in; // smoothed in place, as the pass does
        // Column 0 and the last row are never visited and keep their input pixels. Row 0 and the
        // last column are visited, with windows that reach outside the art.
        for (int32_t y = 0; y + 1 < h; ++y)
            for (int32_t x = 1; x < w; ++x) {
                const bool v =
                    SmoothStepRule(bits(smooth, x - 1, y - 1, 3), bits(smooth, x - 1, y, 3),
                                   bits(smooth, x - 1, y + 1, 3));
                // Stored at once, so that the pixel to the right and the row below are decided on
                // smoothed neighbours. Collecting the results in a second picture would give other
                // pixels than the pass does.
                smooth[static_cast<size_t>(y)][static_cast<size_t>(x)] = v ? '#' : '.';
            }
        const TArt smoothed = Pass(TScanPass::Smooth, in);
        EXPECT_EQ(smoothed, smooth) << "seed " << seed;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " pixel " << x << "," << y);
                const bool inner = x > 0 && x < w - 1 && y > 0 && y < h - 1;
                // The border is cleared and a clear pixel stays clear, so thinning can keep only
                // set pixels inside the border.
                bool want = false;
                if (inner && ArtPixel(in, x, y)) {
                    // In row 1 there is no row two above; it counts as clear.
                    const uint32_t twoAbove = y >= 2 ? bits(in, x - 1, y - 2, 3) : 0;
                    // The windows are not symmetrical. The row above gives four pixels from x - 2,
                    // which puts the one directly above in bit 1; the pixel's own row gives five,
                    // with the pixel itself in bit 2; the row below gives three. All are read from
                    // the untouched input, and the rule answers true for removal, hence the
                    // negation.
                    want = !ThinningRule(twoAbove, bits(in, x - 2, y - 1, 4), bits(in, x - 2, y, 5),
                                         bits(in, x - 1, y + 1, 3));
                }
                EXPECT_EQ(ArtPixel(thin, x, y), want);
            }
    }
}

// ---- The rules on their own

TEST_F(ScanMorphologyTest, SmoothingRuleOnItsCases) {
    struct C {
        // Three pixels of each row with the left one in the highest bit, so the middle bit of row
        // is the pixel being decided.
        uint32_t above, row, below;
        // The pixel's new value, not whether it changes: a set pixel that stays and a clear one
        // that is filled both give true.
        bool result;
    } cases[] = {
        {0b000, 0b011, 0b010, false}, // set, only the right and lower neighbours set: cleared
        {0b010, 0b110, 0b000, false}, // set, only the upper and left: cleared
        {0b111, 0b001, 0b001, true},  // clear, row above and right column set: filled
        {0b100, 0b100, 0b111, true},  // clear, left column and row below set: filled
        {0b000, 0b010, 0b111, true},  // a pixel on a straight edge stays
        {0b000, 0b010, 0b000, true},  // an isolated pixel is no step
        {0b111, 0b000, 0b000, false}, // a clear pixel under an edge stays clear
    };
    // A failure prints the windows in decimal, so the first case appears as 0/3/2.
    for (const C& c : cases)
        EXPECT_EQ(SmoothStepRule(c.above, c.row, c.below), c.result)
            << c.above << "/" << c.row << "/" << c.below;
}

TEST_F(ScanMorphologyTest, ThinningRuleOnItsCases) {
    struct C {
        // Windows of 3, 4, 5 and 3 pixels. In row, bit 2 is the pixel itself; in above, bit 1 is
        // the pixel directly over it. So 11100 is a pixel with two set neighbours on its left and
        // none on its right, the right end of a line.
        uint32_t twoAbove, above, row, below;
        // True means the pixel goes, the opposite sense to the result of SmoothStepRule.
        bool removed;
    } cases[] = {
        {0b000, 0b0000, 0b11100, 0b000, true},  // the right end of a horizontal line
        {0b000, 0b0000, 0b00111, 0b000, true},  // its left end
        {0b000, 0b0000, 0b11111, 0b000, false}, // its middle
        {0b000, 0b0010, 0b00100, 0b000, true},  // the lower end of a vertical line
        {0b010, 0b0010, 0b00100, 0b010, false}, // its middle
        {0b000, 0b0000, 0b00100, 0b000, true},  // an isolated pixel
        {0b111, 0b1111, 0b11111, 0b111, false}, // inside a filled area
    };
    for (const C& c : cases)
        EXPECT_EQ(ThinningRule(c.twoAbove, c.above, c.row, c.below), c.removed)
            << c.twoAbove << "/" << c.above << "/" << c.row << "/" << c.below;
}

// ---- Doubling

TEST_F(ScanMorphologyTest, DoublingMakesEveryPixelATwoByTwoBlock) {
    // A row of 100 pixels takes 13 bytes with four padding bits, while the doubled row of 200
    // takes exactly 25. Doubling byte by byte would give 26, so the padding must not be carried
    // into the output.
    const TArt in = RandomArt(100, 50, 7, 3);
    TScanPassResult r;
    const TArt out = Pass(TScanPass::Double, in, &r);
    ASSERT_EQ(out.size(), 100u);
    ASSERT_EQ(out.front().size(), 200u);
    // The two counts differ for this pass alone: input rows are counted as read, output rows as
    // written.
    EXPECT_EQ(r.rowsRead, 50);
    EXPECT_EQ(r.rowsWritten, 100);
    // Each output pixel is traced back to its source by halving both coordinates: columns 198 and
    // 199 both come from 99. The ASSERT stops at the first wrong pixel instead of reporting up to
    // 20000.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x)
            ASSERT_EQ(ArtPixel(out, x, y), ArtPixel(in, x / 2, y / 2)) << x << "," << y;
}

// ---- Widths, limits and failures

TEST_F(ScanMorphologyTest, EveryPassKeepsThePaddingBitsClear) {
    // 13 pixels a row: three bits of the second byte are padding.
    TArt full(6, std::string(13, '#'));
    full[0][5] = '.';
    for (TScanPass p : {TScanPass::Erode, TScanPass::Dilate, TScanPass::Outline, TScanPass::Thin,
                        TScanPass::Smooth, TScanPass::Double}) {
        SCOPED_TRACE(static_cast<int>(p));
        const TArt out = Pass(p, full); // Pass checks the padding of the file
        // Doubling also changes the padding: 26 pixels take four bytes, of which six bits are
        // spare.
        EXPECT_EQ(out.size(), p == TScanPass::Double ? 12u : 6u);
    }
    // The last pixel of a row takes part like any other: dilation reaches column 11 from 10.
    TArt dot(5, std::string(13, '.'));
    dot[2][10] = '#';
    const TArt out = Pass(TScanPass::Dilate, dot);
    EXPECT_TRUE(ArtPixel(out, 11, 2));
    // Column 12 is beyond the reach of a dot in column 10 and also lies in the cleared border.
    EXPECT_FALSE(ArtPixel(out, 12, 2));
}

// A row may fill the buffer exactly but not exceed it. With a buffer of N bytes, 8 * N pixels fit
// and one more needs another byte. Doubling writes rows twice as long, so its limit is already
// reached at 4 * N input pixels. Cases on both sides of each limit pin it to the pixel.
TEST_F(ScanMorphologyTest, RowsBeyondTheBuffersAreRefusedAndChangeNothing) {
    struct C {
        TScanPass pass;
        int32_t width;
        TScanPassError error;
    } cases[] = {
        {TScanPass::Erode, 8 * kScanRowBufferBytes + 1, TScanPassError::RowTooLong},
        {TScanPass::Thin, 8 * kScanRowBufferBytes + 8, TScanPassError::RowTooLong},
        {TScanPass::Double, 4 * kScanRowBufferBytes + 1, TScanPassError::RowTooLong},
        {TScanPass::Double, 4 * kScanRowBufferBytes, TScanPassError::None},
        {TScanPass::Erode, 8 * kScanRowBufferBytes, TScanPassError::None},
        {TScanPass::Smooth, 0, TScanPassError::BadWidth},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.width);
        // Four rows of set bits. The width is raised to at least 1 here so that the case of width
        // 0 still has a file with content.
        const std::string bytes(static_cast<size_t>(ScanRowBytes(std::max(c.width, 1))) * 4,
                                '\xFF');
        WriteBytes(Path("bitmap.tmp"), bytes);
        const TScanPassResult r = RunScanPass(c.pass, Path("bitmap.tmp").string(),
                                              Path("work.tmp").string(), c.width, NoProgress());
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(std::filesystem::exists(Path("work.tmp")));
        // A pass that succeeds rewrites the bitmap, so the comparison makes sense for refused
        // widths alone.
        if (c.error != TScanPassError::None) {
            EXPECT_EQ(ReadBytes(Path("bitmap.tmp")), bytes);
        }
    }
}

TEST_F(ScanMorphologyTest, ACancelledPassLeavesTheBitmapAsItWas) {
    const TArt in = RandomArt(24, 12, 3);
    const std::string bytes = ArtToBytes(in, 24);
    for (TScanPass p : {TScanPass::Erode, TScanPass::Smooth, TScanPass::Double}) {
        // Written again for each pass, so that none starts from what another may have left.
        WriteBytes(Path("bitmap.tmp"), bytes);
        TCancelAt cancel(3);
        const TScanPassResult r =
            RunScanPass(p, Path("bitmap.tmp").string(), Path("work.tmp").string(), 24, cancel);
        EXPECT_EQ(r.error, TScanPassError::Cancelled);
        // The pass stops at the first yes: it was told to cancel at the third question and asked
        // no fourth.
        EXPECT_EQ(cancel.asked, 3);
        // Smoothing decides in place on its rows, but even there nothing of an unfinished run may
        // reach the bitmap file.
        EXPECT_EQ(ReadBytes(Path("bitmap.tmp")), bytes);
        EXPECT_FALSE(std::filesystem::exists(Path("work.tmp")));
    }
}

TEST_F(ScanMorphologyTest, ProgressRunsOverTheBytesRead) {
    const TArt in = RandomArt(16, 10, 5);
    WriteBytes(Path("bitmap.tmp"), ArtToBytes(in, 16));
    TCancelAt progress;
    const TScanPassResult r = RunScanPass(TScanPass::Erode, Path("bitmap.tmp").string(),
                                          Path("work.tmp").string(), 16, progress);
    EXPECT_EQ(r.error, TScanPassError::None);
    // Progress is measured in bytes, not rows: 16 pixels are 2 bytes, and 10 rows make 20.
    EXPECT_EQ(progress.total, 20);
    EXPECT_EQ(progress.last, 20);
}

TEST_F(ScanMorphologyTest, AFileEndingInsideARowEndsThePassWithTheRowsDone) {
    const TArt in = RandomArt(16, 7, 9);
    std::string bytes = ArtToBytes(in, 16);
    // Seven whole rows are 14 bytes, and this makes the file 15 bytes long.
    bytes += '\x55'; // half a row
    WriteBytes(Path("bitmap.tmp"), bytes);
    for (TScanPass p : {TScanPass::Dilate, TScanPass::Smooth}) {
        const TScanPassResult r = RunScanPass(p, Path("bitmap.tmp").string(),
                                              Path("work.tmp").string(), 16, NoProgress());
        // An incomplete last row is treated as the end of the data, not as an error; the half row
        // is neither counted nor written out.
        EXPECT_EQ(r.error, TScanPassError::None);
        EXPECT_EQ(r.rowsRead, 7);
        EXPECT_EQ(r.rowsWritten, 7);
        EXPECT_EQ(ReadBytes(Path("bitmap.tmp")).size(), 14u);
    }
}

TEST_F(ScanMorphologyTest, AMissingBitmapIsAnErrorAndLeavesNoWorkFile) {
    // Nothing is written beforehand, so the open itself fails. The check after it makes sure that
    // no empty work file is left by a run that never started.
    const TScanPassResult r = RunScanPass(TScanPass::Erode, Path("none.tmp").string(),
                                          Path("work.tmp").string(), 16, NoProgress());
    EXPECT_EQ(r.error, TScanPassError::OpenBitmap);
    EXPECT_FALSE(std::filesystem::exists(Path("work.tmp")));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
