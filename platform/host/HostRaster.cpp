#include "platform/host/HostRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vumo::host {

namespace {

constexpr uint32_t kMask = 0x00FFFFFF;
using i128 = __int128;

template <int R> inline uint32_t Rop(uint32_t d, uint32_t p) {
    if constexpr (R == 1)
        return 0;
    else if constexpr (R == 2)
        return ~(d | p) & kMask;
    else if constexpr (R == 3)
        return d & ~p & kMask;
    else if constexpr (R == 4)
        return ~p & kMask;
    else if constexpr (R == 5)
        return p & ~d & kMask;
    else if constexpr (R == 6)
        return ~d & kMask;
    else if constexpr (R == 7)
        return (d ^ p) & kMask;
    else if constexpr (R == 8)
        return ~(d & p) & kMask;
    else if constexpr (R == 9)
        return d & p & kMask;
    else if constexpr (R == 10)
        return ~(d ^ p) & kMask;
    else if constexpr (R == 11)
        return d & kMask;
    else if constexpr (R == 12)
        return (d | ~p) & kMask;
    else if constexpr (R == 13)
        return p & kMask;
    else if constexpr (R == 14)
        return (p | ~d) & kMask;
    else if constexpr (R == 15)
        return (d | p) & kMask;
    else
        return kMask;
}

using SpanFn = void (*)(uint32_t* p, int n, uint32_t c);
template <int R> void SpanT(uint32_t* p, int n, uint32_t c) {
    if constexpr (R == 13) {
        std::fill_n(p, n, c & kMask);
    } else if constexpr (R == 11) {
        (void)p, (void)n, (void)c;
    } else {
        for (int i = 0; i < n; ++i) p[i] = Rop<R>(p[i], c);
    }
}
constexpr SpanFn kSpan[17] = {SpanT<13>, SpanT<1>,  SpanT<2>,  SpanT<3>,  SpanT<4>,  SpanT<5>,
                              SpanT<6>,  SpanT<7>,  SpanT<8>,  SpanT<9>,  SpanT<10>, SpanT<11>,
                              SpanT<12>, SpanT<13>, SpanT<14>, SpanT<15>, SpanT<16>};

inline SpanFn SpanOf(int rop) {
    return kSpan[(rop >= 1 && rop <= 16) ? rop : 13];
}

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}
inline bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline int64_t ClampI(int64_t v, int64_t lo, int64_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Draws the device span [x0, x1) of row y, already clipped.
inline void Span(Framebuffer& fb, int y, int x0, int x1, uint32_t colour, SpanFn fn) {
    if (x1 > x0) fn(fb.Row(y) + x0, x1 - x0, colour);
}

// Clips [x0, x1) of row y against the clip rectangle and draws it.
inline void ClippedSpan(Framebuffer& fb, const Rect& c, int64_t y, int64_t x0, int64_t x1,
                        uint32_t colour, SpanFn fn) {
    if (y < c.top || y >= c.bottom) return;
    x0 = std::max<int64_t>(x0, c.left);
    x1 = std::min<int64_t>(x1, c.right);
    if (x1 > x0) fn(fb.Row(static_cast<int>(y)) + x0, static_cast<int>(x1 - x0), colour);
}

// ---- Dash patterns ------------------------------------------------------------------------

struct Dash {
    uint32_t bits = 0; // bit i set: step i of the pattern draws
    int len = 0;       // 0: solid
    bool On(int64_t step) const { return len == 0 || ((bits >> (step % len)) & 1u); }
};

Dash MakeDash(std::initializer_list<int> runs) {
    Dash d;
    bool on = true;
    for (int r : runs) {
        for (int i = 0; i < r; ++i, ++d.len)
            if (on) d.bits |= 1u << d.len;
        on = !on;
    }
    return d;
}

Dash DashOf(PenStyle s) {
    switch (s) {
    case PenStyle::Dash:
        return MakeDash({18, 6});
    case PenStyle::Dot:
        return MakeDash({3, 3});
    case PenStyle::DashDot:
        return MakeDash({9, 6, 3, 6});
    case PenStyle::DashDotDot:
        return MakeDash({9, 3, 3, 3, 3, 3});
    default:
        return Dash{};
    }
}

// ---- One-pixel lines ------------------------------------------------------------------------

// A one-pixel line from (x1, y1) to (x2, y2) (device coordinates, end point left out) as its
// clipped run of steps i0 .. i1 - 1. Step i lies at major offset i and minor offset
// k(i) = floor((2 i amin + amaj) / (2 amaj)).
struct LineRun {
    int64_t i0 = 0, i1 = 0; // clipped step range
    int64_t steps = 0;      // unclipped length
    int x = 0, y = 0;       // device position of step i0
    int sx = 1, sy = 1;
    bool xMajor = true;
    int64_t rem = 0, twoMaj = 0, twoMin = 0;
};

int64_t FirstStepWithK(int64_t amaj, int64_t amin, int64_t k) {
    if (k <= 0) return 0;
    if (amin == 0) return INT64_MAX;
    i128 num = static_cast<i128>(2) * amaj * k - amaj;
    i128 den = static_cast<i128>(2) * amin;
    i128 q = (num + den - 1) / den;
    return q > static_cast<i128>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(q);
}

// The clipping of a line that is not wholly inside c (sx, sy and xMajor of r already set).
bool ClipOutside(const Rect& c, int64_t x1, int64_t y1, int64_t amaj, int64_t amin, LineRun& r) {
    // Major axis and minor axis bounds.
    int64_t maj0 = r.xMajor ? x1 : y1, min0 = r.xMajor ? y1 : x1;
    int smaj = r.xMajor ? r.sx : r.sy, smin = r.xMajor ? r.sy : r.sx;
    int64_t majLo = r.xMajor ? c.left : c.top, majHi = r.xMajor ? c.right : c.bottom;
    int64_t minLo = r.xMajor ? c.top : c.left, minHi = r.xMajor ? c.bottom : c.right;
    int64_t lo = 0, hi = amaj;
    if (smaj > 0)
        lo = std::max(lo, majLo - maj0), hi = std::min(hi, majHi - maj0);
    else
        lo = std::max(lo, maj0 - majHi + 1), hi = std::min(hi, maj0 - majLo + 1);
    int64_t kLo, kHi;
    if (smin > 0)
        kLo = minLo - min0, kHi = minHi - min0;
    else
        kLo = min0 - minHi + 1, kHi = min0 - minLo + 1;
    if (kHi <= 0) return false;
    lo = std::max(lo, FirstStepWithK(amaj, amin, kLo));
    hi = std::min(hi, FirstStepWithK(amaj, amin, kHi));
    if (hi <= lo) return false;
    r.i0 = lo;
    r.i1 = hi;
    r.twoMaj = 2 * amaj;
    r.twoMin = 2 * amin;
    i128 num = static_cast<i128>(2) * lo * amin + amaj;
    int64_t k = static_cast<int64_t>(num / r.twoMaj);
    r.rem = static_cast<int64_t>(num % r.twoMaj);
    int64_t majPos = maj0 + smaj * lo, minPos = min0 + smin * k;
    r.x = static_cast<int>(r.xMajor ? majPos : minPos);
    r.y = static_cast<int>(r.xMajor ? minPos : majPos);
    return true;
}

// The whole run of the line (every step from its start), without looking at any clip rectangle;
// false for a line without steps.
bool WholeRun(int64_t x1, int64_t y1, int64_t x2, int64_t y2, LineRun& r) {
    int64_t dx = x2 - x1, dy = y2 - y1;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    r.sx = dx < 0 ? -1 : 1;
    r.sy = dy < 0 ? -1 : 1;
    r.xMajor = adx >= ady;
    int64_t amaj = r.xMajor ? adx : ady, amin = r.xMajor ? ady : adx;
    r.steps = amaj;
    r.i0 = 0, r.i1 = amaj;
    r.twoMaj = 2 * amaj, r.twoMin = 2 * amin;
    r.rem = amaj;
    r.x = static_cast<int>(x1), r.y = static_cast<int>(y1);
    return amaj != 0;
}

inline bool Inside(const Rect& c, int64_t x, int64_t y) {
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

bool ClipLine(const Rect& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2, LineRun& r) {
    if (!WholeRun(x1, y1, x2, y2, r) || IsEmpty(c)) return false;
    // Wholly inside: no clipping arithmetic (the common case of short interface lines).
    if (Inside(c, x1, y1) && Inside(c, x2, y2)) return true;
    return ClipOutside(c, x1, y1, r.twoMaj / 2, r.twoMin / 2, r);
}

template <class Op>
void RunLine(Framebuffer& fb, const LineRun& r, const Dash& dash, int64_t phase, Op op) {
    const ptrdiff_t w = fb.width;
    const ptrdiff_t majStep = r.xMajor ? r.sx : r.sy * w;
    const ptrdiff_t minStep = r.xMajor ? r.sy * w : r.sx;
    uint32_t* p = fb.Row(r.y) + r.x;
    int64_t rem = r.rem;
    const int64_t twoMaj = r.twoMaj, twoMin = r.twoMin;
    // The minor step is taken without a branch: for lines of any slope it would be mispredicted
    // about every other pixel.
    if (dash.len == 0) {
        for (int64_t i = r.i0; i < r.i1; ++i) {
            *p = op(*p);
            rem += twoMin;
            const int64_t step = -static_cast<int64_t>(rem >= twoMaj);
            rem -= twoMaj & step;
            p += majStep + (minStep & step);
        }
    } else {
        int64_t s = (phase + r.i0) % dash.len;
        for (int64_t i = r.i0; i < r.i1; ++i) {
            if ((dash.bits >> s) & 1u) *p = op(*p);
            if (++s == dash.len) s = 0;
            rem += twoMin;
            const int64_t step = -static_cast<int64_t>(rem >= twoMaj);
            rem -= twoMaj & step;
            p += majStep + (minStep & step);
        }
    }
}

// The same steps for a solid line that starts at its first step (i0 = 0): the minor offset
// comes from a 24.40 fixed-point accumulator instead of the error term, so that the pixels do
// not wait for each other. acc(i) = 2^39 + i * slope, with slope at most 2 units above
// 2^40 amin / amaj, overshoots the exact 2^40 k(i) by less than 2i, while a fraction of k(i)
// stays at least 2^39 / amaj away from the next integer; for amaj below 2^18 both floors agree.
template <class Op> void RunSolidLine(Framebuffer& fb, const LineRun& r, Op op) {
    const ptrdiff_t w = fb.width;
    const ptrdiff_t majStep = r.xMajor ? r.sx : r.sy * w;
    const ptrdiff_t minStep = r.xMajor ? r.sy * w : r.sx;
    const uint64_t amaj = static_cast<uint64_t>(r.twoMaj / 2),
                   amin = static_cast<uint64_t>(r.twoMin / 2);
    // Rounded up through a double (exact to well under one unit), plus one unit of margin: an
    // overshoot of less than 2 per step keeps the floors exact for amaj below 2^18.
    const uint64_t slope =
        static_cast<uint64_t>(
            std::ceil(static_cast<double>(amin) * 1099511627776.0 / static_cast<double>(amaj))) +
        1;
    uint64_t acc = uint64_t{1} << 39;
    uint32_t* const base = fb.Row(r.y) + r.x;
    ptrdiff_t majOff = 0;
    const int64_t n = r.i1;
    for (int64_t i = 0; i < n; ++i) {
        uint32_t* p = base + majOff + static_cast<ptrdiff_t>(acc >> 40) * minStep;
        *p = op(*p);
        acc += slope;
        majOff += majStep;
    }
}

// The same steps for a solid line along a row or a column: the minor offset stays 0, so each
// step is one pixel further (the rows of gradients and bars, the view's grid).
template <class Op> void RunStraightLine(Framebuffer& fb, const LineRun& r, Op op) {
    const ptrdiff_t step = r.xMajor ? r.sx : r.sy * static_cast<ptrdiff_t>(fb.width);
    uint32_t* p = fb.Row(r.y) + r.x;
    for (int64_t i = r.i0; i < r.i1; ++i, p += step) *p = op(*p);
}

template <class Op>
void RunAnyLine(Framebuffer& fb, const LineRun& r, const Dash& dash, int64_t phase, Op op) {
    if (dash.len == 0 && r.twoMin == 0)
        RunStraightLine(fb, r, op);
    else if (dash.len == 0 && r.i0 == 0 && r.twoMaj < (int64_t{1} << 19))
        RunSolidLine(fb, r, op); // amaj < 2^18
    else
        RunLine(fb, r, dash, phase, op);
}

// Calls f with the pixel operation of the mode, once, so that a loop over many lines inside f
// does not choose it again for every line. The mode that leaves the pixels calls nothing.
template <class F> void WithPixelOp(int rop, uint32_t colour, F f) {
    colour &= kMask;
    switch (rop) {
    case 13:
        f([colour](uint32_t) { return colour; });
        break;
    case 7:
        f([colour](uint32_t d) { return d ^ colour; });
        break;
    case 6:
        f([](uint32_t d) { return ~d & kMask; });
        break;
    case 11:
        break;
    default:
        f([colour, rop](uint32_t d) { return ApplyRop2(rop, d, colour); });
        break;
    }
}

void ThinLineDirect(Framebuffer& fb, const Rect& c, int rop, uint32_t colour, const Dash& dash,
                    int64_t phase, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    LineRun r;
    if (!ClipLine(c, x1, y1, x2, y2, r)) return;
    WithPixelOp(rop, colour, [&](auto op) { RunAnyLine(fb, r, dash, phase, op); });
}

// The same line, its pixels collected into a span set (clip = the span set's bounds).
void ThinLineSpans(SpanSet& s, const Dash& dash, int64_t phase, int64_t x1, int64_t y1, int64_t x2,
                   int64_t y2) {
    LineRun r;
    if (!ClipLine(s.Bounds(), x1, y1, x2, y2, r)) return;
    int x = r.x, y = r.y;
    int64_t rem = r.rem;
    const int majX = r.xMajor ? r.sx : 0, majY = r.xMajor ? 0 : r.sy;
    const int minX = r.xMajor ? 0 : r.sx, minY = r.xMajor ? r.sy : 0;
    for (int64_t i = r.i0; i < r.i1; ++i) {
        if (dash.On(phase + i)) s.Add(y, x, x + 1);
        x += majX, y += majY;
        rem += r.twoMin;
        if (rem >= r.twoMaj) rem -= r.twoMaj, x += minX, y += minY;
    }
}

// ---- Wide strokes ---------------------------------------------------------------------------

// Adds the pixels whose centres lie closer than radius to the segment A-B (a stroke with round
// ends). Coordinates are device pixel centres.
void AddCapsule(SpanSet& s, double ax, double ay, double bx, double by, double radius) {
    const Rect& c = s.Bounds();
    double yTop = std::min(ay, by) - radius, yBot = std::max(ay, by) + radius;
    int64_t r0 = static_cast<int64_t>(std::floor(yTop)), r1 = static_cast<int64_t>(std::ceil(yBot));
    r0 = std::max<int64_t>(r0, c.top);
    r1 = std::min<int64_t>(r1, c.bottom - 1);
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy, len = std::sqrt(len2), rr = radius * radius;
    for (int64_t y = r0; y <= r1; ++y) {
        const double yc = static_cast<double>(y);
        double lo = INFINITY, hi = -INFINITY;
        auto disc = [&](double cx, double cy) {
            double h = rr - (yc - cy) * (yc - cy);
            if (h <= 0) return;
            double half = std::sqrt(h);
            lo = std::min(lo, cx - half);
            hi = std::max(hi, cx + half);
        };
        disc(ax, ay);
        disc(bx, by);
        if (len2 > 0) {
            // Band: 0 <= (P - A).d <= |d|^2 and |d x (P - A)| < r |d|, both linear in x.
            double bl = -INFINITY, bh = INFINITY;
            const double ey = yc - ay;
            bool ok = true;
            if (dx != 0) {
                double xa = ax + (0 - ey * dy) / dx, xb = ax + (len2 - ey * dy) / dx;
                bl = std::max(bl, std::min(xa, xb));
                bh = std::min(bh, std::max(xa, xb));
            } else if (ey * dy < 0 || ey * dy > len2) {
                ok = false;
            }
            if (dy != 0) {
                double xa = ax + (dx * ey - radius * len) / dy,
                       xb = ax + (dx * ey + radius * len) / dy;
                bl = std::max(bl, std::min(xa, xb));
                bh = std::min(bh, std::max(xa, xb));
            } else if (std::fabs(dx * ey) >= radius * len) {
                ok = false;
            }
            if (ok && bl < bh) lo = std::min(lo, bl), hi = std::max(hi, bh);
        }
        if (!(lo < hi)) continue;
        double fx0 = std::floor(lo) + 1, fx1 = std::ceil(hi); // pixels fx0 .. fx1 - 1
        if (fx1 <= c.left || fx0 >= c.right) continue;
        int x0 = static_cast<int>(std::max<double>(fx0, c.left)),
            x1 = static_cast<int>(std::min<double>(fx1, c.right));
        s.Add(static_cast<int>(y), x0, x1);
    }
}

// A wide segment, dashed when the pen says so: the pattern's units are the pen width long.
// Returns the length drawn, so that a polyline's pattern runs on.
double WideSegment(SpanSet& s, const Dash& dash, double phaseLen, int width, int64_t x1, int64_t y1,
                   int64_t x2, int64_t y2) {
    const double shift = (width % 2 == 0) ? -0.5 : 0.0;
    const double ax = static_cast<double>(x1) + shift, ay = static_cast<double>(y1) + shift;
    const double bx = static_cast<double>(x2) + shift, by = static_cast<double>(y2) + shift;
    const double radius = width / 2.0;
    const double dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
    if (dash.len == 0 || len == 0) {
        AddCapsule(s, ax, ay, bx, by, radius);
        return len;
    }
    // Only the part of the segment near the clip rectangle is cut into dashes.
    const Rect& c = s.Bounds();
    double t0 = 0, t1 = 1;
    auto clipAxis = [&](double p, double d, double lo, double hi) {
        if (d == 0) {
            if (p < lo || p > hi) t0 = 1, t1 = 0;
            return;
        }
        double ta = (lo - p) / d, tb = (hi - p) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    };
    clipAxis(ax, dx, c.left - radius - 1, c.right + radius + 1);
    clipAxis(ay, dy, c.top - radius - 1, c.bottom + radius + 1);
    if (t0 >= t1) return len;
    const double unit = static_cast<double>(width);
    const double period = unit * dash.len;
    // Walk the pattern units from the unit that holds t0.
    double startDist = t0 * len;
    double pos = phaseLen + startDist;
    int64_t unitIndex = static_cast<int64_t>(std::floor(pos / unit));
    (void)period;
    for (;; ++unitIndex) {
        double u0 = unitIndex * unit - phaseLen, u1 = u0 + unit; // distances along this segment
        if (u0 >= t1 * len) break;
        if (!dash.On(unitIndex)) continue;
        double d0 = std::max(u0, t0 * len), d1 = std::min(u1, t1 * len);
        if (d1 <= d0) continue;
        AddCapsule(s, ax + dx * d0 / len, ay + dy * d0 / len, ax + dx * d1 / len,
                   ay + dy * d1 / len, radius);
    }
    return len;
}

// The bounds in which a shape's pixels are collected: the clip rectangle.
void ApplySpans(Framebuffer& fb, const SpanSet& s, uint32_t colour, int rop) {
    SpanFn fn = SpanOf(rop);
    const Rect& b = s.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (auto [x0, x1] : s.Row(y)) Span(fb, y, x0, x1, colour, fn);
}

// Pen pixels of a connected path (device coordinates) into the span set.
void PathSpans(SpanSet& s, const Pen& pen, const int64_t* xs, const int64_t* ys, int n) {
    const Dash dash = DashOf(pen.style);
    if (pen.width <= 1) {
        int64_t phase = 0;
        for (int i = 0; i + 1 < n; ++i) {
            ThinLineSpans(s, dash, phase, xs[i], ys[i], xs[i + 1], ys[i + 1]);
            int64_t adx = std::llabs(xs[i + 1] - xs[i]), ady = std::llabs(ys[i + 1] - ys[i]);
            phase += std::max(adx, ady);
            if (dash.len) phase %= dash.len;
        }
    } else {
        double phase = 0;
        for (int i = 0; i + 1 < n; ++i) {
            phase += WideSegment(s, dash, phase, pen.width, xs[i], ys[i], xs[i + 1], ys[i + 1]);
            if (dash.len) phase = std::fmod(phase, static_cast<double>(pen.width) * dash.len);
        }
    }
}

// ---- Brushes --------------------------------------------------------------------------------

inline bool HatchOn(uint8_t hatch, int x, int y) {
    const int xm = x & 7, ym = y & 7;
    switch (hatch) {
    case HatchHorizontal:
        return ym == 7;
    case HatchVertical:
        return xm == 7;
    case HatchFDiagonal:
        return ((x - y) & 7) == 0;
    case HatchBDiagonal:
        return ((x + y) & 7) == 7;
    case HatchCross:
        return ym == 7 || xm == 7;
    default:
        return ((x - y) & 7) == 0 || ((x + y) & 7) == 7;
    }
}

void BrushSpan(Framebuffer& fb, int rop, const Brush& brush, const Background& bk, int y, int x0,
               int x1) {
    if (x1 <= x0 || brush.style == BrushStyle::Hollow) return;
    if (brush.style == BrushStyle::Solid) {
        SpanOf(rop)(fb.Row(y) + x0, x1 - x0, brush.colour);
        return;
    }
    uint32_t* row = fb.Row(y);
    for (int x = x0; x < x1; ++x) {
        if (HatchOn(brush.hatch, x, y))
            row[x] = ApplyRop2(rop, row[x], brush.colour);
        else if (bk.opaque)
            row[x] = ApplyRop2(rop, row[x], bk.colour);
    }
}

// Fills [x0, x1) of row y with the brush, leaving out the pixels of the outline row.
void BrushSpanExcept(Framebuffer& fb, int rop, const Brush& brush, const Background& bk, int y,
                     int x0, int x1, const std::vector<std::pair<int, int>>* outline) {
    if (!outline || outline->empty()) return BrushSpan(fb, rop, brush, bk, y, x0, x1);
    int x = x0;
    for (auto [o0, o1] : *outline) {
        if (o1 <= x) continue;
        if (o0 >= x1) break;
        BrushSpan(fb, rop, brush, bk, y, x, std::min(o0, x1));
        x = std::max(x, o1);
        if (x >= x1) return;
    }
    BrushSpan(fb, rop, brush, bk, y, x, x1);
}

inline int64_t Dev(int64_t v, int origin) {
    return v + origin;
}

// A one-pixel polyline (device offset ox, oy; c not empty). Whether all its points lie inside
// the clip rectangle, as they do for nearly every path in the view, is found once for the whole
// polyline; its segments then skip the clipping.
void ThinPolyline(Framebuffer& fb, const Rect& c, int rop, uint32_t colour, const Dash& dash,
                  const Point* pts, int n, int ox, int oy) {
    bool inside = true;
    for (int i = 0; i < n && inside; ++i) inside = Inside(c, Dev(pts[i].x, ox), Dev(pts[i].y, oy));
    WithPixelOp(rop, colour, [&](auto op) {
        int64_t phase = 0;
        for (int i = 0; i + 1 < n; ++i) {
            const int64_t x1 = Dev(pts[i].x, ox), y1 = Dev(pts[i].y, oy);
            const int64_t x2 = Dev(pts[i + 1].x, ox), y2 = Dev(pts[i + 1].y, oy);
            // A step to a neighbouring pixel draws its first pixel alone, where the pattern
            // draws at the phase reached (held below the pattern's length): the common case of
            // a drawing seen whole, spared the line set-up.
            if (std::llabs(x2 - x1) <= 1 && std::llabs(y2 - y1) <= 1) {
                if (x1 == x2 && y1 == y2) continue;
                if ((inside || Inside(c, x1, y1)) &&
                    (dash.len == 0 || ((dash.bits >> phase) & 1u))) {
                    uint32_t* p = fb.Row(static_cast<int>(y1)) + x1;
                    *p = op(*p);
                }
                if (dash.len && ++phase == dash.len) phase = 0;
                continue;
            }
            LineRun r;
            if (inside ? WholeRun(x1, y1, x2, y2, r) : ClipLine(c, x1, y1, x2, y2, r))
                RunAnyLine(fb, r, dash, phase, op);
            phase += std::max(std::llabs(x2 - x1), std::llabs(y2 - y1));
            if (dash.len) phase %= dash.len;
        }
    });
}

// The part of the clip rectangle that a path with a pen of that width can touch, so that span
// sets hold only the rows the shape needs.
Rect PathBounds(const Rect& c, const int64_t* xs, const int64_t* ys, int n, int width) {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
    }
    const int64_t m = width + 2;
    Rect r;
    r.left = static_cast<int>(ClampI(x0 - m, c.left, c.right));
    r.right = static_cast<int>(ClampI(x1 + m + 1, c.left, c.right));
    r.top = static_cast<int>(ClampI(y0 - m, c.top, c.bottom));
    r.bottom = static_cast<int>(ClampI(y1 + m + 1, c.top, c.bottom));
    return r;
}

} // namespace

