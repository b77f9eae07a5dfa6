// The surface generator's kernel: the net built over the contours, the linear height between the
// net's rows, the spline lattice and the grid filled inside the contours.
#include "relief/generators/Surface.h"

#include "platform/CurveMath.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Heights are held to the int16 range without taking the empty value.
int16_t GridHeight(double z, float zStep) {
    // The value is clamped while still a double, so a huge height cannot overflow the cast. A
    // height of 1.25 at a step of 0.5 is 2.5 steps and becomes 2, the even neighbour. zStep must
    // be above 0, which RasterizeSurfaceGrid checks first.
    return int16_t(std::clamp(RoundHalfEven(z / zStep), -32766.0, 32767.0));
}

} // namespace

// A row takes one record more than it has columns, for its leading move: 2 rows of 3 columns need
// 8 records. Surplus records do no harm.
bool TSurfaceNet::Complete() const {
    return Columns >= 1 && Rows >= 1 && Records.size() >= size_t(Rows) * size_t(Columns + 1);
}

// The net reaches 5 percent beyond the bounds on each side: from 0 to 100 it starts at -5 and is
// 110 wide. Points at the contours' edge thus still have net lines on both sides, which the linear
// height needs.
TSurfaceNetFrame SurfaceNetFrame(const TExtentsPairH2R& b) {
    const float spanX = b.Max.X - b.Min.X, spanY = b.Max.Y - b.Min.Y;
    return {b.Min.X - 0.05f * spanX, b.Min.Y - 0.05f * spanY, 1.1f * spanX, 1.1f * spanY};
}

// A size of 110 at a spacing of 10 gives 11. A spacing of 0 or less counts as 0 and so gives the
// least count, and a largest value below that least is raised to it.
int16_t SurfaceNetCount(float size, float spacing, int16_t largest) {
    const double n = spacing > 0 ? RoundHalfEven(double(size) / spacing) : 0;
    if (n <= 2) return kSurfaceNetMin;
    return int16_t(std::min(n, double(std::max(largest, kSurfaceNetMin))));
}

// Both counts must be at least 2, because the steps divide by the count less one: 11 columns over
// 110 lie 11 apart. An empty height function gives a flat net at 0.
TSurfaceNet BuildSurfaceNet(const TSurfaceNetFrame& f, int16_t columns, int16_t rows,
                            const std::function<float(float, float)>& height) {
    TSurfaceNet net;
    net.Columns = columns, net.Rows = rows;
    const float dx = f.SizeX / float(columns - 1), dy = f.SizeY / float(rows - 1);
    for (int32_t r = 0; r < rows; ++r) {
        const float y = f.Y0 + float(r) * dy;
        // The move stands on the row's first point and separates the row from the one before. It
        // is an extra record, so column c follows c + 1 places after it.
        net.Records.push_back({OpMove, f.X0, y, 0});
        for (int32_t c = 0; c < columns; ++c) {
            const float x = f.X0 + float(c) * dx;
            net.Records.push_back({OpLine3D, x, y, height ? height(x, y) : 0.0f});
        }
    }
    return net;
}

TSurfaceNet SurfaceNetFromRecords(std::vector<TVectorRecord> records, int16_t columns,
                                  int16_t rows) {
    TSurfaceNet net;
    // Records beyond the cap are dropped. Too few are not refused here; Complete tells them when
    // the net is used.
    if (records.size() > size_t(kSurfaceNetRecordCap)) records.resize(kSurfaceNetRecordCap);
    net.Columns = columns, net.Rows = rows;
    net.Records = std::move(records);
    return net;
}

// ---- Linear ------------------------------------------------------------------------------------

