// The pattern along a line on the word "Relief" over a 2000 x 2000 relief at 0.05 mm: elements
// placed every 0.5 mm of the letters' contours and turned with them (hexagon motifs swept with a
// round cord, band ellipses filled with a rounded edge, stars, copies of a small relief file),
// beside the combine of a grid of the same size in the same run (time and peak heap of each).
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "relief/generators/InsertRelief.h"
#include "relief/generators/PatternAlongLine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("pattern_line_bench");
    return s;
}

// A rounded profile of 0.15 mm: a quarter circle (falling from the path for the motifs, rising
// from the outline for the band elements).
TProfileCurve Rounded(bool rising) {
    TProfileCurve p;
    p.Length = 0.15f;
    p.Step = p.Length / float(kProfileSamples - 1);
    for (int i = 0; i < kProfileSamples; ++i) {
        const float d = rising ? p.Length - float(i) * p.Step : float(i) * p.Step;
        p.Samples[size_t(i)] = std::sqrt(std::max(0.0f, p.Length * p.Length - d * d));
    }
    p.EndHeight = rising ? p.Length : 0;
    return p;
}

// A relief file of 40 x 40 heights at 0.01 mm: a dome 0.4 mm across.
constexpr char kCopyFile[] = "copy.TMR";
bool WriteCopyRelief() {
    constexpr int n = 40;
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, n, n, 0, 200, 0.01f, 0.01f, 0.001f, 0, 0, 0, "copy");
    std::ofstream f(kCopyFile, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const double d = std::hypot(r - 19.5, c - 19.5) / 20;
            const int16_t v = int16_t(std::lround(200 * std::sqrt(std::max(0.0, 1 - d * d))));
            f.write(reinterpret_cast<const char*>(&v), 2);
        }
    return bool(f);
}

// 0 hexagon motifs (shape 47), 1 band ellipses (shape 22), 2 stars (shape 5), each of size 0.4
// every 0.5 mm, turned with the line; 3 the baseline: a grid of the same size combined into the
// working relief; 4 copies of the small relief.
void BM_PatternAlongLine(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    const int64_t mode = state.range(0);
    TPatternLineSettings set;
    set.Shape = mode == 0 ? 47 : mode == 1 ? 22 : 5;
    set.Spacing = 0.5f;
    set.Turn = true;
    const TProfileCurve profile = Rounded(mode == 1);
    std::vector<TLinePosition> positions;
    if (BuildLinePositions(s.word, set.Spacing, set.SpacingMode, set.SizeCourse, set.SizeFactor,
                           positions) != TLinePositionError::None)
        state.SkipWithError("no positions");
    TExtentsPair extents{};
    if (mode == 4 && (!WriteCopyRelief() ||
                      GetReliefFileExtentsAtZero(kCopyFile, extents) != TReliefKernelError::None))
        state.SkipWithError("no relief to copy");
    set.Size = set.Size2 = set.Size3 = mode == 4 ? 1 : 0.4f;
    TNoProgress progress;
    TGeneratorGrid baseline = s.EmptyGrid();
    const int64_t before = StartPeak();
    for (auto _ : state) {
        if (mode == 3) {
            s.Combine(baseline);
            continue;
        }
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        if (mode == 4)
            benchmark::DoNotOptimize(
                RasterizeLineReliefCopies(positions, set, extents, kCopyFile, grid, progress));
        else
            benchmark::DoNotOptimize(
                RasterizeLineElements(positions, set, profile, grid, progress));
    }
    state.counters["elements"] = double(positions.size());
    ReportPeak(state, before);
}
BENCHMARK(BM_PatternAlongLine)
    ->ArgName("mode")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace vumo::bench
