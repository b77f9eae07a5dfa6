// The relief milling job's roles and its output: each role writes its path layer file behind its
// tool block, a role whose pattern fails mills nothing that an earlier run left behind, and the
// output merges the path layer files and offers them to the output route.
#include "relief/workspace/ReliefMillingJob.h"

#include "kernel/ToolBlocks.h"
#include "ncout/HandOver.h"
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/ErrorCodes.h"
#include "state/NcSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefFilterGrids.h"
#include "tests/support/PathRecords.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecs = std::vector<TVectorRecord>;

// A dome 5 mm high on 41 x 41 points, 0.5 mm apart in X and 1 mm in Y.
TRows Dome() {
    return MakeRows(41, 41, [](int r, int c) {
        const double d = std::hypot(r - 20, c - 20) / 20;
        return d >= 1 ? 0 : static_cast<int>(500 * (1 - d * d));
    });
}

class ReliefMillingRoles : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        WriteFile(kWorkReliefFile, ReliefBytes(Dome()));
        InitToolRecord(tool_, 0);
        tool_.FrK = 1.0f;
        tool_.SnR = 1.0f;
        tool_.FrS = 0;
        tool_.FWi = 0;
        relief_ = WorkFile(kWorkReliefFile);
        store_ = WorkFile(kVekArZw);
        run_.Relief = relief_.view();
        run_.ContourStore = store_.view();
        run_.Tolerance = 0.01f;
        run_.RampAngle = 30;
        run_.StepPercent = 50;
        run_.Letter = 'B';
    }
    TRecs Records(const std::string& name) {
        const std::string bytes = ReadFile(name);
        TRecs v(bytes.size() / sizeof(TVectorRecord));
        if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TVectorRecord));
        return v;
    }
    void Write(const std::string& name, const TRecs& v) {
        WriteFile(name, std::string(reinterpret_cast<const char*>(v.data()),
                                    v.size() * sizeof(TVectorRecord)));
    }
    // The head of the file is the tool block of the slot, made for relief paths.
    void ExpectToolBlock(const TRecs& v, int slot) {
        ASSERT_GE(v.size(), size_t(kToolBlockHead));
        EXPECT_EQ(+v[3].Op, +OpToolNumber);
        EXPECT_EQ(RecordZInt(v[3]), slot);
        EXPECT_EQ(+v[9].X, float(PathKindRelief));
    }
    TToolRecord tool_{};
    Str255 relief_, store_;
    TReliefRoleRun run_;
};

TEST_F(ReliefMillingRoles, EachRoleWritesItsLayerFileBehindItsToolBlock) {
    struct TCase {
        int role;
        int slot;
    };
    for (const TCase c : {TCase{1, 2}, TCase{2, 1}, TCase{3, 0}}) {
        SCOPED_TRACE(c.role);
        const int errorClass = c.role == 1   ? MillReliefRole1(run_, tool_)
                               : c.role == 2 ? MillReliefRole2(run_, tool_)
                                             : MillReliefRole3(run_, tool_);
        EXPECT_EQ(errorClass, 0);
        const TRecs v = Records(PhotoLayerFileName(c.slot));
        ExpectToolBlock(v, c.slot);
        // The paths behind the block stay over the relief and reach down into it.
        int cutting = 0;
        float deepest = 0;
        for (size_t k = kToolBlockHead; k < v.size(); ++k) {
            if (v[k].Op != OpLine3D && v[k].Op != OpLine) continue;
            ++cutting;
            EXPECT_GE(+v[k].X, 10.0f - 1e-3f);
            EXPECT_LE(+v[k].X, 30.0f + 1e-3f);
            EXPECT_GE(+v[k].Y, -5.0f - 1e-3f);
            EXPECT_LE(+v[k].Y, 35.0f + 1e-3f);
            deepest = std::max(deepest, +v[k].Z);
        }
        EXPECT_GT(cutting, 100);
        EXPECT_GT(deepest, 4.0f) << "the paths reach the foot of the dome";
        // The role's scratch reliefs are gone.
        EXPECT_FALSE(std::filesystem::exists(Path(kReliefMillingOffsetFile)));
        EXPECT_FALSE(std::filesystem::exists(Path(kReliefMillingSourceFile)));
    }
}

TEST_F(ReliefMillingRoles, ALetterRoleOneDoesNotMillLeavesTheToolBlockOnly) {
    run_.Letter = 'b';
    EXPECT_EQ(MillReliefRole1(run_, tool_), 0);
    const TRecs v = Records(PhotoLayerFileName(2));
    ExpectToolBlock(v, 2);
    EXPECT_EQ(v.size(), size_t(kToolBlockHead));
}

TEST_F(ReliefMillingRoles, AFailingHatchStopsTheRoleAndMillsNoEarlierPattern) {
    // An earlier run's pattern is still there; the contour store holds nothing to hatch.
    Write(kVekAR1, Square(12, 2, 10));
    Write(kVekArZw, {});
    run_.Letter = 'A';
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(MillReliefRole3(run_, tool_), 4);
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::HatchNoData)) << "shown by the workspace";
    const TRecs v = Records(PhotoLayerFileName(0));
    ExpectToolBlock(v, 0);
    EXPECT_EQ(v.size(), size_t(kToolBlockHead)) << "no path of the old pattern";
    EXPECT_TRUE(Records(kVekAR1).empty());
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(ReliefMillingRoles, AnOffsetFailureLeavesNoPathFile) {
    WriteFile(kWorkReliefFile, "short");
    EXPECT_EQ(MillReliefRole1(run_, tool_), 1);
    EXPECT_FALSE(std::filesystem::exists(Path(PhotoLayerFileName(2))));
    EXPECT_EQ(MillReliefRole3(run_, tool_), 1);
    EXPECT_FALSE(std::filesystem::exists(Path(PhotoLayerFileName(0))));
}