std::optional<double> SurfaceLinearHeight(const TSurfaceNet& net, double x, double y) {
    // The vertical line at x is crossed with the net's rows, and the height is interpolated
    // between the nearest crossings above and below y. With 2 at y 10 and 4 at y 20, a point at y
    // 15 gets 3.
    const std::vector<TVectorRecord>& r = net.Records;
    // A line through a vertex would count its two segments once each or not at all.
    for (int retry = 0; retry <= 10; ++retry) {
        // The shift of 0.0001 is ten times this tolerance, so one usually clears the vertex. After
        // ten shifts the search goes on with x as it is.
        const bool onVertex = std::any_of(r.begin(), r.end(), [x](const TVectorRecord& v) {
            return std::fabs(double(v.X) - x) <= 0.00001;
        });
        if (!onVertex) break;
        if (retry == 10) break;
        x -= 0.0001;
    }
    double aboveY = 9999, belowY = -9999, aboveZ = 0, belowZ = 0;
    bool above = false, below = false;
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        // A segment that ends in a move is the jump to the next row, not a line of the net.
        if (r[i + 1].Op == OpMove) continue;
        const double xa = r[i].X, xb = r[i + 1].X;
        // This skips the piece from a row's move to its first point, which share their X, and
        // keeps the division below from dividing by 0.
        if (xa == xb) continue;
        const double t = (x - xa) / (xb - xa);
        // Written as a negation so that a t that is not a number is skipped too.
        if (!(t > 0 && t < 1)) continue;
        const double cy = r[i].Y + t * (double(r[i + 1].Y) - r[i].Y);
        const double cz = r[i].Z + t * (double(r[i + 1].Z) - r[i].Z);
        // A crossing exactly at y counts as above. As the one below is strictly lower, the divisor
        // of the final interpolation stays above 0.
        if (cy >= y) {
            if (cy < aboveY) aboveY = cy, aboveZ = cz, above = true;
        } else if (cy > belowY) {
            belowY = cy, belowZ = cz, below = true;
        }
    }
    // Outside the net there is no height, and the caller leaves the grid point alone.
    if (!above || !below) return std::nullopt;
    return belowZ + (aboveZ - belowZ) * (y - belowY) / (aboveY - belowY);
}

// ---- Spline lattice ----------------------------------------------------------------------------

std::vector<TVectorRecord> SmoothSurfaceCurve(const std::vector<TVectorRecord>& points) {
    constexpr int16_t kSpanSegments = 20;
    // There is room for 20 records per point and one more, 81 for 4 points; afterwards the vector
    // is cut to the count that was filled.
    std::vector<TVectorRecord> out(points.size() * kSpanSegments + 1);
    int32_t count = 0;
    InterpolateSplinePoints(points.data(), int32_t(points.size()), kSpanSegments, count, out.data(),
                            int32_t(out.size()));
    out.resize(size_t(std::max(count, 0)));
    return out;
}

namespace {

// One line cuts all the column curves, so it has to keep clear of the vertices of every one of
// them.
bool VertexOnLine(const std::vector<std::vector<TVectorRecord>>& curves, double y) {
    for (const auto& c : curves)
        for (const TVectorRecord& v : c)
            if (std::fabs(double(v.Y) - y) <= 0.00001) return true;
    return false;
}

// The first crossing of the curve with the horizontal line at y.
bool CrossCurve(const std::vector<TVectorRecord>& c, double y, double& x, double& z) {
    for (size_t k = 0; k + 1 < c.size(); ++k) {
        const double ys = c[k].Y, ye = c[k + 1].Y;
        if (ys == ye) continue;
        const double t = (y - ys) / (ye - ys);
        // Both ends are excluded, so a line through a vertex would find neither neighbouring
        // segment. The caller therefore shifts its line off the vertices first. Without a crossing
        // x and z stay untouched.
        if (!(t > 0 && t < 1)) continue;
        x = c[k].X + t * (double(c[k + 1].X) - c[k].X);
        z = c[k].Z + t * (double(c[k + 1].Z) - c[k].Z);
        return true;
    }
    return false;
}

} // namespace

