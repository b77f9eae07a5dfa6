/*
 * Follows the outlines of the set pixels in a bitmap file and turns them into scaled vector
 * records. The block cache must be opened first: it serves picture bytes and mark bits by block
 * and swaps the marks through a file when memory is short. The contour follower scans the rows,
 * walks each new contour through the cache, marking pixels on the way, and hands the points to a
 * sink. The short-contour hold is one such sink, and the record writer buffers what finally comes
 * out. Failures are kept as state in the cache and the writer, which loops and callers ask for.
 */
#include "kernel/scan/ScanTraceCore.h"

#include "platform/Rounding.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vumo {

namespace {

// 8 x 65535: a block of rows never exceeds 65535 bytes.
constexpr int32_t kBlockPixels = 524280;
// Memory left to the rest of the program besides the blocks.
constexpr int64_t kMemoryReserve = 10000;

} // namespace

// ---- The block cache --------------------------------------------------------------------------

TScanTraceError TScanBlockCache::Open(const TScanTraceSetup& setup) {
    Close();
    ok_ = true;
    fault_ = TScanTraceError::None;
    // A width beyond one block row gives no whole row per block; a bitmap beyond 2 GB cannot be
    // addressed by the record files.
    if (setup.Width < 8 || setup.Width % 8 != 0 || setup.Height < 1 || setup.Width > kBlockPixels)
        return TScanTraceError::TooLarge;
    width_ = setup.Width;
    height_ = setup.Height;
    rowBytes_ = width_ / 8;
    const int64_t bytes = static_cast<int64_t>(rowBytes_) * height_;
    // Blocks hold whole rows only, so no row is split. A width of 800 gives 100 bytes a row, 655
    // rows and 65500 bytes a block; 2000 rows then take (2000 + 654) / 655 = 4 blocks, the last
    // one partly filled.
    rowsPerBlock_ = kBlockPixels / width_;
    blockSize_ = rowBytes_ * rowsPerBlock_;
    blockCount_ = static_cast<int32_t>((height_ + rowsPerBlock_ - 1) / rowsPerBlock_);
    // Offsets into the bitmap and swap files are passed on as 32-bit values, so the size rounded
    // up to whole blocks has to fit, not just the bitmap itself.
    if (static_cast<int64_t>(blockCount_) * blockSize_ > std::numeric_limits<int32_t>::max())
        return TScanTraceError::TooLarge;

    if (!bitmap_.Open(setup.BitmapPath, 0)) return TScanTraceError::Unreadable;
    if (bitmap_.Size() < bytes) {
        bitmap_.Close();
        return TScanTraceError::Unreadable;
    }
    // The swap file may come to hold every mark block, and the output as much again.
    const int64_t need = 2 * static_cast<int64_t>(blockCount_) * blockSize_;
    // Four blocks of 65500 bytes need 524000 bytes; exactly that much free space is still refused.
    if (setup.FreeDisk <= need) {
        bitmap_.Close();
        return TScanTraceError::DiskSpace;
    }
    if (!swap_.Create(setup.SwapPath)) {
        bitmap_.Close();
        return TScanTraceError::CreateFailed;
    }

    image_.assign(static_cast<size_t>(blockCount_), nullptr);
    mark_.assign(static_cast<size_t>(blockCount_), nullptr);
    store_.reserve(2 * static_cast<size_t>(blockCount_));
    int64_t used = 0;
    auto allocate = [&](int32_t block) {
        store_.emplace_back(static_cast<size_t>(blockSize_), uint8_t{0});
        image_[static_cast<size_t>(block)] = store_.back().data();
        store_.emplace_back(static_cast<size_t>(blockSize_), uint8_t{0});
        mark_[static_cast<size_t>(block)] = store_.back().data();
        used += 2 * static_cast<int64_t>(blockSize_);
    };
    // Block 0 is loaded whatever FreeMemory says, as the trace needs at least one block in memory.
    allocate(0);
    loaded_ = 1;
    lastLoaded_ = 0;
    if (!Load(0, image_[0], mark_[0], false)) return TScanTraceError::Unreadable;
    // Each further block costs an image and a mark buffer. With 65500-byte blocks and 300000 bytes
    // free, 159000 remain after block 0 and the reserve, enough for another 131000; then 28000
    // remain and loading stops at two blocks.
    while (loaded_ < blockCount_ &&
           setup.FreeMemory - used - kMemoryReserve > 2 * static_cast<int64_t>(blockSize_)) {
        allocate(loaded_);
        if (!Load(loaded_, image_[static_cast<size_t>(loaded_)],
                  mark_[static_cast<size_t>(loaded_)], false))
            return TScanTraceError::Unreadable;
        lastLoaded_ = loaded_;
        ++loaded_;
    }
    if (loaded_ < blockCount_) {
        // A zero mark bitmap for the blocks that come and go.
        const std::vector<uint8_t> zero(static_cast<size_t>(blockSize_), 0);
        // Every block gets its place in the swap file now, because ReadScanByte takes a block's
        // marks from there even on its first load. When all blocks fit, nothing is swapped and
        // this is skipped.
        for (int32_t b = 0; b < blockCount_; ++b)
            if (!swap_.Write(zero.data(), blockSize_)) return TScanTraceError::ShortWrite;
    }
    return TScanTraceError::None;
}

