// The relief mesh export of a 2000 x 2000 relief (0.05 mm pitch, a dome with ripples) in the STL
// forms 0, 10 and 11 at tolerances of 0.1, 0.01 and 0.001 mm, each beside the baseline measured
// in the same run: writing the same number of 50-byte facets raw through the same writer; and the
// three forms as the command runs them in the window, the CAD STL the baseline of the others; and
// the three STL forms of the same dome in 1000 x 1000 to 4000 x 4000 points beside numpy-stl
// writing the same facets.
#include "bench/BenchFolder.h"
#include "relief/exchange/ExchangeBytes.h"
#include "relief/exchange/ReliefMesh.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSize = 2000;

// The dome with ripples over 100 mm in n x n points.
TReliefGrid Dome(int n) {
    TReliefGrid g;
    const float pitch = 100.0f / float(n);
    BuildReliefHeader(g.Header, n, n, 0, 0, pitch, pitch, 0.001f, 0, 0, 0, "bench");
    for (int r = 0; r < n; ++r) {
        g.Rows.emplace_back(size_t(n));
        for (int c = 0; c < n; ++c) {
            const double x = double(c) / n - 0.5, y = double(r) / n - 0.5;
            const double mm =
                8 * std::exp(-(x * x + y * y) * 6) + 0.3 * std::sin(40 * x) * std::cos(30 * y);
            g.Rows.back()[size_t(c)] = int16_t(std::lround(mm / 0.001));
        }
    }
    return g;
}

const TReliefGrid& Relief() {
    static const TReliefGrid grid = Dome(kSize);
    return grid;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// args: form, tolerance in µm.
void BM_MeshExport(benchmark::State& state) {
    BenchFolder folder("vumo-mesh-bench");
    const TReliefGrid& grid = Relief();
    const TMeshForm form = TMeshForm(state.range(0));
    const float tolerance = float(state.range(1)) / 1000.0f;
    TNoProgress none;
    int64_t facets = 0;
    double raw = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        TMeshWatch watch;
        watch.Faces = [&](int64_t n) { facets = n; };
        WriteReliefMesh(grid, "MESH.STL", 6, none, form, tolerance, watch);
        state.SetIterationTime(Seconds(start));
        // The baseline: as many facets written raw.
        start = std::chrono::steady_clock::now();
        {
            TExchangeWriter out;
            out.CreateKept("RAW.STL");
            char header[84] = {};
            out.Write(header, sizeof header);
            float facet[13] = {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
            for (int64_t i = 0; i < facets; ++i) {
                facet[3] = float(i);
                out.Write(facet, 50);
            }
            out.Close();
        }
        raw += Seconds(start);
    }
    state.counters["facets"] = double(facets);
    state.counters["raw_ms"] = raw * 1000 / double(state.iterations());
    std::filesystem::remove("MESH.STL");
    std::filesystem::remove("RAW.STL");
}

// The anchor: numpy-stl (Debian package python3-stl) given the facets of our file and writing
// them as binary STL, computing their normals anew as it saves (as the export computes its own):
// its first file is checked to hold our facets' corners, then its own time is taken (CPU), the
// best of three runs, from the facets in memory to the file written.
constexpr const char* kNumpyStl = R"(
import sys, time, numpy
from stl import mesh
ours, theirs = sys.argv[1], sys.argv[2]
facets = numpy.fromfile(ours, dtype=mesh.Mesh.dtype, offset=84)
def save():
    m = mesh.Mesh(facets, calculate_normals=False, remove_empty_areas=False)
    m.save(theirs, mode=mesh.stl.Mode.BINARY)
save()
back = numpy.fromfile(theirs, dtype=mesh.Mesh.dtype, offset=84)
equal = int(numpy.array_equal(back['vectors'], facets['vectors']))
best = None
for run in range(3):
    start = time.process_time()
    save()
    ms = (time.process_time() - start) * 1000
    best = ms if best is None else min(best, ms)
print('%.3f %d' % (best, equal))
)";

// CPU time of this thread (the export runs on it alone), in seconds.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The thread's user and system time (ms) and page faults, from getrusage.
struct TThreadUsage {
    double userMs = 0, systemMs = 0;
    int64_t faults = 0;
    static TThreadUsage Now() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
        return {ms(u.ru_utime), ms(u.ru_stime), int64_t(u.ru_minflt + u.ru_majflt)};
    }
    TThreadUsage operator-(const TThreadUsage& o) const {
        return {userMs - o.userMs, systemMs - o.systemMs, faults - o.faults};
    }
};

