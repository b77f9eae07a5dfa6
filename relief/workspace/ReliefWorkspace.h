// The relief workspace: the command loop on the working relief "RELAR0.TMR" that the relief tabs
// of the menu bar open (9944, 9945, 9948, mode = command - 9900). It draws the relief size box,
// reads a command through the main input loop, runs it through its one table and shows the
// pending error, until the command word is 9998 or more.
#pragma once

#include "platform/CommandTable.h"
#include "platform/HDialogs.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vumo {

void RunReliefWorkspace(int16_t mode);

// The status panel of mode 44: the relief's size, the height direction, its description and
// the points and paths of the parking file "VekArZw.TMP".
void ShowReliefWorkspaceStatus();
// The panel's seven label and value pairs.
void ReliefWorkspaceStatusPairs(TLabelValue (&pairs)[7]);
// Commands 7901 and 7902: the start options; when they changed the menus, the top line and the
// screen are rebuilt. The workspace goes on either way.
void LeaveReliefWorkspaceToOptions();

// What the status panel counts in a vector file: the records of ops 10, 11 and 12, and the paths
// that end on their start point (closed) or elsewhere (open).
struct TReliefContourCount {
    int32_t points = 0, closed = 0, open = 0;
};
TReliefContourCount CountReliefContours(std::string_view file);

// True when byte 2723 of parameter group 5 equals the value (1: the path files hold relief
// milling paths).
bool ClearingOptionEquals(uint8_t value);

// The workspace's switch: one row per command number or range.
using TReliefCommandRun = void (*)(uint16_t command);
std::span<const TCommandRow<TReliefCommandRun>> ReliefWorkspaceRows();
// Runs the command's row; false when the table holds no row for it (the command does nothing).
bool RunReliefWorkspaceCommand(uint16_t command);

} // namespace vumo
