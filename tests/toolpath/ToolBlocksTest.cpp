// Tool blocks in path files: written in front of a path, patched after it, read back byte for
// byte.
#include "kernel/ToolBlocks.h"
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "state/VumoPar.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/RamFile.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Checks the way of a tool record into a path file and back. Writing needs an order:
// WriteToolBlock puts down twelve records and hands out the block's start, the path follows, and
// PatchToolBlock then fills in the box and the count and sets the op-9 trailer, because box and
// count depend on the finished path. AppendPath runs that order with tools made by Tool, and one
// test runs it by hand to patch at an earlier end. Other tests feed single records to
// ApplyToolBlockRecord to see which values it takes, cuts to whole numbers or replaces by zero.
class ToolBlocks : public VecTest {
  protected:
    static TToolRecord Tool(const std::string& name) {
        TToolRecord t;
        // Zeroed first, so that a byte InitToolRecord might leave alone still has a known value.
        std::memset(static_cast<void*>(&t), 0, sizeof t);
        InitToolRecord(t, 9);
        t.Name = name;
        t.SnR = 3, t.FrS = 0.1f, t.FWi = 30, t.FrK = 0.25f, t.EVZ = 0.5f, t.VXY = 2.5f;
        // 65535 is the largest 16-bit number. The block carries it as a float, which holds whole
        // numbers up to 2^24 exactly, so it has to come back unchanged.
        t.FEt = 0.4f, t.Off = 0.01f, t.Spd = 18000, t.StZ = 7, t.WSt = 65535;
        return t;
    }
    // Appends a block, a path and its trailer to the file, as every writer does.
    void AppendPath(const std::string& file, uint16_t entry, const TToolRecord& tool,
                    const std::vector<TVectorRecord>& path, TToolBlock& block) {
        uint16_t h = 0;
        OpenDataFile(file, 1, h, 2);
        // A failed assertion leaves this helper but not the calling test, which runs on.
        ASSERT_NE(h, 0);
        // A further block has to land behind the records the file already holds.
        SeekDataFileEnd(h);
        int32_t start = 0, start2 = 0;
        WriteToolBlock(entry, h, tool, PathKindContour, block, start, start2);
        EXPECT_EQ(start, start2);
        uint16_t put = 0;
        if (!path.empty())
            WriteDataRecordsFrom(h, path.data(), static_cast<uint16_t>(path.size()), put);
        // The box starts inside out, so the first record pulls it to itself as long as coordinates
        // stay within 1e5. For an empty path it is handed on inside out.
        float x1 = 1e5f, y1 = 1e5f, x2 = -1e5f, y2 = -1e5f;
        for (const auto& r : path) {
            // Copies, because X and Y lie unaligned in the 13-byte record and std::min takes
            // references.
            const float x = r.X, y = r.Y;
            x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
        }
        const TExtentsPairH2R box{{1, x1, y1}, {5, x2, y2}};
        // The file size marks the end of the path here: 12 block records and 4 path records give
        // 16, the place of the trailer, and the count becomes 17.
        PatchToolBlock(h, box, block, start, DataFileSize(h));
        CloseDataFile(h);
    }
};

