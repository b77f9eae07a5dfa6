// Relief files at the size of a large relief, 16,000 x 16,000 heights (512 MB): packing into and
// unpacking from a packed file, and one undo step (the working relief moved to its undo copy and
// copied back; the user's undo through the undo ring), each beside a plain copy of the same file
// in the same run. The relief's side is the argument; every benchmark runs at 500 x 500 (the
// smoke run's size) before any runs at the large size, so the relief is written once for each.
#include "bench/BenchFolder.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/WorkRelief.h"
#include "state/Progress.h"
#include "state/WorkFiles.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/Undo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSmokeSize = 500, kSize = 16000;

// A relief as generators make them: a dome with a ridged pattern, flat margins and repeated rows
// at the top (the first thirty-second of the rows).
void WriteRelief(const char* name, int size) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, size, size, 0, 30000, 0.01f, 0.01f, 0.001f, 0, 0, 0, "bench");
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(static_cast<size_t>(size));
    for (int r = 0; r < size; ++r) {
        const double y = (r - size / 2.0) / (size / 2.0);
        for (int c = 0; c < size; ++c) {
            const double x = (c - size / 2.0) / (size / 2.0), d = x * x + y * y;
            row[size_t(c)] = r < size / 32 || d > 0.8
                                 ? 0
                                 : int16_t(20000 * (0.8 - d) + 400 * std::sin(c * 0.05) + 10000);
        }
        f.write(reinterpret_cast<const char*>(row.data()), std::streamsize(size) * 2);
    }
}

// The working relief and its packed file at the size asked for, written afresh when the size
// changes.
void Files(int64_t size) {
    static BenchFolder folder{"vumo-relief-bench"};
    static int64_t written = 0;
    if (written == size) return;
    WriteRelief(kWorkReliefFile, int(size));
    TNoProgress none;
    PackHrpFile(kWorkReliefFile, "BENCH.HRP", none);
    written = size;
}

void BM_PackRelief(benchmark::State& state) {
    Files(state.range(0));
    TNoProgress none;
    for (auto _ : state) PackHrpFile(kWorkReliefFile, "OUT.HRP", none);
}

void BM_UnpackRelief(benchmark::State& state) {
    Files(state.range(0));
    TNoProgress none;
    for (auto _ : state) UnpackHrpFile("BENCH.HRP", "OUT.TMR", none);
}

// The undo step of a relief command: the working relief becomes the undo copy, and the undo copy
// is copied back as the command's restore does.
void BM_UndoStep(benchmark::State& state) {
    Files(state.range(0));
    for (auto _ : state) {
        MoveWorkReliefToBackup();
        CopyFileBlocks(kWorkReliefBackupFile, kWorkReliefFile);
    }
}

// The user's undo step (command 1702) with the undo copy a relief command takes before it: the
// working relief copied into the undo ring, then kept as the redo copy while the undo copy becomes
// the working relief again.
void BM_UserUndoStep(benchmark::State& state) {
    Files(state.range(0));
    for (auto _ : state) {
        SaveReliefUndo();
        ReliefUndo();
    }
}

// The baseline: a plain copy of the relief file.
void BM_PlainCopy(benchmark::State& state) {
    Files(state.range(0));
    for (auto _ : state) {
        std::ifstream in(kWorkReliefFile, std::ios::binary);
        std::ofstream out("COPY.TMR", std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
}

const bool kRegistered = [] {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"BM_PackRelief", BM_PackRelief},
        {"BM_UnpackRelief", BM_UnpackRelief},
        {"BM_UndoStep", BM_UndoStep},
        {"BM_UserUndoStep", BM_UserUndoStep},
        {"BM_PlainCopy", BM_PlainCopy}};
    for (const int size : {kSmokeSize, kSize})
        for (const auto& [name, run] : benchmarks)
            benchmark::RegisterBenchmark(name, run)
                ->ArgName("size")
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(2);
    return true;
}();
} // namespace
} // namespace vumo::bench
