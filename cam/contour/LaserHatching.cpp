/*
 * Fills the selected contours, or those of the active layer, with hatch lines for a laser in one
 * to six directions and puts them into a target layer. The settings come from a dialog over two
 * stored parameter groups. The contours are first oriented into the parking file, then offset into
 * "VekAR3.TMP", and that file is hatched once for each direction, with the lines appended to the
 * layer. The steps pass their data on through these work files, so their order is fixed. A shared
 * PendingErrorCode reports failures and is set aside or cleared between steps, so that one failed
 * direction does not stop the others.
 */
#include "cam/contour/LaserHatching.h"

#include "cam/HatchWorkRun.h"
#include "cam/contour/CamOpDialogItems.h"
#include "cam/contour/ContourOperations.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HParamDialog.h"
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
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

float ToRadians(float degrees) {
    return static_cast<float>(degrees * std::numbers::pi / 180.0);
}

// An empty box has its minimum above its maximum. Widening by those corners would blow the other
// box up to the bounds of the empty one, so it is skipped.
void WidenUnlessEmpty(TExtentsPairH2R& box, const TExtentsPairH2R& more) {
    if (more.Min.X > more.Max.X) return; // empty
    WidenBox(box, more.Min.X, more.Min.Y);
    WidenBox(box, more.Max.X, more.Max.Y);
}

uint8_t LaserDialog(THatchSettings& h, TCamOpSettings& s) {
    // The items are numbered in the order they appear in the dialog, and the same numbers are used
    // to read the results back below. kItemCount has to stay last.
    enum Item : int {
        kLaserParamSet,
        kTargetLayer,
        kPathOffset,
        kRaisedSunk,
        kDeleteOriginal,
        kLaserLineSpacing,
        kWithContour,
        kDirectionSet,
        kItemCount
    };
    TDialogItem items[20];
    SetDialogItem(items[kLaserParamSet], GetText(3273, -39), 'I', s.LaserParamSet, 1, 16, 10);
    SetPicture(items[kLaserParamSet], "CAM_TrotecParam_180x100.GIF", 180, 100);
    SetTargetLayerItem(items[kTargetLayer], s.TargetLayer, 1423, 10);
    SetDialogItem(items[kPathOffset], GetText(3274, -39), 'S', s.PathOffset, 0, 0.1f, 10, 3);
    SetPicture(items[kPathOffset], "CAM_KontOffs.GIF", 159, 142);
    SetChoiceItem(items[kRaisedSunk], 1480, s.RaisedSunk,
                  {PadLeft(GetText(1549, -10).view(), 10), PadLeft(GetText(1550, -10).view(), 10)});
    items[kRaisedSunk].width = 10;
    SetPicture(items[kRaisedSunk], "CAM_erh-vert_200x92.GIF", 200, 92);
    SetDeleteOriginalItem(items[kDeleteOriginal], s.DeleteOriginal);
    SetDialogItem(items[kLaserLineSpacing], GetText(3272, -39), 'S', s.LaserLineSpacing, 0.01f,
                  0.5f, 10, 3);
    SetPicture(items[kLaserLineSpacing], "CAM_Linienab_185x144.GIF", 185, 144);
    SetDeleteOriginalItem(items[kWithContour], h.WithContour, 'B', 2091);
    // The choice number is also the number of directions, so the list must keep this order. The
    // longer sets show just their first angles: choice 4 reads 0°/45°/90° but also hatches at
    // 135°.
    SetChoiceItem(items[kDirectionSet], 2394, h.DirectionSet,
                  {Str255("        0°"), Str255("    0°/90°"), Str255("0°/60°/120"),
                   Str255("0°/45°/90°"), Str255("0°/36°/72°"), Str255("0°/30°/60°")});
    items[kDirectionSet].width = 10;
    SetPicture(items[kDirectionSet], "CAM_Richtungen_200x114.GIF", 200, 114);
    Str255 title;
    GetTextIndented(757, -39, title);
    uint8_t code = 0;
    ParamDialog(GetText(2393, -39) + title, items, kItemCount, 5, 0, code);
    // Until here only the items have changed, so a cancelled dialog leaves both settings records
    // as they were.
    if (code != kConfirmed) return code;
    s.LaserParamSet = static_cast<int16_t>(std::lround(items[kLaserParamSet].value));
    s.TargetLayer = static_cast<int16_t>(
        std::clamp<long>(std::lround(items[kTargetLayer].value), 0, LayerFiles.HighestLayer));
    s.PathOffset = items[kPathOffset].value;
    s.RaisedSunk = static_cast<int16_t>(std::lround(items[kRaisedSunk].value));
    s.DeleteOriginal = SwitchChar(items[kDeleteOriginal].value);
    s.LaserLineSpacing = items[kLaserLineSpacing].value;
    h.WithContour = SwitchChar(items[kWithContour].value);
    h.DirectionSet = static_cast<uint8_t>(std::lround(items[kDirectionSet].value));
    return code;
}

