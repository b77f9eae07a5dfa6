// The machining cycle on a profile drawn with Y as the depth: the profile checked and moved to
// the material top, the three variants behind a tool block of kind 60 (the copy, the hatch that
// clears the area above the profile and nothing below it, the passes at growing shares of the
// depth), and the command run from its dialog to the finished path file.
#include "cam/contour/ProfileCycle.h"

#include "state/WorkFiles.h"
#include "tests/cam/ContourOperationFixture.h"
#include "vectordata/Extents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ProfileCycle : public ContourOperationTest {
  protected:
    void SetUp() override {
        ContourOperationTest::SetUp();
        PutLayer(0, {});
        TCycleSettings c{};
        ReadParamGroup(kCycleGroup, c);
        c.ToolIndex = kTool;
        c.YReference = 2;
        c.Variant = CycleCopy;
        c.Step = 1;
        WriteParamGroup(kCycleGroup, c);
    }
    // A V-shaped groove from x 0 to 20, its bottom at (10, depth), its top at Y = top; drawn
    // from right to left when reversed.
    static std::vector<TVectorRecord> Groove(float depth, float top = 0, bool reversed = false) {
        std::vector<Pt> pts = {{0, top}, {10, depth}, {20, top}};
        if (reversed) std::reverse(pts.begin(), pts.end());
        return RecordsOf({pts});
    }
    // The depth of the groove's profile at x.
    static double GrooveAt(double x, double depth) { return depth * (1 - std::fabs(x - 10) / 10); }
    TExtentsPairH2R BoundsOf(const std::string& file) {
        TExtentsPairH2R b{};
        ScanFileExtents2D(WorkFile(file).view(), b);
        return b;
    }
    void Confirm() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkF1, 59));
    }
    TToolRecord ToolOf() {
        TToolRecord t{};
        GetTool(kTool, t);
        return t;
    }
    // The paths behind the block of the cycle's file, with the block's kind checked.
    std::vector<TVectorRecord> Behind(const std::string& file) {
        const auto recs = ReadRecords(file);
        EXPECT_GT(recs.size(), static_cast<size_t>(kToolBlockHead + 1));
        if (recs.size() <= kToolBlockHead + 1u) return {};
        EXPECT_FLOAT_EQ(recs[9].X, PathKindHatch) << "the cycle's path kind";
        EXPECT_EQ(recs.back().Op, OpToolEnd);
        return {recs.begin() + kToolBlockHead, recs.end() - 1};
    }
};

// Moving the profile to the top and the refusals: each case's bounds, file and message.
TEST_F(ProfileCycle, TheProfileIsCheckedAndMovedToTheTop) {
    auto threeD = Groove(-3, 2);
    threeD[1].Op = OpLine3D;
    threeD[1].Z = -1;
    auto moved = Groove(-5, 0);
    auto twoContours = Join({Groove(-3, 1), RecordsOf({{{30, 1}, {35, -1}}})});
    struct Case {
        const char* what;
        std::vector<TVectorRecord> file;
        bool rule;
        std::vector<TVectorRecord> after; // the file afterwards
        bool empty;
        int message; // a message shown, or 0
    };
    const Case cases[] = {
        {"top at 2 moves down", threeD, false, moved, false, 0},
        {"top at 0 stays, two contours or not", Join({Groove(-3), Groove(-2)}), false,
         Join({Groove(-3), Groove(-2)}), false, 0},
        {"above 0 under the rule", Groove(-3, 0.5f), true, Groove(-3, 0.5f), true, 3921},
        {"below 0 under the rule", Groove(-3, -1), true, Groove(-3, -1), false, 0},
        {"two contours moved", twoContours, false,
         Join({Groove(-4, 0), RecordsOf({{{30, 0}, {35, -2}}})}), true, 3924},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecords("P.TMP", c.file);
        // A profile with Z is asked about first: yes.
        if (c.file[1].Op == OpLine3D) AnswerBoxes(1);
        if (c.message) AnswerBoxes(1);
        TExtentsPairH2R b{};
        PrepareCycleProfile(WorkFile("P.TMP").view(), b, c.rule);
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(CycleBoundsEmpty(b), c.empty);
        if (!c.empty) {
            EXPECT_FLOAT_EQ(b.Max.Y, BoundsOf("P.TMP").Max.Y) << "the bounds follow the move";
            EXPECT_FLOAT_EQ(b.Min.Y, BoundsOf("P.TMP").Min.Y);
        }
        EXPECT_TRUE(SameRecords(ReadRecords("P.TMP"), c.after));
        const std::string box = TakeBox();
        if (c.message) {
            EXPECT_NE(box.find(GetText(c.message, -39).str()), std::string::npos);
        }
    }
    // Answering no to the profile with Z stops the cycle and leaves the file.
    WriteRecords("P.TMP", threeD);
    Host().ScriptText("n");
    TExtentsPairH2R b{};
    PrepareCycleProfile(WorkFile("P.TMP").view(), b, false);
    EXPECT_TRUE(CycleBoundsEmpty(b));
    EXPECT_TRUE(SameRecords(ReadRecords("P.TMP"), threeD));
}

