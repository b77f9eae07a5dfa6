/*
 * Interactive input for construction: snapping a rectangle to guide lines, centring the selection
 * on a picked element, and entering points and cubic Bezier curves. Points come either from two
 * numbers typed in the command line, which take precedence, or from the snapped mouse position.
 * Previews are drawn in exclusive-or, so each picture must be drawn a second time with unchanged
 * values before those values move. The mouse position and buttons are shared state, so a result
 * has to be read before further input changes them.
 */
#include "construct/InputRoutines.h"

#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// ---- Guide lines for rectangles
// -------------------------------------------------------------------

void SnapRectToGuideLinesOf(const TGuideLines& lines, float threshold, TExtentsPairH2R& rect) {
    // Per axis: corner 2, the centre and corner 1, the first of equals winning.
    const auto axis = [&](const float* list, float& v1, float& v2) {
        // v2 is tried first, and a later candidate must be strictly nearer to replace it, so on a
        // tie corner 2 wins over the centre and the centre over corner 1.
        const float candidates[3] = {v2, (v1 + v2) / 2, v1};
        // Starting at the threshold with a strict comparison means that a line exactly that far
        // away does not attract.
        double best = threshold;
        double offset = 0;
        bool found = false;
        for (float v : candidates) {
            const int slot = NearestGuideLine(list, kGuideLineSlots, v, threshold);
            if (slot < 0) continue;
            const double d = std::fabs(static_cast<double>(list[slot]) - v);
            if (d < best) {
                best = d;
                offset = static_cast<double>(list[slot]) - v;
                found = true;
            }
        }
        if (!found) return;
        // Both edges get the same offset, so the rectangle moves without changing its size. With
        // lines at 50 and 100, a threshold of 5 and edges at 52 and 97, the edge at 52 is nearer
        // (2 against 3), and the result is 50 to 95.
        v1 = static_cast<float>(v1 + offset);
        v2 = static_cast<float>(v2 + offset);
    };
    float x1 = rect.Min.X, x2 = rect.Max.X, y1 = rect.Min.Y, y2 = rect.Max.Y;
    axis(lines.X, x1, x2);
    axis(lines.Y, y1, y2);
    rect.Min.X = x1, rect.Max.X = x2, rect.Min.Y = y1, rect.Max.Y = y2;
}

void SnapRectToGuideLines(TExtentsPairH2R& rect) {
    TGuideLines lines{};
    ReadParamGroup(kGuideLineGroup, lines);
    // Written as a negated comparison so that a scale that is not a number is turned away together
    // with 0 and negative ones, before the division below.
    if (!lines.Shown || !lines.Snapping || !(View.ViewScaleX > 0)) return;
    // The reach is 10 pixels whatever the zoom: at 4 pixels per unit that is 2.5 units.
    SnapRectToGuideLinesOf(lines, 10.0f / View.ViewScaleX, rect);
}

// ---- Centring the selection ---------------------------------------------------------------------

