// The crossing test of the construction subsystem: whether the path segments of a vector file
// cross one another.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// The most path points the test looks at; points beyond them are left out.
constexpr int32_t kCrossingTestPoints = 20000;

// True when two segments of the file's paths cross (a path with itself or with another path).
// Segments that follow one another in a path, and the closing and the first segment of a closed
// path, only touch and do not count; nor do segments that merely touch or overlap. Mode 1 is the
// only mode: every path segment of the file takes part.
bool HasSelfIntersections(std::string_view file, int16_t mode);

} // namespace vumo
