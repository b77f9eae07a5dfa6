/*
 * Exercises the helpers that copy, measure, transform and rename vector files. Most tests write
 * records as raw bytes, call one helper and read the file back the same way, so an error in the
 * program's own file layer cannot hide itself. The record size follows from the file name, 13 or 9
 * bytes, and copies between the two convert as well as filter. Where a helper is expected to show
 * a message, the answering key is scripted before the call; file failures are likewise injected
 * before it.
 */
#include "vectordata/VecUtils.h"
#include "platform/DefaultRecords.h"
#include "platform/ViewHooks.h"
#include "platform/host/HostFiles.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/Extents.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// ---- The copy filter: op x target x flags
// --------------------------------------------------------

TEST(CopyFilter, WhatEachTargetKeepsByFlags) {
    // Flag 8 leaves out the header and tool records, here 1, 5, 6, 7, 9, 150 and 157, and flag 16
    // leaves out op 128; 24 is both. Op 131 stays even then. For a 9-byte target op 157 falls
    // under flag 16, because it would be written as a layer marker.
    struct Case {
        uint8_t op;
        uint8_t target; // record type 1 or 3
        uint8_t flags;
        bool kept;
        // Compared only when the record is kept; the rows of dropped records hold 0 as a filler.
        uint8_t writtenOp;
    };
    const Case cases[] = {
        // 13-byte targets keep every op but 0, less what the flags leave out.
        {0, 1, 0, false, 0},
        {10, 1, 0, true, 10},
        {11, 1, 24, true, 11},
        {13, 1, 0, true, 13},
        {1, 1, 0, true, 1},
        {1, 1, 8, false, 0},
        {5, 1, 8, false, 0},
        {6, 1, 8, false, 0},
        {7, 1, 8, false, 0},
        {9, 1, 8, false, 0},
        {150, 1, 8, false, 0},
        {157, 1, 8, false, 0},
        {157, 1, 0, true, 157},
        {128, 1, 8, true, 128},
        {128, 1, 16, false, 0},
        {131, 1, 24, true, 131},
        // 9-byte targets never take header and tool records; op 157 becomes a layer marker.
        {0, 3, 0, false, 0},
        {1, 3, 0, false, 0},
        {5, 3, 0, false, 0},
        {9, 3, 0, false, 0},
        {150, 3, 0, false, 0},
        {156, 3, 0, false, 0},
        {157, 3, 0, true, 128},
        {157, 3, 16, false, 0},
        {128, 3, 0, true, 128},
        {128, 3, 16, false, 0},
        {10, 3, 24, true, 10},
        {27, 3, 0, true, 27},
    };
    for (const Case& c : cases) {
        // The filter changes the record in place, so each case needs a fresh one.
        TVectorRecord r{c.op, 1.5f, 2.5f, 7.0f};
        const bool kept = CopyFilterRecord(r, c.target, c.flags);
        EXPECT_EQ(kept, c.kept) << int(c.op) << " -> " << int(c.target) << " flags "
                                << int(c.flags);
        if (kept) {
            EXPECT_EQ(r.Op, c.writtenOp) << int(c.op);
        }
    }
    TVectorRecord t{157, 1.0f, 2.0f, 4.0f};
    ASSERT_TRUE(CopyFilterRecord(t, 3, 0));
    EXPECT_TRUE(SameRecord(t, R(128, 4.0f, 0, 0))) << "the layer marker carries the Z of op 157";
}

class VecUtilsTest : public VecTest {
  protected:
    // A path file with one tool block in front of a path, behind a layer marker.
    std::vector<TVectorRecord> ToolPathFile() {
        // Seventeen records: five in front, the tool block 150 to 157, then a path of three points
        // and its end record. The Z of op 157 is 2 while its X and Y are 3000 and 5, so a marker
        // made from the wrong field is noticed.
        std::vector<TVectorRecord> v = {R(128, 2), R(1), R(5), R(6, 1), R(7, 1, 0, 0)};
        for (uint8_t op = 150; op <= 156; ++op) v.push_back(R(op, 1, 2, 3));
        v.push_back(R(157, 3000, 5, 2));
        v.push_back(R(11, 0, 0, -1));
        v.push_back(R(10, 10, 0, -1));
        v.push_back(R(12, 10, 10, -2));
        v.push_back(R(9));
        return v;
    }
};

