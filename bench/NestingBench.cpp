// Automatic nesting of 200 parts (rectangles and L-shaped parts of mixed sizes, every part
// enlarged through the contour offset engine) on a plate of 1000 x 600 mm, with 90-degree
// rotations at the medium accuracy. Beside it the plain baseline of the same run: the part file
// read and its part table built. The parts are the argument; the 12 parts first are the smoke
// run's.
#include "cam/nest/NestEngine.h"
#include "kernel/ToolTable.h"
#include "platform/HGRAF.h"
#include "vectordata/DrawingIo.h"

#include "bench/EngineProgram.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vumo;

namespace {

std::vector<TVectorRecord> PartFile(int64_t parts) {
    std::vector<TVectorRecord> v;
    for (int k = 0; k < parts; ++k) {
        const float w = 20.0f + (k * 37) % 60, h = 15.0f + (k * 23) % 45, x = 0, y = 0;
        v.push_back({OpLayer, -1, 0, 0});
        if (k % 3 == 0) {
            // An L: a rectangle with a quarter cut away.
            v.push_back({OpMove, x, y, 0});
            v.push_back({OpLine, x + w, y, 0});
            v.push_back({OpLine, x + w, y + h / 2, 0});
            v.push_back({OpLine, x + w / 2, y + h / 2, 0});
            v.push_back({OpLine, x + w / 2, y + h, 0});
            v.push_back({OpLine, x, y + h, 0});
            v.push_back({OpLine, x, y, 0});
        } else {
            v.push_back({OpMove, x, y, 0});
            v.push_back({OpLine, x + w, y, 0});
            v.push_back({OpLine, x + w, y + h, 0});
            v.push_back({OpLine, x, y + h, 0});
            v.push_back({OpLine, x, y, 0});
        }
    }
    return v;
}

struct Setup {
    bench::BenchFolder folder{"vumo-nesting-bench"};
    Setup() {
        bench::StartEngineProgram();
        View.WorkArea = TAreaRect{{0, 0, 0}, {0, 1000, 600}};
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FrS = 1, t.SnR = 1, t.FEt = 1, t.WSt = 1;
        PutTool(t, 1);
    }
};

TNestingSettings Settings() {
    TNestingSettings s{};
    s.Tool = 1, s.TargetLayer = 1, s.ContourOffset = 0.5f, s.Margin = 5;
    s.RotationStep = 3, s.Accuracy = 2, s.SearchStep = 3, s.SheetSize = 1, s.Order = 1;
    return s;
}

void BM_NestParts(benchmark::State& state) {
    static Setup setup;
    int32_t placed = 0;
    for (auto _ : state) {
        std::vector<TVectorRecord> v = PartFile(state.range(0));
        std::vector<TPartEntry> table;
        const int32_t last = BuildPartTable(v, table);
        const TNestResult r =
            RunNestingEngine(Settings(), v, table, last,
                             {{OpExtentsMin, 0, 0}, {OpExtentsMax, 990, 590}}, 0, Str255());
        placed = r.Placed;
        benchmark::DoNotOptimize(r);
    }
    // Every part fits on the plate: one left off is a fault of the engine, not a figure.
    if (placed != state.range(0)) state.SkipWithError("not every part was placed");
    state.counters["placed"] = placed;
}
BENCHMARK(BM_NestParts)
    ->ArgName("parts")
    ->Arg(12)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PartTableBaseline(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<TVectorRecord> v = PartFile(state.range(0));
        std::vector<TPartEntry> table;
        benchmark::DoNotOptimize(BuildPartTable(v, table));
    }
}
BENCHMARK(BM_PartTableBaseline)->ArgName("parts")->Arg(12)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
