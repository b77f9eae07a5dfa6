// The mirror crest over a relief of 100 mm square at 1000 x 1000 to 4000 x 4000 points inside a
// contour of 5,000 segments (a wavy ring round the middle of the relief) with a crest across it,
// by each measuring rule at column step 1 (and at step 4 on 2000 x 2000), beside a plain fill of
// the ring at each size (the growth with the size is the time over the fill's) and the combine
// of a 2000 x 2000 grid into the working relief, in the same run, on one thread, with the peak
// heap of each. The grid is first checked equal to the one the contours' bucket search gives point
// by point (at the sizes up to 1000). Each rule's growth from 1000 x 1000 is reported.
#include "bench/GeneratorBaseline.h"
#include "bench/RatioGuard.h"
#include "bench/SquareGrid.h"
#include "relief/core/GeneratorInput.h"
#include "relief/generators/MirrorCrest.h"

#include "platform/Rounding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("mirror_crest_bench");
    return s;
}

// A closed ring of 5,000 segments about (50, 50): radius 40 mm with a ripple of 2 mm.
std::vector<TVectorRecord> WavyRing() {
    constexpr int kSegments = 5000;
    std::vector<TVectorRecord> r;
    for (int i = 0; i <= kSegments; ++i) {
        const double a = 2 * M_PI * (i % kSegments) / kSegments;
        const double rad = 40 + 2 * std::sin(37 * a);
        r.push_back({uint8_t(i == 0 ? OpMove : OpLine), float(50 + rad * std::cos(a)),
                     float(50 + rad * std::sin(a)), 0});
    }
    return r;
}

// A crest of three segments across the ring, its factor rising from 0.5 to 1.
std::vector<TVectorRecord> Crest() {
    return {{OpMove, 25, 40, 0},
            {OpLine3D, 25, 40, 0.5f},
            {OpLine3D, 45, 55, 0.7f},
            {OpLine3D, 60, 50, 0.85f},
            {OpLine3D, 75, 62, 1}};
}

TProfileCurve Profile() {
    TProfileCurve c;
    BuildProfileCurve({{1, 0, 0}, {5, 5, 2}}, c);
    return c;
}

// The grid as the contours' bucket search alone gives it, point by point on the same scan rows:
// what the kernel's quicker searches must match.
TGeneratorGrid BucketSearchGrid(int64_t size, const std::vector<TVectorRecord>& ring,
                                const TExtentsPairH2R& bounds,
                                const std::vector<TVectorRecord>& crest,
                                const TProfileCurve& profile, const TMirrorCrestValues& v) {
    TGeneratorGrid grid = SquareGrid(size);
    const TMirrorCrestContours index(ring);
    const TMirrorCrestLine line = MakeMirrorCrestLine(crest);
    const TReliefHeader& h = grid.Header;
    TNoProgress none;
    ScanContourRows(grid, ring.data(), int32_t(ring.size()), bounds, TRowScanCrossingRule::Fail,
                    none, 1, [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
                        for (const TColumnSpan& s : spans)
                            for (int32_t j = s.First; j <= s.Last; ++j) {
                                const double x = double(j) * h.PitchX + h.OriginX;
                                const auto z =
                                    MirrorCrestHeight(index, line, profile, v.Rule, x, y, true);
                                if (!z) continue;
                                const double k = RoundHalfEven((*z + v.BaseHeight) / h.ZStep);
                                const auto value = int16_t(std::clamp(k, -32766.0, 32767.0));
                                if (value > row[j]) row[j] = value;
                            }
                    });
    return grid;
}

void BM_MirrorCrest(benchmark::State& state) {
    std::vector<TVectorRecord> ring = WavyRing();
    TExtentsPairH2R bounds{};
    GetRecordListBounds(ring.data(), int32_t(ring.size()), bounds);
    const std::vector<TVectorRecord> crest = Crest();
    const TProfileCurve profile = Profile();
    TMirrorCrestValues v;
    v.Rule = uint8_t(state.range(1));
    v.ColumnStep = int32_t(state.range(2));
    TNoProgress none;
    // Checked equal first, at the sizes where the point-by-point search takes a second or less.
    if (state.range(0) <= 1000 && v.ColumnStep == 1) {
        TGeneratorGrid grid = SquareGrid(state.range(0));
        RasterizeMirrorCrestGrid(grid, ring, bounds, crest, profile, v, none, 1);
        if (grid.Cells != BucketSearchGrid(state.range(0), ring, bounds, crest, profile, v).Cells)
            state.SkipWithError("the grid differs from the bucket search's");
    }
    const int64_t before = StartPeak();
    TLeastCpu kernel;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = SquareGrid(state.range(0));
        state.ResumeTiming();
        kernel.Time([&] {
            if (RasterizeMirrorCrestGrid(grid, ring, bounds, crest, profile, v, none, 1) !=
                TGeneratorInputError::None)
                state.SkipWithError("the scan failed");
        });
        benchmark::DoNotOptimize(grid.Cells.data());
    }
    ReportPeak(state, before);
    // The growth from 1000 x 1000 on, of each rule at column step 1.
    static std::map<int, std::map<int, double>> seconds;
    if (state.range(0) >= 1000 && v.ColumnStep == 1)
        ReportGrowth(state, seconds[v.Rule], int(state.range(0)), kernel);
    state.counters["segments"] = 5000;
}
// The smallest size first: the smoke run takes it.
BENCHMARK(BM_MirrorCrest)
    ->ArgNames({"size", "rule", "step"})
    ->Args({250, 2, 1})
    ->ArgsProduct({{1000, 2000, 4000}, {1, 2, 3}, {1}})
    ->ArgsProduct({{2000}, {1, 2, 3}, {4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The ring filled with one value by the same scan lines, at each size.
void BM_PlainFillOfTheRing(benchmark::State& state) {
    std::vector<TVectorRecord> ring = WavyRing();
    TExtentsPairH2R bounds{};
    GetRecordListBounds(ring.data(), int32_t(ring.size()), bounds);
    TNoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = SquareGrid(state.range(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            FillBetweenContours(grid, ring.data(), int32_t(ring.size()), bounds, 1000, true, none));
    }
}
BENCHMARK(BM_PlainFillOfTheRing)
    ->ArgName("size")
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_CombineOfTheSameGrid(benchmark::State& state) {
    MeasureCombineBaseline(state, SetUp());
}
BENCHMARK(BM_CombineOfTheSameGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace vumo::bench
