// The edge plane and the sand on the word "Relief" over a 2000 x 2000 relief at 0.05 mm: the
// plane inside the letters, the plane outside them up to the work area, the clearing run with
// every value 0, the plane with a swept edge, and the sand at densities 1 and 3; beside the
// combine of a grid of the same size in the same run. Time and peak heap of each.
#include "bench/GeneratorBaseline.h"
#include "bench/GeneratorBench.h"
#include "kernel/ProfileFiles.h"
#include "relief/generators/EdgePlane.h"
#include "relief/generators/Sand.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("edge_plane_bench");
    return s;
}

TExtentsPairH2R WordBounds(std::vector<TVectorRecord>& word) {
    TExtentsPairH2R b{};
    GetRecordListBounds(word.data(), int32_t(word.size()), b);
    return b;
}

// A falling edge profile 1 mm wide from 0.8 mm down to 0.
TProfileCurve EdgeProfile() {
    TProfileCurve c;
    BuildProfileCurve({{1, 0, 0.8f}, {5, 0.5f, 0.6f}, {5, 1, 0}}, c);
    return c;
}

void BM_EdgePlane(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    std::vector<TVectorRecord> word = s.word;
    const TExtentsPairH2R bounds = WordBounds(word);
    const TAreaRect work{{0, 0, 0}, {0, 100, 100}};
    const TProfileCurve edge = EdgeProfile();
    const TProfileCurve none;
    TEdgePlaneSettings set;
    const int64_t mode = state.range(0);
    set.PlaneHeight = mode == 0 ? 0.0f : 1.0f;
    set.Outside = mode == 2 ? 1 : 0;
    set.Edge = mode == 3 ? 1 : 0;
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizeEdgePlaneGrid(grid, word, bounds, work,
                                                        mode == 3 ? edge : none, set, progress));
    }
    ReportPeak(state, before);
}
// 0 every value 0, 1 a plane inside, 2 a plane outside, 3 a plane with its swept edge.
BENCHMARK(BM_EdgePlane)
    ->ArgName("mode")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Sand(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    std::vector<TVectorRecord> word = s.word;
    const TExtentsPairH2R bounds = WordBounds(word);
    const TSandSettings set{int32_t(state.range(0)), 0.2f, 0};
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizeSandGrid(grid, word, bounds, set, 12345, progress));
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_Sand)
    ->ArgName("density")
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The baseline: a grid of the same size combined into the working relief.
void BM_Combine(benchmark::State& state) {
    MeasureCombineBaseline(state, SetUp());
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vumo::bench
