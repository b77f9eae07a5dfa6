// The contour distance surface: scan lines give the columns inside the contours, each computed
// column takes the profile height at its distance. Nearest distances to sampled points come from
// a two-dimensional tree of the points, which finds the same smallest squared distance as looking
// at every point, ties included; the weighted means visit every point.
#include "relief/generators/ContourDistance.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vumo {

TDistanceFamily MirrorMethodFamily(int16_t code) {
    switch (code & 3) {
    case 2:
        return TDistanceFamily::WeightedPoints;
    case 3:
        return TDistanceFamily::WeightedVertices;
    default:
        return TDistanceFamily::Nearest;
    }
}

int32_t MirrorWeightSelector(int16_t code) {
    return (int32_t(code) & 0x7FF0) >> 4;
}

namespace {

constexpr int32_t kLeafPoints = 8;

// Orders the points of first .. last - 1 as a tree: the median by the axis (X at even depths)
// in the middle, the smaller half before it, the larger after, each half again so.
void BuildTree(std::vector<float>& xs, std::vector<float>& ys, std::vector<int32_t>& order,
               int32_t first, int32_t last, int depth) {
    if (last - first <= kLeafPoints) return;
    const int32_t mid = first + (last - first) / 2;
    const std::vector<float>& key = depth % 2 == 0 ? xs : ys;
    std::nth_element(order.begin() + first, order.begin() + mid, order.begin() + last,
                     [&key](int32_t a, int32_t b) { return key[size_t(a)] < key[size_t(b)]; });
    BuildTree(xs, ys, order, first, mid, depth + 1);
    BuildTree(xs, ys, order, mid + 1, last, depth + 1);
}

float SquaredDistance(float px, float py, float x, float y) {
    const float dx = px - x, dy = py - y;
    return dx * dx + dy * dy;
}

// The smallest squared distance from (x, y) to the points of first .. last - 1 of the tree, when
// it is below best.
void NearestInTree(const TContourDistanceMeasure& m, int32_t first, int32_t last, int depth,
                   float x, float y, float& best) {
    if (last - first <= kLeafPoints) {
        for (int32_t i = first; i < last; ++i)
            best = std::min(best, SquaredDistance(m.PointX[size_t(i)], m.PointY[size_t(i)], x, y));
        return;
    }
    const int32_t mid = first + (last - first) / 2;
    const float split = depth % 2 == 0 ? m.PointX[size_t(mid)] : m.PointY[size_t(mid)];
    const float at = depth % 2 == 0 ? x : y;
    best = std::min(best, SquaredDistance(m.PointX[size_t(mid)], m.PointY[size_t(mid)], x, y));
    // The nearer side first. Every point on the far side lies at least as far along the axis as
    // the split, and its squared distance in floats is at least that axis part squared.
    const bool low = at < split;
    const float plane = (split - at) * (split - at);
    if (low) {
        NearestInTree(m, first, mid, depth + 1, x, y, best);
        if (plane <= best) NearestInTree(m, mid + 1, last, depth + 1, x, y, best);
    } else {
        NearestInTree(m, mid + 1, last, depth + 1, x, y, best);
        if (plane <= best) NearestInTree(m, first, mid, depth + 1, x, y, best);
    }
}

float NearestToSegments(const std::vector<TVectorRecord>& r, float x, float y, float best) {
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op != OpLine) continue;
        bool onSegment = false;
        const float d2 = PointSegmentDistanceSq(r[i - 1], r[i], x, y, onSegment);
        best = std::min(best, onSegment ? d2 : SquaredDistance(r[i].X, r[i].Y, x, y));
    }
    return best;
}

// The weight of a squared distance for the weighting of family 2, and the root that turns the
// mean of the weights back into a distance (the number of square roots taken).
struct TWeighting {
    int Power;    // of 1/d2 or 2/d2
    bool Doubled; // 2/d2 instead of 1/d2
    int SquareRoots;
};

TWeighting WeightingOf(int32_t m) {
    switch (m) {
    case 1:
        return {3, false, 2};
    case 2:
        return {4, true, 2};
    case 3:
        return {1, false, 1};
    case 4:
        return {4, false, 3};
    case 5:
        return {4, true, 3};
    case 6:
        return {3, false, 3};
    case 7:
        return {2, false, 3};
    case 8:
        return {4, false, 4};
    default:
        return {2, false, 2};
    }
}

