// The chain and the cord on the word "Relief" over a 2000 x 2000 relief at 0.05 mm: links laid
// and swept along the letters' contours, and a rope with slanted strands swept along them, beside
// the combine of a grid of the same size in the same run (time and peak heap of each).
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "relief/generators/Chain.h"
#include "relief/generators/Cord.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("chain_cord_bench");
    return s;
}

// A round rope profile of 0.6 mm: a quarter circle falling from its top at the path.
TProfileCurve Rope() {
    TProfileCurve p;
    p.Length = 0.6f;
    p.Step = p.Length / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i) {
        const float d = float(i) * p.Step;
        p.Samples[size_t(i)] = std::sqrt(std::max(0.0f, p.Length * p.Length - d * d));
    }
    p.EndHeight = 0;
    return p;
}

// 0 the chain (radius 1, straight 0.5, wire 0.2, rounded pitch), 1 the cord, 2 the baseline: a
// grid of the same size combined into the working relief.
void BM_ChainCord(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    const int64_t mode = state.range(0);
    TChainSettings chain;
    chain.Radius = 1, chain.Stretch = 0.5f, chain.Thickness = 0.2f;
    const TCordSettings cord;
    const TProfileCurve rope = Rope();
    TNoProgress progress;
    TGeneratorGrid baseline = s.EmptyGrid();
    const int64_t before = StartPeak();
    for (auto _ : state) {
        if (mode == 2) {
            s.Combine(baseline);
            continue;
        }
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        if (mode == 0)
            benchmark::DoNotOptimize(RasterizeChainGrid(s.word, chain, grid, progress));
        else
            benchmark::DoNotOptimize(RasterizeCordGrid(s.word, rope, cord, grid, progress));
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_ChainCord)
    ->ArgName("mode")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace vumo::bench
