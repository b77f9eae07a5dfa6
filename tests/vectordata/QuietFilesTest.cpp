/*
 * Checks file calls that report failure through ResultCode without a message box or journal entry,
 * along with helpers for path strings, extents, record conversion, tool blocks and layer files.
 * The file tests write small inputs, run a call, then read the result back as text, bytes or
 * records. ResultCode is shared and outlives a call, and a nonzero value makes RenameFileQ do
 * nothing, so the order of calls and resets matters. Path and box arithmetic needs no files and
 * runs without the fixture.
 */
#include "vectordata/QuietFiles.h"
#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "platform/host/HostFiles.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class QuietFilesTest : public VecTest {};

TEST_F(QuietFilesTest, FailuresOnlySetResultCode) {
    const std::string journal = ReadFile("MENUREC.TXT");
    TFile f;
    Assign(f, "MISSING.TMP");
    ResetFileQ(f, 13, 0);
    EXPECT_EQ(ResultCode, 1001);
    int32_t got = 5;
    uint8_t buf[13];
    BlockReadQ(f, buf, 1, got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(ResultCode, 1011);
    CloseFileQ(f);
    EXPECT_EQ(ResultCode, 1004);
    host::InjectFileFault({host::FileOp::Create, "NO.TMP", EACCES, 1});
    TFile g;
    Assign(g, "NO.TMP");
    RewriteFileQ(g, 13);
    EXPECT_EQ(ResultCode, 1008);
    TTextFile t;
    Assign(t, "NOTEXT.TXT");
    EXPECT_FALSE(ResetTextQ(t));
    EXPECT_EQ(ReadFile("MENUREC.TXT"), journal) << "nothing journaled";
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(TakeBox(), "");
}

TEST_F(QuietFilesTest, ReadLineKeepsAtMostMaxLen) {
    WriteFile("L.TXT", "first line\r\nsecond\nlast");
    TTextFile t;
    Assign(t, "L.TXT");
    ASSERT_TRUE(ResetTextQ(t));
    Str255 s;
    // Five characters are kept but the whole line is consumed, so the next call starts at "second"
    // and not at " line". The input also covers CR LF, LF alone and a last line without an ending.
    ReadLineQ(t, s, 5);
    EXPECT_EQ(s.str(), "first");
    ReadLineQ(t, s, 255);
    EXPECT_EQ(s.str(), "second");
    ReadLineQ(t, s, 255);
    EXPECT_EQ(s.str(), "last");
    Close(t);
    EXPECT_EQ(ResultCode, 0);
}

TEST_F(QuietFilesTest, RenameAfterAFailureLeavesBothFiles) {
    WriteFile("A.TMR", "a");
    WriteFile("B.TMR", "b");
    // A code left by an earlier step makes RenameFileQ skip its work, so a chain of calls that
    // failed halfway does not replace the target.
    ResultCode = 1011;
    RenameFileQ("A.TMR", "B.TMR");
    EXPECT_EQ(ReadFile("A.TMR"), "a");
    EXPECT_EQ(ReadFile("B.TMR"), "b");
    ResultCode = 0;
    RenameFileQ("A.TMR", "B.TMR");
    EXPECT_FALSE(Exists("A.TMR"));
    EXPECT_EQ(ReadFile("B.TMR"), "a");
    EXPECT_EQ(ResultCode, 0);
    // A failing rename keeps the target and reports 1006.
    WriteFile("C.TMR", "c");
    host::InjectFileFault({host::FileOp::Rename, "C.TMR", EACCES, 1});
    RenameFileQ("C.TMR", "B.TMR");
    EXPECT_EQ(ResultCode, 1006);
    EXPECT_EQ(ReadFile("B.TMR"), "a");
    EXPECT_EQ(ReadFile("C.TMR"), "c");
    // Nothing to rename: the target stays.
    ResultCode = 0;
    // ResultCode must be 0 here: with the 1006 of the rename before it, the call would be skipped
    // and the check would pass on the old code.
    RenameFileQ("GONE.TMR", "B.TMR");
    EXPECT_EQ(ResultCode, 1006);
    EXPECT_EQ(ReadFile("B.TMR"), "a");
}

TEST(QuietPaths, PartsOfAPath) {
    struct Case {
        const char* path;
        char letter;
        const char* part;
    };
    // 'E' starts at the last dot and 'N' stops at the first, so "Relief.v2.TMR" gives ".TMR" and
    // "Relief" while "v2" falls in neither. Without a dot both are empty. An unknown letter leaves
    // the result untouched.
    const Case cases[] = {
        {"C:\\WORK\\Relief.v2.TMR", 'D', "C:\\WORK\\"},
        {"C:\\WORK\\Relief.v2.TMR", 'E', ".TMR"},
        {"C:\\WORK\\Relief.v2.TMR", 'N', "Relief"},
        {"WORK\\README", 'N', ""},
        {"WORK\\README", 'E', ""},
        {"plain.txt", 'D', ""},
        {"plain.txt", 'X', "unchanged"},
    };
    for (const Case& c : cases) {
        Str255 r = "unchanged";
        PathPartQ(c.path, c.letter, r);
        EXPECT_EQ(r.str(), c.part) << c.path << " " << c.letter;
    }
    EXPECT_EQ(BackupFileNameQ("W\\a.b.TMR").str(), "W\\a.BAK");
    EXPECT_EQ(BackupFileNameQ("W\\README").str(), "W\\README.BAK");
    Str255 folder, ext, name;
    // Each number limits the part before it: the folder "AB\" is cut to two characters and ".ext"
    // to three.
    SplitPathQ("AB\\name.ext", folder, 2, ext, 3, name, 10);
    EXPECT_EQ(folder.str(), "AB");
    EXPECT_EQ(ext.str(), ".ex");
    EXPECT_EQ(name.str(), "name");
}

TEST(QuietBoxes, GrowUnionAndMinimumSpan) {
    TExtentsPairH2R a{{1, 0, 0}, {5, 10, 10}}, b{{7, -1, 2}, {5, 5, 12}}, r{};
    GrowExtentsPairH2R(a, 1);
    EXPECT_EQ(+a.Min.X, -1.0f);
    EXPECT_EQ(+a.Max.Y, 11.0f);
    UnionExtentsPairH2R(a, b, r);
    EXPECT_EQ(r.Min.Op, 1);
    EXPECT_EQ(+r.Min.X, -1.0f);
    EXPECT_EQ(+r.Min.Y, -1.0f);
    EXPECT_EQ(+r.Max.X, 11.0f);
    EXPECT_EQ(+r.Max.Y, 12.0f);
    // Spans narrower than 0.01 are widened to that width around their middle: 1 to 1.004 has its
    // middle at 1.002 and becomes 0.997 to 1.007.
    const struct {
        float lo, hi, wantLo, wantHi;
    } spans[] = {{5, 5, 4.995f, 5.005f}, {1, 1.004f, 0.997f, 1.007f}, {0, 3, 0, 3}};
    for (const auto& s : spans) {
        float lo = s.lo, hi = s.hi;
        WidenToMinimumSpanQ(lo, hi);
        EXPECT_NEAR(lo, s.wantLo, 1e-6);
        EXPECT_NEAR(hi, s.wantHi, 1e-6);
    }
}

TEST_F(QuietFilesTest, ConvertKeepsEveryRecordUnlikeTheFilteredCopy) {
    WriteRecords("P.TMP", std::vector<TVectorRecord>{R(1, 0, 0, 1), R(150, 1, 2, 3), R(11, 4, 5, 6),
                                                     R(0, 7, 8, 9)});
    ConvertVectorFile("P.TMP", "P.PLI", 1);
    const auto flat = ReadRecords<TH2RRecord>("P.PLI");
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[1].Op, 150);
    EXPECT_EQ(+flat[2].Y, 5.0f);
    // The flat records carry no Z, so it comes back as 0. A last argument of 0 adds to the target,
    // giving 4 + 4 records; index 6 is the third record of the second pass.
    ConvertVectorFile("P.PLI", "Q.RO1", 1);
    ConvertVectorFile("P.PLI", "Q.RO1", 0); // appended
    const auto wide = ReadRecords("Q.RO1");
    ASSERT_EQ(wide.size(), 8u);
    EXPECT_TRUE(SameRecord(wide[6], R(11, 4, 5, 0)));
    ConvertVectorFile("P.TMP", "SAME.TMP", 1);
    EXPECT_EQ(ReadFile("SAME.TMP"), ReadFile("P.TMP"));
    EXPECT_EQ(ResultCode, 0);
    ConvertVectorFile("P.TMP", "P.DXF", 1);
    EXPECT_EQ(ResultCode, 1);
    EXPECT_FALSE(Exists("P.DXF"));
}

