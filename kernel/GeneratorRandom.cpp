/*
 * Draws numbers by stepping a seed the caller owns, so separate generators never disturb each
 * other; they share only the injected seed.
 */
#include "kernel/GeneratorRandom.h"

#include "platform/FineClock.h"
#include "platform/H3SYS_services.h"
#include "state/ModuleState.h"

namespace vumo {

TGeneratorRandomState GeneratorRandomState;
VUMO_STATE(GeneratorRandomState, Program);

namespace {
constexpr uint32_t kRandomFactor = 134775813u;
}

uint32_t NextRandomSeed(TGeneratorRandom& r) {
    r.Seed = r.Seed * kRandomFactor + 1u; // unsigned: wraps modulo 2^32
    return r.Seed;
}

uint32_t RandomBelow(TGeneratorRandom& r, uint32_t n) {
    // Widened to 64 bits so the product cannot overflow: a stepped seed of 2147483648 with n = 10
    // gives 5.
    return uint32_t((uint64_t(NextRandomSeed(r)) * n) >> 32);
}

double RandomFloat(TGeneratorRandom& r) {
    return double(NextRandomSeed(r)) / 4294967296.0;
}

uint32_t GeneratorClockSeed() {
    if (GeneratorRandomState.InjectedSeed) return *GeneratorRandomState.InjectedSeed;
    const uint64_t counter = GetPerformanceCounter();
    return counter != 0 ? uint32_t(counter) : GetTicks();
}

uint32_t GeneratorSeed(int64_t stored) {
    // Only the low 32 bits count: a stored 4294967297 runs as seed 1.
    return stored > 0 ? uint32_t(stored) : GeneratorClockSeed();
}

} // namespace vumo
