// Profile curves and grid height scaling on the shared 2000 x 2000 generator relief: a profile of
// 2000 points resampled, a typed profile built, and a grid whose set points carry the word's
// height rescaled to 5 mm, each beside the combine of the same grid in the same run.
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "kernel/ProfileFiles.h"
#include "relief/generators/TypedProfiles.h"

#include <cmath>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("vumo-profile-bench");
    return s;
}

// The grid with a dome of heights inside the circle of the relief's middle, empty outside.
TGeneratorGrid DomeGrid() {
    TGeneratorGrid g = SetUp().EmptyGrid();
    const double c = kGeneratorBenchSize / 2.0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t k = 0; k < g.Columns; ++k) {
            const double d2 = ((r - c) * (r - c) + (k - c) * (k - c)) / (c * c);
            if (d2 < 1) g.Row(r)[k] = static_cast<int16_t>(2500 * std::sqrt(1 - d2));
        }
    return g;
}

void BM_Combine(benchmark::State& state) {
    if (!SetUp().ok) return state.SkipWithError("no word");
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid g = DomeGrid();
        state.ResumeTiming();
        SetUp().Combine(g);
    }
    ReportPeak(state, before);
}

void BM_ScaleGridToHeight(benchmark::State& state) {
    if (!SetUp().ok) return state.SkipWithError("no word");
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid g = DomeGrid();
        state.ResumeTiming();
        ScaleGridToHeight(g, 5);
        benchmark::DoNotOptimize(g.Cells.data());
    }
    ReportPeak(state, before);
}

void BM_BuildProfileCurve(benchmark::State& state) {
    std::vector<TH2RRecord> points;
    for (int i = 0; i < kProfileFilePoints; ++i)
        points.push_back({i == 0 ? OpMove : OpLine, i * 0.01f, std::sin(i * 0.003f)});
    const int64_t before = StartPeak();
    TProfileCurve curve;
    for (auto _ : state) {
        BuildProfileCurve(points, curve, 1.5f, 2);
        benchmark::DoNotOptimize(curve.Samples.data());
    }
    ReportPeak(state, before);
}

void BM_ProfileCurveByType(benchmark::State& state) {
    const int64_t before = StartPeak();
    for (auto _ : state) benchmark::DoNotOptimize(ProfileCurveByType(5, 2, 3, 1.5f));
    ReportPeak(state, before);
}

BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleGridToHeight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildProfileCurve)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfileCurveByType)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vumo::bench
