// Contour merging of two sets of 100,000 records each (the union of two grids of overlapping
// circles), the closing of that union's pieces on its own (also at 1,000,000 records a set), and
// the automatic sorting of 10,000 contours, each beside a plain baseline measured in the same
// run: reading and writing the same records without any geometry.
#include "bench/BenchFolder.h"
#include "bench/EngineProgram.h"
#include "bench/HeapCount.h"

#include "construct/ContourMerge.h"
#include "construct/PathSort.h"
#include "kernel/paths/ContourClosing.h"
#include "state/ErrorCodes.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecUtils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace vumo;

// Circles of 50 records on a grid: 2000 circles are 100,000 records.
std::vector<TVectorRecord> CircleGrid(int circles, double dx, double dy) {
    std::vector<TVectorRecord> v;
    const int columns = 50;
    for (int c = 0; c < circles; ++c) {
        const double cx = (c % columns) * 10.0 + dx, cy = (c / columns) * 10.0 + dy;
        for (int i = 0; i < 50; ++i) {
            const double a = 2 * 3.14159265358979 * (i == 49 ? 0 : i) / 49;
            v.push_back({static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                         static_cast<float>(cx + 4 * std::cos(a)),
                         static_cast<float>(cy + 4 * std::sin(a)), 0.0f});
        }
    }
    return v;
}

std::vector<TVectorRecord> ScatteredSquares(int n) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0, 2000);
    std::vector<TVectorRecord> v;
    for (int k = 0; k < n; ++k) {
        const float x = u(rng), y = u(rng);
        for (const auto& [px, py] : {std::pair{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}})
            v.push_back(
                {static_cast<uint8_t>(v.size() % 5 == 0 ? OpMove : OpLine), x + px, y + py, 0.0f});
    }
    return v;
}

struct Files {
    bench::BenchFolder folder{"vumo-contour-bench"};
    bool ok = false;
    Files() {
        bench::StartEngineProgram();
        ok = SaveRecords("A.TMP", CircleGrid(2000, 0, 0), false) &&
             SaveRecords("B.TMP", CircleGrid(2000, 3, 3), false);
    }
};

Files& Setup() {
    static Files f;
    return f;
}

void BM_Baseline_ReadAndWriteBothSets(benchmark::State& state) {
    Setup();
    const int64_t before = bench::StartPeak();
    for (auto _ : state) {
        std::vector<TVectorRecord> a, b;
        LoadRecords("A.TMP", a);
        LoadRecords("B.TMP", b);
        a.insert(a.end(), b.begin(), b.end());
        SaveRecords("R.TMP", a, false);
        benchmark::DoNotOptimize(a.data());
    }
    bench::ReportPeak(state, before);
}

void BM_MergeUnion100k(benchmark::State& state) {
    Setup();
    const int64_t before = bench::StartPeak();
    int32_t records = 0;
    for (auto _ : state) {
        PendingErrorCode = Code(ErrorCode::None);
        if (!BooleanContourFiles("A.TMP", "B.TMP", "R.TMP", 2, 2, false))
            state.SkipWithError("the merge failed");
        records = VectorFileRecordCount("R.TMP");
    }
    state.counters["result_records"] = records;
    bench::ReportPeak(state, before);
}

// The pieces the union closes: those of each set outside the other, the first set's first.
std::vector<TVectorRecord> UnionPieces(int circles) {
    std::vector<TVectorRecord> pieces;
    if (!SaveRecords("CA.TMP", CircleGrid(circles, 0, 0), false) ||
        !SaveRecords("CB.TMP", CircleGrid(circles, 3, 3), false))
        return pieces;
    for (const auto& [a, b] : {std::pair{"CA.TMP", "CB.TMP"}, std::pair{"CB.TMP", "CA.TMP"}}) {
        std::vector<TVectorRecord> part;
        if (!BooleanContourFiles(a, b, "CR.TMP", 2, 0, false) || !LoadRecords("CR.TMP", part))
            return {};
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    return pieces;
}

// The closing of the union's pieces in memory, as the union runs it (stepwise from 0.01 to 40
// without exact joins). The digest of the result lets two builds be checked equal.
void BM_CloseUnionPieces(benchmark::State& state) {
    Setup();
    const std::vector<TVectorRecord> pieces = UnionPieces(static_cast<int>(state.range(0) / 50));
    if (pieces.empty()) return state.SkipWithError("no pieces");
    std::vector<TVectorRecord> v;
    for (auto _ : state) {
        v = pieces;
        if (!CloseContoursStepwise(v, false, 0.01, 40.0))
            return state.SkipWithError("the closing failed");
    }
    uint64_t digest = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(v.data());
    for (size_t i = 0; i < v.size() * sizeof(TVectorRecord); ++i)
        digest = (digest ^ bytes[i]) * 1099511628211ull;
    state.counters["pieces_records"] = static_cast<double>(pieces.size());
    state.counters["digest_low24"] = static_cast<double>(digest & 0xFFFFFF);
}

void BM_Baseline_TravelOf10kContours(benchmark::State& state) {
    Setup();
    const std::vector<TVectorRecord> src = ScatteredSquares(10000);
    const int64_t before = bench::StartPeak();
    for (auto _ : state) {
        std::vector<TVectorRecord> v = src;
        benchmark::DoNotOptimize(PresentTravel(v));
    }
    bench::ReportPeak(state, before);
}

void BM_Sort10kContours(benchmark::State& state) {
    Setup();
    const std::vector<TVectorRecord> src = ScatteredSquares(10000);
    const int64_t before = bench::StartPeak();
    float travel = 0;
    for (auto _ : state) {
        std::vector<TVectorRecord> v = src;
        if (SortPathsShortestTravel(v) != 0) state.SkipWithError("the sort failed");
        travel = PresentTravel(v);
    }
    state.counters["travel_before_mm"] = PresentTravel(src);
    state.counters["travel_after_mm"] = travel;
    bench::ReportPeak(state, before);
}

} // namespace

BENCHMARK(BM_Baseline_ReadAndWriteBothSets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeUnion100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CloseUnionPieces)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_TravelOf10kContours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort10kContours)->Unit(benchmark::kMillisecond)->Iterations(1);
