// Vector record files drawn into the CAD view, and the plate with its guides and the frame file.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

enum : uint8_t {
    DrawShowRapids = 0x04,
    DrawIgnoreToolColours = 0x08,
    DrawMarkLineStarts = 0x10,
    DrawIgnoreLayers = 0x40,
    DrawForceRecordPath = 0x01 | 0x02 | 0x04 | 0x10 | 0x20 | 0x80,
};
void DrawVectorFile(const Str255& fileName, int rop, TColourCode colour, uint8_t flags);
// Whether DrawVectorFile takes the fast path for these flags with the current view and plate.
bool FastPathUsable(uint8_t flags);
bool AskExitDrawing();
void DrawPlateFrame(bool withArea);
void DrawPlateOutline(bool withGuides);
void DrawDrawingArea();
// left, bottom, right, top in mm.
void ComputePlateMargins(float margins[4]);
void DrawFrameFile();

} // namespace vumo
