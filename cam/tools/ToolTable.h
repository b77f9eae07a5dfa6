// The tool table's check that tells the user which value a tool still lacks; the table itself is
// kernel/ToolTable.h.
#pragma once

#include "kernel/ToolTable.h"

#include <cstdint>

namespace vumo {

// True when the tool has the values of bits (ToolNeeds...); else shows which one it lacks.
bool CheckToolComplete(const TToolRecord& tool, uint8_t bits);

} // namespace vumo
