/*
 * Computes the paths that clear a stamp with a set of tools and writes them into one layer file
 * per tool slot and one for the remaining clearing. After the tool set is chosen, up to three
 * attempts are made with changing settings; each prepares the contours, splits them into groups if
 * asked, offsets them slot by slot and then clears the rest by the chosen strategy. The steps pass
 * their data through work files with fixed names, so their order matters. They report through the
 * shared PendingErrorCode, where 1 is a cancel and more a failure, and each step tests it before
 * going on.
 */
#include "cam/stamp/ToolSetStamp.h"

#include "cam/CorrectionSettings.h"
#include "cam/HatchWorkRun.h"
#include "cam/milling/MultiToolClearing.h"
#include "cam/stamp/StampFiles.h"
#include "kernel/EngineFiles.h"
#include "kernel/PathOrder.h"
#include "kernel/ToolTable.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathRebuild.h"
#include "kernel/paths/PathTravelSort.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

// The clearing spiral is cut by the drawing's boolean contour engine, with its work files.
#include "construct/ContourMerge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vumo {

namespace {

// Slot i of the tool set writes to W(i), and the clearing strategy to W(kStampClearingLayer).
Str255 W(int n) {
    return WLayerFileName(n);
}

TExtentsPairH2R WorkAreaBox() {
    const TAreaRect w = View.WorkArea;
    return TExtentsPairH2R{{0, w.lowerLeft.X, w.lowerLeft.Y}, {0, w.upperRight.X, w.upperRight.Y}};
}

// Appends the line records (ops 10-12) of source to target.
void AppendLineRecords(std::string_view source, std::string_view target) {
    std::vector<TVectorRecord> in, lines;
    LoadRecordVector(source, in);
    // Records outside this range, such as the tool block in front of the paths, stay behind, so
    // the target keeps its own.
    for (const TVectorRecord& r : in)
        if (r.Op >= OpLine && r.Op <= OpLine3D) lines.push_back(r);
    TGuardedFile<TVectorRecord> out;
    if (!(FileExistsWild(target) ? out.Append(target) : out.Create(target))) return;
    out.Write(lines.data(), static_cast<int32_t>(lines.size()));
    out.Close();
}

// Finding nothing to chain is a normal end for a slot or a group that has no room left, and must
// not stop the run or cause another attempt. Other codes are kept for the caller.
void ClearHarmlessEnds() {
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
    if (ResultCode == 1103) ResultCode = 0;
}

// The run of one tool set, shared by its steps.
struct TToolSetRun {
    // Both pointers lead to the caller's array, which has to outlive the run: table keeps the
    // array type that PrepareSlotToolFiles takes, and slots serves for indexing.
    const TStampToolSlot (*table)[kToolSetSlots] = nullptr;
    const TStampToolSlot* slots = nullptr;
    TToolSetChoice choice;
    TExtentsPairH2R extents{};
    // The highest slot that holds a tool; slots below it can still be unused.
    int16_t last = 0;
    float width = 0; // the largest slot width + tip offset
    // The colour of the slot that gives the width.
    int16_t colour = 7;
    float m = 1; // the working distance
};

// Brings the contours into the state the later steps rely on: thinned, oriented and, if asked,
// tested for crossings, all in kVekAR1. It runs afresh in every attempt, because the changed
// settings affect the thinning. A failure is left in PendingErrorCode.
void PrepareToolSetClearing(TToolSetRun& run, const TCorrectionSettings& s) {
    StartWorkTimer();
    PendingErrorCode = Code(ErrorCode::None), ResultCode = 0;
    run.last = 0;
    // Searched from the end, so gaps between used slots do not matter. Without a used slot, last
    // stays 0.
    for (int16_t i = kToolSetSlots - 1; i >= 0; --i)
        if (run.slots[i].Index >= 0) {
            run.last = i;
            break;
        }
    run.width = 0;
    bool ball = false;
    for (int16_t i = 0; i <= run.last; ++i) {
        const TStampToolSlot& slot = run.slots[i];
        // Widths of 0.5, 3 and 1 with a tip offset of 0.2 give 3.2 and the colour of the second
        // slot. Of two equal widths the first keeps its colour.
        if (slot.Width + run.choice.TipOffset > run.width) {
            run.width = slot.Width + run.choice.TipOffset;
            run.colour = slot.Colour;
        }
        // The path steps are multiples of the tip radius, so a tool without one would give a step
        // of zero.
        if (slot.Index >= 0 && slot.TipRadius <= 0.001f)
            PendingErrorCode = Code(ErrorCode::ToolTooWide);
        if (slot.BallRadius > 0) ball = true;
    }
    if (ball) ShowErrorByNumber(1105);
    if (PendingErrorCode > 1) return;
    run.m = OffsetWorkDistance(WorkAreaBox(), run.width);
    TExtentsPairH2R view{};
    GrowBoxToWorkArea(run.extents, view, run.m);
    SetWorldWindow(TAreaRect{{0, view.Min.X, view.Min.Y}, {0, view.Max.X, view.Max.Y}});
    // The layer files have to be set up before the slots append their paths to them.
    PrepareSlotToolFiles(*run.table, run.last);
    const Str255 prepared = StampFile(kVekAR1), oriented = StampFile(kVekAR10);
    ReducePathPoints(StampFile(kStampContours).view(), prepared.view(), WorkFile(kVekAR2).view(),
                     GetCursorColor(), 0.0001f, -static_cast<float>(s.PN), run.m);
    // So few records hold no contour to clear. The code set here stops the attempt, since the
    // caller tests it before the next step.
    if (VectorFileRecordCount(prepared.view()) <= 3) {
        PendingErrorCode = Code(ErrorCode::ChainNoData), ResultCode = 1103;
        return;
    }
    // OrientPathsAppend adds to its target, so what an earlier attempt left there has to go first.
    EmptyFile(oriented.view());
    TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
    OrientPathsAppend(prepared.view(), oriented.view(), 1, false, true, orientProgress);
    TScreenProgress searchProgress(VecCheckEscCancel, TProgressBar::Whole);
    if (s.DC && MarkIntersections(oriented.view(), false, false, false, searchProgress,
                                  ShowIntersectionCounts)) {
        PendingErrorCode = Code(ErrorCode::StampContourCrossing);
        return;
    }
    // From here on kVekAR1 holds the oriented contours. The old file is deleted first to make room
    // for the renamed one.
    DeleteFileIfExists(prepared.view());
    RenameFileIfExists(oriented.view(), prepared.view());
    // The paths are reversed when exactly one of the two holds: GL differs from 1, or the stamp is
    // 'V'. GL = 1 with 'V' reverses them, GL = 0 with 'V' leaves them as they are.
    if (((s.GL ^ 1) != 0) != (run.choice.RaisedSunk == 'V')) ReversePaths(prepared.view(), -1);
    EmptyFile(StampFile(kVekAR2).view());
}

// Works in the band between this slot's width and that of the next slot, each with the tip offset
// added. For the last place in the table there is no next slot, and both limits are the same.
void EngraveSlotCorners(const TToolSetRun& run, const TCorrectionSettings& s, int16_t i) {
    SetColour(run.slots[i].Colour);
    const float inner = run.slots[i].Width + run.choice.TipOffset;
    float outer = (i + 1 < kToolSetSlots ? run.slots[i + 1].Width : run.slots[i].Width) +
                  run.choice.TipOffset;
    // A piece left over in the chain is tried again with the outer limit 3 percent smaller, at
    // most five times: 2.0, 1.94, 1.8818 and so on. Any other outcome ends the tries.
    for (int16_t k = 1; k <= 5; ++k) {
        PendingErrorCode = Code(ErrorCode::None);
        CornerOffsetAndChain(s.GL, run.slots[i].Colour, k, run.m, outer, inner);
        if (PendingErrorCode != Code(ErrorCode::ChainPieceLeftOver)) break;
        outer *= 0.97f;
    }
    // After the fifth try the remaining piece is accepted and not reported.
    if (PendingErrorCode == Code(ErrorCode::ChainPieceLeftOver))
        PendingErrorCode = Code(ErrorCode::None);
    ClearHarmlessEnds();
}

// Fills the corner areas from kVekAR12 with hatch lines and appends them to the slot's layer file.
// The hatch engine has its own file format, so the paths are converted before and after. A failure
// goes into PendingErrorCode, which ClearWithToolSlots turns into a note.
void FillEngraveSlot(const TToolSetRun& run, const TCorrectionSettings& s, int16_t i) {
    const Str255 corners = StampFile(kVekAR12);
    if (VectorFileRecordCount(corners.view()) < 4) return;
    const Str255 h0 = StampFile(kVekH2R0), hatch = StampFile(kVekAR4);
    VectorFileToH2RFile(corners.view(), h0.view(), false);
    THatchParams p{};
    p.Xmin = run.extents.Min.X, p.Xmax = run.extents.Max.X;
    p.Ymin = run.extents.Min.Y, p.Ymax = run.extents.Max.Y;
    // UeZ is the overlap in percent of the tool's diameter: 0 gives two radii, 50 one radius. With
    // UeZ = 20 and a radius of 0.5 the spacing is 1.6 * 0.5 = 0.8 and the clearance 0.2.
    p.Spacing = (2 - s.UeZ / 50) * run.slots[i].TipRadius;
    p.Clearance = p.Spacing / 4;
    p.OwnExtents = 1, p.Connect = 1;
    uint8_t err = 0;
    THatchWorkRun hatchRun;
    HatchFillByRegions(h0.view(), StampFile(kVekH2R1).view(), -1, err, 0, p, hatchRun.Scratch,
                       hatchRun.Progress);
    if (err) {
        PutPendingError(HatchResultCode(err));
    } else {
        H2RFileToVectorFile(StampFile(kVekH2R1).view(), hatch.view(), false);
        AppendRecords(hatch.view(), W(i).view());
    }
    DeleteFileIfExists(h0.view());
    DeleteFileIfExists(StampFile(kVekH2R1).view());
}

// Handles what kVekAR1 holds at the moment, either the whole stamp or one group. The paths are
// appended to the layer files, so the results of several groups add up. The strategy comes after
// the slots and only if they succeeded.
void ClearWithToolSlots(const TToolSetRun& run, const TCorrectionSettings& s, char raisedSunken) {
    const Str255 prepared = StampFile(kVekAR1), offset = StampFile(kVekAR8);
    if (s.SI > 1) SetPathStartPoints(prepared.view(), (s.GL ^ 1) != 0, s.SI, -1);
    if (PendingErrorCode > 0) return;
    EmptyFile(StampFile(kVekAR12).view());
    SetDrawModeColour(13, 12);
    // This has to precede the offsets of the slots, which are given distances but no contour file.
    // A3 is an angle in degrees that NextToolSetAttempt raises for the later attempts.
    OffsetContours(prepared.view(), s.GL, run.m, RadiansF(s.A3), kPiF / 5);
    if (PendingErrorCode > 0) return;
    // A failed engraving does not cost the other tools their paths: the code is dropped, the loop
    // goes on, and a note is shown at the end.
    bool engravingError = false;
    for (int16_t i = 0; i <= run.last && PendingErrorCode <= 0; ++i) {
        const TStampToolSlot& slot = run.slots[i];
        if (slot.Index < 0) continue;
        const float d = slot.Width + run.choice.TipOffset;
        if (slot.Role == 'E') {
            EngraveSlotCorners(run, s, i);
            FillEngraveSlot(run, s, i);
            if (PendingErrorCode > 0) engravingError = true;
            PendingErrorCode = Code(ErrorCode::None);
        } else if ((slot.Role == '3' || slot.Role == 'A') && run.choice.Base == 'S' &&
                   slot.FlankAngle > 0) {
            // With hatching, the last slot's paths go through kVekAR2 first, so that this file
            // holds them on their own besides the copy in the layer file.
            const bool viaScratch =
                i == run.last && (run.choice.Method == 'Z' || run.choice.Method == 'Y');
            if (viaScratch) {
                EmptyFile(StampFile(kVekAR2).view());
                WriteDepthOffset(StampFile(kVekAR2).view(), s.GL, slot, run.choice.TipOffset,
                                 run.m);
                AppendRecords(StampFile(kVekAR2).view(), W(run.last).view());
            } else {
                WriteDepthOffset(W(i).view(), s.GL, slot, run.choice.TipOffset, run.m);
            }
        } else if ((slot.Role == '3' || slot.Role == 'A') && run.choice.Base == 'G' &&
                   slot.FlankAngle > 0) {
            // The offset goes into a scratch file first and reaches the slot's file only through
            // AddCornerStrokes, so a failed offset leaves the layer file unchanged.
            OffsetWithRetries(offset.view(), s.GL, slot.Colour, d, run.m);
            if (PendingErrorCode <= 0)
                AddCornerStrokes(offset.view(), W(i).view(), s.GL != 0, slot);
        } else {
            OffsetWithRetries(offset.view(), s.GL, slot.Colour, d, run.m);
            if (PendingErrorCode <= 0) AppendRecords(offset.view(), W(i).view());
        }
    }
    if (PendingErrorCode <= 0) {
        TStampClearing c;
        c.slots = run.slots;
        c.settings = s;
        c.extents = run.extents;
        GetFrameFileName(c.boundary);
        // This is the letter of the present group, which can differ from the choice for the whole
        // stamp.
        c.raisedSunken = raisedSunken;
        c.letter = run.choice.Method;
        c.colour = run.colour;
        c.angle = run.choice.AngleRadians;
        c.workDistance = run.m;
        c.width = run.width;
        c.clearingWidth = run.choice.ClearingWidth;
        c.lastSlot = run.last;
        StampClearingByStrategy(c);
    }
    DeleteFileIfExists(StampFile(kVekAR1Corners).view());
    if (engravingError) ShowInfo(GetText(628, -40) + "\r\n" + GetText(629, -40));
}

void FinishClearingFile(const TToolSetRun& run, const TCorrectionSettings& s) {
    const char l = run.choice.Method;
    // Only these strategies leave separate paths worth sorting. When the clearing was joined with
    // the last tool, its paths no longer stand alone in the clearing file.
    if (s.AN && !s.JoinClearingWithLastTool && (l == 'C' || l == 'D' || l == 'Z')) {
        // The clearing paths behind the tool block sorted for the shortest travel, then put back
        // in nearest-neighbour order, linked wherever the link crosses no path of the last tool.
        const Str255 scratch = StampFile(kVekAR10), file10 = W(kStampClearingLayer);
        std::vector<TVectorRecord> records;
        LoadRecordVector(file10.view(), records);
        // The records before the first move are the file's head. They keep their place and take no
        // part in the sorting.
        size_t head = 0;
        while (head < records.size() && records[head].Op != OpMove) ++head;
        if (records.size() >= 15 && head < records.size()) {
            TPath paths(records.begin() + static_cast<long>(head), records.end());
            TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
            SortPathsShortestTravel(paths, progress);
            ClearProgressBar();
            TGuardedFile<TVectorRecord> f;
            if (f.Create(scratch.view())) {
                f.Write(paths.data(), static_cast<int32_t>(paths.size()));
                f.Close();
            }
            TGuardedFile<TVectorRecord> g;
            // The clearing file is cut back to its head, because OrderPathsNearest then adds the
            // sorted paths from the scratch file behind it.
            if (g.Create(file10.view())) {
                g.Write(records.data(), static_cast<int32_t>(head));
                g.Close();
            }
            const float r = run.slots[run.last].TipRadius;
            OrderPathsNearest(scratch.view(), file10.view(), W(run.last).view(),
                              (1 - s.UeO / 100) * r, run.colour, true, true);
        }
    }
    ClearHarmlessEnds();
}

} // namespace

