// Clipped copies: what is kept lies in the window (shifted by the offset), crossings are cut at
// the border with heights interpolated, and tool blocks without paths vanish.
#include "kernel/paths/ClippedCopy.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

const TClipWindow kWindow{0, 0, 100, 100};

TEST(ClippedCopy, LinesAreCutAtTheBorderAndEachPieceStartsWithAMove) {
    struct Case {
        TRecs in;
        TRecs want;
    } cases[] = {
        {{R(11, -10, 5), R(10, 10, 5)}, {R(11, 0, 5), R(10, 10, 5)}},
        // Out and back in: two pieces, each from its entry point.
        {{R(11, 50, 50), R(10, 150, 50), R(10, 150, 60), R(10, 50, 60)},
         {R(11, 50, 50), R(10, 100, 50), R(11, 100, 60), R(10, 50, 60)}},
        // A 3D line gets the height at the cut twice: at the move (0) and the first line.
        {{R(11, -10, 5), R(12, 10, 5, -2)}, {R(11, 0, 5), R(12, 0, 5, -1), R(12, 10, 5, -2)}},
        // Wholly outside: nothing.
        {{R(11, -10, -10), R(10, -5, 200)}, {}},
    };
    for (const Case& c : cases) {
        const TRecs got = ClipRecordsToWindow(c.in, kWindow, 0, 0);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(+got[k].Op, +c.want[k].Op) << k;
            EXPECT_NEAR(got[k].X, c.want[k].X, 1e-5) << k;
            EXPECT_NEAR(got[k].Y, c.want[k].Y, 1e-5) << k;
            EXPECT_NEAR(got[k].Z, c.want[k].Z, 1e-5) << k;
        }
    }
}

TEST(ClippedCopy, AStarClippedAndShiftedLiesInTheShiftedWindow) {
    // A star of lines through the centre of a small window: every kept point lies in the
    // window moved to the origin, and every source point inside the window is kept.
    const TClipWindow w{40, 30, 60, 50};
    TRecs star;
    for (int k = 0; k < 36; ++k) {
        const double a = k * 3.14159265 / 18;
        star.push_back(R(11, 50, 40));
        star.push_back(R(10, static_cast<float>(50 + 30 * std::cos(a)),
                         static_cast<float>(40 + 30 * std::sin(a))));
    }
    const TRecs got = ClipRecordsToWindow(star, w, 40, 30);
    ASSERT_EQ(got.size(), star.size());
    for (const TVectorRecord& r : got) {
        EXPECT_GE(+r.X, -1e-4);
        EXPECT_LE(+r.X, 20 + 1e-4);
        EXPECT_GE(+r.Y, -1e-4);
        EXPECT_LE(+r.Y, 20 + 1e-4);
    }
    // Each ray ends on the window's border.
    for (size_t k = 1; k < got.size(); k += 2) {
        const TVectorRecord& e = got[k];
        const bool onBorder = std::fabs(e.X) < 1e-4 || std::fabs(e.X - 20) < 1e-4 ||
                              std::fabs(e.Y) < 1e-4 || std::fabs(e.Y - 20) < 1e-4;
        EXPECT_TRUE(onBorder) << e.X << ", " << e.Y;
    }
}

TEST(ClippedCopy, ToolBlocksWithoutPathsVanish) {
    TRecs recs{R(1, 0, 0), R(7, 1, 0), R(11, 200, 200), R(10, 300, 300), R(9),
               R(1, 0, 0), R(7, 2, 0), R(11, 5, 5),     R(10, 6, 6),     R(9)};
    TRecs got = ClipRecordsToWindow(recs, kWindow, 0, 0);
    RemoveEmptyToolBlocks(got);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(+got[0].Op, 1);
    EXPECT_EQ(+got[1].X, 2);
    EXPECT_EQ(+got[4].Op, 9);
    // An end record without a block start before it stays with everything in front of it.
    TRecs loose{R(11, 1, 1), R(10, 2, 2), R(9)};
    RemoveEmptyToolBlocks(loose);
    EXPECT_EQ(loose.size(), 3u);
}

class ClippedCopyFiles : public ConstructionTest {};

TEST_F(ClippedCopyFiles, FilesAndLineEnds) {
    WriteRecords("SRC.TMP", {R(1, 0, 0), R(11, -10, 5), R(10, 10, 5), R(9), R(1, 0, 0),
                             R(11, 500, 5), R(10, 600, 5), R(9)});
    CopyVectorFileClipped(WorkFile("SRC.TMP").view(), WorkFile("DST.TMP").view(), true, kWindow, 5,
                          0);
    const TRecs got = ReadRecords("DST.TMP");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(+got[1].X, -5);
    EXPECT_EQ(+got[2].X, 5);
    WriteFile("WIN.TXT", "a\r\nb\r\n");
    WriteFile("UNIX.TXT", "a\nb\n");
    WriteFile("NONE.TXT", "ab");
    EXPECT_EQ(TextFileLineEnds(WorkFile("WIN.TXT").view()), 3);
    EXPECT_EQ(TextFileLineEnds(WorkFile("UNIX.TXT").view()), 2);
    EXPECT_EQ(TextFileLineEnds(WorkFile("NONE.TXT").view()), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
