// The relief display: a working relief of 4000 x 4000 points redrawn into a 1920 x 1080 view in
// each display mode, beside the same 8-bit raster lines drawn from memory in the same run.
#include "BenchFolder.h"

#include "bench/HeadlessScreen.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "relief/core/ReliefDisplay.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace vumo;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPoints = 4000;

struct TScene {
    std::unique_ptr<bench::BenchFolder> Folder;
    std::vector<std::vector<uint8_t>> Lines; // the lines the grey mode draws, for the baseline
    std::vector<int32_t> LineX, LineY;
};

TScene& Scene() {
    static TScene scene = [] {
        TScene s;
        s.Folder = std::make_unique<bench::BenchFolder>("vumo-relief-display");
        Program.WorkFolder = Str255((s.Folder->path.string() + "/").c_str());
        bench::OpenHeadlessScreen(kWidth, kHeight);
        InitDibHeader();
        LoadGreyRamp(1);
        if (!Params.Image) Params.Image = std::make_unique<TParamImage>();
        SetViewPortRect(0, 0, kWidth - 1, kHeight - 1);
        ResetViewPort();
        // 4000 x 4000 points of 0.05 mm: a 200 mm square of waves, shown whole.
        TReliefHeader h;
        std::memset(static_cast<void*>(&h), 0, sizeof h);
        BuildReliefHeader(h, kPoints, kPoints, -1000, 1000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
        std::ofstream out(s.Folder->path / kWorkReliefFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        std::vector<int16_t> row(kPoints);
        for (int r = 0; r < kPoints; ++r) {
            for (int c = 0; c < kPoints; ++c)
                row[c] = static_cast<int16_t>(
                    std::lround(700 * std::sin(c * 0.01) * std::cos(r * 0.013) +
                                (c > 1800 && c < 2200 ? 0 : 300 * std::sin(r * 0.002))));
            out.write(reinterpret_cast<const char*>(row.data()), kPoints * 2);
        }
        out.close();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 200.0f, 200.0f}};
        SetWorldWindow(View.WorkArea);
        // The grey mode's lines, kept for the baseline.
        std::ifstream in(s.Folder->path / kWorkReliefFile, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        MakeReliefGreyLines(
            h, CurrentReliefViewMapping(), -1,
            [&](int32_t r, int32_t first, int32_t count, int16_t* o) {
                std::memcpy(o, bytes.data() + 128 + (size_t(r) * kPoints + first) * 2,
                            size_t(count) * 2);
                return true;
            },
            [&](int32_t x, int32_t y, const uint8_t* p, int32_t w) {
                s.Lines.emplace_back(p, p + w);
                s.LineX.push_back(x);
                s.LineY.push_back(y);
            });
        return s;
    }();
    return scene;
}

void SetMode(uint8_t mode) {
    TReliefSettings s = ReadGroup<TReliefSettings>();
    s.DisplayMode = mode;
    WriteGroup(s);
}

void BM_RedrawWorkRelief(benchmark::State& state) {
    Scene();
    const auto mode = static_cast<uint8_t>(state.range(0));
    SetMode(mode);
    for (auto _ : state) DrawWorkRelief();
    state.SetLabel("mode " + std::to_string(mode));
}
BENCHMARK(BM_RedrawWorkRelief)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(10)
    ->Arg(11)
    ->Arg(30)
    ->Arg(31)
    ->Unit(benchmark::kMillisecond);

// The baseline: the same 8-bit lines handed to the rasteriser from memory.
void BM_RasterLinesFromMemory(benchmark::State& state) {
    TScene& s = Scene();
    std::vector<uint8_t> raster;
    for (auto _ : state) {
        for (size_t i = 0; i < s.Lines.size(); ++i) {
            const auto& line = s.Lines[i];
            raster.resize(4 + ((line.size() + 3) & ~size_t{3}));
            const TRasterHeader h{static_cast<uint16_t>(line.size()), 1};
            std::memcpy(raster.data(), &h, sizeof h);
            std::memcpy(raster.data() + 4, line.data(), line.size());
            DrawRaster8(static_cast<int16_t>(s.LineX[i]), static_cast<int16_t>(s.LineY[i]),
                        raster.data());
        }
    }
    state.SetLabel(std::to_string(s.Lines.size()) + " lines");
}
BENCHMARK(BM_RasterLinesFromMemory)->Unit(benchmark::kMillisecond);

} // namespace