// The image and mark pointers point into store_, so they are cleared together with it. A failed
// Open may leave files open and blocks allocated; its caller then calls this.
void TScanBlockCache::Close() {
    bitmap_.Close();
    swap_.Close();
    image_.clear();
    mark_.clear();
    store_.clear();
    loaded_ = 0;
}

// Works on the copy in memory only, and has to run on every load, since a block that was given up
// is read again from the unchanged bitmap file.
void TScanBlockCache::ClearBorders(int32_t block, uint8_t* image) const {
    const int32_t first = block * rowsPerBlock_;
    const int32_t rows = std::min(rowsPerBlock_, height_ - first);
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* row = image + static_cast<size_t>(r) * rowBytes_;
        const int32_t y = first + r;
        // The first and last rows and columns count as clear, so that no contour reaches the
        // border and every neighbour the following looks at lies inside the bitmap.
        if (y == 0 || y == height_ - 1) {
            std::memset(row, 0, static_cast<size_t>(rowBytes_));
            continue;
        }
        row[0] &= 0x7F;
        row[rowBytes_ - 1] &= 0xFE;
    }
}

bool TScanBlockCache::Load(int32_t block, uint8_t* image, uint8_t* mark, bool readMarks) {
    const int64_t start = static_cast<int64_t>(block) * blockSize_;
    const int64_t bytes = static_cast<int64_t>(rowBytes_) * height_;
    // The last block may end early: with 200000 bitmap bytes and blocks of 65500, block 3 starts
    // at 196500 and reads 3500. The rest of the buffer stays zero. Marks are swapped as full
    // blocks.
    const int32_t len = static_cast<int32_t>(std::min<int64_t>(blockSize_, bytes - start));
    std::memset(image, 0, static_cast<size_t>(blockSize_));
    if (!bitmap_.ReadAt(static_cast<int32_t>(start), image, len)) Fail(TScanTraceError::Unreadable);
    ClearBorders(block, image);
    if (readMarks) {
        if (!swap_.ReadAt(static_cast<int32_t>(start), mark, blockSize_))
            Fail(TScanTraceError::Unreadable);
    } else {
        std::memset(mark, 0, static_cast<size_t>(blockSize_));
    }
    return ok_;
}

