// Ready-made runs of the contour offset engine on the selection: the selected contours offset
// into the active layer, the area around them cleared by repeated offsets, a tool-radius
// correction previewed and asked for, an offset with a chosen corner kind and side, and the
// offset data turned into a 3D path that becomes the new selection. Every run clears
// PendingErrorCode first and shows what the engine left there at its end.
#pragma once

#include <cstdint>

namespace vumo {

enum OffsetRunFlags : uint8_t {
    OffsetRunAsk = 1,        // the distance is asked first
    OffsetRunKeepSource = 2, // the selected contours go into the layer too
    OffsetRunClear = 4,      // the surroundings are cleared instead of one offset
};

// Distances below 0.001 do nothing; true when a result was produced.
bool OffsetSelectionRun(uint8_t flags);
bool OffsetSelection(uint8_t flags, float distance);
bool EngineOffsetRun(uint8_t flags);
bool EngineOffsetToLayer(float distance);
bool CorrectionPreview(float distance);
bool OffsetOriented(bool keepDirection, bool fineCorners, bool keepSource, float distance);
// The distance asked (1 at first), then the offset to the right with the engine's corner angle.
void ThreeDOffsetRun(float angle);
void ThreeDOffset(uint8_t side, float distance, float angle);

} // namespace vumo
