/*
 * Reads a file of tool paths record by record, cuts the tool along them into a grid and subtracts
 * that grid from a flat working relief. CreateReliefFromVectorFile works out box, lift and tool,
 * BuildReliefFromVectorFile swaps the working relief, and RasterizeVectorFileIntoGrid reads the
 * file. A TVolumePaths carries the state between records: BeginVolumePaths must set it up first,
 * HandlePathRecord gathers points, and FlushPathPoints cuts them with the tool in force at that
 * moment. Its Error field holds a failure and stops the reading.
 */
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "platform/FileUtils.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/host/HostProcessors.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ToolStamping.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr int32_t kVolumeReadBlock = 5000;

void StampIntoGrid(TVolumePaths& p) {
    if (!p.Grid) return;
    RasterizeToolPath(p.Points.data(), static_cast<int32_t>(p.Points.size()), p.Box, p.Step,
                      *p.Grid, p.Curve, p.CurveMax, p.Threads);
}

// ToolValid is set even when the profile gives no curve, which lets FlushPathPoints tell a bad
// profile from a missing tool.
void PrepareToolProfile(TVolumePaths& p) {
    p.ToolValid = true;
    p.PathDepth = p.Tool.FEt;
    p.CurveBad = !ToolProfileCurveFromPoints(BuildToolProfile(p.Tool), p.Curve);
    p.CurveMax = p.CurveBad ? 0 : GetToolProfileCurveMax(p.Curve);
}

} // namespace

bool IsToolUsable(const TToolRecord& t) {
    return t.FEt >= 0 && (t.FrS > 0 || t.FrK > 0) && t.WSt != 0;
}

// Leaves Grid, Box, Step, LinesFlag, ZLift and Threads as the caller set them, and keeps a Stamp
// that is already there. An old curve may remain, as it is not used until ToolValid is set again.
void BeginVolumePaths(TVolumePaths& p, const TToolRecord& tool) {
    p.Tool = tool;
    p.ToolValid = false;
    p.CurveBad = false;
    p.PathDepth = 0;
    p.Previous = TVectorRecord{};
    p.Points.clear();
    p.RecordsRead = 0;
    p.Error = TVolumeError::None;
    if (!p.Stamp) p.Stamp = StampIntoGrid;
    if (IsToolUsable(p.Tool)) PrepareToolProfile(p);
}

void ApplyToolRecord(TVolumePaths& p, const TVectorRecord& r) {
    ApplyToolBlockRecord(r, p.Tool);
    // This depth counts at once; a following OpTool8 sets it again from the tool's FEt.
    if (r.Op == OpTool7) p.PathDepth = r.Y;
    if (r.Op == OpTool8) PrepareToolProfile(p);
}

// A single point without a tool is dropped without an error. The run is emptied after a failure
// too.
void FlushPathPoints(TVolumePaths& p) {
    if (p.Points.empty()) return;
    if (p.ToolValid) {
        if (p.CurveBad) {
            p.Error = TVolumeError::BadProfile;
        } else {
            p.Stamp(p);
        }
    } else if (p.Points.size() > 1) {
        p.Error = TVolumeError::NoTool;
    }
    p.Points.clear();
}

void AddPathPoint(TVolumePaths& p, TVectorRecord point) {
    // Changes the parameter's own copy, so the caller's record keeps its unlifted Z. Moves are
    // stored as they are.
    if (point.Op == OpLine3D) point.Z = point.Z + p.ZLift;
    if (p.Points.size() >= static_cast<size_t>(kVolumePointLimit)) FlushPathPoints(p);
    p.Points.push_back(point);
}

