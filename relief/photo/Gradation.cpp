/*
 * Passes path depths through a contrast curve. The cubic Bezier is evaluated into a short
 * polyline, which BuildProfileCurve turns into a table of samples; each op-12 depth is then
 * divided by the full depth, looked up and scaled back. The file variant loads, grades in memory
 * and saves, and tests the threshold itself first so that a value without effect costs no file
 * access.
 */
#include "relief/photo/Gradation.h"

#include "kernel/paths/PathOptimise.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vumo {

void BuildGradationCurve(float g, TProfileCurve& curve) {
    // For g = 0.5, x is 0.9 and the inner points are (0.9, 0) and (0.1, 1); for g = -0.5 they are
    // (0, 0.9) and (1, 0.1).
    const double x = 1.8 * g;
    // The inner control points: pulled along X for more contrast, along Y for less.
    const double p1x = x >= 0 ? x : 0, p1y = x >= 0 ? 0 : -x;
    const double p2x = x >= 0 ? 1 - x : 1, p2y = x >= 0 ? 1 : 1 + x;
    std::vector<TH2RRecord> points;
    points.push_back({11, 0, 0});
    for (int i = 1; i <= 20; ++i) {
        const double t = i / 20.0, s = 1 - t;
        const double bx = 3 * t * s * s * p1x + 3 * t * t * s * p2x + t * t * t;
        const double by = 3 * t * s * s * p1y + 3 * t * t * s * p2y + t * t * t;
        points.push_back({10, static_cast<float>(bx), static_cast<float>(by)});
    }
    BuildProfileCurve(points, curve, 1, 1);
}

float GradationSample(const TProfileCurve& curve, float u) {
    const int64_t index =
        std::clamp<int64_t>(RoundEven(double(u) * (kProfileSamples - 1)), 0, kProfileSamples - 1);
    return curve.Samples[static_cast<size_t>(index)];
}

void GradeRecordDepths(std::vector<TVectorRecord>& records, float g, float fullDepth) {
    // The negated comparison also stops a NaN depth, and it keeps the division below away from
    // zero.
    if (std::fabs(g) < kGradationThreshold || !(fullDepth > 0)) return;
    TProfileCurve curve;
    BuildGradationCurve(g, curve);
    for (TVectorRecord& r : records)
        if (r.Op == 12) r.Z = GradationSample(curve, r.Z / fullDepth) * fullDepth;
}

void ApplyDepthGradation(std::string_view pathFile, float g, float fullDepth) {
    if (std::fabs(g) < kGradationThreshold || !(fullDepth > 0)) return;
    std::vector<TVectorRecord> records = LoadPathRecords(pathFile);
    GradeRecordDepths(records, g, fullDepth);
    SavePathRecords(pathFile, records);
}

} // namespace vumo
