// A three-role relief milling job on a 2000 x 2000 relief (pitch 0.05 mm, 100 mm square): a dome
// 12 mm high with a raised step beside it, roughed by a 6 mm flat end mill in three layers,
// cleared by a 3 mm one and finished by a 2 mm ball, each role as the job command runs it (the
// tool-shape offset, the pattern, laid onto the relief, cut into layers, behind the tool block in
// the role's path layer file). Beside it, the baseline of the same run: one plain pass over the
// relief's rows read from its file and written back.
#include "bench/EngineProgram.h"

#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "relief/workspace/ReliefMillingJob.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vumo::bench {
namespace {

constexpr int kSize = 2000;
constexpr float kPitch = 0.05f, kZStep = 0.001f;

struct TJobSetUp {
    BenchFolder folder{"relief-job"};
    bool ok = false;
    TJobSetUp() {
        StartEngineProgram();
        TReliefGrid g;
        std::memset(static_cast<void*>(&g.Header), 0, sizeof g.Header);
        BuildReliefHeader(g.Header, kSize, kSize, 0, 12000, kPitch, kPitch, kZStep, 0, 0, 0,
                          "bench");
        g.Rows.assign(kSize, std::vector<int16_t>(kSize, 0));
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c) {
                const double dx = (c - 800) / 700.0, dy = (r - 1000) / 800.0;
                const double d = dx * dx + dy * dy;
                int16_t v = d < 1 ? int16_t(std::lround(12000 * std::sqrt(1 - d))) : 0;
                if (c > 1600 && r > 300 && r < 1700) v = 6000;
                g.Rows[size_t(r)][size_t(c)] = v;
            }
        ok = WriteAnyReliefGrid(g, kWorkReliefFile, false);
        const struct {
            int16_t index;
            float tip, ball;
        } tools[] = {{0, 3, 0}, {1, 1.5f, 0}, {2, 0, 1}};
        for (const auto& d : tools) {
            TToolRecord t{};
            InitToolRecord(t, 3);
            t.WSt = uint16_t(d.index + 1);
            t.FrS = d.tip, t.FrK = d.ball, t.SnR = d.tip + d.ball, t.FEt = 20;
            t.VXY = 1000, t.EVZ = 300, t.Spd = 18000;
            PutTool(t, d.index);
        }
    }
};

TJobSetUp& SetUp() {
    static TJobSetUp s;
    return s;
}

TReliefRoleRun Run(char letter, int16_t step, int16_t layers) {
    static const Str255 relief = WorkFile(kWorkReliefFile), store = WorkFile(kVekArZw);
    TReliefRoleRun run;
    run.Relief = relief.view();
    run.ContourStore = store.view();
    run.Tolerance = 0.01f;
    run.RampAngle = 30;
    run.Letter = letter;
    run.StepPercent = step;
    run.Layers = layers;
    return run;
}

void BM_ReliefMillingJobThreeRoles(benchmark::State& state) {
    if (!SetUp().ok) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    TToolRecord rough, middle, finish;
    GetTool(0, rough);
    GetTool(1, middle);
    GetTool(2, finish);
    int64_t records = 0;
    for (auto _ : state) {
        const int c1 = MillReliefRole1(Run('B', 60, 3), rough);
        const int c2 = c1 == 0 ? MillReliefRole2(Run('B', 60, 1), middle) : c1;
        TReliefRoleRun last = Run('B', 25, 1);
        const int c3 = c2 == 0 ? MillReliefRole3(last, finish) : c2;
        if (c3 != 0) state.SkipWithError("a role failed");
        records = 0;
        for (int layer : {0, 1, 2}) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(PLayerFileNameBare(layer).str(), ec);
            records += ec ? 0 : int64_t(size / 13);
        }
    }
    state.counters["path_records"] = double(records);
}
BENCHMARK(BM_ReliefMillingJobThreeRoles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The baseline: the relief read whole from its file and written to another.
void BM_PlainPassOverTheRelief(benchmark::State& state) {
    if (!SetUp().ok) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    for (auto _ : state) {
        TReliefGrid g;
        benchmark::DoNotOptimize(LoadAnyReliefGrid(kWorkReliefFile, g));
        benchmark::DoNotOptimize(WriteAnyReliefGrid(g, "RELIEF.COPY", false));
    }
}
BENCHMARK(BM_PlainPassOverTheRelief)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vumo::bench
