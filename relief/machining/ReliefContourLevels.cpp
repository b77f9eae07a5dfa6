/*
 * Turns a relief into contour paths, one set for each planned depth. The level loop works through
 * scratch files: a slice goes into Bitmap, its contours into Traced, and these go by way of Copy
 * back into Traced at the level's depth before they are appended to Output. Each step reads what
 * the step before it left on disk and each level reuses the same files, so neither steps nor
 * levels can be reordered or run side by side. The file copies report through the shared
 * ResultCode, while slicing and tracing return their errors directly.
 */
#include "relief/machining/ReliefContourLevels.h"

#include "kernel/paths/PathDirection.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/scan/ScanMorphology.h"
#include "kernel/scan/ScanTraceSmoothed.h"
#include "relief/core/ReliefSlicing.h"
#include "relief/machining/ReliefLevels.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

// The smoothed tracer as the level loop runs it.
constexpr float kTraceCornerThreshold = 0.52f;
constexpr float kTracePassFraction = 0.75f;
constexpr int16_t kTraceMinPoints = 10;
constexpr int32_t kTraceRecordCapacity = 100000;
// The thinning of each level's contours.
constexpr float kInch = 25.4f, kThinUnit = kInch / 20000;
constexpr int16_t kSilentColour = 256, kThinningColour = 269;
// Wall offsets up to this are no walls: the level is appended as it is.
constexpr float kLeastWallOffset = 0.01f;
constexpr int32_t kMostDilations = 10;

// A slice worth tracing: more than three bytes and more than four pixels each way.
bool SliceHasContent(const TReliefSlice& slice, std::string_view bitmap) {
    return FileSizeBytesQ(bitmap) > 3 && slice.ScanWidth > 4 && slice.ScanHeight > 4;
}

ErrorCode TraceErrorOf(TScanTraceError e) {
    switch (e) {
    case TScanTraceError::None:
        return ErrorCode::None;
    case TScanTraceError::Cancelled:
        return ErrorCode::Cancelled;
    case TScanTraceError::DiskSpace:
        return ErrorCode::RasterTraceFailed;
    case TScanTraceError::Unreadable:
        return ErrorCode::FileOpenRecords;
    case TScanTraceError::CreateFailed:
        return ErrorCode::FileCreateRecords;
    case TScanTraceError::ShortWrite:
        return ErrorCode::ShortWrite;
    case TScanTraceError::TooLarge:
    // TraceLevel takes this value out before it calls here, so from there only TooLarge reaches
    // this answer.
    case TScanTraceError::ContourTooLong:
        return ErrorCode::OffsetTooManyPointsPerPath;
    }
    return ErrorCode::RasterTraceFailed;
}

// The slice of one level traced into files.Traced; None with an empty trace when the slice holds
// nothing. A contour too long for the tracer skips the level as well: Skipped is then set.
ErrorCode TraceLevel(const TContourLevelFiles& files, const TContourLevelSettings& s, float slice,
                     TProgress& progress, bool& skipped) {
    // Set before anything can return, so that every early exit leaves the level marked as skipped;
    // only a finished trace clears it.
    skipped = true;
    TReliefSlice cut;
    if (SliceReliefFile(files.Relief, files.Bitmap, s.Absolute, slice, progress, cut) !=
            TReliefSliceError::None ||
        !SliceHasContent(cut, files.Bitmap))
        return cut.Cancelled ? ErrorCode::Cancelled : ErrorCode::None;
    if (cut.Cancelled) return ErrorCode::Cancelled;
    // The passes build on each other: each one widens the bitmap the last one left, and the tracer
    // then reads the result. A cancel is told apart from other failures so that the caller can
    // report it as such.
    if (s.Dilations >= 1 && s.Dilations <= kMostDilations)
        for (int32_t k = 0; k < s.Dilations; ++k) {
            const TScanPassResult r =
                DilateScanFile(files.Bitmap, files.Swap, cut.ScanWidth, progress);
            if (r.error == TScanPassError::Cancelled) return ErrorCode::Cancelled;
            if (r.error != TScanPassError::None) return ErrorCode::ShortWrite;
        }
    const TReliefHeader& h = cut.Header;
    TScanTraceSetup setup;
    setup.Width = cut.ScanWidth;
    setup.Height = cut.ScanHeight;
    setup.BitmapPath = std::string(files.Bitmap);
    setup.SwapPath = std::string(files.Swap);
    setup.OutputPath = std::string(files.Traced);
    // One pixel is one grid step, so the contours come out in the relief's own coordinates. With
    // OriginX 5 and PitchX 0.1 the X offset is 4.9, and pixel 1 falls on 5.0, which is column 0.
    setup.ScaleX = h.PitchX;
    setup.ScaleY = h.PitchY;
    // Pixel k + 1 of row j + 1 lies on relief column k of relief row j.
    setup.OffsetX = h.OriginX - h.PitchX;
    setup.OffsetY = h.OriginY - 2 * h.PitchY;
    setup.FreeMemory = s.FreeMemory;
    setup.FreeDisk = s.FreeDisk;
    TSmoothTraceSettings t;
    t.MinPoints = kTraceMinPoints;
    t.OutlineOffset = h.PitchX / 2;
    t.Level = s.Smoothing;
    t.PassFraction = kTracePassFraction;
    t.CornerThreshold = kTraceCornerThreshold;
    t.RecordCapacity = kTraceRecordCapacity;
    TNoScanTracePreview preview;
    const TScanTraceError e = TraceScanSmoothed(setup, t, progress, preview);
    // Has to stand before the general test: TraceErrorOf would turn this value into an error and
    // end the whole loop, whereas here only this level is dropped.
    if (e == TScanTraceError::ContourTooLong) return ErrorCode::None;
    if (e != TScanTraceError::None) return TraceErrorOf(e);
    // Thins the traced file in place. kThinUnit is 25.4 / 20000 = 0.00127 mm, so the first
    // distance is about 0.00133 mm, while the second follows the grid, a quarter of its X pitch.
    OptimizePathPoints(files.Traced, 3, 1, s.Colour >= 0 ? kThinningColour : kSilentColour,
                       1.05f * kThinUnit, h.PitchX / 4, kThinUnit * kThinUnit, 0.01f, 0.0001f);
    skipped = false;
    return ErrorCode::None;
}

} // namespace