// The passes: at k times the step while that is above the profile's bottom, then the profile.
TEST_F(ProfileCycle, PassesGoDownByTheStep) {
    struct Case {
        float step;
        std::vector<double> bottoms;
    };
    for (const Case& c : {Case{2, {-2, -4, -5}}, Case{6, {-5}}, Case{5, {-5}}}) {
        SCOPED_TRACE(c.step);
        WriteRecords("P.TMP", Groove(-5));
        WriteRecords("OUT.TMP", std::vector<TVectorRecord>{});
        const TExtentsPairH2R b = BoundsOf("P.TMP");
        BuildCyclePaths(WorkFile("P.TMP").view(), b, CyclePasses, ToolOf(),
                        WorkFile("OUT.TMP").view(), c.step);
        const auto paths = PathsOf(Behind("OUT.TMP"));
        std::vector<double> bottoms;
        for (const Polyline& p : paths) {
            ASSERT_EQ(p.size(), 3u);
            EXPECT_DOUBLE_EQ(p[0].x, 0);
            EXPECT_DOUBLE_EQ(p[2].x, 20);
            bottoms.push_back(p[1].y);
        }
        ASSERT_EQ(bottoms.size(), c.bottoms.size());
        for (size_t k = 0; k < bottoms.size(); ++k) EXPECT_NEAR(bottoms[k], c.bottoms[k], 1e-5);
        const auto recs = ReadRecords("OUT.TMP");
        EXPECT_FLOAT_EQ(recs[0].X, 0) << "the block carries the profile's bounds";
        EXPECT_FLOAT_EQ(recs[0].Y, -5);
        EXPECT_FLOAT_EQ(recs[1].X, 20);
    }
}

// The hatch clears the area between the profile and the material top, from either direction of
// drawing: no line goes below the profile, every spot above it is about half a step from a line
// at most, and the profile itself follows the lines.
TEST_F(ProfileCycle, HatchClearsAboveTheProfileOnly) {
    const float w = 0.8f, depth = -4;
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const auto groove = Groove(depth, 0, reversed);
        WriteRecords("P.TMP", groove);
        WriteRecords("OUT.TMP", std::vector<TVectorRecord>{});
        BuildCyclePaths(WorkFile("P.TMP").view(), BoundsOf("P.TMP"), CycleHatch, ToolOf(),
                        WorkFile("OUT.TMP").view(), w);
        auto behind = Behind("OUT.TMP");
        ASSERT_GT(behind.size(), groove.size());
        const std::vector<TVectorRecord> tail(behind.end() - 3, behind.end());
        EXPECT_TRUE(SameRecords(tail, groove)) << "the profile after the lines";
        const auto lines = PathsOf({behind.begin(), behind.end() - 3});
        ASSERT_FALSE(lines.empty());
        for (const Pt& p : Samples(lines, 0.05)) {
            EXPECT_LE(p.y, 0.001 + 1e-4) << "not above the top";
            EXPECT_GE(p.x, -w / 4 - 1e-3);
            EXPECT_LE(p.x, 20 + w / 4 + 1e-3);
            if (p.x > 0 && p.x < 20) {
                EXPECT_GE(p.y, GrooveAt(p.x, depth) - 1e-3) << "below the profile at " << p.x;
            }
        }
        for (double x = 1; x < 19; x += 0.5)
            for (double y = GrooveAt(x, depth) + 0.3; y < -0.3; y += 0.3)
                EXPECT_LE(DistanceTo({x, y}, lines), w / 2 + 0.02) << x << "," << y;
    }
}

// The command: the dialog confirmed as stored, the copy in "VekAR2.TMP" behind the tool's
// block; no program is written when the question is answered no, and the drawing stays.
TEST_F(ProfileCycle, CommandWritesThePathFile) {
    PutLayer(0, Groove(-3, 1));
    TCycleSettings c{};
    ReadParamGroup(kCycleGroup, c);
    c.YReference = 1;
    WriteParamGroup(kCycleGroup, c);
    const auto before = Snapshot();
    Confirm();
    Host().ScriptWait(20);
    Host().ScriptText("n");
    Run(796);
    const auto paths = Behind(kVekAR2);
    EXPECT_TRUE(SameRecords(paths, Groove(-4, 0))) << "the profile moved to the top";
    const auto recs = ReadRecords(kVekAR2);
    TToolBlock block{};
    std::copy(recs.begin(), recs.begin() + kToolBlockHead, block.Rec);
    TToolRecord t{};
    ToolFromBlock(block, t);
    EXPECT_FLOAT_EQ(t.FrS, kRadius) << "the chosen tool's block";
    EXPECT_EQ(Snapshot(), before) << "the drawing stays";
    // Under the at-or-below rule a profile above the top is refused: no path file.
    std::filesystem::remove(Path(kVekAR2));
    c.YReference = 2;
    WriteParamGroup(kCycleGroup, c);
    Confirm();
    AnswerBoxes(1);
    Run(796);
    EXPECT_FALSE(Exists(kVekAR2));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
