// The end of an edit of the active layer: the edited records written back (the layer as it was
// when a write fails), and records drawn in a colour, erased or drawn exclusive-or.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

using TPath = std::vector<TVectorRecord>;

bool IsNodeOp(uint8_t op); // 10, 11 or 12: the records of a path

// ---- Writing back ------------------------------------------------------------------------------
// Appends the records to the active layer file, each drawn in the layer colour. A write that
// fails leaves the layer as it was before the call, shows message 8 and returns false.
bool AppendToActiveLayer(const TPath& records, bool draw = true);
// Replaces a path taken out of the layer by its rebuilt form: the old one erased from the view,
// the new one appended and drawn. The rebuilt path goes through "VekAR2.TMP" first; when any
// write fails, message 8 shows and the old path goes back to the layer unchanged.
bool ReplaceTakenPath(const TPath& original, const TPath& rebuilt);
// The path goes back to the end of the layer unchanged.
void GiveBackPath(const TPath& original);
// The end of an edit: its work files ("VekAR1.TMP" to "VekAR3.TMP") emptied, the drawing mode
// reset, and the click that ended it released before the main loop reads the mouse.
void EndEdit();
// Rewrites the whole active layer file; false (message 8, layer as it was) on a failed write.
bool RewriteActiveLayer(const TPath& records);

// ---- Drawing ---------------------------------------------------------------------------------
void DrawRecordsInColour(const TPath& records, int16_t colour);
void EraseRecords(const TPath& records); // drawn in the drawing-area colour
void DrawRecordsXor(const TPath& records, int16_t colour);
void DrawSegmentXor(const TVectorRecord& a, const TVectorRecord& b, int16_t colour);
void DrawPolylineXor(const TPath& points, int16_t colour);
// A box of n pixels half size around the point in exclusive-or colour 13 (the nearest node).
void MarkNodeXor(const TVectorRecord& r, int16_t n = 2);
// The start of a path: squares of 2 and 3 pixels half size in the colour.
void MarkPathStart(const TVectorRecord& r, int16_t colour);
// A node or point where a path was cut: a double square in colour 2 and a cross in colour 4.
void MarkCutNode(float x, float y);

} // namespace vumo