// An unreadable header or an empty plan returns with Error still None and LevelsRun 0, so a caller
// who needs to know whether anything was cut has to look at the counts as well.
TContourLevelResult MillContourLevels(const TContourLevelFiles& files,
                                      const TContourLevelSettings& s, TProgress& progress,
                                      const std::function<void(int32_t, int32_t, float)>& onLevel) {
    TContourLevelResult result;
    TReliefHeader header{};
    if (!ReadReliefFileHeader(files.Relief, header)) return result;
    // The range starts no higher than zero: a minimum of 0.5 is planned from 0, one of -2 from -2.
    const float zMin = std::min(float{s.Extents.Min.Z}, 0.0f), zMax = s.Extents.Max.Z;
    const std::vector<TContourLevel> levels =
        PlanContourLevels(zMin, zMax, s.LevelCount, s.Allowance, header.ZStep);
    if (levels.empty()) return result;
    const int32_t m = std::min(s.LevelCount, kMostContourLevels);
    // All levels share one height and therefore one wall offset. A range of 0 to 10 with an
    // allowance of 1 and 3 levels gives (10 - 0 - 1) / 3 = 3 mm for each.
    const float wallOffset =
        LevelWallOffset((zMax - zMin - s.Allowance) / static_cast<float>(m), s.WallAngle);
    for (size_t k = 0; k < levels.size() && result.Error == ErrorCode::None; ++k) {
        const TContourLevel& l = levels[k];
        ++result.LevelsRun;
        if (onLevel) onLevel(static_cast<int32_t>(k + 1), m, l.Slice);
        bool skipped = true;
        result.Error = TraceLevel(files, s, l.Slice, progress, skipped);
        // The continue serves both cases: after an error the loop condition ends the run, after a
        // skip it goes on to the next level.
        if (result.Error != ErrorCode::None || skipped) continue;
        if (s.Reverse) ReversePaths(files.Traced, s.Colour >= 0 ? s.Colour : -1);
        // Cleared first, because ResultCode is shared and a failure left from earlier work would
        // be taken for a failure of this copy.
        ResultCode = 0;
        CopyOrAppendFileQ(files.Traced, files.Copy, false);
        // The paths are read from Copy and written over Traced, which is why the contours were
        // copied away first. A failed copy stops here before Traced is touched.
        bool written =
            ResultCode == 0 && WritePathsAtDepth(files.Copy, files.Traced, true, s.Colour, l.Top);
        if (written && wallOffset > kLeastWallOffset) {
            written = AppendLevelPaths(files.Traced, files.Output, wallOffset, l.Top, l.Bottom);
        } else if (written) {
            CopyOrAppendFileQ(files.Traced, files.Output, FileExistsQ(files.Output));
            written = ResultCode == 0;
        }
        // The outcome is held in written by now, so the shared code is reset and later callers do
        // not meet this level's failure.
        ResultCode = 0;
        if (!written) {
            result.Error = ErrorCode::ShortWrite;
            continue;
        }
        ++result.LevelsWritten;
    }
    return result;
}

} // namespace vumo
