// The courses of lines that the pattern generators sweep a profile along: rows from the top of a
// bounds box downwards and columns from its left side to the right, straight, wavy or raised, with
// spacings that stay fixed with a random jitter or grow from line to line by a factor, all
// optionally turned; and the two rotation routines that go with them.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The records a course may hold (the selection buffer of the generators).
inline constexpr int32_t kPatternCourseRecords = 200000;

struct TPatternCourseSettings {
    int32_t Kind = 1; // 1-8 (below); any other kind gives an empty course
    float OffsetX = 0, OffsetY = 0;
    float SpacingX = 10, SpacingY = 10;
    // Growth factors from line to line with jitter off; regularities with it on (1: none, 0: the
    // largest jitter of half a spacing either way).
    float FactorP = 1; // columns
    float FactorQ = 1; // rows
    // Not 0: jitter on, seeded with it when above 0, from the clock otherwise. 0: jitter off.
    int32_t Seed = 0;
    float Angle = 0; // radians, counter-clockwise
    float RaisedHeight = 0;
};

// Kinds: 1 straight rows, 2 straight columns, 3 both, 4 wavy rows, 5 wavy columns, 6 both wavy,
// 7 raised rows with straight columns, 8 straight rows with raised columns.

enum class TPatternCourseError : uint8_t {
    None,
    NoSpacing,         // a spacing of 0 or below would never advance
    FactorNotPositive, // a growth factor of 0 or below would never end the lines
    BufferFull,        // the course stopped at its buffer's end (what fits is kept)
};

// The course over a copy of bounds (lower left, upper right) into course (emptied first), at most
// limit records.
TPatternCourseError BuildPatternCourse(std::vector<TVectorRecord>& course,
                                       const TExtentsPairH2R& bounds,
                                       const TPatternCourseSettings& s,
                                       int32_t limit = kPatternCourseRecords);

// Every record of op 10, 11, 12 or 27 turned about the centre by the angle (radians,
// counter-clockwise); other records stay.
void RotateRecordsAboutCentre(TVectorRecord* records, int32_t count, const TH2RRecord& centre,
                              float angle);

// The box grows by the margin on every side; an angle (radians) other than 0 then makes it the
// axis-parallel box around its four corners turned about its centre by that angle.
void GrowRotateBounds(TExtentsPairH2R& bounds, float margin, float angle);

} // namespace vumo
