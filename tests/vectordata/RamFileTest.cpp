/*
 * Exercises record files on disk, reached through numbered handles, and TRamFile, which keeps the
 * same records in memory blocks. Disk handles come from eight slots; a failed open returns handle
 * 0, and the plain read and write calls move data through the shared buffers in DataFiles. A
 * TRamFile carries its own position, count and error, and once an error is set its calls transfer
 * nothing until RamFileClear. The last test runs one sequence of steps on both kinds and expects
 * equal records, counts and positions.
 */
#include "vectordata/RamFile.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/LanguageWords.h"
#include "platform/host/HostFiles.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class DataFileTest : public VecTest {
  protected:
    std::string Journal() { return ReadFile("MENUREC.TXT"); }
};

TEST_F(DataFileTest, EightHandlesThenANinthOpenGivesZeroSilently) {
    uint16_t h[8];
    for (int i = 0; i < 8; ++i) {
        OpenDataFile("F" + std::to_string(i) + ".TMP", 2, h[i], 2);
        EXPECT_EQ(h[i], i + 1);
    }
    const std::string journal = Journal();
    // Starts at 99 so that the 0 must come from the call. Running out of slots is reported by the
    // handle alone, so a caller has to test it before use.
    uint16_t ninth = 99;
    OpenDataFile("F9.TMP", 2, ninth, 2);
    EXPECT_EQ(ninth, 0);
    EXPECT_EQ(TakeBox(), "");
    EXPECT_EQ(Journal(), journal);
    EXPECT_FALSE(Exists("F9.TMP"));
    CloseDataFile(h[3]);
    OpenDataFile("F9.TMP", 2, ninth, 2);
    EXPECT_EQ(ninth, 4) << "a freed slot is taken again";
}

TEST_F(DataFileTest, RefusedAndUndefinedModes) {
    for (uint8_t mode : {0, 7, 8, 13, 200}) {
        uint16_t h = 5;
        AnswerBoxes();
        OpenDataFile("A.TMP", mode, h, 2);
        EXPECT_EQ(h, 0) << int(mode);
        EXPECT_EQ(TakeBox(), ErrorText(3)) << int(mode);
    }
}

