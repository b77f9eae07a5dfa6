// The line gradient's kernel: the band's outline scanned row by row, every point inside taking the
// blend of the two profiles at its place along and across the line.
#include "relief/generators/LineGradient.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

// The sample of the profile at the relative distance u (the end height from 1 on).
double GradientSample(const TProfileCurve& c, double u) {
    // Negated so that a NaN distance also takes the end height instead of reaching the index
    // below.
    if (!(u < 1)) return c.EndHeight;
    if (!(c.Step > 0)) return c.Samples[0];
    // Truncation takes the sample at or before the place, without interpolating: u 0.5 of length
    // 10 at step 0.5 gives index 10. The clamp keeps the index in the table when Length and Step
    // ask for more samples than it holds.
    const double k = std::trunc(u * c.Length / c.Step);
    return c.Samples[size_t(std::clamp(k, 0.0, double(kProfileSamples - 1)))];
}

} // namespace

std::array<TVectorRecord, 5> LineGradientOutline(const TVectorRecord& a, const TVectorRecord& b,
                                                 float length1, float length2) {
    float n1x = 0, n1y = 0, n2x = 0, n2y = 0;
    SegmentNormal(a.X, a.Y, b.X, b.Y, length1, n1x, n1y);
    SegmentNormal(a.X, a.Y, b.X, b.Y, length2, n2x, n2y);
    // Down one side and back up the other, so the long sides do not cross. Lengths 5 and 10 on a
    // line from (0,0) to (10,0) put the corners 5 off the line at A and 10 off at B.
    return {TVectorRecord{OpMove, a.X - n1x, a.Y - n1y, 0},
            TVectorRecord{OpLine, b.X - n2x, b.Y - n2y, 0},
            TVectorRecord{OpLine, b.X + n2x, b.Y + n2y, 0},
            TVectorRecord{OpLine, a.X + n1x, a.Y + n1y, 0},
            TVectorRecord{OpLine, a.X - n1x, a.Y - n1y, 0}};
}

// Sideways there is no limit here: a point beyond the half width still returns true, with the
// blended end heights, so the caller's row spans have to bound the width.
bool LineGradientHeightAt(const TVectorRecord& a, const TVectorRecord& b, const TProfileCurve& c1,
                          const TProfileCurve& c2, float base, double px, double py, double& h) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    if (!(len > 0)) return false;
    const double qx = px - a.X, qy = py - a.Y;
    const double s = (qx * dx + qy * dy) / len2;
    if (s < 0 || s > 1) return false;
    // The cross product over the length is the distance square to the line. For A (0,0), B (10,0)
    // and P (4,3), s is 0.4 and dist 3; lengths 5 and 10 make w 7, so u is 3/7.
    const double dist = std::fabs(qx * dy - qy * dx) / len;
    const double f = s; // t / len
    const double w = c1.Length + (double(c2.Length) - c1.Length) * f;
    // A half width of 0 (a profile of no length at this end) leaves only the line itself inside.
    const double u = w > 0 ? dist / w : (dist > 0 ? 1.0 : 0.0);
    const double h1 = GradientSample(c1, u), h2 = GradientSample(c2, u);
    h = h1 + (h2 - h1) * f + base;
    return true;
}

bool RasterizeLineGradientGrid(const TVectorRecord& a, const TVectorRecord& b,
                               const TProfileCurve& c1, const TProfileCurve& c2, float base,
                               TGeneratorGrid& grid, TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    // Nothing to raise counts as success, since false means cancelled.
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) || !(h.PitchY > 0) ||
        !(h.ZStep > 0) || SamePointXY(a, b))
        return true;
    std::array<TVectorRecord, 5> outline = LineGradientOutline(a, b, c1.Length, c2.Length);
    TExtentsPairH2R bounds{};
    GetRecordListBounds(outline.data(), int32_t(outline.size()), bounds);
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, bounds);
    std::vector<TRowCrossing> crossings;
    crossings.reserve(size_t(kScanCrossingCap) + 1);
    std::vector<float> xs;
    std::vector<TColumnSpan> spans;
    const double retry = double(h.PitchY) / 20;
    for (float y = first; y >= last;) {
        IntersectContourWithRow(outline.data(), int32_t(outline.size()), crossings, retry, y);
        GetRowSpans(h, grid.Columns, crossings, xs, spans);
        if (!spans.empty()) {
            int16_t* row = grid.Row(SelectGridRow(grid, y));
            for (const TColumnSpan& s : spans)
                for (int32_t col = s.First; col <= s.Last; ++col) {
                    double height = 0;
                    if (!LineGradientHeightAt(a, b, c1, c2, base,
                                              double(h.OriginX) + double(col) * h.PitchX, y,
                                              height))
                        continue;
                    // Clamped before the cast so that it fits int16_t. Height 1.25 at a Z step of
                    // 0.5 is 2.5, which rounds to the even 2.
                    const double v = std::clamp(RoundHalfEven(height / h.ZStep), -32766.0, 32767.0);
                    if (v > row[col]) row[col] = int16_t(v);
                }
        }
        if (progress.Cancelled()) return false;
        const float next = y - h.PitchY;
        // At a large y a small pitch is lost in float rounding (1000000 - 0.01 stays 1000000), and
        // the loop would never end.
        if (!(next < y)) break;
        y = next;
    }
    return true;
}

} // namespace vumo
