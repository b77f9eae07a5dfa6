// Files written for the user are written whole or not at all: an NC program, a DXF and an HP-GL
// export, each killed before every one of its writes and each with a disk that fills at every one
// of its writes, leave the old file byte for byte or the new one complete, never a mixture, and no
// temporary once the next start or the next write of the file has run.
#include "tests/ncout/NcDialogFixture.h"
#include "tests/support/KillAtStep.h"

#include "exchange/HPGL.h"
#include "exchange/VumoDXF.h"
#include "ncout/NcOutput.h"
#include "platform/host/HostFiles.h"

#include <filesystem>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class WholeOutputFile : public NcDialogTest {
  protected:
    void SetUp() override {
        NcDialogTest::SetUp();
        Host().realSpawn = false;
        // The syncs still pass the file layer (and its faults); the disk need not wait for them.
        host::SetDiskSync(false);
        SetWholeFileJournal(Path("VumoTmp.LST").string());
        // Jobs of many squares, so that each writer needs several writes (the NC writer writes
        // its whole buffer at a time, the exports 5,000 and 10,000 bytes).
        WriteRecords("JOB.TMP", Squares(kNcOutBufferSize / 20));
        WriteRecords("SMALL.TMP", Squares(250));
    }
    static std::vector<TVectorRecord> Squares(int count) {
        std::vector<TVectorRecord> job = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>(i % 50) * 30,
                        y = static_cast<float>(i / 50 % 80) * 30;
            for (const TVectorRecord& r :
                 {R(OpMove, x, y, 0), R(OpLine, x + 20, y), R(OpLine, x + 20, y + 20),
                  R(OpLine, x, y + 20), R(OpLine, x, y)})
                job.push_back(r);
        }
        job.push_back(R(OpToolEnd));
        return job;
    }
    void TearDown() override {
        SetWholeFileJournal("");
        host::SetDiskSync(true);
        NcDialogTest::TearDown();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    struct Writer {
        const char* what;
        const char* file;
        std::function<void(const std::string&)> write; // writes the job into the given path
    };
    std::vector<Writer> Writers() const {
        const std::string job = Path("SMALL.TMP").string();
        return {
            {"NC program", "OUT.NC",
             [](const std::string& out) { WriteNcProgram("JOB.TMP", out, "OUT", true, 0); }},
            {"DXF", "OUT.DXF",
             [job](const std::string& out) { WriteDxf(job, out, 4, DxfPolylines, 1.0f); }},
            {"HP-GL", "OUT.PLT", [job](const std::string& out) { WriteHpglStream(job, out); }},
        };
    }
    // The boxes that say a write failed are answered (a child that has more keys than boxes
    // leaves them unused).
    void AnswerBoxes() {
        for (int i = 0; i < 4; ++i) {
            Host().ScriptWait(50);
            Host().ScriptKey(Key(host::VkReturn, 28));
        }
    }
};

TEST_F(WholeOutputFile, AKillOrAFullDiskAtAnyWriteLeavesTheOldFileOrTheNewOneWhole) {
    const std::string old = "the previous file of this name\r\n";
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        const std::string out = Path(w.file).string(), temporary = std::string(w.file) + "~";
        std::filesystem::remove(Path(w.file));
        ASSERT_EQ(RunWithWriteFault(1 << 30, WriteFault::Kill, w.file, [&] { w.write(out); }),
                  FaultResult::NotReached);
        const std::string fresh = ReadFile(w.file);
        ASSERT_GT(fresh.size(), 10000u);
        for (const WriteFault fault : {WriteFault::Kill, WriteFault::DiskFull}) {
            const bool kill = fault == WriteFault::Kill;
            SCOPED_TRACE(kill ? "kill" : "full disk");
            int hits = 0;
            for (int n = 1;; ++n) {
                SCOPED_TRACE(n);
                WriteFile(w.file, old);
                const FaultResult r = RunWithWriteFault(n, fault, w.file, [&] {
                    AnswerBoxes();
                    w.write(out);
                });
                ASSERT_NE(r, FaultResult::Crashed);
                const std::string now = ReadFile(w.file);
                if (r == FaultResult::NotReached) {
                    EXPECT_EQ(now, fresh);
                    EXPECT_FALSE(Exists(temporary));
                    break;
                }
                ++hits;
                EXPECT_EQ(now, old) << "the old file stays until the new one is whole";
                if (kill) {
                    // The next start removes what the killed write left, wherever it wrote.
                    EXPECT_TRUE(Exists(temporary));
                    RemoveJournaledWholeFileLeftovers();
                    EXPECT_FALSE(Exists(temporary));
                    EXPECT_EQ(ReadFile(w.file), old);
                    EXPECT_FALSE(Exists("VumoTmp.LST")) << "the journal starts empty";
                    // So does the next write of the file, had the killed run left one.
                    WriteFile(temporary, "a killed write's part");
                    ASSERT_EQ(RunWithWriteFault(1 << 30, fault, w.file, [&] { w.write(out); }),
                              FaultResult::NotReached);
                    EXPECT_EQ(ReadFile(w.file), fresh);
                }
                EXPECT_FALSE(Exists(temporary));
            }
            EXPECT_GE(hits, 3);
        }
    }
}

TEST_F(WholeOutputFile, AFailedSyncOrRenameLeavesTheOldFileAndSaysSo) {
    const std::string old = "the previous program\r\n";
    for (const host::FileOp op : {host::FileOp::Sync, host::FileOp::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        WriteFile("OUT.NC", old);
        host::InjectFileFault({op, "OUT.NC~", op == host::FileOp::Sync ? EIO : ENOSPC, 1});
        PendingErrorCode = Code(ErrorCode::None);
        Host().ScriptKey(Key(host::VkReturn, 28));
        EXPECT_EQ(WriteNcProgram("JOB.TMP", "OUT.NC", "OUT", true, 0), NcRunResult::WriteFailed);
        EXPECT_TRUE(Host().ScriptDone()) << "the failure is shown";
        EXPECT_NE(PendingErrorCode, 0);
        host::ClearFileFaults();
        EXPECT_EQ(ReadFile("OUT.NC"), old);
        EXPECT_FALSE(Exists("OUT.NC~"));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
