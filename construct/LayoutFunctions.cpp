/*
 * Scales, distorts or rotates whole layer files by loading their records, mapping them and writing
 * them back, then carries text lines along with the same map. The shared Layout state steers most
 * of it: its switch selects all layers or the active one, and its code and name must be set before
 * a journal line is written. Commands merge the selection and check the content first, take the
 * undo step before the first file is written, and redraw last. Rotation differs in reading its
 * scope from flags, so it can also turn the selection file.
 */
#include "construct/LayoutFunctions.h"

#include "construct/DrawingTextLines.h"
#include "construct/SelectionTransforms.h"
#include "construct/Transform.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/DrawingAids.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

TLayoutState Layout;
VUMO_STATE(Layout, Drawing);

// Depth is scaled apart from the planar map, because that map has factors for X and Y only. With
// fz 2, an OpLine3D record at Z 1.5 ends at 3; the Z of records with other op codes is not
// multiplied.
void ScaleDrawingRecords(std::vector<TVectorRecord>& records, double fx, double fy, double fz) {
    TransformRecords(records, AffineScale(0, 0, fx, fy));
    for (TVectorRecord& r : records)
        if (r.Op == OpLine3D) r.Z = static_cast<float>(r.Z * fz);
}

// Zero and negative input end at 0.001, so a factor can neither collapse the drawing onto a line
// nor mirror it; 5000 becomes 1000.
float ClampDistortionFactor(float f) {
    return std::clamp(f, 0.001f, 1000.0f);
}

// Layer 0 counts as a layer and HighestLayer is included, so HighestLayer 3 gives four numbers.
// Existence is not checked here, so callers skip files without records.
std::vector<int16_t> LayoutLayers() {
    std::vector<int16_t> out;
    if (Layout.LayoutAllLayers == 1)
        for (int16_t n = 0; n <= LayerFiles.HighestLayer; ++n) out.push_back(n);
    else
        out.push_back(LayerFiles.ActiveLayer);
    return out;
}

int16_t LayoutTextLayer() {
    return Layout.LayoutAllLayers == 1 ? int16_t{-1} : LayerFiles.ActiveLayer;
}

// The outputs may come in uninitialised, since the first box found overwrites them and later boxes
// only widen it. If neither records nor text lines give a box, the work area is returned, so
// callers always get four values.
void LayoutDataBox(bool withText, double& x0, double& y0, double& x1, double& y1) {
    bool any = false;
    auto widen = [&](double a, double b, double c, double d) {
        if (!any) x0 = a, y0 = b, x1 = c, y1 = d;
        x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
        any = true;
    };
    if (Layout.LayoutAllLayers == 1) {
        TAreaRect area;
        GetVisibleLayersExtents(0x80, area);
        // An extent still at its empty start value means that no data was found; letting it
        // through would blow the box up to the limits.
        if (area.lowerLeft.X != kEmptyExtentsMin && area.upperRight.X != -kEmptyExtentsMin &&
            area.lowerLeft.Y != kEmptyExtentsMin && area.upperRight.Y != -kEmptyExtentsMin)
            widen(area.lowerLeft.X, area.lowerLeft.Y, area.upperRight.X, area.upperRight.Y);
    } else {
        std::vector<TVectorRecord> records;
        TBox2D box;
        // For a single layer the box is computed from the records themselves, not from the extents
        // of the visible layers.
        if (LoadRecords(CurrentLayerFileName().view(), records) && PathBox(records, box))
            widen(box.x0, box.y0, box.x1, box.y1);
    }
    TTextLinesBox text;
    if (withText && TextLinesBox(LayoutTextLayer(), text))
        widen(text.x0, text.y0, text.x1, text.y1);
    if (!any) {
        const TAreaRect& w = View.WorkArea;
        x0 = w.lowerLeft.X, y0 = w.lowerLeft.Y, x1 = w.upperRight.X, y1 = w.upperRight.Y;
    }
}

