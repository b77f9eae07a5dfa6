/*
 * Turns points on a relief into depths and walks flat paths over it, handing the sampled depths to
 * a sink. Feed passes each line of some length to SampleSegment, which takes the number of cuts
 * from SegmentParts and the depth at each cut from TReliefDepthSampler::At. At locates the
 * surrounding cell, blends its corners and converts the height by the chosen reference, with rows
 * from a whole grid or from the pair LoadPair caches. State lasts between calls: the sampler keeps
 * its rows and largest depth, the walk its last point and pending path start.
 */
#include "relief/core/ReliefPathSampling.h"

#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// Longer segments than this many samples are not cut: they come only from broken paths.
constexpr double kMostLongerSideParts = 1e8;
// Longer segments are capped at this many parts, not reduced to one as with the longer side cut.
constexpr double kMostPerAxisParts = 1e7;

// With ZStep 0.01, height 600 lies 4 mm deep from a MaxHeight of 1000, and also 4 mm deep from
// Zero when ZOffset is -10 (10 - 6). With ZOffset 2, Zero gives -6 and ZOffset gives -8.
float DepthOf(const TReliefHeader& h, TDepthReference reference, float v) {
    switch (reference) {
    case TDepthReference::Top:
        return (float(h.MaxHeight) - v) * h.ZStep;
    case TDepthReference::Zero:
        return std::max(-h.ZOffset, 0.0f) - v * h.ZStep;
    case TDepthReference::ZOffset:
        break;
    }
    return -h.ZOffset - v * h.ZStep;
}

float FloatDepthOf(const TReliefHeader& h, TDepthReference reference, float v) {
    // Float heights are in mm: below the highest one, or below height zero.
    return reference == TDepthReference::Top ? h.ZMax - v : -v;
}

TDepthReference ReferenceOf(bool heightsAbsolute) {
    return heightsAbsolute ? TDepthReference::Zero : TDepthReference::Top;
}

bool IsEmptyHeight(int16_t v) {
    return v <= kEmptyReliefHeight;
}
bool IsEmptyHeight(float v) {
    return v <= kEmptyFloatHeight;
}

// The grid cell around a point: file rows R (at or below the point) and R1 (above it), columns C
// and C1, and the point's place between them.
struct TCell {
    int32_t C = 0, C1 = 0, R = 0, R1 = 0;
    float Fx = 0, Fy = 0;
};

// False off the relief: left of its first column or below its bottom row as well as beyond its
// last column or above its top row.
bool LocateCell(const TReliefHeader& h, float x, float y, TCell& cell) {
    const int32_t columns = h.Columns, rows = h.Rows;
    if (columns < 1 || rows < 1) return false;
    const float gx = (x - h.OriginX) / h.PitchX, gy = (y - h.OriginY) / h.PitchY;
    // Written as a negated test so that a NaN coordinate, which fails every comparison, is
    // rejected before the casts to integer.
    if (!(gx >= 0 && gy >= 0 && gx <= float(columns - 1) && gy <= float(rows - 1))) return false;
    int32_t c = int32_t(gx);
    const int32_t up = int32_t(gy);
    // Grid Y grows upwards while file rows count from the top: with 5 rows and gy 1.25, up is 1, R
    // is 3, R1 is 2 and Fy is 0.25.
    int32_t r = (rows - 1) - up;
    float fx = gx - float(c), fy = gy - float(up);
    // On the last column or the top row the cell before it holds the point at its far edge.
    if (c >= columns - 1 && columns > 1) c = columns - 2, fx = 1;
    if (r <= 0 && rows > 1) r = 1, fy = 1;
    // With a single column or row both indices name the same one, so the blend stays inside the
    // grid.
    cell = {c, std::min(c + 1, columns - 1), r, std::max(r - 1, 0), fx, fy};
    return true;
}

// The interpolated height in the cell between the rows low (R) and high (R1); false when its
// grid points are all empty.
template <class T> bool BlendCell(const T* low, const T* high, const TCell& cell, float& v) {
    const float fx = cell.Fx, fy = cell.Fy;
    const T p[4] = {low[cell.C], low[cell.C1], high[cell.C], high[cell.C1]};
    if (!IsEmptyHeight(p[0]) && !IsEmptyHeight(p[1]) && !IsEmptyHeight(p[2]) &&
        !IsEmptyHeight(p[3])) {
        const float a = float(p[0]) + (float(p[1]) - float(p[0])) * fx;
        const float b = float(p[2]) + (float(p[3]) - float(p[2])) * fx;
        v = a + (b - a) * fy;
        return true;
    }
    // Only the points that hold a height are weighed; none of them: no relief here.
    const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    float sum = 0, weight = 0;
    // A point exactly on an empty grid point gives its neighbours weight 0, so it has no height
    // even when they do. Halfway between a height of 100 and an empty point on the same row, the
    // sum 50 over the weight 0.5 gives 100.
    for (int i = 0; i < 4; ++i)
        if (!IsEmptyHeight(p[i]) && w[i] > 0) sum += w[i] * float(p[i]), weight += w[i];
    if (!(weight > 0)) return false;
    v = sum / weight;
    return true;
}

