// The rebuild of a 1000 x 1000 working relief from 50 relief objects that all have their raster
// caches (one cache read and one combine each), beside a plain copy of the relief's rows as often
// in the same run; and from 50 gradient objects, through their real recompute entry, once with
// every kernel run (no caches) and once from the caches those runs left. The relief's side and the
// objects are the arguments, the relief over the same 50 mm at a coarser pitch below 1000; every
// benchmark runs with 10 objects on 200 x 200 (the smoke run's size) before any runs at the large
// size, each size in a work folder of its own.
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
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vumo::bench {
namespace {

constexpr int kSmokeSize = 200, kSize = 1000;
// The objects at each size: 50 on the large relief, 10 on the smoke run's.
constexpr int kSmokeObjects = 10, kObjects = 50;

void WriteRelief(TReliefHeader& h, const std::string& name, int side, int16_t height) {
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    const float pitch = 0.05f * float(kSize) / float(side);
    BuildReliefHeader(h, side, side, 0, height, pitch, pitch, 0.001f, 0, 0, 0, "bench");
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(static_cast<size_t>(side), 0);
    for (int r = 0; r < side; ++r)
        f.write(reinterpret_cast<const char*>(row.data()), std::streamsize(side) * 2);
}

// A cache: the object's band of columns at its height, the rest empty (the band where it lies on
// the 1000 x 1000 relief).
void WriteCache(const TReliefHeader& h, int side, int n) {
    std::ofstream f(ReliefObjectCacheName(n), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(static_cast<size_t>(side), kEmptyReliefHeight);
    const int first = n * 15 * side / kSize, end = (n * 15 + 100) * side / kSize;
    for (int c = first; c < end && c < side; ++c) row[size_t(c)] = int16_t(n * 10);
    for (int r = 0; r < side; ++r)
        f.write(reinterpret_cast<const char*>(row.data()), std::streamsize(side) * 2);
}

bool CacheEntry(int16_t, int32_t n) {
    TNoProgress none;
    MergeReliefObject(n, kLogicAdd, none);
    return true;
}

struct TSetUp {
    BenchFolder folder{"vumo-recompute-bench"};
    int side = 0, objects = 0;
    TReliefHeader header;
    std::string layer;
    bool gradients = false; // the gradient objects have replaced the objects with caches
    TSetUp(int size, int count) : side(size), objects(count) {
        WriteRelief(header, kWorkReliefFile, side, 0);
        for (int n = 1; n <= objects; ++n) WriteCache(header, side, n);
        // One square path a object, its start carrying the number.
        std::vector<TVectorRecord> recs;
        for (int n = 1; n <= objects; ++n) {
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

// The set-up of the size asked for; a new size starts afresh in a new work folder.
TSetUp& SetUp(const benchmark::State& state) {
    static std::unique_ptr<TSetUp> s;
    if (!s || s->side != state.range(0) || s->objects != state.range(1)) {
        s.reset();
        s = std::make_unique<TSetUp>(int(state.range(0)), int(state.range(1)));
    }
    return *s;
}

void BM_RecomputeFromCaches(benchmark::State& state) {
    TSetUp& s = SetUp(state);
    for (auto _ : state) {
        TRecomputeSettings r;
        r.Layer = s.layer;
        r.Selection = kVekAR1;
        r.Entry = CacheEntry;
        r.ClearRelief = [] { return ClearWorkRelief(); };
        TNoProgress none;
        const TRecomputeResult res = RebuildReliefObjects(r, none);
        if (res.Done != s.objects) state.SkipWithError("not every object was rebuilt");
    }
    state.SetItemsProcessed(state.iterations() * s.objects);
}

// The floor: the relief's file copied once for each object.
void BM_PlainCopyPerObject(benchmark::State& state) {
    const TSetUp& s = SetUp(state);
    for (auto _ : state)
        for (int n = 0; n < s.objects; ++n) CopyFileBlocks(kWorkReliefFile, kWorkReliefCombineFile);
    state.SetItemsProcessed(state.iterations() * s.objects);
}

// 50 gradient objects replace the objects above: squares of 4 mm, ten in a row, each with its
// reference at the middle of its lower edge, from height 0 there to 1 mm at the contour.
void PutGradientObjects(const TSetUp& s) {
    std::vector<TVectorRecord> layer;
    for (int n = 1; n <= s.objects; ++n) {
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

TSetUp& GradientSetUp(const benchmark::State& state) {
    static bool once = [] {
        OpenHeadlessScreen(1024, 768);
        return true;
    }();
    (void)once;
    TSetUp& s = SetUp(state);
    if (!s.gradients) PutGradientObjects(s);
    s.gradients = true;
    return s;
}

void BM_RecomputeGradientsWithoutCaches(benchmark::State& state) {
    TSetUp& s = GradientSetUp(state);
    for (auto _ : state) {
        state.PauseTiming();
        DeleteFeatureReliefFiles();
        state.ResumeTiming();
        const TRecomputeResult res = RebuildGradients(s);
        if (res.Done != s.objects || res.Error != TRecomputeError::None)
            state.SkipWithError("not every object was rebuilt");
    }
    // Every gradient reaches its contour height of 1 mm.
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h) || h.MaxHeight != 1000) state.SkipWithError("no gradients built");
    state.SetItemsProcessed(state.iterations() * s.objects);
}

void BM_RecomputeGradientsFromCaches(benchmark::State& state) {
    TSetUp& s = GradientSetUp(state);
    DeleteFeatureReliefFiles();
    RebuildGradients(s); // the kernels leave the caches
    if (!std::filesystem::exists(ReliefObjectCacheName(s.objects)))
        state.SkipWithError("the kernels left no caches");
    for (auto _ : state) {
        const TRecomputeResult res = RebuildGradients(s);
        if (res.Done != s.objects || res.Error != TRecomputeError::None)
            state.SkipWithError("not every object was rebuilt");
    }
    state.SetItemsProcessed(state.iterations() * s.objects);
}

// At each size the gradient benchmarks come after the synthetic caches: they replace the
// layer's objects.
const bool kRegistered = [] {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"BM_RecomputeFromCaches", BM_RecomputeFromCaches},
        {"BM_PlainCopyPerObject", BM_PlainCopyPerObject},
        {"BM_RecomputeGradientsWithoutCaches", BM_RecomputeGradientsWithoutCaches},
        {"BM_RecomputeGradientsFromCaches", BM_RecomputeGradientsFromCaches}};
    const std::pair<int, int> sizes[] = {{kSmokeSize, kSmokeObjects}, {kSize, kObjects}};
    for (const auto& [side, objects] : sizes)
        for (const auto& [name, run] : benchmarks)
            benchmark::RegisterBenchmark(name, run)
                ->ArgNames({"size", "objects"})
                ->Args({side, objects})
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
} // namespace vumo::bench