TEST_F(VecUtilsTest, CopyOfAToolPathFileIntoAPointFile) {
    WriteRecords("PATH.TMP", ToolPathFile());
    CopyVectorFileEx("PATH.TMP", "OUT.PLI", CopyCreate, 0);
    const auto out = ReadRecords<TH2RRecord>("OUT.PLI");
    // Of the 17 records five are left: the marker 128, the one made from op 157, and the three
    // points. Skipping layers takes both markers away and leaves three.
    ASSERT_EQ(out.size(), 5u);
    const uint8_t ops[] = {128, 128, 11, 10, 12};
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].Op, ops[i]) << i;
    EXPECT_EQ(+out[1].X, 2.0f) << "X of the marker made from op 157 is its Z";
    EXPECT_EQ(+out[4].Y, 10.0f);

    CopyVectorFileEx("PATH.TMP", "OUT.H2R", CopyCreate | CopySkipLayers, 0);
    const auto noLayers = ReadRecords<TH2RRecord>("OUT.H2R");
    ASSERT_EQ(noLayers.size(), 3u);
    EXPECT_EQ(noLayers[0].Op, 11);
}

TEST_F(VecUtilsTest, CopyWithinVectorFilesAppendsAndFilters) {
    WriteRecords("PATH.TMP", ToolPathFile());
    WriteRecords("DEST.TMP", std::vector<TVectorRecord>{R(11, 5, 5, 0), R(0, 1, 1, 1)});
    // Without CopyCreate the records go behind those already there. Only the source is filtered:
    // the op 0 record in the target stays and counts among the first two, followed by the marker
    // and three points.
    CopyVectorFileEx("PATH.TMP", "DEST.TMP", CopySkipTools, 0);
    const auto out = ReadRecords("DEST.TMP");
    ASSERT_EQ(out.size(), 2u + 4u);
    EXPECT_TRUE(SameRecord(out[0], R(11, 5, 5, 0)));
    EXPECT_EQ(out[2].Op, 128);
    EXPECT_TRUE(SameRecord(out[3], R(11, 0, 0, -1)));
    EXPECT_TRUE(SameRecord(out[5], R(12, 10, 10, -2)));

    // 9-byte into 13-byte: Z becomes 0.
    WriteRecords("P.H2R", std::vector<TH2RRecord>{{11, 1, 2}, {0, 3, 4}, {10, 5, 6}});
    CopyVectorFileEx("P.H2R", "Q.RO1", CopyCreate, 0);
    const auto q = ReadRecords("Q.RO1");
    // The op 0 record in the middle is dropped, so the third source record becomes the second one
    // written.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_TRUE(SameRecord(q[1], R(10, 5, 6, 0)));

    // An empty source leaves a created target empty and an appended one unchanged.
    WriteRecords("EMPTY.TMP", std::vector<TVectorRecord>{});
    CopyVectorFileEx("EMPTY.TMP", "Q.RO1", 0, 0);
    EXPECT_EQ(ReadRecords("Q.RO1").size(), 2u);
    CopyVectorFileEx("EMPTY.TMP", "Q.RO1", CopyCreate, 0);
    EXPECT_EQ(ReadRecords("Q.RO1").size(), 0u);
}

