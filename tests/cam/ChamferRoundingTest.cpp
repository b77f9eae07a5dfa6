// Sessions of command 714 on the two squares of layer 0: the edge menu answered by a click, the
// dialog confirmed with the stored settings; each pass a block of the tool at the pass's depth
// with the path at the pass's offset from the squares, stored as a radius correction; one undo.
#include "cam/contour/ContourOperations.h"

#include "platform/HIconMenu.h"
#include "tests/cam/ContourOperationFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(RoundingPasses, FollowTheQuarterCircle) {
    // Radius 2 with a ball of 1 in two steps: at 22.5 and 45 degrees.
    const auto passes = RoundingPasses(2, 1, 2);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_NEAR(passes[0].Offset, 2 - 3 * std::sin(M_PI / 8), 1e-5);
    EXPECT_TRUE(passes[0].Sunk);
    EXPECT_NEAR(passes[0].Depth, 3 * (1 - std::cos(M_PI / 8)), 1e-5);
    EXPECT_NEAR(passes[1].Offset, 3 * std::sin(M_PI / 4) - 2, 1e-5);
    EXPECT_FALSE(passes[1].Sunk);
    EXPECT_NEAR(passes[1].Depth, 3 * (1 - std::cos(M_PI / 4)), 1e-5);
    EXPECT_FLOAT_EQ(RoundingPasses(1, 0.4142f, 2)[1].Offset, 0.01f) << "held at 0.01";
}

class EdgeSession : public ContourOperationTest {
  protected:
    void SetUp() override {
        ContourOperationTest::SetUp();
        TToolRecord v;
        InitToolRecord(v, 1);
        v.FWi = 45, v.FEt = 2, v.FrS = 0.1f, v.VXY = 10, v.EVZ = 5, v.WSt = 6;
        PutTool(v, 6);
        TToolRecord ball;
        InitToolRecord(ball, 1);
        ball.FWi = 0, ball.FrK = 1, ball.FrS = 1, ball.FEt = 5, ball.VXY = 10, ball.EVZ = 5;
        ball.WSt = 7;
        PutTool(ball, 7);
        settings.ChamferTool = 6, settings.RoundingTool = 7, settings.TargetLayer = 2;
        settings.MillingDirection = 1, settings.ChamferWidth = 1, settings.ChamferExtraDepth = 0.2f;
        settings.RoundingRadius = 2, settings.RoundingSteps = 2;
        WriteParamGroup(kCamOpGroup, settings);
    }
    // Chooses the entry of the edge menu, then confirms the dialog.
    void RunEntry(int entry) {
        ClickEntry(entry);
        Host().ScriptKey(Key(host::VkF1, 59));
        Run(714);
    }
    // A click on an entry of the menu that is open (where it lies is known only then).
    void ClickEntry(int entry) {
        Host().ScriptWait(20);
        for (bool down : {true, false}) {
            Host().ScriptCall([this, entry, down] {
                const TButtonRect r = IconMenuEntryRect(entry);
                const int x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
            Host().ScriptWait(60);
        }
        Host().ScriptWait(60);
    }
    struct Block {
        TToolRecord tool;
        std::vector<Polyline> paths;
    };
    // The blocks of layer 2 in their order.
    std::vector<Block> Blocks() {
        const auto recs = ReadRecords(Layer(2));
        std::vector<Block> out;
        for (size_t i = 0; i + kToolBlockHead < recs.size();) {
            TToolBlock b;
            std::memcpy(b.Rec, &recs[i], sizeof(TVectorRecord) * kToolBlockHead);
            Block block;
            InitToolRecord(block.tool, 1);
            ToolFromBlock(b, block.tool);
            size_t end = i + kToolBlockHead;
            while (end < recs.size() && recs[end].Op != OpToolEnd) ++end;
            block.paths = PathsOf({recs.begin() + i + kToolBlockHead, recs.begin() + end});
            out.push_back(block);
            i = end + 1;
        }
        return out;
    }
    // Every sample of the paths at the distance from the squares, inside or outside them; the
    // polygon round an outer corner may stand out of its arc by a little.
    void ExpectAt(const std::vector<Polyline>& paths, double d, bool inside) {
        const std::vector<Polyline> walls = {Rectangle(10, 10, 30, 30), Rectangle(50, 10, 60, 20)};
        ASSERT_EQ(paths.size(), 2u);
        for (const Pt& p : Samples(paths, 0.25)) {
            EXPECT_NEAR(DistanceTo(p, walls), d, 2e-3 + 0.02 * d) << p.x << "," << p.y;
            EXPECT_EQ(Inside(p, walls), inside) << p.x << "," << p.y;
        }
    }
};

// A 45 degree tool, width 1 and extra depth 0.2: 1.2 deep, 0.2 outside the edge.
TEST_F(EdgeSession, ChamferByWidthCutsInOnePassAtTheExtraDepthsOffset) {
    const auto before = Snapshot();
    const size_t store = ReadFile(kCamOperationStoreFile).size();
    RunEntry(1);
    const auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_NEAR(blocks[0].tool.FEt, 1.2, 1e-5);
    ExpectAt(blocks[0].paths, 0.2, false);
    const std::string s = ReadFile(kCamOperationStoreFile);
    ASSERT_EQ(s.size(), store + sizeof(TCamOperationHead) + sizeof(TCamOpSettings));
    TCamOpSettings ran;
    std::memcpy(&ran, s.data() + store + sizeof(TCamOperationHead), sizeof ran);
    EXPECT_EQ(+ran.FixedOffset, -1.0f) << "stored as after the pass";
    EXPECT_EQ(+ran.ToolNumber, 6);
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

// Radius 2 with a ball of 1 in two steps: the first pass inside, the second outside, each at its
// depth; the source stays and one undo takes both passes back.
TEST_F(EdgeSession, RoundingRunsItsPassesRoundTheQuarterCircle) {
    const auto before = Snapshot();
    RunEntry(3);
    const auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    const auto passes = RoundingPasses(2, 1, 2);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(blocks[k].tool.FEt, passes[k].Depth, 1e-5);
        ExpectAt(blocks[k].paths, passes[k].Offset, passes[k].Sunk);
    }
    EXPECT_EQ(ReadFile(Layer(0)), before.at(Layer(0)));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(Snapshot(), before);
}

// A chamfer deeper than the tool cuts is told and asked again; a cancel then changes nothing.
TEST_F(EdgeSession, AChamferTooDeepIsToldAndAskedAgain) {
    settings.ChamferWidth = 5;
    WriteParamGroup(kCamOpGroup, settings);
    const auto before = Snapshot();
    const int levels = UndoLevelsHeld();
    ClickEntry(1);
    Host().ScriptKey(Key(host::VkF1, 59));
    AnswerBoxes();
    Esc();
    Run(714);
    EXPECT_NE(TakeBox().find(GetText(4203, -39).str()), std::string::npos);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(UndoLevelsHeld(), levels);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
