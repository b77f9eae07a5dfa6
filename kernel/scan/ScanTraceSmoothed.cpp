// Tracer C over the scan bitmap: on the block cache, start search and contour following that
// every tracer shares, each contour moved outward and smoothed with its corners kept.
#include "kernel/scan/ScanTraceSmoothed.h"

#include "kernel/EngineFiles.h"
#include "kernel/scan/ScanTraceCore.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

// Collects each contour that passes the hold whole, and writes it offset and smoothed when the
// next one starts.
class TSmoothContourSink final : public TTracePointSink {
  public:
    TSmoothContourSink(const TScanTraceSetup& setup, const TSmoothTraceSettings& s,
                       TScanTracePreview& preview, TBlockFile<QuietIo, TVectorRecord>& out)
        : setup_(setup), s_(s), preview_(preview), out_(out) {
        contour_.reserve(static_cast<size_t>(std::min<int64_t>(s_.RecordCapacity, 1 << 16)));
    }
    void Put(const TTracePoint& p) override;
    // Writes the contour still held, as the start of a next contour would.
    void Finish() {
        if (error_ == TScanTraceError::None && static_cast<int>(contour_.size()) >= s_.MinPoints)
            StoreContour();
        contour_.clear();
    }
    TScanTraceError Error() const { return error_; }
    TContourFollower* follower = nullptr;

  private:
    void Fail(TScanTraceError e) {
        error_ = e;
        if (follower) follower->Stop();
    }
    void StoreContour();

    const TScanTraceSetup& setup_;
    const TSmoothTraceSettings& s_;
    TScanTracePreview& preview_;
    TBlockFile<QuietIo, TVectorRecord>& out_;
    TScanTraceError error_ = TScanTraceError::None;
    std::vector<TVectorRecord> contour_;
};

void TSmoothContourSink::Put(const TTracePoint& p) {
    if (error_ != TScanTraceError::None) return;
    const TScanTracePreviewView& v = setup_.Preview;
    if (v.Zoom > 0) {
        const int32_t row = p.Y - v.RowOffset;
        const int32_t px = v.Reduce ? Round32(static_cast<double>(p.X) / v.Zoom) : p.X * v.Zoom;
        const int32_t py = v.Reduce ? Round32(static_cast<double>(row) / v.Zoom) : row * v.Zoom;
        if (p.Op == kTraceStart)
            preview_.MoveTo(px, py);
        else
            preview_.LineTo(px, py);
    }
    if (p.Op == kTraceStart) {
        if (static_cast<int>(contour_.size()) >= s_.MinPoints) StoreContour();
        contour_.clear();
        if (error_ != TScanTraceError::None) return;
    }
    // The buffer holds the record capacity; a longer contour ends the trace.
    if (static_cast<int64_t>(contour_.size()) >= s_.RecordCapacity) {
        Fail(TScanTraceError::ContourTooLong);
        return;
    }
    contour_.push_back(
        {p.Op, static_cast<float>(static_cast<double>(p.X) * setup_.ScaleX + setup_.OffsetX),
         static_cast<float>(static_cast<double>(setup_.Height - p.Y) * setup_.ScaleY +
                            setup_.OffsetY),
         0.0f});
}

void TSmoothContourSink::StoreContour() {
    if (s_.OutlineOffset > 0.01f) OffsetClosedContour(contour_, s_.OutlineOffset);
    if (s_.Level > 1) SmoothContour(contour_, s_.Level, s_.PassFraction, s_.CornerThreshold);
    for (auto& r : contour_) r.Z = 0;
    if (!out_.Write(contour_.data(), static_cast<int32_t>(contour_.size())))
        Fail(TScanTraceError::ShortWrite);
}

} // namespace

TScanTraceError TraceScanSmoothed(const TScanTraceSetup& setup,
                                  const TSmoothTraceSettings& settings, TProgress& progress,
                                  TScanTracePreview& preview) {
    const TSmoothTraceSettings s = ClampSmoothTraceSettings(settings, setup.ScaleX);
    TScanBlockCache cache;
    if (const TScanTraceError e = cache.Open(setup); e != TScanTraceError::None) {
        cache.Close();
        return e;
    }
    TBlockFile<QuietIo, TVectorRecord> out(1);
    if (!out.Create(setup.OutputPath)) {
        cache.Close();
        return TScanTraceError::CreateFailed;
    }
    TSmoothContourSink sink(setup, s, preview, out);
    TShortContourHold hold(sink, s.MinPoints);
    TContourFollower follower(cache, hold, false);
    sink.follower = &follower;
    TScanTraceError e = follower.Run(progress);
    if (e == TScanTraceError::None) e = sink.Error();
    // The last contour is written only when the scan ran to its end.
    if (e == TScanTraceError::None) {
        sink.Finish();
        e = sink.Error();
    }
    cache.Close();
    if (!out.Close() && e == TScanTraceError::None) e = TScanTraceError::ShortWrite;
    // A contour written in part would be taken for a whole one.
    if (e == TScanTraceError::ShortWrite) RemoveTraceOutput(setup.OutputPath);
    return e;
}

} // namespace vumo
