// Closed contours as a cutting set: an index of their segments, the even-odd inside test, paths
// split where they cross the contours and the pieces kept by which side of the contours they
// start on. Shared by the Boolean operations on contours and by clearing inside contours.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vumo {

using TPath = std::vector<TVectorRecord>;

// The segments of a contour list in a grid of cells, so that crossings and inside tests look only
// at the segments near them.
class TContourIndex {
  public:
    explicit TContourIndex(const TPath& contours);
    ~TContourIndex();
    const TPath& Contours() const { return contours_; }
    // Every segment (record k - 1 to record k, given as k) whose box meets the box, once.
    void Segments(double x0, double y0, double x1, double y1, std::vector<int32_t>& out) const;
    // The same for the box from the far left to x1 between y0 and y1 (a ray along a row), in
    // another order.
    void RaySegments(double x1, double y0, double y1, std::vector<int32_t>& out) const;

  private:
    struct TGrid;
    const TPath& contours_;
    std::unique_ptr<TGrid> grid_;
};

// Even-odd: (x, y) inside the contour list. The filter variant counts a vertex on the test line
// only left of the point; the point variant wherever it lies.
bool InsideContours(const TContourIndex& index, double x, double y, bool anyVertex);

// Told of each crossing where a path is split, and of each segment the filter keeps or drops.
using TCrossingShown = std::function<void(float x, float y)>;
using TSegmentShown =
    std::function<void(const TVectorRecord& from, const TVectorRecord& to, bool kept)>;

// The source's line segments split at their crossings with the contours (a crossing starts a new
// path). False when the progress was cancelled; out then holds what was split so far.
bool SplitRecordsAtContours(const TContourIndex& index, const TPath& source, TProgress& progress,
                            TPath& out, const TCrossingShown& shown = nullptr);
// The paths whose first segment's midpoint lies inside the contours, tool blocks passed on (their
// op-1 counts corrected).
TPath FilterRecordsByContours(const TContourIndex& index, const TPath& source,
                              const TSegmentShown& shown = nullptr);

} // namespace vumo