// Bytes outside the blocks read as 0. A read can exchange blocks, which reuses the buffers of the
// block given up, so pointers into the cache do not outlast the next read.
uint8_t TScanBlockCache::ReadScanByte(int64_t n) {
    if (n < 0 || blockSize_ == 0) return 0;
    const int32_t block = static_cast<int32_t>(n / blockSize_);
    if (block >= blockCount_) return 0;
    if (!image_[static_cast<size_t>(block)]) {
        // The loaded blocks form a window of consecutive blocks that moves by one: give up the
        // block at its far end.
        int32_t victim = block > lastLoaded_ ? block - loaded_ : block + loaded_;
        if (victim < 0 || victim >= blockCount_ || !image_[static_cast<size_t>(victim)]) {
            // Not a neighbour of the window: the loaded block farthest away goes.
            victim = -1;
            for (int32_t b = 0; b < blockCount_; ++b)
                if (image_[static_cast<size_t>(b)] &&
                    (victim < 0 || std::abs(b - block) > std::abs(victim - block)))
                    victim = b;
        }
        uint8_t* image = image_[static_cast<size_t>(victim)];
        uint8_t* mark = mark_[static_cast<size_t>(victim)];
        swap_.Seek(static_cast<int32_t>(static_cast<int64_t>(victim) * blockSize_));
        // Only the marks are saved, as the image can be read again from the bitmap file. Without
        // this the pixels already traced in the block would be followed a second time.
        if (!swap_.Write(mark, blockSize_)) Fail(TScanTraceError::ShortWrite);
        image_[static_cast<size_t>(victim)] = nullptr;
        mark_[static_cast<size_t>(victim)] = nullptr;
        Load(block, image, mark, true);
        image_[static_cast<size_t>(block)] = image;
        mark_[static_cast<size_t>(block)] = mark;
        lastLoaded_ = block;
    }
    return image_[static_cast<size_t>(block)][n % blockSize_];
}

// Loads nothing: a block that is not in memory reads as unmarked. The index must lie inside the
// bitmap, as it is not checked here.
uint8_t TScanBlockCache::ReadMarkByte(int64_t n) const {
    const uint8_t* mark = mark_[static_cast<size_t>(n / blockSize_)];
    return mark ? mark[n % blockSize_] : 0;
}

uint8_t* TScanBlockCache::MarkByteAddress(int64_t n) {
    // Read for its side effect: it brings the block into memory, so that its mark buffer exists
    // below.
    ReadScanByte(n);
    const int32_t block = static_cast<int32_t>(n / blockSize_);
    if (n < 0 || block >= blockCount_) return nullptr;
    return mark_[static_cast<size_t>(block)] + n % blockSize_;
}

bool TScanBlockCache::Pixel(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // The highest bit of a byte is its leftmost pixel: x = 10 is in byte 1 of the row under mask
    // 0x20.
    const int64_t n = static_cast<int64_t>(y) * rowBytes_ + x / 8;
    return (ReadScanByte(n) & (0x80 >> (x % 8))) != 0;
}

bool TScanBlockCache::Marked(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const uint8_t* m = MarkByteAddress(static_cast<int64_t>(y) * rowBytes_ + x / 8);
    return m && (*m & (0x80 >> (x % 8))) != 0;
}

void TScanBlockCache::Mark(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* m = MarkByteAddress(static_cast<int64_t>(y) * rowBytes_ + x / 8);
    if (m) *m = static_cast<uint8_t>(*m | (0x80 >> (x % 8)));
}

// ---- Start search and contour following --------------------------------------------------------

