// Reliefs combined point by point with the background relief (the difference, the sum and the
// doubled difference, all in mm), the background made a copy of a relief moved by whole grid
// points, and the emboss difference of a relief and its smoothed form. Each reads its sources a
// row at a time and writes a target that is not one of them; a target left unfinished (error or
// cancel) is removed.
#pragma once

#include "relief/core/ReliefRowStream.h"
#include "state/Progress.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// g the source's height and h the background's, in mm.
enum class TBackgroundMode : uint8_t {
    Difference = 0, // g - h
    Sum = 1,        // g + h
    Doubled = 2,    // 2 g - h
};

// The height in mm of the mode, as float32.
float CombineHeights(TBackgroundMode mode, float g, float h);
// A height in mm as steps of the header: rounded halves to even and held within the heights a
// point can have (-32766 .. 32767), so that no result turns into a point without height.
int16_t HeightToSteps(const TReliefHeader& header, float mm);

// target = source combined with the background, point by point in mm, under the source's header
// (pitches, Z steps and Z offsets may differ). Points without height in either stay without
// height. The height range comes from the heights written. BadSetting (nothing written) unless
// format, kind, rows, columns and origin agree; NotInt16 for float reliefs.
TReliefKernelError CombineWithBackgroundRelief(std::string_view source, std::string_view background,
                                               std::string_view target, TBackgroundMode mode,
                                               TProgress& progress);

// target = the source moved by columns to the right and rows upwards within the same grid: the
// strip left free on the left and at the bottom has height 0. TooSmall (the target untouched)
// unless the shift leaves some of the grid.
TReliefKernelError ShiftReliefCopy(std::string_view source, std::string_view target,
                                   int32_t columns, int32_t rows, TProgress& progress);

// target = base - smoothed, step by step, held within the int16 heights (points without height in
// either stay without height), under the base's header with the range of the result.
TReliefKernelError SubtractSmoothedRelief(std::string_view base, std::string_view smoothed,
                                          std::string_view target, TProgress& progress);

} // namespace vumo
