// Command 700: the selected contours turned into offset paths of one of the offset types behind
// a tool block in a target layer; and the double offsets that open or smooth contours.
#pragma once

#include "kernel/CamOpRecords.h"
#include "platform/DefaultRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum TOffsetType : int16_t {
    OffsetCopy = 1,             // the contours unchanged
    OffsetClearAroundType = 2,  // the area around the contours cleared
    OffsetParallelToLimit = 3,  // parallel offsets up to the limit
    OffsetOnce = 4,             // one offset path
    OffsetWithCornersType = 5,  // one offset path with sharp inner corners, kept on a yes
    OffsetSnappedLine = 6,      // a parallel of open paths
    OffsetDouble = 7,           // offset in and out again
    OffsetDoublePerContour = 8, // each contour offset out, in and out again
};

// The offset of the contours in "VekAR1.TMP" by type, appended to the target file (the active
// layer's). True when the type counts a result: 2, 4 and 5 when they produced one; 3 when it ran;
// 7 and 8 always; 1 and 6 never.
bool OffsetContoursByType(int16_t type, float distance, float limit, std::string_view target);

// The contours of "VekAR1.TMP" offset inward by x and outward by 2x, appended to the target:
// inner corners get rounded, narrow parts open.
void DoubleOffset(float x, std::string_view target);
// Each closed contour of the file offset out by x, in by 2x and out by x again, with the
// rounding angle a, appended to the target. An open contour ends the run with message 1641 and
// PendingErrorCode 1; the contours before it stay.
void DoubleOffsetPerContour(std::string_view file, float a, float x, std::string_view target);

// The settings dialog of command 700: result 8 confirmed, 3 cancelled. Without "save with tool"
// the tool number of the record in memory becomes -1.
void ContourOffsetDialog(TCamOpSettings& settings, TToolRecord& tool, uint8_t& result);
// Command 700.
void ContourOffset();

} // namespace vumo
