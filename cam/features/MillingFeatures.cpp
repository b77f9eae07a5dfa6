/*
 * Turns the records of a selection into finished tool paths for cut-outs, pockets, milling along
 * lines, holes, helices and countersinks. Cut-outs and pockets first pass through
 * ToolCentreContour, which orients the closed contour and offsets it to the tool's centre, and
 * MillContoursInSteps then cuts the result in depth steps, with a roughing contour ahead of the
 * finishing one when the tool has an allowance. Hole features start from the centre points that
 * SelectionHoles finds. The offset, hatch and convexity helpers all pass data through the work
 * file kVekAR10, so each must finish and read back its result before the next one starts.
 */
#include "cam/features/MillingFeatures.h"

#include "cam/HatchWorkRun.h"
#include "cam/features/HelixPaths.h"
#include "kernel/features/ContourSteps.h"
#include "kernel/features/Countersink.h"
#include "kernel/features/FeaturePaths.h"
#include "kernel/hatch/HatchLines.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/Geometry.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Angle between two helix points, about 0.0349 rad, so a full turn takes 180 steps.
constexpr double kTwoDegrees = 2 * std::numbers::pi / 180;

// Ops 13 and 27 open a path just as a move does. SplitPaths cuts at all three; MillAlong later
// rewrites such a start to OpMove.
bool IsPathStart(uint8_t op) {
    return op == OpMove || op == 13 || op == 27;
}

// The tolerance holds for each axis on its own, so two points 0.001 apart in both X and Y still
// count as the same.
bool Near(const TVectorRecord& a, const TVectorRecord& b) {
    return std::fabs(a.X - b.X) <= 0.001f && std::fabs(a.Y - b.Y) <= 0.001f;
}

// The paths of the records, each from its start record up to the next.
std::vector<std::vector<TVectorRecord>> SplitPaths(const std::vector<TVectorRecord>& recs) {
    // Records ahead of the first start record belong to no path and are dropped.
    std::vector<std::vector<TVectorRecord>> paths;
    for (const TVectorRecord& r : recs) {
        if (IsPathStart(r.Op))
            paths.emplace_back(1, r);
        else if (!paths.empty())
            paths.back().push_back(r);
    }
    return paths;
}

bool Extents(const std::vector<TVectorRecord>& recs, double& x0, double& y0, double& x1,
             double& y1) {
    // The box starts inside out. If no record is counted, x0 stays above x1 and the result is
    // false; a single point gives a box of zero size and true.
    x0 = y0 = 1e300, x1 = y1 = -1e300;
    for (const TVectorRecord& r : recs) {
        // Header and tool records are no path points; counting them would shift the centres
        // computed from the box.
        if (IsHeaderOrToolOp(r.Op) || r.Op == OpTool7) continue;
        x0 = std::min<double>(x0, r.X), x1 = std::max<double>(x1, r.X);
        y0 = std::min<double>(y0, r.Y), y1 = std::max<double>(y1, r.Y);
    }
    return x0 <= x1 && y0 <= y1;
}

// The offset of one closed path by d (negative: to the left of its travel) through the offset
// engine; false with the engine's code when it failed (what it wrote is still given).
bool OffsetClosedPath(const std::vector<TVectorRecord>& path, float d,
                      std::vector<TVectorRecord>& out, int32_t& engineError) {
    // Each call overwrites these three files and also kVekAR2, which the reduction gets as a
    // further work file. The path itself is taken from memory, so a caller may pass in the result
    // of an earlier call.
    const Str255 in = WorkFile(kVekAR4), reduced = WorkFile(kVekAR9), result = WorkFile(kVekAR10);
    SaveRecords(in.view(), path, false);
    const float a = std::fabs(d);
    TExtentsPairH2R area{};
    area.Min = TH2RRecord{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y};
    area.Max = TH2RRecord{OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y};
    // The working distance comes from the view's work area but is kept at least 0.03 above the
    // wanted offset: for an offset of 1.5 it is 1.53 or more.
    const float w = std::max(OffsetWorkDistance(area, a), a + 0.03f);
    // The stages below report through this global. A value of 2 or more is a failure and skips the
    // stages that follow.
    PendingErrorCode = Code(ErrorCode::Working);
    // Emptied first, so that a skipped stage does not leave the result of an earlier run to be
    // loaded below.
    CreateEmptyFile(result.view());
    ReducePathPoints(in.view(), reduced.view(), WorkFile(kVekAR2).view(), -1, 0.0001f, -1, w,
                     kMillingReductionBound);
    // Fewer than three records cannot enclose an area, so the offset is not tried.
    if (VectorFileRecordCount(reduced.view()) < 3) PendingErrorCode = Code(ErrorCode::ChainNoData);
    // The sign of d only picks the side; the engine gets the distance as the positive a.
    const uint8_t side = d >= 0 ? 1 : 0;
    if (PendingErrorCode < 2) {
        OffsetContours(reduced.view(), side, w, kOffsetRoundStep20, kOffsetNoSharpCorners);
        if (PendingErrorCode < 2) OffsetAndChain("", result.view(), side, w, a, -1);
    }
    // The code is handed to the caller and the global reset, so that a failure here does not stop
    // a later stage that tests it.
    engineError = PendingErrorCode < 2 ? 0 : PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    out.clear();
    LoadRecords(result.view(), out);
    // A result of one record or none is also false, but with engineError 0. Callers must look at
    // engineError to tell that case from an engine failure.
    return engineError == 0 && out.size() > 1;
}

