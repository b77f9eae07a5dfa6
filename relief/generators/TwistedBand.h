// The twisted band: a small cross-section shape swept along each path, open or closed, and turned
// about the path as it goes, like a twisted ribbon or cord. The tube's surface is cut into
// four-cornered patches that are filled into the generator grid, the highest patch winning.
#pragma once

#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vumo {

// The most points one path may give, and the most records of a cross-section outline.
inline constexpr int32_t kBandPointCap = 200000;
inline constexpr int32_t kBandOutlineCap = 200;

struct TTwistedBandSettings {
    int16_t ShapeType = 0;   // of ShapeOutline
    float RadiusX = 1;       // mm, across the path
    float RadiusY = 1;       // mm, upright
    float Twist = 0;         // radians per mm of path
    float Resolution = 0.2f; // mm, the longest distance between two sections
    float TargetHeight = 0;  // above 0.009: the band's highest point is scaled to it
};

enum class TTwistedBandError : uint8_t {
    None,
    NoShape,              // the shape gives no outline: nothing is made
    TooFewPoints,         // fewer than 2 records, or a path of fewer than 2 points
    TooManyPoints,        // a path would need more than 200,000 points
    OutlineTooLong,       // the outline has more than 200 records
    BadResolution,        // a resolution that is no positive number
    ZeroLengthClosedPath, // a closed path whose points all coincide: no twist can be set
    CannotWrite,          // the patch sink failed
    Cancelled,
};

// Start kinds of the band points.
enum : uint8_t { kBandClosedStart = 253, kBandOpenStart = 254, kBandNextPoint = 10 };

struct TBandPoint {
    uint8_t Kind = kBandNextPoint;
    float X = 0, Y = 0, Z = 0;
    float Angle = 0; // the section's turn, radians
};

// Whether the settings give a section: a shape type with an outline and both radii at least
// 0.01 mm.
bool BandHasShape(const TTwistedBandSettings& s);

// The turn per mm of one path: the requested twist for an open path; for a closed one (first
// and last point within 0.001 in X and Y) the rate that turns it the whole number of times
// nearest to the request. closed tells which; a closed path of no length is an error.
TTwistedBandError BandTwistRate(const TVectorRecord* path, int32_t count, float twist, float& rate,
                                bool& closed);

// The points of one path (count of at least 2 records): every segment longer than the resolution
// cut into Trunc(d / resolution) + 1 equal pieces, the angle growing by the path length times
// the rate. More than 200,000 points is an error and gives none.
TTwistedBandError BandPathPoints(const TVectorRecord* path, int32_t count, float twist,
                                 float resolution, std::vector<TBandPoint>& points);

// The (not unit) section normal at point i: the mean of the left normals of the segments in and
// out of it (a closed path wrapping round), one of them alone, or (-0.1, 0.1) without any.
void BandSectionNormal(const std::vector<TBandPoint>& points, size_t i, float& nx, float& ny);

// One patch: a move and four lines with height, the last back at the start.
using TBandPatch = std::array<TVectorRecord, 5>;
// Receives the patches; false stops the build (a write failed).
using TBandPatchSink = std::function<bool(const TBandPatch&)>;

// The patches of the band on the paths of the records (pen-up marks already moves; the first
// record's Z is taken as 0, as is every path start's, which carries links and marks rather than
// heights). Cancelled between paths and every 4096 points.
TTwistedBandError BuildTwistedBandPatches(const std::vector<TVectorRecord>& records,
                                          const TTwistedBandSettings& s, const TBandPatchSink& sink,
                                          TProgress& progress);

// The whole kernel on a begun, empty grid: the patches filled in (the higher height kept), small
// holes closed along the rows and between rows, single spikes taken out by the median, and the
// height scaled to the target. On an error the grid is left half made and must not be used.
TTwistedBandError RasterizeTwistedBandGrid(const std::vector<TVectorRecord>& records,
                                           const TTwistedBandSettings& s, TGeneratorGrid& grid,
                                           TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the selection "VekAR1.TMP", combined into the working relief by the logic code.
// A failure sets PendingErrorCode (an empty shape leaves it as it is) and combines nothing.
TGeneratorEnd RasterizeTwistedBand(const TTwistedBandSettings& s, TReliefLogic logic,
                                   TProgress& progress);
// The shape chooser: the shape's picture, next and previous shape, the two radii; true when
// confirmed (the values then changed), false keeps them.
bool ChooseBandShape(int16_t& type, float& radiusX, float& radiusY);
void EditTwistedBandObject(uint8_t create);
void RecomputeTwistedBandObject(int32_t n);

// The shape chooser's picture of a shape type in the picture archive.
Str255 BandShapePictureName(int16_t type);

} // namespace vumo