TEST_F(QuietFilesTest, PathExtentsAndPointsOutsideABox) {
    // The Op 13 record at 50, 50 counts neither in the extents nor as a point outside the box, yet
    // the record count further down includes it.
    WriteRecords("E.TMP", std::vector<TVectorRecord>{R(11, 0, 0), R(13, 50, 50, 50), R(10, 10, 5),
                                                     R(12, -2, 1)});
    TExtentsPairH2R box;
    GetPathExtentsQ("E.TMP", box);
    EXPECT_EQ(+box.Min.X, -2.0f);
    EXPECT_EQ(+box.Max.X, 10.0f);
    EXPECT_EQ(+box.Max.Y, 5.0f);
    EXPECT_FALSE(FileHasPointsOutsideBox("E.TMP", box)) << "a point on the edge is inside";
    GrowExtentsPairH2R(box, -0.5f);
    EXPECT_TRUE(FileHasPointsOutsideBox("E.TMP", box));
    GetPathExtentsQ("NONE.TMP", box);
    EXPECT_EQ(+box.Min.X, 100000.0f);
    EXPECT_EQ(VectorFileRecordCountQ("E.TMP"), 4);
    EXPECT_EQ(FileSizeBytesQ("E.TMP"), 52);
}

TEST_F(QuietFilesTest, ToolBlockFileLayout) {
    TToolRecord tool;
    InitToolRecord(tool, 3);
    tool.Name = "V-Cutter 30 degree tip";
    tool.SnR = 3;
    tool.FrS = 0.1f;
    tool.FWi = 30;
    tool.FrK = 0.2f;
    tool.EVZ = 0.5f;
    tool.VXY = 2;
    tool.FEt = 0.4f;
    tool.Off = 0.01f;
    tool.Spd = 18000;
    tool.StZ = 7;
    tool.WSt = 4;
    WriteToolBlockFile(tool, 12, "TOOL.TMP");
    const std::string bytes = ReadFile("TOOL.TMP");
    ASSERT_EQ(bytes.size(), 156u);
    const auto recs = ReadRecords("TOOL.TMP");
    const uint8_t ops[] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(recs[i].Op, ops[i]) << i;
    EXPECT_EQ(RecordZInt(recs[0]), 1);
    EXPECT_EQ(RecordZInt(recs[3]), 12);
    EXPECT_TRUE(SameRecord(recs[4], R(150, 3, 0.1f, 30)));
    EXPECT_EQ(static_cast<uint32_t>(RecordZInt(recs[5])), ToolColourToRgb(3));
    // The name is stored ten characters to a record, after two leading bytes, in two records; the
    // final "ip" of its 22 characters is lost. The explicit length 13 keeps the closing zero byte.
    EXPECT_EQ(bytes.substr(6 * 13, 13), std::string("\x98\x0bV-Cutter 3\0", 13));
    // The literal is split because a hex escape swallows the hex digits after it: "\x0b0" would be
    // one escape.
    EXPECT_EQ(bytes.substr(7 * 13, 13), std::string("\x99\x0b"
                                                    "0 degree t\0",
                                                    13));
    EXPECT_TRUE(SameRecord(recs[9], R(155, 40, 0, 0.5f)));
    EXPECT_TRUE(SameRecord(recs[11], R(157, 18000, 7, 4)));

    TToolBlock block;
    tool.Name = "Short";
    // The block in memory has a 13th record, Op 9, beyond the twelve in the file. The last
    // argument goes to Rec[9].X, which was 40 in the file.
    FillToolBlock(1, tool, block, 12.5f);
    EXPECT_EQ(block.Rec[12].Op, 9);
    EXPECT_EQ(+block.Rec[9].X, 12.5f);
    uint8_t name2[13];
    std::memcpy(name2, &block.Rec[7], 13);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name2) + 2, 10), std::string(10, ' '))
        << "padded with blanks";
}

