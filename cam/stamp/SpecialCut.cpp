/*
 * Cuts the stamp contours with one tool in a row of chip depths and writes the passes to tool-path
 * layer file 0. The settings menu fills a TCorrectionSettings, which the run then uses unchanged.
 * The run reduces and orients the contours in work files, and the prepared file feeds one pass per
 * depth. A pass writes its tool block, offsets the contours into layer file 1, may clear into
 * layer file 10, and appends the results to file 0. PendingErrorCode links the steps: once it is
 * set, the passes that would follow are not made.
 */
#include "cam/stamp/SpecialCut.h"

#include "cam/milling/LayeredMilling.h"
#include "cam/milling/MultiToolClearing.h"
#include "cam/stamp/StampFiles.h"
#include "cam/stamp/ToolSetStamp.h"
#include "cam/tools/ToolEditor.h"
#include "kernel/EngineFiles.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

Str255 W(int n) {
    return WLayerFileName(n);
}

// The values of one chip depth.
struct TChipValues {
    // The width is the distance from the contour at this depth, still without the extra tip
    // offset; the tip radius goes into the tool block of the pass.
    float width = 0, tipRadius = 0;
};

// The width grows with the tangent of the cutting angle. At 45 degrees, depth 2 and tip offset
// 0.5, a tool without a ball gets 1 * 2 + 0.5 = 2.5. For a ball tool the rise of the ball is taken
// off the depth first.
TChipValues ChipValues(const TCorrectionSettings& s, const TToolRecord& tool, float c) {
    const double t = std::tan(s.CutAngle * kPi / 180.0);
    const TToolShape shape = TToolShape::Of(tool);
    const float cUsed = shape.HasBall() ? static_cast<float>(c - shape.BallRise(s.CutAngle)) : c;
    TChipValues v;
    v.width = static_cast<float>(t * cUsed) + s.CutTipOffset;
    // With a ball this is the width carried back over the full depth, which leaves the tip offset
    // less tan times the ball rise. The limit of 0 catches a rise large enough to turn that
    // negative.
    v.tipRadius =
        shape.HasBall() ? std::max(0.0f, static_cast<float>(v.width - t * c)) : shape.TipRadius;
    return v;
}

TStampToolSlot SlotOf(const TToolRecord& tool, int16_t index, float depth, float tipRadius,
                      float width) {
    TStampToolSlot slot{};
    slot.Index = index;
    slot.Colour = tool.Far;
    slot.Depth = depth;
    slot.Offset = tool.Off;
    slot.TipRadius = tipRadius;
    slot.FlankAngle = tool.FWi;
    slot.BallRadius = tool.FrK;
    slot.Width = width;
    slot.Role = '3';
    return slot;
}

void AppendVector(std::string_view file, const std::vector<TVectorRecord>& records) {
    TGuardedFile<TVectorRecord> f;
    if (!(FileExistsWild(file) ? f.Append(file) : f.Create(file))) return;
    f.Write(records.data(), static_cast<int32_t>(records.size()));
    f.Close();
}

// Moves one finished set of paths behind the records already in target. The upper and lower values
// are the depth before and the depth of this pass, between which a ramped entry descends. An empty
// source leaves the target untouched.
void AppendPass(std::string_view source, std::string_view target, float upper, float lower,
                float entryAngle) {
    std::vector<TVectorRecord> in, out;
    LoadRecordVector(source, in);
    if (in.empty()) return;
    // Above 89 degrees the entry counts as vertical and the records are copied unchanged.
    if (entryAngle > 89)
        out = in;
    else
        AppendWithRampEntry(in, out, upper, lower, entryAngle);
    AppendVector(target, out);
}

