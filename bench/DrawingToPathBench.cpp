// The drawing turned into one path file with radius correction: a layer of 100,000 records (1,000
// closed wavy contours of 100 points, each marked for milling outside) under a tool of radius
// 0.5 that cuts 1 mm deep in two steps. Beside it the plain baseline of the same run: the same
// layer copied into the path file in plain mode, and the same contours without marks under
// the tool's block.
#include "kernel/ToolTable.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/HGRAF.h"
#include "platform/ParamDefaults.h"
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "toolpath/DrawingToPath.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/VecUtils.h"

#include "bench/BenchFolder.h"
#include "bench/EngineProgram.h"
#include "state/WorkFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vumo;

namespace {

constexpr int kContours = 1000;
constexpr int kPoints = 100; // records per contour, the closing point included

struct Folder {
    bench::BenchFolder folder{"vumo-drawing-to-path-bench"};
};

void WriteLayer(const std::string& name, bool marked) {
    std::vector<TVectorRecord> d;
    d.reserve(kContours * kPoints);
    const double pi = 3.14159265358979323846;
    for (int s = 0; s < kContours; ++s) {
        const double cx = 10 + (s % 40) * 12.0, cy = 10 + (s / 40) * 12.0;
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2 * pi * (i % (kPoints - 1)) / (kPoints - 1);
            const double r = 4 + 0.5 * std::sin(5 * a + s);
            d.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                                      static_cast<float>(cx + r * std::cos(a)),
                                      static_cast<float>(cy + r * std::sin(a)),
                                      i == 0 && marked ? -2.0f : 0.0f});
        }
    }
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(d.data()),
               static_cast<std::streamsize>(d.size() * sizeof(TVectorRecord)));
}

Folder& Files() {
    static Folder f;
    static bool made = false;
    if (made) return f;
    made = true;
    // The run ends by redrawing the toolbar, whose texts come from the message file.
    const std::filesystem::path programFolder = bench::StartEngineProgram();
    std::filesystem::copy_file(programFolder / "Vumo.TX0", "Vumo.TX0",
                               std::filesystem::copy_options::overwrite_existing);
    View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 500.0f, 320.0f}};
    WriteLayer(DrawingLayerFileName(1), true);
    WriteLayer(DrawingLayerFileName(2), false);
    TToolTable tools;
    ReadToolTable(tools);
    for (int layer : {1, 2}) {
        TToolRecord& t = tools.Tools[layer];
        t.WSt = 1, t.FrS = 0.5f, t.FWi = 0, t.FrK = 0, t.FEt = 1, t.SMX = 0.5f, t.Sof = 0;
    }
    WriteToolTable(tools);
    return f;
}

void Run(benchmark::State& state, uint8_t layer, bool toolBlocks) {
    Files();
    uint8_t list[kLayerListSize];
    std::fill(std::begin(list), std::end(list), uint8_t{255});
    list[0] = layer;
    int32_t records = 0;
    for (auto _ : state) {
        DrawingToPathFile(kTextLinesFile, kVekAR1, list, toolBlocks, true);
        if (PendingErrorCode != 0) {
            state.SkipWithError(
                ("the run failed: error " + std::to_string(PendingErrorCode)).c_str());
            return;
        }
        records = VectorFileRecordCount(kVekAR1);
    }
    state.counters["records_in"] = kContours * kPoints;
    state.counters["records_out"] = records;
}

void BM_DrawingToPathWithCorrection(benchmark::State& state) {
    Run(state, 1, true);
}
BENCHMARK(BM_DrawingToPathWithCorrection)->Unit(benchmark::kMillisecond)->Iterations(1);

// The baselines: the same records without marks under the tool's block, and copied plain.
void BM_DrawingToPathUnmarkedBaseline(benchmark::State& state) {
    Run(state, 2, true);
}
BENCHMARK(BM_DrawingToPathUnmarkedBaseline)->Unit(benchmark::kMillisecond);

void BM_DrawingToPathPlainBaseline(benchmark::State& state) {
    Run(state, 1, false);
}
BENCHMARK(BM_DrawingToPathPlainBaseline)->Unit(benchmark::kMillisecond);

} // namespace
