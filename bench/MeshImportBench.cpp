// The STL import of a mesh of 1,000,000 triangles (a binary STL of 50 MB: a wavy surface over
// 100 x 100 mm as 1000 x 500 quads, two triangles each) into the 2000 x 2000 relief at 0.05 mm:
// the conversion into the triangle file and the triangles filled into the grid, beside reading
// the file's bytes in the same run; the peak heap of each. The triangles are the argument; the
// 10,000 triangles (100 x 50 quads) first are the smoke run's.
#include "bench/GeneratorBench.h"
#include "bench/HeapCount.h"
#include "relief/core/MeshRaster.h"
#include "relief/core/StlModel.h"
#include "vectordata/DrawingIo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

namespace vumo::bench {
namespace {

constexpr char kTriangles[] = "MESH.TMP";

TGeneratorBenchSetUp& SetUp() {
    static TGeneratorBenchSetUp s("MeshImportBench");
    return s;
}

// The wavy surface of this many triangles (twice as many quads across as down), written when
// first asked for; empty when it could not be written.
const std::string& Stl(int64_t triangles) {
    SetUp();
    static std::map<int64_t, std::string> written;
    std::string& name = written[triangles];
    if (!name.empty()) return name;
    const int quadsY = int(std::lround(std::sqrt(double(triangles) / 4))), quadsX = 2 * quadsY;
    const std::string file = "MESH" + std::to_string(triangles) + ".STL";
    {
        const auto z = [](float x, float y) {
            return 5 + 2 * std::sin(x * 0.2f) * std::cos(y * 0.15f);
        };
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        std::string header(80, ' ');
        header.replace(0, 10, "bench wave");
        f.write(header.data(), 80);
        const uint32_t count = 2u * quadsX * quadsY;
        f.write(reinterpret_cast<const char*>(&count), 4);
        const float sx = 100.0f / quadsX, sy = 100.0f / quadsY;
        std::string facets;
        facets.reserve(size_t(quadsX) * 100);
        for (int j = 0; j < quadsY; ++j) {
            facets.clear();
            for (int i = 0; i < quadsX; ++i) {
                const float x0 = i * sx, y0 = j * sy, x1 = x0 + sx, y1 = y0 + sy;
                const float a[3] = {x0, y0, z(x0, y0)}, b[3] = {x1, y0, z(x1, y0)},
                            c[3] = {x1, y1, z(x1, y1)}, d[3] = {x0, y1, z(x0, y1)};
                const auto put = [&](const float* p, const float* q, const float* r) {
                    const float normal[3] = {0, 0, 1};
                    facets.append(reinterpret_cast<const char*>(normal), 12);
                    for (const float* v : {p, q, r})
                        facets.append(reinterpret_cast<const char*>(v), 12);
                    facets.append(2, '\0');
                };
                put(a, b, c);
                put(a, c, d);
            }
            f.write(facets.data(), std::streamsize(facets.size()));
        }
        if (f) name = file;
    }
    return name;
}

// The smoke run's size first, then the measured one.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("triangles")
        ->Arg(10000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
}

// The baseline: the file's bytes read into memory.
void BM_ReadStlBytes(benchmark::State& state) {
    const std::string& stl = Stl(state.range(0));
    for (auto _ : state) {
        const int64_t before = StartPeak();
        std::string bytes;
        benchmark::DoNotOptimize(LoadBytes(stl, bytes));
        state.counters["MB"] = double(bytes.size()) / 1e6;
        ReportPeak(state, before);
    }
}
BENCHMARK(BM_ReadStlBytes)->Apply(Sizes);

void BM_StlImport(benchmark::State& state) {
    const std::string& stl = Stl(state.range(0));
    if (!SetUp().ok || stl.empty()) return state.SkipWithError("no mesh");
    for (auto _ : state) {
        state.PauseTiming();
        TGeneratorGrid grid = SetUp().EmptyGrid();
        const int64_t before = StartPeak();
        state.ResumeTiming();
        TExtentsPair bounds{};
        Str255 description;
        ConvertStlToTriangles(stl, kTriangles, bounds, 80, description);
        TNoProgress none;
        const TVectorRecord centre{0, 50, 50, 5};
        RasterizeTriangleFile(kTriangles, grid, centre, TMeshAngles{}, none);
        ReportPeak(state, before);
        state.PauseTiming();
        state.counters["set_points"] =
            double(std::count_if(grid.Cells.begin(), grid.Cells.end(),
                                 [](int16_t v) { return v != kEmptyReliefHeight; }));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StlImport)->Apply(Sizes);

} // namespace
} // namespace vumo::bench
