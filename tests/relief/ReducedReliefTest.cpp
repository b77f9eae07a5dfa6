// Reduced relief copies: every cell is the highest point of its block (so the copy never lies
// below the source), edge blocks take only the points that exist, empty points lose; the factors a
// cell size gives; the byte copy; the cancel; the shared sums of the relief milling commands.
#include "relief/machining/ReducedRelief.h"
#include "tests/relief/ReliefFilterGrids.h"
#include "tests/support/TestProgress.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Writes made-up reliefs to IN.TMR, has them reduced into OUT.TMR and compares the copy read back
// with values worked out here from the source rows. The fixture supplies both paths and the
// progress object for runs that are to finish. Tests that reduce more than once reuse the same two
// names, so each result has to be read before the next call replaces it. The factor choice, the
// plain description and the milling sums are checked by direct calls without a file.
class ReducedRelief : public SessionTest {
  protected:
    TNoProgress none;
    std::string In() const { return Path("IN.TMR").string(); }
    std::string Out() const { return Path("OUT.TMR").string(); }
    bool OutExists() const { return std::filesystem::exists(Path("OUT.TMR")); }
};

// Heights from -1000 to 1000 that repeat exactly from run to run, with empty points in the first
// corner, inside and in the last corner. The fixed point at row 3, column 5 needs at least 4 rows
// and 6 columns.
TRows Bumpy(int rows, int columns) {
    TRows r =
        MakeRows(rows, columns, [](int a, int c) { return (a * 7919 + c * 104729) % 2001 - 1000; });
    r[0][0] = r[3][5] = r[rows - 1][columns - 1] = E;
    return r;
}

TEST_F(ReducedRelief, EachCellIsTheHighestPointOfItsBlock) {
    struct TCase {
        int rows, columns, rx, ry, usedX, usedY;
    };
    const TCase cases[] = {
        {17, 23, 3, 4, 3, 4},
        {9, 1001, 2, 1, 2, 1},
        {12, 12, 1, 1, 1, 1},
        {7, 11, 0, 80, 1, 50}, // held to 1 .. 50
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::to_string(t.rows) + "x" + std::to_string(t.columns));
        const TRows src = Bumpy(t.rows, t.columns);
        WriteFile("IN.TMR", ReliefBytes(src, 0.1f));
        ASSERT_EQ(ReduceReliefFile(In(), Out(), t.rx, t.ry, none), TReliefKernelError::None);
        const TReliefFileContents out = ReadRelief(ReadFile("OUT.TMR"));
        const TReliefHeader& h = out.Header;
        // Rounded up, so a part block still gets a cell: 23 columns by 3 give 8, the last covering
        // columns 21 and 22, and 17 rows by 4 give 5, the last covering row 16 alone.
        ASSERT_EQ(h.Columns, (t.columns + t.usedX - 1) / t.usedX);
        ASSERT_EQ(h.Rows, (t.rows + t.usedY - 1) / t.usedY);
        ASSERT_EQ(out.Rows.size(), size_t(h.Rows));
        EXPECT_FLOAT_EQ(+h.PitchX, 0.1f * float(t.usedX));
        EXPECT_FLOAT_EQ(+h.PitchY, 0.2f * float(t.usedY));
        EXPECT_FLOAT_EQ(+h.OriginX, 10.0f);
        char text[64];
        // The factors are padded to two places, as in "rx= 3 ry= 4", and they are the ones really
        // used: 0 and 80 appear as 1 and 50.
        std::snprintf(text, sizeof text, "reduziert mit rx=%2d ry=%2d", t.usedX, t.usedY);
        EXPECT_EQ(std::string(h.Description.view()), text);
        // Never below the source, and each cell one of its block's points.
        int lo = 32767, hi = -32767;
        for (int r = 0; r < h.Rows; ++r)
            for (int c = 0; c < h.Columns; ++c) {
                // Starting from the empty mark leaves a block without any height empty. In the 9 x
                // 1001 case the last cell covers only the empty corner point.
                int16_t highest = E;
                for (int a = r * t.usedY; a < std::min((r + 1) * t.usedY, t.rows); ++a)
                    for (int b = c * t.usedX; b < std::min((c + 1) * t.usedX, t.columns); ++b)
                        highest = std::max(highest, src[size_t(a)][size_t(b)]);
                const int16_t v = out.Rows[size_t(r)][size_t(c)];
                EXPECT_EQ(v, highest) << r << "," << c;
                // Only the minimum has to skip empty cells, because the empty mark is lower than
                // the heights and would win there.
                if (v != E) lo = std::min<int>(lo, v);
                hi = std::max<int>(hi, v);
            }
        EXPECT_EQ(h.MinHeight, lo);
        EXPECT_EQ(h.MaxHeight, hi);
    }
}

