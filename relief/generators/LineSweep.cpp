// The line sweep's kernel: the both-sided sweep through the profile sweep, and the one-sided sweep
// with its bands beside the segments, the sectors at the outer side of turns and the quarter discs
// at open ends.
#include "relief/generators/LineSweep.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr double kFullTurn = 6.283185307179586;

inline void PutMax(int16_t& cell, double h, double zStep) {
    const double v = std::clamp(RoundHalfEven(h / zStep), -32766.0, 32767.0);
    if (v > cell) cell = int16_t(v);
}

// The segments of the whole selection (a line and the record before it) bucketed in square cells,
// each cell listing, in record order, the segments that come within the reach of any of its
// points: the nearest one found in a cell is the nearest of the whole list, ties included.
class TSegmentCells {
  public:
    TSegmentCells(const std::vector<TVectorRecord>& r, double reach) : r_(r), reach_(reach) {
        double x1 = 1e30, y1 = 1e30, x2 = -1e30, y2 = -1e30;
        for (const TVectorRecord& p : r)
            x1 = std::min(x1, double(p.X)), y1 = std::min(y1, double(p.Y)),
            x2 = std::max(x2, double(p.X)), y2 = std::max(y2, double(p.Y));
        if (r.empty()) return;
        x0_ = x1 - reach, y0_ = y1 - reach;
        size_ = std::max({reach, (x2 - x1 + 2 * reach) / 512, (y2 - y1 + 2 * reach) / 512, 1e-3});
        nx_ = int32_t((x2 - x1 + 2 * reach) / size_) + 1;
        ny_ = int32_t((y2 - y1 + 2 * reach) / size_) + 1;
        cells_.resize(size_t(nx_) * size_t(ny_));
        for (size_t i = 1; i < r.size(); ++i) {
            if (!IsLineOp(r[i].Op)) continue;
            const TVectorRecord &a = r[i - 1], &b = r[i];
            const int32_t c1 = CellX(std::min(+a.X, +b.X) - reach),
                          c2 = CellX(std::max(+a.X, +b.X) + reach);
            const int32_t k1 = CellY(std::min(+a.Y, +b.Y) - reach),
                          k2 = CellY(std::max(+a.Y, +b.Y) + reach);
            for (int32_t k = k1; k <= k2; ++k)
                for (int32_t c = c1; c <= c2; ++c)
                    cells_[size_t(k) * size_t(nx_) + size_t(c)].push_back(int32_t(i));
        }
    }
    // The line record of the nearest segment whose foot from (x, y) lies on it, closer than the
    // reach; -1 for none. d2 its squared distance.
    int32_t Nearest(double x, double y, float& d2) const {
        if (cells_.empty()) return -1;
        const double fx = (x - x0_) / size_, fy = (y - y0_) / size_;
        if (!(fx >= 0 && fy >= 0 && fx < nx_ && fy < ny_)) return -1;
        const std::vector<int32_t>& list = cells_[size_t(fy) * size_t(nx_) + size_t(fx)];
        int32_t best = -1;
        const float limit = float(reach_ * reach_);
        for (int32_t i : list) {
            bool on = false;
            const float e =
                PointSegmentDistanceSq(r_[size_t(i) - 1], r_[size_t(i)], float(x), float(y), on);
            if (!on || !(e < limit)) continue;
            if (best < 0 || e < d2) best = i, d2 = e;
        }
        return best;
    }

  private:
    int32_t CellX(double x) const {
        return std::clamp(int32_t(std::floor((x - x0_) / size_)), 0, nx_ - 1);
    }
    int32_t CellY(double y) const {
        return std::clamp(int32_t(std::floor((y - y0_) / size_)), 0, ny_ - 1);
    }
    const std::vector<TVectorRecord>& r_;
    double reach_, x0_ = 0, y0_ = 0, size_ = 1;
    int32_t nx_ = 0, ny_ = 0;
    std::vector<std::vector<int32_t>> cells_;
};

struct TOneSide {
    const std::vector<TVectorRecord>& Records;
    const TProfileCurve& Curve;
    bool Right;
    float Base;
    TGeneratorGrid& Grid;
    TSegmentCells Cells;
};

