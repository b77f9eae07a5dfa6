// The relief mesh export of a 2000 x 2000 relief (0.05 mm pitch, a dome with ripples) in the STL
// forms 0, 10 and 11 at tolerances of 0.1, 0.01 and 0.001 mm, each beside the baseline measured
// in the same run: writing the same number of 50-byte facets raw through the same writer; and the
// three forms as the command runs them in the window, the CAD STL the baseline of the others.
#include "bench/BenchFolder.h"
#include "relief/exchange/ExchangeBytes.h"
#include "relief/exchange/ReliefMesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSize = 2000;

const TReliefGrid& Relief() {
    static const TReliefGrid grid = [] {
        TReliefGrid g;
        BuildReliefHeader(g.Header, kSize, kSize, 0, 0, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
        for (int r = 0; r < kSize; ++r) {
            g.Rows.emplace_back(size_t(kSize));
            for (int c = 0; c < kSize; ++c) {
                const double x = double(c) / kSize - 0.5, y = double(r) / kSize - 0.5;
                const double mm =
                    8 * std::exp(-(x * x + y * y) * 6) + 0.3 * std::sin(40 * x) * std::cos(30 * y);
                g.Rows.back()[size_t(c)] = int16_t(std::lround(mm / 0.001));
            }
        }
        return g;
    }();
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