void CentreSelectionOnElement() {
    // The selection is parked in a work file while its own file receives the picked element. Both
    // boxes are measured, the parked copy is shifted by the distance between their centres, and it
    // then goes back as the selection.
    Str255 prompt;
    ReadMessageText39(1168, prompt);
    TH2RRecord point{};
    InputPoint(prompt, point);
    // Any other button leaves before the snapshot and before a file is touched.
    if (GetMouseButtons() != 2) return;
    SaveUndoSnapshot(UndoSelection);
    const Str255 selection = SelectionFileName(), moved = WorkFile(kVekAR2);
    // Must come before the selection file is emptied; from here until the last copy the work file
    // holds the selection.
    CopyVectorFileEx(selection.view(), moved.view(), CopyCreate, 0);
    CreateEmptyFile(selection.view());
    // Remembered because a pick across the layers may change the active layer; it is set again
    // before the selection is copied back.
    const int16_t activeLayer = LayerFiles.ActiveLayer;
    bool found = false;
    const TH2RRecord q{0, point.X, point.Y};
    if (!IsCtrlUp()) {
        // SelectPathOnAnyLayer gets no point as an argument, so the entered point and the left
        // button are put where the mouse state is kept. With Ctrl down the search is limited to
        // the current layer and the point is passed directly.
        View.MouseWorldPoint.X = point.X, View.MouseWorldPoint.Y = point.Y;
        Win.MouseButtons = 2;
        SelectPathOnAnyLayer(129);
        found = VectorFileRecordCount(selection.view()) > 0;
    } else {
        SelectPathAtPoint(CurrentLayerFileName().view(), q, 1, found);
    }
    if (found) {
        TExtentsPairH2R element{}, chosen{};
        GetFileExtents2D(selection.view(), true, element);
        GetFileExtents2D(moved.view(), true, chosen);
        const float ex = (element.Min.X + element.Max.X) / 2,
                    ey = (element.Min.Y + element.Max.Y) / 2;
        HideMouseCursor();
        SetDrawModeColour(13, 12);
        DrawMarker(2, ex, ey);
        // From the centre of the selection's box to that of the element: 20 to 50 gives a shift of
        // 30.
        float dx = ex - (chosen.Min.X + chosen.Max.X) / 2,
              dy = ey - (chosen.Min.Y + chosen.Max.Y) / 2;
        TIconMenu m;
        InitIconMenuBox(m);
        m.x = Cursor.MouseX;
        m.y = Cursor.MouseY;
        m.title = ShortString<49>(GetText(1304, -16).view());
        m.texts[0] = ShortString<49>("X + Y");
        m.keys[0] = "TeModMiZe";
        m.texts[1] = ShortString<49>("X");
        m.keys[1] = "TeModZe";
        m.texts[2] = ShortString<49>("Y");
        m.keys[2] = "TeModMi";
        ShowIconMenu(m);
        // Entry 2 keeps the X shift alone, entry 3 the Y shift alone and entry 1 both. Leaving the
        // menu any other way sets both to 0, and nothing moves.
        if (m.result == 2)
            dy = 0;
        else if (m.result == 3)
            dx = 0;
        else if (m.result != 1)
            dx = dy = 0;
        if (dx != 0 || dy != 0) {
            DrawVectorFile(moved, 13, Display.ForegroundColor, 0);
            TransformVectorFile(moved.view(), TH2RRecord{0, 0, 0}, TH2RRecord{0, dx, dy},
                                TransformMove);
        }
    }
    SetActiveLayer(activeLayer);
    // Runs in every case, also when no element was found or the menu was left, because the
    // selection file no longer holds the selection.
    CopyVectorFileEx(moved.view(), selection.view(), CopyCreate | CopyDraw, 12);
    Drawing.MarkActive = 1;
}

// ---- Rectangles, points and curves ------------------------------------------------------------

bool EditPointXYZ(TVectorRecord& point) {
    ShowPrompt(GetText(1635, -39));
    // The numbers are offered with three decimals, so accepting the text unchanged rounds the
    // point to them.
    Str255 text = TrimLeadingBlanks(FormatFloat(8, 3, point.X).view()) + " " +
                  TrimLeadingBlanks(FormatFloat(8, 3, point.Y).view()).view() + " " +
                  TrimLeadingBlanks(FormatFloat(8, 3, point.Z).view()).view();
    uint8_t end = 0;
    // Other keys that end the field just open it again with the text typed so far.
    do EditTextField(1, 2, 40, 0, text, 274, 261, end);
    while (end != EndAccept && end != EndCancel && end != EndF1);
    DrawCommandBar();
    if (end == EndCancel) return false;
    TParsedPoints parsed;
    const uint8_t count = ScanCoordinates(text.view(), parsed);
    // Two numbers set Z to 0. The scan stores numbers in pairs, so a third one is found in the X
    // of the second pair. With any other count the point stays as it was and the result is still
    // true.
    if (count == 2) point = TVectorRecord{OpLine3D, parsed.p[0].X, parsed.p[0].Y, 0.0f};
    if (count == 3) point = TVectorRecord{OpLine3D, parsed.p[0].X, parsed.p[0].Y, parsed.p[1].X};
    return true;
}

