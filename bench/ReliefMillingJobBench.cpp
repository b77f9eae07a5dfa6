// A three-role relief milling job on an N x N relief (pitch 0.05 mm; N given as the argument, 4000
// is 200 mm square): a dome 12 mm high with a raised step beside it, roughed by a 6 mm flat end
// mill in three layers, cleared by a 3 mm one and finished by a 2 mm ball, each role as the job
// command runs it (the tool-shape offset, the pattern, laid onto the relief, cut into layers,
// behind the tool block in the role's path layer file). Beside it, the baseline of the same run
// and size: one plain pass over the relief's rows read from its file and written back. Each role's
// CPU time is a counter; the largest size gives its growth in CPU time over the 1000 x 1000 run
// (16 is linear in the cells). The smallest size is the smoke run's.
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
#include <map>
#include <string>
#include <time.h>

namespace vumo::bench {
namespace {

constexpr float kPitch = 0.05f, kZStep = 0.001f;

struct TJobSetUp {
    BenchFolder folder{"relief-job"};
    int size = 0;
    bool ok = false;
    TJobSetUp() {
        StartEngineProgram();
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
    // The relief of n x n points as the working relief; the shapes scale with n.
    bool WriteRelief(int n) {
        if (n == size) return ok;
        size = n;
        TReliefGrid g;
        std::memset(static_cast<void*>(&g.Header), 0, sizeof g.Header);
        BuildReliefHeader(g.Header, n, n, 0, 12000, kPitch, kPitch, kZStep, 0, 0, 0, "bench");
        g.Rows.assign(size_t(n), std::vector<int16_t>(size_t(n), 0));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const double dx = (c - 0.4 * n) / (0.35 * n), dy = (r - 0.5 * n) / (0.4 * n);
                const double d = dx * dx + dy * dy;
                int16_t v = d < 1 ? int16_t(std::lround(12000 * std::sqrt(1 - d))) : 0;
                if (c > 0.8 * n && r > 0.15 * n && r < 0.85 * n) v = 6000;
                g.Rows[size_t(r)][size_t(c)] = v;
            }
        ok = WriteAnyReliefGrid(g, kWorkReliefFile, false);
        return ok;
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

// The process's CPU seconds (the row kernels' threads included): on a shared machine the time
// that does not count the other programs' turns.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The time of each benchmark at each size, for the growth of the largest over 1000.
std::map<int, double>& Times(const char* name) {
    static std::map<std::string, std::map<int, double>> times;
    return times[name];
}

void PutGrowth(benchmark::State& state, const char* name, int n, double seconds) {
    Times(name)[n] = seconds;
    const auto& t = Times(name);
    if (n == 4000 && t.count(1000) && t.at(1000) > 0)
        state.counters["growth_from_1000"] = seconds / t.at(1000);
}

// A hash of the three path layer files (FNV-1a, 32 bits): runs of two builds wrote the same paths
// when their hashes agree.
uint32_t PathFilesHash() {
    uint32_t hash = 2166136261u;
    for (int layer : {0, 1, 2})
        for (const unsigned char byte : ReadWholeFile(PLayerFileNameBare(layer).str()))
            hash = (hash ^ byte) * 16777619u;
    return hash;
}

void BM_ReliefMillingJobThreeRoles(benchmark::State& state) {
    const int n = int(state.range(0));
    if (!SetUp().WriteRelief(n)) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    TToolRecord rough, middle, finish;
    GetTool(0, rough);
    GetTool(1, middle);
    GetTool(2, finish);
    int64_t records = 0;
    double role[3] = {0, 0, 0}, total = 0;
    for (auto _ : state) {
        double start = CpuSeconds();
        const int c1 = MillReliefRole1(Run('B', 60, 3), rough);
        role[0] = CpuSeconds() - start;
        start = CpuSeconds();
        const int c2 = c1 == 0 ? MillReliefRole2(Run('B', 60, 1), middle) : c1;
        role[1] = CpuSeconds() - start;
        start = CpuSeconds();
        TReliefRoleRun last = Run('B', 25, 1);
        const int c3 = c2 == 0 ? MillReliefRole3(last, finish) : c2;
        role[2] = CpuSeconds() - start;
        if (c3 != 0) state.SkipWithError("a role failed");
        total = role[0] + role[1] + role[2];
        records = 0;
        for (int layer : {0, 1, 2}) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(PLayerFileNameBare(layer).str(), ec);
            records += ec ? 0 : int64_t(size / 13);
        }
    }
    state.counters["path_records"] = double(records);
    state.counters["paths_hash"] = double(PathFilesHash());
    for (int i = 0; i < 3; ++i) state.counters["role" + std::to_string(i + 1) + "_s"] = role[i];
    PutGrowth(state, "job", n, total);
}
// The sizes, smallest first, timed in milliseconds of the whole process's CPU and of the clock.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("n")->Arg(200)->Arg(1000)->Arg(2000)->Arg(4000);
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_ReliefMillingJobThreeRoles)->Apply(Sizes)->Iterations(1);

// The baseline: the relief read whole from its file and written to another.
void BM_PlainPassOverTheRelief(benchmark::State& state) {
    const int n = int(state.range(0));
    if (!SetUp().WriteRelief(n)) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        TReliefGrid g;
        benchmark::DoNotOptimize(LoadAnyReliefGrid(kWorkReliefFile, g));
        benchmark::DoNotOptimize(WriteAnyReliefGrid(g, "RELIEF.COPY", false));
        seconds = CpuSeconds() - start;
    }
    PutGrowth(state, "plain", n, seconds);
}
BENCHMARK(BM_PlainPassOverTheRelief)->Apply(Sizes);

} // namespace
} // namespace vumo::bench
