// The weave's height course: where the path crosses itself the earlier pass rises and the later
// dips (or the reverse), alternating by the order; the ends run into the ground; crossings found
// through the segment index are those of the plain scan of every pair; more events or course
// records than the lists hold are refused. The weave line: three levels joined by S-curves.
#include "tests/relief/GeneratorGrids.h"

#include "relief/generators/Weave.h"
#include "state/Progress.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Every pair of segments compared: the reference for the indexed search.
std::vector<TWeaveCrossing> PlainCrossings(const std::vector<TVectorRecord>& r) {
    std::vector<TWeaveCrossing> out;
    const int32_t n = int32_t(r.size());
    auto skip = [&](int32_t k) { return r[size_t(k)].Op == OpMove || r[size_t(k)].Op == OpPoint; };
    for (int32_t i = 1; i <= n - 3; ++i) {
        if (skip(i)) continue;
        for (int32_t j = i + 2; j <= n - 1; ++j) {
            if (skip(j)) continue;
            double t = 0, u = 0;
            if (WeaveSegmentsCross(r[size_t(i) - 1], r[size_t(i)], r[size_t(j) - 1], r[size_t(j)],
                                   t, u))
                out.push_back({i, j, t, u});
        }
    }
    return out;
}

// A figure of eight: two diagonals of a 40 mm square joined by its sides; one crossing at
// (20, 20), passed first after 20 x sqrt 2 mm.
std::vector<TVectorRecord> Bowtie() {
    return {Rec(OpMove, 0, 0), Rec(OpLine, 40, 40), Rec(OpLine, 40, 0), Rec(OpLine, 0, 40),
            Rec(OpLine, 0, 0)};
}

// Every course point lies on the path.
void ExpectOnPath(const std::vector<TVectorRecord>& course,
                  const std::vector<TVectorRecord>& path) {
    for (const TVectorRecord& p : course)
        EXPECT_LT(SegmentDistance(path, p.X, p.Y), 1e-3) << p.X << " " << p.Y;
}

// The course points within r of (x, y) in XY, in course order.
std::vector<TVectorRecord> Near(const std::vector<TVectorRecord>& c, float x, float y, float r) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& p : c)
        if (p.Op == OpLine3D && std::hypot(p.X - x, p.Y - y) < r) out.push_back(p);
    return out;
}

TWeaveSettings Settings(int16_t form, int16_t order) {
    TWeaveSettings w;
    w.CrossForm = form, w.Order = order, w.CrossHeight = 1.7f;
    return w;
}

TEST(Weave, CrossingsOfTheIndexAreThoseOfThePlainScan) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> step(-6, 6);
    for (int shape = 0; shape < 4; ++shape) {
        std::vector<TVectorRecord> r{Rec(OpMove, 0, 0)};
        float x = 0, y = 0;
        for (int k = 0; k < 400; ++k) {
            x += step(random), y += step(random);
            // Some moves and points break the walk into several paths.
            const uint8_t op = k % 97 == 50 ? OpMove : k % 131 == 70 ? OpPoint : OpLine;
            r.push_back(Rec(op, x, y));
        }
        if (shape == 1) r.push_back(r.front()), r.back().Op = OpLine; // closed: a shared vertex
        if (shape == 2)                                               // long straight sweeps
            for (int k = 0; k < 6; ++k)
                r.push_back(Rec(OpLine, k % 2 ? -300.0f : 300.0f, k * 5.0f));
        std::vector<TWeaveCrossing> indexed;
        TNoProgress none;
        ASSERT_TRUE(FindPathCrossings(r, indexed, none));
        const std::vector<TWeaveCrossing> plain = PlainCrossings(r);
        ASSERT_GT(plain.size(), 10u);
        ASSERT_EQ(indexed.size(), plain.size());
        for (size_t k = 0; k < plain.size(); ++k) {
            EXPECT_EQ(indexed[k].First, plain[k].First);
            EXPECT_EQ(indexed[k].Second, plain[k].Second);
            EXPECT_EQ(indexed[k].T, plain[k].T);
        }
    }
}

