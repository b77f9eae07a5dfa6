/*
 * Builds, repairs and measures the headers of relief files and writes whole grids. A header read
 * from disk passes through the repair step before the caller sees it, so even a damaged or
 * unreadable file yields usable steps and a height range. Size and extents are then worked out
 * from header fields alone, with Kind 10 meaning float points and other kinds 16-bit heights
 * scaled by ZStep. The header reader and grid writer leave failures in ResultCode, the two open
 * helpers in PendingErrorCode.
 */
#include "vectordata/ReliefFile.h"

#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "state/ErrorCodes.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

void BuildReliefHeader(TReliefHeader& header, uint16_t rows, uint16_t columns, int16_t minHeight,
                       int16_t maxHeight, float pitchX, float pitchY, float zStep, float originX,
                       float originY, float zOffset, std::string_view description) {
    // Only 65535 exceeds the limit. The pitch grows in proportion, so columns times pitch, the
    // total width, stays the same.
    if (columns > 65534) {
        pitchX = pitchX / 65534.0f * static_cast<float>(columns);
        columns = 65534;
    }
    header.Format = 2;
    header.Kind = 0;
    header.Rows = rows;
    header.Columns = columns;
    header.MinHeight = minHeight;
    header.MaxHeight = maxHeight;
    header.PitchX = pitchX;
    header.PitchY = pitchY;
    header.ZStep = zStep;
    header.OriginX = originX;
    header.OriginY = originY;
    header.ZOffset = zOffset;
    // These limits leave out ZOffset: a minimum of -20000 at a step of 0.0001 gives -2.0.
    header.ZMin = static_cast<float>(minHeight) * zStep;
    header.ZMax = static_cast<float>(maxHeight) * zStep;
    std::memset(header.Reserved, 0, sizeof header.Reserved);
    header.Name.len = 0;
    header.Description = description; // cut to its 63 characters
}

// Picks a step that divides a finite depth into at most 31250 parts, which fits a signed 16-bit
// height. Zero and negative depths get the finest step.
float ChooseZStep(float depth) {
    // NaN is the one value unequal to itself. Without this test it would fail each comparison
    // below and come out as the step.
    if (!(depth == depth)) return 0.0001f;
    // The thresholds between 6.1 and 21.1 compare in extended precision, the others as floats.
    const long double d = depth;
    if (depth <= 3.0f) return 0.0001f;
    static const struct {
        long double limit;
        float step;
    } kFine[] = {{6.1L, 0.0002f},  {9.1L, 0.0003f},  {12.1L, 0.0004f},
                 {15.1L, 0.0005f}, {18.1L, 0.0006f}, {21.1L, 0.0007f}};
    // Limits ascend and the first match wins: depth 10 passes 6.1 and 9.1, stops at 12.1 and gets
    // 0.0004.
    for (const auto& r : kFine)
        if (d <= r.limit) return r.step;
    static const struct {
        float limit, step;
    } kCoarse[] = {{25, 0.0008f}, {28, 0.0009f}, {31, 0.001f},  {46, 0.0015f}, {61, 0.002f},
                   {91, 0.003f},  {121, 0.004f}, {151, 0.005f}, {181, 0.006f}, {211, 0.007f},
                   {241, 0.008f}, {271, 0.009f}, {301, 0.01f},  {451, 0.015f}, {601, 0.02f},
                   {901, 0.03f},  {1501, 0.05f}, {3001, 0.1f}};
    for (const auto& r : kCoarse)
        if (depth <= r.limit) return r.step;
    return depth / 30000.0f;
}

namespace {

bool Outside(float v, float limit) {
    // The negated form makes NaN count as outside, since both comparisons fail for it.
    return !(v >= -limit && v <= limit);
}

// A step of 0, of no number, infinite or beyond any size a view or kernel can work with (its
// products would overflow to infinities) becomes 1, as a step of 0 always did.
float RepairedStep(float step, float limit) {
    return !(step != 0) || Outside(step, limit) ? 1.0f : step;
}

void RepairPlacement(TReliefHeader& h) {
    // The three values are reset together, so one bad origin also clears a valid ZOffset.
    if (Outside(h.OriginX, 10000) || Outside(h.OriginY, 10000) || Outside(h.ZOffset, 5000))
        h.OriginX = h.OriginY = h.ZOffset = 0;
    h.PitchX = RepairedStep(h.PitchX, 10000);
    h.PitchY = RepairedStep(h.PitchY, 10000);
    h.ZStep = RepairedStep(h.ZStep, 1000);
}

} // namespace

// The result says whether the column count is within 32768, not whether anything was repaired.
bool RepairReliefHeader(TReliefHeader& h) {
    RepairPlacement(h);
    // NaN fails the first test, but an infinite range passes it and needs the second.
    if (!(h.ZMax - h.ZMin > 0) || !std::isfinite(h.ZMax - h.ZMin)) {
        h.ZMin = -1000;
        h.ZMax = 1000;
        h.Kind = 255;
    }
    return h.Columns <= 32768;
}

bool RepairReliefHeaderRange(TReliefHeader& h) {
    RepairPlacement(h);
    // Equal heights are a valid flat relief and stay. Here true means that the range was replaced.
    if (h.MaxHeight >= h.MinHeight) return false;
    h.MinHeight = -32767;
    h.MaxHeight = 32767;
    h.Kind = 255;
    return true;
}

