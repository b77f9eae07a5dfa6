// The ellipse: the cap of an ellipsoid placed at a point, a dome rising to the chosen height or a
// dish sinking to it. The object has no contour of its own; a two-record anchor path marks its
// centre.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"

#include <cstdint>
#include <vector>

namespace vumo {

// Writes the cap of the ellipsoid with half-axes radiusX (in X) and radiusY (in Y and Z) about
// the centre into the grid, keeping the higher of the grid's value and the cap's: a negative
// height gives a dome rising to |height| at the centre, a positive one a dish rising from 0 at
// the centre to |height| at the rim. |height| is held just below either radius. Points where the
// cap is 0 (outside its base ellipse, the dish's centre) stay as they were; elsewhere the base
// height is added. Only the grid's own rows and columns are touched. Cancelled (asked after
// every row): the rows done so far stay in the grid.
TGeneratorInputError RasterizeEllipsoidCap(TGeneratorGrid& grid, float centreX, float centreY,
                                           float height, float radiusX, float radiusY,
                                           float baseHeight, TProgress& progress);

// The ellipse's values as stored: a negative height is a dome, a positive one a dish (the dialog
// shows the height negated).
struct TEllipseValues {
    float Height = 0.1f;
    float RadiusX = 10, RadiusY = 10;
};

// The edits of the dialog, each keeping the cap lower than either radius: the shown height (the
// radii raised to it), one radius (the height lowered to it), both radii moved by the same amount.
void SetEllipseShownHeight(TEllipseValues& v, float shown);
void SetEllipseRadiusX(TEllipseValues& v, float radius);
void SetEllipseRadiusY(TEllipseValues& v, float radius);
void SetEllipseRadii(TEllipseValues& v, float radiusX);
// After the numeric dialog: a radius below the height is raised to it.
void RaiseEllipseRadii(TEllipseValues& v);

enum class TEllipseFit : uint8_t {
    Fits,    // the values stand
    Cut,     // the height was too large for a radius and is cut below it
    Nothing, // too small to make a cap: nothing is made
};
// The test at OK: a height that reaches a radius is cut to just below it (keeping its sign);
// then values too small for a cap make nothing.
TEllipseFit FitEllipseForOk(TEllipseValues& v);

// The base ellipse of the cap as the view shows it: from (cx + l, cy) round to the same point,
// l and g the base half-axes in X and Y; viewScale is pixels per millimetre (up to 28 x 2 pi
// points). None for a radius at or below 0 or a height of 0.
std::vector<TH2RRecord> EllipseCapOutline(float cx, float cy, float radiusX, float radiusY,
                                          float height, float viewScale);

// The kernel on the working relief: a grid of its size with the cap (base height 0) combined by
// the logic code, the grid becoming "ROSICH.TMR". A height or radius below 0.001 makes no grid
// and combines nothing. The second argument changes nothing.
TGeneratorEnd RasterizeEllipse(TReliefLogic logic, uint8_t fromDialog, float centreX, float centreY,
                               float height, float radiusX, float radiusY, TProgress& progress);

// The create entry (command 1727, the special forms menu): a new ellipse at the centre of the
// work area. The edit entry of the selected anchor path of an ellipse object.
void CreateEllipseObject();
void EditEllipseObject();
// Both as the kind's edit entry: create 1 or 0.
void EditEllipseEntry(uint8_t create);
// The dialog: create (mode 0) or re-edit (mode 1) with the values given.
void RunEllipseDialog(TVectorRecord& centre, TReliefLogic logic, uint8_t mode, float height,
                      float radiusX, float radiusY);
// The recompute entry of object n, whose anchor path is in "VekAR1.TMP".
void RecomputeEllipseObject(int32_t n);
// The base ellipse and a dash-dotted cross through the centre in the view, drawn in the colour
// with the drawing mode (7 exclusive-or: drawn twice it is gone).
void DrawEllipseCapOutline(float centreX, float centreY, float radiusX, float radiusY, float height,
                           int16_t colour = 12, int mode = 13);

} // namespace vumo