TScanTraceError TContourFollower::Run(TProgress& progress) {
    const int32_t h = cache_.Height();
    const int32_t rowBytes = cache_.RowBytes();
    progress.Begin(std::max(h - 2, 0));
    for (int32_t y = 1; y <= h - 2; ++y) {
        if (progress.Cancelled()) return TScanTraceError::Cancelled;
        bool inside = false;
        for (int32_t bx = 0; bx < rowBytes; ++bx) {
            // The byte is copied, so Follow may exchange blocks while its bits are still being
            // looked at.
            const uint8_t b = cache_.ReadScanByte(static_cast<int64_t>(y) * rowBytes + bx);
            // A byte without a change between clear and set cannot start a contour. In 0x3C, bits
            // 2 to 5 are set: the change at bit 2 tests that pixel, the one at bit 6 tests the
            // pixel at bit 5.
            if ((!inside && b == 0) || (inside && b == 0xFF)) continue;
            for (int bit = 0; bit < 8; ++bit) {
                const int32_t x = bx * 8 + bit;
                const bool set = (b & (0x80 >> bit)) != 0;
                if (!inside && set) {
                    if (!cache_.Marked(x, y)) Follow(x, y, 4);
                    inside = true;
                } else if (inside && !set) {
                    if (!cache_.Marked(x - 1, y)) Follow(x - 1, y, 0);
                    inside = false;
                }
                // A stop is not reported as an error here; the caller finds the reason by asking
                // the writer.
                if (stopped_) return TScanTraceError::None;
                if (!cache_.Ok()) return cache_.Fault();
            }
        }
        progress.Step(y);
    }
    return cache_.Ok() ? TScanTraceError::None : cache_.Fault();
}

// Decides whether a walk that is back at its start goes on. With one marked and one unmarked set
// neighbour a branch is still open and it continues; with two marked, or none unmarked, the
// contour ends.
bool TContourFollower::ContinueAtStart(int32_t sx, int32_t sy) {
    int marked = 0;
    bool unmarked = false;
    for (int d = 0; d < 8; ++d) {
        const int32_t x = sx + kTraceStepX[d], y = sy + kTraceStepY[d];
        if (!cache_.Pixel(x, y)) continue;
        if (cache_.Marked(x, y))
            ++marked;
        else
            unmarked = true;
    }
    return marked < 2 && unmarked;
}

void TContourFollower::Follow(int32_t sx, int32_t sy, int startDir) {
    int d = startDir;
    bool found = false;
    for (int i = 0; i < 8 && !found; ++i) {
        d = (d + 7) % 8;
        const int32_t x = sx + kTraceStepX[d], y = sy + kTraceStepY[d];
        found = cache_.Pixel(x, y) && !cache_.Marked(x, y);
    }
    // A pixel without an unmarked set neighbour, such as a single dot, gives no points at all.
    if (!found) return;
    lastDir_ = prevDir_ = d;
    sink_.Put({kTraceStart, sx, sy});
    int32_t cx = sx + kTraceStepX[d], cy = sy + kTraceStepY[d];
    // The start pixel itself is not marked yet; that happens when the walk comes back to it.
    cache_.Mark(cx, cy);
    sink_.Put({kTraceLine, cx, cy});
    // A contour visits each pixel edge at most once; the bound only guards against a bitmap that
    // changes under the trace.
    int64_t left = 8 * static_cast<int64_t>(cache_.Width()) * cache_.Height() + 16;
    while (!stopped_ && cache_.Ok() && left-- > 0) {
        if (cx == sx && cy == sy && !ContinueAtStart(sx, sy)) break;
        // The search counts down from here: after a step in direction 0 it tries 3, 2, 1, 0, 7, 6,
        // 5 and last 4. Marked pixels are accepted too, unlike in the first step, so the walk can
        // return along a stroke.
        d = (lastDir_ + 4) % 8;
        found = false;
        for (int i = 0; i < 8 && !found; ++i) {
            d = (d + 7) % 8;
            found = cache_.Pixel(cx + kTraceStepX[d], cy + kTraceStepY[d]);
        }
        if (!found) break;
        cx += kTraceStepX[d];
        cy += kTraceStepY[d];
        // Both directions are updated before the point is put, so that code reached through the
        // sink sees the step that led to it.
        prevDir_ = lastDir_;
        lastDir_ = d;
        if (openPaths_ && cache_.Marked(cx, cy)) {
            sink_.Put({kTraceStart, cx, cy});
        } else {
            cache_.Mark(cx, cy);
            sink_.Put({kTraceLine, cx, cy});
        }
    }
}

// ---- Short contours ----------------------------------------------------------------------------

