// Surface paths cut into depth layers: the number and depth of the layers, the first depth and
// the skipped top, the ramp at the angle asked, short cuts ramping over their whole length,
// straight stretches thinned, the cancel; and the outline pre-pass, which follows the outline of
// the area in as many layers as the depth along it needs.
#include "relief/machining/ReliefLayers.h"
#include "tests/relief/ReliefPathFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TExtentsPair Range(float smallest, float largest) {
    TExtentsPair r{};
    r.Min.Z = smallest;
    r.Max.Z = largest;
    return r;
}

TVectorRecord Move(float x, float y) {
    return {OpMove, x, y, 0};
}
TVectorRecord Line(float x, float y, float z) {
    return {OpLine3D, x, y, z};
}

// The cuts of a layered path: each from its move to the record before the next move.
std::vector<TRecords> Cuts(const TRecords& path) {
    std::vector<TRecords> cuts;
    for (const TVectorRecord& r : path) {
        if (r.Op == OpMove || cuts.empty()) cuts.emplace_back();
        cuts.back().push_back(r);
    }
    return cuts;
}

double Deepest(const TRecords& cut) {
    double z = -1e9;
    for (const TVectorRecord& r : cut)
        if (r.Op == OpLine3D) z = std::max(z, double(r.Z));
    return z;
}

class ReliefLayers : public SessionTest {
  protected:
    TNoProgress none;
    std::string At(const char* name) const { return Path(name).string(); }
    TRecords Layer(const TRecords& surface, const TExtentsPair& range, float firstDepth,
                   bool skipTop, float angle, int32_t count) {
        std::filesystem::remove(Path("OUT.TMP"));
        WriteFile("SURF.TMP", RecordBytes(surface));
        EXPECT_EQ(MillPathInLayers(At("SURF.TMP"), At("OUT.TMP"), range, firstDepth, skipTop, angle,
                                   count, none),
                  TReliefPathError::None);
        return RecordsOf(ReadFile("OUT.TMP"));
    }
};

TEST(ReliefLayerRange, DepthsFromTheTopOrFromZero) {
    TExtentsPair r = Range(-3, 2);
    SetLayerDepthRange(r, false);
    EXPECT_EQ(+r.Min.Z, 0.0f);
    EXPECT_EQ(+r.Max.Z, 5.0f);
    r = Range(-3, 2);
    SetLayerDepthRange(r, true);
    EXPECT_EQ(+r.Min.Z, -2.0f);
    EXPECT_EQ(+r.Max.Z, 3.0f);
}

TEST_F(ReliefLayers, LayersAreEquallyThickAndHeldToOneToAHundred) {
    const TRecords flat = {Move(0, 0), Line(0, 0, 10), Line(50, 0, 10)};
    struct TCase {
        int32_t asked, made;
    };
    for (const TCase t : {TCase{0, 1}, {1, 1}, {4, 4}, {500, 100}}) {
        SCOPED_TRACE(t.asked);
        const std::vector<TRecords> cuts = Cuts(Layer(flat, Range(0, 10), 0, false, 90, t.asked));
        ASSERT_EQ(cuts.size(), size_t(t.made));
        const double thickness = 10.0 / t.made;
        for (size_t k = 0; k < cuts.size(); ++k) {
            EXPECT_NEAR(Deepest(cuts[k]), std::min(10.0, (k + 1) * thickness + 0.01), 1e-4) << k;
            EXPECT_EQ(+cuts[k].back().X, 50.0f);
        }
    }
}

TEST_F(ReliefLayers, ALayerKeepsWhatLiesBelowItsTopCutOffAtItsBottom) {
    // A slope from depth 0 to 10 over 80 mm: each layer enters where the slope reaches it and
    // runs flat at its bottom to the end; the points in between lie on one line and go.
    TRecords slope = {Move(0, 0)};
    for (int i = 0; i <= 80; ++i) slope.push_back(Line(float(i), 0, float(i) * 0.125f));
    const std::vector<TRecords> cuts = Cuts(Layer(slope, Range(0, 10), 0, false, 90, 4));
    ASSERT_EQ(cuts.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const double lower = k * 2.5, upper = (k + 1) * 2.5 + 0.01;
        const TRecords& c = cuts[k];
        ASSERT_GE(c.size(), 3u);
        EXPECT_EQ(+c[0].Z, 0.0f);
        EXPECT_LE(c.size(), 5u); // the move, the entry, the bend, the end
        for (size_t i = 1; i < c.size(); ++i) {
            EXPECT_LE(+c[i].Z, upper + 1e-5);
            if (i > 1 || k == 0) EXPECT_GE(+c[i].Z, lower - 1e-5);
            // Every point on the slope or on the layer's bottom.
            EXPECT_NEAR(+c[i].Z, std::min(double(+c[i].X) * 0.125, std::min(upper, 10.0)), 1e-4);
        }
        if (k > 0) EXPECT_LT(+c[1].Z, lower); // the line in from the last point above
        EXPECT_EQ(+c.back().X, 80.0f);
    }
}

