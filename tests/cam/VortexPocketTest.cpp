// Vortex milling engines: the loops of the trochoid generator (centres, counts, direction, entry
// helix), the guards of values that give no loops, and a pocket of a letter with an island
// cleared by each clearing method, written as a G-code program and replayed: the tool never
// leaves the pocket by more than the tolerance and leaves no uncut place wider than the step.
#include "cam/pocket/VortexEngine.h"

#include "kernel/features/FeaturePaths.h"
#include "platform/Geometry.h"
#include "platform/HGRAF.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/ncout/NcFixture.h"
#include "tests/ncout/NcReplay.h"
#include "tests/toolpath/OffsetGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TExtentsPairH2R Empty() {
    TExtentsPairH2R b{};
    InitExtentsPairH2R(b);
    return b;
}

class TrochoidTest : public NcTest {
  protected:
    void SetUp() override {
        NcTest::SetUp();
        PendingErrorCode = Code(ErrorCode::None);
    }
    std::vector<TVectorRecord> out;
    TExtentsPairH2R bounds = Empty();
};

TEST_F(TrochoidTest, LoopsFollowAStraightPathOneHundredthOfThePitchApart) {
    const std::vector<TVectorRecord> line = {{OpMove, 0, 0, 0}, {OpLine, 10, 0, 0}};
    AppendTrochoids(line.data(), 2, kLoopPoints, 2.0f, 1.0f, true, 0.5f, 1.5f, 'N', out, bounds,
                    -1);
    ASSERT_EQ(PendingErrorCode, 0);
    // Centres at 0, 0.01, ... up to one step before the end.
    ASSERT_GE(out.size(), 999u);
    ASSERT_LE(out.size(), 1000u);
    EXPECT_EQ(out[0].Op, OpMove);
    EXPECT_EQ(+out[0].Z, 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const double cx = 0.01 * static_cast<double>(i), a = 2 * kPi * (i % 100) / 100.0;
        ASSERT_NEAR(out[i].X, cx + 2 * std::cos(a), 1e-3) << i;
        ASSERT_NEAR(out[i].Y, 2 * std::sin(a), 1e-3) << i;
        if (i > 0) {
            ASSERT_EQ(out[i].Op, OpLine3D);
            ASSERT_EQ(+out[i].Z, 1.5f);
        }
    }
    EXPECT_LT(out.back().X - 2 * std::cos(2 * kPi * ((out.size() - 1) % 100) / 100.0), 10.0);
    EXPECT_NEAR(bounds.Min.Y, -2, 1e-3);
    EXPECT_NEAR(bounds.Max.Y, 2, 1e-3);
    // Clockwise loops keep the centres and turn the other way.
    std::vector<TVectorRecord> cw;
    AppendTrochoids(line.data(), 2, kLoopPoints, 2.0f, 1.0f, false, 0.5f, 1.5f, 'N', cw, bounds,
                    -1);
    ASSERT_EQ(cw.size(), out.size());
    EXPECT_LT(+cw[25].Y, -1.9f);
    EXPECT_GT(+out[25].Y, 1.9f);
}

TEST_F(TrochoidTest, CentresSkipShortSegmentsAndStartAgainAtEachVertex) {
    std::vector<TVectorRecord> centres;
    const std::vector<TVectorRecord> path = {{OpMove, 0, 0, 0},
                                             {OpLine, 0.035f, 0, 0},
                                             {OpLine, 0.04f, 0, 0},
                                             {OpLine, 0.04f, 0.025f, 0}};
    ResampleAtStep(path.data(), 4, 0.01, centres);
    // 0, 0.01, 0.02, 0.03 on the first segment; none on the second (0.005 long); 0.01 and 0.02
    // up the third from its start vertex.
    ASSERT_EQ(centres.size(), 6u);
    EXPECT_NEAR(centres[3].X, 0.03, 1e-6);
    EXPECT_NEAR(centres[4].X, 0.04, 1e-6);
    EXPECT_NEAR(centres[4].Y, 0.01, 1e-6);
    EXPECT_NEAR(centres[5].Y, 0.02, 1e-6);
}

