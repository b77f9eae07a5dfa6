// The ornament point, the wall and the lattice over a 2000 x 2000 relief at 0.05 mm, beside the
// combine of a grid of the same size in the same run (time and peak heap of each): one element
// of 10 mm stamped at the middle (a round boss, a band star filled with a profile, a motif swept
// with a profile), and the wall and the lattice in the contours of the word "Relief".
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "relief/generators/OrnamentPoint.h"
#include "relief/generators/WallLattice.h"
#include "state/WorkFiles.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("ornament_wall_bench");
    return s;
}

// A ridge of 0.8 mm reach falling from 0.8 mm.
TProfileCurve Ridge() {
    TProfileCurve p;
    p.Length = 0.8f;
    p.Step = p.Length / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i) p.Samples[size_t(i)] = p.Length - float(i) * p.Step;
    return p;
}

// 0 the round boss (shape 2), 1 a band star (shape 20), 2 a motif (shape 40), 3 the wall, 4 the
// lattice, 5 the baseline: a grid of the same size combined into the working relief.
void BM_OrnamentPointWall(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    const int64_t mode = state.range(0);
    const TProfileCurve profile = Ridge();
    TExtentsPairH2R bounds{{OpExtentsMin, 1e9f, 1e9f}, {OpExtentsMax, -1e9f, -1e9f}};
    for (const TVectorRecord& r : s.word) {
        bounds.Min.X = std::min(+bounds.Min.X, +r.X), bounds.Min.Y = std::min(+bounds.Min.Y, +r.Y);
        bounds.Max.X = std::max(+bounds.Max.X, +r.X), bounds.Max.Y = std::max(+bounds.Max.Y, +r.Y);
    }
    TWallSettings wall;
    wall.BrickLength = 3, wall.RowHeight = 1.5f;
    TLatticeSettings lattice;
    lattice.Spacing = 2, lattice.CrossingLift = 0.5f, lattice.BarWidth = 0.5f;
    TNoProgress progress;
    TGeneratorGrid baseline = s.EmptyGrid();
    const int64_t before = StartPeak();
    for (auto _ : state) {
        if (mode == 5) {
            s.Combine(baseline);
            continue;
        }
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        if (mode <= 2) {
            const int16_t shape = mode == 0 ? 2 : mode == 1 ? 20 : 40;
            benchmark::DoNotOptimize(
                StampOrnamentPoint(shape, 50, 50, 10, 0, profile, grid, progress));
        } else if (mode == 3) {
            benchmark::DoNotOptimize(
                RasterizeWallGrid(s.word, bounds, wall, profile, kVekAR2, grid, progress));
        } else {
            benchmark::DoNotOptimize(
                RasterizeLatticeGrid(s.word, bounds, lattice, profile, kVekAR2, grid, progress));
        }
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_OrnamentPointWall)
    ->ArgName("mode")
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace vumo::bench