TEST_F(ReliefLayers, TheFirstLayerStartsAtTheFirstDepthWhenTheTopIsSkipped) {
    struct TCase {
        float plateau, firstDepth;
        bool skipTop, plateauCut;
    };
    const TCase cases[] = {
        {0.3f, 0.5f, false, true},
        {0.3f, 0.5f, true, false},
        {0.0001f, 0.00001f, true, false}, // below 0.00005: the layer starts at 0.0002
        {0.0003f, 0.00001f, true, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::to_string(t.plateau) + (t.skipTop ? " skip" : ""));
        TRecords path = {Move(0, 0)};
        for (int i = 0; i <= 20; ++i) path.push_back(Line(float(i), float(i % 2), t.plateau));
        for (int i = 21; i <= 40; ++i) path.push_back(Line(float(i), float(i % 2), 1.0f));
        const TRecords out = Layer(path, Range(0, 1), t.firstDepth, t.skipTop, 90, 1);
        const long onPlateau = std::count_if(out.begin(), out.end(), [&](const TVectorRecord& r) {
            return r.Op == OpLine3D && r.Z == t.plateau && r.X < 20;
        });
        EXPECT_EQ(onPlateau > 0, t.plateauCut);
        EXPECT_EQ(+out.back().X, 40.0f);
    }
    // A path wholly above the first layer gives no cut.
    const TRecords shallow = {Move(0, 0), Line(0, 0, 0.2f), Line(30, 0, 0.2f)};
    EXPECT_TRUE(Layer(shallow, Range(0, 1), 0.5f, true, 30, 1).empty());
    EXPECT_TRUE(std::filesystem::exists(Path("OUT.TMP")));
}

// The ramp of a layer's cut along x from 0: its points from the move on until the tool stands
// at the cut's start at full depth.
struct TRamp {
    double Slope = 0;  // the steepest descent along it (depth per mm)
    double Turn = 0;   // how far it runs out before it comes back
    bool Full = false; // it ends over the start at full depth
};
TRamp RampOf(const TRecords& cut, double full) {
    TRamp r;
    for (size_t i = 2; i < cut.size(); ++i) {
        const double run = std::hypot(cut[i].X - cut[i - 1].X, cut[i].Y - cut[i - 1].Y);
        if (run > 0) r.Slope = std::max(r.Slope, std::fabs(cut[i].Z - cut[i - 1].Z) / run);
        r.Turn = std::max(r.Turn, double(cut[i].X));
        if (cut[i].X == 0 && std::fabs(cut[i].Z - full) < 1e-5) {
            r.Full = true;
            break;
        }
    }
    return r;
}

TEST_F(ReliefLayers, CutsAreEnteredAlongARampAtTheAngleAsked) {
    const TRecords flat = {Move(0, 0), Line(0, 0, 10), Line(100, 0, 10)};
    for (float angle : {15.0f, 30.0f, 60.0f, 5.0f}) {
        SCOPED_TRACE(angle);
        const std::vector<TRecords> cuts = Cuts(Layer(flat, Range(0, 10), 0, false, angle, 2));
        ASSERT_EQ(cuts.size(), 2u);
        const double slope = std::tan(angle * std::numbers::pi / 180);
        const double length = 5 / slope;
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const double lower = 5.0 * k, full = std::min(10.0, 5.0 * (k + 1) + 0.01);
            const TRamp ramp = RampOf(cuts[k], full);
            EXPECT_TRUE(ramp.Full);
            // The layer's thickness over the ramp's length, out and back.
            EXPECT_NEAR(ramp.Slope, (full - lower) / length, 1e-4 * slope);
            EXPECT_NEAR(ramp.Turn, length / 2, 1e-3);
            EXPECT_NEAR(+cuts[k][1].Z, lower, 1e-5); // it starts at the layer's top
            EXPECT_EQ(+cuts[k].back().X, 100.0f);
            EXPECT_NEAR(+cuts[k].back().Z, full, 1e-5);
        }
    }
    // Below 5 degrees the ramp is that of 5; above 88 there are none.
    const TRecords five = Layer(flat, Range(0, 10), 0, false, 5, 2);
    EXPECT_EQ(RecordBytes(Layer(flat, Range(0, 10), 0, false, 3, 2)), RecordBytes(five));
    for (float steep : {89.0f, 90.0f}) {
        const std::vector<TRecords> cuts = Cuts(Layer(flat, Range(0, 10), 0, false, steep, 2));
        ASSERT_EQ(cuts.size(), 2u);
        for (const TRecords& c : cuts) {
            ASSERT_EQ(c.size(), 3u);
            EXPECT_EQ(+c[1].X, 0.0f);
            EXPECT_EQ(+c[2].X, 100.0f);
            EXPECT_EQ(+c[1].Z, +c[2].Z);
        }
    }
}