// Sets the values for the attempt that follows: made counts the attempts already finished, so 1
// prepares the second and 2 the third. Both allow 10 percent overlap; the angles rise from 15 to
// 25 degrees.
void NextToolSetAttempt(TCorrectionSettings& s, int made) {
    if (made == 1) {
        s.PN = 2, s.UeO = 10.0f, s.A2 = 15.0f, s.A3 = 15.0f;
    } else if (made == 2) {
        s.PN = 1, s.UeO = 10.0f, s.A2 = 25.0f, s.A3 = 25.0f;
    }
}

// Returns the number of attempts made. The settings are changed in place, and the error code of
// the last attempt stays for the caller, while codes of earlier ones are cleared before the next
// begins.
int RunToolSetAttempts(TCorrectionSettings& settings,
                       const std::function<void(const TCorrectionSettings&, int)>& attempt) {
    int made = 0;
    for (;;) {
        ++made;
        attempt(settings, made);
        // Only a real failure is worth another try; a cancel (1) ends the run.
        if (PendingErrorCode <= 1 || made >= 3) break;
        NextToolSetAttempt(settings, made);
        PendingErrorCode = Code(ErrorCode::None), ResultCode = 0;
    }
    return made;
}

// Writes the clearing for one group, by the letter of the strategy, behind what
// W(kStampClearingLayer) already holds, and at the end joins it with the last tool's paths if the
// settings ask for it. It expects the contours in kVekAR1 and their offsets prepared by
// ClearWithToolSlots.
void StampClearingByStrategy(const TStampClearing& c) {
    const TCorrectionSettings& s = c.settings;
    const float r = c.slots[c.lastSlot].TipRadius;
    const Str255 prepared = StampFile(kVekAR1), scratch = StampFile(kVekAR10),
                 file10 = W(kStampClearingLayer), fileL = W(c.lastSlot);
    const bool sunken = c.raisedSunken == 'V';
    const float hatchStep = (2 - s.UeZ / 50) * r;
    // The contour offset by the widest tool: 'A' uses it as the path itself, while 'S', 'Y' and
    // 'Z' fill the area it bounds.
    auto oneOffset = [&] {
        OffsetWithRetries(scratch.view(), s.GL, c.colour, c.width, c.workDistance);
    };
    switch (c.letter) {
    case 'A':
        oneOffset();
        if (PendingErrorCode <= 0) AppendRecords(scratch.view(), file10.view());
        break;
    case 'B': {
        // The distance between rings before rounding. With a clearing width of 5, UeO = 10 and a
        // radius of 1 it is 0.9; 5 / 0.9 rounds to 6 rings, which are then set 5 / 6 = 0.833
        // apart, so that they fill the width exactly.
        const float a = (1 - s.UeO / 100) * r;
        if (c.clearingWidth > 0 && a >= 0.01f) {
            // A width below one ring distance is reported as an error, while a width of zero or a
            // distance under 0.01 just clears nothing.
            if (c.clearingWidth < a) {
                PendingErrorCode = Code(ErrorCode::StampNothingToClear);
                break;
            }
            const int32_t n = std::max(1L, std::lround(c.clearingWidth / a));
            EmptyFile(StampFile(kVekAR4).view());
            AppendRecords(prepared.view(), StampFile(kVekAR4).view());
            EmptyFile(scratch.view());
            ClearRingsFromFirstOffset(scratch.view(), s, sunken ? 'V' : 'E', c.colour, n,
                                      c.clearingWidth / static_cast<float>(n), c.width,
                                      c.workDistance);
            // Running out of room is no failure here: the rings made up to that point are kept.
            if (PendingErrorCode <= 0 || PendingErrorCode == Code(ErrorCode::ChainNoData))
                AppendRecords(scratch.view(), file10.view());
        }
        break;
    }
    case 'C':
    case 'D': {
        EmptyFile(scratch.view());
        TExtentsPairH2R box{};
        GrowBoxToWorkArea(c.extents, box, c.workDistance);
        const float step = (1 - s.UeO / 100) * r;
        if (c.letter == 'C')
            ClearByOffsets(scratch.view(), c.boundary.view(), sunken, c.colour, box, s, c.width,
                           step, c.width, c.workDistance);
        else
            ClearByOffsetsMedial(scratch.view(), c.boundary.view(), sunken, c.colour, box, s, step,
                                 c.width, c.workDistance);
        // Offsetting goes on until no area is left, so this code marks the normal end and must not
        // keep the paths from being ordered.
        if (PendingErrorCode == Code(ErrorCode::ChainNoData))
            PendingErrorCode = Code(ErrorCode::None);
        if (PendingErrorCode <= 0)
            OrderPathsNearest(scratch.view(), file10.view(), fileL.view(), 2 * r, c.colour, false,
                              s.AV != 0);
        break;
    }
    // No clearing is wanted, so the file is emptied and the join below is skipped for this letter.
    case 'K':
        EmptyFile(file10.view());
        break;
    case 'S':
        // The spiral keeps off the contours by the widest tool: it is cut away inside their
        // offset at that width, as the hatching of 'Y' and 'Z' is.
        oneOffset();
        if (PendingErrorCode <= 0)
            AppendClippedSpiral(scratch.view(), file10.view(), c.colour, hatchStep);
        break;
    case 'Y':
        oneOffset();
        // The hatch lines are appended to the clearing file directly, unlike 'Z', which passes
        // them through OrderPathsNearest to link neighbouring lines.
        if (PendingErrorCode <= 0) {
            THatchWorkRun hatchRun;
            PutPendingError(HatchVectorFileAppend(scratch.view(), file10.view(), c.boundary.view(),
                                                  c.colour, WorkAreaBox(), c.angle, hatchStep,
                                                  sunken, hatchRun.Scratch, hatchRun.Progress));
        }
        break;
    case 'Z':
        oneOffset();
        if (PendingErrorCode <= 0) {
            THatchWorkRun hatchRun;
            // The hatching replaces the offset in the scratch file, which is then ordered against
            // the last tool's paths.
            PutPendingError(HatchVectorFile(scratch.view(), c.boundary.view(), sunken, hatchStep,
                                            c.angle, WorkAreaBox(), c.colour, hatchRun.Scratch,
                                            hatchRun.Progress));
        }
        if (PendingErrorCode <= 0)
            OrderPathsNearest(scratch.view(), file10.view(), fileL.view(), hatchStep, c.colour,
                              true, s.AV != 0);
        break;
    default:
        PendingErrorCode = Code(ErrorCode::StampUnknownCut);
        break;
    }
    // AZ decides which file takes both: if set, the last tool's lines go behind the clearing,
    // otherwise the clearing goes behind the last tool. The source is emptied afterwards, so that
    // nothing is cut twice.
    if (s.JoinClearingWithLastTool && c.letter != 'K' && PendingErrorCode <= 0) {
        if (s.AZ) {
            AppendLineRecords(fileL.view(), file10.view());
            EmptyFile(fileL.view());
        } else {
            AppendLineRecords(file10.view(), fileL.view());
            EmptyFile(file10.view());
        }
    }
    ClearHarmlessEnds();
}

