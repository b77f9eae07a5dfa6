// The time estimate of the run statistics: what a run at an even pace is told about its total and
// remaining time, the lowered estimates of its beginning and when no estimate is shown.
#include "machine/RunPanels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(RunTimeEstimate, FromJustOverHalfWayAnEvenPaceGivesTheTrueTotal) {
    // A 1000 mm job cut at 1 mm per 100 ms takes 100 s, whatever point the estimate is made at.
    for (const float done : {550.0f, 600.0f, 800.0f, 999.0f, 1000.0f}) {
        int64_t total = 0, remaining = 0;
        const int64_t elapsed = static_cast<int64_t>(done) * 100;
        ASSERT_TRUE(EstimateRunTimes(done, 1000, elapsed, total, remaining)) << done;
        EXPECT_NEAR(static_cast<double>(total), 100000, 1) << done;
        EXPECT_EQ(remaining, total - elapsed) << done;
    }
}

TEST(RunTimeEstimate, EarlyEstimatesAreLoweredLessAndLessUpToHalfWay) {
    // At an even pace the plain estimate is the true 100 s; the early ones lie below it by a
    // share that shrinks to nothing at 55 %, so each estimate is above the one before.
    int64_t lastTotal = 0;
    for (const float done : {2.0f, 10.0f, 100.0f, 300.0f, 500.0f, 540.0f}) {
        int64_t total = 0, remaining = 0;
        const int64_t elapsed = static_cast<int64_t>(done) * 100;
        ASSERT_TRUE(EstimateRunTimes(done, 1000, elapsed, total, remaining)) << done;
        EXPECT_LT(total, 100000) << done;
        EXPECT_GT(total, lastTotal) << done;
        EXPECT_GT(total, elapsed) << done;
        EXPECT_EQ(remaining, total - elapsed) << done;
        lastTotal = total;
    }
    // Just below and at 55 % the estimates meet.
    int64_t below = 0, at = 0, remaining = 0;
    ASSERT_TRUE(EstimateRunTimes(549.9f, 1000, 54990, below, remaining));
    ASSERT_TRUE(EstimateRunTimes(550.0f, 1000, 55000, at, remaining));
    EXPECT_NEAR(static_cast<double>(below), static_cast<double>(at), 10);
    // At 10 % the total is 1 / (1 + (0.45 / 0.55)^2) of the plain one: about 60 %.
    int64_t early = 0;
    ASSERT_TRUE(EstimateRunTimes(100, 1000, 10000, early, remaining));
    EXPECT_NEAR(static_cast<double>(early), 100000 / (1 + (0.45 / 0.55) * (0.45 / 0.55)), 1);
}

TEST(RunTimeEstimate, NothingIsShownBeforeATenthOfAPercentOrWithoutALength) {
    const struct {
        float done, total;
    } cases[] = {
        {0, 1000},          {1, 1000}, {0.5f, 1000}, {10, 0}, {10, -5}, {std::nanf(""), 1000},
        {10, std::nanf("")}};
    for (const auto& c : cases) {
        int64_t total = -1, remaining = -1;
        EXPECT_FALSE(EstimateRunTimes(c.done, c.total, 5000, total, remaining))
            << c.done << " of " << c.total;
        EXPECT_EQ(total, -1);
        EXPECT_EQ(remaining, -1);
    }
}

TEST(RunTimeEstimate, TimesAreShownAsHoursMinutesAndSeconds) {
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {{0, "0:00:00"},    {59, "0:00:59"},       {61, "0:01:01"},
                 {3725, "1:02:05"}, {360000, "100:00:00"}, {-4, "0:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(FormatRunTime(c.seconds), c.text) << c.seconds;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
