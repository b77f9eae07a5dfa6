// The 3D path view: a family of path files drawn as wire paths in the oblique projection of
// PathView3D, each 2D path lowered to its tool's cutting depth, inside the box of their extents;
// or, with both angles 0, a top view shaded by depth. Also the Z-above-zero warning that the
// relief machining consults before it writes paths.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/PathView3D.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Flags of Show3DPathView.
enum : uint8_t {
    PathViewPickWindow = 1, // drag a window first and keep it
    PathViewFamilyMask =
        14, // 0 "WLayer", 2 "PLayer", 4 drawing layers, 6 active layer, 8 "VekAR1.TMP"
    PathViewWriteFile = 16,   // projected lines also into "VekAR2.TMP"
    PathViewWalls = 32,       // every line as a wall down to Z 0
    PathViewInteractive = 64, // the projection panel stays open
    PathViewDefault = 128,    // rotation 30, tilt 60, mode 4; nothing stored
};

// Display modes of group 5 byte 120.
enum : uint8_t {
    PathViewLines = 0,       // lines, the level Z is asked
    PathViewPlunges = 1,     // lines with plunges, travels in colour 7
    PathViewPlungesAxis = 2, // the same with travels in colour 3 and tool-axis markers
    PathViewPlungesDark = 3, // travels in colour 12
    PathViewLinesNoLevel = 4,
};

// The whole view; true only when the interactive panel was left with Cancel.
bool Show3DPathView(uint8_t flags);
// Show3DPathView(66); on Cancel the work area is redrawn in view kind 7.
void ShowProjectedPaths3D();

// Draws the family once with the angles and the display mode, without pad or panel (flags as
// for Show3DPathView); false when no file of the family holds records.
bool DrawPathViewOnce(uint8_t flags, float tilt, float rotation, uint8_t mode);
// The 3D extents the view takes for a family: the union of what it draws, with the surface.
bool PathViewExtents(uint8_t family, TExtentsPair& extents);

// The name of file n of a family (flags & PathViewFamilyMask).
Str255 PathViewFileName(uint8_t family, int16_t n);
// The file range of a family: first .. last.
void PathViewFileRange(uint8_t family, int16_t& first, int16_t& last);

// The 3D extents of what the view draws of one file: its points with 2D paths lowered to the
// depth of their tool (the tool of table entry `toolIndex`, then the tool blocks of the file).
// False when the file holds no drawable point.
bool MeasurePathFile(std::string_view file, int16_t toolIndex, TExtentsPair& extents);

// The depth-shaded top view: the colour scale for a depth range and the colour of a depth.
float DepthColourScale(float zmin, float zmax);
int16_t DepthShadeColour(float z, float zmin, float scale);

// The level a user answer becomes: below zmin zmin, above zmax 10000 (no level).
float ClampLevelZ(float answer, float zmin, float zmax);

// The fixed oblique preview of one path file (tilt 60, turned by 20 degrees).
void DrawObliquePreview(std::string_view file, const TExtentsPair& extents, bool& cancelled);

// The Z-above-zero warning (byte 81 of group 3 and its program-wide mirror).
void SetZAboveZeroWarning(uint8_t on);
void EditZAboveZeroWarning();

} // namespace vumo
