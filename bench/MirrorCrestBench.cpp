// The mirror crest over a 2000 x 2000 relief at 0.05 mm inside a contour of 5,000 segments (a
// wavy ring round the middle of the relief) with a crest across it, by each measuring rule at
// column steps 1 and 4, beside the combine of a grid of the same size in the same run, with the
// peak heap of each.
#include "bench/GeneratorBaseline.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/MirrorCrest.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("mirror_crest_bench");
    return s;
}

// A closed ring of 5,000 segments about (50, 50): radius 40 mm with a ripple of 2 mm.
std::vector<TVectorRecord> WavyRing() {
    constexpr int kSegments = 5000;
    std::vector<TVectorRecord> r;
    for (int i = 0; i <= kSegments; ++i) {
        const double a = 2 * M_PI * (i % kSegments) / kSegments;
        const double rad = 40 + 2 * std::sin(37 * a);
        r.push_back({uint8_t(i == 0 ? OpMove : OpLine), float(50 + rad * std::cos(a)),
                     float(50 + rad * std::sin(a)), 0});
    }
    return r;
}

// A crest of three segments across the ring, its factor rising from 0.5 to 1.
std::vector<TVectorRecord> Crest() {
    return {{OpMove, 25, 40, 0},
            {OpLine3D, 25, 40, 0.5f},
            {OpLine3D, 45, 55, 0.7f},
            {OpLine3D, 60, 50, 0.85f},
            {OpLine3D, 75, 62, 1}};
}

TProfileCurve Profile() {
    TProfileCurve c;
    BuildProfileCurve({{1, 0, 0}, {5, 5, 2}}, c);
    return c;
}

void BM_MirrorCrest(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    std::vector<TVectorRecord> ring = WavyRing();
    TExtentsPairH2R bounds{};
    GetRecordListBounds(ring.data(), int32_t(ring.size()), bounds);
    const std::vector<TVectorRecord> crest = Crest();
    const TProfileCurve profile = Profile();
    TMirrorCrestValues v;
    v.Rule = uint8_t(state.range(0));
    v.ColumnStep = int32_t(state.range(1));
    TNoProgress none;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        if (RasterizeMirrorCrestGrid(grid, ring, bounds, crest, profile, v, none) !=
            TGeneratorInputError::None)
            state.SkipWithError("the scan failed");
        benchmark::DoNotOptimize(grid.Cells.data());
    }
    ReportPeak(state, before);
    state.counters["segments"] = 5000;
}
BENCHMARK(BM_MirrorCrest)
    ->ArgNames({"rule", "step"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({1, 4})
    ->Args({2, 4})
    ->Args({3, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_CombineOfTheSameGrid(benchmark::State& state) {
    MeasureCombineBaseline(state, SetUp());
}
BENCHMARK(BM_CombineOfTheSameGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace vumo::bench
