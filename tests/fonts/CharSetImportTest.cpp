// LZ1 and BIN character sets: small files written from their layouts, read into records, measured
// and turned into fonts, and crafted files whose counts and positions point outside the data.
#include "fonts/HZE.h"
#include "fonts/import/CharSetImports.h"
#include "platform/Geometry.h"
#include "tests/fonts/FontFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// ---- LZ1 files ----
struct Lz1File {
    struct Entry {
        uint16_t code;
        std::vector<TVectorRecord> recs;
    };
    // A vector and not a map, because the order of the entries counts and the same code may have
    // to appear twice.
    std::vector<Entry> entries;
    // Writes a 4-byte entry count, one 20-byte directory entry per character and then the records
    // of all characters in one run. An entry holds its code at byte 0, the number of its first
    // record at byte 4 and its record count at byte 12; the other bytes stay zero.
    std::string Bytes() const {
        std::string out(4, '\0');
        const auto n = static_cast<int32_t>(entries.size());
        std::memcpy(out.data(), &n, 4);
        std::string recs;
        // Record numbers start at 1 and run on through the whole file: entries of 3 and 2 records
        // begin at 1 and 4.
        int32_t next = 1;
        for (const Entry& e : entries) {
            std::string d(20, '\0');
            std::memcpy(d.data(), &e.code, 2);
            const auto count = static_cast<int32_t>(e.recs.size());
            std::memcpy(d.data() + 4, &next, 4);
            std::memcpy(d.data() + 12, &count, 4);
            out += d;
            next += count;
            recs += RecordBytes(e.recs);
        }
        return out + recs;
    }
};

// The width is the largest x the drawn strokes reach, never below 0. In the first case the line
// starts at 7, so 7 counts, while nothing is drawn from the final move to 9. In the straight curve
// the closing point at 4 only steers the tangent, so the width is 3.
TEST(Lz1Width, SmoothCurvesAreSampledAndTheClosingPointOnlyGivesTheDirection) {
    Geo.CurveQuality = 3;
    struct Case {
        const char* what;
        std::vector<TVectorRecord> recs;
        // Equal bounds demand one exact width. The half circle gets a range because its samples
        // may bulge slightly past the radius of 5, but not by more than 0.15.
        double low, high;
    } cases[] = {
        {"lines and the move before them",
         {Rec(OpMove, 7, 0), Rec(OpLine, 2, 3), Rec(OpMove, 9, 9)},
         7,
         7},
        {"a straight curve ends at its last inner point",
         {Rec(OpMove, 0, 0), Rec(OpSmooth, -1, 0), Rec(OpSmoothPoint, 1, 0),
          Rec(OpSmoothPoint, 2, 0), Rec(OpSmoothPoint, 3, 0), Rec(OpSmooth, 4, 0)},
         3,
         3},
        {"a half circle reaches its radius without overshooting",
         {Rec(OpMove, 0, 5), Rec(OpSmooth, -3.5355f, 3.5355f), Rec(OpSmoothPoint, 3.5355f, 3.5355f),
          Rec(OpSmoothPoint, 5, 0), Rec(OpSmoothPoint, 3.5355f, -3.5355f),
          Rec(OpSmoothPoint, 0, -5), Rec(OpSmooth, -3.5355f, -3.5355f)},
         5,
         5.15},
        {"a curve too short for its window",
         {Rec(OpMove, 0, 0), Rec(OpSmooth, 1, 1), Rec(OpSmoothPoint, 2, 2), Rec(OpSmooth, 8, 8)},
         2,
         2},
        {"everything left of 0", {Rec(OpMove, -5, 0), Rec(OpLine, -2, 0)}, 0, 0},
    };
    for (const Case& c : cases) {
        const float w = Lz1GlyphWidth(c.recs);
        EXPECT_GE(w, c.low - 1e-4) << c.what;
        EXPECT_LE(w, c.high + 1e-4) << c.what;
    }
    EXPECT_EQ(Geo.CurveQuality, 3); // restored after the measurement
}

// Gives the tests that write and select font files the FontTest setup; the tests that only call
// functions on bytes in memory do without it.
class CharSetFontTest : public FontTest {};

