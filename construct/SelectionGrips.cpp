/*
 * Turns the box of the marked selection into handles on screen, and drags on them into affine maps
 * of the selection's records. The geometry functions give handle rectangles, scale factors and
 * maps, and the numeric panel uses two of them as well. A drag only previews a band while the
 * button is down; after that the selection file is read, mapped, saved and redrawn, and the box
 * and handles follow. Handles and bands are drawn in XOR mode, so a second drawing of the same
 * rectangles removes them. The flag of the tenth rectangle tells whether grips are up, so it must
 * be cleared only after they have been erased.
 */
#include "construct/SelectionGrips.h"

#include "construct/ConstructServices.h"
#include "construct/EditCommon.h"
#include "construct/InputRoutines.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/FrameAreas.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

TTransformPanelMemory TransformPanel;
VUMO_STATE(TransformPanel, Program);

void ResetTransformDialogState() {
    TransformPanel = TTransformPanelMemory{};
}

// ---- Geometry ----------------------------------------------------------------------------------

void GripReferencePoint(const TExtentsPairH2R& box, int grip, double& x, double& y) {
    // Column and row of the grip, counted from the top left: grip 6 gives c = 5 % 3 = 2 and k = 5
    // / 3 = 1, the middle of the right edge. World Y grows upwards, so row 0 takes Max.Y.
    const int c = (grip - 1) % 3, k = (grip - 1) / 3;
    x = c == 0 ? box.Min.X : c == 1 ? (double(box.Min.X) + box.Max.X) / 2 : box.Max.X;
    y = k == 0 ? box.Max.Y : k == 1 ? (double(box.Min.Y) + box.Max.Y) / 2 : box.Min.Y;
}

void ComputeGripBoxes(const TExtentsPairH2R& box, TButtonRect (&grips)[10]) {
    // Offsets of each handle's box from its point, left/top and right/bottom.
    static constexpr int kSpan[3][2] = {{-9, -1}, {-4, 4}, {1, 9}};
    for (int g = 1; g <= 9; ++g) {
        double x, y;
        GripReferencePoint(box, g, x, y);
        // A point outside the view keeps -10, which puts the handle at negative pixels: the right
        // column then spans -19 + 10 = -9 to -1. Its flag is set all the same.
        int16_t sx = -10, sy = -10;
        if (ClipOutcode(float(x), float(y)) == 0) WorldToScreen(float(x), float(y), sx, sy);
        const int c = (g - 1) % 3, k = (g - 1) / 3;
        TButtonRect& r = grips[g - 1];
        r.flag = 1;
        r.x1 = int16_t(sx + kSpan[c][0]), r.x2 = int16_t(sx + kSpan[c][1]);
        r.y1 = int16_t(sy + kSpan[k][0]), r.y2 = int16_t(sy + kSpan[k][1]);
    }
    // The box itself, each edge outside the view replaced by the view port's.
    const int16_t* vp = View.ViewPort;
    // Screen y grows downwards, so the top left pixel comes from Min.X and Max.Y.
    int16_t x1, y1, x2, y2;
    WorldToScreen(box.Min.X, box.Max.Y, x1, y1);
    WorldToScreen(box.Max.X, box.Min.Y, x2, y2);
    if (box.Min.X < View.ViewOriginX) x1 = int16_t(vp[0] - 1);
    if (box.Max.X > View.ViewMaxX) x2 = vp[2];
    if (box.Max.Y > View.ViewMaxY) y1 = int16_t(vp[1] - 1);
    if (box.Min.Y < View.ViewOriginY) y2 = vp[3];
    grips[9] = {1, x1, y1, x2, y2};
}

