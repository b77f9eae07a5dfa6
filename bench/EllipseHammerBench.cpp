// The ellipse and the hammer blows over a 2000 x 2000 relief at 0.05 mm: an ellipsoid cap
// covering most of the relief, and hammer blows inside the word "Relief" and in the band around
// it at two blow sizes; beside the combine of a grid of the same size in the same run. Time and
// peak heap of each.
#include "bench/GeneratorBaseline.h"
#include "bench/GeneratorBench.h"
#include "relief/generators/Ellipse.h"
#include "relief/generators/Hammer.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("ellipse_hammer_bench");
    return s;
}

// A dome of 20 mm on half-axes 48 and 40 mm about the middle (a base ellipse over most of the
// relief), and a dish of the same size.
void BM_EllipsoidCap(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    const float height = state.range(0) == 0 ? -20.0f : 20.0f;
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizeEllipsoidCap(grid, 50, 50, height, 48, 40, 0, progress));
    }
    ReportPeak(state, before);
}
// 0 a dome, 1 a dish.
BENCHMARK(BM_EllipsoidCap)
    ->ArgName("dish")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Hammer(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    std::vector<TVectorRecord> word = s.word;
    TExtentsPairH2R bounds{};
    GetRecordListBounds(word.data(), int32_t(word.size()), bounds);
    const TAreaRect work{{0, 0, 0}, {0, 100, 100}};
    THammerSettings set;
    const float size = float(state.range(0)) / 10;
    set.RadiusX = set.RadiusY = size;
    set.VariationX = set.VariationY = size / 10;
    set.SpacingX = set.SpacingY = size * 0.9f;
    set.AroundContour = state.range(1) == 1;
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            RasterizeHammerGrid(grid, word, bounds, work, set, 12345, progress));
    }
    ReportPeak(state, before);
}
// Blow radius in tenths of a millimetre; around 1: the band around the letters.
BENCHMARK(BM_Hammer)
    ->ArgNames({"radius_tenths", "around"})
    ->ArgsProduct({{10, 40}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The baseline: a grid of the same size combined into the working relief.
void BM_Combine(benchmark::State& state) {
    MeasureCombineBaseline(state, SetUp());
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vumo::bench
