// The tools of all blocks of a path file edited at once in the tool editor and written back in
// place, and the tool command of the active layer that picks the fitting tool dialog.
#pragma once

#include "kernel/ToolBlocks.h"
#include "platform/DefaultRecords.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The tool colour as RGB, code 15 as white so that it reads back as 15.
uint32_t ToolColourToRgbWhite(int16_t code);
// The eight tool records (ops 150-157) at the position rewritten with the tool; the link to the
// CAM operation store is cleared and the path kind kept.
void RewriteToolBlock(uint16_t handle, int32_t position, const TToolRecord& tool);
// Edits the tools of all blocks of the file and writes them back on OK; message 42 without one.
void EditToolBlocksOfFile(const Str255& file);
// The tool blocks of the active layer when it holds any, else the layer's tool in the table.
void EditLayerToolCommand();

} // namespace vumo
