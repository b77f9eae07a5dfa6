#include "relief/core/ReliefPathSampling.h"

#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr int32_t kSamplingBlock = 5000;

float DepthOf(const TReliefHeader& h, bool heightsAbsolute, float v) {
    if (!heightsAbsolute) return (float(h.MaxHeight) - v) * h.ZStep;
    const float reference = std::max(-h.ZOffset, 0.0f);
    return reference - v * h.ZStep;
}

struct TSampler {
    const TReliefGrid& Relief;
    bool HeightsAbsolute;
    float Largest = 0;
    float At(float x, float y) {
        const float d = SampleReliefDepth(Relief, HeightsAbsolute, x, y);
        Largest = std::max(Largest, d);
        return d;
    }
};

class TEmitter {
  public:
    explicit TEmitter(std::vector<TVectorRecord>& out) : out_(out) {}
    void Emit(uint8_t op, float x, float y, float z) {
        if (op == last_.Op && x == last_.X && y == last_.Y) return;
        last_ = {op, x, y, z};
        out_.push_back(last_);
    }

  private:
    std::vector<TVectorRecord>& out_;
    TVectorRecord last_{OpMove, -10, -10, -10};
};

} // namespace

namespace {

bool IsEmptyHeight(int16_t v) {
    return v <= kEmptyReliefHeight;
}
bool IsEmptyHeight(float v) {
    return v <= kEmptyFloatHeight;
}

// The interpolated height at the grid position (gx, gy) (columns from the left, rows from the
// bottom); false when the surrounding grid points are all empty.
template <class T>
bool InterpolateHeight(const std::vector<std::vector<T>>& rows, int32_t columns, int32_t rowCount,
                       float gx, float gy, float& v) {
    int32_t c = int32_t(gx);
    const int32_t up = int32_t(gy);
    int32_t r = (rowCount - 1) - up; // the file row at or below the point
    float fx = gx - float(c), fy = gy - float(up);
    // On the last column or the top row the cell before it holds the point at its far edge.
    if (c >= columns - 1 && columns > 1) c = columns - 2, fx = 1;
    if (r <= 0 && rowCount > 1) r = 1, fy = 1;
    const int32_t c1 = std::min(c + 1, columns - 1), r1 = std::max(r - 1, 0);
    const T* low = rows[size_t(r)].data();
    const T* high = rows[size_t(r1)].data();
    const T p[4] = {low[c], low[c1], high[c], high[c1]};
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
    for (int i = 0; i < 4; ++i)
        if (!IsEmptyHeight(p[i]) && w[i] > 0) sum += w[i] * float(p[i]), weight += w[i];
    if (!(weight > 0)) return false;
    v = sum / weight;
    return true;
}

} // namespace

float SampleReliefDepth(const TReliefGrid& relief, bool heightsAbsolute, float x, float y) {
    const TReliefHeader& h = relief.Header;
    const int32_t columns = h.Columns, rows = h.Rows;
    const bool isFloat = IsFloatGrid(h);
    const size_t held = isFloat ? relief.FloatRows.size() : relief.Rows.size();
    if (columns < 1 || rows < 1 || held < size_t(rows)) return 0;
    const float gx = (x - h.OriginX) / h.PitchX, gy = (y - h.OriginY) / h.PitchY;
    // Off the relief: left of its first column or below its bottom row as well as beyond its
    // last column or above its top row.
    if (!(gx >= 0 && gy >= 0 && gx <= float(columns - 1) && gy <= float(rows - 1))) return 0;
    float v = 0;
    if (isFloat) {
        if (!InterpolateHeight(relief.FloatRows, columns, rows, gx, gy, v)) return 0;
        // Float heights are in mm: below the highest one, or below height zero.
        return heightsAbsolute ? -v : h.ZMax - v;
    }
    if (!InterpolateHeight(relief.Rows, columns, rows, gx, gy, v)) return 0;
    return DepthOf(h, heightsAbsolute, v);
}

float ReliefHeightDepth(const TReliefHeader& h, bool heightsAbsolute, float height) {
    if (IsFloatGrid(h)) return heightsAbsolute ? -height : h.ZMax - height;
    return DepthOf(h, heightsAbsolute, height);
}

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
        return heightsAbsolute ? -v : h.ZMax - v;
    }
    if (relief.Rows.size() <= size_t(row)) return 0;
    const int16_t v = relief.Rows[size_t(row)][size_t(column)];
    if (IsEmptyHeight(v)) return 0;
    return DepthOf(h, heightsAbsolute, float(v));
}

TReliefKernelError SamplePathsOnRelief(std::span<const TVectorRecord> paths,
                                       const TReliefGrid& relief, const TPathSampling& settings,
                                       TProgress& progress, TSampledPaths& out) {
    out = TSampledPaths{};
    const TReliefHeader& h = relief.Header;
    const float s = std::max(settings.Offset, 0.0f);
    const float pitchX = h.PitchX, pitchY = h.PitchY;
    float step = std::min(pitchX, pitchY);
    if (settings.ToolSize / 8 > step) step = settings.ToolSize / 8;
    TSampler sample{relief, settings.HeightsAbsolute};
    TEmitter emit(out.Records);
    TVectorRecord previous{OpMove, -10, -10, -10};
    bool newPath = true;
    float lastDepth = 0;
    const int32_t blocks = int32_t((paths.size() + kSamplingBlock - 1) / kSamplingBlock);
    progress.Begin(blocks);
    for (size_t i = 0; i < paths.size(); ++i) {
        const TVectorRecord& d = paths[i];
        if (d.Op == OpLine) {
            if (newPath) {
                emit.Emit(OpMove, previous.X, previous.Y, 0);
                newPath = false;
                lastDepth = sample.At(previous.X, previous.Y);
                emit.Emit(OpLine3D, previous.X, previous.Y, lastDepth - s);
            }
            const float gx = std::fabs(d.X - previous.X), gy = std::fabs(d.Y - previous.Y);
            if (gx + gy != 0) {
                const float longest = std::max(gx, gy) / step;
                const int32_t n = longest < 2e9f ? int32_t(longest) + 1 : 1;
                if (n < 2) {
                    lastDepth = sample.At(d.X, d.Y);
                    emit.Emit(OpLine3D, d.X, d.Y, lastDepth - s);
                } else {
                    bool pending = false;
                    float pendingX = 0, pendingY = 0, pendingDepth = 0;
                    for (int32_t k = 1; k <= n; ++k) {
                        const float px = previous.X + float(k) * (d.X - previous.X) / float(n);
                        const float py = previous.Y + float(k) * (d.Y - previous.Y) / float(n);
                        const float depth = sample.At(px, py);
                        if (k == n || depth != lastDepth) {
                            if (pending && depth != lastDepth)
                                emit.Emit(OpLine3D, pendingX, pendingY, pendingDepth - s);
                            pending = false;
                            lastDepth = depth;
                            emit.Emit(OpLine3D, px, py, depth - s);
                        } else {
                            pending = true;
                            pendingX = px, pendingY = py, pendingDepth = depth;
                        }
                    }
                }
            }
        } else if (d.Op == OpMove) {
            newPath = true;
        }
        previous = d;
        if ((i + 1) % kSamplingBlock == 0 || i + 1 == paths.size()) {
            progress.Step(int32_t(i / kSamplingBlock) + 1);
            if (progress.Cancelled()) {
                out.LargestDepth = sample.Largest;
                return TReliefKernelError::Cancelled;
            }
        }
    }
    out.LargestDepth = sample.Largest;
    return TReliefKernelError::None;
}

} // namespace vumo