// Takes the extents from record first onwards, so the caller can leave out what stands before the
// paths of the current depth.
TExtentsPairH2R BoundsFrom(std::string_view file, int32_t first) {
    std::vector<TVectorRecord> r;
    LoadRecordVector(file, r);
    // The box starts inside out, so the first point found sets all four limits.
    TExtentsPairH2R e{{0, 1e30f, 1e30f}, {0, -1e30f, -1e30f}};
    for (size_t i = static_cast<size_t>(std::max(0, first)); i < r.size(); ++i) {
        if (r[i].Op < OpLine || r[i].Op > OpLine3D) continue;
        // The unary plus hands std::min a plain value instead of a reference to the record's
        // field.
        e.Min.X = std::min(+e.Min.X, +r[i].X), e.Min.Y = std::min(+e.Min.Y, +r[i].Y);
        e.Max.X = std::max(+e.Max.X, +r[i].X), e.Max.Y = std::max(+e.Max.Y, +r[i].Y);
    }
    // Still inside out means that no line or move was found; a zero box is returned then instead
    // of the 1e30 limits.
    if (e.Min.X > e.Max.X) e = TExtentsPairH2R{};
    return e;
}

// Cuts the depth c, where p is the depth reached by the pass before (0 for the first). It expects
// the prepared contours in kVekAR1 and uses layer files 1 and 10 as scratch space, emptied again
// after their paths have been taken over.
void SpecialCutPass(const TCorrectionSettings& s, const TToolRecord& tool,
                    const TExtentsPairH2R& extents, bool last, float c, float p) {
    if (PendingErrorCode > 0) return;
    const TChipValues v = ChipValues(s, tool, c);
    // The tool block of this depth; its passes-done marker makes the chip-depth split refuse
    // the file.
    TToolRecord copy = tool;
    // The values of this depth go into a copy, because the same tool record also serves the later
    // depths.
    copy.FEt = c;
    copy.FrS = v.tipRadius;
    copy.SnR = v.width;
    TToolBlock block{};
    int32_t start = 0;
    AppendToolBlock(W(0).view(), 0, copy, PathKindMultiTool, block, start);
    for (TVectorRecord& r : block.Rec)
        if (r.Op == OpTool6) r.Y = 1.0f;
    {
        TGuardedFile<TVectorRecord> f;
        if (f.Open(W(0).view(), 2)) {
            // The head was appended a moment ago, so it is overwritten in place at the position
            // where the block starts.
            f.Seek(start);
            f.Write(block.Rec, kToolBlockHead);
            f.Close();
        }
    }
    const float extra = s.CutExtraTipOffset;
    const float b = v.width + extra;
    // The working distance must lie a little beyond the offset wanted. With b = 2.5 and a tip
    // offset of 0.5 the candidates are 2.75 and 2.625, and m becomes 2.625.
    const float m = ClampedMargin(b, s.CutTipOffset / 2);
    const Str255 prepared = StampFile(kVekAR1);
    OffsetContours(prepared.view(), s.GL, m, Radians(s.A3), static_cast<float>(kPi / 5));
    if (PendingErrorCode > 0) return;
    EmptyFile(W(1).view());
    TStampToolSlot slot = SlotOf(copy, s.CutTool, c, v.tipRadius, v.width);
    // A tool with a flank angle above 1 takes the route that knows its slot and depth. Other tools
    // get a plain offset at the width plus the extra offset, built in kVekAR8 and then copied to
    // layer file 1.
    if (tool.FWi > 1) {
        WriteDepthOffset(W(1).view(), s.GL, slot, extra, m);
    } else {
        OffsetWithRetries(StampFile(kVekAR8).view(), s.GL, tool.Far, v.width + extra, m);
        if (PendingErrorCode <= 0) AppendRecords(StampFile(kVekAR8).view(), W(1).view());
    }
    if (PendingErrorCode > 0) return;
    // Letter K switches clearing off altogether. Otherwise the last depth is cleared, and the
    // depths before it only with the setting for every depth: of depths 2, 4 and 5, the
    // final-depth setting clears just 5.
    const bool clear =
        !(s.ClearingLetter == 'K' || (!last && s.ClearingDepths != kClearAtEveryDepth));
    EmptyFile(W(kStampClearingLayer).view());
    if (clear) {
        TStampToolSlot slots[kToolSetSlots];
        // Index -1 is set in all slots first, so that those not filled below do not pass for tool
        // 0.
        for (TStampToolSlot& t : slots) t = TStampToolSlot{}, t.Index = -1;
        // The clearing works with the tip offset as its radius. The change must come after
        // WriteDepthOffset, which is given the slot with the tip radius of this depth.
        slot.TipRadius = s.CutTipOffset;
        slots[0] = slot;
        slots[1] = slot;
        TStampClearing cl;
        cl.slots = slots;
        cl.settings = s;
        // Changed in the copy held by cl; the settings of the caller stay as they are.
        cl.settings.JoinClearingWithLastTool = 0;
        cl.extents = extents;
        GetFrameFileName(cl.boundary);
        cl.raisedSunken = s.RaisedSunken;
        cl.letter = s.ClearingLetter;
        cl.colour = tool.Far;
        cl.angle = 0;
        cl.workDistance = m;
        cl.width = b;
        cl.lastSlot = 1;
        StampClearingByStrategy(cl);
        if (PendingErrorCode > 0) return;
        // The clearing paths enter file 0 ahead of the contour paths, so at each cleared depth the
        // contour is cut last.
        AppendPass(W(kStampClearingLayer).view(), W(0).view(), p, c, s.ChipEntryAngle);
        EmptyFile(W(kStampClearingLayer).view());
    }
    AppendPass(W(1).view(), W(0).view(), p, c, s.ChipEntryAngle);
    EmptyFile(W(1).view());
    // This has to be the last step: the extents are read back from the records behind the block
    // head, which must all be in the file by then.
    PatchToolBlockAtEnd(W(0).view(), BoundsFrom(W(0).view(), start + kToolBlockHead), block, start);
}

} // namespace

