// Milling a relief in depth slices: the thickness and count that go together and the slabs of a
// height range, the relief of one slab and the area it occupies, and the command run headless on
// a stepped relief: each slab's relief, area and paths looked at in its result menu, the whole
// relief back at the end, also after a stop.
#include "tests/relief/ReliefCommandFixture.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/HMessages.h"
#include "platform/ParamDefaults.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefSlabs.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(ReliefSlabPlan, ThicknessAndCountGoTogether) {
    EXPECT_EQ(SlabCountForThickness(9, 3), 3);
    EXPECT_EQ(SlabCountForThickness(9, 3.01f), 3); // a little thicker: still three
    EXPECT_EQ(SlabCountForThickness(9, 2.99f), 4);
    EXPECT_EQ(SlabCountForThickness(9, 9), 1);
    EXPECT_EQ(SlabCountForThickness(9, 0), 1);
}

TEST(ReliefSlabPlan, SlabsRunFromTheTopDown) {
    struct TCase {
        float lowest, highest, thickness;
        size_t count;
    };
    const TCase cases[] = {
        {0, 9, 3, 3},      {0, 9, 3.01f, 3}, {0, 9, 9, 1},
        {0, 9, 4, 3},      {2, 2.01f, 1, 1}, // a range below the tolerance: one slab
        {0, 9, 2.995f, 3},                   // the rest of 0.015 mm is below the tolerance
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.thickness);
        const std::vector<TReliefSlab> slabs = PlanReliefSlabs(c.lowest, c.highest, c.thickness);
        ASSERT_EQ(slabs.size(), c.count);
        EXPECT_FLOAT_EQ(slabs.front().Top, c.highest);
        for (size_t i = 0; i < slabs.size(); ++i) {
            EXPECT_NEAR(slabs[i].Top - slabs[i].Bottom, c.thickness, 1e-5);
            if (i > 0) EXPECT_FLOAT_EQ(slabs[i].Top, slabs[i - 1].Bottom);
        }
        EXPECT_LE(slabs.back().Bottom - c.lowest, kSlabFloorTolerance);
    }
}

TEST(ReliefSlabPlan, StepsAreHeldToTheRelief) {
    TReliefHeader h{};
    h.ZStep = 0.01f, h.ZOffset = 1.0f, h.MinHeight = 0, h.MaxHeight = 900;
    const TSlabSteps top = ReliefSlabSteps(h, {10.0f, 7.0f});
    EXPECT_EQ(top.Lower, 600);
    EXPECT_EQ(top.Upper, 900);
    const TSlabSteps floor = ReliefSlabSteps(h, {2.5f, -0.5f});
    EXPECT_EQ(floor.Lower, 0);
    EXPECT_EQ(floor.Upper, 150);
}

// A stepped pyramid on 40 x 40 points at 0.5 mm, Z step 0.01 mm: 0 around, 3 mm on the middle
// 24 x 24 points, 6 mm on 12 x 12, 9 mm on 4 x 4.
TRows SteppedRows() {
    TRows rows(40, std::vector<int16_t>(40, 0));
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) {
            const int d = std::max(std::abs(2 * r - 39), std::abs(2 * c - 39)); // odd, 1 .. 39
            rows[size_t(r)][size_t(c)] = int16_t(d < 4 ? 900 : d < 12 ? 600 : d < 24 ? 300 : 0);
        }
    return rows;
}

