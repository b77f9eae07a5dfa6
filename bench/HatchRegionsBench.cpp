// Hatching region by region at 10,000, 100,000 and 1,000,000 points, beside the plain baseline of
// the same run: the input read whole through the record layer and written again. The drawing: a
// square grid of pockets, each an outline of 40 points with a hole of 12 (a million points stay
// below the engine's 45,000 contours that it groups), hatched at 1 mm with each group's contours
// appended. Before timing, the output is checked: the pockets were grouped (not hatched at once),
// and every contour came out once.
#include "bench/BenchFolder.h"
#include "bench/EngineProgram.h"
#include "bench/HeapCount.h"
#include "bench/UsageSplit.h"

#include "kernel/hatch/HatchEngine.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecStatus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vumo;

constexpr double kPi = 3.14159265358979;
constexpr int kOutline = 40, kHole = 12;

void Circle(std::vector<TVectorRecord>& v, double cx, double cy, double r, int n) {
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * (i == n ? 0 : i) / n;
        v.push_back({static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                     static_cast<float>(cx + r * std::cos(a)),
                     static_cast<float>(cy + r * std::sin(a)), 0.0f});
    }
}

struct Files {
    bench::BenchFolder folder{"vumo-hatch-regions-bench"};
    Files() { bench::StartEngineProgram(); }
    std::map<std::string, int64_t> contours; // file name: contours
};

Files& Setup() {
    static Files f;
    return f;
}

// The pockets of that many points as a vector file and as a point file (the name returned),
// written once.
std::string Drawing(int64_t points) {
    Files& f = Setup();
    const std::string name = "P" + std::to_string(points) + ".H2R";
    const std::string vectors = "P" + std::to_string(points) + ".TMP";
    if (!f.contours.count(name)) {
        const int64_t pockets = std::max<int64_t>(1, points / (kOutline + kHole + 2));
        const auto columns = static_cast<int64_t>(std::ceil(std::sqrt(double(pockets))));
        std::vector<TVectorRecord> v;
        for (int64_t k = 0; k < pockets; ++k) {
            const double cx = double(k % columns) * 12, cy = double(k / columns) * 12;
            Circle(v, cx, cy, 5, kOutline);
            Circle(v, cx + 1, cy - 1, 2, kHole);
        }
        SaveRecords(vectors, v, false);
        VectorFileToH2RFile(vectors, name, false);
        f.contours[name] = 2 * pockets;
    }
    return name;
}

// The input's records as vector records, read whole and written again.
void BM_Baseline_ReadWrite(benchmark::State& state) {
    const std::string name = Drawing(state.range(0));
    const std::string vectors = "P" + std::to_string(state.range(0)) + ".TMP";
    const int64_t before = bench::StartPeak();
    static std::map<int64_t, bench::TUsage> sizes;
    const bench::TUsageSplit usage;
    for (auto _ : state) {
        std::vector<TVectorRecord> v;
        LoadRecords(vectors, v);
        SaveRecords("COPY.TMP", v, false);
        benchmark::DoNotOptimize(v.data());
    }
    usage.Report(state, sizes, state.range(0));
    state.counters["contours"] = double(Setup().contours[name]);
    bench::ReportPeak(state, before);
}

void BM_HatchByRegions(benchmark::State& state) {
    const std::string name = Drawing(state.range(0));
    static constexpr THatchScratch kScratch{"BAND.TMP", "POINTS.TMP", "LINES.TMP", "SAVED.TMP"};
    THatchParams p{};
    p.Spacing = 1;
    p.OwnExtents = 1;
    p.Connect = 1;
    auto run = [&] {
        uint8_t err = 0;
        ResultCode = 0;
        TNoProgress none;
        HatchFillByRegions(name, "OUT.H2R", -1, err, HatchRegionsAppendContours, p, kScratch, none);
        return err == HatchOk && ResultCode != 101;
    };
    // The check: grouped, and the contours' points each came out once after the hatch.
    if (!run()) return state.SkipWithError("the hatch by regions failed or did not group");
    std::vector<TVectorRecord> in, out;
    LoadRecords("P" + std::to_string(state.range(0)) + ".TMP", in);
    H2RFileToVectorFile("OUT.H2R", "OUT.TMP", false);
    LoadRecords("OUT.TMP", out);
    // The records are packed: their coordinates are copied out before they are compared.
    auto key = [](const TVectorRecord& r) { return std::pair<float, float>(+r.X, +r.Y); };
    std::map<std::pair<float, float>, int64_t> points;
    for (const TVectorRecord& r : in) ++points[key(r)];
    for (const TVectorRecord& r : out) {
        auto at = points.find(key(r));
        if (at != points.end()) --at->second;
    }
    for (const auto& [point, left] : points)
        if (left > 0) return state.SkipWithError("a contour point is missing from the output");
    const int64_t before = bench::StartPeak();
    static std::map<int64_t, bench::TUsage> sizes;
    const bench::TUsageSplit usage;
    for (auto _ : state)
        if (!run()) return state.SkipWithError("the hatch by regions failed");
    usage.Report(state, sizes, state.range(0));
    state.counters["contours"] = double(Setup().contours[name]);
    state.counters["out_records"] = double(out.size());
    bench::ReportPeak(state, before);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

BENCHMARK(BM_Baseline_ReadWrite)->Apply(Sizes);
BENCHMARK(BM_HatchByRegions)->Apply(Sizes);