// The points of the disc of the profile's length around v that lie in the sector turning from
// the direction a by the angle sweep (clockwise when cw), each at its sample plus the base.
void FillSector(TOneSide& o, const TVectorRecord& v, double ax, double ay, double sweep, bool cw) {
    const TReliefHeader& h = o.Grid.Header;
    const TProfileCurve& c = o.Curve;
    const double L = c.Length, L2 = L * L, a0 = std::atan2(ay, ax);
    TExtentsPairH2R box{};
    box.Min = {0, float(v.X - L), float(v.Y - L)};
    box.Max = {0, float(v.X + L), float(v.Y + L)};
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, box);
    for (float y = first; y >= last;) {
        const double dy = double(y) - v.Y, dy2 = dy * dy;
        if (dy2 <= L2) {
            const double half = std::sqrt(L2 - dy2);
            const double a = std::trunc((v.X - half - h.OriginX) / h.PitchX);
            const double b = RoundHalfEven((v.X + half - h.OriginX) / h.PitchX);
            if (a < o.Grid.Columns && b >= 0) {
                int16_t* row = o.Grid.Row(SelectGridRow(o.Grid, y));
                const int32_t c2 = int32_t(std::min(b, double(o.Grid.Columns - 1)));
                for (int32_t col = int32_t(std::max(a, 0.0)); col <= c2; ++col) {
                    const double dx = double(h.OriginX) + double(col) * h.PitchX - v.X;
                    const double d2 = dx * dx + dy2;
                    if (d2 > L2) continue;
                    double turn = std::atan2(dy, dx) - a0;
                    if (cw) turn = -turn;
                    turn = std::fmod(turn + 2 * kFullTurn, kFullTurn);
                    if (d2 > 0 && turn > sweep + 1e-9 && turn < kFullTurn - 1e-9) continue;
                    const int32_t k =
                        std::min(int32_t(std::sqrt(d2) / c.Step), kProfileSamples - 1);
                    PutMax(row[col], double(c.Samples[size_t(k)]) + o.Base, h.ZStep);
                }
            }
        }
        const float next = y - h.PitchY;
        if (!(next < y)) break;
        y = next;
    }
}

// The band of the segment p0-p1 on the chosen side: each point takes the profile at its distance
// from the nearest segment it lies beside on that side.
void FillSideBand(TOneSide& o, const TVectorRecord& p0, const TVectorRecord& p1, double nx,
                  double ny) {
    const TReliefHeader& h = o.Grid.Header;
    const TProfileCurve& c = o.Curve;
    const float cx[4] = {p0.X, p1.X, float(p1.X + nx), float(p0.X + nx)};
    const float cy[4] = {p0.Y, p1.Y, float(p1.Y + ny), float(p0.Y + ny)};
    ScanSweepBand(h, cx, cy, [&](float y, double left, double right) {
        const double a = RoundHalfEven((left - h.OriginX) / h.PitchX);
        double b = RoundHalfEven((right - h.OriginX) / h.PitchX) + 1;
        if (!(a < o.Grid.Columns) || !(b >= 0)) return;
        b = std::min(b, double(o.Grid.Columns - 1));
        int16_t* row = o.Grid.Row(SelectGridRow(o.Grid, y));
        for (int32_t col = int32_t(std::max(a, 0.0)); col <= int32_t(b); ++col) {
            const double x = double(h.OriginX) + double(col) * h.PitchX;
            float d2 = 0;
            const int32_t s = o.Cells.Nearest(x, y, d2);
            if (s < 0) continue;
            const TVectorRecord &a0 = o.Records[size_t(s) - 1], &a1 = o.Records[size_t(s)];
            const bool left =
                (double(a1.X) - a0.X) * (double(y) - a0.Y) - (double(a1.Y) - a0.Y) * (x - a0.X) >=
                0;
            if (left == o.Right) continue;
            const double d = std::sqrt(double(d2));
            if (d >= c.Length) continue;
            const int32_t k = std::min(int32_t(d / c.Step), kProfileSamples - 2);
            const double hgt =
                c.Samples[size_t(k)] + (d - double(k) * c.Step) / c.Step *
                                           (c.Samples[size_t(k) + 1] - c.Samples[size_t(k)]);
            if (hgt > 0) PutMax(row[col], hgt + o.Base, h.ZStep);
        }
    });
}

} // namespace

