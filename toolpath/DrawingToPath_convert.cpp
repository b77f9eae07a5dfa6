// The conversion of a layer without a tool block: its moves and lines collected path by path,
// curves cut as the lines that draw them, and the paths that carry a milling mark turned into
// milling paths: radius-corrected contours and contours on the line cut in depth steps, and the
// drilling features of points.
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "toolpath/DrawingToPath_internal.h"
#include "toolpath/features/ContourSteps.h"
#include "toolpath/features/DrillFeatures.h"
#include "toolpath/milling/RadiusCorrection.h"
#include "toolpath/offset/OffsetEngine.h"
#include "toolpath/paths/PathChain.h"
#include "toolpath/paths/PathDirection.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/Geometry.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

constexpr float kOnTheLine = -4.0f;

bool IsClosed(const std::vector<TVectorRecord>& p) {
    return p.size() >= 2 && SamePointXY(p.front(), p.back());
}

// The step depth of the layer's tool; a tool without one cuts its whole depth at once, which the
// user is told once per layer.
float StepDepth(TPathRun& c, float least) {
    TToolRecord& tool = c.Tools->Tools[c.Layer];
    if (tool.SMX >= least) return tool.SMX;
    tool.SMX = tool.FEt;
    SetDrawModeColour(13, 12);
    DrawTextSmall(8, 37,
                  GetText(1505, -39) + " " + GetText(1782, -39) + " #" +
                      Str255(std::to_string(c.Layer)) + " " + GetText(2032, -39));
    if (!c.Warned) BeepByType(0);
    c.Warned = true;
    return tool.SMX;
}

// The contour could not be offset: it is shown with its box in red, and nothing is written.
void ShowFailedContour(const std::vector<TVectorRecord>& path) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const TVectorRecord& r : path) {
        VecDrawRecord(r, 12);
        x0 = std::min(x0, +r.X), x1 = std::max(x1, +r.X);
        y0 = std::min(y0, +r.Y), y1 = std::max(y1, +r.Y);
    }
    for (const TVectorRecord& r :
         {MakeRecord(OpMove, x0, y0), MakeRecord(OpLine, x1, y0), MakeRecord(OpLine, x1, y1),
          MakeRecord(OpLine, x0, y1), MakeRecord(OpLine, x0, y0)})
        VecDrawRecord(r, 12);
    VecFlushFill();
}

// The path offset by d (negative: to the left of its direction) into "VekAR10.TMP"; false when
// no offset could be made (the engine's error is shown and cleared). The working distance is
// kept for a second offset from the same preparation.
bool OutputOffset(TPathRun& c, const std::vector<TVectorRecord>& path, float d, float& w) {
    const Str255 in = WorkFile("VekAR2.TMP"), reduced = WorkFile("VekAR9.TMP"),
                 out = WorkFile("VekAR10.TMP");
    SaveRecords(in.view(), path, false);
    const float a = std::abs(d);
    TExtentsPairH2R area{};
    area.Min = TH2RRecord{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y};
    area.Max = TH2RRecord{OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y};
    w = std::max(OffsetWorkDistance(area, a), a + 0.03f);
    PendingErrorCode = -1;
    CreateEmptyFile(out.view());
    ReducePathPoints(in.view(), reduced.view(), -1, 0.0001f, -1, w);
    if (VectorFileRecordCount(reduced.view()) < 3) PendingErrorCode = 100;
    const uint8_t side = d >= 0 ? 1 : 0;
    if (PendingErrorCode < 2) {
        OffsetContours(reduced.view(), side, w, kOffsetRoundStep20, kOffsetNoSharpCorners);
        if (PendingErrorCode < 2) OffsetAndChain("", out.view(), side, w, a, c.Colour);
    }
    if (PendingErrorCode < 2) {
        PendingErrorCode = 0;
        return VectorFileRecordCount(out.view()) > 1;
    }
    if (PendingErrorCode == 1) return false; // cancelled
    ShowError(GetText(58, -39) + FormatFloat(4, 0, static_cast<float>(PendingErrorCode)));
    PendingErrorCode = 0;
    return false;
}

