// Hole patterns from pictures (command 804): the picture becomes the working relief, is scaled and
// resampled to the hole pitch, and every grid point becomes a point mark in the layer of its grey
// level; the marks then become circles or drilling paths of each level's diameter, with corner
// holes for alignment. A step menu leads through it; the working relief is put back at the end.
#pragma once

#include "state/PhotoSettings.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The step menu's state: the picture's size, the pitch and levels of the last dialog, the step
// (0 loaded, 1 size, 2 pitch and levels, 3 raster, 5 diameters, 6 circles, 7 drilling, 8 corner
// holes).
struct THolePatternState {
    float X = 0, Y = 0;
    float Pitch = 2;
    int Levels = 0;
    int Step = 0;
};
extern THolePatternState HolePattern;

// The first level layer F (HighestLayer / 2) for n levels; layers are added when there are too
// few (message 4029). False (message 4028) when the level layers are not empty.
bool CheckHolePatternLayers(int n, int16_t& first);
// The marks of the working relief's grid points appended to the level layers F .. F + n - 1.
void MakeHoleMarks(int n, int16_t first);
// The marks made (when the level layers are free), the work area set to the relief and the view
// fitted to it.
void MakeHoleRaster(int n, float pitch);
// The working relief resampled to the pitch.
void ResampleReliefToPitch(float pitch);
// The marks of every level layer replaced by circles of the level's diameter.
void HolesAsCircles(int n, int16_t first, const TStonePatternSettings& s);
// The marks of every level layer replaced by drilling cycles or milled holes of the level's
// diameter with the tool; -1 when Esc stopped it, 0 when no tool was chosen, 1 done.
int HolesAsDrillCycles(int n, int16_t first, TStonePatternSettings& s);
// The four corner holes (circles or drilling by the settings) appended to every level layer,
// offset outward from the work area; false when the tool cuts wider than the hole.
bool AppendCornerHoles(int n, int16_t first, const TStonePatternSettings& s);

void HolePatternMenu(const Str255& picture, const Str255& menuPicture);
void RunHolePattern(); // 804

} // namespace vumo