// ---- Public ---------------------------------------------------------------------------------

uint32_t ApplyRop2(int rop, uint32_t d, uint32_t p) {
    switch (rop) {
    case 1:
        return Rop<1>(d, p);
    case 2:
        return Rop<2>(d, p);
    case 3:
        return Rop<3>(d, p);
    case 4:
        return Rop<4>(d, p);
    case 5:
        return Rop<5>(d, p);
    case 6:
        return Rop<6>(d, p);
    case 7:
        return Rop<7>(d, p);
    case 8:
        return Rop<8>(d, p);
    case 9:
        return Rop<9>(d, p);
    case 10:
        return Rop<10>(d, p);
    case 11:
        return Rop<11>(d, p);
    case 12:
        return Rop<12>(d, p);
    case 14:
        return Rop<14>(d, p);
    case 15:
        return Rop<15>(d, p);
    case 16:
        return Rop<16>(d, p);
    default:
        return Rop<13>(d, p);
    }
}

Rect EffectiveClip(const RasterTarget& t) {
    if (!t.fb || t.fb->width <= 0 || t.fb->height <= 0) return Rect{};
    return Intersect(t.clip, Rect{0, 0, t.fb->width, t.fb->height});
}

void SpanSet::Reset(const Rect& bounds) {
    bounds_ = bounds;
    rows_.assign(static_cast<size_t>(std::max(0, bounds.bottom - bounds.top)), {});
}

