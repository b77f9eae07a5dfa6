/*
 * Turns marked paths into milling records by way of temporary work files. MillFeaturePath reads
 * the feature linked to a path's start and hands lone points to the drilling functions and closed
 * contours to MillPocketPath. A pocket is offset inward, rotated to a fixed start point, hatched
 * and then cut in depth steps. The offset functions share fixed work file names and the global
 * PendingErrorCode, so these calls depend on their order and must not be interleaved.
 */
#include "toolpath/features/FeatureMilling.h"

#include "kernel/features/ContourSteps.h"
#include "kernel/hatch/HatchLines.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/Geometry.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "toolpath/features/DrillFeatures.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

bool OffsetPathToWorkFile(const std::vector<TVectorRecord>& path, float d, int16_t colour,
                          float& w) {
    const Str255 in = WorkFile(kVekAR2), reduced = WorkFile(kVekAR9), out = WorkFile(kVekAR10);
    SaveRecords(in.view(), path, false);
    const float a = std::abs(d);
    TExtentsPairH2R area{};
    area.Min = TH2RRecord{OpExtentsMin, View.WorkArea.lowerLeft.X, View.WorkArea.lowerLeft.Y};
    area.Max = TH2RRecord{OpExtentsMax, View.WorkArea.upperRight.X, View.WorkArea.upperRight.Y};
    // The working distance is kept at least 0.03 above the offset itself; for an offset of 3.3 it
    // is 3.33 or more.
    w = std::max(OffsetWorkDistance(area, a), a + 0.03f);
    PendingErrorCode = Code(ErrorCode::Working);
    CreateEmptyFile(out.view());
    ReducePathPoints(in.view(), reduced.view(), WorkFile(kVekAR2).view(), -1, 0.0001f, -1, w,
                     kMillingReductionBound);
    // A closed contour needs a move and at least two lines, so fewer than three records leave
    // nothing to offset.
    if (VectorFileRecordCount(reduced.view()) < 3) PendingErrorCode = Code(ErrorCode::ChainNoData);
    // The engine takes the side and the unsigned distance separately; the sign of d survives in
    // side alone.
    const uint8_t side = d >= 0 ? 1 : 0;
    if (PendingErrorCode < 2) {
        OffsetContours(reduced.view(), side, w, kOffsetRoundStep20, kOffsetNoSharpCorners);
        if (PendingErrorCode < 2) OffsetAndChain("", out.view(), side, w, a, colour);
    }
    if (PendingErrorCode < 2) {
        PendingErrorCode = Code(ErrorCode::None);
        // A run without error can still leave no contour, for example when the shape is narrower
        // than the offset. That gives false without a message.
        return VectorFileRecordCount(out.view()) > 1;
    }
    if (PendingErrorCode == Code(ErrorCode::Cancelled)) return false; // cancelled
    ShowError(GetText(58, -39) + FormatFloat(4, 0, static_cast<float>(PendingErrorCode)));
    PendingErrorCode = Code(ErrorCode::None);
    return false;
}

bool OffsetForMilling(const TFeatureMilling& m, const std::vector<TVectorRecord>& path,
                      std::vector<TVectorRecord>& finishing, char& mode) {
    float w = 0;
    // With radius 3 and Sof 10 the contour is offset by 3 * 1.1 = 3.3, which leaves 0.3 for the
    // finishing contour.
    if (!OffsetPathToWorkFile(path, -m.Radius * (1 + m.Tool.Sof / 100), m.Colour, w)) return false;
    mode = 'E';
    if (m.Tool.Sof > 0) {
        const Str255 fin = WorkFile(kVekAR11);
        // The second offset reuses the contours prepared by the first one and its w. That works
        // because m.Radius is no larger than the distance w was computed for. If it fails, mode
        // stays 'E' and the contour is cut without a finishing pass.
        OffsetAndChain("", fin.view(), 0, w, m.Radius, m.Colour);
        if (PendingErrorCode <= 0) {
            LoadRecords(fin.view(), finishing);
            mode = 'L';
        }
        PendingErrorCode = Code(ErrorCode::None);
    }
    return true;
}

// The closing point repeats the first one, so the rotation drops the old start and keeps the
// record count. With P0 P1 P2 P3 P0 and the top at P2, the result is P2 P3 P0 P1 P2.
void StartPathAtTopPoint(std::string_view file) {
    std::vector<TVectorRecord> r;
    if (!LoadRecords(file, r) || r.size() < 2) return;
    size_t top = 0;
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i].Y > r[top].Y || (r[i].Y == r[top].Y && r[i].X > r[top].X)) top = i;
    // The comparison is strict, so the closing point never beats an equal first point, and a path
    // that already starts at its top is left alone.
    if (top == 0) return;
    // The same closed path from the top point round to it again.
    std::vector<TVectorRecord> out(r.begin() + static_cast<std::ptrdiff_t>(top), r.end());
    out.front().Op = OpMove;
    out.insert(out.end(), r.begin() + 1, r.begin() + static_cast<std::ptrdiff_t>(top) + 1);
    // The new path is saved under the backup name and then renamed over the file, so a failed save
    // leaves the old path in place.
    const Str255 backup = BackupFileName(file);
    if (!SaveRecords(backup.view(), out, false)) return;
    RenameFileIfExists(backup.view(), file);
}

