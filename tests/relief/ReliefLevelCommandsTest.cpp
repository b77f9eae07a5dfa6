// Layer machining (1760) and Z-level machining (1785) run headless through the workspace's table
// on a stepped relief: the levels and their depths in "PLayer0.TMP" behind its tool block, paths
// that keep the tool out of what stands higher at each level, and the dialogs as drawn.
#include "tests/relief/ReliefCommandFixture.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/HCommandBar.h"
#include "platform/ParamDefaults.h"
#include "relief/workspace/ReliefLevelCommands.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "state/GeneralSettings.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "tests/construct/PathGeometry.h"
#include "tests/support/Reference.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using pathgeo::PathsOf;
using pathgeo::TRecs;

// The stepped relief: 81 x 81 points at 0.5 mm from (20, 10), squares of half side 15, 10 and 5
// mm around its middle standing 1, 2 and 3 mm high on a floor at 0.
constexpr float kPitch = 0.5f, kOriginX = 20, kOriginY = 10, kMiddle = 20;
constexpr int kSide = 81;
constexpr float kHalf[3] = {15, 10, 5};
constexpr int16_t kFlatTool = 5;
constexpr float kToolRadius = 1;

int16_t StepAt(float x, float y) {
    int16_t h = 0;
    for (int t = 0; t < 3; ++t)
        if (std::fabs(x - kMiddle) <= kHalf[t] && std::fabs(y - kMiddle) <= kHalf[t])
            h = static_cast<int16_t>(100 * (t + 1));
    return h;
}

// Half side of the square standing higher than a depth below the top (3 mm), the floor aside.
float HalfAbove(float depth) {
    const int tier = std::clamp(static_cast<int>(std::lround(3 - depth)), 1, 3);
    return kHalf[tier - 1];
}

