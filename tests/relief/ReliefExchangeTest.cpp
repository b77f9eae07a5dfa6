// LANG reliefs (".RLF") read and written, BFF height files read, on fixtures made from the two
// layouts (fixtures/make_rlf_bff.py), and reliefs written as ISO point programs. Imports into the
// working relief check the file before the working relief becomes the undo copy.
#include "relief/core/HRLF_EA.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/relief/TiffFixture.h"
#include "tests/support/CommandOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Each test starts with a working relief of 2 x 3 heights and an undo copy of a single height. The
// two differ on purpose, so a failed import that had already copied the working relief over the
// undo copy would be noticed.
class ReliefExchange : public SessionTest {
  protected:
    TNoProgress none;
    const TRows kWork = {{1, 2, 3}, {4, 5, 6}};
    void SetUp() override {
        SessionTest::SetUp();
        WriteFile(kWorkReliefFile, ReliefBytes(kWork));
        WriteFile(kWorkReliefBackupFile, ReliefBytes({{9}}));
    }
    // Compares both files byte for byte. A loop over bad files can call it after each import,
    // since a passing check also means that the next case starts from the same state.
    void ExpectWorkUntouched() {
        EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes(kWork));
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes({{9}}));
    }
};

// The fixture has 5 rows of 10 heights. After the shift the height at a row and column is 100 *
// column + 10 * row, so the highest is 900 + 40 = 940.
TEST_F(ReliefExchange, RlfImportShiftsHeightsToStartAtZero) {
    WriteFile("RAMP.RLF", Fixture("ramp.rlf"));
    ASSERT_EQ(ImportRlfIntoWorkRelief("RAMP.RLF", none), TExchangeError::None);
    const auto r = ReadRelief(ReadFile(kWorkReliefFile));
    ASSERT_EQ(r.Rows.size(), 5u);
    // The relief file holds its rows without padding: 128 bytes of header and 5 x 10 two-byte
    // heights make 228 bytes.
    EXPECT_EQ(r.Size, 128 + 5 * 10 * 2u);
    for (int row = 0; row < 5; ++row)
        for (int c = 0; c < 10; ++c) EXPECT_EQ(r.Rows[row][c], 100 * c + 10 * row);
    // The unary plus hands EXPECT_EQ, which takes its arguments by reference, a value instead of
    // the header field itself.
    EXPECT_EQ(+r.Header.MinHeight, 0);
    EXPECT_EQ(+r.Header.MaxHeight, 940);
    EXPECT_EQ(+r.Header.Columns, 10);
    EXPECT_FLOAT_EQ(+r.Header.PitchX, 0.5f);
    EXPECT_FLOAT_EQ(+r.Header.PitchY, 0.5f);
    EXPECT_FLOAT_EQ(+r.Header.ZStep, 0.01f);
    EXPECT_EQ(r.Header.Description.view(), "LANG Relief RAMP");
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kWork)); // the undo copy
}

// The heights span 40000 steps. Moved up to start at 0 the highest would be 40000, more than the
// 32767 an int16_t holds, so this import leaves them unshifted, negative ones included.
TEST_F(ReliefExchange, RlfImportKeepsHeightsOverTheWholeRange) {
    WriteFile("wide.rlf", Fixture("wide.rlf"));
    ASSERT_EQ(ImportRlfRelief("wide.rlf", "w.TMR", none), TExchangeError::None);
    const auto r = ReadRelief(ReadFile("w.TMR"));
    EXPECT_EQ(r.Rows, (TRows{{-20000, 0, 20000}, {5, -5, 100}}));
    EXPECT_EQ(+r.Header.MinHeight, -20000);
    EXPECT_EQ(+r.Header.MaxHeight, 20000);
    EXPECT_FLOAT_EQ(+r.Header.ZStep, 0.001f);
}

// Empty points are marked by a height value of their own. They must stay out of the search for the
// lowest height and out of the shift, or they would spoil the range and turn into ordinary
// heights.
TEST_F(ReliefExchange, RlfEmptyPointsStayEmptyWhenTheHeightsAreShifted) {
    WriteFile("holes.rlf", Fixture("holes.rlf"));
    ASSERT_EQ(ImportRlfRelief("holes.rlf", "h.TMR", none), TExchangeError::None);
    const auto r = ReadRelief(ReadFile("h.TMR"));
    // Lowest -300: the heights move up by 300, the empty points stay empty.
    EXPECT_EQ(r.Rows, (TRows{{E, 50, 200, 340, 390}, {0, E, E, 300, E}}));
    EXPECT_EQ(+r.Header.MinHeight, 0);
    EXPECT_EQ(+r.Header.MaxHeight, 390);
    EXPECT_FLOAT_EQ(+r.Header.PitchX, 0.25f);
    EXPECT_FLOAT_EQ(+r.Header.ZStep, 0.005f);
}

