// Peak memory of a benchmark program: the most heap held at once, counted by the program's own
// allocation functions. Include this header in exactly one source file of a benchmark program
// (each benchmark program is one file): it replaces the global operators new and delete.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace vumo::bench {

inline std::atomic<int64_t> liveBytes{0}, peakBytes{0};

// Kept out of line: inlined into a delete of a local array, GCC warns of a free that it is not.
[[gnu::noinline]] inline void* Counted(size_t n) {
    // The size is kept in front of the block so that deleting knows what it frees.
    void* p = std::malloc(n + 16);
    if (!p) return nullptr;
    *static_cast<size_t*>(p) = n;
    const int64_t now = liveBytes += static_cast<int64_t>(n);
    int64_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + 16;
}
[[gnu::noinline]] inline void Uncounted(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - 16;
    liveBytes -= static_cast<int64_t>(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

// Starts a peak measurement: returns what is held now, from which the peak is counted.
inline int64_t StartPeak() {
    const int64_t before = liveBytes.load();
    peakBytes = before;
    return before;
}
// The peak since StartPeak as the benchmark's counter "peak_MiB".
inline void ReportPeak(benchmark::State& state, int64_t before) {
    state.counters["peak_MiB"] = static_cast<double>(peakBytes.load() - before) / (1024.0 * 1024.0);
}

} // namespace vumo::bench

void* operator new(size_t n) {
    if (void* p = vumo::bench::Counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = vumo::bench::Counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return vumo::bench::Counted(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return vumo::bench::Counted(n);
}
void operator delete(void* p) noexcept {
    vumo::bench::Uncounted(p);
}
void operator delete[](void* p) noexcept {
    vumo::bench::Uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
    vumo::bench::Uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
    vumo::bench::Uncounted(p);
}