TEST_F(VecUtilsTest, CopyDrawsEveryRecordWhenAsked) {
    // The counters are static because the lambdas capture nothing; they are set to zero again
    // since statics outlive one run of the test.
    static int drawn = 0;
    static int flushed = 0;
    drawn = flushed = 0;
    ViewHooks.DrawRecord = [](const TVectorRecord&, int16_t colour) {
        // A record drawn in a wrong colour adds 1000, which no correct run of 17 records can
        // reach.
        drawn += colour == 12 ? 1 : 1000;
    };
    ViewHooks.FlushFill = [] { ++flushed; };
    WriteRecords("PATH.TMP", ToolPathFile());
    CopyVectorFileEx("PATH.TMP", "OUT.TMP", CopyCreate | CopyDraw | CopySkipTools, 12);
    EXPECT_EQ(drawn, static_cast<int>(ToolPathFile().size())) << "drawn whatever the filter keeps";
    EXPECT_EQ(flushed, 1);
}

// The file is 12345 * 13 = 160485 bytes. Every seventh record, starting with the first, has op 0
// and is dropped, so the kept ones slide further and further from their old positions and 10581
// remain. A record lost or repeated where two transfers meet would break the comparison from there
// on.
TEST_F(VecUtilsTest, CopyOfBlocksLongerThanOneTransfer) {
    std::vector<TVectorRecord> big;
    for (int i = 0; i < 12345; ++i) big.push_back(R(i % 7 == 0 ? 0 : 10, float(i), 0, 0));
    WriteRecords("BIG.TMP", big);
    CopyVectorFileEx("BIG.TMP", "BIG2.TMP", CopyCreate, 0);
    const auto out = ReadRecords("BIG2.TMP");
    size_t j = 0;
    for (const auto& r : big)
        if (r.Op != 0) {
            ASSERT_LT(j, out.size());
            ASSERT_TRUE(SameRecord(out[j++], r));
        }
    // The loop shows that nothing is missing; this shows that nothing was written behind the last
    // record.
    EXPECT_EQ(j, out.size());
}

TEST_F(VecUtilsTest, ShortWriteStopsTheCopyWithMessage8) {
    WriteRecords("PATH.TMP", ToolPathFile());
    // The fault names the target and the write operation, so the source can still be read and the
    // copy fails only when it stores its records.
    host::InjectFileFault({host::FileOp::Write, "FULL.TMP", ENOSPC, -1});
    AnswerBoxes();
    CopyVectorFileEx("PATH.TMP", "FULL.TMP", CopyCreate, 0);
    EXPECT_EQ(TakeBox(), ErrorText(8));
}

