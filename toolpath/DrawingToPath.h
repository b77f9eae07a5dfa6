// The conversion of the drawing's layers into one path file, which the exports, the NC writer and
// the machine drivers read.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

constexpr int kLayerListSize = 51; // layer numbers in output order, ended by 255

// Writes the listed layers into the target, in list order. Plain mode copies each layer behind a
// layer marker {op 128, X = list position}; tool-block mode copies a layer that starts with a tool
// block unchanged and gives any other layer the block of its layer tool (when that tool has been
// set: it has a tool number or values of its own) in front of its moves and lines. The layer's text
// objects of the text-line file follow its records (in tool-block mode under the layer tool's
// block). PendingErrorCode: 0, 1 when cancelled with Esc, 100 when nothing was written. This
// version leaves out the milling marks of contours (those paths are written as they are drawn) and
// asks nothing about tools: a layer tool without a tool number is written as it is, and a layer
// whose tool was never set gets no block.
void DrawingToPathFile(std::string_view textLineFile, std::string_view target,
                       const uint8_t (&layers)[kLayerListSize], bool toolBlocks, bool layerMarkers);

} // namespace vumo
