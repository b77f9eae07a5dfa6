// The path file drawn on a page or an off-screen picture through the view's world-to-screen
// drawing: the world window fitted to the page, and the file drawn as lines, as filled areas or
// with the width of the active layer's tool, as the print settings say.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/ScreenSettings.h"
#include "state/VecRecords.h"

#include <string_view>
#include <utility>
#include <vector>

namespace vumo {

// The draw modes of the print settings in the order of their dialog choices: lines, filled
// areas, the width of the tool.
constexpr char kDrawModes[3] = {'N', 'J', 'B'};

struct TFillPoint {
    float x = 0, y = 0;
};

// Fits the extents into the view rectangle with one scale for X and Y, the extents' lower-left
// corner at the view's lower-left corner; extents of no size leave the view as it was.
void FitViewToPage(const TAreaRect& extents);

// Lines and moves of the file in the line width of the settings, arcs and curves as the lines
// that follow them; layer markers and tool records choose the colour when the settings ask for
// colours, else everything is black.
void DrawPathLines(std::string_view file, const TScreenSettings& settings);
// The closed paths of the file filled (even-odd) one device pixel line at a time, a colour group
// at a time; open paths drawn as lines.
void DrawFilledPaths(std::string_view file, const TScreenSettings& settings);
// The file as strokes as wide as the active layer's tool cuts.
void DrawPathsWithToolShape(std::string_view file);
// The colour a layer marker (op 128, layer 0 .. 50) or a tool colour record (op 151) selects:
// false for any other record. Without colours everything is black.
bool PathRecordColour(const TVectorRecord& r, bool colours, TColourCode& colour);
// The file by the drawing mode of the settings ('B', 'J', else lines).
void DrawPathFile(std::string_view file, const TScreenSettings& settings);

// The horizontal spans [x0, x1] at height y where y lies inside the closed polygons (even-odd).
// A y through a corner, or one that gives an odd count of crossings, is moved up by spacing / 20,
// at most 6 times. Crossings outside -9999 .. 10000 are left out.
std::vector<std::pair<float, float>>
ScanlineSpans(const std::vector<std::vector<TFillPoint>>& polygons, float y, float spacing);

} // namespace vumo
