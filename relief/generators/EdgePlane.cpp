#include "relief/generators/EdgePlane.h"

#include "platform/Rounding.h"
#include "relief/generators/ProfileSweep.h"

#include <algorithm>

namespace vumo {

namespace {

// The fill needs a closed contour of at least three sides.
constexpr size_t kLeastPlaneRecords = 4;

} // namespace

int16_t EdgePlaneValue(const TReliefHeader& h, float planeHeight) {
    const double v = RoundHalfEven(double(planeHeight) / h.ZStep);
    // -32767 marks an empty point: the lowest plane stays one above it.
    return int16_t(std::clamp(v == v ? v : 0.0, -32766.0, 32767.0));
}

TGeneratorInputError RasterizeEdgePlaneGrid(TGeneratorGrid& grid,
                                            const std::vector<TVectorRecord>& records,
                                            const TExtentsPairH2R& bounds,
                                            const TAreaRect& workArea, const TProfileCurve& profile,
                                            const TEdgePlaneSettings& s, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) || !(h.PitchX > 0) || !(h.ZStep > 0))
        return TGeneratorInputError::None;
    if (records.size() >= kLeastPlaneRecords) {
        // The frame goes behind the contours in a list of its own: a full selection still has
        // room for it.
        std::vector<TVectorRecord> fill;
        TExtentsPairH2R box = bounds;
        fill.reserve(records.size() + 5);
        fill.assign(records.begin(), records.end());
        if (s.Outside == 1) AddFrameContour(fill, box, h, workArea);
        const TGeneratorInputError e =
            FillBetweenContours(grid, fill.data(), int32_t(fill.size()), box,
                                EdgePlaneValue(h, s.PlaneHeight), true, progress);
        if (e != TGeneratorInputError::None) return e;
    }
    // The edge goes along the selected contours only (never the frame), with round ends; the
    // sweep's rule combines it with the plane.
    if (s.Edge == 1 && !ProfileCurveEmpty(profile)) {
        const TSweepEnd end = SweepSpverlProfile(records.data(), int32_t(records.size()), profile,
                                                 true, s.SweepOffset, false, grid, progress);
        if (end == TSweepEnd::Cancelled) return TGeneratorInputError::Cancelled;
    }
    return TGeneratorInputError::None;
}

} // namespace vumo
