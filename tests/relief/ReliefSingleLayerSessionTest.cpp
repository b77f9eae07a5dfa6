// The tool correction of the whole relief (1756) run headless through the workspace's table: the
// dialog confirmed, cancelled or refused for an incomplete tool; the working relief replaced by
// the offset of its undo copy with the chosen tool.
#include "tests/relief/ReliefCommandFixture.h"

#include "kernel/ToolTable.h"
#include "platform/HToolProfile.h"
#include "relief/machining/ToolOffset.h"
#include "relief/workspace/ReliefSingleLayerCommands.h"
#include "state/GeneralSettings.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"

#include <cstring>

namespace vumo::test {
namespace {

// The dialog lies from x 0 to 448 and y 160 to 303.
constexpr int kRight = 448, kTop = 160, kBottom = 303;

class ReliefToolCorrectionSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        TToolRecord t{};
        InitToolRecord(t, 3);
        t.FrS = 1.0f;
        t.FrK = 0.5f;
        t.FWi = 30;
        t.SnR = 3;
        t.FEt = 20;
        t.VXY = 1;
        t.EVZ = 1;
        t.WSt = 5;
        PutTool(t, 4);
        TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
        job.Role[0].Tool = 4;
        job.Role[0].RecordMark = 2;
        job.Role[0].ToolCorrectionSwitch = 'J';
        WriteGroup(job);
        jobBefore_ = ReadParamGroupBytes(TReliefMillingJob::kGroup);
    }
    void Key(uint8_t vk, uint8_t scan, bool extended = false) {
        Host().ScriptWait(200);
        Host().ScriptKey(test::Key(vk, scan, extended));
        Host().ScriptWait(50);
    }
    static void MatchDialog(const std::string& name) {
        const host::Framebuffer& fb = host::Current().Fb();
        host::Framebuffer part;
        part.Resize(kRight + 1, kBottom - kTop + 1, 0);
        for (int y = kTop; y <= kBottom; ++y)
            for (int x = 0; x <= kRight; ++x)
                part.pixels[size_t((y - kTop) * (kRight + 1) + x)] = fb.At(x, y);
        MatchReferencePicture(part, "tests/relief/data/" + name + ".png");
    }
    std::vector<uint8_t> jobBefore_;
};

TEST_F(ReliefToolCorrectionSession, TheReliefBecomesTheToolShapeOffsetOfItsUndoCopy) {
    Host().ScriptWait(200);
    Host().ScriptCall([] { MatchDialog("ReliefToolCorrectionDialog"); });
    Key(host::VkF1, 59);
    Run(1756);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), original_);
    TToolRecord tool;
    ReadToolRecord(tool, 4);
    TNoProgress none;
    ASSERT_EQ(OffsetReliefForTool(Path(kWorkReliefBackupFile).string(), Path("REF.TMR").string(), 2,
                                  TToolShape::Of(tool), none),
              TToolOffsetError::None);
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReadFile("REF.TMR"));
    EXPECT_NE(ReadFile(kWorkReliefFile), original_);
}

TEST_F(ReliefToolCorrectionSession, TheTipModeAndTheToolAreTypedAndStored) {
    Host().ScriptWait(200);
    Host().ScriptText("2"); // tool 2 has no values ...
    Key(host::VkReturn, 28);
    Host().ScriptText("3"); // ... tip mode
    Key(host::VkReturn, 28);
    Key(host::VkUp, 72, true);
    Key(host::VkUp, 72, true);
    Host().ScriptText("4"); // ... tool 4 after all
    Key(host::VkF1, 59);
    Run(1756);
    const TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    EXPECT_EQ(job.Role[0].Tool, 4);
    EXPECT_EQ(job.Role[0].RecordMark, 3);
    EXPECT_EQ(job.Role[0].ToolCorrectionSwitch, 'J');
    TToolRecord tool;
    ReadToolRecord(tool, 4);
    TNoProgress none;
    ASSERT_EQ(OffsetReliefForTool(Path(kWorkReliefBackupFile).string(), Path("REF.TMR").string(), 3,
                                  TToolShape::Of(tool), none),
              TToolOffsetError::None);
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReadFile("REF.TMR"));
}

