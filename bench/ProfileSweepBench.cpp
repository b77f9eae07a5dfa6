// The profile sweep kernels on the 2000 x 2000 generator relief: the line sweep along the contours
// of the word "Relief" (both sides, and the left side only) with a round profile 1 mm wide, the
// line gradient along a line across the relief, and the tool-path rasteriser along the same
// contours; each beside the combine of a grid of the same size in the same run, with the peak of
// the heap each needs.
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"

#include "relief/generators/LineGradient.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ToolStamping.h"

#include <cmath>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("profile-sweep-bench");
    return s;
}

// A quarter circle of the given radius: the height falls from r on the path to 0 at r.
TProfileCurve RoundProfile(float r) {
    std::vector<TH2RRecord> p;
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 1.5707963267948966 / 40;
        p.push_back({OpLine, float(r * std::sin(a)), float(r * std::cos(a))});
    }
    TProfileCurve c;
    BuildProfileCurve(p, c);
    return c;
}

void BM_LineSweepAlongTheWord(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) return state.SkipWithError("no word");
    const TProfileCurve c = RoundProfile(1);
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        const int64_t before = StartPeak();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            RasterizeLineSweepGrid(s.word, c, int16_t(state.range(0)), true, 0, false, grid, none));
        state.PauseTiming();
        ReportPeak(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LineSweepAlongTheWord)
    ->ArgName("side")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_LineGradientAcrossTheRelief(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    const TProfileCurve c1 = RoundProfile(2), c2 = RoundProfile(20);
    const TVectorRecord a{OpMove, 5, 50, 0}, b{OpLine, 95, 50, 0};
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        const int64_t before = StartPeak();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizeLineGradientGrid(a, b, c1, c2, 0, grid, none));
        state.PauseTiming();
        ReportPeak(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LineGradientAcrossTheRelief)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_ToolPathAlongTheWord(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) return state.SkipWithError("no word");
    // A ball of 0.5 mm radius 1 mm deep along the word's contours.
    std::vector<TVectorRecord> tool;
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 1.5707963267948966 / 40;
        tool.push_back({OpLine, float(0.5 * std::sin(a)), float(0.5 * std::cos(a)), 0});
    }
    TToolProfileCurve c;
    ToolProfileCurveFromPoints(tool, c);
    std::vector<TVectorRecord> path = s.word;
    for (TVectorRecord& r : path)
        if (r.Op == OpLine) r.Op = OpLine3D, r.Z = 1;
    const TExtentsPair all{{1, -1e9f, -1e9f, 0}, {5, 1e9f, 1e9f, 0}};
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        const int64_t before = StartPeak();
        state.ResumeTiming();
        RasterizeToolPath(path.data(), int32_t(path.size()), all, 0.1f, grid, c,
                          GetToolProfileCurveMax(c), int(state.range(0)));
        state.PauseTiming();
        ReportPeak(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ToolPathAlongTheWord)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The baseline: a grid of the relief's size combined into the working relief.
void BM_Combine(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        const int64_t before = StartPeak();
        state.ResumeTiming();
        s.Combine(grid);
        state.PauseTiming();
        ReportPeak(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace vumo::bench
