// The grips of a marked selection: nine handles on its box (drag a corner or an edge to scale
// with the opposite side fixed, the centre or the box itself to move it) and the numeric
// transform panel (position, rotation, scale in percent, size and slant about one of nine
// reference points of the box, applied as a move or a duplicate).
#pragma once

#include "construct/Transform.h"
#include "platform/HButtons.h"
#include "state/VecRecords.h"

#include <cstdint>

namespace vumo {

// ---- Geometry ----------------------------------------------------------------------------------
// The ten grip boxes (screen pixels, inclusive) of the world box: 1-9 the handles from the top
// left row by row, 10 the box on screen clipped to the view. A handle whose point lies on or
// outside the view window is placed off screen.
void ComputeGripBoxes(const TExtentsPairH2R& box, TButtonRect (&grips)[10]);
// The first grip 1..10 whose box holds the screen point; 0 when none.
int GripUnder(const TButtonRect (&grips)[10], int x, int y);
// The world point of grip 1..9.
void GripReferencePoint(const TExtentsPairH2R& box, int grip, double& x, double& y);
// The scaling drag of a corner or edge grip: the factors for the pointer at world (mx, my)
// (corners take the smaller magnitude for both) and the map that keeps the opposite side fixed.
void GripScaleFactors(int grip, const TExtentsPairH2R& box, double mx, double my, double& sx,
                      double& sy);
TAffine2D GripScaleMap(int grip, const TExtentsPairH2R& box, double sx, double sy);

// The numeric panel's settings, kept while the program runs.
struct TTransformPanelMemory {
    uint8_t Function = 1; // 1 position, 2 rotation, 3 scale in percent, 4 size, 5 slant
    uint8_t Mode = 2;     // 1 relative, 2 absolute (position, rotation)
    uint8_t Grip = 5;     // the reference point, 1-9
    uint8_t Result = 1;   // 1 duplicate, 2 move
    float X = 0, Y = 0, Z = 0;
};
extern TTransformPanelMemory TransformPanel;
void ResetTransformDialogState();
// The map of the panel's function with its field values x, y, z about the reference grip.
TAffine2D TransformPanelMap(uint8_t function, uint8_t mode, uint8_t grip, double x, double y,
                            double z, const TExtentsPairH2R& box);

// ---- Commands ----------------------------------------------------------------------------------
// The main loop's grips; box is the selection's box while they are shown.
bool HandleGripPress(TButtonRect (&grips)[10], TExtentsPairH2R& box, bool takeUndo);
// Runs the panel on the marked selection and applies it; the box follows.
void TransformSelectionNumerically(TButtonRect (&grips)[10], TExtentsPairH2R& box,
                                   bool duplicateAllowed);
void TransformPanelCommand(); // 643
// The grips of the selection (drag a grip to scale or move) and the numeric panel (Tab or Space)
// until the right button is pressed; the caller takes the undo step.
void TransformSelectionInteractively();
// Button 0-27 of the panel shown last (26 duplicate, 27 OK), where a click presses it.
TButtonRect TransformPanelButtonRect(int button);
// No panel drawn yet.
void ResetTransformPanelButtons();

} // namespace vumo
