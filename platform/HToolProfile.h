// The side profile of a milling or engraving tool in a small box: the cutter outline with its
// tip, ball and flank, the material band down to the cutting depth, optional step lines, and a
// column of the tool's key values. Dialogs that choose or edit a tool show it.
#pragma once

#include "platform/DefaultRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

constexpr int kToolTableSize = 200;

struct TToolOutlinePoint {
    float x, y; // x from the tool axis, y above the tip, mm
};

// The outline of a tool (right half from the tip up, then the left half mirrored), its radius
// and the height up to which it is drawn; no points when the cutter radius is not above 0.
struct TToolOutline {
    std::vector<TToolOutlinePoint> points;
    float width = 0, top = 0;
};
TToolOutline ToolOutline(TToolRecord tool);
// Modes: 0 and 1 the values FrS, FWi, FrK, FEt, Off, Res; 3 the first four; 4 adds VXY after
// FEt; 2 adds the step lines and STi, BrZ and Sof.
void DrawToolProfileBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TToolRecord tool,
                        uint8_t mode);
// Record n (from 0) of the tool table; a number outside the table gives an empty record.
void ReadToolRecord(TToolRecord& tool, int16_t n);

} // namespace vumo
