// Offsets of open polylines: every path shifted sideways by a signed distance (to the left of its
// direction for a positive one), corners joined by intersecting the shifted segments, and a
// distance filter that cuts away every part lying too close to the source paths, which removes
// the loops an offset folds into.
#pragma once

#include "state/VecRecords.h"
#include "vectordata/LayerEdit.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum OpenOffsetFlags : uint8_t {
    OpenOffsetDraw = 1,         // the result is drawn (colour 12)
    OpenOffsetRemoveLoops = 2,  // failed joins counted, the loops near the source cut away
    OpenOffsetQuiet = 4,        // no markers (the files: no message either)
    OpenOffsetPointSquares = 8, // a single point becomes a square of half side |d|
};

// The offset itself, from records to records. Failed joins come back in failures.
TPath OffsetPathArray(const TPath& source, uint8_t flags, float distance,
                      int32_t* failures = nullptr);
// Five passes of distance / 5, each thinned first with that tolerance; only the last pass uses
// the flags.
TPath OffsetPathArrayInSteps(const TPath& source, uint8_t flags, float distance);
// The segments of source whose midpoints lie at r or more from every reference path; a dropped
// segment starts a new path at its end.
TPath RemovePartsNear(const TPath& source, const TPath& reference, float r);

// The records thinned with the tolerance.
void ThinPath(TPath& records, float tolerance);
// An empty source makes the target empty; an empty reference leaves the target as it was.
void RemovePartsNear(std::string_view source, std::string_view target, std::string_view reference,
                     float distance);
} // namespace vumo
