// Bitmaps drawn as text for the scan tests, and the geometry that checks traced contours against
// them: the pixel edges of the set pixels, distances to them, areas and orientation.
#pragma once

#include "state/VecRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vumo::test {

// Rows of '#' (set) and anything else (clear), as a scan bitmap of a width rounded up to whole
// bytes; row 0 at the top, the most significant bit the leftmost pixel.
struct TTextBitmap {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Bytes;
    bool At(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return false;
        return (Bytes[static_cast<size_t>(y * (Width / 8) + x / 8)] & (0x80 >> (x % 8))) != 0;
    }
    void Set(int32_t x, int32_t y) {
        Bytes[static_cast<size_t>(y * (Width / 8) + x / 8)] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
    }
    std::string Data() const { return std::string(Bytes.begin(), Bytes.end()); }
    int64_t Count() const {
        int64_t n = 0;
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x) n += At(x, y);
        return n;
    }
};

inline TTextBitmap Blank(int32_t width, int32_t height) {
    TTextBitmap b;
    b.Width = (width + 7) / 8 * 8;
    b.Height = height;
    b.Bytes.assign(static_cast<size_t>(b.Width / 8 * height), 0);
    return b;
}

inline TTextBitmap FromText(const std::vector<std::string>& rows) {
    size_t w = 0;
    for (const auto& r : rows) w = std::max(w, r.size());
    TTextBitmap b = Blank(static_cast<int32_t>(w), static_cast<int32_t>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') b.Set(static_cast<int32_t>(x), static_cast<int32_t>(y));
    return b;
}

struct TPt {
    double x, y;
};
using TContour = std::vector<TPt>;

// The contours of a record list: an op-11 record starts one.
inline std::vector<TContour> SplitContours(const std::vector<TVectorRecord>& recs) {
    std::vector<TContour> out;
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove || out.empty()) out.emplace_back();
        out.back().push_back({+r.X, +r.Y});
    }
    return out;
}

// Twice the signed area is not needed: the area itself, positive counter-clockwise (Y upwards).
inline double SignedArea(const TContour& c) {
    double a = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) a += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
    if (!c.empty()) a += c.back().x * c.front().y - c.front().x * c.back().y;
    return a / 2;
}

inline double SegmentDistance(TPt p, TPt a, TPt b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The edges between set and clear pixels in millimetres for a pixel size e with the bitmap's
// lower left corner at the origin (pixel (x, y) covers x e .. (x + 1) e, (H - y - 1) e .. (H - y)
// e).
inline std::vector<std::pair<TPt, TPt>> PixelEdges(const TTextBitmap& b, double e = 1) {
    std::vector<std::pair<TPt, TPt>> edges;
    for (int32_t y = 0; y < b.Height; ++y)
        for (int32_t x = 0; x < b.Width; ++x) {
            if (!b.At(x, y)) continue;
            const double x0 = x * e, x1 = (x + 1) * e, y1 = (b.Height - y) * e, y0 = y1 - e;
            if (!b.At(x - 1, y)) edges.push_back({{x0, y0}, {x0, y1}});
            if (!b.At(x + 1, y)) edges.push_back({{x1, y0}, {x1, y1}});
            if (!b.At(x, y - 1)) edges.push_back({{x0, y1}, {x1, y1}});
            if (!b.At(x, y + 1)) edges.push_back({{x0, y0}, {x1, y0}});
        }
    return edges;
}

inline double DistanceToEdges(TPt p, const std::vector<std::pair<TPt, TPt>>& edges) {
    double best = 1e300;
    for (const auto& [a, c] : edges) best = std::min(best, SegmentDistance(p, a, c));
    return best;
}

// Whether a point lies inside a closed contour (even-odd).
inline bool Inside(TPt p, const TContour& c) {
    bool in = false;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        if ((c[i].y > p.y) != (c[j].y > p.y) &&
            p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            in = !in;
    }
    return in;
}

} // namespace vumo::test