// Depth settings shared by the contour features: from 0 down to the tool's cutting depth. Both end
// depths start out equal; callers that rough first lower FinalDepth afterwards and leave
// FinishDepth alone.
TStepMilling StepsOf(const TToolRecord& tool, const TMillFeatureSettings& f) {
    TStepMilling s;
    s.StartDepth = 0;
    s.FinalDepth = s.FinishDepth = tool.FEt;
    s.Step = FeatureStep(tool);
    s.RampAngle = f.RampAngle;
    return s;
}

// Hatch lines at 1.4 tip radii added to the contours (through a work file).
std::vector<TVectorRecord> WithHatchLines(const std::vector<TVectorRecord>& contours,
                                          const TToolRecord& tool) {
    const Str255 file = WorkFile(kVekAR10);
    SaveRecords(file.view(), contours, false);
    {
        // The run object lives only in this block, so it is gone before the file is read back.
        THatchWorkRun run;
        // At 1.4 tip radii neighbouring lines overlap: a tip radius of 1.5 gives a spacing of 2.1
        // for a cut 3 wide.
        AppendHatchLines(file.view(), -1, 1.4f * tool.FrS, run.Scratch, WorkFile(kVekAR13).view(),
                         WorkFile(kVekAR12).view(), run.Progress);
    }
    // A pocket too small for a hatch line is cut by its contour alone.
    PendingErrorCode = Code(ErrorCode::None);
    std::vector<TVectorRecord> out;
    LoadRecords(file.view(), out);
    return out;
}

bool PathsConvex(const std::vector<TVectorRecord>& contours) {
    const Str255 file = WorkFile(kVekAR10);
    SaveRecords(file.view(), contours, false);
    return AllPathsConvex(file.view());
}

} // namespace

// The classes are compared as a whole, not bit by bit, so a selection that mixes path kinds is not
// single whatever its shape.
bool TFeatureSelection::Single() const {
    return (Shape == 1 && (Classes == PathsClosed || Classes == PathsOpen)) ||
           (Shape == 2 && (Classes == PathsPoints || Classes == PathsOpen));
}
bool TFeatureSelection::Closed() const {
    return (Classes & PathsClosed) != 0;
}
bool TFeatureSelection::Points() const {
    return (Classes & PathsPoints) != 0;
}
bool TFeatureSelection::AnyPaths() const {
    return (Classes & (PathsClosed | PathsOpen)) != 0;
}

bool FeatureEntryUsable(int entry, const TFeatureSelection& s) {
    switch (entry) {
    case FeatureCutOutInside:
    case FeatureCutOutOutside:
    case FeaturePocketMill:
        // Single() accepts a closed path for shape 1 only, so this demands exactly one closed
        // path.
        return s.Single() && s.Classes == PathsClosed;
    case FeatureAlongPaths:
        return s.AnyPaths();
    default:
        return true;
    }
}

