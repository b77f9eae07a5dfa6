#include "cam/stamp/SpecialCut.h"

#include "cam/stamp/StampFiles.h"
#include "cam/stamp/ToolSetStamp.h"
#include "cam/tools/ToolEditor.h"
#include "cam/tools/ToolTable.h"
#include "construct/Intersections.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "toolpath/EngineFiles.h"
#include "toolpath/blocks/ToolBlocks.h"
#include "toolpath/milling/LayeredMilling.h"
#include "toolpath/milling/MultiToolClearing.h"
#include "toolpath/offset/OffsetClearing.h"
#include "toolpath/offset/OffsetEngine.h"
#include "toolpath/paths/PathChain.h"
#include "toolpath/paths/PathDirection.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/Extents.h"
#include "vectordata/Geometry.h"
#include "vectordata/LayerWork.h"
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
    float width = 0, tipRadius = 0;
};

TChipValues ChipValues(const TCorrectionSettings& s, const TToolRecord& tool, float c) {
    const double t = std::tan(s.value81 * kPi / 180.0);
    const float cUsed =
        tool.FrK > 0 ? static_cast<float>(c - (1 - std::sin(s.value81 * kPi / 180.0)) * tool.FrK)
                     : c;
    TChipValues v;
    v.width = static_cast<float>(t * cUsed) + s.value91;
    v.tipRadius = tool.FrK > 0 ? std::max(0.0f, static_cast<float>(v.width - t * c)) : +tool.FrS;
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

void AppendPass(std::string_view source, std::string_view target, float upper, float lower,
                float entryAngle) {
    std::vector<TVectorRecord> in, out;
    LoadRecordVector(source, in);
    if (in.empty()) return;
    if (entryAngle > 89)
        out = in;
    else
        AppendWithRampEntry(in, out, upper, lower, entryAngle);
    AppendVector(target, out);
}

TExtentsPairH2R BoundsFrom(std::string_view file, int32_t first) {
    std::vector<TVectorRecord> r;
    LoadRecordVector(file, r);
    TExtentsPairH2R e{{0, 1e30f, 1e30f}, {0, -1e30f, -1e30f}};
    for (size_t i = static_cast<size_t>(std::max(0, first)); i < r.size(); ++i) {
        if (r[i].Op < OpLine || r[i].Op > OpLine3D) continue;
        e.Min.X = std::min(+e.Min.X, +r[i].X), e.Min.Y = std::min(+e.Min.Y, +r[i].Y);
        e.Max.X = std::max(+e.Max.X, +r[i].X), e.Max.Y = std::max(+e.Max.Y, +r[i].Y);
    }
    if (e.Min.X > e.Max.X) e = TExtentsPairH2R{};
    return e;
}

void SpecialCutPass(const TCorrectionSettings& s, const TToolRecord& tool,
                    const TExtentsPairH2R& extents, bool last, float c, float p) {
    if (PendingErrorCode > 0) return;
    const TChipValues v = ChipValues(s, tool, c);
    // The tool block of this depth; its passes-done marker makes the chip-depth split refuse
    // the file.
    TToolRecord copy = tool;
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
            f.Seek(start);
            f.Write(block.Rec, kToolBlockHead);
            f.Close();
        }
    }
    const float extra = SpecialCutExtraTip(s);
    const float b = v.width + extra;
    const float m = ClampedMargin(b, s.value91 / 2);
    const Str255 prepared = StampFile(kVekAR1);
    OffsetContours(prepared.view(), s.GL, m, Radians(s.A3), static_cast<float>(kPi / 5));
    if (PendingErrorCode > 0) return;
    EmptyFile(W(1).view());
    TStampToolSlot slot = SlotOf(copy, s.value75, c, v.tipRadius, v.width);
    if (tool.FWi > 1) {
        WriteDepthOffset(W(1).view(), s.GL, slot, extra, m);
    } else {
        OffsetWithRetries(StampFile(kVekAR8).view(), s.GL, tool.Far, v.width + extra, m);
        if (PendingErrorCode <= 0) AppendRecords(StampFile(kVekAR8).view(), W(1).view());
    }
    if (PendingErrorCode > 0) return;
    const bool clear = !(s.char103 == 'K' || (!last && s.byte104 != 1));
    EmptyFile(W(kStampClearingLayer).view());
    if (clear) {
        TStampToolSlot slots[kToolSetSlots];
        for (TStampToolSlot& t : slots) t = TStampToolSlot{}, t.Index = -1;
        slot.TipRadius = s.value91;
        slots[0] = slot;
        slots[1] = slot;
        TStampClearing cl;
        cl.slots = slots;
        cl.settings = s;
        cl.settings.byte28 = 0;
        cl.extents = extents;
        GetFrameFileName(cl.boundary);
        cl.raisedSunken = s.char106;
        cl.letter = s.char103;
        cl.colour = tool.Far;
        cl.angle = 0;
        cl.workDistance = m;
        cl.width = b;
        cl.lastSlot = 1;
        StampClearingByStrategy(cl);
        if (PendingErrorCode > 0) return;
        AppendPass(W(kStampClearingLayer).view(), W(0).view(), p, c, s.value99);
        EmptyFile(W(kStampClearingLayer).view());
    }
    AppendPass(W(1).view(), W(0).view(), p, c, s.value99);
    EmptyFile(W(1).view());
    PatchToolBlockAtEnd(W(0).view(), BoundsFrom(W(0).view(), start + kToolBlockHead), block, start);
}

} // namespace

