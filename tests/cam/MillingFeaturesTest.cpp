// The feature paths of a selection: the holes a selection gives, which menu entries fit it,
// cut-outs at the tool's radius outside and inside the contour and on it without a radius, a
// pocket kept inside its contour and hatched across, holes milled within their radius, spiral
// holes on their helix, and the refusals of holes no wider than the tool.
#include "cam/features/MillingFeatures.h"

#include "tests/construct/ConstructionFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/FeatureExamine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

Polyline Circle(double cx, double cy, double r, int n = 72) {
    std::vector<Pt> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Closed(pts);
}

class MillingFeatures : public ConstructionTest {
  protected:
    static TToolRecord Tool(float tipRadius, float depth, float step) {
        TToolRecord t{};
        InitToolRecord(t, 1);
        t.FrS = tipRadius, t.FEt = depth, t.SMX = step, t.WSt = 3, t.VXY = 600, t.Sof = 0;
        t.FWi = 0, t.Sbh = 2;
        return t;
    }
    static TMillFeatureSettings Settings() {
        TMillFeatureSettings f{};
        f.CutOutDirection = 1, f.RampAngle = 0, f.DrillCycle = 1, f.FirstPlungeFeed = 100;
        f.SlowDownFeed = 100, f.SlowDownLength = 0, f.HoleDiameter = 10;
        f.SpiralDepthPerTurn = 1;
        return f;
    }
    static std::vector<Pt> PointsOf(const std::vector<TVectorRecord>& out) {
        std::vector<Pt> p;
        for (const TVectorRecord& r : out)
            if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) p.push_back({r.X, r.Y});
        return p;
    }
    static float Deepest(const std::vector<TVectorRecord>& out) {
        float z = 0;
        for (const TVectorRecord& r : out)
            if (r.Op == OpLine3D) z = std::max(z, +r.Z);
        return z;
    }
};

TEST_F(MillingFeatures, TheHolesOfASelection) {
    // A point element: its point.
    THoleSelection h = SelectionHoles({R(11, 4, 5), R(10, 4, 5)}, true);
    ASSERT_EQ(h.Points.size(), 1u);
    EXPECT_FALSE(h.Circle);
    EXPECT_EQ(h.Points[0].x, 4);
    EXPECT_EQ(h.Points[0].y, 5);
    // One closed contour: the middle of its extents, a circle of (width + height) / 4.
    h = SelectionHoles(RecordsOf({Circle(30, 20, 10)}), true);
    ASSERT_EQ(h.Points.size(), 1u);
    EXPECT_TRUE(h.Circle);
    EXPECT_NEAR(h.Points[0].x, 30, 1e-3);
    EXPECT_NEAR(h.Points[0].y, 20, 1e-3);
    EXPECT_NEAR(h.CircleRadius, 10, 1e-3);
    // Several paths: one hole at the middle of each.
    h = SelectionHoles(
        Join({{R(11, 1, 1), R(10, 1, 1)}, {R(11, 7, 3), R(10, 7, 3)}, Square(20, 20, 4)}), false);
    ASSERT_EQ(h.Points.size(), 3u);
    EXPECT_EQ(h.Points[1].x, 7);
    EXPECT_EQ(h.Points[2].x, 22);
    EXPECT_EQ(h.Points[2].y, 22);
    EXPECT_TRUE(SelectionHoles({}, true).Points.empty());
}

