// The hand tools on a relief of 8000 x 8000 heights: a brush stroke of 4 x 4 blocks across the
// relief's diagonal beside a plain copy of the same blocks, and a tilt (two passes over the
// rows) beside one plain pass that reads and writes the same rows, in the same run.
#include "relief/core/ReliefEditKernels.h"
#include "state/Progress.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSize = 8000;

struct TSetUp {
    TReliefGrid relief, target;
    TSetUp() {
        std::memset(static_cast<void*>(&relief.Header), 0, sizeof relief.Header);
        BuildReliefHeader(relief.Header, kSize, kSize, 0, 8000, 0.05f, 0.05f, 0.001f, 0, 0, 0,
                          "bench");
        relief.Rows.assign(kSize, std::vector<int16_t>(kSize));
        for (int r = 0; r < kSize; ++r) {
            const double y = (r - kSize / 2.0) / (kSize / 2.0);
            for (int c = 0; c < kSize; ++c) {
                const double x = (c - kSize / 2.0) / (kSize / 2.0), d = x * x + y * y;
                relief.Rows[size_t(r)][size_t(c)] = d > 0.9 ? 0 : int16_t(8000 * (0.9 - d));
            }
        }
        target.Header = relief.Header;
        target.Rows.assign(kSize, std::vector<int16_t>(kSize));
    }
};

TSetUp& SetUp() {
    static TSetUp s;
    return s;
}

void BM_BrushStroke(benchmark::State& state) {
    TSetUp& s = SetUp();
    for (auto _ : state) {
        for (int k = 0; k < kSize; ++k) {
            const TBrushBlock b = BrushBlockAt(s.relief.Header, k, k, 4);
            benchmark::DoNotOptimize(BrushStroke(s.relief, b, TBrushMode::Average));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSize);
}

// The same blocks read and written back unchanged.
void BM_PlainBlockCopy(benchmark::State& state) {
    TSetUp& s = SetUp();
    std::vector<int16_t> block(16);
    for (auto _ : state) {
        for (int k = 0; k < kSize; ++k) {
            const TBrushBlock b = BrushBlockAt(s.relief.Header, k, k, 4);
            size_t n = 0;
            for (int r = b.FirstRow; r <= b.LastRow; ++r)
                for (int c = b.FirstColumn; c <= b.LastColumn; ++c)
                    block[n++] = s.relief.Rows[size_t(r)][size_t(c)];
            n = 0;
            for (int r = b.FirstRow; r <= b.LastRow; ++r)
                for (int c = b.FirstColumn; c <= b.LastColumn; ++c)
                    s.relief.Rows[size_t(r)][size_t(c)] = block[n++];
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSize);
}

void BM_Tilt(benchmark::State& state) {
    TSetUp& s = SetUp();
    TNoProgress none;
    TReliefHeader out{};
    for (auto _ : state) {
        const TReliefEditError e =
            TiltRelief(s.relief.Header, TTiltRise{1500, -700}, GridRowReader(s.relief),
                       GridRowWriter(s.target), out, none);
        benchmark::DoNotOptimize(e);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

// One pass: every row read through the reader and written through the writer unchanged.
void BM_PlainPass(benchmark::State& state) {
    TSetUp& s = SetUp();
    const TReliefRowRead read = GridRowReader(s.relief);
    const TReliefRowWrite write = GridRowWriter(s.target);
    std::vector<int16_t> row(kSize);
    for (auto _ : state) {
        for (int r = 0; r < kSize; ++r) {
            read(r, row);
            write(r, row);
        }
        benchmark::DoNotOptimize(s.target.Rows.back().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlockCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tilt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vumo::bench
