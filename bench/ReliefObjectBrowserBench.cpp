// The relief object browser over a layer of 1,000 objects, each with its parameter line: one step
// to the next object (the 21 rows around it filled from the layer and drawn, each described from
// its line), beside the floor of a plain read of the layer file as often in the same run.
#include "bench/BenchFolder.h"
#include "bench/HeadlessScreen.h"
#include "relief/generators/ReliefObjectList.h"
#include "relief/generators/ReliefObjects.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kObjects = 1000;

struct TSetUp {
    BenchFolder folder{"vumo-object-browser-bench"};
    std::string layer;
    TSetUp() {
        OpenHeadlessScreen(1280, 1024);
        Params.ReliefVectorLayer = 15;
        // One square a object; the kinds and modes vary, as a real list's do.
        static const char* const kLines[] = {"SAND__ 1 0.2 3 4", "VERLAU 0 2 0",
                                             "KONTUR \"prof.pli\" 1 1 5 0", "RSSKAL 1 5 0.5 0 4",
                                             "LINIEA 4 0 0 10 10 1 1 1"};
        std::string store;
        std::vector<TVectorRecord> recs;
        for (int n = 1; n <= kObjects; ++n) {
            const float x = float(n % 40), y = float(n / 40);
            const float pts[5][2] = {
                {x, y}, {x + 0.5f, y}, {x + 0.5f, y + 0.5f}, {x, y + 0.5f}, {x, y}};
            for (int i = 0; i < 5; ++i) {
                TVectorRecord r{};
                r.Op = i == 0 ? OpMove : OpLine;
                r.X = pts[i][0], r.Y = pts[i][1];
                r.Z = i == 0 ? -(1000.0f + n) : 0.0f;
                recs.push_back(r);
            }
            store += FeatureSectionMarker(n).str() + "\r\n" + kLines[n % 5] + "\r\n";
        }
        std::ofstream(kFeatureStoreFile, std::ios::binary | std::ios::trunc) << store;
        layer = ReliefObjectLayerFile().str();
        SaveRecords(layer, recs, false);
    }
};

TSetUp& SetUp() {
    static TSetUp s;
    return s;
}

void BM_BrowserStepOver1000Objects(benchmark::State& state) {
    TSetUp& s = SetUp();
    const TButtonRect list{1, 1092, 200, 1276, 560};
    int32_t index = 0;
    for (auto _ : state) {
        index = (index + 1) % kObjects;
        const TObjectRows rows = FillObjectListRows(s.layer, index);
        DrawObjectListRows(index, rows, list);
        if (!rows.Present[kObjectListMiddle]) state.SkipWithError("no current object");
    }
    state.SetItemsProcessed(state.iterations());
}

// The floor: the layer file read once a step.
void BM_PlainLayerReadPerStep(benchmark::State& state) {
    TSetUp& s = SetUp();
    std::vector<TVectorRecord> recs;
    for (auto _ : state) {
        LoadRecords(s.layer, recs);
        benchmark::DoNotOptimize(recs.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BrowserStepOver1000Objects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLayerReadPerStep)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vumo::bench