TEST_F(ToolBlocks, WrittenPatchedAndReadBackByteForByte) {
    WriteRecords("P.TMP", std::vector<TVectorRecord>{});
    const TToolRecord tool = Tool("Engraver with a rather long name!");
    TToolBlock block;
    const std::vector<TVectorRecord> path = {R(11, 2, 3), R(10, 8, 3), R(10, 8, 9, 1),
                                             R(12, -4, 5, 2)};
    AppendPath("P.TMP", 255, tool, path, block);
    const std::string bytes = ReadFile("P.TMP");
    ASSERT_EQ(bytes.size(), 13u * (12 + 4 + 1));

    // Every record of the expected block, byte by byte.
    auto rec = [](uint8_t op, float x, float y, float z) {
        return std::string(reinterpret_cast<const char*>(&op), 1) +
               std::string(reinterpret_cast<const char*>(&x), 4) +
               std::string(reinterpret_cast<const char*>(&y), 4) +
               std::string(reinterpret_cast<const char*>(&z), 4);
    };
    // Count, entry and colour are integers whose four bytes sit in the Z field, so they are copied
    // bit by bit; 17 converted to a float would give other bytes.
    auto recI = [&](uint8_t op, float x, float y, int32_t z) {
        float f;
        std::memcpy(&f, &z, 4);
        return rec(op, x, y, f);
    };
    // The box follows from the path: X runs from -4 to 8, Y from 3 to 9. The name is cut into two
    // pieces of ten characters, each behind its op and a byte of 11 and closed by a NUL. The first
    // literal is split because the E of Engraver would otherwise count as a further hex digit, and
    // the explicit 13 keeps the NUL in the string.
    std::string want = recI(1, -4, 3, 17) + rec(5, 8, 9, -4) + rec(6, 1, 0, 0) +
                       recI(7, 1, 3, 255) + rec(150, 3, 0.1f, 30) +
                       recI(151, 0.25f, 0, static_cast<int32_t>(ToolColourToRgb(9))) +
                       std::string("\x98\x0b"
                                   "Engraver w\0",
                                   13) +
                       std::string("\x99\x0b"
                                   "ith a rath\0",
                                   13) +
                       rec(154, 0, 0, 0) + rec(155, 50, 0, 0.5f) + rec(156, 2.5f, 0.4f, 0.01f) +
                       rec(157, 18000, 7, 65535.0f);
    // Twelve block records of 13 bytes take 156 bytes and the four path records 52, so the trailer
    // starts at 208.
    EXPECT_EQ(bytes.substr(0, 156), want);
    EXPECT_EQ(bytes.substr(156, 52), std::string(reinterpret_cast<const char*>(path.data()), 52));
    EXPECT_EQ(bytes.substr(208), rec(9, 0, 0, 0));

    // Read back into a tool record: the name comes back as 20 characters.
    TToolBlock back;
    std::memcpy(&back, bytes.data(), 156);
    // The copied bytes fill records 0 to 11; the trailer's slot behind them is set by hand.
    back.Rec[12] = R(9);
    TToolRecord t{};
    ToolFromBlock(back, t);
    EXPECT_EQ(t.Name.str(), "Engraver with a rath");
    EXPECT_EQ(+t.SnR, 3.0f);
    EXPECT_EQ(+t.FrK, 0.25f);
    // The block carries ToolColourToRgb(9), so reading has to map the colour back to its number.
    EXPECT_EQ(t.Far, 9);
    EXPECT_EQ(t.PathKind, 50);
    EXPECT_EQ(t.WSt, 65535);
    EXPECT_EQ(+t.Spd, 18000.0f);
    TToolRecord fromFile{};
    ReadToolBlockOfFile("P.TMP", fromFile);
    // Both records start out zeroed, which lets the comparison cover all their bytes.
    EXPECT_EQ(std::memcmp(&fromFile, &t, sizeof t), 0);
}

TEST_F(ToolBlocks, EmptyPathsNamesAndSecondBlocks) {
    WriteRecords("P.TMP", std::vector<TVectorRecord>{R(11, 0, 0), R(10, 1, 1)});
    TToolBlock a, b;
    AppendPath("P.TMP", 0, Tool(""), {}, a);
    AppendPath("P.TMP", 3, Tool("Short"), {R(11, 5, 5), R(10, 6, 6)}, b);
    const auto recs = ReadRecords("P.TMP");
    // Two loose records, then 12 + 0 + 1 for the empty path and 12 + 2 + 1 for the other.
    ASSERT_EQ(recs.size(), 2u + 13 + 15);
    // A path of no records: the count is 13, the trailer follows record 12 directly.
    EXPECT_EQ(RecordZInt(recs[2]), 13);
    EXPECT_EQ(recs[14].Op, 9);
    // Each block counts from its own op-1 record.
    EXPECT_EQ(RecordZInt(recs[15]), 15);
    EXPECT_EQ(recs[29].Op, 9);
    // An empty name: both name records carry ten blanks.
    uint8_t n1[13], n2[13];
    // The name sits in records 6 and 7 of a block, and this block starts at record 2. Its text
    // begins at byte 2 of the record.
    std::memcpy(n1, &recs[8], 13);
    std::memcpy(n2, &recs[9], 13);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(n1) + 2, 10), std::string(10, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(n2) + 2, 10), std::string(10, ' '));
    TToolRecord t;
    // Blanks instead of "Short" show which block was read, and that the two loose records in front
    // of it were passed over.
    ReadToolBlockOfFile("P.TMP", t); // the first block
    EXPECT_EQ(t.Name.str(), std::string(20, ' '));
}