// ---- The output ---------------------------------------------------------------------------------

class ReliefPathOutput : public ReliefMillingRoles {
  protected:
    void SetUp() override {
        ReliefMillingRoles::SetUp();
        offered_.clear();
        SharedDialogs.ShowExportMenu = [](std::string_view file) { offered_ = std::string(file); };
        FrameServices.DispatchFileCommand = [](uint16_t command, std::string_view file, bool) {
            offered_ = std::to_string(command) + ":" + std::string(file);
            return true;
        };
    }
    void TearDown() override {
        SharedDialogs = TSharedDialogsState{};
        FrameServices = TFrameServicesState{};
        ReliefMillingRoles::TearDown();
    }
    // A path layer file: the tool block of the slot and a square path behind it.
    void LayerFile(int slot) {
        TToolBlock block;
        FillToolBlock(uint16_t(slot), tool_, block, PathKindRelief);
        TRecs v(block.Rec, block.Rec + kToolBlockHead);
        for (const TVectorRecord& r : Square(float(slot), 0, 5)) v.push_back(r);
        v.push_back(block.Rec[12]);
        Write(PhotoLayerFileName(slot), v);
    }
    // A box is answered and its text kept.
    std::string Refusal(bool& offered) {
        Messages.LastBoxText.clear();
        Host().ScriptKey(Key(host::VkReturn, 28));
        offered = OutputReliefPaths();
        Host().ClearScript();
        return Messages.LastBoxText;
    }
    static inline std::string offered_;
};

TEST_F(ReliefPathOutput, RefusesWithoutPathsAndWithoutTheReliefPathMark) {
    bool offered = true;
    EXPECT_EQ(Refusal(offered), ErrorTextByNumber(42).str());
    EXPECT_FALSE(offered);
    LayerFile(0);
    EXPECT_EQ(Refusal(offered), ErrorTextByNumber(1254).str());
    EXPECT_FALSE(offered);
    EXPECT_TRUE(offered_.empty());
}

// To a machine-control program the paths go only when the target's program is set: a WinPC-NC
// target without its program is refused with the reason.
TEST_F(ReliefPathOutput, TheHandOverToWinPcNcNeedsItsProgram) {
    LayerFile(0);
    SetReliefPathViewValue(5);
    SetOutputRoute(2);
    TNcOutputSettings g{};
    ReadNcOutputSettings(g);
    g.HandOverMode = HandOverWinPcNcIso;
    g.WinPcNcProgram = "";
    WriteNcOutputSettings(g);
    Messages.LastBoxText.clear();
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28));
    offered_.clear();
    EXPECT_FALSE(OutputReliefPaths());
    EXPECT_TRUE(offered_.empty()) << "nothing handed over";
    EXPECT_NE(Messages.LastBoxText.find(GetText(3908, -39).str()), std::string::npos)
        << Messages.LastBoxText;
}

// A target that is no automatic one: the automatic targets are offered first, here Mach3, which
// needs no program, and the paths go to it.
TEST_F(ReliefPathOutput, TheHandOverOffersTheAutomaticTargetsWhenNoneIsSet) {
    LayerFile(0);
    SetReliefPathViewValue(5);
    SetOutputRoute(2);
    TNcOutputSettings g{};
    ReadNcOutputSettings(g);
    g.HandOverMode = HandOverEdiTasc;
    WriteNcOutputSettings(g);
    Messages.LastBoxText.clear();
    Host().ScriptWait(100);
    ScriptIconMenuClick(5); // "Mach3"
    ScriptEscapes(1);       // its data file stays
    offered_.clear();
    EXPECT_TRUE(OutputReliefPaths());
    EXPECT_EQ(offered_, "3113:" + WorkFile(kVekAR1).str());
    EXPECT_TRUE(Messages.LastBoxText.empty()) << Messages.LastBoxText;
    ReadNcOutputSettings(g);
    EXPECT_EQ(+g.HandOverMode, HandOverMach3);
}

TEST_F(ReliefPathOutput, MergesTheLayerFilesAndOffersThemByTheRoute) {
    LayerFile(0);
    LayerFile(2);
    SetReliefPathViewValue(5);
    struct TCase {
        uint8_t route;
        bool offered;
        std::string seen;
    };
    const std::string merged = WorkFile(kVekAR1).str();
    // The hand-over goes to Mach3, an automatic target that needs no program.
    TNcOutputSettings g{};
    ReadNcOutputSettings(g);
    g.HandOverMode = HandOverMach3;
    WriteNcOutputSettings(g);
    for (const TCase& c :
         {TCase{0, true, merged}, TCase{2, true, "3113:" + merged}, TCase{3, false, ""}}) {
        SCOPED_TRACE(int(c.route));
        SetOutputRoute(c.route);
        offered_.clear();
        EXPECT_EQ(OutputReliefPaths(), c.offered);
        EXPECT_EQ(offered_, c.seen);
        // Both files in the merged file, the roughing tool's first.
        const TRecs v = Records(kVekAR1);
        ASSERT_EQ(v.size(), 2 * size_t(kToolBlockHead + 6));
        EXPECT_EQ(RecordZInt(v[3]), 2);
        EXPECT_EQ(RecordZInt(v[kToolBlockHead + 6 + 3]), 0);
        EXPECT_EQ(Program.MainFrameActive, 1);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