// n / s over the points with d2 above 0, in four running sums (only the order of the additions
// differs from one sum).
template <int Power, bool Doubled>
void SumWeights(const float* xs, const float* ys, size_t count, float x, float y, int64_t& n,
                double& s) {
    double sum[4] = {0, 0, 0, 0};
    int64_t counted[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        const float d2 = SquaredDistance(xs[i], ys[i], x, y);
        if (!(d2 > 0)) continue;
        const double r = (Doubled ? 2.0 : 1.0) / double(d2);
        double w = r;
        for (int k = 1; k < Power; ++k) w *= r;
        sum[i % 4] += w;
        ++counted[i % 4];
    }
    s = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    n = counted[0] + counted[1] + counted[2] + counted[3];
}

float WeightedPointDistance(const TContourDistanceMeasure& m, float x, float y) {
    const TWeighting w = WeightingOf(m.Weighting);
    int64_t n = 0;
    double s = 0;
    const float* xs = m.PointX.data();
    const float* ys = m.PointY.data();
    const size_t count = m.PointX.size();
    switch (w.Power * 2 + (w.Doubled ? 1 : 0)) {
    case 2:
        SumWeights<1, false>(xs, ys, count, x, y, n, s);
        break;
    case 4:
        SumWeights<2, false>(xs, ys, count, x, y, n, s);
        break;
    case 6:
        SumWeights<3, false>(xs, ys, count, x, y, n, s);
        break;
    case 8:
        SumWeights<4, false>(xs, ys, count, x, y, n, s);
        break;
    default:
        SumWeights<4, true>(xs, ys, count, x, y, n, s);
        break;
    }
    // No point to weigh: as far as the profile reaches.
    if (n == 0) return m.Length;
    double d = double(n) / s;
    for (int k = 0; k < w.SquareRoots; ++k) d = std::sqrt(d);
    return float(d);
}

float WeightedVertexDistance(const TContourDistanceMeasure& m, float x, float y) {
    int64_t n = 0;
    double s = 0;
    const std::vector<TVectorRecord>& r = m.Records;
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op != OpLine) continue;
        const float d2 = SquaredDistance(r[i].X, r[i].Y, x, y);
        if (!(d2 > 0)) continue;
        const double q = 1.0 / double(d2);
        ++n;
        s += q * q;
    }
    if (n == 0) return m.Length;
    return float(std::sqrt(std::sqrt(double(n) / s)));
}

} // namespace

TContourDistanceError PrepareContourDistance(TContourDistanceMeasure& m,
                                             std::vector<TVectorRecord> records, int16_t method,
                                             float profileLength, float pitch) {
    m = TContourDistanceMeasure{};
    m.Family = MirrorMethodFamily(method);
    m.Weighting = MirrorWeightSelector(method);
    m.Length = profileLength;
    m.Records = std::move(records);
    m.Dense =
        m.Family == TDistanceFamily::WeightedPoints ||
        (m.Family == TDistanceFamily::Nearest && int32_t(m.Records.size()) > kExactSegmentRecords);
    if (!m.Dense) return TContourDistanceError::None;
    TSampledPoints points;
    if (SamplePathPoints(m.Records, points, pitch, 1.0f) != 0)
        return TContourDistanceError::TooManyPoints;
    std::vector<float> xs, ys;
    xs.reserve(size_t(points.Count)), ys.reserve(size_t(points.Count));
    points.ForEach([&](const TSampledPoint& p) { xs.push_back(p.X), ys.push_back(p.Y); });
    if (m.Family != TDistanceFamily::Nearest) {
        m.PointX = std::move(xs), m.PointY = std::move(ys);
        return TContourDistanceError::None;
    }
    std::vector<int32_t> order(xs.size());
    std::iota(order.begin(), order.end(), 0);
    BuildTree(xs, ys, order, 0, int32_t(order.size()), 0);
    m.PointX.resize(xs.size()), m.PointY.resize(ys.size());
    for (size_t i = 0; i < order.size(); ++i)
        m.PointX[i] = xs[size_t(order[i])], m.PointY[i] = ys[size_t(order[i])];
    return TContourDistanceError::None;
}