float GridDepth(const TReliefGrid& relief, TDepthReference reference, float x, float y) {
    const TReliefHeader& h = relief.Header;
    const bool isFloat = IsFloatGrid(h);
    const size_t held = isFloat ? relief.FloatRows.size() : relief.Rows.size();
    // Only the number of rows held is checked here; each row must hold Columns values.
    if (h.Rows < 1 || held < size_t(h.Rows)) return 0;
    TCell cell;
    if (!LocateCell(h, x, y, cell)) return 0;
    float v = 0;
    if (isFloat) {
        const std::vector<std::vector<float>>& rows = relief.FloatRows;
        if (!BlendCell(rows[size_t(cell.R)].data(), rows[size_t(cell.R1)].data(), cell, v))
            return 0;
        return FloatDepthOf(h, reference, v);
    }
    const std::vector<std::vector<int16_t>>& rows = relief.Rows;
    if (!BlendCell(rows[size_t(cell.R)].data(), rows[size_t(cell.R1)].data(), cell, v)) return 0;
    return DepthOf(h, reference, v);
}

} // namespace

float SampleReliefDepth(const TReliefGrid& relief, bool heightsAbsolute, float x, float y) {
    return GridDepth(relief, ReferenceOf(heightsAbsolute), x, y);
}

float ReliefHeightDepth(const TReliefHeader& h, bool heightsAbsolute, float height) {
    if (IsFloatGrid(h)) return FloatDepthOf(h, ReferenceOf(heightsAbsolute), height);
    return DepthOf(h, ReferenceOf(heightsAbsolute), height);
}

// Solves the depth formulas for the height: MaxHeight 1000, ZStep 0.01 and depth 4 give 600 again.
// ZStep must not be 0 for an int16 grid.
float ReliefDepthHeight(const TReliefHeader& h, bool heightsAbsolute, float depth) {
    if (IsFloatGrid(h)) return heightsAbsolute ? -depth : h.ZMax - depth;
    if (!heightsAbsolute) return float(h.MaxHeight) - depth / h.ZStep;
    return (std::max(-h.ZOffset, 0.0f) - depth) / h.ZStep;
}

float ReliefPointDepth(const TReliefGrid& relief, bool heightsAbsolute, int32_t column,
                       int32_t row) {
    const TReliefHeader& h = relief.Header;
    if (column < 0 || row < 0 || column >= h.Columns || row >= h.Rows) return 0;
    if (IsFloatGrid(h)) {
        if (relief.FloatRows.size() <= size_t(row)) return 0;
        const float v = relief.FloatRows[size_t(row)][size_t(column)];
        if (IsEmptyHeight(v)) return 0;
        return FloatDepthOf(h, ReferenceOf(heightsAbsolute), v);
    }
    if (relief.Rows.size() <= size_t(row)) return 0;
    const int16_t v = relief.Rows[size_t(row)][size_t(column)];
    if (IsEmptyHeight(v)) return 0;
    return DepthOf(h, ReferenceOf(heightsAbsolute), float(v));
}

// The header is copied but the grid is kept by pointer, so the grid must outlive the sampler.
TReliefDepthSampler::TReliefDepthSampler(const TReliefGrid& relief, TDepthReference reference,
                                         TRefine refine)
    : h_(relief.Header), grid_(&relief), reference_(reference), refine_(std::move(refine)) {}

TReliefDepthSampler::TReliefDepthSampler(const TReliefHeader& header, TReliefRowFetch fetch,
                                         TDepthReference reference)
    : h_(header), fetch_(std::move(fetch)), reference_(reference) {
    // The fetch writes straight into these buffers, so they need their full width before the first
    // read.
    high_.resize(h_.Columns);
    low_.resize(h_.Columns);
}

