// The combine of a generator grid into a working relief of 4000 x 4000 heights, once for every
// combine mode, beside a plain copy of the same rows (read, written to the combined file, which
// then replaces the relief) in the same run.
#include "bench/BenchFolder.h"
#include "relief/core/ReliefCombine.h"
#include "state/Progress.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSize = 4000;

// A relief as generators leave it: a low dome over a ground of 0.
void WriteRelief(TReliefHeader& h) {
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, kSize, kSize, 0, 8000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
    std::ofstream f(kWorkReliefFile, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(kSize);
    for (int r = 0; r < kSize; ++r) {
        const double y = (r - kSize / 2.0) / (kSize / 2.0);
        for (int c = 0; c < kSize; ++c) {
            const double x = (c - kSize / 2.0) / (kSize / 2.0), d = x * x + y * y;
            row[size_t(c)] = d > 0.9 ? 0 : int16_t(8000 * (0.9 - d));
        }
        f.write(reinterpret_cast<const char*>(row.data()), kSize * 2);
    }
}

struct TSetUp {
    BenchFolder folder{"vumo-combine-bench"};
    TReliefHeader header;
    TGeneratorGrid grid; // a ring of heights over half the relief, the rest empty
    TGeneratorFiles files{kWorkReliefFile, kWorkReliefCombineFile, kGeneratorGridFile};
    TSetUp() {
        WriteRelief(header);
        grid.Header = header;
        grid.Rows = grid.Columns = kSize;
        grid.Cells.assign(size_t(kSize) * kSize, kEmptyReliefHeight);
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c) {
                const double x = (c - kSize / 2.0) / kSize, y = (r - kSize / 2.0) / kSize;
                const double d = std::sqrt(x * x + y * y);
                if (d > 0.15 && d < 0.45) grid.Row(r)[c] = int16_t(2000 * std::sin(d * 20));
            }
    }
};

TSetUp& SetUp() {
    static TSetUp s;
    return s;
}

void BM_Combine(benchmark::State& state) {
    TSetUp& s = SetUp();
    TNoProgress none;
    const TReliefLogic code = TReliefLogic(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = s.grid; // AND (Clr) rewrites the grid's empty points
        state.ResumeTiming();
        benchmark::DoNotOptimize(CombineGridIntoWorkRelief(grid, code, s.files, none));
    }
}
BENCHMARK(BM_Combine)
    ->ArgName("code")
    ->Arg(kLogicCopy)
    ->Arg(kLogicOr)
    ->Arg(kLogicAnd)
    ->Arg(kLogicNegate)
    ->Arg(kLogicAdd)
    ->Arg(kLogicSub)
    ->Arg(kLogicInvers)
    ->Arg(kLogicScale)
    ->Arg(kLogicMinusOr)
    ->Arg(kLogicAndClear)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The baseline: the same rows read and written through the same file wrappers, without combining.
void BM_PlainCopyOfTheRows(benchmark::State& state) {
    TSetUp& s = SetUp();
    std::vector<int16_t> row(kSize);
    for (auto _ : state) {
        TFile in, out;
        Assign(in, kWorkReliefFile);
        ResultCode = 0;
        ResetFileQ(in, 1, 0);
        Assign(out, kWorkReliefCombineFile);
        RewriteFileQ(out, 1);
        TReliefHeader h;
        int32_t got = 0, put = 0;
        BlockReadQ(in, &h, sizeof h, got);
        BlockWriteQ(out, &h, sizeof h, put);
        for (int r = 0; r < kSize; ++r) {
            BlockReadQ(in, row.data(), kSize * 2, got);
            BlockWriteQ(out, row.data(), kSize * 2, put);
        }
        CloseFileQ(in);
        CloseFileQ(out);
        RenameFileQ(kWorkReliefCombineFile, kWorkReliefFile);
        benchmark::DoNotOptimize(s.header);
    }
}
BENCHMARK(BM_PlainCopyOfTheRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace vumo::bench
