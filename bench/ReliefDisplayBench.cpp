// The relief display: a working relief of n x n points (n given, 1000 to 4000) redrawn into a
// 1920 x 1080 view in each display mode, beside the same 8-bit raster lines drawn from memory in
// the same run. Before timing, the shaded and slope modes' picture is checked equal to the one
// drawn from the whole relief computed directly (every point lit, every slope taken); the first
// draw of a relief is given apart (first_ms), and timed on its own for the shaded modes: after
// the file was written again (cpu_ms), and of a relief never drawn before (new_file_ms, the first
// of them in fresh memory new_fresh_ms, with its page faults and system time). The figures are the
// CPU ms of the program, all its threads; the 4000 x 4000 instance gives its growth over the 1000 x
// 1000 one.
#include "BenchFolder.h"

#include "bench/HeadlessScreen.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/Rounding.h"
#include "relief/core/ReliefDisplay.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vumo;

constexpr int kWidth = 1920, kHeight = 1080;

struct TScene {
    int Points = 0;
    std::unique_ptr<bench::BenchFolder> Folder;
    TReliefGrid Grid;                        // the relief as written, rows top row first
    std::vector<std::vector<uint8_t>> Lines; // the lines the grey mode draws, for the baseline
    std::vector<int32_t> LineX, LineY;
};

void Screen() {
    static const bool open = [] {
        bench::OpenHeadlessScreen(kWidth, kHeight);
        InitDibHeader();
        LoadGreyRamp(1);
        if (!Params.Image) Params.Image = std::make_unique<TParamImage>();
        SetViewPortRect(0, 0, kWidth - 1, kHeight - 1);
        ResetViewPort();
        return true;
    }();
    (void)open;
}

TReliefRowFetch GridReader(const TReliefGrid& g) {
    return [&g](int32_t r, int32_t first, int32_t count, int16_t* out) {
        if (r < 0 || r >= static_cast<int32_t>(g.Rows.size())) return false;
        std::memcpy(out, g.Rows[static_cast<size_t>(r)].data() + first, size_t(count) * 2);
        return true;
    };
}

// n x n points of 0.05 mm: a square of waves with a band of height 0, shown whole.
TScene& Scene(int points) {
    static TScene scene;
    if (scene.Points == points) return scene;
    Screen();
    scene = TScene{};
    scene.Points = points;
    scene.Folder = std::make_unique<bench::BenchFolder>("vumo-relief-display");
    Program.WorkFolder = Str255((scene.Folder->path.string() + "/").c_str());
    TReliefHeader& h = scene.Grid.Header;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, points, points, -1000, 1000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
    std::ofstream out(scene.Folder->path / kWorkReliefFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    const int band = points / 2 - points / 20, bandEnd = points / 2 + points / 20;
    for (int r = 0; r < points; ++r) {
        std::vector<int16_t> row(static_cast<size_t>(points));
        for (int c = 0; c < points; ++c)
            row[size_t(c)] = static_cast<int16_t>(
                std::lround(700 * std::sin(c * 0.01) * std::cos(r * 0.013) +
                            (c > band && c < bandEnd ? 0 : 300 * std::sin(r * 0.002))));
        out.write(reinterpret_cast<const char*>(row.data()), points * 2);
        scene.Grid.Rows.push_back(std::move(row));
    }
    out.close();
    const float side = 0.05f * static_cast<float>(points);
    View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, side, side}};
    SetWorldWindow(View.WorkArea);
    MakeReliefGreyLines(h, CurrentReliefViewMapping(), -1, GridReader(scene.Grid),
                        [&](int32_t x, int32_t y, const uint8_t* p, int32_t w) {
                            scene.Lines.emplace_back(p, p + w);
                            scene.LineX.push_back(x);
                            scene.LineY.push_back(y);
                        });
    return scene;
}

void SetMode(uint8_t mode) {
    TReliefSettings s = ReadGroup<TReliefSettings>();
    s.DisplayMode = mode;
    WriteGroup(s);
}

TReliefLineSink RasterSink(std::vector<uint8_t>& raster) {
    return [&raster](int32_t x, int32_t y, const uint8_t* p, int32_t w) {
        raster.resize(4 + ((size_t(w) + 3) & ~size_t{3}));
        const TRasterHeader h{static_cast<uint16_t>(w), 1};
        std::memcpy(raster.data(), &h, sizeof h);
        std::memcpy(raster.data() + 4, p, size_t(w));
        DrawRaster8(static_cast<int16_t>(x), static_cast<int16_t>(y), raster.data());
    };
}