void TShortContourHold::Put(const TTracePoint& p) {
    const int minimum = std::clamp(minimum_, 1, 20);
    if (p.Op == kTraceStart) {
        // What is still held belongs to a contour too short to keep.
        held_ = 0;
        // A start always begins a new hold, even in mid-contour. Open paths send such starts for
        // pixels already traced, and so are not passed through here.
        passing_ = false;
        hold_[held_++] = p;
        return;
    }
    if (passing_) {
        next_.Put(p);
        return;
    }
    if (held_ == 0) return; // no contour open
    // With a minimum of 6 the first six points are held, the start included; the seventh releases
    // them in order and then follows itself.
    if (held_ < minimum) {
        hold_[held_++] = p;
        return;
    }
    for (int i = 0; i < held_; ++i) next_.Put(hold_[i]);
    held_ = 0;
    passing_ = true;
    next_.Put(p);
}

// ---- Output records ----------------------------------------------------------------------------

TTraceRecordWriter::TTraceRecordWriter(const TScanTraceSetup& setup, int32_t capacity,
                                       bool wholePixels, TScanTracePreview& preview)
    : setup_(setup), wholePixels_(wholePixels), preview_(preview),
      buf_(static_cast<size_t>(std::max(capacity, 1))) {}

bool TTraceRecordWriter::Create(const std::string& path) {
    count_ = 0;
    ok_ = file_.Create(path);
    return ok_;
}

void TTraceRecordWriter::Draw(uint8_t op, float x, float y) {
    const TScanTracePreviewView& v = setup_.Preview;
    if (v.Zoom <= 0) return;
    int32_t sx, sy;
    // Whole pixels use integer arithmetic, and division drops the fraction: x = 7, y = 25 with
    // RowOffset 20 and Zoom 3 is drawn at (21, 15), or at (2, 1) with Reduce.
    if (wholePixels_) {
        const int32_t px = static_cast<int32_t>(x), py = static_cast<int32_t>(y) - v.RowOffset;
        sx = v.Reduce ? px / v.Zoom : px * v.Zoom;
        sy = v.Reduce ? py / v.Zoom : py * v.Zoom;
    } else {
        const double py = static_cast<double>(y) - v.RowOffset;
        sx = Round32(v.Reduce ? x / static_cast<double>(v.Zoom) : static_cast<double>(x) * v.Zoom);
        sy = Round32(v.Reduce ? py / v.Zoom : py * v.Zoom);
    }
    if (op == kTraceStart)
        preview_.MoveTo(sx, sy);
    else
        preview_.LineTo(sx, sy);
}

// After a failed write this refuses every record until Create is called again; the false result
// lets the caller stop the follower.
bool TTraceRecordWriter::Emit(uint8_t op, float x, float y) {
    if (!ok_) return false;
    Draw(op, x, y);
    TVectorRecord& r = buf_[static_cast<size_t>(count_++)];
    r.Op = op;
    r.X = x * setup_.ScaleX + setup_.OffsetX;
    // Rows count down from the top while Y grows upwards: with Height 100, ScaleY 0.1 and OffsetY
    // 5, row 30 becomes 70 * 0.1 + 5 = 12.
    r.Y = (static_cast<float>(setup_.Height) - y) * setup_.ScaleY + setup_.OffsetY;
    r.Z = 0;
    // Flushing as soon as the buffer is full keeps a free slot for the next record; the
    // constructor makes room for at least one.
    if (count_ == static_cast<int32_t>(buf_.size())) return Flush();
    return true;
}

bool TTraceRecordWriter::Flush() {
    if (count_ > 0 && ok_) ok_ = file_.Write(buf_.data(), count_);
    count_ = 0;
    return ok_;
}

// Records still buffered are dropped, so Flush has to come first when they are to be kept.
void TTraceRecordWriter::Close() {
    count_ = 0;
    file_.Close();
}

void RemoveTraceOutput(const std::string& path) {
    DeleteFileIfExistsQ(path);
}

} // namespace vumo