// A move is not buffered when it is read but waits in Previous until a line follows, so of several
// moves in a row the last one counts.
bool HandlePathRecord(TVolumePaths& p, const TVectorRecord& record, TProgress& progress) {
    TVectorRecord r = record;
    const bool afterMove = p.Previous.Op == OpMove;
    auto startFromMove = [&] {
        // Runs of up to ten points stay in the buffer and are stamped together with the next path;
        // the move between them keeps CollectStamps from joining the two.
        if (p.Points.size() > 10) FlushPathPoints(p);
        AddPathPoint(p, p.Previous);
    };
    auto cancelled = [&] {
        if (!progress.Cancelled()) return false;
        p.Error = TVolumeError::Cancelled;
        return true;
    };
    ++p.RecordsRead;
    switch (r.Op) {
    case OpToolEnd:
        FlushPathPoints(p);
        p.PathDepth = 0;
        break;
    case OpLine:
        if (afterMove) {
            startFromMove();
            // Takes the tool straight down to PathDepth at the start. Without this point, a move
            // at Z 0 and a depth of 3 would turn the first segment into a ramp from 0 to 3 instead
            // of a flat sweep at 3.
            AddPathPoint(p, {OpLine3D, p.Previous.X, p.Previous.Y, p.PathDepth});
        }
        r = {OpLine3D, r.X, r.Y, p.PathDepth};
        AddPathPoint(p, r);
        if (cancelled()) return false;
        break;
    case OpLine3D:
        if (afterMove) startFromMove();
        AddPathPoint(p, r);
        if (cancelled()) return false;
        break;
    case OpArc:
    case OpPoint:
        if (p.LinesFlag) {
            r.Op = OpLine3D;
            AddPathPoint(p, r);
        } else {
            // As a move, the point gives the next line its start and is not cut itself.
            r.Op = OpMove;
        }
        break;
    default:
        if (r.Op >= OpTool1 && r.Op <= OpTool8) ApplyToolRecord(p, r);
        break;
    }
    p.Previous = r;
    return p.Error == TVolumeError::None;
}

TVolumeError RasterizeVectorFileIntoGrid(TGeneratorGrid& grid, const TToolRecord& tool,
                                         std::string_view fileName, bool linesFlag, float zLift,
                                         const TExtentsPair& box, TProgress& progress) {
    TVolumePaths p;
    p.Grid = &grid;
    p.Box = box;
    p.Step = 4 * grid.Header.PitchX;
    p.LinesFlag = linesFlag;
    p.ZLift = zLift;
    p.Threads = static_cast<int>(std::clamp(host::UsableProcessors(), 1, 4));
    BeginVolumePaths(p, tool);
    TFile f;
    Assign(f, fileName);
    // Cleared so that the test below sees the result of this opening and nothing older.
    ResultCode = 0;
    ResetFileQ(f, sizeof(TVectorRecord), 0);
    if (ResultCode != 0) {
        ResultCode = 0;
        return TVolumeError::NoFile;
    }
    progress.Begin(FileSizeBytesQ(fileName) / static_cast<int32_t>(sizeof(TVectorRecord)));
    std::vector<TVectorRecord> block(kVolumeReadBlock);
    bool going = true;
    while (going) {
        int32_t got = 0;
        BlockReadQ(f, block.data(), kVolumeReadBlock, got);
        for (int32_t i = 0; i < got && going; ++i)
            going = HandlePathRecord(p, block[size_t(i)], progress);
        progress.Step(p.RecordsRead);
        if (got < kVolumeReadBlock) break;
    }
    ResultCode = 0;
    CloseFileQ(f);
    // The last path has no record after it that would flush it. This flush can still set Error, so
    // the field is returned afterwards.
    if (p.Error == TVolumeError::None) FlushPathPoints(p);
    return p.Error;
}

float VolumePitchFactor(int16_t pitchType) {
    static const float factors[] = {0.25f, 0.5f, 1, 2, 3, 4};
    return pitchType >= 0 && pitchType <= 5 ? factors[pitchType] : 1.0f;
}

