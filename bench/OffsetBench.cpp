// The contour offset engine on realistic sizes. Text of 100,000 points (the closed strokes of the
// shipped fonts, letters with holes among them, glyphs whose strokes cross left out, tiled into
// lines) prepared once by stage 1 and
// cut into 100 rings, each chained into closed paths, at a small and a large offset; and one
// offset of a drawing of 1,000,000 points. Beside each, the plain baseline of the same run:
// the same points read whole through the record layer. Peak memory is the most heap held at
// once while a benchmark runs, counted by the allocation functions of this program. The points
// are each benchmark's argument; the 1,000 points of text and the 10,000 of the drawing first are
// the smoke run's.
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
#include <map>
#include <string>
#include <vector>

using namespace vumo;

namespace {

constexpr int kTextPoints = 100000;
constexpr int kDrawingPoints = 1000000;
// The smoke run's sizes, first in each benchmark's list.
constexpr int kSmokeTextPoints = 1000, kSmokeDrawingPoints = 10000;
constexpr int kRings = 100;

struct Folder {
    bench::BenchFolder folder{"vumo-offset-bench"};
    bool ok = false;
    TRecordArray line{}; // the oriented alphabet: one line of the text
    std::map<int64_t, int64_t> textRecords, drawingRecords;
    ~Folder() { FreeRecordArray(line); }
};

// The closed strokes of the printable characters of a few shipped fonts, 20 mm high, oriented
// (outlines counter-clockwise, holes clockwise): one line of the text.
bool WriteAlphabet(const std::filesystem::path& programFolder, TRecordArray& oriented) {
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
    LoadRecordArray("ORIENTED.TMP", oriented);
    return oriented.Count > 0;
}

Folder& Files() {
    static Folder f;
    static bool made = false;
    if (made) return f;
    made = true;
    const std::filesystem::path programFolder = bench::StartEngineProgram();
    f.ok = WriteAlphabet(programFolder, f.line);
    return f;
}

// The text of at least this many points, written when first asked for: whole lines tiled 30 mm
// apart; below one line's points, the line's first whole contours.
std::string TextFile(int64_t points) {
    Folder& f = Files();
    const std::string name = "TEXT" + std::to_string(points) + ".TMP";
    if (f.textRecords.count(points) != 0) return name;
    std::vector<TVectorRecord> text;
    for (int line = 0; static_cast<int64_t>(text.size()) < points; ++line)
        for (int32_t i = 0; i < f.line.Count; ++i) {
            TVectorRecord r = f.line.Items[i];
            if (points < f.line.Count && r.Op == OpMove &&
                static_cast<int64_t>(text.size()) >= points)
                break;
            r.Y -= 30.0f * static_cast<float>(line);
            text.push_back(r);
        }
    TRecordArray t{text.data(), static_cast<int32_t>(text.size()),
                   static_cast<int32_t>(text.size())};
    int32_t written = 0;
    SaveRecordArray(name, t, written);
    f.textRecords[points] = written;
    return name;
}

// Star-shaped contours of 1,000 points each, in rows of 40, as many as the points asked for
// (1,000 of them at a million), written when first asked for.
std::string DrawingFile(int64_t points) {
    Folder& f = Files();
    const std::string name = "DRAWING" + std::to_string(points) + ".TMP";
    if (f.drawingRecords.count(points) != 0) return name;
    std::vector<TVectorRecord> d;
    d.reserve(static_cast<size_t>(points + points / 1000));
    const double pi = 3.14159265358979323846;
    for (int s = 0; s < points / 1000; ++s) {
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
    SaveRecordArray(name, a, written);
    f.drawingRecords[points] = written;
    return name;
}

// The smoke run's size first, then the measured one.
void TextSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("points")->Arg(kSmokeTextPoints)->Arg(kTextPoints)->Unit(benchmark::kMillisecond);
}
void DrawingSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("points")->Arg(kSmokeDrawingPoints)->Arg(kDrawingPoints);
    b->Unit(benchmark::kMillisecond);
}

// Stage 1 at the largest distance, then 100 rings from a hundredth of it up to it, each chained.
void RingsOfText(benchmark::State& state, float distance) {
    Folder& f = Files();
    if (!f.ok) {
        state.SkipWithError("the shipped fonts were not found in the program folder");
        return;
    }
    const std::string text = TextFile(state.range(0));
    const int64_t before = bench::StartPeak();
    const float dw = OffsetWorkDistanceNoBox(distance);
    int64_t ringRecords = 0;
    for (auto _ : state) {
        PendingErrorCode = Code(ErrorCode::None);
        OffsetContours(text, 0, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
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
    state.counters["points"] = static_cast<double>(f.textRecords[state.range(0)]);
    state.counters["ring_records"] = static_cast<double>(ringRecords);
    bench::ReportPeak(state, before);
}

void BM_TextStage1And100Rings_Small(benchmark::State& state) {
    RingsOfText(state, 0.1f);
}
BENCHMARK(BM_TextStage1And100Rings_Small)->Apply(TextSizes)->Iterations(1);

void BM_TextStage1And100Rings_Large(benchmark::State& state) {
    RingsOfText(state, 1.5f);
}
BENCHMARK(BM_TextStage1And100Rings_Large)->Apply(TextSizes)->Iterations(1);

// The plain baseline: the same points read whole through the record layer.
void ReadBaseline(benchmark::State& state, const std::string& file, int64_t points) {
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
    const std::string text = TextFile(state.range(0));
    ReadBaseline(state, text, Files().textRecords[state.range(0)]);
}
BENCHMARK(BM_TextReadBaseline)->Apply(TextSizes);

void BM_DrawingSingleOffset(benchmark::State& state) {
    Folder& f = Files();
    const std::string drawing = DrawingFile(state.range(0));
    const int64_t before = bench::StartPeak();
    const float dt = 0.5f, dw = OffsetWorkDistanceNoBox(dt);
    for (auto _ : state) {
        PendingErrorCode = Code(ErrorCode::None);
        OffsetContours(drawing, 1, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
        if (PendingErrorCode != 0) {
            state.SkipWithError("stage 1 failed");
            return;
        }
        OffsetAndChain("", "OFFSET.TMP", 1, dw, dt, -1);
    }
    state.counters["points"] = static_cast<double>(f.drawingRecords[state.range(0)]);
    state.counters["offset_records"] = static_cast<double>(VectorFileRecordCount("OFFSET.TMP"));
    bench::ReportPeak(state, before);
}
BENCHMARK(BM_DrawingSingleOffset)->Apply(DrawingSizes)->Iterations(1);

void BM_DrawingReadBaseline(benchmark::State& state) {
    const std::string drawing = DrawingFile(state.range(0));
    ReadBaseline(state, drawing, Files().drawingRecords[state.range(0)]);
}
BENCHMARK(BM_DrawingReadBaseline)->Apply(DrawingSizes);

} // namespace
