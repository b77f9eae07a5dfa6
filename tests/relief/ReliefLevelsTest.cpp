// Level-by-level clearing on a stepped relief: the levels, their depths and paths that keep out of
// the part of the relief standing above each level and clear the rest of the area; and the
// services around it (the tool block start, the clamping, the depth writer and the level entry).
#include "relief/machining/ReliefLevels.h"
#include "kernel/ToolTable.h"
#include "relief/machining/ReliefZLevels.h"
#include "state/WorkFiles.h"
#include "tests/construct/PathGeometry.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/TestProgress.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using pathgeo::PathsOf;
using pathgeo::TRecs;

constexpr float kPitch = 0.5f;
constexpr float kZStep = 0.01f;
constexpr int kSide = 81; // 40 mm
constexpr float kOriginX = 10, kOriginY = -5;
// The slice is grown by one point and traced along its pixel edges (corners cut by the tracer's
// runs, then rounded): the outline of what stands higher runs at least a pitch off it and at most
// two pitches diagonally off its corners.
constexpr double kNearest = kPitch, kFarthest = 2 * kPitch * std::numbers::sqrt2;

// Tiers of the stepped relief: half side of the square (mm) and its height (mm); the floor is 0.
struct TTier {
    float half, height;
};
constexpr TTier kTiers[] = {{15, 1}, {10, 2}, {5, 3}};
constexpr float kCentre = 20; // of the squares, from the origin

float HeightAt(float x, float y) {
    float h = 0;
    for (const TTier& t : kTiers)
        if (std::fabs(x - kCentre) <= t.half && std::fabs(y - kCentre) <= t.half) h = t.height;
    return h;
}

// Half side of the square standing at or above a height (0: none).
float IslandHalf(float height) {
    float half = 0;
    for (const TTier& t : kTiers)
        if (t.height >= height - 1e-4f) half = half == 0 ? t.half : std::max(half, t.half);
    return half;
}

// Outside the square island by at least d (a negative d allows that much overlap).
double OutsideBy(const TVectorRecord& r, float half) {
    const double dx = std::fabs(r.X - kOriginX - kCentre) - half;
    const double dy = std::fabs(r.Y - kOriginY - kCentre) - half;
    if (dx <= 0 && dy <= 0) return std::max(dx, dy);
    return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

class ReliefLevels : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        ringSource_ = WorkFile(kVekAR11);
        ringWork_ = WorkFile(kVekAR8);
        files_ = {.Relief = "LEVELS.TMR",
                  .Bitmap = "SLICE.TMP",
                  .Swap = "SWAP.TMP",
                  .Contours = "CONT.TMP",
                  .Kept = "KEPT.TMP",
                  .Work3 = "W3.TMP",
                  .Work4 = "W4.TMP",
                  .RingSource = ringSource_.view(),
                  .RingWork = ringWork_.view(),
                  .Rings = "RINGS.TMP",
                  .BoundaryWork = "BOUND.TMP",
                  .HatchInput = "HIN.H2R",
                  .HatchOutput = "HOUT.H2R",
                  .HatchBand = "BAND.TMP",
                  .Frame = ""};
        TRows rows(kSide, std::vector<int16_t>(kSide));
        // The top row first: row j lies at Y = (kSide - 1 - j) * pitch.
        for (int j = 0; j < kSide; ++j)
            for (int k = 0; k < kSide; ++k)
                rows[size_t(j)][size_t(k)] = static_cast<int16_t>(
                    std::lround(HeightAt(k * kPitch, (kSide - 1 - j) * kPitch) / kZStep));
        std::string bytes = ReliefBytes(rows, kPitch, kZStep);
        std::memcpy(&header_, bytes.data(), sizeof header_);
        header_.PitchY = kPitch;
        header_.OriginX = kOriginX;
        header_.OriginY = kOriginY;
        header_.ZOffset = 0;
        std::memcpy(bytes.data(), &header_, sizeof header_);
        WriteFile(std::string(files_.Relief), bytes);
        extents_.Min = {1, kOriginX, kOriginY, 0};
        extents_.Max = {5, kOriginX + (kSide - 1) * kPitch, kOriginY + (kSide - 1) * kPitch, 3};
        settings_.Colour = -1;
        settings_.Spacing = 1;
        settings_.LevelCount = 3;
        settings_.Correction.A2 = 10;
    }
    TReliefLevelsResult Run() {
        CreateEmptyFile("OUT.TMP");
        return MillReliefByLevels("OUT.TMP", files_, settings_, header_, extents_, NoProgress());
    }
    // The output's draws by depth.
    std::map<float, TRecs> ByDepth() {
        std::map<float, TRecs> out;
        for (const TVectorRecord& r : ReadRecords("OUT.TMP"))
            if (r.Op == OpLine || r.Op == OpLine3D) out[+r.Z].push_back(r);
        return out;
    }
    void CreateEmptyFile(const std::string& name) { WriteFile(name, ""); }

    Str255 ringSource_, ringWork_;
    TReliefLevelFiles files_;
    TReliefHeader header_{};
    TExtentsPair extents_{};
    TReliefLevelSettings settings_;
};

