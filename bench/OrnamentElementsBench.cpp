// Ornament elements stamped many times over the 2000 x 2000 relief at 0.05 mm, as the pattern
// generators stamp them: 2000 motifs (all 34 kinds in turn) swept with a profile, 2000 round
// elements (the five kinds in turn) and 2000 band elements (the 19 outlines in turn), each of size
// 0.8 mm (up to about 2 mm across) on a lattice of positions across the relief; time and peak heap
// of each, beside the combine of a grid of the same size in the same run.
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "relief/generators/OrnamentElements.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

constexpr int kElements = 2000;

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("ornament_elements_bench");
    return s;
}

// Position i of 2000: a 50 x 40 lattice 2 mm apart with 2 mm margins.
TOrnamentPlacement Position(int i) {
    TOrnamentPlacement at;
    at.X = 2 + float(i % 50) * 1.92f;
    at.Y = 2 + float(i / 50) * 2.4f;
    at.Size = 0.8f;
    at.Rotation = float(i % 7) * 0.3f;
    return at;
}

// A rounded ridge profile 0.5 mm wide and 0.4 mm high.
TProfileCurve RidgeProfile() {
    TProfileCurve c;
    BuildProfileCurve({{11, 0, 0.4f}, {10, 0.25f, 0.33f}, {10, 0.5f, 0}}, c);
    return c;
}

// Times work on an empty grid of the relief's size, with the peak heap it takes.
template <class Work> void OnEmptyGrid(benchmark::State& state, Work work) {
    TGeneratorBenchSetUp& s = SetUp();
    int64_t before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        before = StartPeak();
        state.ResumeTiming();
        work(grid);
    }
    ReportPeak(state, before);
}

template <class Stamp> void Stamping(benchmark::State& state, Stamp stamp) {
    OnEmptyGrid(state, [&](TGeneratorGrid& grid) {
        TNoProgress none;
        for (int i = 0; i < kElements; ++i) benchmark::DoNotOptimize(stamp(i, grid, none));
    });
    state.counters["elements"] = kElements;
}

void BM_Motifs(benchmark::State& state) {
    const TProfileCurve ridge = RidgeProfile();
    Stamping(state, [&](int i, TGeneratorGrid& grid, TProgress& p) {
        return SweepOrnamentMotif(int16_t(1 + i % kOrnamentMotifKinds), ridge, Position(i), grid,
                                  p);
    });
}
BENCHMARK(BM_Motifs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RoundElements(benchmark::State& state) {
    Stamping(state, [&](int i, TGeneratorGrid& grid, TProgress& p) {
        return RasterizeRoundElement(int16_t(1 + i % kRoundElementKinds), Position(i), 1, 0.8f,
                                     grid, p);
    });
}
BENCHMARK(BM_RoundElements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A rounded edge rising 0.3 mm over 0.3 mm from the outline inwards.
TProfileCurve EdgeProfile() {
    TProfileCurve c;
    BuildProfileCurve({{11, 0, 0}, {10, 0.1f, 0.17f}, {10, 0.3f, 0.3f}}, c);
    return c;
}

void BM_BandElements(benchmark::State& state) {
    const TProfileCurve edge = EdgeProfile();
    Stamping(state, [&](int i, TGeneratorGrid& grid, TProgress& p) {
        return RasterizeBandElement(int16_t(i % 19), edge, Position(i), grid, p);
    });
}
BENCHMARK(BM_BandElements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The baseline: the combine of a grid of the same size into the working relief.
void BM_CombineOfTheSameGrid(benchmark::State& state) {
    OnEmptyGrid(state, [](TGeneratorGrid& grid) { SetUp().Combine(grid); });
}
BENCHMARK(BM_CombineOfTheSameGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace vumo::bench
