// Rendering text lines into a record file: 4,000 lines of 100 characters in the default
// engraving font, with its glyph data cached in memory and, for comparison, with a font too
// large for the cache, whose glyphs are read from the file one by one. The same 4,000 lines
// as a drawing's text store rendered into their layer file, as the program does it.
#include "fonts/HZE.h"
#include "frame/pVumo.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"
#include "state/VumoPar.h"
#include "text/TextLineRender.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/TextLineStore.h"

#include "bench/BenchFolder.h"
#include "platform/ParamDefaults.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace vumo;

namespace {

constexpr int kLines = 4000;

// A work folder with the default font and a copy of it whose glyph data exceeds the cache: a
// filler glyph at code 255 (not used by the text) makes the data larger than 65535 bytes.
bool PrepareFolder() {
    static bool ready = false;
    if (ready) return true;
    const std::filesystem::path programFolder = bench::BuildProgramFolder();
    std::string font = bench::ReadWholeFile(programFolder / kDefaultFontFile);
    if (font.size() < static_cast<size_t>(kHzeHeaderSize)) return false;
    static bench::BenchFolder work("vumo-font-bench");
    std::ofstream(kDefaultFontFile, std::ios::binary) << font;

    THzeHeader h;
    std::memcpy(static_cast<void*>(&h), font.data(), sizeof h);
    const int32_t d = HzeDataSize(h);
    std::string filler;
    for (int i = 0; i < 14000; ++i) filler += std::string("\x0A\x10\x00\x20\x00", 5);
    IndexEntry(h, 256).Offset = d + static_cast<int32_t>(filler.size());
    std::string big(reinterpret_cast<const char*>(&h), sizeof h);
    big += font.substr(kHzeHeaderSize, static_cast<size_t>(d)) + filler;
    std::ofstream("BIGFONT.HZE", std::ios::binary) << big;
    ready = true;
    return true;
}

const std::string kText = "Vumo engraves text: AVTAWAY 0123456789 \x8E\x99\x9A\x84\x94\x81\xE1 The "
                          "quick brown fox jumps over lazy dogs!!";

void RenderLines(benchmark::State& state, const char* fontName) {
    if (!PrepareFolder()) {
        state.SkipWithError("the default font was not found in the program folder");
        return;
    }
    Geo = TGeometryState{};
    FreeFontBuffers();
    TTextHeader header;
    TTextLine line;
    line.FontName = fontName;
    line.Height = 5;
    line.Alignment = 76;
    line.Text = kText.substr(0, 100);
    int64_t records = 0;
    for (auto _ : state) {
        uint16_t handle = 0;
        OpenDataFile("BENCH.TMP", 2, handle, 0);
        for (int i = 0; i < kLines; ++i) {
            line.X = 0;
            line.Y = static_cast<float>(i) * 8.0f;
            ComputeTextLineFrame(header, line, line.Frame, 13, 0, false);
            RenderTextLine(header, line, line.Frame, static_cast<int16_t>(handle));
        }
        records = DataFileSize(handle);
        CloseDataFile(handle);
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["cached"] = FontEngine.DataCached ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kLines);
}

// A program state for the store: headless host, parameters, one layer.
bool PrepareStore() {
    static bool ready = false;
    if (ready) return true;
    if (!PrepareFolder()) return false;
    Program.WorkFolder = ExpandPath("");
    Program.ProgramFolder = Program.WorkFolder;
    host::Install(std::make_unique<host::HeadlessBackend>(1280, 1024));
    CreateMainWindow(0, 3);
    GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
    OpenGraphics();
    SetDefaultParams();
    LayerFiles.HighestLayer = 0;
    ready = true;
    return true;
}

// 4,000 lines of 100 characters in "HS01.TMP", all on layer 0.
void WriteStore(const char* fontName) {
    TTextHeader h;
    h.LineCount = kLines;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    TTextLine line;
    line.FontName = fontName;
    line.Height = 5;
    line.Alignment = 76;
    line.Text = kText.substr(0, 100);
    for (int i = 0; i < kLines; ++i) {
        // Within the coordinate range of a line: four columns of 1,000 lines.
        line.X = static_cast<float>(i / 1000) * 800.0f;
        line.Y = static_cast<float>(i % 1000) * 8.0f;
        bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
    }
    std::ofstream(kTextLinesFile, std::ios::binary) << bytes;
}

void RenderStore(benchmark::State& state, const char* fontName) {
    if (!PrepareStore()) {
        state.SkipWithError("the default font was not found in the program folder");
        return;
    }
    Geo = TGeometryState{};
    FreeFontBuffers();
    WriteStore(fontName);
    int64_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(DrawingLayerFileName(0), std::ios::binary | std::ios::trunc).flush();
        state.ResumeTiming();
        RenderTextLinesToLayers(false);
        records = Drawing.LayerRecordCount[0];
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["cached"] = FontEngine.DataCached ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_RenderStoreToLayersCached(benchmark::State& state) {
    RenderStore(state, kDefaultFontFile);
}
void BM_RenderStoreToLayersUncached(benchmark::State& state) {
    RenderStore(state, "BIGFONT.HZE");
}

void BM_RenderTextLinesCached(benchmark::State& state) {
    RenderLines(state, kDefaultFontFile);
}
void BM_RenderTextLinesUncached(benchmark::State& state) {
    RenderLines(state, "BIGFONT.HZE");
}

} // namespace

BENCHMARK(BM_RenderTextLinesCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTextLinesUncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderStoreToLayersCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderStoreToLayersUncached)->Unit(benchmark::kMillisecond);