void SpanSet::Add(int y, int x0, int x1) {
    if (y < bounds_.top || y >= bounds_.bottom) return;
    x0 = std::max(x0, bounds_.left);
    x1 = std::min(x1, bounds_.right);
    if (x1 <= x0) return;
    auto& row = rows_[static_cast<size_t>(y - bounds_.top)];
    if (!row.empty() && row.back().second == x0)
        row.back().second = x1;
    else if (!row.empty() && row.back().first == x1)
        row.back().first = x0;
    else
        row.emplace_back(x0, x1);
}

void SpanSet::Normalise() {
    for (auto& row : rows_) {
        if (row.size() < 2) continue;
        std::sort(row.begin(), row.end());
        size_t w = 0;
        for (size_t i = 1; i < row.size(); ++i) {
            if (row[i].first <= row[w].second)
                row[w].second = std::max(row[w].second, row[i].second);
            else
                row[++w] = row[i];
        }
        row.resize(w + 1);
    }
}

bool SpanSet::Empty() const {
    for (const auto& r : rows_)
        if (!r.empty()) return false;
    return true;
}

void DrawLine(const RasterTarget& t, const Pen& pen, int32_t x1, int32_t y1, int32_t x2,
              int32_t y2) {
    if (pen.style == PenStyle::Solid && pen.width <= 1) {
        // The most frequent call of all, straight to the line loop.
        const Rect c = EffectiveClip(t);
        if (IsEmpty(c)) return;
        ThinLineDirect(*t.fb, c, t.rop, pen.colour, Dash{}, 0, Dev(x1, t.originX),
                       Dev(y1, t.originY), Dev(x2, t.originX), Dev(y2, t.originY));
        return;
    }
    Point pts[2] = {{x1, y1}, {x2, y2}};
    DrawPolyline(t, pen, pts, 2);
}

