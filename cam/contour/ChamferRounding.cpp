// Command 714: an edge along the working contours machined by the radius correction at a fixed
// offset: a chamfer with a V-shaped tool in one pass (its size given by width or by depth), or
// a rounding with a ball-nosed tool in passes along a quarter circle.
#include "cam/contour/CamOpDialogItems.h"
#include "cam/contour/ContourOperations.h"
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HIconMenu.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// The values equal the menu positions that ChamferRounding compares and casts, so the order of the
// menu entries and these numbers must change together.
enum TEdgeKind { ChamferByWidth = 1, ChamferByDepth = 2, Rounding = 3 };

double Rad(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The five items of the chamfer or rounding dialog; the values come back into the record.
uint8_t EdgeDialog(TEdgeKind kind, TCamOpSettings& s) {
    const bool rounding = kind == Rounding;
    const char* picture = kind == ChamferByWidth   ? "Fase_B1.GIF"
                          : kind == ChamferByDepth ? "Fase_B2.GIF"
                                                   : "Fase_B3.GIF";
    enum Item : int { kTool, kTargetLayer, kMillingDirection, kEdgeSize, kEdgeDetail, kItemCount };
    TDialogItem items[20];
    SetToolItem(items[kTool], rounding ? s.RoundingTool : s.ChamferTool);
    SetTargetLayerItem(items[kTargetLayer], s.TargetLayer);
    SetCorrectionItem(items[kMillingDirection], TCorrectionItem::MillingDirection,
                      s.MillingDirection);
    const int16_t sizeLabel = rounding ? 4200 : kind == ChamferByWidth ? 4197 : 4198;
    // Both chamfer kinds share the field ChamferWidth: it holds a width for ChamferByWidth and a
    // depth for ChamferByDepth, and AskChamfer tells the two apart.
    SetDialogItem(items[kEdgeSize], GetText(sizeLabel, -39), 'S',
                  rounding ? s.RoundingRadius : s.ChamferWidth, 0.1f, 10, 8, 3);
    if (rounding)
        SetDialogItem(items[kEdgeDetail], GetText(4201, -39), 'I',
                      static_cast<float>(s.RoundingSteps), 2, 30);
    else
        SetDialogItem(items[kEdgeDetail], GetText(4199, -39), 'S', s.ChamferExtraDepth, 0.1f, 10, 8,
                      3);
    // Only the size and detail rows get the picture of the edge kind; the first three rows were
    // filled by shared helpers.
    for (int k = 3; k < 5; ++k) SetPicture(items[k], picture, 203, 123);
    Str255 title;
    GetTextIndented(757, -39, title);
    uint8_t code = 0;
    ParamDialog(Str255(rounding ? "Abrundung/Rounding " : "Fase/Bevel ") + title, items, kItemCount,
                5, 0, code);
    // Any other end code leaves the record as it was, because the values are copied only below
    // this test.
    if (code != kConfirmed) return code;
    const int16_t tool = static_cast<int16_t>(std::lround(items[kTool].value));
    (rounding ? s.RoundingTool : s.ChamferTool) = tool;
    // A layer number out of range is clamped without a message and without showing the dialog
    // again.
    s.TargetLayer = static_cast<int16_t>(
        std::clamp<long>(std::lround(items[kTargetLayer].value), 0, LayerFiles.HighestLayer));
    s.MillingDirection = static_cast<int16_t>(std::lround(items[kMillingDirection].value));
    if (rounding) {
        s.RoundingRadius = items[kEdgeSize].value;
        s.RoundingSteps = static_cast<int32_t>(std::lround(items[kEdgeDetail].value));
    } else {
        s.ChamferWidth = items[kEdgeSize].value;
        s.ChamferExtraDepth = items[kEdgeDetail].value;
    }
    return code;
}

// The fields every pass shares, set in the record in memory after it was stored.
void PrepareEdgePasses(TCamOpSettings& s, int16_t tool) {
    // With the switch at 'J' and a tool number of 0 or more, RunCorrectionPass puts a tool block
    // in front of each pass. These values overwrite user settings, so the record must be stored
    // before this call.
    s.ToolNumber = tool;
    s.SaveWithTool = 'J';
    s.RaisedSunk = 1;
    s.CorrectionMode = 1;
    s.ClearingMethod = 4;
    s.DeleteOriginal = 'N';
}

// Asks until the chamfer fits its tool; false when cancelled.
bool AskChamfer(TEdgeKind kind, TCamOpSettings& s, TToolRecord& tool, float& offset) {
    for (;;) {
        if (EdgeDialog(kind, s) != kConfirmed) return false;
        GetTool(s.ChamferTool, tool);
        // Written as a negation so that NaN is turned away too; exactly 5 passes.
        if (!(tool.FWi >= 5.0f)) {
            ShowError(GetText(4202, -40));
            continue;
        }
        // A width becomes a depth by dividing by the flank slope, then the extra depth is added.
        // With slope 0.5, width 2 and extra depth 1 the depth is 2 / 0.5 + 1 = 5; a size of 2
        // given as depth makes 2 + 1 = 3.
        const double t = TToolShape::Of(tool).FlankSlope();
        const double depth =
            (kind == ChamferByWidth ? s.ChamferWidth / t : s.ChamferWidth) + s.ChamferExtraDepth;
        if (depth > tool.FEt) {
            ShowError(GetText(4203, -40));
            continue;
        }
        // Going deeper by the extra depth widens the cut by slope times that depth, so the path
        // moves aside by the same amount and the chamfer keeps its size: 0.5 * 1 = 0.5 in the
        // example above.
        offset = static_cast<float>(t * s.ChamferExtraDepth);
        // The test above needs the FEt that GetTool delivered, so the computed depth replaces it
        // only here, in the record the caller passes on to the correction.
        tool.FEt = static_cast<float>(depth);
        return true;
    }
}

// Asks until the rounding fits its tool; false when cancelled.
bool AskRounding(TCamOpSettings& s, TToolRecord& tool) {
    for (;;) {
        if (EdgeDialog(Rounding, s) != kConfirmed) return false;
        GetTool(s.RoundingTool, tool);
        if (!(tool.FrK >= 0.1f)) {
            ShowError(GetText(4204, -40));
            continue;
        }
        if (tool.FWi > 0) {
            ShowError(GetText(4205, -40));
            continue;
        }
        // At least one step is assumed, which keeps the angle below within the quarter circle.
        const int32_t n = std::max(1, +s.RoundingSteps);
        const double step = 90.0 / (n + 2), r = s.RoundingRadius + tool.FrK;
        // Tests the last and deepest pass with the formula of RoundingPasses, so both must change
        // together. Radius 2, FrK 1 and 4 steps give a step of 15 degrees, a last angle of 60 and
        // a depth of (1 - 0.5) * 3 = 1.5.
        if ((1 - std::cos(Rad(n * step))) * r > tool.FEt) {
            ShowError(GetText(4203, -40));
            continue;
        }
        return true;
    }
}

void Chamfer(TEdgeKind kind, TCamOpSettings& s) {
    TToolRecord tool{};
    float offset = 0;
    if (!AskChamfer(kind, s, tool, offset)) return;
    WriteParamGroup(kCamOpGroup, s);
    PrepareEdgePasses(s, s.ChamferTool);
    // Set directly before the pass, since RunCorrectionPass puts FixedOffset back to -1 when it is
    // done.
    s.FixedOffset = offset;
    SaveUndoSnapshot(UndoSelection | UndoAllLayers | UndoTextLines);
    RunCorrectionPass(s, tool);
}

void Round(TCamOpSettings& s) {
    TToolRecord tool{};
    if (!AskRounding(s, tool)) return;
    WriteParamGroup(kCamOpGroup, s);
    PrepareEdgePasses(s, s.RoundingTool);
    // One snapshot is taken before the first pass, so it holds the state before the whole rounding
    // and not that between two passes.
    SaveUndoSnapshot(UndoSelection | UndoAllLayers | UndoTextLines);
    for (const TRoundingPass& pass : RoundingPasses(s.RoundingRadius, tool.FrK, s.RoundingSteps)) {
        // Side, offset and depth differ from pass to pass and are all set anew; the offset would
        // otherwise be the -1 left by the pass before.
        s.RaisedSunk = pass.Sunk ? 2 : 1;
        s.FixedOffset = pass.Offset;
        tool.FEt = pass.Depth;
        RunCorrectionPass(s, tool);
    }
}

} // namespace

