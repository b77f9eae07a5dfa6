// The smoothing generators on the 2000 x 2000 relief at 0.05 mm with the word "Relief" in an
// outline font: the height-driven smoothing inside the word with a radius of 10 mm (which the
// filter caps at 100 columns), the mirror section of the word both ways, and scale and smooth
// inside the word at radius 10 mm (fixed window) and with a fade of 2 mm (mask) - each beside the
// combine of a grid of the same size in the same run, with the peak heap of each.
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "kernel/ProfileShapePoints.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/MaskSmoothing.h"
#include "relief/generators/MirrorSection.h"
#include "relief/generators/ScaleSmooth.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace vumo::bench {
namespace {

constexpr float kRadius = 10;

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("ReliefSmoothingBench");
    return s;
}

// A rough relief: two waves across each other (heights in 0.001 mm steps, +-2 mm).
TGeneratorGrid RoughRelief() {
    TGeneratorGrid g = SetUp().EmptyGrid();
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c)
            g.Row(r)[c] = int16_t(1000 * std::sin(c * 0.21) + 1000 * std::cos(r * 0.13));
    return g;
}

struct TWord {
    std::vector<TVectorRecord> Records;
    TExtentsPairH2R Bounds{};
};

TWord Word() {
    TWord w;
    w.Records = SetUp().word;
    GetRecordListBounds(w.Records.data(), int32_t(w.Records.size()), w.Bounds);
    return w;
}

void BM_Combine(benchmark::State& state) {
    if (!SetUp().ok) return state.SkipWithError("no font");
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = SetUp().EmptyGrid();
        const int64_t before = StartPeak();
        state.ResumeTiming();
        SetUp().Combine(grid);
        ReportPeak(state, before);
    }
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The mask: the word filled with 1 mm (1000 micrometres), so that the radius factor is the radius.
void BM_MaskSmoothing(benchmark::State& state) {
    if (!SetUp().ok) return state.SkipWithError("no font");
    const TGeneratorGrid relief = RoughRelief();
    const TWord word = Word();
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid mask = SetUp().EmptyGrid();
        mask.Header.ZStep = kMaskZStep;
        FillBetweenContours(mask, word.Records.data(), int32_t(word.Records.size()), word.Bounds,
                            1000, true, none);
        const int64_t before = StartPeak();
        state.ResumeTiming();
        benchmark::DoNotOptimize(SmoothReliefByMaskHeight(relief, mask, 5, kRadius, 1, none));
        state.PauseTiming();
        ReportPeak(state, before);
        SetUp().Combine(mask);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MaskSmoothing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MirrorSection(benchmark::State& state) {
    if (!SetUp().ok) return state.SkipWithError("no font");
    const TWord word = Word();
    TProfileCurve arc;
    BuildProfileCurveFromShape(2, arc, 1, 1, 2, 0);
    TMirrorSectionSettings s;
    s.Direction = uint8_t(state.range(0));
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = SetUp().EmptyGrid();
        const int64_t before = StartPeak();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            RasterizeMirrorSectionCore(grid, word.Records, word.Bounds, s, arc, none));
        state.PauseTiming();
        ReportPeak(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MirrorSection)
    ->ArgName("direction")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Scale and smooth inside the word: transition width 0 (the fixed window of radius 10 mm) and
// 2 mm (the fade mask and the height-driven smoothing).
void BM_ScaleSmooth(benchmark::State& state) {
    if (!SetUp().ok) return state.SkipWithError("no font");
    const TGeneratorGrid relief = RoughRelief();
    const TWord word = Word();
    TScaleSmoothSettings s;
    s.Radius = kRadius;
    s.TransitionWidth = float(state.range(0));
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = SetUp().EmptyGrid();
        const int64_t before = StartPeak();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ScaleSmoothGrid(relief, grid, word.Records, word.Bounds, s, none));
        state.PauseTiming();
        ReportPeak(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScaleSmooth)
    ->ArgName("fade_mm")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
} // namespace vumo::bench
