// The tool-set dialog: up to ten tools with their roles and the clearing settings of parameter
// group 17, put together for stamp mode's multi-tool clearing; with it the browser over the
// library blocks of the tool table and the check of a set when it is confirmed.
#pragma once

#include "cam/tools/ToolLibrary.h"

#include <cstdint>

namespace vumo {

constexpr int kToolSetSlots = 10;

// What EditToolSet hands back besides the slot table.
struct TToolSetChoice {
    float AngleRadians = 0;  // the clearing angle
    float SetWidth = 0;      // offset 0 of group 17
    float ClearingWidth = 0; // per cent
    float TipOffset = 0;
    char Method = 'Z', Base = 'S', RaisedSunk = 'E';
};

// Reads group 17, runs the dialog and writes the group back unless the dialog was cancelled;
// true when confirmed. Restricted sets offer only the roles '2' and 'E'.
bool EditToolSet(TStampToolSlot (&slots)[kToolSetSlots], bool restrict, TToolSetChoice& choice);
// The dialog itself on the caller's settings; on OK the slot table holds the checked set.
bool RunToolSetDialog(TToolSetSettings& settings, TStampToolSlot (&slots)[kToolSetSlots],
                      bool restrict);

// What is wrong with a set, in the order the check finds it (a later finding wins).
enum class TToolSetProblem : uint8_t {
    None,
    NoFirstTool, // slot 0 holds no usable tool
    Order,       // the widths do not grow from slot to slot
    RoleE,       // an 'E' tool too wide for its successor, or an 'E' tool last
    RoleA,       // an 'A' tool last without the clearing letter 'K'
    Tip          // the tip offset reached below slot 0's tip; it was set to minus the tip radius
};
// Fills the slot table from the settings' slots and the table copy and checks the set. A slot
// counts when its index is 0 or more and its tool has a depth and a tip or ball radius; any
// other slot becomes empty (index -1, zeros, role '3'). widthLimited tells whether a slot's
// width at its depth was limited to the cutter radius.
TToolSetProblem CheckToolSet(TToolSetSettings& settings, const TToolTable& table,
                             TStampToolSlot (&slots)[kToolSetSlots], bool& widthLimited);

// The browser over the library blocks (50, 60, .., 190) on the dialog's table copy, starting at
// the block of start; it refills the settings' slots from the block shown.
void BrowseLibrary(TToolSetSettings& settings, TToolTable& table, int16_t start);

} // namespace vumo
