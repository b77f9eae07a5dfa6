// The steps that the node, path, corner and line edits of the active layer share: a point picked
// with the left button, the path under it taken out of the layer into the selection work file,
// the result appended to the layer (drawn in the layer colour) or the path given back unchanged,
// a window dragged from a click; writing the result back and drawing records are the vector
// data's (vectordata/LayerEdit.h).
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/LayerEdit.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

// Records of a path: the op-11 start, then the records that continue it.
bool IsClosedPath(const TPath& path); // first and last point less than 0.001 apart
// The start record of a path that begins at r: op 11 carrying the link (the feature link or
// path code of the old start); an op-12 record is kept behind it as the start's depth.
void AppendStart(TPath& out, const TVectorRecord& r, float link);
// r as a record that continues a path: an op-11 record becomes a line with Z 0 (its Z is a link,
// never a depth).
TVectorRecord AsLine(const TVectorRecord& r);

// ---- Picking -----------------------------------------------------------------------------------
// The prompt of message n and a point; true only for a point confirmed with the left button.
bool PickEditPoint(uint16_t prompt, TH2RRecord& point);
// The selection work file's records.
TPath ReadSelectionFile();
// Takes the path at the point out of the active layer (SelectPathAtPoint with the flags) into an
// emptied selection work file and reads it; false when none was in reach.
bool TakePathAtPoint(const TH2RRecord& point, uint8_t flags, TPath& path);
// Pick record of a click that may become a window: [0] the clicked point, [1] the opposite
// corner; after a window both are ordered (lower left first). True when a window wider and
// higher than 6 pixels was dragged while the button stayed down.
bool DragPickWindow(TH2RRecord (&pick)[2]);
bool InWindow(const TVectorRecord& r, const TH2RRecord (&window)[2]);
TExtentsPairH2R WindowExtents(const TH2RRecord (&window)[2]);

// A preview that follows the mouse: the prompt of message n, then each step reads the snapped
// mouse point (with ortho, Shift keeps it horizontal or vertical to that point) and, when it
// moved by 0.001 or more, draws the preview of the old point again (exclusive-or, erasing it)
// and the new one. Any button ends; the last preview is erased. Returns the buttons (2 left,
// 4 right or Esc); point is then the two typed numbers when two were typed, else the mouse point.
using TXorPreview = std::function<void(const TVectorRecord&)>;
uint8_t RunPreviewLoop(uint16_t prompt, const TXorPreview& draw, TVectorRecord& point,
                       const TH2RRecord* ortho = nullptr, Str255* typed = nullptr);

// Waits in a popup of buttons for a left click (2, the mouse point in Cursor) or the right button
// or Esc (4 or more).
uint8_t WaitPopupClick();

} // namespace vumo
