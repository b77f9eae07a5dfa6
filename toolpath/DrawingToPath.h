// The conversion of the drawing's layers into one path file, which the exports, the NC writer and
// the machine drivers read.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

constexpr int kLayerListSize = 51; // layer numbers in output order, ended by 255

// Writes the listed layers into the target, in list order, with their text objects behind their
// records. Plain mode copies each layer behind a layer marker {op 128, X = list position}.
// Tool-block mode copies a layer that starts with a tool block unchanged and gives any other
// layer the block of its layer tool (a tool never set is asked about) in front of its paths; its
// marked contours become milling paths in depth steps: -1 and -2 beside the contour at the
// tool's radius (inside and outside), -4 on the line; points linked to drilling features become
// their holes. PendingErrorCode: 0, 1 when cancelled, 100 when nothing was written.
void DrawingToPathFile(std::string_view textLineFile, std::string_view target,
                       const uint8_t (&layers)[kLayerListSize], bool toolBlocks, bool layerMarkers);

} // namespace vumo