void DrawPolyline(const RasterTarget& t, const Pen& pen, const Point* pts, int n) {
    if (pen.style == PenStyle::Null || n < 2 || !pts) return;
    const Rect c = EffectiveClip(t);
    if (IsEmpty(c)) return;
    if (pen.width <= 1) {
        ThinPolyline(*t.fb, c, t.rop, pen.colour, DashOf(pen.style), pts, n, t.originX, t.originY);
        return;
    }
    std::vector<int64_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) xs[i] = Dev(pts[i].x, t.originX), ys[i] = Dev(pts[i].y, t.originY);
    SpanSet s;
    s.Reset(PathBounds(c, xs.data(), ys.data(), n, pen.width));
    PathSpans(s, pen, xs.data(), ys.data(), n);
    s.Normalise();
    ApplySpans(*t.fb, s, pen.colour, t.rop);
}

void DrawPolylines(const RasterTarget& t, const Pen& pen, const Point* pts, const int* ends,
                   int count) {
    if (pen.style == PenStyle::Null || !pts || !ends) return;
    const Rect c = EffectiveClip(t);
    if (IsEmpty(c)) return;
    const Dash dash = DashOf(pen.style);
    for (int k = 0, from = 0; k < count; from = ends[k++]) {
        const int n = ends[k] - from;
        if (n < 2) continue;
        if (pen.width <= 1)
            ThinPolyline(*t.fb, c, t.rop, pen.colour, dash, pts + from, n, t.originX, t.originY);
        else
            DrawPolyline(t, pen, pts + from, n);
    }
}

