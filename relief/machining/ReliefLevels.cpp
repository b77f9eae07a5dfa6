/*
 * Splits a relief's depth range into equal levels and appends, for each level, the paths that
 * clear the material around the relief to one output file. The level loop slices and traces the
 * relief, has one of three fill routines turn the contours into paths, rounds their corners and
 * adds the descent into each path. The stages hand their data on in named work files, so their
 * order matters: the contours file holds first the traced outlines and then the level's finished
 * paths. Engine and file failures arrive in global codes that the stages reset, read and put back.
 */
#include "relief/machining/ReliefLevels.h"

#include "kernel/EngineFiles.h"
#include "kernel/PathOrder.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/paths/ClippedCopy.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "kernel/scan/ScanMorphology.h"
#include "kernel/scan/ScanTrace.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/PendingError.h"
#include "relief/core/ReliefSlicing.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vumo {

namespace {

// Records clamped per read and write, and also the buffer size of the file that AppendLevelPaths
// writes.
constexpr int32_t kClampBlock = 5000;
constexpr int32_t kDepthBlock = 500;
constexpr int32_t kRingsPerBatch = 3;
// Corners of a level's paths are rounded with this many points.
constexpr int16_t kCornerPoints = 5;
// The area's rectangles lie this far outside and inside its edges.
constexpr float kEdgeMargin = 0.02f;

bool IsDraw(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

class TRecordDrawer {
  public:
    // With a negative colour the draw mode is not touched either, and every later Draw returns at
    // once.
    explicit TRecordDrawer(int16_t colour) : on_(colour >= 0) {
        if (on_) SetDrawModeColour(13, static_cast<TColourCode>(colour));
    }
    void Draw(const TVectorRecord& r) const {
        if (!on_) return;
        if (r.Op == OpMove)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    }

  private:
    bool on_;
};

int32_t RecordCount(std::string_view file) {
    // The integer division drops a partial record at the end of the file.
    return FileSizeBytesQ(file) / static_cast<int32_t>(sizeof(TVectorRecord));
}

TClipWindow ClipOf(const TExtentsPairH2R& box) {
    return {box.Min.X, box.Min.Y, box.Max.X, box.Max.Y};
}

// The paths of one file, each as its records from a move to the record before the next move.
std::vector<std::vector<TVectorRecord>> SplitPaths(const std::vector<TVectorRecord>& records) {
    std::vector<std::vector<TVectorRecord>> paths;
    for (const TVectorRecord& r : records) {
        // Draws that come before any move still open a path of their own, so no record is lost.
        if (r.Op == OpMove || paths.empty()) paths.emplace_back();
        paths.back().push_back(r);
    }
    return paths;
}

double DistanceXY(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// One path of a level onto the output: its move, the descent and its draws at the level's depth.
void PutLevelPath(const std::vector<TVectorRecord>& path, float wallOffset, float levelZ,
                  float bottomZ, std::vector<TVectorRecord>& out) {
    std::vector<TVectorRecord> points; // the path's start and draws, in order
    TVectorRecord move{};
    bool haveMove = false;
    for (const TVectorRecord& r : path) {
        if (r.Op == OpMove) {
            move = r;
            haveMove = true;
        } else if (IsDraw(r.Op)) {
            // A path without a move starts at its first draw, which then goes in twice. The loop
            // below removes the repeat, as it does for the plunge that WritePathsAtDepth puts
            // behind each move.
            if (points.empty()) points.push_back(haveMove ? move : r);
            points.push_back(r);
        }
    }
    // A draw that only plunges at the start is part of the descent, not of the path.
    while (points.size() > 1 && DistanceXY(points[0], points[1]) == 0)
        points.erase(points.begin() + 1);
    // A lone move, or a path that only plunges, has no length to cut and writes nothing.
    if (points.size() < 2) return;
    const TVectorRecord start = points.front();
    out.push_back({OpMove, start.X, start.Y, 0});
    // The lower bound on the wall offset also keeps the division by run below away from zero.
    const bool ramp = wallOffset > 0.01f && bottomZ < levelZ;
    if (!ramp) {
        out.push_back({OpLine3D, start.X, start.Y, levelZ});
        for (size_t k = 1; k < points.size(); ++k)
            out.push_back({OpLine3D, points[k].X, points[k].Y, levelZ});
        return;
    }
    // Down to the bottom, which the level before cleared, then along the path down to the level
    // over the wall offset; the ramp ends at point r on the segment that ends at points[rampSeg].
    out.push_back({OpLine3D, start.X, start.Y, bottomZ});
    const double run = wallOffset;
    double travelled = 0;
    size_t rampSeg = 0;
    TVectorRecord r{};
    for (size_t k = 1; k < points.size(); ++k) {
        const double len = DistanceXY(points[k - 1], points[k]);
        // rampSeg 0 means that the ramp has not ended, which is unambiguous because k starts at 1.
        // With run 5 and segments of 3 and 4, the first vertex lies at 3/5 of the descent; on the
        // second segment t is (5 - 3) / 4 = 0.5, so r lies halfway along it, at the level's depth,
        // and is written before the vertex.
        if (rampSeg == 0 && travelled + len >= run) {
            const double t = len > 0 ? (run - travelled) / len : 1;
            r = {OpLine3D,
                 static_cast<float>(points[k - 1].X + t * (points[k].X - points[k - 1].X)),
                 static_cast<float>(points[k - 1].Y + t * (points[k].Y - points[k - 1].Y)), levelZ};
            out.push_back(r);
            rampSeg = k;
        }
        // Added before z is worked out, so that the depth belongs to points[k], the segment's end.
        // While the ramp lasts, travelled stays below run and z does not pass the level.
        travelled += len;
        const float z = rampSeg != 0
                            ? levelZ
                            : static_cast<float>(bottomZ + (levelZ - bottomZ) * (travelled / run));
        out.push_back({OpLine3D, points[k].X, points[k].Y, z});
    }
    if (rampSeg == 0) {
        // The path is shorter than the ramp: it ends above the level; down where it ends.
        out.push_back({OpLine3D, points.back().X, points.back().Y, levelZ});
        return;
    }
    // A closed path goes round once more over the ramp's stretch at the level's depth.
    if (DistanceXY(points.front(), points.back()) < 1e-4) {
        // The last point coincides with the first, so the repeat begins at points[1]. With rampSeg
        // 2 it adds points[1] and r, with rampSeg 1 only r.
        for (size_t k = 1; k < rampSeg; ++k)
            out.push_back({OpLine3D, points[k].X, points[k].Y, levelZ});
        out.push_back(r);
    }
}

// The contours of one level: traced, held to the area and (except for 'S') thinned.
ErrorCode TraceLevel(const TReliefLevelFiles& files, const TReliefLevelSettings& s,
                     const TReliefHeader& header, const TExtentsPair& e, float sliceDepth,
                     TProgress& progress) {
    const TReliefDepthTrace t{.Relief = files.Relief,
                              .Bitmap = files.Bitmap,
                              .Swap = files.Swap,
                              .Contours = files.Contours,
                              .Invert = s.Invert,
                              .TraceStyle = s.TraceStyle,
                              .TraceOption = s.TraceOption};
    ErrorCode error = TraceReliefAtDepth(t, sliceDepth, progress);
    // Fewer than four records count as no contour: even a single triangle takes a move and three
    // draws. The caller makes the same test before it goes on.
    if (error != ErrorCode::None || RecordCount(files.Contours) < 4) return error;
    // Points outside the area land on its edge, so a cut-off contour stays closed for the fill
    // routines. The stretches running along the edge lie outside the inner window and are clipped
    // away later.
    if (!ClampPathsToExtents(files.Contours, e)) return ErrorCode::FileBlockReadWrite;
    if (s.Letter != 'S') {
        TEngineErrorScope guard;
        // The tolerance handed over is a quarter of the X pitch, so it scales with the relief's
        // resolution.
        OptimizePathPointsDefault(files.Contours, header.PitchX / 4);
        error = guard.Take();
    }
    return error;
}

// Both rectangles come from the same extents as the clamping. The outer one encloses the clamped
// contours without touching them, and the inner one leaves out whatever runs along the edge.
struct TLevelArea {
    TExtentsPairH2R outer{}, inner{};
};

// 'S': the contours clipped to the inner window, at the level's depth.
ErrorCode ContoursOnly(const TReliefLevelFiles& f, const TReliefLevelSettings& s,
                       const TLevelArea& area, float depth) {
    TEngineErrorScope guard;
    CopyVectorFileClipped(f.Contours, f.Work3, false, ClipOf(area.inner), 0, 0);
    ErrorCode e = guard.Take();
    // The result replaces the traced outlines in the contours file, because the level loop takes
    // every letter's paths from there.
    if (e == ErrorCode::None && !WritePathsAtDepth(f.Work3, f.Contours, true, s.Colour, depth))
        e = ErrorCode::FileBlockReadWrite;
    return e;
}

// 'N': the area between the outer rectangle and the contours hatched, the lines (and with
// AddContours the contours) clipped to the inner window and ordered nearest first.
ErrorCode ParallelLines(const TReliefLevelFiles& f, const TReliefLevelSettings& s,
                        const TLevelArea& area, float depth, TProgress& progress) {
    uint8_t err = 0;
    {
        // This scope is taken before the one further down is opened, so that each saves and
        // restores the callers' codes and not those of the other.
        TEngineErrorScope guard;
        VectorFileToH2RFile(f.Contours, f.HatchInput, false);
        THatchParams p{};
        p.Xmin = area.outer.Min.X;
        p.Xmax = area.outer.Max.X;
        p.Ymax = area.outer.Max.Y;
        p.Ymin = area.outer.Min.Y;
        p.Spacing = s.Spacing;
        p.Clearance = s.Spacing / 4;
        // The setting is in degrees and the engine gets radians: 90 becomes about 1.571.
        p.Angle = static_cast<float>(s.HatchAngle * std::numbers::pi / 180.0);
        p.OwnExtents = 0;
        p.Connect = 1;
        p.OneWay = 0;
        // A failed conversion leaves the hatch input unusable, so the engine is not started on it.
        if (PendingErrorCode <= 0)
            HatchFill(f.HatchInput, f.HatchOutput, -1, p, err,
                      THatchScratch{.BandLines = f.HatchBand}, progress);
        // Taken before err is looked at, so that the global codes are restored on both error
        // returns.
        const ErrorCode e = guard.Take();
        if (err != HatchOk) return HatchResultCode(err);
        if (e != ErrorCode::None) return e;
    }
    TEngineErrorScope guard;
    // Work4 serves in turn for the raw hatch lines, the clipped contours and the ordered paths.
    // Each content has been copied on into Work3 before the next one overwrites it.
    H2RFileToVectorFile(f.HatchOutput, f.Work4, false);
    CopyVectorFileClipped(f.Work4, f.Work3, false, ClipOf(area.inner), 0, 0);
    if (s.AddContours) {
        CopyVectorFileClipped(f.Contours, f.Work4, false, ClipOf(area.inner), 0, 0);
        CopyOrAppendFileQ(f.Work4, f.Work3, true);
    }
    if (RecordCount(f.Work3) < 4) {
        // Without this the contours file would still hold the traced outlines, and the level loop
        // would cut them as if they were the level's lines.
        CreateEmptyFileQ(f.Contours);
        return guard.Take();
    }
    CreateEmptyFileQ(f.Work4);
    // The ordering still gets the traced outlines as its third file, so the contours file may be
    // overwritten only after this call.
    OrderPathsNearest(f.Work3, f.Work4, f.Contours, 2 * s.Spacing, -1, false, true);
    ErrorCode e = guard.Take();
    if (e == ErrorCode::None && !WritePathsAtDepth(f.Work4, f.Contours, true, s.Colour, depth))
        e = ErrorCode::FileBlockReadWrite;
    return e;
}

// 'J': rings at the spacing between the clearing boundary and the contours, the contours
// themselves (clipped to the inner window) first, ordered nearest first.
ErrorCode Rings(const TReliefLevelFiles& f, const TReliefLevelSettings& s, const TLevelArea& area,
                float depth) {
    TEngineErrorScope guard;
    CopyOrAppendFileQ(f.Contours, f.RingSource, false);
    CopyVectorFileClipped(f.Contours, f.Rings, false, ClipOf(area.inner), 0, 0);
    // Removes the file kept from the level before, so that the rename finds its name free.
    DeleteFileIfExistsQ(f.Kept);
    // From here until WritePathsAtDepth creates it again there is no contours file; the outlines
    // live on in Kept for the ordering below.
    RenameFileQ(f.Contours, f.Kept);
    // The contours run as traced; the boundary around them runs the other way.
    AppendBoundary(f.RingSource, f.BoundaryWork, f.Frame, -1, 0, area.outer);
    CreateEmptyFileQ(f.RingWork);
    ErrorCode e = guard.Take();
    // Stops before the clearing engine runs on inputs that were not completely written.
    if (e != ErrorCode::None) return e;
    {
        TEngineErrorScope rings;
        ClearRings(f.Rings, kRingsPerBatch, -1, s.Correction, s.Spacing);
        e = rings.Take();
        if (e != ErrorCode::None) return e;
    }
    TEngineErrorScope order;
    CreateEmptyFileQ(f.Work3);
    OrderPathsNearest(f.Rings, f.Work3, f.Kept, 2 * s.Spacing, -1, false, true);
    e = order.Take();
    // Too few records to order is no failure of the run: the level goes on with what Work3 holds.
    // ParallelLines avoids the case by counting its records first.
    if (e == ErrorCode::SortTooFewRecords) e = ErrorCode::None;
    if (e == ErrorCode::None && !WritePathsAtDepth(f.Work3, f.Contours, true, s.Colour, depth))
        e = ErrorCode::FileBlockReadWrite;
    return e;
}

} // namespace

ErrorCode TraceReliefAtDepth(const TReliefDepthTrace& t, float depth, TProgress& progress) {
    // Emptied first, so that no early return can leave the outlines of the level before to be cut
    // again.
    CreateEmptyFileQ(t.Contours);
    TReliefSlice slice;
    const TReliefSliceError se =
        SliceReliefFile(t.Relief, t.Bitmap, t.Invert, depth, progress, slice);
    if (se == TReliefSliceError::NoHeader) return ErrorCode::FileOpenRecords;
    if (se != TReliefSliceError::None) return ErrorCode::FileBlockReadWrite;
    if (slice.Cancelled) return ErrorCode::Cancelled;
    // A slice this small holds nothing to trace; that is success with an empty contours file, not
    // an error.
    if (FileSizeBytesQ(t.Bitmap) <= 3 || slice.ScanWidth <= 4 || slice.ScanHeight <= 4)
        return ErrorCode::None;
    const TScanPassResult grown = DilateScanFile(t.Bitmap, t.Swap, slice.ScanWidth, progress);
    if (grown.error == TScanPassError::Cancelled) return ErrorCode::Cancelled;
    if (grown.error != TScanPassError::None) return ErrorCode::FileBlockReadWrite;
    // Pixel k + 1 of row j + 1 of the slice stands for relief column k of relief row j; the
    // tracer follows pixel edges, so the pixel is centred on its point: an outline runs half a
    // pitch outside the points it encloses (one and a half after the dilation).
    TReliefTraceRequest request;
    request.Bitmap = t.Bitmap;
    request.Swap = t.Swap;
    request.Output = t.Contours;
    // With origin 0 and pitch 0.1 the offset is -0.15, so pixel 1 spans -0.05 to 0.05 and is
    // centred on relief column 0.
    request.OffsetX = slice.Header.OriginX - 1.5f * slice.Header.PitchX;
    request.OffsetY = slice.Header.OriginY - 1.5f * slice.Header.PitchY;
    request.TraceStyle = t.TraceStyle;
    request.TraceOption = t.TraceOption;
    TScanTraceSetup setup = ReliefTraceSetup(slice, request);
    setup.OutputPath = std::string(t.Contours);
    TNoScanTracePreview preview;
    const TScanTraceError te = TraceEdgeRuns(setup, progress, preview);
    if (te == TScanTraceError::Cancelled) return ErrorCode::Cancelled;
    if (te != TScanTraceError::None) return ErrorCode::RasterTraceFailed;
    return ErrorCode::None;
}

bool StartPLayerWithToolBlock(int16_t n, int16_t toolNumber) {
    TToolRecord tool{};
    GetTool(toolNumber, tool);
    const Str255 file = PLayerFileName(n);
    // The code is cleared so that the check below sees only this write's failure, then put back
    // for the caller.
    const int16_t before = ResultCode;
    ResultCode = 0;
    WriteToolBlockFile(tool, n, file.view());
    // The size must match the head exactly, so a write cut short fails even if no error code was
    // set.
    const bool ok =
        ResultCode == 0 &&
        FileSizeBytesQ(file.view()) == static_cast<int32_t>(kToolBlockHead * sizeof(TVectorRecord));
    ResultCode = before;
    return ok;
}

bool ClampPathsToExtents(std::string_view file, const TExtentsPair& extents) {
    TQuietFile<TVectorRecord> f(1);
    const int16_t before = ResultCode;
    if (!f.Open(file, 2)) {
        ResultCode = before;
        return false;
    }
    const int32_t n = f.Size();
    std::vector<TVectorRecord> block(kClampBlock);
    bool ok = true;
    // For 12000 records the blocks hold 5000, 5000 and 2000; an empty file passes through
    // unchanged and succeeds.
    for (int32_t first = 0; first < n && ok; first += kClampBlock) {
        const int32_t count = std::min(kClampBlock, n - first);
        if (!f.ReadAt(first, block.data(), count)) {
            ok = false;
            break;
        }
        for (int32_t k = 0; k < count; ++k) {
            TVectorRecord& r = block[static_cast<size_t>(k)];
            // Records with other ops keep their X and Y as they are.
            if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
            // std::clamp takes references, and the unary plus turns each member into a plain value
            // first. The minimum must not exceed the maximum, or the result is undefined.
            r.X = std::clamp(+r.X, +extents.Min.X, +extents.Max.X);
            r.Y = std::clamp(+r.Y, +extents.Min.Y, +extents.Max.Y);
        }
        // Reading moved the position to the end of the block; going back makes the write replace
        // the same records.
        f.Seek(first);
        ok = f.Write(block.data(), count);
    }
    // Close comes first in the expression so that the file is closed even when ok is already
    // false.
    ok = f.Close() && ok;
    ResultCode = before;
    return ok;
}

bool WritePathsAtDepth(std::string_view source, std::string_view target, bool create,
                       int16_t colour, float z) {
    std::vector<TVectorRecord> records;
    const int16_t before = ResultCode;
    // The source is loaded completely before the target is opened, so both may name the same file.
    // A source that cannot be read counts as one without paths.
    if (!LoadWholeFile<QuietIo>(source, records)) records.clear();
    TQuietFile<TVectorRecord> out(kDepthBlock);
    const bool opened = create ? out.Create(target) : out.Append(target) || out.Create(target);
    if (!opened) {
        ResultCode = before;
        return false;
    }
    const TRecordDrawer drawer(colour);
    auto put = [&](const TVectorRecord& r) {
        out.Put(r);
        drawer.Draw(r);
    };
    TVectorRecord start{};
    bool pending = false; // a start is held back, its path not begun
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) {
            start = r;
            // Of several moves in a row only the last one counts, and a move with no draw behind
            // it writes nothing.
            pending = true;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            if (pending) {
                put({OpMove, start.X, start.Y, 0});
                put({OpLine3D, start.X, start.Y, z});
                pending = false;
            }
            put({OpLine3D, r.X, r.Y, z});
        }
    }
    const bool ok = out.Close();
    ResultCode = before;
    return ok;
}

