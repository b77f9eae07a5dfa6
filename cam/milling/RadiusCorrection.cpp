/*
 * Offsets closed contours by the tool's width to get its path, turns that path into depths for an
 * angled tool, and appends it to a target file behind an optional clearing of the area. The
 * per-layer command cleans the active layer's contours into the parking file,
 * ApplyRadiusCorrection gathers the settings into a job, and CorrectRadius does the work on it.
 * Geometry passes between the steps in shared work files, so their order matters: ClearInside
 * reads the corrected path from kVekAR3. Failures gather in PendingErrorCode, which several later
 * steps test before they run.
 */
#include "cam/milling/RadiusCorrection.h"

#include "cam/CorrectionSettings.h"
#include "cam/milling/LayeredMilling.h"
#include "cam/tools/ToolTable.h"
#include "kernel/EngineFiles.h"
#include "kernel/PathOrder.h"
#include "kernel/ToolBlocks.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/ContourClosing.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"
#include "vectordata/WorkingContours.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vumo {

namespace {

Str255 Work(std::string_view name) {
    return WorkFile(name);
}

// The area that the corrected path encloses (sunk work) or leaves between itself and the frame
// (raised work) cleared by hatching (method 1 connected and ordered, 2 one-way lines) or by
// rings (method 3), appended to the target in front of the corrected path.
void ClearInside(const TRadiusCorrection& job, const TExtentsPairH2R& extents,
                 const TRecordArray& path, float d, float w, int16_t colour,
                 std::string_view target) {
    const TCamOpSettings& settings = job.Op;
    const TToolRecord& tool = job.Tool;
    TCorrectionSettings group7 = job.Correction;
    const int16_t method = settings.ClearingMethod;
    if (method < 1 || method > 3) return;
    // With 25 percent overlap share is 0.75; for FrS 2 the ring method is then given 1.5, and the
    // hatching, which uses twice FrS, a step of 3.
    const float share = 1 - settings.OverlapPercent / 100;
    const Str255& frame = job.Frame;
    const bool sunk = settings.RaisedSunk == 2;
    const bool link = group7.AV != 0;
    TExtentsPairH2R box = job.WorkArea;
    if (method == 3) {
        group7.GL = settings.MillingDirection == 2 ? 1 : 0;
        // The box grows until it reaches w beyond the contours but never shrinks: a work area from
        // 0 to 100 with contours from 2 to 90 and w 5 becomes -3 to 100.
        box.Min.X = std::min(+box.Min.X, extents.Min.X - w);
        box.Min.Y = std::min(+box.Min.Y, extents.Min.Y - w);
        box.Max.X = std::max(+box.Max.X, extents.Max.X + w);
        box.Max.Y = std::max(+box.Max.Y, extents.Max.Y + w);
        const Str255 rings = Work(kVekAR10);
        CreateEmptyFile(rings.view());
        ClearByOffsets(rings.view(), frame.view(), sunk, colour, box, group7, w, share * tool.FrS,
                       d, w);
        if (PendingErrorCode <= 0)
            OrderPathsNearestWithArray(rings.view(), target, path, 2 * d, colour, link, false);
        return;
    }
    const float step = share * 2 * tool.FrS;
    if (!(step > 0)) return; // a tool without a tip leaves no hatch spacing
    const float angle = static_cast<float>(settings.HatchAngle * kDegree);
    const Str255 hatch = Work(kVekAR9);
    // The corrected path is copied out of kVekAR3 because method 1 leaves its hatch lines in the
    // file it is given, from which they are then ordered into the target.
    CopyVectorFileEx(Work(kVekAR3).view(), hatch.view(), CopyCreate, 0);
    const Str255 band = WorkFile(kHatchBandLinesFile), points = WorkFile(kVekH2R0),
                 lines = WorkFile(kVekH2R1);
    const THatchScratch scratch{
        .BandLines = band.view(), .Points = points.view(), .Lines = lines.view()};
    TScreenProgress progress(VecCheckEscCancel);
    if (method == 2) {
        PutPendingError(HatchVectorFileAppend(hatch.view(), target, frame.view(), colour, box,
                                              angle, step, sunk, scratch, progress));
        return;
    }
    PutPendingError(HatchVectorFile(hatch.view(), frame.view(), sunk, step, angle, box, colour,
                                    scratch, progress));
    if (PendingErrorCode <= 0)
        OrderPathsNearestWithArray(hatch.view(), target, path, step, colour, link, true);
}

} // namespace