TEST_F(VecUtilsTest, ExtentsRuleOfTheFileHeader) {
    // A header pair is used if it is wide enough; otherwise the points are scanned. The pair 0 to
    // 0.05 is too narrow, so the points give -1, -2, 1 and 4, 3, 2. With op 1 first, the second
    // record serves as the maximum even though its op is 10, and the point at 99 is ignored. In
    // the last case ops 18 and 12 count and op 27 does not.
    struct Case {
        std::vector<TVectorRecord> recs;
        TVectorRecord min, max;
    };
    const Case cases[] = {
        {{R(11, 3, 4, 5)}, R(1, 0, 0, 0), R(5, 0, 0, 0)}, // a single record
        {{R(1, 0, 0, 0), R(5, 0.05f, 10, 0), R(11, -1, -2, 1), R(10, 4, 3, 2)},
         R(1, -1, -2, 1),
         R(5, 4, 3, 2)}, // too narrow
        {{R(1, 0, 0, 0), R(10, 20, 30, 0), R(11, 99, 99, 0)},
         R(1, 0, 0, 0),
         R(5, 20, 30, 0)}, // op 1 first: taken
        {{R(13, 5, 1, 1), R(14, 9, 9, 9)},
         R(1, 100000, 100000, 0),
         R(5, -100000, -100000, 0)}, // nothing counts
        {{R(18, 1, 2, 3), R(12, -1, 5, -4), R(27, 100, 100, 100)}, R(1, -1, 2, -4), R(5, 1, 5, 3)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        WriteRecords("EXT.TMP", cases[i].recs);
        TExtentsPair p;
        GetVectorFileExtents("EXT.TMP", p);
        EXPECT_TRUE(SameRecord(p.Min, cases[i].min))
            << i << ": " << p.Min.X << " " << p.Min.Y << " " << p.Min.Z;
        EXPECT_TRUE(SameRecord(p.Max, cases[i].max))
            << i << ": " << p.Max.X << " " << p.Max.Y << " " << p.Max.Z;
    }
    // Only the records 11 and 10 count, giving X from 1 to 5 and Y from -3 to 2. Z has no source
    // and is 0.
    WriteRecords("EXT.H2R", std::vector<TH2RRecord>{{11, 1, 2}, {10, 5, -3}, {12, 50, 50}});
    TExtentsPair p;
    GetVectorFileExtents("EXT.H2R", p);
    EXPECT_TRUE(SameRecord(p.Min, R(1, 1, -3, 0)));
    EXPECT_TRUE(SameRecord(p.Max, R(5, 5, 2, 0))) << "op 12 does not count in 9-byte files";
}

TEST_F(VecUtilsTest, TransformModes) {
    const std::vector<TVectorRecord> file = {R(1, 0, 0, 0),  R(5, 10, 10, 0), R(11, 1, 2, 3),
                                             R(13, 1, 2, 3), R(27, 4, 6, 0),  R(128, 1, 0, 0)};
    struct Case {
        uint8_t mode;
        TH2RRecord values;
        // What records 0, 2, 3 and 4 should be afterwards. Op 13 and, checked separately, op 128
        // keep their values in every mode, and Z is never changed.
        TVectorRecord pairMin, move, arc, point;
    };
    // The centre matters to mode 4 alone, which scales about it: X 4 becomes 1 + (4 - 1) * 2 = 7
    // and Y 6 becomes 1 + (6 - 1) * 3 = 16. Mode 1 adds the values. Mode 2 mirrors X as 10 - 4 = 6
    // and mode 3 mirrors Y as 4 - 6 = -2, both leaving the header's minimum alone. Mode 9 changes
    // nothing.
    const TH2RRecord centre{0, 1, 1};
    const Case cases[] = {
        {1, {0, 2, -1}, R(1, 2, -1, 0), R(11, 3, 1, 3), R(13, 1, 2, 3), R(27, 6, 5, 0)},
        {2, {0, 10, 0}, R(1, 0, 0, 0), R(11, 9, 2, 3), R(13, 1, 2, 3), R(27, 6, 6, 0)},
        {3, {0, 0, 4}, R(1, 0, 0, 0), R(11, 1, 2, 3), R(13, 1, 2, 3), R(27, 4, -2, 0)},
        {4, {0, 2, 3}, R(1, -1, -2, 0), R(11, 1, 4, 3), R(13, 1, 2, 3), R(27, 7, 16, 0)},
        {9, {0, 2, 3}, R(1, 0, 0, 0), R(11, 1, 2, 3), R(13, 1, 2, 3), R(27, 4, 6, 0)},
    };
    for (const Case& c : cases) {
        WriteRecords("T.TMP", file);
        TransformVectorFile("T.TMP", centre, c.values, c.mode);
        const auto out = ReadRecords("T.TMP");
        ASSERT_EQ(out.size(), file.size());
        EXPECT_TRUE(SameRecord(out[0], c.pairMin)) << int(c.mode);
        EXPECT_TRUE(SameRecord(out[2], c.move)) << int(c.mode);
        EXPECT_TRUE(SameRecord(out[3], c.arc)) << int(c.mode);
        EXPECT_TRUE(SameRecord(out[4], c.point)) << int(c.mode);
        EXPECT_TRUE(SameRecord(out[5], file[5])) << int(c.mode);
    }
}

// The 11000 records make 143000 bytes. A block written back at the wrong place would shift X
// values, and the samples, 997 records apart, are spread over the whole file to notice it.
TEST_F(VecUtilsTest, TransformRewritesLongFilesInPlace) {
    std::vector<TVectorRecord> big;
    for (int i = 0; i < 11000; ++i) big.push_back(R(10, float(i), 1, 2));
    WriteRecords("BIG.TMP", big);
    TransformVectorFile("BIG.TMP", TH2RRecord{}, TH2RRecord{0, 1, 0}, TransformMove);
    const auto out = ReadRecords("BIG.TMP");
    ASSERT_EQ(out.size(), big.size());
    for (int i = 0; i < 11000; i += 997)
        EXPECT_TRUE(SameRecord(out[i], R(10, float(i + 1), 1, 2))) << i;
}

TEST_F(VecUtilsTest, RotateAboutACentreWritesTheNewExtents) {
    WriteRecords("ROT.TMP", std::vector<TVectorRecord>{R(1, 0, 0, 7), R(5, 2, 2, 9), R(11, 2, 1, 5),
                                                       R(10, 1, 1, 5), R(13, 4, 4, 4)});
    // A quarter turn in radians, counter-clockwise. The point (2, 1) lies one unit right of the
    // centre (1, 1) and comes to lie one unit above it, at (1, 2).
    RotateVectorFile("ROT.TMP", TH2RRecord{0, 1, 1}, 1.5707964f);
    const auto out = ReadRecords("ROT.TMP");
    EXPECT_NEAR(out[2].X, 1.0f, 1e-6);
    EXPECT_NEAR(out[2].Y, 2.0f, 1e-6);
    EXPECT_EQ(+out[2].Z, 5.0f);
    EXPECT_EQ(+out[3].X, 1.0f) << "a point on the centre stays";
    EXPECT_EQ(+out[3].Y, 1.0f);
    // Op 13 is neither turned nor measured: had its 4, 4 counted, the maximum Y below would not be
    // 2.
    EXPECT_TRUE(SameRecord(out[4], R(13, 4, 4, 4)));
    EXPECT_EQ(out[0].Op, 1);
    EXPECT_NEAR(out[0].X, 1.0f, 1e-6);
    // The new extents are flat: the 7 and 9 that stood in the header's Z are replaced by 0, though
    // the points have Z 5.
    EXPECT_EQ(+out[0].Z, 0.0f);
    EXPECT_NEAR(out[1].Y, 2.0f, 1e-6);
    EXPECT_EQ(+out[1].Z, 0.0f);
}

TEST_F(VecUtilsTest, RecordArraysLoadSaveAndAppend) {
    TRecordArray a;
    AllocRecordArrayOfCount(a, 3);
    ASSERT_NE(a.Items, nullptr);
    EXPECT_EQ(a.Capacity, 3);
    a.Items[0] = R(11, 1);
    a.Items[1] = R(10, 2);
    a.Items[2] = R(10, 3);
    int32_t written = 0;
    SaveRecordArray("ARR.TMP", a, written);
    // The count reports what this call wrote, so the append gives 3 again and not the 6 records
    // now in the file.
    EXPECT_EQ(written, 3);
    AppendRecordArray("ARR.TMP", a, written);
    EXPECT_EQ(written, 3);
    FreeRecordArray(a);
    EXPECT_EQ(a.Items, nullptr);
    EXPECT_EQ(a.Count, 0);
    LoadRecordArray("ARR.TMP", a);
    ASSERT_EQ(a.Count, 6);
    // Index 4 is the second record of the appended copy, which shows that the append neither
    // overwrote nor reordered the first three.
    EXPECT_TRUE(SameRecord(a.Items[4], R(10, 2)));
    FreeRecordArray(a);
    // A file that cannot be read whole leaves the array empty.
    host::InjectFileFault({host::FileOp::Read, "ARR.TMP", EIO, 1});
    LoadRecordArray("ARR.TMP", a);
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Items, nullptr);
    LoadRecordArray("NONE.TMP", a);
    EXPECT_EQ(a.Count, 0);
}

