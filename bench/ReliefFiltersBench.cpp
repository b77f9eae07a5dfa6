// The relief filters on a relief of 8000 x 8000 heights: the 7 x 7 smoothing, the doubling of the
// resolution and the median filter, from file to file, each beside one plain pass over the same
// rows in the same run (read and written through the same row files, without filtering; for the
// doubling also the plain writing of rows of the doubled size).
#include "bench/BenchFolder.h"
#include "relief/core/ReliefFilters.h"
#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSize = 8000;
constexpr char kSource[] = "BENCH.HRL";
constexpr char kTarget[] = "BENCHOUT.HRL";

// Rolling ground with a sprinkling of single spikes, as a scanned relief has them.
void WriteRelief() {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, kSize, kSize, -6000, 6000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
    std::ofstream f(kSource, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(kSize);
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            const double v = 3000 * std::sin(c * 0.003) + 2500 * std::cos(r * 0.002 + c * 0.001);
            row[size_t(c)] = int16_t(v) + ((r * 7919 + c * 104729) % 9973 == 0 ? 400 : 0);
        }
        f.write(reinterpret_cast<const char*>(row.data()), kSize * 2);
    }
}

struct TSetUp {
    BenchFolder folder{"vumo-filter-bench"};
    TSetUp() { WriteRelief(); }
};

TSetUp& SetUp() {
    static TSetUp s;
    return s;
}

void BM_Smooth7x7(benchmark::State& state) {
    SetUp();
    TNoProgress none;
    for (auto _ : state) benchmark::DoNotOptimize(SmoothReliefFile(kSource, kTarget, 7, none));
}
BENCHMARK(BM_Smooth7x7)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_DoubleResolution(benchmark::State& state) {
    SetUp();
    TNoProgress none;
    for (auto _ : state) benchmark::DoNotOptimize(DoubleReliefResolution(kSource, kTarget, none));
}
BENCHMARK(BM_DoubleResolution)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_MedianFilter(benchmark::State& state) {
    SetUp();
    TNoProgress none;
    for (auto _ : state) benchmark::DoNotOptimize(MedianFilterReliefFile(kSource, kTarget, none));
}
BENCHMARK(BM_MedianFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The baselines: the rows read and written through the same row files, nothing computed; with
// copies 2 each row is written as two rows of twice its width, the size the doubling writes.
void BM_PlainPassOverTheRows(benchmark::State& state) {
    SetUp();
    const int copies = int(state.range(0));
    for (auto _ : state) {
        TReliefRowReader reader;
        TReliefRowWriter writer;
        reader.Open(kSource);
        TReliefHeader h = reader.Header();
        h.Columns = uint16_t(h.Columns * copies);
        h.Rows = uint16_t(h.Rows * copies);
        writer.Create(kTarget, h);
        std::vector<int16_t> row(size_t(kSize) * copies);
        for (int r = 0; r < kSize; ++r) {
            reader.Read(row.data());
            for (int i = 0; i < copies; ++i) writer.Write(row.data());
        }
        benchmark::DoNotOptimize(writer.Finish());
    }
}
BENCHMARK(BM_PlainPassOverTheRows)
    ->ArgName("copies")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
} // namespace vumo::bench