TEST_F(ReducedRelief, FloatReliefsKeepTheirKindAndTheBlockMaximum) {
    std::vector<std::vector<float>> rows(7, std::vector<float>(10));
    // Multiples of 0.25 up to 2.5 are exact in a float, so the comparisons below need no
    // tolerance.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c)
            rows[size_t(r)][size_t(c)] = float((r * 13 + c * 7) % 11) * 0.25f;
    rows[6][9] = kEmptyFloatHeight; // the corner block (rows 6, columns 9) holds only this point
    WriteFile("IN.TMR", FloatReliefBytes(rows));
    ASSERT_EQ(ReduceReliefFile(In(), Out(), 3, 2, none), TReliefKernelError::None);
    const std::string bytes = ReadFile("OUT.TMR");
    const auto out = FloatRowsOf(bytes);
    TReliefHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    EXPECT_EQ(h.Kind, kFloatReliefKind);
    ASSERT_EQ(out.size(), 4u);
    ASSERT_EQ(out[0].size(), 4u);
    float lo = 1e9f, hi = -1e9f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float highest = -1e30f;
            for (int a = r * 2; a < std::min(r * 2 + 2, 7); ++a)
                for (int b = c * 3; b < std::min(c * 3 + 3, 10); ++b)
                    highest = std::max(highest, rows[size_t(a)][size_t(b)]);
            EXPECT_EQ(out[size_t(r)][size_t(c)], highest);
            if (highest > kEmptyFloatHeight) lo = std::min(lo, highest), hi = std::max(hi, highest);
        }
    EXPECT_LE(out[3][3], kEmptyFloatHeight);
    EXPECT_EQ(+h.ZMin, lo);
    EXPECT_EQ(+h.ZMax, hi);
}

TEST_F(ReducedRelief, AnEmptyReliefGivesAnEmptyCopyWithTheOpenRange) {
    WriteFile("IN.TMR", ReliefBytes(Constant(6, 6, E)));
    ASSERT_EQ(ReduceReliefFile(In(), Out(), 2, 2, none), TReliefKernelError::None);
    const TReliefFileContents out = ReadRelief(ReadFile("OUT.TMR"));
    // With no height to count, the range keeps its start values, the minimum above the maximum.
    EXPECT_EQ(out.Header.MinHeight, 32767);
    EXPECT_EQ(out.Header.MaxHeight, -32767);
    EXPECT_EQ(out.Rows, Constant(3, 3, E));
}