// The oriented contours, offset by the path offset when it is set, into "VekAR3.TMP"; the box of
// the offset contours comes back.
void LaserOffsetContours(const TCamOpSettings& s, int16_t colour, TExtentsPairH2R& contourBox) {
    // The contours go from the parking file, thinned out, to "VekAR1.TMP", from there as an offset
    // to "VekAR8.TMP", and at last to "VekAR3.TMP", which the hatching and the outline read.
    const Str255 parking = ParkingFileName(), reduced = WorkFile(kVekAR1),
                 offset = WorkFile(kVekAR8), result = WorkFile(kVekAR3);
    // An offset below 0.001 counts as none: the contours are copied unchanged and contourBox is
    // left as the caller set it.
    if (s.PathOffset < 0.001f) {
        CopyVectorFileEx(parking.view(), result.view(), CopyCreate, -1);
        return;
    }
    TExtentsPairH2R area{};
    area.Min = TH2RRecord{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y};
    area.Max = TH2RRecord{OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y};
    const float w = OffsetWorkDistance(area, s.PathOffset);
    ReducePathPoints(parking.view(), reduced.view(), WorkFile(kVekAR2).view(), 12, 0.0001f, -1, w);
    // The paths are turned round when both settings have the same number, 1 with 1 or 2 with 2;
    // with 1 and 2 they keep the direction they were given.
    if (s.MillingDirection == s.RaisedSunk) ReversePaths(reduced.view(), 12);
    const uint8_t side = s.MillingDirection == 2 ? 1 : 0;
    OffsetContours(reduced.view(), side, w, ToRadians(s.RoundingAngle), kOffsetSharpCorners36);
    if (PendingErrorCode <= 0) GetFileExtents2D(reduced.view(), true, contourBox);
    DrawCommandBar();
    // Emptied before the error check, so that after a failed offset the hatching finds an empty
    // file and not contours left by an earlier run.
    CreateEmptyFile(result.view());
    if (PendingErrorCode > 0) return;
    OffsetWithRetries(offset.view(), side, colour, s.PathOffset, w);
    CopyVectorFileEx(offset.view(), result.view(), CopyCreate, -1);
}