TEST_F(ReliefToolCorrectionSession, CancelledOrRefusedLeavesTheReliefAndTheJobAlone) {
    Key(host::VkEscape, 1);
    Run(1756);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_EQ(ReadParamGroupBytes(TReliefMillingJob::kGroup), jobBefore_);

    // Tool 2 lacks its values: the box names what is missing and nothing is made.
    Host().ScriptWait(200);
    Host().ScriptText("2");
    Key(host::VkF1, 59);
    Key(host::VkReturn, 28); // the box
    Run(1756);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_EQ(ReadParamGroupBytes(TReliefMillingJob::kGroup), jobBefore_);
}

// ---- The dialog of contour-level machining ------------------------------------------------------

class ContourLevelDialog : public ReliefToolCorrectionSession {
  protected:
    uint8_t Edit(int16_t& tool, int16_t& levels) {
        TReliefHeader h{};
        ReadReliefFileHeader(Path(kWorkReliefFile).string(), h);
        uint8_t code = 0;
        EditContourLevelMachining(tool, levels, h, code);
        Host().ClearScript(); // the waits behind the last key
        return code;
    }
    static void MatchLevelDialog() {
        const host::Framebuffer& fb = host::Current().Fb();
        host::Framebuffer part;
        part.Resize(kRight + 1, kLevelBottom - kTop + 1, 0);
        for (int y = kTop; y <= kLevelBottom; ++y)
            for (int x = 0; x <= kRight; ++x)
                part.pixels[size_t((y - kTop) * (kRight + 1) + x)] = fb.At(x, y);
        MatchReferencePicture(part, "tests/relief/data/ReliefContourLevelDialog.png");
    }
    static constexpr int kLevelBottom = 382;
};

TEST_F(ContourLevelDialog, ToolLevelsAndReductionAreEditedAndTheChoiceIsStored) {
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    g.ReliefReductionChoice = 6;
    WriteGroup(g);
    Host().ScriptWait(200);
    Key(host::VkNext, 81, true);  // 6: tool 4 - 1
    Key(host::VkPrior, 73, true); // 7: tool 3 + 1
    Host().ScriptWait(200);
    Host().ScriptCall([] { MatchLevelDialog(); });
    Key(host::VkReturn, 28);
    Host().ScriptText("12");
    Key(host::VkReturn, 28);
    Key(host::VkUp, 72, true); // the list: from "Step / 4" up to "Step / 8", Tab takes it
    Key(host::VkTab, 15);
    Key(host::VkF1, 59);
    int16_t tool = 4, levels = 3;
    EXPECT_EQ(Edit(tool, levels), 8);
    EXPECT_EQ(tool, 4);
    EXPECT_EQ(levels, 12);
    EXPECT_EQ(+ReadGroup<TGeneralSettings>().ReliefReductionChoice, 5);
}

TEST_F(ContourLevelDialog, AToolWithoutFeedsIsRefusedAndACancelStoresNothing) {
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    g.ReliefReductionChoice = 2;
    WriteGroup(g);
    Key(host::VkEscape, 1);
    int16_t tool = 4, levels = 3;
    EXPECT_EQ(Edit(tool, levels), 3);
    EXPECT_EQ(+ReadGroup<TGeneralSettings>().ReliefReductionChoice, 2);

    TToolRecord t;
    ReadToolRecord(t, 4);
    t.EVZ = 0;
    PutTool(t, 4);
    Key(host::VkF1, 59);
    Key(host::VkReturn, 28); // message 508
    EXPECT_EQ(Edit(tool, levels), 3);
}

} // namespace
} // namespace vumo::test