void FillRect(const RasterTarget& t, uint32_t colour, int32_t left, int32_t top, int32_t right,
              int32_t bottom) {
    const Rect c = EffectiveClip(t);
    int64_t l = ClampI(Dev(left, t.originX), c.left, c.right),
            r = ClampI(Dev(right, t.originX), c.left, c.right);
    int64_t tp = ClampI(Dev(top, t.originY), c.top, c.bottom),
            b = ClampI(Dev(bottom, t.originY), c.top, c.bottom);
    if (r <= l || b <= tp) return;
    SpanFn fn = SpanOf(t.rop);
    for (int64_t y = tp; y < b; ++y)
        Span(*t.fb, static_cast<int>(y), static_cast<int>(l), static_cast<int>(r), colour, fn);
}

void DrawRectangle(const RasterTarget& t, const Pen& pen, const Brush& brush, const Background& bk,
                   int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const Rect c = EffectiveClip(t);
    if (IsEmpty(c)) return;
    int64_t l = Dev(std::min(left, right), t.originX), r = Dev(std::max(left, right), t.originX);
    int64_t tp = Dev(std::min(top, bottom), t.originY), b = Dev(std::max(top, bottom), t.originY);
    if (r <= l || b <= tp) return;
    const bool outline = pen.style != PenStyle::Null;
    const int w = std::max(1, pen.width);
    // Outline ring: outer minus inner; the brush fills the inner rectangle.
    int64_t ol = l, ot = tp, orr = r, ob = b, il = l, it = tp, ir = r, ib = b;
    if (outline) {
        ol = l - w / 2, ot = tp - w / 2, orr = r + (w - 1) / 2, ob = b + (w - 1) / 2;
        il = l + (w + 1) / 2, it = tp + (w + 1) / 2, ir = r - 1 - w / 2, ib = b - 1 - w / 2;
    }
    const bool inner = ir > il && ib > it;
    // Clipped row range of the whole shape.
    int64_t y0 = std::max<int64_t>(ot, c.top), y1 = std::min<int64_t>(ob, c.bottom);
    const SpanFn penFn = SpanOf(t.rop);
    const Dash dash = DashOf(pen.style);
    const bool dashed = outline && dash.len != 0;
    // A styled outline runs round the rectangle as one closed path; the brush leaves its pixels
    // alone, so that each pixel is drawn once.
    SpanSet ring;
    if (dashed) {
        int64_t xs[5] = {l, r - 1, r - 1, l, l}, ys[5] = {tp, tp, b - 1, b - 1, tp};
        ring.Reset(c);
        PathSpans(ring, pen, xs, ys, 5);
        ring.Normalise();
    }
    for (int64_t y = y0; y < y1; ++y) {
        const int yi = static_cast<int>(y);
        const bool innerRow = inner && y >= it && y < ib;
        if (outline && !dashed) {
            if (innerRow) {
                ClippedSpan(*t.fb, c, y, ol, il, pen.colour, penFn);
                ClippedSpan(*t.fb, c, y, ir, orr, pen.colour, penFn);
            } else {
                ClippedSpan(*t.fb, c, y, ol, orr, pen.colour, penFn);
            }
        }
        if (innerRow) {
            int64_t x0 = std::max<int64_t>(il, c.left), x1 = std::min<int64_t>(ir, c.right);
            if (x1 > x0)
                BrushSpanExcept(*t.fb, t.rop, brush, bk, yi, static_cast<int>(x0),
                                static_cast<int>(x1), dashed ? &ring.Row(yi) : nullptr);
        } else if (!outline) {
            int64_t x0 = std::max<int64_t>(l, c.left), x1 = std::min<int64_t>(r, c.right);
            if (x1 > x0)
                BrushSpan(*t.fb, t.rop, brush, bk, yi, static_cast<int>(x0), static_cast<int>(x1));
        }
    }
    if (dashed) ApplySpans(*t.fb, ring, pen.colour, t.rop);
}

