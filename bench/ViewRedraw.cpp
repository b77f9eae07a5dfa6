// Full redraws of a drawing in the CAD view on a 1920 x 1080 screen: 100,000 and 1,000,000
// records through the fast polyline path and through the record-by-record path (clipping, the
// world pen, fill outlines). The counter "records/s" gives the redraw rate.
#include "bench/HeadlessScreen.h"
#include "frame/pVumo.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"

#include "bench/BenchFolder.h"
#include "vectordata/ViewFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vumo;

constexpr int kWidth = 1920, kHeight = 1080;

// A drawing as features leave it: paths of 2 .. 40 lines, every tenth one a fill outline with a
// joined sub-path, layer markers between paths, spread over a 400 x 250 mm plate.
std::vector<TVectorRecord> MakeDrawing(int count) {
    // The fixed seed gives the same drawing on each run with one standard library; the
    // distributions may yield other values with another.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> px(1.0f, 399.0f), py(1.0f, 249.0f), step(-4.0f, 4.0f);
    std::uniform_int_distribution<int> len(2, 40);
    std::vector<TVectorRecord> recs;
    recs.reserve(static_cast<size_t>(count));
    recs.push_back(TVectorRecord{OpExtentsMin, 0, 0, 0});
    recs.push_back(TVectorRecord{OpExtentsMax, 400, 250, 0});
    int path = 0;
    while (static_cast<int>(recs.size()) < count) {
        // Layer numbers cycle through 0 to 19: path 525 gets 525 / 25 % 20 = 1.
        if (path % 25 == 0)
            recs.push_back(TVectorRecord{OpLayer, static_cast<float>(path / 25 % 20), 0, 0});
        const bool fill = path % 10 == 0;
        float x = px(rng), y = py(rng);
        recs.push_back(TVectorRecord{OpMove, x, y, fill ? -1.0f : 0.0f});
        for (int n = len(rng); n > 0 && static_cast<int>(recs.size()) < count; --n) {
            x = std::clamp(x + step(rng), 1.0f, 399.0f);
            y = std::clamp(y + step(rng), 1.0f, 249.0f);
            // n counts down, so the joined line is the fifth from the end: in a path of 12 lines
            // it is the eighth. A fill path of fewer than five lines has none.
            const bool joined = fill && n == 5;
            recs.push_back(TVectorRecord{OpLine, x, y, joined ? kJoinedPathZ : 0.0f});
        }
        ++path;
    }
    // The layer marker and the move are added without a look at the count, so the list can end one
    // record too long. Trimming it makes the record count exact, which the rate in Redraw relies
    // on.
    recs.resize(static_cast<size_t>(count));
    return recs;
}

// Setup writes under this name and Redraw opens by it, so both have to go through here.
std::string FileName(int records) {
    char name[32];
    std::snprintf(name, sizeof name, "D%d.TMP", records);
    return name;
}

struct Setup {
    bench::BenchFolder folder{"vumo-view-bench"};
    const fs::path dir = folder.path;
    Setup() {
        Program.WorkFolder = ExpandPath("");
        // These sizes have to cover the Arg values registered below, since Redraw only opens files
        // and makes none.
        for (int n : {100000, 1000000}) {
            const auto recs = MakeDrawing(n);
            std::ofstream(dir / FileName(n), std::ios::binary)
                .write(reinterpret_cast<const char*>(recs.data()),
                       static_cast<std::streamsize>(recs.size() * 13));
        }
        bench::OpenHeadlessScreen(kWidth, kHeight);
        // The view port spans 1580 x 980 pixels, close to the 400 : 250 shape of the plate.
        SetViewPortRect(40, 80, kWidth - 300, kHeight - 20);
        View.WorkArea = TAreaRect{{0, 0, 0}, {0, 400, 250}};
        View.FillMode = 1;
        SetWorldWindow(View.WorkArea);
    }
};

Setup& Once() {
    static Setup s;
    return s;
}

void Redraw(benchmark::State& state, uint8_t flags) {
    Once();
    const int n = static_cast<int>(state.range(0));
    const Str255 name(FileName(n));
    // Without this check a fast path that is not usable could go unnoticed in the figures.
    // SkipWithError does not return, but the loop below then runs no iterations.
    if (flags == 0 && !FastPathUsable(0)) state.SkipWithError("the fast path is not usable");
    for (auto _ : state) {
        DrawVectorFile(name, 13, 14, flags);
        benchmark::ClobberMemory();
    }
    // kIsRate divides the total by the elapsed time: 100,000 records redrawn in 10 ms show as
    // 10,000,000 per second.
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
}

void BM_RedrawFastPath(benchmark::State& state) {
    Redraw(state, 0);
}
void BM_RedrawRecordPath(benchmark::State& state) {
    Redraw(state, 0x01);
}

BENCHMARK(BM_RedrawFastPath)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawRecordPath)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