TEST_F(ToolBlocks, PatchAtAnEarlierEndOverwritesInsteadOfInserting) {
    WriteRecords("P.TMP", std::vector<TVectorRecord>{});
    TToolBlock block;
    uint16_t h = 0;
    OpenDataFile("P.TMP", 1, h, 2);
    int32_t start = 0, start2 = 0;
    WriteToolBlock(1, h, Tool("X"), 60, block, start, start2);
    const std::vector<TVectorRecord> path = {R(11, 1, 1), R(10, 2, 2), R(10, 3, 3)};
    uint16_t put = 0;
    WriteDataRecordsFrom(h, path.data(), 3, put);
    // The path ends at 15, but 14 is given as the end: the trailer replaces the point (3, 3), and
    // the count is 14 + 1.
    PatchToolBlock(h, TExtentsPairH2R{{1, 1, 1}, {5, 3, 3}}, block, start, 14);
    EXPECT_EQ(DataFileSize(h), 15);
    CloseDataFile(h);
    const auto recs = ReadRecords("P.TMP");
    EXPECT_EQ(recs[14].Op, 9);
    EXPECT_EQ(RecordZInt(recs[0]), 15);
}

TEST_F(ToolBlocks, ToolBlockRecordsAppliedOneByOne) {
    TToolRecord t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    InitToolRecord(t, 0);
    struct Case {
        float x;
        uint8_t kind;
    } kinds[] = {{300, 0}, {60.4f, 60}, {-1, 0}, {255.4f, 255}, {std::nanf(""), 0}};
    // The record is not reset between cases, so a refused value must overwrite the kind before it:
    // -1 turns 60 into 0, and NaN turns 255 into 0.
    for (auto c : kinds) {
        ApplyToolBlockRecord(R(155, c.x, 1, 0.7f), t);
        EXPECT_EQ(t.PathKind, c.kind) << c.x;
        EXPECT_EQ(t.StepKind, 1);
    }
    // Two name records: A to J, then K and L padded with blanks.
    TVectorRecord n1 = R(152), n2 = R(153);
    // Bytes 1 to 12 are filled and byte 0 is left alone, since it holds the op.
    std::memcpy(reinterpret_cast<uint8_t*>(&n1) + 1,
                "\x0b"
                "ABCDEFGHIJ\0",
                12);
    std::memcpy(reinterpret_cast<uint8_t*>(&n2) + 1,
                "\x0b"
                "KL        \0",
                12);
    ApplyToolBlockRecord(n1, t);
    ApplyToolBlockRecord(n2, t);
    EXPECT_EQ(t.Name.str(), "ABCDEFGHIJKL        ");
    // Op 154 and other ops change nothing.
    const TToolRecord before = t;
    ApplyToolBlockRecord(R(154, 9, 9, 9), t);
    ApplyToolBlockRecord(R(10, 9, 9, 9), t);
    EXPECT_EQ(std::memcmp(&before, &t, sizeof t), 0);
    // Set beforehand, so that the 0 found afterwards can only come from record 157.
    t.Mark = 1;
    ApplyToolBlockRecord(R(157, 1000, 2, 3.4f), t);
    EXPECT_EQ(t.WSt, 3);
    EXPECT_EQ(t.Mark, 0);
}

TEST_F(ToolBlocks, ShapeValuesBeyondAnyToolAreReadAsNothing) {
    TToolRecord t;
    InitToolRecord(t, 0);
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    // A bad value falls to 0 by itself; the 3 and the 1 of the same record are kept.
    ApplyToolBlockRecord(R(150, 3, 1, 1e12f), t); // an angle of 10^12 degrees
    ApplyToolBlockRecord(R(151, 0.5f, 0, 0), t);
    EXPECT_EQ(+t.SnR, 3.0f);
    EXPECT_EQ(+t.FrS, 1.0f);
    EXPECT_EQ(+t.FWi, 0.0f);
    EXPECT_EQ(+t.FrK, 0.5f);
    // The tool's side profile is drawn from what is left: a ball that reaches the cutter radius.
    const std::vector<TVectorRecord> side = BuildToolProfile(t);
    ASSERT_GE(side.size(), 3u);
    for (const TVectorRecord& r : side) EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y));
    // Bad values also replace good ones read earlier: SnR goes from 3 to 0, and FrK in the next
    // call from 0.5 to 0. An angle may be negative, so -180 stays.
    ApplyToolBlockRecord(R(150, inf, nan, -180), t);
    ApplyToolBlockRecord(R(151, -1e20f, 0, 0), t);
    ApplyToolBlockRecord(R(156, 100, nan, 0), t);
    EXPECT_EQ(+t.SnR, 0.0f);
    EXPECT_EQ(+t.FrS, 0.0f);
    EXPECT_EQ(+t.FWi, -180.0f);
    EXPECT_EQ(+t.FrK, 0.0f);
    EXPECT_EQ(+t.FEt, 0.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