// An STL form of a dome of n x n points (args: n, tolerance in µm, form: 0 CAD, 10 connected, 11
// closed), CPU time, the best of three runs as the anchor's, beside numpy-stl writing the same
// facets (anchor_ms); the best run's user and system time and page faults; the 4000 x 4000
// instance gives its growth over the 1000 x 1000 one, beside the growth in facets.
void BM_MeshExportBySize(benchmark::State& state) {
    // by form and tolerance: ms, facets
    static std::map<std::pair<int64_t, int64_t>, std::pair<double, double>> small;
    BenchFolder folder("vumo-mesh-size-bench");
    const int n = int(state.range(0));
    const float tolerance = float(state.range(1)) / 1000.0f;
    const TMeshForm form = TMeshForm(state.range(2));
    const TReliefGrid grid = Dome(n);
    TNoProgress none;
    int64_t facets = 0;
    double best = 0;
    TThreadUsage bestUsage;
    for (auto _ : state) {
        TMeshWatch watch;
        watch.Faces = [&](int64_t count) { facets = count; };
        const TThreadUsage before = TThreadUsage::Now();
        const double start = CpuSeconds();
        WriteReliefMesh(grid, "MESH.STL", 6, none, form, tolerance, watch);
        const double spent = CpuSeconds() - start;
        if (best == 0 || spent < best) best = spent, bestUsage = TThreadUsage::Now() - before;
    }
    const double ms = best * 1000;
    std::ofstream(folder.path / "anchor.py") << kNumpyStl;
    const std::string command =
        "/usr/bin/python3 -W ignore '" + (folder.path / "anchor.py").string() + "' '" +
        (folder.path / "MESH.STL").string() + "' '" + (folder.path / "ANCHOR.STL").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    double anchorMs = 0;
    int equal = 0;
    if (!pipe || std::fscanf(pipe, "%lf %d", &anchorMs, &equal) != 2) {
        if (pipe) pclose(pipe);
        state.SkipWithError("numpy-stl did not run (Debian package python3-stl)");
        return;
    }
    pclose(pipe);
    if (!equal) {
        state.SkipWithError("numpy-stl's file does not hold the same facets");
        return;
    }
    state.counters["cpu_ms"] = ms;
    state.counters["anchor_ms"] = anchorMs;
    state.counters["facets"] = double(facets);
    state.counters["user_ms"] = bestUsage.userMs;
    state.counters["sys_ms"] = bestUsage.systemMs;
    state.counters["faults"] = double(bestUsage.faults);
    const std::pair<int64_t, int64_t> key{state.range(2), state.range(1)};
    if (n == 1000) small[key] = {ms, double(facets)};
    const auto at = small.find(key);
    if (n > 1000 && at != small.end() && at->second.first > 0) {
        state.counters["growth"] = ms / at->second.first;
        state.counters["facet_growth"] = double(facets) / at->second.second;
    }
}
BENCHMARK(BM_MeshExportBySize)
    ->ArgsProduct({{1000, 2000, 4000}, {10, 1}, {0, 10, 11}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_MeshExport)
    ->ArgsProduct({{0, 10, 11}, {100, 10, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The export as the command runs it in the window: every quad's outline and the face count are
// drawn, and each question about Esc pumps the window's messages, which shows the frame again
// when something was drawn since (the SDL host converts the 1280 x 1024 framebuffer into the
// window's surface). Modelled here by that conversion, so that the cost of asking too often shows.
class TWindowProgress final : public TProgress {
  public:
    TWindowProgress() : frame_(size_t(1280) * 1024, 0x00D0D0D0u), surface_(frame_.size()) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override {
        ++questions;
        if (drawn) Present();
        return false;
    }
    void Present() {
        for (size_t i = 0; i < frame_.size(); ++i) {
            const uint32_t p = frame_[i];
            surface_[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        }
        benchmark::DoNotOptimize(surface_.data());
        ++presents;
        drawn = false;
    }
    bool drawn = false;
    int64_t questions = 0, presents = 0;

  private:
    std::vector<uint32_t> frame_, surface_;
};

// args: form; at the command's usual tolerance of 0.01 mm. The CAD STL (form 0) is the baseline
// of the same relief and tolerance. Measured in the test build (-O1 with AddressSanitizer, one
// core): while the seam pass asked and showed its count after every quad, the closed STL (11) took
// 228,311 ms and the connected one (10) 266,815 ms, 19,319 questions each with a frame shown,
// against 536 ms for the CAD STL (36); asking once per 1,024 quads, they take 1,021 ms and 930 ms
// (54 frames) against 513 ms.
void BM_MeshExportInWindow(benchmark::State& state) {
    BenchFolder folder("vumo-mesh-window-bench");
    const TReliefGrid& grid = Relief();
    const TMeshForm form = TMeshForm(state.range(0));
    int64_t facets = 0, questions = 0, presents = 0;
    for (auto _ : state) {
        TWindowProgress window;
        TMeshWatch watch;
        watch.Faces = [&](int64_t n) {
            facets = n;
            window.drawn = true;
        };
        watch.Quad = [&](const TMeshQuad&) { window.drawn = true; };
        const auto start = std::chrono::steady_clock::now();
        WriteReliefMesh(grid, "MESH.STL", 6, window, form, 0.01f, watch);
        state.SetIterationTime(Seconds(start));
        questions = window.questions;
        presents = window.presents;
    }
    state.counters["facets"] = double(facets);
    state.counters["questions"] = double(questions);
    state.counters["frames"] = double(presents);
    std::filesystem::remove("MESH.STL");
}

BENCHMARK(BM_MeshExportInWindow)
    ->Arg(0)
    ->Arg(10)
    ->Arg(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
} // namespace vumo::bench
