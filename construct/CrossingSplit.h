// Contours cut at every point where two of their segments cross, so that each loop of a
// self-crossing contour and each part of two crossing contours becomes a path of its own.
// Crossings are searched in a grid of cells so that large drawings stay fast.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// The most crossings one search keeps.
constexpr int32_t kMaxCrossings = 20000;
// ResultCode of a search that found more crossings than it keeps.
constexpr int16_t kTooManyCrossings = 1101;

// Splits the paths of source into target (which may be the same file). ResultCode is 0 when
// done, 1 when cancelled with Esc, 1101 for more than 20,000 crossings; the target then gets the
// cleaned records uncut (under 4 records: unchanged).
void SplitContoursAtCrossings(std::string_view source, std::string_view target);
// The same for the contour operations that need the cut: status 3 when it failed, else 0.
void SplitContoursChecked(std::string_view source, std::string_view target, uint8_t& status);

// Command 59: the selection cut at its crossings in place, one undo step. A cancel or too many
// crossings is told and leaves the selection as it was.
void SplitSelectionAtCrossings();

} // namespace vumo