TSurfaceLattice BuildSurfaceLattice(const TSurfaceNet& net, const TExtentsPairH2R& b) {
    TSurfaceLattice l;
    if (!net.Complete() || net.Columns < 2 || net.Rows < 2) return l;
    // Each span between net lines gets 20 samples: 6 columns give 100. The samples include both
    // edges, hence the division by the count less one, here 99.
    l.NX = 20 * net.Columns - 20, l.NY = 20 * net.Rows - 20;
    l.XMin = b.Min.X, l.YMin = b.Min.Y;
    const double xMax = b.Max.X, yMax = b.Max.Y;
    l.XStep = (xMax - l.XMin) / double(l.NX - 1);
    l.YStep = (yMax - l.YMin) / double(l.NY - 1);
    // One row and one column more than there are samples, because the lookup also reads the
    // neighbours at NX and NY. These spare cells stay 0.
    l.Z.assign(size_t(l.NX + 1) * size_t(l.NY + 1), 0.0f);
    // Bounds without width or height leave zeros and a step of 0. The lookup then returns no
    // number and the grid keeps its point.
    if (!(l.XStep > 0) || !(l.YStep > 0)) return l;
    std::vector<std::vector<TVectorRecord>> columns(size_t(net.Columns));
    // The surface is splined in two passes: first along each net column in Y, then across the
    // columns on every lattice line, through the points where that line cuts the smoothed columns.
    for (int32_t c = 0; c < net.Columns; ++c) {
        std::vector<TVectorRecord> points;
        for (int32_t r = 0; r < net.Rows; ++r) points.push_back(net.At(r, c));
        columns[size_t(c)] = SmoothSurfaceCurve(points);
    }
    std::vector<TVectorRecord> section;
    for (int32_t i = 1; i <= l.NY; ++i) {
        const double y = l.YMin + double(i - 1) * l.YStep;
        double line = y;
        if (i == 1)
            line += 0.0001;
        else if (i == net.Rows - 1)
            line -= 0.0001;
        // The first line moves up and the others down, at most ten times. Only the cut is shifted;
        // the section's points keep the true y.
        for (int retry = 0; retry < 10 && VertexOnLine(columns, line); ++retry)
            line += i == 1 ? 0.0001 : -0.0001;
        section.clear();
        for (int32_t c = 0; c < net.Columns; ++c) {
            double x = 0, z = 0;
            // A column that the line misses still gives a point, with height 0, so the section has
            // one for each column.
            if (!CrossCurve(columns[size_t(c)], line, x, z)) {
                x = net.At(i < net.Rows / 2 ? 0 : net.Rows - 1, c).X;
                z = 0;
            }
            section.push_back({OpLine3D, float(x), float(y), float(z)});
        }
        // The section must span the whole width that is sampled, so a gap on the left is closed
        // with a point of height 0.
        if (section.front().X > l.XMin)
            section.insert(section.begin(), {OpLine3D, float(l.XMin), float(y), 0});
        // On the right a gap above 0.002 gets its own point, while for a smaller one the last
        // point is moved, which avoids two nearly coincident points. Both end 0.001 past the edge
        // so that the last sample lies inside.
        if (section.back().X < xMax - 0.002)
            section.push_back({OpLine3D, float(xMax + 0.001), float(y), 0});
        else if (section.back().X < xMax)
            section.back().X = float(xMax + 0.001);
        std::vector<TVectorRecord> curve = SmoothSurfaceCurve(section);
        if (curve.back().X <= xMax) curve.back().X = float(xMax + 0.001);
        // The search restarts for each lattice line, as its samples begin again at the left edge.
        size_t k = 0;
        for (int32_t j = 1; j <= l.NX; ++j) {
            const double sx = l.XMin + double(j - 1) * l.XStep;
            // The samples rise, so the search goes on from where the last one ended.
            while (k < curve.size() && curve[k].X < sx) ++k;
            double z = 0;
            if (k >= curve.size())
                z = curve.back().Z;
            else if (k == 0 || curve[k].X == curve[k - 1].X)
                z = curve[k].Z;
            else {
                // Between X 2 with height 1 and X 4 with height 3, a sample at 3 gets 2. The cases
                // before this one catch a missing left neighbour and equal X, which would divide
                // by 0.
                const TVectorRecord &a = curve[k - 1], &bb = curve[k];
                z = a.Z + (sx - a.X) / (double(bb.X) - a.X) * (double(bb.Z) - a.Z);
            }
            // X is the outer index, and the lookup must agree with that. With NY 100, sample j 3
            // on line i 5 goes to 2 * 101 + 4 = 206.
            l.Z[size_t(j - 1) * size_t(l.NY + 1) + size_t(i - 1)] = float(z);
        }
    }
    return l;
}

// The four samples around the point are blended by its place in their cell. Points outside the
// lattice use the nearest edge cell and are extrapolated from it.
double SurfaceLatticeHeight(const TSurfaceLattice& l, double x, double y) {
    if (l.NX < 1 || l.NY < 1) return 0;
    const double u = (x - l.XMin) / l.XStep, v = (y - l.YMin) / l.YStep;
    if (!std::isfinite(u) || !std::isfinite(v)) return std::nan("");
    // A u of 2.25 gives e 3, so the cell runs from sample 2 to 3 and dx is 0.25. The limit is
    // applied before the cast, which a huge u would overflow. On the last sample dx is 0, so the
    // spare column has no weight.
    int32_t e = u < 0 ? 1 : int32_t(std::min(std::trunc(u) + 1, double(l.NX)));
    int32_t f = v < 0 ? 1 : int32_t(std::min(std::trunc(v) + 1, double(l.NY)));
    const double dx = u - (e - 1), dy = v - (f - 1);
    const double z00 = l.At(e - 1, f - 1), z10 = l.At(e, f - 1);
    const double z01 = l.At(e - 1, f), z11 = l.At(e, f);
    return (z00 * (1 - dx) + z10 * dx) * (1 - dy) + (z01 * (1 - dx) + z11 * dx) * dy;
}

// ---- The net view ------------------------------------------------------------------------------