namespace {
// Row y of the filled ellipse with centre (cx, cy) and half axes (rx, ry): pixels x0 .. x1 - 1.
inline bool EllipseRow(double cx, double cy, double rx, double ry, int64_t y, int64_t& x0,
                       int64_t& x1) {
    if (rx <= 0 || ry <= 0) return false;
    double dy = (static_cast<double>(y) - cy) / ry;
    double h = 1.0 - dy * dy;
    if (h < 0) return false;
    double half = rx * std::sqrt(h);
    x0 = static_cast<int64_t>(std::ceil(cx - half - 1e-9));
    x1 = static_cast<int64_t>(std::floor(cx + half + 1e-9)) + 1;
    return x1 > x0;
}
} // namespace

void DrawEllipse(const RasterTarget& t, const Pen& pen, const Brush& brush, const Background& bk,
                 int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const Rect c = EffectiveClip(t);
    if (IsEmpty(c)) return;
    int64_t l = Dev(std::min(left, right), t.originX), r = Dev(std::max(left, right), t.originX);
    int64_t tp = Dev(std::min(top, bottom), t.originY), b = Dev(std::max(top, bottom), t.originY);
    if (r <= l || b <= tp) return;
    const double cx = (static_cast<double>(l) + static_cast<double>(r) - 1) / 2;
    const double cy = (static_cast<double>(tp) + static_cast<double>(b) - 1) / 2;
    const double rx = (static_cast<double>(r) - static_cast<double>(l)) / 2;
    const double ry = (static_cast<double>(b) - static_cast<double>(tp)) / 2;
    const bool outline = pen.style != PenStyle::Null;
    const int w = std::max(1, pen.width);
    const Dash dash = DashOf(pen.style);
    const SpanFn penFn = SpanOf(t.rop);
    int64_t y0 = std::max<int64_t>(tp, c.top), y1 = std::min<int64_t>(b, c.bottom);
    for (int64_t y = y0; y < y1; ++y) {
        int64_t x0, x1;
        if (!EllipseRow(cx, cy, rx, ry, y, x0, x1)) continue;
        // Inner part: the row eroded by the pen width (rows y - w .. y + w, shrunk by w).
        int64_t i0 = x0, i1 = x1;
        if (outline) {
            i0 = x0 + w, i1 = x1 - w;
            for (int64_t k = y - w; k <= y + w && i1 > i0; ++k) {
                int64_t a0, a1;
                if (k < tp || k >= b || !EllipseRow(cx, cy, rx, ry, k, a0, a1)) {
                    i1 = i0;
                    break;
                }
                i0 = std::max(i0, a0), i1 = std::min(i1, a1);
            }
        }
        const int yi = static_cast<int>(y);
        if (i1 > i0) {
            int64_t f0 = std::max<int64_t>(i0, c.left), f1 = std::min<int64_t>(i1, c.right);
            if (f1 > f0)
                BrushSpan(*t.fb, t.rop, brush, bk, yi, static_cast<int>(f0), static_cast<int>(f1));
            if (outline) {
                if (dash.len) {
                    for (int64_t x = std::max<int64_t>(x0, c.left);
                         x < std::min<int64_t>(i0, c.right); ++x)
                        if (dash.On(x + y)) ClippedSpan(*t.fb, c, y, x, x + 1, pen.colour, penFn);
                    for (int64_t x = std::max<int64_t>(i1, c.left);
                         x < std::min<int64_t>(x1, c.right); ++x)
                        if (dash.On(x + y)) ClippedSpan(*t.fb, c, y, x, x + 1, pen.colour, penFn);
                } else {
                    ClippedSpan(*t.fb, c, y, x0, i0, pen.colour, penFn);
                    ClippedSpan(*t.fb, c, y, i1, x1, pen.colour, penFn);
                }
            }
        } else if (outline) {
            if (dash.len) {
                for (int64_t x = std::max<int64_t>(x0, c.left); x < std::min<int64_t>(x1, c.right);
                     ++x)
                    if (dash.On(x + y)) ClippedSpan(*t.fb, c, y, x, x + 1, pen.colour, penFn);
            } else {
                ClippedSpan(*t.fb, c, y, x0, x1, pen.colour, penFn);
            }
        }
    }
}

