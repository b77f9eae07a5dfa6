/*
 * Makes tool paths for inlays from the working contours: InlayShoulder cuts an outline and a
 * stepped shoulder with up to two tools, InlayClearing clears the area at an outline with one.
 * Both orient and thin the contours, turn them where the milling direction asks for it, and get
 * their outlines from OffsetOutAndBack. The steps pass data on through fixed work files that later
 * steps overwrite, so their order matters. PendingErrorCode carries failures between them and is
 * reset at set points. The target layer is made active for the writing, and the former one is
 * restored before the source contours are dealt with.
 */
#include "cam/contour/InlayMilling.h"

#include "cam/HatchWorkRun.h"
#include "cam/contour/CamOpDialogItems.h"
#include "cam/contour/ContourOperations.h"
#include "cam/tools/ToolTable.h"
#include "kernel/OffsetEngine.h"
#include "kernel/PathOrder.h"
#include "kernel/ToolBlocks.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

// The shortest-travel sort of a path file, with its work files and notices, is the drawing's
// path sort.
#include "construct/PathSort.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Set when the tool and its offset leave nothing to machine; cleared without a message.
constexpr int32_t kNothingToMachine = Code(ErrorCode::ToolTooWide);

Str255 Work(const char* name) {
    return WorkFile(name);
}

// A file with a single record counts as empty here, so there must be at least two before a path is
// taken to exist.
bool Holds(std::string_view file) {
    return VectorFileRecordCount(file) > 1;
}

// The work area in the form of a pair of extents records, lower left corner first. It serves as
// the hatch limits, as the measure for the offset working distance and as the extents of the
// shoulder's tool blocks.
TExtentsPairH2R WorkAreaBox() {
    TExtentsPairH2R box{};
    box.Min = TH2RRecord{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y};
    box.Max = TH2RRecord{OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y};
    return box;
}

Str255 FrameFile() {
    Str255 frame;
    GetFrameFileName(frame);
    return frame;
}

// Turns the contours around when climb milling meets a sunk inlay or conventional milling a
// raised one, so that the offset sides below cut on the right side of the material.
bool TurnContours(const TCamOpSettings& s) {
    // True when both comparisons agree, also when both are false: direction 1 with form 2 turns
    // the contours, and so does direction 2 with form 1, while 1 with 1 and 2 with 2 leave them.
    return (s.MillingDirection == 1) == (s.RaisedSunk == 2);
}

// The one-way records of the file as an array that the orderings test their links against.
struct TOwnedArray {
    TRecordArray a;
    TOwnedArray() = default;
    // Copying is barred because two owners would free the same record array twice.
    TOwnedArray(const TOwnedArray&) = delete;
    TOwnedArray& operator=(const TOwnedArray&) = delete;
    ~TOwnedArray() { FreeRecordArray(a); }
};

// Warnings about tools whose shape the offsets do not follow.
void WarnToolShape(const TToolRecord& tool) {
    // Both messages can appear for one tool, and neither stops the command.
    if (tool.FrK >= 0.001f) ShowInfo(GetText(1105, -40));
    if (tool.FWi >= 0.001f) ShowInfo(GetText(1505, -40) + "\r\n" + GetText(1263, -40));
}

} // namespace

// Starts from the stored correction group and overrides only the two angles and the side with the
// inlay's own values. The side is 1 for milling direction 2 and 0 otherwise; callers keep it
// aside, since OffsetOutAndBack changes it.
TCorrectionSettings InlayOffsetSettings(const TCamOpSettings& s) {
    TCorrectionSettings g{};
    ReadParamGroup(kCorrectionGroup, &g, sizeof g);
    // A damaged group 32 must not bring a rounding angle below 5 degrees to the offset engine.
    const float a = s.RoundingAngle >= 5.0f ? std::min(+s.RoundingAngle, 180.0f) : 5.0f;
    // The limited angle is 5 for an entry of 2, 90 for 90 and 180 for 200. A NaN fails the
    // comparison and also ends as 5, which a plain clamp would not ensure.
    g.A2 = a;
    g.A3 = a;
    g.GL = s.MillingDirection == 2 ? 1 : 0;
    return g;
}