// Takes no undo step and asks nothing, so the caller must call SaveLayoutUndo first. A layer that
// cannot be written ends the loop with error 8.
void TransformLayout(const TAffine2D& m, bool texts) {
    for (int16_t n : LayoutLayers()) {
        const Str255 file = LayerFileName(n);
        if (VectorFileRecordCount(file.view()) <= 0) continue;
        if (!TransformRecordFile(file.view(), m)) {
            ShowErrorByNumber(8);
            break;
        }
    }
    if (texts) TransformTextLines(LayoutTextLayer(), m);
    RefreshAllLayerCounts();
}

// extra adds further undo parts to the same step; MoveToReferencePoint passes UndoWorkArea so that
// one undo restores drawing and work area together.
void SaveLayoutUndo(uint16_t extra) {
    SaveUndoSnapshot(static_cast<uint16_t>(
        (Layout.LayoutAllLayers == 1 ? UndoAllLayers : UndoActiveLayer) | UndoTextLines | extra));
}

void LayoutJournal(std::string_view details) {
    WriteLogEntry(Layout.LayoutLogCode, Layout.LayoutLogName.str() + " . " + std::string(details));
}

namespace {

// The steps before a function: a pending selection merged, tool records agreed to, the undo
// step taken. False when the user refused.
bool PrepareLayout() {
    // The merge comes before the snapshot, so the saved state already contains the merged
    // selection. A refusal returns before any undo step is taken.
    MergeSelectionInto(CurrentLayerFileName());
    if (!ConfirmStripContent(CurrentLayerFileName().view(), CurrentLayerColour(), 1)) return false;
    SaveLayoutUndo();
    return true;
}

// Goes through ScaleDrawingRecords rather than TransformRecordFile, because the depth needs its
// own factor.
void ScaleLayers(double fx, double fy, double fz) {
    for (int16_t n : LayoutLayers()) {
        const Str255 file = LayerFileName(n);
        std::vector<TVectorRecord> records;
        if (!LoadRecords(file.view(), records) || records.empty()) continue;
        ScaleDrawingRecords(records, fx, fy, fz);
        if (!SaveRecords(file.view(), records, false)) {
            ShowErrorByNumber(8);
            break;
        }
    }
    RefreshAllLayerCounts();
}

void Journal(const Str255& details) {
    LayoutJournal(details.view());
}

void RedrawAfterLayout() {
    RedrawViewKind(2);
    DrawCommandBar();
}

} // namespace

// On success both marks stay on the screen and the caller must erase them by drawing them once
// more. On cancel none is left.
bool PickTwoPoints(TH2RRecord& first, TH2RRecord& second, uint8_t snap) {
    // The nearest vertex of the chosen data: the visible layers for snap 1 (a hidden layer is
    // not there to be measured), else the active layer or the selection.
    auto nearest = [snap](TH2RRecord& p) {
        TH2RRecord q{0, p.X, p.Y};
        if (snap == 1) {
            FindNearestOnLayers(q, 8);
        } else {
            int32_t index = 0;
            const Str255 file = snap == 2 ? SelectionFileName() : CurrentLayerFileName();
            FindNearestRecord(file.view(), q, index, 0);
        }
        // Without a vertex found, the point stays where it was clicked.
        if (q.Op != 0) p.X = q.X, p.Y = q.Y;
    };
    TH2RRecord* points[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        TH2RRecord& p = *points[i];
        InputPoint(GetText(i == 0 ? 11 : 12, -39), p);
        if (p.Op != 10 || GetMouseButtons() != 2) {
            // The mark of the first point is drawn a second time in exclusive-or, which removes
            // it.
            if (i == 1) DrawRecordBox({0, first.X, first.Y}, 3);
            DrawCommandBar();
            return false;
        }
        nearest(p);
        // The click must be over before the next prompt, or the same press could serve for the
        // second point too.
        WaitMouseRelease();
        HideMouseCursor();
        SetDrawModeColour(7, 12);
        DrawRecordBox({0, p.X, p.Y}, 3);
        ResetDrawMode();
    }
    DrawCommandBar();
    return true;
}