TEST_F(ReliefLevels, EachLetterCutsTheLevelsAtTheirDepthsAroundWhatStandsHigher) {
    struct TCase {
        char letter;
        double reach; // how close to an uncut part of the area every sample lies
    };
    for (const TCase c : {TCase{'J', 1.2}, TCase{'N', 1.2}, TCase{'S', 0}}) {
        SCOPED_TRACE(c.letter);
        settings_.Letter = c.letter;
        const TReliefLevelsResult result = Run();
        ASSERT_EQ(result.Error, ErrorCode::None);
        EXPECT_EQ(result.Levels, 3);
        EXPECT_EQ(result.LevelsCut, 3);
        const auto levels = ByDepth();
        std::set<float> depths;
        for (const auto& [z, recs] : levels) depths.insert(z);
        EXPECT_EQ(depths, (std::set<float>{1, 2, 3}));
        for (const auto& level : levels) {
            const float z = level.first;
            const TRecs& recs = level.second;
            SCOPED_TRACE(z);
            // What stands higher than the level: the tier at height 3 - z or above; the last level
            // keeps the lowest tier (the floor is never sliced).
            const float half = IslandHalf(std::max(3 - z, 1.0f));
            for (const TVectorRecord& r : recs) {
                ASSERT_GE(OutsideBy(r, half), kNearest) << +r.X << " " << +r.Y;
                ASSERT_GE(+r.X, extents_.Min.X - 1e-3);
                ASSERT_LE(+r.X, extents_.Max.X + 1e-3);
                ASSERT_GE(+r.Y, extents_.Min.Y - 1e-3);
                ASSERT_LE(+r.Y, extents_.Max.Y + 1e-3);
            }
            if (c.letter == 'S') {
                // The contours follow the island's outline.
                for (const TVectorRecord& r : recs) ASSERT_LE(OutsideBy(r, half), kFarthest);
                continue;
            }
            // Every point of the area around the island lies near a path of the level.
            const TRecs levelPaths = [&] {
                TRecs all;
                for (const TVectorRecord& r : ReadRecords("OUT.TMP"))
                    if (r.Op == OpMove || r.Z == z) all.push_back(r);
                return all;
            }();
            for (float y = extents_.Min.Y + 2; y < extents_.Max.Y - 2; y += 1.3f)
                for (float x = extents_.Min.X + 2; x < extents_.Max.X - 2; x += 1.3f) {
                    const TVectorRecord p{OpLine, x, y, 0};
                    if (OutsideBy(p, half) < 1.5) continue;
                    double best = 1e9;
                    for (const auto& path : PathsOf(levelPaths))
                        for (size_t k = 1; k < path.size(); ++k)
                            best = std::min(best,
                                            pathgeo::SegmentDistance(x, y, path[k - 1], path[k]));
                    ASSERT_LE(best, c.reach) << x << " " << y;
                }
        }
    }
}