TEST_F(ReliefExchange, AnRlfImportShowsEachRowAsItIsWritten) {
    // The watch sees the header's range first, then the rows as the relief file holds them.
    const struct {
        const char* fixture;
        int16_t lowest, highest;
    } cases[] = {{"ramp.rlf", 0, 940}, {"wide.rlf", -20000, 20000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        WriteFile(c.fixture, Fixture(c.fixture));
        // Collects copies of the rows, so the comparison at the end does not depend on how long
        // the importer keeps its row buffer.
        TRows seen;
        int begun = 0;
        TImportRowWatch watch;
        watch.Begin = [&](const TReliefHeader& h) {
            ++begun;
            // Begin has to come before the first row, because a viewer needs the range before it
            // can show heights. For the ramp this is already the shifted range, 0 to 940.
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(+h.MinHeight, c.lowest);
            EXPECT_EQ(+h.MaxHeight, c.highest);
        };
        watch.Row = [&](int32_t row, const int16_t* heights, int32_t columns) {
            // The row number must equal the count of rows seen so far, which proves that rows
            // arrive from 0 upwards with no gap or repeat.
            EXPECT_EQ(row, int32_t(seen.size()));
            seen.emplace_back(heights, heights + columns);
        };
        ASSERT_EQ(ImportRlfRelief(c.fixture, "w.TMR", none, &watch), TExchangeError::None);
        EXPECT_EQ(begun, 1);
        EXPECT_EQ(seen, ReadRelief(ReadFile("w.TMR")).Rows);
    }
    // A damaged file shows nothing.
    WriteFile("bad.RLF", Fixture("ramp.rlf").substr(0, 100));
    TImportRowWatch watch;
    watch.Begin = [](const TReliefHeader&) { ADD_FAILURE() << "nothing to show"; };
    // 100 bytes are less than the 128 of the header, so the import has to fail before it calls
    // Begin.
    EXPECT_EQ(ImportRlfIntoWorkRelief("bad.RLF", none, &watch), TExchangeError::BadHeader);
}

// Rows are padded with zeros to a multiple of 8 values. For 100 columns, 100 / 8 + 1 = 13 groups
// of 8 give 104 values a row, and the file size and block count follow from the padded width.
TEST_F(ReliefExchange, RlfExportWritesThePaddedRowsAndTheBlockCount) {
    TRows rows(100, std::vector<int16_t>(100));
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c) rows[r][c] = int16_t(r * 3 - c);
    WriteFile("big.TMR", ReliefBytes(rows, 0.5f, 0.01f, "BIG"));
    bool differ = false;
    ASSERT_EQ(ExportRlfRelief("big.TMR", "big.RLF", none, differ), TExchangeError::None);
    EXPECT_TRUE(differ); // the test files have a Y pitch twice the X pitch
    const std::string f = ReadFile("big.RLF");
    TRlfHeader h;
    std::memcpy(&h, f.data(), 128);
    EXPECT_EQ(+h.Blocks, 163); // 100 x 104 / 64 = 162, and a remainder
    EXPECT_EQ(+h.Eighths, 13);
    EXPECT_EQ(f.size(), 128 + 100 * 104 * 2u);
    EXPECT_FLOAT_EQ(+h.Pitch, 0.5f);
    // The width is columns times pitch, 100 x 0.5 = 50 mm, not the 49.5 mm between the first and
    // last column. The units per mm are the inverse of the Z step, 1 / 0.01 = 100.
    EXPECT_FLOAT_EQ(+h.Width, 50.0f);
    EXPECT_FLOAT_EQ(+h.UnitsPerMm, 100.0f);
    EXPECT_EQ(h.Name.view(), "BIG");

    // 10 columns: rows of 16 values, the last 6 zero; columns / 8 + 1 = 2.
    const TRows small = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                         {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}};
    WriteFile("s.TMR", ReliefBytes(small));
    ASSERT_EQ(ExportRlfRelief("s.TMR", "s.RLF", none, differ), TExchangeError::None);
    const std::string s = ReadFile("s.RLF");
    ASSERT_EQ(s.size(), 128 + 2 * 16 * 2u);
    std::memcpy(&h, s.data(), 128);
    EXPECT_EQ(+h.Eighths, 2);
    EXPECT_EQ(+h.Blocks, 1);
    int16_t second[16];
    // The second row starts after the header and the 16 padded values of the first row, which take
    // 32 bytes.
    std::memcpy(second, s.data() + 128 + 32, 32);
    EXPECT_EQ(second[9], -10);
    for (int i = 10; i < 16; ++i) EXPECT_EQ(second[i], 0);
    // And back: the heights shifted to start at 0, the pitch and Z step kept.
    ASSERT_EQ(ImportRlfRelief("s.RLF", "back.TMR", none), TExchangeError::None);
    const auto back = ReadRelief(ReadFile("back.TMR"));
    // The lowest height is -10, so everything moves up by 10: the 10 at the end of the first row
    // becomes 20 and the -10 becomes 0. The padding values do not come back as columns.
    EXPECT_EQ(back.Rows[0][9], 20);
    EXPECT_EQ(back.Rows[1][9], 0);
    EXPECT_FLOAT_EQ(+back.Header.ZStep, 0.01f);
}