TEST_F(ReliefLayers, ACutShorterThanHalfTheRampRampsOverItsWholeLengthAndBack) {
    const TRecords shortCut = {Move(0, 0), Line(0, 0, 10), Line(2, 0, 10)};
    const std::vector<TRecords> cuts = Cuts(Layer(shortCut, Range(0, 10), 0, false, 30, 2));
    ASSERT_EQ(cuts.size(), 2u);
    const TRamp ramp = RampOf(cuts[0], 5.01);
    EXPECT_TRUE(ramp.Full);
    EXPECT_NEAR(ramp.Turn, 2, 1e-6);
    EXPECT_NEAR(ramp.Slope, 5.01 / 4, 1e-4);
    EXPECT_EQ(+cuts[0].back().X, 2.0f);
    EXPECT_NEAR(+cuts[0].back().Z, 5.01, 1e-5);
}

TEST_F(ReliefLayers, PointsOnAStraightLineAreDroppedAndTurningPointsKept) {
    struct TCase {
        const char* name;
        TRecords path;
        std::vector<std::array<float, 3>> kept;
    };
    const TCase cases[] = {
        {"straight",
         {Move(0, 0), Line(0, 0, 1), Line(1, 0, 1.5f), Line(2, 0, 2), Line(3, 0, 2.5f),
          Line(4, 0, 3)},
         {{0, 0, 1}, {4, 0, 3}}},
        {"off the line",
         {Move(0, 0), Line(0, 0, 1), Line(1, 0, 1.5f), Line(2, 0, 2.001f), Line(3, 0, 2.5f),
          Line(4, 0, 3)},
         {{0, 0, 1}, {1, 0, 1.5f}, {2, 0, 2.001f}, {3, 0, 2.5f}, {4, 0, 3}}},
        {"out and back",
         {Move(0, 0), Line(0, 0, 1), Line(2, 0, 2), Line(4, 0, 3), Line(2, 0, 2), Line(0, 0, 1)},
         {{0, 0, 1}, {4, 0, 3}, {0, 0, 1}}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        const TRecords out = Layer(t.path, Range(0, 10), 0, false, 90, 1);
        ASSERT_EQ(out.size(), t.kept.size() + 1);
        EXPECT_EQ(+out[0].Op, OpMove);
        for (size_t i = 0; i < t.kept.size(); ++i) {
            EXPECT_EQ(+out[i + 1].X, t.kept[i][0]);
            EXPECT_EQ(+out[i + 1].Y, t.kept[i][1]);
            EXPECT_EQ(+out[i + 1].Z, t.kept[i][2]);
        }
    }
}

TEST_F(ReliefLayers, ACancelEndsTheLayerAndTheRestTakeOnlyTheFirstBlock) {
    TRecords path = {Move(0, 0)};
    for (int i = 0; i < 5000; ++i) path.push_back(Line(float(i), float(i % 2), 10));
    WriteFile("SURF.TMP", RecordBytes(path));
    TStopAt stop(1);
    EXPECT_EQ(MillPathInLayers(At("SURF.TMP"), At("OUT.TMP"), Range(0, 10), 0, false, 90, 3, stop),
              TReliefPathError::Cancelled);
    EXPECT_EQ(stop.Asks(), 1);
    const std::vector<TRecords> cuts = Cuts(RecordsOf(ReadFile("OUT.TMP")));
    ASSERT_EQ(cuts.size(), 3u);
    for (const TRecords& c : cuts) EXPECT_EQ(+c.back().X, 1998.0f); // record 1999 of the path
}

TEST_F(ReliefLayers, AMissingSurfacePathIsNamed) {
    EXPECT_EQ(MillPathInLayers(At("NONE.TMP"), At("OUT.TMP"), Range(0, 10), 0, false, 30, 2, none),
              TReliefPathError::Missing);
}

// ---- The outline pre-pass -----------------------------------------------------------------------

class OutlinePrepass : public ReliefLayers {
  protected:
    void SetUp() override {
        ReliefLayers::SetUp();
        WriteFile("R.TMR", ReliefBytes(Dome(21, 41))); // x 10 .. 30, y -5 .. 15, depth 0 .. 10
    }
    TReliefPathError Run(char letter, char direction, int32_t layerPercent = 100) {
        // Tool 1.5 + 0.5 mm: a layer of 2 mm, a step of 1 mm.
        return MillOutlinePrepass(At("R.TMR"), At("OUT.TMP"), At("PAT.TMP"), At("SURF.TMP"),
                                  layerPercent, 0.01f, 30, -1, 50, 1.5f, 0.5f, letter, direction,
                                  false, none);
    }
    // The area: the relief less 0.8 of a pitch on each side.
    static constexpr float kX0 = 10.4f, kX1 = 29.6f, kY0 = -4.2f, kY1 = 14.2f;
};

TEST_F(OutlinePrepass, TheRectangleIsMilledInLayersAsDeepAsTheReliefAlongIt) {
    ASSERT_EQ(Run('B', 'A'), TReliefPathError::None);
    const std::vector<TRecords> cuts = Cuts(RecordsOf(ReadFile("OUT.TMP")));
    // Depth 10 along the outline at 2 mm a layer: trunc(10 / 2) + 1 layers over the range.
    ASSERT_EQ(cuts.size(), 6u);
    const double thickness = 10.0 / 6;
    for (size_t k = 0; k < cuts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(Deepest(cuts[k]), std::min(10.0, (k + 1) * thickness + 0.01), 1e-3);
        for (const TVectorRecord& r : cuts[k]) {
            const double edge = std::min({std::fabs(r.X - kX0), std::fabs(r.X - kX1),
                                          std::fabs(r.Y - kY0), std::fabs(r.Y - kY1)});
            EXPECT_LT(edge, 1e-4) << +r.X << "," << +r.Y;
            EXPECT_TRUE(+r.X >= kX0 - 1e-4 && +r.X <= kX1 + 1e-4 && +r.Y >= kY0 - 1e-4 &&
                        r.Y <= kY1 + 1e-4);
        }
    }
    // The pattern: once round the rectangle.
    const TRecords pattern = RecordsOf(ReadFile("PAT.TMP"));
    ASSERT_EQ(pattern.size(), 5u);
    EXPECT_EQ(+pattern[0].Op, OpMove);
    EXPECT_EQ(+pattern[1].X, kX0);
    EXPECT_EQ(+pattern[1].Y, kY1);
    EXPECT_EQ(+pattern[3].X, kX1);
    EXPECT_EQ(+pattern[3].Y, kY0);
}

TEST_F(OutlinePrepass, TheEllipseFollowsTheInscribedEllipse) {
    ASSERT_EQ(Run('K', 'A'), TReliefPathError::None);
    const TRecords out = RecordsOf(ReadFile("OUT.TMP"));
    ASSERT_FALSE(out.empty());
    const double cx = (kX0 + kX1) / 2, cy = (kY0 + kY1) / 2;
    const double rx = (kX1 - kX0) / 2, ry = (kY1 - kY0) / 2;
    for (const TVectorRecord& r : out) {
        const double e = std::hypot((r.X - cx) / rx, (r.Y - cy) / ry);
        EXPECT_GT(e, std::cos(2.5 * std::numbers::pi / 180) - 1e-4) << +r.X << "," << +r.Y;
        EXPECT_LT(e, 1 + 1e-4) << +r.X << "," << +r.Y;
    }
    const TRecords pattern = RecordsOf(ReadFile("PAT.TMP"));
    EXPECT_EQ(pattern.size(), 73u);                  // every 5 degrees, full turn
    EXPECT_GT(+pattern[1].Y, +pattern[2].Y - 1e-6f); // clockwise from angle 0
    EXPECT_LT(+pattern[1].Y, cy);
}

TEST_F(OutlinePrepass, NothingHappensOutsideItsCases) {
    struct TCase {
        char letter, direction;
        int32_t percent;
        bool pattern, target;
    };
    const TCase cases[] = {
        {'B', 'B', 100, false, false}, {'B', 'A', 9, false, false}, {'B', 'A', 999, false, false},
        {'a', 'A', 100, true, false},  {'S', 'A', 100, true, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(1, t.letter) + t.direction + std::to_string(t.percent));
        std::filesystem::remove(Path("OUT.TMP"));
        std::filesystem::remove(Path("PAT.TMP"));
        EXPECT_EQ(Run(t.letter, t.direction, t.percent), TReliefPathError::None);
        EXPECT_EQ(std::filesystem::exists(Path("PAT.TMP")), t.pattern);
        if (t.pattern) EXPECT_EQ(std::filesystem::file_size(Path("PAT.TMP")), 0u);
        EXPECT_EQ(std::filesystem::exists(Path("OUT.TMP")), t.target);
        if (t.target) EXPECT_EQ(std::filesystem::file_size(Path("OUT.TMP")), 0u);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