// Hatches "VekAR3.TMP" in every direction of the set and appends the lines to the target. The
// directions that fail are given back (in degrees).
std::vector<float> HatchInDirections(THatchSettings& h, const TExtentsPairH2R& contours,
                                     int16_t colour, std::string_view target,
                                     TExtentsPairH2R& blockBox) {
    // For each direction the data goes from "VekAR3.TMP" through plain into points, is hatched
    // into lines, and comes back through plain to the target.
    const Str255 source = WorkFile(kVekAR3), plain = WorkFile(kVekAR13),
                 points = WorkFile(kVekH2R0), lines = WorkFile(kVekH2R1);
    THatchParams& p = h.Params;
    p.RegionByRegion = 0;
    // With a spacing of 0.2 the clearance is 0.05. The same quarter serves as the margin around
    // the window below.
    p.Clearance = p.Spacing / 4;
    p.Angle = 0;
    // Here the window covers both the contours and the whole work area, so lines can also run
    // outside the contours. Otherwise the window fields stay as they are.
    if (p.OwnExtents == 0) {
        TExtentsPairH2R box = contours;
        WidenBox(box, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y);
        WidenBox(box, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y);
        const float m = p.Spacing / 4;
        p.Xmin = box.Min.X - m, p.Xmax = box.Max.X + m;
        p.Ymin = box.Min.Y - m, p.Ymax = box.Max.Y + m;
    }
    WriteParamGroup(kHatchGroup, h);
    // Each direction starts from this copy, so neither its angle nor anything the hatching changes
    // in its parameters carries over to the next.
    const THatchParams kept = p;
    std::vector<float> failed;
    for (const float angle : LaserDirectionAngles(h.DirectionSet)) {
        // The source has to be copied afresh for every direction, because plain is overwritten
        // with the finished lines further down.
        CopyVectorFileEx(source.view(), plain.view(), CopyCreate | CopySkipTools, -1);
        VectorFileToH2RFile(plain.view(), points.view(), false);
        THatchParams run = kept;
        run.Angle = ToRadians(angle);
        uint8_t err = 0;
        THatchWorkRun hatchRun;
        HatchFill(points.view(), lines.view(), colour, run, err, hatchRun.Scratch,
                  hatchRun.Progress);
        if (err == HatchOk && PendingErrorCode <= 0) {
            H2RFileToVectorFile(lines.view(), plain.view(), false);
            TExtentsPairH2R more{};
            GetFileExtents2D(plain.view(), true, more);
            // The caller writes this box into the tool block at the end, so the lines of every
            // direction that worked have to be included.
            WidenUnlessEmpty(blockBox, more);
            CopyVectorFileEx(plain.view(), target, 0, -1);
        } else {
            failed.push_back(angle);
            // Without clearing the error, the check above would also count every later direction
            // as failed, even if its own hatching went well.
            if (PendingErrorCode > 0) PendingErrorCode = Code(ErrorCode::None);
        }
    }
    DeleteFileIfExists(points.view());
    DeleteFileIfExists(lines.view());
    DeleteFileIfExists(plain.view());
    return failed;
}

// A failing direction is told with its angles, never left out silently.
void ReportFailedDirections(const std::vector<float>& failed) {
    if (failed.empty()) return;
    Str255 text = GetText(57, -40);
    // If 60 and 120 failed, " 60° 120°" is added to the message.
    for (const float a : failed) text = text + " " + FormatFloat(0, 0, a) + "°";
    ShowError(text);
}

} // namespace

std::vector<float> LaserDirectionAngles(uint8_t directionSet) {
    std::vector<float> angles;
    // A number outside 1 to 6 gives no angles, so nothing is hatched and no direction is reported
    // as failed.
    if (directionSet < 1 || directionSet > 6) return angles;
    // Divides the half turn evenly: set 3 gives 0, 60 and 120, set 5 gives 0, 36, 72, 108 and 144.
    // 180 is left out because it would repeat the lines of 0.
    for (int k = 0; k < directionSet; ++k) angles.push_back(180.0f * k / directionSet);
    return angles;
}

void EditLaserHatchSettings(THatchSettings& h, TCamOpSettings& s, TToolRecord& tool,
                            uint8_t& result) {
    ReadParamGroup(kCamOpGroup, s);
    ReadParamGroup(kHatchGroup, h);
    MakeLaserTool(tool, s.TargetLayer, 2 * s.LaserLineSpacing);
    if (LaserDialog(h, s) != kConfirmed) {
        result = EndCancel;
        return;
    }
    // The dialog has no item for this, so it is set here; the tool block is then written whenever
    // the stored ToolNumber is not negative.
    s.SaveWithTool = 'J';
    h.Params.Spacing = s.LaserLineSpacing;
    // Decides which window HatchInDirections uses: for choice 2 it leaves the window alone,
    // otherwise it spans contours and work area.
    h.Params.OwnExtents = s.RaisedSunk == 2 ? 1 : 0;
    h.Params.Connect = 0;
    h.Params.OneWay = 0;
    tool.WSt = s.LaserParamSet;
    WriteParamGroup(kCamOpGroup, s);
    WriteParamGroup(kHatchGroup, h);
    result = kConfirmed;
}

