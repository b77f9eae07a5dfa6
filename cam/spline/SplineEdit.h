// The contour section spline editor (command 649): a part of one contour of the active layer (or
// the whole path) reshaped as a smooth curve through its points, with two end tangent handles;
// points are moved, inserted, deleted, smoothed and thinned, and the section goes back as the
// curve, as its points joined by lines, or unchanged.
#pragma once

#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int32_t kSectionCapacity = 5001;

// Entry 0 the start handle, 1 .. N-1 the points, N the end handle (N = Handle).
struct TSplineSection {
    std::vector<TH2RRecord> E;
    int32_t Handle = 0;
};

void RunContourSectionEdit(); // 649
// Edits the one path of the file; on 657 or 658 the file is rewritten. False when the path was
// refused or the edit cancelled (the file as it was).
bool RunSplineEditor(std::string_view file);

// ---- The section's geometry ------------------------------------------------------------------
// The points of the file's one path as a section (handles computed); 0 when accepted, else the
// message of the refusal (1234).
int LoadSection(std::string_view file, TSplineSection& s);
// The start (atStart) or end handle of the section.
TH2RRecord ComputeEndHandle(const TSplineSection& s, bool atStart);
// The curve through entries 1 .. N-1 with steps segments per span (its first record entry 1 with
// its op, then op-10 records).
std::vector<TVectorRecord> SplineCurveRecords(const TSplineSection& s, int16_t steps);
// One pass of corner cutting at thirds; false (message 1232) when it would exceed 5000 entries.
bool SmoothSectionPoints(TSplineSection& s);
// Thinning at the tolerance of 25.4 / resolution mm; false (message 1233) under 6 points.
bool ReduceSectionPoints(TSplineSection& s, int32_t resolution);
// The entry nearest to the point in X and Y (handles included); ties keep the lower index.
int32_t NearestEntry(const TSplineSection& s, float x, float y);
// The index a of the segment (entry a-1, entry a), a = 2 .. N-1, nearest to the point.
int32_t NearestSegment(const TSplineSection& s, float x, float y);

} // namespace vumo
