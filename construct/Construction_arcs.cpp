// Arcs: through three points, tangent to the last segment, by typed values, by radius and
// height in the arc dialog, between two points with a radius, and half circles.
#include "construct/Construction_context.h"

#include "construct/ArcDialog.h"
#include "construct/ConstructGeometry.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ModuleState.h"

#include <cmath>

namespace vumo {

namespace {

// Angles stay in radians in TCurveArc and in everything passed on; this turns them into degree
// text for the readouts alone.
Str255 Degrees(float radians) {
    return Num3(static_cast<float>(radians / kDegree));
}

// AW shows the start angle and WL the sweep, so an arc with A = pi/2 and S = pi reads as 90 and
// 180 degrees.
Str255 ArcReadout(const TCurveArc& a) {
    return Str255("R=") + Num3(a.RX).view() + " AW=" + Degrees(a.A).view() +
           " WL=" + Degrees(a.S).view();
}

// Replaces the preview by one segment: slot 0 keeps the start, so StartAtCurrentPoint must have
// run before.
void SetStraight(TConstructionContext& c, const TVectorRecord& to) {
    c.PointBuffer[1] = TVectorRecord{OpLine, to.X, to.Y, 0.0f};
    c.PointCount = 2;
}

// Slot 0 is where BuildCurvePreview and WriteCurveLines read the curve's start, so this has to
// come before either of them. With a count of 1 a preview toggle moves the pen but draws no line.
void StartAtCurrentPoint(TConstructionContext& c) {
    c.PointBuffer[0] = TVectorRecord{OpMove, c.CurrentPoint.X, c.CurrentPoint.Y, 0.0f};
    c.PointCount = 1;
}

// Fills PointBuffer and draws nothing itself; the surrounding ToggleCurvePreview calls put it on
// the screen. The step value grows with the radius. Note the argument order: sweep before start
// angle, RY before RX.
void ShowArcPreview(TConstructionContext& c, const TCurveArc& a) {
    BuildCurvePreview(c, a.RX * c.PreviewStepFactor, a.S, a.A, a.RY, a.RX);
}

// The icon menus of the arcs carry the keyboard picture with its two hints.
ShortString<39> HintLines[11];
// The menu receives a pointer to this array, so it has to outlive the call that fills it; a local
// array in AddKeyboardHints would be gone before the menu is shown.
VUMO_STATE(HintLines, Program);
void AddKeyboardHints(TIconMenu& m) {
    // Both menus share the array, so all lines are emptied before the two hints go in.
    for (auto& l : HintLines) l = ShortString<39>();
    HintLines[0] = ShortString<39>(GetText(2216, -39).view());
    HintLines[1] = ShortString<39>(GetText(2217, -39).view());
    m.picture = Str255("Tastatur");
    m.extraLines = &HintLines;
}

} // namespace

// The current point is the arc's start, p2 a point it passes through and the third point its end.
// While the third point moves, follow switches between an arc and a plain segment, and the last
// state decides what is written.
void ArcThroughThreePoints(TConstructionContext& c, int mode) {
    const TVectorRecord p2 = GetConstructionPointRubber(c, Prompt39(12));
    RemoveRubberBand(c);
    if (c.Buttons != 2) return;
    StartAtCurrentPoint(c);
    SetStraight(c, p2);
    // The click that gave p2 must be over before the next input starts, or it could end that one
    // too; the text typed for p2 is dropped for the same reason.
    WaitMouseRelease();
    c.CommandLine = Str255();
    TCurveArc arc;
    bool straight = true;
    TVectorRecord end = p2;
    const auto follow = [&](const TVectorRecord& p3) {
        // A third point on top of p2 leaves the circle undetermined, so the preview falls back to
        // the segment from the start to p2.
        straight = SamePoint(p3, p2);
        end = straight ? p2 : p3;
        if (!straight) {
            TVectorRecord start = c.CurrentPoint;
            float a = 0, s = 0, r = 0;
            ArcFromThreePoints(start, p2, p3, a, s, r);
            // Points in one line have no arc: the segment is drawn straight.
            straight = r >= kNoCircleRadius;
            arc.A = a, arc.S = s, arc.RX = arc.RY = r;
        }
        if (straight) {
            arc.RX = arc.RY = 0;
            SetStraight(c, end);
        } else {
            ShowArcPreview(c, arc);
            ShowReadout(ArcReadout(arc));
        }
    };
    // Before the first mouse move the loop shows the segment to p2 that SetStraight left in the
    // buffer.
    CurveInputLoop(c, Prompt39(34), follow);
    ToggleCurvePreview(c);
    if (c.Buttons != 2) return;
    // The loop followed the raw mouse point. The accepted point may be typed or snapped, so the
    // arc is worked out again from it, after the old preview has been removed.
    follow(TakeInputPoint(c));
    if (!straight) {
        CommitArc(c, mode, arc.S, arc.A, arc.RY, arc.RX);
    } else {
        // CommitArc writes nothing for a zero radius, so the straight case appends its line
        // directly, whatever the mode.
        HideMouseCursor();
        AppendAndDrawSegment(c, TVectorRecord{OpLine, end.X, end.Y, 0.0f}, c.LayerColour);
    }
}

// The last two records of the file give the direction that the arc continues; the mouse then
// chooses its end.
void TangentArcConstruction(TConstructionContext& c, int mode) {
    const int32_t total = LayerRecordTotal(c);
    if (total < 2) return;
    const std::vector<TVectorRecord> tail = ReadLayerRecords(c, total - 2, 2);
    if (tail.size() < 2) return;
    const TVectorRecord prev = tail[0], cur = tail[1];
    // OpEmpty is accepted for the earlier record but not for the last one. CommitArc ends an arc
    // element with OpEmpty, so a tangent arc directly after such an element gives error 18, while
    // one after a further line is accepted.
    const bool prevOk = prev.Op == OpEmpty || prev.Op == OpLine || prev.Op == OpMove ||
                        prev.Op == OpLine3D || prev.Op == OpBezier2 || prev.Op == OpBezierEnd;
    const bool curOk =
        cur.Op == OpLine || cur.Op == OpMove || cur.Op == OpLine3D || cur.Op == OpBezierEnd;
    if (!prevOk || !curOk) {
        ShowErrorByNumber(18);
        return;
    }
    StartAtCurrentPoint(c);
    TCurveArc arc;
    const auto follow = [&](const TVectorRecord& t) {
        arc = TangentArc(prev, cur, t);
        ShowArcPreview(c, arc);
        ShowReadout(ArcReadout(arc));
    };
    // Fills the buffer before the loop's first toggle, so an arc is visible before the mouse
    // moves.
    follow(MousePoint());
    CurveInputLoop(c, Prompt39(32), follow);
    ToggleCurvePreview(c);
    if (c.Buttons != 2) return;
    follow(TakeInputPoint(c));
    CommitArc(c, mode, arc.S, arc.A, arc.RY, arc.RX);
}

void ArcByValues(TConstructionContext& c, int kind, int mode) {
    // Only kinds 1-3 are arcs; the others ask nothing.
    if (kind < 1 || kind > 3) return;
    StartAtCurrentPoint(c);
    static const uint16_t kPrompts[3] = {36, 37, 66};
    BeginInput(c, Prompt39(kPrompts[kind - 1]));
    // There is no preview here; the loop just edits the command line until a button ends it.
    do InputStep(c);
    while (c.Buttons == 0);
    if (c.Buttons != 2) return;
    const uint8_t count = ParseCommandLine(c);
    // Typed numbers are stored in pairs, so the third is the X of the second point: 5, 0 and 90
    // arrive as (5, 0) and (90, ...) and become {5, 0, 90}.
    const float values[3] = {c.Parsed.p[0].X, c.Parsed.p[0].Y, c.Parsed.p[1].X};
    TCurveArc arc;
    switch (ArcFromValues(kind, values, count, 0.01f, arc)) {
    case TArcValuesResult::HeightTooLarge:
        ShowErrorByNumber(58);
        return;
    case TArcValuesResult::WrongCount:
        return;
    case TArcValuesResult::Ok:
        break;
    }
    CommitArc(c, mode, arc.S, arc.A, arc.RY, arc.RX);
}

namespace {

// Kind 3 with radius and height from a dialog instead of the command line. No input loop runs, so
// Buttons is set by hand: 4 for cancel, 2 because CommitArc writes nothing otherwise.
void ArcByHeightDialog(TConstructionContext& c) {
    StartAtCurrentPoint(c);
    float r = 1.0f, h = 0.5f, extra = -1.0f;
    if (!ArcDialog(r, h, extra)) {
        c.Buttons = 4;
        return;
    }
    c.Buttons = 2;
    const float values[2] = {r, h};
    TCurveArc arc;
    if (ArcFromValues(3, values, 2, 0.0001f, arc) == TArcValuesResult::HeightTooLarge) {
        ShowErrorByNumber(58);
        return;
    }
    CommitArc(c, 1, arc.S, arc.A, arc.RY, arc.RX);
}

// Drawn in the same XOR colour as the previews, so a second call with the same centre removes the
// marker.
void DrawCentreMarker(const TCurveArc& arc) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    DrawMarker(2, arc.CX, arc.CY);
}

// Asks for the radius first, then for the second point. It has its own loop instead of
// CurveInputLoop because the centre marker must come back after a repaint and the readout must
// catch up while the mouse rests.
void ArcByTwoPoints(TConstructionContext& c, int kind) {
    BeginInput(c, Prompt39(35));
    do InputStep(c);
    while (c.Buttons == 0);
    if (c.Buttons == 4) return;
    if (ParseCommandLine(c) != 1) {
        ShowError(GetText(633, -39));
        return;
    }
    const float r = std::fabs(c.Parsed.p[0].X);
    StartAtCurrentPoint(c);
    const TVectorRecord p1 = c.CurrentPoint;
    TCurveArc arc;
    // The marker needs a known place before the first arc exists, since follow begins by erasing
    // it there.
    arc.CX = p1.X, arc.CY = p1.Y;
    bool fits = true;
    int16_t stamp = 0;
    bool changed = false;
    DrawCentreMarker(arc);
    WaitMouseRelease();
    c.CommandLine = Str255();
    const auto follow = [&](const TVectorRecord& p2) {
        // Erases the marker at the old centre; this must precede TwoPointArc, which changes arc.
        DrawCentreMarker(arc);
        const bool before = fits;
        fits = TwoPointArc(p1, p2, r, kind, arc);
        ShowArcPreview(c, arc);
        DrawCentreMarker(arc);
        // Beeps on the change from fitting to not fitting, not on every further move.
        if (!fits && before) BeepBySoundMode();
        changed = true;
    };
    c.PointCount = 1;
    BeginInput(c, Prompt39(7));
    ToggleCurvePreview(c);
    do {
        InputStep(c);
        if (RepaintRequested()) {
            ToggleCurvePreview(c);
            DrawCentreMarker(arc);
        } else if (MouseMoved(c)) {
            ToggleCurvePreview(c);
            follow(MousePoint());
            ToggleCurvePreview(c);
        }
        // The changed flag survives until the interval has passed, so the last position is still
        // shown after a quick move. EW is start plus sweep: 30 and 90 degrees give 120.
        if (changed && IntervalElapsed(stamp, 20)) {
            changed = false;
            const Str255 centre =
                Str255("mx=") + Num3(arc.CX).view() + " my=" + Num3(arc.CY).view();
            if (!fits)
                ShowReadout(GetText(58, -39) + "   " + centre.view());
            else
                ShowReadout(centre + " AW=" + Degrees(arc.A).view() + " EW=" +
                            Degrees(arc.A + arc.S).view() + " WL=" + Degrees(arc.S).view());
        }
    } while (c.Buttons == 0);
    ToggleCurvePreview(c);
    DrawCentreMarker(arc);
    if (c.Buttons != 2) return;
    // TwoPointArc is called directly instead of through follow, which would draw the centre marker
    // again after its removal.
    TwoPointArc(p1, TakeInputPoint(c), r, kind, arc);
    CommitArc(c, 1, arc.S, arc.A, arc.RY, arc.RX);
}

// The start angle is fixed by the menu and the mouse determines the radius, whose sign is kept for
// the readout.
void HalfCircleConstruction(TConstructionContext& c, int startDegrees) {
    StartAtCurrentPoint(c);
    const float x0 = c.CurrentPoint.X, y0 = c.CurrentPoint.Y;
    float signedRadius = 0;
    TCurveArc arc;
    int16_t stamp = 0;
    const auto follow = [&](const TVectorRecord& m) {
        arc = HalfCircle(x0, y0, startDegrees, m.X, m.Y, signedRadius);
        ShowArcPreview(c, arc);
        if (IntervalElapsed(stamp, 20))
            ShowReadout(Str255("AW=") + Num3(static_cast<float>(startDegrees)).view() +
                        " R=" + Num3(signedRadius).view());
    };
    follow(MousePoint());
    CurveInputLoop(c, Prompt39(32), follow);
    ToggleCurvePreview(c);
    // Half circles are written on any button.
    const TVectorRecord m = TakeInputPoint(c);
    arc = HalfCircle(x0, y0, startDegrees, m.X, m.Y, signedRadius);
    if (arc.RX == 0.0f) return;
    // CommitArc would refuse any button but 2, so the pen is set here and the lines are written
    // directly.
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(8, c.LayerColour);
    SetDrawModeColour(13, c.LayerColour);
    WriteCurveLines(c, arc.S, arc.A, arc.RY, arc.RX);
}

} // namespace

