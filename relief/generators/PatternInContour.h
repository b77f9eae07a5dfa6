// The pattern in contour: the inside of closed contours (or, switched round, the working relief
// outside them) filled with a pattern: a grid of one ornament element, a course of lines swept
// with a profile, or a grid of copies of a relief file. The grid's pitch can grow from element to
// element or vary at random from a stored seed; the whole pattern can be turned and shifted, and
// everything outside the area is cut off afterwards.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The most positions of one pattern grid.
inline constexpr int32_t kPatternPositions = 200001;

// The element of a shape number: relief copies, courses 1-8, the profile dome, motifs 1-34 swept
// with a profile, round elements 1-5, band elements 1-18.
inline constexpr int16_t kPatternReliefCopies = -1;
inline constexpr int16_t kPatternLastCourse = 8;
inline constexpr int16_t kPatternProfileDome = 9;
inline constexpr int16_t kPatternFirstMotif = 10, kPatternLastMotif = 43;
inline constexpr int16_t kPatternFirstRound = 44, kPatternLastRound = 48;
inline constexpr int16_t kPatternFirstBand = 49, kPatternLastShape = 66;

// The profile family a shape sweeps: 1 (motifs, courses, the dome), 0 (band elements), or -1 for
// none (round elements, relief copies, unknown numbers).
int16_t PatternShapeProfileKind(int16_t shape);

struct TPatternGridSettings {
    int16_t Shape = 1; // 34 and 37 (the largest ellipses) start half a pitch outside
    float OffsetX = 0, OffsetY = 0;
    float SpacingX = 10, SpacingY = 10;
    // Seed 0: the pitch grows by these factors from gap to gap (columns) and row to row. Seed
    // above 0: gaps and row heights vary at random by up to (factor - 1) / 2 of the pitch.
    float ColumnFactor = 1, RowFactor = 1;
    int32_t Seed = 0;
    float Angle = 0; // radians, counter-clockwise about the centre of the widened bounds
};

enum class TPatternGridError : uint8_t {
    None,
    NoSpacing,         // a spacing of 0 or below (or not a number) would never advance
    FactorNotPositive, // a growth factor of 0 or below would never end the rows
    Full,              // the grid stopped at its capacity (what fits is kept)
};

// The element centres (op 10, Z 0) over a copy of the bounds, rows from the top down, each from
// the left; at most limit positions.
TPatternGridError BuildPatternGrid(std::vector<TVectorRecord>& positions,
                                   const TExtentsPairH2R& bounds, const TPatternGridSettings& s,
                                   int32_t limit = kPatternPositions);

struct TPatternInContourSettings {
    TPatternGridSettings Grid;
    float Size = 1, Size2 = 1, Size3 = 1; // element scale; round: X and Y; copies: X, Y and Z
    bool RotateCopies = false;            // relief copies turned by the angle too
    bool AroundContour = false;           // the pattern fills the relief outside the contours
    float BaseHeight = 0;                 // mm, added to every height
};

enum class TPatternInContourError : uint8_t {
    None,
    TooFewRecords, // fewer than 4 records: no closed contour
    NoSpacing,
    FactorNotPositive,
    TooManyPositions, // more positions or course records than a pattern may hold
    ReliefUnreadable, // the relief of the copies cannot be read
    FillFailed,       // the clip found more crossings than a scan line may have
    Cancelled,
};

// Fills a begun, empty grid with the pattern over the contours (pen-up marks already moves) and
// clips it to them (or to the relief outside them). profile: the swept profile of courses,
// motifs, the dome and band elements; copy: the work copy of the relief file of relief copies.
// Unknown shape numbers draw nothing. What was drawn before an error stays in the grid.
TPatternInContourError
FillPatternInContourGrid(TGeneratorGrid& grid, const std::vector<TVectorRecord>& records,
                         const TAreaRect& workArea, const TPatternInContourSettings& s,
                         const TProfileCurve& profile, std::string_view copy, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the contours of "VekAR1.TMP": the profile or relief file of the shape taken, the
// grid filled and combined by the logic code. A failure sets PendingErrorCode and combines
// nothing.
TGeneratorEnd RasterizePatternInContour(std::string_view fileName,
                                        const TPatternInContourSettings& s, TReliefLogic logic,
                                        TProgress& progress);
void EditPatternInContourObject(uint8_t create);
void RecomputePatternInContourObject(int32_t n);

} // namespace vumo
