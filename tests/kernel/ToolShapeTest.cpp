// The tool's shape: its kind, its width at a depth, its flank and ball values and its side
// profile, each against the formula the engines computed before they asked the shape (the
// results must stay bit for bit the same) and against the geometry they stand for.
#include "kernel/ToolShape.h"

#include "platform/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TToolRecord Tool(float tip, float angle, float ball, float cutter, float depth) {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = tip, t.FWi = angle, t.FrK = ball, t.SnR = cutter, t.FEt = depth;
    return t;
}

// Tools of every kind, with angles whose degree-to-radian conversions round differently.
std::vector<TToolRecord> Tools() {
    return {
        Tool(1.5f, 0, 0, 1.5f, 3),          // flat end mill
        Tool(0, 30, 0, 3, 2),               // pointed engraver
        Tool(0.1f, 15, 0, 1.5f, 0.7f),      // V with a flat tip
        Tool(0.05f, 22.5f, 0, 3, 4.1f),     // V cut at the shank
        Tool(0, 0, 1, 1, 2),                // ball nose
        Tool(0, 10, 0.25f, 2, 1.3f),        // tapered ball
        Tool(0.2f, 44.7f, 0.3f, 3, 0.1f),   // tapered ball with a flat, depth inside the ball
        Tool(0.001f, 89.9f, 0, 0.5f, 0.2f), // nearly flat flank
        Tool(0, 0, 0, 2, 1),                // no cutting shape
        Tool(0.3f, 7.3f, 0, 0.2f, 1),       // tip wider than the shank
    };
}

// ---- The formulas the engines had, kept here as they were ---------------------------------

double OldChamferSlope(const TToolRecord& tool) { // chamfer: tan(Rad(FWi))
    const double degrees = tool.FWi;
    return std::tan(degrees * std::numbers::pi / 180.0);
}
double OldTabWidth(const TToolRecord& tool, float height) { // holding tabs
    return 2 * (tool.FrS + std::tan(tool.FWi * std::numbers::pi / 180) * (tool.FEt - height));
}
float OldFlankCosine(const TToolRecord& tool) { // stamp profile
    return static_cast<float>(std::cos(tool.FWi * std::numbers::pi / 180.0));
}
float OldSpecialCutTipOffset(const TToolRecord& tool) { // special cut
    if (tool.FrK > 0)
        return tool.FrS + tool.FrK * static_cast<float>(std::cos(tool.FWi * kPi / 180.0));
    return tool.FrS;
}
float OldChipDepth(const TToolRecord& tool, float angle, float c) { // special cut's chip values
    return tool.FrK > 0 ? static_cast<float>(c - (1 - std::sin(angle * kPi / 180.0)) * tool.FrK)
                        : c;
}
float OldStampRadius(const TToolRecord& tool) { // stamp profile
    const bool ball = tool.FrK > 0;
    return ball ? +tool.FrK : +tool.FrS;
}
std::vector<TVectorRecord> OldSideProfile(const TToolRecord& tool) { // simulation
    const float R = tool.SnR, w = tool.FWi, k = tool.FrK;
    float s = tool.FrS;
    std::vector<TVectorRecord> p;
    if (R <= 0 || (w <= 0 && s <= 0 && k <= 0)) return p;
    p.push_back({OpMove, 0, 0, 0});
    s = std::min(s, R);
    if (s > 0) p.push_back({OpLine, s, 0, 0});
    if (p.back().X < R && k > 0) {
        const double a = (R - s) / k;
        double b = (90.0 - w) * M_PI / 180.0;
        if (a < 1) b = std::min(b, std::atan(a / std::sqrt(1 - a * a)));
        const int n = std::max(1, static_cast<int>(std::ceil(50.0 * b / (2 * M_PI))));
        const TVectorRecord start = p.back();
        for (int i = 1; i <= n; ++i) {
            const double t = M_PI / 2 - b * i / n;
            p.push_back({OpLine, static_cast<float>(start.X + k * std::cos(t)),
                         static_cast<float>(start.Y + k * (std::sin(t) - 1)), 0});
        }
    }
    const float diff = R - p.back().X;
    if (diff > 0 && w > 0)
        p.push_back(
            {OpLine, R, static_cast<float>(p.back().Y - diff / TanOrZero(w * M_PI / 180.0)), 0});
    const float shift = p.back().Y;
    for (TVectorRecord& r : p) r.Y = r.Y - shift;
    return p;
}

