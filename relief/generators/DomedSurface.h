// The domed surface: closed contours filled with a spherical cap stretched into an ellipse,
// standing on a base height and faded out towards the contour edge by a transition profile. The
// dome has a centre and radii of its own, fitted to the contours when the object is made.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The dome: its top lies Height above the base at the centre; RadiusY is the radius of the sphere
// whose cap it is, RadiusX / RadiusY the stretch along X.
struct TDomeShape {
    float Height = 1;
    float CentreX = 0, CentreY = 0;
    float RadiusX = 0, RadiusY = 0;
};

// The height of the dome above the base at (x, y): sqrt(I² - ((x - F) I / H)² - (y - G)²) - (I -
// A), 0 where the root is undefined or the result negative.
double DomeHeightAt(const TDomeShape& d, double x, double y);

// The foot ellipse's half-axes: rY = sqrt(I² - (I - |A|)²), rX = rY H / I, where the dome rises
// from the sphere; a dome higher than its radius Y stands on the whole ellipse of its radii.
// 0 and 0 for a radius at or below 0.
void DomeFootAxes(const TDomeShape& d, double& footX, double& footY);

// A new height that keeps the foot ellipse: the radii follow it (I = (rY² + A²) / (2 A),
// H = I rX / rY with the foot's half-axes before the change).
void SetDomeHeightKeepingFoot(TDomeShape& d, float height);

// The width of the edge fade that suits the dome: from the smaller of its radii.
float DomeFadeWidth(float radiusX, float radiusY);

// The radii raised to the height plus 0.001 where they are smaller.
void RaiseDomeRadii(TDomeShape& d);

// The dome of the given height fitted to the contours: the centre of their bounds, the foot an
// ellipse of the bounds' proportions just large enough to hold every line point, the radii made
// from it and the height, and the fade width that suits them. Fewer than two records, or bounds of
// no extent, give a dome of radii 0 at the centre.
TDomeShape FitDomeToContours(const std::vector<TVectorRecord>& records, float height, float& width);

// The square distance from (x, y) to the nearest segment of the records that ends in a plain line
// record (op 10): perpendicular where its foot falls on the segment, else to the segment's end;
// start is the value returned when no segment is nearer.
double DomeEdgeDistanceSq(const std::vector<TVectorRecord>& records, double x, double y,
                          double start);

// The transition profile of the edge fade: the shape of the transition type of height 1, its
// length the width.
TProfileCurve DomeFadeProfile(uint8_t transition, float width);

struct TDomeSettings {
    TDomeShape Shape;
    uint8_t Transition = 2;
    float Width = 1;
    float BaseHeight = 0;
};

// Raises the begun grid inside the contours (pen-up marks already moves): every even column of a
// span and its first two and last two take round((t d + base) / Z step) where that is higher, d the
// dome height and t the fade at the point's distance from the contour edge (the profile's end
// height from its length on); then gaps of one column along the rows are filled. Heights stop at
// the grid's range. The rows are shared out among the threads (0: as many as the machine has) with
// the same grid on any number of them. Cancelled: the rows done so far stay.
TGeneratorInputError RasterizeDomedSurfaceGrid(TGeneratorGrid& grid,
                                               const std::vector<TVectorRecord>& records,
                                               const TExtentsPairH2R& bounds,
                                               const TDomeSettings& s, TProgress& progress,
                                               int threads = 0);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the contours of "VekAR1.TMP", combined into the working relief by the logic code.
// A height or radius below 0.001 combines nothing.
TGeneratorEnd RasterizeDomedSurface(uint8_t transition, TReliefLogic logic, float height,
                                    float width, float baseHeight, float centreX, float centreY,
                                    float radiusX, float radiusY, TProgress& progress);
void EditDomedSurfaceObject(uint8_t create);
void RecomputeDomedSurfaceObject(int32_t objectNumber);

} // namespace vumo
