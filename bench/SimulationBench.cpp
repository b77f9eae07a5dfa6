// The stamping of the virtual 3D milling: a path of 1,000,000 segments (a flat tool of 1 mm
// radius, 1 mm deep, wandering over the plate) stamped into a grid of 2000 x 1000 points at
// 0.1 mm, on 1, 2, 4 and 8 threads (the grid's rows shared out among them). Beside it the plain
// baseline of the same run: one pass over the records measuring their length.
#include "cam/sim/Simulat1.h"
#include "kernel/ToolShape.h"
#include "relief/generators/ToolStamping.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace vumo;

namespace {

constexpr int kSegments = 1000000;

const std::vector<TVectorRecord>& Path() {
    static const std::vector<TVectorRecord> path = [] {
        std::vector<TVectorRecord> v;
        v.reserve(kSegments + 1);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> turn(-0.6f, 0.6f);
        float x = 100, y = 50, a = 0;
        v.push_back({OpMove, x, y, 1});
        for (int i = 0; i < kSegments; ++i) {
            a += turn(rng);
            x += 0.4f * std::cos(a), y += 0.4f * std::sin(a);
            if (x < 2 || x > 198) a = static_cast<float>(M_PI) - a, x = std::clamp(x, 2.0f, 198.0f);
            if (y < 2 || y > 98) a = -a, y = std::clamp(y, 2.0f, 98.0f);
            v.push_back({OpLine3D, x, y, 1});
        }
        return v;
    }();
    return path;
}

TToolProfileCurve FlatProfile() {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = 1, t.SnR = 1, t.FEt = 1, t.WSt = 1;
    TToolProfileCurve c;
    ToolProfileCurveFromPoints(BuildToolProfile(t), c);
    return c;
}

void BM_StampMillionSegments(benchmark::State& state) {
    const auto& path = Path();
    const TToolProfileCurve profile = FlatProfile();
    const TExtentsPair all{{OpExtentsMin, -1e9f, -1e9f, 0}, {OpExtentsMax, 1e9f, 1e9f, 0}};
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid g;
        BuildReliefHeader(g.Header, 1000, 2000, 0, 0, 0.1f, 0.1f, 0.001f, 0, 0, 0, "bench");
        g.Rows = 1000, g.Columns = 2000;
        g.Cells.assign(2000000, kEmptyReliefHeight);
        state.ResumeTiming();
        RasterizeToolPath(path.data(), static_cast<int32_t>(path.size()), all, 0.2f, g, profile,
                          GetToolProfileCurveMax(profile), threads);
        benchmark::DoNotOptimize(g.Cells.data());
    }
    state.counters["threads"] = threads;
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_StampMillionSegments)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_PathLengthBaseline(benchmark::State& state) {
    const auto& path = Path();
    for (auto _ : state)
        benchmark::DoNotOptimize(BatchPathLength(path.data(), static_cast<int32_t>(path.size())));
}
BENCHMARK(BM_PathLengthBaseline)->Unit(benchmark::kMillisecond);

} // namespace
