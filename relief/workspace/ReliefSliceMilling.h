// Relief milling in depth slices: the working relief cut into horizontal slabs from the top down,
// the relief milling job run once per slab (on the slab's occupied area with a margin, or on the
// whole relief), and after each slab a menu to view, output or take over its paths. The whole
// relief waits in "RELAR2.TMR" meanwhile and is put back at the end, also after a stop.
#pragma once

#include "state/VecRecords.h"

namespace vumo {

// Command 1759: the slicing menu (thickness or count, the extract switch and its margin), then
// the slices.
void SliceReliefToLayers();
// Runs the slabs of the extents' height range (mm, with the Z offset) of the given thickness.
void MillReliefSlices(const TExtentsPair& extents, bool extract, float margin, float thickness);
// The menu after a slab; false when the user stops the slicing.
bool ShowSliceResultMenu();

} // namespace vumo