// For small widths the fixed 0.01 decides, for larger ones the 5 percent, with the change at w =
// 0.2; a caps both. For example, w = 0.1 and a = 0.25 give 0.11.
float ClampedMargin(float w, float a) {
    return std::min(w + a, std::max(1.05f * w, w + 0.01f));
}

float SpecialCutTipOffset(const TToolRecord& tool) {
    return TToolShape::Of(tool).FlankStartRadius();
}

// Height 5 with chip depth 2 gives 2, 4 and 5. A height of 0 or less gives an empty list, and with
// it no pass.
std::vector<float> SpecialCutDepths(float height, float chipDepth) {
    std::vector<float> depths;
    if (!(height > 0)) return depths;
    // A chip depth of 0 would never reach the height.
    const float chip = std::max(chipDepth, 0.001f);
    float p = 0;
    for (;;) {
        const float c = std::min(p + chip, height);
        depths.push_back(c);
        // A remainder below 0.001 gets no pass of its own, which also absorbs the rounding of the
        // repeated additions.
        if (height - c < 0.001f || depths.size() >= 100000) break;
        p = c;
    }
    return depths;
}

// Height 5 with chip depth 2.2 gives 2.27, rounded to 2 and raised to 3 for the remainder. Height
// 6 with chip depth 2 stays at 3. A chip depth that is not positive gives 99 without dividing.
int16_t SpecialCutChipCount(float height, float chipDepth) {
    if (!(chipDepth > 0)) return 99;
    const float q = height / chipDepth;
    const long n = std::lround(q);
    return static_cast<int16_t>(
        std::clamp(q - static_cast<float>(n) > 0.001f ? n + 1 : n, 1L, 9999L));
}

