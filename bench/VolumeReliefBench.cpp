// The volume relief of a path file of 1,000,000 segments (a flat tool of 1 mm radius, 1 mm deep,
// wandering over a plate of 200 x 100 mm): the file read, the flat relief of 1600 x 800 points
// (0.125 mm) created, the tool stamped along every segment and the cut subtracted. Beside it the
// plain baseline of the same run: the same file read in the same blocks, its points summed. The
// segments are the argument; the 10,000 segments first are the smoke run's.
#include "bench/EngineProgram.h"

#include "kernel/ToolBlocks.h"
#include "platform/HGRAF.h"
#include "relief/generators/ToolStamping.h"
#include "state/HScreenLayout.h"
#include "state/Progress.h"
#include "vectordata/QuietFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace vumo;

namespace {

TToolRecord FlatTool() {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = 1, t.SnR = 1, t.FEt = 1, t.WSt = 1;
    return t;
}

struct TVolumeBenchSetUp {
    bench::BenchFolder folder{"vumo-volume-bench"};
    TExtentsPair box{{OpExtentsMin, 0, 0, 0}, {OpExtentsMax, 200, 100, 1}};
    TVolumeBenchSetUp() {
        bench::StartEngineProgram();
        ScreenLayout.GraphicArea = TAreaRecord{0, 0, 0, 1600, 800};
    }
    // The path file of this many segments, written when first asked for.
    const std::string& PathFile(int64_t segments) {
        std::string& name = files[segments];
        if (name.empty()) name = WritePathFile(segments);
        return name;
    }

  private:
    std::map<int64_t, std::string> files;
    static std::string WritePathFile(int64_t segments) {
        TToolBlock b;
        FillToolBlock(1, FlatTool(), b, PathKindContour);
        std::vector<TVectorRecord> v(b.Rec, b.Rec + kToolBlockHead);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> turn(-0.6f, 0.6f);
        float x = 100, y = 50, a = 0;
        v.push_back({OpMove, x, y, 0});
        for (int64_t i = 0; i < segments; ++i) {
            a += turn(rng);
            x += 0.4f * std::cos(a), y += 0.4f * std::sin(a);
            if (x < 2 || x > 198) a = static_cast<float>(M_PI) - a, x = std::clamp(x, 2.0f, 198.0f);
            if (y < 2 || y > 98) a = -a, y = std::clamp(y, 2.0f, 98.0f);
            v.push_back({OpLine, x, y, 0});
        }
        v.push_back(b.Rec[12]);
        const std::string name = "volume" + std::to_string(segments) + ".ro1";
        std::ofstream f(name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(v.data()),
                static_cast<std::streamsize>(v.size() * sizeof(TVectorRecord)));
        return name;
    }
};

TVolumeBenchSetUp& SetUp() {
    static TVolumeBenchSetUp s;
    return s;
}

// The smoke run's size first, then the measured one.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("segments")
        ->Arg(10000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
}

void BM_VolumeReliefOfSegments(benchmark::State& state) {
    TVolumeBenchSetUp& s = SetUp();
    const std::string& file = s.PathFile(state.range(0));
    TNoProgress quiet;
    for (auto _ : state) {
        const TVolumeResult r = BuildReliefFromVectorFile(2, s.box, FlatTool(), 0, file, quiet);
        if (r.Error != TVolumeError::None) state.SkipWithError("no volume relief");
    }
    state.counters["segments"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_VolumeReliefOfSegments)->Apply(Sizes);

void BM_ReadPathFileBaseline(benchmark::State& state) {
    const std::string& file = SetUp().PathFile(state.range(0));
    std::vector<TVectorRecord> block(5000);
    for (auto _ : state) {
        TFile f;
        Assign(f, file);
        ResetFileQ(f, sizeof(TVectorRecord), 0);
        double sum = 0;
        for (;;) {
            int32_t got = 0;
            BlockReadQ(f, block.data(), 5000, got);
            for (int32_t i = 0; i < got; ++i) sum += block[size_t(i)].X;
            if (got < 5000) break;
        }
        CloseFileQ(f);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["segments"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReadPathFileBaseline)->Apply(Sizes);

} // namespace