// The export refuses a short relief as a whole, unlike the RLF import, which keeps the complete
// rows of a short file.
TEST_F(ReliefExchange, AnRlfOfARelieFileCutShortIsNotWritten) {
    TRows rows(5, std::vector<int16_t>(10, 4));
    const std::string relief = ReliefBytes(rows);
    // The full file has 128 + 5 x 10 x 2 = 228 bytes. Without the last 3 the final row has 17 of
    // its 20 bytes.
    WriteFile("cut.TMR", relief.substr(0, relief.size() - 3));
    bool differ = false;
    EXPECT_EQ(ExportRlfRelief("cut.TMR", "cut.RLF", none, differ), TExchangeError::DataShort);
    EXPECT_FALSE(std::filesystem::exists(Path("cut.RLF")));
    // An RLF of that name stays as it was.
    WriteFile("cut.RLF", "the user's RLF");
    EXPECT_EQ(ExportRlfRelief("cut.TMR", "cut.RLF", none, differ), TExchangeError::DataShort);
    EXPECT_EQ(ReadFile("cut.RLF"), "the user's RLF");
    // No file under the name with the tilde may be left behind after the failure either.
    EXPECT_FALSE(std::filesystem::exists(Path("cut.RLF~")));
}

TEST_F(ReliefExchange, ADamagedRlfLeavesTheWorkingRelief) {
    const std::string good = Fixture("ramp.rlf");
    // Overwrites bytes of the good file in place and keeps its length, so a case fails because of
    // the changed field and not because data is missing.
    auto with = [&](size_t at, std::string bytes) {
        std::string f = good;
        f.replace(at, bytes.size(), bytes);
        return f;
    };
    const std::string zero4(4, '\0');
    // A row of this fixture takes 32 bytes in the RLF, 10 heights padded to 16. With 31 bytes of
    // data there is no row to keep, so that case counts as a bad header and not as short data.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {{"short header", good.substr(0, 100)},
                 {"no whole row", good.substr(0, 128 + 31)},
                 {"no rows", with(9, std::string(2, '\0'))},
                 {"no columns", with(11, std::string(2, '\0'))},
                 {"pitch 0", with(25, zero4)},
                 {"no height unit", with(33, zero4)},
                 {"lowest above highest", with(29, "\x10\x27\x00\x00")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("bad.RLF", c.file);
        EXPECT_EQ(ImportRlfIntoWorkRelief("bad.RLF", none), TExchangeError::BadHeader);
        ExpectWorkUntouched();
    }
    EXPECT_EQ(ImportRlfIntoWorkRelief("missing.RLF", none), TExchangeError::CannotOpen);
    ExpectWorkUntouched();
    // Rows missing at the end: the rows there are, under a header that counts them.
    WriteFile("cut.RLF", good.substr(0, 128 + 3 * 32 + 5));
    // DataShort does not mean that nothing was written: the working relief is replaced by the
    // three rows. Callers must not treat this result like BadHeader, which leaves it alone.
    EXPECT_EQ(ImportRlfIntoWorkRelief("cut.RLF", none), TExchangeError::DataShort);
    const auto r = ReadRelief(ReadFile(kWorkReliefFile));
    EXPECT_EQ(+r.Header.Rows, 3);
    // The padding is gone in the relief file, so a row is 10 x 2 = 20 bytes.
    EXPECT_EQ(r.Size, 128 + 3 * 20u);
}