TEST_F(ReliefLevels, LevelRangeAndAllowance) {
    settings_.Letter = 'S';
    // 2000 levels are held to 1000.
    settings_.LevelCount = 2000;
    extents_.Max.Z = 0; // nothing to cut: no level runs, nothing is written
    EXPECT_EQ(Run().Levels, 0);
    EXPECT_TRUE(ReadRecords("OUT.TMP").empty());
    extents_.Max.Z = 3;
    extents_.Min.Z = 3; // a Zmin above 0 is taken as 0: the whole depth is cut
    TCancelAt firstLevelOnly(2);
    const TReliefLevelsResult held =
        MillReliefByLevels("OUT.TMP", files_, settings_, header_, extents_, firstLevelOnly);
    EXPECT_EQ(held.Levels, 1000);
    EXPECT_EQ(held.Error, ErrorCode::Cancelled);
    // A Zmin of 2 still starts at 0: one level reaches from 0 to 3.
    settings_.LevelCount = 1;
    extents_.Min.Z = 2;
    ASSERT_EQ(Run().Error, ErrorCode::None);
    EXPECT_EQ(ByDepth().begin()->first, 3.0f);
    // An allowance slices deeper but keeps the depth: the level at depth 1 (height 2) leaves what
    // stands within 1 mm below it, the 30 mm square at height 1 rather than the 20 mm one.
    settings_.LevelCount = 3;
    extents_.Min.Z = 0;
    settings_.Allowance = 1.0f;
    ASSERT_EQ(Run().Error, ErrorCode::None);
    const auto levels = ByDepth();
    ASSERT_TRUE(levels.count(1.0f));
    for (const TVectorRecord& r : levels.at(1.0f)) {
        ASSERT_GE(OutsideBy(r, IslandHalf(1.0f)), kNearest) << +r.X << " " << +r.Y;
        ASSERT_LE(OutsideBy(r, IslandHalf(1.0f)), kFarthest) << +r.X << " " << +r.Y;
    }
}

TEST_F(ReliefLevels, CancelEndsTheRun) {
    settings_.Letter = 'N';
    CreateEmptyFile("OUT.TMP");
    TCancelAt cancel(3);
    const TReliefLevelsResult r =
        MillReliefByLevels("OUT.TMP", files_, settings_, header_, extents_, cancel);
    EXPECT_EQ(r.Error, ErrorCode::Cancelled);
    EXPECT_LT(r.LevelsCut, 3);
}

TEST_F(ReliefLevels, StartPLayerWritesTheToolBlockHead) {
    StartProgramWithoutLoop(); // the tool table lives in the parameter file
    TToolRecord tool{};
    GetTool(4, tool);
    tool.FrS = 1.25f;
    tool.FrK = 0.5f;
    PutTool(tool, 4);
    ASSERT_TRUE(StartPLayerWithToolBlock(3, 4));
    const TRecs head = ReadRecords(PLayerFileNameBare(3).str());
    ASSERT_EQ(head.size(), 12u);
    const uint8_t ops[] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(+head[k].Op, ops[k]) << k;
    EXPECT_EQ(+head[4].Y, 1.25f); // FrS
    EXPECT_EQ(+head[5].X, 0.5f);  // FrK
    EXPECT_EQ(+head[9].X, 40.0f); // a relief path
}

TEST_F(ReliefLevels, ClampHoldsPathRecordsOnly) {
    WriteRecords<TVectorRecord>(
        "C.TMP",
        {{OpMove, -5, 50, 7}, {OpLine, 3, 4, 1}, {OpLine3D, 200, -9, 2}, {150, -99, 99, 3}});
    TExtentsPair e{{1, 0, 0, 0}, {5, 10, 20, 0}};
    ASSERT_TRUE(ClampPathsToExtents("C.TMP", e));
    const TRecs r = ReadRecords("C.TMP");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(+r[0].X, 0.0f);
    EXPECT_EQ(+r[0].Y, 20.0f);
    EXPECT_EQ(+r[0].Z, 7.0f);
    EXPECT_EQ(+r[1].X, 3.0f);
    EXPECT_EQ(+r[1].Y, 4.0f);
    EXPECT_EQ(+r[2].X, 10.0f);
    EXPECT_EQ(+r[2].Y, 0.0f);
    EXPECT_EQ(+r[3].X, -99.0f); // a tool record stays as it was
    EXPECT_FALSE(ClampPathsToExtents("MISSING.TMP", e));
}