// The path is taken by value because it may be reversed in place. A radius of 0.01 or less writes
// nothing and still counts as success.
bool MillPocketPath(const TFeatureMilling& m, std::vector<TVectorRecord> path,
                    std::vector<TVectorRecord>& out) {
    if (m.Radius <= 0.01f) return true;
    TStepMilling s;
    s.Step = m.Step;
    s.RampAngle = m.Features.RampAngle;
    // Counter-clockwise puts the inside on the left, which is the side that the negative distance
    // in OffsetForMilling selects.
    if (path.size() > 3 && !IsPathCounterClockwise(path.data(), static_cast<int32_t>(path.size())))
        ReversePathInMemory(path.data(), static_cast<int32_t>(path.size()), -1);
    const float R = m.Radius, allowance = m.Tool.Sof / 100;
    std::vector<TVectorRecord> finishing;
    if (!OffsetForMilling(m, path, finishing, s.Mode)) return false;
    const Str255 pocket = WorkFile(kVekAR10);
    // Must come before the hatching, which appends its lines to this same file; the rotation
    // expects a single closed path.
    StartPathAtTopPoint(pocket.view());
    {
        const Str255 band = WorkFile(kHatchBandLinesFile), points = WorkFile(kVekH2R0),
                     lines = WorkFile(kVekH2R1);
        TScreenProgress progress(VecCheckEscCancel);
        AppendHatchLines(pocket.view(), m.Colour, m.HatchSpacing,
                         {.BandLines = band.view(), .Points = points.view(), .Lines = lines.view()},
                         WorkFile(kVekAR13).view(), WorkFile(kVekAR12).view(), progress);
    }
    PendingErrorCode =
        Code(ErrorCode::None); // a pocket too small for a hatch line is cut by its contour alone
    std::vector<TVectorRecord> contours;
    LoadRecords(pocket.view(), contours);
    // With FEt 5 and Sof 10 the steps stop at 4.5, and the finishing pass goes to the full 5.
    s.FinalDepth = m.Tool.FEt * (1 - allowance);
    s.FinishDepth = m.Tool.FEt;
    s.Clearance = m.Tool.Sof == 0 ? 0 : -R * (2 + allowance);
    // A straight link between two points of a convex outline cannot leave it, so the tool need not
    // lift there.
    s.StayDown = AllPathsConvex(pocket.view());
    s.Inside = true;
    MillContoursInSteps(contours, finishing, out, s);
    return true;
}

bool MillFeaturePath(const TFeatureMilling& m, const std::vector<TVectorRecord>& path,
                     std::vector<TVectorRecord>& out) {
    if (path.empty()) return true;
    // The Z of the path's first record is the link to its feature section, not a height.
    const TDrillPocketFeature f = ReadDrillPocketFeature(path.front().Z);
    const float x = path.front().X, y = path.front().Y;
    switch (f.Kind) {
    case FeatureDrilling:
        // A drilling point is exactly a move and a line, as ConvertPathsToCentrePoints writes it.
        // A path of another length is skipped and still returns true.
        if (path.size() == 2) MillDrillFeature(out, x, y, m.Tool, m.Radius, f.Value[0]);
        return true;
    case FeatureSpiralDrilling:
        if (path.size() == 2)
            MillSpiralDrillFeature(out, x, y, m.Tool, m.Radius, static_cast<int>(f.Value[2]),
                                   f.Value[1], f.Value[0]);
        return true;
    case FeatureCountersink:
        // The values are stored as counterbore depth, countersink radius, half angle and hole
        // radius, the order in which SetDrillFeature writes them. A half angle of 0 means 45.
        if (path.size() == 2)
            MillCountersinkFeature(out, x, y, m.Tool, m.Radius, f.Value[3],
                                   f.Value[2] == 0 ? 45.0f : f.Value[2], f.Value[1], f.Value[0]);
        return true;
    case FeaturePocket:
        // The smallest closed contour, a triangle, has a move and three lines; anything shorter is
        // passed over as done.
        return path.size() < 4 || MillPocketPath(m, path, out);
    default:
        ShowError(GetText(1394, -39));
        return true;
    }
}

} // namespace vumo
