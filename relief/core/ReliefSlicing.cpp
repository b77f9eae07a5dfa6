/*
 * Turns a relief file into a one-bit picture of the points at or above a height, and that picture
 * into contours in a vector file. SliceReliefFile reads the heights row by row and leaves the
 * header, bitmap size and slice value in a TReliefSlice. ReliefTraceSetup joins these with the
 * request's paths and limits, and TraceReliefSlice chooses a tracer and its finishing passes by
 * contour type, so the slice has to be filled before a trace. SliceReliefFileToContoursIn does
 * both steps in one call, with offsets of its own and no finishing.
 */
#include "relief/core/ReliefSlicing.h"

#include "kernel/EngineFiles.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "kernel/scan/ScanBitmap.h"
#include "kernel/scan/ScanTraceSmoothed.h"
#include "platform/FileUtils.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

namespace {

// Rounds a slice value given in height steps, held to what an int16 relief can hold first, so
// that no level is cast wild.
// A step count that is no number (a damaged header's step or offset) counts as none.
int32_t RoundSteps(double steps) {
    // The test comes before the clamp because std::clamp hands a NaN straight through: comparisons
    // with it are false.
    if (std::isnan(steps)) return 0;
    return Round32(std::clamp(steps, -40000.0, 40000.0));
}

} // namespace

TScanTraceSetup ReliefTraceSetup(const TReliefSlice& slice, const TReliefTraceRequest& request) {
    TScanTraceSetup setup;
    setup.Width = slice.ScanWidth;
    setup.Height = slice.ScanHeight;
    setup.BitmapPath = std::string(request.Bitmap);
    setup.SwapPath = std::string(request.Swap);
    // One pixel stands for one relief point, so the pitch is the size of a pixel in each
    // direction.
    setup.ScaleX = slice.Header.PitchX;
    setup.ScaleY = slice.Header.PitchY;
    setup.OffsetX = request.OffsetX;
    setup.OffsetY = request.OffsetY;
    setup.TraceStyle = request.TraceStyle;
    setup.TraceOption = request.TraceOption;
    setup.FreeMemory = request.FreeMemory;
    setup.FreeDisk = request.FreeDisk;
    return setup;
}

int32_t ReliefSliceValue(const TReliefHeader& header, bool absolute, float level) {
    // A level that is no number slices at the top: only the highest points.
    if (std::isnan(level)) return header.MaxHeight;
    const double step = header.ZStep;
    // With ZOffset -10, ZStep 0.01 and level -4 (a height of 4 mm), absolute gives (10 + 4) / 0.01
    // = 1400. Relative, level 2 under a MaxHeight of 1000 gives 1000 - 200 = 800. A step of 0
    // divides to infinity or NaN, both of which RoundSteps takes.
    int32_t value = absolute ? RoundSteps((-static_cast<double>(header.ZOffset) - level) / step)
                             : header.MaxHeight - RoundSteps(level / step);
    // The upper limit is applied last and so wins in a flat relief: with heights 5 to 6 the value
    // is first raised to 7, then brought back to 6, and the highest points are still set.
    if (header.MinHeight + 1 >= value) value = header.MinHeight + 2;
    if (value > header.MaxHeight) value = header.MaxHeight;
    return value;
}

TReliefSliceError SliceReliefFile(std::string_view relief, std::string_view bitmap, bool absolute,
                                  float level, TProgress& progress, TReliefSlice& out) {
    out = TReliefSlice{};
    // Words of two bytes: the header is 64 of them, a row Columns of them.
    TBlockFile<QuietIo, int16_t> in(1);
    if (!in.Open(relief, 0)) return TReliefSliceError::NoHeader;
    TReliefHeader& h = out.Header;
    constexpr int32_t kHeaderWords = sizeof(TReliefHeader) / 2;
    // The header is read straight into the struct, which leaves the stream at the first height row
    // for the loop below.
    if (in.Read(reinterpret_cast<int16_t*>(&h), kHeaderWords) != kHeaderWords)
        return TReliefSliceError::NoHeader;
    // Float heights have no height steps to slice at.
    if (h.Format == 10 || h.Kind == 10) return TReliefSliceError::NoHeader;
    // The repair must come first, because the slice value is held between the header's MinHeight
    // and MaxHeight.
    out.RangeRepaired = RepairReliefHeaderRange(h);
    out.Value = ReliefSliceValue(h, absolute, level);

    const int32_t columns = h.Columns;
    // 100 columns need 102 pixels with the blank one on each side: (100 + 9) / 8 = 13 bytes, a
    // width of 104.
    out.ScanWidth = 8 * ((columns + 2 + 7) / 8);
    const int32_t rowBytes = ScanRowBytes(out.ScanWidth);
    TScanRowFile<QuietIo> file(rowBytes);
    if (!file.Create(bitmap)) return TReliefSliceError::CannotWrite;

    std::vector<int16_t> heights(static_cast<size_t>(columns));
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    bool ok = file.WriteRow(row.data());
    int32_t written = 1;
    progress.Begin(h.Rows);
    for (int32_t r = 0; r < h.Rows && ok; ++r) {
        if (progress.Cancelled()) {
            out.Cancelled = true;
            break;
        }
        // A row the file does not hold whole ends the bitmap.
        if (in.Read(heights.data(), columns) != columns) break;
        // The buffer is reused and the loop below sets pixels without clearing any, so the
        // previous row has to be wiped first.
        std::fill(row.begin(), row.end(), 0);
        for (int32_t s = 0; s < columns; ++s)
            if (heights[static_cast<size_t>(s)] >= out.Value) SetScanPixel(row.data(), s + 1, true);
        ok = file.WriteRow(row.data());
        ++written;
        progress.Step(r + 1);
    }
    std::fill(row.begin(), row.end(), 0);
    ok = ok && file.WriteRow(row.data());
    ++written;
    // Close stands first in the condition so that it runs even after a failed write; the file is
    // closed before it is deleted.
    if (!file.Close() || !ok) {
        DeleteFileIfExists(bitmap);
        out.ScanHeight = 0;
        return TReliefSliceError::CannotWrite;
    }
    out.ScanHeight = written;
    return TReliefSliceError::None;
}

