// The host's fine clock, for what needs a value that differs from run to run (the seeds of
// random patterns); it has no fixed unit and no fixed start.
#pragma once

#include <cstdint>

namespace vumo::host {

uint64_t FineClockCount();

} // namespace vumo::host
