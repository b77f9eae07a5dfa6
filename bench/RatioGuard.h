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

// The CPU seconds of a clock: the calling thread's (what the benchmarks' CPU column counts) or
// the whole process's (every thread a routine starts included).
inline double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
inline double ThreadCpuSeconds() {
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// The least CPU time over the runs: the one least disturbed by the others on a shared machine.
// By default the calling thread's; a routine that hands work to threads of its own is timed on
// the process's clock, so that the work it handed over counts as well.
class TLeastCpu {
  public:
    explicit TLeastCpu(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) : clock_(clock) {}
    template <class F> void Time(F&& run) {
        const double start = CpuSeconds(clock_);
        run();
        least_ = std::min(least_, CpuSeconds(clock_) - start);
    }
    double Seconds() const { return least_; }

  private:
    clockid_t clock_;
    double least_ = std::numeric_limits<double>::infinity();
};

// Reports measured / baseline as the counter `name` and returns it.
inline double ReportRatio(benchmark::State& state, const std::string& name,
                          const TLeastCpu& measured, const TLeastCpu& baseline) {
    const double ratio = measured.Seconds() / std::max(baseline.Seconds(), 1e-9);
    state.counters[name] = ratio;
    return ratio;
}

// Reports measured / baseline as the counter `name` and fails the benchmark when it is beyond
// the limit in a build whose times hold. A run of one iteration is not judged: it is the
// framework's first estimate (or the smoke run), whose one time pays what a program does once.
inline void GuardRatio(benchmark::State& state, const std::string& name, const TLeastCpu& measured,
                       const TLeastCpu& baseline, double limit) {
    const double ratio = ReportRatio(state, name, measured, baseline);
    state.counters[name + "_limit"] = limit;
    auto ms = [](const TLeastCpu& t) { return std::to_string(t.Seconds() * 1e3) + " ms"; };
    if (kTimesHold && state.iterations() >= 2 && !(ratio <= limit)) {
        // A failed run shows no counters: the plain ones (the growth and the like; rates are
        // worked out only for a run that passes) go into its message.
        std::string others;
        for (const auto& [counter, value] : state.counters)
            if (counter != name && counter != name + "_limit" &&
                value.flags == benchmark::Counter::kDefaults)
                others += " " + counter + "=" + std::to_string(value.value);
        state.SkipWithError((name + " " + std::to_string(ratio) + " (" + ms(measured) + " beside " +
                             ms(baseline) + ") is beyond the limit " + std::to_string(limit) +
                             (others.empty() ? "" : ";" + others))
                                .c_str());
    }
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
