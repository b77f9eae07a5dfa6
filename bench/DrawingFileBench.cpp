// Drawing files on a realistic size: saving and loading a drawing of 1,000,000 records (20 layers
// of 50,000) with its text lines, tools and feature sections, in MB/s of the drawing file, beside
// a plain copy of the same number of bytes in blocks (what cp does). Loading draws every record
// into the headless window, as the program does while a drawing loads: once with a view too
// small to show any of it (the drawing is clipped away), once with the plate filling a view of
// 1200 x 900 pixels. The load with the view clipped away is held to at most twice the copy
// (both measured in the same run); it runs on 125,000 and 1,000,000 records (the argument), the
// large drawing giving its growth over the small one (the records grow eight times).
#include "drawing/DrawingFile.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/host/HostHeadless.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"

#include "bench/BenchFolder.h"
#include "bench/RatioGuard.h"
#include "platform/ParamDefaults.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vumo;

constexpr int kLayers = 20;
constexpr int kRecords = kLayers * 50000;

void WriteRecordsTo(const fs::path& p, const std::vector<TVectorRecord>& v) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()),
               static_cast<std::streamsize>(v.size() * 13));
}

struct Setup {
    bench::BenchFolder folder{"vumo-sld-bench"};
    const fs::path dir = folder.path;
    int64_t fileBytes = 0;
    // The load's least time of each size so far, for the growth.
    std::map<int, double> loadSeconds;
    Setup() {
        Program.WorkFolder = ExpandPath("");
        Program.ProgramFolder = Program.WorkFolder;
        host::Install(std::make_unique<host::HeadlessBackend>(1280, 1024));
        CreateMainWindow(0, 3);
        GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
        OpenGraphics();
        SetDefaultParams();
        LayerFiles.HighestLayer = kLayers - 1;
        View.WorkArea = TAreaRect{{0, 0, 0}, {0, 400, 400}};
        SetWorldWindow(View.WorkArea);
        std::string store;
        for (int id = 1; id <= 50; ++id)
            store += "#0000" + std::to_string(10 + id) + "\r\nTASCHE 1 2 3\r\n";
        std::ofstream(dir / kFeatureStoreFile, std::ios::binary) << store;
        LoadTextHeader();
        fileBytes = static_cast<int64_t>(fs::file_size(dir / DrawingFile(kRecords)));
    }
    // The drawing file of that many records in all (its layers written first), made once.
    std::string DrawingFile(int records) {
        const std::string name = "BENCH" + std::to_string(records) + ".SLD";
        if (fs::exists(dir / name)) return name;
        const int perLayer = records / kLayers;
        std::vector<TVectorRecord> layer;
        layer.reserve(static_cast<size_t>(perLayer));
        for (int i = 0; static_cast<int>(layer.size()) < perLayer; ++i) {
            const float x = static_cast<float>(i % 1000) * 0.4f,
                        y = static_cast<float>(i / 1000) * 0.4f;
            // Every tenth path is linked to a feature.
            layer.push_back(TVectorRecord{
                OpMove, x, y, i % 10 == 0 ? -1001.0f - static_cast<float>(i % 50) : 0.0f});
            for (int k = 1; k < 5 && static_cast<int>(layer.size()) < perLayer; ++k)
                layer.push_back(TVectorRecord{OpLine, x + 0.2f * (k == 1 || k == 2),
                                              y + 0.2f * (k >= 2 && k <= 3), 0});
        }
        for (int n = 0; n < kLayers; ++n) WriteRecordsTo(dir / DrawingLayerFileName(n), layer);
        RefreshAllLayerCounts();
        if (!WriteDrawingFile("", name, 255))
            throw std::runtime_error("the drawing was not written");
        return name;
    }
};

Setup& Once() {
    static Setup s;
    return s;
}

void SaveDrawing1MRecords(benchmark::State& state) {
    Setup& s = Once();
    for (auto _ : state)
        if (!WriteDrawingFile("", "SAVED.SLD", 255))
            state.SkipWithError("the drawing was not written");
    state.SetBytesProcessed(state.iterations() * s.fileBytes);
    state.counters["records"] = kRecords;
}
BENCHMARK(SaveDrawing1MRecords)->Unit(benchmark::kMillisecond);

// The floor: the drawing file copied in blocks through the file layer, without looking at it.
void PlainCopy(const std::string& name) {
    CopyOrAppendFile(name, "COPY.SLD", false);
}

// The load of the full drawing beside at most twice its floor. The smaller drawing's ratio is
// only reported: there the load's fixed cost (emptying the old drawing's work files) is larger
// than the whole copy.
constexpr double kLimitTimesCopy = 2.0;

void LoadDrawingRecords(benchmark::State& state) {
    Setup& s = Once();
    const int records = static_cast<int>(state.range(0));
    const std::string name = s.DrawingFile(records);
    bench::TLeastCpu load, floor;
    bool loaded = true;
    for (auto _ : state) load.Time([&] { loaded = LoadDrawing(name, 0) && loaded; });
    if (!loaded) return state.SkipWithError("the drawing was not loaded");
    for (int i = 0; i < 5; ++i) floor.Time([&] { PlainCopy(name); });
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(s.dir / name)));
    state.counters["load_ms"] = load.Seconds() * 1e3;
    state.counters["copy_ms"] = floor.Seconds() * 1e3;
    bench::ReportGrowth(state, s.loadSeconds, records, load);
    if (records == kRecords)
        bench::GuardRatio(state, "x_copy", load, floor, kLimitTimesCopy);
    else
        bench::ReportRatio(state, "x_copy", load, floor);
}
BENCHMARK(LoadDrawingRecords)->Arg(kRecords / 8)->Arg(kRecords)->Unit(benchmark::kMillisecond);

void LoadDrawing1MRecordsIntoTheView(benchmark::State& state) {
    Setup& s = Once();
    SetViewPortRect(40, 80, 1240, 980);
    SetWorldWindow(TAreaRect{{0, 0, 0}, {0, 400, 400}});
    for (auto _ : state)
        if (!LoadDrawing(s.DrawingFile(kRecords), 0))
            state.SkipWithError("the drawing was not loaded");
    state.SetBytesProcessed(state.iterations() * s.fileBytes);
    SetViewPortRect(0, 0, 0, 0);
    SetWorldWindow(View.WorkArea);
}
BENCHMARK(LoadDrawing1MRecordsIntoTheView)->Unit(benchmark::kMillisecond);

// The floor alone.
void PlainCopyOfTheDrawingFile(benchmark::State& state) {
    Setup& s = Once();
    const std::string name = s.DrawingFile(kRecords);
    for (auto _ : state) PlainCopy(name);
    state.SetBytesProcessed(state.iterations() * s.fileBytes);
}
BENCHMARK(PlainCopyOfTheDrawingFile)->Unit(benchmark::kMillisecond);

} // namespace
