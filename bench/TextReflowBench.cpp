// Reflowing a text block after a font change: 4,000 lines of one block in "HS01.TMP" take a new
// font in block mode, and every line behind the first is placed again by the next-line rule
// (erased and drawn again in the view, as the workspace does it). The baseline reads and writes
// the same 4,000 parameter parts without any layout.
#include "fonts/HZE.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/ParamDefaults.h"
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "text/TextGeometry.h"
#include "text/TextProperties.h"
#include "text/TextWorkspace.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace vumo;

namespace {

constexpr int kLines = 4000;

// A work folder with the default font and a second font file (a copy under another name), a
// headless host and the default parameters.
bool Prepare() {
    static bool ready = false;
    if (ready) return true;
    const std::filesystem::path programFolder = bench::BuildProgramFolder();
    const std::string font = bench::ReadWholeFile(programFolder / kDefaultFontFile);
    if (font.size() < static_cast<size_t>(kHzeHeaderSize)) return false;
    static bench::BenchFolder work("vumo-reflow-bench");
    std::ofstream(kDefaultFontFile, std::ios::binary) << font;
    std::ofstream("OTHER.HZE", std::ios::binary) << font;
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

// One block of 4,000 lines of 40 characters, 1 mm high, each on the next-line rule.
void WriteBlock() {
    TTextHeader h;
    h.LineCount = kLines;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    TTextLine line, previous;
    line.Height = 1;
    line.Alignment = 76;
    line.Text = "The quick brown fox jumps over lazy dogs";
    line.X = 0;
    line.Y = 5000;
    for (int i = 0; i < kLines; ++i) {
        if (i > 0) PlaceBelow(previous, line);
        bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
        previous = line;
    }
    std::ofstream(kTextLinesFile, std::ios::binary) << bytes;
    LoadTextHeader();
}

void BM_ReflowBlockAfterFontChange(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("the default font was not found in the program folder");
        return;
    }
    WriteBlock();
    TextBlock.TextBlockMode = 1;
    TextStore.CurrentTextObject = 1;
    bool other = false;
    for (auto _ : state) {
        other = !other;
        TTextLine changed;
        LoadTextLineParams(1, changed);
        changed.FontName = other ? "OTHER.HZE" : kDefaultFontFile;
        ApplyTextLineProperty(1, changed, PropFont);
    }
    TTextLine last;
    LoadTextLineParams(kLines, last);
    state.counters["last_font_changed"] =
        last.FontName.view() == (other ? "OTHER.HZE" : kDefaultFontFile);
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The same lines read and written one by one, with no block search, layout or drawing.
void BM_ReadAndWriteEveryLine(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("the default font was not found in the program folder");
        return;
    }
    WriteBlock();
    for (auto _ : state)
        for (int32_t i = 1; i <= kLines; ++i) {
            TTextLine l;
            LoadTextLineParams(i, l);
            SaveTextLine(i, l);
        }
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

BENCHMARK(BM_ReflowBlockAfterFontChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteEveryLine)->Unit(benchmark::kMillisecond);
