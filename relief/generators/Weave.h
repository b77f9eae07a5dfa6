// The weave: a profile strand along one path that rises over and dips under itself where the path
// crosses itself, as in a braid, and runs into the ground at its ends. The path gets a height
// course (a copy of it whose Z carries the lifts and dips), and the profile is swept along it.
// The weave line shares the course emitting: three levels joined by S-shaped transitions.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The most records of a height course, and the most weave events.
inline constexpr int32_t kWeaveCourseCap = 200000;
inline constexpr int32_t kWeaveEventCap = 100000;

// Where crossings are made.
enum : int16_t {
    WeaveNoCrossing = -1,
    WeaveHalfway = 0,     // one crossing at half the path length (one path only)
    WeaveAtPosition = 1,  // one crossing nearest to the picked position
    WeaveSelfFixed = 2,   // every self-crossing, zones of the cross width
    WeaveSelfReaching = 3 // every self-crossing, zones reaching halfway to the neighbours
};
// Shapes of a transition: a step, a cubic or a straight rise.
enum : int16_t { WeaveStep = 0, WeaveCubic = 5, WeaveLinear = 129 };

struct TWeaveSettings {
    int16_t CrossForm = WeaveSelfFixed;
    int16_t Transition = WeaveCubic;
    int16_t Order = 1; // 0 earlier pass over, 1 under, 2 alternating from over, 3 from under
    float PositionX = 0, PositionY = 0;
    float CrossHeight = 1.7f; // mm, the strand's top at a crossing (not yet a factor)
    float CrossWidth = 20, InnerWidth = 1;
    float RunOutLength = 15;
    int16_t RunOutShape = WeaveCubic;
    int16_t RunOutKind = 3; // 0 none, 1 at path starts, 2 at path ends, 3 at both
    int32_t TransitionSteps = 40;
};

enum class TWeaveError : uint8_t {
    None,
    Cancelled,
    TooFewRecords, // fewer than 2 records
    SeveralPaths,  // a crossing at half the length of several paths, or a middle that does not fit
    NoEvents,      // nothing to shape the course: no crossing and no run-out
    TooManyEvents, // more than 100,000 events: refused rather than cut
    CourseTooLong, // more than 200,000 course records: refused rather than cut
};

// Kinds of a weave event.
enum : uint8_t {
    WeaveOver = 1,
    WeaveUnder = 2,
    WeaveRunIn = 3,
    WeaveRunOut = 4,
    WeavePathStart = 5,
    WeavePathEnd = 6
};

struct TWeaveEvent {
    uint8_t Kind = 0;
    float Position = 0; // mm along the path
};

// One self-crossing: segment A from record First - 1 to First, B from Second - 1 to Second, at
// the parameters T on A and U on B.
struct TWeaveCrossing {
    int32_t First = 0, Second = 0;
    double T = 0, U = 0;
};

// The distance along the records in X and Y (moves included) at every record; the first is 0.
std::vector<float> WeaveDistances(const std::vector<TVectorRecord>& records);

// Whether segments a0-a1 and b0-b1 cross at t on a and u on b: parallel segments (determinant
// exactly 0) never do; both parameters within 0 .. 1, except t 0 with u 1 (a shared vertex).
bool WeaveSegmentsCross(const TVectorRecord& a0, const TVectorRecord& a1, const TVectorRecord& b0,
                        const TVectorRecord& b1, double& t, double& u);

// Every self-crossing of the records (at least 4) between a segment and a later one that does not
// touch it (segments ending in a move or point record are left out), in the order of the first
// segment and then of the second. Candidates are found through an index of segments in cells.
// False when cancelled (asked after every first segment).
bool FindPathCrossings(const std::vector<TVectorRecord>& records,
                       std::vector<TWeaveCrossing>& crossings, TProgress& progress);

// The position along the path (distances s) nearest to the point over all line records (op 10),
// when within 10 m; false when no segment qualifies.
bool NearestPathPosition(const std::vector<TVectorRecord>& records, const std::vector<float>& s,
                         float x, float y, float& position);

// The height course of the records for a strand whose profile has the centre height s0.
TWeaveError BuildWeavePath(const std::vector<TVectorRecord>& records, const TWeaveSettings& w,
                           float s0, std::vector<TVectorRecord>& course, TProgress& progress);
// The events that shape it (in the order they were found), or the error that stops the build.
TWeaveError CollectWeaveEvents(const std::vector<TVectorRecord>& records,
                               const std::vector<float>& s, const TWeaveSettings& w,
                               std::vector<TWeaveEvent>& events, TProgress& progress);

// The weave line's values: heights as factors of s0, the middle's position a fraction of the
// path, the two shapes fractions of their transition.
struct TWeaveLineSettings {
    float MiddleLength = 5;
    float StartShape = 0.5f, StartHeight = 1;
    float MiddlePosition = 0.5f, MiddleHeight = 2;
    float EndShape = 0.5f, EndHeight = 1;
    int32_t TransitionSteps = 20;
};
// The weave line's course of one path: start height, an S-curve to the flat middle, an S-curve
// to the end height. SeveralPaths also for a middle that does not fit.
TWeaveError BuildWeaveLinePath(const std::vector<TVectorRecord>& records,
                               const TWeaveLineSettings& w, float s0,
                               std::vector<TVectorRecord>& course);

// The profile swept along a course into a begun grid (round ends, base height added).
TWeaveError SweepWeaveCourse(const std::vector<TVectorRecord>& course, const TProfileCurve& curve,
                             float base, TGeneratorGrid& grid, TProgress& progress);

// ---- The objects -------------------------------------------------------------------------------

// The kernels on "VekAR1.TMP" with the profile file (copied to the running profile file), the
// cross height a factor of the profile's centre height; combined by the logic code. A profile file
// of fewer than 2 bytes is said and nothing is made; a course that cannot be built combines an
// empty grid.
TGeneratorEnd RasterizeWeave(std::string_view profileName, TWeaveSettings w, float base,
                             TReliefLogic logic, TProgress& progress);
TGeneratorEnd RasterizeWeaveLine(std::string_view profileName, const TWeaveLineSettings& w,
                                 float base, TReliefLogic logic, TProgress& progress);
void EditWeaveObject(uint8_t create);
void RecomputeWeaveObject(int32_t n);
void EditWeaveLineObject(uint8_t create);
void RecomputeWeaveLineObject(int32_t n);

} // namespace vumo
