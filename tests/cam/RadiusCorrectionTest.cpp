// The radius correction core with a V-tool: in 2D the path keeps the tool's width at its depth
// from the contour; in 2D+3D and 3D the tool rises where a channel leaves no room, so that its
// flank just touches both walls; 3D keeps only those rising stretches. The inner clearing by
// hatching and by rings. The guards: no flank for 3D, no width to correct by, a flank of no
// width.
#include "cam/milling/RadiusCorrection.h"
#include "kernel/hatch/HatchLines.h"

#include "frame/ParamLoad.h"
#include "kernel/ToolTable.h"
#include "kernel/paths/PathDirection.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "tests/support/TestProgress.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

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
        OrientPathsAppend(WorkFile("Contours.TMP").view(), ParkingFileName().view(), 0, false, true,
                          NoProgress());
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

// Sunk work with a flat tool of radius 1 in a 20 x 10 pocket: the clearing comes in front of the
// corrected path, stays a radius clear of the walls and leaves nothing uncut inside; one-way
// hatching runs every line the same way.
TEST_F(RadiusCorrection, TheInnerClearingCutsTheWholePocketBeforeItsContour) {
    tool.FWi = 0, tool.FrS = 1;
    settings.OverlapPercent = 20;
    const std::vector<Polyline> walls = {Rectangle(0, 0, 20, 10)};
    for (int16_t method : {1, 2, 3}) {
        SCOPED_TRACE(method);
        WriteRecords("Contours.TMP", RecordsOf(walls));
        CreateEmptyFile(ParkingFileName().view());
        OrientPathsAppend(WorkFile("Contours.TMP").view(), ParkingFileName().view(), 0, false, true,
                          NoProgress());
        settings.CorrectionMode = 1;
        settings.ClearingMethod = method;
        WriteRecords("Target.TMP", {});
        TExtentsPairH2R box{};
        ApplyRadiusCorrection(settings, tool, box, WorkFile("Target.TMP").view());
        ASSERT_EQ(PendingErrorCode, 0);
        const auto out = ReadRecords("Target.TMP");
        const auto paths = PathsOf(out);
        ASSERT_GT(paths.size(), 1u) << "a clearing and the contour";
        // The last path is the contour at the radius.
        for (const Pt& p : Samples({paths.back()}, 0.5))
            EXPECT_NEAR(DistanceTo(p, walls), 1, 0.01) << p.x << "," << p.y;
        // Nothing comes nearer the walls than the radius.
        for (const Pt& p : Samples(paths, 0.1)) {
            ASSERT_TRUE(Inside(p, walls)) << p.x << "," << p.y;
            ASSERT_GT(DistanceTo(p, walls), 1 - 0.02) << p.x << "," << p.y;
        }
        // Every point of the pocket that a round tool can reach (all but the very corners) lies
        // under the tool somewhere on its way.
        for (double x = 0.1; x < 20; x += 0.2)
            for (double y = 0.1; y < 10; y += 0.2) {
                const double dx = std::max({1 - x, 0.0, x - 19}),
                             dy = std::max({1 - y, 0.0, y - 9});
                if (std::hypot(dx, dy) < 0.98) {
                    ASSERT_LT(DistanceTo({x, y}, paths), 1.02) << x << "," << y;
                }
            }
        if (method == 2) {
            // Separate lines, all cut the same way.
            for (size_t k = 0; k + 1 < paths.size(); ++k) {
                if (paths[k].size() == 2 && std::fabs(paths[k][1].x - paths[k][0].x) > 0.5) {
                    EXPECT_GT(paths[k][1].x - paths[k][0].x, 0) << k;
                }
            }
        }
    }
}

