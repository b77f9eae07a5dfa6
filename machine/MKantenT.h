// Edge probing: the work zero of a part in a clamping device found by touching its edges with
// the probe of a LANG MCG machine (or, without an automatic probe, by driving the machine to the
// edges by hand). Four edge cycles give a centre in X and Y, the Z-level probe the height of a
// surface.
#pragma once

#include "machine/MachineSettings.h"
#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

struct TMachineJob;

// A centre coordinate at or below this is not determined.
constexpr float EdgeCycleNotFound = -9999.999f;

// ---- The manual control, as probing calls it ------------------------------------------------
// RunManualControl opens the machine as a job of its own; ManualControlWindow runs on a machine
// that is already open. PendingErrorCode stays 0 when the operator accepted a position.
void CallManualControl(const Str255& title, const Str255& prompt, uint8_t axisMask,
                       uint8_t probeMode, float& x, float& y, float& z, float& a,
                       TMachineSettings& s, TMachineJob& job, bool pause);
void CallManualControlWindow(const Str255& title, const Str255& prompt, uint8_t axisMask,
                             uint8_t probeMode, float& x, float& y, float& z, float& a,
                             TMachineSettings& s);

// ---- The probe move -------------------------------------------------------------------------
bool AutoProbeAvailable(const TMachineSettings& s);
// A drawing angle (degrees: 0 +X, 90 +Y) turned into the machine's by the axis letters of its
// X and Y axes; valid is false when a letter is none of X, Y, x, y.
float MachineProbeAngle(float angle, char xLetter, char yLetter, bool& valid);
// One automatic probe move along the drawing angle; true with the contact in x, y. Without a
// contact (none within the travel, a port failure, Esc, or a refused setting) x and y keep the
// start point and the result is false. Lift modes: 0 before and after, 1 after, 2 before, 3 none.
bool ProbeEdge(int liftMode, TMachineSettings& s, float x0, float y0, float z0, float angle,
               float maxTravel, float& x, float& y);

// ---- The cycles -------------------------------------------------------------------------------
enum class EdgeCycleKind { Rectangle, Special, Circle, InnerCircle };

// One cycle's contacts and what they give.
struct TEdgeCycle {
    EdgeCycleKind Kind = EdgeCycleKind::Rectangle;
    int Direction = 1;        // 1 .. 4 (1 .. 3 for the three-contact cycles)
    float Contact[4][2] = {}; // X, Y of each direction's contact
    uint8_t Done = 0;         // bit d-1: direction d has a contact
    float CentreX = EdgeCycleNotFound, CentreY = EdgeCycleNotFound;
    float Radius = -1;      // the circle cycles: below 0 while unknown
    bool Collinear = false; // the three circle contacts lie on a line
};
int EdgeCycleDirections(EdgeCycleKind kind);
// The start point of a direction (the common one of the inner circle cycle). The settings record
// is packed: its floats are read and written by value, never through pointers.
struct TStartPoint {
    float X = 0, Y = 0, Z = 0;
};
TStartPoint EdgeStartPoint(const TMachineSettings& s, EdgeCycleKind kind, int direction);
void SetEdgeStartPoint(TMachineSettings& s, EdgeCycleKind kind, int direction,
                       const TStartPoint& p);
// Stores the contact of a direction and works the centre out again.
void StoreEdgeContact(TEdgeCycle& c, const TMachineSettings& s, int direction, float x, float y);
// The angle of a direction (degrees, drawing terms).
float EdgeDirectionAngle(const TEdgeCycle& c, const TMachineSettings& s, int direction);
// Probes the current direction automatically (all three at once in the inner circle cycle);
// false when no contact was found, which is reported and stored nowhere.
bool ProbeEdgeDirection(TEdgeCycle& c, TMachineSettings& s);

// The four cycles: both outputs EdgeCycleNotFound unless determined and not cancelled.
void RunRectangleEdgeCycle(TMachineSettings& s, float& centreX, float& centreY);
void RunRectangleEdgeSpecialCycle(TMachineSettings& s, float& centreX, float& centreY);
void RunCircleEdgeCycle(TMachineSettings& s, float& centreX, float& centreY);
void RunInnerCircleEdgeCycle(TMachineSettings& s, float& centreX, float& centreY);
void RunEdgeCycle(EdgeCycleKind kind, TMachineSettings& s, float& centreX, float& centreY);
// Says what the cycle found; false (cancelled) when it found nothing.
bool FinishEdgeCycle(const TEdgeCycle& c, float& centreX, float& centreY);
// The Z of the surface under (x, y); 0 when nothing was measured.
float RunZLevelProbe(TMachineSettings& s, float x, float y);

} // namespace vumo
