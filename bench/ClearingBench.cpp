// Clearing a pocket on realistic sizes. A 100 x 100 mm pocket with text islands (letters of the
// shipped fonts, 20 mm high, three lines) cleared with contour-parallel rings by a 2 mm tool at a
// step of 0.1 mm and of 1 mm, until the area is used up; and the hatch engine on 20,000 contour
// records (the same letters tiled), with connected and with separate lines at 1 mm and with
// separate lines at 0.1 mm. Beside them, the
// plain baselines of the same run: the result of the clearing and the hatch's input read whole
// through the record layer and written again. Peak memory is the most heap held at once while a
// benchmark runs, counted by the allocation functions of this program.
#include "fonts/HZE.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "vectordata/VecUtils.h"

#include "bench/BenchFolder.h"
#include "bench/EngineProgram.h"
#include "bench/GlyphContours.h"
#include "bench/HeapCount.h"
#include "state/ErrorCodes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace vumo;

namespace {

constexpr int kHatchRecords = 20000;
constexpr float kToolRadius = 1.0f;

struct Folder {
    bench::BenchFolder folder{"vumo-clearing-bench"};
    bool ok = false;
    int64_t pocketRecords = 0, hatchRecords = 0;
};

// Saves the records as a vector file; the number written comes back.
int32_t Save(const char* file, std::vector<TVectorRecord>& recs) {
    TRecordArray a{recs.data(), static_cast<int32_t>(recs.size()),
                   static_cast<int32_t>(recs.size())};
    int32_t written = 0;
    SaveRecordArray(file, a, written);
    return written;
}

// Twelve letters in three lines inside the pocket's outline (of the shipped fonts' glyphs, those
// whose strokes close into contours, the ones with the most points), oriented so that the
// material to be cleared lies between the outline and the letters; then the same letters, tiled,
// as the hatch engine's input of 20,000 point records.
bool WriteFiles(const std::filesystem::path& programFolder, Folder& f) {
    struct Glyph {
        const char* font;
        uint8_t code;
        size_t records;
    };
    std::vector<Glyph> glyphs;
    for (const char* font : {"DUPLEX.HZE", "TRIPLEX.HZE", "GOTHIC.HZE", "G1500010.HZE"}) {
        std::filesystem::copy_file(programFolder / font, font,
                                   std::filesystem::copy_options::overwrite_existing);
        if (!SelectTextFont(font)) return false;
        for (int c = 33; c < 127; ++c) {
            std::vector<TVectorRecord> one;
            if (bench::AppendGlyphContours(static_cast<uint8_t>(c), 0, 0, 2, one))
                glyphs.push_back({font, static_cast<uint8_t>(c), one.size()});
        }
        FreeFontBuffers();
    }
    if (glyphs.size() < 12) return false;
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const Glyph& a, const Glyph& b) { return a.records > b.records; });
    std::vector<TVectorRecord> letters;
    for (int k = 0; k < 12; ++k) {
        if (!SelectTextFont(glyphs[k].font)) return false;
        bench::AppendGlyphContours(glyphs[k].code, 8.0f + 22.0f * static_cast<float>(k % 4),
                                   70.0f - 30.0f * static_cast<float>(k / 4), 2, letters);
        FreeFontBuffers();
    }
    std::vector<TVectorRecord> raw = {{OpMove, 0, 0, 0},
                                      {OpLine, 100, 0, 0},
                                      {OpLine, 100, 100, 0},
                                      {OpLine, 0, 100, 0},
                                      {OpLine, 0, 0, 0}};
    raw.insert(raw.end(), letters.begin(), letters.end());
    Save("RAW.TMP", raw);
    CreateEmptyFile("POCKET.TMP");
    TNoProgress none;
    OrientPathsAppend("RAW.TMP", "POCKET.TMP", 0, false, true, none);
    f.pocketRecords = VectorFileRecordCount("POCKET.TMP");

    // The letters tiled in rows of eight copies until 20,000 records.
    std::vector<TVectorRecord> tiled;
    for (int copy = 0; static_cast<int>(tiled.size()) < kHatchRecords; ++copy)
        for (TVectorRecord r : letters) {
            if (static_cast<int>(tiled.size()) == kHatchRecords) break;
            r.X += 100.0f * static_cast<float>(copy % 8);
            r.Y -= 100.0f * static_cast<float>(copy / 8);
            tiled.push_back(r);
        }
    // The last contour is closed even where the count cut into it.
    size_t start = tiled.size() - 1;
    while (tiled[start].Op != OpMove) --start;
    tiled.back() = tiled[start];
    tiled.back().Op = OpLine;
    Save("TILED.TMP", tiled);
    VectorFileToH2RFile("TILED.TMP", "HATCHIN.H2R", false);
    f.hatchRecords = static_cast<int64_t>(std::filesystem::file_size("HATCHIN.H2R") / 9);
    return f.pocketRecords > 5 && f.hatchRecords == kHatchRecords;
}