class SliceMilling : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        // The factory settings of the groups the milling job reads.
        std::vector<std::vector<uint8_t>> kept;
        for (int16_t g = 0; g < kParamGroupCount; ++g) kept.push_back(ReadParamGroupBytes(g));
        SetDefaultParams();
        for (int16_t g = 0; g < kParamGroupCount; ++g)
            if (g != 0 && g != 5 && g != 7 && g != TReliefMillingJob::kGroup)
                WriteParamGroup(g, kept[size_t(g)].data(), uint16_t(kept[size_t(g)].size()));
        EnsureReliefStartTool(199);
        TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
        job.Role[0].Tool = 199;
        job.Role[0].Letter = 'B';
        WriteGroup(job);
        std::vector<uint8_t> g29 = ReadParamGroupBytes(29);
        PutGroupField(g29, 19, 3.0f); // the margin round a slab's area
        WriteParamGroup(29, g29.data(), uint16_t(g29.size()));
        const TRows rows = SteppedRows();
        WriteFile(kWorkReliefFile, Bytes(HeaderFor(rows, 0.5f, 20, 10, 0, 900), rows));
        whole_ = ReadFile(kWorkReliefFile);
    }
    // The job dialog of a slab confirmed.
    void ConfirmJob() {
        Host().ScriptWait(200);
        Host().ScriptKey(Key(host::VkF1, 59));
        Host().ScriptWait(50);
    }
    struct TSlabSeen {
        TReliefFileContents relief;
        float minZ = 1e9f, maxZ = -1e9f, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        size_t points = 0;
        bool wholeWaits = false;
    };
    // After each slab's milling the 3D path view comes up: there the test looks at the slab's
    // relief, the path points of role 1's file behind its tool block and the whole relief
    // waiting, and answers the result menu that follows with the entry given (5 the next slab,
    // whose job dialog it then confirms).
    void SetUpSlabWatch(int answer) {
        watched_ = this;
        answer_ = answer;
        SharedDialogs.Show3DPathView = [](uint8_t flags) {
            if (flags == 130 && watched_) watched_->LookAtSlab();
            return false;
        };
    }
    void TearDown() override {
        watched_ = nullptr;
        SharedDialogs.Show3DPathView = [](uint8_t) { return false; };
        ReliefCommandSession::TearDown();
    }
    void LookAtSlab() {
        TSlabSeen s;
        s.relief = Work();
        s.wholeWaits = ReadFile(kRelief2File) == whole_;
        const std::string bytes = ReadFile(PhotoLayerFileName(2));
        const size_t n = bytes.size() / sizeof(TVectorRecord);
        for (size_t i = kToolBlockHead; i < n; ++i) {
            TVectorRecord r;
            std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
            if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
            const float x = r.X, y = r.Y, z = r.Z;
            s.minZ = std::min(s.minZ, z), s.maxZ = std::max(s.maxZ, z);
            s.minX = std::min(s.minX, x), s.maxX = std::max(s.maxX, x);
            s.minY = std::min(s.minY, y), s.maxY = std::max(s.maxY, y);
            ++s.points;
        }
        seen_.push_back(s);
        if (seen_.size() == 1 && grabResult_) {
            Host().ScriptWait(100);
            Host().ScriptCall([this] { result_ = Host().Fb(); });
        }
        Menu(answer_);
        if (answer_ == 5) ConfirmJob();
        if (answer_ == 0) { // cancel, then Yes to stopping
            Host().ScriptWait(100);
            Host().ScriptKey(Key(host::VkReturn, 28));
        }
    }
    static inline SliceMilling* watched_ = nullptr;
    int answer_ = 5;
    bool grabResult_ = false;
    std::vector<TSlabSeen> seen_;
    host::Framebuffer result_;
    std::string whole_;
};

TEST_F(SliceMilling, ASlabHoldsItsHeightsAndItsOccupiedArea) {
    const std::string in = Path(kWorkReliefFile).string(), out = Path("OUT.TMR").string();
    const TRows rows = SteppedRows();
    TNoProgress none;
    ASSERT_EQ(CutReliefHeightSlab(in, out, 300, 600, none), TReliefKernelError::None);
    TReliefGrid slab;
    ASSERT_EQ(LoadAnyReliefGrid(out, slab), TReliefLoadError::None);
    EXPECT_EQ(slab.Header.MinHeight, 300);
    EXPECT_EQ(slab.Header.MaxHeight, 600);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c)
            EXPECT_EQ(slab.Rows[size_t(r)][size_t(c)],
                      std::clamp<int16_t>(rows[size_t(r)][size_t(c)], 300, 600));
    TGridIndexBox area{};
    ASSERT_TRUE(FindOccupiedArea(out, area, none));
    // Above 3 mm: the 12 x 12 points of the middle.
    EXPECT_EQ(area.FirstColumn, 14);
    EXPECT_EQ(area.LastColumn, 25);
    EXPECT_EQ(area.FirstRow, 14);
    EXPECT_EQ(area.LastRow, 25);
    // A margin of 1 mm is two points each way, held to the relief.
    const TGridIndexBox wide = WidenGridArea(slab.Header, area, 1.0f);
    EXPECT_EQ(wide.FirstColumn, 12);
    EXPECT_EQ(wide.LastRow, 27);
    const TGridIndexBox all = WidenGridArea(slab.Header, area, 100.0f);
    EXPECT_EQ(all.FirstColumn, 0);
    EXPECT_EQ(all.LastColumn, 39);
    // A damaged header's pitch far below the margin widens to the whole relief.
    TReliefHeader tiny = slab.Header;
    tiny.PitchX = tiny.PitchY = 1e-38f;
    const TGridIndexBox whole = WidenGridArea(tiny, area, 5.0f);
    EXPECT_EQ(whole.FirstRow, 0);
    EXPECT_EQ(whole.LastRow, 39);
    // A slab above everything occupies nothing.
    ASSERT_EQ(CutReliefHeightSlab(in, out, 900, 900, none), TReliefKernelError::None);
    EXPECT_FALSE(FindOccupiedArea(out, area, none));
}