// The contour offset inward by the radius and the allowance into "VekAR10.TMP", and with an
// allowance the finishing contour at the radius itself from the same preparation; the mode
// letter tells whether a finishing contour came. False (and nothing to mill) when the offset
// failed.
bool OffsetForMilling(TPathRun& c, const std::vector<TVectorRecord>& path,
                      std::vector<TVectorRecord>& finishing, char& mode) {
    const TToolRecord& tool = c.Tools->Tools[c.Layer];
    float w = 0;
    if (!OutputOffset(c, path, -c.Radius * (1 + tool.Sof / 100), w)) {
        if (PendingErrorCode != 1) ShowFailedContour(path);
        return false;
    }
    mode = 'E';
    if (tool.Sof > 0) {
        const Str255 fin = WorkFile("VekAR11.TMP");
        OffsetAndChain("", fin.view(), 0, w, c.Radius, c.Colour);
        if (PendingErrorCode <= 0) {
            LoadRecords(fin.view(), finishing);
            mode = 'L';
        }
        PendingErrorCode = 0;
    }
    return true;
}

// A contour milled in depth steps: on the line (offset 0), or with the tool's radius beside it
// (mark -1 inside a counter-clockwise contour, -2 outside a clockwise one).
void MillContour(TPathRun& c, const std::vector<TVectorRecord>& path, float mark) {
    const TToolRecord& tool = c.Tools->Tools[c.Layer];
    TStepMilling s;
    s.Step = StepDepth(c, 0.01f);
    s.RampAngle = c.Features.RampAngle;
    std::vector<TVectorRecord> out;
    if (mark == kOnTheLine) {
        s.FinalDepth = s.FinishDepth = tool.FEt;
        s.Mode = 'E';
        s.StayDown = IsClosed(path);
        s.Inside = true;
        MillContoursInSteps(path, {}, out, s);
        PutRecords(c, out, true);
        return;
    }
    const float R = c.Radius, allowance = tool.Sof / 100;
    std::vector<TVectorRecord> contour, finishing;
    if (!OffsetForMilling(c, path, finishing, s.Mode)) return;
    LoadRecords(WorkFile("VekAR10.TMP").view(), contour);
    s.FinalDepth = tool.FEt * (1 - allowance);
    s.FinishDepth = tool.FEt;
    s.Clearance = tool.Sof == 0 ? 0 : -R * (2 + allowance);
    s.StayDown = true;
    s.Inside = mark == kClearInsideZ;
    s.TabCount = c.Features.TabCount;
    s.TabAngle = c.Features.FirstTabAngle;
    s.TabWidth = 2 * R + c.Features.TabWidth;
    s.TabHeight = c.Features.TabHeight;
    MillContoursInSteps(contour, finishing, out, s);
    PutRecords(c, out, true);
}

// A pocket: its contour offset inward by the radius (and the allowance), hatched inside from its
// topmost point, and all of it milled in depth steps.
void MillPocket(TPathRun& c, std::vector<TVectorRecord> path) {
    if (c.Radius <= 0.01f) return;
    const TToolRecord& tool = c.Tools->Tools[c.Layer];
    TStepMilling s;
    s.Step = StepDepth(c, 0.1f);
    s.RampAngle = c.Features.RampAngle;
    if (path.size() > 3 && !IsPathCounterClockwise(path.data(), static_cast<int32_t>(path.size())))
        ReversePathInMemory(path.data(), static_cast<int32_t>(path.size()), -1);
    const float R = c.Radius, allowance = tool.Sof / 100;
    std::vector<TVectorRecord> finishing;
    if (!OffsetForMilling(c, path, finishing, s.Mode)) return;
    const Str255 pocket = WorkFile("VekAR10.TMP");
    StartPathAtTopPoint(pocket.view());
    AppendHatchLines(pocket.view(), c.Colour, 1.4f * tool.FrS);
    PendingErrorCode = 0; // a pocket too small for a hatch line is cut by its contour alone
    std::vector<TVectorRecord> contours, out;
    LoadRecords(pocket.view(), contours);
    s.FinalDepth = tool.FEt * (1 - allowance);
    s.FinishDepth = tool.FEt;
    s.Clearance = tool.Sof == 0 ? 0 : -R * (2 + allowance);
    s.StayDown = AllPathsConvex(pocket.view());
    s.Inside = true;
    MillContoursInSteps(contours, finishing, out, s);
    PutRecords(c, out, true);
}

