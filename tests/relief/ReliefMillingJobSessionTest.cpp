// The relief milling commands run headless through the workspace's table: the job dialogs
// confirmed or cancelled by key, the roles' path layer files, the stored job and the mark that
// relief paths exist.
#include "tests/relief/ReliefCommandFixture.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "platform/ParamDefaults.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "state/ErrorCodes.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Each test scripts the dialog's answer first and then runs the command. Role and file numbers run
// in opposite directions: Role[0] writes layer file 2, Role[1] file 1 and Role[2] file 0, and the
// tool block in a file carries that same slot number, not the tool's index such as 199.
class ReliefMillingSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        // The factory settings of the groups the job reads; the view's groups stay as set up.
        std::vector<std::vector<uint8_t>> kept;
        // The copy has to be taken before the defaults are set, since it is the only source for
        // the groups put back afterwards.
        for (int16_t g = 0; g < kParamGroupCount; ++g) kept.push_back(ReadParamGroupBytes(g));
        SetDefaultParams();
        // Groups 0, 5, 7 and the job's own group are left at their defaults; every other group
        // gets its earlier bytes back.
        for (int16_t g = 0; g < kParamGroupCount; ++g)
            if (g != 0 && g != 5 && g != 7 && g != TReliefMillingJob::kGroup)
                WriteParamGroup(g, kept[size_t(g)].data(), uint16_t(kept[size_t(g)].size()));
    }
    // The job dialog's answer: F1 confirms, Esc cancels.
    void Answer(uint8_t vk, uint8_t scan) {
        // The key is queued, not pressed at once, so Answer must come before the Run whose dialog
        // it closes.
        Host().ScriptWait(200);
        Host().ScriptKey(Key(vk, scan));
        Host().ScriptWait(50);
    }
    void Confirm() { Answer(host::VkF1, 59); }
    void Cancel() { Answer(host::VkEscape, 1); }
    // The tool number of a path layer file's tool block; -1 when the file holds no block.
    int BlockSlot(int layer) {
        // The tool number sits in the block's fourth record, hence the offset of three records.
        // The length check comes first so that the copy never reads past the end of a short file.
        const std::string bytes = ReadFile(PhotoLayerFileName(layer));
        if (bytes.size() < kToolBlockHead * sizeof(TVectorRecord)) return -1;
        TVectorRecord r;
        std::memcpy(&r, bytes.data() + 3 * sizeof r, sizeof r);
        return RecordZInt(r);
    }
    // A record takes 13 bytes and the division drops an incomplete last one. The count includes
    // the tool block's head, so tests add kToolBlockHead to the paths they expect.
    size_t Records(int layer) { return ReadFile(PhotoLayerFileName(layer)).size() / 13; }
    bool Exists(int layer) { return std::filesystem::exists(Path(PhotoLayerFileName(layer))); }
};

TEST_F(ReliefMillingSession, TheFinishingRoleStartsWithItsPresetAndMillsItsLayerFile) {
    // A negative tool means none is chosen yet; without this start the preset values checked below
    // would prove nothing.
    ASSERT_LT(ReadGroup<TReliefMillingJob>().Role[2].Tool, 0);
    Confirm();
    Run(1787);
    // The job is read again because the confirmed command stores it, preset included.
    const TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    EXPECT_EQ(job.Role[2].Tool, 199);
    EXPECT_EQ(+job.Role[2].HatchAngle, 45.0f);
    EXPECT_EQ(job.Role[2].Option27, 1);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_EQ(BlockSlot(0), 0);
    // A file with the block alone would also pass the slot check; the extra 100 records show that
    // paths follow it.
    EXPECT_GT(Records(0), size_t(kToolBlockHead + 100));
    EXPECT_FALSE(Exists(2));
    EXPECT_TRUE(ClearingOptionEquals(1)) << "the path view learns of the paths";
    EXPECT_EQ(Drawing.PhotoLayerFilesHoldData, 1);
}

TEST_F(ReliefMillingSession, TheRoughingRoleMillsIntoItsOwnLayerFile) {
    EnsureReliefStartTool(199);
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    job.Role[0].Tool = 199;
    job.Role[0].Letter = 'R';
    WriteGroup(job);
    Confirm();
    Run(1788);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_EQ(BlockSlot(2), 2);
    EXPECT_GT(Records(2), size_t(kToolBlockHead + 20));
    EXPECT_FALSE(Exists(0));
}

TEST_F(ReliefMillingSession, ACancelledDialogMillsAndStoresNothing) {
    EnsureReliefStartTool(199);
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    job.Role[0].Tool = 199;
    WriteGroup(job);
    // Comparing the group's raw bytes catches a change in any field, not just in the tool set
    // here.
    const std::vector<uint8_t> before = ReadParamGroupBytes(TReliefMillingJob::kGroup);
    for (uint16_t command : {1788, 1757}) {
        SCOPED_TRACE(command);
        Cancel();
        Run(command);
        EXPECT_EQ(PendingErrorCode, 1);
        // The cancel code is cleared so that the second command's check sees its own result.
        PendingErrorCode = Code(ErrorCode::None);
        EXPECT_EQ(ReadParamGroupBytes(TReliefMillingJob::kGroup), before);
        for (int layer : {0, 1, 2}) EXPECT_FALSE(Exists(layer));
        EXPECT_FALSE(ClearingOptionEquals(1));
    }
}

TEST_F(ReliefMillingSession, AllRolesMillOneAfterTheOtherTheFinishingRoleInOneLayer) {
    EnsureReliefStartTool(199);
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    job.Role[0].Tool = 199;
    job.Role[0].Letter = 'B';
    job.Role[2].Tool = 199;
    job.Role[2].Letter = 'B';
    job.Role[2].Layers = 3;
    WriteGroup(job);
    // Stale files of an earlier job are gone before the roles write theirs.
    WriteFile(PhotoLayerFileName(5), std::string(13 * 20, '\0'));
    Confirm();
    Run(1757);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_EQ(BlockSlot(2), 2);
    EXPECT_EQ(BlockSlot(0), 0);
    EXPECT_FALSE(Exists(1)) << "role 2 has no tool";
    // No role writes file 5, so it can only vanish if the command clears old layer files.
    EXPECT_FALSE(Exists(5));
    EXPECT_GT(Records(0), size_t(kToolBlockHead + 100));
    EXPECT_TRUE(ClearingOptionEquals(1));
}

TEST_F(ReliefMillingSession, TheOutputOfferedNoLongerReportsAMissingFeature) {
    for (uint16_t command : {1757, 1787, 1788}) {
        Cancel();
        Run(command);
        PendingErrorCode = Code(ErrorCode::None);
    }
    // Without paths 9926 says so.
    SetReliefPathViewValue(1);
    // Emptying the kept text ensures that the comparison below sees a box shown by 9926.
    Messages.LastBoxText.clear();
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(9926);
    EXPECT_EQ(Messages.LastBoxText, ErrorTextByNumber(42).str());
    // Searched once after all four commands, so an entry left by any of them fails the test.
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