TEST_F(CharSetFontTest, Lz1CharactersKeepTheirCoordinatesAndTheSpaceIsThreeWide) {
    Lz1File f;
    f.entries.push_back({'A', {Rec(OpMove, 0, 0), Rec(OpLine, 3, 10), Rec(OpLine, 6, 0)}});
    f.entries.push_back({'A', {Rec(OpMove, 0, 0), Rec(OpLine, 1, 1)}}); // a second entry: unused
    // The file's operations 15 and 14 become OpSmooth and OpSmoothPoint. Operation 99 is unknown:
    // it is dropped and counted as bad, so five of the six records remain.
    f.entries.push_back({'B',
                         {Rec(OpMove, 0, 0), Rec(15, 0, 2), Rec(14, 2, 4), Rec(14, 3, 6),
                          Rec(15, 0, 10), Rec(99, 5, 5)}});
    // The line reaches x = 9, yet the expected width is 3: the space does not take its width from
    // its records.
    f.entries.push_back({' ', {Rec(OpMove, 0, 0), Rec(OpLine, 9, 0)}});
    int bad = 0;
    WriteFile("L.HZE", BuildLz1Font(f.Bytes(), bad));
    EXPECT_EQ(bad, 1);
    SelectFontFile("L.HZE");
    EXPECT_FLOAT_EQ(GetCharWidth(' '), 3.0f);
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 6.0f);
    ReadGlyphRecords("G.TMP", 'A');
    const auto a = ReadRecords(ReadFile("G.TMP"));
    // Three records show that the first 'A' was taken; the second entry has only two.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_FLOAT_EQ(a[1].Y, 10.0f); // 10 units high in the file, 10 in the font
    ReadGlyphRecords("G.TMP", 'B');
    const auto b = ReadRecords(ReadFile("G.TMP"));
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[1].Op, OpSmooth);
    EXPECT_EQ(b[2].Op, OpSmoothPoint);
    EXPECT_EQ(b[4].Op, OpSmooth);
    EXPECT_FALSE(GlyphExists('C'));
}

// Each case overwrites one 32-bit field of a valid file with one character and two records. A
// record count that is too large still yields the two records that exist, while an unusable
// directory count or first record yields none.
TEST(Lz1Bounds, CountsAndRecordNumbersBeyondTheFileReadNothingOutsideIt) {
    Lz1File f;
    f.entries.push_back({'A', {Rec(OpMove, 0, 0), Rec(OpLine, 3, 10)}});
    std::string bytes = f.Bytes();
    struct Case {
        const char* what;
        // Byte position of the field: 0 is the directory count, and 4 + 4 and 4 + 12 lie in the
        // first directory entry, which follows that count.
        size_t at;
        int32_t value;
        size_t records;
    } cases[] = {
        {"a directory count far beyond 256", 0, 100000, 0},
        {"a negative directory count", 0, -5, 0},
        {"a record count far beyond the file", 4 + 12, 0x7FFFFFFF, 2},
        {"a first record beyond the file", 4 + 4, 0x7FFFFFF0, 0},
        {"a first record before the file's records", 4 + 4, -3, 0},
    };
    for (const Case& c : cases) {
        std::string crafted = bytes;
        std::memcpy(crafted.data() + c.at, &c.value, 4);
        int bad = 0;
        const auto dir = ReadLz1Directory(crafted);
        // The file has one real entry. With an inflated count the record bytes behind it can be
        // taken for one more entry, hence 2 as the limit.
        EXPECT_LE(dir.size(), 2u) << c.what;
        EXPECT_EQ(ExtractLz1Glyph(crafted, dir, 'A', bad).size(), c.records) << c.what;
        EXPECT_GE(BuildLz1Font(crafted, bad).size(), sizeof(THzeHeader)) << c.what;
    }
}

