// The record layer on realistic sizes: copy, transform and extents of a file of 1,000,000 vector
// records, and the flattening of 100,000 arcs. The copy is compared with a plain copy of the
// file's bytes in blocks (what cp does).
#include "frame/pVumo.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_files.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/Extents.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecUtils.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vumo;

constexpr int kRecords = 1000000;
constexpr int kArcs = 100000;

// A work folder with the test files, made once.
struct Folder {
    // Must stay above dir, which is initialised from its path: members are built in the order of
    // their declaration.
    bench::BenchFolder folder{"vumo-bench"};
    const fs::path dir = folder.path;
    Folder() {
        Program.WorkFolder = ExpandPath("");
        std::vector<TVectorRecord> recs(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            const float t = static_cast<float>(i);
            recs[i] = TVectorRecord{static_cast<uint8_t>(i % 50 == 0 ? OpMove : OpLine), t * 0.01f,
                                    (i % 977) * 0.1f, -0.5f};
        }
        // The records go out as raw memory, so TVectorRecord has to be packed to 13 bytes, one for
        // the operation and twelve for three floats; the file is 13,000,000 bytes. The unnamed
        // stream closes at the end of the statement, before a benchmark opens the file.
        std::ofstream(dir / "BIG.TMP", std::ios::binary)
            .write(reinterpret_cast<const char*>(recs.data()),
                   static_cast<std::streamsize>(recs.size() * 13));
        std::vector<TVectorRecord> arcs;
        arcs.reserve(2 * kArcs);
        for (int i = 0; i < kArcs; ++i) {
            // Arcs take their places on a grid of 1000 by 100, 20 apart: arc 12345 gets x = 345 *
            // 20 = 6900 and y = 12 * 20 = 240.
            const float x = static_cast<float>(i % 1000) * 20.0f,
                        y = static_cast<float>(i / 1000) * 20.0f;
            arcs.push_back(TVectorRecord{OpMove, x + 5.0f, y, 0.0f});
            arcs.push_back(TVectorRecord{OpArc, 5.0f, 0.0f, 6.2831855f});
        }
        std::ofstream(dir / "ARCS.TMP", std::ios::binary)
            .write(reinterpret_cast<const char*>(arcs.data()),
                   static_cast<std::streamsize>(arcs.size() * 13));
    }
};

Folder& Files() {
    static Folder f;
    return f;
}

void BM_CopyVectorFile(benchmark::State& state) {
    Files();
    for (auto _ : state) CopyVectorFileEx("BIG.TMP", "COPY.TMP", CopyCreate, 0);
    state.SetBytesProcessed(state.iterations() * int64_t(kRecords) * 13);
}
BENCHMARK(BM_CopyVectorFile)->Unit(benchmark::kMillisecond);

// The same bytes copied in 64 KiB blocks through the file layer, without looking at records.
void BM_CopyBytesBaseline(benchmark::State& state) {
    Files();
    for (auto _ : state) CopyOrAppendFile("BIG.TMP", "RAW.TMP", false);
    state.SetBytesProcessed(state.iterations() * int64_t(kRecords) * 13);
}
BENCHMARK(BM_CopyBytesBaseline)->Unit(benchmark::kMillisecond);

void BM_TransformVectorFile(benchmark::State& state) {
    Files();
    const TH2RRecord centre{0, 0.0f, 0.0f};
    for (auto _ : state) {
        // Both calls change the shared BIG.TMP itself. The second undoes the move by (1, -1),
        // without which the points would wander further with each iteration. Two passes over the
        // records are the reason for the factor 2 in the item count.
        TransformVectorFile("BIG.TMP", centre, TH2RRecord{0, 1.0f, -1.0f}, TransformMove);
        TransformVectorFile("BIG.TMP", centre, TH2RRecord{0, -1.0f, 1.0f}, TransformMove);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRecords) * 2);
}
BENCHMARK(BM_TransformVectorFile)->Unit(benchmark::kMillisecond);

void BM_FileExtents(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        TExtentsPair p;
        GetFileExtents3D("BIG.TMP", true, p);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRecords));
}
BENCHMARK(BM_FileExtents)->Unit(benchmark::kMillisecond);

void BM_ArcToLines(benchmark::State& state) {
    // Geo is global, so it is reset here to keep the figure independent of the benchmarks that ran
    // before.
    Geo = TGeometryState{};
    // ArcToLines gets a bare pointer and no length, so the buffer has to hold the longest curve
    // from the start.
    std::vector<TVectorRecord> buf(kMaxCurvePoints);
    for (auto _ : state) {
        int64_t points = 0;
        for (int i = 0; i < kArcs; ++i) {
            int16_t n = 0;
            // The first coordinate grows from 5 to about 105 over the pass, so no two calls in it
            // are alike.
            ArcToLines(buf.data(), n, 5.0f + i * 0.001f, 0.0f, 0.0f, 5.0f, 5.0f, 0.0f, 6.2831855f);
            points += n;
        }
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * kArcs);
}
BENCHMARK(BM_ArcToLines)->Unit(benchmark::kMillisecond);

void BM_FlattenCurvesOfArcs(benchmark::State& state) {
    Files();
    Geo = TGeometryState{};
    for (auto _ : state) FlattenCurves("ARCS.TMP", "FLAT.TMP", 0, FlattenCloseArcs);
    state.SetItemsProcessed(state.iterations() * kArcs);
}
BENCHMARK(BM_FlattenCurvesOfArcs)->Unit(benchmark::kMillisecond);

} // namespace
