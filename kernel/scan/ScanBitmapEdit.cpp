/*
 * Edits a one-bit bitmap in place in its file, holding at most one row in memory. World
 * coordinates are first turned into cells or polygon corners; the edits then clip these to the
 * bitmap, read the bytes concerned, change them in a buffer, seek back to the same offset and
 * write. Filling and polygon edits share ChangeSpan for the bit work. TScanPixelFile keeps its
 * file open between calls, while the other file edits open and close it within one call.
 */
#include "kernel/scan/ScanBitmapEdit.h"

#include "kernel/EngineFiles.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

int32_t RowBytes(int32_t width) {
    return (width + 7) / 8;
}

// The bits of a row's last byte that lie inside the width.
uint8_t LastByteMask(int32_t width) {
    const int32_t tail = width & 7;
    // For width 13 the tail is 5 and the mask 0xF8. A tail of 0 needs its own case: the shift
    // would leave 0xFF00, whose low byte is 0, and a full last byte would be wiped.
    return tail == 0 ? 0xFF : static_cast<uint8_t>(0xFF00u >> tail);
}

// Changes the pixels first .. last (within the row) of one row in memory: the partial first and
// last byte through masks, whole bytes between.
void ChangeSpan(uint8_t* row, int32_t first, int32_t last, TScanFill mode) {
    const int32_t b1 = first >> 3, b2 = last >> 3;
    for (int32_t b = b1; b <= b2; ++b) {
        uint8_t mask = 0xFF;
        // Both masks apply when the span starts and ends in one byte: first 2 and last 5 give 0x3F
        // & 0xFC = 0x3C, the pixels 2 to 5.
        if (b == b1) mask = static_cast<uint8_t>(mask & (0xFFu >> (first & 7)));
        if (b == b2) mask = static_cast<uint8_t>(mask & (0xFFu << (7 - (last & 7))));
        switch (mode) {
        case TScanFill::Clear:
            row[b] = static_cast<uint8_t>(row[b] & ~mask);
            break;
        case TScanFill::Set:
            row[b] = static_cast<uint8_t>(row[b] | mask);
            break;
        case TScanFill::Invert:
            row[b] = static_cast<uint8_t>(row[b] ^ mask);
            break;
        }
    }
}

// The rows the file holds whole.
int32_t RowsInFile(TGuardedFile<uint8_t>& f, int32_t bytes) {
    return bytes > 0 ? f.Size() / bytes : 0;
}

} // namespace

TScanCells ScanWindowCells(float x1, float y1, float x2, float y2, float pixelSize,
                           int32_t height) {
    TScanCells c;
    // Written as a negation so that a NaN size is refused too; the default cells returned are
    // empty.
    if (!(pixelSize > 0)) return c;
    // Quotients in single precision, as the corners are: a corner snapped to k pixels gives k.
    auto cell = [&](float v) { return static_cast<int32_t>(std::trunc(v / pixelSize)); };
    c.c1 = cell(x1);
    // With p = 0.5 and height 10, the window 1 to 3 on both axes gives columns 2 to 5 and rows 4
    // to 7. World Y runs upwards and rows downwards, so y2 sets the first row. Corners within one
    // pixel give c2 = c1 - 1, which is empty. Nothing is clipped here; the file edits do that.
    c.c2 = cell(x2) - 1;
    c.r1 = height - cell(y2);
    c.r2 = height - cell(y1) - 1;
    return c;
}

bool ScanPixelAt(float x, float y, float pixelSize, int32_t width, int32_t height, int32_t& column,
                 int32_t& row) {
    column = row = 0;
    if (!(pixelSize > 0)) return false;
    // The range is tested on the float values, because converting a float that does not fit an
    // int32_t is undefined.
    const float cx = std::trunc(x / pixelSize), by = std::trunc(y / pixelSize);
    if (!(cx >= 0 && cx < static_cast<float>(width) && by >= 0 && by < static_cast<float>(height)))
        return false;
    column = static_cast<int32_t>(cx);
    row = height - static_cast<int32_t>(by) - 1;
    return true;
}

