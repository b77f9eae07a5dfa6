/*
 * Resamples a tool's side profile into evenly spaced heights and raises the cells of a height grid
 * where that tool passes along path records. RasterizeToolPath turns the records into one list of
 * stamps, then lets bands of rows work through it side by side. For each stamp a band sweeps the
 * flat segment, if it is one, and adds the round foot at its end. Both routes end in
 * PutToolHeight, which keeps the larger value, so stamps may overlap in any order.
 */
#include "relief/generators/ToolStamping.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/RowBands.h"
#include "relief/generators/ProfileSweep.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// Expects the points in order of rising X, since the search for the enclosing pair moves forward
// and does not go back. The curve is emptied first, so a false return leaves no old samples
// behind.
bool ToolProfileCurveFromPoints(const std::vector<TVectorRecord>& points,
                                TToolProfileCurve& curve) {
    curve = TToolProfileCurve{};
    if (points.size() < 2) return false;
    float length = 0;
    for (const TVectorRecord& p : points) length = std::max(length, +p.X);
    if (!(length > 0)) return false;
    curve.Length = length;
    curve.Step = length / static_cast<float>(kToolProfileSamples - 1);
    // Taken from the last point in the list, whatever its X; SweepToolFlat uses it for grid points
    // at or beyond Length.
    curve.EndHeight = points.back().Y;
    size_t k = 1;
    for (int i = 0; i < kToolProfileSamples; ++i) {
        const float x = i * curve.Step;
        while (k + 1 < points.size() && points[k].X < x) ++k;
        const TVectorRecord& a = points[k - 1];
        const TVectorRecord& b = points[k];
        const float dx = b.X - a.X;
        // A vertical step in the profile has no width to divide by and takes the height of its
        // second point. The clamp makes a profile that starts at X 2 level from 0 to 2.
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

// One stamp: a disc at A (Flat false) or a flat sweep from A to B followed by the disc at B, at
// the tool tip's height Z.
struct TStamp {
    // A disc is placed by ax, ay; bx, by are read for flat sweeps alone, so sloping steps leave
    // them 0.
    float ax, ay, bx, by, z;
    bool flat;
};

// The stamps of the records: a plunge at a raised path start, flat segments swept whole, sloping
// ones cut into equal steps of at most `step` with a disc at each step's end.
std::vector<TStamp> CollectStamps(const TVectorRecord* r, int32_t count, float step, float pitch) {
    std::vector<TStamp> stamps;
    stamps.reserve(static_cast<size_t>(count));
    if (!(step > 0)) step = pitch;
    bool have = false;
    TVectorRecord previous{};
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& c = r[i];
        if (c.Op == OpMove || c.Op == OpArc || c.Op == OpPoint) {
            previous = c, have = true;
            continue;
        }
        if ((c.Op != OpLine && c.Op != OpLine3D) || !have) continue;
        const TVectorRecord& p = previous;
        // Needed for the first segment after a move; a later one starts where the segment before
        // it has left a disc.
        if (p.Op == OpMove && p.Z > 0) stamps.push_back({p.X, p.Y, p.X, p.Y, p.Z, false});
        if (p.Z == c.Z) {
            stamps.push_back({p.X, p.Y, c.X, c.Y, c.Z, true});
        } else {
            const double dx = double(c.X) - p.X, dy = double(c.Y) - p.Y, dz = double(c.Z) - p.Z;
            // A slope of length 10 with a step of 4 gives trunc(2.5) + 1 = 3 steps of 3.33. A
            // purely vertical cut gives 1 step, a single disc at its end. The cap bounds the list
            // for huge lengths or tiny steps.
            const double n = std::min(std::trunc(std::hypot(dx, dy) / step) + 1, 1e7);
            for (double k = 1; k <= n; ++k) {
                const double t = k / n;
                stamps.push_back(
                    {float(p.X + t * dx), float(p.Y + t * dy), 0, 0, float(p.Z + t * dz), false});
            }
        }
        previous = c;
        previous.Op = OpLine3D;
    }
    return stamps;
}

// A grid index of a coordinate, held within the int range (far boxes reach beyond it).
int32_t Cell(double v) {
    return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

// The rows and columns one band of threads writes: its rows within the box.
struct TStampWindow {
    int32_t r1, r2, c1, c2;
    bool Holds(int32_t row) const { return row >= r1 && row <= r2; }
};

// Heights at or below the least height, and ones that are not a number, leave the cell alone. With
// a zStep of 0.01 a height of 1.234 becomes 123, while 400 would be 40000 and stops at 32767, the
// largest int16_t.
inline void PutToolHeight(int16_t& cell, double h, float zStep) {
    if (!(h > kSweepLeastHeight)) return;
    const double v = std::min(RoundHalfEven(h / zStep), 32767.0);
    if (v > cell) cell = static_cast<int16_t>(v);
}

// The tool's round foot at P: every point within its radius gets the tip height plus the tool's
// height at its distance (the sample below it).
void StampToolDisc(float px, float py, double base, const TToolProfileCurve& tool,
                   TGeneratorGrid& grid, const TStampWindow& w) {
    const TReliefHeader& h = grid.Header;
    const double L = tool.Length, L2 = L * L;
    TExtentsPairH2R box{};
    box.Min = {0, float(px - L), float(py - L)};
    box.Max = {0, float(px + L), float(py + L)};
    float first = 0, last = 0;
    GetRowScanRange(first, last, h, box);
    for (float y = first; y >= last;) {
        const double dy = double(y) - py, dy2 = dy * dy;
        const int32_t row = SelectGridRow(grid, y);
        // The first test keeps the square root from a negative value; the second keeps this thread
        // out of rows that another one writes.
        if (dy2 <= L2 && w.Holds(row)) {
            const double half = std::sqrt(L2 - dy2);
            // An edge at column 3.7 starts the loop at 3; the distance test inside then drops the
            // points outside the circle.
            const double a = std::trunc((px - half - h.OriginX) / h.PitchX);
            const double b = RoundHalfEven((px + half - h.OriginX) / h.PitchX);
            const int32_t c1 = std::max(w.c1, Cell(a)), c2 = std::min(w.c2, Cell(b));
            int16_t* cells = grid.Row(row);
            for (int32_t c = c1; c <= c2; ++c) {
                const double dx = double(h.OriginX) + double(c) * h.PitchX - px;
                const double d2 = dx * dx + dy2;
                if (d2 > L2) continue;
                // With Length 10 the Step is about 0.005, so a distance of 2.5 falls at 499.75 and
                // takes sample 499. The min keeps rounding at the rim from running past the last
                // sample.
                const int32_t k = std::min(static_cast<int32_t>(std::sqrt(d2) / tool.Step),
                                           kToolProfileSamples - 1);
                PutToolHeight(cells[c], base + tool.Samples[k], h.ZStep);
            }
        }
        const float next = y - h.PitchY;
        // Far from the origin a float may be too coarse to change by one pitch; without this test
        // the loop would not end.
        if (!(next < y)) break;
        y = next;
    }
}

// A flat segment: its band scanned like the profile sweep's, each point at the tip height plus
// the tool's height at its distance from the segment (interpolated; the end height beyond).
void SweepToolFlat(const TStamp& s, double base, const TToolProfileCurve& tool,
                   TGeneratorGrid& grid, const TStampWindow& w) {
    const TReliefHeader& h = grid.Header;
    const double dx = double(s.bx) - s.ax, dy = double(s.by) - s.ay;
    const double len2 = dx * dx + dy * dy;
    // Without a length there is no direction and t cannot be formed; the caller still stamps the
    // disc at the end point.
    if (!(len2 > 0)) return;
    float nx = 0, ny = 0;
    SegmentNormal(s.ax, s.ay, s.bx, s.by, tool.Length, nx, ny);
    const float cx[4] = {s.ax - nx, s.bx - nx, s.bx + nx, s.ax + nx};
    const float cy[4] = {s.ay - ny, s.by - ny, s.by + ny, s.ay + ny};
    const double L = tool.Length;
    ScanSweepBand(h, cx, cy, [&](float y, double left, double right) {
        const int32_t row = SelectGridRow(grid, y);
        if (!w.Holds(row)) return;
        // Both edges go to the nearest column, so a point may lie slightly beyond the tool's
        // radius; it is kept and gets EndHeight.
        const double a = RoundHalfEven((left - h.OriginX) / h.PitchX);
        const double b = RoundHalfEven((right - h.OriginX) / h.PitchX);
        const int32_t c1 = std::max(w.c1, Cell(a)), c2 = std::min(w.c2, Cell(b));
        int16_t* cells = grid.Row(row);
        const double qy = double(y) - s.ay;
        for (int32_t c = c1; c <= c2; ++c) {
            const double qx = double(h.OriginX) + double(c) * h.PitchX - s.ax;
            // For A (0,0), B (10,0) and the point (4,3) this is 40 / 100 = 0.4, the foot is (4,0)
            // and the distance 3. Outside 0..1 the nearer end counts.
            const double t = (qx * dx + qy * dy) / len2;
            double d = 0;
            if (t >= 0 && t <= 1)
                d = std::hypot(qx - t * dx, qy - t * dy);
            else
                d = std::min(std::hypot(qx, qy), std::hypot(qx - dx, qy - dy));
            double lift = tool.EndHeight;
            if (d < L) {
                // Stops one short of the last sample because the interpolation reads k + 1.
                const int32_t k =
                    std::min(static_cast<int32_t>(d / tool.Step), kToolProfileSamples - 2);
                lift = tool.Samples[k] + (d - k * double(tool.Step)) / tool.Step *
                                             (tool.Samples[k + 1] - tool.Samples[k]);
            }
            PutToolHeight(cells[c], base + lift, h.ZStep);
        }
    });
}

} // namespace

void RasterizeToolPath(const TVectorRecord* records, int32_t count, const TExtentsPair& box,
                       float step, TGeneratorGrid& grid, const TToolProfileCurve& profile,
                       float profileMax, int threads) {
    const TReliefHeader& h = grid.Header;
    if (!records || count <= 0 || grid.Rows <= 0 || grid.Columns <= 0 || !(profile.Step > 0) ||
        !(profile.Length > 0) || !(h.PitchX > 0) || !(h.PitchY > 0) || !(h.ZStep > 0))
        return;
    const std::vector<TStamp> stamps = CollectStamps(records, count, step, h.PitchX);
    if (stamps.empty()) return;
    // Rounding inwards keeps to points inside the box: with origin 0 and pitch 0.5, a box from 1.2
    // to 3.9 gives columns 3 to 7.
    const int32_t c1 = std::max(0, Cell(std::ceil((box.Min.X - h.OriginX) / h.PitchX)));
    const int32_t c2 =
        std::min(grid.Columns - 1, Cell(std::floor((box.Max.X - h.OriginX) / h.PitchX)));
    const int32_t r1 = std::max(0, Cell(std::ceil((box.Min.Y - h.OriginY) / h.PitchY)));
    const int32_t r2 =
        std::min(grid.Rows - 1, Cell(std::floor((box.Max.Y - h.OriginY) / h.PitchY)));
    if (c1 > c2 || r1 > r2) return;
    RunRowBands(grid.Rows, threads, [&](int32_t begin, int32_t end) {
        const TStampWindow w{std::max(r1, begin), std::min(r2, end - 1), c1, c2};
        if (w.r1 > w.r2) return;
        for (const TStamp& s : stamps) {
            // Puts the highest sample exactly at the tip level: with Z 5 and a maximum of 2 the
            // base is 3, and a sample of 0.5 gives 3.5.
            const double base = double(s.z) - profileMax;
            if (s.flat) SweepToolFlat(s, base, profile, grid, w);
            StampToolDisc(s.flat ? s.bx : s.ax, s.flat ? s.by : s.ay, base, profile, grid, w);
        }
    });
}

} // namespace vumo