bool AppendLevelPaths(std::string_view source, std::string_view output, float wallOffset,
                      float levelZ, float bottomZ) {
    std::vector<TVectorRecord> records;
    const int16_t before = ResultCode;
    // Unlike in WritePathsAtDepth, a source that cannot be read is a failure here, and the output
    // is not opened.
    if (!LoadWholeFile<QuietIo>(source, records)) {
        ResultCode = before;
        return false;
    }
    std::vector<TVectorRecord> out;
    // Spare room for the descent and ramp records; the vector still grows if a quarter is too
    // little.
    out.reserve(records.size() + records.size() / 4);
    for (const auto& path : SplitPaths(records))
        PutLevelPath(path, wallOffset, levelZ, bottomZ, out);
    TQuietFile<TVectorRecord> f(kClampBlock);
    if (!(f.Append(output) || f.Create(output))) {
        ResultCode = before;
        return false;
    }
    f.Write(out.data(), static_cast<int32_t>(out.size()));
    const bool ok = f.Close();
    ResultCode = before;
    return ok;
}

TReliefLevelsResult MillReliefByLevels(std::string_view output, const TReliefLevelFiles& files,
                                       const TReliefLevelSettings& settings,
                                       const TReliefHeader& header, TExtentsPair e,
                                       TProgress& progress) {
    TReliefLevelsResult result;
    e.Min.Z = std::min(+e.Min.Z, 0.0f);
    const float zmin = e.Min.Z, zmax = e.Max.Z;
    const int32_t m = std::clamp(settings.LevelCount, 1, kMaxReliefLevels);
    // The level count is at least 1, so this never divides by zero. A range of 0 to 10 in 4 levels
    // gives a step of 2.5.
    const float step = (zmax - zmin) / static_cast<float>(m);
    // Written as a negation so that a NaN step is caught as well. An empty range is no error: the
    // result reports 0 levels.
    if (!(step > 0)) return result;
    result.Levels = m;
    TLevelArea area;
    area.outer.Min = {OpMove, e.Min.X - kEdgeMargin, e.Min.Y - kEdgeMargin - 1.5f * header.PitchY};
    area.outer.Max = {OpMove, e.Max.X + kEdgeMargin, e.Max.Y + kEdgeMargin};
    area.inner.Min = {OpMove, e.Min.X + kEdgeMargin, e.Min.Y + kEdgeMargin + 1.5f * header.PitchY};
    area.inner.Max = {OpMove, e.Max.X - kEdgeMargin, e.Max.Y - kEdgeMargin};
    // The offset is the horizontal width of a wall one step high: with step 2 it is 2 at 45
    // degrees and about 1.15 at 60. At 90 degrees it is practically 0, so PutLevelPath goes
    // straight down.
    const double tanWall = std::tan(settings.WallAngle * std::numbers::pi / 180.0);
    // A wall angle of 0 enters straight down, never by step / 0.
    const float offset = settings.WallAngle != 0 && std::isfinite(tanWall) && tanWall != 0
                             ? static_cast<float>(step / tanWall)
                             : 0.0f;
    // Levels run from shallow to deep, because each ramp starts on the floor that the level before
    // has cut.
    for (int32_t i = 1; i <= m; ++i) {
        // The paths of levels already finished stay in the output after a cancel or an error.
        if (progress.Cancelled()) {
            result.Error = ErrorCode::Cancelled;
            break;
        }
        const float bottom = i == 1 ? zmin : zmin + static_cast<float>(i - 1) * step;
        // Depths grow downwards, so top is the deeper end of the level and the depth it is cut at.
        // With zmin 0 and step 2.5, level 2 has bottom 2.5 and top 5.
        float top = zmin + static_cast<float>(i) * step;
        // Rounding can bring top to zmax before the last level or leave it just short there;
        // either way the final level is cut at exactly zmax.
        const bool last = i == m || top >= zmax;
        if (last) top = zmax;
        // With allowance 0.5 a level at 2.5 is sliced at 3, where the relief's outline is at least
        // as wide, so the paths keep further from sloping walls.
        const float sliceDepth = std::min(top + settings.Allowance, zmax);
        if (settings.OnLevel) settings.OnLevel(i, m, top);
        ErrorCode err = TraceLevel(files, settings, header, e, sliceDepth, progress);
        if (err == ErrorCode::None && RecordCount(files.Contours) >= 4) {
            switch (settings.Letter) {
            case 'S':
                err = ContoursOnly(files, settings, area, top);
                break;
            case 'N':
                err = ParallelLines(files, settings, area, top, progress);
                break;
            case 'J':
                err = Rings(files, settings, area, top);
                break;
            // Any other letter keeps the traced contours, which have no depth yet;
            // AppendLevelPaths gives them the level's.
            default:
                break;
            }
            if (err == ErrorCode::None) {
                TEngineErrorScope guard;
                // The rounded paths go to Work3, and that file, not the contours file, is what
                // gets appended and counted below.
                RoundPathCorners(files.Contours, files.Work3, kCornerPoints, settings.Spacing / 2);
                err = guard.Take();
            }
            if (err == ErrorCode::None &&
                !AppendLevelPaths(files.Work3, output, offset, top, bottom))
                err = ErrorCode::FileBlockReadWrite;
            if (err == ErrorCode::None && RecordCount(files.Work3) > 0) ++result.LevelsCut;
        }
        // Done before the error check, so the slice is emptied after a failed level too.
        CreateEmptyFileQ(files.Bitmap);
        if (err != ErrorCode::None) {
            result.Error = err;
            break;
        }
        if (last) break;
    }
    // Reached after success, error and cancel alike, but not after the early return for an empty
    // depth range. The remaining work files keep their last content.
    DeleteFileIfExistsQ(files.HatchInput);
    DeleteFileIfExistsQ(files.HatchOutput);
    CreateEmptyFileQ(files.Contours);
    return result;
}

} // namespace vumo
