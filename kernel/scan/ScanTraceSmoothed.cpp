// Tracer C over the scan bitmap: the block cache with its marks, the search for start pixels and
// the contour following that every tracer shares, then per contour the outward offset and the
// smoothing that keeps corners.
#include "kernel/scan/ScanTraceSmoothed.h"

#include "kernel/EngineFiles.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace vumo {

namespace {

// ---- Kernels and passes ----------------------------------------------------------------------

struct TKernel {
    int half; // window = 2 half + 1
    std::array<int, 11> w;
    int sum;
};

// The kernel of an order; nullptr for the orders that copy (0, 1, above 10).
const TKernel* KernelOf(int order) {
    static constexpr TKernel k2{1, {1, 2, 1}, 4};
    static constexpr TKernel k4{2, {1, 4, 6, 4, 1}, 16};
    static constexpr TKernel k6{3, {1, 8, 12, 22, 12, 8, 1}, 64};
    static constexpr TKernel k8{4, {1, 10, 20, 50, 94, 50, 20, 10, 1}, 256};
    static constexpr TKernel k10{5, {1, 25, 53, 93, 182, 316, 182, 93, 53, 25, 1}, 1024};
    switch (order) {
    case 2:
    case 3:
        return &k2;
    case 4:
    case 5:
        return &k4;
    case 6:
    case 7:
        return &k6;
    case 8:
    case 9:
        return &k8;
    case 10:
        return &k10;
    default:
        return nullptr;
    }
}

// The passes of a level as orders, in order. Levels 10 to 13 take the largest kernel: a single
// pass of an order without a kernel would leave a closed contour unsmoothed.
std::vector<int> PassesOf(int level) {
    if (level <= 1) return {};
    if (level <= 13) return {std::min(level, 10)};
    if (level <= 19) return {4, 10};
    int count = level <= 29    ? 2
                : level <= 39  ? 3
                : level <= 49  ? 4
                : level <= 99  ? 5
                : level <= 149 ? 10
                : level <= 199 ? 15
                               : 20;
    return std::vector<int>(static_cast<size_t>(count), 10);
}

int Wrap(int i, int m) {
    int r = i % m;
    return r < 0 ? r + m : r;
}

TVectorRecord Weighted(const std::vector<TVectorRecord>& src, const TKernel& k, int centre, int m,
                       bool closed) {
    double x = 0, y = 0;
    for (int j = -k.half; j <= k.half; ++j) {
        const int idx = closed ? Wrap(centre + j, m) : centre + j;
        const double w = k.w[static_cast<size_t>(j + k.half)];
        x += w * src[static_cast<size_t>(idx)].X;
        y += w * src[static_cast<size_t>(idx)].Y;
    }
    return {src[static_cast<size_t>(centre)].Op, static_cast<float>(x / k.sum),
            static_cast<float>(y / k.sum), 0.0f};
}

double Dist(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
}

} // namespace

void FilterClosedContour(std::vector<TVectorRecord>& c, int order) {
    const int n = static_cast<int>(c.size());
    const TKernel* k = KernelOf(order);
    if (n < 2 || !k) return;
    const int m = n - 1;
    std::vector<TVectorRecord> out(c.size());
    for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = Weighted(c, *k, Wrap(i, m), m, true);
    // The op byte comes from the point itself (point n - 1 is filtered like point 0).
    for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)].Op = c[static_cast<size_t>(i)].Op;
    c.swap(out);
}

void FilterOpenPolyline(std::vector<TVectorRecord>& c, int order) {
    const int n = static_cast<int>(c.size());
    std::vector<TVectorRecord> out(c);
    for (int i = 0; i < n; ++i) {
        const TKernel* k = KernelOf(std::min({order, i + 1, n - i}));
        if (k)
            out[static_cast<size_t>(i)] = Weighted(c, *k, i, n, false);
        else
            out[static_cast<size_t>(i)].Z = 0;
    }
    c.swap(out);
}

void SmoothClosedContour(std::vector<TVectorRecord>& c, int level) {
    for (int order : PassesOf(level)) FilterClosedContour(c, order);
}

void SmoothOpenPolyline(std::vector<TVectorRecord>& c, int level) {
    for (int order : PassesOf(level)) FilterOpenPolyline(c, order);
}

