// The pattern in contour over the 2000 x 2000 bench relief (100 mm square at 0.05 mm): about
// 20,000 band elements (a star of radius 0.3 mm with a round profile, 0.7 mm apart) stamped over
// the whole relief and clipped to its contour, beside the combine of a grid of the same size in
// the same run (time and peak heap of each).
#include "bench/GeneratorBaseline.h"
#include "relief/generators/PatternInContour.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("pattern_in_contour_bench");
    return s;
}

// A round section 0.3 mm wide and high.
TProfileCurve RoundProfile() {
    TProfileCurve p;
    p.Length = 0.3f;
    p.Step = p.Length / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i) {
        const double t = double(i) / (kProfileSamples - 1);
        p.Samples[size_t(i)] = float(0.3 * std::sqrt(1 - t * t));
    }
    p.EndHeight = 0;
    return p;
}

// 0 the pattern, 1 the baseline: a grid of the same size combined into the working relief.
void BM_PatternInContour(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (state.range(0) == 1) {
        MeasureCombineBaseline(state, s);
        return;
    }
    const std::vector<TVectorRecord> square = {{OpMove, 0.5f, 0.5f, 0},
                                               {OpLine, 99.5f, 0.5f, 0},
                                               {OpLine, 99.5f, 99.5f, 0},
                                               {OpLine, 0.5f, 99.5f, 0},
                                               {OpLine, 0.5f, 0.5f, 0}};
    TAreaRect area{};
    area.upperRight.X = area.upperRight.Y = 100;
    TPatternInContourSettings set;
    set.Grid.Shape = kPatternFirstBand + 9; // an eight-point star
    set.Grid.SpacingX = set.Grid.SpacingY = 0.7f;
    set.Size = 0.3f;
    const TProfileCurve profile = RoundProfile();
    std::vector<TVectorRecord> positions;
    BuildPatternGrid(positions, TExtentsPairH2R{{OpMove, 0.5f, 0.5f}, {OpLine, 99.5f, 99.5f}},
                     set.Grid);
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            FillPatternInContourGrid(grid, square, area, set, profile, "", progress));
    }
    ReportPeak(state, before);
    state.counters["elements"] = double(positions.size());
}
BENCHMARK(BM_PatternInContour)
    ->ArgName("mode")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace vumo::bench
