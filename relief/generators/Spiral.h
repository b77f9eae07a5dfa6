// The spiral generator: around a centre an Archimedean course runs from a start radius to an end
// radius with a fixed radius change per turn, its height rising evenly from a start height to an
// end height, optionally closed by full circles at its ends; a profile is swept along it.
#pragma once

#include "kernel/ProfileFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefGenerator.h"
#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The records a course may hold (the selection buffer of the generators).
inline constexpr int32_t kSpiralCourseRecords = 200000;

// The course in its own terms: angles in radians; HeightStep is the rise per full turn.
struct TSpiralCourse {
    char CircleMode = 'N'; // full circles at the ends: 'N' none, 'J' outer end, 'E' inner, 'K' both
    double CentreX = 0, CentreY = 0;
    double StartRadius = 10, EndRadius = 0;
    double StartAngle = 0, AngleStep = 0.034906585;
    double Pitch = 1, HeightStep = 0;
    double StartHeight = 0.1, EndHeight = 4;
};

enum class TSpiralCourseEnd : uint8_t {
    Built,
    Nothing, // the values give no course
    Full,    // the course stopped at its buffer's end (what fits is kept)
};

// The course into course (emptied first), at most limit records: its first point a move (start
// height 0) or a line with Z; lines with Z (op 12) when the height changes, else plain lines.
TSpiralCourseEnd BuildSpiralCourse(std::vector<TVectorRecord>& course, const TSpiralCourse& c,
                                   int32_t limit = kSpiralCourseRecords);

// The object's values as the dialog and the parameter line hold them (angles in degrees).
struct TSpiralSettings {
    char CircleMode = 'N';
    float CentreX = 0, CentreY = 0;
    float StartRadius = 10, EndRadius = 0, Pitch = 1;
    float StartAngle = 0, AngleStep = 2;
    float StartHeight = 0.1f, EndHeight = 4;
    float BaseHeight = 0;
};
TSpiralSettings SpiralSettingsOf(const TFeatureRSCHNE& p);

enum class TSpiralError : uint8_t {
    None,
    NoPitch,   // a pitch of 0 spreads no radius change over the turns
    NoCourse,  // the values give no course: nothing drawn
    Truncated, // the course was cut at its buffer's end; what fits was drawn
    Cancelled,
};

// The rise per turn: the height change over the turns that the radius change takes. Equal radii
// take no turns, so nothing rises (0). False for a pitch of 0.
bool SpiralHeightStep(const TSpiralSettings& s, double& step);
// The course of the values.
TSpiralError SpiralCourseOf(const TSpiralSettings& s, std::vector<TVectorRecord>& course);
// The profile swept along the course into a begun grid, round at the ends, raised by the base
// height.
TSpiralError RasterizeSpiralGrid(const TSpiralSettings& s, const TProfileCurve& curve,
                                 TGeneratorGrid& grid, TProgress& progress);

// ---- The object -------------------------------------------------------------------------------

// The kernel on the working relief with the profile file: copied to "SPVERL.TMP", swept along
// the course into a grid that is combined by the logic code. A profile file of fewer than 2
// bytes is said; values that give no course make no grid. error (when given) says how it went.
TGeneratorEnd RasterizeSpiral(std::string_view profileName, const TSpiralSettings& s,
                              TReliefLogic logic, TProgress& progress,
                              TSpiralError* error = nullptr);
void EditSpiralObject(uint8_t create);
void RecomputeSpiralObject(int32_t n);

} // namespace vumo