THoleSelection SelectionHoles(const std::vector<TVectorRecord>& sel, bool single) {
    THoleSelection h;
    if (single) {
        // A point element is stored as a move followed by a line to the same place.
        if (sel.size() == 2 && sel[0].Op == OpMove && sel[1].Op == OpLine && Near(sel[0], sel[1])) {
            h.Points.push_back({sel[0].X, sel[0].Y});
            return h;
        }
        double x0, y0, x1, y1;
        if (!Extents(sel, x0, y0, x1, y1)) return h;
        h.Points.push_back({(x0 + x1) / 2, (y0 + y1) / 2});
        h.Circle = true;
        // Mean of width and height, halved: a box of 10 by 10.2 gives a radius of 5.05.
        h.CircleRadius = ((x1 - x0) + (y1 - y0)) / 4;
        return h;
    }
    // With several paths only the centres are returned; Circle stays false because the paths may
    // differ in size.
    for (const auto& path : SplitPaths(sel)) {
        double x0, y0, x1, y1;
        if (Extents(path, x0, y0, x1, y1)) h.Points.push_back({(x0 + x1) / 2, (y0 + y1) / 2});
    }
    return h;
}

float FeatureStep(const TToolRecord& tool) {
    return tool.SMX < 0.01f ? tool.FEt : tool.SMX;
}

int16_t ToolCentreContour(const std::vector<TVectorRecord>& sel, int feature,
                          const TToolRecord& tool, const TMillFeatureSettings& f,
                          std::vector<TVectorRecord>& out, int32_t& engineError) {
    engineError = 0;
    const size_t n = sel.size();
    // The smallest closed contour is a move and three lines, the last of them back at the start.
    // Both ends are compared in X and Y only.
    if (n < 4 || n > 32765 || sel.front().Op != OpMove ||
        (sel.back().Op != OpLine && sel.back().Op != OpLine3D) || !Near(sel.front(), sel.back()))
        return 1289;
    for (size_t k = 1; k < n; ++k)
        if (sel[k].Op != OpLine && sel[k].Op != OpLine3D) return 1289;
    std::vector<TVectorRecord> contour = sel;
    const float radius = tool.FrS;
    // Written as a negation so that a radius that is not a number is caught as well. Without a
    // radius the contour is its own centre path and keeps the direction it was drawn in.
    if (!(radius > 0)) {
        out = contour;
        return 0;
    }
    const bool outside = feature == FeatureCutOutOutside;
    const bool second = f.CutOutDirection == 2;
    // Outside: clockwise offset to the left or counter-clockwise to the right; inside the
    // other way round. Either way the tool runs beside the contour on the waste side.
    const bool wantCcw = outside ? second : !second;
    const int32_t count = static_cast<int32_t>(std::min<size_t>(contour.size(), 5000));
    if (IsPathCounterClockwise(contour.data(), count) != wantCcw)
        ReversePathInMemory(contour.data(), static_cast<int32_t>(contour.size()), -1);
    // With radius 2, an inside cut in direction 2 runs clockwise with d = 2, to the right of
    // travel and so within the contour. The outside cut runs counter-clockwise with the same d and
    // lies outside it.
    const float d = second ? radius : -radius;
    // Only an engine code gives 58. An offset that leaves nothing without an error returns 0, so
    // callers must expect an empty contour.
    if (!OffsetClosedPath(contour, d, out, engineError) && engineError != 0) return 58;
    return 0;
}

int16_t MillCutOut(const std::vector<TVectorRecord>& sel, bool inside, const TToolRecord& tool,
                   const TMillFeatureSettings& f, std::vector<TVectorRecord>& out,
                   int32_t& engineError) {
    std::vector<TVectorRecord> centre;
    const int feature = inside ? FeatureCutOutInside : FeatureCutOutOutside;
    const int16_t problem = ToolCentreContour(sel, feature, tool, f, centre, engineError);
    // After an offset failure the work goes on with whatever the engine still wrote; engineError
    // turns into 58 at the end.
    if (problem != 0 && problem != 58) return problem;
    TStepMilling s = StepsOf(tool, f);
    s.StayDown = true;
    s.Inside = inside;
    s.TabCount = f.TabCount;
    s.TabAngle = f.FirstTabAngle + 90;
    // The width is measured along the tool's centre path, where the cutter takes one radius off
    // each end of the tab. A tab of 4 with a tip radius of 1 therefore needs 6.
    s.TabWidth = 2 * std::fabs(tool.FrS) + f.TabWidth;
    s.TabHeight = f.TabHeight;
    std::vector<TVectorRecord> path;
    const float radius = tool.FrS;
    if (tool.Sof > 0 && radius != 0 && !centre.empty()) {
        // The roughing contour lies the allowance further out on the waste side.
        const float d = radius * tool.Sof / 100 * (f.CutOutDirection == 2 ? 1.0f : -1.0f);
        std::vector<TVectorRecord> rough;
        // Kept apart from engineError because OffsetClosedPath sets its argument to 0 on success,
        // which would wipe out a failure of the first offset.
        int32_t error = 0;
        OffsetClosedPath(centre, d, rough, error);
        if (error != 0 && engineError == 0) engineError = error;
        // Roughing also stops short in depth: a cutting depth of 5 with Sof 10 roughs to 4.5,
        // while FinishDepth stays at 5.
        s.FinalDepth = tool.FEt * (1 - tool.Sof / 100);
        s.Clearance = std::fabs(d);
        s.Mode = inside ? 'L' : 'l';
        MillContoursInSteps(rough, centre, path, s);
    } else {
        s.Mode = 'E';
        MillContoursInSteps(centre, {}, path, s);
    }
    InsertSlowDownFeed(path, f, tool.Off, tool.FEt, tool.VXY, inside ? std::fabs(radius) : 0);
    out.insert(out.end(), path.begin(), path.end());
    return engineError != 0 ? 58 : 0;
}

