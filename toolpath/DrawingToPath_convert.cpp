// The conversion of a layer without a tool block: its moves and lines collected path by path,
// curves cut as the lines that draw them, and the paths that carry a milling mark turned into
// milling paths: radius-corrected contours and contours on the line cut in depth steps, and the
// drilling features of points.
#include "kernel/OffsetEngine.h"
#include "kernel/features/ContourSteps.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "toolpath/DrawingToPath_internal.h"
#include "toolpath/features/DrillFeatures.h"
#include "toolpath/features/FeatureMilling.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/FeatureStore.h"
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

// The layer's share of the feature milling: its tool, radius, settings and colour.
TFeatureMilling Milling(const TPathRun& c) {
    TFeatureMilling m;
    m.Tool = c.Tools->Tools[c.Layer];
    m.Radius = c.Radius;
    m.Features = c.Features;
    m.Colour = c.Colour;
    m.HatchSpacing = 1.4f * m.Tool.FrS;
    return m;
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
    if (!OffsetForMilling(Milling(c), path, finishing, s.Mode)) {
        if (PendingErrorCode != Code(ErrorCode::Cancelled)) ShowFailedContour(path);
        return;
    }
    LoadRecords(WorkFile(kVekAR10).view(), contour);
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

// A point or contour linked to a milling feature of the feature store.
void MillFeature(TPathRun& c, const std::vector<TVectorRecord>& path) {
    TFeatureMilling m = Milling(c);
    if (ReadDrillPocketFeature(path.front().Z).Kind == FeaturePocket && c.Radius > 0.01f)
        m.Step = StepDepth(c, 0.1f);
    std::vector<TVectorRecord> out;
    if (!MillFeaturePath(m, path, out)) {
        if (PendingErrorCode != Code(ErrorCode::Cancelled)) ShowFailedContour(path);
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
    std::vector<TVectorRecord> arc;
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
        if (c.Progress->Cancelled()) {
            go = false;
            break;
        }
        uint16_t got = 0;
        ReadDataRecordsTo(h, buf.data(),
                          static_cast<uint16_t>(std::min<int32_t>(left, kTransferBlock)), got);
        if (got == 0) break;
        left -= got;
        for (uint16_t i = 0; i < got; ++i) {
            if (buf[i].Op == OpArc) {
                // Arcs and circles are cut beside: their chords keep within a tenth of a
                // thousandth of the true arc, so that a tool beside a convex arc does not cut
                // into it at the middles of the chords.
                arc.clear();
                const TVectorRecord& pen = curves->Pen();
                ArcToLinesWithin(arc, pen.X, pen.Y, buf[i].X, buf[i].Y, buf[i].Z, kMillingArcSag);
                for (const TVectorRecord& q : arc) take(q);
                if (!arc.empty()) curves->Take(arc.back());
                continue;
            }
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