std::vector<TSurfaceViewPoint> ProjectSurfaceNet(const TSurfaceNet& net, float rotation, float tilt,
                                                 int x1, int y1, int x2, int y2) {
    std::vector<TSurfaceViewPoint> out;
    if (!net.Complete()) return out;
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30, minZ = 1e30, maxZ = -1e30;
    for (int32_t r = 0; r < net.Rows; ++r)
        for (int32_t c = 0; c < net.Columns; ++c) {
            const TVectorRecord& p = net.At(r, c);
            minX = std::min(minX, double(p.X)), maxX = std::max(maxX, double(p.X));
            minY = std::min(minY, double(p.Y)), maxY = std::max(maxY, double(p.Y));
            minZ = std::min(minZ, double(p.Z)), maxZ = std::max(maxZ, double(p.Z));
        }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const double a = double(rotation) * M_PI / 180, t = double(tilt) * M_PI / 180;
    // The point is turned about the centre of the bounds and then tilted: at tilt 0 the net is
    // seen from above and Z has no effect, at 90 degrees only Z sets the height.
    auto project = [&](double x, double y, double z) {
        const double dx = x - cx, dy = y - cy;
        const double rx = cx + dx * std::cos(a) - dy * std::sin(a);
        const double ry = cy + dx * std::sin(a) + dy * std::cos(a);
        return TSurfaceViewPoint{rx, ry * std::cos(t) + z * std::sin(t)};
    };
    // The box is fitted to the eight corners of the points' bounds.
    double loX = 1e30, hiX = -1e30, loY = 1e30, hiY = -1e30;
    for (double x : {minX, maxX})
        for (double y : {minY, maxY})
            for (double z : {minZ, maxZ}) {
                const TSurfaceViewPoint v = project(x, y, z);
                // The projection is linear, so no net point can fall outside the bounds of the
                // projected corners.
                loX = std::min(loX, v.X), hiX = std::max(hiX, v.X);
                loY = std::min(loY, v.Y), hiY = std::max(hiY, v.Y);
            }
    // The floor keeps the scale finite when the net is seen edge on or has no extent.
    const double spanX = std::max(hiX - loX, 1e-9), spanY = std::max(hiY - loY, 1e-9);
    // One scale serves both directions to keep the proportions. A span of 100 by 50 in a box of
    // 400 by 300 allows 4 and 6 and takes 4, leaving 50 free above and below.
    const double scale = std::min(double(x2 - x1) / spanX, double(y2 - y1) / spanY);
    const double ox = x1 + (double(x2 - x1) - spanX * scale) / 2;
    const double oy = y2 - (double(y2 - y1) - spanY * scale) / 2;
    for (int32_t r = 0; r < net.Rows; ++r)
        for (int32_t c = 0; c < net.Columns; ++c) {
            const TVectorRecord& p = net.At(r, c);
            const TSurfaceViewPoint v = project(p.X, p.Y, p.Z);
            // Screen Y runs downward, so the height is subtracted from the lower edge. The result
            // holds the vertices row by row without the moves.
            out.push_back({ox + (v.X - loX) * scale, oy - (v.Y - loY) * scale});
        }
    return out;
}

// ---- The grid ----------------------------------------------------------------------------------

TGeneratorInputError RasterizeSurfaceGrid(TGeneratorGrid& grid,
                                          const std::vector<TVectorRecord>& contours,
                                          const TExtentsPairH2R& bounds, const TSurfaceNet& net,
                                          uint8_t interpolation, float base, TProgress& progress,
                                          int threads) {
    const TReliefHeader& h = grid.Header;
    // Missing input is no error: the grid stays as it is. The height step is checked here because
    // GridHeight divides by it.
    if (contours.size() < 2 || grid.Rows <= 0 || grid.Columns <= 0 || !(h.ZStep > 0) ||
        !net.Complete())
        return TGeneratorInputError::None;
    const bool spline = interpolation == SurfaceSpline;
    TSurfaceLattice lattice;
    // The lattice is built once before the scan. The row callback only reads it and the net, and
    // writes only to the row it is given, so rows do not depend on one another.
    if (spline) lattice = BuildSurfaceLattice(net, bounds);
    return ScanContourRows(grid, contours.data(), int32_t(contours.size()), bounds,
                           TRowScanCrossingRule::Fail, progress, threads,
                           [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
                               for (const TColumnSpan& s : spans)
                                   for (int32_t j = s.First; j <= s.Last; ++j) {
                                       const double x = double(j) * h.PitchX + h.OriginX;
                                       std::optional<double> z;
                                       if (spline)
                                           z = SurfaceLatticeHeight(lattice, x, y);
                                       else
                                           z = SurfaceLinearHeight(net, x, y);
                                       // A net of damaged heights leaves the point as it is.
                                       if (z && std::isfinite(*z + base))
                                           row[j] = GridHeight(*z + base, h.ZStep);
                                   }
                           });
}

} // namespace vumo
