/*
 * Finds edges, centres and the Z level of a workpiece by probing with the LANG MCG controller.
 * LangMcgProbeMove does the travelling; the code here supplies start point and angle, turns the
 * angle to the machine's axes and works out the result. A TEdgeCycle gathers the contacts from
 * call to call: ProbeEdgeDirection probes and hands each hit to StoreEdgeContact, which sets a
 * centre once enough contacts are in, and FinishEdgeCycle reports it. EdgeCycleNotFound marks a
 * coordinate that is still undetermined.
 */
#include "machine/MKantenT.h"

#include "machine/LANGMCG.h"
#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "machine/ManualControl.h"
#include "platform/Geometry.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace vumo {

namespace {

Str255 Fixed3(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return Str255(buf);
}

} // namespace

void CallManualControl(const Str255& title, const Str255& prompt, uint8_t axisMask,
                       uint8_t probeMode, float& x, float& y, float& z, float& a,
                       TMachineSettings& s, TMachineJob& job, bool pause) {
    RunManualControl(title, prompt, axisMask, probeMode, x, y, z, a, s, job, pause);
}

void CallManualControlWindow(const Str255& title, const Str255& prompt, uint8_t axisMask,
                             uint8_t probeMode, float& x, float& y, float& z, float& a,
                             TMachineSettings& s) {
    // The four positions go over in another order than they came: x, then a, z and y. They share
    // one type, so the compiler would not notice a swap.
    ManualControlWindow(title, prompt, x, axisMask, probeMode, s, a, z, y);
}

bool AutoProbeAvailable(const TMachineSettings& s) {
    return s.MachineType == MachineLangMcg && s.AutomaticProbe == 'J';
}

float MachineProbeAngle(float angle, char xLetter, char yLetter, bool& valid) {
    // An unknown letter clears valid, but the angle still comes back with the correction of the
    // other letter. The corrections add up: with 'Y' and 'X' they cancel out.
    valid = true;
    switch (xLetter) {
    case 'X':
        break;
    case 'Y':
        angle -= 90;
        break;
    case 'x':
        // A mirrored X axis: 30 becomes -210, which the loops at the end bring to 150.
        angle = -180 - angle;
        break;
    case 'y':
        angle += 90;
        break;
    default:
        valid = false;
    }
    switch (yLetter) {
    case 'X':
        angle += 90;
        break;
    case 'Y':
        break;
    case 'x':
        angle -= 90;
        break;
    case 'y':
        angle = -angle;
        break;
    default:
        valid = false;
    }
    while (angle > 180) angle -= 360;
    while (angle < -180) angle += 360;
    // Now within -180 to 180; both ends can occur, though they mean the same direction.
    return angle;
}

bool ProbeEdge(int liftMode, TMachineSettings& s, float x0, float y0, float z0, float angle,
               float maxTravel, float& x, float& y) {
    // Until a contact is found the caller holds the start point, also on the early returns below.
    x = x0, y = y0;
    if (s.MachineType != MachineLangMcg) return false;
    bool valid = true;
    const float turned = MachineProbeAngle(angle, s.AxisLetters[0], s.AxisLetters[1], valid);
    if (!valid) {
        bool yes = false;
        AskYesNo2Lines(GetText(3049, -40), GetText(15, -40), yes);
        // With a yes the probe runs at the angle as MachineProbeAngle returned it.
        if (!yes) return false;
    }
    float z = z0;
    return LangMcgProbeMove(0, liftMode, s, x0, y0, z0, turned, maxTravel, x, y, z) ==
           LangProbeResult::Found;
}

// The special rectangle does without direction 4: directions 1 and 3 give the X centre, and
// direction 2 alone gives its Y zero.
int EdgeCycleDirections(EdgeCycleKind kind) {
    return kind == EdgeCycleKind::Rectangle ? 4 : 3;
}

TStartPoint EdgeStartPoint(const TMachineSettings& s, EdgeCycleKind kind, int direction) {
    // Directions count from 1; one outside 1 to 4 falls back to the first entry.
    const int d = direction >= 1 && direction <= 4 ? direction - 1 : 0;
    switch (kind) {
    case EdgeCycleKind::Rectangle:
    case EdgeCycleKind::Special:
        return {s.ProbeRectangleStart[d][0], s.ProbeRectangleStart[d][1],
                s.ProbeRectangleStart[d][2]};
    case EdgeCycleKind::Circle:
        // The circle has three start points, so direction 4 gives an empty one.
        if (d > 2) return {};
        return {s.ProbeCircle[d][0], s.ProbeCircle[d][1], s.ProbeCircle[d][2]};
    case EdgeCycleKind::InnerCircle:
        // One start point serves all three directions, as the probe starts from inside the circle
        // each time.
        return {s.ProbeInnerCircleStart[0], s.ProbeInnerCircleStart[1], s.ProbeInnerCircleStart[2]};
    }
    return {};
}