TEST_F(VecUtilsTest, NamesSizesAndCounts) {
    // Only the last extension is exchanged; the folder and the inner ".old" remain.
    EXPECT_EQ(ReplaceExtension("PROJECT\\Sign.old.SLD", ".BAK").str(), "PROJECT\\Sign.old.BAK");
    EXPECT_EQ(BackupFileName(DrawingLayerFileName(1)).str(), "Layer1.BAK");
    WriteRecords("C.TMP", std::vector<TVectorRecord>(7, R(10)));
    WriteRecords("C.H2R", std::vector<TH2RRecord>(5, TH2RRecord{10, 0, 0}));
    EXPECT_EQ(VectorFileRecordCount("C.TMP"), 7);
    EXPECT_EQ(VectorFileRecordCount("c.h2r"), 5);
    // Seven records of 13 bytes. An empty name and a missing file both count as size 0, without a
    // message box.
    EXPECT_EQ(FileSizeBytes("C.TMP"), 91);
    EXPECT_EQ(FileSizeBytes(""), 0);
    EXPECT_EQ(FileSizeBytes("NONE.TMP"), 0);
    // The unknown extension leads to two boxes in a row. Only the last text is kept, so the check
    // that the script is used up proves that the first box appeared too.
    AnswerBoxes(2);
    EXPECT_EQ(VectorFileRecordCount("C.XYZ"), 0);
    EXPECT_EQ(TakeBox(), ErrorText(3)) << "message 1, then the refused mode";
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(CheckDiskSpace(0), 0);
    AnswerBoxes();
    // 1 << 40 bytes is one tebibyte, asked for so that the test need not fill a disk. Enough space
    // returns 0, too little returns 1200 and shows the message.
    EXPECT_EQ(CheckDiskSpace(int64_t(1) << 40), 1200);
    EXPECT_EQ(TakeBox(), "Disk space too small!");
    uint8_t start[256] = {};
    EXPECT_TRUE(ReadFileStart("C.TMP", start, 13));
    EXPECT_EQ(start[0], 10);
    // The file has 91 bytes, so 200 cannot be read in full and the call reports failure.
    EXPECT_FALSE(ReadFileStart("C.TMP", start, 200));
    // Only the low byte decides: 0x101 ends in 01 and is true, 0x100 ends in 00 and is false.
    EXPECT_TRUE(ByteToBool(0x101));
    EXPECT_FALSE(ByteToBool(0x100));
}

