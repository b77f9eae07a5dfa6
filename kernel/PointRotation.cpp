#include "kernel/PointRotation.h"

#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// One plane step on (a, b): radius and direction, the direction turned by w. The radius and the
// turned direction are float values, so that every caller turns a point to the same float.
void RotateInPlane(float& a, float& b, float w) {
    const float r =
        static_cast<float>(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
    double d;
    if (a != 0) {
        d = std::atan(static_cast<double>(b) / a);
        if (a < 0) d += std::numbers::pi;
    } else {
        d = b > 0 ? 1.5707964f : -1.5707964f;
    }
    const float turned = static_cast<float>(d + w);
    a = static_cast<float>(std::cos(static_cast<double>(turned)) * r);
    b = static_cast<float>(r * std::sin(static_cast<double>(turned)));
}

} // namespace

void RotatePointXYThenYZ(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY,
                         float angleYZ) {
    if (angleXY == 0 && angleYZ == 0) return;
    x -= centre.X, y -= centre.Y, z -= centre.Z;
    // Both steps always run: a zero angle still passes the point through the float step.
    RotateInPlane(x, y, angleXY);
    RotateInPlane(y, z, angleYZ);
    x += centre.X, y += centre.Y, z += centre.Z;
}

void RotatePoint3Planes(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY,
                        float angleYZ, float angleXZ) {
    if (angleXY == 0 && angleYZ == 0 && angleXZ == 0) return;
    x -= centre.X, y -= centre.Y, z -= centre.Z;
    if (angleXY != 0) RotateInPlane(x, y, angleXY);
    if (angleYZ != 0) RotateInPlane(y, z, angleYZ);
    if (angleXZ != 0) RotateInPlane(x, z, angleXZ);
    x += centre.X, y += centre.Y, z += centre.Z;
}

} // namespace vumo