void SetEdgeStartPoint(TMachineSettings& s, EdgeCycleKind kind, int direction,
                       const TStartPoint& p) {
    // Uses the same mapping as EdgeStartPoint; the two must change together, or a stored point is
    // read back from another place.
    const int d = direction >= 1 && direction <= 4 ? direction - 1 : 0;
    switch (kind) {
    case EdgeCycleKind::Rectangle:
    case EdgeCycleKind::Special:
        s.ProbeRectangleStart[d][0] = p.X, s.ProbeRectangleStart[d][1] = p.Y;
        s.ProbeRectangleStart[d][2] = p.Z;
        return;
    case EdgeCycleKind::Circle:
        if (d > 2) return;
        s.ProbeCircle[d][0] = p.X, s.ProbeCircle[d][1] = p.Y, s.ProbeCircle[d][2] = p.Z;
        return;
    case EdgeCycleKind::InnerCircle:
        s.ProbeInnerCircleStart[0] = p.X, s.ProbeInnerCircleStart[1] = p.Y;
        s.ProbeInnerCircleStart[2] = p.Z;
        return;
    }
}

float EdgeDirectionAngle(const TEdgeCycle& c, const TMachineSettings& s, int direction) {
    // Directions 1 to 4 are 0, 90, 180 and 270 degrees. Both circle kinds take the angle from the
    // fourth column of ProbeCircle, for which the direction must be a valid one, as it is not
    // checked here.
    if (c.Kind == EdgeCycleKind::Rectangle || c.Kind == EdgeCycleKind::Special)
        return 90.0f * static_cast<float>(direction - 1);
    return s.ProbeCircle[direction - 1][3];
}

void StoreEdgeContact(TEdgeCycle& c, const TMachineSettings& s, int direction, float x, float y) {
    if (direction < 1 || direction > EdgeCycleDirections(c.Kind)) return;
    const int d = direction - 1;
    c.Contact[d][0] = x, c.Contact[d][1] = y;
    switch (c.Kind) {
    case EdgeCycleKind::Rectangle:
    case EdgeCycleKind::Special:
        if (c.Kind == EdgeCycleKind::Special && direction == 2) {
            // The Y zero is the +Y contact shifted by the stored offset, as the axis turns.
            const char letter = s.AxisLetters[1];
            if (letter == 'X' || letter == 'Y') c.CentreY = y + s.SpecialRectangleOffsetY;
            if (letter == 'x' || letter == 'y') c.CentreY = y - s.SpecialRectangleOffsetY;
            return;
        }
        // One bit per direction: 1, 2, 4 and 8. So 5 means that directions 1 and 3 are in, and 10
        // means 2 and 4.
        c.Done = static_cast<uint8_t>(c.Done | (1u << d));
        // The centre lies midway between opposite contacts: 10 and 50 give 30. The ball's radius
        // shifts both by the same amount in opposite directions and drops out.
        if (direction == 1 || direction == 3)
            c.CentreX =
                (c.Done & 5) == 5 ? (c.Contact[0][0] + c.Contact[2][0]) / 2 : EdgeCycleNotFound;
        else
            c.CentreY =
                (c.Done & 10) == 10 ? (c.Contact[1][1] + c.Contact[3][1]) / 2 : EdgeCycleNotFound;
        return;
    case EdgeCycleKind::Circle:
    case EdgeCycleKind::InnerCircle: {
        c.Done = static_cast<uint8_t>(c.Done | (1u << d));
        // The circle needs all three contacts (1 + 2 + 4 = 7); until then they are only kept.
        if ((c.Done & 7) != 7) return;
        const TVectorRecord circle =
            CircleFromThreePoints(TVectorRecord{OpLine, c.Contact[0][0], c.Contact[0][1], 0},
                                  TVectorRecord{OpLine, c.Contact[1][0], c.Contact[1][1], 0},
                                  TVectorRecord{OpLine, c.Contact[2][0], c.Contact[2][1], 0});
        c.Collinear = circle.Op == 0;
        if (c.Collinear) {
            // Three contacts on a line give no circle: nothing is determined.
            c.CentreX = c.CentreY = EdgeCycleNotFound;
            c.Radius = -1;
            return;
        }
        c.CentreX = circle.X, c.CentreY = circle.Y;
        const float r = std::hypot(c.Contact[0][0] - circle.X, c.Contact[0][1] - circle.Y) -
                        s.ProbeBallDiameter / 2;
        // Negative results become 0, so that -1 stays the mark for contacts on a line.
        c.Radius = r < 0 ? 0 : r;
        return;
    }
    }
}

namespace {

Str255 DirectionName(const TEdgeCycle& c, int direction) {
    const bool circle = c.Kind == EdgeCycleKind::Circle || c.Kind == EdgeCycleKind::InnerCircle;
    // The texts are numbered in direction order: direction 1 is text 3060 for circles and 3056 for
    // rectangles.
    return GetText(static_cast<int16_t>((circle ? 3059 : 3055) + direction), -20);
}

Str255 AngleText(float angle) {
    return Fixed3(angle) + "\xB0";
}

} // namespace