TEST_F(VecUtilsTest, ExistenceWithWildcardsCreateAndDelete) {
    std::filesystem::create_directories(Path("RELIEF"));
    EXPECT_FALSE(FileExistsWild("RELIEF\\*.TMR"));
    WriteFile("RELIEF/a.tmr", "x");
    EXPECT_TRUE(FileExistsWild("RELIEF\\*.TMR"));
    EXPECT_TRUE(FileExistsWild("RELIEF\\a.*"));
    EXPECT_TRUE(FileExistsWild("RELIEF\\A.TMR"));
    EXPECT_FALSE(FileExistsWild("RELIEF\\B.TMR"));
    // The file itself need not exist; only the folder part is looked up. A path without any
    // folder, here the empty one, yields false.
    EXPECT_TRUE(FolderOfPathExists("RELIEF\\none.tmp"));
    EXPECT_FALSE(FolderOfPathExists("NOFOLDER\\x.tmp"));
    EXPECT_FALSE(FolderOfPathExists(""));

    // The existing file must keep its "x": creating means adding a missing file, never emptying
    // one.
    CreateFileIfMissing("RELIEF\\a.tmr");
    EXPECT_EQ(ReadFile("RELIEF/a.tmr"), "x");
    CreateFileIfMissing("NEW.TMP");
    EXPECT_TRUE(Exists("NEW.TMP"));
    WriteFile("RELIEF/b.tmp", "yy");
    DeleteFilesInFolder("RELIEF\\");
    EXPECT_FALSE(Exists("RELIEF/a.tmr"));
    EXPECT_FALSE(Exists("RELIEF/b.tmp"));
    DeleteFileIfExists("NEW.TMP");
    EXPECT_FALSE(Exists("NEW.TMP"));
}

