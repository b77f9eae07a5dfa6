// Contour milling in depth steps: the step depths, the ramps into each step (there and back at
// the start, along the last stretch on the last step), the holding tabs that keep the path up
// across their corridors, and the finishing contour with leads on the free side.
#include "kernel/features/ContourSteps.h"

#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Square(float x, float y, float s) {
    return {R(11, x, y), R(10, x + s, y), R(10, x + s, y + s), R(10, x, y + s), R(10, x, y)};
}

std::vector<TVectorRecord> Circle(double r) {
    std::vector<TVectorRecord> c;
    for (int k = 0; k <= 72; ++k) {
        const double a = k * 5 * std::numbers::pi / 180;
        c.push_back(R(k ? 10 : 11, static_cast<float>(r * std::cos(a)),
                      static_cast<float>(r * std::sin(a))));
    }
    return c;
}

std::set<double> Levels(const std::vector<TVectorRecord>& r) {
    std::set<double> levels;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i].Op == OpLine3D && r[i - 1].Op == OpLine3D && r[i].Z == r[i - 1].Z &&
            std::hypot(r[i].X - r[i - 1].X, r[i].Y - r[i - 1].Y) > 2.5)
            levels.insert(std::round(r[i].Z * 1000.0) / 1000.0);
    return levels;
}

// The steepest descent sideways (depth per mm), and whether any straight plunge goes below
// what an earlier stretch of the path cut at that point.
double SteepestDescent(const std::vector<TVectorRecord>& r, bool& plungeIntoMaterial) {
    struct TCut {
        double x0, y0, z0, x1, y1, z1;
    };
    std::vector<TCut> cuts;
    const auto cutDepthAt = [&](double x, double y) {
        double deepest = 0;
        for (const TCut& c : cuts) {
            const double dx = c.x1 - c.x0, dy = c.y1 - c.y0, l2 = dx * dx + dy * dy;
            const double t =
                l2 > 0 ? std::clamp(((x - c.x0) * dx + (y - c.y0) * dy) / l2, 0.0, 1.0) : 0.0;
            if (std::hypot(c.x0 + t * dx - x, c.y0 + t * dy - y) < 1e-4)
                deepest = std::max(deepest, c.z0 + t * (c.z1 - c.z0));
        }
        return deepest;
    };
    double x = 0, y = 0, z = 0, steepest = 0;
    plungeIntoMaterial = false;
    for (const TVectorRecord& q : r) {
        if (q.Op == OpMove) {
            x = q.X, y = q.Y, z = 0;
            continue;
        }
        const double run = std::hypot(q.X - x, q.Y - y), drop = q.Z - z;
        if (drop > 1e-5) {
            if (run < 1e-6)
                plungeIntoMaterial = plungeIntoMaterial || q.Z > cutDepthAt(x, y) + 1e-5;
            else
                steepest = std::max(steepest, drop / run);
        }
        cuts.push_back({x, y, z, q.X, q.Y, q.Z});
        x = q.X, y = q.Y, z = q.Z;
    }
    return steepest;
}

TStepMilling Steps(float final, float step, float ramp) {
    TStepMilling s;
    s.FinalDepth = final;
    s.Step = step;
    s.RampAngle = ramp;
    return s;
}

TEST(ContourSteps, StepDepthsAndRampsOfALongClosedContour) {
    std::vector<TVectorRecord> out;
    MillContoursInSteps(Square(0, 0, 20), {}, out, Steps(2.5f, 1, 45));
    EXPECT_EQ(Levels(out), (std::set<double>{1, 2, 2.5}));
    bool plunge = false;
    // Each intermediate ramp runs 1 mm forward and back for a step of 1: 0.5 per mm; the last
    // runs over the final 1 mm of the contour for a step of 0.5.
    EXPECT_NEAR(SteepestDescent(out, plunge), 0.5, 1e-4);
    EXPECT_FALSE(plunge);
    // The last ramp: along the left side down to the start at 2.5.
    bool lastRamp = false;
    for (size_t i = 1; i < out.size(); ++i)
        lastRamp = lastRamp || (std::abs(out[i].X) < 1e-5 && std::abs(out[i].Y - 1) < 1e-5 &&
                                std::abs(out[i].Z - 2) < 1e-5 && std::abs(out[i + 1].Y) < 1e-5 &&
                                std::abs(out[i + 1].Z - 2.5) < 1e-5);
    EXPECT_TRUE(lastRamp);
    EXPECT_EQ(out.front().Op, OpMove);

    // Ramp angle 0: straight plunges at the start, but the last step of a closed contour still
    // ramps, over 0.002.
    out.clear();
    MillContoursInSteps(Square(0, 0, 20), {}, out, Steps(2, 1, 0));
    EXPECT_EQ(Levels(out), (std::set<double>{1, 2}));
    size_t plunges = 0;
    for (size_t i = 1; i < out.size(); ++i)
        plunges += out[i].X == out[i - 1].X && out[i].Y == out[i - 1].Y && out[i].Z > out[i - 1].Z;
    EXPECT_GE(plunges, 1u);
    EXPECT_NEAR(SteepestDescent(out, plunge), 1 / 0.002, 1);
}