double OutsideBy(const TVectorRecord& r, float half) {
    const double dx = std::fabs(r.X - kOriginX - kMiddle) - half;
    const double dy = std::fabs(r.Y - kOriginY - kMiddle) - half;
    if (dx <= 0 && dy <= 0) return std::max(dx, dy);
    return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

class ReliefLevelCommands : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        TRows rows(kSide, std::vector<int16_t>(kSide));
        for (int j = 0; j < kSide; ++j)
            for (int k = 0; k < kSide; ++k)
                rows[size_t(j)][size_t(k)] = StepAt(k * kPitch, (kSide - 1 - j) * kPitch);
        WriteFile(kWorkReliefFile,
                  Bytes(HeaderFor(rows, kPitch, kOriginX, kOriginY, 0, 300), rows));
        // A flat end mill of radius 1 mm.
        TToolRecord t{};
        InitToolRecord(t, 3);
        t.FrS = kToolRadius;
        t.FrK = 0;
        t.FWi = 0;
        t.VXY = 1;
        t.EVZ = 1;
        t.WSt = 1;
        PutTool(t, kFlatTool);
        PendingErrorCode = Code(ErrorCode::None);
    }
    void Wait(int ms = 100) { Host().ScriptWait(ms); }
    void Press(uint8_t vk, uint8_t scan) {
        Wait();
        Host().ScriptKey(Key(vk, scan));
    }
    void Confirm() { Press(host::VkF1, 59); }
    // A click at a screen pixel (the view's ScriptClick takes world points).
    void PixelClick(int x, int y, host::MouseButton button = host::MouseButton::Left) {
        SessionTest::ScriptClick(x, y, button);
    }
    void Escape() { Press(host::VkEscape, 1); }
    // The dialog as drawn, compared with its reference picture.
    void Picture(int x1, int y1, int x2, int y2, const std::string& name) {
        Wait(200);
        Host().ScriptCall([=] {
            const host::Framebuffer& fb = host::Current().Fb();
            host::Framebuffer part;
            part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    part.pixels[size_t((y - y1) * (x2 - x1 + 1) + (x - x1))] = fb.At(x, y);
            MatchReferencePicture(part, "tests/relief/data/" + name + ".png");
        });
    }
    TRecs Output() {
        const std::string bytes = ReadFile(PhotoLayerFileName(0));
        TRecs r(bytes.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
    // The paths behind the tool block, by depth.
    static std::map<float, TRecs> ByDepth(const TRecs& out) {
        std::map<float, TRecs> levels;
        for (size_t k = kToolBlockHead; k < out.size(); ++k)
            if (out[k].Op == OpLine3D) levels[+out[k].Z].push_back(out[k]);
        return levels;
    }
};

TEST_F(ReliefLevelCommands, LayerMachiningCutsEachLevelKeepingTheToolOffWhatStandsHigher) {
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    job.Role[0].Tool = kFlatTool;
    job.Role[0].Layers = 3;
    job.Role[0].StepPercent = 50;
    job.Role[0].LayerSwitch3 = 'N';
    job.Role[0].LayerAllowance = 0.5f;
    WriteGroup(job);
    Picture(0, 160, 448, 478, "LayerMachiningDialog");
    Confirm();
    Run(1760);
    EXPECT_LE(PendingErrorCode, 0);
    const TRecs out = Output();
    ASSERT_GT(out.size(), size_t(kToolBlockHead + 50));
    // The tool block of tool 5 as path layer 0.
    EXPECT_EQ(+out[0].Op, 1);
    EXPECT_EQ(+out[4].Op, 150);
    EXPECT_EQ(+out[4].Y, kToolRadius);
    EXPECT_EQ(RecordZInt(out[3]), 0);
    const auto levels = ByDepth(out);
    std::set<float> depths;
    for (const auto& l : levels) depths.insert(l.first);
    EXPECT_EQ(depths, (std::set<float>{1, 2, 3}));
    for (const auto& [depth, recs] : levels) {
        const float half = HalfAbove(depth);
        for (const TVectorRecord& r : recs) {
            ASSERT_GE(OutsideBy(r, half), kToolRadius) << depth << ": " << +r.X << " " << +r.Y;
            ASSERT_GE(+r.X, kOriginX - 1e-3);
            ASSERT_LE(+r.X, kOriginX + 40 + 1e-3);
        }
    }
    EXPECT_TRUE(ClearingOptionEquals(1)) << "the path view learns of the paths";
    EXPECT_EQ(ReadGroup<TReliefMillingJob>().Role[0].RecordMark, 2);
}

TEST_F(ReliefLevelCommands, ACancelledLayerDialogMakesNoPaths) {
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    job.Role[0].Tool = kFlatTool;
    WriteGroup(job);
    const std::vector<uint8_t> before = ReadParamGroupBytes(TReliefMillingJob::kGroup);
    Escape();
    Run(1760);
    EXPECT_EQ(ReadParamGroupBytes(TReliefMillingJob::kGroup), before);
    EXPECT_FALSE(std::filesystem::exists(Path(PhotoLayerFileName(0))));
}

TEST_F(ReliefLevelCommands, ZLevelMachiningHatchesEveryLayerBehindALaserToolBlock) {
    TZLevelMachining s = ReadGroup<TZLevelMachining>();
    s.LineDistance = 1;
    s.Overlap = 0;
    s.ZStep = 1;
    s.Directions = 2;
    s.Order = 1;
    WriteGroup(s);
    Picture(0, 160, 448, 319, "ZLevelMachiningDialog");
    Confirm();
    Run(1785);
    EXPECT_LE(PendingErrorCode, 0);
    const TRecs out = Output();
    ASSERT_GT(out.size(), size_t(kToolBlockHead + 50));
    EXPECT_EQ(+out[4].Op, 150);
    EXPECT_FLOAT_EQ(+out[4].Y, 0.5f); // the laser's radius: half the line width
    EXPECT_EQ(+out.back().Op, 9);     // the block is finished behind the paths
    EXPECT_FLOAT_EQ(+out[0].X, kOriginX);
    EXPECT_FLOAT_EQ(+out[1].X, kOriginX + 40);
    // The deepest layer first; every layer keeps off what stands higher and inside the relief.
    std::vector<float> order;
    for (size_t k = kToolBlockHead; k < out.size(); ++k)
        if (out[k].Op == OpLine3D && (order.empty() || order.back() != out[k].Z))
            order.push_back(+out[k].Z);
    EXPECT_EQ(order, (std::vector<float>{3, 2, 1}));
    for (const auto& [depth, recs] : ByDepth(out))
        for (const TVectorRecord& r : recs) {
            ASSERT_GE(OutsideBy(r, HalfAbove(depth)), kPitch) << depth << ": " << +r.X;
            ASSERT_GE(+r.X, kOriginX - 1e-3);
            ASSERT_LE(+r.Y, kOriginY + 40 + 1e-3);
        }
    // The working relief is back as it was.
    EXPECT_EQ(ReadRelief(ReadFile(kWorkReliefFile)).Header.Columns, kSide);
}

// The Z-level dialog lies from x 0 to 448 and y 160 to 319; row r's cell at text row 11 + r from
// text column 22, "OK" and "Abbruch" in the title bar.
constexpr int kZCellX = 8 * 22 + 20, kZLabelX = 20, kOkX = 434, kCancelX = 410, kTitleY = 171;
int ZRowY(int r) {
    return 16 * (11 + r) + 8;
}

TEST_F(ReliefLevelCommands, AClickOnACellEditsItsRowAndAClickBesideTheCellsStays) {
    TZLevelMachining s = ReadGroup<TZLevelMachining>();
    s.LineDistance = 1;
    s.ZStep = 1;
    // A click at x on row 6's line, a number typed, "OK" clicked.
    const auto clickTypeAndConfirm = [&](int x, const char* typed) {
        Wait(200);
        PixelClick(x, ZRowY(6));
        Host().ScriptText(typed);
        PixelClick(kOkX, kTitleY);
        EXPECT_TRUE(EditReliefZLevels(s));
        Host().ClearScript();
    };
    clickTypeAndConfirm(kZCellX, "0.5"); // the Z step
    EXPECT_FLOAT_EQ(+s.ZStep, 0.5f);
    EXPECT_FLOAT_EQ(+s.LineDistance, 1);
    clickTypeAndConfirm(kZLabelX, "0.25"); // the label: the line distance stays the row
    EXPECT_FLOAT_EQ(+s.LineDistance, 0.25f);
    EXPECT_FLOAT_EQ(+s.ZStep, 0.5f);
}

TEST_F(ReliefLevelCommands, TheRightButtonOrAbbruchCancelsTheZLevelDialog) {
    struct TCase {
        int x, y;
        host::MouseButton button;
    };
    for (const TCase& c : {TCase{kZCellX, ZRowY(3), host::MouseButton::Right},
                           TCase{kCancelX, kTitleY, host::MouseButton::Left}}) {
        TZLevelMachining s = ReadGroup<TZLevelMachining>();
        Wait(200);
        Host().ScriptText("7");
        PixelClick(c.x, c.y, c.button);
        EXPECT_FALSE(EditReliefZLevels(s)) << c.x;
        Host().ClearScript();
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
