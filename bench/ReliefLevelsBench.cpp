// Level machining on a 2000 x 2000 relief (pitch 0.05 mm, 100 mm square): a dome 12 mm high with
// a raised step beside it. The level-by-level clearing of layer machining in 100 levels (parallel
// lines 1 mm apart) and Z-level machining in 1000 layers (one hatch direction, lines 0.5 mm
// apart), each as its engine runs from the relief file to the path file. Beside them, the
// baseline of the same run: one slice of the relief traced into contours. The relief's side is the
// argument (the shapes scale with it, the depth stays); the 200 x 200 relief first, with 100
// Z-level layers, is the smoke run's.
#include "bench/EngineProgram.h"

#include "relief/core/ReliefSlicing.h"
#include "relief/machining/ReliefLevels.h"
#include "relief/machining/ReliefZLevels.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::bench {
namespace {

constexpr int kSmokeSize = 200, kSize = 2000;
constexpr float kPitch = 0.05f, kZStep = 0.001f, kDepth = 12.0f;

struct TLevelsSetUp {
    BenchFolder folder{"relief-levels"};
    int size = 0;
    bool ok = false;
    TReliefHeader header{};
    TExtentsPair extents{};
    TLevelsSetUp() { StartEngineProgram(); }
    // The working relief of this side, its shapes placed as on the 2000 x 2000 one.
    void Write(int side) {
        const double k = double(side) / kSize;
        TReliefGrid g;
        std::memset(static_cast<void*>(&g.Header), 0, sizeof g.Header);
        BuildReliefHeader(g.Header, side, side, 0, 12000, kPitch, kPitch, kZStep, 0, 0, 0, "bench");
        g.Rows.assign(size_t(side), std::vector<int16_t>(size_t(side), 0));
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const double dx = (c - 800 * k) / (700 * k), dy = (r - 1000 * k) / (800 * k);
                const double d = dx * dx + dy * dy;
                int16_t v = d < 1 ? int16_t(std::lround(12000 * std::sqrt(1 - d))) : 0;
                if (c > 1600 * k && r > 300 * k && r < 1700 * k) v = 6000;
                g.Rows[size_t(r)][size_t(c)] = v;
            }
        ok = WriteAnyReliefGrid(g, kWorkReliefFile, false);
        header = g.Header;
        extents.Min = {1, 0, 0, 0};
        extents.Max = {5, (side - 1) * kPitch, (side - 1) * kPitch, kDepth};
        size = side;
    }
};

// The set-up with the relief of the size asked for, written afresh when the size changes.
TLevelsSetUp& SetUp(int64_t side) {
    static TLevelsSetUp s;
    if (s.size != side) s.Write(int(side));
    return s;
}

int64_t Records(const char* file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : int64_t(size / 13);
}

void BM_LayerMachiningEngine100Levels(benchmark::State& state) {
    const TLevelsSetUp& setUp = SetUp(state.range(0));
    if (!setUp.ok) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    static const Str255 ringSource = WorkFile(kVekAR11), ringWork = WorkFile(kVekAR8);
    const TReliefLevelFiles files{.Relief = kWorkReliefFile,
                                  .Bitmap = kScanBitmapFile,
                                  .Swap = kScanWorkBitmapFile,
                                  .Contours = kVekAR2,
                                  .Kept = kVekAR1,
                                  .Work3 = kVekAR3,
                                  .Work4 = kVekAR4,
                                  .RingSource = ringSource.view(),
                                  .RingWork = ringWork.view(),
                                  .Rings = kVekAR10,
                                  .BoundaryWork = kVekAR12,
                                  .HatchInput = kVekH2R0,
                                  .HatchOutput = kVekH2R1,
                                  .HatchBand = kHatchBandLinesFile,
                                  .Frame = ""};
    TReliefLevelSettings s;
    s.Letter = 'N';
    s.Colour = -1;
    s.LevelCount = 100;
    s.Spacing = 1;
    s.Allowance = 0.2f;
    s.WallAngle = 60;
    TNoProgress none;
    int64_t records = 0;
    for (auto _ : state) {
        CreateEmptyFileQ("LEVELS.TMP");
        const TReliefLevelsResult r =
            MillReliefByLevels("LEVELS.TMP", files, s, setUp.header, setUp.extents, none);
        if (r.Error != ErrorCode::None) state.SkipWithError("the level run failed");
        records = Records("LEVELS.TMP");
        state.counters["levels_cut"] = double(r.LevelsCut);
    }
    state.counters["path_records"] = double(records);
}
BENCHMARK(BM_LayerMachiningEngine100Levels)
    ->ArgName("size")
    ->Arg(kSmokeSize)
    ->Arg(kSize)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// range(1): the layers (1000 on the large relief; the smoke run's 100 on its small one).
void BM_ZLevelEngine(benchmark::State& state) {
    const TLevelsSetUp& setUp = SetUp(state.range(0));
    if (!setUp.ok) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    const TZLevelFiles files{.Relief = kWorkReliefFile,
                             .Bitmap = kScanBitmapFile,
                             .Swap = kScanWorkBitmapFile,
                             .Contours = kVekAR2,
                             .Work3 = kVekAR3,
                             .Work4 = kVekAR4,
                             .HatchInput = kVekH2R0,
                             .HatchOutput = kVekH2R1,
                             .HatchBand = kHatchBandLinesFile};
    TZLevelSettings s;
    s.LineDistance = 0.5f;
    s.Directions = 1;
    s.ZStep = kDepth / float(state.range(1));
    TNoProgress none;
    int64_t records = 0;
    for (auto _ : state) {
        CreateEmptyFileQ("ZLEVELS.TMP");
        const TZLevelResult r =
            MillReliefZLevelsIn("ZLEVELS.TMP", files, s, setUp.extents, kPitch, kPitch, none);
        if (r.Error != ErrorCode::None) state.SkipWithError("the Z-level run failed");
        records = Records("ZLEVELS.TMP");
        state.counters["layers"] = double(r.LayersDone);
    }
    state.counters["path_records"] = double(records);
}
BENCHMARK(BM_ZLevelEngine)
    ->ArgNames({"size", "layers"})
    ->Args({kSmokeSize, 100})
    ->Args({kSize, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The baseline: one slice of the same relief half way down, traced along its pixel edges.
void BM_OneSliceAndTrace(benchmark::State& state) {
    if (!SetUp(state.range(0)).ok) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    TReliefTraceRequest request;
    request.Bitmap = kScanBitmapFile;
    request.Swap = kScanWorkBitmapFile;
    request.Output = "SLICE.TMP";
    TNoProgress none;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SliceReliefFileToContoursIn(kWorkReliefFile, kDepth / 2, request, none));
    state.counters["path_records"] = double(Records("SLICE.TMP"));
}
BENCHMARK(BM_OneSliceAndTrace)
    ->ArgName("size")
    ->Arg(kSmokeSize)
    ->Arg(kSize)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace vumo::bench