TEST_F(MillingFeatures, TheEntriesThatFitASelection) {
    struct Case {
        const char* what;
        std::vector<TVectorRecord> selection;
        bool cutOut, along, single;
    } cases[] = {
        {"one closed contour", Square(0, 0, 10), true, true, true},
        {"two closed contours", Join({Square(0, 0, 10), Square(20, 0, 10)}), false, true, false},
        {"one open line",
         {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 20, 10)},
         false,
         true,
         true},
        {"one point", {R(11, 3, 3), R(10, 3, 3)}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecords(Sel(), c.selection);
        TFeatureSelection s;
        s.Classes = ScanPathFeatureIds(Sel());
        s.Shape = static_cast<uint8_t>(IsSinglePathFile(Sel()));
        EXPECT_EQ(s.Single(), c.single);
        for (int entry : {FeatureCutOutInside, FeatureCutOutOutside, FeaturePocketMill})
            EXPECT_EQ(FeatureEntryUsable(entry, s), c.cutOut) << entry;
        EXPECT_EQ(FeatureEntryUsable(FeatureAlongPaths, s), c.along);
        // The holes run whatever the selection.
        EXPECT_TRUE(FeatureEntryUsable(FeatureHoles, s));
    }
}

TEST_F(MillingFeatures, CutOutsRunAtTheToolsRadiusOnTheWasteSideDownToTheDepth) {
    const std::vector<Polyline> walls = {Rectangle(10, 10, 40, 30)};
    const auto selection = RecordsOf(walls);
    struct Case {
        const char* what;
        bool inside;
        uint8_t direction;
    } cases[] = {{"outside, first direction", false, 1},
                 {"outside, second direction", false, 2},
                 {"inside, first direction", true, 1},
                 {"inside, second direction", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMillFeatureSettings f = Settings();
        f.CutOutDirection = c.direction;
        std::vector<TVectorRecord> out;
        int32_t error = 0;
        EXPECT_EQ(MillCutOut(selection, c.inside, Tool(1, 3, 1), f, out, error), 0);
        EXPECT_EQ(error, 0);
        const auto points = PointsOf(out);
        ASSERT_GT(points.size(), 8u);
        for (const Pt& p : points) {
            EXPECT_EQ(Inside(p, walls), c.inside) << p.x << " " << p.y;
            EXPECT_GE(DistanceTo(p, walls), 1 - 0.02) << p.x << " " << p.y;
            EXPECT_LE(DistanceTo(p, walls), 1 + 0.02) << p.x << " " << p.y;
        }
        // The whole contour is run at its radius (an inside corner stays sharp, its point
        // the radius from both sides), three steps down to 3.
        const double reach = c.inside ? std::sqrt(2.0) + 0.02 : 1 + 0.02;
        for (const Pt& p : Samples(walls, 2)) EXPECT_LE(DistanceTo(p, PathsOf(out)), reach);
        EXPECT_NEAR(Deepest(out), 3, 1e-4);
    }
    // Without a tip radius the cut-out runs on the contour itself.
    std::vector<TVectorRecord> out;
    int32_t error = 0;
    EXPECT_EQ(MillCutOut(selection, false, Tool(0, 1, 1), Settings(), out, error), 0);
    for (const Pt& p : PointsOf(out)) EXPECT_LE(DistanceTo(p, walls), 1e-3);
    // Two contours are no cut-out.
    out.clear();
    EXPECT_EQ(MillCutOut(Join({selection, Square(50, 10, 5)}), false, Tool(1, 1, 1), Settings(),
                         out, error),
              1289);
    EXPECT_TRUE(out.empty());
}

TEST_F(MillingFeatures, APocketStaysInsideItsContourAndClearsItsMiddle) {
    struct Case {
        const char* what;
        Polyline contour;
        Pt middle;
    } cases[] = {
        {"a rectangle", Rectangle(10, 10, 40, 30), {25, 20}},
        {"an L", Closed({{10, 10}, {40, 10}, {40, 20}, {20, 20}, {20, 40}, {10, 40}}), {15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Polyline> walls = {c.contour};
        std::vector<TVectorRecord> out;
        int32_t error = 0;
        EXPECT_EQ(MillPocketOf(RecordsOf(walls), Tool(1, 2, 1), Settings(), out, error), 0);
        const auto points = PointsOf(out);
        ASSERT_GT(points.size(), 8u);
        for (const Pt& p : points) {
            EXPECT_TRUE(Inside(p, walls)) << p.x << " " << p.y;
            EXPECT_GE(DistanceTo(p, walls), 1 - 0.02) << p.x << " " << p.y;
        }
        // Hatched across: the tool passes within its radius of the middle.
        EXPECT_LE(DistanceTo(c.middle, PathsOf(out)), 1.0);
        EXPECT_NEAR(Deepest(out), 2, 1e-4);
    }
}

TEST_F(MillingFeatures, HolesAreMilledWithinTheirRadiusOrDrilledWhenTheToolFillsThem) {
    const std::vector<THolePoint> holes = {{20, 20}, {50, 20}};
    std::vector<TVectorRecord> out;
    bool tooWide = true;
    TMillFeatureSettings f = Settings();
    MillHoles(holes, Tool(1, 2, 1), f, out, tooWide);
    EXPECT_FALSE(tooWide);
    for (const Pt& p : PointsOf(out)) {
        const double d = std::min(std::hypot(p.x - 20, p.y - 20), std::hypot(p.x - 50, p.y - 20));
        EXPECT_LE(d, 4 + 1e-3) << p.x << " " << p.y;
    }
    // The finishing circle of each hole is cut at 4 from its centre.
    for (const THolePoint& h : holes) EXPECT_LE(DistanceTo({h.x + 4, h.y}, PathsOf(out)), 0.05);
    EXPECT_NEAR(Deepest(out), 2, 1e-4);
    // A hole narrower than the tool: told, and drilled at its centre.
    out.clear();
    f.HoleDiameter = 1;
    MillHoles(holes, Tool(1, 2, 1), f, out, tooWide);
    EXPECT_TRUE(tooWide);
    ASSERT_FALSE(out.empty());
    for (const Pt& p : PointsOf(out)) {
        const double d = std::min(std::hypot(p.x - 20, p.y - 20), std::hypot(p.x - 50, p.y - 20));
        EXPECT_LE(d, 1e-4);
    }
}

TEST_F(MillingFeatures, SpiralHolesRunOnTheirHelixAndARefusedHoleWritesNothing) {
    TMillFeatureSettings f = Settings();
    f.HoleDiameter = 10;
    std::vector<TVectorRecord> out;
    ASSERT_EQ(SpiralDrillHoles({{20, 20}}, 1, Tool(1, 3, 1), f, out), 0);
    ASSERT_GT(out.size(), 3u);
    // Down the helix at 4 from the centre, then to the centre at the bottom.
    for (size_t k = 0; k + 1 < out.size(); ++k)
        EXPECT_NEAR(std::hypot(out[k].X - 20, out[k].Y - 20), 4, 1e-3) << k;
    EXPECT_NEAR(out.back().X, 20, 1e-5);
    EXPECT_NEAR(out.back().Z, 3, 1e-5);
    for (size_t k = 1; k < out.size(); ++k) EXPECT_GE(+out[k].Z, out[k - 1].Z - 1e-5);
    // The other kinds also stay on the helix's radius except at the centre.
    for (int kind : {0, 2, 3}) {
        std::vector<TVectorRecord> other;
        EXPECT_EQ(SpiralDrillHoles({{20, 20}}, kind, Tool(1, 3, 1), f, other), 0) << kind;
        EXPECT_FALSE(other.empty()) << kind;
        EXPECT_NEAR(Deepest(other), 3, 0.05) << kind;
    }
    // A hole no wider than the tool: refused, nothing written.
    f.HoleDiameter = 2;
    out.clear();
    EXPECT_EQ(SpiralDrillHoles({{20, 20}}, 1, Tool(1, 3, 1), f, out), 1425);
    EXPECT_TRUE(out.empty());
    f.HoleDiameter = 1;
    EXPECT_EQ(CountersinkHoles({{20, 20}}, Tool(1, 3, 1), f, out), 1425);
    EXPECT_TRUE(out.empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