// The handles come before the box in the search, so a press where both lie goes to the handle.
// Elsewhere on the box the result is 10.
int GripUnder(const TButtonRect (&grips)[10], int x, int y) {
    for (int g = 0; g < 10; ++g) {
        const TButtonRect& r = grips[g];
        if (r.flag && x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return g + 1;
    }
    return 0;
}

namespace {
// How a grip pulls the box: scaleX and scaleY name the axes that change, right and top the edge
// that moves. The opposite edge stays fixed.
struct TGripDrag {
    bool right, scaleY, scaleX, top;
};
// Grips 5 and 10 have no scaling and would fall into the default; HandleGripPress sends them to
// the move instead.
TGripDrag GripDrag(int grip) {
    switch (grip) {
    case 1:
        return {false, true, true, true};
    case 2:
        return {false, true, false, true};
    case 3:
        return {true, true, true, true};
    case 4:
        return {false, false, true, false};
    case 6:
        return {true, false, true, false};
    case 7:
        return {false, true, true, false};
    case 8:
        return {false, true, false, false};
    default:
        return {true, true, true, false}; // 9
    }
}
} // namespace

// Each factor is the pointer's distance from the fixed edge over the box's extent. With X from 10
// to 30, grip 6 and the pointer at 40, sx = (40 - 10) / 20 = 1.5. A pointer beyond the fixed edge
// gives a negative factor, a mirror image. Width and height must not be zero on the axes scaled.
void GripScaleFactors(int grip, const TExtentsPairH2R& box, double mx, double my, double& sx,
                      double& sy) {
    const TGripDrag d = GripDrag(grip);
    const double w = double(box.Max.X) - box.Min.X, h = double(box.Max.Y) - box.Min.Y;
    sx = sy = 1;
    if (d.scaleX) sx = d.right ? (mx - box.Min.X) / w : (box.Max.X - mx) / w;
    if (d.scaleY) sy = d.top ? (my - box.Min.Y) / h : (box.Max.Y - my) / h;
    // The factor taken over keeps its sign: sx = 1.5 and sy = -0.5 make both -0.5, so the
    // selection is mirrored on both axes.
    if (d.scaleX && d.scaleY) {
        if (std::fabs(sx) >= std::fabs(sy))
            sx = sy;
        else
            sy = sx;
    }
}

// For an edge grip the factor of the other axis is 1, so the anchor chosen on that axis has no
// effect.
TAffine2D GripScaleMap(int grip, const TExtentsPairH2R& box, double sx, double sy) {
    const TGripDrag d = GripDrag(grip);
    return AffineScale(d.right ? box.Min.X : box.Max.X, d.top ? box.Min.Y : box.Max.Y, sx, sy);
}

TAffine2D TransformPanelMap(uint8_t function, uint8_t mode, uint8_t grip, double x, double y,
                            double z, const TExtentsPairH2R& box) {
    double rx, ry;
    GripReferencePoint(box, grip, rx, ry);
    constexpr double kDegree = std::numbers::pi / 180;
    switch (function) {
    case 1:
        // In absolute mode x and y are the target of the reference point. With the point at 10 and
        // a target of 25 the shift is 15.
        if (mode == 2) x -= rx, y -= ry;
        return AffineMove(x, y);
    case 2:
        // Here x is the angle in degrees, and y and z are the centre, counted from the reference
        // point in relative mode.
        return mode == 1 ? AffineRotate(y + rx, z + ry, x * kDegree)
                         : AffineRotate(y, z, x * kDegree);
    case 3:
        return AffineScale(rx, ry, x / 100, y / 100);
    case 4: {
        // Wanted size over present size. An extent of 0.0001 or less takes factor 0 instead of a
        // division by almost nothing.
        const double w = double(box.Max.X) - box.Min.X, h = double(box.Max.Y) - box.Min.Y;
        return AffineScale(rx, ry, w <= 0.0001 ? 0 : x / w, h <= 0.0001 ? 0 : y / h);
    }
    case 5: {
        const double c1 = std::cos(x * kDegree), c2 = std::cos(y * kDegree);
        const double tx = c1 == 0 ? 0 : std::tan(x * kDegree);
        const double ty = c2 == 0 ? 0 : std::tan(y * kDegree);
        // x' = x - (y - ry) tx, then y' = y + (x' - rx) ty with the new x'.
        TAffine2D first;
        // With x = 45 and y = 0, tx is 1: a point 10 above the reference point moves 10 to the
        // left, and points level with it stay.
        first.B = -tx;
        first.C = tx * ry;
        TAffine2D second;
        second.D = ty;
        second.F = -ty * rx;
        return AffineThen(first, second);
    }
    default:
        return TAffine2D{};
    }
}

// ---- Grips in the view -------------------------------------------------------------------------

namespace {

// Toggles the eight outer handles; the centre and the box have no mark of their own. To erase,
// call it with the same rectangles as before, so erase first and recompute afterwards.
void DrawGripHandles(const TButtonRect (&grips)[10]) {
    if (!Params.SelectionGripsOn) return;
    HideMouseCursor();
    SetFillStyle(1, Gfx.XorColor); // before the mode: it resets the raster operation
    SetDrawModeColour(7, Gfx.XorColor);
    for (int g = 0; g < 9; ++g)
        if (g != 4 && grips[g].flag)
            DrawRectangle(grips[g].x1, grips[g].y1, grips[g].x2, grips[g].y2);
    ResetDrawMode();
}

void ClearGrips(TButtonRect (&grips)[10]) {
    for (TButtonRect& g : grips) g.flag = 0;
}

// Toggles the dashed frame, so each band drawn needs a second call with the same rectangle. The
// line style is put back for later drawing.
void DrawRubberBand(const TButtonRect& r) {
    HideMouseCursor();
    SetLineStyle(4, 0x3333, 1);
    SetDrawModeColour(7, Gfx.XorColor);
    DrawFrame(r.x1, r.y1, r.x2, r.y2);
    SetLineStyle(0, 0xFFFF, 1);
    ResetDrawMode();
}

// Works on a scratch set, so the caller's grips stay as they are during a drag.
TButtonRect ScreenBox(const TExtentsPairH2R& box) {
    TButtonRect g[10];
    ComputeGripBoxes(box, g);
    return g[9];
}

// Shows the grips of the box (drawing them).
void ShowGripsOf(TButtonRect (&grips)[10], const TExtentsPairH2R& box) {
    ComputeGripBoxes(box, grips);
    DrawGripHandles(grips);
}

// The erasing needs the old coordinates and so comes before the transform. The new records are
// drawn only once they have been saved.
void ApplyToSelection(const TAffine2D& m, bool erase) {
    TPath sel = ReadSelectionFile();
    if (erase) EraseRecords(sel);
    TransformRecords(sel, m);
    if (!SaveRecords(SelectionFileName().view(), sel, false)) {
        ShowErrorByNumber(8);
        return;
    }
    DrawRecordsInColour(sel, kSelectionColour);
}

// Both the factors and the band are worked out from the original box at each step, so rounding
// does not build up during the drag.
void DragScaleGrip(int grip, TExtentsPairH2R& box, TButtonRect (&grips)[10], bool takeUndo) {
    DrawGripHandles(grips); // erased while dragging
    TExtentsPairH2R band = box;
    DrawRubberBand(ScreenBox(band));
    const TGripDrag d = GripDrag(grip);
    double sx = 1, sy = 1;
    while (GetMouseButtons() == 2) {
        TrackMouseInView();
        TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        SnapToGuideLines(p);
        double nx, ny;
        GripScaleFactors(grip, box, p.X, p.Y, nx, ny);
        if (nx == sx && ny == sy) continue;
        // Takes the old band off while the variable still holds its coordinates.
        DrawRubberBand(ScreenBox(band));
        sx = nx, sy = ny;
        band = box;
        if (d.scaleX) {
            // With X from 10 to 30, the right edge moving and sx = 1.5, the new edge is 10 + 20 *
            // 1.5 = 40. A negative factor puts it beyond the anchor.
            const float anchor = d.right ? box.Min.X : box.Max.X;
            (d.right ? band.Max.X : band.Min.X) =
                float(anchor + ((d.right ? box.Max.X : box.Min.X) - anchor) * sx);
        }
        if (d.scaleY) {
            const float anchor = d.top ? box.Min.Y : box.Max.Y;
            (d.top ? band.Max.Y : band.Min.Y) =
                float(anchor + ((d.top ? box.Max.Y : box.Min.Y) - anchor) * sy);
        }
        DrawRubberBand(ScreenBox(band));
    }
    // The snapshot has to hold the records as they were, so it precedes ApplyToSelection.
    if (takeUndo) SaveUndoSnapshot(UndoSelection | UndoActiveLayer);
    DrawRubberBand(ScreenBox(band));
    if (sx != 1 || sy != 1) ApplyToSelection(GripScaleMap(grip, box, sx, sy), true);
    // A mirrored band has Min and Max exchanged, so the box is measured anew from the file.
    GetFileExtents2D(SelectionFileName().view(), true, box);
    ShowGripsOf(grips, box);
}

void DragMoveSelection(TExtentsPairH2R& box, TButtonRect (&grips)[10], bool takeUndo) {
    const float x0 = View.MouseWorldPoint.X, y0 = View.MouseWorldPoint.Y;
    DrawGripHandles(grips);
    TExtentsPairH2R band = box;
    DrawRubberBand(ScreenBox(band));
    int16_t lastX = Cursor.MouseX, lastY = Cursor.MouseY;
    while (GetMouseButtons() == 2) {
        TrackMouseInView();
        if (Cursor.MouseX == lastX && Cursor.MouseY == lastY) continue;
        lastX = Cursor.MouseX, lastY = Cursor.MouseY;
        float dx = View.MouseWorldPoint.X - x0, dy = View.MouseWorldPoint.Y - y0;
        // With Ctrl held the move keeps to one axis: the smaller part is dropped, so dx = 5 and dy
        // = -2 become 5 and 0.
        if (!IsCtrlUp()) (std::fabs(dx) < std::fabs(dy) ? dx : dy) = 0;
        DrawRubberBand(ScreenBox(band));
        band = box;
        band.Min.X += dx, band.Max.X += dx, band.Min.Y += dy, band.Max.Y += dy;
        SnapRectToGuideLines(band);
        DrawRubberBand(ScreenBox(band));
    }
    if (takeUndo) SaveUndoSnapshot(UndoSelection | UndoActiveLayer);
    DrawRubberBand(ScreenBox(band));
    // The shift is read from the snapped band and not from the pointer, so the records land where
    // the band was shown.
    const double dx = double(band.Min.X) - box.Min.X, dy = double(band.Min.Y) - box.Min.Y;
    if (dx != 0 || dy != 0) ApplyToSelection(AffineMove(dx, dy), true);
    box = band;
    ShowGripsOf(grips, box);
}

} // namespace

// True means that the press has been used up and the button is up again. With Shift held, no grips
// shown or the pointer off the box, the press is left to the caller.
bool HandleGripPress(TButtonRect (&grips)[10], TExtentsPairH2R& box, bool takeUndo) {
    if (!IsShiftUp() || !grips[9].flag || GetMouseButtons() != 2) return false;
    int grip = GripUnder(grips, Cursor.MouseX, Cursor.MouseY);
    if (grip == 0) return false;
    if (!Params.SelectionGripsOn) {
        WaitMouseRelease(); // the click is taken, and nothing follows it
        return true;
    }
    // GripScaleFactors divides by width and height, so a selection that is practically a line or a
    // point can only be moved.
    if (box.Max.X - box.Min.X < 0.0001f || box.Max.Y - box.Min.Y < 0.0001f) grip = 10;
    if (grip == 5 || grip == 10)
        DragMoveSelection(box, grips, takeUndo);
    else
        DragScaleGrip(grip, box, grips, takeUndo);
    WaitMouseRelease();
    return true;
}

// ---- The main loop's grips ---------------------------------------------------------------------

void UpdateSelectionGrips() {
    TSelectionGripState& s = SelectionGrips;
    if (s.Grips[9].flag) DrawGripHandles(s.Grips); // erase the old ones first
    ClearGrips(s.Grips);
    s.GripsPending = 0;
    if (!Drawing.MarkActive || VectorFileRecordCount(SelectionFileName().view()) <= 0) return;
    GetFileExtents2D(SelectionFileName().view(), true, s.Box);
    ShowGripsOf(s.Grips, s.Box);
}

void HideSelectionGrips() {
    TSelectionGripState& s = SelectionGrips;
    if (s.Grips[9].flag) DrawGripHandles(s.Grips);
    ClearGrips(s.Grips);
}

// Clears only the box's flag, unlike HideSelectionGrips. That is enough to stop presses, as
// HandleGripPress tests it first.
void EraseSelectionGrips() {
    TSelectionGripState& s = SelectionGrips;
    if (!s.Grips[9].flag) return;
    DrawGripHandles(s.Grips);
    s.Grips[9].flag = 0;
}

bool DragSelectionGrip() {
    return HandleGripPress(SelectionGrips.Grips, SelectionGrips.Box, true);
}

// Each pass ends with the grips rebuilt after a drag or a panel run, because either may have
// changed the records.
void TransformSelectionInteractively() {
    TSelectionGripState& s = SelectionGrips;
    WaitMouseRelease();
    UpdateSelectionGrips();
    for (;;) {
        TrackMouseInView();
        if (TrackedKey(KeyTab) || TrackedKey(KeySpace)) {
            HideSelectionGrips();
            // A duplicate would leave the original behind in the active layer.
            TransformSelectionNumerically(s.Grips, s.Box, false);
            UpdateSelectionGrips();
            continue;
        }
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 4) break;
        if (buttons == 2) {
            // A press that no grip takes is waited out, or the next pass would see it again.
            if (!HandleGripPress(s.Grips, s.Box, false)) WaitMouseRelease();
            UpdateSelectionGrips();
        }
    }
    WaitMouseRelease();
    HideSelectionGrips();
}

} // namespace vumo
