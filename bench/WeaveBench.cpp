// The weave on a relief of 100 mm square at 1000 x 1000 to 4000 x 4000 points: one long
// self-crossing path (a Lissajous figure of 20,000 segments across the relief: the 3:4 figure with
// 22 crossings, or the 22:23 figure with 967) given its height course and swept with a round
// profile of 1 mm; the crossing search alone; the weave line on the same path without its
// closing; beside, in the same run, the bands of the same course without its round caps at each
// size (the growth with the size is the time over theirs) and the combine of a 2000 x 2000 grid
// into the working relief (time and peak heap of each).
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "bench/SquareGrid.h"
#include "relief/generators/ProfileSweep.h"
#include "relief/generators/Weave.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("weave_bench");
    return s;
}

std::vector<TVectorRecord> Lissajous(int segments, int a, int b) {
    std::vector<TVectorRecord> p;
    for (int k = 0; k <= segments; ++k) {
        const double t = 2 * std::numbers::pi * k / segments;
        p.push_back(TVectorRecord{uint8_t(k == 0 ? OpMove : OpLine),
                                  float(50 + 45 * std::sin(a * t)),
                                  float(50 + 45 * std::sin(b * t + 0.3)), 0});
    }
    return p;
}

TProfileCurve RoundProfile(float r) {
    TProfileCurve c;
    c.Length = r;
    c.Step = r / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i) {
        const float d = float(i) * c.Step;
        c.Samples[size_t(i)] = std::sqrt(std::max(r * r - d * d, 0.0f));
    }
    c.EndHeight = 0.001f;
    return c;
}

// 0 the weave, 1 the crossing search alone, 2 the weave line, 3 the baseline at each size: the
// weave's course swept as bands alone (every record a line with its Z, no round caps), 4 the
// baseline of the generators: a 2000 x 2000 grid combined into the working relief. The second
// argument picks the figure: 0 the 3:4, 1 the 22:23 one.
void BM_Weave(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    const int64_t size = state.range(0), mode = state.range(1);
    const bool dense = state.range(2) == 1;
    const std::vector<TVectorRecord> path = Lissajous(20000, dense ? 22 : 3, dense ? 23 : 4);
    const TProfileCurve profile = RoundProfile(1);
    TWeaveSettings w;
    w.Order = 2, w.CrossHeight = 1.7f, w.CrossWidth = 6;
    TWeaveLineSettings line;
    line.TransitionSteps = 40;
    TNoProgress progress;
    TGeneratorGrid baseline = s.EmptyGrid();
    size_t found = 0;
    {
        std::vector<TWeaveCrossing> crossings;
        FindPathCrossings(path, crossings, progress);
        found = crossings.size();
    }
    std::vector<TVectorRecord> bands;
    BuildWeavePath(path, w, profile.Samples[0], bands, progress);
    for (TVectorRecord& r : bands)
        if (r.Op != OpMove) r.Op = OpLine3D;
    TSweepSettings plain = ProfileSweepSettings(profile, false, 0, false);
    const int64_t before = StartPeak();
    for (auto _ : state) {
        if (mode == 4) {
            s.Combine(baseline);
            continue;
        }
        if (mode == 1) {
            std::vector<TWeaveCrossing> crossings;
            benchmark::DoNotOptimize(FindPathCrossings(path, crossings, progress));
            continue;
        }
        state.PauseTiming();
        TGeneratorGrid grid = SquareGrid(size);
        state.ResumeTiming();
        if (mode == 3) {
            benchmark::DoNotOptimize(SweepProfileAlongPath(bands.data(), int32_t(bands.size()),
                                                           profile, plain, grid, progress));
            continue;
        }
        std::vector<TVectorRecord> course;
        if (mode == 0)
            BuildWeavePath(path, w, profile.Samples[0], course, progress);
        else
            BuildWeaveLinePath(path, line, profile.Samples[0], course);
        benchmark::DoNotOptimize(SweepWeaveCourse(course, profile, 0, grid, progress));
    }
    ReportPeak(state, before);
    state.counters["crossings"] = double(found);
}
// The smallest size first: the smoke run takes it.
BENCHMARK(BM_Weave)
    ->ArgNames({"size", "mode", "figure"})
    ->Args({250, 0, 1})
    ->ArgsProduct({{1000, 2000, 4000}, {0, 3}, {0, 1}})
    ->ArgsProduct({{2000}, {1, 2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
} // namespace vumo::bench
