// The arc compressor of the Kuhlmann and vhf drivers: feed moves at one height are collected,
// and a run of points that lies on a circle within the tolerance goes out as one arc command.
// Rapid moves, height changes and corners end a run. The driver sends what the compressor
// gives it through its sink: direct moves and arcs.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

constexpr float kNoRunHeight = -99999.0f;
constexpr int kArcRunCapacity = 1000;
// The corner test's limit: a change of direction of 50 degrees.
constexpr double kArcRunCornerLimit = 3.2855752;

struct TArcRun {
    float RunHeight = kNoRunHeight;
    float LastChord = 0; // first point to second-to-last point at the last arc test
    // The circle of the last fit (angles in radians, sweep positive counter-clockwise).
    float Radius = 0, StartAngle = 0, Sweep = 0, CentreX = 0, CentreY = 0;
    float Tolerance = 0; // mm; 0 switches the compressor off
    // The Kuhlmann fit moves its middle point towards the centre to see whether a run still
    // fits; the vhf fit instead allows a larger distance on larger circles.
    bool Refine = true;
    std::vector<TVectorRecord> Points; // the run; its first point has been sent already
};

class TArcSink {
  public:
    virtual ~TArcSink() = default;
    virtual void DirectMove(bool rapid, float x, float y, float z) = 0;
    // The run's circle is in the compressor's fields; last is the run's last point.
    virtual void ArcMove(const TArcRun& run, const TVectorRecord& last) = 0;
};

void ResetArcRun(TArcRun& run, float tolerance, bool refine);
// A move into the compressor.
void ArcRunMove(TArcRun& run, TArcSink& sink, bool rapid, float x, float y, float z);
// Sends what is collected; the next feed move starts a new run.
void FlushArcRun(TArcRun& run, TArcSink& sink);

// The pieces (the tests look at them).
TVectorRecord ArcRunMiddlePoint(const std::vector<TVectorRecord>& points, size_t n);
bool ArcRunFits(TArcRun& run, size_t n);
// The allowance of the vhf fit for a circle of radius r.
float VhfArcAllowance(float r);

} // namespace vumo