// ---- Single pixels ---------------------------------------------------------------------------

struct TScanPixelFile::Impl {
    TGuardedFile<uint8_t> file{1};
    int32_t width = 0, height = 0, bytes = 0;
};

TScanPixelFile::~TScanPixelFile() {
    Close();
}

bool TScanPixelFile::Open(std::string_view bitmap, int32_t width, int32_t height) {
    Close();
    if (width < 1 || height < 1) return false;
    impl_ = new Impl;
    impl_->width = width;
    impl_->height = height;
    impl_->bytes = RowBytes(width);
    // impl_ is already set at this point, so a failed open goes through Close, which frees it and
    // leaves the object closed.
    if (!impl_->file.Open(bitmap, 2)) {
        Close();
        return false;
    }
    return true;
}

void TScanPixelFile::Close() {
    // A null impl_ makes this a no-op, so Open and the destructor can call it whatever the state.
    if (impl_ == nullptr) return;
    impl_->file.Close();
    delete impl_;
    impl_ = nullptr;
}

bool TScanPixelFile::IsOpen() const {
    return impl_ != nullptr && impl_->file.IsOpen();
}

bool TScanPixelFile::Pixel(int32_t column, int32_t row) {
    if (!IsOpen() || column < 0 || column >= impl_->width || row < 0 || row >= impl_->height)
        return false;
    uint8_t b = 0;
    // For width 20 a row takes 3 bytes, so column 13 of row 2 lies in byte 2 * 3 + 1 = 7, and its
    // bit is reached by a shift of 7 - 5 = 2.
    if (!impl_->file.ReadAt(row * impl_->bytes + column / 8, &b, 1)) return false;
    return ((b >> (7 - column % 8)) & 1) != 0;
}

bool TScanPixelFile::SetPixel(int32_t column, int32_t row, bool value) {
    if (!IsOpen() || column < 0 || column >= impl_->width || row < 0 || row >= impl_->height)
        return false;
    const int32_t at = row * impl_->bytes + column / 8;
    uint8_t b = 0;
    if (!impl_->file.ReadAt(at, &b, 1)) return false;
    const uint8_t m = static_cast<uint8_t>(0x80u >> (column % 8));
    const uint8_t changed = value ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
    // A pixel that already has the value costs no write and returns false, the same result as a
    // failed read or write.
    if (changed == b) return false;
    impl_->file.Seek(at);
    return impl_->file.Write(&changed, 1) && impl_->file.Flush();
}

// ---- Windows ---------------------------------------------------------------------------------

TScanEditError FillScanCells(std::string_view bitmap, int32_t width, int32_t height,
                             const TScanCells& cells, TScanFill mode) {
    if (width < 1) return TScanEditError::BadWidth;
    TScanCells c = cells;
    c.c1 = std::max(c.c1, 0);
    c.c2 = std::min(c.c2, width - 1);
    c.r1 = std::max(c.r1, 0);
    c.r2 = std::min(c.r2, height - 1);
    // Empty cells, including those clipped away entirely, return before the file is opened, so a
    // missing bitmap is not reported for them.
    if (c.Empty()) return TScanEditError::None;
    TGuardedFile<uint8_t> f(1);
    if (!f.Open(bitmap, 2)) return TScanEditError::OpenBitmap;
    const int32_t bytes = RowBytes(width);
    // Only the bytes under the columns are read: columns 10 to 20 give b1 = 1 and n = 2, and the
    // span becomes 2 to 12 within the buffer.
    const int32_t b1 = c.c1 / 8, n = c.c2 / 8 - b1 + 1;
    std::vector<uint8_t> buf(static_cast<size_t>(n));
    // The span counted from the first byte read.
    const int32_t first = c.c1 - 8 * b1, last = c.c2 - 8 * b1;
    for (int32_t r = c.r1; r <= c.r2; ++r) {
        const int32_t at = r * bytes + b1;
        if (!f.ReadAt(at, buf.data(), n)) break; // the file ends here
        ChangeSpan(buf.data(), first, last, mode);
        f.Seek(at);
        if (!f.Write(buf.data(), n)) return TScanEditError::WriteFailed;
    }
    // Rows the file does not hold are no error; a failing Close is reported like a short write.
    return f.Close() ? TScanEditError::None : TScanEditError::WriteFailed;
}

