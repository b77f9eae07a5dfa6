// The correction settings (parameter group 7): contour offsetting and tool radius correction,
// with the tool-slot choices of multi-tool clearing and stamp mode. The record itself and its
// defaults (InitCorrectionSettings) are shared default records of the platform.
#pragma once

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"

#include <cstdint>

namespace vumo {

// Edits the offset and correction settings in the generic parameter dialog; writes group 7
// back and journals it unless the dialog was cancelled. The flags go into the dialog's count
// (128: a click outside ends it).
void EditCorrectionSettings(uint8_t dialogFlags, int16_t helpValue);
// The correction settings as journal lines 9803 and 9804.
void LogCorrectionSettings();
// The tool-slot panel of stamp mode: which tool-slot files are in use, and the two yes/no lines.
void EditToolSlots();
// How the panel shows tool-path layer file n, from its first 500 records: "3D" when a 3D line
// follows its tool block, "2D" otherwise, "-" for a file that holds only its block; the colour
// of the block's tool. A missing or short file shows as "2D" in the panel's background colour.
struct TToolSlotLook {
    const char* kind = "2D";
    TColourCode colour = 260;
};
TToolSlotLook ToolSlotLook(int n);

} // namespace vumo
