// The fit test of round corners "J" (the rebuild's runs of points on one circle): the verdicts of
// the run fit that keeps its spread as the run grows are those of testing every point and every
// segment's midpoint against the circle, on the contours of a traced picture and on random runs
// (near-straight ones with huge radii, arcs, far from the origin, with points that are no number);
// and the vectorise chain's smoothing and rebuild report their progress and stop when cancelled.
#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "kernel/paths/TracedPathSmoothing.h"
#include "platform/Geometry.h"
#include "state/VumoPar.h"
#include "tests/pictures/ScanTraceFixtures.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

using TRecords = std::vector<TVectorRecord>;

// The test as it was: every point from the second (from four points on) nearer than the
// tolerance, every segment's midpoint nearer than the allowance.
bool ReferenceRunFits(const TVectorRecord* p, size_t n, const TVectorRecord& circle,
                      float tolerance, float allowance) {
    if (n > 3)
        for (size_t i = 1; i < n; ++i)
            if (!(DistanceToCircle(circle, p[i]) < tolerance)) return false;
    for (size_t i = 0; i + 1 < n; ++i) {
        TVectorRecord mid;
        MidPointRecord(p[i], p[i + 1], mid);
        if (!(DistanceToCircle(circle, mid) < allowance)) return false;
    }
    return true;
}

struct TTally {
    int64_t verdicts = 0, passes = 0, longPasses = 0, differences = 0;
};

// Grows runs over the points as the rebuild does (the circle through the first, middle and last
// point; a run that fails, or reaches 1000 points, starts again at its last two points) and
// compares the two verdicts at every step.
void CompareOnRun(const TRecords& points, float tolerance, TTally& tally) {
    TRunCircleFit fit;
    TRecords run;
    for (const TVectorRecord& q : points) {
        run.push_back(q);
        const size_t n = run.size();
        if (n < 3) continue;
        TVectorRecord a = run[0];
        const TVectorRecord& m = run[n / 2];
        while (std::isfinite(a.Y) && (m.Y == a.Y || run[n - 1].Y == a.Y))
            a.Y = std::max(a.Y + 0.0001f, std::nextafter(+a.Y, INFINITY));
        const TVectorRecord circle = CircleFromThreePoints(a, m, run[n - 1]);
        bool fits = false;
        if (circle.Op != OpEmpty) {
            const float allowance = tolerance * ArcSagittaFactor(circle.Z);
            fits = fit.Holds(run.data(), n, circle, tolerance, allowance);
            const bool reference = ReferenceRunFits(run.data(), n, circle, tolerance, allowance);
            ++tally.verdicts;
            if (fits != reference) {
                ++tally.differences;
                ADD_FAILURE() << "run of " << n << " points, radius " << circle.Z << ": " << fits
                              << " against " << reference;
            }
            tally.passes += reference;
            tally.longPasses += reference && n >= 100;
        }
        if (!fits || n == 1000) {
            run.erase(run.begin(), run.end() - 2);
            fit.Forget();
        }
    }
}

// The points of each path of the records.
std::vector<TRecords> Paths(const TRecords& records) {
    std::vector<TRecords> paths;
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) paths.emplace_back();
        if ((r.Op == OpMove || r.Op == OpLine) && !paths.empty()) paths.back().push_back(r);
    }
    return paths;
}

// A picture of what a page holds: discs and rings of many sizes, long straight and slanted
// stems, and a large bowl, at 600 dpi.
test::TBits Page() {
    test::TBits b(640, 480);
    auto disc = [&](double cx, double cy, double r, double hole) {
        for (int y = 0; y < b.Height; ++y)
            for (int x = 0; x < b.Width; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= r && d >= hole) b.Set(x, y);
            }
    };
    disc(60, 60, 45, 0);
    disc(170, 60, 40, 28);
    disc(250, 50, 12, 0);
    disc(300, 50, 5, 0);
    disc(430, 900, 800, 770); // a bowl whose radius is larger than the picture
    for (int y = 120; y < 460; ++y) {
        for (int x = 20; x < 34; ++x) b.Set(x, y); // an upright stem
        const int s = 80 + (y - 120) / 3;          // a steep slant
        for (int x = s; x < s + 12; ++x) b.Set(x, y);
        const int t = 200 + static_cast<int>((y - 120) * 0.9); // a shallow slant
        for (int x = t; x < t + 14; ++x) b.Set(x, y);
    }
    for (int x = 40; x < 620; ++x)
        for (int y = 100; y < 110; ++y) b.Set(x, y); // a long bar
    return b;
}

// The contours as the vectorise command hands them to "J": the edge trace with its corners
// rounded by the pixel, smoothed, then rounded by a third of the pixel.
TRecords TracedContours(float pixel) {
    test::TTraceFolder dir;
    const test::TBits b = Page();
    dir.Write(b);
    TScanTraceSetup s = dir.Setup(b);
    s.ScaleX = s.ScaleY = pixel, s.OffsetX = pixel / 2, s.OffsetY = -pixel / 2;
    TNoScanTracePreview preview;
    EXPECT_EQ(TraceEdgeRuns(s, test::NoProgress(), preview), TScanTraceError::None);
    RoundPathCorners(dir.Path("out.vec"), dir.Path("round.vec"), -1, pixel);
    EXPECT_EQ(SmoothTracedPaths(dir.Path("round.vec"), dir.Path("smooth.vec"), 0, 4, pixel,
                                test::NoProgress()),
              TSmoothError::None);
    RoundPathCorners(dir.Path("smooth.vec"), dir.Path("j.vec"), -1, pixel / 3);
    return LoadPathRecords(dir.Path("j.vec"));
}