// The result lies within a quarter turn either way and does not depend on which end was picked
// first. From (0, 0) to (10, 10), kind 2 gives -45 degrees and kind 3 gives +45 degrees.
double AngleToAxis(int kind, const TH2RRecord& a, const TH2RRecord& b) {
    const bool swap = kind == 2 ? b.X < a.X : b.Y < a.Y;
    const TH2RRecord& p = swap ? b : a;
    const TH2RRecord& q = swap ? a : b;
    const double dx = double(q.X) - p.X, dy = double(q.Y) - p.Y;
    // A line already across the wanted axis turns by a quarter; a point gives no angle.
    if (std::fabs(dx) <= 0.00001 && std::fabs(dy) <= 0.00001) return 0;
    const double quarter = std::numbers::pi / 2;
    if (kind == 2) return std::fabs(dx) <= 0.00001 ? -quarter : -std::atan(dy / dx);
    return std::fabs(dy) <= 0.00001 ? quarter : std::atan(dx / dy);
}

// Takes its own undo step, and only when an angle worth turning by is known; cancelling or a zero
// angle leaves none. Callers merge a pending selection beforehand if it should turn too.
void RotateDrawing(uint8_t flags) {
    const int kind = flags & 3, centreKind = (flags >> 2) & 3, data = (flags >> 4) & 3;
    if (!ConfirmStripContent(CurrentLayerFileName().view(), CurrentLayerColour(), 2)) return;
    // Kept text lines turn with the drawing; the selection has none.
    bool texts = false;
    if (flags < 32 && HasTextLines()) {
        if (!AskConvertTextToGraphics()) return;
        // Asked again because the answer may have turned the lines into graphics; only lines still
        // kept need turning later.
        texts = HasTextLines();
    }
    std::vector<int16_t> layers;
    if (data == 1)
        for (int16_t n = 0; n <= LayerFiles.HighestLayer; ++n) layers.push_back(n);
    else if (data == 0)
        layers.push_back(LayerFiles.ActiveLayer);
    std::vector<Str255> files;
    for (int16_t n : layers) files.push_back(LayerFileName(n));
    if (data == 2) files.push_back(SelectionFileName());
    // The records of all files are gathered just to get one common box, so that every layer turns
    // about the same centre.
    std::vector<TVectorRecord> all;
    for (const Str255& f : files) {
        std::vector<TVectorRecord> v;
        LoadRecords(f.view(), v);
        all.insert(all.end(), v.begin(), v.end());
    }
    TBox2D box;
    if (!PathBox(all, box)) return;
    double angle = 0;
    TH2RRecord a{}, b{};
    if (kind == 1) {
        enum Item : int { kAngle, kItemCount };
        TDialogItem items[20];
        SetDialogItem(items[kAngle], GetText(1000, -20), 'S', 0, -360, 360, 9, 3);
        ParamDialogHelp(GetText(114, -39), items, kItemCount, Str255("DreheBild"), 0, 0);
        if (DialogEndCode(items) == EndCancel || std::fabs(items[kAngle].value) < 0.001f) return;
        Journal(GetText(1000, -20) + " " + FormatFloat(8, 3, items[kAngle].value).view());
        angle = items[kAngle].value * std::numbers::pi / 180;
    } else {
        if (!PickTwoPoints(a, b, static_cast<uint8_t>(data))) return;
        angle = AngleToAxis(kind, a, b);
    }
    // The default centre is the data's lower left corner for a typed angle and the first picked
    // point for a picked line.
    double cx = kind == 1 ? box.x0 : a.X, cy = kind == 1 ? box.y0 : a.Y;
    if (centreKind == 1) cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    if (centreKind == 2)
        cx = (double(View.WorkArea.lowerLeft.X) + View.WorkArea.upperRight.X) / 2,
        cy = (double(View.WorkArea.lowerLeft.Y) + View.WorkArea.upperRight.Y) / 2;
    // Erases the marks left by PickTwoPoints. This comes before the test for a zero angle, so they
    // also vanish when nothing is turned.
    if (kind != 1) {
        HideMouseCursor();
        SetDrawModeColour(7, 12);
        DrawRecordBox({0, a.X, a.Y}, 3);
        DrawRecordBox({0, b.X, b.Y}, 3);
        ResetDrawMode();
    }
    if (std::fabs(angle) <= 0.00001) return;
    // The selection is undone with the active layer, so that an undo does not merge the turned
    // selection into it.
    SaveUndoSnapshot(data == 2   ? UndoActiveLayer | UndoSelection
                     : data == 1 ? UndoAllLayers | UndoTextLines
                                 : UndoActiveLayer | UndoTextLines);
    const TAffine2D turn = AffineRotate(cx, cy, angle);
    // Each file is read again, since the gathered records no longer show which layer they came
    // from.
    for (const Str255& f : files) {
        std::vector<TVectorRecord> v;
        LoadRecords(f.view(), v);
        TransformRecords(v, turn);
        if (!SaveRecords(f.view(), v, false)) {
            ShowErrorByNumber(8);
            break;
        }
    }
    if (texts && data != 2)
        TransformTextLines(data == 1 ? int16_t{-1} : LayerFiles.ActiveLayer, turn);
    RedrawAfterLayout();
}

