// Tool paths drawn as strokes as wide as the tool cuts: a filled band with round ends, drawn
// segment by segment, its width following the tool and, for 3D records, the depth of each point;
// tool blocks inside the file change the tool and the colour on the way.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

struct TStrokeState {
    float X = 0, Y = 0; // the next world point
    float ClipXmin = 0, ClipYmin = 0, ClipXmax = 0, ClipYmax = 0;
    float PrevRadius = 0; // half-widths in pixels at the previous and the next point
    float Radius = 0;
};

// The display option word of the path drawing. The photo workspace sets it to 1 while its path
// view shows a raster or dither result: bit 0 draws the points of tool paths as dots instead of
// strokes, since such a result is thousands of plunges that strokes would smear into one blot.
struct TStrokeDisplay {
    uint16_t PathViewStyleFlag = 0;
    bool PathDotMode() const { return (PathViewStyleFlag & 1) != 0; }
};
extern TStrokeDisplay StrokeDisplay;

// The clip rectangle: the world window widened by 100 pixels on every side.
void SetStrokeClip(TStrokeState& s);
// The stroke from the world pen to (X, Y); the pen moves there in every case.
void DrawToolStrokeTo(TStrokeState& s);
// A vector file's lines as strokes of one half-width (mm).
void DrawFileWithPenWidth(std::string_view file, int16_t colour, float halfWidth);
// Flags: bits 0-1 not 0: a constant width of the tip (1: 3D lines above the block depth drawn as
// 2D); bit 3: pen colour 12; bit 5: the tool records of the file are ignored.
void DrawRecordsWithToolShape(const std::vector<TVectorRecord>& records, uint8_t flags, int rop,
                              TToolRecord tool, int16_t colour);
void DrawFileWithToolShape(std::string_view file, uint8_t flags, int16_t colour,
                           const TToolRecord& tool);
// With the active layer's tool when flags bit 4 is set, else a default tool of radius 2.
void DrawFileWithToolShapeLayer(std::string_view file, uint8_t flags, int16_t colour);
// The world rectangle filled in exclusive-or mode, so that a second fill takes it away; nothing
// unless it lies wholly in the world window.
void XorFillWorldRect(const TExtentsPair& rect, int16_t colour);

} // namespace vumo
