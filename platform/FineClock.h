// The performance counter: a fine clock whose value differs from run to run; 0 when the host
// has none (the tick count then serves).
#pragma once

#include <cstdint>

namespace vumo {

uint64_t GetPerformanceCounter();

} // namespace vumo
