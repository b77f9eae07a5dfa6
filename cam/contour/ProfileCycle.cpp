/*
 * Turns one profile into tool paths: the dialog's settings are stored, the working contours
 * fetched, the profile checked and shifted, and its paths written to a fresh work file that can
 * then be output. The bounds carry the verdict between the steps: PrepareCycleProfile returns
 * inverted bounds when the cycle must stop, and RunProfileCycle then builds nothing.
 * PrepareCycleProfile has to run before BuildCyclePaths, since it may rewrite the profile file
 * that the latter loads. Each variant opens a tool block, appends its paths and patches the block
 * at the end.
 */
#include "cam/contour/ProfileCycle.h"

#include "cam/HatchWorkRun.h"
#include "cam/contour/CamOpDialogItems.h"
#include "cam/tools/ToolTable.h"
#include "kernel/ToolBlocks.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"
#include "vectordata/WorkingContours.h"

#include <cmath>
#include <vector>

namespace vumo {

namespace {

// The controller entry of the cycle's DIN/ISO program.
constexpr int32_t kCycleController = 100;

// The minimum lies above the maximum, which CycleBoundsEmpty reads as empty; this is how a stop is
// signalled.
void EmptyBounds(TExtentsPairH2R& b) {
    b.Min = TH2RRecord{0, 100000.0f, 100000.0f};
    b.Max = TH2RRecord{0, -100000.0f, -100000.0f};
}

bool IsPathPoint(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}

// The profile appended to the target with every Y scaled, drawn while it is written.
void AppendScaled(const std::vector<TVectorRecord>& profile, std::string_view target, double f) {
    // The scaled copy goes through a work file that each pass overwrites; the caller's profile
    // keeps its Y values for the next factor.
    const Str255 pass = WorkFile(kVekAR3);
    std::vector<TVectorRecord> scaled = profile;
    for (TVectorRecord& r : scaled)
        if (IsPathPoint(r.Op)) r.Y = static_cast<float>(r.Y * f);
    SavePathRecords(pass.view(), scaled);
    CopyVectorFileEx(pass.view(), target, CopyDraw, CurrentLayerColour());
}

// The area above the profile closed by five records: out past its last point, up to the top,
// across past the other end and down to its first point.
void CloseAreaAbove(std::vector<TVectorRecord>& a, const TExtentsPairH2R& b, float w) {
    // Copies, not references: the push_back calls below may move the vector's storage. The list
    // must not be empty.
    const TVectorRecord F = a.front(), L = a.back();
    // The top lies just above the higher of 0 and the profile, so a profile whose highest point is
    // -2 still gets its area up to 0.001. The sides stand a quarter of the step outside the
    // profile.
    const float e = b.Max.Y < 0 ? 0.0f : +b.Max.Y, top = e + 0.001f, q = w / 4;
    // The closing runs round the side where the profile ends. From X 0 to X 100 with a step of 2
    // it leaves at 100.5 and comes down at -0.5; drawn the other way, the two sides swap.
    const bool startsLeft = std::fabs(b.Min.X - F.X) < std::fabs(b.Max.X - F.X);
    const float out = startsLeft ? L.X + q : L.X - q;
    const float across = startsLeft ? b.Min.X - q : b.Max.X + q;
    const auto at = [&L](float x, float y) { return TVectorRecord{L.Op, x, y, L.Z}; };
    a.push_back(at(out, L.Y));
    a.push_back(at(out, top));
    a.push_back(at(across, top));
    a.push_back(at(across, F.Y));
    // The first point once more, as a line of the same path, so that the area closes.
    a.push_back(TVectorRecord{L.Op == OpMove ? static_cast<uint8_t>(OpLine) : L.Op, F.X, F.Y, F.Z});
}

uint8_t CycleDialog(TCycleSettings& c) {
    enum Item : int { kToolIndex, kYReference, kVariant, kStep, kItemCount };
    TDialogItem items[20];
    SetToolItem(items[kToolIndex], c.ToolIndex);
    SetChoiceItem(items[kYReference], 3917, c.YReference, {GetText(337, -20), GetText(336, -20)});
    SetChoiceItem(items[kVariant], 2896, c.Variant,
                  {GetText(531, -20), GetText(529, -20), GetText(3927, -20)});
    SetDialogItem(items[kStep], GetText(3918, -39), 'S', c.Step, 0.01f, 999, 8, 3);
    Str255 title;
    GetTextIndented(757, -39, title);
    uint8_t code = 0;
    ParamDialog(GetText(3919, -39) + title, items, kItemCount, 5, 0, code);
    // Without a confirmation the caller's settings stay as they were.
    if (code != kConfirmed) return code;
    c.ToolIndex = static_cast<int16_t>(std::lround(items[kToolIndex].value));
    c.YReference = static_cast<int16_t>(std::lround(items[kYReference].value));
    c.Variant = static_cast<int16_t>(std::lround(items[kVariant].value));
    c.Step = items[kStep].value;
    return code;
}

} // namespace

// Written as a negated test so that NaN limits count as empty as well. A level profile, with equal
// Y limits, is not empty.
bool CycleBoundsEmpty(const TExtentsPairH2R& b) {
    return !(b.Min.X <= b.Max.X && b.Min.Y <= b.Max.Y);
}

void PrepareCycleProfile(std::string_view file, TExtentsPairH2R& bounds, bool atOrBelowZero) {
    if (FileHas3DRecords(file)) {
        bool yes = false;
        AskYesNo2Lines(GetText(3920, -40), GetText(5, -40), yes);
        if (!yes) {
            EmptyBounds(bounds);
            return;
        }
    }
    ScanFileExtents2D(file, bounds);
    if (CycleBoundsEmpty(bounds)) {
        EmptyBounds(bounds);
        return;
    }
    const float top = bounds.Max.Y;
    // Under this rule the file is never changed: a top at or below 0 passes as it is.
    if (atOrBelowZero) {
        if (top > 0) {
            ShowInfo(GetText(3921, -40) + "\r\n" + GetText(3922, -40) + "\r\n" +
                     GetText(3923, -40));
            EmptyBounds(bounds);
        }
        return;
    }
    // With nothing to move, the flattening and the count of contours below are skipped too.
    if (top == 0) return;
    std::vector<TVectorRecord> recs = LoadPathRecords(file);
    if (recs.empty()) {
        EmptyBounds(bounds);
        return;
    }
    int starts = 0;
    for (TVectorRecord& r : recs) {
        if (!IsPathPoint(r.Op)) continue;
        starts += r.Op == OpMove;
        r.Y -= top;
        if (r.Op == OpLine3D) {
            r.Op = OpLine;
            r.Z = 0;
        }
    }
    // The bounds move with the records, so no second scan is needed: limits of 2 and 12 become -10
    // and 0.
    bounds.Min.Y -= top;
    bounds.Max.Y -= top;
    SavePathRecords(file, recs);
    if (starts > 1) {
        ShowInfo(GetText(58, -40) + "\r\n" + GetText(3924, -40));
        EmptyBounds(bounds);
    }
}

void BuildCyclePaths(std::string_view profile, const TExtentsPairH2R& bounds, int16_t variant,
                     const TToolRecord& tool, std::string_view target, float w) {
    std::vector<TVectorRecord> a = LoadPathRecords(profile);
    SaveUndoSnapshot(UndoSelection | UndoAllLayers);
    TToolBlock block{};
    int32_t start = 0;
    // AppendToolBlock fills the block and its start, and the patch at the end needs both, so the
    // two calls must enclose the paths.
    const auto begin = [&] { AppendToolBlock(target, 0, tool, PathKindHatch, block, start); };
    const auto end = [&] { PatchToolBlockAtEnd(target, bounds, block, start); };
    switch (variant) {
    case CycleCopy:
        begin();
        CopyVectorFileEx(profile, target, 0, -1);
        end();
        break;
    case CycleHatch: {
        if (a.empty()) return;
        // Only the list in memory gets the closing records; the profile appended after the
        // hatching comes from its own file and stays open.
        CloseAreaAbove(a, bounds, w);
        const Str255 closed = WorkFile(kVekAR3), in = WorkFile(kVekH2R0), out = WorkFile(kVekH2R1);
        SavePathRecords(closed.view(), a);
        VectorFileToH2RFile(closed.view(), in.view(), false);
        THatchParams p{};
        p.Xmin = bounds.Min.X, p.Xmax = bounds.Max.X;
        p.Ymax = bounds.Max.Y, p.Ymin = bounds.Min.Y;
        // The clearance equals the side margin that CloseAreaAbove adds, so the two should change
        // together.
        p.Spacing = w, p.Clearance = w / 4, p.Angle = 0;
        p.OwnExtents = 1, p.Connect = 1, p.RegionByRegion = 0, p.OneWay = 1;
        uint8_t err = 0;
        THatchWorkRun run;
        HatchFill(in.view(), out.view(), CurrentLayerColour(), p, err, run.Scratch, run.Progress);
        // The tool block is opened after the hatching has succeeded, so a cancelled or failed one
        // adds nothing to the target. A cancel gives no message.
        if (err == HatchOk) {
            begin();
            H2RFileToVectorFile(out.view(), target, true);
            CopyVectorFileEx(profile, target, 0, -1);
            end();
        } else if (err > HatchCancelled) {
            ShowError(GetText(57, -40));
        }
        DeleteFileIfExists(in.view());
        DeleteFileIfExists(out.view());
        break;
    }
    case CyclePasses: {
        begin();
        const double ymin = bounds.Min.Y;
        if (ymin < 0) {
            // With a depth of 10 and a step of 3 the share is 0.3, so passes at 0.3, 0.6 and 0.9
            // reach depths of 3, 6 and 9, and the full profile follows. The step must be above 0,
            // or the share stays 0 and the loop does not end.
            const double share = std::fabs(w / ymin);
            for (int k = 1; k * share < 1; ++k) AppendScaled(a, target, k * share);
        }
        // The full depth has its own call, so it comes exactly once: the loop stops below 1 even
        // when the step divides the depth evenly, and does nothing when the step exceeds it.
        AppendScaled(a, target, 1);
        end();
        break;
    }
    default:
        break;
    }
}

void RunProfileCycle() {
    TCycleSettings c{};
    ReadParamGroup(kCycleGroup, c);
    if (CycleDialog(c) != kConfirmed) return;
    WriteParamGroup(kCycleGroup, c);
    TToolRecord tool{};
    GetTool(c.ToolIndex, tool);
    if (!CheckToolComplete(tool, ToolNeedsAll)) return;
    // Cleared first because the fetch below is judged by this code, and an older error would stop
    // the cycle.
    PendingErrorCode = Code(ErrorCode::None);
    GetWorkingContours();
    if (PendingErrorCode == 0) {
        const Str255 profile = SelectionFileName(), target = WorkFile(kVekAR2);
        TExtentsPairH2R bounds{};
        PrepareCycleProfile(profile.view(), bounds, c.YReference == 2);
        if (!CycleBoundsEmpty(bounds)) {
            // The paths are appended, so the target must start empty or the last run's paths would
            // remain in it.
            CreateEmptyFile(target.view());
            BuildCyclePaths(profile.view(), bounds, c.Variant, tool, target.view(), c.Step);
            bool yes = false;
            AskYesNo2Lines(GetText(3925, -40), GetText(3926, -40), yes);
            if (yes) SharedDialogs.OutputNcForMachine(target.view(), kCycleController);
        }
        DrawCommandBar();
    }
    PendingErrorCode = Code(ErrorCode::None);
    RedrawViewKind(2);
}

} // namespace vumo
