// The drawing in work on realistic sizes: the window selection that splits a layer of 1,000,000
// records in one pass, and undo snapshots of a drawing of 50 layers of 100,000 records each,
// with the memory the undo levels hold at their peak.
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/host/HostHeadless.h"
#include "vectordata/LayerFiles.h"

#include "bench/BenchFolder.h"
#include "platform/FileUtils.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Undo.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vumo;

constexpr int kLayerRecords = 1000000;
constexpr int kLayers = 50;
constexpr int kRecordsPerLayer = 100000;

// Squares of 5 records on a grid: a window over the left half takes half of them.
std::vector<TVectorRecord> Squares(int records, float offset) {
    // The squares stand 0.4 apart and are 0.2 wide, so neighbours never touch. Index 1500 is
    // column 500 of row 1, with its corner at x 200, y 0.4 before the offset. A million records
    // are 200,000 squares in 200 rows.
    std::vector<TVectorRecord> v;
    v.reserve(static_cast<size_t>(records));
    for (int i = 0; v.size() < static_cast<size_t>(records); ++i) {
        const float x = static_cast<float>(i % 1000) * 0.4f + offset,
                    y = static_cast<float>(i / 1000) * 0.4f;
        // The size is tested again for each record, so the list ends at exactly the count asked
        // for: 12 records would give two whole squares and the first two records of a third. The
        // counts used here are multiples of 5, so every path is closed.
        for (const auto& r :
             {TVectorRecord{OpMove, x, y, 0}, TVectorRecord{OpLine, x + 0.2f, y, 0},
              TVectorRecord{OpLine, x + 0.2f, y + 0.2f, 0}, TVectorRecord{OpLine, x, y + 0.2f, 0},
              TVectorRecord{OpLine, x, y, 0}})
            if (v.size() < static_cast<size_t>(records)) v.push_back(r);
    }
    return v;
}

void WriteRecordsTo(const fs::path& p, const std::vector<TVectorRecord>& v) {
    // Records go out as raw memory at 13 bytes each, one byte of opcode and three floats, which
    // needs a TVectorRecord without padding. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()),
               static_cast<std::streamsize>(v.size() * 13));
}

struct Setup {
    bench::BenchFolder folder{"vumo-drawing-bench"};
    // Members are initialised in the order of declaration, so folder must stay above dir, which
    // reads its path.
    const fs::path dir = folder.path;
    Setup() {
        Program.WorkFolder = ExpandPath("");
        auto backend = std::make_unique<host::HeadlessBackend>(1280, 1024);
        host::Install(std::move(backend));
        WriteRecordsTo(dir / "BIG.TMP", Squares(kLayerRecords, 0));
        const auto layer = Squares(kRecordsPerLayer, 0);
        for (int n = 0; n < kLayers; ++n) WriteRecordsTo(dir / DrawingLayerFileName(n), layer);
        // Layers are numbered from 0, so 50 layers end at 49. Their files are written before the
        // counts are refreshed.
        LayerFiles.HighestLayer = kLayers - 1;
        RefreshAllLayerCounts();
        AllocUndoBlocks();
    }
    ~Setup() { FreeUndoBlocks(); }
};

Setup& Once() {
    // Built on the first call and shared by the three benchmarks. Each calls it ahead of its loop,
    // so writing the files is not timed.
    static Setup s;
    return s;
}

void WindowSelection(benchmark::State& state) {
    Setup& s = Once();
    int64_t selected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass starts from a fresh copy and an empty kVekAR1, both made with the clock
        // stopped, so no pass works on what the last one left.
        fs::copy_file(s.dir / "BIG.TMP", s.dir / "WORK.TMP", fs::copy_options::overwrite_existing);
        CreateEmptyFile(kVekAR1);
        state.ResumeTiming();
        bool found = false;
        SelectPathsInWindow("WORK.TMP", TExtentsPairH2R{{0, -1, -1}, {0, 200, 1000}}, 0, found);
        if (!found) state.SkipWithError("nothing selected");
        // File size over 13 bytes gives the number of records.
        selected = static_cast<int64_t>(fs::file_size(s.dir / kVekAR1) / 13);
    }
    state.counters["selected"] = static_cast<double>(selected);
    state.SetItemsProcessed(state.iterations() * kLayerRecords);
}
BENCHMARK(WindowSelection)->Unit(benchmark::kMillisecond);

// One snapshot of all 50 layers.
void UndoSnapshotOf50Layers(benchmark::State& state) {
    Once();
    for (auto _ : state) {
        if (!SaveUndoSnapshot(UndoAllLayers)) state.SkipWithError("snapshot refused");
        state.PauseTiming();
        // Emptied off the clock after each pass, so that every timed snapshot starts with no
        // levels held.
        FreeUndoBlocks();
        AllocUndoBlocks();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kLayers) * kRecordsPerLayer * 13);
}
BENCHMARK(UndoSnapshotOf50Layers)->Unit(benchmark::kMillisecond);

// Snapshots until every undo level is taken, then one undo: the most the levels ever hold.
void UndoLevelsPeakMemory(benchmark::State& state) {
    Once();
    for (auto _ : state) {
        FreeUndoBlocks();
        AllocUndoBlocks();
        // Reset after the old blocks are freed, so the peak counts only the snapshots below.
        Undo.PeakBytes = 0;
        for (int i = 0; i < kUndoLevels + 1; ++i) SaveUndoSnapshot(UndoAllLayers);
        UndoRedo(0);
        state.counters["levels"] = UndoLevelsHeld();
        state.counters["redo_levels"] = RedoLevelsHeld();
    }
    state.counters["peak_MiB"] = static_cast<double>(Undo.PeakBytes) / (1024.0 * 1024.0);
    state.counters["limit_MiB"] = static_cast<double>(kUndoMemoryLimit) / (1024.0 * 1024.0);
    // Freed only after the peak is read, then allocated anew, as Setup left them.
    FreeUndoBlocks();
    AllocUndoBlocks();
}
BENCHMARK(UndoLevelsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
