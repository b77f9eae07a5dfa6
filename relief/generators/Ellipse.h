// The ellipse: the cap of an ellipsoid placed at a point, a dome rising to the chosen height or a
// dish sinking to it. The object has no contour of its own; a two-record anchor path marks its
// centre.
#pragma once

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"

#include <cstdint>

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

} // namespace vumo