// Runs the attempts for a given tool set and shows the outcome. The contours are checked here too,
// because this can be called without RunToolSetStampClearing.
void StampClearWithToolSet(const TStampToolSlot (&slots)[kToolSetSlots],
                           const TToolSetChoice& choice, const TExtentsPairH2R& extents) {
    if (!StampContoursPresent()) {
        ShowErrorByNumber(42);
        return;
    }
    LogCorrectionSettings();
    // A copy, so that the values the later attempts change do not reach the stored settings.
    TCorrectionSettings local = ReadStampSettings();
    PendingErrorCode = Code(ErrorCode::None);
    TToolSetRun run;
    run.table = &slots;
    run.slots = slots;
    run.choice = choice;
    run.extents = extents;
    const Str255 grouped = StampFile(kVekARH01);
    RunToolSetAttempts(local, [&](const TCorrectionSettings& s, int attempt) {
        DrawCommandBar();
        if (attempt > 1)
            ShowStatusMessage(1, Str255(attempt == 2 ? "2.Versuch" : "3.Versuch"), 260, 0);
        PrepareToolSetClearing(run, s);
        ClearProgressBar();
        if (PendingErrorCode <= 0) {
            // Below 2 the stamp is cleared in one piece. From 2 on it is split, and BL - 2 is the
            // mode of GroupPathsByCells, so 2, 3 and 4 give rows, columns and a single cell.
            if (s.BL < 2) {
                ClearWithToolSlots(run, s, choice.RaisedSunk);
            } else if (GroupPathsByCells(StampFile(kVekAR1).view(), grouped.view(),
                                         static_cast<uint8_t>(s.BL - 2),
                                         choice.RaisedSunk == 'V' ? 1.0f : kOuterContourMark)) {
                // NextPathGroup moves this on from group to group. It overwrites kVekAR1 each
                // time, which is possible because the contours have already been copied into the
                // grouped file.
                int32_t position = 0;
                bool atMarker = true;
                while (
                    PendingErrorCode <= 0 &&
                    NextPathGroup(grouped.view(), position, StampFile(kVekAR1).view(), atMarker)) {
                    // In the grouped file only the paths kept out of the cells lack a closing
                    // marker. For a raised stamp this last group is cleared as 'E', and the marked
                    // groups before it as 'V'.
                    const char letter = choice.RaisedSunk == 'E' && !atMarker ? 'E' : 'V';
                    ClearWithToolSlots(run, s, letter);
                    // Without this, a group that leaves nothing to clear would end the loop before
                    // the remaining groups.
                    ClearHarmlessEnds();
                }
            }
        }
        if (PendingErrorCode <= 0) {
            FinishClearingFile(run, s);
            const char l = choice.Method;
            const float r = slots[run.last].TipRadius;
            const bool round = s.RoundClearingCorners &&
                               ((l == 'Z' && !s.JoinClearingWithLastTool) || l == 'C' || l == 'D');
            if (l == 'Z' && s.RoundClearingCorners && !s.JoinClearingWithLastTool)
                EmptyFile(StampFile(kVekAR2).view());
            // The length passed on is the hatch spacing divided by 2.5: UeZ = 20 and a radius of 1
            // give 1.6 / 2.5 = 0.64.
            if (round)
                RoundPathCornersInPlace(W(kStampClearingLayer).view(), 5,
                                        (2 - s.UeZ / 50) * r / 2.5f);
        }
        DeleteFileIfExists(grouped.view());
    });
    if (PendingErrorCode <= 0) {
        RemoveStrayStubs();
        RedrawFile(StampFile(kStampContours), 3);
    } else {
        // Only the failure of the last attempt is shown. The codes are then cleared, so a caller
        // cannot tell the failure from them.
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None), ResultCode = 0;
    }
}

