// Post-processing of finished path files: runs of points on one circle become arc records,
// re-flattened lines or feed records by radius; corners rounded by short curves; closed paths of
// a few arcs of one circle made one full circle; arcs turned into cubic Bezier records.
#pragma once

#include "state/ErrorCodes.h"
#include "state/Progress.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// Parameter group 42: the feed table of post-processed paths.
struct TPathPostSettings {
    static constexpr int16_t kGroup = 42;

    float MaxFeed;
    float Radius[14];  // ascending, mm
    float Percent[14]; // feed percentage at each radius
    uint8_t On;        // path post-processing switched on
};
#pragma pack(pop)
static_assert(sizeof(TPathPostSettings) == 117, "parameter group 42 is 117 bytes");

// The mode byte of the rebuild.
enum PathRebuildMode : uint8_t {
    RebuildArcRecords = 0,    // op 13: radius, start angle, sweep
    RebuildCentreRecords = 1, // op 19: centre and direction
    RebuildCentreSweep = 2,   // op 19: centre and sweep
    RebuildLines = 7,         // re-flattened lines
    RebuildFormMask = 7,
    RebuildFeedByRadius = 8,
    RebuildBisector = 64, // middle point by the perpendicular bisector, no corner test
    RebuildNoProgress = 128,
};

// The allowance factor of the fit test by radius.
float ArcSagittaFactor(float radius);

// The fit test of a run of points that grows one point at a time: every point but the first lies
// nearer the circle than the tolerance (tested only from four points on), and every segment's
// midpoint nearer than the allowance. The verdict is the one of testing each of them; the spread
// of the run about the line and the circle it last passed against is kept as points are added,
// and bounds every distance to a new circle at once, so that a long run that keeps fitting is not
// tested point by point each time it grows.
class TRunCircleFit {
  public:
    // The run given next starts afresh (its points before may have changed).
    void Forget() { count_ = 0; }
    // p[0..n) is the run; the points taken before (since Forget) must not have changed.
    bool Holds(const TVectorRecord* p, size_t n, const TVectorRecord& circle, float tolerance,
               float allowance);

    struct TSpread {
        double tLow, tHigh;     // along the line from its origin
        double sHigh;           // largest distance from the line
        double eLow, eHigh;     // distance from the centre less the radius
        double sinLow, sinHigh; // directions from the centre: sines of their angles to the
        double cosLow;          // reference direction, and the smallest cosine
    };

  private:
    bool TestEach(const TVectorRecord* p, size_t n, const TVectorRecord& circle, float tolerance,
                  float allowance);
    void Take(const TVectorRecord& q, TSpread& s) const;
    double Bound(const TSpread& s, const TVectorRecord& circle) const;

    size_t count_ = 0;
    double ox_ = 0, oy_ = 0, ux_ = 1, uy_ = 0; // the line: origin and unit direction
    double cx_ = 0, cy_ = 0, radius_ = 0;      // the circle; no circle while the radius is 0
    double wx_ = 1, wy_ = 0;                   // the reference direction from its centre
    TSpread points_{}, mids_{};
};

// Rebuilds the paths of the records into output. The progress counts the records (unless the
// mode says no progress) and is asked every 5,000 of them; a cancel ends the run with what was
// rebuilt so far and returns Cancelled.
ErrorCode RebuildPathRecords(const TVectorRecord* records, int32_t count,
                             std::vector<TVectorRecord>& output, uint8_t mode, float maxSweep,
                             float tolerance, float maxRadius, const TPathPostSettings& settings,
                             TProgress& progress);
// The rebuild fed one record at a time, for callers that stream their paths: what it writes is
// appended to output, which the caller may take and empty between two records. The settings
// are copied.
class TRebuild;
class TPathRebuilder {
  public:
    TPathRebuilder(std::vector<TVectorRecord>& output, uint8_t mode, float maxSweep,
                   float tolerance, float maxRadius, const TPathPostSettings& settings);
    ~TPathRebuilder();
    void Take(const TVectorRecord* records, size_t count);
    // What is still held back at the end of the records.
    void Finish();

  private:
    TPathPostSettings settings_;
    std::unique_ptr<TRebuild> rebuild_;
};
// The rebuild of a path file into target (a file without paths is left alone); a cancel of the
// progress is returned as Cancelled, the paths rebuilt so far written.
ErrorCode RebuildPathCorners(std::string_view source, std::string_view target, uint8_t mode,
                             float maxSweep, float tolerance, float maxRadius, TProgress& progress);
// The same after the points were snapped to the grid of 0.001.
ErrorCode CleanAndRebuildPathCorners(std::string_view source, std::string_view target, uint8_t mode,
                                     float maxSweep, float tolerance, float maxRadius,
                                     TProgress& progress);

// Corners rounded into target; a cancel of the progress (which counts the source's records)
// returns Cancelled and leaves target as it was.
ErrorCode RoundPathCorners(std::string_view source, std::string_view target,
                           int16_t pointsPerCorner, float radius, TProgress& progress);
void RoundPathCorners(std::string_view source, std::string_view target, int16_t pointsPerCorner,
                      float radius);
void RoundPathCornersInPlace(std::string_view file, int16_t pointsPerCorner, float radius);
void RecogniseFullCircles(std::string_view file, float tolerance);
void ConvertArcsToBeziers(std::string_view file);

} // namespace vumo
