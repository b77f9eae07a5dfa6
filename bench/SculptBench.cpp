// The sculpt kernel walking the outlines of the word "Relief" over a 2000 x 2000 relief at
// 0.05 mm (a mark every 0.1 mm, 2 x 1.2 mm wide and 0.5 mm high): the elliptic bump, the relief
// stamp of a small ramp, the mirrored crest and the smoothing of the relief under the marks;
// beside the combine of a grid of the same size in the same run. Time and peak heap of each.
#include "bench/GeneratorBaseline.h"
#include "bench/GeneratorBench.h"
#include "relief/generators/InsertRelief.h"
#include "relief/generators/Sculpt.h"

#include <benchmark/benchmark.h>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("sculpt_bench");
    return s;
}

// A 40 x 40 ramp rising along X, the stamp of method 1.
constexpr char kStampFile[] = "ramp.TMR";
bool WriteStamp() {
    TReliefHeader h{};
    BuildReliefHeader(h, 40, 40, 0, 390, 0.05f, 0.05f, 0.001f, 0, 0, 0, "ramp");
    std::ofstream f(kStampFile, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(40);
    for (int c = 0; c < 40; ++c) row[size_t(c)] = int16_t(10 * c);
    for (int r = 0; r < 40; ++r) f.write(reinterpret_cast<const char*>(row.data()), 80);
    return bool(f);
}

void BM_Sculpt(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    TSculptSettings set;
    set.Method = int16_t(state.range(0));
    set.HalfWidth = 1, set.HalfLength = 0.6f, set.Height = 0.5f;
    TNoProgress progress;
    TSculptStamp stamp;
    TExtentsPair extents{};
    if (set.Method == SculptStamp) {
        if (!WriteStamp() ||
            GetReliefFileExtentsAtZero(kStampFile, extents) != TReliefKernelError::None)
            state.SkipWithError("no stamp relief");
        stamp = MakeSculptStamp(kStampFile, extents, progress);
    }
    TGeneratorGrid relief = s.EmptyGrid();
    std::fill(relief.Cells.begin(), relief.Cells.end(), int16_t(0));
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizeSculpt(s.word, set, grid, &relief, stamp, progress));
    }
    ReportPeak(state, before);
}
// 0 the bump, 1 the stamp, 2 the crest, 3 the smoothing.
BENCHMARK(BM_Sculpt)
    ->ArgName("method")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The baseline: a grid of the same size combined into the working relief.
void BM_Combine(benchmark::State& state) {
    MeasureCombineBaseline(state, SetUp());
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vumo::bench
