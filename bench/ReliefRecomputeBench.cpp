// The rebuild of a 1000 x 1000 working relief from 50 relief objects that all have their raster
// caches (one cache read and one combine each), beside a plain copy of the relief's rows as often
// in the same run; and from 50 gradient objects, through their real recompute entry, once with
// every kernel run (no caches) and once from the caches those runs left.
#include "bench/BenchFolder.h"
#include "bench/HeadlessScreen.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefGradient.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/Progress.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefObjectParams.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSize = 1000;
constexpr int kObjects = 50;

void WriteRelief(TReliefHeader& h, const std::string& name, int16_t height) {
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, kSize, kSize, 0, height, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(kSize, 0);
    for (int r = 0; r < kSize; ++r) f.write(reinterpret_cast<const char*>(row.data()), kSize * 2);
}

// A cache: the object's band of columns at its height, the rest empty.
void WriteCache(const TReliefHeader& h, int n) {
    std::ofstream f(ReliefObjectCacheName(n), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(kSize, kEmptyReliefHeight);
    for (int c = n * 15; c < n * 15 + 100 && c < kSize; ++c) row[size_t(c)] = int16_t(n * 10);
    for (int r = 0; r < kSize; ++r) f.write(reinterpret_cast<const char*>(row.data()), kSize * 2);
}

bool CacheEntry(int16_t, int32_t n) {
    TNoProgress none;
    MergeReliefObject(n, kLogicAdd, none);
    return true;
}

struct TSetUp {
    BenchFolder folder{"vumo-recompute-bench"};
    TReliefHeader header;
    std::string layer;
    TSetUp() {
        WriteRelief(header, kWorkReliefFile, 0);
        for (int n = 1; n <= kObjects; ++n) WriteCache(header, n);
        // One square path a object, its start carrying the number.
        std::vector<TVectorRecord> recs;
        for (int n = 1; n <= kObjects; ++n) {
            const float x = float(n);
            const float pts[5][2] = {{x, 0}, {x + 0.5f, 0}, {x + 0.5f, 0.5f}, {x, 0.5f}, {x, 0}};
            for (int i = 0; i < 5; ++i) {
                TVectorRecord r{};
                r.Op = i == 0 ? OpMove : OpLine;
                r.X = pts[i][0], r.Y = pts[i][1];
                r.Z = i == 0 ? -(1000.0f + n) : 0.0f;
                recs.push_back(r);
            }
        }
        layer = DrawingLayerFileName(15);
        std::ofstream f(layer, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(recs.data()),
                std::streamsize(recs.size() * sizeof(TVectorRecord)));
    }
};

TSetUp& SetUp() {
    static TSetUp s;
    return s;
}

void BM_RecomputeFromCaches(benchmark::State& state) {
    TSetUp& s = SetUp();
    for (auto _ : state) {
        TRecomputeSettings r;
        r.Layer = s.layer;
        r.Selection = kVekAR1;
        r.Entry = CacheEntry;
        r.ClearRelief = [] { return ClearWorkRelief(); };
        TNoProgress none;
        const TRecomputeResult res = RebuildReliefObjects(r, none);
        if (res.Done != kObjects) state.SkipWithError("not every object was rebuilt");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The floor: the relief's file copied once for each object.
void BM_PlainCopyPerObject(benchmark::State& state) {
    SetUp();
    for (auto _ : state)
        for (int n = 0; n < kObjects; ++n) CopyFileBlocks(kWorkReliefFile, kWorkReliefCombineFile);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// 50 gradient objects replace the objects above: squares of 4 mm, ten in a row, each with its
// reference at the middle of its lower edge, from height 0 there to 1 mm at the contour.
void PutGradientObjects(const TSetUp& s) {
    std::vector<TVectorRecord> layer;
    for (int n = 1; n <= kObjects; ++n) {
        const float x = 0.5f + float((n - 1) % 10) * 5, y = 0.5f + float((n - 1) / 10) * 5;
        const float pts[6][2] = {{x, y},         {x + 2, y}, {x + 4, y},
                                 {x + 4, y + 4}, {x, y + 4}, {x, y}};
        std::vector<TVectorRecord> path;
        for (int i = 0; i < 6; ++i) {
            TVectorRecord r{};
            r.Op = i == 0 ? OpMove : OpLine;
            r.X = pts[i][0], r.Y = pts[i][1];
            path.push_back(r);
        }
        if (!MarkGradientVertex(path, 1)) std::abort();
        path[0].Z = -(1000.0f + float(n));
        layer.insert(layer.end(), path.begin(), path.end());
        TFeatureVERLAU p;
        p.ReferenceHeight = 0, p.ContourHeight = 1, p.Logic = kLogicAdd;
        WriteFeatureSection(n, Str255("VERLAU " + FormatFeatureVERLAU(p)));
    }
    std::ofstream f(s.layer, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(layer.data()),
            std::streamsize(layer.size() * sizeof(TVectorRecord)));
}

bool GradientEntry(int16_t code, int32_t n) {
    return RecomputeReliefObjectOfKind(code, n);
}

TRecomputeResult RebuildGradients(const TSetUp& s) {
    TRecomputeSettings r;
    r.Layer = s.layer;
    r.Selection = kVekAR1;
    r.Entry = GradientEntry;
    r.ClearRelief = [] { return ClearWorkRelief(); };
    TNoProgress none;
    return RebuildReliefObjects(r, none);
}

TSetUp& GradientSetUp() {
    static bool once = [] {
        OpenHeadlessScreen(1024, 768);
        PutGradientObjects(SetUp());
        return true;
    }();
    (void)once;
    return SetUp();
}

void BM_RecomputeGradientsWithoutCaches(benchmark::State& state) {
    TSetUp& s = GradientSetUp();
    for (auto _ : state) {
        state.PauseTiming();
        DeleteFeatureReliefFiles();
        state.ResumeTiming();
        const TRecomputeResult res = RebuildGradients(s);
        if (res.Done != kObjects || res.Error != TRecomputeError::None)
            state.SkipWithError("not every object was rebuilt");
    }
    // Every gradient reaches its contour height of 1 mm.
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h) || h.MaxHeight != 1000) state.SkipWithError("no gradients built");
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_RecomputeGradientsFromCaches(benchmark::State& state) {
    TSetUp& s = GradientSetUp();
    DeleteFeatureReliefFiles();
    RebuildGradients(s); // the kernels leave the caches
    if (!std::filesystem::exists(ReliefObjectCacheName(kObjects)))
        state.SkipWithError("the kernels left no caches");
    for (auto _ : state) {
        const TRecomputeResult res = RebuildGradients(s);
        if (res.Done != kObjects || res.Error != TRecomputeError::None)
            state.SkipWithError("not every object was rebuilt");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_RecomputeFromCaches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyPerObject)->Unit(benchmark::kMillisecond);
// After the synthetic caches: these replace the layer's objects.
BENCHMARK(BM_RecomputeGradientsWithoutCaches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeGradientsFromCaches)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vumo::bench