TEST(Weave, TheFigureEightRisesOnOnePassAndDipsOnTheOther) {
    const float s0 = 1, lift = 0.7f;
    struct Case {
        int16_t order, transition;
        float first; // the sign of the earlier pass
    } const cases[] = {{2, WeaveCubic, 1},
                       {3, WeaveCubic, -1},
                       {0, WeaveLinear, 1},
                       {1, WeaveLinear, -1},
                       {2, WeaveStep, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " " << c.transition);
        TWeaveSettings w = Settings(WeaveSelfFixed, c.order);
        w.Transition = c.transition;
        std::vector<TVectorRecord> course;
        TNoProgress none;
        std::vector<TVectorRecord> path = Bowtie();
        ASSERT_EQ(BuildWeavePath(path, w, s0, course, none), TWeaveError::None);
        // Shifted away from the origin the course stays on the path.
        for (TVectorRecord& q : path) q.X += 7, q.Y += 3;
        std::vector<TVectorRecord> shifted;
        ASSERT_EQ(BuildWeavePath(path, w, s0, shifted, none), TWeaveError::None);
        ExpectOnPath(shifted, path);
        // On the flat top (inner width 1, its ends 0.5 mm from the crossing) the strand is at the
        // lift, over or under. A step lifts the whole cross width.
        std::vector<TVectorRecord> top =
            Near(course, 20, 20, c.transition == WeaveStep ? 10.01f : 0.51f);
        std::erase_if(top, [](const TVectorRecord& p) { return p.Z == 0; });
        ASSERT_GE(top.size(), 2u);
        // Within one profile sample of the lift.
        EXPECT_NEAR(float(top.front().Z), c.first * lift, 5e-4);
        EXPECT_NEAR(float(top.back().Z), -c.first * lift, 5e-4);
        // Half a cross width and more from the crossing, and a run-out away from the ends, the
        // strand lies at its natural height.
        for (const TVectorRecord& p : course) {
            const double fromCrossing = std::hypot(p.X - 20, p.Y - 20);
            const double fromEnds = std::hypot(p.X, p.Y);
            if (p.Op == OpLine3D && fromCrossing > 10.01 && fromEnds > 15.01)
                EXPECT_EQ(float(p.Z), 0.0f) << p.X << " " << p.Y;
            EXPECT_LE(std::fabs(p.Z), std::max(lift, s0) + 1e-5f);
        }
    }
}

TEST(Weave, TheEndsRunIntoTheGroundOverTheRunOutLength) {
    TWeaveSettings w = Settings(WeaveNoCrossing, 1);
    w.RunOutLength = 15;
    const float s0 = 2;
    // A straight 100 mm path: buried at both ends, at 0 from 15 to 85 mm.
    const std::vector<TVectorRecord> line{Rec(OpMove, 0, 0), Rec(OpLine, 100, 0)};
    std::vector<TVectorRecord> course;
    TNoProgress none;
    ASSERT_EQ(BuildWeavePath(line, w, s0, course, none), TWeaveError::None);
    ASSERT_GT(course.size(), 40u) << "the run-outs are cut into steps";
    EXPECT_EQ(+course[1].Op, +OpPoint);
    EXPECT_EQ(float(course[1].Z), -s0);
    EXPECT_NEAR(float(course.back().X), 100, 1e-4);
    EXPECT_NEAR(float(course.back().Z), -s0, 0.01);
    float previousX = 0;
    for (const TVectorRecord& p : course) {
        EXPECT_GE(float(p.X), previousX - 1e-4f) << "the course follows the path";
        previousX = p.X;
        if (p.X >= 15 && p.X <= 85) EXPECT_EQ(float(p.Z), 0.0f) << p.X;
        if (p.X > 0.5f && p.X < 14.5f) EXPECT_LT(float(p.Z), 0.0f) << p.X;
    }
    // Rising monotonically out of the ground.
    for (size_t k = 2; k < course.size() && course[k].X <= 15; ++k)
        EXPECT_GE(float(course[k].Z), course[k - 1].Z - 1e-6f);

    // On a path shorter than two run-outs each covers half of it.
    const std::vector<TVectorRecord> shortLine{Rec(OpMove, 0, 0), Rec(OpLine, 20, 0)};
    ASSERT_EQ(BuildWeavePath(shortLine, w, s0, course, none), TWeaveError::None);
    for (const TVectorRecord& p : course)
        if (p.Op == OpLine3D && std::fabs(p.X - 10) > 0.5f) EXPECT_LT(float(p.Z), 0.0f) << p.X;
}

