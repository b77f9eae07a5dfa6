// The raster cut of a 24-megapixel photo-like relief (6000 x 4000 points, pitch 0.05 mm, a
// 300 x 200 mm picture of smooth blobs, ramps and fine texture): the plunge matrix (method 1) and
// the 25-dot dither (method 10), each read row by row from the relief file and written into a
// path file. Beside them, the baseline of the same run: the relief read row by row, every height
// added into its column's sum and nothing else.
#include "bench/EngineProgram.h"

#include "relief/core/ReliefRowStream.h"
#include "relief/photo/RasterCut.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kColumns = 6000, kRows = 4000;
constexpr float kPitch = 0.05f;

struct TPhotoSetUp {
    BenchFolder folder{"raster-cut"};
    bool ok = false;
    TPhotoSetUp() {
        StartEngineProgram();
        TReliefGrid g;
        std::memset(static_cast<void*>(&g.Header), 0, sizeof g.Header);
        BuildReliefHeader(g.Header, kRows, kColumns, 0, 255, kPitch, kPitch, 0.01f, 0, 0, 0,
                          "photo");
        g.Rows.assign(kRows, std::vector<int16_t>(kColumns, 0));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const double x = c / double(kColumns), y = r / double(kRows);
                double v = 0.5 + 0.25 * std::sin(9 * x + 2 * std::cos(7 * y)) +
                           0.15 * std::cos(23 * x * y + 3 * y) + 0.1 * (x - 0.5);
                v += 0.04 * std::sin(c * 0.7) * std::cos(r * 0.9); // fine texture
                g.Rows[size_t(r)][size_t(c)] = int16_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            }
        ok = WriteAnyReliefGrid(g, kWorkReliefFile, false);
    }
};

TPhotoSetUp& SetUp() {
    static TPhotoSetUp s;
    return s;
}

class TReaderRows final : public TRasterRowSource {
  public:
    explicit TReaderRows(TReliefRowReader& r) : reader_(r) {}
    bool ReadRow(int16_t* row) override { return reader_.Read(row); }

  private:
    TReliefRowReader& reader_;
};

void RunMethod(benchmark::State& state, uint16_t method) {
    if (!SetUp().ok) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    TPhotoRasterParams p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.TipWidth = 0.05f;
    p.FlankAngle = 45;
    p.LevelCount = 32;
    p.RasterMethod = method;
    p.ToolOffset = 0.5f;
    p.CutDepth = 0.1f;
    p.DitherScatter = 0.3f;
    p.Gradation = 0.2f;
    TNoProgress none;
    int64_t records = 0;
    for (auto _ : state) {
        TReliefRowReader reader;
        if (reader.Open(kWorkReliefFile) != TReliefKernelError::None) {
            state.SkipWithError("the relief could not be read");
            return;
        }
        TFile out;
        RewriteFileForWriting(out, "RASTER.TMP", sizeof(TVectorRecord));
        records = 0;
        TRasterCutOutput output;
        output.Write = [&](const TVectorRecord* r, size_t n) {
            uint32_t done = 0;
            BlockWrite(out, r, uint32_t(n), &done);
            records += done;
            return done == n;
        };
        TReaderRows rows(reader);
        if (RunRasterCut(reader.Header(), rows, p, 4711, none, output) != TRasterCutError::None)
            state.SkipWithError("the raster cut failed");
        Close(out);
    }
    state.counters["path_records"] = double(records);
    state.counters["Mpoints"] = kColumns * double(kRows) / 1e6;
}

void BM_RasterCutPlungeMatrix(benchmark::State& state) {
    RunMethod(state, 1);
}
BENCHMARK(BM_RasterCutPlungeMatrix)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RasterCutDither25(benchmark::State& state) {
    RunMethod(state, 10);
}
BENCHMARK(BM_RasterCutDither25)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same relief read row by row into the column sums.
void BM_ReadReliefRows(benchmark::State& state) {
    if (!SetUp().ok) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    std::vector<int16_t> row(kColumns);
    std::vector<int64_t> sums(kColumns);
    for (auto _ : state) {
        TReliefRowReader reader;
        if (reader.Open(kWorkReliefFile) != TReliefKernelError::None) {
            state.SkipWithError("the relief could not be read");
            return;
        }
        while (reader.Read(row.data()))
            for (int c = 0; c < kColumns; ++c) sums[size_t(c)] += row[size_t(c)];
        benchmark::DoNotOptimize(sums.data());
    }
}
BENCHMARK(BM_ReadReliefRows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vumo::bench