// The picture of a mode drawn from the whole relief computed directly: every point lit (one
// thread) for the shaded modes, the slope of every visible point for the slope image.
void DrawDirectly(const TScene& s, uint8_t mode) {
    std::vector<uint8_t> raster;
    const TReliefViewMapping v = CurrentReliefViewMapping();
    if (mode == 2) {
        const TReliefViewWindow w = MapReliefToView(s.Grid.Header, v);
        const TReliefHeader& h = s.Grid.Header;
        static constexpr int kContrast[6] = {4, 4, 8, 16, 32, 64};
        const uint8_t step = ReadGroup<TReliefSettings>().SlopeContrastStep;
        const double f = (step <= 5 ? kContrast[step] : 4) * 512.0 / (h.MaxHeight - h.MinHeight);
        TColumnTable table;
        BuildStretchTable(w.Span, w.VisibleColumns, table,
                          float(w.Span) / float(w.VisibleColumns - 1));
        const size_t n = size_t(w.VisibleColumns);
        std::vector<uint8_t> line(size_t(w.Span));
        const auto sink = RasterSink(raster);
        int32_t last = -1;
        for (int32_t y = v.Top + 1; y <= v.Bottom; ++y) {
            const double wy = double(v.Bottom - y) / v.ScaleY + v.OriginY;
            const int32_t r = h.Rows - 1 - int32_t(RoundEven((wy - h.OriginY) / h.PitchY));
            if (r < 0) continue;
            if (r >= h.Rows) break;
            if (r != last) {
                // The row above (the row itself for the first one) and the row.
                const auto& cur = s.Grid.Rows[size_t(r)];
                const auto& prev = last < 0 ? cur : s.Grid.Rows[size_t(r - 1)];
                std::vector<uint8_t> value(n);
                for (size_t j = 0; j < n; ++j) {
                    const size_t c = size_t(w.FirstColumn) + j;
                    const double dx =
                        prev[c] - prev[std::min(j + 1, n - 1) + size_t(w.FirstColumn)];
                    const double dy = cur[c] - prev[c];
                    const double g = double(RoundEven(std::sqrt(dx * dx + dy * dy)));
                    double val = Gfx.PaletteSize - double(RoundEven(g * f));
                    if (val < Display.GreyRampBase) val = Display.GreyRampBase;
                    value[j] = static_cast<uint8_t>(int64_t(val) & 0xFF);
                }
                for (int32_t k = 0; k < w.Span; ++k) line[size_t(k)] = value[table[size_t(k)]];
                last = r;
            }
            sink(w.FirstPixel, y, line.data(), w.Span);
        }
        return;
    }
    TReliefGrid grid = s.Grid;
    const int16_t zero = mode == 30 ? 25 : mode == 31 ? 10 : -1;
    ShadeReliefGrid(grid, kReliefLight, zero > 0, {}, 1);
    MakeShadedGridLines(grid, v, zero, RasterSink(raster));
}

bool SamePicture(const TScene& s, uint8_t mode) {
    auto& fb = host::Current().Fb();
    std::fill(fb.pixels.begin(), fb.pixels.end(), 0u);
    DrawDirectly(s, mode);
    const TLargeArray<uint32_t> direct = fb.pixels;
    std::fill(fb.pixels.begin(), fb.pixels.end(), 0u);
    DrawWorkRelief();
    return fb.pixels == direct;
}

std::map<std::pair<int64_t, int64_t>, double>& Figures() {
    static std::map<std::pair<int64_t, int64_t>, double> f;
    return f;
}

// CPU time of the program (all its threads), in ms: on one core, as the machine is shared.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The page faults and system time of the program, all its threads: a first touch of fresh
// memory costs a fault per page.
struct TProcessFaults {
    int64_t Faults = 0;
    double SystemMs = 0;
};
TProcessFaults ProcessFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {int64_t(u.ru_minflt + u.ru_majflt),
            double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) / 1e3};
}

// The growth over the 1000 x 1000 instance of the same benchmark, when there is one.
void Growth(benchmark::State& state, int64_t key, int points, double ms) {
    Figures()[{key, points}] = ms;
    const auto small = Figures().find({key, 1000});
    if (points > 1000 && small != Figures().end() && small->second > 0)
        state.counters["growth"] = ms / small->second;
}

