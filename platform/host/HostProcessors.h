// The processors the program may run on: a program bound to a few cores (taskset, a container's
// share) gains nothing from more threads than those, which only wait for each other.
#pragma once

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vumo::host {

// The processors the calling thread may run on; the machine's when the system does not say.
inline int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace vumo::host