void OffsetClosedContour(std::vector<TVectorRecord>& c, double t) {
    const int n = static_cast<int>(c.size());
    if (n < 3) return;
    const int m = n - 1;
    std::vector<TVectorRecord> out(c.size());
    for (int i = 0; i < n; ++i) {
        const TVectorRecord& P = c[static_cast<size_t>(Wrap(i - 1, m))];
        const TVectorRecord& C = c[static_cast<size_t>(i)];
        const TVectorRecord& N = c[static_cast<size_t>(Wrap(i + 1, m))];
        TVectorRecord& o = out[static_cast<size_t>(i)];
        o = {C.Op, C.X, C.Y, 0.0f};
        if (P.X == N.X && P.Y == N.Y) continue;
        const double cx = static_cast<double>(C.X) - P.X, cy = static_cast<double>(C.Y) - P.Y;
        const double nx = static_cast<double>(N.X) - P.X, ny = static_cast<double>(N.Y) - P.Y;
        // A one-pixel step of a staircase: the second segment starts at the corner of the step,
        // so that the moved lines meet on the step's edge.
        double rx = C.X, ry = C.Y;
        if (cx == 0 && ((nx == 1 && cy == 1 && ny == 2) || (nx == -1 && cy == -1 && ny == -2)))
            ry = N.Y;
        else if (cy == 0 && ((cx == -1 && nx == -2 && ny == 1) || (cx == 1 && nx == 2 && ny == -1)))
            rx = N.X;
        const double d1x = cx, d1y = cy;
        const double d2x = N.X - rx, d2y = N.Y - ry;
        const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
        if (l1 == 0 || l2 == 0) continue;
        const double o1x = -d1y / l1 * t, o1y = d1x / l1 * t;
        const double o2x = -d2y / l2 * t, o2y = d2x / l2 * t;
        const double det = d1x * d2y - d1y * d2x;
        if (std::fabs(det) <= 1e-5) {
            o.X = static_cast<float>(C.X + o1x);
            o.Y = static_cast<float>(C.Y + o1y);
            continue;
        }
        // P + o1 + s d1 = R + o2 + u d2
        const double ax = P.X + o1x, ay = P.Y + o1y;
        const double bx = rx + o2x, by = ry + o2y;
        const double s = ((bx - ax) * d2y - (by - ay) * d2x) / det;
        o.X = static_cast<float>(ax + s * d1x);
        o.Y = static_cast<float>(ay + s * d1y);
    }
    c.swap(out);
}

void SmoothContour(std::vector<TVectorRecord>& c, int level, double passFraction, double corner) {
    const int n = static_cast<int>(c.size());
    if (n < 3) return;
    const int m = n - 1;
    std::vector<double> d(static_cast<size_t>(n), 0.0);
    bool found = false;
    if (corner > 0) {
        std::vector<TVectorRecord> f(c);
        FilterClosedContour(f, 10);
        for (int i = 0; i < n; ++i)
            d[static_cast<size_t>(i)] = Dist(c[static_cast<size_t>(i)], f[static_cast<size_t>(i)]);
        // Only a strict local maximum of the displacement above the threshold stays a corner; of
        // a run of equal values the last one.
        for (int i = 0; i < n; ++i) {
            double& di = d[static_cast<size_t>(i)];
            double& dp = d[static_cast<size_t>(Wrap(i - 1, m))];
            double& dq = d[static_cast<size_t>(Wrap(i + 1, m))];
            if (di <= corner) {
                di = 0;
                continue;
            }
            found = true;
            if (dp < di) {
                dp = 0;
                if (dq < di)
                    dq = 0;
                else
                    di = 0;
            } else {
                di = 0;
            }
        }
    }
    std::vector<int> corners;
    if (found)
        for (int i = 0; i < m; ++i)
            if (d[static_cast<size_t>(i)] > 0) corners.push_back(i);
    if (corners.empty()) {
        const int limit = static_cast<int>(RoundEven(n * passFraction));
        SmoothClosedContour(c, std::min(level, limit));
        for (auto& r : c) r.Z = 0;
        return;
    }
    // Sections from corner to corner, each smoothed as an open polyline whose ends stay; the
    // last runs round through the twin point to the first corner.
    std::vector<TVectorRecord> out;
    out.reserve(c.size());
    const size_t k = corners.size();
    for (size_t s = 0; s < k; ++s) {
        const int from = corners[s];
        const int to = s + 1 < k ? corners[s + 1] : corners[0] + m;
        std::vector<TVectorRecord> section;
        section.reserve(static_cast<size_t>(to - from + 1));
        for (int i = from; i <= to; ++i) section.push_back(c[static_cast<size_t>(Wrap(i, m))]);
        SmoothOpenPolyline(section, level);
        if (s + 1 < k) section.pop_back();
        out.insert(out.end(), section.begin(), section.end());
    }
    for (auto& r : out) r.Op = OpLine, r.Z = 0;
    out.front().Op = OpMove;
    c.swap(out);
}