TEST_F(DataFileTest, MissingFileFailsWithMessageJournalAndCancelCode) {
    uint16_t h = 7;
    AnswerBoxes();
    OpenDataFile("MISSING.TMP", 1, h, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(TakeBox(), ErrorText(10000 + 1001));
    EXPECT_NE(ErrorText(11001).find("1001"), std::string::npos);
    EXPECT_NE(Journal().find(LanguageWord(kWordIoError).str() + "(1) 1001"), std::string::npos);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_EQ(DataFileMode(1), 0) << "the slot is free again";
}

TEST_F(DataFileTest, AnEarlierFailureDoesNotFailTheNextOpen) {
    WriteRecords("A.TMP", std::vector<TVectorRecord>{R(11, 1, 2, 3)});
    for (int32_t stale : {1001, 1002, 1011, 1}) {
        // The open must judge its own result only. If it looked at the pending code, an old 1001
        // would make a good open fail; if it cleared the code, the caller would lose an error not
        // yet handled.
        PendingErrorCode = stale;
        uint16_t h = 0;
        OpenDataFile("A.TMP", 1, h, 0);
        EXPECT_NE(h, 0) << stale;
        EXPECT_EQ(PendingErrorCode, stale) << "a success keeps the caller's pending code";
        CloseDataFile(h);
    }
}

TEST_F(DataFileTest, AFailedCreateGivesNoHandle) {
    host::InjectFileFault({host::FileOp::Create, "NOPE.TMP", EACCES, 1});
    uint16_t h = 3;
    AnswerBoxes();
    OpenDataFile("NOPE.TMP", 2, h, 2);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(TakeBox(), ErrorText(10000 + 1008));
    EXPECT_EQ(PendingErrorCode, 1);
    for (int i = 1; i <= kDataFileSlots; ++i) EXPECT_EQ(DataFileMode(static_cast<uint16_t>(i)), 0);
}

TEST_F(DataFileTest, CloseOfAHandleThatIsNotOpenOnlyJournals) {
    // 0 is no handle, 3 is a slot in range but free, and 9 lies past the eight slots.
    for (uint16_t h : {0, 3, 9}) {
        CloseDataFile(h);
        EXPECT_NE(Journal().find(LanguageWord(kWordCloseFileError).str() + " " + std::to_string(h)),
                  std::string::npos)
            << h;
    }
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(DataFileTest, BlockTransfersPositionsAndModes) {
    uint16_t w = 0;
    OpenDataFile("B.RO1", 2, w, 2);
    ASSERT_NE(w, 0);
    for (int i = 0; i < 7000; ++i) DataFiles.VecRecordBuffer[i % 5000] = R(10, float(i), 0, 0);
    uint16_t put = 0;
    WriteDataRecords(w, 5000, put);
    EXPECT_EQ(put, 5000);
    for (int i = 0; i < 2000; ++i) DataFiles.VecRecordBuffer[i] = R(10, float(5000 + i), 0, 0);
    WriteDataRecords(w, 2000, put);
    EXPECT_EQ(put, 2000);
    CloseDataFile(w);
    EXPECT_EQ(ReadFile("B.RO1").size(), 7000u * 13);

    uint16_t r = 0;
    OpenDataFile("B.RO1", 1, r, 0);
    EXPECT_EQ(DataFileSize(r), 7000);
    // Positions and sizes count records in this mode, so two of the 7000 remain after 6998. A
    // short count, then 0, marks the end of the file without an error.
    SeekDataFile(r, 6998);
    uint16_t got = 0;
    ReadDataRecords(r, 5000, got);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(+DataFiles.VecRecordBuffer[0].X, 6998.0f);
    ReadDataRecords(r, 5000, got);
    EXPECT_EQ(got, 0);
    CloseDataFile(r);

    // Byte-mode handles and free slots transfer nothing.
    uint16_t b = 0;
    // Mode 5 opens the same file in bytes, so its size reads 91000 instead of 7000, and the record
    // calls refuse such a handle by returning a count of 0.
    OpenDataFile("B.RO1", 5, b, 0);
    EXPECT_EQ(DataFileSize(b), 7000 * 13);
    ReadDataRecords(b, 10, got);
    EXPECT_EQ(got, 0);
    CloseDataFile(b);
    ReadDataRecords(b, 10, got);
    EXPECT_EQ(got, 0);
}

TEST_F(DataFileTest, PointRecordsMoveThroughTheirOwnBuffer) {
    uint16_t w = 0;
    OpenDataFile("P.H2R", 4, w, 2);
    DataFiles.PointRecordBuffer[0] = TH2RRecord{11, 1, 2};
    DataFiles.PointRecordBuffer[1] = TH2RRecord{10, 3, 4};
    uint16_t put = 0;
    WriteDataRecords(w, 2, put);
    SeekDataFileEnd(w);
    EXPECT_EQ(DataFilePos(w), 2);
    CloseDataFile(w);
    // Two point records of 9 bytes each, against 13 for a vector record.
    EXPECT_EQ(ReadFile("P.H2R").size(), 18u);
}

TEST_F(DataFileTest, ReliefModesNeedTheReliefBuffer) {
    uint16_t w = 0;
    OpenDataFile("R.TMR", 10, w, 2);
    uint16_t put = 0;
    WriteDataRecords(w, 4, put);
    EXPECT_EQ(put, 0) << "no relief row buffer";
    int16_t rows[4] = {1, -2, 3, -4};
    DataFiles.ReliefRowBuffer = rows;
    DataFiles.ReliefRowCapacity = 4;
    // Ten rows are asked for but the capacity is 4, so 4 values of two bytes reach the file.
    WriteDataRecords(w, 10, put);
    EXPECT_EQ(put, 4) << "limited to the buffer";
    CloseDataFile(w);
    // rows is a local array while DataFiles outlives this test, so the pointer has to be reset
    // before the array goes out of scope.
    DataFiles.ReliefRowBuffer = nullptr;
    DataFiles.ReliefRowCapacity = 0;
    EXPECT_EQ(ReadFile("R.TMR").size(), 8u);
}

// ---- TRamFile ----------------------------------------------------------------------------------

class RamFileTest : public VecTest {};

// X gives the number of the record and Y its negative, so a record read from the wrong position
// shows up in the comparison. Successive calls can continue the numbering through from.
std::vector<TVectorRecord> Numbered(int n, int from = 0) {
    std::vector<TVectorRecord> v(n);
    for (int i = 0; i < n; ++i) v[i] = R(10, float(from + i), float(-(from + i)), 0.5f);
    return v;
}

TEST_F(RamFileTest, ReadOfMoreThanHeldGivesWhatIsThere) {
    TRamFile f;
    RamFileInit(f);
    auto recs = Numbered(12);
    uint16_t n = 0;
    RamFileWrite(f, recs.data(), 12, n);
    EXPECT_EQ(n, 12);
    RamFileSeek(f, 0);
    std::vector<TVectorRecord> out(5000);
    RamFileRead(f, out.data(), 5000, n);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(f.Pos, 12);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(SameRecord(out[i], recs[i]));
    RamFileClear(f);
    EXPECT_EQ(f.Count, 0);
}

TEST_F(RamFileTest, WritesAcrossBlocksAndTruncate) {
    TRamFile f;
    RamFileInit(f);
    auto recs = Numbered(5000);
    uint16_t n = 0;
    RamFileWrite(f, recs.data(), 5000, n);
    RamFileWrite(f, recs.data(), 5000, n);
    EXPECT_EQ(f.Count, 10000);
    // A third block at 10000 records means a block holds fewer than 5000, and reading record 3999
    // from Blocks[0] below means it holds at least 4000. Truncating at 4000 therefore frees the
    // second and third blocks but keeps the first.
    EXPECT_NE(f.Blocks[2], nullptr);
    RamFileSeek(f, 4000);
    RamFileTruncate(f);
    EXPECT_EQ(f.Count, 4000);
    EXPECT_NE(f.Blocks[0], nullptr);
    EXPECT_EQ(f.Blocks[1], nullptr);
    EXPECT_EQ(f.Blocks[2], nullptr);
    RamFileSeek(f, 3999);
    std::vector<TVectorRecord> out(10);
    RamFileRead(f, out.data(), 10, n);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(SameRecord(out[0], recs[3999]));
}

TEST_F(RamFileTest, SeekBeyondTheEndLeavesAGapThatCannotBeRead) {
    TRamFile f;
    RamFileInit(f);
    RamFileSeek(f, 10000);
    // The seek raises Count without allocating a block. A read at 5000 is therefore inside Count
    // but finds no block, which is a logic error and not an ordinary end of file.
    EXPECT_EQ(f.Count, 10000);
    for (auto* b : f.Blocks) EXPECT_EQ(b, nullptr);
    RamFileSeek(f, 5000);
    TVectorRecord out[4];
    uint16_t n = 9;
    AnswerBoxes();
    RamFileRead(f, out, 4, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f.Err, RamLogicError);
    EXPECT_EQ(TakeBox(), "RamFile:logischer Fehler");
    // The error stands: every later call reports it and transfers nothing.
    auto recs = Numbered(3);
    RamFileSeek(f, 0);
    AnswerBoxes();
    RamFileWrite(f, recs.data(), 3, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(TakeBox(), "RamFile:logischer Fehler");
    EXPECT_EQ(f.Blocks[0], nullptr) << "nothing was written";
    RamFileClear(f);
    RamFileWrite(f, recs.data(), 3, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(TakeBox(), "");
}

TEST_F(RamFileTest, CapacityEndsAtTheLastBlock) {
    TRamFile f;
    RamFileInit(f);
    auto recs = Numbered(4);
    uint16_t n = 0;
    RamFileSeek(f, kRamMaxBlocks * kRamBlockRecords);
    AnswerBoxes();
    // Seeking to the very end of the capacity is allowed; only the transfer that needs one more
    // block fails.
    RamFileWrite(f, recs.data(), 1, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f.Err, RamBlockLimit);
    EXPECT_EQ(TakeBox(), "RamFile:Read RamBlk >= MaxBlk");
    RamFileClear(f);
    // Two records fit before the limit, the third crosses it.
    RamFileSeek(f, kRamMaxBlocks * kRamBlockRecords - 2);
    AnswerBoxes();
    // The first two records are taken and Count rises to the full capacity, yet n is 0 because the
    // call failed as a whole. After an error n does not tell how much was stored.
    RamFileWrite(f, recs.data(), 3, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f.Err, RamBlockLimit);
    EXPECT_EQ(f.Count, kRamMaxBlocks * kRamBlockRecords);
}

TEST(RamFileReportTest, TextsOfTheErrors) {
    Messages.LastBoxText.clear(); // no window: the box is not shown, its text is kept
    const struct {
        int16_t err;
        const char* text;
    } cases[] = {{-1, "RamFile:logischer Fehler"},
                 {-2, "RamFile:Write kein Speicher"},
                 {-3, "RamFile:Read RamBlk >= MaxBlk"}};
    for (const auto& c : cases) {
        RamFileReport(c.err);
        EXPECT_EQ(Messages.LastBoxText, c.text);
    }
    Messages.LastBoxText.clear();
    // 0 and codes without a text of their own must show nothing, hence the clearing just before.
    RamFileReport(0);
    RamFileReport(-4);
    EXPECT_EQ(Messages.LastBoxText, "");
}

// The in-memory file and a file on disk, driven by the same sequence of writes, seeks and reads,
// give the same records and the same counts.
TEST_F(RamFileTest, InMemoryAndDiskFilesGiveTheSameResults) {
    TRamFile ram;
    RamFileInit(ram);
    uint16_t disk = 0;
    OpenDataFile("SAME.TMP", 2, disk, 2);
    ASSERT_NE(disk, 0);
    struct Step {
        char kind; // 'w' write n records numbered from a, 's' seek to a, 'r' read n
        int a, n;
    };
    // Traced: two writes give 8000 records, and 20 are read from 4090. Seven records from 100 on
    // are overwritten without changing the count. Three reads of 5000 from the start then give
    // 5000, 3000 and 0. Writing 4096 at 8000 extends the file to 12096, and the last read crosses
    // the seam between old and new records at 8000.
    const Step steps[] = {{'w', 0, 5000}, {'w', 5000, 3000}, {'s', 4090, 0}, {'r', 0, 20},
                          {'s', 100, 0},  {'w', 90000, 7},   {'s', 0, 0},    {'r', 0, 5000},
                          {'r', 0, 5000}, {'r', 0, 5000},    {'s', 8000, 0}, {'w', 8000, 4096},
                          {'s', 7990, 0}, {'r', 0, 200}};
    std::vector<TVectorRecord> fromRam(5000), fromDisk(5000);
    for (const Step& s : steps) {
        if (s.kind == 'w') {
            auto recs = Numbered(s.n, s.a);
            uint16_t a = 0, b = 0;
            RamFileWrite(ram, recs.data(), static_cast<uint16_t>(s.n), a);
            WriteDataRecordsFrom(disk, recs.data(), static_cast<uint16_t>(s.n), b);
            EXPECT_EQ(a, b);
        } else if (s.kind == 's') {
            RamFileSeek(ram, s.a);
            SeekDataFile(disk, s.a);
        } else {
            uint16_t a = 0, b = 0;
            RamFileRead(ram, fromRam.data(), static_cast<uint16_t>(s.n), a);
            ReadDataRecordsTo(disk, fromDisk.data(), static_cast<uint16_t>(s.n), b);
            // This one stops the test on a mismatch, because a is the bound for comparing both
            // buffers below.
            ASSERT_EQ(a, b);
            for (int i = 0; i < a; ++i) ASSERT_TRUE(SameRecord(fromRam[i], fromDisk[i])) << i;
        }
        // Compared after every step, so a drift is caught at the step that causes it.
        EXPECT_EQ(ram.Pos, DataFilePos(disk));
    }
    EXPECT_EQ(ram.Count, DataFileSize(disk));
    EXPECT_EQ(ram.Err, 0);
    CloseDataFile(disk);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
