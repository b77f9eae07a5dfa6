// The poly blend's kernel and its net: the net's records, the curves expanded into points, the
// nearest curve point, and the contours scanned row by row with every computed point inside
// taking the blended height of the net.
#include "relief/generators/PolyBlend.h"

#include "platform/Rounding.h"
#include "relief/generators/LineBlend.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// Turns a net of cubic curves with heights into a surface inside closed contours. Curves are kept
// as groups of five path records, which the reading and writing functions convert to control
// points and back. For a run, ExpandPolyBlendNet makes polylines with boxes once, and
// RasterizePolyBlendGrid then asks PolyBlendHeight for the blended height at each computed column.
// The limits on curves and quality are checked separately, so a caller has to do that before
// expanding.
TPolyBlendError CheckPolyBlendNet(size_t curves, int32_t quality) {
    if (curves > size_t(kPolyBlendCurveCap)) return TPolyBlendError::TooManyCurves;
    if (quality > kPolyBlendQualityCap) return TPolyBlendError::QualityTooHigh;
    return TPolyBlendError::None;
}

std::vector<TVectorRecord> PolyBlendNetRecords(const std::vector<TPolyBlendCurve>& net) {
    std::vector<TVectorRecord> r;
    r.reserve(net.size() * 5);
    for (const TPolyBlendCurve& c : net) {
        // P0 is written twice, as a move at height 0 and as a draw with its real height; the
        // parser skips the move.
        r.push_back({OpMove, c.P[0].X, c.P[0].Y, 0});
        // Taken by value, so that setting Op leaves the caller's net unchanged.
        for (TVectorRecord p : c.P) {
            p.Op = OpLine3D;
            r.push_back(p);
        }
    }
    return r;
}

TPolyBlendError ParsePolyBlendNet(const std::vector<TVectorRecord>& records,
                                  std::vector<TPolyBlendCurve>& net) {
    net.clear();
    // Incomplete groups at the end are dropped: 12 records give curves at 0 and 5, while 10 + 4 is
    // no longer below 12.
    for (size_t i = 0; i + 4 < records.size(); i += 5) {
        // Tested before adding, so exactly 1,000 curves pass and a further complete group empties
        // the net.
        if (net.size() == size_t(kPolyBlendCurveCap)) {
            net.clear();
            return TPolyBlendError::TooManyCurves;
        }
        TPolyBlendCurve c;
        std::copy_n(records.begin() + ptrdiff_t(i) + 1, 4, c.P.begin());
        net.push_back(c);
    }
    return TPolyBlendError::None;
}

TPolyBlendError ReadPolyBlendNet(std::string_view fileName, std::vector<TPolyBlendCurve>& net) {
    std::vector<TVectorRecord> records;
    net.clear();
    if (!LoadRecords(fileName, records)) return TPolyBlendError::CannotOpen;
    return ParsePolyBlendNet(records, net);
}

bool WritePolyBlendNet(std::string_view fileName, const std::vector<TPolyBlendCurve>& net) {
    return SaveRecords(fileName, PolyBlendNetRecords(net), false);
}

std::vector<TVectorRecord> ExpandPolyBlendCurve(const TPolyBlendCurve& c, int32_t n) {
    // At least one segment, which also keeps the division by n valid.
    n = std::max(n, 1);
    std::vector<TVectorRecord> points(size_t(n) + 1);
    points[0] = c.P[0];
    for (int32_t a = 1; a <= n; ++a) {
        const double t = double(a) / n, u = 1 - t;
        // The four weights add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125, so
        // heights 0, 0, 8, 8 give 4. At a = n, t is exactly 1 and the point falls on P3.
        const double b[4] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
        double x = 0, y = 0, z = 0;
        for (int k = 0; k < 4; ++k)
            x += b[k] * c.P[k].X, y += b[k] * c.P[k].Y, z += b[k] * c.P[k].Z;
        points[size_t(a)] = {OpLine3D, float(x), float(y), float(z)};
    }
    return points;
}