TEST(RoundCornersFit, VerdictsOnATracedPictureAreThoseOfTestingEveryPoint) {
    const float pixel = 25.4f / 600;
    const TRecords contours = TracedContours(pixel);
    ASSERT_GT(contours.size(), 1000u);
    TTally tally;
    for (const float tolerance : {pixel / 3, 0.001f, 0.1f})
        for (const TRecords& path : Paths(contours)) CompareOnRun(path, tolerance, tally);
    EXPECT_EQ(tally.differences, 0);
    EXPECT_GT(tally.verdicts, 10000);
    // Long runs that keep fitting are where the spread decides: there are many of them.
    EXPECT_GT(tally.longPasses, 1000);
}

TEST(RoundCornersFit, VerdictsOnRandomRunsAreThoseOfTestingEveryPoint) {
    std::mt19937 rng(101);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    TTally tally;
    for (int k = 0; k < 300; ++k) {
        // Arcs of radii from 0.05 mm to 10 km (all but straight), far from the origin or near it,
        // with a jitter about as large as the tolerance or far below it.
        const double radius = std::pow(10.0, uniform(-1.3, 7));
        const double tolerance = std::pow(10.0, uniform(-3.5, -1));
        const double jitter = tolerance * std::pow(10.0, uniform(-3, 0.3));
        const double step = std::pow(10.0, uniform(-3, -0.5));
        const double far = k % 3 == 0 ? uniform(-20000, 20000) : uniform(-300, 300);
        const double cx = far + uniform(-1, 1), cy = far / 2 + uniform(-1, 1);
        const double start = uniform(0, 6.3), sign = k % 2 ? 1 : -1;
        const int count = static_cast<int>(uniform(20, 2500));
        TRecords points;
        for (int i = 0; i < count; ++i) {
            const double a = start + sign * i * step / radius;
            const double r = radius + jitter * uniform(-1, 1);
            points.push_back(TVectorRecord{i == 0 ? OpMove : OpLine,
                                           static_cast<float>(cx + r * std::cos(a)),
                                           static_cast<float>(cy + r * std::sin(a)), 0});
            // Now and then a point that is no number, or one far off.
            if (k % 17 == 5 && i == count / 2)
                points.back().X = std::numeric_limits<float>::quiet_NaN();
            if (k % 19 == 7 && i == count / 3) points.back().Y += static_cast<float>(tolerance);
        }
        CompareOnRun(points, static_cast<float>(tolerance), tally);
    }
    EXPECT_EQ(tally.differences, 0);
    EXPECT_GT(tally.longPasses, 1000);
}

TEST(RoundCornersFit, SmoothingAndRebuildCountTheirRecordsAndStopWhenCancelled) {
    const float pixel = 25.4f / 600;
    const TRecords contours = TracedContours(pixel);
    TPathPostSettings post{};
    post.MaxFeed = 10;
    for (int k = 0; k < 14; ++k) post.Radius[k] = static_cast<float>(k + 1), post.Percent[k] = 100;

    test::TCancelAt rebuildSeen;
    TRecords out;
    const auto count = static_cast<int32_t>(contours.size());
    ASSERT_EQ(RebuildPathRecords(contours.data(), count, out, RebuildLines, 6.2831855f, pixel / 3,
                                 10000, post, rebuildSeen),
              ErrorCode::None);
    EXPECT_EQ(rebuildSeen.begins, 1);
    EXPECT_EQ(rebuildSeen.total, count);
    EXPECT_GT(rebuildSeen.steps, 0);
    EXPECT_LE(rebuildSeen.last, count);

    test::TCancelAt rebuildStopped(1);
    out.clear();
    EXPECT_EQ(RebuildPathRecords(contours.data(), count, out, RebuildLines, 6.2831855f, pixel / 3,
                                 10000, post, rebuildStopped),
              ErrorCode::Cancelled);
    EXPECT_EQ(rebuildStopped.asked, 1);

    test::TCancelAt quiet;
    out.clear();
    EXPECT_EQ(RebuildPathRecords(contours.data(), count, out, RebuildNoProgress | RebuildLines,
                                 6.2831855f, pixel / 3, 10000, post, quiet),
              ErrorCode::None);
    EXPECT_EQ(quiet.begins, 0);

    test::TCancelAt smoothingSeen;
    out.clear();
    ASSERT_EQ(SmoothPathRecords(contours, out, 0, 4, pixel, smoothingSeen), TSmoothError::None);
    EXPECT_EQ(smoothingSeen.begins, 1);
    EXPECT_EQ(smoothingSeen.total, count);
    EXPECT_EQ(smoothingSeen.last, count);
    EXPECT_GE(smoothingSeen.steps, 3);

    test::TCancelAt smoothingStopped(3);
    out.clear();
    EXPECT_EQ(SmoothPathRecords(contours, out, 0, 4, pixel, smoothingStopped),
              TSmoothError::Cancelled);
    EXPECT_EQ(smoothingStopped.asked, 3);
    EXPECT_LT(smoothingStopped.last, count);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