// The per-layer run: the active layer's contours, raised, go round the outside into the target
// layer of its row behind a tool block; with layered milling the path is cut in depth passes.
TEST_F(RadiusCorrection, ThePerLayerRunWritesTheTargetLayerAndItsPasses) {
    tool.FWi = 0, tool.FrS = 1, tool.FEt = 1.5f, tool.VXY = 1, tool.EVZ = 0.5f;
    PutTool(tool, 0);
    const std::vector<Polyline> walls = {Rectangle(10, 10, 30, 25)};
    PutLayer(0, RecordsOf(walls));
    for (const char layered : {'N', 'J'}) {
        SCOPED_TRACE(layered);
        auto table = std::make_unique<TLayerCorrectionTable>();
        ReadParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
        TLayerCorrectionRow& row = table->Rows[0];
        row.TargetLayer = 2, row.PathOffset = 0, row.CorrectionMode = 1, row.RaisedSunk = 1;
        row.MillingDirection = 2, row.RoundingAngle = 20, row.ClearingMethod = 4;
        row.LayeredMilling = layered;
        row.LayerValue1 = 0, row.LayerValue2 = 0.5f, row.LayerValue3 = 45;
        row.LayerSwitch = 0, row.LayerChoice = 0;
        WriteParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
        SetActiveLayer(0);
        ApplyRadiusCorrectionPerLayer();
        EXPECT_EQ(LayerFiles.ActiveLayer, 0);
        const auto out = ReadRecords(Layer(2));
        ASSERT_GT(out.size(), 12u);
        EXPECT_EQ(out[0].Op, OpExtentsMin) << "the tool block first";
        EXPECT_EQ(ReadRecords(Layer(0)).size(), RecordsOf(walls).size()) << "the source stays";
        std::set<double> depths;
        std::vector<Polyline> cut;
        for (size_t i = 13; i < out.size(); ++i) {
            const TVectorRecord &a = out[i - 1], &b = out[i];
            if ((b.Op == OpLine || b.Op == OpLine3D) && a.Z == b.Z && (a.X != b.X || a.Y != b.Y) &&
                a.Op != OpToolEnd) {
                cut.push_back({{a.X, a.Y}, {b.X, b.Y}});
                depths.insert(std::round(b.Z * 1000.0) / 1000.0);
            }
        }
        for (const Pt& p : Samples(cut, 0.25)) {
            EXPECT_FALSE(Inside(p, walls)) << p.x << "," << p.y;
            EXPECT_NEAR(DistanceTo(p, walls), 1, 0.02) << p.x << "," << p.y;
        }
        for (const Pt& p : Samples({Rectangle(10, 9, 30, 9), Rectangle(31, 10, 31, 25)}, 0.5))
            EXPECT_LT(DistanceTo(p, cut), 0.02) << "uncut at " << p.x << "," << p.y;
        if (layered == 'J')
            EXPECT_EQ(depths, (std::set<double>{0.5, 1.0, 1.5}));
        else
            EXPECT_EQ(depths, (std::set<double>{0}));
    }
}

// Hatch lines at 1 mm over the contours of the file, on scratch files of the test's own.
void HatchLinesInto(std::string_view name) {
    const Str255 file = WorkFile(name), band = WorkFile("HatchBand.TMP"),
                 points = WorkFile("HatchPoints.TMP"), lines = WorkFile("HatchLines.TMP"),
                 plain = WorkFile("HatchPlain.TMP"), old = WorkFile("HatchOld.TMP");
    TNoProgress progress;
    AppendHatchLines(file.view(), -1, 1,
                     {.BandLines = band.view(), .Points = points.view(), .Lines = lines.view()},
                     plain.view(), old.view(), progress);
}

TEST_F(RadiusCorrection, HatchLinesComeInFrontOfTheContoursTheyFill) {
    const std::vector<Polyline> square = {Rectangle(0, 0, 10, 10)};
    WriteRecords("Pocket.TMP", RecordsOf(square));
    HatchLinesInto("Pocket.TMP");
    const auto out = ReadRecords("Pocket.TMP");
    const auto tail = RecordsOf(square);
    ASSERT_GT(out.size(), tail.size() + 10);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), out.end() - static_cast<long>(tail.size()),
                           SameRecord))
        << "the contour follows its hatch";
    const std::vector<TVectorRecord> hatch(out.begin(), out.end() - static_cast<long>(tail.size()));
    std::set<double> rows;
    for (size_t i = 1; i < hatch.size(); ++i) {
        const TVectorRecord &a = hatch[i - 1], &b = hatch[i];
        ASSERT_NE(b.Op, OpMove) << "the lines are connected into one path";
        if (a.Y != b.Y) continue; // a link between two lines
        rows.insert(b.Y);
        for (const TVectorRecord& e : {a, b})
            EXPECT_NEAR(std::min(+e.X, 10 - e.X), 0.5, 0.01) << "ends half a spacing away";
        EXPECT_TRUE(b.Y > 0 && b.Y < 10);
    }
    // Rows a spacing apart (with extra rows close to the top and bottom edges).
    int spaced = 0;
    for (auto it = std::next(rows.begin()); it != rows.end(); ++it)
        spaced += std::fabs(*it - *std::prev(it) - 1) < 1e-4;
    EXPECT_GE(spaced, 7);

    // Nothing closed to fill: the file stays.
    const std::vector<TVectorRecord> open = {R(11, 0, 0), R(10, 5, 0), R(10, 5, 5)};
    WriteRecords("Open.TMP", open);
    HatchLinesInto("Open.TMP");
    PendingErrorCode = Code(ErrorCode::None);
    const auto kept = ReadRecords("Open.TMP");
    EXPECT_TRUE(kept.size() == open.size() &&
                std::equal(open.begin(), open.end(), kept.begin(), SameRecord));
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
        PendingErrorCode = Code(ErrorCode::None);
    }
}

