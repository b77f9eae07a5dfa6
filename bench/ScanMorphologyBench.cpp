// The morphology passes over a scanned A4 page of text at 600 dpi (4968 x 7016 pixels), from the
// bitmap file to its work file and back in its place, each beside a plain copy of the same rows
// through the same files in the same run.
#include "bench/BenchFolder.h"
#include "kernel/EngineFiles.h"
#include "kernel/scan/ScanMorphology.h"
#include "state/Progress.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int32_t kWidth = 4968, kHeight = 7016;
constexpr char kPage[] = "PAGE.TMP";
constexpr char kBitmap[] = "BENCH0.TMP";
constexpr char kWork[] = "BENCH1.TMP";

// Lines of "letters": strokes and blocks of a few pixels' weight with gaps between words, as a
// page of 10-point text has them.
void WritePage() {
    const int32_t bytes = kWidth / 8;
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    std::ofstream f(kPage, std::ios::binary | std::ios::trunc);
    uint32_t s = 12345;
    for (int32_t r = 0; r < kHeight; ++r) {
        std::fill(row.begin(), row.end(), 0);
        const int32_t inLine = r % 120;
        if (r > 300 && r < kHeight - 300 && inLine < 80) {
            for (int32_t x = 300; x < kWidth - 300; ++x) {
                const int32_t letter = x % 60, word = x % 420;
                s = s * 1664525u + 1013904223u;
                const bool stem = letter < 9 || (letter > 30 && letter < 38);
                const bool bar = (inLine < 9 || (inLine > 36 && inLine < 44)) && letter < 44;
                const bool dark = word < 360 && (stem || bar) && (s >> 28) != 0;
                if (dark) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
            }
        }
        f.write(reinterpret_cast<const char*>(row.data()), bytes);
    }
}

struct TSetUp {
    BenchFolder folder{"vumo-morphology-bench"};
    TSetUp() { WritePage(); }
};

TSetUp& SetUp() {
    static TSetUp s;
    return s;
}

void FreshBitmap() {
    std::filesystem::copy_file(kPage, kBitmap, std::filesystem::copy_options::overwrite_existing);
}

void BM_Pass(benchmark::State& state) {
    SetUp();
    const auto pass = static_cast<TScanPass>(state.range(0));
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        FreshBitmap();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunScanPass(pass, kBitmap, kWork, kWidth, none).error);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth / 8} * kHeight);
}
BENCHMARK(BM_Pass)
    ->ArgName("pass")
    ->Arg(static_cast<int>(TScanPass::Erode))
    ->Arg(static_cast<int>(TScanPass::Dilate))
    ->Arg(static_cast<int>(TScanPass::Outline))
    ->Arg(static_cast<int>(TScanPass::Thin))
    ->Arg(static_cast<int>(TScanPass::Smooth))
    ->Arg(static_cast<int>(TScanPass::Double))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The same rows read and written through the same files without a pass: the floor.
void BM_PlainCopy(benchmark::State& state) {
    SetUp();
    const int32_t bytes = kWidth / 8;
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    for (auto _ : state) {
        state.PauseTiming();
        FreshBitmap();
        state.ResumeTiming();
        TGuardedFile<uint8_t> in(1), out(static_cast<size_t>(kScanRowBufferBytes) * 4);
        in.Open(kBitmap, 0);
        out.Create(kWork);
        while (in.Read(row.data(), bytes) == bytes) out.Write(row.data(), bytes);
        in.Close();
        out.Close();
        std::filesystem::rename(kWork, kBitmap);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth / 8} * kHeight);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
} // namespace vumo::bench