float ContourDistanceAt(const TContourDistanceMeasure& m, float x, float y) {
    switch (m.Family) {
    case TDistanceFamily::WeightedPoints:
        return WeightedPointDistance(m, x, y);
    case TDistanceFamily::WeightedVertices:
        return WeightedVertexDistance(m, x, y);
    case TDistanceFamily::Nearest:
        break;
    }
    float best = (m.Length + 1) * (m.Length + 1);
    if (m.Dense)
        NearestInTree(m, 0, int32_t(m.PointX.size()), 0, x, y, best);
    else
        best = NearestToSegments(m.Records, x, y, best);
    return std::sqrt(best);
}

float ProfileHeightAtDistance(const TProfileCurve& profile, float distance) {
    if (!(distance < profile.Length) || !(profile.Step > 0)) return profile.EndHeight;
    const float k = std::trunc(distance / profile.Step);
    return profile.Samples[size_t(std::clamp(k, 0.0f, float(kProfileSamples - 1)))];
}

namespace {

// The highest point of the grid scaled to the target; only positive heights move.
void NormaliseGrid(TGeneratorGrid& grid, float extraHeight, const TProfileCurve& profile) {
    const double target =
        RoundHalfEven(double((extraHeight + profile.EndHeight) / grid.Header.ZStep));
    int16_t highest = kEmptyReliefHeight;
    for (int16_t v : grid.Cells) highest = std::max(highest, v);
    if (highest <= kEmptyReliefHeight || highest <= 0) return;
    for (int16_t& v : grid.Cells)
        if (v > 0)
            v = int16_t(std::clamp(RoundHalfEven(double(v) * target / highest), -32767.0, 32767.0));
}

} // namespace

TContourDistanceError RasterizeContourDistanceSurface(const std::vector<TVectorRecord>& records,
                                                      const TExtentsPairH2R& contourBounds,
                                                      const TContourDistanceSettings& settings,
                                                      const TProfileCurve& profile,
                                                      TGeneratorGrid& grid, TProgress& progress,
                                                      int threads) {
    const TReliefHeader& h = grid.Header;
    if (grid.Rows <= 0 || grid.Columns <= 0 || !(h.PitchY > 0) || !(h.PitchX > 0) || !(h.ZStep > 0))
        return TContourDistanceError::None;
    std::vector<TVectorRecord> list = records;
    TExtentsPairH2R bounds = contourBounds;
    if (settings.SurroundFrame) AddFrameContour(list, bounds, h, settings.WorkArea);
    ConvertZDrawsToDraws(list.data(), int32_t(list.size()));
    TContourDistanceMeasure measure;
    const TContourDistanceError prepared =
        PrepareContourDistance(measure, std::move(list), settings.Method, profile.Length, h.PitchX);
    if (prepared != TContourDistanceError::None) return prepared;
    const int32_t gap = std::max<int32_t>(settings.GapStep, 1);

    const TGeneratorInputError end = ScanContourRows(
        grid, measure.Records.data(), int32_t(measure.Records.size()), bounds,
        TRowScanCrossingRule::SkipLine, progress, threads,
        [&](int16_t* row, float y, const std::vector<TColumnSpan>& spans) {
            for (const TColumnSpan& s : spans)
                for (int32_t c = s.First; c <= s.Last; ++c) {
                    if (gap > 1 && c % gap != 0 && c > s.First + 1 && c < s.Last - 1) continue;
                    const float x = h.OriginX + float(c) * h.PitchX;
                    const float d = ContourDistanceAt(measure, x, y);
                    const float mm = ProfileHeightAtDistance(profile, d) + settings.ExtraHeight;
                    const double v =
                        std::clamp(RoundHalfEven(double(mm / h.ZStep)), -32767.0, 32767.0);
                    if (v > row[c]) row[c] = int16_t(v);
                }
        });
    if (end == TGeneratorInputError::Cancelled) return TContourDistanceError::Cancelled;
    if (measure.Family == TDistanceFamily::WeightedPoints)
        NormaliseGrid(grid, settings.ExtraHeight, profile);
    return TContourDistanceError::None;
}

} // namespace vumo