TScanEditError CropScanFile(std::string_view bitmap, int32_t width, int32_t height,
                            const TScanCells& cells, int32_t& newWidth, int32_t& newHeight) {
    // Set first, so that every early return hands back the old sizes.
    newWidth = width;
    newHeight = height;
    if (width < 1) return TScanEditError::BadWidth;
    TGuardedFile<uint8_t> f(1);
    if (!f.Open(bitmap, 2)) return TScanEditError::OpenBitmap;
    const int32_t bytes = RowBytes(width);
    // Only rows the file holds whole are kept, so that the sizes always match the file.
    const int32_t rows = std::min(height, RowsInFile(f, bytes));
    TScanCells c = cells;
    c.c1 = std::max(c.c1, 0);
    c.c2 = std::min(c.c2, width - 1);
    c.r1 = std::max(c.r1, 0);
    c.r2 = std::min(c.r2, rows - 1);
    if (c.Empty()) {
        f.Close();
        return TScanEditError::None;
    }
    // The cut widens to byte borders: columns 10 to 20 keep bytes 1 and 2, so the new width is 16
    // and old column 10 becomes column 2.
    const int32_t b1 = c.c1 / 8, m = c.c2 / 8 - b1 + 1;
    std::vector<uint8_t> buf(static_cast<size_t>(m));
    // Row r goes from r * bytes + b1 to (r - r1) * m: never behind where it is read, so the copy
    // works in place.
    for (int32_t r = c.r1; r <= c.r2; ++r) {
        if (!f.ReadAt(r * bytes + b1, buf.data(), m)) return TScanEditError::WriteFailed;
        f.Seek((r - c.r1) * m);
        if (!f.Write(buf.data(), m)) return TScanEditError::WriteFailed;
    }
    int32_t kept = c.r2 - c.r1 + 1;
    // The buffer now serves as the clear padding row. Padding may overwrite old rows, so it has to
    // wait until the last kept row has been copied: 20 rows gain 12 to make 32, while 16 gain
    // none.
    std::fill(buf.begin(), buf.end(), 0);
    f.Seek(kept * m);
    while (kept % 16 != 0) {
        if (!f.Write(buf.data(), m)) return TScanEditError::WriteFailed;
        ++kept;
    }
    // The position is just behind the last row written, so this drops what is left of the old
    // bitmap.
    f.TruncateHere();
    if (!f.Close()) return TScanEditError::WriteFailed;
    newWidth = 8 * m;
    newHeight = kept;
    return TScanEditError::None;
}

TScanEditError InvertScanFile(std::string_view bitmap, int32_t width) {
    if (width < 1) return TScanEditError::BadWidth;
    TGuardedFile<uint8_t> f(1);
    if (!f.Open(bitmap, 2)) return TScanEditError::OpenBitmap;
    const int32_t bytes = RowBytes(width);
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    // No height is passed in; the loop runs over as many whole rows as the file holds.
    for (int32_t r = 0;; ++r) {
        if (!f.ReadAt(r * bytes, row.data(), bytes)) break; // a short read ends it
        for (uint8_t& b : row) b = static_cast<uint8_t>(~b);
        // The inversion has also set the padding bits, which must be cleared again to keep the
        // rule that bits beyond the width stay clear.
        row.back() = static_cast<uint8_t>(row.back() & LastByteMask(width));
        f.Seek(r * bytes);
        if (!f.Write(row.data(), bytes)) return TScanEditError::WriteFailed;
    }
    return f.Close() ? TScanEditError::None : TScanEditError::WriteFailed;
}

