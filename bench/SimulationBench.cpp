// The stamping of the virtual 3D milling: a path of 1,000,000 segments (a flat tool of 1 mm
// radius, 1 mm deep, wandering over the plate) stamped into a grid of 2000 x 1000 points at
// 0.1 mm, on 1, 2, 4 and 8 threads (the grid's rows shared out among them). Beside it the plain
// baseline of the same run: one pass over the records measuring their length. The segments are
// the first argument; the 10,000 segments on one thread first are the smoke run's.
#include "cam/sim/Simulat1.h"
#include "kernel/ToolShape.h"
#include "relief/generators/ToolStamping.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

using namespace vumo;

namespace {

// One path for each size, made when first asked for.
const std::vector<TVectorRecord>& Path(int64_t segments) {
    static std::map<int64_t, std::vector<TVectorRecord>> made;
    std::vector<TVectorRecord>& path = made[segments];
    if (path.empty()) {
        std::vector<TVectorRecord>& v = path;
        v.reserve(size_t(segments) + 1);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> turn(-0.6f, 0.6f);
        float x = 100, y = 50, a = 0;
        v.push_back({OpMove, x, y, 1});
        for (int64_t i = 0; i < segments; ++i) {
            a += turn(rng);
            x += 0.4f * std::cos(a), y += 0.4f * std::sin(a);
            if (x < 2 || x > 198) a = static_cast<float>(M_PI) - a, x = std::clamp(x, 2.0f, 198.0f);
            if (y < 2 || y > 98) a = -a, y = std::clamp(y, 2.0f, 98.0f);
            v.push_back({OpLine3D, x, y, 1});
        }
    }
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

void BM_StampSegments(benchmark::State& state) {
    const auto& path = Path(state.range(0));
    const TToolProfileCurve profile = FlatProfile();
    const TExtentsPair all{{OpExtentsMin, -1e9f, -1e9f, 0}, {OpExtentsMax, 1e9f, 1e9f, 0}};
    const int threads = static_cast<int>(state.range(1));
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
    state.counters["segments"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_StampSegments)
    ->ArgNames({"segments", "threads"})
    ->Args({10000, 1})
    ->ArgsProduct({{1000000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_PathLengthBaseline(benchmark::State& state) {
    const auto& path = Path(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BatchPathLength(path.data(), static_cast<int32_t>(path.size())));
}
BENCHMARK(BM_PathLengthBaseline)
    ->ArgName("segments")
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace
