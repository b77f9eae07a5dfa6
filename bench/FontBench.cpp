// Rendering text lines into a record file: 4,000 lines of 100 characters in the default
// engraving font, with its glyph data cached in memory and, for comparison, with a font too
// large for the cache, whose glyphs are read from the file one by one.
#include "fonts/HZE.h"
#include "platform/H3SYS_files.h"
#include "platform/host/Host.h"
#include "vectordata/Geometry.h"
#include "vectordata/RamFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace vumo;

namespace {

constexpr int kLines = 4000;

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A work folder with the default font and a copy of it whose glyph data exceeds the cache: a
// filler glyph at code 255 (not used by the text) makes the data larger than 65535 bytes.
bool PrepareFolder() {
    static bool ready = false;
    if (ready) return true;
    // The benchmark program lies in bench/ of the build, beside the program folder vumo/.
    const std::filesystem::path programFolder =
        std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "vumo";
    std::string font = ReadAll(programFolder / kDefaultFontFile);
    if (font.size() < static_cast<size_t>(kHzeHeaderSize)) return false;
    const auto work = std::filesystem::temp_directory_path() / "vumo-font-bench";
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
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
    const std::string text =
        "Vumo engraves text: AVTAWAY 0123456789 \x8E\x99\x9A\x84\x94\x81\xE1 The quick brown fox jumps over lazy dogs!!";
    line.Text = text.substr(0, 100);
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

void BM_RenderTextLinesCached(benchmark::State& state) { RenderLines(state, kDefaultFontFile); }
void BM_RenderTextLinesUncached(benchmark::State& state) { RenderLines(state, "BIGFONT.HZE"); }

} // namespace

BENCHMARK(BM_RenderTextLinesCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTextLinesUncached)->Unit(benchmark::kMillisecond);
