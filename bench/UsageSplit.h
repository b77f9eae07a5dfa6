// The CPU time of a benchmark's timed runs split into user and system time, with the page faults
// taken meanwhile, reported as counters beside the total (which stays the benchmark's CPU
// column): on a virtual machine a first touch of a page can cost more than the work done in it.
// The split is the kernel's, sampled at its clock tick: it means little below some 10 ms, and
// where the machine is paravirtualised part of a fault's cost shows as user time. Each measure's
// growth is reported against the size a tenth as large, where that size ran before in the same
// program.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace vumo::bench {

struct TUsage {
    double Cpu = 0, User = 0, System = 0; // seconds; Cpu as the benchmarks' CPU column counts
    int64_t MinorFaults = 0, MajorFaults = 0;

    // The calling thread's usage so far.
    static TUsage Now() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        const double cpu = static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
        auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
        };
        return {cpu, seconds(u.ru_utime), seconds(u.ru_stime), u.ru_minflt, u.ru_majflt};
    }
    TUsage operator-(const TUsage& o) const {
        return {Cpu - o.Cpu, User - o.User, System - o.System, MinorFaults - o.MinorFaults,
                MajorFaults - o.MajorFaults};
    }
};

// The usage of the timed runs of one benchmark: started before its loop, reported after it.
class TUsageSplit {
  public:
    TUsageSplit() : start_(TUsage::Now()) {}

    // Reports, per iteration, "user_ms", "sys_ms" and "faults" (minor and major page faults),
    // and "growth" (of the CPU time), "user_growth", "sys_growth" and "faults_growth" against the
    // run of a tenth the size kept in `sizes` (one map per benchmark, by its size argument).
    void Report(benchmark::State& state, std::map<int64_t, TUsage>& sizes, int64_t size) const {
        const TUsage used = TUsage::Now() - start_;
        const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
        const TUsage each{used.Cpu / n, used.User / n, used.System / n,
                          static_cast<int64_t>(static_cast<double>(used.MinorFaults) / n),
                          static_cast<int64_t>(static_cast<double>(used.MajorFaults) / n)};
        state.counters["user_ms"] = each.User * 1e3;
        state.counters["sys_ms"] = each.System * 1e3;
        state.counters["faults"] = static_cast<double>(each.MinorFaults + each.MajorFaults);
        sizes[size] = each;
        const auto small = sizes.find(size / 10);
        if (size % 10 != 0 || small == sizes.end()) return;
        // A measure that was none at the smaller size has no growth to report.
        auto growth = [&](const char* name, double now, double before) {
            if (before > 0) state.counters[name] = now / before;
        };
        growth("growth", each.Cpu, small->second.Cpu);
        growth("user_growth", each.User, small->second.User);
        growth("sys_growth", each.System, small->second.System);
        growth("faults_growth", static_cast<double>(each.MinorFaults + each.MajorFaults),
               static_cast<double>(small->second.MinorFaults + small->second.MajorFaults));
    }

  private:
    TUsage start_;
};

} // namespace vumo::bench
