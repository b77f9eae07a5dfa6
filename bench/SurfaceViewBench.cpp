// The 3D surface view of a 2000 x 2000 relief (0.05 mm pitch, a dome with ripples) at render
// sizes 1000 and 1600: building the facets (the relief thinned in X to about renderSize^2
// facets), and rendering them turned (preset 1832) into the depth buffer with the light. The
// baseline beside them: the relief display's shading of a grid of the buffer's size, the lighting
// the program already does for the flat relief view.
#include "relief/core/ReliefDisplay.h"
#include "relief/view3d/SurfaceView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace vumo::bench {
namespace {

constexpr int kSize = 2000;

const TReliefGrid& Relief() {
    static const TReliefGrid g = [] {
        TReliefGrid r;
        BuildReliefHeader(r.Header, kSize, kSize, 0, 30000, 0.05f, 0.05f, 0.001f, 0, 0, 0, "bench");
        r.Rows.assign(kSize, std::vector<int16_t>(kSize));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double dx = (x - 1000) / 900.0, dy = (y - 1000) / 900.0;
                const double d = dx * dx + dy * dy;
                const double dome = d < 1 ? 20000 * std::sqrt(1 - d) : 0;
                const double ripple = 1500 * (1 + std::sin(x / 40.0) * std::cos(y / 55.0));
                r.Rows[y][x] = static_cast<int16_t>(dome + (d < 1.2 ? ripple : 0));
            }
        return r;
    }();
    return g;
}

const TReliefFacets& FacetsFor(int renderSize) {
    static TReliefFacets f1000, f1600;
    TReliefFacets& f = renderSize == 1000 ? f1000 : f1600;
    if (f.Quads.empty())
        f = BuildReliefFacets(
            ResampleReliefX(Relief(), FacetResampleFactor(renderSize, kSize, kSize)));
    return f;
}

void BM_BuildFacets(benchmark::State& state) {
    const int renderSize = static_cast<int>(state.range(0));
    const float factor = FacetResampleFactor(renderSize, kSize, kSize);
    size_t quads = 0;
    for (auto _ : state) {
        TReliefFacets f = BuildReliefFacets(ResampleReliefX(Relief(), factor));
        quads = f.Quads.size();
        benchmark::DoNotOptimize(f.Quads.data());
    }
    state.counters["facets"] = static_cast<double>(quads);
}
BENCHMARK(BM_BuildFacets)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);

void BM_RenderSurface(benchmark::State& state) {
    const int renderSize = static_cast<int>(state.range(0));
    const TReliefFacets& f = FacetsFor(renderSize);
    TExtentsPair box;
    TVectorRecord centre;
    ComputeViewBox(f.Bounds, box, centre);
    const float deg = static_cast<float>(std::numbers::pi / 180);
    const TSurfaceAngles preset1832{0, -45 * deg, -45 * deg};
    TNoProgress none;
    for (auto _ : state) {
        TSurfacePicture p = RenderSurface(f.Quads, box, centre, preset1832, renderSize, none);
        benchmark::DoNotOptimize(p.Lit.Rows.data());
    }
    state.counters["facets"] = static_cast<double>(f.Quads.size());
}
BENCHMARK(BM_RenderSurface)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);

// Baseline: the flat relief display's shading of a grid of renderSize x renderSize points.
void BM_ShadeGridBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TReliefGrid grid;
    grid.Header = Relief().Header;
    grid.Header.Rows = grid.Header.Columns = static_cast<uint16_t>(n);
    grid.Rows.assign(n, std::vector<int16_t>(n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) grid.Rows[y][x] = Relief().Rows[y * kSize / n][x * kSize / n];
    for (auto _ : state) {
        TReliefGrid g = grid;
        ShadeReliefGrid(g, kReliefLight, false, [] { return false; });
        benchmark::DoNotOptimize(g.Rows.data());
    }
}
BENCHMARK(BM_ShadeGridBaseline)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vumo::bench