TEST(Weave, StretchedZonesReachHalfwayToTheNeighbours) {
    // A zigzag crossed by a straight line: crossings 10 mm apart along the line.
    std::vector<TVectorRecord> r{Rec(OpMove, 0, 0)};
    for (int k = 1; k <= 4; ++k) r.push_back(Rec(OpLine, 10.0f * k, k % 2 ? 10.0f : 0.0f));
    r.push_back(Rec(OpLine, 40, 30));
    r.push_back(Rec(OpLine, -5, 30));
    r.push_back(Rec(OpLine, -5, 5));
    r.push_back(Rec(OpLine, 60, 5)); // crosses every zigzag leg at y 5: x 5, 15, 25, 35
    TWeaveSettings w = Settings(WeaveSelfReaching, 2);
    w.RunOutKind = 0, w.InnerWidth = 1, w.CrossWidth = 2; // the width does not count here
    std::vector<TVectorRecord> course;
    TNoProgress none;
    ASSERT_EQ(BuildWeavePath(r, w, 1, course, none), TWeaveError::None);
    // On the straight line, between crossings at x 15 and 25, the course is lifted or lowered
    // everywhere but at the midpoint x 20 (where one zone ends and the next begins).
    int shaped = 0;
    for (const TVectorRecord& p : course)
        if (p.Op == OpLine3D && std::fabs(p.Y - 5) < 1e-4f && p.X > 15.5f && p.X < 24.5f &&
            std::fabs(p.X - 20) > 0.3f) {
            EXPECT_NE(float(p.Z), 0.0f) << p.X;
            ++shaped;
        }
    EXPECT_GT(shaped, 10);
}

TEST(Weave, RefusedCourses) {
    TNoProgress none;
    std::vector<TVectorRecord> course;
    // Cancelled in the crossing search (asked after every first segment): nothing is built.
    TCancelAt cancel(2);
    EXPECT_EQ(BuildWeavePath(Bowtie(), Settings(WeaveSelfFixed, 1), 1, course, cancel),
              TWeaveError::Cancelled);
    EXPECT_TRUE(course.empty());
    EXPECT_EQ(cancel.asked, 2);
    const std::vector<TVectorRecord> two{Rec(OpMove, 0, 0), Rec(OpLine, 10, 0), Rec(OpMove, 0, 5),
                                         Rec(OpLine, 10, 5)};
    EXPECT_EQ(BuildWeavePath({Rec(OpMove, 0, 0)}, Settings(WeaveSelfFixed, 1), 1, course, none),
              TWeaveError::TooFewRecords);
    EXPECT_EQ(BuildWeavePath(two, Settings(WeaveHalfway, 1), 1, course, none),
              TWeaveError::SeveralPaths);
    // A picked point more than 10 m away finds no crossing; without run-outs nothing is made.
    TWeaveSettings far = Settings(WeaveAtPosition, 1);
    far.PositionX = 20000, far.RunOutKind = 0;
    EXPECT_EQ(BuildWeavePath(two, far, 1, course, none), TWeaveError::NoEvents);
    far.PositionX = 5, far.PositionY = 6; // near the second path: its crossing dips at x 5
    far.RunOutKind = 0;
    ASSERT_EQ(BuildWeavePath(two, far, 1, course, none), TWeaveError::None);
    // The zone is cut at the path's start: the dip falls short, then reaches the lift at the
    // flat bottom's end.
    const std::vector<TVectorRecord> bottom = Near(course, 5, 5, 0.51f);
    ASSERT_FALSE(bottom.empty());
    for (const TVectorRecord& p : bottom) EXPECT_LT(float(p.Z), 0.0f);
    EXPECT_NEAR(float(bottom.back().Z), -0.7f, 1e-4);
    // A cross height at the profile's own height lifts by 0.001 mm.
    TWeaveSettings flat = Settings(WeaveHalfway, 0);
    flat.CrossHeight = 1;
    ASSERT_EQ(BuildWeavePath({two[0], two[1]}, flat, 1, course, none), TWeaveError::None);
    const std::vector<TVectorRecord> top = Near(course, 5, 0, 0.51f);
    ASSERT_FALSE(top.empty());
    EXPECT_NEAR(float(top.back().Z), 0.001f, 1e-5);
}