bool ReadReliefFileHeader(std::string_view fileName, TReliefHeader& header) {
    std::memset(static_cast<void*>(&header), 0, sizeof header);
    TFile f;
    Assign(f, fileName);
    // Clears any earlier quiet failure, so a caller must test ResultCode before calling this.
    ResultCode = 0;
    // Record size 1 makes the count read a number of bytes, comparable with the header size.
    ResetFileQ(f, 1, 0);
    int32_t got = 0;
    if (ResultCode == 0) {
        BlockReadQ(f, &header, sizeof header, got);
        CloseFileQ(f);
    }
    const bool read = got == static_cast<int32_t>(sizeof header);
    if (!read) std::memset(static_cast<void*>(&header), 0, sizeof header);
    // A zeroed header is repaired too, ending with steps of 1, heights from -1000 to 1000 and Kind
    // 255. Only the return value tells it from a real one.
    RepairReliefHeader(header);
    return read;
}

bool IsReliefFileValid(std::string_view fileName) {
    return FileSizeBytes(fileName) > static_cast<int32_t>(sizeof(TReliefHeader));
}

uint64_t DeclaredReliefFileBytes(const TReliefHeader& h) {
    const uint64_t point = h.Kind == 10 ? sizeof(float) : sizeof(int16_t);
    // Widening before the multiplication matters: 65535 by 65535 points of 4 bytes overflow 32
    // bits.
    return sizeof h + uint64_t(h.Rows) * h.Columns * point;
}

TReliefSizeCheck CheckDeclaredReliefSize(const TReliefHeader& h, int64_t freeBytes) {
    if (h.Rows == 0 || h.Columns == 0) return TReliefSizeCheck::NoPoints;
    const uint64_t bytes = DeclaredReliefFileBytes(h);
    if (h.Columns > 32768 || bytes - sizeof h >= kMaxReliefBytes) return TReliefSizeCheck::TooLarge;
    // A negative freeBytes skips the disk check.
    if (freeBytes >= 0 && uint64_t(freeBytes) < bytes) return TReliefSizeCheck::NoDiskSpace;
    return TReliefSizeCheck::Fits;
}

namespace {

void PlaceExtents(const TReliefHeader& h, TExtentsPair& pair, float lowZ, float highZ,
                  float minSpan) {
    pair.Min.X = h.OriginX;
    pair.Min.Y = h.OriginY;
    // Points span one interval fewer than their count: 101 columns at pitch 0.5 reach 50. A count
    // of 0 is treated as 1.
    pair.Max.X = h.OriginX + h.PitchX * static_cast<float>(std::max<int>(h.Columns, 1) - 1);
    pair.Max.Y = h.OriginY + h.PitchY * static_cast<float>(std::max<int>(h.Rows, 1) - 1);
    pair.Min.Z = lowZ;
    pair.Max.Z = highZ;
    // Op stays 10 only if no axis had to be widened; a single column, for example, gets the
    // minimum width and Op 0.
    pair.Min.Op = 10;
    if (pair.Max.X - pair.Min.X < minSpan) pair.Max.X = pair.Min.X + minSpan, pair.Min.Op = 0;
    if (pair.Max.Y - pair.Min.Y < minSpan) pair.Max.Y = pair.Min.Y + minSpan, pair.Min.Op = 0;
    if (pair.Max.Z - pair.Min.Z < 0.005f) pair.Max.Z = pair.Min.Z + 0.005f, pair.Min.Op = 0;
}

} // namespace

void GetReliefExtents(const TReliefHeader& h, TExtentsPair& pair) {
    // Kind 10 uses ZMin and ZMax as they stand, without step or offset.
    if (h.Kind == 10)
        PlaceExtents(h, pair, h.ZMin, h.ZMax, 0.5f);
    else
        PlaceExtents(h, pair, static_cast<float>(h.MinHeight) * h.ZStep + h.ZOffset,
                     static_cast<float>(h.MaxHeight) * h.ZStep + h.ZOffset, 0.5f);
}

void GetReliefHeaderExtents(const TReliefHeader& h, TExtentsPair& pair, bool addZOffset) {
    const float offset = addZOffset ? float(h.ZOffset) : 0.0f;
    PlaceExtents(h, pair, static_cast<float>(h.MinHeight) * h.ZStep + offset,
                 static_cast<float>(h.MaxHeight) * h.ZStep + offset, 0.1f);
}

bool ResetFileForReading(TFile& file, std::string_view name, uint32_t recordSize) {
    AssignFileChecked(file, name);
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    ResetFileChecked(file, recordSize, 0);
    const bool opened = PendingErrorCode == 0;
    // Success restores the error that was pending before; failure leaves the new code in its
    // place.
    if (opened) PendingErrorCode = before;
    return opened;
}

bool RewriteFileForWriting(TFile& file, std::string_view name, uint32_t recordSize) {
    AssignFileChecked(file, name);
    const int32_t before = PendingErrorCode;
    PendingErrorCode = Code(ErrorCode::None);
    RewriteFileChecked(file, recordSize);
    const bool created = PendingErrorCode == 0;
    if (created) PendingErrorCode = before;
    return created;
}

void WriteReliefGrid(const TReliefGrid& grid, std::string_view fileName, bool reverse) {
    TFile f;
    Assign(f, fileName);
    // Records are 2 bytes, so the 64 written for the header are 128 bytes.
    RewriteFileQ(f, 2);
    if (ResultCode != 0) return;
    // A copy is changed, so clearing the row table leaves the grid untouched.
    TReliefHeader header = grid.Header;
    std::memset(header.RowTable, 0, sizeof header.RowTable);
    int32_t written = 0;
    BlockWriteQ(f, &header, 64, written);
    const size_t n = grid.Rows.size();
    for (size_t i = 0; i < n && ResultCode == 0; ++i) {
        // With three rows, reverse writes 2, 1, 0.
        const auto& row = grid.Rows[reverse ? n - 1 - i : i];
        BlockWriteQ(f, row.data(), static_cast<int32_t>(row.size()), written);
    }
    CloseFileQ(f);
}

} // namespace vumo
