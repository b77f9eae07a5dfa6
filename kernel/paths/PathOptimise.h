// Thinning of contour files: points snapped to a grid with the zero-length segments this makes
// removed, collinear and near points dropped, paths that are too short or too small dropped and
// paths closed; short segments of tool paths merged at corners.
#pragma once

#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// Flag of SnapPathsToGrid: layer markers (op 128) are dropped.
constexpr uint8_t kSnapDropLayerMarks = 0x40;

// A whole vector file as records (empty when it cannot be read), and a file written from records.
std::vector<TVectorRecord> LoadPathRecords(std::string_view file);
void SavePathRecords(std::string_view file, std::vector<TVectorRecord>& records);

// Rounds X and Y of the path records of a file to multiples of the step and drops the repeated
// points this makes; the file is rewritten.
void SnapPathsToGrid(std::string_view file, uint8_t flags, float step);
// The same on records in memory; false when the records stay as they were.
bool SnapPathRecords(std::vector<TVectorRecord>& records, uint8_t flags, float step);
// The snapping fed one record at a time, for callers that stream their paths: Take appends what
// is kept of the records so far to out, Finish what is still held back at the end.
class TPathSnapper {
  public:
    TPathSnapper(uint8_t flags, float step)
        : flags_(flags), step_(step), inverse_(1.0 / static_cast<double>(step)) {}
    void Take(TVectorRecord r, std::vector<TVectorRecord>& out);
    // The same for count records at once (the streaming callers' way: one call a block).
    void Take(const TVectorRecord* records, size_t count, std::vector<TVectorRecord>& out);
    // The same into out, which takes at most count + 1 records and may stand one record before
    // the records themselves (the block snapped in place, a dot held back in the room before
    // it); the end of what was written.
    TVectorRecord* Take(const TVectorRecord* records, size_t count, TVectorRecord* out);
    void Finish(std::vector<TVectorRecord>& out);
    TVectorRecord* Finish(TVectorRecord* out);

  private:
    // Inline in the loop of a block: it runs at every record of a path file.
    [[gnu::always_inline]] inline size_t Put(const TVectorRecord& in, TVectorRecord* out);

    uint8_t flags_;
    float step_;
    double inverse_; // of the step: a product instead of a division for most points
    // The last point kept (none after other records) and a dot held back.
    TVectorRecord prev_{}, held_{};
    bool hasPrev_ = false, hasHeld_ = false;
};
// Short segments at corners of tool paths: the corner point is pulled back or dropped.
void MergeShortSegments(std::string_view file, float distance);

// The thinning engine; a colour of 256 or more runs it silently. With a progress (counting the
// file's records) a cancel returns Cancelled and leaves the file as it was.
ErrorCode OptimizePathPoints(std::string_view file, int32_t minimumRecords, uint8_t close,
                             int16_t colour, float cornerDistance, float nearDistance,
                             float areaTolerance, float minimumSize, float gridStep,
                             TProgress& progress);
void OptimizePathPoints(std::string_view file, int32_t minimumRecords, uint8_t close,
                        int16_t colour, float cornerDistance, float nearDistance,
                        float areaTolerance, float minimumSize, float gridStep);
void OptimizePathPointsDefault(std::string_view file, float size);
void OptimizePathPointsOpen(std::string_view file, int16_t colour, float size);
// Two silent rounds of thinning, each followed by turning the paths around, to tell a real
// crossing of a clearing ring from one made by stray points; true when the paths still cross.
bool OptimizePathPointsTwice(std::string_view file, float size, TProgress& progress);

} // namespace vumo