TEST(ContourSteps, TabsKeepThePathUpInTheirCorridorsOnly) {
    TStepMilling s = Steps(5, 1, 10);
    s.TabCount = 2;
    s.TabAngle = 90;
    s.TabWidth = 6;
    s.TabHeight = 1;
    s.StayDown = true;
    std::vector<TVectorRecord> out;
    MillContoursInSteps(Circle(20), {}, out, s);
    bool deepOutside = false, stepUp = false;
    for (size_t i = 0; i < out.size(); ++i) {
        const TVectorRecord& r = out[i];
        if (r.Op != OpLine3D) continue;
        if (std::abs(r.X) < 3 - 1e-4 && std::abs(r.Y) > 10) {
            EXPECT_LE(+r.Z, 4 + 1e-4) << "inside a tab's corridor at " << r.X << "," << r.Y;
        }
        deepOutside = deepOutside || (std::abs(r.X) > 3 + 1e-4 && std::abs(r.Z - 5) < 1e-5);
        if (i > 0 && std::abs(std::abs(r.X) - 3) < 1e-4 && r.X == out[i - 1].X &&
            r.Y == out[i - 1].Y && std::abs(r.Z - out[i - 1].Z) > 0.5)
            stepUp = true;
    }
    EXPECT_TRUE(deepOutside);
    EXPECT_TRUE(stepUp) << "straight steps at the corridors' edges";
    // The top and the bottom are passed at depth 4 on the last step.
    bool top = false, bottom = false;
    for (const auto& r : out) {
        top = top || (std::abs(r.X) < 1 && r.Y > 19 && std::abs(r.Z - 4) < 1e-5);
        bottom = bottom || (std::abs(r.X) < 1 && r.Y < -19 && std::abs(r.Z - 4) < 1e-5);
    }
    EXPECT_TRUE(top && bottom);

    // Without tabs the height changes nothing.
    std::vector<TVectorRecord> a, b;
    s.TabCount = 0;
    MillContoursInSteps(Circle(20), {}, a, s);
    s.TabHeight = 3;
    MillContoursInSteps(Circle(20), {}, b, s);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * 13), 0);
}

TEST(ContourSteps, TheFinishingContourIsCutWithLeadsInTheGap) {
    // A pocket: roughing 0.5 inside the finishing contour, leads inside.
    TStepMilling s = Steps(2, 1, 30);
    s.Mode = 'L';
    s.FinishDepth = 2.2f;
    s.Inside = true;
    const auto finishing = Square(0, 0, 20);
    std::vector<TVectorRecord> out;
    MillContoursInSteps(Square(0.5f, 0.5f, 19), finishing, out, s);
    const auto wall = PathsOf(finishing);
    size_t atFinish = 0;
    for (const auto& r : out) {
        if (r.Op != OpLine3D) continue;
        EXPECT_TRUE(Inside({r.X, r.Y}, wall) || DistanceTo({r.X, r.Y}, wall) < 1e-4)
            << "outside the pocket at " << r.X << "," << r.Y;
        if (std::abs(r.Z - 2.2) < 1e-5) ++atFinish;
    }
    // The contour's four sides and the six points of each lead (the lead-in ends on its start).
    EXPECT_GE(atFinish, 4u + 12) << "the finishing contour and its two leads";
    // Every corner of the finishing contour is reached at its depth.
    for (auto [x, y] : {std::pair{0, 0}, {20, 0}, {20, 20}, {0, 20}}) {
        bool reached = false;
        for (const auto& r : out)
            reached = reached || (r.X == x && r.Y == y && std::abs(r.Z - 2.2) < 1e-5);
        EXPECT_TRUE(reached) << x << "," << y;
    }
    // 'E' ignores the finishing contour.
    std::vector<TVectorRecord> plain;
    s.Mode = 'E';
    MillContoursInSteps(Square(0.5f, 0.5f, 19), finishing, plain, s);
    for (const auto& r : plain) EXPECT_LE(+r.Z, 2 + 1e-5);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

void ExpectRamp(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(+got[i].Op, +want[i].Op) << i;
        EXPECT_NEAR(+got[i].X, +want[i].X, 1e-5) << i;
        EXPECT_NEAR(+got[i].Y, +want[i].Y, 1e-5) << i;
        EXPECT_NEAR(+got[i].Z, +want[i].Z, 1e-5) << i;
    }
}

TEST(ContourStepsRamp, RampRecordsThereAndBackAndAlongTheLastStretch) {
    const std::vector<TVectorRecord> line = {R(11, 0, 0), R(10, 0.5f, 0), R(10, 10, 0)};
    // Run 1, step 1: out to 1 mm (half the step), back to the start (the whole step), through
    // the contour's own point on the way.
    ExpectRamp(BuildEntryRamp(line.data(), 3, false, 0, 5, 1, 1),
               {R(11, 0, 0, 0), R(12, 0.5f, 0, 0.25f), R(12, 1, 0, 0.5f), R(12, 0.5f, 0, 0.75f),
                R(12, 0, 0, 1)});
    // Run 0: a plunge.
    ExpectRamp(BuildEntryRamp(line.data(), 3, false, 0, 5, 0, 1), {R(11, 0, 0, 0)});
    // The last step of a closed square: along its last 2 mm down to its start at the end depth.
    const std::vector<TVectorRecord> square = {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10),
                                               R(10, 0, 10), R(10, 0, 0)};
    const auto last = BuildEntryRamp(square.data(), 5, true, 0, 0.5f, 1, 0.5f);
    ASSERT_GE(last.size(), 2u);
    ExpectRamp({last.front(), last.back()}, {R(11, 0, 2, 0), R(12, 0, 0, 0.5f)});
    for (size_t i = 1; i < last.size(); ++i) {
        EXPECT_EQ(+last[i].X, 0.0f);
        EXPECT_LE(+last[i].Y, +last[i - 1].Y);
        EXPECT_GE(+last[i].Z, +last[i - 1].Z);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
