// Approach and retract: a closed contour rebuilt to start and end at a picked place on one of its
// segments, entered by a tangential arc from the right or the left of the direction of travel
// (and, when asked, left by the mirror arc), or by a ramp down along its last stretch, straight
// on the contour or coming in from the side at a small angle.
#pragma once

#include "kernel/features/MillFeatureSettings.h"
#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vumo {

enum TApproachMode : int16_t {
    ApproachArcIn = 1,
    ApproachArcInOut = 2,
    ApproachRamp = 3,
    ApproachTangentialRamp = 4,
};

struct TApproachSettings {
    int16_t Mode = ApproachArcIn;
    int16_t Side = 1;          // 1 from the right, 2 from the left of the travel
    float ArcAngle = 90;       // degrees swept by the arcs
    float RadiusFactor = 1;    // arc radius in tip radii
    float EntryAngle = 45;     // ramp against the surface, degrees
    float TangentialAngle = 1; // tangential ramp against the contour, degrees
};

// The contour (a closed path: its move first) entered at P on the segment ending at record i
// (records i - 1 and i), by an arc of radius |radius| sweeping arcAngle degrees; a negative
// radius puts the arc's centre on the left of the travel. With retract the path ends with the
// mirror arc leaving the contour. Empty when the segment has no length or i lies outside the
// path. slowDown, when given, works on the run round the contour alone.
using TPathEdit = std::function<void(std::vector<TVectorRecord>&)>;
std::vector<TVectorRecord> TangentialApproachPath(const std::vector<TVectorRecord>& contour,
                                                  int32_t i, float px, float py, float radius,
                                                  float arcAngle, bool retract,
                                                  const TPathEdit& slowDown = {});

// The ramp run b of an entry angle for the depth, and the side offset o of the tangential ramp.
double ApproachRampRun(float depth, float entryAngle);
double ApproachSideOffset(const TApproachSettings& s, double run);

// The contour entered at P by a ramp on its last stretch before P (over twice the run), from
// depth 0 down to the depth, its far end moved sideways by the offset; then the contour from
// the segment's end round to P. Empty as for the arcs.
std::vector<TVectorRecord> RampApproachPath(const std::vector<TVectorRecord>& contour, int32_t i,
                                            float px, float py, float depth, float run,
                                            float sideOffset);

// The rebuilt path of the settings' mode with the tool's values (FrS, FEt, Off, VXY) and, when the
// slow-down of the feature settings is on, its reduced feed before the end and the full feed
// behind the path.
std::vector<TVectorRecord> ApproachPath(const std::vector<TVectorRecord>& contour, int32_t i,
                                        float px, float py, const TApproachSettings& s,
                                        const TToolRecord& tool, const TMillFeatureSettings& f);

// Whether the slow-down is on for the feed.
bool ApproachSlowDownOn(const TMillFeatureSettings& f, float feed);

} // namespace vumo