namespace {

TVectorRecord MousePointOf() {
    return TVectorRecord{OpLine, View.MouseWorldPoint.X, View.MouseWorldPoint.Y, 0.0f};
}

Str255 Prompt39Of(uint16_t n) {
    Str255 t;
    ReadMessageText39(n, t);
    return t;
}

// The command line edited until a button: the mouse snapped to the guide lines when no pick
// radius is set. Returns the buttons.
uint8_t EditUntilButton(Str255& text) {
    // The body runs before the buttons are looked at, so the mouse point is current when a click
    // ends the loop.
    do {
        EditCommandLine(text);
        if (Params.PickRadius == 0) {
            TH2RRecord g{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
            SnapToGuideLines(g);
            View.MouseWorldPoint.X = g.X, View.MouseWorldPoint.Y = g.Y;
        }
    } while (GetMouseButtons() == 0);
    return GetMouseButtons();
}

TVectorRecord TypedOrSnapped(const Str255& text) {
    TParsedPoints parsed;
    // Exactly two numbers count as typed input. Otherwise the point is taken from the cursor, so
    // this must be called before the mouse state of the click changes.
    if (ScanCoordinates(text.view(), parsed) == 2)
        return TVectorRecord{OpLine, parsed.p[0].X, parsed.p[0].Y, 0.0f};
    TH2RRecord p{};
    SnapCursorPoint(p);
    return TVectorRecord{OpLine, p.X, p.Y, 0.0f};
}

// Calling it again with the same two points erases the line.
void XorLine(const TVectorRecord& a, const TVectorRecord& b) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

void XorMarker(const TVectorRecord& p) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    DrawMarker(2, p.X, p.Y);
}

// The Bezier preview: the curve and its dotted control polygon.
void XorBezier(const TVectorRecord& p0, const TVectorRecord& c1, const TVectorRecord& c2,
               const TVectorRecord& p3) {
    TVectorRecord pts[kMaxCurvePoints];
    int16_t n = 0;
    // At least one segment is requested, even when the curve quality is set to 0.
    CubicBezierToLines(p0, c1, c2, p3, std::max<int>(Geo.CurveQuality, 1), pts, n);
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    MoveToWorld(p0.X, p0.Y);
    // The pen already stands on p0, so the points of the curve are line ends from the first one
    // on.
    for (int i = 0; i < n; ++i) LineToWorld(pts[i].X, pts[i].Y);
    SetLineStyle(4, 0x3333, 1);
    MoveToWorld(p0.X, p0.Y);
    LineToWorld(c1.X, c1.Y);
    LineToWorld(c2.X, c2.Y);
    LineToWorld(p3.X, p3.Y);
    // Puts the solid line back, so that the dotted style does not carry over into later drawing.
    SetLineStyle(0, 0xFFFF, 1);
}

// One control point follows the mouse; false when cancelled.
bool MoveControlPoint(const char* prompt, TVectorRecord& p0, TVectorRecord& c1, TVectorRecord& c2,
                      TVectorRecord& p3, TVectorRecord& moving) {
    // moving has to refer to one of the four points passed beside it: changing it then changes the
    // curve that XorBezier draws. Given a separate record, the preview would stand still.
    WaitMouseRelease();
    ShowPrompt(Str255(prompt));
    ClearKeyBuffer();
    Str255 text;
    XorBezier(p0, c1, c2, p3);
    do {
        EditCommandLine(text);
        TVectorRecord m = MousePointOf();
        if (Params.PickRadius == 0) {
            TH2RRecord g{0, m.X, m.Y};
            SnapToGuideLines(g);
            m.X = g.X, m.Y = g.Y;
        }
        if (m.X != moving.X || m.Y != moving.Y) {
            // Erases the curve with the old position, so it must come before moving is changed.
            XorBezier(p0, c1, c2, p3);
            moving.X = m.X, moving.Y = m.Y;
            XorBezier(p0, c1, c2, p3);
        }
    } while (GetMouseButtons() == 0);
    // The last preview goes before the final point is taken, because a typed or snapped point may
    // differ from the one drawn.
    XorBezier(p0, c1, c2, p3);
    if (GetMouseButtons() == 4) return false;
    const TVectorRecord p = TypedOrSnapped(text);
    moving.X = p.X, moving.Y = p.Y;
    return true;
}

} // namespace

