// Reading and writing parameter groups: features do it freely, so one access must stay a
// table walk and a copy. Building the whole factory image is measured beside it.
#include "platform/ParamDefaults.h"
#include "state/VumoPar.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vumo;

void Prepare() {
    if (!Params.Image) SetDefaultParams();
}

void BM_ReadSmallGroup(benchmark::State& state) {
    Prepare();
    uint8_t group[126];
    for (auto _ : state) {
        ReadParamGroup(3, group, sizeof group);
        benchmark::DoNotOptimize(group);
    }
}
BENCHMARK(BM_ReadSmallGroup);

void BM_ReadLastGroup(benchmark::State& state) {
    Prepare();
    uint8_t group[274];
    for (auto _ : state) {
        ReadParamGroup(83, group, sizeof group);
        benchmark::DoNotOptimize(group);
    }
}
BENCHMARK(BM_ReadLastGroup);

void BM_ReadWriteToolTable(benchmark::State& state) {
    Prepare();
    std::vector<uint8_t> tools(28000);
    for (auto _ : state) {
        ReadParamGroup(15, tools.data(), 28000);
        WriteParamGroup(15, tools.data(), 28000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadWriteToolTable);

void BM_FactorySettings(benchmark::State& state) {
    for (auto _ : state) {
        SetDefaultParams();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FactorySettings);

} // namespace