TEST_F(QuietFilesTest, LayerFileNamesAndDeletion) {
    EXPECT_EQ(WLayerFileNameBare(7).str(), ToolLayerFileName(7));
    EXPECT_EQ(PLayerFileNameBare(11).str(), PhotoLayerFileName(11));
    // File 12 marks the upper bound: deleting from 5 removes 5 and 11 but does not reach 12.
    for (int i : {2, 5, 11, 12}) WriteFile(PhotoLayerFileName(i), "x");
    DeletePLayerFilesFrom(5);
    EXPECT_TRUE(Exists(PhotoLayerFileName(2)));
    EXPECT_FALSE(Exists(PhotoLayerFileName(5)));
    EXPECT_FALSE(Exists(PhotoLayerFileName(11)));
    EXPECT_TRUE(Exists(PhotoLayerFileName(12)));
    EXPECT_EQ(DeleteFileIfExistsQ(PhotoLayerFileName(2)), 0);
    EXPECT_FALSE(Exists(PhotoLayerFileName(2)));
}

TEST_F(QuietFilesTest, CopyOrAppendBytes) {
    std::string big(70000 * 2, 'q');
    WriteFile("S.DAT", big);
    CopyOrAppendFileQ("S.DAT", "T.DAT", false);
    EXPECT_EQ(ReadFile("T.DAT"), big);
    CopyOrAppendFileQ("S.DAT", "T.DAT", true);
    EXPECT_EQ(ReadFile("T.DAT").size(), big.size() * 2);
    EXPECT_EQ(ResultCode, 0);
    long double v = 0;
    int16_t err = 0;
    // A leading blank is accepted. On bad input err is the position of the offending character
    // counted from 1, so the x in "1.2x" gives 4.
    v = ValExtQ(" 1.25E2", err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(v, 125.0L);
    ValExtQ("1.2x", err);
    EXPECT_EQ(err, 4);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
