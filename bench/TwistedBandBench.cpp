// The twisted band on the word "Relief" over a 2000 x 2000 relief at 0.05 mm: a star and an
// ellipse section swept along the letters' contours, beside the combine of a grid of the same
// size in the same run (time and peak heap of each); and the patch stream of a long band (a
// serpentine of 2 m across the relief, resolution 0.05 mm) written as a patch file, with its size.
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "relief/generators/ShapeOutline.h"
#include "relief/generators/TwistedBand.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <numbers>

namespace vumo::bench {
namespace {

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("twisted_band_bench");
    return s;
}

TTwistedBandSettings Band(int16_t shape, float resolution) {
    TTwistedBandSettings s;
    s.ShapeType = shape;
    s.RadiusX = 0.6f, s.RadiusY = 0.4f;
    s.Twist = float(18 * std::numbers::pi / 180);
    s.Resolution = resolution;
    return s;
}

// 0 an eight-point star, 1 an ellipse, 2 the baseline: a grid of the same size combined into the
// working relief.
void BM_TwistedBand(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    if (!s.ok) state.SkipWithError("no word contours");
    const int64_t mode = state.range(0);
    const TTwistedBandSettings set = Band(mode == 0 ? int16_t(14) : kShapeEllipse, 0.05f);
    TNoProgress progress;
    TGeneratorGrid baseline = s.EmptyGrid();
    const int64_t before = StartPeak();
    for (auto _ : state) {
        if (mode == 2) {
            s.Combine(baseline);
            continue;
        }
        state.PauseTiming();
        TGeneratorGrid grid = s.EmptyGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RasterizeTwistedBandGrid(s.word, set, grid, progress));
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_TwistedBand)
    ->ArgName("mode")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A serpentine of twenty 100 mm runs 5 mm apart: 2 m of path.
std::vector<TVectorRecord> LongPath() {
    std::vector<TVectorRecord> p = {TVectorRecord{OpMove, 0, 2, -1001}};
    for (int k = 0; k < 20; ++k) {
        const float y = 2 + 5.0f * float(k);
        p.push_back(TVectorRecord{OpLine, k % 2 == 0 ? 100.0f : 0.0f, y, 0});
        if (k < 19) p.push_back(TVectorRecord{OpLine, k % 2 == 0 ? 100.0f : 0.0f, y + 5, 0});
    }
    return p;
}

void BM_TwistedBandPatchFile(benchmark::State& state) {
    TGeneratorBenchSetUp& s = SetUp();
    const std::vector<TVectorRecord> path = LongPath();
    const TTwistedBandSettings set = Band(int16_t(14), 0.05f);
    TNoProgress progress;
    int64_t bytes = 0, patches = 0;
    const int64_t before = StartPeak();
    for (auto _ : state) {
        TRecordWriter out(kVekAR2, false);
        patches = 0;
        benchmark::DoNotOptimize(BuildTwistedBandPatches(
            path, set,
            [&](const TBandPatch& p) {
                out.Put(p.data(), p.size());
                ++patches;
                return true;
            },
            progress));
        out.Close();
        bytes = int64_t(std::filesystem::file_size(kVekAR2));
    }
    ReportPeak(state, before);
    state.counters["patches"] = double(patches);
    state.counters["file_MB"] = double(bytes) / 1e6;
    (void)s;
}
BENCHMARK(BM_TwistedBandPatchFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace vumo::bench
