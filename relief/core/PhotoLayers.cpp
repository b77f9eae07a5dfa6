/*
 * Turns a relief into hatch lines in two stages that meet only through the layer files on disk.
 * The first stage inverts the relief, cuts it at rising levels and leaves one outline file for
 * each level that yields one. The second pairs each outline with the next one up and hatches the
 * area between them into the output file. Hatching therefore needs the cut to have run before it,
 * and it judges a layer only by its file's size. MakePhotoLayers runs both in order, writes the
 * tool block between them and then clears the work files.
 */
#include "relief/core/PhotoLayers.h"

#include "kernel/CamOpRecords.h"
#include "kernel/ToolBlocks.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/scan/ScanMorphology.h"
#include "kernel/scan/ScanTrace.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/Rounding.h"
#include "relief/core/ReliefSlicing.h"
#include "relief/core/ReliefTransforms.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Spacing, angle and both loops take the count from here, so a stored 0 works as 1 and 40 as 32;
// no division by zero follows and no layer file number passes 32.
int LayerCountOf(const TPhotoLayerParams& p) {
    return std::clamp<int>(p.LayerCount, 1, kMaxPhotoLayers);
}

ErrorCode TraceErrorCode(TScanTraceError e) {
    switch (e) {
    case TScanTraceError::None:
        return ErrorCode::None;
    case TScanTraceError::Cancelled:
        return ErrorCode::Cancelled;
    case TScanTraceError::ShortWrite:
        return ErrorCode::ShortWrite;
    default:
        return ErrorCode::RasterTraceFailed;
    }
}

ErrorCode KernelErrorCode(TReliefKernelError e) {
    if (e == TReliefKernelError::None) return ErrorCode::None;
    if (e == TReliefKernelError::Cancelled) return ErrorCode::Cancelled;
    return ErrorCode::ShortWrite;
}

// One level: sliced, grown by a pixel, traced and renamed to its layer file. None also when the
// level gave nothing (no layer file then).
ErrorCode SliceOneLevel(const TReliefHeader& header, int32_t value, const std::string& layerFile,
                        const TPhotoLayerFiles& files, TProgress& inner, bool& made) {
    // A layer file left by an earlier run has to go first: if this level yields nothing, the
    // hatching would otherwise find the old outline and use it.
    made = false;
    DeleteFileIfExists(layerFile);
    // As a depth below the top, the slice value comes out exactly as asked.
    const float depth = static_cast<float>(int32_t(header.MaxHeight) - value) * header.ZStep;
    TReliefSlice slice;
    const TReliefSliceError se =
        SliceReliefFile(files.Relief, files.Bitmap, false, depth, inner, slice);
    if (slice.Cancelled) return ErrorCode::Cancelled;
    if (se == TReliefSliceError::CannotWrite) return ErrorCode::ShortWrite;
    // An empty or tiny slice, 4 pixels or fewer either way, is not a failure: None with made still
    // false lets the caller go on to the next level.
    if (se != TReliefSliceError::None || slice.ScanWidth <= 4 || slice.ScanHeight <= 4)
        return ErrorCode::None;
    const TScanPassResult grown =
        DilateScanFile(files.Bitmap, files.BitmapWork, slice.ScanWidth, inner);
    if (grown.error == TScanPassError::Cancelled) return ErrorCode::Cancelled;
    if (grown.error != TScanPassError::None) return ErrorCode::ShortWrite;

    TScanTraceSetup setup;
    setup.Width = slice.ScanWidth;
    setup.Height = slice.ScanHeight;
    setup.BitmapPath = files.Bitmap;
    setup.SwapPath = files.Swap;
    setup.OutputPath = files.Trace;
    // Pixel k + 1 of row j + 1 lies on relief column k of row j (relief/core/ReliefSlicing.h).
    setup.ScaleX = header.PitchX;
    setup.ScaleY = header.PitchY;
    setup.OffsetX = header.OriginX - header.PitchX;
    setup.OffsetY = header.OriginY - 2 * header.PitchY;
    setup.TraceStyle = 2;
    setup.TraceOption = 2;
    TNoScanTracePreview none;
    const ErrorCode traced = TraceErrorCode(TraceEdgeRuns(setup, inner, none));
    if (traced != ErrorCode::None) return traced;
    if (FileSizeBytes(files.Trace) < 4 * int32_t(sizeof(TVectorRecord))) return ErrorCode::None;
    // The rename takes the trace file away, so an empty one is put back under its name.
    RenameFileIfExists(files.Trace, layerFile);
    CreateEmptyFile(files.Trace);
    made = true;
    return ErrorCode::None;
}

} // namespace

