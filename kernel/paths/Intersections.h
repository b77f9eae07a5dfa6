// The intersection finder and the small-loop removal. The finder checks the paths of a vector file
// for segments that cross and for points that repeat, in a grid of cells over the file; markers
// of what it finds are kept in the parameter file for the view. The small-loop removal cuts off
// the short loops where a segment crosses one of the next few segments of its path.
#pragma once

#include "state/DrawingAids.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/VecUtils.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The markers the view draws are parameter group 37, the record of the drawing aids.
constexpr int16_t kIntersectionMarksGroup = TIntersectionMarks::kGroup;
constexpr int16_t kStoredIntersectionMarks = kIntersectionMarks;
constexpr int32_t kMaxIntersectionMarkers = 20000;
constexpr int32_t kIntersectionCellRecords = 65536;
constexpr int32_t kSmallLoopPathRecords = 200001;

// The markers of one search, at most 20,000.
struct TIntersectionMarkers {
    std::vector<float> X, Y;
    int32_t Count() const { return static_cast<int32_t>(X.size()); }
};

// The finder: crossings of segments (touching near their ends does not count) and points that
// repeat within 0.001, each found once. stopped is set when the search ended early: at the first
// find with stopAtFirst, at 20,000 markers, when the progress is cancelled (it is asked after
// each segment), or at a cell too crowded to search. With showProgress the cells searched are
// the progress's steps and the markers are drawn as they are found.
void FindIntersections(const TRecordArray& records, TIntersectionMarkers& markers, bool stopAtFirst,
                       bool& stopped, int32_t& crossings, int32_t& repeats, bool showProgress,
                       bool strict, TProgress& progress);
// True when the file's paths cross or repeat a point. Nothing is stored.
bool HasSelfIntersections(std::string_view file, int16_t showProgress, TProgress& progress);
// What a search found, for the caller to show: crossings, repeated points, and whether the search
// stopped at the first find.
using TIntersectionReport = void (*)(int32_t crossings, int32_t repeats, bool stopAtFirst);
// Runs the finder, keeps the first 500 markers in parameter group 37, redraws the view when asked
// and hands the counts to the report (none: not reported). True when markers were found or the
// search was cancelled.
bool MarkIntersections(std::string_view file, bool stopAtFirst, bool redraw, bool showProgress,
                       TProgress& progress, TIntersectionReport report);
// Rewrites the file with its paths only, the small loops of every closed path cut off.
void RemoveSmallLoops(std::string_view file);

} // namespace vumo
