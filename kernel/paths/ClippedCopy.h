// A vector file copied into a rectangular window: lines clipped at the window's edges (heights
// interpolated along the cut), the kept coordinates shifted by an offset, header and tool records
// passed on, and tool blocks that lost all their paths removed. Also the line-end check of a text
// file.
#pragma once

#include "vectordata/LayerEdit.h"

#include <cstdint>
#include <string_view>

namespace vumo {

struct TClipWindow {
    float MinX, MinY, MaxX, MaxY; // points on the border are inside
};

// The records clipped to the window and shifted by (dx, dy); empty tool blocks stay (see below).
TPath ClipRecordsToWindow(const TPath& source, const TClipWindow& window, float dx, float dy);
// Drops every tool block (op 1 .. op 9) that holds no path record.
void RemoveEmptyToolBlocks(TPath& records);
void RemoveEmptyToolBlocks(std::string_view file);
// The file copy; with draw every written record is drawn (unshifted, colour 12). A source that
// cannot be read leaves the target as it was.
void CopyVectorFileClipped(std::string_view source, std::string_view target, bool draw,
                           const TClipWindow& window, float dx, float dy);
// 0 neither CR nor LF in the first 255 bytes, 1 CR only, 2 LF only, 3 both.
uint8_t TextFileLineEnds(std::string_view file);

} // namespace vumo