// ---- BIN files ----
std::string BinPoint(double x, double y) {
    std::string out;
    for (double v : {x, y}) {
        // Sign and magnitude in 14 bits, not two's complement: 13 bits of magnitude and 0x2000 for
        // the sign, split into two 7-bit bytes. Minus one unit becomes 0x2001 and is written as
        // 0x40 0x01. A magnitude above 8191 units, about 13.6, wraps around, so coordinates whose
        // value matters must stay below that.
        int mag = static_cast<int>(std::lround(std::fabs(v) / kBinPointUnit)) & 0x1FFF;
        if (v < 0) mag |= 0x2000;
        out += static_cast<char>(mag >> 7);
        out += static_cast<char>(mag & 0x7F);
    }
    return out;
}
// Three 7-bit bytes, high part first. Bit 0x40 of the first byte is the sign, which leaves 20 bits
// for the magnitude.
std::string BinSigned(double radians) {
    int v = static_cast<int>(std::lround(std::fabs(radians) / kBinAngleUnit));
    std::string out;
    out += static_cast<char>(((v >> 14) & 0x3F) | (radians < 0 ? 0x40 : 0));
    out += static_cast<char>((v >> 7) & 0x7F);
    out += static_cast<char>(v & 0x7F);
    return out;
}
// Laid out like the angle but without a sign, so all 21 bits carry the value and r must not be
// negative.
std::string BinRadius(double r) {
    const int v = static_cast<int>(std::lround(r / kBinRadiusUnit));
    return std::string{static_cast<char>((v >> 14) & 0x7F), static_cast<char>((v >> 7) & 0x7F),
                       static_cast<char>(v & 0x7F)};
}
struct BinFile {
    std::map<int, std::string> programs;
    std::string Bytes() const {
        // Positions count from the end of the header. The padding keeps the first program at 3, so
        // no program sits at position 0, the value left in the table for codes without one.
        std::string header(kBinHeaderSize, '\0'), body = "pad";
        for (const auto& [code, prog] : programs) {
            const auto at = static_cast<int32_t>(body.size());
            std::memcpy(header.data() + 1024 + 4 * code, &at, 4);
            body += prog;
        }
        return header + body;
    }
};

// The top bit of both bytes is ignored, so 0x80 0x81 reads like 0x00 0x01, one unit. The largest
// magnitude is 63 x 128 + 127 = 8191 units, and a set sign bit with magnitude zero still gives 0.
TEST(BinPoints, FourteenBitValuesWithTheirSign) {
    const std::tuple<uint8_t, uint8_t, double> cases[] = {
        {0x00, 0x01, 0.001665806514},        {0x40, 0x01, -0.001665806514},
        {0x3F, 0x7F, 8191 * 0.001665806514}, {0x7F, 0x7F, -8191 * 0.001665806514},
        {0x80, 0x81, 0.001665806514},        {0x40, 0x00, 0.0}};
    for (auto [a, b, want] : cases)
        EXPECT_NEAR(BinPointValue(a, b), want, 1e-7) << int(a) << " " << int(b);
}

TEST(BinCharacters, ProgramsBecomeMovesLinesAndArcs) {
    BinFile f;
    // Only "M", "D" and "W" leave records here. "Q" is reported as bad, whereas "N" and the byte
    // 0xC1 pass without a record or a report. "E" sets the advance and ends the program, so the
    // "D" after it must not show up.
    f.programs['A'] = "M" + BinPoint(1, 0) + "D" + BinPoint(3, 6) + "N" + "Q" + "\xC1" + "W" +
                      BinSigned(-1.5) + BinSigned(3.0) + BinRadius(2) + "E" + BinPoint(7, 0) + "D" +
                      BinPoint(50, 50);
    f.programs['"'] = "M" + BinPoint(1, 1) + "E" + BinPoint(2, 0);
    const std::string bytes = f.Bytes();
    float advance = 0;
    std::string bad;
    const auto recs = ReadBinCharacter(bytes, 'A', advance, bad);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].Op, OpMove);
    EXPECT_NEAR(recs[1].X, 3, 0.002);
    EXPECT_NEAR(recs[1].Y, 6, 0.002);
    EXPECT_EQ(recs[2].Op, OpArc);
    // The file gives start angle, sweep and radius; the record holds the radius in X, the start
    // angle in Y and the sweep in Z.
    EXPECT_NEAR(recs[2].X, 2, 0.001);
    EXPECT_NEAR(recs[2].Y, -1.5, 1e-4);
    EXPECT_NEAR(recs[2].Z, 3.0, 1e-4);
    EXPECT_NEAR(advance, 7, 0.002);
    EXPECT_EQ(bad, "Q");
    // The quotation mark is never read; a code without a program has none.
    EXPECT_TRUE(ReadBinCharacter(bytes, '"', advance, bad).empty());
    EXPECT_TRUE(ReadBinCharacter(bytes, 'B', advance, bad).empty());
}

