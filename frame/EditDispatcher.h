// The dispatcher of the editing and contour commands (50-80, 700-799): one table of the
// construction and CAM features' commands; a command that needs a selection asks for one first.
#pragma once

#include "platform/CommandTable.h"

#include <cstdint>
#include <span>

namespace vumo {

// The second dispatcher (50-80, 700-799): the rows of its table; the other numbers say that
// their feature is missing.
void EditCamDispatcher(uint16_t command);
using TEditCommandRun = void (*)(uint16_t command);
std::span<const TCommandRow<TEditCommandRun>> EditCommandRows();

} // namespace vumo