TSmoothTraceSettings ClampSmoothTraceSettings(const TSmoothTraceSettings& in, float scaleX) {
    TSmoothTraceSettings s = in;
    s.MinPoints = std::clamp<int16_t>(s.MinPoints, 6, 20);
    s.OutlineOffset = std::min(s.OutlineOffset, 2 * scaleX);
    s.Level = std::min<int16_t>(s.Level, 200);
    s.CornerThreshold = s.CornerThreshold >= 2 ? 0.0f : s.CornerThreshold * scaleX;
    return s;
}

// ---- The trace -------------------------------------------------------------------------------

namespace {

// A bitmap of up to this many blocks of whole rows (no block above 65535 bytes) is traced.
constexpr int32_t kMaxBlocks = 2048;
constexpr int32_t kBlockRowBytes = 524280; // 8 x 65535

constexpr std::array<int, 8> kStepX{1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<int, 8> kStepY{0, -1, -1, -1, 0, 1, 1, 1};

struct THeldPoint {
    uint8_t Op;
    int32_t X, Y;
};

// The bitmap in blocks of whole rows with their mark blocks; the loaded blocks form a window of
// consecutive blocks, the marks of the others live in the swap file. The first and last rows and
// columns read as clear; the bitmap file is only read.
class TBlocks {
  public:
    TScanTraceError Open(const TScanTraceSetup& setup);
    void Close() {
        bitmap_.Discard();
        swap_.Discard();
    }
    bool Ok() const { return ok_; }
    int32_t RowBytes() const { return rowBytes_; }
    uint8_t ScanByte(int64_t n) {
        const int32_t slot = SlotFor(n);
        return image_[static_cast<size_t>(slot)][static_cast<size_t>(n % blockSize_)];
    }
    bool Pixel(int32_t x, int32_t y, bool* marked) {
        const int64_t n = static_cast<int64_t>(y) * rowBytes_ + (x >> 3);
        const int32_t slot = SlotFor(n);
        const size_t at = static_cast<size_t>(n % blockSize_);
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (marked) *marked = (mark_[static_cast<size_t>(slot)][at] & bit) != 0;
        return (image_[static_cast<size_t>(slot)][at] & bit) != 0;
    }
    void Mark(int32_t x, int32_t y) {
        const int64_t n = static_cast<int64_t>(y) * rowBytes_ + (x >> 3);
        const int32_t slot = SlotFor(n);
        mark_[static_cast<size_t>(slot)][static_cast<size_t>(n % blockSize_)] |=
            static_cast<uint8_t>(0x80 >> (x & 7));
    }

  private:
    bool LoadImage(int32_t block, uint8_t* buf);
    int32_t SlotFor(int64_t byte) {
        const int32_t block = static_cast<int32_t>(byte / blockSize_);
        const int32_t slot = slotOf_[static_cast<size_t>(block)];
        return slot >= 0 ? slot : SwapIn(block);
    }
    int32_t SwapIn(int32_t block);

    int32_t width_ = 0, height_ = 0, rowBytes_ = 0, rowsPerBlock_ = 0, blockCount_ = 0;
    int32_t blockSize_ = 0;
    int64_t fileBytes_ = 0;
    std::vector<int32_t> slotOf_;
    std::vector<std::unique_ptr<uint8_t[]>> image_, mark_;
    int32_t loaded_ = 0, lastLoaded_ = 0;
    bool ok_ = true;
    TBlockFile<QuietIo, uint8_t> bitmap_{1}, swap_{1};
};

bool TBlocks::LoadImage(int32_t block, uint8_t* buf) {
    const int64_t at = static_cast<int64_t>(block) * blockSize_;
    const int64_t n = std::clamp<int64_t>(fileBytes_ - at, 0, blockSize_);
    std::memset(buf, 0, static_cast<size_t>(blockSize_));
    if (n > 0 && !bitmap_.ReadAt(static_cast<int32_t>(at), buf, static_cast<int32_t>(n)))
        return false;
    // No contour touches the border: its rows and columns read as clear.
    const int32_t first = block * rowsPerBlock_;
    for (int32_t r = 0; r < rowsPerBlock_; ++r) {
        uint8_t* row = buf + static_cast<size_t>(r) * rowBytes_;
        if (first + r == 0 || first + r >= height_ - 1) {
            std::memset(row, 0, static_cast<size_t>(rowBytes_));
            continue;
        }
        row[0] &= 0x7F;
        row[rowBytes_ - 1] &= 0xFE;
    }
    return true;
}

int32_t TBlocks::SwapIn(int32_t block) {
    // The block at the far end of the window gives its buffers.
    const int32_t victim = block > lastLoaded_ ? block - loaded_ : block + loaded_;
    const int32_t slot = slotOf_[static_cast<size_t>(victim)];
    slotOf_[static_cast<size_t>(victim)] = -1;
    uint8_t* m = mark_[static_cast<size_t>(slot)].get();
    swap_.Seek(victim * blockSize_);
    if (!swap_.Write(m, blockSize_) || !swap_.Flush() ||
        !LoadImage(block, image_[static_cast<size_t>(slot)].get()) ||
        !swap_.ReadAt(block * blockSize_, m, blockSize_))
        ok_ = false;
    slotOf_[static_cast<size_t>(block)] = slot;
    lastLoaded_ = block;
    return slot;
}

TScanTraceError TBlocks::Open(const TScanTraceSetup& setup) {
    width_ = setup.Width, height_ = setup.Height;
    if (width_ < 8 || height_ < 1 || width_ % 8 != 0 || width_ > kBlockRowBytes)
        return TScanTraceError::TooLarge;
    rowBytes_ = width_ / 8;
    rowsPerBlock_ = kBlockRowBytes / width_;
    blockCount_ = (height_ + rowsPerBlock_ - 1) / rowsPerBlock_;
    if (blockCount_ > kMaxBlocks) return TScanTraceError::TooLarge;
    blockSize_ = rowBytes_ * rowsPerBlock_;

    if (!bitmap_.Open(setup.BitmapPath, 0)) return TScanTraceError::Unreadable;
    fileBytes_ = bitmap_.Size();
    if (fileBytes_ < static_cast<int64_t>(rowBytes_) * height_) return TScanTraceError::Unreadable;
    const int64_t fileBlocks = (fileBytes_ + blockSize_ - 1) / blockSize_;
    if (setup.FreeDisk <= 2 * fileBlocks * blockSize_) return TScanTraceError::DiskSpace;
    if (!swap_.Create(setup.SwapPath)) return TScanTraceError::CreateFailed;

    // As many blocks in memory as it allows, leaving 10000 bytes besides.
    slotOf_.assign(static_cast<size_t>(blockCount_), -1);
    int64_t budget = setup.FreeMemory;
    for (int32_t b = 0; b < blockCount_; ++b) {
        if (b > 0 && budget - 10000 <= 2 * static_cast<int64_t>(blockSize_)) break;
        budget -= 2 * static_cast<int64_t>(blockSize_);
        image_.emplace_back(new uint8_t[static_cast<size_t>(blockSize_)]);
        mark_.emplace_back(new uint8_t[static_cast<size_t>(blockSize_)]());
        if (!LoadImage(b, image_.back().get())) return TScanTraceError::Unreadable;
        slotOf_[static_cast<size_t>(b)] = b;
        ++loaded_;
        lastLoaded_ = b;
    }
    if (loaded_ < blockCount_) { // the swap file starts as a clear mark bitmap
        std::vector<uint8_t> zero(static_cast<size_t>(blockSize_), 0);
        for (int32_t b = 0; b < blockCount_; ++b)
            if (!swap_.Write(zero.data(), blockSize_)) return TScanTraceError::ShortWrite;
        if (!swap_.Flush()) return TScanTraceError::ShortWrite;
    }
    return TScanTraceError::None;
}

class TSmoothTracer {
  public:
    TSmoothTracer(const TScanTraceSetup& setup, const TSmoothTraceSettings& s, TProgress& progress,
                  TScanTracePreview& preview)
        : setup_(setup), s_(s), progress_(progress), preview_(preview) {}

    TScanTraceError Run();

  private:
    bool Scan();
    bool FollowContour(int32_t sx, int32_t sy, int d);
    bool ContinueAtStart(int32_t sx, int32_t sy);
    bool Emit(uint8_t op, int32_t x, int32_t y);
    bool Put(uint8_t op, int32_t x, int32_t y);
    bool StoreContour();

    const TScanTraceSetup& setup_;
    TSmoothTraceSettings s_;
    TProgress& progress_;
    TScanTracePreview& preview_;
    TScanTraceError error_ = TScanTraceError::None;
    TBlocks blocks_;
    TBlockFile<QuietIo, TVectorRecord> out_{1};
    std::array<THeldPoint, 20> held_{};
    int held_count_ = 0;
    bool passing_ = false;
    std::vector<TVectorRecord> contour_;
};

bool TSmoothTracer::ContinueAtStart(int32_t sx, int32_t sy) {
    int markedCount = 0;
    bool open = false;
    for (int d = 0; d < 8; ++d) {
        bool marked = false;
        if (!blocks_.Pixel(sx + kStepX[static_cast<size_t>(d)], sy + kStepY[static_cast<size_t>(d)],
                           &marked))
            continue;
        if (marked)
            ++markedCount;
        else
            open = true;
    }
    return markedCount < 2 && open;
}

bool TSmoothTracer::FollowContour(int32_t sx, int32_t sy, int d) {
    int32_t cx = 0, cy = 0;
    bool found = false;
    for (int tries = 0; tries < 7 && !found; ++tries) {
        d = (d + 7) % 8;
        bool marked = false;
        cx = sx + kStepX[static_cast<size_t>(d)], cy = sy + kStepY[static_cast<size_t>(d)];
        found = blocks_.Pixel(cx, cy, &marked) && !marked;
    }
    if (!found) return true;
    if (!Emit(OpMove, sx, sy)) return false;
    blocks_.Mark(cx, cy);
    if (!Emit(OpLine, cx, cy)) return false;
    int last = d;
    for (;;) {
        if (cx == sx && cy == sy && !ContinueAtStart(sx, sy)) return true;
        d = (last + 4) % 8;
        int32_t nx = 0, ny = 0;
        for (int tries = 0; tries < 8; ++tries) {
            d = (d + 7) % 8;
            nx = cx + kStepX[static_cast<size_t>(d)], ny = cy + kStepY[static_cast<size_t>(d)];
            if (blocks_.Pixel(nx, ny, nullptr)) break;
        }
        blocks_.Mark(nx, ny);
        cx = nx, cy = ny, last = d;
        if (!Emit(OpLine, cx, cy)) return false;
    }
}

// Holds the first points of a contour back: a contour of at most the minimum points is dropped.
bool TSmoothTracer::Emit(uint8_t op, int32_t x, int32_t y) {
    if (error_ != TScanTraceError::None || !blocks_.Ok()) return false;
    const THeldPoint p{op, x, y};
    if (op == OpMove) {
        held_[0] = p;
        held_count_ = 1;
        passing_ = false;
        return true;
    }
    if (passing_) return Put(op, x, y);
    if (held_count_ < s_.MinPoints) {
        held_[static_cast<size_t>(held_count_++)] = p;
        return true;
    }
    passing_ = true;
    for (int i = 0; i < held_count_; ++i)
        if (!Put(held_[static_cast<size_t>(i)].Op, held_[static_cast<size_t>(i)].X,
                 held_[static_cast<size_t>(i)].Y))
            return false;
    held_count_ = 0;
    return Put(op, x, y);
}

bool TSmoothTracer::Put(uint8_t op, int32_t x, int32_t y) {
    const TScanTracePreviewView& v = setup_.Preview;
    if (v.Zoom > 0) {
        const int32_t row = y - v.RowOffset;
        const int32_t px = v.Reduce ? Round32(static_cast<double>(x) / v.Zoom) : x * v.Zoom;
        const int32_t py = v.Reduce ? Round32(static_cast<double>(row) / v.Zoom) : row * v.Zoom;
        if (op == OpMove)
            preview_.MoveTo(px, py);
        else
            preview_.LineTo(px, py);
    }
    if (op == OpMove) {
        if (static_cast<int>(contour_.size()) >= s_.MinPoints && !StoreContour()) return false;
        contour_.clear();
    }
    if (static_cast<int64_t>(contour_.size()) >= s_.RecordCapacity) {
        error_ = TScanTraceError::ContourTooLong;
        return false;
    }
    contour_.push_back({op,
                        static_cast<float>(static_cast<double>(x) * setup_.ScaleX + setup_.OffsetX),
                        static_cast<float>(static_cast<double>(setup_.Height - y) * setup_.ScaleY +
                                           setup_.OffsetY),
                        0.0f});
    return true;
}

bool TSmoothTracer::StoreContour() {
    if (s_.OutlineOffset > 0.01f) OffsetClosedContour(contour_, s_.OutlineOffset);
    if (s_.Level > 1) SmoothContour(contour_, s_.Level, s_.PassFraction, s_.CornerThreshold);
    for (auto& r : contour_) r.Z = 0;
    if (!out_.Write(contour_.data(), static_cast<int32_t>(contour_.size()))) {
        error_ = TScanTraceError::ShortWrite;
        return false;
    }
    return true;
}

bool TSmoothTracer::Scan() {
    progress_.Begin(setup_.Height);
    const int32_t rowBytes = blocks_.RowBytes();
    for (int32_t y = 1; y <= setup_.Height - 2; ++y) {
        if (progress_.Cancelled()) {
            error_ = TScanTraceError::Cancelled;
            return false;
        }
        progress_.Step(y);
        bool inside = false;
        for (int32_t b = 0; b < rowBytes; ++b) {
            const uint8_t byte = blocks_.ScanByte(static_cast<int64_t>(y) * rowBytes + b);
            if ((!inside && byte == 0) || (inside && byte == 0xFF)) continue;
            for (int bit = 0; bit < 8; ++bit) {
                const int32_t x = b * 8 + bit;
                const bool set = (byte & (0x80 >> bit)) != 0;
                if (!inside && set) {
                    bool marked = false;
                    blocks_.Pixel(x, y, &marked);
                    if (!marked && !FollowContour(x, y, 4)) return false;
                    inside = true;
                } else if (inside && !set) {
                    bool marked = false;
                    blocks_.Pixel(x - 1, y, &marked);
                    if (!marked && !FollowContour(x - 1, y, 0)) return false;
                    inside = false;
                }
            }
        }
        if (!blocks_.Ok()) return false;
    }
    return true;
}

TScanTraceError TSmoothTracer::Run() {
    if (const TScanTraceError e = blocks_.Open(setup_); e != TScanTraceError::None) {
        blocks_.Close();
        return e;
    }
    if (!out_.Create(setup_.OutputPath)) {
        blocks_.Close();
        return TScanTraceError::CreateFailed;
    }
    contour_.reserve(static_cast<size_t>(std::min<int64_t>(s_.RecordCapacity, 1 << 20)));
    // The last contour is written as the next one would start.
    if (Scan() && static_cast<int>(contour_.size()) >= s_.MinPoints) StoreContour();
    if (error_ == TScanTraceError::None && !blocks_.Ok()) error_ = TScanTraceError::Unreadable;
    blocks_.Close();
    if (!out_.Close() && error_ == TScanTraceError::None) error_ = TScanTraceError::ShortWrite;
    // A contour written in part would be taken for a whole one.
    if (error_ == TScanTraceError::ShortWrite) QuietIo::EraseName(setup_.OutputPath);
    return error_;
}

} // namespace

TScanTraceError TraceScanSmoothed(const TScanTraceSetup& setup,
                                  const TSmoothTraceSettings& settings, TProgress& progress,
                                  TScanTracePreview& preview) {
    TSmoothTracer tracer(setup, ClampSmoothTraceSettings(settings, setup.ScaleX), progress,
                         preview);
    return tracer.Run();
}

} // namespace vumo