void DrawPolygon(const RasterTarget& t, const Pen& pen, const Brush& brush, const Background& bk,
                 const Point* pts, int n) {
    const Rect c = EffectiveClip(t);
    if (IsEmpty(c) || !pts || n < 2) return;
    std::vector<int64_t> xs(static_cast<size_t>(n) + 1), ys(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) xs[i] = Dev(pts[i].x, t.originX), ys[i] = Dev(pts[i].y, t.originY);
    xs[n] = xs[0], ys[n] = ys[0];
    const bool outline = pen.style != PenStyle::Null;
    SpanSet ring;
    ring.Reset(PathBounds(c, xs.data(), ys.data(), n, pen.width));
    if (outline) {
        PathSpans(ring, pen, xs.data(), ys.data(), n + 1);
        ring.Normalise();
    }
    if (brush.style != BrushStyle::Hollow && n >= 3) {
        struct Edge {
            int64_t yTop, yBot; // rows yTop .. yBot - 1 cross it
            double x0, y0, slope;
        };
        std::vector<Edge> edges;
        edges.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            int64_t ya = ys[i], yb = ys[i + 1];
            if (ya == yb) continue;
            double xa = static_cast<double>(xs[i]), xb = static_cast<double>(xs[i + 1]);
            Edge e;
            e.yTop = std::min(ya, yb), e.yBot = std::max(ya, yb);
            e.x0 = xa, e.y0 = static_cast<double>(ya);
            e.slope = (xb - xa) / static_cast<double>(yb - ya);
            edges.push_back(e);
        }
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
        int64_t yMin = INT64_MAX, yMax = INT64_MIN;
        for (const auto& e : edges) yMin = std::min(yMin, e.yTop), yMax = std::max(yMax, e.yBot);
        int64_t y0 = std::max<int64_t>(yMin, c.top), y1 = std::min<int64_t>(yMax, c.bottom);
        std::vector<const Edge*> active;
        std::vector<double> cross;
        size_t next = 0;
        for (int64_t y = y0; y < y1; ++y) {
            while (next < edges.size() && edges[next].yTop <= y) active.push_back(&edges[next++]);
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [y](const Edge* e) { return e->yBot <= y; }),
                         active.end());
            cross.clear();
            for (const Edge* e : active)
                if (e->yTop <= y)
                    cross.push_back(e->x0 + (static_cast<double>(y) - e->y0) * e->slope);
            std::sort(cross.begin(), cross.end());
            const int yi = static_cast<int>(y);
            const auto* orow = outline ? &ring.Row(yi) : nullptr;
            for (size_t k = 0; k + 1 < cross.size(); k += 2) {
                double fa = std::ceil(cross[k]), fb = std::ceil(cross[k + 1]);
                if (fb <= c.left || fa >= c.right) continue;
                int a = static_cast<int>(std::max<double>(fa, c.left)),
                    bnd = static_cast<int>(std::min<double>(fb, c.right));
                BrushSpanExcept(*t.fb, t.rop, brush, bk, yi, a, bnd, orow);
            }
        }
    }
    if (outline) ApplySpans(*t.fb, ring, pen.colour, t.rop);
}

void SetPixel(const RasterTarget& t, int32_t x, int32_t y, uint32_t colour) {
    const Rect c = EffectiveClip(t);
    int64_t dx = Dev(x, t.originX), dy = Dev(y, t.originY);
    if (dx < c.left || dx >= c.right || dy < c.top || dy >= c.bottom) return;
    t.fb->Row(static_cast<int>(dy))[dx] = colour & kMask;
}

bool GetPixel(const RasterTarget& t, int32_t x, int32_t y, uint32_t& colour) {
    const Rect c = EffectiveClip(t);
    int64_t dx = Dev(x, t.originX), dy = Dev(y, t.originY);
    if (dx < c.left || dx >= c.right || dy < c.top || dy >= c.bottom) return false;
    colour = t.fb->Row(static_cast<int>(dy))[dx];
    return true;
}

namespace {
// The part of a width x height block at device (dx, dy) that the clip leaves, as offsets into
// the block; false when nothing remains.
bool ClipBlock(const Rect& c, int64_t dx, int64_t dy, int width, int height, int& bx0, int& by0,
               int& bx1, int& by1) {
    if (width <= 0 || height <= 0) return false;
    bx0 = static_cast<int>(ClampI(c.left - dx, 0, width));
    by0 = static_cast<int>(ClampI(c.top - dy, 0, height));
    bx1 = static_cast<int>(ClampI(c.right - dx, 0, width));
    by1 = static_cast<int>(ClampI(c.bottom - dy, 0, height));
    return bx1 > bx0 && by1 > by0;
}
} // namespace

void DrawRaster8(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
                 const uint8_t* bits, const uint32_t* colours) {
    if (!bits || !colours) return;
    const Rect c = EffectiveClip(t);
    const int64_t dx = Dev(x, t.originX), dy = Dev(y, t.originY);
    int bx0, by0, bx1, by1;
    if (!ClipBlock(c, dx, dy, width, height, bx0, by0, bx1, by1)) return;
    const size_t stride = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    for (int r = by0; r < by1; ++r) {
        const uint8_t* src = bits + static_cast<size_t>(height - 1 - r) * stride;
        uint32_t* dst = t.fb->Row(static_cast<int>(dy + r)) + dx;
        for (int k = bx0; k < bx1; ++k) dst[k] = colours[src[k]] & kMask;
    }
}

void DrawRaster32(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
                  const uint32_t* bits) {
    if (!bits) return;
    const Rect c = EffectiveClip(t);
    const int64_t dx = Dev(x, t.originX), dy = Dev(y, t.originY);
    int bx0, by0, bx1, by1;
    if (!ClipBlock(c, dx, dy, width, height, bx0, by0, bx1, by1)) return;
    for (int r = by0; r < by1; ++r) {
        const uint32_t* src =
            bits + static_cast<size_t>(height - 1 - r) * static_cast<size_t>(width);
        uint32_t* dst = t.fb->Row(static_cast<int>(dy + r)) + dx;
        for (int k = bx0; k < bx1; ++k) dst[k] = src[k] & kMask;
    }
}

namespace {
template <class Op>
void BlitRows(Framebuffer& dstFb, int64_t dx, int64_t dy, const uint32_t* src, size_t srcStride,
              int bx0, int by0, int bx1, int by1, Op op) {
    for (int r = by0; r < by1; ++r) {
        const uint32_t* s = src + static_cast<size_t>(r) * srcStride;
        uint32_t* d = dstFb.Row(static_cast<int>(dy + r)) + dx;
        for (int k = bx0; k < bx1; ++k) d[k] = op(s[k], d[k]) & kMask;
    }
}

// Clips a block transfer against target and source; copies the source part when it overlaps the
// target's surface. Returns false when nothing is left.
struct BlockPlan {
    int64_t dx = 0, dy = 0;
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    const uint32_t* src = nullptr; // pixel of block offset (0, 0)
    size_t stride = 0;
    std::vector<uint32_t> copy;
};

bool PlanBlock(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
               const Framebuffer& srcFb, int sx, int sy, BlockPlan& p) {
    const Rect c = EffectiveClip(t);
    p.dx = Dev(x, t.originX), p.dy = Dev(y, t.originY);
    if (!ClipBlock(c, p.dx, p.dy, width, height, p.bx0, p.by0, p.bx1, p.by1)) return false;
    // The source must hold the pixels too.
    p.bx0 = std::max<int>(p.bx0, -sx), p.by0 = std::max<int>(p.by0, -sy);
    p.bx1 = std::min<int>(p.bx1, srcFb.width - sx), p.by1 = std::min<int>(p.by1, srcFb.height - sy);
    if (p.bx1 <= p.bx0 || p.by1 <= p.by0) return false;
    const int64_t sx0 = static_cast<int64_t>(sx), sy0 = static_cast<int64_t>(sy);
    if (&srcFb == t.fb) {
        const int w = p.bx1 - p.bx0, h = p.by1 - p.by0;
        p.copy.resize(static_cast<size_t>(w) * h);
        for (int r = 0; r < h; ++r)
            std::memcpy(p.copy.data() + static_cast<size_t>(r) * w,
                        srcFb.pixels.data() + static_cast<size_t>(sy0 + p.by0 + r) * srcFb.width +
                            sx0 + p.bx0,
                        sizeof(uint32_t) * static_cast<size_t>(w));
        p.stride = static_cast<size_t>(w);
        // Offsets so that block (bx, by) maps into the copy.
        p.src = p.copy.data() - static_cast<ptrdiff_t>(p.by0) * w - p.bx0;
    } else {
        p.stride = static_cast<size_t>(srcFb.width);
        p.src = srcFb.pixels.data() + sy0 * srcFb.width + sx0;
    }
    return true;
}
} // namespace

