// Looking into the working relief with the mouse and taking heights from it: the pick readout of
// the grid point under the mouse (position, height, slope), the height entry boxes whose pick key
// takes the height from the relief, the height at a world point, and the section view, a live
// profile of the relief row under the mouse above the graphic area, which can be kept as a
// contour.
#pragma once

#include "relief/core/ReliefDisplay.h"
#include "state/ShortString.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vumo {

// ---- Arithmetic (no screen, no files) --------------------------------------------------------

// The grid point nearest to a world point, each index limited to the grid (row 0 the top row).
void WorldToGridPoint(const TReliefHeader& header, float x, float y, int32_t& column, int32_t& row);
// The world position of a grid point (row 0 the top row).
void GridPointToWorld(const TReliefHeader& header, int32_t column, int32_t row, float& x, float& y);
// Height of a grid point (row 0 the top row).
using TGridHeight = std::function<int16_t(int32_t column, int32_t row)>;
// The slope angles in degrees at a grid point: a along the row (positive where the surface falls
// towards +X), b along the column (positive where it falls towards +Y). A relief of one column
// (one row) has no neighbours on that axis: the angle is 0.
void ReliefSlopeAngles(const TReliefHeader& header, const TGridHeight& height, int32_t column,
                       int32_t row, double& a, double& b);
// A height step shown to the user: h x Z step + Z offset with the absolute switch, else
// (h - maximum) x Z step, 0 at the relief's top.
double PickedHeightValue(const TReliefHeader& header, int32_t height, bool absolute);
// The text colour on the grey of a height: 32 on the bright half of the ramp, else PaletteSize.
int16_t ReadoutTextColour(int16_t greyIndex);
Str255 FormatPickReadout(double x, double y, double z, double a, double b);
Str255 FormatGridPointReadout(double x, double y, double z);
// The profile of a section: the screen y of every pixel 0 .. span, the row's heights shown
// through the table (from the first visible column) above the baseline y0, s pixels per step.
std::vector<int32_t> SectionProfile(const std::vector<int16_t>& rowHeights,
                                    const TColumnTable& table, int32_t span, int32_t lowest,
                                    int32_t y0, double s);
// The last pixel whose column lies left of the mouse's column, -1 when none does.
int32_t SectionCursorPixel(const TColumnTable& table, int32_t span, int32_t firstColumn,
                           int32_t mouseColumn);
// The section of a row as a contour: a move to the first shown column, lines to the others, at
// X = c x pitch X + origin X, Y = origin Y + h x Z step, Z 0.
std::vector<TVectorRecord> SectionContour(const TReliefHeader& header,
                                          const std::vector<int16_t>& rowHeights,
                                          int32_t firstColumn);

// ---- In the CAD view ---------------------------------------------------------------------------

// The readout lines at text cell (column 1, row 2) on the grey of the height.
void ShowPickReadout(double x, double y, double z, double a, double b, int16_t greyIndex);
void ShowGridPointReadout(const TReliefHeader& header, int32_t column, int32_t row, bool absolute,
                          int16_t greyIndex, int16_t textRow, int16_t textColumn, int16_t height);

// Follows the mouse over the working relief with the readout until a button is pressed. x, y in:
// the start of the rubber band; out: the chosen grid point's world position (-1, -1 outside the
// graphic area). True for the left button.
bool PickReliefPoint(const Str255& prompt, float& x, float& y, bool rubberBand, bool label,
                     bool absolute, int32_t& column, int32_t& row, int16_t& height,
                     int16_t& greyIndex);
// Saves a relief undo level, then picks a point without prompt and rubber band.
bool PickReliefHeight(int16_t& height, int16_t& greyIndex, bool label, bool absolute);
// The height of a picked point as the user sees it; false unless the left button picked one.
bool PickHeightFromRelief(bool label, bool absolute, float& value);
// A simpler pick with the raw readout (h x Z step).
bool PickWorkReliefPoint(float& x, float& y, int32_t& column, int32_t& row, int16_t& height,
                         int16_t& greyIndex);
// The height in mm (h x Z step + Z offset) at the grid point nearest to (x, y); value unchanged
// when the relief cannot be read.
void WorkReliefHeightAt(float& value, float x, float y);

// Height entry boxes on text line `line` of the right edge; the middle button (or F2) takes the
// value from the relief. AskHeight is a stepper box (a picked value is not limited); the other two
// are slider boxes whose value, typed, dragged or picked, stays within its limits: lower .. upper
// with the slider over the same range, and +- the smaller height limit with the slider over +- the
// second limit.
void AskHeight(const Str255& prompt, float& value, int16_t line, bool absolute);
void AskHeightInRange(int16_t line, const Str255& prompt, float& value, float lower, float upper);
void AskReliefHeight(int16_t line, const Str255& prompt, float& value);

// The section view (command 1710): the profile of the row under the mouse above the graphic area;
// the middle button offers to keep it as a contour in "VekArZw.TMP".
void RunReliefSectionView();
void DrawReliefHeightLines();
// Appends the section to "VekArZw.TMP"; false when the file cannot be written.
bool SaveSectionContour(const TReliefHeader& header, const std::vector<int16_t>& rowHeights,
                        int32_t firstColumn);

} // namespace vumo
