// The tool's side profile as a curve of evenly spaced heights, and the stamping of a tool along
// path records into a generator grid: the cut keeps the deepest value per grid point.
#pragma once

#include "platform/DefaultRecords.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kToolProfileSamples = 2000;

#pragma pack(push, 1)
// Heights of the tool's cutting edge by the distance from its axis: sample i lies at i x Step.
struct TToolProfileCurve {
    float Length = 0; // the largest distance from the axis, mm
    float Step = 0;   // Length / (samples - 1)
    float EndHeight = 0;
    float Samples[kToolProfileSamples] = {};
};
#pragma pack(pop)
static_assert(sizeof(TToolProfileCurve) == 8012, "a profile curve record is 8012 bytes");

// The profile of a path file (X the distance from the axis, Y the height of the cutting edge,
// the tip highest: the edge at distance r cuts profileMax - sample(r) less deep than the tip) as
// 2000 samples. False (the curve empty) when the file holds fewer than two points or no width.
bool LoadToolProfileCurve(std::string_view fileName, TToolProfileCurve& curve);
bool ToolProfileCurveFromPoints(const std::vector<TVectorRecord>& points, TToolProfileCurve& curve);
float GetToolProfileCurveMax(const TToolProfileCurve& curve);

// Stamps the tool along the records into the grid within the box (Min and Max X, Y). Z is the
// tool tip's level (the tip's sample the highest); a point gets (Z - profileMax) + the tool's
// height at its distance from the axis, written where above 0.0005 by maximum. Ops 11, 13 and 27
// start a path (a start of Z above 0 is plunged: a disc); ops 10 and 12 cut to their point: a flat
// segment swept whole and a disc at its end, one whose Z changes cut into equal steps of at most
// `step` with a disc at each. The grid's rows are shared out among the threads (1 or more), each
// writing only its own rows.
void RasterizeToolPath(const TVectorRecord* records, int32_t count, const TExtentsPair& box,
                       float step, TGeneratorGrid& grid, const TToolProfileCurve& profile,
                       float profileMax, int threads = 1);

// ---- The volume relief of a path file: what its tools take away from a flat plate ------------

enum class TVolumeError : uint8_t {
    None,
    Cancelled,  // the user stopped the reading: nothing of it remains
    NoTool,     // paths without a tool that has a shape
    BadProfile, // a tool whose profile has no length
    TooSmall,   // the paths and the area span less than 0.1 mm in X or Y
    NoFile,     // the file is missing or holds no record
    NoRelief,   // the working relief could not be created or combined
};

// A tool is stamped when its depth is not negative, it has a flat or a rounded tip and a number.
bool IsToolUsable(const TToolRecord& tool);

// The reading of a path file's records into point runs and their stamping. The records are handed
// in one by one (HandlePathRecord); every run of points goes to Stamp, which by default cuts the
// tool along it into Grid.
struct TVolumePaths {
    TGeneratorGrid* Grid = nullptr;
    TExtentsPair Box{};
    float Step = 0;        // 4 x the grid's pitch: the longest step of a sloping cut
    bool LinesFlag = true; // arcs and points become 3D points on the path
    float ZLift = 0;       // added to the Z of every 3D point
    int Threads = 1;
    TToolRecord Tool{};
    bool ToolValid = false;
    alignas(4) TToolProfileCurve Curve; // its samples are read as floats
    float CurveMax = 0;
    bool CurveBad = false;
    float PathDepth = 0; // the Z of lines without one
    TVectorRecord Previous{};
    std::vector<TVectorRecord> Points;
    int32_t RecordsRead = 0;
    TVolumeError Error = TVolumeError::None;
    std::function<void(TVolumePaths&)> Stamp;
};
constexpr int32_t kVolumePointLimit = 200000;

// Starts a reader with the tool (prepared when usable).
void BeginVolumePaths(TVolumePaths& paths, const TToolRecord& tool);
// The tool records 150..157 of a path file: 157 completes the tool and prepares its profile.
void ApplyToolRecord(TVolumePaths& paths, const TVectorRecord& record);
// Appends a point (3D points raised by the lift), stamping the buffer first when it is full.
void AddPathPoint(TVolumePaths& paths, TVectorRecord point);
// Stamps the buffered run and empties it; a run of several points without a usable tool fails
// with NoTool.
void FlushPathPoints(TVolumePaths& paths);
// One record of the file; false when the run is to stop (cancelled or failed).
bool HandlePathRecord(TVolumePaths& paths, const TVectorRecord& record, TProgress& progress);

// Stamps every path of the file with its tool (the tool records in front of it, else the given
// tool) into the grid within the box, each 3D point raised by zLift.
TVolumeError RasterizeVectorFileIntoGrid(TGeneratorGrid& grid, const TToolRecord& tool,
                                         std::string_view fileName, bool linesFlag, float zLift,
                                         const TExtentsPair& box, TProgress& progress);

// The factor of a pitch type 0..5 on the view's resolution (0.25, 0.5, 1, 2, 3, 4; 1 otherwise).
float VolumePitchFactor(int16_t pitchType);

// The flat working relief over the box (the previous one moved to "RELAR0.BAK"), the paths of the
// file subtracted from it. A failure leaves the previous working relief in place (also its Z
// offset); on success Moved says the previous one now is the backup.
struct TVolumeResult {
    TVolumeError Error = TVolumeError::None;
    bool Moved = false;
};
TVolumeResult BuildReliefFromVectorFile(int16_t pitchType, const TExtentsPair& box,
                                        const TToolRecord& tool, float zLift,
                                        std::string_view fileName, TProgress& progress);

// The relief of what the file's paths take away: over the paths (and, unless fileOnly, the work
// area), paths below Z 0 lifted to it, the active layer's tool for paths without their own. With
// draw the view is fitted to it and it is drawn in grey.
TVolumeResult CreateReliefFromVectorFile(std::string_view fileName, bool fileOnly,
                                         int16_t pitchType, bool draw, TProgress& progress);

} // namespace vumo