// ---- Polygons --------------------------------------------------------------------------------

TScanPolyPoint MouseToScanPixel(float x, float y, float pixelSize, int32_t width, int32_t height) {
    TScanPolyPoint p;
    if (!(pixelSize > 0)) return p;
    // The limits width and height are themselves allowed, since a corner names an edge between
    // pixels. With height 10, y / p = 3.6 rounds to 4 and gives row edge 6.
    p.x = std::clamp(RoundedWithin(x / pixelSize, 1 << 30), 0, width);
    p.y = height - std::clamp(RoundedWithin(y / pixelSize, 1 << 30), 0, height);
    return p;
}

void FillScanPolygonRow(uint8_t* row, int32_t width, int32_t y,
                        const std::vector<TScanPolyPoint>& polygon, TScanFill mode,
                        const TScanSpanSink& sink) {
    std::vector<int32_t> xs;
    // Only edges between neighbouring points are walked, so the caller must repeat the first point
    // at the end.
    for (size_t i = 0; i + 1 < polygon.size(); ++i) {
        const TScanPolyPoint a = polygon[i], b = polygon[i + 1];
        if (a.y == b.y) continue;
        // Corners have whole rows, so y + 0.2 never meets one, and a closed polygon always yields
        // an even number of crossings to pair. The edge (0, 0) to (10, 5) at y = 2 gives t = 0.44
        // and x = 4. Level edges are skipped above, which also avoids dividing by zero.
        const double t = (y + 0.2 - a.y) / static_cast<double>(b.y - a.y);
        if (t > 0 && t < 1) xs.push_back(Round32(a.x + t * (b.x - a.x)));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const int32_t first = std::max(xs[i], 0), last = std::min(xs[i + 1], width - 1);
        if (first > last) continue;
        ChangeSpan(row, first, last, mode);
        // The sink runs before the row is written to the file, and EditScanPolygonFile reuses the
        // buffer for the next row, so a sink that needs the bytes later must copy them.
        if (sink) sink({y, first, last}, row);
    }
}

TScanEditError EditScanPolygonFile(std::string_view bitmap, int32_t width, int32_t height,
                                   std::vector<TScanPolyPoint> polygon, TScanFill mode,
                                   const TScanSpanSink& sink) {
    if (width < 1) return TScanEditError::BadWidth;
    if (polygon.size() < 3) return TScanEditError::None;
    if (polygon.size() > static_cast<size_t>(kScanPolygonMaxPoints))
        polygon.resize(static_cast<size_t>(kScanPolygonMaxPoints));
    // Closing comes after the cut to the maximum, so a shortened polygon is closed as well and may
    // hold one point more than the maximum.
    if (polygon.back().x != polygon.front().x || polygon.back().y != polygon.front().y)
        polygon.push_back(polygon.front());
    int32_t lo = polygon.front().y, hi = lo;
    for (const TScanPolyPoint& p : polygon) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    lo = std::max(lo, 0);
    hi = std::min(hi, height - 1);
    if (hi < lo) return TScanEditError::None;
    TGuardedFile<uint8_t> f(1);
    if (!f.Open(bitmap, 2)) return TScanEditError::OpenBitmap;
    const int32_t bytes = RowBytes(width);
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    // Row hi, when not clipped, lies below all crossings and is written back unchanged.
    for (int32_t y = lo; y <= hi; ++y) {
        if (!f.ReadAt(y * bytes, row.data(), bytes)) break;
        FillScanPolygonRow(row.data(), width, y, polygon, mode, sink);
        f.Seek(y * bytes);
        if (!f.Write(row.data(), bytes)) return TScanEditError::WriteFailed;
    }
    return f.Close() ? TScanEditError::None : TScanEditError::WriteFailed;
}

} // namespace vumo
