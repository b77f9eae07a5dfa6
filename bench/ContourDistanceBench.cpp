// The contour distance surface over the 2000 x 2000 relief with the word's contours: each distance
// method (nearest, the weighted families over sampled points and over vertices) with a profile of
// 10 mm at the pitch of 0.05 mm, gap step 1 and 2, time and peak memory, beside the combine of the
// same grid in the same run.
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/ContourDistance.h"

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("ContourDistanceBench");
    return s;
}

// A profile rising over 10 mm (the worst radius of the weighted methods).
TProfileCurve TenMillimetreProfile() {
    TProfileCurve p;
    p.Length = 10;
    p.Step = p.Length / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i) p.Samples[size_t(i)] = float(i) * p.Step * 0.3f;
    p.EndHeight = 3;
    return p;
}

void BM_ContourDistanceSurface(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) {
        state.SkipWithError("no word contours");
        return;
    }
    std::vector<TVectorRecord> records = s.word;
    TExtentsPairH2R bounds{};
    GetRecordListBounds(records.data(), int32_t(records.size()), bounds);
    TContourDistanceSettings settings;
    settings.Method = int16_t(state.range(0));
    settings.GapStep = int16_t(state.range(1));
    const TProfileCurve profile = TenMillimetreProfile();
    TNoProgress none;
    int64_t before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        before = StartPeak();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            RasterizeContourDistanceSurface(records, bounds, settings, profile, grid, none));
    }
    ReportPeak(state, before);
    state.counters["records"] = double(records.size());
}
// Nearest (1), weighted over sampled points m = 1 (18), 3 (50) and 8 (130), over vertices (3).
BENCHMARK(BM_ContourDistanceSurface)
    ->ArgNames({"method", "gap"})
    ->ArgsProduct({{1, 18, 50, 130, 3}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The baseline: the combine of a grid of the same size into the working relief.
void BM_CombineOfTheSameGrid(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    int64_t before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        before = StartPeak();
        state.ResumeTiming();
        s.Combine(grid);
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_CombineOfTheSameGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace vumo::bench
