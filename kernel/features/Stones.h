// Stone layouts for rhinestone transfers and hole patterns: positions at a pitch along paths, a
// raster of rows (regular or scattered) kept inside contours, and the thinning that removes stones
// closer than a minimum distance. Pure: paths and settings in, stones and what went wrong out.
#pragma once

#include "kernel/paths/ContourSplit.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// A stone: its centre and its size (1 kept, -1 removed by the thinning).
#pragma pack(push, 1)
struct TStone {
    float X;
    float Y;
    float Size;
};
#pragma pack(pop)
static_assert(sizeof(TStone) == 12, "a stone is 12 bytes");

// The most stones one list holds, and the most positions one path (or one raster) may give.
constexpr int32_t kStoneCapacity = 200000;
constexpr int32_t kStonePositionCapacity = 200000;

struct TStonePathParams {
    float Pitch = 2;         // distance between stone centres
    float PitchFactor = 1;   // not 1: the step grows (or shrinks) by factor - 1 per stone
    int16_t SpacingRule = 1; // 0 the pitch as it is; 1 nearest, 2 fewer, 3 more whole steps
};

// What a placement ran into; the stones placed up to that point stay.
struct TStonePlacement {
    bool GrowthStopped = false; // a shrinking step reached 1 % of the pitch (message 3954)
    bool PathTruncated = false; // a path gave the most positions it may (message 1097)
    bool ListFull = false;      // the stone list is at its capacity (message 1097)
    bool TooFewRecords = false; // the path list held fewer than 2 records
};

// Positions (op 10, Z 0) along one path of points, appended to positions. The spacing rule makes
// the steps divide the path's length evenly and puts the last position on the path's end; a pitch
// factor other than 1 lets the step grow instead and ignores the rule.
void PlaceStonesAlongPath(const TPath& points, const TStonePathParams& params, TPath& positions,
                          TStonePlacement& result);

// Stones along every path of a record list (an op 11 starts a path, ops 10 and 12 add points),
// appended to stones: a closed path gets no second stone on its start.
TStonePlacement StonesAlongPaths(const TPath& records, const TStonePathParams& params,
                                 std::vector<TStone>& stones);

// Marks as removed (size -1) every stone that has a later stone in the list nearer than the
// minimum distance; removed stones still count for earlier ones. Of a chain of close stones only
// the last stays.
void DropCloseStones(std::vector<TStone>& stones, float minDistance);

// A point mark (op 11, op 10 at its centre, Z 0) for every kept stone, appended to marks.
void AppendStoneMarks(const std::vector<TStone>& stones, TPath& marks);

// The box of the points of ops 10, 11 and 12 (ops 1 and 5 in its records); false, with a box of
// zeros, when there are none.
bool RecordPointBounds(const TPath& records, TExtentsPairH2R& box);

// The box grown by the margin on every side and, for a non-zero angle (radians), replaced by the
// box of its corners turned by the angle about its centre.
void TurnBoxBounds(TExtentsPairH2R& box, float angle, float margin);
// Turns the points of ops 10, 11, 12 and 27 by the angle (radians) about the centre.
void RotateRecordsAbout(TPath& records, float cx, float cy, float angle);

struct TStoneRasterParams {
    float Pitch = 2;           // step along a row
    float RowSpacing = 8;      // distance between rows
    float PitchFactor = 1;     // regular raster: each step times it; scattered: its spread
    float RowFactor = 1;       // regular raster: each row distance times it; scattered: its spread
    float Angle = 0;           // turn of the raster, radians
    int16_t Seed = 0;          // 0 a regular raster, 1 .. a scattered one from that seed
    bool BorderStones = false; // stones along the contours too
    TStonePathParams Border;   // how the border stones are spaced
};

// The raster positions over the box, row by row from the top (before any turn).
void StoneRasterPositions(const TExtentsPairH2R& box, const TStoneRasterParams& params,
                          TPath& positions, TStonePlacement& result);
// The raster over the contours' box, turned by the angle, kept inside the contours, and with
// border stones the stones along the contours behind them; appended to stones (not thinned).
TStonePlacement BuildStoneRaster(const TPath& contours, const TStoneRasterParams& params,
                                 std::vector<TStone>& stones);

} // namespace vumo
