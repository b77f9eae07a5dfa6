// The hand tools of the relief workspace that correct the working relief in the CAD view: the
// point editor, the ramp between two picked points, the brush, and the correction menu with the
// height band, the tilts and the row shift. Every tool that changes the relief keeps an undo step
// of it first; the arithmetic is relief/core/ReliefEditKernels.h.
#pragma once

#include "relief/core/ReliefEditKernels.h"

#include <cstdint>

namespace vumo {

// The commands (each shows message 42 without a working relief).
void ReliefPointEditCommand(); // sets, raises, lowers, adds or scales heights under the mouse
void ReliefRampCommand();      // a ramp between two picked points
// Command 1718: the heights inside a dragged rectangle interpolated between its edges.
void InterpolateReliefBetweenPicks();
void ReliefBrushCommand();   // blocks of points replaced by their average, maximum or minimum
void ReliefCorrectionMenu(); // height band, tilts and row shift

// The point editor's work in one mode (0 .. 6, see EditedPointHeight) towards a picked height.
void EditReliefPoints(int mode);
// The brush's menu: the mode chosen (false when cancelled); its fourth entry steps the size.
bool ReliefBrushMenu(TBrushMode& mode, int32_t& size);
void RunReliefBrush(TBrushMode mode, int32_t size);

// Height band: the heights the user strokes over, the dialog that confirms the band and its
// replacement, and the replacement itself.
bool SampleHeightBand(THeightBand& band);
bool HeightBandDialog(const TReliefHeader& header, THeightBand& band, int16_t& replacement);
void ReplaceHeightBand(int16_t low, int16_t high, int16_t replacement);

// Tilt by input kind: 0 by heights, 2 by three points, 3 by an angle, 4 and 5 by two points along
// X and Y.
void TiltReliefCommand(int kind);
// True when the relief was tilted; message 27 when the result does not fit the height steps.
bool TiltWorkRelief(const TTiltRise& rise);
bool TiltByHeightsDialog(const TReliefHeader& header, TTiltRise& rise);
bool TiltByAngleDialog(const TReliefHeader& header, TTiltRise& rise);
bool TiltByTwoPoints(int kind, TTiltRise& rise);
bool TiltByThreePoints(TTiltRise& rise);

// Row shift: the dialog, and the shift of the even (0) or odd (1) rows.
void ShiftRowsDialog();
bool ShiftAlternateRows(int which);

} // namespace vumo
