/*
 * Appends the tool paths for holes at a point: drilled or milled round, cut as a spiral, or
 * countersunk. Each entry point subtracts the tool radius from the hole radius to get the radius
 * of the tool centre's path, and gives up with a message before adding records if the tool is too
 * wide.
 */
#include "toolpath/features/DrillFeatures.h"

#include "kernel/features/Countersink.h"
#include "kernel/features/FeaturePaths.h"
#include "kernel/features/MillFeatureSettings.h"
#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"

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

// Zero passes: the tool is then exactly as wide as the hole.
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
    // Hole and tool radius practically agree, so drilling at the centre is enough.
    if (r < 0.01f) {
        if (!AppendDrillCycle(out, tool, 1, x, y, 0, tool.FEt, StepOf(tool), tool.Sbh, 100))
            ShowInfo(GetText(27, -39)); // the drill cycle was cut short
        return;
    }
    // Sof is a percentage left for finishing. With tool radius 3, r = 2, depth 5 and Sof 10, the
    // first radius is 1.7 and the first depth 4.5; 2 and 5 follow as final values.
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
    // Brings the tool back to the centre at full depth.
    out.push_back(MakeRecord(OpLine3D, x, y, tool.FEt));
}

void MillCountersinkFeature(std::vector<TVectorRecord>& out, float x, float y,
                            const TToolRecord& tool, float toolRadius, float holeRadius,
                            float halfAngle, float countersinkRadius, float counterboreDepth) {
    const float r = holeRadius - toolRadius;
    if (HoleTooSmall(r)) return;
    // The countersink radius is reduced by the tool radius like the hole's, and the half angle is
    // converted from degrees.
    if (!MillCountersinkAtPoint(out, tool, 100, tool.Sbh, RampAngle(), StepOf(tool), tool.Sof,
                                toolRadius, tool.FEt, r, static_cast<float>(halfAngle * kDegree),
                                countersinkRadius - toolRadius, counterboreDepth, y, x))
        ShowInfo(GetText(27, -39)); // the drill cycle was cut short
}

} // namespace vumo
