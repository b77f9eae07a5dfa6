// Orienting contours (outer counter-clockwise, holes clockwise) and sorting paths at 10,000,
// 100,000 and 1,000,000 points, each beside a plain baseline in the same run: reading the same
// records whole through the record layer (and writing them back where the step writes a file).
// The drawings: a grid of pockets of 99 records, each an outline with two holes; a field of
// small irregular contours of 10 records at an even density, as traced scans give; and 500
// pockets of 2,000 records (a million points in all).
#include "bench/BenchFolder.h"
#include "bench/EngineProgram.h"
#include "bench/HeapCount.h"
#include "bench/UsageSplit.h"

#include "construct/PathSort.h"
#include "kernel/paths/PathDirection.h"
#include "state/Progress.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecStatus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vumo;

constexpr double kPi = 3.14159265358979;

// A closed circle of n points (n + 1 records), counter-clockwise or clockwise.
void Circle(std::vector<TVectorRecord>& v, double cx, double cy, double r, int n, bool ccw) {
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * (i == n ? 0 : i) / n * (ccw ? 1 : -1);
        v.push_back({static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                     static_cast<float>(cx + r * std::cos(a)),
                     static_cast<float>(cy + r * std::sin(a)), 0.0f});
    }
}

// Pockets on a square grid, each an outline of outlinePoints with two holes of a quarter as many,
// their directions mixed so that the orientation has paths to turn.
std::vector<TVectorRecord> Pockets(int64_t points, int outlinePoints) {
    const int perPocket = outlinePoints + 1 + 2 * (outlinePoints / 4 + 1);
    const int64_t pockets = std::max<int64_t>(1, points / perPocket);
    const int64_t columns = static_cast<int64_t>(std::ceil(std::sqrt(double(pockets))));
    const double r = outlinePoints / 10.0;
    std::vector<TVectorRecord> v;
    v.reserve(static_cast<size_t>(pockets * perPocket));
    for (int64_t k = 0; k < pockets; ++k) {
        const double cx = double(k % columns) * 2.4 * r, cy = double(k / columns) * 2.4 * r;
        Circle(v, cx, cy, r, outlinePoints, k % 2 == 0);
        Circle(v, cx - r / 2, cy, r / 4, outlinePoints / 4, k % 3 == 0);
        Circle(v, cx + r / 2, cy + r / 5, r / 4, outlinePoints / 4, k % 3 == 1);
    }
    return v;
}

// Small irregular contours of 9 points (10 records) scattered at random over a square that grows
// with their number, so that the density stays that of a traced scan.
std::vector<TVectorRecord> TracedField(int64_t points) {
    const int64_t contours = std::max<int64_t>(1, points / 10);
    const double side = 1.6 * std::sqrt(double(contours));
    std::mt19937 rng(66);
    std::uniform_real_distribution<double> at(0, side), radius(0.15, 0.5), wobble(0.7, 1.3);
    std::vector<TVectorRecord> v;
    v.reserve(static_cast<size_t>(contours * 10));
    for (int64_t k = 0; k < contours; ++k) {
        const double cx = at(rng), cy = at(rng), r = radius(rng);
        const bool ccw = (rng() & 1) != 0;
        TVectorRecord first{};
        for (int i = 0; i < 9; ++i) {
            const double a = 2 * kPi * i / 9 * (ccw ? 1 : -1), q = r * wobble(rng);
            const TVectorRecord p{static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                                  static_cast<float>(cx + q * std::cos(a)),
                                  static_cast<float>(cy + q * std::sin(a)), 0.0f};
            if (i == 0) first = p;
            v.push_back(p);
        }
        first.Op = OpLine;
        v.push_back(first);
    }
    return v;
}

struct Files {
    bench::BenchFolder folder{"vumo-orient-sort-bench"};
    Files() { bench::StartEngineProgram(); }
    std::map<std::string, int64_t> made; // file name: records
};

Files& Setup() {
    static Files f;
    return f;
}

enum Kind { kPockets, kField, kLargePockets };

// The file of the drawing of that kind and size, written once.
std::string Drawing(Kind kind, int64_t points) {
    Files& f = Setup();
    const std::string name = std::string(kind == kPockets ? "P"
                                         : kind == kField ? "F"
                                                          : "L") +
                             std::to_string(points) + ".TMP";
    if (!f.made.count(name)) {
        const std::vector<TVectorRecord> v = kind == kPockets ? Pockets(points, 48)
                                             : kind == kField ? TracedField(points)
                                                              : Pockets(points, 1330);
        SaveRecords(name, v, false);
        f.made[name] = static_cast<int64_t>(v.size());
    }
    return name;
}

std::vector<TVectorRecord> Load(const std::string& name) {
    std::vector<TVectorRecord> v;
    LoadRecords(name, v);
    return v;
}

