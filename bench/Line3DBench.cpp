// The 3D line kernel along the outlines of the word "Relief" over a 2000 x 2000 relief at 0.05 mm:
// the contours prepared and ramped from 0.2 to 1 mm along each path, a cone 0.6 mm wide and 0.4 mm
// high swept along them with round ends, in each variant; beside the combine of a grid of the same
// size in the same run. Time and peak heap of each.
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "relief/generators/Line3D.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("line3d_bench");
    return s;
}

void BM_Line3D(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    const std::vector<TVectorRecord> lines =
        RampLine3DRecords(PrepareLine3DRecords(s.word), 0.2f, 1.0f);
    TProfileCurve cone;
    BuildProfileCurve({{OpLine, 0, 0.4f}, {OpLine, 0.6f, 0}}, cone);
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            RasterizeLine3DGrid(lines, cone, true, int16_t(state.range(0)), grid, progress));
    }
    ReportPeak(state, before);
}
// 0 "2D", 1 raise, 2 scale.
BENCHMARK(BM_Line3D)
    ->ArgName("variant")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The baseline: a grid of the same size combined into the working relief.
void BM_Combine(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    TGeneratorGrid grid = s.EmptyGrid();
    const int64_t before = StartPeak();
    for (auto _ : state) s.Combine(grid);
    ReportPeak(state, before);
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vumo::bench