// A depth d becomes the height (2.0 - d) / 0.0001, as 2.0 is the deepest point. A depth of 1.5,
// for example, gives 5000.
TEST_F(ReliefExchange, BffDepthsBecomeHeightsAboveTheDeepestPoint) {
    WriteFile("DISH.BFF", Fixture("dish.bff"));
    ASSERT_EQ(ImportBffIntoWorkRelief("DISH.BFF", "From DISH.BFF", none), TExchangeError::None);
    const auto r = ReadRelief(ReadFile(kWorkReliefFile));
    // Z step 0.0001 for a depth of 2 mm: 2.0 is height 0, 0.0 height 20000.
    EXPECT_FLOAT_EQ(+r.Header.ZStep, 0.0001f);
    EXPECT_EQ(
        r.Rows,
        (TRows{{0, 5000, 0}, {10000, 15000, 10000}, {20000, 17500, 20000}, {2500, 7500, 2500}}));
    EXPECT_EQ(+r.Header.MinHeight, 0);
    EXPECT_EQ(+r.Header.MaxHeight, 20000);
    EXPECT_FLOAT_EQ(+r.Header.PitchX, 0.25f);
    EXPECT_FLOAT_EQ(+r.Header.PitchY, 0.5f);
    EXPECT_EQ(r.Header.Description.view(), "From DISH.BFF");
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), ReliefBytes(kWork));
}

TEST_F(ReliefExchange, ABffThatEndsEarlyKeepsTheRowsItHas) {
    WriteFile("short.bff", Fixture("short.bff"));
    // The row cut off in the middle is kept and its missing points become height 0, whereas the
    // RLF import drops an incomplete row.
    EXPECT_EQ(ImportBffRelief("short.bff", "s.TMR", "short", none), TExchangeError::DataShort);
    const auto r = ReadRelief(ReadFile("s.TMR"));
    EXPECT_EQ(+r.Header.Rows, 3); // the third row ran out and was filled with 0
    EXPECT_EQ(r.Rows, (TRows{{0, 5000, 0}, {10000, 15000, 10000}, {20000, 0, 0}}));
    EXPECT_EQ(r.Size, 128 + 3 * 6u);
}

TEST_F(ReliefExchange, ADamagedOrFlatBffLeavesTheWorkingRelief) {
    const std::string good = Fixture("dish.bff");
    std::string flat = good.substr(0, 128);
    // The length 4 is needed because the bytes begin with zeros; built from the bare literal, the
    // string would be empty. Twelve equal depths fill the 4 x 3 points and leave a range of zero,
    // from which no Z step can be derived.
    for (int i = 0; i < 12; ++i) flat += std::string("\x00\x00\x80\x3f", 4);
    std::string noColumns = good;
    noColumns[29] = noColumns[30] = 0;
    std::string nanPitch = good;
    // Ordered comparisons with a NaN are false, so a plain test for a pitch of zero or less would
    // let this one through.
    nanPitch.replace(13, 4, std::string("\x00\x00\xc0\x7f", 4));
    const struct {
        const char* what;
        std::string file;
        TExchangeError e;
    } cases[] = {{"short header", good.substr(0, 127), TExchangeError::BadHeader},
                 {"no columns", noColumns, TExchangeError::BadHeader},
                 {"pitch not a number", nanPitch, TExchangeError::BadHeader},
                 {"all depths equal", flat, TExchangeError::Flat},
                 {"no depths", good.substr(0, 128), TExchangeError::Flat}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("bad.BFF", c.file);
        EXPECT_EQ(ImportBffIntoWorkRelief("bad.BFF", "x", none), c.e);
        ExpectWorkUntouched();
    }
}