// The relief file written again (its header, in place): what is kept of it no longer holds.
void TouchRelief(const TScene& s) {
    std::ofstream touch(s.Folder->path / kWorkReliefFile, std::ios::binary | std::ios::in);
    touch.write(reinterpret_cast<const char*>(&s.Grid.Header), sizeof s.Grid.Header);
}

// args: display mode, points per side.
void BM_RedrawWorkRelief(benchmark::State& state) {
    const auto mode = static_cast<uint8_t>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    TScene& s = Scene(points);
    SetMode(mode);
    const bool checked = mode == 2 || mode == 3 || mode == 30 || mode == 31;
    // The first draw after the relief was written.
    TouchRelief(s);
    const double first = CpuMs();
    DrawWorkRelief();
    state.counters["first_ms"] = CpuMs() - first;
    if (checked && !SamePicture(s, mode)) {
        state.SkipWithError("the picture differs from the direct computation");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double start = CpuMs();
        DrawWorkRelief();
        total += CpuMs() - start;
    }
    state.counters["cpu_ms"] = total / double(state.iterations());
    Growth(state, mode, points, total / double(state.iterations()));
    state.SetLabel("mode " + std::to_string(mode));
}
BENCHMARK(BM_RedrawWorkRelief)
    ->ArgsProduct({{3, 30, 31, 2, 0, 1, 10, 11}, {1000, 2000, 4000}})
    ->Unit(benchmark::kMillisecond);

// args: display mode, points per side. The first draw after the relief file was written: every
// iteration writes the file's header again before it draws (not timed). The first of them is
// checked against the direct computation.
void BM_FirstDrawWorkRelief(benchmark::State& state) {
    const auto mode = static_cast<uint8_t>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    TScene& s = Scene(points);
    SetMode(mode);
    TouchRelief(s);
    if (!SamePicture(s, mode)) {
        state.SkipWithError("the picture differs from the direct computation");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        TouchRelief(s);
        const double start = CpuMs();
        DrawWorkRelief();
        total += CpuMs() - start;
    }
    state.counters["cpu_ms"] = total / double(state.iterations());
    Growth(state, 1000 + mode, points, total / double(state.iterations()));
    // A relief never drawn before (the same file under new names): nothing of an earlier one is
    // used again. The first of them takes fresh memory (new_fresh_ms); the next ones the buffers
    // of the relief they push out, as a user's next relief does.
    const int16_t zero = mode == 30 ? 25 : mode == 31 ? 10 : -1;
    double fresh = 0;
    for (int k = 0; k < 3; ++k) {
        const auto link = s.Folder->path / ("NEW" + std::to_string(k) + ".TMR");
        std::filesystem::create_hard_link(s.Folder->path / kWorkReliefFile, link);
        const TProcessFaults before = ProcessFaults();
        const double start = CpuMs();
        DrawShadedReliefFile(link.string(), zero);
        const double ms = CpuMs() - start;
        const TProcessFaults after = ProcessFaults();
        if (k == 0) {
            state.counters["new_fresh_ms"] = ms;
            state.counters["new_fresh_faults"] = double(after.Faults - before.Faults);
            state.counters["new_fresh_sys_ms"] = after.SystemMs - before.SystemMs;
        }
        fresh += ms;
        std::filesystem::remove(link);
    }
    state.counters["new_file_ms"] = fresh / 3;
    state.SetLabel("mode " + std::to_string(mode));
}
BENCHMARK(BM_FirstDrawWorkRelief)
    ->ArgsProduct({{3, 30, 31}, {1000, 2000, 4000}})
    ->Unit(benchmark::kMillisecond);

// The baseline: the same 8-bit lines handed to the rasteriser from memory.
void BM_RasterLinesFromMemory(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    TScene& s = Scene(points);
    std::vector<uint8_t> raster;
    const auto sink = RasterSink(raster);
    double total = 0;
    for (auto _ : state) {
        const double start = CpuMs();
        for (size_t i = 0; i < s.Lines.size(); ++i)
            sink(s.LineX[i], s.LineY[i], s.Lines[i].data(), int32_t(s.Lines[i].size()));
        total += CpuMs() - start;
    }
    state.counters["cpu_ms"] = total / double(state.iterations());
    Growth(state, -1, points, total / double(state.iterations()));
    state.SetLabel(std::to_string(s.Lines.size()) + " lines");
}
BENCHMARK(BM_RasterLinesFromMemory)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
