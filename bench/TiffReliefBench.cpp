// 16-bit TIFF height maps of 8000 x 8000 samples (128 MB): the program's own reader into a relief
// file and its writer from one, beside a plain copy of the TIFF's bytes in the same run, the
// floor that any reading or writing of that many bytes stands on.
#include "relief/core/TiffRelief.h"
#include "vectordata/ReliefFile.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

using namespace vumo;

namespace {

constexpr int kSide = 8000;

struct Folder {
    bench::BenchFolder folder{"vumo-tiff-relief-bench"};
    bool ok = false;
    Folder() {
        // A relief of rolling heights, written as the TIFF that the import reads.
        TReliefHeader h;
        BuildReliefHeader(h, kSide, kSide, -16000, 16000, 0.05f, 0.05f, 0.0001f, 0, 0, 0, "b");
        FILE* f = std::fopen("map.TMR", "wb");
        if (!f) return;
        std::fwrite(&h, 128, 1, f);
        std::vector<int16_t> row(kSide);
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c)
                row[size_t(c)] = int16_t((r * 7 + c * 13) % 32001 - 16000);
            std::fwrite(row.data(), 2, row.size(), f);
        }
        std::fclose(f);
        ok = ExportTiffRelief("map.TMR", "map.tif");
    }
};

Folder& Shared() {
    static Folder folder;
    return folder;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 2);
}

void BM_ImportTiff16(benchmark::State& state) {
    if (!Shared().ok) return state.SkipWithError("no height map");
    for (auto _ : state) {
        int16_t status = 1;
        ImportTiffRelief("map.tif", "in.TMR", "map", status);
        if (status != 0) return state.SkipWithError("not read");
    }
    SetBytes(state);
}

void BM_ExportTiff16(benchmark::State& state) {
    if (!Shared().ok) return state.SkipWithError("no height map");
    for (auto _ : state)
        if (!ExportTiffRelief("map.TMR", "out.tif")) return state.SkipWithError("not written");
    SetBytes(state);
}

void BM_PlainCopy(benchmark::State& state) {
    if (!Shared().ok) return state.SkipWithError("no height map");
    for (auto _ : state)
        std::filesystem::copy_file("map.tif", "copy.tif",
                                   std::filesystem::copy_options::overwrite_existing);
    SetBytes(state);
}

} // namespace

BENCHMARK(BM_ImportTiff16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportTiff16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
