// The row bands: every unit runs once, in order within its band, bands never overlap; the
// progress hears every step in order on the calling thread; a cancel and a failure stop the run;
// the threads taken by default are no more than the cores the program may run on.
#include "relief/core/RowBands.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Counts its steps, checks their order and thread, and cancels after a given count.
class TStepLog final : public TProgress {
  public:
    explicit TStepLog(int32_t cancelAfter = -1) : CancelAfter(cancelAfter) {}
    void Begin(int32_t) override {}
    void Step(int32_t done) override {
        EXPECT_EQ(done, Steps + 1);
        EXPECT_EQ(std::this_thread::get_id(), Caller);
        Steps = done;
    }
    bool Cancelled() override { return CancelAfter >= 0 && Steps >= CancelAfter; }
    int32_t CancelAfter;
    int32_t Steps = 0;
    std::thread::id Caller = std::this_thread::get_id();
};

TEST(RowBands, EveryUnitRunsOnceInContiguousBandsAndEveryStepIsReported) {
    struct Case {
        int32_t Units;
        int Threads, Bands;
    } cases[] = {{1, 1, 1}, {10, 1, 1}, {10, 3, 3}, {3, 8, 3}, {1000, 7, 7}, {5, 0, 1}, {0, 4, 0}};
    for (const Case& c : cases) {
        std::vector<int> runs(size_t(c.Units), 0);
        std::mutex lock;
        std::vector<std::pair<int32_t, int32_t>> bands;
        TStepLog log;
        const TRowRunEnd end = RunRowBands(c.Units, c.Threads, log, [&](TRowBand& b) {
            {
                const std::lock_guard<std::mutex> l(lock);
                bands.emplace_back(b.Begin, b.End);
            }
            for (int32_t u = b.Begin; u < b.End && b.Going(); ++u) {
                ++runs[size_t(u)];
                b.Done();
            }
        });
        EXPECT_EQ(end, TRowRunEnd::Done) << c.Units << " " << c.Threads;
        EXPECT_EQ(log.Steps, c.Units);
        EXPECT_EQ(runs, std::vector<int>(size_t(c.Units), 1));
        ASSERT_EQ(int(bands.size()), c.Bands);
        std::sort(bands.begin(), bands.end());
        int32_t next = 0;
        for (const auto& [begin, end] : bands) {
            EXPECT_EQ(begin, next);
            EXPECT_LT(begin, end);
            next = end;
        }
        EXPECT_EQ(next, c.Units);
    }
}

TEST(RowBands, ACancelStopsEveryBandAndNoStepIsReportedAfterIt) {
    for (int threads : {1, 4}) {
        std::atomic<int32_t> ran{0};
        TStepLog log(5);
        const TRowRunEnd end = RunRowBands(4000, threads, log, [&](TRowBand& b) {
            for (int32_t u = b.Begin; u < b.End && b.Going(); ++u) {
                ++ran;
                b.Done();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        EXPECT_EQ(end, TRowRunEnd::Cancelled) << threads;
        EXPECT_EQ(log.Steps, 5) << threads;
        EXPECT_LT(ran.load(), 4000) << threads;
    }
    // A cancel seen after the last step still counts, as it does between any two steps.
    TStepLog last(3);
    EXPECT_EQ(RunRowBands(3, 1, last,
                          [](TRowBand& b) {
                              for (int32_t u = b.Begin; u < b.End && b.Going(); ++u) b.Done();
                          }),
              TRowRunEnd::Cancelled);
}

TEST(RowBands, AFailingBandStopsTheOthers) {
    for (int threads : {1, 3}) {
        std::atomic<int32_t> ran{0};
        TStepLog log;
        const TRowRunEnd end = RunRowBands(3000, threads, log, [&](TRowBand& b) {
            for (int32_t u = b.Begin; u < b.End && b.Going(); ++u) {
                if (u == 0) {
                    b.Fail();
                    return;
                }
                ++ran;
                b.Done();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        EXPECT_EQ(end, TRowRunEnd::Failed) << threads;
        EXPECT_LT(ran.load(), 2999) << threads;
    }
}

TEST(RowBands, TheDefaultThreadsAreTheCoresTheProgramMayRunOnAtMostEight) {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    std::vector<int> allowed;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved)) allowed.push_back(c);
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(DefaultRowThreads(), std::min<int>(static_cast<int>(allowed.size()), 8));
    // Bound to one core, then to two (where there are two): as many threads.
    for (size_t n = 1; n <= std::min<size_t>(2, allowed.size()); ++n) {
        cpu_set_t bound;
        CPU_ZERO(&bound);
        for (size_t k = 0; k < n; ++k) CPU_SET(allowed[k], &bound);
        ASSERT_EQ(sched_setaffinity(0, sizeof bound, &bound), 0);
        EXPECT_EQ(DefaultRowThreads(), static_cast<int>(n));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
