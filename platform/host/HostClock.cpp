/*
 * Hands out the standard steady clock's raw tick count.
 */
#include "platform/host/HostClock.h"

#include <chrono>

namespace vumo::host {

// Changing the system time never turns this count back.
uint64_t FineClockCount() {
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace vumo::host