// A run of equal heights is written as its first and last point. The four 5s give X0 and X3;
// without the point at X3 the cut would climb in a slant from X0 to the 9 at X4.
TEST_F(ReliefExchange, IsoLinesShrinkRunsOfEqualHeights) {
    TReliefHeader h;
    BuildReliefHeader(h, 2, 5, 0, 9, 1, 1, 1, 0, 0, 0, "dome");
    h.Name = "N1";
    std::string relief(reinterpret_cast<const char*>(&h), 128);
    const int16_t rows[2][5] = {{5, 5, 5, 5, 9}, {0, 0, 0, 0, 0}};
    relief.append(reinterpret_cast<const char*>(rows), sizeof rows);
    WriteFile("r.TMR", relief);
    ASSERT_EQ(WriteReliefIsoFile("r.TMR", "r.ISO", {"Vumo", "1.0", "14.12.2026 10:00"}, none),
              TExchangeError::None);
    // Row 0 lies at the highest Y, here Y1. Each row begins with a G0, so no cut joins one row to
    // the next, and the feed is written only once because it stays in force.
    EXPECT_EQ(ReadFile("r.ISO"), "(Vumo)\r\n(1.0)\r\n(dome)\r\n(N1)\r\n(14.12.2026 10:00)\r\n"
                                 "G0 X0.000 Y1.000 Z0.000\r\n"
                                 "G1 X0.000 Y1.000 Z5.000 F1000\r\n"
                                 "X3.000 Y1.000 Z5.000\r\n"
                                 "X4.000 Y1.000 Z9.000\r\n"
                                 "G0 X0.000 Y0.000 Z0.000\r\n"
                                 "G1 X0.000 Y0.000 Z0.000\r\n"
                                 "X4.000 Y0.000 Z0.000\r\n"
                                 "M30\r\n");
}

// A point of the canonical moves of LinuxCNC's interpreter.
struct TCanonMove {
    // True for a cutting move, false for a rapid one. The coordinates are the move's end; it
    // starts where the move before it ended.
    bool feed;
    double x, y, z;
};

