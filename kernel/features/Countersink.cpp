/*
 * Builds a countersink from the top down: counterbore layers, a spiral along the cone's wall, then
 * the remaining hole, with each part's depth added to the one before. MillCountersinkAtPoint works
 * out radii and depths and leaves the circles, spiral and hole to the shared path helpers. Its
 * result is that of the final hole call, or true when the cone already reaches the total depth.
 */
#include "kernel/features/Countersink.h"

#include "kernel/features/FeaturePaths.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>

namespace vumo {

bool MillCountersinkAtPoint(std::vector<TVectorRecord>& out, const TToolRecord& tool,
                            float firstPlungePercent, float lift, float rampAngle, float step,
                            float allowancePercent, float toolRadius, float totalDepth, float r,
                            float halfAngle, float R, float w, float y, float x) {
    if (w > 0 && step > 0.0001f) {
        // The counterbore in layers of the step, the last exactly at its depth.
        double previous = 0;
        for (int k = 1;; ++k) {
            // With step 2 and w 5 the layers end at 2, 4 and 5.
            const double z = std::min<double>(k * step, w);
            AppendConcentricCircles(out, true, x, y, r, R, static_cast<float>(5 * kDegree),
                                    toolRadius, static_cast<float>(z), static_cast<float>(z),
                                    rampAngle, static_cast<float>((z - previous) / 2),
                                    k == 1 ? 0 : 1);
            previous = z;
            if (z >= w - 0.0001) break;
        }
    } else {
        out.push_back(MakeRecord(OpMove, x, y, 0));
        w = std::max(w, 0.0f);
    }
    double cone = 0;
    const double half = halfAngle / kDegree;
    if (half > 0.1 && half < 89.9) {
        // R 5, r 2 and 45 degrees give a cone 3 deep. The angle limits keep the tangent away from
        // 0 and from huge values.
        cone = (R - r) / std::tan(halfAngle);
        if (cone > 0) {
            const double s = std::sin(halfAngle), c = std::cos(halfAngle);
            // Along the cone's wall at 0.2 mm a turn, with a full circle at its top.
            AppendSpiral(out, 'J', x, y, static_cast<float>(R - 0.1 * s), r, 0,
                         static_cast<float>(5 * kDegree), static_cast<float>(0.2 * s),
                         static_cast<float>(0.2 * c), static_cast<float>(w + 0.1 * c),
                         static_cast<float>(w + cone));
        } else {
            cone = 0;
        }
    }
    const float bottom = static_cast<float>(w + cone);
    if (bottom >= totalDepth) return true;
    // A path radius r of 0 leaves no circle to mill, so the hole is drilled. Otherwise r 5, tool
    // radius 3 and an allowance of 50 percent give radii from 3.5 to 5.
    return r != 0 ? MillHoleAtPoint(out, tool, 'L', x, y,
                                    std::max(0.0f, r - toolRadius * allowancePercent / 100), r,
                                    bottom, totalDepth, totalDepth, step, rampAngle, lift,
                                    firstPlungePercent, 1)
                  : AppendDrillCycle(out, tool, 1, x, y, bottom, totalDepth, step, lift,
                                     firstPlungePercent);
}

} // namespace vumo