TEST(Weave, MoreEventsOrRecordsThanTheListsHoldAreRefused) {
    TNoProgress none;
    std::vector<TVectorRecord> course;
    // A comb of 240 rows over a comb of 240 columns: 57,600 crossings, more than 50,000.
    std::vector<TVectorRecord> r{Rec(OpMove, 0, 0)};
    const int n = 240;
    for (int k = 0; k < n; ++k) {
        r.push_back(Rec(OpLine, k % 2 ? 0.0f : 1000.0f, float(k) * 4));
        r.push_back(Rec(OpLine, k % 2 ? 0.0f : 1000.0f, float(k + 1) * 4));
    }
    for (int k = 0; k < n; ++k) {
        r.push_back(Rec(OpLine, float(k) * 4 + 2, k % 2 ? -10.0f : 1000.0f));
        r.push_back(Rec(OpLine, float(k + 1) * 4 + 2, k % 2 ? -10.0f : 1000.0f));
    }
    EXPECT_EQ(BuildWeavePath(r, Settings(WeaveSelfFixed, 2), 1, course, none),
              TWeaveError::TooManyEvents);
    EXPECT_TRUE(course.empty());
    // A path of nearly 200,000 records whose crossing's transitions need more course records
    // than the course holds.
    std::vector<TVectorRecord> longPath{Rec(OpMove, 0, 0)};
    for (int k = 1; k < kWeaveCourseCap - 20; ++k)
        longPath.push_back(Rec(OpLine, float(k) * 0.01f, float(k % 2) * 0.01f));
    for (const TVectorRecord& q : Bowtie())
        if (q.Op == OpLine) longPath.push_back(Rec(OpLine, 2000 + q.X, q.Y + 0.5f));
    TWeaveSettings fixed = Settings(WeaveSelfFixed, 1);
    fixed.RunOutKind = 0;
    EXPECT_EQ(BuildWeavePath(longPath, fixed, 1, course, none), TWeaveError::CourseTooLong);
    EXPECT_TRUE(course.empty());
}

TEST(WeaveLine, ThreeLevelsJoinedByCurves) {
    const std::vector<TVectorRecord> line{Rec(OpMove, 5, 3), Rec(OpLine, 105, 3)};
    TWeaveLineSettings w;
    w.MiddleLength = 10, w.StartHeight = 0, w.MiddleHeight = 2, w.EndHeight = 1.5f;
    const float s0 = 2;
    std::vector<TVectorRecord> course;
    ASSERT_EQ(BuildWeaveLinePath(line, w, s0, course), TWeaveError::None);
    EXPECT_EQ(float(course.front().Z), -s0) << "the start carries the start height";
    ExpectOnPath(course, line);
    EXPECT_NEAR(float(course.back().X), 105, 1e-4);
    EXPECT_NEAR(float(course.back().Z), 0.5f * s0, 0.01);
    for (const TVectorRecord& p : course) {
        if (p.X >= 50 && p.X <= 60) EXPECT_EQ(float(p.Z), s0) << p.X;
        EXPECT_GE(float(p.Z), -s0 - 1e-5f);
        EXPECT_LE(float(p.Z), s0 + 1e-5f);
    }
    // All factors 1: the strand keeps its height along the whole path, points and all.
    TWeaveLineSettings level;
    level.MiddleHeight = 1;
    ASSERT_EQ(BuildWeaveLinePath(line, level, s0, course), TWeaveError::None);
    EXPECT_GT(course.size(), 20u);
    for (const TVectorRecord& p : course) EXPECT_EQ(float(p.Z), 0.0f);
}

TEST(WeaveLine, TheShapeMovesTheTurnOfTheTransition) {
    const std::vector<TVectorRecord> line{Rec(OpMove, 0, 0), Rec(OpLine, 100, 0)};
    auto heightAt = [&](float shape, float x) {
        TWeaveLineSettings w;
        w.StartShape = shape;
        std::vector<TVectorRecord> course;
        EXPECT_EQ(BuildWeaveLinePath(line, w, 1, course), TWeaveError::None);
        float z = 0, best = 1e9f;
        for (const TVectorRecord& p : course)
            if (std::fabs(p.X - x) < best) best = std::fabs(p.X - x), z = p.Z;
        return z;
    };
    // The rise runs to the middle (45 mm); steep at once with 0, late with 1.
    EXPECT_GT(heightAt(0, 10), 0.5f);
    EXPECT_LT(heightAt(1, 10), 0.1f);
    EXPECT_LT(heightAt(0, 10) + heightAt(1, 10), 1.5f);
}

TEST(WeaveLine, AMiddleThatDoesNotFitOrSeveralPathsGiveNothing) {
    std::vector<TVectorRecord> course;
    const std::vector<TVectorRecord> line{Rec(OpMove, 0, 0), Rec(OpLine, 100, 0)};
    for (float m : {0.0f, 1.0f}) {
        TWeaveLineSettings w;
        w.MiddlePosition = m;
        EXPECT_EQ(BuildWeaveLinePath(line, w, 1, course), TWeaveError::SeveralPaths);
        EXPECT_TRUE(course.empty());
    }
    const std::vector<TVectorRecord> two{line[0], line[1], Rec(OpMove, 0, 5), Rec(OpLine, 9, 5)};
    EXPECT_EQ(BuildWeaveLinePath(two, {}, 1, course), TWeaveError::SeveralPaths);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