// Loops over the menu until it is left or confirmed. Changes collect in s and reach the stored
// settings only through an accepted OK; after a cancel s may hold edited values, so the caller has
// to go by the result.
bool EditSpecialCutSettings(TCorrectionSettings& s) {
    s = ReadStampSettings();
    TToolRecord tool{};
    // Both values depend on the chosen tool: the checks behind OK use the record, the offset
    // limits use the tip offset. It therefore runs at the start and again after the tool menu.
    auto recompute = [&] {
        GetTool(s.CutTool, tool);
        s.CutTipOffset = SpecialCutTipOffset(tool);
    };
    recompute();
    // Asks for a single value and limits it to lo and hi. On cancel it returns false and leaves
    // out untouched.
    auto one = [&](int16_t title, int16_t label, float value, float lo, float hi, char kind,
                   float& out) {
        enum Item : int { kValue, kItemCount };
        TDialogItem items[20];
        SetDialogItem(items[kValue], GetText(label, -39), kind, value, lo, hi, 8,
                      kind == 'I' ? 0 : 3);
        ShowParamDialog(GetText(title, -39), items, kItemCount);
        if (DialogEndCode(items) == EndCancel) return false;
        out = std::clamp(items[kValue].value, lo, hi);
        return true;
    };
    for (;;) {
        const Str255 letterName = GetText(s.ClearingLetter == 'Y'   ? 1477
                                          : s.ClearingLetter == 'C' ? 1546
                                          : s.ClearingLetter == 'D' ? 1548
                                          : s.ClearingLetter == 'K' ? 1547
                                                                    : 1545,
                                          -20);
        const int entry = ChooseIconMenuEntry(
            GetText(3229, -39), MenuX(), MenuY(),
            {{GetText(1257, -20) + " #:" + PadLeft(FormatFloat(0, 0, s.CutTool).view(), 3),
              "Werkzeug"},
             {GetText(3230, -30) + FormatFloat(0, 3, s.CutHeight), "_SPEZSCHNEIDHOEH"},
             {GetText(3231, -30) + FormatFloat(0, 3, s.CutAngle), "_SPEZSCHNEIDWI"},
             {GetText(3232, -30) + FormatFloat(0, 3, s.CutTipOffset), "_SPEZSPITZVERS"},
             {GetText(3222, -30) + ":" + FormatFloat(0, 3, s.CutExtraTipOffset), "_SPITZENOFFSET"},
             {GetText(3223, -30) + ":" + FormatFloat(0, 3, s.ChipDepth), "SpanTiefen"},
             {GetText(2591, -30) + ":" + FormatFloat(0, 0, s.ChipCount), "SpanTiefen"},
             {GetText(3225, -30) + FormatFloat(0, 3, s.ChipEntryAngle), "SpanEintWi"},
             {GetText(1439, -20) + ":" + letterName, "_SpezAbraeum"},
             {GetText(3233, -20) + GetText(s.RaisedSunken == kRaisedCut ? 1549 : 1550, -20),
              "_SPEZERHVERT"},
             {GetText(2594, -39), "OK"}});
        float v = 0;
        switch (entry) {
        case 0:
            return false;
        case 1: {
            int16_t index = s.CutTool;
            if (SelectToolFromTable(index, 199, 0)) s.CutTool = index;
            recompute();
            break;
        }
        case 2:
        case 3: {
            enum Item : int { kCutHeight, kCutAngle, kItemCount };
            TDialogItem items[20];
            SetDialogItem(items[kCutHeight], GetText(3216, -39), 'S', s.CutHeight, 0.001f, 999.999f,
                          8, 3);
            SetDialogItem(items[kCutAngle], GetText(3217, -39), 'S', s.CutAngle, 0, 79.999f, 8, 3);
            ShowParamDialog(GetText(3218, -39), items, kItemCount);
            if (DialogEndCode(items) == EndCancel) break;
            s.CutHeight = std::clamp(items[kCutHeight].value, 0.001f, 999.999f);
            s.CutAngle = std::clamp(items[kCutAngle].value, 0.0f, 79.999f);
            // A new height changes whichever of the two chip values was not given by the user.
            // With the count given as 3, height 6 yields chip depth 2. The minimum of 1 prevents a
            // division by 0.
            if (s.ChipMode == kChipCountGiven)
                s.ChipDepth = s.CutHeight / std::max<int16_t>(+s.ChipCount, 1);
            else
                s.ChipCount = SpecialCutChipCount(s.CutHeight, s.ChipDepth);
            break;
        }
        case 4:
            ShowInfo(GetText(3234, -40) + "\r\n" + GetText(3235, -40));
            break;
        case 5:
            // The lower limit keeps tip offset plus extra offset at 0.01 or more; a tip offset of
            // 0.5 allows values down to -0.49.
            if (one(3219, 3222, s.CutExtraTipOffset, -(s.CutTipOffset - 0.01f), 99.999f, 'S', v))
                s.CutExtraTipOffset = v;
            break;
        case 6:
            if (one(3224, 3223, s.ChipDepth, 0.01f, 99.999f, 'S', v)) {
                // The mode changes even if the value is confirmed unaltered, so that a later
                // change of height keeps the chip depth and adapts the count.
                s.ChipMode = kChipDepthGiven;
                if (v != s.ChipDepth)
                    s.ChipDepth = v, s.ChipCount = SpecialCutChipCount(s.CutHeight, v);
            }
            break;
        case 7:
            if (one(3226, 2591, s.ChipCount, 2, 99, 'I', v)) {
                s.ChipMode = kChipCountGiven;
                const int16_t n = static_cast<int16_t>(std::lround(v));
                if (n != s.ChipCount) s.ChipCount = n, s.ChipDepth = s.CutHeight / n;
            }
            break;
        case 8:
            if (one(3225, 2849, s.ChipEntryAngle, 10, 90, 'S', v)) s.ChipEntryAngle = v;
            break;
        case 9:
            for (;;) {
                const int c = ChooseIconMenuEntry(
                    GetText(1439, -39), MenuX(), MenuY(),
                    {{GetText(s.ClearingDepths == kClearAtEveryDepth ? 3227 : 3228, -39),
                      "_SpezAbraeum"},
                     {GetText(1545, -39), "_SpezAbraeum"},
                     {GetText(1477, -39), "_SpezAbraeum"},
                     {GetText(1546, -39), "_SpezAbraeum"},
                     {GetText(1548, -39), "_SpezAbraeum"},
                     {GetText(1547, -39), "_SpezAbraeum"}});
                // Switching between every depth and the final depth reopens the menu with the new
                // text; a letter or a cancel closes it.
                if (c == 1) {
                    s.ClearingDepths = s.ClearingDepths == kClearAtEveryDepth ? kClearAtFinalDepth
                                                                              : kClearAtEveryDepth;
                    continue;
                }
                static const char kLetters[] = {'Z', 'Y', 'C', 'D', 'K'};
                if (c >= 2 && c <= 6) s.ClearingLetter = kLetters[c - 2];
                break;
            }
            break;
        case 10:
            s.RaisedSunken = s.RaisedSunken == kRaisedCut ? kSunkenCut : kRaisedCut;
            break;
        case 11:
            // The flank to be cut may not be steeper than the tool's own. This check and the two
            // below return to the menu when they fail.
            if (s.CutAngle < tool.FWi) {
                ShowErrorByNumber(3220);
                break;
            }
            if (s.CutTipOffset < 0.01f) {
                ShowErrorByNumber(3221);
                // The offset is lifted to the smallest accepted value, so the next OK gets past
                // this check if the tool stays the same.
                s.CutTipOffset = 0.01f;
                break;
            }
            if (CheckToolValues(tool, 30) != 0) {
                ShowErrorByNumber(508);
                break;
            }
            WriteStampSettings(s);
            return true;
        default:
            break;
        }
    }
}

