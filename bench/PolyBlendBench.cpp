// The poly blend on the word "Relief" over a 2000 x 2000 relief at 0.05 mm with a net of 200
// curves at curve quality 10 (column step 3, one smoothing pass), by the highest curve and by the
// nearest; beside the combine of a grid of the same size in the same run. Time and peak heap of
// each.
#include "bench/GeneratorBaseline.h"
#include "bench/GeneratorBench.h"
#include "relief/generators/PolyBlend.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("poly_blend_bench");
    return s;
}

// 200 curves spread over the word's band (x 5 .. 95, y 35 .. 60), each about 6 mm long, heights
// 0.2 .. 2 mm.
std::vector<TPolyBlendCurve> BenchNet() {
    std::vector<TPolyBlendCurve> net;
    for (int i = 0; i < 200; ++i) {
        const float x = 5 + float(i % 20) * 4.5f, y = 36 + float(i / 20) * 2.4f;
        const float a = float(i) * 0.7f, c = std::cos(a) * 2, s = std::sin(a) * 2;
        TPolyBlendCurve k;
        for (int j = 0; j < 4; ++j)
            k.P[size_t(j)] = {OpLine3D, x + c * float(j) + (j == 1 ? s : 0),
                              y + s * float(j) - (j == 2 ? c : 0),
                              0.2f + float((i + j) % 10) * 0.2f};
        net.push_back(k);
    }
    return net;
}

void BM_PolyBlend(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    std::vector<TVectorRecord> word = s.word;
    TExtentsPairH2R bounds{};
    GetRecordListBounds(word.data(), int32_t(word.size()), bounds);
    TPolyBlendSettings set;
    set.Method = uint8_t(state.range(0));
    const TPolyBlendNet net = ExpandPolyBlendNet(BenchNet(), set.Quality);
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizePolyBlendGrid(grid, word, bounds, net, set, progress));
    }
    ReportPeak(state, before);
}
// 1 the nearest curve of all, 2 the highest of the curves.
BENCHMARK(BM_PolyBlend)
    ->ArgName("method")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The baseline: a grid of the same size combined into the working relief.
void BM_Combine(benchmark::State& state) {
    MeasureCombineBaseline(state, SetUp());
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vumo::bench
