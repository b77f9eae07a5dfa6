// The object inspector: a record browser in a panel at the right of the screen. It lists the
// records of a vector file one a line, steps through them (line, page, next path start, end, a
// record picked in the view), draws each stepped record highlighted in the view, shows how the
// direction changes at the current point, and edits the coordinates of a line or move in place.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// One visit's state; kept after the visit ends so that the last position can be looked at.
struct TInspectorState {
    std::string file;
    TColourCode colour = 0;
    std::vector<TVectorRecord> records;
    int32_t current = -1;  // -1 before the first record
    int32_t listFirst = 0; // the record on the first list row
    int16_t panelX = 0;
    int16_t rows = 0;             // text rows of the screen (fewer with the indicator)
    int16_t row = 7;              // the screen row of the current record
    size_t directionLength = 0;   // of the last direction text shown
    std::string direction;        // the last direction text
    bool modified = false;        // an undo snapshot was taken during this visit
    bool indicator = false;       // the orientation indicator is shown
    float angleA = 0, angleB = 0; // of the last op-131 record
    bool clickedButton = false;   // the last input was a click on a button
};
extern TInspectorState Inspector;
void ResetInspector();

// The first text row of the list.
constexpr int16_t kInspectorFirstRow = 8;

// The list text of a record: its two-letter code and its X, Y and Z columns.
Str255 InspectorRowText(const TVectorRecord& r);
// "dfx=... dfy=... dfz=..." when the current and next records are both lines, else empty.
std::string RecordDirectionText(const TVectorRecord& previous, const TVectorRecord& current,
                                const TVectorRecord& next);
// The record an edited line of the form "PE = x y", "PA = x y" or "P3 = x y z" makes; false
// (the record unchanged) for any other text or too few numbers.
bool ParseInspectorEdit(std::string_view text, TVectorRecord& r);
// The edit line shown for a line or move record.
Str255 InspectorEditText(const TVectorRecord& r);

// The browser until Esc.
void InspectVectorFile(std::string_view file, TColourCode colour);
// Chooses what to inspect: the given file, the marked selection or the active layer.
void ShowObjectInspector(std::string_view file);

} // namespace vumo