TEST_F(ReliefExchange, TheIsoProgramRunsInLinuxCncAndCutsNoEmptyPoint) {
    // Negative heights, and empty points at a row's start, inside a run and at a row's end.
    const TRows rows = {
        {E, -40, -40, -40, 30, 120}, {-250, -100, E, E, 60, 80}, {10, 10, 10, 10, 10, E}};
    TReliefHeader h;
    BuildReliefHeader(h, 3, 6, -250, 120, 0.5f, 0.25f, 0.01f, 2, 3, 0.5f, "iso");
    std::string relief(reinterpret_cast<const char*>(&h), 128);
    for (const auto& r : rows) relief.append(reinterpret_cast<const char*>(r.data()), r.size() * 2);
    WriteFile("r.TMR", relief);
    TIsoTitles titles{"Vumo", "1.0", "14.12.2026 10:00"};
    // Without a feed in the titles the program carries F1000, as the test above shows, so another
    // value proves that this one is used.
    titles.Feed = 1500;
    ASSERT_EQ(WriteReliefIsoFile("r.TMR", "r.ISO", titles, none), TExchangeError::None);
    // The exit code is printed first, then the interpreter's messages and its canonical moves, so
    // one string serves for the checks and as the failure message. This test needs rs274 on the
    // search path.
    const std::string canon = CommandOutput("cd '" + Path("").string() +
                                            "' && rs274 -g r.ISO canon.txt >rs274.txt 2>&1; "
                                            "echo exit $?; cat rs274.txt canon.txt");
    ASSERT_NE(canon.find("exit 0"), std::string::npos) << canon;
    EXPECT_NE(canon.find("SET_FEED_RATE(1500.0000)"), std::string::npos) << canon;
    EXPECT_NE(canon.find("PROGRAM_END()"), std::string::npos) << canon;
    std::vector<TCanonMove> moves;
    // Both kinds of move go into one list in program order, since a cut's start can only be taken
    // from the move before it. Only the first three numbers, X, Y and Z, are read.
    for (std::istringstream in(canon); !in.eof();) {
        std::string line;
        std::getline(in, line);
        for (const bool feed : {false, true}) {
            const std::string kind = feed ? "STRAIGHT_FEED(" : "STRAIGHT_TRAVERSE(";
            const size_t at = line.find(kind);
            if (at == std::string::npos) continue;
            TCanonMove m{feed, 0, 0, 0};
            ASSERT_EQ(
                std::sscanf(line.c_str() + at + kind.size(), "%lf, %lf, %lf", &m.x, &m.y, &m.z), 3);
            moves.push_back(m);
        }
    }
    // With an empty list the checks for empty points and for the lowest height would pass without
    // testing anything.
    ASSERT_GT(moves.size(), 10u);
    // Every point with a height lies on a cut, and no cut passes an empty point or goes below the
    // relief's lowest point.
    const auto onCut = [&](double x, double y, double z) {
        for (size_t k = 1; k < moves.size(); ++k) {
            const TCanonMove &a = moves[k - 1], &b = moves[k];
            if (!b.feed) continue;
            const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            const double len = dx * dx + dy * dy + dz * dz;
            // The nearest place on the cut, as a fraction from 0 at its start to 1 at its end; len
            // is the squared length. In the last row the cut runs from X2 to X4, so the point at
            // X2.5 gives 0.5 x 2 / 4 = 0.25 and is found although the run left it out. The clamp
            // keeps points beyond the ends off the cut, and a move of no length would divide by
            // zero.
            const double t =
                len > 0
                    ? std::clamp(((x - a.x) * dx + (y - a.y) * dy + (z - a.z) * dz) / len, 0.0, 1.0)
                    : 0;
            // The tolerance leaves room for the three decimals the program is written with.
            if (std::hypot(a.x + t * dx - x, a.y + t * dy - y, a.z + t * dz - z) < 1e-3)
                return true;
        }
        return false;
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            // Row 0 has the highest Y: 3 + 0.25 x 2 = 3.5, and the last row lies at the offset 3.
            const double x = 2 + 0.5 * c, y = 3 + 0.25 * (2 - r);
            const int16_t v = rows[size_t(r)][size_t(c)];
            if (v != E) {
                EXPECT_TRUE(onCut(x, y, v * 0.01 + 0.5)) << r << "," << c;
                continue;
            }
            for (size_t k = 1; k < moves.size(); ++k) {
                const TCanonMove &a = moves[k - 1], &b = moves[k];
                if (!b.feed || std::fabs(a.y - y) > 1e-6 || std::fabs(b.y - y) > 1e-6) continue;
                // A cut may not enter the half pitch of 0.25 on either side of an empty point. In
                // the middle row X3 and X3.5 are empty: the cut ending at X2.5 stays clear of
                // 2.75, while one bridging from X2.5 to X4 would be caught.
                EXPECT_FALSE(std::min(a.x, b.x) < x + 0.25 && std::max(a.x, b.x) > x - 0.25)
                    << "a cut over the empty point " << r << "," << c;
            }
        }
    for (const TCanonMove& m : moves)
        if (m.feed) EXPECT_GE(m.z, -250 * 0.01 + 0.5 - 1e-6);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Needs no working relief, as the range is compressed in place in a file given by name.
class ReliefRange : public SessionTest {};

// The new height is (h + 20000) x 32767 / 40000, rounded. So 0 gives 16383.5 and becomes 16384,
// and 10000 gives 24575.25 and becomes 24575.
TEST_F(ReliefRange, AWideRangeIsSpreadOverTheSteps) {
    // Rows of 40 heights: a file of more than 128 words.
    TRows rows = {{-20000, 0, 20000}, {-32767, 10000, -20000}};
    for (auto& row : rows) row.resize(40, 0);
    WriteFile("c.TMR", ReliefBytes(rows, 1, 0.001f));
    ASSERT_EQ(CompressReliefHeightRange("c.TMR"), TExchangeError::None);
    const auto r = ReadRelief(ReadFile("c.TMR"));
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_EQ(r.Rows[0][0], 0);
    EXPECT_EQ(r.Rows[0][1], 16384);
    EXPECT_EQ(r.Rows[0][2], 32767);
    // The empty value must not count as the lowest height either, or the range would start at
    // -32767 instead of -20000.
    EXPECT_EQ(r.Rows[1][0], -32767); // empty stays empty
    EXPECT_EQ(r.Rows[1][1], 24575);
    EXPECT_EQ(r.Rows[1][39], 16384);
    EXPECT_EQ(+r.Header.MinHeight, 0);
    EXPECT_EQ(+r.Header.MaxHeight, 32767);
    EXPECT_FLOAT_EQ(+r.Header.ZStep, 0.001f * 40000 / 32767);
    // Heights in mm stay where they were: -20000 steps of 0.001 above the offset 1.5 mm.
    EXPECT_FLOAT_EQ(+r.Header.ZOffset, 1.5f - 20.0f);
    // A range that fits is left alone.
    const std::string narrow =
        ReliefBytes({std::vector<int16_t>(200, 900), std::vector<int16_t>(200, -100)});
    WriteFile("n.TMR", narrow);
    ASSERT_EQ(CompressReliefHeightRange("n.TMR"), TExchangeError::None);
    // Not a byte changes, and the lowest height stays at -100; unlike the RLF import, this does
    // not move heights to start at 0.
    EXPECT_EQ(ReadFile("n.TMR"), narrow);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
