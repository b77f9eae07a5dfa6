// 200,000 rhinestones: placed along a long serpentine path at a pitch, then thinned by the minimum
// distance (DropCloseStones, its cells against the all-pairs rule it keeps the same stones as).
// Beside them, the baseline of the same run: the 200,000 stones sorted by X.
#include "kernel/GeneratorRandom.h"
#include "kernel/features/Stones.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kStones = 200000;

// A serpentine of 1000 rows of 400 mm, 0.5 mm apart: 400,000 mm of path, a stone every 2 mm.
TPath Serpentine() {
    TPath p{{OpMove, 0, 0, 0}};
    for (int row = 0; row < 1000; ++row) {
        const float y = static_cast<float>(row) * 0.5f;
        p.push_back({OpLine, row % 2 ? 0.0f : 400.0f, y, 0});
        p.push_back({OpLine, row % 2 ? 0.0f : 400.0f, y + 0.5f, 0});
    }
    return p;
}

// Stones scattered over the same area, a few of them close to each other.
std::vector<TStone> Scattered() {
    TGeneratorRandom random{12345};
    std::vector<TStone> stones(kStones);
    for (TStone& s : stones)
        s = {static_cast<float>(RandomFloat(random) * 400),
             static_cast<float>(RandomFloat(random) * 500), 1.0f};
    return stones;
}

void PlaceAndThin(benchmark::State& state) {
    const TPath path = Serpentine();
    for (auto _ : state) {
        std::vector<TStone> stones;
        StonesAlongPaths(path, {2, 1, 0}, stones);
        DropCloseStones(stones, 1.5f);
        benchmark::DoNotOptimize(stones.data());
        state.counters["stones"] = static_cast<double>(stones.size());
    }
}
BENCHMARK(PlaceAndThin)->Unit(benchmark::kMillisecond);

void ThinScattered(benchmark::State& state) {
    const std::vector<TStone> scattered = Scattered();
    for (auto _ : state) {
        std::vector<TStone> stones = scattered;
        DropCloseStones(stones, 0.5f);
        benchmark::DoNotOptimize(stones.data());
    }
}
BENCHMARK(ThinScattered)->Unit(benchmark::kMillisecond);

void SortByX(benchmark::State& state) {
    const std::vector<TStone> scattered = Scattered();
    for (auto _ : state) {
        std::vector<TStone> stones = scattered;
        std::sort(stones.begin(), stones.end(),
                  [](const TStone& a, const TStone& b) { return a.X < b.X; });
        benchmark::DoNotOptimize(stones.data());
    }
}
BENCHMARK(SortByX)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vumo::bench