TPolyBlendNearest NearestPolyBlendPoint(const TVectorRecord* p, int32_t count, double x, double y) {
    TPolyBlendNearest best;
    auto take = [&](double d2, double z) {
        if (d2 < best.DistanceSq) best.DistanceSq = d2, best.Z = z;
    };
    for (int32_t i = 0; i + 1 < count; ++i) {
        const double ax = p[i].X, ay = p[i].Y, bx = p[i + 1].X, by = p[i + 1].Y;
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        // The position of the foot along the segment. For (0,0) to (10,0) with heights 0 and 4,
        // the point (5,3) gives t = 0.5, squared distance 9 and height 2. A segment of length 0
        // gets -1 and is treated as its end point, without a division by 0.
        const double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : -1;
        if (t >= 0 && t <= 1) {
            const double fx = ax + t * dx - x, fy = ay + t * dy - y;
            take(fx * fx + fy * fy, p[i].Z + t * (double(p[i + 1].Z) - p[i].Z));
        } else {
            // The end suffices even when the foot lies before the start, because that start is the
            // end of the previous segment; the first start follows after the loop.
            take((bx - x) * (bx - x) + (by - y) * (by - y), p[i + 1].Z);
        }
    }
    if (count > 0) take((p[0].X - x) * (p[0].X - x) + (p[0].Y - y) * (p[0].Y - y), p[0].Z);
    return best;
}

TPolyBlendNet ExpandPolyBlendNet(const std::vector<TPolyBlendCurve>& net, int32_t quality) {
    TPolyBlendNet e;
    // The same lower limit as in ExpandPolyBlendCurve. Both must agree, since curve c is later
    // found at index c times this count; quality 10 gives 11 points.
    e.PointsPerCurve = std::max(quality, 1) + 1;
    e.Points.reserve(net.size() * size_t(e.PointsPerCurve));
    for (const TPolyBlendCurve& c : net) {
        const std::vector<TVectorRecord> points = ExpandPolyBlendCurve(c, quality);
        // The bounds start inverted, so the first point sets them all.
        TPolyBlendNet::TBox b{1e300, 1e300, -1e300, -1e300, -1e300};
        for (const TVectorRecord& p : points) {
            b.MinX = std::min(b.MinX, double(p.X)), b.MaxX = std::max(b.MaxX, double(p.X));
            b.MinY = std::min(b.MinY, double(p.Y)), b.MaxY = std::max(b.MaxY, double(p.Y));
            b.MaxZ = std::max(b.MaxZ, double(p.Z));
        }
        e.Points.insert(e.Points.end(), points.begin(), points.end());
        e.Boxes.push_back(b);
    }
    return e;
}

namespace {

// The squared distance from the point to a curve's box: no point of the curve is nearer.
double BoxDistanceSq(const TPolyBlendNet::TBox& b, double x, double y) {
    // Inside the box's range the term is 0; for a range of 0 to 10, x = 13 gives 3 and x = -2
    // gives 2.
    const double dx = std::max({b.MinX - x, 0.0, x - b.MaxX});
    const double dy = std::max({b.MinY - y, 0.0, y - b.MaxY});
    return dx * dx + dy * dy;
}

// Room for the rounding of a box bound against a distance computed on a segment: a curve is
// skipped only when it is clearly beyond the best.
constexpr double kBoundSlack = 1e-9;

} // namespace

