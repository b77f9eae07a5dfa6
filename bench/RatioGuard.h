// A limit on a benchmark's time against its baseline measured in the same run: the ratio of the
// two least CPU times of the calling thread is reported as a counter, and a ratio beyond the
// limit fails the benchmark (an error the program exits with). Only an optimised build without
// sanitizers is held to the limit: in the sanitized Debug build of the smoke run the ratio is
// reported but means nothing.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace vumo::bench {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define VUMO_BENCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VUMO_BENCH_SANITIZED 1
#endif

#if defined(NDEBUG) && !defined(VUMO_BENCH_SANITIZED)
inline constexpr bool kTimesHold = true;
#else
inline constexpr bool kTimesHold = false;
#endif

// The CPU seconds of the calling thread (what the benchmarks' CPU column counts).
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The least CPU time of the calling thread over the runs: the one least disturbed by the others
// on a shared machine.
class TLeastCpu {
  public:
    template <class F> void Time(F&& run) {
        const double start = ThreadCpuSeconds();
        run();
        least_ = std::min(least_, ThreadCpuSeconds() - start);
    }
    double Seconds() const { return least_; }

  private:
    double least_ = std::numeric_limits<double>::infinity();
};

// Reports measured / baseline as the counter `name` and fails the benchmark when it is beyond
// the limit in a build whose times hold. A run of one iteration is not judged: it is the
// framework's first estimate (or the smoke run), whose one time pays what a program does once.
inline void GuardRatio(benchmark::State& state, const std::string& name, const TLeastCpu& measured,
                       const TLeastCpu& baseline, double limit) {
    const double ratio = measured.Seconds() / std::max(baseline.Seconds(), 1e-9);
    state.counters[name] = ratio;
    state.counters[name + "_limit"] = limit;
    auto ms = [](const TLeastCpu& t) { return std::to_string(t.Seconds() * 1e3) + " ms"; };
    if (kTimesHold && state.iterations() >= 2 && !(ratio <= limit))
        state.SkipWithError((name + " " + std::to_string(ratio) + " (" + ms(measured) + " beside " +
                             ms(baseline) + ") is beyond the limit " + std::to_string(limit))
                                .c_str());
}

// Keeps this size's time and reports, as the counter "growth", how many times the time of the
// smallest size run so far it is.
inline void ReportGrowth(benchmark::State& state, std::map<int, double>& seconds, int size,
                         const TLeastCpu& measured) {
    seconds[size] = measured.Seconds();
    if (const auto small = seconds.begin(); small->first < size)
        state.counters["growth"] = measured.Seconds() / small->second;
}

} // namespace vumo::bench