TEST_F(TrochoidTest, TheEntryHelixArrivesAtTheDepthWhereTheFirstLoopBegins) {
    const std::vector<TVectorRecord> line = {{OpMove, 5, 5, 0}, {OpLine, 15, 5, 0}};
    AppendTrochoids(line.data(), 2, kLoopPoints, 1.0f, 1.0f, true, 0.3f, 1.0f, 'J', out, bounds,
                    -1);
    ASSERT_EQ(PendingErrorCode, 0);
    ASSERT_GT(out.size(), 1100u);
    EXPECT_EQ(out[0].Op, OpMove);
    EXPECT_EQ(+out[0].Z, 0.0f);
    // The helix starts 2 pi x (1 - frac(1 / 0.3)) round and turns down to depth 1 at angle 0.
    const double a0 = 2 * kPi * (1 - (1 / 0.3 - 3));
    EXPECT_NEAR(out[0].X, 5 + std::cos(a0), 1e-3);
    EXPECT_NEAR(out[0].Y, 5 + std::sin(a0), 1e-3);
    size_t first = 0;
    while (first < out.size() && out[first].Z < 1.0f - 1e-4f) ++first;
    ASSERT_LT(first, out.size());
    EXPECT_NEAR(out[first].X, 6, 0.01);
    EXPECT_NEAR(out[first].Y, 5, 0.05);
    for (size_t i = 1; i < first; ++i) EXPECT_GE(+out[i].Z, out[i - 1].Z - 1e-5f);
    // The loops follow at the depth, the first of them a cut, not a move.
    const size_t loops = out.size() - 1000;
    EXPECT_EQ(out[loops].Op, OpLine3D);
    EXPECT_NEAR(out[loops].X, 6, 1e-3);
}

TEST_F(TrochoidTest, ValuesThatGiveNoLoopsAreRefusedAndOtherPathsGoOn) {
    const std::vector<TVectorRecord> paths = {
        {OpMove, 0, 0, 0}, {OpLine, 0, 0, 0}, {OpMove, 0, 5, 0}, {OpLine, 1, 5, 0}};
    AppendTrochoids(paths.data(), 4, kLoopPoints, 1.0f, 1.0f, true, 0.5f, 1.0f, 'N', out, bounds,
                    -1);
    EXPECT_EQ(PendingErrorCode, 121) << "a path of length 0";
    EXPECT_EQ(out.size(), 100u) << "the second path still gets its loops";
    // A tool without a tip radius gives loops of radius and pitch 0: refused, never divided by.
    for (const auto& [R, p] : std::map<float, float>{{0.0f, 1.0f}, {1.0f, 0.0f}, {-1.0f, 1.0f}}) {
        PendingErrorCode = Code(ErrorCode::None);
        out.clear();
        AppendTrochoids(paths.data(), 4, kLoopPoints, R, p, true, 0.5f, 1.0f, 'N', out, bounds, -1);
        EXPECT_EQ(PendingErrorCode, 125) << R << " " << p;
        EXPECT_TRUE(out.empty());
    }
    // A helix pitch of 0 gives no helix (120); the loops are still written.
    PendingErrorCode = Code(ErrorCode::None);
    AppendTrochoids(paths.data() + 2, 2, kLoopPoints, 1.0f, 1.0f, true, 0.0f, 1.0f, 'J', out,
                    bounds, -1);
    EXPECT_EQ(PendingErrorCode, 120);
    EXPECT_EQ(out.size(), 100u);
}

// ---- A letter pocket through the G-code writer ------------------------------------------------

constexpr float kTipRadius = 1.0f, kDepth = 1.0f;

// An "A": the outline with the notch between its legs, and its triangular counter.
std::vector<Polyline> LetterA() {
    return {Closed({{10, 5}, {20, 5}, {23, 13}, {37, 13}, {40, 5}, {50, 5}, {35, 55}, {25, 55}}),
            Closed({{26, 23}, {34, 23}, {30, 40}})};
}

std::vector<Pt> ArcPoints(const TCut& c, double step) {
    std::vector<Pt> pts;
    const double r = std::hypot(c.x0 - c.cx, c.y0 - c.cy);
    double a0 = std::atan2(c.y0 - c.cy, c.x0 - c.cx), a1 = std::atan2(c.y1 - c.cy, c.x1 - c.cx);
    double sweep = a1 - a0;
    if (c.kind == 'C' && sweep <= 0) sweep += 2 * kPi;
    if (c.kind == 'A' && sweep >= 0) sweep -= 2 * kPi;
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * r / step)));
    for (int k = 0; k <= n; ++k) {
        const double a = a0 + sweep * k / n;
        pts.push_back({c.cx + r * std::cos(a), c.cy + r * std::sin(a)});
    }
    return pts;
}

