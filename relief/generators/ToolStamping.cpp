#include "relief/generators/ToolStamping.h"

#include "relief/core/RowBands.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

bool ToolProfileCurveFromPoints(const std::vector<TVectorRecord>& points,
                                TToolProfileCurve& curve) {
    curve = TToolProfileCurve{};
    if (points.size() < 2) return false;
    float length = 0;
    for (const TVectorRecord& p : points) length = std::max(length, +p.X);
    if (!(length > 0)) return false;
    curve.Length = length;
    curve.Step = length / static_cast<float>(kToolProfileSamples - 1);
    curve.EndHeight = points.back().Y;
    size_t k = 1;
    for (int i = 0; i < kToolProfileSamples; ++i) {
        const float x = i * curve.Step;
        while (k + 1 < points.size() && points[k].X < x) ++k;
        const TVectorRecord& a = points[k - 1];
        const TVectorRecord& b = points[k];
        const float dx = b.X - a.X;
        const float t = dx > 1e-9f ? std::clamp((x - a.X) / dx, 0.0f, 1.0f) : 1.0f;
        curve.Samples[i] = a.Y + t * (b.Y - a.Y);
    }
    return true;
}

bool LoadToolProfileCurve(std::string_view fileName, TToolProfileCurve& curve) {
    std::vector<TVectorRecord> records;
    LoadRecordVector(fileName, records);
    std::vector<TVectorRecord> points;
    for (const TVectorRecord& r : records)
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) points.push_back(r);
    return ToolProfileCurveFromPoints(points, curve);
}

float GetToolProfileCurveMax(const TToolProfileCurve& curve) {
    float m = curve.Samples[0];
    for (float s : curve.Samples) m = std::max(m, s);
    return m;
}

namespace {

// One stamp: a disc (A = B) or a flat sweep from A to B, at a depth below the surface.
struct TStamp {
    float ax, ay, bx, by, depth;
};

// The stamps of the records: plunges, discs along sloping segments and flat sweeps.
std::vector<TStamp> CollectStamps(const TVectorRecord* r, int32_t count, float step) {
    std::vector<TStamp> stamps;
    stamps.reserve(static_cast<size_t>(count));
    bool pen = false;
    float px = 0, py = 0, pz = 0;
    if (!(step > 0)) step = 0.5f;
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& c = r[i];
        if (c.Op == OpMove || c.Op == OpArc || c.Op == OpPoint) {
            px = c.X, py = c.Y, pz = c.Z, pen = true;
            if (pz > 0) stamps.push_back({px, py, px, py, pz});
        } else if ((c.Op == OpLine || c.Op == OpLine3D) && pen) {
            if (std::fabs(c.Z - pz) < 1e-6f) {
                if (pz > 0) stamps.push_back({px, py, c.X, c.Y, pz});
            } else {
                const float len = std::hypot(c.X - px, c.Y - py);
                const int32_t n = static_cast<int32_t>(len / step) + 1;
                for (int32_t k = 0; k <= n; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(n);
                    const float d = pz + t * (c.Z - pz);
                    const float x = px + t * (c.X - px), y = py + t * (c.Y - py);
                    if (d > 0) stamps.push_back({x, y, x, y, d});
                }
            }
            px = c.X, py = c.Y, pz = c.Z;
        }
    }
    return stamps;
}

// Distance of (x, y) from the segment A-B.
inline float SegmentDistance(const TStamp& s, float x, float y) {
    const float dx = s.bx - s.ax, dy = s.by - s.ay;
    const float l2 = dx * dx + dy * dy;
    float t = 0;
    if (l2 > 0) t = std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / l2, 0.0f, 1.0f);
    return std::hypot(x - (s.ax + t * dx), y - (s.ay + t * dy));
}

// A grid index of a coordinate, held within the int range (far boxes reach beyond it).
int32_t Cell(double v) {
    return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

void StampRows(const std::vector<TStamp>& stamps, const TExtentsPair& box, TGeneratorGrid& grid,
               const TToolProfileCurve& profile, float profileMax, int32_t rowBegin,
               int32_t rowEnd) {
    const TReliefHeader& h = grid.Header;
    const float reach = profile.Length;
    const float zStep = h.ZStep > 0 ? h.ZStep : 0.001f;
    const int32_t boxC1 = std::max(0, Cell(std::ceil((box.Min.X - h.OriginX) / h.PitchX)));
    const int32_t boxC2 =
        std::min(grid.Columns - 1, Cell(std::floor((box.Max.X - h.OriginX) / h.PitchX)));
    const int32_t boxR1 = std::max(rowBegin, Cell(std::ceil((box.Min.Y - h.OriginY) / h.PitchY)));
    const int32_t boxR2 =
        std::min(rowEnd - 1, Cell(std::floor((box.Max.Y - h.OriginY) / h.PitchY)));
    if (boxC1 > boxC2 || boxR1 > boxR2) return;
    for (const TStamp& s : stamps) {
        const float x1 = std::min(s.ax, s.bx) - reach, x2 = std::max(s.ax, s.bx) + reach;
        const float y1 = std::min(s.ay, s.by) - reach, y2 = std::max(s.ay, s.by) + reach;
        const int32_t c1 = std::max(boxC1, Cell(std::ceil((x1 - h.OriginX) / h.PitchX)));
        const int32_t c2 = std::min(boxC2, Cell(std::floor((x2 - h.OriginX) / h.PitchX)));
        const int32_t r1 = std::max(boxR1, Cell(std::ceil((y1 - h.OriginY) / h.PitchY)));
        const int32_t r2 = std::min(boxR2, Cell(std::floor((y2 - h.OriginY) / h.PitchY)));
        for (int32_t i = r1; i <= r2; ++i) {
            int16_t* row = grid.Row(i);
            const float y = h.OriginY + i * h.PitchY;
            for (int32_t j = c1; j <= c2; ++j) {
                const float x = h.OriginX + j * h.PitchX;
                const float d = SegmentDistance(s, x, y);
                if (d > reach) continue;
                const float at = d / profile.Step;
                const int32_t k = std::min(static_cast<int32_t>(at), kToolProfileSamples - 2);
                const float f = at - static_cast<float>(k);
                const float lift = profileMax - (profile.Samples[k] +
                                                 f * (profile.Samples[k + 1] - profile.Samples[k]));
                const float depth = s.depth - lift;
                if (depth <= 0) continue;
                const int16_t v =
                    static_cast<int16_t>(std::min(32000.0f, std::round(depth / zStep)));
                if (v > row[j]) row[j] = v;
            }
        }
    }
}

} // namespace

void RasterizeToolPath(const TVectorRecord* records, int32_t count, const TExtentsPair& box,
                       float step, TGeneratorGrid& grid, const TToolProfileCurve& profile,
                       float profileMax, int threads) {
    if (!records || count <= 0 || grid.Rows <= 0 || grid.Columns <= 0 || !(profile.Step > 0) ||
        !(grid.Header.PitchX > 0) || !(grid.Header.PitchY > 0))
        return;
    const std::vector<TStamp> stamps = CollectStamps(records, count, step);
    if (stamps.empty()) return;
    RunRowBands(grid.Rows, threads, [&](int32_t begin, int32_t end) {
        StampRows(stamps, box, grid, profile, profileMax, begin, end);
    });
}

} // namespace vumo