bool InputSnappedPoint(const Str255& prompt, TVectorRecord& point) {
    ShowPrompt(prompt);
    ClearKeyBuffer();
    Str255 text;
    const uint8_t buttons = EditUntilButton(text);
    const TVectorRecord p = TypedOrSnapped(text);
    // Z is left as the caller set it. The point is filled in even when the input was cancelled, so
    // the caller has to go by the result.
    point.Op = p.Op;
    point.X = p.X, point.Y = p.Y;
    DrawCommandBar();
    return buttons == 2;
}

// The outcome is reported in p0.Op: 0 after a cancel at any stage, OpBezierEnd once all four
// points are set.
void InputCubicBezier(TVectorRecord& p0, TVectorRecord& c1, TVectorRecord& c2, TVectorRecord& p3) {
    if (!InputSnappedPoint(Prompt39Of(11), p0)) {
        p0.Op = 0;
        return;
    }
    p0.Op = OpMove;
    // Otherwise the click that set the start point would also set the end point.
    WaitMouseRelease();
    ShowPrompt(Prompt39Of(12));
    ClearKeyBuffer();
    Str255 text;
    TVectorRecord end = MousePointOf();
    XorLine(p0, end);
    do {
        EditCommandLine(text);
        const TVectorRecord m = MousePointOf();
        if (m.X != end.X || m.Y != end.Y) {
            XorLine(p0, end);
            end = m;
            XorLine(p0, end);
        }
    } while (GetMouseButtons() == 0);
    XorLine(p0, end);
    if (GetMouseButtons() == 4) {
        p0.Op = 0;
        return;
    }
    p3 = TypedOrSnapped(text);
    p3.Op = OpLine;
    const double dx = static_cast<double>(p3.X) - p0.X, dy = static_cast<double>(p3.Y) - p0.Y;
    // The control points start on the thirds of the chord, so the first preview is a straight
    // line. From (0, 0) to (30, 60) they lie at (10, 20) and (20, 40).
    c1 = TVectorRecord{OpLine, static_cast<float>(p0.X + dx / 3), static_cast<float>(p0.Y + dy / 3),
                       0.0f};
    c2 = TVectorRecord{OpLine, static_cast<float>(p0.X + 2 * dx / 3),
                       static_cast<float>(p0.Y + 2 * dy / 3), 0.0f};
    // Copies, because c1 and c2 move with the mouse while the markers must be erased exactly where
    // they were drawn.
    const TVectorRecord mark1 = c1, mark2 = c2;
    XorMarker(mark1);
    XorMarker(mark2);
    // A cancel at the first control point skips the second. Both ways lead through the erasing of
    // the markers below.
    const bool ok = MoveControlPoint("Position b2", p0, c1, c2, p3, c1) &&
                    MoveControlPoint("Position b3", p0, c1, c2, p3, c2);
    XorMarker(mark1);
    XorMarker(mark2);
    DrawCommandBar();
    p0.Op = ok ? OpBezierEnd : 0;
}

} // namespace vumo
