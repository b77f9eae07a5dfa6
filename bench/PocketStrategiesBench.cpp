// The pocket strategies of vortex milling on a sign: a 200 x 100 mm outline with two lines of
// letters of the shipped fonts as islands, cleared by a 3 mm end mill at 20 % overlap with
// connected lines, one-way lines and contour-parallel rings inside the loops, by the loops and
// finishing pass alone, and the loops along the contours. Each reports the records it wrote.
// Beside them, the plain baseline of the same run: the sign's contours read whole through the
// record layer and written again.
#include "cam/pocket/VortexEngine.h"
#include "fonts/HZE.h"
#include "platform/HGRAF.h"
#include "platform/PendingError.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include "bench/BenchFolder.h"
#include "bench/EngineProgram.h"
#include "bench/GlyphContours.h"
#include "bench/HeapCount.h"
#include "state/ErrorCodes.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace vumo;

namespace {

struct Sign {
    bench::BenchFolder folder{"vumo-pocket-bench"};
    bool ok = false;
    std::vector<TVectorRecord> contours;
};

bool MakeSign(const std::filesystem::path& programFolder, Sign& s) {
    std::filesystem::copy_file(programFolder / "DUPLEX.HZE", "DUPLEX.HZE",
                               std::filesystem::copy_options::overwrite_existing);
    if (!SelectTextFont("DUPLEX.HZE")) return false;
    s.contours = {{OpMove, 0, 0, 0},
                  {OpLine, 200, 0, 0},
                  {OpLine, 200, 100, 0},
                  {OpLine, 0, 100, 0},
                  {OpLine, 0, 0, 0}};
    // Two lines of the glyphs whose strokes close into contours, eight to a line.
    int placed = 0;
    for (int c = 33; c < 127 && placed < 16; ++c) {
        const float x = 14.0f + 22.5f * static_cast<float>(placed % 8);
        const float y = placed < 8 ? 58.0f : 16.0f;
        if (bench::AppendGlyphContours(static_cast<uint8_t>(c), x, y, 1.6f, s.contours)) ++placed;
    }
    FreeFontBuffers();
    View.WorkArea = TAreaRect{{0, -10.0f, -10.0f}, {0, 210.0f, 110.0f}};
    return placed >= 8;
}

Sign& TheSign() {
    static Sign s;
    static bool made = false;
    if (made) return s;
    made = true;
    s.ok = MakeSign(bench::StartEngineProgram(), s);
    return s;
}

void PutSelection(std::vector<TVectorRecord>& recs) {
    TRecordArray a{recs.data(), static_cast<int32_t>(recs.size()),
                   static_cast<int32_t>(recs.size())};
    int32_t written = 0;
    SaveRecordArray(SelectionFileName().view(), a, written);
}

void Pocket(benchmark::State& state, int method, bool along) {
    Sign& s = TheSign();
    if (!s.ok) {
        state.SkipWithError("the shipped fonts were not found in the program folder");
        return;
    }
    TToolRecord tool{};
    tool.FrS = 1.5f;
    tool.FEt = 2;
    TCamOpSettings op{};
    op.RaisedSunk = 2;
    op.MillingDirection = 1;
    op.ClearingMethod = static_cast<int16_t>(method);
    op.OverlapPercent = 20;
    op.RoundingAngle = 20;
    TMillFeatureSettings f{};
    f.CutOutDirection = 1;
    f.FinishAllowancePct = 10;
    f.LoopRadiusFactor = 1;
    f.LoopPitchPct = 50;
    f.HelixPitchPct = 50;
    f.StartHelix = 'N';
    f.FinalContour = 'J';
    const TVortexValues v = VortexValues(f, op, tool);
    std::vector<TVectorRecord> out;
    const int64_t before = bench::StartPeak();
    for (auto _ : state) {
        out.clear();
        PendingErrorCode = Code(ErrorCode::None);
        TExtentsPairH2R bounds{};
        InitExtentsPairH2R(bounds);
        if (along) {
            AppendTrochoids(s.contours.data(), static_cast<int32_t>(s.contours.size()), kLoopPoints,
                            v.LoopRadius, v.LoopPitch, true, v.HelixPitch, v.Depth, 'N', out,
                            bounds, -1);
        } else {
            PutSelection(s.contours);
            VortexRingAndClearing(op, f, tool, out, bounds, -1);
        }
        if (PendingErrorCode > 0) {
            state.SkipWithError(
                ("the pocket failed with " + std::to_string(PendingErrorCode)).c_str());
            return;
        }
    }
    state.counters["contour_records"] = static_cast<double>(s.contours.size());
    state.counters["path_records"] = static_cast<double>(out.size());
    state.counters["path_bytes"] = static_cast<double>(out.size() * sizeof(TVectorRecord));
    bench::ReportPeak(state, before);
}

void BM_SignPocket_ConnectedLines(benchmark::State& state) {
    Pocket(state, 1, false);
}
BENCHMARK(BM_SignPocket_ConnectedLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SignPocket_OneWayLines(benchmark::State& state) {
    Pocket(state, 2, false);
}
BENCHMARK(BM_SignPocket_OneWayLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SignPocket_ContourRings(benchmark::State& state) {
    Pocket(state, 3, false);
}
BENCHMARK(BM_SignPocket_ContourRings)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SignPocket_LoopsAndFinishOnly(benchmark::State& state) {
    Pocket(state, 4, false);
}
BENCHMARK(BM_SignPocket_LoopsAndFinishOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SignLoopsAlongContours(benchmark::State& state) {
    Pocket(state, 4, true);
}
BENCHMARK(BM_SignLoopsAlongContours)->Unit(benchmark::kMillisecond)->Iterations(1);

// The plain baseline: the sign's contours written and read whole through the record layer.
void BM_SignContours_CopyBaseline(benchmark::State& state) {
    Sign& s = TheSign();
    if (!s.ok) {
        state.SkipWithError("the shipped fonts were not found in the program folder");
        return;
    }
    const int64_t before = bench::StartPeak();
    for (auto _ : state) {
        PutSelection(s.contours);
        TRecordArray a{};
        LoadRecordArray(SelectionFileName().view(), a);
        int32_t written = 0;
        SaveRecordArray("COPY.TMP", a, written);
        FreeRecordArray(a);
    }
    state.counters["records"] = static_cast<double>(s.contours.size());
    bench::ReportPeak(state, before);
}
BENCHMARK(BM_SignContours_CopyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