TEST(ToolShape, EveryValueIsTheFormulaItReplaced) {
    for (const TToolRecord& tool : Tools()) {
        SCOPED_TRACE(testing::Message()
                     << "FrS " << +tool.FrS << " FWi " << +tool.FWi << " FrK " << +tool.FrK
                     << " SnR " << +tool.SnR << " FEt " << +tool.FEt);
        const TToolShape shape = TToolShape::Of(tool);
        EXPECT_EQ(shape.FlankSlope(), OldChamferSlope(tool));
        for (float height : {0.0f, 0.1f, 0.35f, 1.0f})
            EXPECT_EQ(2 * shape.FlankHalfWidth(tool.FEt - height), OldTabWidth(tool, height));
        EXPECT_EQ(shape.FlankCosine(), OldFlankCosine(tool));
        EXPECT_EQ(shape.FlankStartRadius(), OldSpecialCutTipOffset(tool));
        for (float angle : {0.0f, 12.5f, 30.0f, 45.1f})
            for (float c : {0.05f, 0.4f, 2.0f}) {
                const float now =
                    shape.HasBall() ? static_cast<float>(c - shape.BallRise(angle)) : c;
                EXPECT_EQ(now, OldChipDepth(tool, angle, c));
            }
        EXPECT_EQ(shape.TipRounding(), OldStampRadius(tool));
        TToolRecord copy = tool;
        EXPECT_EQ(shape.Width(), ToolWidthAtDepth(copy));

        const std::vector<TVectorRecord> was = OldSideProfile(tool), is = shape.SideProfile();
        ASSERT_EQ(is.size(), was.size());
        for (size_t i = 0; i < is.size(); ++i) {
            EXPECT_EQ(+is[i].Op, +was[i].Op);
            EXPECT_EQ(+is[i].X, +was[i].X);
            EXPECT_EQ(+is[i].Y, +was[i].Y);
        }
        EXPECT_EQ(BuildToolProfile(tool).size(), is.size());
    }
}

TEST(ToolShape, KindFollowsTipFlankAndBall) {
    struct Case {
        TToolRecord tool;
        ToolProfile kind;
    } cases[] = {
        {Tool(1.5f, 0, 0, 1.5f, 3), ToolProfile::Flat},
        {Tool(0, 30, 0, 3, 2), ToolProfile::Pointed},
        {Tool(0.1f, 15, 0, 1.5f, 0.7f), ToolProfile::Pointed},
        {Tool(0, 0, 1, 1, 2), ToolProfile::Ball},
        {Tool(0.2f, 0, 1, 1.2f, 2), ToolProfile::Ball},
        {Tool(0, 10, 0.25f, 2, 1.3f), ToolProfile::TaperedBall},
        {Tool(0, 0, 0, 2, 1), ToolProfile::None},
    };
    for (const Case& c : cases) EXPECT_EQ(TToolShape::Of(c.tool).Kind(), c.kind);
}