void BM_Baseline_ReadWrite(benchmark::State& state, Kind kind) {
    const std::string name = Drawing(kind, state.range(0));
    const int64_t before = bench::StartPeak();
    static std::map<int64_t, bench::TUsage> sizes[3];
    const bench::TUsageSplit usage;
    for (auto _ : state) {
        std::vector<TVectorRecord> v = Load(name);
        SaveRecords("OUT.TMP", v, false);
        benchmark::DoNotOptimize(v.data());
    }
    usage.Report(state, sizes[kind], state.range(0));
    state.counters["records"] = double(Setup().made[name]);
    bench::ReportPeak(state, before);
}

void BM_Orient(benchmark::State& state, Kind kind) {
    const std::string name = Drawing(kind, state.range(0));
    const int64_t before = bench::StartPeak();
    int turned = 0;
    for (auto _ : state) {
        SaveRecords("OUT.TMP", std::vector<TVectorRecord>{}, false);
        TNoProgress none;
        OrientPathsAppend(name, "OUT.TMP", 1, false, true, none);
        if (ResultCode != 0) state.SkipWithError("the orientation failed");
        state.PauseTiming();
        // How many paths came out turned: a check that the work was done.
        const std::vector<TVectorRecord> in = Load(name), out = Load("OUT.TMP");
        turned = 0;
        for (size_t k = 0; k < out.size() && out.size() == in.size(); ++k)
            if (out[k].Op == OpMove && k + 1 < out.size() &&
                (out[k + 1].X != in[k + 1].X || out[k + 1].Y != in[k + 1].Y))
                ++turned;
        state.ResumeTiming();
    }
    state.counters["records"] = double(Setup().made[name]);
    state.counters["paths_turned"] = turned;
    bench::ReportPeak(state, before);
}

void BM_Baseline_Read(benchmark::State& state, Kind kind) {
    const std::string name = Drawing(kind, state.range(0));
    const int64_t before = bench::StartPeak();
    for (auto _ : state) {
        std::vector<TVectorRecord> v = Load(name);
        benchmark::DoNotOptimize(PresentTravel(v));
    }
    state.counters["records"] = double(Setup().made[name]);
    bench::ReportPeak(state, before);
}

void BM_Sort(benchmark::State& state, Kind kind) {
    const std::string name = Drawing(kind, state.range(0));
    const int64_t before = bench::StartPeak();
    float travel = 0, start = 0;
    int winner = 0;
    for (auto _ : state) {
        std::vector<TVectorRecord> v = Load(name);
        start = PresentTravel(v);
        if (SortPathsShortestTravel(v, &winner) != 0) state.SkipWithError("the sort failed");
        travel = PresentTravel(v);
    }
    state.counters["records"] = double(Setup().made[name]);
    state.counters["travel_before_mm"] = start;
    state.counters["travel_after_mm"] = travel;
    state.counters["winner"] = winner;
    bench::ReportPeak(state, before);
}

void BM_SortInsideFirst(benchmark::State& state, Kind kind) {
    const std::string name = Drawing(kind, state.range(0));
    const int64_t before = bench::StartPeak();
    static std::map<int64_t, bench::TUsage> sizes[3];
    const bench::TUsageSplit usage;
    for (auto _ : state) {
        std::vector<TVectorRecord> v = Load(name), out;
        if (SortInsideFirst(v, {}, 1, out) != 0) state.SkipWithError("the sort failed");
        benchmark::DoNotOptimize(out.data());
    }
    usage.Report(state, sizes[kind], state.range(0));
    // The check, after the timed run so that it does not warm the heap for it: every record
    // came out once (the levels join paths, so their points are compared).
    {
        const std::vector<TVectorRecord> v = Load(name);
        std::vector<TVectorRecord> out;
        if (SortInsideFirst(v, {}, 1, out) != 0) return state.SkipWithError("the sort failed");
        auto points = [](const std::vector<TVectorRecord>& r) {
            std::vector<std::pair<float, float>> xy;
            xy.reserve(r.size());
            for (const TVectorRecord& q : r) xy.push_back({+q.X, +q.Y});
            std::sort(xy.begin(), xy.end());
            return xy;
        };
        if (points(v) != points(out))
            return state.SkipWithError("the sorted records are not the records sorted");
    }
    state.counters["records"] = double(Setup().made[name]);
    bench::ReportPeak(state, before);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

BENCHMARK_CAPTURE(BM_Baseline_ReadWrite, pockets, kPockets)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Orient, pockets, kPockets)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Baseline_ReadWrite, field, kField)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Orient, field, kField)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Baseline_ReadWrite, large_pockets, kLargePockets)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Orient, large_pockets, kLargePockets)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Baseline_Read, field, kField)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Sort, field, kField)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Baseline_Read, pockets, kPockets)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Sort, pockets, kPockets)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SortInsideFirst, pockets, kPockets)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SortInsideFirst, field, kField)->Apply(Sizes);