TScanTraceError TraceReliefSlice(const TReliefSlice& slice, const TReliefTraceRequest& request,
                                 TProgress& progress) {
    const TReliefHeader& h = slice.Header;
    TScanTraceSetup setup = ReliefTraceSetup(slice, request);
    TNoScanTracePreview preview;

    constexpr float kFullTurn = 6.2831855f;
    switch (request.ContourType) {
    // The path runs from the tracer into Work2, rounded into Work1 and rebuilt into the output. A
    // failed trace returns before the output is touched.
    case 0: {
        setup.OutputPath = std::string(request.Work2);
        const TScanTraceError e = TraceEdgeRuns(setup, progress, preview);
        if (e != TScanTraceError::None) return e;
        // A slice without contours leaves an empty output: the rebuild leaves alone a target
        // it has no paths for, and the callers read the output.
        CreateEmptyFile(request.Output);
        // The sum of both pitches, twice their mean. With pitches of 0.1 the rounding gets 0.2,
        // the rebuild 0.025 and the point reduction 0.0125.
        const float c = h.PitchX + h.PitchY;
        RoundPathCorners(request.Work2, request.Work1, -1, c);
        // A cancel is the one result of the rebuild that is passed on; after any other the output
        // is still thinned out.
        if (RebuildPathCorners(request.Work1, request.Output, 199, 9999.0f, c / 8, kFullTurn,
                               progress) == ErrorCode::Cancelled)
            return TScanTraceError::Cancelled;
        OptimizePathPointsDefault(request.Output, h.PitchX / 8);
        return TScanTraceError::None;
    }
    case 1: {
        setup.OutputPath = std::string(request.Work2);
        const TScanTraceError e = TraceEdgePolygon(setup, progress, preview);
        if (e != TScanTraceError::None) return e;
        CreateEmptyFile(request.Output);
        // Here it is the mean pitch, and the rebuild gets it whole: pitches of 0.1 give 0.1 for
        // both passes and 0.025 for the point reduction.
        const float c = (h.PitchX + h.PitchY) / 2;
        RoundPathCorners(request.Work2, request.Work1, -1, c);
        if (RebuildPathCorners(request.Work1, request.Output, 199, 9999.0f, c, kFullTurn,
                               progress) == ErrorCode::Cancelled)
            return TScanTraceError::Cancelled;
        OptimizePathPointsDefault(request.Output, h.PitchX / 4);
        RemoveSmallLoops(request.Output);
        return TScanTraceError::None;
    }
    case 2: {
        // The smoothing tracer writes the output directly, so Work1 and Work2 are not used here.
        setup.OutputPath = std::string(request.Output);
        TSmoothTraceSettings s;
        s.MinPoints = 6;
        s.OutlineOffset = h.PitchX / 2;
        s.Level = 40;
        s.PassFraction = 0.75f;
        s.CornerThreshold = 0.52f;
        s.RecordCapacity = 100000;
        const TScanTraceError e = TraceScanSmoothed(setup, s, progress, preview);
        if (e != TScanTraceError::None) return e;
        OptimizePathPointsDefault(request.Output, h.PitchX / 8);
        return TScanTraceError::None;
    }
    default:
        return TScanTraceError::None;
    }
}

TScanTraceError SliceReliefFileToContoursIn(std::string_view relief, float level,
                                            const TReliefTraceRequest& request,
                                            TProgress& progress) {
    TReliefSlice slice;
    // Stays so when the slicing fails for whatever reason, a bitmap that cannot be written
    // included.
    TScanTraceError e = TScanTraceError::Unreadable;
    // The sign is turned because an absolute slice takes minus the height: level 4 goes in as -4
    // and comes out as (4 - ZOffset) / ZStep.
    if (SliceReliefFile(relief, request.Bitmap, true, -level, progress, slice) ==
        TReliefSliceError::None) {
        const TReliefHeader& h = slice.Header;
        TScanTraceSetup setup = ReliefTraceSetup(slice, request);
        setup.OutputPath = std::string(request.Output);
        // The offsets come from the header just read and replace the request's, so callers need
        // not know the relief's origin.
        setup.OffsetX = h.OriginX - h.PitchX;
        setup.OffsetY = h.OriginY - 2 * h.PitchY;
        TNoScanTracePreview preview;
        e = TraceEdgeRuns(setup, progress, preview);
    }
    // The callers read the output whatever happened: it holds contours or nothing.
    if (e != TScanTraceError::None && e != TScanTraceError::Cancelled)
        CreateEmptyFile(request.Output);
    return e;
}

} // namespace vumo