double PolyBlendHeight(const TPolyBlendNet& net, double edgeDistance, double x, double y,
                       uint8_t interpolation, uint8_t method) {
    const size_t curves = net.Boxes.size();
    const int32_t per = net.PointsPerCurve;
    // Takes a plain distance, while the searches return squared ones, hence the roots at the
    // calls.
    auto weight = [&](double curveDistance) {
        return LineBlendFactor(edgeDistance, curveDistance, interpolation);
    };
    if (method == PolyBlendHighest) {
        // Starting at 0 means that curves below 0 do not lower the surface with this method.
        double best = 0;
        for (size_t c = 0; c < curves; ++c) {
            const TPolyBlendNet::TBox& b = net.Boxes[c];
            // A curve that is nowhere above 0, or whose highest point blended at its box's
            // distance stays below the best, cannot raise it.
            if (!(b.MaxZ > 0)) continue;
            // This is an upper bound just as long as LineBlendFactor does not grow with the curve
            // distance. A new interpolation that breaks this would lose curves here.
            const double bound = b.MaxZ * weight(std::sqrt(BoxDistanceSq(b, x, y)));
            if (bound * (1 + kBoundSlack) + kBoundSlack < best) continue;
            const TPolyBlendNearest n =
                NearestPolyBlendPoint(net.Points.data() + c * size_t(per), per, x, y);
            best = std::max(best, n.Z * weight(std::sqrt(n.DistanceSq)));
        }
        return best;
    }
    // Its distance starts at 1e300, so the first curve is not skipped. Unlike the highest method,
    // this one can return a height below 0.
    TPolyBlendNearest nearest;
    for (size_t c = 0; c < curves; ++c) {
        if (BoxDistanceSq(net.Boxes[c], x, y) >
            nearest.DistanceSq * (1 + kBoundSlack) + kBoundSlack)
            continue;
        const TPolyBlendNearest n =
            NearestPolyBlendPoint(net.Points.data() + c * size_t(per), per, x, y);
        if (n.DistanceSq < nearest.DistanceSq) nearest = n;
    }
    if (curves == 0) return 0;
    return nearest.Z * weight(std::sqrt(nearest.DistanceSq));
}

TGeneratorInputError RasterizePolyBlendGrid(TGeneratorGrid& grid,
                                            const std::vector<TVectorRecord>& records,
                                            const TExtentsPairH2R& bounds, const TPolyBlendNet& net,
                                            const TPolyBlendSettings& s, TProgress& progress,
                                            int threads) {
    const TReliefHeader& h = grid.Header;
    // Unusable input leaves the grid as it is and is not an error. The negated comparisons also
    // catch pitches or steps that are not numbers.
    if (records.size() < 2 || grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) ||
        !(h.PitchX > 0) || !(h.ZStep > 0))
        return TGeneratorInputError::None;
    // A step of 0 or less becomes 1, which keeps the remainder below valid.
    const int32_t step = std::clamp<int32_t>(s.Step, 1, 5);
    // Rows may be worked on by several threads, so the callback writes to its own row alone and
    // just reads the net and the records.
    const TGeneratorInputError e = ScanContourRows(
        grid, records.data(), int32_t(records.size()), bounds, TRowScanCrossingRule::SkipLine,
        progress, threads, [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
            for (const TColumnSpan& span : spans)
                for (int32_t j = span.First; j <= span.Last; ++j) {
                    // With step 3 and a span of 4 to 14, the columns 4, 5, 6, 9, 12, 13 and 14 are
                    // computed. Spans of up to four columns are computed in full.
                    if (step > 1 && j % step != 0 && j > span.First + 1 && j < span.Last - 1)
                        continue;
                    const double x = double(j) * h.PitchX + h.OriginX;
                    const double edge = LineBlendContourDistance(records, x, y);
                    const double v = RoundHalfEven(
                        PolyBlendHeight(net, edge, x, y, s.Interpolation, s.Method) / h.ZStep);
                    // Compared before the clamp, so a lower height leaves the cell alone and a
                    // value of 40000 is stored as 32767.
                    if (v > row[j]) row[j] = int16_t(std::clamp(v, -32766.0, 32767.0));
                }
        });
    if (e != TGeneratorInputError::None) return e;
    // Has to come before the smoothing, which would otherwise mix in the columns that were
    // skipped.
    if (step > 1) FillGapsAlongRows(grid, step);
    // Smoothing reaches three points out at most, however many passes it makes.
    for (int32_t pass = 0; pass < std::clamp<int32_t>(s.Smoothing, 0, 5); ++pass)
        SmoothGeneratorGrid(grid, std::min<int32_t>(s.Smoothing, 3));
    return e;
}

} // namespace vumo
