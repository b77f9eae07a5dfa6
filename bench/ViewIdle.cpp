// The CAD view's input loop while the user does nothing, in a real SDL window: each iteration is
// one second of TrackMouseInView steps. The counter "cpu %" is the process's CPU time over the
// wall time; bench/view_idle_cpu.sh runs it under a virtual X server and checks it from outside.
// Without a display the benchmark reports an error and measures nothing.
#include "frame/ScreenFrame.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/host/Host.h"
#include "state/FrameAreas.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

using namespace vumo;

bool OpenView() {
    static int state = 0; // 0 not tried, 1 open, 2 no display
    if (state) return state == 1;
    state = 2;
    if (!std::getenv("DISPLAY")) return false;
    static bench::BenchFolder folder("vumo-idle-bench");
    host::Install(host::MakeSdlBackend());
    CreateMainWindow(0, 3);
    GetScreenMax(Win.ScreenMaxX, Win.ScreenMaxY);
    OpenGraphics();
    LoadBasePalette();
    ScreenFrame.RedrawMode = 0;
    FrameAreas.FrameProgress = 1;
    FrameAreas.SidePanelArea =
        TAreaRecord{1, static_cast<int16_t>(Win.ScreenMaxX - 250), 60, Win.ScreenMaxX, 300};
    ScreenLayout.SidePanelLeft = static_cast<int16_t>(Win.ScreenMaxX - 250);
    ScreenLayout.GraphicArea.flag = 1;
    SetViewPortRect(40, 80, static_cast<int16_t>(Win.ScreenMaxX - 260),
                    static_cast<int16_t>(Win.ScreenMaxY - 20));
    ResetViewPort();
    Cursor.CursorKind = 0;
    SetWorldWindow(View.WorkArea);
    state = 1;
    return true;
}

void BM_IdleViewLoop(benchmark::State& state) {
    if (!OpenView()) {
        state.SkipWithError("no display: run bench/view_idle_cpu.sh");
        return;
    }
    double cpu = 0, wall = 0;
    long steps = 0;
    for (auto _ : state) {
        const std::clock_t c0 = std::clock();
        const uint32_t t0 = GetTicks();
        while (GetTicks() - t0 < 1000) {
            TrackMouseInView();
            ++steps;
        }
        cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        wall += (GetTicks() - t0) / 1000.0;
    }
    state.counters["cpu %"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["steps/s"] = wall > 0 ? steps / wall : 0;
}

BENCHMARK(BM_IdleViewLoop)->Iterations(6)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