int16_t MillPocketOf(const std::vector<TVectorRecord>& sel, const TToolRecord& tool,
                     const TMillFeatureSettings& f, std::vector<TVectorRecord>& out,
                     int32_t& engineError) {
    std::vector<TVectorRecord> centre;
    const int16_t problem = ToolCentreContour(sel, FeaturePocketMill, tool, f, centre, engineError);
    if (problem != 0 && problem != 58) return problem;
    TStepMilling s = StepsOf(tool, f);
    // In a convex outline a straight move between two of its points cannot leave it, so the tool
    // may stay down. In any other outline such a move could cut into the wall.
    s.StayDown = !centre.empty() && PathsConvex(centre);
    s.Inside = true;
    std::vector<TVectorRecord> path;
    const float radius = tool.FrS;
    if (tool.Sof > 0 && radius != 0 && !centre.empty()) {
        const float d = radius * tool.Sof / 100 * (f.CutOutDirection == 2 ? 1.0f : -1.0f);
        std::vector<TVectorRecord> rough;
        int32_t error = 0;
        OffsetClosedPath(centre, d, rough, error);
        if (error != 0 && engineError == 0) engineError = error;
        s.FinalDepth = tool.FEt * (1 - tool.Sof / 100);
        s.Clearance = std::fabs(d);
        s.Mode = 'L';
        // Hatch lines clear the area inside the roughing contour; the finishing contour goes along
        // without any. rough is already in memory here, since WithHatchLines overwrites the file
        // it was loaded from.
        MillContoursInSteps(WithHatchLines(rough, tool), centre, path, s);
    } else if (!centre.empty()) {
        s.Mode = 'E';
        MillContoursInSteps(WithHatchLines(centre, tool), {}, path, s);
    }
    out.insert(out.end(), path.begin(), path.end());
    return engineError != 0 ? 58 : 0;
}

void MillAlong(const std::vector<TVectorRecord>& sel, bool single, const TToolRecord& tool,
               const TMillFeatureSettings& f, std::vector<TVectorRecord>& out) {
    if (sel.empty()) return;
    TStepMilling s = StepsOf(tool, f);
    s.Mode = 'K';
    s.StayDown = Near(sel.front(), sel.back());
    s.Inside = true;
    if (single) {
        MillContoursInSteps(sel, {}, out, s);
        return;
    }
    for (auto& path : SplitPaths(sel)) {
        // Only the start and its lines take part.
        std::vector<TVectorRecord> p = {path.front()};
        p.front().Op = OpMove;
        for (size_t k = 1; k < path.size(); ++k)
            if (path[k].Op == OpLine || path[k].Op == OpLine3D) p.push_back(path[k]);
        if (p.size() > 1) MillContoursInSteps(p, {}, out, s);
    }
}

