// Turning 3D points about a centre plane by plane, as the relief raster, the 3D views and the
// mesh import do it: each plane step takes the point's radius and polar angle in that plane and
// adds the angle, in float precision.
#pragma once

#include "state/VecRecords.h"

namespace vumo {

// Turns (x, y, z) about the centre's X, Y, Z: first in the XY plane by angleXY, then in the YZ
// plane by angleYZ (radians). Nothing changes when both angles are 0.
void RotatePointXYThenYZ(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY,
                         float angleYZ);
// Turns (x, y, z) about the centre in up to three planes, in this order: XY by angleXY, YZ by
// angleYZ, XZ by angleXZ (radians); a plane whose angle is 0 is left out, and nothing changes
// when all three are 0.
void RotatePoint3Planes(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY,
                        float angleYZ, float angleXZ);

} // namespace vumo