void ScalePercentCommand() {
    Layout.LayoutLogCode = Program.CurrentCommand;
    if (!PrepareLayout()) return;
    float percent = 100, unused = 0;
    uint8_t end = 0;
    EditValuesDialog(GetText(105, -19), GetText(104, -9), percent, "", unused, "", unused, "",
                     unused, 1, end);
    if (end == EndCancel) return;
    Journal(GetText(105, -19) + " = " + FormatFloat(8, 3, percent).view());
    // The sign is dropped, so -50 acts like 50 and gives 0.5. The factor applies to X, Y and depth
    // alike, about the origin.
    const double f = std::fabs(percent / 100.0);
    ScaleLayers(f, f, f);
    const auto factor = static_cast<float>(f);
    // An even scale needs no question about the text lines; they take the same factor about the
    // same origin.
    MoveOrScaleTextLines(LayoutTextLayer(), {0, 0, 0}, {0, factor, factor}, TextLinesScale);
    RedrawAfterLayout();
}

void DistortXYZCommand() {
    Layout.LayoutLogCode = Program.CurrentCommand;
    if (!PrepareLayout()) return;
    if (HasTextLines() && !AskConvertTextToGraphics()) return;
    auto g = ReadGroup<TDistortionFactors>();
    uint8_t end = 0;
    float unused = 0;
    EditValuesDialog(GetText(108, -19), GetText(109, -9), g.X, GetText(110, -9), g.Y,
                     GetText(111, -9), g.Z, "", unused, 3, end);
    if (end == EndCancel) return;
    // Held to the range before storing, so the saved settings, the journal and the scaling all use
    // the same values.
    g.X = ClampDistortionFactor(g.X);
    g.Y = ClampDistortionFactor(g.Y);
    g.Z = ClampDistortionFactor(g.Z);
    WriteGroup(g);
    Journal(GetText(109, -9) + " " + FormatFloat(8, 3, g.X).view() + "; " +
            GetText(110, -9).view() + " " + FormatFloat(8, 3, g.Y).view() + "; " +
            GetText(111, -9).view() + " " + FormatFloat(8, 3, g.Z).view());
    // Three factors of 1 are still stored and journaled, but no layer file is rewritten.
    if (g.X == 1 && g.Y == 1 && g.Z == 1) return;
    ScaleLayers(g.X, g.Y, g.Z);
    // Kept text lines are distorted with the drawing.
    if (HasTextLines()) TransformTextLines(LayoutTextLayer(), AffineScale(0, 0, g.X, g.Y));
    RedrawAfterLayout();
}

} // namespace vumo
