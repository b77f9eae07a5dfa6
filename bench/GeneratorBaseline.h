// The baseline every relief generator benchmark is measured beside, in the same run: a grid of
// the bench relief's size combined into the working relief, with its peak heap. A benchmark
// program that uses it includes this header instead of HeapCount.h (which it brings along).
#pragma once

#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"

namespace vumo::bench {

inline void MeasureCombineBaseline(benchmark::State& state, TGeneratorBenchSetUp& s) {
    TGeneratorGrid grid = s.EmptyGrid();
    const int64_t before = StartPeak();
    for (auto _ : state) s.Combine(grid);
    ReportPeak(state, before);
}

} // namespace vumo::bench