// Prepares the contours once for the full height, then makes the passes from the top down.
// Failures after the start are collected in PendingErrorCode, shown at the end and cleared there.
void RunSpecialCut(const TCorrectionSettings& s, const TExtentsPairH2R& extents) {
    PendingErrorCode = Code(ErrorCode::None);
    if (!StampContoursPresent()) {
        ShowErrorByNumber(42);
        PendingErrorCode = Code(ErrorCode::ChainNoData);
        return;
    }
    StartWorkTimer();
    TToolRecord tool{};
    GetTool(s.CutTool, tool);
    // Preparation.
    DrawCommandBar();
    const float extra = s.CutExtraTipOffset;
    // The width at full height, the largest one needed, sets the margin of the view. Tip offset
    // 0.5, 45 degrees, height 5 and no extra offset give 5.5, and a margin of 5.75.
    const float w0 = s.CutTipOffset +
                     static_cast<float>(std::tan(s.CutAngle * kPi / 180.0)) * s.CutHeight + extra;
    const float m0 = ClampedMargin(w0, s.CutTipOffset / 2);
    TExtentsPairH2R view{};
    GrowBoxToWorkArea(extents, view, m0);
    SetWorldWindow(TAreaRect{{0, view.Min.X, view.Min.Y}, {0, view.Max.X, view.Max.Y}});
    DeleteWLayerFiles();
    // The passes append to these files, so they must start out empty.
    for (int n = 0; n < kToolFileCount; ++n) EmptyFile(W(n).view());
    const Str255 prepared = StampFile(kVekAR1), oriented = StampFile(kVekAR10);
    ReducePathPoints(StampFile(kStampContours).view(), prepared.view(), WorkFile(kVekAR2).view(),
                     GetCursorColor(), 0.0001f, -static_cast<float>(s.PN), m0);
    if (VectorFileRecordCount(prepared.view()) <= 3) {
        PendingErrorCode = Code(ErrorCode::ChainNoData);
    } else {
        // The orientation appends its result, so leftovers of an earlier run have to go first.
        EmptyFile(oriented.view());
        TScreenProgress orientProgress(VecCheckEscCancel, TProgressBar::Whole);
        OrientPathsAppend(prepared.view(), oriented.view(), 1, false, true, orientProgress);
        TScreenProgress searchProgress(VecCheckEscCancel, TProgressBar::Whole);
        if (s.DC && MarkIntersections(oriented.view(), false, false, false, searchProgress,
                                      ShowIntersectionCounts)) {
            PendingErrorCode = Code(ErrorCode::StampContourCrossing);
        } else {
            // The oriented paths take over the name kVekAR1, under which SpecialCutPass reads
            // them; the old file must make room for the rename.
            DeleteFileIfExists(prepared.view());
            RenameFileIfExists(oriented.view(), prepared.view());
            // Reverses when exactly one of two things holds: GL differs from 1, or the cut is
            // sunken. GL 1 with a raised cut keeps the direction, GL 1 with a sunken cut turns it.
            if (((s.GL ^ 1) != 0) != (s.RaisedSunken == kSunkenCut))
                ReversePaths(prepared.view(), -1);
            EmptyFile(StampFile(kVekAR2).view());
            // Comes after the reversal, so the start points are set on paths that already run in
            // their final direction.
            if (s.SI > 1) SetPathStartPoints(prepared.view(), (s.GL ^ 1) != 0, s.SI, -1);
        }
    }
    // The chip depths.
    if (PendingErrorCode <= 0) {
        float p = 0;
        const std::vector<float> depths = SpecialCutDepths(s.CutHeight, s.ChipDepth);
        // Each depth becomes the upper level of the next pass, and an error ends the row before
        // the next depth is begun.
        for (size_t k = 0; k < depths.size() && PendingErrorCode <= 0; ++k) {
            SpecialCutPass(s, tool, extents, k + 1 == depths.size(), depths[k], p);
            p = depths[k];
        }
    }
    if (PendingErrorCode <= 0) {
        RemoveStrayStubs();
        RedrawFile(StampFile(kStampContours), 3);
        ShowWorkTime();
    } else {
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
    }
}

void StartSpecialCut(const TExtentsPairH2R& extents) {
    TCorrectionSettings s{};
    if (EditSpecialCutSettings(s)) RunSpecialCut(s, extents);
}

} // namespace vumo
