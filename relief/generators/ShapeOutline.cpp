/*
 * Turns a shape type, a centre and two radii into a list of move and line records. Polygons and
 * stars are computed corner by corner from angle 0, while the ellipse and both contours of the
 * ring share one helper that takes its points from the arc routine. Size checks come before the
 * first record is appended, so a rejected shape gives an empty list and not a partial one. No
 * state is kept between calls.
 */
#include "relief/generators/ShapeOutline.h"

#include "platform/Geometry.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vumo {
namespace {

TVectorRecord At(uint8_t op, double x, double y) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 0.0f};
}

// A move to the arc's start (cx + rx, cy) and the points of the full elliptic arc from there.
void AppendEllipse(std::vector<TVectorRecord>& out, float cx, float cy, float rx, float ry) {
    out.push_back(At(OpMove, cx + rx, cy));
    std::array<TVectorRecord, kMaxCurvePoints> arc{};
    int16_t n = 0;
    AppendArcPoints(arc.data(), n, cx + rx, cy, 0.0f, rx, ry, 0.0f,
                    2.0f * std::numbers::pi_v<float>);
    for (int16_t i = 0; i < n; ++i) out.push_back(At(OpLine, arc[i].X, arc[i].Y));
    // The arc ends on its start up to rounding; the contour closes exactly.
    if (n > 0) {
        // Only the coordinates of the last arc point are replaced, so no extra record is added; a
        // closing gap would otherwise remain from rounding.
        out.back().X = cx + rx;
        out.back().Y = cy;
    }
}

} // namespace

std::vector<TVectorRecord> ShapeOutline(int16_t type, float cx, float cy, float rx, float ry) {
    std::vector<TVectorRecord> out;
    // Written as negated comparisons so that a NaN radius is rejected as well.
    if (!(rx >= kShapeMinRadius) || !(ry >= kShapeMinRadius)) return out;
    constexpr double pi = std::numbers::pi;
    if (type == kShapeRectangle) {
        out = {At(OpMove, cx - rx, cy + ry), At(OpLine, cx + rx, cy + ry),
               At(OpLine, cx + rx, cy - ry), At(OpLine, cx - rx, cy - ry),
               At(OpLine, cx - rx, cy + ry)};
    } else if (type >= kShapeFirstPolygon && type <= kShapeLastPolygon) {
        // Type 1 gives 3 corners and type 8 gives 10.
        const int n = type + 2;
        for (int k = 0; k < n; ++k) {
            const double a = k * 2 * pi / n;
            out.push_back(
                At(k == 0 ? OpMove : OpLine, cx + rx * std::cos(a), cy + ry * std::sin(a)));
        }
        // The closing record is a copy of the first, which is a move, so its Op has to be changed
        // to a line.
        out.push_back(out.front());
        out.back().Op = OpLine;
    } else if (type >= kShapeFirstStar && type <= kShapeLastStar) {
        // Type 9 gives 3 points and type 16 gives 10; each point takes two steps of k, outer on
        // even k and inner on odd.
        const int p = type - 6;
        // With both radii 3, d is 2 and the inner corners lie at radius 1. A flat star fails the
        // check: radii 4 and 1 give d = 5/3, more than ry.
        const float d = (rx + ry) / 3;
        if (!(rx > d && ry > d)) return out;
        for (int k = 0; k < 2 * p; ++k) {
            const double a = k * pi / p;
            const double r1 = k % 2 == 0 ? rx : rx - d;
            const double r2 = k % 2 == 0 ? ry : ry - d;
            out.push_back(
                At(k == 0 ? OpMove : OpLine, cx + r1 * std::cos(a), cy + r2 * std::sin(a)));
        }
        out.push_back(out.front());
        out.back().Op = OpLine;
    } else if (type == kShapeEllipse) {
        AppendEllipse(out, cx, cy, rx, ry);
    } else if (type == kShapeRing) {
        // With both radii 3, h is 1 and the inner ellipse has radius 2.
        const float h = (rx + ry) / 6;
        if (!(rx > h && ry > h)) return out;
        AppendEllipse(out, cx, cy, rx, ry);
        AppendEllipse(out, cx, cy, rx - h, ry - h);
    }
    return out;
}

} // namespace vumo
