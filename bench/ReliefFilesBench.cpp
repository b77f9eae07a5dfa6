// Relief files at the size of a large relief, 16,000 x 16,000 heights (512 MB): packing into and
// unpacking from a packed file, and one undo step (the working relief moved to its undo copy and
// copied back; the user's undo through the undo ring), each beside a plain copy of the same file
// in the same run.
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
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSize = 16000;

// A relief as generators make them: a dome with a ridged pattern, flat margins and repeated rows
// at the top.
void WriteRelief(const char* name) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, kSize, kSize, 0, 30000, 0.01f, 0.01f, 0.001f, 0, 0, 0, "bench");
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(kSize);
    for (int r = 0; r < kSize; ++r) {
        const double y = (r - kSize / 2.0) / (kSize / 2.0);
        for (int c = 0; c < kSize; ++c) {
            const double x = (c - kSize / 2.0) / (kSize / 2.0), d = x * x + y * y;
            row[size_t(c)] = r < 500 || d > 0.8
                                 ? 0
                                 : int16_t(20000 * (0.8 - d) + 400 * std::sin(c * 0.05) + 10000);
        }
        f.write(reinterpret_cast<const char*>(row.data()), kSize * 2);
    }
}

struct TFiles {
    BenchFolder folder{"vumo-relief-bench"};
    TFiles() {
        WriteRelief(kWorkReliefFile);
        TNoProgress none;
        PackHrpFile(kWorkReliefFile, "BENCH.HRP", none);
    }
};

TFiles& Files() {
    static TFiles files;
    return files;
}

void BM_PackRelief(benchmark::State& state) {
    Files();
    TNoProgress none;
    for (auto _ : state) PackHrpFile(kWorkReliefFile, "OUT.HRP", none);
}
BENCHMARK(BM_PackRelief)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_UnpackRelief(benchmark::State& state) {
    Files();
    TNoProgress none;
    for (auto _ : state) UnpackHrpFile("BENCH.HRP", "OUT.TMR", none);
}
BENCHMARK(BM_UnpackRelief)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The undo step of a relief command: the working relief becomes the undo copy, and the undo copy
// is copied back as the command's restore does.
void BM_UndoStep(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        MoveWorkReliefToBackup();
        CopyFileBlocks(kWorkReliefBackupFile, kWorkReliefFile);
    }
}
BENCHMARK(BM_UndoStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The user's undo step (command 1702) with the undo copy a relief command takes before it: the
// working relief copied into the undo ring, then kept as the redo copy while the undo copy becomes
// the working relief again.
void BM_UserUndoStep(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        SaveReliefUndo();
        ReliefUndo();
    }
}
BENCHMARK(BM_UserUndoStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The baseline: a plain copy of the relief file.
void BM_PlainCopy(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        std::ifstream in(kWorkReliefFile, std::ios::binary);
        std::ofstream out("COPY.TMR", std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
} // namespace vumo::bench
