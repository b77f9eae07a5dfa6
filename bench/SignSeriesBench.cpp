// Signs in quantity. A sign series takes at most 900 signs a run: 900 name plates of two lines
// each, every line measured against its plate, with a frame round every plate, the lines stored
// in "HS01.TMP". A sign matrix of 1,000 plates of the same two-line sign repeats a single-sign
// layout and stores its 2,000 lines. The baseline stores the same 2,000 lines with no layout.
#include "fonts/HZE.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/ParamDefaults.h"
#include "platform/host/Host.h"
#include "platform/host/HostHeadless.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "text/SerText.h"
#include "text/SignLayout.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/TextLineStore.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace vumo;

namespace {

// Sets the program up once for the three benchmarks: later calls return at the flag, so the setup
// runs ahead of the timed loop of whichever benchmark comes first and counts in none of them.
bool Prepare() {
    // Set only at the very end, so after a failed attempt the next benchmark tries again instead
    // of running on a half-made setup.
    static bool ready = false;
    if (ready) return true;
    const std::filesystem::path programFolder = bench::BuildProgramFolder();
    const std::string font = bench::ReadWholeFile(programFolder / kDefaultFontFile);
    // A font file shorter than its own header is refused here, before a folder is made or any
    // program state is touched.
    if (font.size() < static_cast<size_t>(kHzeHeaderSize)) return false;
    // Static, so that the folder object outlives this call and is still there for the benchmarks
    // that store their lines later.
    static bench::BenchFolder work("vumo-signs-bench");
    std::ofstream(kDefaultFontFile, std::ios::binary) << font;
    Program.WorkFolder = ExpandPath("");
    Program.ProgramFolder = Program.WorkFolder;
    host::Install(std::make_unique<host::HeadlessBackend>(1280, 1024));
    CreateMainWindow(0, 3);
    GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
    OpenGraphics();
    SetDefaultParams();
    LayerFiles.HighestLayer = 0;
    ResetTextLines();
    ready = true;
    return true;
}

// Returns 2n strings, so plate i owns entries 2i and 2i + 1. The lengths vary on purpose of the
// two moduli: plate 0 gets "Bartholomew 0" and "Room 100 east wing", plate 1 gets "Anna 1" and
// "Room 101", and both lines are long again at plate 12.
std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back((i % 3 ? "Anna " : "Bartholomew ") + std::to_string(i));
        names.push_back("Room " + std::to_string(100 + i) + (i % 4 ? "" : " east wing"));
    }
    return names;
}

void BM_SeriesOf900TwoLinePlates(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("the default font was not found in the program folder");
        return;
    }
    TSeriesSettings s;
    s.Width = 60, s.Height = 25, s.SignCount = 900, s.LinesPerSign = 2, s.BorderStyle = 1;
    TTextLine t;
    SetDefaultTextLine(t);
    t.Height = 4, t.Alignment = 154, t.WidthMode = 'V', t.LinePitch = 15;
    SetSeriesTemplate(s, t);
    // 1800 / 60 = 30 plates across and 750 / 25 = 30 up give exactly the 900 of SignCount; a
    // larger plate or count needs a larger area.
    const TAreaRect area{{1, 0, 0}, {5, 1800, 750}}; // 30 x 30 places
    const auto list = Names(900);
    int32_t made = 0;
    for (auto _ : state) {
        // A new set for each iteration, so no lines pile up from the one before; layout and
        // storing are both timed.
        TTextLineSet set;
        set.Header = TextStore.DrawingHeader;
        const TSeriesResult r = GenerateSeriesSigns(s, 1, list, area, set);
        SaveTextLineSet(set);
        made = r.Made;
        benchmark::DoNotOptimize(r.Borders.data());
    }
    state.counters["signs"] = made;
    // The rate counts the signs reported by the last run, not the 900 asked for, so a short run
    // shows in the counter.
    state.SetItemsProcessed(state.iterations() * made);
}

void BM_MatrixOf1000TwoLinePlates(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("the default font was not found in the program folder");
        return;
    }
    TSignSettings s;
    s.Width = 60, s.Height = 25, s.LineCount = 2;
    s.MarginLeft = s.MarginRight = 3, s.MarginBottom = s.MarginTop = 3;
    // At a pitch of 62 x 27 (sign plus gap) 32 x 37 = 1184 signs fit on this plate, enough for the
    // 1,000.
    s.PlateWidth = 2000, s.PlateHeight = 1000;
    s.GapX = s.GapY = 2;
    s.SignCount = 1000;
    s.BorderStyle = 1;
    TSignLayout layout;
    ResetSignLineTable(layout.Lines, s);
    TTextLine defaults;
    SetDefaultTextLine(defaults);
    const auto names = Names(1000);
    int32_t made = 0;
    for (auto _ : state) {
        // Filling the set with its 2,000 lines stays off the clock; only the layout and the
        // storing are measured.
        state.PauseTiming();
        TTextLineSet set;
        set.Header = TextStore.DrawingHeader;
        for (const std::string& n : names) {
            TTextLine l = defaults;
            l.Text = n;
            set.Lines.push_back(l);
        }
        state.ResumeTiming();
        const TMatrixResult r = BuildSignMatrix(set, layout, s, defaults, 0);
        SaveTextLineSet(set);
        made = r.Signs;
    }
    state.counters["signs"] = made;
    state.SetItemsProcessed(state.iterations() * made);
}

// The same 2,000 lines stored as they are.
void BM_Store2000Lines(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("the default font was not found in the program folder");
        return;
    }
    TTextLine defaults;
    SetDefaultTextLine(defaults);
    const auto names = Names(1000);
    // Unlike in the matrix benchmark, filling the set is timed here along with the storing.
    for (auto _ : state) {
        TTextLineSet set;
        set.Header = TextStore.DrawingHeader;
        for (const std::string& n : names) {
            TTextLine l = defaults;
            l.Text = n;
            set.Lines.push_back(l);
        }
        SaveTextLineSet(set);
    }
    // Counted as 1,000 signs of two lines, not 2,000 lines, so the rate compares directly with
    // that of the matrix.
    state.SetItemsProcessed(state.iterations() * 1000);
}

} // namespace

BENCHMARK(BM_SeriesOf900TwoLinePlates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixOf1000TwoLinePlates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store2000Lines)->Unit(benchmark::kMillisecond);
