// The contour offset engine on realistic sizes. Text of 100,000 points (the closed strokes of the
// shipped fonts, letters with holes among them, glyphs whose strokes cross left out, tiled into
// lines) prepared once by stage 1 and
// cut into 100 rings, each chained into closed paths, at a small and a large offset; and one
// offset of a drawing of 1,000,000 points. Beside each, the plain baseline of the same run:
// the same points read whole through the record layer. Peak memory is the most heap held at
// once while a benchmark runs, counted by the allocation functions of this program.
#include "fonts/HZE.h"
#include "kernel/fonts/HZE_render.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"
#include "state/ProgramState.h"
#include "vectordata/VecUtils.h"

#include "bench/BenchFolder.h"
#include "bench/EngineProgram.h"
#include "bench/GlyphContours.h"
#include "bench/HeapCount.h"
#include "platform/ParamDefaults.h"
#include "state/ErrorCodes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace vumo;

namespace {

constexpr int kTextPoints = 100000;
constexpr int kDrawingPoints = 1000000;
constexpr int kRings = 100;

struct Folder {
    bench::BenchFolder folder{"vumo-offset-bench"};
    bool ok = false;
    int64_t textRecords = 0, drawingRecords = 0;
};

// The closed strokes of the printable characters of a few shipped fonts, 20 mm high, oriented
// (outlines counter-clockwise, holes clockwise), then tiled into lines until 100,000 points.
bool WriteText(const std::filesystem::path& programFolder, int64_t& records) {
    std::vector<TVectorRecord> alphabet;
    float x = 0;
    for (const char* font : {"DUPLEX.HZE", "TRIPLEX.HZE", "G1500010.HZE", "GOTHIC.HZE"}) {
        std::filesystem::copy_file(programFolder / font, font,
                                   std::filesystem::copy_options::overwrite_existing);
        if (!SelectTextFont(font)) return false;
        for (int c = 33; c < 127; ++c) {
            bench::AppendGlyphContours(static_cast<uint8_t>(c), x, 0, 2, alphabet);
            x += 22;
        }
        FreeFontBuffers();
    }
    TRecordArray a{alphabet.data(), static_cast<int32_t>(alphabet.size()),
                   static_cast<int32_t>(alphabet.size())};
    int32_t written = 0;
    SaveRecordArray("ALPHA.TMP", a, written);
    // One more check over the whole alphabet: glyphs placed side by side must not touch.
    TNoProgress none;
    if (HasSelfIntersections("ALPHA.TMP", 0, none)) return false;
    CreateEmptyFile("ORIENTED.TMP");
    OrientPathsAppend("ALPHA.TMP", "ORIENTED.TMP", 0, false, true, none);
    TRecordArray oriented{};
    LoadRecordArray("ORIENTED.TMP", oriented);
    if (oriented.Count <= 0) return false;
    std::vector<TVectorRecord> text;
    for (int line = 0; static_cast<int64_t>(text.size()) < kTextPoints; ++line)
        for (int32_t i = 0; i < oriented.Count; ++i) {
            TVectorRecord r = oriented.Items[i];
            r.Y -= 30.0f * static_cast<float>(line);
            text.push_back(r);
        }
    FreeRecordArray(oriented);
    TRecordArray t{text.data(), static_cast<int32_t>(text.size()),
                   static_cast<int32_t>(text.size())};
    SaveRecordArray("TEXT.TMP", t, written);
    records = written;
    return written > 0;
}

// 1,000 star-shaped contours of 1,000 points each, in rows.
int64_t WriteDrawing() {
    std::vector<TVectorRecord> d;
    d.reserve(kDrawingPoints + 1000);
    const double pi = 3.14159265358979323846;
    for (int s = 0; s < kDrawingPoints / 1000; ++s) {
        const double cx = (s % 40) * 30.0, cy = (s / 40) * 30.0;
        for (int i = 0; i <= 1000; ++i) {
            const double a = 2 * pi * (i % 1000) / 1000, r = 10 + 2 * std::sin(7 * a + s);
            d.push_back(TVectorRecord{static_cast<uint8_t>(i == 0 ? OpMove : OpLine),
                                      static_cast<float>(cx + r * std::cos(a)),
                                      static_cast<float>(cy + r * std::sin(a)), 0.0f});
        }
    }
    TRecordArray a{d.data(), static_cast<int32_t>(d.size()), static_cast<int32_t>(d.size())};
    int32_t written = 0;
    SaveRecordArray("DRAWING.TMP", a, written);
    return written;
}

Folder& Files() {
    static Folder f;
    static bool made = false;
    if (made) return f;
    made = true;
    const std::filesystem::path programFolder = bench::StartEngineProgram();
    f.ok = WriteText(programFolder, f.textRecords);
    f.drawingRecords = WriteDrawing();
    return f;
}

// Stage 1 at the largest distance, then 100 rings from a hundredth of it up to it, each chained.
void RingsOfText(benchmark::State& state, float distance) {
    Folder& f = Files();
    if (!f.ok) {
        state.SkipWithError("the shipped fonts were not found in the program folder");
        return;
    }
    const int64_t before = bench::StartPeak();
    const float dw = OffsetWorkDistanceNoBox(distance);
    int64_t ringRecords = 0;
    for (auto _ : state) {
        PendingErrorCode = Code(ErrorCode::None);
        OffsetContours("TEXT.TMP", 0, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
        if (PendingErrorCode != 0) {
            state.SkipWithError("stage 1 failed");
            return;
        }
        ringRecords = 0;
        for (int k = 1; k <= kRings; ++k) {
            DeleteFileIfExists("RING.TMP");
            OffsetAndChain("", "RING.TMP", 0, dw, distance * static_cast<float>(k) / kRings, -1);
            PendingErrorCode =
                Code(ErrorCode::None); // a ring that finds nothing left ends with "no data"
            if (!FileExistsWild("RING.TMP")) continue;
            ringRecords += VectorFileRecordCount("RING.TMP");
        }
    }
    state.counters["points"] = static_cast<double>(f.textRecords);
    state.counters["ring_records"] = static_cast<double>(ringRecords);
    bench::ReportPeak(state, before);
}

void BM_TextStage1And100Rings_Small(benchmark::State& state) {
    RingsOfText(state, 0.1f);
}
BENCHMARK(BM_TextStage1And100Rings_Small)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TextStage1And100Rings_Large(benchmark::State& state) {
    RingsOfText(state, 1.5f);
}
BENCHMARK(BM_TextStage1And100Rings_Large)->Unit(benchmark::kMillisecond)->Iterations(1);

// The plain baseline: the same points read whole through the record layer.
void ReadBaseline(benchmark::State& state, const char* file, int64_t points) {
    const int64_t before = bench::StartPeak();
    for (auto _ : state) {
        TRecordArray a{};
        LoadRecordArray(file, a);
        benchmark::DoNotOptimize(a.Items);
        FreeRecordArray(a);
    }
    state.counters["points"] = static_cast<double>(points);
    bench::ReportPeak(state, before);
}

void BM_TextReadBaseline(benchmark::State& state) {
    ReadBaseline(state, "TEXT.TMP", Files().textRecords);
}
BENCHMARK(BM_TextReadBaseline)->Unit(benchmark::kMillisecond);

void BM_DrawingSingleOffset(benchmark::State& state) {
    Folder& f = Files();
    const int64_t before = bench::StartPeak();
    const float dt = 0.5f, dw = OffsetWorkDistanceNoBox(dt);
    for (auto _ : state) {
        PendingErrorCode = Code(ErrorCode::None);
        OffsetContours("DRAWING.TMP", 1, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
        if (PendingErrorCode != 0) {
            state.SkipWithError("stage 1 failed");
            return;
        }
        OffsetAndChain("", "OFFSET.TMP", 1, dw, dt, -1);
    }
    state.counters["points"] = static_cast<double>(f.drawingRecords);
    state.counters["offset_records"] = static_cast<double>(VectorFileRecordCount("OFFSET.TMP"));
    bench::ReportPeak(state, before);
}
BENCHMARK(BM_DrawingSingleOffset)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DrawingReadBaseline(benchmark::State& state) {
    ReadBaseline(state, "DRAWING.TMP", Files().drawingRecords);
}
BENCHMARK(BM_DrawingReadBaseline)->Unit(benchmark::kMillisecond);

} // namespace
