// The spiral over a 2000 x 2000 relief at 0.05 mm: a course of 45 mm radius about the relief's
// centre swept with a dome profile 0.8 mm wide, at a pitch of 2 mm (22 turns) and of 0.5 mm (the
// bands overlapping), beside the combine of a grid of the same size in the same run. Time and peak
// heap of each.
#include "bench/GeneratorBaseline.h"
#include "bench/GeneratorBench.h"
#include "kernel/ProfileFiles.h"
#include "relief/generators/Spiral.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("spiral_bench");
    return s;
}

// A dome 0.8 mm wide, 0.4 mm high.
TProfileCurve Dome() {
    TProfileCurve c;
    BuildProfileCurve({{1, 0, 0.4f}, {5, 0.4f, 0.3f}, {5, 0.8f, 0}}, c);
    return c;
}

void BM_Spiral(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    TSpiralSettings set;
    set.CentreX = set.CentreY = 50;
    set.StartRadius = 45;
    set.EndRadius = 0;
    set.Pitch = float(state.range(0)) / 10;
    set.StartHeight = 0.1f;
    set.EndHeight = 4;
    const TProfileCurve dome = Dome();
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizeSpiralGrid(set, dome, grid, progress));
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_Spiral)
    ->ArgName("pitch_tenths")
    ->Arg(20)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The baseline: a grid of the same size combined into the working relief.
void BM_Combine(benchmark::State& state) {
    MeasureCombineBaseline(state, SetUp());
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vumo::bench