// The contours are checked before the user is asked for the tools, and a cancelled choice is
// reported as Cancelled.
void RunToolSetStampClearing(const TExtentsPairH2R& extents) {
    if (!StampContoursPresent()) {
        ShowErrorByNumber(42);
        return;
    }
    TStampToolSlot slots[kToolSetSlots];
    TToolSetChoice choice;
    if (!EditToolSet(slots, false, choice)) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    StampClearWithToolSet(slots, choice, extents);
}

// ---- Groups of paths by cells ----------------------------------------------------------------

namespace {

// A path as a range of records with its bounding box. The indices refer to the vector given to
// IndexPaths, which therefore must not change while the boxes are in use.
struct TPathBox {
    size_t first = 0, last = 0; // records first .. last
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    float mark = 0;
    bool taken = false;
};

std::vector<TPathBox> IndexPaths(const std::vector<TVectorRecord>& r) {
    std::vector<TPathBox> paths;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i].Op == OpMove) {
            TPathBox p;
            p.first = p.last = i;
            p.xmin = p.xmax = r[i].X, p.ymin = p.ymax = r[i].Y;
            // The Z of the opening move carries the mark by which GroupPathsByCells keeps paths
            // out.
            p.mark = r[i].Z;
            paths.push_back(p);
        } else if (!paths.empty() && r[i].Op >= OpLine && r[i].Op <= OpLine3D) {
            TPathBox& p = paths.back();
            p.last = i;
            p.xmin = std::min(p.xmin, +r[i].X), p.xmax = std::max(p.xmax, +r[i].X);
            p.ymin = std::min(p.ymin, +r[i].Y), p.ymax = std::max(p.ymax, +r[i].Y);
        }
    }
    return paths;
}