TEST_F(SliceMilling, ASteppedReliefIsMilledInItsThreeSlabs) {
    SetUpSlabWatch(5);
    grabResult_ = true;
    host::Framebuffer menu;
    Host().ScriptWait(100);
    Host().ScriptCall([this, &menu] { menu = Host().Fb(); });
    Menu(5); // start with 3 slabs of 3 mm, each on its area and a margin of 3 mm
    ConfirmJob();
    Run(1759);
    const std::vector<TSlabSeen>& seen = seen_;
    const host::Framebuffer& result = result_;
    ASSERT_EQ(seen.size(), 3u);
    // Each slab: the area above its floor with six points (3 mm) of margin, its heights from its
    // floor to its top.
    const int sides[3] = {4 + 12, 12 + 12, 24 + 12};
    const float floors[3] = {6, 3, 0};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TSlabSeen& s = seen[size_t(k)];
        const TReliefHeader& h = s.relief.Header;
        EXPECT_EQ(h.Columns, sides[k]);
        EXPECT_EQ(h.Rows, sides[k]);
        EXPECT_NEAR(h.ZOffset + h.MinHeight * h.ZStep, floors[k], 1e-4);
        EXPECT_NEAR(h.ZOffset + h.MaxHeight * h.ZStep, floors[k] + 3, 1e-4);
        // The area lies centred on the pyramid at (29.75, 19.75).
        const float half = float(sides[k] - 1) * 0.5f / 2;
        EXPECT_NEAR(h.OriginX, 29.75f - half, 1e-4);
        EXPECT_NEAR(h.OriginY, 19.75f - half, 1e-4);
        EXPECT_TRUE(s.wholeWaits);
        // The slab's paths stay within its area (the tool's centre on it) and its depth.
        EXPECT_GT(s.points, 10u);
        EXPECT_GE(s.minX, h.OriginX - 1e-3);
        EXPECT_LE(s.maxX, h.OriginX + float(sides[k] - 1) * 0.5f + 1e-3);
        EXPECT_GE(s.minY, h.OriginY - 1e-3);
        EXPECT_LE(s.maxY, h.OriginY + float(sides[k] - 1) * 0.5f + 1e-3);
        // The job takes the slab's own height range, 0 .. 3 mm: the paths span it, no deeper
        // than the job's 0.1 mm below its floor.
        EXPECT_GE(s.minZ, -0.1f - 1e-3);
        EXPECT_LE(s.maxZ, 3.0f + 1e-3);
        EXPECT_GE(s.maxZ - s.minZ, 2.9f);
    }
    EXPECT_EQ(ReadFile(kWorkReliefFile), whole_);
    EXPECT_FALSE(std::filesystem::exists(Path(kRelief2File)));
    ASSERT_GT(menu.width, 0);
    ASSERT_GT(result.width, 0);
    const bool a = MatchReferencePicture(menu, "tests/relief/data/SliceMillingMenu.png");
    const bool b = MatchReferencePicture(result, "tests/relief/data/SliceResultMenu.png");
    if (!a || !b) GTEST_SKIP() << "wrote the reference";
}

TEST_F(SliceMilling, WithoutExtractEachSlabIsMilledOnTheWholeRelief) {
    SetUpSlabWatch(5);
    host::Framebuffer menu;
    Menu(3); // the extract switch off
    Host().ScriptWait(100);
    Host().ScriptCall([this, &menu] { menu = Host().Fb(); });
    Menu(2); // four slabs
    Type({"4"});
    Menu(5);
    ConfirmJob();
    Run(1759);
    const std::vector<TSlabSeen>& seen = seen_;
    ASSERT_EQ(seen.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const TReliefHeader& h = seen[size_t(k)].relief.Header;
        EXPECT_EQ(h.Columns, 40);
        EXPECT_EQ(h.Rows, 40);
        EXPECT_NEAR(h.ZOffset + h.MaxHeight * h.ZStep, 9 - 2.25f * float(k), 0.006);
        EXPECT_NEAR(h.ZOffset + h.MinHeight * h.ZStep, 9 - 2.25f * float(k + 1), 0.006);
    }
    EXPECT_EQ(ReadFile(kWorkReliefFile), whole_);
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/SliceMillingMenuCount.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(SliceMilling, StoppingInTheResultMenuRestoresTheWholeRelief) {
    SetUpSlabWatch(0); // the result menu cancelled: stop
    Menu(5);
    ConfirmJob();
    Run(1759);
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(ReadFile(kWorkReliefFile), whole_);
    EXPECT_FALSE(std::filesystem::exists(Path(kRelief2File)));
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(SliceMilling, ACancelledJobAsksAndStopsWithTheReliefRestored) {
    Menu(5);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkEscape, 1)); // the job dialog cancelled
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28)); // stop: Yes
    Run(1759);
    EXPECT_EQ(ReadFile(kWorkReliefFile), whole_);
    EXPECT_FALSE(std::filesystem::exists(Path(kRelief2File)));
    EXPECT_FALSE(std::filesystem::exists(Path(PhotoLayerFileName(2))));
}

TEST_F(SliceMilling, WithoutAWorkingReliefMessage42) {
    WriteFile(kWorkReliefFile, "");
    Messages.LastBoxText.clear();
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(1759);
    EXPECT_EQ(Messages.LastBoxText, ErrorTextByNumber(42).str());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
