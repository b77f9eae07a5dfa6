// The closing of a box of a relief by a tool: the relief inside the box is raised where the tool,
// rolled over it from above (the tool-shape offset) and then from below (the offset of the
// inverted heights), cannot reach down. Grooves and holes narrower than the tool fill up to their
// rims; wider forms and flat ground stay as they were.
#pragma once

#include "kernel/ToolShape.h"
#include "relief/core/ReliefRowStream.h"
#include "relief/machining/ToolOffset.h"
#include "state/Progress.h"
#include "vectordata/ReliefGrid.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The tool of a closing of this size (mm): direction 0 a flat cylinder of that radius, 1 a ball of
// that radius; no flank.
TToolShape ClosingTool(uint8_t direction, float size);

// The closing of a grid in memory by the exact tool shape: the offset, the heights inverted, the
// offset again, inverted back. Points without height count as the lowest ground and stay without
// height where the closing does not raise them.
TToolOffsetError CloseReliefGrid(const TReliefGrid& source, TReliefGrid& target,
                                 const TToolShape& tool, TProgress& progress);

struct TReliefClosingResult {
    TReliefKernelError Relief = TReliefKernelError::None; // the cut-out, the paste or the range
    TToolOffsetError Offset = TToolOffsetError::None;     // a failed offset: nothing was pasted
};

// The box of the relief file (columns and rows from the top, clamped to it) closed by the tool:
// the box is cut out into the part file (heights in the relief's own steps), closed there, and
// pasted back into the relief, whose height range is then recomputed. The relief changes only in
// the paste.
TReliefClosingResult CloseReliefArea(std::string_view relief, std::string_view part,
                                     TGridIndexBox area, const TToolShape& tool,
                                     TProgress& progress);

} // namespace vumo
