// Read-only views of vector data: the statistics of the selection (counts, size, position and
// length of its paths), the depth view of tool paths (segments coloured by depth bands) and the
// position readout on a path.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/HButtons.h"
#include "state/ShortString.h"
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
// The two levels asked within [minimum, maximum] in a small popup at the right edge of the
// screen: the minimum and the maximum in their colours, and a spin field for each level (minus
// and plus step by 0.1, a click on the value edits it). False when cancelled.
struct TDepthRangeLayout {
    TPopupWindow Popup;
    TButtonRect Ok, Cancel;
    TButtonRect Minus[2], Plus[2], Value[2];
    int16_t ValueColumn = 0, ValueRow[2] = {};
};
TDepthRangeLayout DepthRangeLayout();
bool DepthRangeDialog(float& level1, float& level2, int16_t colourMin, int16_t colourMax,
                      float minimum, float maximum);
// The view background redrawn and the file drawn by depth; with ask, the levels come from the
// dialog, else both lie just above the file's deepest point.
void ShowFileDepthView(std::string_view file, bool ask);
// The tool-slot path files of the selected slots by depth over the held drawing: with ask, one
// pair of levels for all of them from the dialog; else each file's deepest point.
void ShowSlotDepthView(bool ask);

// The points of the selection (or of the selected slot files) marked in the view and copied into
// "VekAR2.TMP", then the position readout on it.
void ShowPathPoints(bool useSelection);
// The point on the segment from A to B for a picked point P: A + (B - A) x dA / (dA + dB) in X,
// Y and Z, dA and dB the distances from P to A and to B.
TVectorRecord PathPositionAt(const TVectorRecord& a, const TVectorRecord& b, float px, float py);
// The readout of the point: "PosE" with X and Y between two 2D lines, else "Pos3D" with Z too.
Str255 PathPositionText(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& q);
// Asks for a point, marks the nearest segment's ends and the point on it, and writes its
// coordinates in the command bar.
void ShowPathPosition(std::string_view file);

} // namespace vumo
