// Layer families: the tool-slot files "WLayer" + n + ".TMP" and the photo files "PLayer" + n +
// ".TMP" (n = 0 .. 15), each beginning with a tool block, copied into one target file block by
// block.
#pragma once

#include "state/ErrorCodes.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Flags of MergeLayerFamily: the family kind in the low three bits, then these.
enum : uint16_t {
    FamilyWLayer = 1,
    FamilyPLayer = 2,
    FamilyKindMask = 0x07,
    FamilyAscending = 0x08, // 0 .. 15; without it 15 .. 0
    FamilyTenLast = 0x10,   // file 10 is copied after all others
    FamilyAppend = 0x80,    // append to the target; without it the target is created anew
    FamilyKeepView = 0x100, // the view background is not repainted first
};

// Copies every file of the family that exists and holds more than 12 records into the target,
// re-patching each tool block's bounds and record count for its new place. Returns
// DiskSpaceTooSmall when the disk space check refused a file (that file is skipped); a file error
// shows through PendingErrorCode as usual.
ErrorCode MergeLayerFamily(std::string_view target, uint16_t flags);

} // namespace vumo
