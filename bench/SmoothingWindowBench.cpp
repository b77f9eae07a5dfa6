// The large smoothing windows at 1000 x 1000, 2000 x 2000 and 4000 x 4000 heights of 0.05 mm: the
// fixed window of scale and smooth (radius 1 mm and 10 mm) over a round region, the height-driven
// smoothing with a radius of 5 mm (the filter's cap of 100 columns) over the same region, and
// scale and smooth of radius 10 mm with a fade of 2 mm from the region's edge (a window of its own
// at nearly every point of the band), each beside the anchor run in the same program: scipy's
// Gaussian filter of the same window on the same heights (a child process; its own processor time
// of the filter). Each result is checked at points spread over the region (and across the band)
// against the weighted mean summed point by point (within one height step); the growth from the
// smallest size is printed.
#include "bench/BenchFolder.h"
#include "bench/RatioGuard.h"
#include "kernel/ProfileFiles.h"
#include "platform/Rounding.h"
#include "relief/generators/MaskSmoothing.h"
#include "relief/generators/ScaleSmooth.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vumo::bench {
namespace {

constexpr float kPitch = 0.05f;
constexpr uint8_t kType = 5;

BenchFolder& Folder() {
    static BenchFolder f("smoothing_window_bench");
    return f;
}

TGeneratorGrid Grid(int32_t n, int16_t fill, float zStep) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(n), uint16_t(n), 0, 0, kPitch, kPitch, zStep, 0, 0, 0,
                      "bench");
    g.Rows = g.Columns = n;
    g.Cells.assign(size_t(n) * size_t(n), fill);
    return g;
}

bool InRegion(int32_t n, int32_t r, int32_t c) {
    return std::hypot(r - n / 2.0, c - n / 2.0) < 0.45 * n;
}

// Two waves across each other (+-2 mm in 0.001 mm steps) inside the round region.
TGeneratorGrid Region(int32_t n) {
    TGeneratorGrid g = Grid(n, kEmptyReliefHeight, 0.001f);
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c)
            if (InRegion(n, r, c))
                g.Row(r)[c] = int16_t(1000 * std::sin(c * 0.21) + 1000 * std::cos(r * 0.13));
    return g;
}

// The weighted mean summed point by point at (r, c): window entry (|dr|, |dc|) of k x k weights.
double DirectMean(const TGeneratorGrid& values, const TGeneratorGrid& members,
                  const std::vector<float>& w, int32_t ex, int32_t ey, int32_t r, int32_t c) {
    double sum = 0, total = 0;
    for (int32_t i = std::max(0, r - ey + 1); i <= std::min(values.Rows - 1, r + ey - 1); ++i)
        for (int32_t j = std::max(0, c - ex + 1); j <= std::min(values.Columns - 1, c + ex - 1);
             ++j) {
            if (members.Row(i)[j] <= kEmptyReliefHeight) continue;
            const float x = w[size_t(std::abs(i - r)) * size_t(ex) + size_t(std::abs(j - c))];
            sum += double(x) * values.Row(i)[j];
            total += x;
        }
    return sum / total;
}

// Points spread over the region (a 9 x 9 lattice, those inside).
template <class Check> bool CheckSpread(int32_t n, const Check& check) {
    for (int32_t a = 1; a <= 9; ++a)
        for (int32_t b = 1; b <= 9; ++b) {
            const int32_t r = n * a / 10, c = n * b / 10;
            if (InRegion(n, r, c) && !check(r, c)) return false;
        }
    return true;
}

// The sizes from 1000 to 4000 heights a side.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("size");
    for (const int64_t n : {1000, 2000, 4000}) b->Arg(n);
}

// The sizes from 1000 to 4000 heights a side, each with the radii of 1 and 10 mm.
void SizesAndRadii(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "radius_mm"});
    for (const int64_t n : {1000, 2000, 4000})
        for (const int64_t mm : {1, 10}) b->Args({n, mm});
}

void BM_FixedWindow(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const float radius = float(state.range(1));
    const TGeneratorGrid region = Region(n);
    int32_t k = 1;
    const std::vector<float> w = FixedSmoothingWeights(kType, radius, kPitch, k);
    TNoProgress none;
    TGeneratorGrid result = Grid(n, kEmptyReliefHeight, 0.001f);
    for (auto _ : state) {
        state.PauseTiming();
        result.Cells.assign(result.Cells.size(), kEmptyReliefHeight);
        state.ResumeTiming();
        SmoothRegionFixed(region, result, kType, radius, 1, none, 1);
    }
    if (!CheckSpread(n, [&](int32_t r, int32_t c) {
            return std::fabs(result.Row(r)[c] - DirectMean(region, region, w, k, k, r, c)) <= 1;
        }))
        state.SkipWithError("the smoothed heights differ from the weighted means");
    state.counters["window"] = 2 * k - 1;
}
BENCHMARK(BM_FixedWindow)
    ->Apply(SizesAndRadii)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The mask: 5000 micrometres in the region, so that the radius factor of 1 mm gives 5 mm.