// One offset of a whole file with a clear outcome: true means the target holds a path, false
// leaves an error pending, either the engine's own or PathImpossible when it ran through without
// writing anything. Source and target must be different files, because the target is emptied
// first.
bool OffsetPass(std::string_view source, std::string_view target,
                const TCorrectionSettings& settings, float distance) {
    CreateEmptyFile(target);
    PendingErrorCode = Code(ErrorCode::None);
    // The working distance grows with the drawing: on a large one the offsets need the room.
    OffsetContourFile(source, target, -1, settings, distance, kOffsetNoSharpCorners,
                      OffsetWorkDistance(WorkAreaBox(), distance));
    if (PendingErrorCode > 0) return false;
    // Only codes above 0 count as failures; others are dropped so that they do not reach a later
    // test.
    PendingErrorCode = Code(ErrorCode::None);
    if (Holds(target)) return true;
    PendingErrorCode = Code(ErrorCode::PathImpossible);
    return false;
}

// Offsets the contours by Y and then by 2 * X to the side opposite to g.GL, so a plain contour
// ends 2X + Y away. A negative Y goes to the g.GL side first: X 3 and Y -2 move 2 one way and 6
// back, ending at 4. With Y = O - X the result lies at X + O. VekAR10 holds the first offset and
// VekAR11 the second, which callers read afterwards. Unless X is tiny, g.GL is left on the
// opposite side.
void OffsetOutAndBack(std::string_view target, int16_t colour, float X, float Y,
                      TCorrectionSettings& g) {
    const Str255 a1 = SelectionFileName(), a10 = Work(kVekAR10), a11 = Work(kVekAR11);
    const uint8_t side = g.GL, other = side == 1 ? 0 : 1;
    // Without a usable width the contours themselves are the path, and Y is not looked at.
    if (std::fabs(X) <= 0.01f) {
        CopyVectorFileEx(a1.view(), target, CopyDraw, colour);
        return;
    }
    CreateEmptyFile(a10.view());
    PendingErrorCode = Code(ErrorCode::None);
    if (Y < 0) {
        g.GL = side;
        OffsetPass(a1.view(), a10.view(), g, -Y);
    } else if (Y > 0) {
        g.GL = other;
        OffsetPass(a1.view(), a10.view(), g, Y);
    } else {
        // With Y 0 there is no first offset, but the second pass still reads VekAR10, so the
        // contours are copied there.
        CopyVectorFileEx(a1.view(), a10.view(), CopyCreate, -1);
    }
    g.GL = other;
    CreateEmptyFile(a11.view());
    // When the first pass failed or gave nothing, the target gets no path and the error stays
    // pending for the caller to show.
    if (PendingErrorCode <= 0 && Holds(a10.view()) && OffsetPass(a10.view(), a11.view(), g, 2 * X))
        CopyVectorFileEx(a11.view(), target, CopyDraw, colour);
}