// The tool centre's places along every cutting move, at most step apart.
std::vector<Pt> CutPoints(const std::vector<TCut>& cuts, double step) {
    std::vector<Pt> pts;
    for (const TCut& c : cuts) {
        if (c.kind != 'L') {
            const auto arc = ArcPoints(c, step);
            pts.insert(pts.end(), arc.begin(), arc.end());
            continue;
        }
        const double len = std::hypot(c.x1 - c.x0, c.y1 - c.y0);
        const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
        for (int k = 0; k <= n; ++k)
            pts.push_back({c.x0 + (c.x1 - c.x0) * k / n, c.y0 + (c.y1 - c.y0) * k / n});
    }
    return pts;
}

// Nearest-point queries on many points through a grid of 1 mm cells.
class PointGrid {
  public:
    explicit PointGrid(const std::vector<Pt>& pts) {
        for (const Pt& p : pts) cells_[Key(Cell(p.x), Cell(p.y))].push_back(p);
    }
    // The distance to the nearest point, or more than reach when none lies within it.
    double Nearest(const Pt& p, double reach) const {
        double best = reach + 1;
        const int r = static_cast<int>(std::ceil(reach));
        for (int i = Cell(p.x) - r; i <= Cell(p.x) + r; ++i)
            for (int j = Cell(p.y) - r; j <= Cell(p.y) + r; ++j) {
                const auto it = cells_.find(Key(i, j));
                if (it == cells_.end()) continue;
                for (const Pt& q : it->second)
                    best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
            }
        return best;
    }

  private:
    static int Cell(double v) { return static_cast<int>(std::floor(v)); }
    static int64_t Key(int i, int j) { return (static_cast<int64_t>(i) << 32) ^ (j & 0xffffffff); }
    std::map<int64_t, std::vector<Pt>> cells_;
};

class LetterPocketTest : public TrochoidTest {
  protected:
    void SetUp() override {
        TrochoidTest::SetUp();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
        tool.FrS = kTipRadius;
        tool.FEt = kDepth;
        tool.WSt = 1;
        s.RaisedSunk = 2;
        s.MillingDirection = 1;
        s.HatchAngle = 0;
        s.OverlapPercent = 20;
        s.RoundingAngle = 10;
        f.CutOutDirection = 1;
        f.FinishAllowancePct = 10;
        f.LoopRadiusFactor = 1;
        f.LoopPitchPct = 50;
        f.HelixPitchPct = 50;
        f.StartHelix = 'N';
        f.FinalContour = 'J';
    }
    // The pocket cleared into a path file behind a tool block, written in dialect 0 and replayed.
    TReplay Cleared() {
        WriteRecords(kVekAR1, RecordsOf(LetterA()));
        out.clear();
        VortexRingAndClearing(s, f, tool, out, bounds, -1);
        EXPECT_EQ(PendingErrorCode, 0);
        EXPECT_GT(out.size(), 1000u);
        std::vector<TVectorRecord> file = ToolBlock(1, kDepth, 2.0f, 1.0f, 0.3f, 12000, "MILL 2");
        file.insert(file.end(), out.begin(), out.end());
        file.push_back(R(OpToolEnd));
        WriteRecords("POCKET.RO1", file);
        EXPECT_EQ(WriteNcProgram("POCKET.RO1", "POCKET.NC", "POCKET", true, 0),
                  NcRunResult::Written);
        return Replay(ReadFile("POCKET.NC"), 0, true);
    }
    TToolRecord tool{};
    TCamOpSettings s{};
    TMillFeatureSettings f{};
};

