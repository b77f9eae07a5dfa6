#include "state/ModuleState.h"

#include <atomic>

namespace vumo {

namespace {

// A function's static, so that entries constructed during static initialisation find it
// initialised whatever the order of the files; constant-initialised, it costs nothing at start-up.
// Atomic, since a function's local state registers on the function's first call.
std::atomic<const TStateEntry*>& StateRegistry() {
    static std::atomic<const TStateEntry*> first{nullptr};
    return first;
}

template <class TWhich> void ResetInOrder(const TStateEntry* entry, TWhich which) {
    // The list holds the latest first; the earliest registered is reset first.
    if (!entry) return;
    ResetInOrder(entry->Next, which);
    if (which(*entry)) entry->Reset();
}

} // namespace

TStateEntry::TStateEntry(const char* name, StateLifetime lifetime, TReset reset) noexcept
    : Name(name), Lifetime(lifetime), Reset(reset) {
    auto& first = StateRegistry();
    Next = first.load(std::memory_order_relaxed);
    while (!first.compare_exchange_weak(Next, this, std::memory_order_release,
                                        std::memory_order_relaxed)) {
    }
}

const TStateEntry* FirstStateEntry() {
    return StateRegistry().load(std::memory_order_acquire);
}

void ResetStates(StateLifetime lifetime) {
    ResetInOrder(FirstStateEntry(), [&](const TStateEntry& e) { return e.Lifetime == lifetime; });
}

void ResetAllStates() {
    ResetInOrder(FirstStateEntry(), [](const TStateEntry&) { return true; });
}

} // namespace vumo