TEST(BinCharacters, NormalisingPutsTheLeftmostPointAtZero) {
    // Geo is shared by all tests, so the resolution is set here instead of relying on what an
    // earlier test left.
    Geo.ArcResolution = 26;
    // A half circle to the left of its start: from (5, 0) around (3, 0) through (1, 0).
    std::vector<TVectorRecord> recs = {Rec(OpMove, 5, 0),
                                       Rec(OpArc, 2, 0, static_cast<float>(M_PI)),
                                       Rec(OpMove, 4, 1), Rec(OpLine, 6, 1)};
    // The arc reaches x = 1, further left than any record's own point, so everything moves by 1
    // and the width is 6 - 1 = 5.
    const float w = NormalizeBinCharacter(recs);
    EXPECT_NEAR(w, 5.0, 1e-3);
    EXPECT_NEAR(recs[0].X, 4.0, 1e-3);
    EXPECT_NEAR(recs[3].X, 5.0, 1e-3);
    // X of an arc is its radius and must not be shifted with the points.
    EXPECT_FLOAT_EQ(recs[1].X, 2.0f);
    std::vector<TVectorRecord> none;
    EXPECT_FLOAT_EQ(NormalizeBinCharacter(none), 0.0f);
}

TEST_F(CharSetFontTest, BinVariantsFillTheirCodes) {
    BinFile f;
    f.programs[32] = "E" + BinPoint(4, 0);
    // The strokes span x 2 to 6, so the glyph is moved to 0 to 4 and is 4 wide, although its "E"
    // says 7.
    f.programs[65] =
        "M" + BinPoint(2, 0) + "D" + BinPoint(4, 8) + "D" + BinPoint(6, 0) + "E" + BinPoint(7, 0);
    f.programs[1] = "M" + BinPoint(0, 0) + "D" + BinPoint(1, 1) + "E" + BinPoint(2, 0);
    const std::string bytes = f.Bytes();
    std::string bad;
    WriteFile("B.HZE", BuildBinFont(bytes, false, bad));
    SelectFontFile("B.HZE");
    EXPECT_NEAR(GetCharWidth(' '), 4.0, 0.01); // the space's width comes from its "E"
    EXPECT_NEAR(GetCharWidth('A'), 4.0, 0.01); // the others are measured
    EXPECT_TRUE(GlyphExists('A'));
    ReadGlyphRecords("G.TMP", 'A');
    const auto a = ReadRecords(ReadFile("G.TMP"));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(a[0].X, 0, 1e-4);
    EXPECT_NEAR(a[1].Y, 8, 0.002);
    FreeFontBuffers();
    // The short variant: the file's codes 0..31 as 32..63, nothing from 64 on.
    WriteFile("S.HZE", BuildBinFont(bytes, true, bad));
    SelectFontFile("S.HZE");
    EXPECT_TRUE(GlyphExists(33));
    for (int c = 64; c <= 255; ++c) EXPECT_FALSE(GlyphExists(static_cast<uint8_t>(c))) << c;
    // Code 64 starts exactly where the data ends, so the codes from 64 on occupy no bytes, even
    // though the file has a program for 65.
    const int32_t offset64 = IndexEntry(FontEngine.Header, 64).Offset;
    EXPECT_EQ(HzeDataSize(FontEngine.Header), offset64);
}

TEST(BinBounds, PositionsAndProgramsBeyondTheFileReadNothingOutsideIt) {
    BinFile f;
    // The last "D" has no coordinates, so only the move and the first line count.
    f.programs['A'] = "M" + BinPoint(1, 1) + "D" + BinPoint(2, 2) + "D"; // cut off in a command
    std::string bytes = f.Bytes();
    float advance = 0;
    std::string bad;
    EXPECT_EQ(ReadBinCharacter(bytes, 'A', advance, bad).size(), 2u);
    // Only 15 below the largest 32-bit value: adding the header size in 32 bits would overflow and
    // could pass a check against the file's end.
    const int32_t far = 0x7FFFFFF0;
    std::memcpy(bytes.data() + 1024 + 4 * 'A', &far, 4);
    EXPECT_TRUE(ReadBinCharacter(bytes, 'A', advance, bad).empty());
    EXPECT_TRUE(ReadBinCharacter(bytes.substr(0, 100), 'A', advance, bad).empty());
    EXPECT_TRUE(ReadBinCharacter(bytes, 300, advance, bad).empty());
    // 1500 bytes cut the position table after code 118, so 'A' still has its far position while
    // later codes have none. The result must still hold a whole font header.
    EXPECT_GE(BuildBinFont(bytes.substr(0, 1500), false, bad).size(), sizeof(THzeHeader));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
