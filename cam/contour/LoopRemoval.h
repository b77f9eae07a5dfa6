// Loop removal: the paths of a contour file cut at every point where two of their segments cross,
// so that each loop of a self-crossing contour and each part of two crossing contours becomes a
// path of its own.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// Source and target may be the same file. ResultCode 0 done, 1 cancelled (the target then gets
// the source unchanged).
void RemoveContourLoops(std::string_view source, std::string_view target);
// The same; status 3 when it failed, else 0.
void RemoveContourLoopsChecked(std::string_view source, std::string_view target, uint8_t& status);

} // namespace vumo