// Even-odd crossings of a horizontal line through (x, y) with the path; moved up by 0.0002 on a
// vertex hit.
bool PointInsidePath(const std::vector<TVectorRecord>& r, const TPathBox& p, float x, float y) {
    // At most eight heights are tried; if each of them hits a vertex, the point counts as outside.
    for (int tries = 0; tries < 8; ++tries) {
        bool inside = false, vertexHit = false;
        // The last point is not joined to the first, so a closed path has to repeat its start at
        // the end.
        for (size_t i = p.first + 1; i <= p.last; ++i) {
            const TVectorRecord &a = r[i - 1], &b = r[i];
            if (a.Y == y || b.Y == y) {
                // Only vertices to the right matter, because crossings are counted on that side
                // alone.
                if ((a.Y == y && a.X > x) || (b.Y == y && b.X > x)) vertexHit = true;
            }
            // An edge counts only if its ends lie on different sides of the line. Level edges drop
            // out here, so the division below never meets a zero. For the point (1, 1) in a square
            // from 0 to 4, only the edge at X = 4 counts, and one crossing means inside.
            if ((a.Y > y) != (b.Y > y)) {
                const float cx = a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
                if (cx > x) inside = !inside;
            }
        }
        if (!vertexHit) return inside;
        y += 0.0002f;
    }
    return false;
}

} // namespace

