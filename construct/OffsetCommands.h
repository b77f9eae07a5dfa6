// The offset and outline commands of the selection in the edit dispatcher: the stroke outline
// menu, repeated and stepwise inward offsets of open paths, the offset runs of
// the contour engine, and the menus of the closed-contour and the open-path offset. Each change
// of the drawing is one undo step; the engines are in OffsetRuns, OpenOffset and StrokeOutline.
#pragma once

#include <cstdint>

namespace vumo {

void StrokeOutlineMenu();          // 56
void RepeatInwardOffsets();        // 70
void OffsetRunCommand(uint16_t c); // 71 .. 74
void StepwiseInwardOffset();       // 704
void ClosedOffsetMenu();           // 705
void OpenOffsetMenu();             // 711
// The selection offset sideways (positive: to the right of each path) into the active layer.
void OffsetSelectionSideways(float distance);

} // namespace vumo
