/*
 * Turns the outcome of a tool value check into true, or false after showing its message.
 */
#include "cam/tools/ToolTable.h"

#include "platform/HMessages.h"

namespace vumo {

bool CheckToolComplete(const TToolRecord& tool, uint8_t bits) {
    const int16_t message = ToolIncompleteMessage(CheckToolValues(tool, bits));
    if (message == 0) return true;
    ShowInfo(GetText(message, -40));
    return false;
}

} // namespace vumo
