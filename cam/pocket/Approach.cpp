#include "cam/pocket/Approach.h"

#include "vectordata/Geometry.h"

#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr double kPi = std::numbers::pi;

// The signed sweep (-pi, pi] from angle a to angle b.
double SweepBetween(double a, double b) {
    double s = std::remainder(b - a, 2 * kPi);
    if (s <= -kPi) s += 2 * kPi;
    return s;
}

// Appends the arc about (cx, cy) from the angle over the sweep, its start point left out.
void AppendArc(std::vector<TVectorRecord>& out, double cx, double cy, double radius, double angle,
               double sweep) {
    TVectorRecord buf[kMaxCurvePoints + 1];
    int16_t count = 0;
    ArcToLines(buf, count, static_cast<float>(cx + radius * std::cos(angle)),
               static_cast<float>(cy + radius * std::sin(angle)), 0.0f, static_cast<float>(radius),
               static_cast<float>(radius), static_cast<float>(angle), static_cast<float>(sweep));
    for (int16_t k = 0; k < count; ++k)
        out.push_back(TVectorRecord{OpLine, buf[k].X, buf[k].Y, 0.0f});
}

} // namespace

std::vector<TVectorRecord> TangentialApproachPath(const std::vector<TVectorRecord>& contour,
                                                  int32_t i, float px, float py, float radius,
                                                  float arcAngle, bool retract) {
    const int32_t n = static_cast<int32_t>(contour.size());
    if (n < 2 || i < 0 || i >= n) return {};
    const int32_t ia = i == 0 ? 0 : i - 1, ib = i == 0 ? 1 : i;
    const double ax = contour[static_cast<size_t>(ia)].X, ay = contour[static_cast<size_t>(ia)].Y;
    const double len = std::hypot(contour[static_cast<size_t>(ib)].X - ax,
                                  contour[static_cast<size_t>(ib)].Y - ay);
    if (!(len > 0) || !(std::fabs(radius) > 0)) return {};
    const double dx = (contour[static_cast<size_t>(ib)].X - ax) / len,
                 dy = (contour[static_cast<size_t>(ib)].Y - ay) / len;
    const double r = std::fabs(radius);
    // The centre on the right-hand normal of the travel (the left for a negative radius); S a
    // quarter turn back from P, E a quarter turn on.
    const double cx = px + radius * dy, cy = py - radius * dx;
    const double sx = cx - r * dx, sy = cy - r * dy, ex = cx + r * dx, ey = cy + r * dy;
    const double aP = std::atan2(py - cy, px - cx);
    const double w = arcAngle * kPi / 180.0;
    const double in = (SweepBetween(aP, std::atan2(sy - cy, sx - cx)) < 0 ? -1 : 1) * w;
    std::vector<TVectorRecord> out;
    out.push_back(TVectorRecord{OpMove, static_cast<float>(cx + r * std::cos(aP + in)),
                                static_cast<float>(cy + r * std::sin(aP + in)), 0.0f});
    AppendArc(out, cx, cy, r, aP + in, -in);
    // The contour from B round to A: record 0, the path's start, is the same place as its end.
    for (int32_t k = ib;; k = k + 1 < n ? k + 1 : 1) {
        out.push_back(TVectorRecord{OpLine, contour[static_cast<size_t>(k)].X,
                                    contour[static_cast<size_t>(k)].Y, 0.0f});
        if (k == ia || (ia == 0 && k == n - 1)) break;
    }
    out.push_back(TVectorRecord{OpLine, px, py, 0.0f});
    if (retract) {
        const double outSweep = (SweepBetween(aP, std::atan2(ey - cy, ex - cx)) < 0 ? -1 : 1) * w;
        AppendArc(out, cx, cy, r, aP, outSweep);
    }
    return out;
}

} // namespace vumo
