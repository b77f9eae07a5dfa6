// A relief file of 1000 x 1000 heights (a dome, 50 mm square) placed over the 2000 x 2000 relief
// at 0.05 mm, scaled to cover it: the placement alone on a grid, unturned and turned by 30
// degrees, and the whole kernel (grid, placement, combine into the working relief); beside the
// combine of a grid of the same size in the same run. Time and peak heap of each.
#include "bench/GeneratorBaseline.h"
#include "bench/GeneratorBench.h"
#include "relief/generators/InsertRelief.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>

namespace vumo::bench {
namespace {

constexpr int kSourceSize = 1000;
constexpr char kSourceFile[] = "dome.HRL";

struct TInsertBenchSetUp {
    TGeneratorBenchSetUp base{"insert_relief_bench"};
    TExtentsPair extents{};
    bool ok = false;
    TInsertBenchSetUp() {
        TReliefHeader h;
        std::memset(static_cast<void*>(&h), 0, sizeof h);
        BuildReliefHeader(h, kSourceSize, kSourceSize, 0, 10000, 0.05f, 0.05f, 0.001f, 0, 0, 0,
                          "dome");
        std::ofstream f(kSourceFile, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        std::vector<int16_t> row(kSourceSize);
        for (int r = 0; r < kSourceSize; ++r) {
            for (int c = 0; c < kSourceSize; ++c) {
                const double dx = (c - 500) / 500.0, dy = (r - 500) / 500.0;
                const double d = dx * dx + dy * dy;
                row[size_t(c)] = int16_t(d < 1 ? std::lround(10000 * std::sqrt(1 - d)) : 0);
            }
            f.write(reinterpret_cast<const char*>(row.data()), kSourceSize * 2);
        }
        f.close();
        ok =
            base.ok && GetReliefFileExtentsAtZero(kSourceFile, extents) == TReliefKernelError::None;
    }
};

TInsertBenchSetUp& SetUp() {
    static TInsertBenchSetUp s;
    return s;
}

// Twice the size, so that the placed relief covers the 100 mm square (turned: most of it).
TReliefPlacement Placement(int64_t degrees) {
    TReliefPlacement p;
    p.Scale = {10, 2, 2, 1};
    p.Angle = float(double(degrees) * 3.14159265358979323846 / 180);
    if (degrees != 0) p.Position = {10, 30, -10, 0};
    return p;
}

void BM_PlaceRelief(benchmark::State& state) {
    TInsertBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no bench relief");
    const TReliefPlacement p = Placement(state.range(0));
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.base.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizePlacedRelief(grid, p, s.extents, kSourceFile, progress));
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_PlaceRelief)
    ->ArgName("degrees")
    ->Arg(0)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The generator's kernel: the grid of the working relief begun, the relief placed, the grid
// combined (ADD) and kept as "ROSICH.TMR".
void BM_RasterizeInsertRelief(benchmark::State& state) {
    TInsertBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no bench relief");
    const TReliefPlacement p = Placement(0);
    TNoProgress progress;
    const int64_t before = StartPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(RasterizeInsertRelief(p, kLogicCopy, kSourceFile, progress));
    ReportPeak(state, before);
}
BENCHMARK(BM_RasterizeInsertRelief)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: a grid of the same size combined into the working relief.
void BM_Combine(benchmark::State& state) {
    MeasureCombineBaseline(state, SetUp().base);
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vumo::bench