// Works in the order offset, clearing, append. A failure skips the steps that test the error word,
// but the path is still appended as far as it exists, so the target may hold a part of the result
// when an error is returned.
ErrorCode CorrectRadius(const TRadiusCorrection& job, std::string_view contours,
                        std::string_view target, TRadiusCorrectionResult& result,
                        TProgress& progress) {
    const TCamOpSettings& settings = job.Op;
    TToolRecord tool = job.Tool;
    const TCorrectionSettings& group7 = job.Correction;
    TExtentsPairH2R& extents = result.Extents;
    // The point reduction, the clearing and the hatching still leave their failures in the
    // program's error word: it starts clear, and a failure there ends the run.
    PendingErrorCode = Code(ErrorCode::None);
    // The offsets at the tool's width chain through the program's offset store.
    const TOffsetStore store = OffsetWorkStore();
    const Str255 reduced = Work(kVekAR1), offset3D = Work(kVekAR2), corrected = Work(kVekAR3),
                 offset2D = Work(kVekAR8);
    InitExtentsPairH2R(extents);
    GetFileExtents2D(contours, true, extents);
    if (tool.FWi == 0.0f && settings.CorrectionMode == 3)
        PendingErrorCode = Code(ErrorCode::NoToolAngle);
    // A FixedOffset above 0 replaces the tool's width and PathOffset altogether. Otherwise a width
    // of 3 at depth with a PathOffset of 0.2 gives d 3.2.
    const float d = settings.FixedOffset > 0 ? settings.FixedOffset
                                             : ToolWidthAtDepth(tool) + settings.PathOffset;
    const float w = OffsetWorkDistance(extents, d);
    // A negative PathOffset can use up the whole tip: FrS 0.5 with PathOffset -0.5 leaves 0 and is
    // refused. This replaces a code noted just before.
    if (settings.FixedOffset < 0 && tool.FrS + settings.PathOffset <= 0.001f)
        PendingErrorCode = Code(ErrorCode::ToolTooWide);
    // PN is held to 1 to 6 and handed over negative, so 4 becomes -4 and 9 becomes -6. The kVekAR2
    // file lent here is reused below for the 3D offset.
    ReducePathPoints(contours, reduced.view(), WorkFile(kVekAR2).view(), 12, 0.0001f,
                     -static_cast<float>(std::clamp<int>(group7.PN, 1, 6)), w,
                     kMillingReductionBound);
    // The side depends on the milling direction alone, so the choice of raised or sunk work enters
    // through the reversal: it happens when both values are 1 or both are 2.
    if (settings.MillingDirection == settings.RaisedSunk) ReversePaths(reduced.view(), 12);
    const uint8_t side = settings.MillingDirection == 2 ? 1 : 0;
    if (PendingErrorCode <= 0) {
        std::vector<TVectorRecord> records;
        if (!FileExistsQ(reduced.view()) || !LoadWholeFile<CheckedIo>(reduced.view(), records)) {
            if (PendingErrorCode <= 0) PendingErrorCode = Code(ErrorCode::ChainNoData);
        } else {
            const TOffsetPreparation prepare{side, w,
                                             static_cast<float>(settings.RoundingAngle * kDegree),
                                             kOffsetSharpCorners36};
            const ErrorCode e = PrepareOffsets(records, prepare, store, progress);
            if (e != ErrorCode::None && !IsFileError(Code(e))) PendingErrorCode = Code(e);
        }
    }
    // Each run starts from empty files, so that a failed step never hands on an earlier path.
    CreateEmptyFile(corrected.view());
    CreateEmptyFile(offset2D.view());
    const int16_t colour = LayerColour(settings.TargetLayer);
    // An angle alone is not enough, nor is the mode: with mode 2 and FWi 0 the path comes out
    // flat, while mode 3 with FWi 0 was refused above.
    const bool threeD = tool.FWi > 0 && settings.CorrectionMode > 1;
    // The flank's share of the width: the depth ratio divides by it.
    const float flank = d - (tool.FrS + settings.PathOffset);
    // With a computed d the PathOffset cancels out and the flank is the width less FrS: width 5
    // and FrS 1 give 4, and d / flank is 1.25 when PathOffset is 0. The negated test also catches
    // a value that is not a number.
    if (PendingErrorCode <= 0 && threeD && !(flank > 0.0001f))
        PendingErrorCode = Code(ErrorCode::NoToolAngle);
    if (PendingErrorCode <= 0 && threeD) {
        SetDrawModeColour(13, Display.ForegroundColor);
        TOffsetPaths paths;
        paths.Side = side;
        paths.Dw = w, paths.Dt = d;
        const ErrorCode e = TraceOffsetPaths(store, paths, offset3D.view(), "");
        if (e != ErrorCode::None && !IsFileError(Code(e))) PendingErrorCode = Code(e);
        if (PendingErrorCode <= 0)
            OffsetPathsToDepth(offset3D.view(), corrected.view(), settings.CorrectionMode == 3,
                               d / flank, tool.FEt, colour);
    } else if (PendingErrorCode <= 0) {
        OffsetWithRetries(offset2D.view(), side, colour, d, w);
        // Both branches end in kVekAR3, where ClearInside and the loading below look for the path.
        CopyVectorFileEx(offset2D.view(), corrected.view(), CopyCreate, 0);
    }
    TRecordArray path;
    // Loaded before the clearing, which is ordered with regard to it, and appended after, so that
    // it stands behind the clearing in the target.
    LoadRecordArray(corrected.view(), path);
    result.ClearingSkipped = settings.CorrectionMode == 3 && settings.ClearingMethod >= 1 &&
                             settings.ClearingMethod <= 3;
    if (!result.ClearingSkipped && PendingErrorCode <= 0)
        ClearInside(job, extents, path, d, w, colour, target);
    int32_t written = 0;
    AppendRecordArray(target, path, written);
    FreeRecordArray(path);
    // Codes below 0 count as no error, as in the tests above, and come back as None.
    const ErrorCode error{std::max(PendingErrorCode, 0)};
    PendingErrorCode = Code(ErrorCode::None);
    return error;
}