void BM_MaskWindow(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const TGeneratorGrid relief = Region(n);
    TGeneratorGrid mask0 = Grid(n, kEmptyReliefHeight, 0.001f);
    for (size_t i = 0; i < mask0.Cells.size(); ++i)
        if (relief.Cells[i] > kEmptyReliefHeight) mask0.Cells[i] = 5000;
    TNoProgress none;
    TGeneratorGrid mask = mask0;
    for (auto _ : state) {
        state.PauseTiming();
        mask = mask0;
        state.ResumeTiming();
        SmoothReliefByMaskHeight(relief, mask, kType, 1, 1, none, 1);
    }
    // The window of 5 mm: 100 columns, the edge at sample 1400.
    TProfileCurve weights;
    BuildMaskSmoothingWeights(kType, weights);
    const int32_t e = 100;
    std::vector<float> w(size_t(e) * size_t(e));
    const float t = float(kMaskWindowScale) / float(e);
    for (int32_t i = 0; i < e; ++i)
        for (int32_t j = 0; j < e; ++j) {
            const float d =
                std::sqrt((float(j) * t) * (float(j) * t) + (float(i) * t) * (float(i) * t));
            w[size_t(i) * size_t(e) + size_t(j)] =
                weights.Samples[size_t(std::min(int32_t(RoundHalfEven(d)), kProfileSamples - 1))];
        }
    if (!CheckSpread(n, [&](int32_t r, int32_t c) {
            return std::fabs(mask.Row(r)[c] - DirectMean(relief, mask0, w, e, e, r, c)) <= 1;
        }))
        state.SkipWithError("the smoothed heights differ from the weighted means");
    state.counters["window"] = 2 * e - 1;
}
BENCHMARK(BM_MaskWindow)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The region's edge as a closed contour of 720 lines (mm), a little inside the cells' circle.
std::vector<TVectorRecord> RegionContour(int32_t n) {
    std::vector<TVectorRecord> records;
    const double radius = (0.45 * n - 1) * kPitch, centre = n / 2.0 * kPitch;
    for (int32_t k = 0; k <= 720; ++k) {
        const double a = 2 * M_PI * (k % 720) / 720;
        records.push_back({k == 0 ? OpMove : OpLine, float(centre + radius * std::cos(a)),
                           float(centre + radius * std::sin(a)), 0});
    }
    return records;
}

// The weighted mean at (r, c) summed point by point over the mask's points, with the window its
// mask height gives (type 5, radius factor `factor` mm per mm): as the height-driven smoothing
// defines it.
double DirectMaskMean(const TGeneratorGrid& relief, const TGeneratorGrid& mask,
                      const TProfileCurve& weights, float factor, int32_t r, int32_t c) {
    const float rx = std::max(1.0f, float(mask.Row(r)[c]) * (mask.Header.ZStep * factor) / kPitch);
    const int32_t e = int32_t(RoundHalfEven(rx));
    const float t = float(kMaskWindowScale) / rx;
    double sum = 0, total = 0;
    for (int32_t i = std::max(0, r - e + 1); i <= std::min(relief.Rows - 1, r + e - 1); ++i)
        for (int32_t j = std::max(0, c - e + 1); j <= std::min(relief.Columns - 1, c + e - 1);
             ++j) {
            if (mask.Row(i)[j] <= kEmptyReliefHeight) continue;
            const float di = float(std::abs(i - r)) * t, dj = float(std::abs(j - c)) * t;
            const float x = weights.Samples[size_t(std::min(
                int32_t(RoundHalfEven(std::sqrt(dj * dj + di * di))), kProfileSamples - 1))];
            sum += double(x) * relief.Row(i)[j];
            total += x;
        }
    return sum / total;
}

