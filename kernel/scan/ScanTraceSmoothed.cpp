// Tracer C over the scan bitmap: the block cache with its marks, the search for start pixels and
// the contour following that every tracer shares, then per contour the outward offset and the
// smoothing that keeps corners.
#include "kernel/scan/ScanTraceSmoothed.h"

#include "kernel/EngineFiles.h"
#include "platform/H3SYS_services.h"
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

TSmoothTraceSettings ClampSmoothTraceSettings(const TSmoothTraceSettings& in) {
    TSmoothTraceSettings s = in;
    s.MinPoints = std::clamp<int16_t>(s.MinPoints, 6, 20);
    s.OutlineOffset = std::min(s.OutlineOffset, 2 * s.ScaleX);
    s.Level = std::min<int16_t>(s.Level, 200);
    s.CornerThreshold = s.CornerThreshold >= 2 ? 0.0f : s.CornerThreshold * s.ScaleX;
    return s;
}

// ---- The trace -------------------------------------------------------------------------------

namespace {

// A bitmap of up to this many blocks of whole rows (no block above 65535 bytes) is traced.
constexpr int32_t kMaxBlocks = 2048;
constexpr int32_t kBlockRowBytes = 524280; // 8 x 65535

using TByteFile = TBlockFile<QuietIo, uint8_t>;

struct THeldPoint {
    uint8_t Op;
    int32_t X, Y;
};

constexpr std::array<int, 8> kStepX{1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<int, 8> kStepY{0, -1, -1, -1, 0, 1, 1, 1};

class TSmoothTracer {
  public:
    TSmoothTracer(const TSmoothTraceSettings& s, TProgress& progress, TTracePreview* preview)
        : s_(s), progress_(progress), preview_(preview) {}

    TScanTraceError Run(std::string_view bitmap, std::string_view swap, std::string_view output);

  private:
    // Block cache.
    bool LoadBlock(int32_t block, int32_t slot);
    bool ReadImageBlock(int32_t block, uint8_t* buf);
    void ClearBorderColumns(uint8_t* buf);
    int32_t SlotFor(int64_t byte);
    bool Pixel(int32_t x, int32_t y, bool* marked);
    void Mark(int32_t x, int32_t y);
    // Tracing.
    bool Scan();
    bool FollowContour(int32_t sx, int32_t sy, int d);
    bool ContinueAtStart(int32_t sx, int32_t sy);
    bool Emit(uint8_t op, int32_t x, int32_t y);
    bool Put(uint8_t op, int32_t x, int32_t y);
    bool StoreContour();

    TSmoothTraceSettings s_;
    TProgress& progress_;
    TTracePreview* preview_;
    TScanTraceError error_ = TScanTraceError::None;

    int32_t bytesPerRow_ = 0, rowsPerBlock_ = 0, blockCount_ = 0, blockSize_ = 0;
    int64_t fileBytes_ = 0;
    std::vector<int32_t> slotOf_;
    std::vector<std::unique_ptr<uint8_t[]>> image_, mark_;
    int32_t loaded_ = 0, lastLoaded_ = 0;
    TByteFile bitmap_{1}, swap_{1};
    TBlockFile<QuietIo, TVectorRecord> out_{1};

    std::vector<THeldPoint> held_;
    bool passing_ = false;
    std::vector<TVectorRecord> contour_;
};

bool TSmoothTracer::ReadImageBlock(int32_t block, uint8_t* buf) {
    const int64_t at = static_cast<int64_t>(block) * blockSize_;
    const int64_t n = std::clamp<int64_t>(fileBytes_ - at, 0, blockSize_);
    std::memset(buf, 0, static_cast<size_t>(blockSize_));
    if (n > 0 && !bitmap_.ReadAt(static_cast<int32_t>(at), buf, static_cast<int32_t>(n)))
        return false;
    return true;
}

void TSmoothTracer::ClearBorderColumns(uint8_t* buf) {
    for (int32_t r = 0; r < rowsPerBlock_; ++r) {
        buf[r * bytesPerRow_] &= 0x7F;
        buf[r * bytesPerRow_ + bytesPerRow_ - 1] &= 0xFE;
    }
}

bool TSmoothTracer::LoadBlock(int32_t block, int32_t slot) {
    if (!ReadImageBlock(block, image_[static_cast<size_t>(slot)].get())) return false;
    ClearBorderColumns(image_[static_cast<size_t>(slot)].get());
    slotOf_[static_cast<size_t>(block)] = slot;
    return true;
}

int32_t TSmoothTracer::SlotFor(int64_t byte) {
    const int32_t block = static_cast<int32_t>(byte / blockSize_);
    int32_t slot = slotOf_[static_cast<size_t>(block)];
    if (slot >= 0) return slot;
    // The loaded blocks form a window of consecutive blocks; the one at its far end goes.
    const int32_t victim = block > lastLoaded_ ? block - loaded_ : block + loaded_;
    slot = slotOf_[static_cast<size_t>(victim)];
    slotOf_[static_cast<size_t>(victim)] = -1;
    uint8_t* m = mark_[static_cast<size_t>(slot)].get();
    swap_.Seek(victim * blockSize_);
    if (!swap_.Write(m, blockSize_) || !swap_.Flush() || !LoadBlock(block, slot) ||
        !swap_.ReadAt(block * blockSize_, m, blockSize_)) {
        if (error_ == TScanTraceError::None) error_ = TScanTraceError::ReadFailed;
    }
    slotOf_[static_cast<size_t>(block)] = slot;
    lastLoaded_ = block;
    return slot;
}

bool TSmoothTracer::Pixel(int32_t x, int32_t y, bool* marked) {
    const int64_t n = static_cast<int64_t>(y) * bytesPerRow_ + (x >> 3);
    const int32_t slot = SlotFor(n);
    const int64_t at = n % blockSize_;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    if (marked) *marked = (mark_[static_cast<size_t>(slot)][static_cast<size_t>(at)] & bit) != 0;
    return (image_[static_cast<size_t>(slot)][static_cast<size_t>(at)] & bit) != 0;
}

void TSmoothTracer::Mark(int32_t x, int32_t y) {
    const int64_t n = static_cast<int64_t>(y) * bytesPerRow_ + (x >> 3);
    const int32_t slot = SlotFor(n);
    mark_[static_cast<size_t>(slot)][static_cast<size_t>(n % blockSize_)] |=
        static_cast<uint8_t>(0x80 >> (x & 7));
}

bool TSmoothTracer::ContinueAtStart(int32_t sx, int32_t sy) {
    int markedCount = 0;
    bool open = false;
    for (int d = 0; d < 8; ++d) {
        bool marked = false;
        if (!Pixel(sx + kStepX[static_cast<size_t>(d)], sy + kStepY[static_cast<size_t>(d)],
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
        found = Pixel(cx, cy, &marked) && !marked;
    }
    if (!found) return true;
    if (!Emit(OpMove, sx, sy)) return false;
    Mark(cx, cy);
    if (!Emit(OpLine, cx, cy)) return false;
    int last = d;
    for (;;) {
        if (cx == sx && cy == sy && !ContinueAtStart(sx, sy)) return true;
        d = (last + 4) % 8;
        int32_t nx = 0, ny = 0;
        for (int tries = 0; tries < 8; ++tries) {
            d = (d + 7) % 8;
            nx = cx + kStepX[static_cast<size_t>(d)], ny = cy + kStepY[static_cast<size_t>(d)];
            if (Pixel(nx, ny, nullptr)) break;
        }
        Mark(nx, ny);
        cx = nx, cy = ny, last = d;
        if (!Emit(OpLine, cx, cy)) return false;
    }
}

// Holds the first points of a contour back: a contour of at most the minimum points is dropped.
bool TSmoothTracer::Emit(uint8_t op, int32_t x, int32_t y) {
    if (error_ != TScanTraceError::None) return false;
    const THeldPoint p{op, x, y};
    if (op == OpMove) {
        held_.assign(1, p);
        passing_ = false;
        return true;
    }
    if (passing_) return Put(op, x, y);
    if (static_cast<int>(held_.size()) < s_.MinPoints) {
        held_.push_back(p);
        return true;
    }
    passing_ = true;
    for (const THeldPoint& h : held_)
        if (!Put(h.Op, h.X, h.Y)) return false;
    held_.clear();
    return Put(op, x, y);
}

bool TSmoothTracer::Put(uint8_t op, int32_t x, int32_t y) {
    if (preview_ && s_.PreviewZoom > 0) {
        const int32_t z = s_.PreviewZoom, row = y - s_.PreviewRowOffset;
        const int32_t px = s_.PreviewReduce ? Round32(static_cast<double>(x) / z) : x * z;
        const int32_t py = s_.PreviewReduce ? Round32(static_cast<double>(row) / z) : row * z;
        if (op == OpMove)
            preview_->MoveTo(px, py);
        else
            preview_->LineTo(px, py);
    }
    if (op == OpMove) {
        if (static_cast<int>(contour_.size()) >= s_.MinPoints && !StoreContour()) return false;
        contour_.clear();
    }
    if (static_cast<int64_t>(contour_.size()) >= s_.RecordCapacity) {
        error_ = TScanTraceError::ContourTooLong;
        return false;
    }
    contour_.push_back(
        {op, static_cast<float>(static_cast<double>(x) * s_.ScaleX + s_.OffsetX),
         static_cast<float>(static_cast<double>(s_.Height - y) * s_.ScaleY + s_.OffsetY), 0.0f});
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
    progress_.Begin(s_.Height);
    for (int32_t y = 1; y <= s_.Height - 2; ++y) {
        if (progress_.Cancelled()) {
            error_ = TScanTraceError::Cancelled;
            return false;
        }
        progress_.Step(y);
        bool inside = false;
        for (int32_t b = 0; b < bytesPerRow_; ++b) {
            const int64_t n = static_cast<int64_t>(y) * bytesPerRow_ + b;
            const uint8_t byte =
                image_[static_cast<size_t>(SlotFor(n))][static_cast<size_t>(n % blockSize_)];
            if ((!inside && byte == 0) || (inside && byte == 0xFF)) continue;
            for (int bit = 0; bit < 8; ++bit) {
                const int32_t x = b * 8 + bit;
                const bool set = (byte & (0x80 >> bit)) != 0;
                if (!inside && set) {
                    bool marked = false;
                    Pixel(x, y, &marked);
                    if (!marked && !FollowContour(x, y, 4)) return false;
                    inside = true;
                } else if (inside && !set) {
                    bool marked = false;
                    Pixel(x - 1, y, &marked);
                    if (!marked && !FollowContour(x - 1, y, 0)) return false;
                    inside = false;
                }
            }
        }
        if (error_ != TScanTraceError::None) return false;
    }
    return true;
}

TScanTraceError TSmoothTracer::Run(std::string_view bitmap, std::string_view swap,
                                   std::string_view output) {
    if (s_.Width < 8 || s_.Height < 1 || s_.Width % 8 != 0) return TScanTraceError::TooLarge;
    if (s_.Width > kBlockRowBytes) return TScanTraceError::TooLarge;
    bytesPerRow_ = s_.Width / 8;
    rowsPerBlock_ = kBlockRowBytes / s_.Width;
    blockCount_ = (s_.Height + rowsPerBlock_ - 1) / rowsPerBlock_;
    if (blockCount_ > kMaxBlocks) return TScanTraceError::TooLarge;
    blockSize_ = bytesPerRow_ * rowsPerBlock_;

    if (!bitmap_.Open(bitmap)) return TScanTraceError::ReadFailed;
    fileBytes_ = bitmap_.Size();
    const int64_t fileBlocks = (fileBytes_ + blockSize_ - 1) / blockSize_;
    const int64_t freeDisk = s_.DiskFree >= 0 ? s_.DiskFree : GetDiskFree(0);
    if (freeDisk >= 0 && freeDisk <= 2 * fileBlocks * blockSize_) {
        bitmap_.Discard();
        return TScanTraceError::DiskSpace;
    }
    if (!swap_.Create(swap) || !out_.Create(output)) return TScanTraceError::ReadFailed;

    // The first and last rows are cleared in the file, which then holds whole blocks.
    std::vector<uint8_t> buf(static_cast<size_t>(blockSize_));
    const int32_t lastRow = s_.Height - 1 - (blockCount_ - 1) * rowsPerBlock_;
    if (!ReadImageBlock(blockCount_ - 1, buf.data())) return TScanTraceError::ReadFailed;
    std::memset(buf.data() + static_cast<size_t>(lastRow) * bytesPerRow_, 0,
                static_cast<size_t>(bytesPerRow_));
    bitmap_.Seek((blockCount_ - 1) * blockSize_);
    if (!bitmap_.Write(buf.data(), blockSize_) || !bitmap_.Flush())
        return TScanTraceError::ReadFailed;
    fileBytes_ = static_cast<int64_t>(blockCount_) * blockSize_;
    if (!ReadImageBlock(0, buf.data())) return TScanTraceError::ReadFailed;
    std::memset(buf.data(), 0, static_cast<size_t>(bytesPerRow_));
    bitmap_.Seek(0);
    if (!bitmap_.Write(buf.data(), blockSize_) || !bitmap_.Flush())
        return TScanTraceError::ReadFailed;

    // As many blocks in memory as it allows, leaving 10000 bytes besides.
    slotOf_.assign(static_cast<size_t>(blockCount_), -1);
    int64_t budget = s_.MemoryForBlocks >= 0 ? s_.MemoryForBlocks : GetFreeMemory();
    for (int32_t b = 0; b < blockCount_; ++b) {
        if (b > 0 && budget - 10000 <= 2 * static_cast<int64_t>(blockSize_)) break;
        budget -= 2 * static_cast<int64_t>(blockSize_);
        image_.emplace_back(new uint8_t[static_cast<size_t>(blockSize_)]);
        mark_.emplace_back(new uint8_t[static_cast<size_t>(blockSize_)]());
        if (!LoadBlock(b, b)) return TScanTraceError::ReadFailed;
        ++loaded_;
        lastLoaded_ = b;
    }
    if (loaded_ < blockCount_) {
        std::vector<uint8_t> zero(static_cast<size_t>(blockSize_), 0);
        for (int32_t b = 0; b < blockCount_; ++b)
            if (!swap_.Write(zero.data(), blockSize_)) return TScanTraceError::ReadFailed;
        if (!swap_.Flush()) return TScanTraceError::ReadFailed;
    }

    contour_.reserve(static_cast<size_t>(std::min<int64_t>(s_.RecordCapacity, 1 << 20)));
    if (Scan() && error_ == TScanTraceError::None) {
        // The last contour is written as the next one would start.
        if (static_cast<int>(contour_.size()) >= s_.MinPoints) StoreContour();
    }
    out_.Close();
    return error_;
}

} // namespace

TScanTraceError TraceScanSmoothed(const TSmoothTraceSettings& settings, std::string_view bitmapFile,
                                  std::string_view swapFile, std::string_view outputFile,
                                  TProgress& progress, TTracePreview* preview) {
    TSmoothTracer tracer(ClampSmoothTraceSettings(settings), progress, preview);
    return tracer.Run(bitmapFile, swapFile, outputFile);
}

} // namespace vumo