namespace {

// ---- Dialogs ---------------------------------------------------------------------------------

uint8_t InlayClearingDialogOnce(TCamOpSettings& s) {
    using C = TCorrectionItem;
    enum Item : int {
        kToolNumber,
        kTargetLayer,
        kPathOffset,
        kFinishAllowance,
        kRaisedSunk,
        kMillingDirection,
        kRoundingAngle,
        kDeleteOriginal,
        kSaveWithTool,
        kClearingMethod,
        kOverlapPercent,
        kHatchAngle,
        kItemCount
    };
    // Twelve of the twenty places are used. The count passed to the dialog is kItemCount, so a new
    // enum entry is included without a second constant.
    TDialogItem items[20];
    SetToolItem(items[kToolNumber], s.ToolNumber);
    SetTargetLayerItem(items[kTargetLayer], s.TargetLayer);
    SetCorrectionItem(items[kPathOffset], C::PathOffset, s.PathOffset);
    SetDialogItem(items[kFinishAllowance], GetText(2951, -39), 'S', s.FinishAllowance, -99.999f,
                  99.999f, 8, 3);
    SetPicture(items[kFinishAllowance], "CAM_Schlichtoffset_103x95.GIF", 103, 95);
    SetChoiceItem(items[kRaisedSunk], 1480, s.RaisedSunk, {GetText(572, -20), GetText(571, -20)});
    SetPicture(items[kRaisedSunk], "CAM_erh-vert_200x92.GIF", 200, 92);
    SetCorrectionItem(items[kMillingDirection], C::MillingDirection, s.MillingDirection);
    SetCorrectionItem(items[kRoundingAngle], C::RoundingAngle, s.RoundingAngle);
    SetDeleteOriginalItem(items[kDeleteOriginal], s.DeleteOriginal);
    SetSaveWithToolItem(items[kSaveWithTool], s.SaveWithTool);
    SetCorrectionItem(items[kClearingMethod], C::ClearingMethod, s.ClearingMethod);
    SetCorrectionItem(items[kOverlapPercent], C::OverlapPercent, s.OverlapPercent);
    SetCorrectionItem(items[kHatchAngle], C::HatchAngle, s.HatchAngle);
    Str255 title;
    GetTextIndented(757, -39, title);
    uint8_t code = 0;
    ParamDialog(GetText(2952, -39) + title, items, kItemCount, 5, 0, code);
    if (code != kConfirmed) return code;
    // Rounds instead of cutting off, so 2.999 gives 3. The range is not checked here;
    // InlayClearingDialog tests the layer before it is used.
    const auto whole = [&items](int k) {
        return static_cast<int16_t>(std::lround(items[k].value));
    };
    s.ToolNumber = whole(kToolNumber);
    s.TargetLayer = whole(kTargetLayer);
    s.PathOffset = items[kPathOffset].value;
    s.FinishAllowance = items[kFinishAllowance].value;
    s.RaisedSunk = whole(kRaisedSunk);
    s.MillingDirection = whole(kMillingDirection);
    s.RoundingAngle = std::clamp(items[kRoundingAngle].value, 5.0f, 180.0f);
    s.DeleteOriginal = SwitchChar(items[kDeleteOriginal].value);
    s.SaveWithTool = SwitchChar(items[kSaveWithTool].value);
    s.ClearingMethod = whole(kClearingMethod);
    s.OverlapPercent = items[kOverlapPercent].value;
    s.HatchAngle = items[kHatchAngle].value;
    return code;
}

// The settings of the inlay clearing; true when confirmed with a complete tool.
bool InlayClearingDialog(TCamOpSettings& s, TToolRecord& tool) {
    ReadParamGroup(kCamOpGroup, s);
    // A layer out of range brings a message and the dialog again, with the layer moved to the
    // nearest valid one and the other entries kept. Nothing is stored until the layer is valid.
    for (;;) {
        if (InlayClearingDialogOnce(s) != kConfirmed) return false;
        const int16_t layer = s.TargetLayer;
        if (layer >= 0 && layer <= LayerFiles.HighestLayer) break;
        ShowInfo(GetText(1513, -40) + "?\r\n" + GetText(1423, -40));
        s.TargetLayer = std::clamp<int16_t>(layer, 0, LayerFiles.HighestLayer);
    }
    // Stored before the tool check, so the entries are kept when the tool is incomplete, although
    // the caller then treats the result like a cancel.
    WriteParamGroup(kCamOpGroup, s);
    GetTool(s.ToolNumber, tool);
    return CheckToolComplete(tool, ToolNeedsAll);
}

// ---- Shoulder --------------------------------------------------------------------------------

// The area between the two outlines of "VekAR4.TMP" cleared at the distance into the layer's
// file: a ring, hatch lines inside it, both ordered with links that do not cross the outlines.
void InlayInnerClearing(const TCamOpSettings& s, int16_t layer, float x) {
    if (x <= 0.01f) return;
    const Str255 a4 = Work(kVekAR4), a10 = Work(kVekAR10), a11 = Work(kVekAR11);
    const int16_t colour = LayerColour(layer);
    CreateEmptyFile(a10.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    // VekAR4 is both source and result: its two outlines are oriented into VekAR10 and come back
    // reduced, replacing the raw ones that the caller collected.
    OrientPathsAppend(a4.view(), a10.view(), 0, false, true, orientProgress);
    ReducePathPoints(a10.view(), a4.view(), WorkFile(kVekAR2).view(), colour, 0.002f, -1, x);
    if (TurnContours(s)) ReversePaths(a4.view(), colour);
    // The side starts opposite to the one in InlayOffsetSettings and is flipped once more for a
    // raised inlay. For the values 1 and 2 this gives side 1 exactly when the outlines were turned
    // above: direction 1 with form 2 and direction 2 with form 1 give 1, the other two pairs 0.
    TCorrectionSettings g = InlayOffsetSettings(s);
    g.GL = s.MillingDirection != 2 ? 1 : 0;
    if (s.RaisedSunk == 1) g.GL = g.GL == 1 ? 0 : 1;
    PendingErrorCode = Code(ErrorCode::None);
    if (OffsetPass(a4.view(), a11.view(), g, x)) {
        // The ring is saved to VekAR10 first, because the hatch works on VekAR11 itself. Its lines
        // are added behind the ring below, so both go through the ordering together.
        CopyVectorFileEx(a11.view(), a10.view(), CopyCreate | CopyDraw, colour);
        const Str255 frame = FrameFile();
        THatchWorkRun run;
        PutPendingError(HatchVectorFile(a11.view(), frame.view(), true, x, 0, WorkAreaBox(), colour,
                                        run.Scratch, run.Progress));
        if (PendingErrorCode > 0)
            PendingErrorCode = Code(ErrorCode::None); // the ring alone still clears the edge
        CopyVectorFileEx(a11.view(), a10.view(), 0, -1);
        // The links are tested against both outlines, so that no feed move cuts through them.
        TOwnedArray outlines;
        LoadRecordArray(a4.view(), outlines.a);
        // VekAR11 is emptied to take the first ordering. The second one adds to the layer's file,
        // which already holds the tool block and the shoulder's outline.
        CreateEmptyFile(a11.view());
        OrderPathsNearestWithArray(a10.view(), a11.view(), outlines.a, 2 * x, colour, false, true);
        OrderPathsNearestWithArray(a11.view(), LayerFileName(layer).view(), outlines.a, 2 * x,
                                   colour, false, false);
    }
    // Outlines without data for a chain are passed over silently; other errors are shown, but the
    // command goes on.
    if (PendingErrorCode > 0 && PendingErrorCode != Code(ErrorCode::ChainNoData))
        ShowPendingError();
    PendingErrorCode = Code(ErrorCode::None);
    DrawCommandBar();
}

} // namespace

// Cuts the inlay outline with the first tool and, when shoulder width and depth are both above 0,
// the shoulder with the second tool in its own layer. The last outline of each tool is gathered in
// VekAR4, and InlayInnerClearing then clears the strip between them.
void InlayShoulder() {
    const Str255 contours = SelectionFileName(), parking = ParkingFileName(), a4 = Work(kVekAR4),
                 a11 = Work(kVekAR11), a12 = Work(kVekAR12);
    if (!RequireSelectionAfterToolCheck()) return;
    if (!ConfirmStripContent(contours.view(), 12, 7)) return;
    TCamOpSettings s{};
    TToolRecord first{}, second{};
    if (!InlayShoulderDialog(s, first, second)) {
        RedrawViewKind(2);
        return;
    }
    HideMouseCursor();
    // Taken before the selection is dropped and the layers are written, so that one undo step
    // covers the whole command.
    SaveUndoSnapshot(UndoSelection | UndoAllLayers);
    CreateEmptyFile(parking.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    // The oriented copy in the parking file has to be complete before the selection is dropped,
    // since the working contours are then written anew from it.
    OrientPathsAppend(contours.view(), parking.view(), 0, false, true, orientProgress);
    DropSelection();
    ReducePathPoints(parking.view(), contours.view(), WorkFile(kVekAR2).view(), 12, 0.0001f, -1,
                     1.0f);
    if (TurnContours(s)) ReversePaths(contours.view(), 12);
    PendingErrorCode = Code(ErrorCode::None);
    WarnToolShape(first);
    WarnToolShape(second);
    // A negative path offset can use up the tool: with FrS 3 and an offset of -3 the sum is 0 and
    // no path is made.
    if (first.FrS + s.PathOffset > 0.001f) {
        const float W1 = ToolWidthAtDepth(first), W2 = ToolWidthAtDepth(second);
        const float O = s.PathOffset, S = s.ShoulderWidth, F = s.FinishAllowance;
        const int16_t active = LayerFiles.ActiveLayer, target = s.TargetLayer;
        const int16_t colour = LayerColour(target);
        SetActiveLayer(target);
        // The first tool's block and paths are collected in VekAR12 and reach the target layer
        // only at the end. If both tools share one layer, the shoulder therefore stands before the
        // outline, and each block is patched while it is still the last in its file.
        CreateEmptyFile(a12.view());
        const bool withBlock = s.SaveWithTool == 'J' && s.ToolNumber >= 0;
        TToolBlock block{};
        int32_t start = 0;
        if (withBlock)
            AppendToolBlock(a12.view(), static_cast<uint16_t>(target), first, PathKindContour,
                            block, start);
        TCorrectionSettings g = InlayOffsetSettings(s);
        const uint8_t side = g.GL;
        // OffsetOutAndBack adds 2 * W1 to this value. With W1 3, O 0 and S 5, variant 2 gives -3
        // and a path 3 from the contour; otherwise it is 2 and the path lies at 8, the shoulder
        // width further out.
        const float E = s.InlayVariant == 2 ? O - W1 : S - W1 + O;
        // The allowance is a percentage of W1, and below about 1 there is no extra pass. With F 10
        // and W1 3 a first path runs 0.3 further away, and the finishing path follows it in the
        // file.
        if (F > 0.99f) {
            OffsetOutAndBack(a12.view(), colour, W1, E + W1 * F / 100, g);
            g.GL = side;
        }
        OffsetOutAndBack(a12.view(), colour, W1, E, g);
        g.GL = side;
        // VekAR11 still holds the finishing outline without a tool block. It has to be saved now
        // as the first edge of the shoulder area, because the second tool's offset overwrites that
        // file.
        CopyVectorFileEx(a11.view(), a4.view(), CopyCreate, -1);
        if (PendingErrorCode > 0) ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
        if (withBlock) PatchToolBlockAtEnd(a12.view(), WorkAreaBox(), block, start);
        if (S > 0 && s.ShoulderDepth > 0) {
            const int16_t layer = s.SecondLayer;
            SetActiveLayer(layer);
            // Set before the block is written, so that the block gets the shoulder's depth; only
            // this local copy of the tool changes.
            second.FEt = s.ShoulderDepth;
            const Str255 layerFile = LayerFileName(layer);
            const bool withSecond = s.SaveWithTool == 'J' && s.SecondTool >= 0;
            TToolBlock block2{};
            int32_t start2 = 0;
            if (withSecond)
                AppendToolBlock(layerFile.view(), static_cast<uint16_t>(layer), second,
                                PathKindContour, block2, start2);
            // The shoulder width goes into this outline in variant 2 and into the first tool's
            // outline otherwise, so the two always enclose the strip from opposite edges.
            const float Y = s.InlayVariant == 2 ? S - W1 + O : O - W2;
            OffsetOutAndBack(layerFile.view(), LayerColour(layer), W2, Y, g);
            g.GL = side;
            if (PendingErrorCode > 0) ShowPendingError();
            PendingErrorCode = Code(ErrorCode::None);
            CopyVectorFileEx(a11.view(), a4.view(), 0, -1);
            // The mean of both widths is the distance of the ring and the spacing of the hatch: 3
            // and 2 give 2.5.
            InlayInnerClearing(s, layer, (W1 + W2) / 2);
            if (withSecond) PatchToolBlockAtEnd(layerFile.view(), WorkAreaBox(), block2, start2);
            RefreshLayerCount(layer);
        }
        SetActiveLayer(target);
        CopyVectorFileEx(a12.view(), LayerFileName(target).view(), CopyDraw, colour);
        RefreshLayerCount(target);
        SetActiveLayer(active);
    } else {
        PendingErrorCode = kNothingToMachine;
    }
    // The source contours stay: the oriented copy goes back into the active layer.
    SelectActiveLayerContents();
    MergeSelectionIntoActiveLayer();
    // Also drops the code for nothing to machine, which is why that case ends without a message.
    PendingErrorCode = Code(ErrorCode::None);
    DrawCommandBar();
    RedrawViewKind(2);
}

// ---- Clearing --------------------------------------------------------------------------------

namespace {

// The inside of the outline in "VekAR3.TMP" cleared by the clearing method into "VekAR10.TMP"
// (method 2 writes its lines straight into the target layer's file).
void InlayClearInside(const TCamOpSettings& s, const TToolRecord& tool, TCorrectionSettings& g,
                      const TExtentsPairH2R& contourBox, float D) {
    // An error still pending from MakeOutline means there is no usable outline to clear against.
    if (PendingErrorCode > 0) return;
    const Str255 a1 = SelectionFileName(), a3 = Work(kVekAR3), a9 = Work(kVekAR9),
                 a10 = Work(kVekAR10), frame = FrameFile();
    const int16_t colour = LayerColour(s.TargetLayer);
    // The line spacing shrinks with the overlap: with FrS 3 it is 6 at 0 percent, 4.5 at 25 and 3
    // at 50. The ring step of method 3 is half of it, 2.25 at 25 percent.
    const float step = (2 - s.OverlapPercent / 50) * tool.FrS;
    const float angle = Radians(s.HatchAngle);
    const bool inside = s.RaisedSunk == 2;
    switch (s.ClearingMethod) {
    case 1:
        // The hatch runs on a copy, because CollectClearing still needs the outline in VekAR3.
        CopyVectorFileEx(a3.view(), a9.view(), CopyCreate, -1);
        {
            THatchWorkRun run;
            PutPendingError(HatchVectorFile(a9.view(), frame.view(), inside, step, angle,
                                            WorkAreaBox(), colour, run.Scratch, run.Progress));
        }
        CopyVectorFileEx(a9.view(), a10.view(), CopyCreate, -1);
        break;
    case 2:
        // Left empty on purpose: the lines go straight behind the tool block in the layer's file,
        // and CollectClearing then finds nothing to order and passes on the outline alone.
        CreateEmptyFile(a10.view());
        CopyVectorFileEx(a3.view(), a9.view(), CopyCreate, -1);
        {
            THatchWorkRun run;
            PutPendingError(HatchVectorFileAppend(a9.view(), LayerFileName(s.TargetLayer).view(),
                                                  frame.view(), colour, WorkAreaBox(), angle, step,
                                                  inside, run.Scratch, run.Progress));
        }
        break;
    case 3: {
        const float ringStep = (1 - s.OverlapPercent / 100) * tool.FrS;
        const float w = OffsetWorkDistance(WorkAreaBox(), ringStep);
        // The offset clearing works on VekAR1, so the outline replaces the contours there;
        // InlayClearing saves them beforehand when it needs them for a second outline.
        CopyVectorFileEx(a3.view(), a1.view(), CopyCreate, -1);
        CreateEmptyFile(a10.view());
        OffsetContours(a3.view(), g.GL, w, Radians(s.RoundingAngle), kOffsetSharpCorners36);
        if (PendingErrorCode > 0) return;
        // The limits cover both the work area and the contours grown by D + w. A contour starting
        // at X 10 with D 4 and w 2 reaches to 4; a work area starting at 0 moves that limit on to
        // 0.
        TExtentsPairH2R box = contourBox;
        const float grow = D + w;
        box.Min.X = std::min(box.Min.X - grow, +View.WorkArea.lowerLeft.X);
        box.Min.Y = std::min(box.Min.Y - grow, +View.WorkArea.lowerLeft.Y);
        box.Max.X = std::max(box.Max.X + grow, +View.WorkArea.upperRight.X);
        box.Max.Y = std::max(box.Max.Y + grow, +View.WorkArea.upperRight.Y);
        ClearByOffsets(a10.view(), frame.view(), inside, colour, box, g, w, ringStep, ringStep, w);
        break;
    }
    default:
        CreateEmptyFile(a10.view());
        break;
    }
}

// The clearing paths ordered into "VekAR12.TMP", the outline after them.
void CollectClearing(const TCamOpSettings& s, const TToolRecord& tool, const TRecordArray& outline,
                     bool forcedLinks) {
    // The outline array holds what "VekAR3.TMP" holds: that file follows the clearing.
    const Str255 a10 = Work(kVekAR10), a12 = Work(kVekAR12);
    const int16_t colour = LayerColour(s.TargetLayer);
    CreateEmptyFile(a12.view());
    // Without clearing paths the ordering is skipped, but the outline is still appended below, so
    // the edge is cut in either case.
    if (s.ClearingMethod >= 1 && s.ClearingMethod <= 3 && Holds(a10.view()))
        OrderPathsNearestWithArray(a10.view(), a12.view(), outline,
                                   (2 - s.OverlapPercent / 50) * tool.FrS, colour, forcedLinks,
                                   false);
    CopyVectorFileEx(Work(kVekAR3).view(), a12.view(), 0, -1);
}

// The outline in "VekAR3.TMP" for the offset Y, loaded as the array the orderings test against.
void MakeOutline(float W, float Y, TCorrectionSettings& g, TOwnedArray& outline) {
    const Str255 a3 = Work(kVekAR3);
    CreateEmptyFile(a3.view());
    OffsetOutAndBack(a3.view(), 13, W, Y, g);
    if (PendingErrorCode > 0) ShowPendingError();
    if (PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::None);
    // InlayClearing can call this twice with the same array, so the records of the first outline
    // are freed before the second is loaded.
    FreeRecordArray(outline.a);
    LoadRecordArray(a3.view(), outline.a);
}

} // namespace

// Clears with one tool and ends with the outline. MakeOutline writes the edge, InlayClearInside
// fills the area, CollectClearing joins both in VekAR12, and a last ordering adds them to the
// target layer behind the tool block.
void InlayClearing() {
    PendingErrorCode = Code(ErrorCode::None);
    // Noted before the contours are fetched and the selection dropped, because the end of the
    // command has to know whether they came from a selection or from the whole layer.
    const bool selection = Drawing.MarkActive != 0;
    if (!FetchWorkingContours()) return;
    const Str255 contours = SelectionFileName(), parking = ParkingFileName(), a12 = Work(kVekAR12);
    TCamOpSettings s{};
    TToolRecord tool{};
    bool run = ConfirmStripContent(contours.view(), 12, 7) && InlayClearingDialog(s, tool);
    if (run && !selection && s.DeleteOriginal == 'J' && s.TargetLayer == LayerFiles.ActiveLayer) {
        // Emptying the source layer would take the fresh path with it.
        ShowInfo(GetText(1921, -40));
        run = false;
    }
    if (!run) {
        DrawCommandBar();
        PendingErrorCode = Code(ErrorCode::None);
        RedrawViewKind(2);
        return;
    }
    HideMouseCursor();
    SaveUndoSnapshot(UndoSelection | UndoAllLayers);
    AutoSortPaths(contours.view());
    PendingErrorCode = Code(ErrorCode::None);
    CreateEmptyFile(parking.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(contours.view(), parking.view(), 0, false, true, orientProgress);
    DropSelection();
    ReducePathPoints(parking.view(), contours.view(), WorkFile(kVekAR2).view(), 12, 0.00002f, -1,
                     1.0f);
    if (TurnContours(s)) ReversePaths(contours.view(), 12);
    TExtentsPairH2R contourBox{};
    InitExtentsPairH2R(contourBox);
    // Measured here because the offset clearing may overwrite VekAR1 later; the box limits that
    // clearing and becomes the extents of the tool block.
    GetFileExtents2D(contours.view(), true, contourBox);
    PendingErrorCode = Code(ErrorCode::None);
    WarnToolShape(tool);
    if (tool.FrS + s.PathOffset > 0.001f) {
        const float W = ToolWidthAtDepth(tool), O = s.PathOffset, F = s.FinishAllowance;
        const int16_t active = LayerFiles.ActiveLayer, target = s.TargetLayer;
        const int16_t colour = LayerColour(target);
        SetActiveLayer(target);
        const Str255 targetFile = LayerFileName(target);
        const bool withBlock = s.SaveWithTool == 'J' && s.ToolNumber >= 0;
        TToolBlock block{};
        int32_t start = 0;
        if (withBlock)
            AppendToolBlock(targetFile.view(), static_cast<uint16_t>(target), tool, PathKindContour,
                            block, start);
        TCorrectionSettings g = InlayOffsetSettings(s);
        const uint8_t side = g.GL;
        const bool forcedLinks = g.AV != 0;
        TOwnedArray outline;
        if (F <= 0.99f) {
            // Without an allowance one outline serves both as the limit of the clearing and as the
            // finishing cut. The offset O - W puts it at W + O from the contour. MakeOutline
            // leaves g.GL on the opposite side, and InlayClearInside works with that side.
            MakeOutline(W, O - W, g, outline);
            InlayClearInside(s, tool, g, contourBox, W + O);
            CollectClearing(s, tool, outline.a, forcedLinks);
        } else {
            const float A = W * F / 100;
            // The clearing stops short of the final edge: with W 3, F 10 and O 0 this outline lies
            // at 3.3, and the finishing one below at 3.
            MakeOutline(W, O - W + A, g, outline);
            // The contour-parallel clearing works in "VekAR1.TMP": the contours wait aside for
            // the finishing outline.
            const Str255 aside = Work(kVekAR1Backup);
            CopyOrAppendFile(contours.view(), aside.view(), false);
            InlayClearInside(s, tool, g, contourBox, W + O + A);
            CopyOrAppendFile(aside.view(), contours.view(), false);
            DeleteFileIfExists(aside.view());
            // Has to run before the next MakeOutline, which overwrites the roughing outline in
            // VekAR3 that is appended here.
            CollectClearing(s, tool, outline.a, forcedLinks);
            // The first outline left the side reversed; without the reset the finishing outline
            // would fall on the wrong side of the contours.
            g.GL = side;
            MakeOutline(W, O - W, g, outline);
            CopyVectorFileEx(Work(kVekAR3).view(), a12.view(), 0, -1);
        }
        PendingErrorCode = Code(ErrorCode::None);
        // In the allowance case the links are now tested against the finishing outline, since the
        // second MakeOutline has reloaded the array.
        if (Holds(a12.view()))
            OrderPathsNearestWithArray(a12.view(), targetFile.view(), outline.a,
                                       (2 - s.OverlapPercent / 50) * tool.FrS, colour, forcedLinks,
                                       true);
        ResultCode = 0;
        if (withBlock) PatchToolBlockAtEnd(targetFile.view(), contourBox, block, start);
        RefreshLayerCount(target);
        SetActiveLayer(active);
    } else {
        PendingErrorCode = kNothingToMachine;
    }
    // The source contours: kept as they came (oriented) or taken.
    if (s.DeleteOriginal != 'J') {
        if (selection) {
            SelectActiveLayerContents();
            MergeSelectionIntoActiveLayer();
        }
    } else if (!selection) {
        // Empties the active layer, so it may only run after the former layer was restored above;
        // the test before the run has ruled out that this is also the target. A dropped selection
        // needs no further step.
        TakeSourceContours('J');
    }
    CreateEmptyFile(parking.view());
    RefreshLayerCount(LayerFiles.ActiveLayer);
    DrawCommandBar();
    PendingErrorCode = Code(ErrorCode::None);
    RedrawViewKind(2);
}

// The menu opens at the mouse with y reduced by 32. A choice other than 1 or 2 starts nothing.
void InlayMenu() {
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    const int choice = ChooseIconMenuEntry(
        GetText(2099, -39), x, static_cast<int16_t>(y - 32),
        {{GetText(2953, -20), "_IntarsieSchult"}, {GetText(2952, -20), "_IntarsieAbr"}}, 1);
    if (choice == 1)
        InlayShoulder();
    else if (choice == 2)
        InlayClearing();
}

} // namespace vumo