void MillHoles(const std::vector<THolePoint>& holes, const TToolRecord& tool,
               const TMillFeatureSettings& f, std::vector<TVectorRecord>& out, bool& tooWide) {
    // Radius of the circle the tool's centre runs on: a hole of 6 with a tip radius of 1 gives 2.
    // It is negative when the tool is wider than the hole, and such a hole is drilled at its
    // centre.
    double r = f.HoleDiameter / 2.0 - tool.FrS;
    tooWide = r < -0.001;
    if (tooWide) r = 0;
    // With r = 2, tip radius 1 and Sof 10 the roughing circle has a radius of 1.9. The lower limit
    // of 0 covers holes narrower than the allowance.
    const float rough = static_cast<float>(std::max(0.0, r - tool.FrS * tool.Sof / 100));
    const float step = FeatureStep(tool);
    const int cycle = std::clamp<int>(f.DrillCycle, 1, 3);
    for (const THolePoint& h : holes) {
        const float x = static_cast<float>(h.x), y = static_cast<float>(h.y);
        // A circle this small is not worth milling, so a hole that just fits the tool is drilled
        // too.
        if (r <= 0.01) {
            if (!AppendDrillCycle(out, tool, cycle, x, y, 0, tool.FEt, step, tool.Sbh,
                                  f.FirstPlungeFeed))
                ShowInfo(GetText(27, -39)); // the drill cycle was cut short
            continue;
        }
        std::vector<TVectorRecord> hole;
        if (!MillHoleAtPoint(hole, tool, 'L', x, y, rough, static_cast<float>(r), 0,
                             tool.FEt * (1 - tool.Sof / 100), tool.FEt, step, f.RampAngle, tool.Sbh,
                             f.FirstPlungeFeed, cycle))
            ShowInfo(GetText(27, -39)); // the drill cycle was cut short
        InsertSlowDownFeed(hole, f, tool.Off, tool.FEt, tool.VXY, tool.FrS);
        out.insert(out.end(), hole.begin(), hole.end());
    }
}

int16_t SpiralDrillHoles(const std::vector<THolePoint>& holes, int kind, const TToolRecord& tool,
                         const TMillFeatureSettings& f, std::vector<TVectorRecord>& out) {
    const double r = f.HoleDiameter / 2.0 - tool.FrS;
    if (r <= 0.001) return 1425;
    // Collected apart from out, so that a failure at a later hole leaves out untouched.
    std::vector<TVectorRecord> all;
    for (const THolePoint& h : holes) {
        const float x = static_cast<float>(h.x), y = static_cast<float>(h.y);
        std::vector<TVectorRecord> one;
        bool ok = false;
        if (kind == 0) {
            // AppendSpiral reports success as 0, the helix builders as true.
            ok = AppendSpiral(one, 'J', x, y, static_cast<float>(r), static_cast<float>(r), 0,
                              static_cast<float>(kTwoDegrees), 0, f.SpiralDepthPerTurn, 0,
                              tool.FEt) == 0;
        } else {
            THelix helix;
            helix.X = x, helix.Y = y, helix.Radius = static_cast<float>(r);
            helix.StartAngle = 0, helix.AngleStep = static_cast<float>(kTwoDegrees);
            helix.DepthPerTurn = f.SpiralDepthPerTurn, helix.FinalDepth = tool.FEt;
            if (kind == 1) {
                ok = BuildHelixDown(one, helix);
                // The helix ends at the hole's edge; this line takes the tool to the centre at
                // full depth.
                if (ok) one.push_back(TVectorRecord{OpLine3D, x, y, tool.FEt});
            } else if (kind == 2) {
                ok = BuildHelixDownUp(one, helix);
            } else {
                ok = BuildHelixUpFromCentre(one, helix);
            }
        }
        // A hole that fails stops the run: the holes before it are not written either.
        if (!ok) return -1;
        all.insert(all.end(), one.begin(), one.end());
    }
    out.insert(out.end(), all.begin(), all.end());
    return 0;
}

int16_t CountersinkHoles(const std::vector<THolePoint>& holes, const TToolRecord& tool,
                         const TMillFeatureSettings& f, std::vector<TVectorRecord>& out) {
    const float holeRadius = f.HoleDiameter / 2;
    // A tool exactly as wide as the hole is accepted here, unlike in SpiralDrillHoles.
    if (tool.FrS > holeRadius) return 1425;
    // The setting is the full cone angle in degrees: 90 becomes a half angle of about 0.785 rad.
    const float halfAngle = static_cast<float>(f.CountersinkAngle / 2 * std::numbers::pi / 180);
    for (const THolePoint& h : holes)
        if (!MillCountersinkAtPoint(out, tool, f.FirstPlungeFeed, tool.Sbh, f.RampAngle,
                                    FeatureStep(tool), tool.Sof, tool.FrS, tool.FEt,
                                    holeRadius - tool.FrS, halfAngle,
                                    f.CountersinkDiameter / 2 - tool.FrS, f.CounterboreDepth,
                                    static_cast<float>(h.y), static_cast<float>(h.x)))
            ShowInfo(GetText(27, -39)); // the drill cycle was cut short
    return 0;
}

} // namespace vumo