TEST_F(VecUtilsTest, RenameReplacingItsTargetNeverLosesBothFiles) {
    WriteFile("OLD.TMP", "old");
    WriteFile("NEW.TMP", "new");
    // The target exists and is replaced, so the old content ends up under the new name.
    RenameFileIfExists("OLD.TMP", "NEW.TMP");
    EXPECT_FALSE(Exists("OLD.TMP"));
    EXPECT_EQ(ReadFile("NEW.TMP"), "old");

    // The rename fails: the target keeps its content and the old file stays.
    WriteFile("OLD.TMP", "old2");
    host::InjectFileFault({host::FileOp::Rename, "OLD.TMP", EACCES, 1});
    RenameFileIfExists("OLD.TMP", "NEW.TMP");
    EXPECT_EQ(ReadFile("OLD.TMP"), "old2");
    EXPECT_EQ(ReadFile("NEW.TMP"), "old");

    // The target is the old file under another spelling: it is renamed, never erased.
    WriteFile("data.bak", "keep");
    // Clearing the target away first would delete the only copy, as both names lead to the same
    // file.
    RenameFileIfExists("data.bak", "DATA.BAK");
    EXPECT_EQ(FileSizeBytes("DATA.BAK"), 4);
    // The two reads together must give the content once, whichever spelling the file has on disk.
    EXPECT_EQ(ReadFile("data.bak") + ReadFile("DATA.BAK"), "keep");

    // A missing old file leaves the target alone.
    RenameFileIfExists("GONE.TMP", "NEW.TMP");
    EXPECT_EQ(ReadFile("NEW.TMP"), "old");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SelfCopyTest : public VecTest {};

// A file copied onto itself keeps its records; appended to itself it is doubled once.
TEST_F(SelfCopyTest, CopiesOntoTheSameFileNeitherLoseNorRunAway) {
    std::vector<TVectorRecord> recs;
    // No record has op 0 or a curve op, so neither the filter nor the flattening changes the
    // count: 7001 stay 7001, or become 14002 when appended.
    for (int i = 0; i < 7001; ++i) recs.push_back(R(i % 100 ? 10 : 11, float(i), 0, 0));
    const struct {
        const char* what;
        std::function<void()> run;
        size_t records;
    } cases[] = {
        {"filtered copy created", [] { CopyVectorFileEx("SELF.TMP", "self.tmp", CopyCreate, 0); },
         7001},
        {"filtered copy appended", [] { CopyVectorFileEx("SELF.TMP", "SELF.TMP", 0, 0); }, 14002},
        {"bytes copied", [] { CopyOrAppendFile("SELF.TMP", "SELF.TMP", false); }, 7001},
        {"bytes appended", [] { CopyOrAppendFile("SELF.TMP", "SELF.TMP", true); }, 14002},
        {"duplicated", [] { DuplicateVectorFile("SELF.TMP", "SELF.TMP"); }, 7001},
        {"flattened", [] { FlattenCurves("SELF.TMP", "SELF.TMP", 0, 0); }, 7001},
    };
    for (const auto& c : cases) {
        // Each case starts from a newly written file, since the one before may have doubled it.
        WriteRecords("SELF.TMP", recs);
        c.run();
        const auto out = ReadRecords("SELF.TMP");
        ASSERT_EQ(out.size(), c.records) << c.what;
        // Index 7000 is the last record of the original part. After an append it checks the old
        // data, and the last record of the file checks the added copy.
        EXPECT_TRUE(SameRecord(out[7000], recs[7000])) << c.what;
        EXPECT_TRUE(SameRecord(out.back(), recs.back())) << c.what;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
