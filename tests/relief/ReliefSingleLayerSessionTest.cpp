// The tool correction of the whole relief (1756) run headless through the workspace's table: the
// dialog confirmed, cancelled or refused for an incomplete tool; the working relief replaced by
// the offset of its undo copy with the chosen tool.
#include "tests/relief/ReliefCommandFixture.h"

#include "kernel/ToolTable.h"
#include "platform/HToolProfile.h"
#include "relief/machining/ReliefLevels.h"
#include "relief/machining/ToolOffset.h"
#include "relief/workspace/ReliefSingleLayerCommands.h"
#include "state/GeneralSettings.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "vectordata/PathView3D.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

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

// A click beside the cells leaves the row being edited where it is; one on a cell moves there.
TEST_F(ReliefToolCorrectionSession, AClickBesideTheCellsStaysOnTheRowItEnded) {
    Host().ScriptWait(200);
    SessionTest::ScriptClick(8 * 20 + 20, 16 * 14 + 8); // the cell of row 2: the mode
    SessionTest::ScriptClick(20, 16 * 15 + 8);          // the label of row 3
    Host().ScriptText("3");                             // still the mode: the tip
    Key(host::VkReturn, 28);
    Key(host::VkF1, 59);
    Run(1756);
    const TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    EXPECT_EQ(job.Role[0].Tool, 4);
    EXPECT_EQ(job.Role[0].RecordMark, 3);
    EXPECT_EQ(job.Role[0].ToolCorrectionSwitch, 'J');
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

// ---- Contour-level machining (1761) ------------------------------------------------------------

// A stepped relief 40 x 40 mm at a pitch of 0.25 mm: 3 mm high within 10 mm of the centre
// (20, 20), 6 mm within 4 mm of it, 0 around.
constexpr float kPitch = 0.25f, kCentre = 20, kOuterHalf = 10, kInnerHalf = 4;
constexpr float kToolRadius = 1.0f;

TRows SteppedRows() {
    TRows rows(161, std::vector<int16_t>(161, 0));
    for (int r = 0; r < 161; ++r)
        for (int c = 0; c < 161; ++c) {
            const float d =
                std::max(std::fabs(c * kPitch - kCentre), std::fabs(r * kPitch - kCentre));
            rows[size_t(r)][size_t(c)] = d <= kInnerHalf ? 600 : d <= kOuterHalf ? 300 : 0;
        }
    return rows;
}

// How far a point lies outside the square of that half width around the centre (0 inside).
float OutsideSquare(float x, float y, float half) {
    const float dx = std::max(0.0f, std::fabs(x - kCentre) - half);
    const float dy = std::max(0.0f, std::fabs(y - kCentre) - half);
    return std::hypot(dx, dy);
}

class ContourLevelSession : public ReliefToolCorrectionSession {
  protected:
    void SetUp() override {
        ReliefToolCorrectionSession::SetUp();
        const TRows rows = SteppedRows();
        WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, kPitch, 0, 0, 0, 600), rows));
        TToolRecord t{};
        InitToolRecord(t, 3);
        t.FrS = kToolRadius; // a flat cutter of 2 mm
        t.SnR = kToolRadius;
        t.FEt = 20;
        t.VXY = 1;
        t.EVZ = 1;
        t.WSt = 7;
        PutTool(t, 6);
        TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
        job.Role[0].Tool = 6;
        job.Role[0].Layers = 3;
        job.Role[0].RecordMark = 0;
        WriteGroup(job);
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.ReliefReductionChoice = 1; // a plain copy
        WriteGroup(g);
    }
    void WallAngle(float degrees) {
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.EntryAngle = degrees;
        WriteGroup(g);
    }
    // The records of path layer file 0 after its tool block.
    std::vector<TVectorRecord> Paths(std::string& head) {
        const std::string bytes = ReadFile(PhotoLayerFileName(0));
        std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
        std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
        head = bytes.substr(0, std::min(bytes.size(), 12 * sizeof(TVectorRecord)));
        return r.size() > 12 ? std::vector<TVectorRecord>(r.begin() + 12, r.end())
                             : std::vector<TVectorRecord>{};
    }
    // Every cut lies outside the material of its level by the tool's radius (never into it) and
    // within two pitches of that (the slice is grown by one point before it is traced).
    void ExpectLevelsAroundTheSteps(bool wallsRamp) {
        std::string head;
        const std::vector<TVectorRecord> paths = Paths(head);
        ASSERT_FALSE(paths.empty());
        // The block in front is the one the tool's block writer gives path layer file 0.
        const std::string kept = ReadFile(PhotoLayerFileName(0));
        ASSERT_TRUE(StartPLayerWithToolBlock(0, 6));
        EXPECT_EQ(ReadFile(PhotoLayerFileName(0)), head);
        WriteFile(PhotoLayerFileName(0), kept);
        // Level 1 at 2 mm cuts around the inner step, levels 2 and 3 (4 and 6 mm) around the
        // outer one.
        std::map<float, int> cutsAt;
        int between = 0; // cuts on the ramps down the walls
        for (const TVectorRecord& r : paths) {
            ASSERT_TRUE(r.Op == OpMove || r.Op == OpLine3D) << +r.Op;
            if (r.Op != OpLine3D) continue;
            const float x = r.X, y = r.Y, z = r.Z;
            float level = 0;
            for (float at : {2.0f, 4.0f, 6.0f})
                if (std::fabs(z - at) < 1e-3f) level = at;
            EXPECT_TRUE(level != 0 || wallsRamp) << "a cut between the levels at " << z;
            EXPECT_GE(z, 0.0f);
            EXPECT_LE(z, 6.0f);
            if (level != 0) ++cutsAt[level];
            if (level == 0) ++between;
            // Level 1 reaches from 0 to 2 mm, levels 2 and 3 from 2 to 6: a ramp's start at the
            // bottom of a level lies at the top of the one before.
            bool around = false;
            for (const float half : {kInnerHalf, kOuterHalf}) {
                if ((half == kInnerHalf && z > 2 + 1e-3f) || (half == kOuterHalf && z < 2 - 1e-3f))
                    continue;
                const float d = OutsideSquare(x, y, half);
                around |= d >= kToolRadius - 0.02f && d <= kToolRadius + 2 * kPitch + 0.02f;
            }
            EXPECT_TRUE(around) << x << "," << y << " at " << z;
        }
        for (float z : {2.0f, 4.0f, 6.0f}) EXPECT_GT(cutsAt[z], 20) << z;
        if (wallsRamp) EXPECT_GT(between, 0);
    }
};