std::vector<TRoundingPass> RoundingPasses(float radius, float ballRadius, int32_t steps) {
    std::vector<TRoundingPass> passes;
    // Two more divisions than steps keep the passes off both ends of the quarter circle. Radius 2,
    // ball radius 1 and 4 steps give 15, 30, 45 and 60 degrees, with signed offsets of about
    // -1.22, -0.5, 0.12 and 0.60 and depths of 0.10, 0.40, 0.88 and 1.5.
    const double step = 90.0 / (steps + 2), r = radius + ballRadius;
    for (int32_t k = 1; k <= steps; ++k) {
        const double a = Rad(k * step);
        double offset = std::sin(a) * r - radius;
        const bool sunk = offset < 0;
        // The sign has moved into sunk, so only the size remains; the floor of 0.01 keeps the
        // offset positive for a pass that falls right on the contour.
        offset = std::max(std::abs(offset), 0.01);
        passes.push_back(
            {static_cast<float>(offset), static_cast<float>((1 - std::cos(a)) * r), sunk});
    }
    return passes;
}

void ChamferRounding() {
    PendingErrorCode = Code(ErrorCode::None);
    if (!FetchWorkingContours()) return;
    if (ConfirmStripContent(SelectionFileName().view(), 12, 7)) {
        TCamOpSettings s{};
        ReadParamGroup(kCamOpGroup, s);
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        const int choice =
            ChooseIconMenuEntry(GetText(4193, -39), x, static_cast<int16_t>(std::max(0, y - 32)),
                                {{GetText(4194, -20), "_FASEA"},
                                 {GetText(4195, -20), "_FASEB"},
                                 {GetText(4196, -20), "_FASERAD"}},
                                1);
        // A choice outside the three entries runs neither branch and goes straight on to putting
        // the contours back.
        if (choice == ChamferByWidth || choice == ChamferByDepth)
            Chamfer(static_cast<TEdgeKind>(choice), s);
        else if (choice == Rounding)
            Round(s);
    }
    // Every pass worked on the same contours; a selection goes back into its layer now.
    MergeSelectionIntoActiveLayer();
    PendingErrorCode = Code(ErrorCode::None);
    RedrawViewKind(2);
}

} // namespace vumo