Folder& Files() {
    static Folder f;
    static bool made = false;
    if (made) return f;
    made = true;
    f.ok = WriteFiles(bench::StartEngineProgram(), f);
    return f;
}

// The whole clearing: the first ring at the tool's radius, then rings at the step until the
// pocket is used up.
void ClearPocket(benchmark::State& state, float step, const char* result) {
    Folder& f = Files();
    if (!f.ok) {
        state.SkipWithError("the shipped fonts were not found in the program folder");
        return;
    }
    TCorrectionSettings settings{};
    InitCorrectionSettings(settings);
    const int64_t before = bench::StartPeak();
    for (auto _ : state) {
        CreateEmptyFile(result);
        PendingErrorCode = Code(ErrorCode::None);
        OffsetAndClear("POCKET.TMP", result, settings, -1, step, kToolRadius);
        if (PendingErrorCode > 0) {
            state.SkipWithError("the clearing failed");
            return;
        }
    }
    state.counters["contour_records"] = static_cast<double>(f.pocketRecords);
    state.counters["ring_records"] = static_cast<double>(VectorFileRecordCount(result));
    bench::ReportPeak(state, before);
}

void BM_PocketRings_Step0_1(benchmark::State& state) {
    ClearPocket(state, 0.1f, "RINGS01.TMP");
}
BENCHMARK(BM_PocketRings_Step0_1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PocketRings_Step1(benchmark::State& state) {
    ClearPocket(state, 1.0f, "RINGS1.TMP");
}
BENCHMARK(BM_PocketRings_Step1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The plain baseline: a file read whole through the record layer and written again.
void CopyBaseline(benchmark::State& state, const char* file) {
    if (!Files().ok || !FileExistsWild(file)) {
        state.SkipWithError("the file to copy was not made");
        return;
    }
    const int64_t before = bench::StartPeak();
    int32_t written = 0;
    for (auto _ : state) {
        TRecordArray a{};
        LoadRecordArray(file, a);
        SaveRecordArray("COPY.TMP", a, written);
        FreeRecordArray(a);
    }
    state.counters["records"] = static_cast<double>(written);
    bench::ReportPeak(state, before);
}

void BM_PocketRings_Step0_1_CopyBaseline(benchmark::State& state) {
    CopyBaseline(state, "RINGS01.TMP");
}
BENCHMARK(BM_PocketRings_Step0_1_CopyBaseline)->Unit(benchmark::kMillisecond);

void BM_PocketRings_Step1_CopyBaseline(benchmark::State& state) {
    CopyBaseline(state, "RINGS1.TMP");
}
BENCHMARK(BM_PocketRings_Step1_CopyBaseline)->Unit(benchmark::kMillisecond);

// HatchFill at angle 0 with its own extents leaves its input as it was, so every iteration
// hatches the same file.
void Hatch(benchmark::State& state, float spacing, bool connect) {
    Folder& f = Files();
    if (!f.ok) {
        state.SkipWithError("the shipped fonts were not found in the program folder");
        return;
    }
    const int64_t before = bench::StartPeak();
    for (auto _ : state) {
        THatchParams p{};
        p.Spacing = spacing;
        p.OwnExtents = 1;
        p.Connect = connect ? 1 : 0;
        uint8_t err = 0;
        PendingErrorCode = Code(ErrorCode::None);
        TNoProgress none;
        HatchFill("HATCHIN.H2R", "HATCHOUT.H2R", -1, p, err, {.BandLines = "HATCHBAND.TMP"}, none);
        if (err != HatchOk || PendingErrorCode > 0) {
            state.SkipWithError(("the hatch failed with " + std::to_string(err) + " " +
                                 std::to_string(PendingErrorCode))
                                    .c_str());
            return;
        }
    }
    state.counters["contour_records"] = static_cast<double>(f.hatchRecords);
    state.counters["line_records"] =
        static_cast<double>(std::filesystem::file_size("HATCHOUT.H2R") / 9);
    bench::ReportPeak(state, before);
}

// At 1 mm the connected lines of a band stay below the engine's limit of 45,000.
void BM_HatchFill20000_Connected_Spacing1(benchmark::State& state) {
    Hatch(state, 1.0f, true);
}
BENCHMARK(BM_HatchFill20000_Connected_Spacing1)->Unit(benchmark::kMillisecond);

void BM_HatchFill20000_Lines_Spacing1(benchmark::State& state) {
    Hatch(state, 1.0f, false);
}
BENCHMARK(BM_HatchFill20000_Lines_Spacing1)->Unit(benchmark::kMillisecond);

void BM_HatchFill20000_Lines_Spacing0_1(benchmark::State& state) {
    Hatch(state, 0.1f, false);
}
BENCHMARK(BM_HatchFill20000_Lines_Spacing0_1)->Unit(benchmark::kMillisecond);

void BM_HatchFill20000_CopyBaseline(benchmark::State& state) {
    // The input's records as vector records, read whole and written again.
    CopyBaseline(state, "TILED.TMP");
}
BENCHMARK(BM_HatchFill20000_CopyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