// Writes the paths of source to target as groups, each an enclosing path followed by the paths
// inside it and an OpLayer marker. Mode 1 goes through the cells by column, mode 2 takes
// everything as one cell, and other modes go by row. Paths marked as excluded cannot lead a group.
// Without paths the result is false and ResultCode 1103.
bool GroupPathsByCells(std::string_view source, std::string_view target, uint8_t mode,
                       float excluded) {
    std::vector<TVectorRecord> r;
    LoadRecordVector(source, r);
    std::vector<TPathBox> paths = IndexPaths(r);
    if (paths.empty()) {
        ResultCode = 1103;
        return false;
    }
    TGuardedFile<TVectorRecord> out(2000);
    if (!out.Create(target)) return false;
    float xmin = paths[0].xmin, xmax = paths[0].xmax, ymin = paths[0].ymin, ymax = paths[0].ymax;
    for (const TPathBox& p : paths) {
        xmin = std::min(xmin, p.xmin), xmax = std::max(xmax, p.xmax);
        ymin = std::min(ymin, p.ymin), ymax = std::max(ymax, p.ymax);
    }
    // A twentieth of the extent, but at least 2: a width of 100 gives 20 cells of 5, a width of 10
    // only 5 cells of 2. An extent of zero still gets one cell.
    const float cw = std::max((xmax - xmin) / 20, 2.0f), ch = std::max((ymax - ymin) / 20, 2.0f);
    const int nx = mode == 2 ? 1 : std::max(1, static_cast<int>(std::ceil((xmax - xmin) / cw))),
              ny = mode == 2 ? 1 : std::max(1, static_cast<int>(std::ceil((ymax - ymin) / ch)));
    auto writePath = [&](const TPathBox& p) {
        for (size_t i = p.first; i <= p.last; ++i)
            if (r[i].Op >= OpLine && r[i].Op <= OpLine3D) out.Put(r[i]);
    };
    // Takes groups out of one cell until no free path touches it. Each turn marks at least its
    // leading path as taken, so the loop comes to an end.
    auto cell = [&](float x1, float y1, float x2, float y2) {
        for (;;) {
            if (PendingErrorCode > 0) return;
            int best = -1;
            float bestD = 0;
            for (size_t k = 0; k < paths.size(); ++k) {
                const TPathBox& p = paths[k];
                if (p.taken || p.mark == excluded) continue;
                // Touching the cell is enough, so a path that spans several cells goes to the
                // first of them in the order of the walk.
                if (p.xmax < x1 || p.xmin > x2 || p.ymax < y1 || p.ymin > y2) continue;
                // The distance between the upper left corners of path and cell, so the groups
                // within a cell start at its upper left.
                const float d = std::hypot(p.xmin - x1, p.ymax - y2);
                if (best < 0 || d < bestD) best = static_cast<int>(k), bestD = d;
            }
            if (best < 0) return;
            TPathBox& lead = paths[static_cast<size_t>(best)];
            lead.taken = true;
            writePath(lead);
            for (TPathBox& p : paths) {
                // The excluded mark is not tested here: such a path still joins the group when it
                // lies inside the leading path.
                if (p.taken) continue;
                // The boxes are compared first, which spares most paths the slower point test.
                // That test then looks only at the first point, which is enough for paths that do
                // not cross.
                if (p.xmin < lead.xmin || p.xmax > lead.xmax || p.ymin < lead.ymin ||
                    p.ymax > lead.ymax)
                    continue;
                if (!PointInsidePath(r, lead, r[p.first].X, r[p.first].Y)) continue;
                p.taken = true;
                writePath(p);
            }
            out.Put(TVectorRecord{OpLayer, 0, 0, 0});
        }
    };
    if (mode == 1) {
        for (int i = 0; i < nx; ++i)
            for (int j = ny - 1; j >= 0; --j)
                cell(xmin + cw * i, ymin + ch * j, xmin + cw * (i + 1), ymin + ch * (j + 1));
    } else if (mode == 2) {
        cell(xmin, ymin, xmax, ymax);
    } else {
        // Y grows upwards, so counting down from the last row starts at the top of the stamp.
        for (int j = ny - 1; j >= 0; --j)
            for (int i = 0; i < nx; ++i)
                cell(xmin + cw * i, ymin + ch * j, xmin + cw * (i + 1), ymin + ch * (j + 1));
    }
    // What no group has taken goes behind the last marker without a marker of its own, and
    // NextPathGroup reports it by leaving atMarker false.
    if (excluded != 0)
        for (const TPathBox& p : paths)
            if (!p.taken) writePath(p);
    out.Close();
    return true;
}

// Copies the next group into target and moves position behind its marker; the first call starts at
// 0. The result is false when the group has no line records, which is also the case once the file
// is used up, and that ends the caller's loop.
bool NextPathGroup(std::string_view grouped, int32_t& position, std::string_view target,
                   bool& atMarker) {
    std::vector<TVectorRecord> r;
    LoadRecordVector(grouped, r);
    // Stays false if the file ends before a marker is found.
    atMarker = false;
    std::vector<TVectorRecord> group;
    size_t i = static_cast<size_t>(std::max(0, position));
    for (; i < r.size(); ++i) {
        if (r[i].Op == OpLayer) {
            atMarker = true;
            // Steps over the marker, since otherwise the next call would stop at it at once with
            // an empty group.
            ++i;
            break;
        }
        group.push_back(r[i]);
    }
    position = static_cast<int32_t>(i);
    TGuardedFile<TVectorRecord> out;
    if (!out.Create(target)) return false;
    out.Write(group.data(), static_cast<int32_t>(group.size()));
    out.Close();
    return std::any_of(group.begin(), group.end(),
                       [](const TVectorRecord& v) { return v.Op >= OpLine && v.Op <= OpLine3D; });
}

} // namespace vumo