TVolumeResult BuildReliefFromVectorFile(int16_t pitchType, const TExtentsPair& box,
                                        const TToolRecord& tool, float zLift,
                                        std::string_view fileName, TProgress& progress) {
    TVolumeResult result;
    const Str255 work = WorkFile(kWorkReliefFile);
    // Measured before the move to the backup, while the file is still in place. A file no longer
    // than a header counts as no relief.
    const bool hadRelief = FileSizeBytes(work.view()) > static_cast<int32_t>(sizeof(TReliefHeader));
    auto giveBack = [&] {
        // The previous relief comes back as it was, its own Z offset included.
        if (hadRelief) {
            RestoreWorkReliefBackup();
        } else {
            DeleteFileIfExists(work.view());
        }
    };
    MoveWorkReliefToBackup();
    const TAreaRecord& g = ScreenLayout.GraphicArea;
    if (!CreateWorkReliefForExtents(box, VolumePitchFactor(pitchType), g.right - g.left,
                                    g.bottom - g.top)) {
        giveBack();
        result.Error = TVolumeError::NoRelief;
        return result;
    }
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) {
        giveBack();
        result.Error = TVolumeError::NoRelief;
        return result;
    }
    result.Error = RasterizeVectorFileIntoGrid(grid, tool, fileName, true, zLift, box, progress);
    // A finished grid goes to EndReliefGenerator, with a separate progress object in place of the
    // caller's; after a failure it is freed without being combined.
    if (result.Error == TVolumeError::None) {
        TNoProgress quiet;
        const TGeneratorEnd end =
            EndReliefGenerator(grid, -1, kLogicSub, WorkGeneratorFiles(), quiet);
        if (end.Combine.Error != TCombineError::None) result.Error = TVolumeError::NoRelief;
    } else {
        FreeGeneratorGrid(grid);
    }
    if (result.Error != TVolumeError::None) {
        giveBack();
        return result;
    }
    result.Moved = hadRelief;
    return result;
}

TVolumeResult CreateReliefFromVectorFile(std::string_view fileName, bool fileOnly,
                                         int16_t pitchType, bool draw, TProgress& progress) {
    TVolumeResult result;
    if (FileSizeBytesQ(fileName) < 14) {
        result.Error = TVolumeError::NoFile;
        return result;
    }
    TExtentsPair e;
    GetFileExtents3D(fileName, true, e);
    // Paths reaching down to -3 are raised by 3, so their lowest point lies at 0 and a top of 2
    // becomes 5.
    const float zLift = e.Min.Z < 0 ? -e.Min.Z : 0.0f;
    TToolRecord tool;
    GetTool(LayerFiles.ActiveLayer, tool);
    tool.SnR = std::max(+tool.SnR, +tool.FEt);
    // The relief's height range holds the deepest cut: the layer tool's depth for lines without Z.
    e.Max.Z = std::max(e.Max.Z + zLift, +tool.FEt);
    // After the lift this gives 0 even when the paths all lie above it, so the height range starts
    // at 0.
    e.Min.Z = std::min(e.Min.Z + zLift, 0.0f);
    if (!fileOnly) {
        const TAreaRect& wa = View.WorkArea;
        const TExtentsPair area{{OpExtentsMin, wa.lowerLeft.X, wa.lowerLeft.Y, 0},
                                {OpExtentsMax, wa.upperRight.X, wa.upperRight.Y, 0}};
        UnionBoxes3D(e, area, e);
    }
    // The negated comparisons also refuse extents that are not a number.
    if (!(e.Max.X - e.Min.X >= 0.1f) || !(e.Max.Y - e.Min.Y >= 0.1f)) {
        result.Error = TVolumeError::TooSmall;
        return result;
    }
    result = BuildReliefFromVectorFile(pitchType, e, tool, zLift, fileName, progress);
    // This error gets its message here; the others are left to the caller, who finds them in the
    // result.
    if (result.Error == TVolumeError::NoTool) ShowErrorByNumber(508);
    if (result.Error != TVolumeError::None) return result;
    SetWorldWindow(TAreaRect{{0, e.Min.X, e.Min.Y}, {0, e.Max.X, e.Max.Y}});
    if (draw) DrawWorkReliefGrey();
    return result;
}

} // namespace vumo
