// What the selected paths are before a feature is made or edited: closed contours, open lines or
// single points, and which feature id or path code their start records carry.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

enum TPathKindFlags : uint8_t {
    PathKindsClosed = 1,
    PathKindsPoints = 2,
    PathKindsOpen = 4,
};

// Examines every path of a vector file: the kinds found (flags above) and in id the feature id or
// path code (-1, -2, -4) of the last path while all paths were of one kind, or of the last point
// with a feature. mode 0: a 3D line clears the kinds found so far; mode 1: it counts as a line.
uint8_t ScanPathFeatureIds(std::string_view file, int mode, int32_t& id);
// 1 for a file of 4 to 32765 records with at most one path start, 2 for two records and at most
// one start, else 0 (only the first 5000 records are looked at).
int IsSinglePathFile(std::string_view file);
// id: the feature of the first point element that carries one, else -1. True when the file holds
// more than one record.
bool FindPointFeatureId(std::string_view file, int32_t& id);

} // namespace vumo