void Blit(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
          const Framebuffer& src, int sx, int sy, uint32_t rop3) {
    BlockPlan p;
    if (!PlanBlock(t, x, y, width, height, src, sx, sy, p)) return;
    Framebuffer& d = *t.fb;
    auto run = [&](auto op) {
        BlitRows(d, p.dx, p.dy, p.src, p.stride, p.bx0, p.by0, p.bx1, p.by1, op);
    };
    switch (rop3) {
    case RopNotSrcCopy:
        run([](uint32_t s, uint32_t) { return ~s; });
        break;
    case RopSrcInvert:
        run([](uint32_t s, uint32_t dd) { return s ^ dd; });
        break;
    case RopSrcAnd:
        run([](uint32_t s, uint32_t dd) { return s & dd; });
        break;
    case RopSrcPaint:
        run([](uint32_t s, uint32_t dd) { return s | dd; });
        break;
    case RopSrcErase:
        run([](uint32_t s, uint32_t dd) { return s & ~dd; });
        break;
    case RopNotSrcErase:
        run([](uint32_t s, uint32_t dd) { return ~(s | dd); });
        break;
    case RopMergePaint:
        run([](uint32_t s, uint32_t dd) { return ~s | dd; });
        break;
    case RopDstInvert:
        run([](uint32_t, uint32_t dd) { return ~dd; });
        break;
    case RopBlackness:
        run([](uint32_t, uint32_t) { return 0u; });
        break;
    case RopWhiteness:
        run([](uint32_t, uint32_t) { return kMask; });
        break;
    default:
        for (int r = p.by0; r < p.by1; ++r)
            std::memcpy(d.Row(static_cast<int>(p.dy + r)) + p.dx + p.bx0,
                        p.src + static_cast<size_t>(r) * p.stride + p.bx0,
                        sizeof(uint32_t) * static_cast<size_t>(p.bx1 - p.bx0));
        break;
    }
}

namespace {
// Each channel is (s * a + d * (255 - a) + 127) / 255. Red and blue go together, one in each half
// of a word: a channel's sum stays below 65536, and (t + 1 + (t >> 8)) >> 8 is t / 255 for every
// such t. Dimming blends the whole screen at each popup, so this is hot. sa holds s * a + 127 of
// red and blue (rb) and of green (g).
struct BlendSource {
    uint32_t rb, g;
};
constexpr uint32_t kRb = 0x00FF00FF;
BlendSource Weighted(uint32_t s, uint32_t a) {
    return {(s & kRb) * a + 0x007F007F, ((s >> 8) & 0xFF) * a + 127};
}
uint32_t Blended(BlendSource sa, uint32_t d, uint32_t na) {
    const uint32_t rb = sa.rb + (d & kRb) * na;
    const uint32_t g = sa.g + ((d >> 8) & 0xFF) * na;
    return (((rb + 0x00010001 + ((rb >> 8) & kRb)) >> 8) & kRb) | (((g + 1 + (g >> 8)) >> 8) << 8);
}
} // namespace

void AlphaBlend(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
                const Framebuffer& src, int sx, int sy, uint8_t alpha) {
    BlockPlan p;
    if (!PlanBlock(t, x, y, width, height, src, sx, sy, p)) return;
    const uint32_t a = alpha, na = 255 - alpha;
    BlitRows(*t.fb, p.dx, p.dy, p.src, p.stride, p.bx0, p.by0, p.bx1, p.by1,
             [a, na](uint32_t s, uint32_t d) { return Blended(Weighted(s, a), d, na); });
}

void AlphaBlendColour(const RasterTarget& t, int32_t x, int32_t y, int width, int height,
                      uint32_t colour, uint8_t alpha) {
    const Rect c = EffectiveClip(t);
    const int64_t dx = Dev(x, t.originX), dy = Dev(y, t.originY);
    int bx0, by0, bx1, by1;
    if (!ClipBlock(c, dx, dy, width, height, bx0, by0, bx1, by1)) return;
    const BlendSource sa = Weighted(colour, alpha);
    const uint32_t na = 255 - alpha;
#if defined(__SSE2__)
    // Four pixels a step, each channel in a 16-bit lane: the same sums and the same division as
    // Blended (a lane's sum stays below 65536 too). The blend dims the whole screen at every
    // popup, and a step per pixel costs most where each store is checked (the test build).
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i weight = _mm_set1_epi16(static_cast<int16_t>(na));
    const auto lane = [](uint32_t v) { return static_cast<int16_t>(v); };
    const __m128i source = _mm_setr_epi16(lane(sa.rb & 0xFFFF), lane(sa.g), lane(sa.rb >> 16), 0,
                                          lane(sa.rb & 0xFFFF), lane(sa.g), lane(sa.rb >> 16), 0);
    const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(kMask));
    const auto blend = [&](__m128i half) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(half, weight), source);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, one), _mm_srli_epi16(sum, 8)), 8);
    };
#endif
    for (int r = by0; r < by1; ++r) {
        uint32_t* d = t.fb->Row(static_cast<int>(dy + r)) + dx;
        int k = bx0;
#if defined(__SSE2__)
        for (; k + 4 <= bx1; k += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
            const __m128i out = _mm_packus_epi16(blend(_mm_unpacklo_epi8(p, zero)),
                                                 blend(_mm_unpackhi_epi8(p, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_and_si128(out, mask));
        }
#endif
        for (; k < bx1; ++k) d[k] = Blended(sa, d[k], na) & kMask;
    }
}

} // namespace vumo::host