void ArcsByValuesMenu(TConstructionContext& c) {
    TIconMenu m = MenuAtMouse(1306);
    static const char* const kKeys[3] = {"BogRAWWl", "BogRAWEW", "BogRS"};
    for (int i = 0; i < 3; ++i) {
        m.texts[i] = ShortString<49>(GetText(static_cast<int16_t>(496 + i), -19).view());
        m.keys[i] = ShortString<20>(kKeys[i]);
    }
    AddKeyboardHints(m);
    ShowIconMenu(m);
    WaitMouseRelease();
    // Results count from 1 while the entries count from 0. The third entry opens the dialog
    // instead of asking on the command line.
    if (m.result == 1 || m.result == 2)
        ArcByValues(c, m.result, 1);
    else if (m.result == 3)
        ArcByHeightDialog(c);
}

void ArcsByTwoPointsMenu(TConstructionContext& c) {
    TIconMenu m = MenuAtMouse(619);
    static const char* const kHalfKeys[4] = {"_BOGENSTART0", "_BOGENSTART90", "_BOGENSTART180",
                                             "_BOGENSTART270"};
    static const char* const kHalfTexts[4] = {" 0\xB0", " 90\xB0", " 180\xB0", " 270\xB0"};
    // Fills two groups in one pass: entries 0-3 are arcs with a radius, 4-7 half circles.
    for (int i = 0; i < 4; ++i) {
        m.texts[i] = ShortString<49>(GetText(static_cast<int16_t>(620 + i), -39).view());
        m.keys[i] = ShortString<20>(Str255("Krs2PRad" + std::to_string(i + 1)).view());
        m.texts[i + 4] = ShortString<49>((GetText(3132, -30) + kHalfTexts[i]).view());
        m.keys[i + 4] = ShortString<20>(kHalfKeys[i]);
    }
    AddKeyboardHints(m);
    ShowIconMenu(m);
    WaitMouseRelease();
    if (m.result >= 1 && m.result <= 4)
        ArcByTwoPoints(c, m.result);
    else if (m.result >= 5 && m.result <= 8)
        HalfCircleConstruction(c, 90 * (m.result - 5));
}

} // namespace vumo
