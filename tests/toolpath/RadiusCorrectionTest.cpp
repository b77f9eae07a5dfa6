// The radius correction core with a V-tool: in 2D the path keeps the tool's width at its depth
// from the contour; in 2D+3D and 3D the tool rises where a channel leaves no room, so that its
// flank just touches both walls; 3D keeps only those rising stretches. The guards: no flank for
// 3D, no width to correct by, a flank of no width.
#include "toolpath/milling/RadiusCorrection.h"

#include "frame/ParamLoad.h"
#include "platform/FileUtils.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/DrawingFixture.h"
#include "toolpath/paths/PathDirection.h"
#include "vectordata/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace {

constexpr double kFlank = 30, kTip = 0.05, kDepth = 2;

class RadiusCorrection : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        InitToolRecord(tool, 1);
        tool.FrS = static_cast<float>(kTip);
        tool.FWi = static_cast<float>(kFlank);
        tool.FEt = static_cast<float>(kDepth);
        tool.SnR = 3;
        tool.FrK = 0;
        tool.WSt = 1;
        ReadParamGroup(kCamOpGroup, &settings, sizeof settings);
        settings.PathOffset = 0;
        settings.RaisedSunk = 2; // sunk: inside the contours
        settings.MillingDirection = 1;
        settings.ClearingMethod = 4;
        settings.RoundingAngle = 20;
        settings.TargetLayer = 1;
        settings.FixedOffset = -1;
    }
    // A wide pocket and, beside it, a channel 1 mm wide, oriented into "VekArZw.TMP".
    std::vector<Polyline> Contours() {
        const std::vector<Polyline> c = {Rectangle(0, 0, 20, 10), Rectangle(30, 0, 70, 1)};
        WriteRecords("Contours.TMP", RecordsOf(c));
        CreateEmptyFile(ParkingFileName().view());
        OrientPathsAppend(WorkFile("Contours.TMP").view(), ParkingFileName().view(), 0, false,
                          true);
        return c;
    }
    std::vector<TVectorRecord> Correct(int16_t mode) {
        const auto walls = Contours();
        settings.CorrectionMode = mode;
        WriteRecords("Target.TMP", {});
        TExtentsPairH2R box{};
        ApplyRadiusCorrection(settings, tool, box, WorkFile("Target.TMP").view());
        EXPECT_NEAR(box.Max.X, 70, 1e-4);
        return ReadRecords("Target.TMP");
    }
    // The half width of the V at a depth.
    static double Width(double z) { return kTip + z * std::tan(kFlank * std::numbers::pi / 180); }
    TToolRecord tool{};
    TCamOpSettings settings{};
};

TEST_F(RadiusCorrection, TwoDKeepsTheWidthAtDepthAndFindsNoRoomInTheChannel) {
    const auto out = Correct(1);
    ASSERT_FALSE(out.empty());
    const auto walls = Contours();
    const auto paths = PathsOf(out);
    ASSERT_EQ(paths.size(), 1u) << "the channel is narrower than the tool at its depth";
    EXPECT_TRUE(IsClosed(paths[0], 1e-3));
    for (const Pt& p : Samples(paths, 0.5)) {
        EXPECT_NEAR(DistanceTo(p, walls), Width(kDepth), 0.01) << p.x << "," << p.y;
        EXPECT_TRUE(Inside(p, walls));
    }
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(RadiusCorrection, ThreeDRisesInTheChannelUntilTheFlankTouchesBothWalls) {
    const auto walls = Contours();
    for (int16_t mode : {2, 3}) {
        const auto out = Correct(mode);
        ASSERT_FALSE(out.empty()) << mode;
        size_t full = 0, rising = 0;
        for (const TVectorRecord& r : out) {
            if (r.Op == OpLine) {
                // Full depth: the flank at the tool's depth touches the contour.
                ++full;
                EXPECT_NEAR(DistanceTo({r.X, r.Y}, walls), Width(kDepth), 0.01) << mode;
                EXPECT_LT(+r.X, 25) << "full depth only in the wide pocket";
            } else if (r.Op == OpLine3D && r.Z > 0.01 && r.Z < kDepth - 0.03) {
                // Risen: the V's flank at this depth reaches the nearest wall.
                ++rising;
                EXPECT_NEAR(DistanceTo({r.X, r.Y}, walls), Width(r.Z), 0.02)
                    << mode << " at " << r.X << "," << r.Y << " depth " << r.Z;
            }
        }
        EXPECT_GT(rising, 3u) << mode;
        if (mode == 2) {
            EXPECT_GT(full, 3u);
        } else {
            EXPECT_EQ(full, 0u) << "3D keeps only what lies above the full depth";
            // Each kept stretch starts with a move on the surface and a line down.
            for (size_t i = 0; i + 1 < out.size(); ++i) {
                if (out[i].Op != OpMove) continue;
                EXPECT_EQ(+out[i].Z, 0.0f);
                EXPECT_EQ(out[i + 1].Op, OpLine3D);
            }
        }
        // In the channel the tool runs along its middle at the depth where the V fills it.
        const double fill = (0.5 - kTip) / std::tan(kFlank * std::numbers::pi / 180);
        bool middle = false;
        for (size_t i = 1; i < out.size(); ++i) {
            const TVectorRecord &a = out[i - 1], &b = out[i];
            middle = middle || (std::abs(a.Y - 0.5) < 0.01 && std::abs(b.Y - 0.5) < 0.01 &&
                                std::abs(a.Z - fill) < 0.02 && std::abs(b.Z - fill) < 0.02 &&
                                std::abs(b.X - a.X) > 30);
        }
        EXPECT_TRUE(middle) << mode;
    }
}

TEST_F(RadiusCorrection, ImpossibleCorrectionsAreRefusedWithTheirErrors) {
    struct Case {
        float flank, depth, tip;
        int16_t mode;
        int32_t error;
    };
    // No flank for 3D; a flank with no width at a depth of 0 (the depth ratio would divide by
    // 0); no width to correct by at all.
    for (const Case& c :
         {Case{0, 2, 0.5f, 3, 52}, Case{30, 0, 0.05f, 2, 52}, Case{0, 2, 0.0f, 1, 51}}) {
        tool.FWi = c.flank;
        tool.FEt = c.depth;
        tool.FrS = c.tip;
        AnswerBoxes(); // the error is shown
        const auto out = Correct(c.mode);
        EXPECT_TRUE(Host().ScriptDone()) << c.error;
        EXPECT_TRUE(out.empty()) << c.error;
        EXPECT_EQ(PendingErrorCode, c.error);
        PendingErrorCode = 0;
    }
}

} // namespace
} // namespace vumo::test