// The correction called as an engine: the contours in a file the test names, a progress instead
// of the bar and Esc; errors come back, none is shown.
class RadiusCorrectionEngine : public RadiusCorrection {
  protected:
    TRadiusCorrection Job(int16_t mode) {
        TRadiusCorrection job;
        settings.CorrectionMode = mode;
        job.Op = settings;
        job.Tool = tool;
        ReadParamGroup(kCorrectionGroup, &job.Correction, sizeof job.Correction);
        job.WorkArea.Min = TH2RRecord{OpExtentsMin, -10, -10};
        job.WorkArea.Max = TH2RRecord{OpExtentsMax, 80, 20};
        return job;
    }
    // The oriented contours, copied into a file of the test's own.
    std::string ContourFile() {
        Contours();
        CopyVectorFileEx(ParkingFileName().view(), WorkFile("OwnContours.TMP").str(), CopyCreate,
                         -1);
        return WorkFile("OwnContours.TMP").str();
    }
};

class CancelAt final : public TProgress {
  public:
    explicit CancelAt(int at) : at_(at) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return ++asked == at_; }
    int asked = 0;

  private:
    int at_;
};

TEST_F(RadiusCorrectionEngine, CorrectsTheContoursItIsGivenWithoutAQuestion) {
    const std::string contours = ContourFile();
    const std::string target = WorkFile("OwnTarget.TMP").str();
    WriteRecords("OwnTarget.TMP", std::vector<TVectorRecord>{});
    TRadiusCorrectionResult result;
    CancelAt never(0);
    ASSERT_EQ(CorrectRadius(Job(1), contours, target, result, never), ErrorCode::None);
    EXPECT_NEAR(result.Extents.Max.X, 70, 1e-4);
    EXPECT_GT(never.asked, 0);
    const auto walls = Contours();
    const auto paths = PathsOf(ReadRecords("OwnTarget.TMP"));
    ASSERT_EQ(paths.size(), 1u);
    for (const Pt& p : Samples(paths, 0.5)) {
        EXPECT_NEAR(DistanceTo(p, walls), Width(kDepth), 0.01) << p.x << "," << p.y;
        EXPECT_TRUE(Inside(p, walls));
    }
    EXPECT_EQ(TakeBox(), "");
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(RadiusCorrectionEngine, ACancelOrAnImpossibleToolWritesNothing) {
    const std::string contours = ContourFile();
    const std::string target = WorkFile("OwnTarget.TMP").str();
    for (int at : {1, 3}) {
        SCOPED_TRACE(at);
        WriteRecords("OwnTarget.TMP", std::vector<TVectorRecord>{});
        TRadiusCorrectionResult result;
        CancelAt progress(at);
        EXPECT_EQ(CorrectRadius(Job(1), contours, target, result, progress), ErrorCode::Cancelled);
        EXPECT_EQ(progress.asked, at);
        EXPECT_EQ(ReadFile("OwnTarget.TMP"), "");
    }
    // No flank for 3D: refused, and not shown.
    tool.FWi = 0;
    TRadiusCorrectionResult result;
    TNoProgress none;
    EXPECT_EQ(CorrectRadius(Job(3), contours, target, result, none), ErrorCode::NoToolAngle);
    EXPECT_EQ(ReadFile("OwnTarget.TMP"), "");
    EXPECT_EQ(TakeBox(), "");
    EXPECT_EQ(PendingErrorCode, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
