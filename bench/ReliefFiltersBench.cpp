// The relief filters on a relief of 8000 x 8000 heights: the 7 x 7 smoothing, the doubling of the
// resolution and the median filter, from file to file, each beside one plain pass over the same
// rows in the same run (read and written through the same row files, without filtering; for the
// doubling also the plain writing of rows of the doubled size). The relief's side is the first
// argument; the 500 x 500 relief first is the smoke run's.
#include "bench/BenchFolder.h"
#include "relief/core/ReliefFilters.h"
#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSmokeSize = 500, kSize = 8000;
constexpr char kTarget[] = "BENCHOUT.HRL";

// Rolling ground with a sprinkling of single spikes, as a scanned relief has them.
void WriteRelief(const std::string& name, int size) {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, size, size, -6000, 6000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(static_cast<size_t>(size));
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            const double v = 3000 * std::sin(c * 0.003) + 2500 * std::cos(r * 0.002 + c * 0.001);
            row[size_t(c)] = int16_t(v) + ((r * 7919 + c * 104729) % 9973 == 0 ? 400 : 0);
        }
        f.write(reinterpret_cast<const char*>(row.data()), std::streamsize(size) * 2);
    }
}

// The source relief of each size, written when first asked for.
const std::string& Source(int64_t size) {
    static BenchFolder folder{"vumo-filter-bench"};
    static std::map<int64_t, std::string> written;
    std::string& name = written[size];
    if (name.empty()) {
        name = "BENCH" + std::to_string(size) + ".HRL";
        WriteRelief(name, int(size));
    }
    return name;
}

// The smoke run's size first, then the measured one.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("size")
        ->Arg(kSmokeSize)
        ->Arg(kSize)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
}

void BM_Smooth7x7(benchmark::State& state) {
    const std::string& source = Source(state.range(0));
    TNoProgress none;
    for (auto _ : state)
        if (SmoothReliefFile(source, kTarget, 7, none) != TReliefKernelError::None)
            state.SkipWithError("the smoothing failed");
}
BENCHMARK(BM_Smooth7x7)->Apply(Sizes);

void BM_DoubleResolution(benchmark::State& state) {
    const std::string& source = Source(state.range(0));
    TNoProgress none;
    for (auto _ : state)
        if (DoubleReliefResolution(source, kTarget, none) != TReliefKernelError::None)
            state.SkipWithError("the doubling failed");
}
BENCHMARK(BM_DoubleResolution)->Apply(Sizes);

void BM_MedianFilter(benchmark::State& state) {
    const std::string& source = Source(state.range(0));
    TNoProgress none;
    for (auto _ : state)
        if (MedianFilterReliefFile(source, kTarget, none).Error != TReliefKernelError::None)
            state.SkipWithError("the median filter failed");
}
BENCHMARK(BM_MedianFilter)->Apply(Sizes);

// The baselines: the rows read and written through the same row files, nothing computed; with
// copies 2 each row is written as two rows of twice its width, the size the doubling writes.
void BM_PlainPassOverTheRows(benchmark::State& state) {
    const int size = int(state.range(0));
    const std::string& source = Source(size);
    const int copies = int(state.range(1));
    for (auto _ : state) {
        TReliefRowReader reader;
        TReliefRowWriter writer;
        reader.Open(source);
        TReliefHeader h = reader.Header();
        h.Columns = uint16_t(h.Columns * copies);
        h.Rows = uint16_t(h.Rows * copies);
        writer.Create(kTarget, h);
        std::vector<int16_t> row(size_t(size) * copies);
        for (int r = 0; r < size; ++r) {
            reader.Read(row.data());
            for (int i = 0; i < copies; ++i) writer.Write(row.data());
        }
        benchmark::DoNotOptimize(writer.Finish());
    }
}
BENCHMARK(BM_PlainPassOverTheRows)
    ->ArgNames({"size", "copies"})
    ->Args({kSmokeSize, 1})
    ->ArgsProduct({{kSize}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
} // namespace vumo::bench