bool ProbeEdgeDirection(TEdgeCycle& c, TMachineSettings& s) {
    const float travel = s.MaxProbeTravel;
    if (c.Kind == EdgeCycleKind::InnerCircle) {
        const TStartPoint p = EdgeStartPoint(s, c.Kind, 1);
        Str255 status = GetText(3065, -30) + " " + DirectionName(c, 1) + " ";
        for (int d = 1; d <= 3; ++d)
            status = status + (d > 1 ? " / " : "") + AngleText(EdgeDirectionAngle(c, s, d));
        ShowStatusMessage(1, status, 261, 12);
        // The probe stays down between the three contacts.
        static const int kLift[] = {2, 3, 1};
        bool all = true;
        // Runs all three directions in one call and does not look at c.Direction. A missed contact
        // lets the others go on and makes the result false; a machine error ends the run at once.
        for (int d = 1; d <= 3; ++d) {
            float x = 0, y = 0;
            if (ProbeEdge(kLift[d - 1], s, p.X, p.Y, p.Z, EdgeDirectionAngle(c, s, d), travel, x,
                          y))
                StoreEdgeContact(c, s, d, x, y);
            else
                all = false;
            if (MachineError != 0) return false;
        }
        return all;
    }
    const int d = c.Direction;
    const TStartPoint p = EdgeStartPoint(s, c.Kind, d);
    const float angle = EdgeDirectionAngle(c, s, d);
    Str255 status = GetText(3065, -30) + " " + DirectionName(c, d);
    if (c.Kind == EdgeCycleKind::Circle) status = status + " " + AngleText(angle);
    ShowStatusMessage(1, status, 261, 12);
    float x = 0, y = 0;
    // Lift mode 0 raises the probe before and after, as each direction has a start point of its
    // own.
    if (!ProbeEdge(0, s, p.X, p.Y, p.Z, angle, travel, x, y)) return false;
    StoreEdgeContact(c, s, d, x, y);
    return true;
}

bool FinishEdgeCycle(const TEdgeCycle& c, float& centreX, float& centreY) {
    // The marker has to lie below every real coordinate for this comparison to work.
    const bool haveX = c.CentreX > EdgeCycleNotFound, haveY = c.CentreY > EdgeCycleNotFound;
    centreX = haveX ? c.CentreX : EdgeCycleNotFound;
    centreY = haveY ? c.CentreY : EdgeCycleNotFound;
    if (haveX && haveY)
        ShowInfo(GetText(3039, -40));
    else if (haveX)
        ShowInfo(GetText(3037, -40));
    else if (haveY)
        ShowInfo(GetText(3038, -40));
    else
        ShowInfo(GetText(3040, -40) + "\r" + GetText(3041, -40));
    return haveX || haveY;
}

float RunZLevelProbe(TMachineSettings& s, float x, float y) {
    float result = 0;
    if (!AutoProbeAvailable(s)) {
        ShowInfo(GetText(2955, -40) + "\r" + GetText(3071, -40) + "\r" + GetText(3072, -40) + "\r" +
                 GetText(3073, -40));
        return 0;
    }
    float z = 0;
    enum Item : int { kProbeX, kProbeY, kProbeZ, kZLevelOffset, kItemCount };
    // The enum gives each field its place in the array and kItemCount their number, so a new field
    // belongs before kItemCount.
    TDialogItem items[20];
    SetDialogItem(items[kProbeX], GetText(3050, -39), 'S', x, -9999.999f, 9999.999f, 9, 3);
    SetDialogItem(items[kProbeY], GetText(3051, -39), 'S', y, -9999.999f, 9999.999f, 9, 3);
    SetDialogItem(items[kProbeZ], GetText(3052, -39), 'S', z, -9999.999f, 9999.999f, 9, 3);
    SetDialogItem(items[kZLevelOffset], GetText(3085, -39), 'S', s.ZLevelOffset, 0, 999, 9, 3);
    ShowParamDialog(GetText(3068, -30), items, kItemCount);
    const uint8_t end = DialogEndCode(items);
    if (end == EndCancel) return 0;
    x = items[kProbeX].value, y = items[kProbeY].value, z = items[kProbeZ].value;
    // Taken over for the input test too, but written only on the way to the probe.
    s.ZLevelOffset = items[kZLevelOffset].value;
    if (end == EndF2) {
        // The middle button tests the switch inputs instead of probing.
        LangMcgInputTest(s);
        return 0;
    }
    WriteMachineSettings(s);
    // Kind 1 probes along Z, with up to 999 mm of travel; of the contact point only cz is used.
    float cx = x, cy = y, cz = z;
    if (LangMcgProbeMove(1, 0, s, x, y, z, 0, 999, cx, cy, cz) != LangProbeResult::Found)
        return 0; // the probe move said why
    result = cz;
    // The offset is added to a positive level only: 25 with an offset of 2 gives 27. Cancel, input
    // test and failure return 0.
    if (result > 0) result += s.ZLevelOffset;
    return result;
}

} // namespace vumo