void ApplyRadiusCorrection(const TCamOpSettings& settings, TToolRecord tool,
                           TExtentsPairH2R& extents, std::string_view target) {
    TRadiusCorrection job;
    job.Op = settings;
    job.Tool = tool;
    ReadParamGroup(kCorrectionGroup, &job.Correction, sizeof job.Correction);
    job.WorkArea.Min =
        TH2RRecord{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y};
    job.WorkArea.Max =
        TH2RRecord{OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y};
    GetFrameFileName(job.Frame);
    // A tool with a corner radius is corrected as if it had none: said before the run.
    if (settings.FixedOffset < 0 && tool.FrK > 0) ShowInfo(GetText(1105, -39));
    TScreenProgress progress(VecCheckEscCancel);
    TRadiusCorrectionResult result;
    const ErrorCode error = CorrectRadius(job, ParkingFileName().view(), target, result, progress);
    extents = result.Extents;
    if (result.ClearingSkipped) ShowInfo(GetText(2899, -39) + "\r\n " + GetText(2900, -39));
    // CorrectRadius clears the error word before it returns, so the code is put back for
    // ShowPendingError.
    PendingErrorCode = Code(error);
    if (PendingErrorCode > 0) ShowPendingError();
}

namespace {

// The settings of the active layer's row of the per-layer table, in the settings record of the
// correction, and its layered-milling values in a copy of the general settings.
void LoadLayerCorrectionSettings(TCamOpSettings& s, TGeneralSettings& g, bool& layered) {
    // The whole group is read first and the layer's row laid over it; the other way round the
    // group would wipe the row's values.
    ReadParamGroup(kCamOpGroup, &s, sizeof s);
    auto table = std::make_unique<TLayerCorrectionTable>();
    ReadParamGroup(kLayerCorrectionGroup, table.get(), sizeof *table);
    const TLayerCorrectionRow& row = table->Rows[std::clamp<int>(LayerFiles.ActiveLayer, 0, 50)];
    s.TargetLayer = row.TargetLayer;
    s.PathOffset = row.PathOffset;
    s.CorrectionMode = row.CorrectionMode;
    s.RaisedSunk = row.RaisedSunk;
    s.MillingDirection = row.MillingDirection;
    // A short or damaged table must not bring a rounding angle of 0 to the offset engine.
    const float angle = row.RoundingAngle;
    // 3 becomes 5 and 200 becomes 180; a value that is not a number fails the comparison and also
    // gives 5.
    s.RoundingAngle = angle >= 5.0f ? std::min(angle, 180.0f) : 5.0f;
    s.ClearingMethod = row.ClearingMethod;
    s.OverlapPercent = row.OverlapPercent;
    s.HatchAngle = row.HatchAngle;
    g = ReadGroup<TGeneralSettings>();
    g.DepthOffset = row.LayerValue1;
    g.DepthStep = row.LayerValue2;
    g.EntryAngle = row.LayerValue3;
    g.PathByPath = row.LayerSwitch;
    g.PassRule = row.LayerChoice;
    layered = row.LayeredMilling == 'J';
}

} // namespace

