/*
 * Rounds the arcs of a glyph and repairs the path where rounding has moved an arc's end. Each arc
 * is held back until the next record is known, because a line after it may have to be dropped or
 * replaced by one that closes the path. In an arc record X is the radius, Y the start angle and Z
 * the signed sweep, both in radians; in moves and lines X and Y are a point.
 */
#include "fonts/editor/ArcRounding.h"

#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "vectordata/VecUtils.h"

#include <cmath>

namespace vumo {

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
constexpr double kDropDistance = 0.01;
constexpr double kCloseDistance = 0.02;
// Closer than this the arc ends at the path start: float noise of the end point is no gap.
constexpr double kNoGap = 0.00001;

// Degrees plus 0.001, cut to hundredths toward zero.
double CutDegrees(double degrees) {
    // The small addition keeps float noise from costing a whole step: 89.9999 becomes 90.00, while
    // 45.678 becomes 45.67.
    return std::trunc((degrees + 0.001) * 100.0) / 100.0;
}

double Distance(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
}

} // namespace

TVectorRecord RoundGlyphArc(const TVectorRecord& arc) {
    TVectorRecord r = arc;
    r.X = static_cast<float>(RoundHalfEven(arc.X * 100.0) / 100.0);
    const double start = CutDegrees(arc.Y * kRadToDeg);
    // Cut by magnitude, with the sign put back below, so both directions round alike. Cut with its
    // sign, -89.9999 would give -89.99 instead of -90.
    const double sweepDeg = CutDegrees(std::fabs(arc.Z * kRadToDeg));
    r.Y = static_cast<float>(start / kRadToDeg);
    r.Z = static_cast<float>((arc.Z < 0 ? -sweepDeg : sweepDeg) / kRadToDeg);
    return r;
}

TGlyph RoundGlyphArcRecords(const TGlyph& glyph) {
    TGlyph out;
    out.reserve(glyph.size() + 8);
    bool pathKnown = false, arcHeld = false;
    TVectorRecord pathStart{}, arc{}, arcStart{}, previous{};
    for (size_t k = 0; k < glyph.size(); ++k) {
        const TVectorRecord& r = glyph[k];
        if (r.Op == OpArc) {
            if (arcHeld) { // an arc after an arc: the first goes out rounded
                out.push_back(RoundGlyphArc(arc));
                // The next arc starts where the rounded one ends, not where the original ended, so
                // the chain matches the records written.
                arcStart = ArcEndPoint(arcStart, out.back().X, out.back().Y, out.back().Z);
            } else {
                arcStart = previous;
            }
            arc = r;
            arcHeld = true;
            previous = r;
            continue;
        }
        if (arcHeld) {
            const TVectorRecord rounded = RoundGlyphArc(arc);
            out.push_back(rounded);
            arcHeld = false;
            if (r.Op == OpLine) {
                const TVectorRecord end = ArcEndPoint(arcStart, rounded.X, rounded.Y, rounded.Z);
                // A line ending within 0.01 of the rounded arc's end is dropped as a repetition; a
                // longer one stays.
                if (Distance(r, end) > kDropDistance) out.push_back(r);
                const bool pathEnds = k + 1 == glyph.size() || glyph[k + 1].Op == OpMove;
                const double gap = Distance(pathStart, end);
                // Only a dropped line at the end of a path can leave a gap to close. With the path
                // start at (5, 0), the arc end at (5, 0.015) and the line to (5, 0.01), the line
                // is dropped and one to the start is added.
                if (pathKnown && pathEnds && gap < kCloseDistance && gap > kNoGap &&
                    Distance(r, end) <= kDropDistance) {
                    TVectorRecord close = pathStart;
                    close.Op = OpLine;
                    out.push_back(close);
                }
                previous = r;
                continue;
            }
        }
        if (r.Op == OpMove) {
            pathStart = r;
            pathKnown = true;
        }
        out.push_back(r);
        previous = r;
    }
    // An arc as the last record has no line after it to judge and just goes out rounded.
    if (arcHeld) out.push_back(RoundGlyphArc(arc));
    return out;
}

void RoundGlyphArcs(std::string_view source, std::string_view target) {
    const TGlyph filtered = RoundGlyphArcRecords(LoadGlyphFile(source));
    TRecordArray a;
    // The array only borrows the vector's memory, so the pointer is taken out again at the end.
    a.Items = const_cast<TVectorRecord*>(filtered.data());
    a.Count = a.Capacity = static_cast<int32_t>(filtered.size());
    int32_t written = 0;
    if (!filtered.empty()) AppendRecordArray(target, a, written);
    a.Items = nullptr;
}

} // namespace vumo