float PhotoLayerSpacing(const TPhotoLayerParams& p, int d) {
    const int layers = LayerCountOf(p);
    d = std::clamp(d, 1, layers);
    // With both percentages 0, 8 layers and a tip width of 0.1, layer 2 gets 1 x 4 x 0.1 x 2 = 0.8
    // mm and layer 8 gets 0.2 mm. SpacingA must stay above -25, where the divisor reaches zero.
    return 25.0f / (p.SpacingA + 25.0f) * (static_cast<float>(layers) / static_cast<float>(d)) *
           p.Tool.FrS * (p.SpacingB / 20.0f + 2.0f);
}

float PhotoLayerAngle(const TPhotoLayerParams& p, int d) {
    // Of 8 layers, layer 2 gives 135 degrees, layer 3 gives 112.5 and the last gives 0. When
    // alternating, the odd layer 3 turns to 180 - 112.5 = 67.5.
    const float rising =
        (1.0f - static_cast<float>(d) / static_cast<float>(LayerCountOf(p))) * 180.0f;
    if (p.HatchAngle == -2) return rising;
    if (p.HatchAngle == -1) return d % 2 == 0 ? rising : 180.0f - rising;
    return static_cast<float>(p.HatchAngle);
}

int32_t PhotoLayerLevel(const TReliefHeader& h, int d, int layers) {
    const double band = (double(h.MaxHeight) - double(h.MinHeight)) / std::max(layers, 1);
    // Heights from -80 to 0 in 8 layers make bands of 10, so level 1 lies at -75 and level 8 at
    // -5. A value halfway between two steps goes to the even one: 2.5 becomes 2.
    return static_cast<int32_t>(RoundHalfEven(h.MinHeight + (d - 0.5) * band));
}

TPhotoLayersResult SlicePhotoLayers(const TPhotoLayerParams& params, const TPhotoLayerFiles& files,
                                    TProgress& progress, const TPhotoLayerPreview& preview) {
    TPhotoLayersResult r;
    TReliefHeader h{};
    // This return comes before any file is moved, so an unusable relief stays where it is.
    if (!IsReliefFileValid(files.Relief) || !ReadReliefFileHeader(files.Relief, h)) {
        r.Error = ErrorCode::RasterTraceFailed;
        return r;
    }
    const int layers = LayerCountOf(params);
    TOuterCancelProgress inner(progress);
    // The relief inverted, so that the dark parts of the picture stand high; the relief itself
    // waits in the backup and comes back untouched whatever happens.
    DeleteFileIfExists(files.Backup);
    RenameFileIfExists(files.Relief, files.Backup);
    r.Error = KernelErrorCode(
        TransformReliefFile(files.Backup, files.Relief, TReliefTransform::Invert, inner));
    // Inverting changes the heights, so levels and depths must come from the new file's header,
    // not the one read above.
    if (r.Error == ErrorCode::None && !ReadReliefFileHeader(files.Relief, h))
        r.Error = ErrorCode::ShortWrite;
    progress.Begin(layers);
    // A bounded count of levels: a flat picture has no range to step through.
    for (int d = 1; r.Error == ErrorCode::None && d <= layers; ++d) {
        progress.Step(d);
        bool made = false;
        const std::string file = files.LayerFile(d);
        r.Error = SliceOneLevel(h, PhotoLayerLevel(h, d, layers), file, files, inner, made);
        // Counts the level that failed or gave no outline too; LayerFiles counts just those that
        // made a file.
        ++r.Levels;
        if (!made) continue;
        ++r.LayerFiles;
        if (preview.Layer)
            preview.Layer(file, std::clamp<int16_t>(LayerColour(int16_t(d)), 0, 255));
    }
    // Reached after errors and cancels as well. A return added between the rename to the backup
    // and this point would leave the user's relief under the backup name.
    DeleteFileIfExists(files.Relief);
    RenameFileIfExists(files.Backup, files.Relief);
    return r;
}

