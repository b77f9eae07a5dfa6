// The pattern along a line: ornament elements (round elements, band elements filled with a
// profile, line motifs swept with a profile) or copies of a relief file placed one every spacing
// millimetres of path length along the selected lines, optionally turned with the line, with
// sizes that stay equal, grow along the line or grow towards its middle. Nothing is clipped.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The positions one run may place.
inline constexpr size_t kLinePositionCap = 5000;

// The shape numbers: -1 a copy of a relief file; 1-5 round elements; 6-23 band elements of the
// shape outline types 1-18; 24-57 line motifs 1-34.
inline constexpr int16_t kPatternLineRelief = -1;
inline constexpr int16_t kPatternLineFirstBand = 6;
inline constexpr int16_t kPatternLineFirstMotif = 24;
inline constexpr int16_t kPatternLineShapes = 57;

// How the spacing meets a line's length: kept (the end gets a position only when the length is
// a whole number of spacings), or a whole number of equal steps with positions at both ends:
// rounded, fewer (wider steps), or more (narrower steps) unless the line is at most 5 % longer
// than a whole number of spacings.
enum TLineSpacingMode : int16_t {
    SpacingExact = 0,
    SpacingRounded = 1,
    SpacingWidened = 2,
    SpacingNarrowed = 3,
};

// How the sizes run along a line: all the factor; growing by (factor - 1) per element; growing
// towards the middle and shrinking again.
enum TLineSizeCourse : int16_t {
    SizesEqual = 0,
    SizesGrowing = 1,
    SizesToMiddle = 2,
};

// One place of an element: the point, the direction of the line there (radians) and its size.
struct TLinePosition {
    float X = 0, Y = 0, Angle = 0, Size = 1;
};

struct TPatternLineSettings {
    int16_t Shape = 1;
    float Spacing = 10; // mm of path length between element centres
    int16_t SpacingMode = SpacingRounded;
    float Size = 1, Size2 = 1, Size3 = 1; // element scale; round elements' Y and copies' Y, Z
    int16_t SizeCourse = SizesEqual;
    float SizeFactor = 1;
    bool Turn = false; // each element turned with the line
    float BaseHeight = 0;
};

enum class TLinePositionError : uint8_t {
    None,
    TooFewRecords,    // fewer than 2 records
    NoSpacing,        // a spacing that is not above 0 would never advance
    TooManyPositions, // more positions than a run may place (none are placed)
};

// The direction of a segment counter-clockwise from +X in (0, 2 pi]: along +X it is 2 pi, a
// segment of no length gives pi.
float DirectionAngle(double dx, double dy);

// The positions of one path (count points; their ops are not read), sizes 1, appended to out:
// one at the start and then one every step along the path; the step is the spacing, or in modes
// 1-3 the path's length divided by a whole number of at least 1. A mode outside 0..3 counts as 0;
// a path of fewer than 2 points, no length or no spacing gets none. False when out would
// outgrow the cap (what fits is kept).
bool PlaceAlongPath(const TVectorRecord* path, int32_t count, float spacing, int16_t mode,
                    std::vector<TLinePosition>& out, size_t cap = kLinePositionCap);

// The sizes of one path's positions by the course and factor, each position then appended to
// list. When there are at least two and the last lies within 0.01 mm of the first (a closed line)
// the last is dropped. False when list would outgrow the cap (what fits is kept).
bool ApplySizeCourse(const std::vector<TLinePosition>& path, float factor, int16_t course,
                     std::vector<TLinePosition>& list, size_t cap = kLinePositionCap);

// The positions of every path of the records (a move starts a path; records other than moves
// and lines are passed over), in list (emptied first).
TLinePositionError BuildLinePositions(const std::vector<TVectorRecord>& records, float spacing,
                                      int16_t spacingMode, int16_t sizeCourse, float sizeFactor,
                                      std::vector<TLinePosition>& list,
                                      size_t cap = kLinePositionCap);

enum class TPatternLineEnd : uint8_t {
    Done,
    Cancelled,
    Failed, // an element could not be filled, or the relief copy could not be read
};

// The ornament elements of the shape at the positions on a begun grid; profile is the profile of
// the band elements and motifs (not read for round elements). The position's size scales the
// element: round elements take s x size and s x size 2 as their half-axis factors, band
// elements and motifs s x size (turned with the line when asked). Shapes outside 1..57 place
// nothing.
TPatternLineEnd RasterizeLineElements(const std::vector<TLinePosition>& positions,
                                      const TPatternLineSettings& s, const TProfileCurve& profile,
                                      TGeneratorGrid& grid, TProgress& progress);

// Copies of the relief work copy (its extents at zero) at the positions on a begun grid, each
// scaled by s x (size, size 2, size 3) and centred on its position.
TPatternLineEnd RasterizeLineReliefCopies(const std::vector<TLinePosition>& positions,
                                          const TPatternLineSettings& s,
                                          const TExtentsPair& extents, std::string_view workCopy,
                                          TGeneratorGrid& grid, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the selection "VekAR1.TMP" with the file of the shape (the profile of a band
// element or motif, the relief of a copy), combined into the working relief by the logic code.
// Fewer than 2 records set PendingErrorCode 1; a failure combines nothing.
TGeneratorEnd RasterizePatternAlongLine(const TPatternLineSettings& s, std::string_view fileName,
                                        TReliefLogic logic, TProgress& progress);
// The size dialog: the three sizes, kept when cancelled.
void AskPatternSizes(float& size, float& size2, float& size3);
void EditPatternAlongLineObject(uint8_t create);
void RecomputePatternAlongLineObject(int32_t n);

} // namespace vumo