float ClampedMargin(float w, float a) {
    return std::min(w + a, std::max(1.05f * w, w + 0.01f));
}

float SpecialCutTipOffset(const TToolRecord& tool) {
    if (tool.FrK > 0)
        return tool.FrS + tool.FrK * static_cast<float>(std::cos(tool.FWi * kPi / 180.0));
    return tool.FrS;
}

std::vector<float> SpecialCutDepths(float height, float chipDepth) {
    std::vector<float> depths;
    if (!(height > 0)) return depths;
    // A chip depth of 0 would never reach the height.
    const float chip = std::max(chipDepth, 0.001f);
    float p = 0;
    for (;;) {
        const float c = std::min(p + chip, height);
        depths.push_back(c);
        if (height - c < 0.001f || depths.size() >= 100000) break;
        p = c;
    }
    return depths;
}

int16_t SpecialCutChipCount(float height, float chipDepth) {
    if (!(chipDepth > 0)) return 99;
    const float q = height / chipDepth;
    const long n = std::lround(q);
    return static_cast<int16_t>(
        std::clamp(q - static_cast<float>(n) > 0.001f ? n + 1 : n, 1L, 9999L));
}

bool EditSpecialCutSettings(TCorrectionSettings& s) {
    s = ReadStampSettings();
    TToolRecord tool{};
    auto recompute = [&] {
        GetTool(s.value75, tool);
        s.value91 = SpecialCutTipOffset(tool);
    };
    recompute();
    auto one = [&](int16_t title, int16_t label, float value, float lo, float hi, char kind,
                   float& out) {
        TDialogItem items[20];
        SetDialogItem(items[0], GetText(label, -39), kind, value, lo, hi, 8, kind == 'I' ? 0 : 3);
        ShowParamDialog(GetText(title, -39), items, 1);
        if (items[kDialogResultItem].decimals == EndCancel) return false;
        out = std::clamp(items[0].value, lo, hi);
        return true;
    };
    for (;;) {
        const Str255 letterName = GetText(s.char103 == 'Y'   ? 1477
                                          : s.char103 == 'C' ? 1546
                                          : s.char103 == 'D' ? 1548
                                          : s.char103 == 'K' ? 1547
                                                             : 1545,
                                          -20);
        const int entry = ChooseIconMenuEntry(
            GetText(3229, -39), MenuX(), MenuY(),
            {{GetText(1257, -20) + " #:" + PadLeft(FormatFloat(0, 0, s.value75).view(), 3),
              "Werkzeug"},
             {GetText(3230, -30) + FormatFloat(0, 3, s.value77), "_SPEZSCHNEIDHOEH"},
             {GetText(3231, -30) + FormatFloat(0, 3, s.value81), "_SPEZSCHNEIDWI"},
             {GetText(3232, -30) + FormatFloat(0, 3, s.value91), "_SPEZSPITZVERS"},
             {GetText(3222, -30) + ":" + FormatFloat(0, 3, SpecialCutExtraTip(s)),
              "_SPITZENOFFSET"},
             {GetText(3223, -30) + ":" + FormatFloat(0, 3, s.value85), "SpanTiefen"},
             {GetText(2591, -30) + ":" + FormatFloat(0, 0, s.value89), "SpanTiefen"},
             {GetText(3225, -30) + FormatFloat(0, 3, s.value99), "SpanEintWi"},
             {GetText(1439, -20) + ":" + letterName, "_SpezAbraeum"},
             {GetText(3233, -20) + GetText(s.char106 == 'E' ? 1549 : 1550, -20), "_SPEZERHVERT"},
             {GetText(2594, -39), "OK"}});
        float v = 0;
        switch (entry) {
        case 0:
            return false;
        case 1: {
            int16_t index = s.value75;
            if (SelectToolFromTable(index, 199, 0)) s.value75 = index;
            recompute();
            break;
        }
        case 2:
        case 3: {
            TDialogItem items[20];
            SetDialogItem(items[0], GetText(3216, -39), 'S', s.value77, 0.001f, 999.999f, 8, 3);
            SetDialogItem(items[1], GetText(3217, -39), 'S', s.value81, 0, 79.999f, 8, 3);
            ShowParamDialog(GetText(3218, -39), items, 2);
            if (items[kDialogResultItem].decimals == EndCancel) break;
            s.value77 = std::clamp(items[0].value, 0.001f, 999.999f);
            s.value81 = std::clamp(items[1].value, 0.0f, 79.999f);
            if (s.byte105 == 2)
                s.value85 = s.value77 / std::max<int16_t>(+s.value89, 1);
            else
                s.value89 = SpecialCutChipCount(s.value77, s.value85);
            break;
        }
        case 4:
            ShowInfo(GetText(3234, -40) + "\r\n" + GetText(3235, -40));
            break;
        case 5:
            if (one(3219, 3222, SpecialCutExtraTip(s), -(s.value91 - 0.01f), 99.999f, 'S', v))
                SetSpecialCutExtraTip(s, v);
            break;
        case 6:
            if (one(3224, 3223, s.value85, 0.01f, 99.999f, 'S', v)) {
                s.byte105 = 1;
                if (v != s.value85) s.value85 = v, s.value89 = SpecialCutChipCount(s.value77, v);
            }
            break;
        case 7:
            if (one(3226, 2591, s.value89, 2, 99, 'I', v)) {
                s.byte105 = 2;
                const int16_t n = static_cast<int16_t>(std::lround(v));
                if (n != s.value89) s.value89 = n, s.value85 = s.value77 / n;
            }
            break;
        case 8:
            if (one(3225, 2849, s.value99, 10, 90, 'S', v)) s.value99 = v;
            break;
        case 9:
            for (;;) {
                const int c = ChooseIconMenuEntry(
                    GetText(1439, -39), MenuX(), MenuY(),
                    {{GetText(s.byte104 == 1 ? 3227 : 3228, -39), "_SpezAbraeum"},
                     {GetText(1545, -39), "_SpezAbraeum"},
                     {GetText(1477, -39), "_SpezAbraeum"},
                     {GetText(1546, -39), "_SpezAbraeum"},
                     {GetText(1548, -39), "_SpezAbraeum"},
                     {GetText(1547, -39), "_SpezAbraeum"}});
                if (c == 1) {
                    s.byte104 = s.byte104 == 1 ? 2 : 1;
                    continue;
                }
                static const char kLetters[] = {'Z', 'Y', 'C', 'D', 'K'};
                if (c >= 2 && c <= 6) s.char103 = kLetters[c - 2];
                break;
            }
            break;
        case 10:
            s.char106 = s.char106 == 'E' ? 'V' : 'E';
            break;
        case 11:
            if (s.value81 < tool.FWi) {
                ShowErrorByNumber(3220);
                break;
            }
            if (s.value91 < 0.01f) {
                ShowErrorByNumber(3221);
                s.value91 = 0.01f;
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

void RunSpecialCut(const TCorrectionSettings& s, const TExtentsPairH2R& extents) {
    PendingErrorCode = 0;
    if (!StampContoursPresent()) {
        ShowErrorByNumber(42);
        PendingErrorCode = 100;
        return;
    }
    StartWorkTimer();
    TToolRecord tool{};
    GetTool(s.value75, tool);
    // Preparation.
    DrawCommandBar();
    const float extra = SpecialCutExtraTip(s);
    const float w0 =
        s.value91 + static_cast<float>(std::tan(s.value81 * kPi / 180.0)) * s.value77 + extra;
    const float m0 = ClampedMargin(w0, s.value91 / 2);
    TExtentsPairH2R view{};
    GrowBoxToWorkArea(extents, view, m0);
    SetWorldWindow(TAreaRect{{0, view.Min.X, view.Min.Y}, {0, view.Max.X, view.Max.Y}});
    DeleteWLayerFiles();
    for (int n = 0; n < kToolFileCount; ++n) EmptyFile(W(n).view());
    const Str255 prepared = StampFile(kVekAR1), oriented = StampFile(kVekAR10);
    ReducePathPoints(StampFile(kStampContours).view(), prepared.view(), GetCursorColor(), 0.0001f,
                     -static_cast<float>(s.PN), m0);
    if (VectorFileRecordCount(prepared.view()) <= 3) {
        PendingErrorCode = 100;
    } else {
        EmptyFile(oriented.view());
        OrientPathsAppend(prepared.view(), oriented.view(), 1, false, true);
        if (s.DC && MarkIntersections(oriented.view(), false, false, false)) {
            PendingErrorCode = 53;
        } else {
            DeleteFileIfExists(prepared.view());
            RenameFileIfExists(oriented.view(), prepared.view());
            if (((s.GL ^ 1) != 0) != (s.char106 == 'V')) ReversePaths(prepared.view(), -1);
            EmptyFile(StampFile(kVekAR2).view());
            if (s.SI > 1) SetPathStartPoints(prepared.view(), (s.GL ^ 1) != 0, s.SI, -1);
        }
    }
    // The chip depths.
    if (PendingErrorCode <= 0) {
        float p = 0;
        const std::vector<float> depths = SpecialCutDepths(s.value77, s.value85);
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
        PendingErrorCode = 0;
    }
}

void StartSpecialCut(const TExtentsPairH2R& extents) {
    TCorrectionSettings s{};
    if (EditSpecialCutSettings(s)) RunSpecialCut(s, extents);
}

} // namespace vumo