// Scale and smooth with a radius of 10 mm (the filter's cap: 5 mm, 100 columns) and a fade of
// 2 mm inside the round region of a relief of waves everywhere; checked across the band on eight
// rays from the centre and at the lattice's points deep inside.
void BM_FadeWindow(benchmark::State& state) {
    static std::map<int, double> seconds;
    const int32_t n = int32_t(state.range(0));
    TGeneratorGrid relief = Grid(n, 0, 0.001f);
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c)
            relief.Row(r)[c] = int16_t(1000 * std::sin(c * 0.21) + 1000 * std::cos(r * 0.13));
    std::vector<TVectorRecord> records = RegionContour(n);
    TExtentsPairH2R bounds{};
    GetRecordListBounds(records.data(), int32_t(records.size()), bounds);
    TScaleSmoothSettings s;
    s.Radius = 10;
    s.TransitionWidth = 2;
    s.Transition = kType;
    TNoProgress none;
    TGeneratorGrid result = Grid(n, kEmptyReliefHeight, 0.001f);
    TLeastCpu measured;
    for (auto _ : state) {
        state.PauseTiming();
        result.Cells.assign(result.Cells.size(), kEmptyReliefHeight);
        state.ResumeTiming();
        measured.Time([&] { ScaleSmoothGrid(relief, result, records, bounds, s, none, 1); });
    }
    TGeneratorGrid mask = Grid(n, kEmptyReliefHeight, 0.001f);
    BuildFadeMask(mask, records, bounds, s, none);
    TProfileCurve weights;
    BuildMaskSmoothingWeights(kType, weights);
    const float factor = std::min(s.Radius, kMaskRadiusCap * kPitch);
    int32_t checked = 0;
    auto check = [&](int32_t r, int32_t c) {
        if (mask.Row(r)[c] <= kEmptyReliefHeight) return true;
        ++checked;
        return std::fabs(result.Row(r)[c] - DirectMaskMean(relief, mask, weights, factor, r, c)) <=
               1;
    };
    bool same = CheckSpread(n, check);
    const int32_t edge = int32_t(0.45 * n);
    for (int32_t ray = 0; ray < 8 && same; ++ray)
        for (int32_t d = edge - 50; d <= edge && same; d += 2)
            same = check(int32_t(n / 2 + d * std::sin(ray * 0.785398)),
                         int32_t(n / 2 + d * std::cos(ray * 0.785398)));
    if (!same || checked < 8 * 20)
        state.SkipWithError("the smoothed heights differ from the weighted means");
    state.counters["checked"] = checked;
    ReportGrowth(state, seconds, n, measured);
}
BENCHMARK(BM_FadeWindow)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The anchor: scipy's Gaussian filter reaching the same number of cells (sigma a quarter of the
// reach, cut at four sigma) over the same heights, as float64, in a child process that reports
// the processor time of the filter alone.
void BM_ScipyGaussian(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const int32_t reach = int32_t(RoundHalfEven(double(state.range(1)) / kPitch)) - 1;
    const TGeneratorGrid region = Region(n);
    const std::filesystem::path in = Folder().path / "heights.raw";
    const std::filesystem::path out = Folder().path / "time.txt";
    {
        std::vector<double> h(region.Cells.size());
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = region.Cells[i] > kEmptyReliefHeight ? region.Cells[i] : 0;
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(h.data()),
                std::streamsize(h.size() * sizeof(double)));
    }
    const std::string script = "import sys,time,numpy as np\n"
                               "from scipy.ndimage import gaussian_filter\n"
                               "n,reach=int(sys.argv[2]),int(sys.argv[3])\n"
                               "a=np.fromfile(sys.argv[1]).reshape(n,n)\n"
                               "t=time.process_time()\n"
                               "b=gaussian_filter(a,sigma=reach/4.0,truncate=4.0,mode='nearest')\n"
                               "t=time.process_time()-t\n"
                               "assert np.isfinite(b).all()\n"
                               "open(sys.argv[4],'w').write(str(t))\n";
    const std::filesystem::path py = Folder().path / "gaussian.py";
    std::ofstream(py) << script;
    const std::string command = "/usr/bin/python3 '" + py.string() + "' '" + in.string() + "' " +
                                std::to_string(n) + " " + std::to_string(reach) + " '" +
                                out.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("scipy did not run (Debian package python3-scipy)");
            return;
        }
        std::ifstream t(out);
        double seconds = 0;
        t >> seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["window"] = 2 * reach + 1;
}
BENCHMARK(BM_ScipyGaussian)
    ->Apply(SizesAndRadii)
    ->Args({1000, 5})
    ->Args({2000, 5})
    ->Args({4000, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
} // namespace vumo::bench