// The checks and the questions to the user come first; the target layer is emptied after the last
// point at which the command can stop.
void ApplyRadiusCorrectionPerLayer() {
    PendingErrorCode = Code(ErrorCode::None);
    TToolRecord tool;
    GetTool(LayerFiles.ActiveLayer, tool);
    if (!CheckToolComplete(tool, ToolNeedsAll)) return;
    TCamOpSettings s{};
    TGeneralSettings g{};
    bool layered = false;
    LoadLayerCorrectionSettings(s, g, layered);
    const int16_t target = s.TargetLayer;
    if (target < 0 || target > LayerFiles.HighestLayer || target == LayerFiles.ActiveLayer) return;
    MergeSelectionIntoActiveLayer();
    if (!ConfirmStripContent(CurrentLayerFileName().view(), CurrentLayerColour(), 7)) return;
    GetWorkingContours();
    if (PendingErrorCode != 0) {
        PendingErrorCode = Code(ErrorCode::None);
        RedrawViewKind(2);
        return;
    }
    // Only closed contours go on; gaps wider than the user's tolerance are told.
    const Str255 selection = SelectionFileName();
    TClosingGaps gaps;
    gaps.Limit = std::max(0.01f, GapTolerance());
    CloseContoursStepwise(selection.view(), true, false, 0.01, 1.0, &gaps);
    ReportWideGaps(gaps, true);
    if (PendingErrorCode <= 0)
        SplitClosedAndOpenPaths(Work(kVekAR3).view(), selection.view(), Work(kVekAR2).view(),
                                false);
    TScreenProgress searchProgress(VecCheckEscCancel, TProgressBar::Whole);
    if (MarkIntersections(selection.view(), false, true, true, searchProgress,
                          ShowIntersectionCounts))
        return;
    const Str255 parking = ParkingFileName();
    // The oriented paths are appended, so the file must start empty; ApplyRadiusCorrection reads
    // its contours from it.
    CreateEmptyFile(parking.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(selection.view(), parking.view(), 0, false, true, orientProgress);
    const int16_t active = LayerFiles.ActiveLayer;
    // No return may be put between here and the call that sets the active layer back, or the
    // program would stay on the target layer.
    SetActiveLayer(target);
    const Str255 targetFile = LayerFileName(target);
    CreateEmptyFile(targetFile.view());
    TToolBlock block{};
    int32_t start = 0;
    // The block is written before the path, and its place kept in start, because the extents are
    // known after the correction and patched in then.
    AppendToolBlock(targetFile.view(), static_cast<uint16_t>(target), tool, PathKindContour, block,
                    start);
    s.FixedOffset = -1.0f;
    TExtentsPairH2R extents{};
    ApplyRadiusCorrection(s, tool, extents, targetFile.view());
    PatchToolBlockAtEnd(targetFile.view(), extents, block, start);
    // The layered path comes back in kVekAR2 and replaces the target's content; when the milling
    // returns false the plain path stays.
    if (layered && MillPathsInLayers(targetFile.view(), tool, g))
        CopyVectorFileEx(Work(kVekAR2).view(), targetFile.view(), CopyCreate, 0);
    RefreshLayerCount(target);
    SetActiveLayer(active);
    PendingErrorCode = Code(ErrorCode::None);
}

} // namespace vumo
