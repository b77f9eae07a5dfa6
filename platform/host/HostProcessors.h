// The processors the program may run on: how many (a program bound to a few cores, by taskset or a
// container's share, gains nothing from more threads than those, which only wait for each other)
// and which of the newer instructions they have.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace vumo::host {

// The processors the calling thread may run on; the machine's when the system does not say.
inline int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Instructions newer processors add, for which some kernels are compiled a second time: the wider
// vectors (AVX2) and the count of a word's bits in one step (POPCNT). Both forms of a kernel give
// the same values, so the choice is the processor's alone.
enum class TInstructions { Avx2, Popcnt };

// While held, every kernel takes its plain x86-64 form as an older processor runs it: the tests
// compare the two forms on a machine that has both.
inline std::atomic<bool> gPlainInstructionsOnly{false};
inline void HoldToPlainInstructions(bool hold) {
    gPlainInstructionsOnly.store(hold, std::memory_order_relaxed);
}

// Whether the kernels may use the instructions (the processor's model is read once, at start).
inline bool ProcessorHas(TInstructions which) {
#if defined(__x86_64__)
    if (gPlainInstructionsOnly.load(std::memory_order_relaxed)) return false;
    switch (which) {
    case TInstructions::Avx2:
        return __builtin_cpu_supports("avx2");
    case TInstructions::Popcnt:
        return __builtin_cpu_supports("popcnt");
    }
#endif
    (void)which;
    return false;
}

} // namespace vumo::host