ErrorCode HatchPhotoLayers(const TPhotoLayerParams& params, const TReliefHeader& h,
                           const TPhotoLayerFiles& files, TProgress& progress,
                           const TPhotoLayerPreview& preview) {
    const int layers = LayerCountOf(params);
    const float xmax = h.OriginX + static_cast<float>(h.Columns - 1) * h.PitchX;
    const float ymax = h.OriginY + static_cast<float>(h.Rows - 1) * h.PitchY;
    THatchParams base{};
    // The outlines were grown by a pixel and can reach past the outer relief points, hence the
    // margin of two pitches and a little more.
    base.Xmin = h.OriginX - 0.01f - 2 * h.PitchX;
    base.Xmax = xmax + 0.01f + 2 * h.PitchX;
    base.Ymax = ymax + 0.01f + 2 * h.PitchY;
    base.Ymin = h.OriginY - 0.01f - 2 * h.PitchY;
    base.OwnExtents = 1;
    base.RegionByRegion = 1;
    base.OneWay = 0;
    base.Connect = params.ConnectLines == 'J' ? 1 : 0;
    const THatchScratch scratch{.BandLines = files.BandLines};
    TOuterCancelProgress inner(progress);
    const int directions = params.Directions;
    progress.Begin(layers);
    for (int d = 1; d <= layers; ++d) {
        progress.Step(d);
        const std::string file = files.LayerFile(d);
        // A missing layer is skipped with its contour. If only the next one is missing, this layer
        // is hatched over its whole outline.
        if (FileSizeBytes(file) <= 0) continue;
        const std::string next = d < layers ? files.LayerFile(d + 1) : std::string();
        const float spacing = PhotoLayerSpacing(params, d);
        const float angle = PhotoLayerAngle(params, d);
        for (int k = 0; directions >= 1 && directions <= 6 && k < directions; ++k) {
            // The band between this level and the next: both outlines, filled by even-odd.
            VectorFileToH2RFile(file, files.Points, false);
            // A point inside both outlines counts as outside under even-odd, so the inner area is
            // left to the next layer's closer lines.
            if (!next.empty() && FileSizeBytes(next) > 0)
                VectorFileToH2RFile(next, files.Points, true);
            if (preview.Contours) preview.Contours(file, preview.HatchColour);
            THatchParams p = base;
            p.Spacing = spacing;
            p.Clearance = spacing * params.SecondDistance / 100.0f;
            // The directions share out a half turn: from 135 degrees, three of them run at 135,
            // 195 and 255, passed on in radians.
            p.Angle = static_cast<float>((angle + k * 180.0 / directions) * std::numbers::pi / 180);
            uint8_t err = HatchOk;
            HatchFill(files.Points, files.Lines, preview.HatchColour, p, err, scratch, inner);
            if (err != HatchOk) return HatchResultCode(err);
            H2RFileToVectorFile(files.Lines, files.Output, true);
        }
        if (params.EngraveContours == 'J') CopyVectorFileEx(file, files.Output, 0, -1);
    }
    return ErrorCode::None;
}

TPhotoLayersResult MakePhotoLayers(const TPhotoLayerParams& params, const TPhotoLayerFiles& files,
                                   TProgress& progress, const TPhotoLayerPreview& preview) {
    TPhotoLayersResult r = SlicePhotoLayers(params, files, progress, preview);
    TReliefHeader h{};
    // When this header cannot be read, Error stays None and only PathWritten, still false, shows
    // that there is no path.
    if (r.Error == ErrorCode::None && ReadReliefFileHeader(files.Relief, h)) {
        CreateEmptyFile(files.Output);
        TToolBlock block{};
        int32_t start = 0;
        AppendToolBlock(files.Output, 0, params.Tool, PathKindRelief, block, start);
        r.Error = HatchPhotoLayers(params, h, files, progress, preview);
        TExtentsPairH2R box{};
        box.Min = TH2RRecord{OpLine, h.OriginX, h.OriginY};
        box.Max = TH2RRecord{OpLine, h.OriginX + static_cast<float>(h.Columns - 1) * h.PitchX,
                             h.OriginY + static_cast<float>(h.Rows - 1) * h.PitchY};
        // Done even when the hatching stopped early, so PathWritten can be true beside an error;
        // callers have to look at both.
        PatchToolBlockAtEnd(files.Output, box, block, start);
        r.PathWritten = true;
    }
    CreateEmptyFile(files.Bitmap);
    DeleteFileIfExists(files.BitmapWork);
    DeleteFileIfExists(files.Swap);
    DeleteFileIfExists(files.Points);
    DeleteFileIfExists(files.Lines);
    DeleteFileIfExists(files.BandLines);
    CreateEmptyFile(files.Trace);
    // Goes through all 32 numbers, not just the current count, so layers from an earlier run with
    // more of them disappear too.
    for (int d = 1; d <= kMaxPhotoLayers; ++d) DeleteFileIfExists(files.LayerFile(d));
    return r;
}

} // namespace vumo