TEST_F(ReducedRelief, ACellSizeChoosesTheFactorsAndKeepsAbout600CellsASide) {
    TReliefHeader h{};
    BuildReliefHeader(h, 1000, 1000, 0, 1, 0.1f, 0.1f, 0.01f, 0, 0, 0, "");
    struct TCase {
        uint16_t rows, columns;
        float cell;
        int x, y;
    };
    // X follows the columns and Y the rows, although rows come first here. With 3000 rows, 0.5 /
    // 0.1 and 3000 / 600 both give 5; at 60000 a side the cell size asks for 200 and the side
    // allows 100, so the upper bound of 50 decides.
    const TCase cases[] = {
        {1000, 1000, 0.5f, 2, 2},                          // round(1000 / 600) limits 5
        {3000, 1000, 0.5f, 2, 5}, {1000, 899, 0.5f, 1, 2}, // under 900 a side stays
        {1000, 1000, 0, 1, 1},    {60000, 60000, 20, 50, 50},
    };
    for (const TCase& t : cases) {
        h.Rows = t.rows;
        h.Columns = t.columns;
        const TReductionFactors f = ChooseReductionFactors(h, t.cell);
        EXPECT_EQ(f.X, t.x) << t.columns << " " << t.cell;
        EXPECT_EQ(f.Y, t.y) << t.rows << " " << t.cell;
    }

    WriteFile("IN.TMR", ReliefBytes(Bumpy(1000, 1000), 0.1f));
    // The fixture's pitch Y is twice its pitch X: 0.5 / 0.2 gives 2 as well.
    ASSERT_EQ(MakeReducedRelief(In(), Out(), 0.5f, none), TReliefKernelError::None);
    const TReliefFileContents out = ReadRelief(ReadFile("OUT.TMR"));
    EXPECT_EQ(out.Header.Columns, 500);
    EXPECT_EQ(out.Header.Rows, 500);
    EXPECT_FLOAT_EQ(+out.Header.PitchX, 0.2f);

    // A cell size of 0 gives factors of 1, and the source is then copied unchanged, description
    // included. ReduceReliefFile with factors of 1 writes a new description instead.
    ASSERT_EQ(MakeReducedRelief(In(), Out(), 0, none), TReliefKernelError::None);
    EXPECT_EQ(ReadFile("OUT.TMR"), ReadFile("IN.TMR"));
}

TEST_F(ReducedRelief, ACancelLeavesNoCopy) {
    WriteFile("IN.TMR", ReliefBytes(Bumpy(40, 40)));
    // Cancels when asked for the third time, so the reduction is already under way.
    TCancelAt cancel(3);
    EXPECT_EQ(ReduceReliefFile(In(), Out(), 2, 2, cancel), TReliefKernelError::Cancelled);
    EXPECT_FALSE(OutExists());
    EXPECT_EQ(ReduceReliefFile(Path("NONE.TMR").string(), Out(), 2, 2, none),
              TReliefKernelError::CannotRead);
    // Shows something only because the cancelled run above left no file either.
    EXPECT_FALSE(OutExists());
}

TEST_F(ReducedRelief, ThePlainTextNamesTheFactorsWithoutBlanks) {
    TReliefHeader h{};
    BuildReliefHeader(h, 10, 10, 0, 1, 0.1f, 0.1f, 0.01f, 0, 0, 0, "");
    EXPECT_EQ(std::string(ReducedReliefHeader(h, 3, 12, TReductionText::Plain).Description.view()),
              "reduziert mit rx=3 ry=12");
}

TEST_F(ReducedRelief, TheMillingSumsFollowTheirRules) {
    EXPECT_FLOAT_EQ(PercentOfSum(3, 5, 25), 2);
    struct TCase {
        int count;
        float a, b, grown;
    };
    // The growth is twice the larger of a and b for counts 0 and 1, and the larger one once for 2
    // and 5: 2 * 3 = 6, 2 * 4 = 8, then 3 and 2. The larger value changes sides between the cases,
    // and x and y both grow by the same amount.
    for (const TCase& t :
         {TCase{0, 1, 3, 6}, TCase{1, 4, 2, 8}, TCase{2, 1, 3, 3}, TCase{5, 2, 2, 2}}) {
        float x = 10, y = -1;
        GrowByToolAllowance(x, y, t.count, t.a, t.b);
        EXPECT_FLOAT_EQ(x, 10 + t.grown);
        EXPECT_FLOAT_EQ(y, -1 + t.grown);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
