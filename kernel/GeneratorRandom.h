// The one random number routine of the generators that scatter (relief generators, dithering,
// stone rasters): a 32-bit linear congruential generator (seed := seed x 134775813 + 1, modulo
// 2^32). Each draw first steps the seed; an integer below n is then the high 32 bits of seed x n,
// a float in [0, 1) is seed / 2^32. A run is reproducible from its seed; generators that are not
// given one take it from the clock.
#pragma once

#include <cstdint>
#include <optional>

namespace vumo {

struct TGeneratorRandom {
    uint32_t Seed = 0;
};

// Steps the seed and gives it.
uint32_t NextRandomSeed(TGeneratorRandom& r);
// An integer in 0 .. n - 1 (0 for n = 0).
uint32_t RandomBelow(TGeneratorRandom& r, uint32_t n);
// A float in [0, 1).
double RandomFloat(TGeneratorRandom& r);

struct TGeneratorRandomState {
    // A seed that every clock seed gives instead while it is set (tests make runs repeatable).
    std::optional<uint32_t> InjectedSeed;
};
extern TGeneratorRandomState GeneratorRandomState;

// The seed of a run that has none of its own: the injected seed when there is one, else the
// performance counter, else the tick count.
uint32_t GeneratorClockSeed();
// A stored seed above 0 is the run's seed; 0 (or below) takes the clock's.
uint32_t GeneratorSeed(int64_t stored);

} // namespace vumo