// A point or contour linked to a milling feature of the feature store.
void MillFeature(TPathRun& c, const std::vector<TVectorRecord>& path) {
    const TDrillPocketFeature f = ReadDrillPocketFeature(path.front().Z);
    const TToolRecord& tool = c.Tools->Tools[c.Layer];
    const float x = path.front().X, y = path.front().Y;
    std::vector<TVectorRecord> out;
    switch (f.Kind) {
    case FeatureDrilling:
        if (path.size() == 2) MillDrillFeature(out, x, y, tool, c.Radius, f.Value[0]);
        break;
    case FeatureSpiralDrilling:
        if (path.size() == 2)
            MillSpiralDrillFeature(out, x, y, tool, c.Radius, static_cast<int>(f.Value[2]),
                                   f.Value[1], f.Value[0]);
        break;
    case FeatureCountersink:
        if (path.size() == 2)
            MillCountersinkFeature(out, x, y, tool, c.Radius, f.Value[3],
                                   f.Value[2] == 0 ? 45.0f : f.Value[2], f.Value[1], f.Value[0]);
        break;
    case FeaturePocket:
        if (path.size() >= 4) MillPocket(c, path);
        return;
    default:
        ShowError(GetText(1394, -39));
        return;
    }
    PutRecords(c, out, true);
}

// One collected path by the mark in its start record.
void ProcessPath(TPathRun& c, std::vector<TVectorRecord>& path) {
    const float mark = path.front().Z;
    const bool closed = IsClosed(path);
    if (mark == kOnTheLine) {
        MillContour(c, path, mark);
    } else if ((mark == kClearInsideZ || mark == kClearOutsideZ) && c.Radius > 0.01f && closed) {
        const bool ccw = path.size() > 3 &&
                         IsPathCounterClockwise(path.data(), static_cast<int32_t>(path.size()));
        if (ccw != (mark == kClearInsideZ))
            ReversePathInMemory(path.data(), static_cast<int32_t>(path.size()), -1);
        MillContour(c, path, mark);
    } else if (mark <= -1000.0f) {
        if (c.Radius <= 0.01f || !closed) PutRecords(c, path, true);
        MillFeature(c, path);
    } else {
        PutRecords(c, path, true);
    }
}

} // namespace

bool ConvertLayer(TPathRun& c, std::string_view file) {
    std::vector<TVectorRecord> path;
    TVectorRecord move{};
    bool moveHeld = false;
    const auto finishPath = [&] {
        if (path.size() >= 2)
            ProcessPath(c, path);
        else
            PutRecords(c, path, true);
        path.clear();
    };
    // Curves drawn as elements (arcs, curve runs, ellipses, rectangles) are cut as the lines
    // that draw them.
    auto curves = std::make_unique<TCurveLineStream>();
    const auto take = [&](TVectorRecord r) {
        if (r.Op == OpLine && +r.Z <= kJoinedPathZ) {
            r.Op = OpMove;
            r.Z = 0.0f;
        }
        if (r.Op == OpMove) {
            finishPath();
            move = r;
            moveHeld = true;
            return;
        }
        if (r.Op == OpLine || r.Op == OpLine3D) {
            if (r.Op == OpLine) r.Z = 0.0f;
            if (moveHeld) path.push_back(move);
            moveHeld = false;
            path.push_back(r);
        } else if (r.Op == OpAnglePosition || r.Op == OpSetting || r.Op == OpTool7) {
            finishPath();
            PutRecords(c, &r, 1, false);
        }
    };
    uint16_t h = 0;
    OpenDataFile(file, 1, h, 0);
    if (h == 0) return true;
    std::vector<TVectorRecord> buf(kTransferBlock);
    int32_t left = DataFileSize(h);
    bool go = true;
    while (left > 0 && PendingErrorCode <= 0) {
        if (CheckEscCancel()) {
            go = false;
            break;
        }
        uint16_t got = 0;
        ReadDataRecordsTo(h, buf.data(),
                          static_cast<uint16_t>(std::min<int32_t>(left, kTransferBlock)), got);
        if (got == 0) break;
        left -= got;
        for (uint16_t i = 0; i < got; ++i) {
            const int n = curves->Take(buf[i]);
            for (int k = 0; k < n; ++k) take(curves->Points()[k]);
            take(buf[i]);
        }
    }
    CloseDataFile(h);
    if (go) finishPath();
    VecFlushFill();
    return go;
}

} // namespace vumo