TSweepEnd SweepProfileOneSide(const std::vector<TVectorRecord>& records, const TProfileCurve& curve,
                              bool right, bool roundEnds, float base, TGeneratorGrid& grid,
                              TProgress& progress) {
    const TReliefHeader& h = grid.Header;
    if (ProfileCurveEmpty(curve) || grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchX > 0) ||
        !(h.PitchY > 0) || !(h.ZStep > 0))
        return TSweepEnd::Done;
    const double L = curve.Length, w = right ? -L : L;
    const double least = (double(h.PitchX) + h.PitchY) / 4;
    TOneSide o{records, curve, right, base, grid, TSegmentCells(records, L + 1)};
    const int32_t n = int32_t(records.size());
    if (n > 100) progress.Begin(n);
    // The unit normal to the left of a segment; false for a segment too short for a band.
    auto normal = [&](const TVectorRecord& a, const TVectorRecord& b, double& ux, double& uy) {
        const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, len = std::hypot(dx, dy);
        if (!(len > least)) return false;
        ux = -dy / len, uy = dx / len;
        return true;
    };
    // The sector at vertex v between the band ending there and the band leaving it, where the
    // path turns away from the side (left side: a right turn or straight on).
    auto sector = [&](const TVectorRecord& a, const TVectorRecord& v, const TVectorRecord& b) {
        double ux = 0, uy = 0, vx = 0, vy = 0;
        if (!normal(a, v, ux, uy) || !normal(v, b, vx, vy)) return;
        const double cross =
            (double(v.X) - a.X) * (double(b.Y) - v.Y) - (double(v.Y) - a.Y) * (double(b.X) - v.X);
        if (right ? !(cross > 0) : cross > 0) return;
        // From the previous band's corner to the next one's: clockwise on the left side.
        const double sx = right ? -ux : ux, sy = right ? -uy : uy;
        const double ex = right ? -vx : vx, ey = right ? -vy : vy;
        double turn = std::atan2(ey, ex) - std::atan2(sy, sx);
        if (!right) turn = -turn;
        turn = std::fmod(turn + 2 * kFullTurn, kFullTurn);
        FillSector(o, v, sx, sy, turn, !right);
    };
    int32_t i = 0;
    while (i < n) {
        // One path: from a move or point to the next one.
        int32_t end = i + 1;
        while (end < n && records[size_t(end)].Op != OpMove && records[size_t(end)].Op != OpPoint)
            ++end;
        std::vector<int32_t> points{i}; // the path's points that segments join
        for (int32_t k = i + 1; k < end; ++k)
            if (IsLineOp(records[size_t(k)].Op)) points.push_back(k);
        const size_t m = points.size();
        const bool closed = m > 1 && SamePointXYAlt(records[size_t(points.front())],
                                                    records[size_t(points.back())]);
        for (size_t k = 1; k < m; ++k) {
            const TVectorRecord &p0 = records[size_t(points[k - 1])],
                                &p1 = records[size_t(points[k])];
            double ux = 0, uy = 0;
            if (normal(p0, p1, ux, uy)) {
                const double dx = uy, dy = -ux; // along the segment
                if (roundEnds && !closed && k == 1)
                    FillSector(o, p0, -dx, -dy, kFullTurn / 4, !right);
                FillSideBand(o, p0, p1, w * ux, w * uy);
                if (roundEnds && !closed && k + 1 == m)
                    FillSector(o, p1, right ? -ux : ux, right ? -uy : uy, kFullTurn / 4, !right);
            }
            if (k + 1 < m)
                sector(p0, p1, records[size_t(points[k + 1])]);
            else if (closed && m > 2)
                sector(p0, p1, records[size_t(points[1])]);
            if (progress.Cancelled()) return TSweepEnd::Cancelled;
            if (n > 100) progress.Step(points[k]);
        }
        i = end;
    }
    FillGapsAlongRows(grid, 2);
    FillGapsAlongColumns(grid, 2);
    return TSweepEnd::Done;
}

TSweepEnd RasterizeLineSweepGrid(const std::vector<TVectorRecord>& records,
                                 const TProfileCurve& curve, int16_t side, bool roundEnds,
                                 float base, bool subtractMax, TGeneratorGrid& grid,
                                 TProgress& progress) {
    if (side > 0)
        return SweepProfileOneSide(records, curve, side == SweepRightSide, roundEnds, base, grid,
                                   progress);
    if (records.size() < 2) return TSweepEnd::Done;
    if (records.size() == 2 && SamePointXY(records[0], records[1])) {
        if (ProfileCurveEmpty(curve)) return TSweepEnd::Done;
        TVectorRecord at = records[0];
        at.Z = 0;
        StampProfileDisc(at, curve, ProfileSweepSettings(curve, false, base, false), grid);
        return TSweepEnd::Done;
    }
    return SweepSpverlProfile(records.data(), int32_t(records.size()), curve, roundEnds, base,
                              subtractMax, grid, progress);
}

} // namespace vumo