TEST_F(LetterPocketTest, EachClearingMethodStaysInThePocketAndLeavesNothingWiderThanItsStep) {
    const std::vector<Polyline> walls = LetterA();
    const double tolerance = 0.02;
    const float w = (2 - s.OverlapPercent / 50) * kTipRadius,
                step = (1 - s.OverlapPercent / 100) * kTipRadius;
    for (int method : {1, 2, 3}) {
        SCOPED_TRACE("clearing method " + std::to_string(method));
        s.ClearingMethod = static_cast<int16_t>(method);
        const TReplay replay = Cleared();
        ASSERT_GT(replay.cuts.size(), 100u);
        EXPECT_TRUE(replay.rapidsInTheWork.empty());
        std::vector<TCut> moves = replay.cuts;
        moves.insert(moves.end(), replay.ramps.begin(), replay.ramps.end());
        const std::vector<Pt> centres = CutPoints(moves, 0.05);
        int outside = 0;
        double worst = 1e9;
        for (const Pt& p : centres) {
            const double room = Inside(p, walls) ? DistanceTo(p, walls) : -DistanceTo(p, walls);
            worst = std::min(worst, room);
            if (room < kTipRadius - tolerance) ++outside;
        }
        EXPECT_EQ(outside, 0) << "the tool's edge comes within " << worst - kTipRadius
                              << " of the pocket's wall";
        for (const TCut& c : replay.cuts) EXPECT_NEAR(c.depth, kDepth, 1e-3);
        // Every place of the pocket that a round tool can reach lies within the tool's radius
        // plus half a step of a cut: no uncut island wider than the step.
        const float widest = method == 3 ? step : w;
        const PointGrid grid(CutPoints(replay.cuts, 0.05));
        int uncut = 0;
        Pt first{};
        for (double x = 10; x <= 50; x += 0.25)
            for (double y = 5; y <= 55; y += 0.25) {
                const Pt p{x, y};
                if (!Inside(p, walls) || DistanceTo(p, walls) < 0.25 * kTipRadius) continue;
                if (grid.Nearest(p, kTipRadius + widest / 2) > kTipRadius + widest / 2) {
                    if (uncut++ == 0) first = p;
                }
            }
        EXPECT_EQ(uncut, 0) << "first uncut place " << first.x << "," << first.y;
    }
}

TEST_F(LetterPocketTest, WithoutAClearingMethodThePocketIsTheCutOutInside) {
    s.ClearingMethod = 4;
    WriteRecords(kVekAR1, RecordsOf(LetterA()));
    VortexRingAndClearing(s, f, tool, out, bounds, -1);
    ASSERT_EQ(PendingErrorCode, 0);
    // The loops run round the guide path at d = r (1 + factor + allowance) from the walls; the
    // finishing contour at r follows them.
    const std::vector<Polyline> walls = LetterA();
    const double d = kTipRadius * (1 + 1 + 0.1);
    const auto paths = PathsOf(out);
    ASSERT_GE(paths.size(), 4u);
    const std::vector<Polyline> finish(paths.end() - 2, paths.end());
    for (const Pt& p : Samples(finish, 0.5)) EXPECT_NEAR(DistanceTo(p, walls), kTipRadius, 0.02);
    int loopPoints = 0;
    for (const auto& path : std::vector<Polyline>(paths.begin(), paths.end() - 2))
        for (const Pt& p : path) {
            EXPECT_GE(DistanceTo(p, walls), d - kTipRadius - 0.02);
            ++loopPoints;
        }
    EXPECT_GT(loopPoints, 1000);
}

TEST_F(LetterPocketTest, TheSpiralPocketOfACircleGrowsByTheStepOver) {
    std::vector<Pt> pts;
    for (int k = 0; k < 90; ++k)
        pts.push_back({50 + 11 * std::cos(2 * kPi * k / 90), 50 + 11 * std::sin(2 * kPi * k / 90)});
    WriteRecords(kVekAR1, RecordsOf({Closed(pts)}));
    s.OverlapPercent = 0;
    VortexSpiralPocketCore(s, f, tool, out, bounds, -1);
    ASSERT_EQ(PendingErrorCode, 0);
    ASSERT_GT(out.size(), 100u);
    EXPECT_EQ(out[0].Op, OpMove);
    EXPECT_NEAR(std::hypot(out[0].X - 50, out[0].Y - 50), 0, 0.1) << "from the centre";
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, OpLine3D);
        EXPECT_EQ(+out[i].Z, kDepth);
        EXPECT_LE(std::hypot(out[i].X - 50, out[i].Y - 50), 11 - kTipRadius + 0.02);
    }
    EXPECT_NEAR(std::hypot(out.back().X - 50, out.back().Y - 50), 10, 0.05)
        << "it ends on the tool-centre contour";

    // A U shape is refused with 310 and nothing is made.
    WriteRecords(
        kVekAR1,
        RecordsOf({Closed(
            {{20, 20}, {80, 20}, {80, 80}, {60, 80}, {60, 30}, {40, 30}, {40, 80}, {20, 80}})}));
    out.clear();
    VortexSpiralPocketCore(s, f, tool, out, bounds, -1);
    EXPECT_EQ(PendingErrorCode, 310);
    EXPECT_TRUE(out.empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