TEST_F(ContourLevelSession, ThreeLevelsOfASteppedReliefCutAroundItsStepsBehindTheToolBlock) {
    WallAngle(0); // no wall offset, never one of t / 0
    Host().ScriptWait(200);
    Key(host::VkF1, 59);
    Run(1761);
    EXPECT_LE(PendingErrorCode, 0);
    ExpectLevelsAroundTheSteps(false);
    const TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    EXPECT_EQ(+job.Role[0].RecordMark, 2);
    EXPECT_EQ(+job.Role[0].Layers, 3);
    EXPECT_TRUE(ClearingOptionEquals(1)) << "the path view learns of the paths";
}

TEST_F(ContourLevelSession, WallsEnterEachLevelDownARampAndTheLevelsAreTyped) {
    WallAngle(30);
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    job.Role[0].Layers = 7;
    WriteGroup(job);
    Host().ScriptWait(200);
    Key(host::VkReturn, 28); // the tool as it is
    Host().ScriptText("3");
    Key(host::VkReturn, 28);
    Key(host::VkF1, 59);
    Run(1761);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_EQ(+ReadGroup<TReliefMillingJob>().Role[0].Layers, 3);
    ExpectLevelsAroundTheSteps(true);
}

TEST_F(ContourLevelSession, AToolWithoutFeedsIsRefusedAndNothingIsMade) {
    TToolRecord t;
    ReadToolRecord(t, 6);
    t.VXY = 0;
    PutTool(t, 6);
    Host().ScriptWait(200);
    Key(host::VkF1, 59);
    Key(host::VkReturn, 28); // message 508
    Run(1761);
    EXPECT_FALSE(std::filesystem::exists(Path(PhotoLayerFileName(0))));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
