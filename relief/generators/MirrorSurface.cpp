// The mirror surface on a grid: the distance surface, its gaps filled and its smoothing passes.
#include "relief/generators/MirrorSurface.h"

#include "relief/core/GeneratorInput.h"

#include <algorithm>

namespace vumo {

// Length and step take the same factor, so each sample keeps its share of the length: a step of
// 0.1 over 10 mm at scaleX 2 becomes 0.2 over 20 mm. The sample count does not change.
void ScaleMirrorProfile(TProfileCurve& profile, float scaleZ, float scaleX) {
    for (float& s : profile.Samples) s *= scaleZ;
    profile.EndHeight *= scaleZ;
    profile.Length *= scaleX;
    profile.Step *= scaleX;
}

TContourDistanceError RasterizeMirrorSurfaceGrid(const std::vector<TVectorRecord>& records,
                                                 const TExtentsPairH2R& bounds,
                                                 const TFeatureSPIEGF& values,
                                                 const TProfileCurve& profile,
                                                 const TAreaRect& workArea, TGeneratorGrid& grid,
                                                 TProgress& progress, int threads) {
    TContourDistanceSettings s;
    s.GapStep = values.GapStep;
    s.Method = values.Method;
    s.SurroundFrame = values.SurroundFrame != 0;
    s.ExtraHeight = values.BaseHeight;
    s.WorkArea = workArea;
    const TContourDistanceError e =
        RasterizeContourDistanceSurface(records, bounds, s, profile, grid, progress, threads);
    // The grid is left to the caller, which has to free it, and neither filling nor smoothing
    // runs.
    if (e != TContourDistanceError::None) return e;
    // A step of 1 skips both passes.
    if (values.GapStep > 1) {
        FillGapsAlongRows(grid, values.GapStep);
        FillGapsAlongColumns(grid, values.GapStep);
    }
    // The one value serves as count and as depth: 3 means three passes of depth 3, and 0 leaves
    // the grid unsmoothed.
    for (int pass = 0; pass < values.SmoothingPasses; ++pass)
        SmoothGeneratorGrid(grid, values.SmoothingPasses);
    return TContourDistanceError::None;
}

const TMirrorMethodEntry& MirrorMethodEntry(int16_t code) {
    // The reference points into the constant table, so it stays valid: code 34 finds the third
    // entry, code 2 falls back to the first.
    for (const TMirrorMethodEntry& e : kMirrorMethods)
        if (e.Code == code) return e;
    return kMirrorMethods[0];
}

} // namespace vumo