void LaserHatching() {
    PendingErrorCode = Code(ErrorCode::None);
    if (!FetchWorkingContours()) return;
    const Str255 contours = SelectionFileName(), parking = ParkingFileName(),
                 prepared = WorkFile(kVekAR3);
    const bool selection = Drawing.MarkActive != 0;
    THatchSettings h{};
    TCamOpSettings s{};
    TToolRecord tool{};
    uint8_t result = 0;
    // If the question is declined, the settings are not opened and result stays 0, which leads
    // into the same way out as a cancelled dialog.
    if (ConfirmStripContent(contours.view(), 12, 7)) EditLaserHatchSettings(h, s, tool, result);
    if (result == kConfirmed && !selection && s.DeleteOriginal == 'J' &&
        s.TargetLayer == LayerFiles.ActiveLayer) {
        // Emptying the source layer would take the fresh path with it.
        ShowInfo(GetText(1921, -40));
        result = EndCancel;
    }
    if (result != kConfirmed) {
        MergeSelectionIntoActiveLayer();
        DrawCommandBar();
        PendingErrorCode = Code(ErrorCode::None);
        RedrawViewKind(2);
        return;
    }
    PendingErrorCode = Code(ErrorCode::None);
    // Taken after the last way out and before the layers are written, so a cancelled command
    // leaves no undo step behind.
    SaveUndoSnapshot(UndoSelection | UndoAllLayers);
    CreateEmptyFile(parking.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    // Has to come before DropSelection, as it reads the selection file. From here on the parking
    // file is the source: it is offset, copied back into the layer or drawn.
    OrientPathsAppend(contours.view(), parking.view(), 0, false, true, orientProgress);
    DropSelection();

    // Remembered because the target becomes the active layer meanwhile; the source contours belong
    // to this one.
    const int16_t active = LayerFiles.ActiveLayer;
    const int16_t target = s.TargetLayer;
    const int16_t colour = LayerColour(target);
    SetActiveLayer(target);
    const Str255 targetFile = LayerFileName(target);
    tool.Name = ShortString<40>(("Laser " + std::to_string(h.DirectionSet) + " Richtung(en)"));
    const bool withBlock = s.SaveWithTool == 'J' && s.ToolNumber >= 0;
    TToolBlock block{};
    int32_t start = 0;
    // The block has to stand before its paths, but its box is not known yet. block and start are
    // kept so that it can be filled in at the end.
    if (withBlock)
        AppendToolBlock(targetFile.view(), static_cast<uint16_t>(target), tool, PathKindHatch,
                        block, start);
    TExtentsPairH2R blockBox{}, contourBox{};
    // Zeroed boxes would contain the origin, and every widening would then include it. This makes
    // them really empty.
    InitExtentsPairH2R(blockBox);
    InitExtentsPairH2R(contourBox);
    LaserOffsetContours(s, colour, contourBox);
    std::vector<TVectorRecord> outline;
    if (h.WithContour == 'J') {
        outline = LoadPathRecords(prepared.view());
        // Without a path offset contourBox is still empty at this point, so the outline's own
        // points are what gives it a size.
        for (const TVectorRecord& r : outline)
            if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == 27)
                WidenBox(contourBox, r.X, r.Y);
        WidenUnlessEmpty(blockBox, contourBox);
    }
    // An error from the offset is put aside, because HatchInDirections would take it for a failure
    // of its first direction. It is put back afterwards and shown at the end.
    const int32_t pending = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    const std::vector<float> failed =
        HatchInDirections(h, contourBox, colour, targetFile.view(), blockBox);
    if (pending > 0) PendingErrorCode = pending;
    if (h.WithContour == 'J') {
        CopyVectorFileEx(prepared.view(), targetFile.view(), 0, -1);
        DrawVectorFile(prepared, 13, colour, 0);
    }
    // Only now does blockBox hold the outline and the lines of all directions, so this must stay
    // behind everything that is appended to the target.
    if (withBlock) PatchToolBlockAtEnd(targetFile.view(), blockBox, block, start);
    RefreshLayerCount(target);
    SetActiveLayer(active);
    if (s.DeleteOriginal != 'J') {
        // A selection comes back into its layer as oriented; without one the layer kept it.
        if (selection) CopyVectorFileEx(parking.view(), LayerFileName(active).view(), 0, -1);
    } else {
        // A selection needs no deleting, because it is simply not copied back. Without one the
        // contours are still in their layer and are removed here.
        if (!selection) TakeSourceContours('J');
        if (h.WithContour != 'J') DrawVectorFile(parking, 13, Display.ForegroundColor, 0);
    }
    RefreshLayerCount(active);
    ShowPendingError();
    // Comes after the pending error, so an error of the offset is shown first and the directions
    // that failed follow in a message of their own.
    ReportFailedDirections(failed);
    DrawCommandBar();
    PendingErrorCode = Code(ErrorCode::None);
    RedrawViewKind(2);
}

} // namespace vumo
