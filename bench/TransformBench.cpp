// Rotating and scaling a selection of 1,000,000 records in memory, beside a plain baseline that
// only copies the records through the same loop.
#include "construct/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using vumo::TVectorRecord;

// Points walk round a circle of radius 100 in steps of 0.001 rad, so a million records make about
// 159 turns. Records 0, 50, 100 and so on are moves, which gives 20,000 paths of 49 lines, with a
// move ahead of the first line.
std::vector<TVectorRecord> Selection(int n) {
    std::vector<TVectorRecord> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * 0.001f;
        v.push_back({static_cast<uint8_t>(i % 50 == 0 ? vumo::OpMove : vumo::OpLine),
                     100.0f * std::cos(a), 100.0f * std::sin(a), 0.0f});
    }
    return v;
}

void BM_Baseline_Copy(benchmark::State& st) {
    const std::vector<TVectorRecord> src = Selection(1000000);
    for (auto _ : st) {
        // The rotate and scale loops time this same copy of the source, so what sets them apart
        // from the baseline is the transform against the push_back loop.
        std::vector<TVectorRecord> v = src;
        std::vector<TVectorRecord> out;
        out.reserve(v.size());
        for (const TVectorRecord& r : v) out.push_back(r);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Rotate(benchmark::State& st) {
    const std::vector<TVectorRecord> src = Selection(1000000);
    const vumo::TAffine2D m = vumo::AffineRotate(5, 5, 0.7);
    for (auto _ : st) {
        std::vector<TVectorRecord> v = src;
        vumo::TransformRecords(v, m);
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_Scale(benchmark::State& st) {
    const std::vector<TVectorRecord> src = Selection(1000000);
    const vumo::TAffine2D m = vumo::AffineScale(5, 5, 2.5, 2.5);
    for (auto _ : st) {
        // TransformRecords changes v in place, hence a new copy per pass: scaling one vector by
        // 2.5 again and again would overflow a float within a hundred passes.
        std::vector<TVectorRecord> v = src;
        vumo::TransformRecords(v, m);
        benchmark::DoNotOptimize(v.data());
    }
}

} // namespace

BENCHMARK(BM_Baseline_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale)->Unit(benchmark::kMillisecond);