TEST(ToolShape, WidthFollowsTheFlankBallAndShank) {
    // A V with a flat tip widens by the slope; the shank caps it.
    const TToolShape v = TToolShape::Of(Tool(0.1f, 30, 0, 1, 1));
    const double slope = std::tan(30 * std::numbers::pi / 180);
    EXPECT_NEAR(v.WidthAt(0.5f), 0.1 + slope * 0.5, 1e-6);
    EXPECT_NEAR(v.FlankHalfWidth(0.5f), static_cast<double>(0.1f) + slope * 0.5, 1e-12);
    EXPECT_FLOAT_EQ(v.WidthAt(5), 1.0f);
    EXPECT_FLOAT_EQ(v.WidthAt(-1), 0.1f);
    // Inside a ball the width is the circle's chord.
    const TToolShape ball = TToolShape::Of(Tool(0, 0, 1, 1, 2));
    EXPECT_NEAR(ball.WidthAt(0.5f), std::sqrt(1 - 0.25), 1e-6);
    // Where the flank leaves the ball the flank is the ball's tangent: the point lies on the
    // ball and the radius to it stands square on the flank.
    const TToolShape tapered = TToolShape::Of(Tool(0.2f, 20, 0.5f, 3, 2));
    const double x = tapered.FlankStartRadius(), y = tapered.BallRise(20);
    const double cx = 0.2, cy = 0.5;
    EXPECT_NEAR(std::hypot(x - cx, y - cy), 0.5, 1e-6);
    const double a = 20 * std::numbers::pi / 180;
    EXPECT_NEAR((x - cx) * std::sin(a) + (y - cy) * std::cos(a), 0, 1e-6);
}

TEST(ToolShape, SideProfileRunsFromTheTipToTheShank) {
    const std::vector<TVectorRecord> p = TToolShape::Of(Tool(0.1f, 30, 0, 1, 1)).SideProfile();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(+p.front().X, 0);
    EXPECT_FLOAT_EQ(+p[1].X, 0.1f);
    EXPECT_FLOAT_EQ(+p.back().X, 1.0f);
    EXPECT_FLOAT_EQ(+p.back().Y, 0.0f);
    // The flank climbs (1 - 0.1) / tan 30 from the tip to the shank.
    EXPECT_NEAR(+p.front().Y, 0.9 / std::tan(30 * std::numbers::pi / 180), 1e-5);
    EXPECT_TRUE(TToolShape::Of(Tool(0, 0, 0, 2, 1)).SideProfile().empty());
    EXPECT_TRUE(TToolShape::Of(Tool(1, 0, 0, 0, 1)).SideProfile().empty());
}

TEST(ToolShape, ProfileHeightIsTheCuttersSurfaceAboveItsTip) {
    // Flat out to the tip radius, nothing beyond the cutter radius.
    const TToolShape flat = TToolShape::Of(Tool(0.5f, 0, 0, 0.5f, 1));
    EXPECT_EQ(flat.ProfileHeight(0.3), 0);
    EXPECT_EQ(flat.ProfileHeight(0.6), -1);
    // A V rises by 1 / tan of its angle from its flat tip.
    const TToolShape v = TToolShape::Of(Tool(0.1f, 30, 0, 1, 1));
    EXPECT_NEAR(v.ProfileHeight(0.6), (0.6 - double(0.1f)) / std::tan(std::numbers::pi / 6), 1e-6);
    // A ball: the point at r lies on the sphere about the centre FrK above the tip.
    const TToolShape ball = TToolShape::Of(Tool(0, 0, 2, 2, 1));
    for (double r : {0.0, 0.7, 1.5, 2.0})
        EXPECT_NEAR(std::hypot(r, ball.ProfileHeight(r) - 2), 2, 1e-9) << r;
    // A tapered ball: the flank takes over where it touches the ball, without a step, and climbs
    // at the flank's slope.
    const TToolShape tapered = TToolShape::Of(Tool(0.2f, 20, 0.5f, 3, 2));
    const double rt = tapered.FlankStartRadius();
    EXPECT_NEAR(tapered.ProfileHeight(rt - 1e-7), tapered.ProfileHeight(rt + 1e-7), 1e-6);
    EXPECT_NEAR(tapered.ProfileHeight(2.5) - tapered.ProfileHeight(1.5),
                1 / std::tan(20 * std::numbers::pi / 180), 1e-6);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
