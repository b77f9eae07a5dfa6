// The gradient kernel over a generator grid of 1000 x 1000 to 4000 x 4000 points (100 mm square):
// a letter with two holes (joined into one path, its bottom edge the reference) and a round
// contour of 360 edges from one reference vertex, on one thread and on all, beside a plain fill of
// the same contours with one value in the same run; the growth with the size is the time over the
// fill's at each size.
#include "bench/SquareGrid.h"
#include "relief/generators/ReliefGradient.h"
#include "state/Progress.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace vumo::bench {
namespace {

std::vector<TVectorRecord> Letter() {
    auto r = [](uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; };
    return {r(OpMove, 5, 95),       r(OpLine3D, 5, 5, -1), r(OpLine, 5, 5),   r(OpLine, 85, 5),
            r(OpLine3D, 85, 5, -2), r(OpLine, 85, 95),     r(OpLine, 5, 95),  r(OpMove, 25, 17),
            r(OpLine, 65, 17),      r(OpLine, 65, 45),     r(OpLine, 25, 45), r(OpLine, 25, 17),
            r(OpMove, 25, 58),      r(OpLine, 65, 58),     r(OpLine, 65, 83), r(OpLine, 25, 83),
            r(OpLine, 25, 58)};
}

std::vector<TVectorRecord> Round() {
    std::vector<TVectorRecord> p;
    for (int i = 0; i <= 360; ++i) {
        const double a = i * 3.14159265358979 / 180;
        const TVectorRecord v{uint8_t(i == 0 ? OpMove : OpLine), float(50 + 45 * std::cos(a)),
                              float(50 + 45 * std::sin(a)), 0};
        if (i == 90) p.push_back({OpLine3D, v.X, v.Y, -1});
        p.push_back(v);
        if (i == 90) p.push_back({OpLine3D, v.X, v.Y, -2});
    }
    return p;
}

std::vector<TVectorRecord> Shape(int64_t which) {
    return which == 0 ? Letter() : Round();
}

void BM_GradientKernel(benchmark::State& state) {
    const std::vector<TVectorRecord> shape = Shape(state.range(1));
    TGradientLists lists;
    SplitGradientRecords(shape.data(), int32_t(shape.size()), 6, 0, lists);
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = SquareGrid(state.range(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizeGradientGrid(grid, lists, none, int(state.range(2))));
    }
}
// On one thread, and on as many as the machine has (0).
BENCHMARK(BM_GradientKernel)
    ->ArgNames({"size", "round", "threads"})
    ->ArgsProduct({{1000, 2000, 4000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The baseline: the same contours filled with one value by the same scan lines.
void BM_PlainFillOfTheContours(benchmark::State& state) {
    const std::vector<TVectorRecord> shape = Shape(state.range(1));
    TGradientLists lists;
    SplitGradientRecords(shape.data(), int32_t(shape.size()), 6, 0, lists);
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = SquareGrid(state.range(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(FillBetweenContours(grid, lists.Contour.data(),
                                                     int32_t(lists.Contour.size()), lists.Bounds,
                                                     1000, true, none));
    }
}
BENCHMARK(BM_PlainFillOfTheContours)
    ->ArgNames({"size", "round"})
    ->ArgsProduct({{1000, 2000, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
} // namespace vumo::bench
