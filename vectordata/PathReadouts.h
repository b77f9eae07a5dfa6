// Read-only views of vector data: the statistics of the selection (counts, size, position and
// length of its paths) and the depth view of tool paths (segments coloured by depth bands).
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

struct TSelectionStats {
    int32_t Records = 0;
    int32_t Closed = 0, Open = 0; // a lone move counts as closed
    bool Is3D = false;
    bool HasBox = false;
    float Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    double Length = 0;    // XY length of the lines
    int32_t KindCode = 0; // rounded Z of the first line record of the first path
    bool FirstClosed = false;
};

TSelectionStats MeasureSelection(std::string_view file);
// The message that names the element kind of a single path, 0 for none.
int16_t ElementKindMessage(int32_t code, bool closed);
// The selection's statistics in a box.
void ShowSelectionInfo();

// A vector file drawn with its segments split by depth: below level 1 in the low colour, between
// the levels in the middle colour, beyond level 2 in the high colour. 2D lines take the depth of
// the last tool block (its op-156 Y).
void DrawFileByDepth(std::string_view file, int16_t colourLow, int16_t colourMid,
                     int16_t colourHigh, float level1, float level2);
// The two levels asked within [minimum, maximum]; false when cancelled.
bool DepthRangeDialog(float& level1, float& level2, float minimum, float maximum);
// The view background redrawn and the file drawn by depth; with ask, the levels come from the
// dialog, else both lie just above the file's deepest point.
void ShowFileDepthView(std::string_view file, bool ask);

} // namespace vumo
