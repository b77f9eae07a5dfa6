// The tool-shape offset of a 6000 x 3360 relief (pitch 0.05 mm, 10 mm deep) for a ball of 3 mm
// radius in the exact mode, in the int16 and the float route, with one thread and with every
// core the benchmark may run on, beside one plain pass over the same rows (each row copied and
// raised by its neighbour: the memory traffic of a pass without the kernel). The relief's rows are
// the first argument (its columns follow in the same proportion); the 84 rows (150 columns) first
// are the smoke run's.
#include "platform/host/HostProcessors.h"
#include "relief/machining/ToolOffset.h"
#include "state/Progress.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace vumo::bench {
namespace {

constexpr int kColumns = 6000, kRows = 3360;

// Rolling hills with a few steep walls, 10 mm from the lowest to the highest point.
struct TGrids {
    TReliefGrid Ints, Floats;
    explicit TGrids(int rows) {
        const int columns = kColumns * rows / kRows;
        TReliefHeader& h = Ints.Header;
        BuildReliefHeader(h, rows, columns, -10000, 10000, 0.05f, 0.05f, 0.0005f, 0, 0, 0, "bench");
        Ints.Rows.assign(rows, std::vector<int16_t>(columns));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                double v = 6000 * std::sin(c * 0.004) * std::cos(r * 0.003) +
                           3000 * std::sin(r * 0.011 + c * 0.002);
                if ((c / 700) % 2 == 1 && (r / 500) % 2 == 0) v += 1000;
                Ints.Rows[size_t(r)][size_t(c)] = int16_t(std::clamp(v, -10000.0, 10000.0));
            }
        Floats.Header = h;
        Floats.Header.Kind = Floats.Header.Format = kFloatReliefKind;
        Floats.Header.ZMin = -5;
        Floats.Header.ZMax = 5;
        Floats.FloatRows.assign(rows, std::vector<float>(columns));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                Floats.FloatRows[size_t(r)][size_t(c)] = Ints.Rows[size_t(r)][size_t(c)] * 0.0005f;
    }
};

// The grids of each size, made when first asked for.
TGrids& Grids(int64_t rows) {
    static std::map<int64_t, std::unique_ptr<TGrids>> made;
    std::unique_ptr<TGrids>& g = made[rows];
    if (!g) g = std::make_unique<TGrids>(int(rows));
    return *g;
}

TToolShape Ball() {
    TToolShape s;
    s.BallRadius = 3;
    s.CutterRadius = 3;
    return s;
}

int AllCores() {
    return host::UsableProcessors();
}

// range(0): the rows; range(1): 0 int16, 1 float; range(2): threads (0 every core); 2 and 4 show
// the curve between.
void BM_ToolOffsetBall3mm(benchmark::State& state) {
    const bool isFloat = state.range(1) == 1;
    const int threads = state.range(2) == 0 ? AllCores() : int(state.range(2));
    const TGrids& grids = Grids(state.range(0));
    const TReliefGrid& source = isFloat ? grids.Floats : grids.Ints;
    TNoProgress none;
    for (auto _ : state) {
        TReliefGrid out;
        const TToolOffsetError e = OffsetReliefGrid(
            source, out, isFloat ? TToolOffsetRoute::Float : TToolOffsetRoute::Int16,
            isFloat ? 128 + 2 : 2, Ball(), none, threads);
        if (e != TToolOffsetError::None) state.SkipWithError("the offset failed");
        benchmark::DoNotOptimize(e);
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_ToolOffsetBall3mm)
    ->ArgNames({"rows", "float", "threads"})
    ->Args({84, 0, 1})
    ->ArgsProduct({{kRows}, {0, 1}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The baseline: one pass over the same rows, each output row the input row raised by its right
// neighbour, on one thread.
template <class T> void PlainPass(const std::vector<std::vector<T>>& in) {
    std::vector<std::vector<T>> out(in.size(), std::vector<T>(in[0].size()));
    for (size_t r = 0; r < in.size(); ++r) {
        const T* s = in[r].data();
        T* o = out[r].data();
        const size_t n = in[r].size();
        for (size_t c = 0; c + 1 < n; ++c) o[c] = s[c] < s[c + 1] ? s[c + 1] : s[c];
        o[n - 1] = s[n - 1];
    }
    benchmark::DoNotOptimize(out.data());
}

void BM_PlainPassOverTheRows(benchmark::State& state) {
    const bool isFloat = state.range(1) == 1;
    const TGrids& grids = Grids(state.range(0));
    for (auto _ : state) {
        if (isFloat)
            PlainPass(grids.Floats.FloatRows);
        else
            PlainPass(grids.Ints.Rows);
    }
}
BENCHMARK(BM_PlainPassOverTheRows)
    ->ArgNames({"rows", "float"})
    ->Args({84, 0})
    ->ArgsProduct({{kRows}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vumo::bench
