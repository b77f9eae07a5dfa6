/*
 * Fills closed contours with a swept line pattern, either wall joints or lattice bars. Both
 * entries first write their pattern into the lines file and then share one routine, which sweeps
 * the profile along that file and empties the grid outside the contours. The order is fixed, since
 * the lines file is the only link between pattern and sweep.
 */
#include "relief/generators/WallLattice.h"

#include "relief/generators/LatticeWallLines.h"
#include "relief/generators/ProfileSweep.h"

namespace vumo {

namespace {

// The pattern of linesFile swept with the profile, then the outside of the contours emptied.
TGeneratorInputError SweepPatternInContours(const std::vector<TVectorRecord>& contours,
                                            const TExtentsPairH2R& bounds,
                                            const TProfileCurve& profile, bool roundEnds,
                                            float baseHeight, std::string_view linesFile,
                                            TGeneratorGrid& grid, TProgress& progress) {
    const TSweepEnd swept = SweepProfileFromVectorFile(linesFile, profile, roundEnds, baseHeight,
                                                       false, grid, progress);
    // Both failures return before the contours are applied, so the grid may still hold pattern
    // outside them.
    if (swept == TSweepEnd::Cancelled) return TGeneratorInputError::Cancelled;
    if (swept == TSweepEnd::CannotRead) return TGeneratorInputError::CannotOpen;
    // Comes last because the pattern is laid out over the bounds, not the contours, and would
    // otherwise remain in the corners around them.
    return FillBetweenContours(grid, contours.data(), int32_t(contours.size()), bounds,
                               kEmptyReliefHeight, false, progress);
}

} // namespace

TGeneratorInputError RasterizeWallGrid(const std::vector<TVectorRecord>& contours,
                                       const TExtentsPairH2R& bounds, const TWallSettings& s,
                                       const TProfileCurve& profile, std::string_view linesFile,
                                       TGeneratorGrid& grid, TProgress& progress) {
    WriteWallLines(linesFile, bounds, s.BrickLength, s.RowHeight, s.Angle);
    return SweepPatternInContours(contours, bounds, profile, s.RoundEnds, s.BaseHeight, linesFile,
                                  grid, progress);
}

TGeneratorInputError RasterizeLatticeGrid(const std::vector<TVectorRecord>& contours,
                                          const TExtentsPairH2R& bounds, const TLatticeSettings& s,
                                          const TProfileCurve& profile, std::string_view linesFile,
                                          TGeneratorGrid& grid, TProgress& progress) {
    // The crossing lift and bar width go into the lines themselves, while the base height is left
    // to the sweep.
    WriteLatticeLines(linesFile, bounds, s.RunOn ? 1 : 0, s.Spacing, s.Angle, s.CrossingLift,
                      s.BarWidth);
    return SweepPatternInContours(contours, bounds, profile, s.RoundEnds, s.BaseHeight, linesFile,
                                  grid, progress);
}

} // namespace vumo