bool TReliefDepthSampler::LoadPair(int32_t lowRow, int32_t highRow) {
    // The lower row alone identifies the pair, because LocateCell always derives the upper row
    // from it.
    if (lowRow == low_row_) return true;
    auto load = [&](int32_t row, std::vector<int16_t>& into) {
        ++reads_;
        return fetch_(row, 0, h_.Columns, into.data());
    };
    bool ok;
    if (highRow == lowRow) { // a relief of one row
        ok = load(lowRow, low_);
        high_ = low_;
    } else if (low_row_ >= 0 && lowRow == low_row_ + 1) {
        // One row down: the old lower row is the new upper one.
        std::swap(high_, low_);
        ok = load(lowRow, low_);
    } else if (low_row_ >= 0 && lowRow == low_row_ - 1) {
        // One row up: the old upper row becomes the new lower one, and only the row above it is
        // read.
        std::swap(high_, low_);
        ok = load(highRow, high_);
    } else {
        ok = load(highRow, high_) && load(lowRow, low_);
    }
    // After a failed read the buffers may be swapped or half filled, so the pair is forgotten and
    // the next call reads afresh.
    low_row_ = ok ? lowRow : -1;
    return ok;
}

float TReliefDepthSampler::At(float x, float y) {
    float d = 0;
    if (grid_ != nullptr) {
        d = GridDepth(*grid_, reference_, x, y);
    } else {
        TCell cell;
        float v = 0;
        if (LocateCell(h_, x, y, cell) && LoadPair(cell.R, cell.R1) &&
            BlendCell(low_.data(), high_.data(), cell, v))
            d = DepthOf(h_, reference_, v);
    }
    // The refinement also sees the depth 0 of points off the relief, on empty cells or after a
    // failed read.
    if (refine_) d = refine_(x, y, d);
    largest_ = std::max(largest_, d);
    return d;
}

TSegmentSteps LongerSideSteps(const TReliefHeader& h, float toolSize) {
    // The unary plus makes temporary copies, so std::min binds no reference to the header's
    // fields.
    float step = std::min(+h.PitchX, +h.PitchY);
    // With a pitch of 0.1, a tool size of 2 gives a step of 0.25, while 0.4 gives only 0.05 and
    // the pitch stays.
    if (toolSize / 8 > step) step = toolSize / 8;
    return {TSegmentCut::LongerSide, step > 0 ? step : 1.0f, step > 0 ? step : 1.0f};
}

int64_t SegmentParts(const TSegmentSteps& steps, float ax, float ay, float bx, float by) {
    if (steps.Cut == TSegmentCut::PerAxis) {
        const double dx = std::fabs(double(bx) - ax), dy = std::fabs(double(by) - ay);
        auto cuts = [](double length, double step) {
            if (length <= step) return int64_t{1};
            // The small factor lifts a quotient such as 2.9999999 to 3 before truncation. The cap
            // comes before the cast to keep the value in range.
            return int64_t(std::min(length / step * (1 + 1e-6), kMostPerAxisParts));
        };
        // Equal lengths on both axes are cut by StepY.
        return std::max<int64_t>(1, dx > dy ? cuts(dx, steps.StepX) : cuts(dy, steps.StepY));
    }
    const float dx = std::fabs(bx - ax), dy = std::fabs(by - ay);
    const double q = double(std::max(dx, dy)) / double(steps.StepX);
    // A length of 1 at step 0.25 gives 5 parts here, against 4 per axis. A NaN or infinite
    // quotient fails the test and gives 1, so it is never cast.
    return q < kMostLongerSideParts ? int64_t(q) + 1 : 1;
}

// The last point and the pending start survive the call, so a path may run on from one block into
// the next.
void TPathSampleWalk::Feed(std::span<const TVectorRecord> records) {
    for (const TVectorRecord& d : records) {
        if (d.Op == OpLine) {
            if (newPath_) {
                // The start is reported only once a line follows, so moves in a row open no empty
                // paths. Its depth goes through At and thus counts towards the largest.
                newPath_ = false;
                sink_.PathStart(previous_.X, previous_.Y, sampler_.At(previous_.X, previous_.Y));
            }
            // A line without length can still open a path above, but yields no samples and no
            // SegmentDone.
            if (std::fabs(d.X - previous_.X) + std::fabs(d.Y - previous_.Y) != 0) {
                SampleSegment(sampler_, steps_, previous_, TSamplePoint{d.X, d.Y, 0},
                              [&](const TSegmentSample& s) { sink_.Sample(s); });
                sink_.SegmentDone(d.X, d.Y);
            }
        } else if (d.Op == OpMove) {
            newPath_ = true;
        }
        // Runs for every record, so an op that is neither line nor move shifts the start of the
        // next line without beginning a new path.
        previous_ = {d.X, d.Y, 0};
    }
}

} // namespace vumo
