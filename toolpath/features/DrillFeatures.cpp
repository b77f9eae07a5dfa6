#include "toolpath/features/DrillFeatures.h"

#include "kernel/features/FeaturePaths.h"
#include "kernel/features/MillFeatureSettings.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "vectordata/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

float RampAngle() {
    TMillFeatureSettings g{};
    ReadParamGroup(kMillFeatureGroup, &g, sizeof g);
    return g.RampAngle;
}

// The step per pass: a step below 0.1 cuts the whole depth at once.
float StepOf(const TToolRecord& tool) {
    return tool.SMX < 0.1f ? tool.FEt : tool.SMX;
}

bool HoleTooSmall(float r) {
    if (r >= 0) return false;
    ShowError(GetText(1425, -39));
    return true;
}

} // namespace

void MillDrillFeature(std::vector<TVectorRecord>& out, float x, float y, const TToolRecord& tool,
                      float toolRadius, float holeRadius) {
    const float r = holeRadius - toolRadius;
    if (HoleTooSmall(r)) return;
    if (r < 0.01f) {
        if (!AppendDrillCycle(out, tool, 1, x, y, 0, tool.FEt, StepOf(tool), tool.Sbh, 100))
            ShowInfo(GetText(27, -39)); // the drill cycle was cut short
        return;
    }
    if (!MillHoleAtPoint(out, tool, tool.Sof != 0 ? 'L' : 'K', x, y,
                         std::max(0.0f, r - toolRadius * tool.Sof / 100), r, 0,
                         tool.FEt * (1 - tool.Sof / 100), tool.FEt, StepOf(tool), RampAngle(),
                         tool.Sbh, 100, 1))
        ShowInfo(GetText(27, -39)); // the drill cycle was cut short
}

void MillSpiralDrillFeature(std::vector<TVectorRecord>& out, float x, float y,
                            const TToolRecord& tool, float toolRadius, int endCircleOption,
                            float depthPerTurn, float holeRadius) {
    const float r = holeRadius - toolRadius;
    if (HoleTooSmall(r)) return;
    AppendSpiral(out, endCircleOption == 2 ? 'J' : 'N', x, y, r, r, 0,
                 static_cast<float>(5 * kDegree), 0, depthPerTurn, 0, tool.FEt);
    out.push_back(MakeRecord(OpLine3D, x, y, tool.FEt));
}

void MillCountersinkFeature(std::vector<TVectorRecord>& out, float x, float y,
                            const TToolRecord& tool, float toolRadius, float holeRadius,
                            float halfAngle, float countersinkRadius, float counterboreDepth) {
    const float r = holeRadius - toolRadius;
    if (HoleTooSmall(r)) return;
    MillCountersinkAtPoint(out, tool, 100, tool.Sbh, RampAngle(), StepOf(tool), tool.Sof,
                           toolRadius, tool.FEt, r, static_cast<float>(halfAngle * kDegree),
                           countersinkRadius - toolRadius, counterboreDepth, y, x);
}

void MillCountersinkAtPoint(std::vector<TVectorRecord>& out, const TToolRecord& tool,
                            float firstPlungePercent, float lift, float rampAngle, float step,
                            float allowancePercent, float toolRadius, float totalDepth, float r,
                            float halfAngle, float R, float w, float y, float x) {
    if (w > 0 && step > 0.0001f) {
        // The counterbore in layers of the step, the last exactly at its depth.
        double previous = 0;
        for (int k = 1;; ++k) {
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
    if (bottom >= totalDepth) return;
    const bool complete =
        r != 0
            ? MillHoleAtPoint(out, tool, 'L', x, y,
                              std::max(0.0f, r - toolRadius * allowancePercent / 100), r, bottom,
                              totalDepth, totalDepth, step, rampAngle, lift, firstPlungePercent, 1)
            : AppendDrillCycle(out, tool, 1, x, y, bottom, totalDepth, step, lift,
                               firstPlungePercent);
    if (!complete) ShowInfo(GetText(27, -39)); // the drill cycle was cut short
}

} // namespace vumo