TEST_F(ReliefLevels, DepthWriterHoldsBackMovesAndPlungesAtEachPath) {
    // A move followed by another move writes nothing for the first; text records are dropped.
    WriteRecords<TVectorRecord>("S.TMP", {{OpMove, 1, 1, 0},
                                          {OpMove, 2, 2, 0},
                                          {OpLine, 3, 2, 0},
                                          {OpLine, 3, 3, 0},
                                          {150, 0, 0, 0},
                                          {OpMove, 7, 7, 0},
                                          {OpLine3D, 8, 7, 5}});
    ASSERT_TRUE(WritePathsAtDepth("S.TMP", "T.TMP", true, -1, 2.5f));
    const TRecs expected = {{OpMove, 2, 2, 0},      {OpLine3D, 2, 2, 2.5f}, {OpLine3D, 3, 2, 2.5f},
                            {OpLine3D, 3, 3, 2.5f}, {OpMove, 7, 7, 0},      {OpLine3D, 7, 7, 2.5f},
                            {OpLine3D, 8, 7, 2.5f}};
    TRecs got = ReadRecords("T.TMP");
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(+got[k].Op, +expected[k].Op) << k;
        EXPECT_EQ(+got[k].X, +expected[k].X) << k;
        EXPECT_EQ(+got[k].Y, +expected[k].Y) << k;
        EXPECT_EQ(+got[k].Z, +expected[k].Z) << k;
    }
    // Appending adds behind what is there.
    ASSERT_TRUE(WritePathsAtDepth("S.TMP", "T.TMP", false, -1, 1));
    EXPECT_EQ(ReadRecords("T.TMP").size(), 2 * expected.size());
}

TEST_F(ReliefLevels, LevelEntryRampsAtTheWallAngle) {
    // A closed 10 x 10 square at depth 2 entered from the bottom at 1.
    WriteRecords<TVectorRecord>("L.TMP", {{OpMove, 0, 0, 0},
                                          {OpLine3D, 0, 0, 2},
                                          {OpLine3D, 10, 0, 2},
                                          {OpLine3D, 10, 10, 2},
                                          {OpLine3D, 0, 10, 2},
                                          {OpLine3D, 0, 0, 2}});
    const float wall = 30; // degrees: one level step of 1 mm runs 1 / tan(30) mm
    const float run = static_cast<float>(1 / std::tan(wall * std::numbers::pi / 180));
    ASSERT_TRUE(AppendLevelPaths("L.TMP", "O.TMP", run, 2, 1));
    const TRecs out = ReadRecords("O.TMP");
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(+out[0].Op, +OpMove);
    EXPECT_EQ(+out[1].Z, 1.0f); // down to the bottom first
    // Along the ramp the depth grows with the horizontal run at the wall's slope.
    double travelled = 0;
    for (size_t k = 2; k < out.size() && out[k - 1].Z < 2; ++k) {
        travelled += std::hypot(out[k].X - out[k - 1].X, out[k].Y - out[k - 1].Y);
        EXPECT_NEAR(out[k].Z - 1.0, std::min(travelled / run, 1.0), 1e-4) << k;
    }
    // The path is cut all round at the level's depth: it ends where the ramp reached it.
    const TVectorRecord& end = out.back();
    EXPECT_EQ(+end.Z, 2.0f);
    EXPECT_NEAR(end.X, run, 1e-4);
    EXPECT_NEAR(end.Y, 0, 1e-4);
    // Without a wall offset the path is entered straight down at the level.
    ASSERT_TRUE(AppendLevelPaths("L.TMP", "P.TMP", 0, 2, 1));
    const TRecs straight = ReadRecords("P.TMP");
    ASSERT_EQ(straight.size(), 6u);
    for (size_t k = 1; k < straight.size(); ++k) EXPECT_EQ(+straight[k].Z, 2.0f);
}

// ---- Z-level machining ------------------------------------------------------------------------

TEST(ReliefZLevelDepths, BothOrdersCutTheSameLayersDownToTheFullDepth) {
    struct TCase {
        float range, step;
        std::vector<float> depths; // order 0
    };
    for (const TCase& c :
         {TCase{1, 0.25f, {0.25f, 0.5f, 0.75f, 1}}, TCase{1, 0.3f, {0.3f, 0.6f, 0.9f}},
          TCase{0, 0.1f, {}}, TCase{1, 0, {}}}) {
        SCOPED_TRACE(c.step);
        const std::vector<float> down = ZLevelDepths(c.range, c.step, 0);
        ASSERT_EQ(down.size(), c.depths.size());
        for (size_t k = 0; k < down.size(); ++k) EXPECT_NEAR(down[k], c.depths[k], 1e-6);
        std::vector<float> up = ZLevelDepths(c.range, c.step, 1);
        std::reverse(up.begin(), up.end());
        EXPECT_EQ(up, down);
    }
}

TEST(ReliefZLevelAngles, SpreadOverHalfATurn) {
    for (int n = 1; n <= 6; ++n) {
        const std::vector<float> a = ZLevelAngles(n);
        ASSERT_EQ(a.size(), size_t(n));
        for (int k = 0; k < n; ++k) EXPECT_NEAR(a[size_t(k)], k * std::numbers::pi / n, 1e-6);
    }
    EXPECT_EQ(ZLevelAngles(9).size(), 6u);
    EXPECT_EQ(ZLevelAngles(0).size(), 1u);
}

