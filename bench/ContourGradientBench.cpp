// The contour gradient on the word "Relief" over a 2000 x 2000 relief at 0.05 mm: 200 offsets
// (a profile of 5 mm at a step of 0.025 mm) with sharp and with rounded corners, beside the
// combine of a grid of the same size in the same run.
#include "bench/GeneratorBench.h"
#include "relief/generators/ContourGradient.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("contour_gradient_bench");
    return s;
}

// A profile 5 mm long falling from 1 mm to 0.
TProfileCurve FallingProfile() {
    TProfileCurve c;
    BuildProfileCurve({{1, 0, 1}, {5, 5, 0}}, c);
    return c;
}

void BM_ContourGradient(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    TContourGradientSettings set;
    set.Curve = FallingProfile();
    set.SharpCorners = state.range(0) == 1;
    set.Area = {{OpExtentsMin, 0, 0}, {OpExtentsMax, 100, 100}};
    const TOffsetStore store{Str255(kVekAR7), Str255(kVekAR6), Str255(kVekAR5), Str255(kVekAR3)};
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        if (RasterizeContourGradientGrid(grid, s.word, set, store, kVekAR10, none) !=
            ErrorCode::None)
            state.SkipWithError("the offset engine failed");
    }
    state.counters["offsets"] = 200;
}
// 1 sharp corners, 0 rounded ones.
BENCHMARK(BM_ContourGradient)
    ->ArgName("sharp")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The baseline: a grid of the same size combined into the working relief.
void BM_CombineOfTheSameGrid(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        s.Combine(grid);
    }
}
BENCHMARK(BM_CombineOfTheSameGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace vumo::bench