class ReliefZLevels : public ReliefLevels {
  protected:
    TZLevelResult RunZ(const TZLevelSettings& s) {
        CreateEmptyFile("OUT.TMP");
        const TZLevelFiles f{.Relief = files_.Relief,
                             .Bitmap = files_.Bitmap,
                             .Swap = files_.Swap,
                             .Contours = files_.Contours,
                             .Work3 = files_.Work3,
                             .Work4 = files_.Work4,
                             .HatchInput = files_.HatchInput,
                             .HatchOutput = files_.HatchOutput,
                             .HatchBand = files_.HatchBand};
        return MillReliefZLevelsIn("OUT.TMP", f, s, extents_, kPitch, kPitch, NoProgress());
    }
};

TEST_F(ReliefZLevels, EachLayerHatchesTheAreaAroundWhatStandsHigherInEveryDirection) {
    TZLevelSettings s;
    s.LineDistance = 1;
    s.ZStep = 1;
    s.Directions = 3;
    s.OneWay = true;
    s.Contours = true;
    const TZLevelResult r = RunZ(s);
    ASSERT_EQ(r.Error, ErrorCode::None);
    EXPECT_EQ(r.Layers, 3);
    EXPECT_EQ(r.LayersDone, 3);
    const TRecs out = ReadRecords("OUT.TMP");
    std::map<float, TRecs> layers;
    for (const TVectorRecord& r : out)
        if (r.Op == OpLine3D) layers[+r.Z].push_back(r);
    std::set<float> depths;
    for (const auto& l : layers) depths.insert(l.first);
    EXPECT_EQ(depths, (std::set<float>{1, 2, 3}));
    for (const auto& layer : layers) {
        const float z = layer.first;
        SCOPED_TRACE(z);
        const float half = IslandHalf(std::max(3 - z, 1.0f));
        std::set<int> directions;
        for (const auto& path : PathsOf(out)) {
            if (path.size() < 2 || path[1].Z != z) continue;
            for (size_t k = 1; k < path.size(); ++k) {
                const TVectorRecord &a = path[k - 1], &b = path[k];
                ASSERT_GE(OutsideBy(b, half), kNearest) << +b.X << " " << +b.Y;
                ASSERT_GE(+b.X, extents_.Min.X - 1e-3);
                ASSERT_LE(+b.X, extents_.Max.X + 1e-3);
                const double len = std::hypot(b.X - a.X, b.Y - a.Y);
                if (len < 3) continue; // contour pieces and links
                const double deg =
                    std::fmod(std::atan2(b.Y - a.Y, b.X - a.X) * 180 / std::numbers::pi + 360, 180);
                const int rounded = static_cast<int>(std::lround(deg)) % 180;
                if (rounded % 60 == 0) directions.insert(rounded);
            }
        }
        EXPECT_EQ(directions, (std::set<int>{0, 60, 120}));
        // Every point of the area around the island lies within a line distance of a line.
        for (float y = extents_.Min.Y + 2; y < extents_.Max.Y - 2; y += 1.7f)
            for (float x = extents_.Min.X + 2; x < extents_.Max.X - 2; x += 1.7f) {
                const TVectorRecord p{OpLine, x, y, 0};
                if (OutsideBy(p, half) < 2) continue;
                double best = 1e9;
                for (const auto& path : PathsOf(out))
                    for (size_t k = 1; k < path.size(); ++k)
                        if (path[k].Z == z)
                            best = std::min(best,
                                            pathgeo::SegmentDistance(x, y, path[k - 1], path[k]));
                ASSERT_LE(best, s.LineDistance) << x << " " << y;
            }
    }
}

TEST_F(ReliefZLevels, OrderOneCutsTheSameLayersFromTheBottomUp) {
    TZLevelSettings s;
    s.LineDistance = 2;
    s.ZStep = 1;
    s.Directions = 1;
    s.Order = 1;
    ASSERT_EQ(RunZ(s).LayersDone, 3);
    std::vector<float> order;
    for (const TVectorRecord& r : ReadRecords("OUT.TMP"))
        if (r.Op == OpLine3D && (order.empty() || order.back() != r.Z)) order.push_back(+r.Z);
    EXPECT_EQ(order, (std::vector<float>{3, 2, 1}));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
