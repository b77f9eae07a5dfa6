// The pattern along a line's kernel: the positions walked off along each path by its spacing, the
// sizes of each path's course, and the elements or relief copies stamped at them.
#include "relief/generators/PatternAlongLine.h"

#include "relief/generators/InsertRelief.h"
#include "relief/generators/OrnamentElements.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr double kPiD = std::numbers::pi;
// A position this close beyond a path's end still lies on it.
constexpr double kEndTolerance = 0.002;
// A path whose last position lies this close to its first is closed.
constexpr double kClosedDistance = 0.01;

// The number of equal steps of a mode that spreads them over the whole line, at least 1 (a line
// shorter than half a spacing would otherwise divide by 0).
double WholeSteps(double length, double spacing, int16_t mode) {
    const double v = length / spacing;
    double c = 0;
    if (mode == SpacingRounded) {
        c = std::nearbyint(v);
    } else if (mode == SpacingWidened) {
        c = std::trunc(v);
    } else {
        c = v - std::trunc(v) <= 0.05 ? std::nearbyint(v) : std::trunc(v) + 1;
    }
    return std::clamp(c, 1.0, 1e9);
}

} // namespace

float DirectionAngle(double dx, double dy) {
    double a = kPiD;
    if (dx > 0) {
        a = dy > 0   ? std::atan(dy / dx)
            : dy < 0 ? std::atan(std::fabs(dx / dy)) + 3 * kPiD / 2
                     : 2 * kPiD;
    } else if (dx == 0) {
        a = dy > 0 ? kPiD / 2 : dy < 0 ? 3 * kPiD / 2 : kPiD;
    } else {
        a = dy > 0   ? std::atan(std::fabs(dx / dy)) + kPiD / 2
            : dy < 0 ? std::atan(std::fabs(dy / dx)) + kPiD
                     : kPiD;
    }
    return float(a);
}

bool PlaceAlongPath(const TVectorRecord* path, int32_t count, float spacing, int16_t mode,
                    std::vector<TLinePosition>& out, size_t cap) {
    if (count < 2 || !(spacing > 0)) return true;
    std::vector<double> d(size_t(count), 0.0);
    for (int32_t j = 1; j < count; ++j)
        d[size_t(j)] = d[size_t(j - 1)] + std::hypot(double(path[j].X) - path[j - 1].X,
                                                     double(path[j].Y) - path[j - 1].Y);
    const double length = d.back();
    if (!std::isfinite(length)) return true;
    // A path of no length (a dot) gets its one position, as the kept spacing gives it.
    const double step = mode >= SpacingRounded && mode <= SpacingNarrowed && length > 0
                            ? length / WholeSteps(length, spacing, mode)
                            : double(spacing);
    int32_t j = 1;
    for (double i = 0;; ++i) {
        const double t = i * step;
        if (t > length + kEndTolerance) break;
        // The first point at or beyond t, passing over segments of no length so that the
        // direction is that of the line.
        while (j < count - 1 && (d[size_t(j)] < t || d[size_t(j)] == d[size_t(j - 1)])) ++j;
        const TVectorRecord& a = path[j - 1];
        const TVectorRecord& b = path[j];
        const double span = d[size_t(j)] - d[size_t(j - 1)];
        const double f = span > 0 ? std::clamp((t - d[size_t(j - 1)]) / span, 0.0, 1.0) : 0.0;
        if (out.size() >= cap) return false;
        out.push_back(TLinePosition{float(a.X + (double(b.X) - a.X) * f),
                                    float(a.Y + (double(b.Y) - a.Y) * f),
                                    DirectionAngle(double(b.X) - a.X, double(b.Y) - a.Y), 1});
        if (!(step > 0)) break;
    }
    return true;
}

bool ApplySizeCourse(const std::vector<TLinePosition>& path, float factor, int16_t course,
                     std::vector<TLinePosition>& list, size_t cap) {
    size_t m = path.size();
    if (m < 1) return true;
    bool closed = false;
    // A single position is no closed line: it keeps its element.
    if (m >= 2 && std::hypot(double(path.front().X) - path.back().X,
                             double(path.front().Y) - path.back().Y) < kClosedDistance) {
        --m;
        closed = true;
    }
    const float grow = factor - 1;
    // Course 2: the last index that still grows and the one after which the sizes shrink.
    const int64_t half = int64_t(m / 2);
    int64_t up = half - 1, down = half - 1;
    if (closed) {
        down = m % 2 == 1 ? half : half - 1;
    } else if (m % 2 == 0) {
        up = half - 2;
    }
    float s = course == SizesEqual ? factor : 1;
    for (size_t i = 0; i < m; ++i) {
        if (list.size() >= cap) return false;
        TLinePosition p = path[i];
        p.Size = s;
        list.push_back(p);
        if (course == SizesGrowing) {
            s += grow;
        } else if (course == SizesToMiddle) {
            if (int64_t(i) <= up)
                s += grow;
            else if (int64_t(i) > down)
                s -= grow;
        }
    }
    return true;
}

TLinePositionError BuildLinePositions(const std::vector<TVectorRecord>& records, float spacing,
                                      int16_t spacingMode, int16_t sizeCourse, float sizeFactor,
                                      std::vector<TLinePosition>& list, size_t cap) {
    list.clear();
    if (records.size() < 2) return TLinePositionError::TooFewRecords;
    if (!(spacing > 0)) return TLinePositionError::NoSpacing;
    std::vector<TVectorRecord> path;
    std::vector<TLinePosition> placed;
    const auto finish = [&] {
        placed.clear();
        const bool fits =
            PlaceAlongPath(path.data(), int32_t(path.size()), spacing, spacingMode, placed, cap) &&
            ApplySizeCourse(placed, sizeFactor, sizeCourse, list, cap);
        path.clear();
        return fits;
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == OpMove) {
            if (!finish()) return TLinePositionError::TooManyPositions;
            path.push_back(r);
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            path.push_back(r);
        }
    }
    return finish() ? TLinePositionError::None : TLinePositionError::TooManyPositions;
}

TPatternLineEnd RasterizeLineElements(const std::vector<TLinePosition>& positions,
                                      const TPatternLineSettings& s, const TProfileCurve& profile,
                                      TGeneratorGrid& grid, TProgress& progress) {
    const int16_t shape = s.Shape;
    if (shape < 1 || shape > kPatternLineShapes) return TPatternLineEnd::Done;
    // The elements keep no bar of their own: the run's bar counts the positions.
    TOuterCancelProgress inner(progress);
    progress.Begin(int32_t(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        if (progress.Cancelled()) return TPatternLineEnd::Cancelled;
        const TLinePosition& p = positions[i];
        TOrnamentPlacement at;
        at.X = p.X, at.Y = p.Y;
        at.Size = 1;
        at.Rotation = s.Turn ? p.Angle : 0;
        at.Scale = p.Size * s.Size;
        at.BaseHeight = s.BaseHeight;
        TOrnamentEnd end = TOrnamentEnd::Done;
        if (shape < kPatternLineFirstBand) {
            end = RasterizeRoundElement(shape, at, p.Size * s.Size, p.Size * s.Size2, grid, inner);
        } else if (shape < kPatternLineFirstMotif) {
            // A band element of no size has no inside to fill.
            if (std::fabs(at.Scale) >= kLeastOrnamentSize)
                end = RasterizeBandElement(int16_t(shape - kPatternLineFirstBand + 1), profile, at,
                                           grid, inner);
        } else {
            end = SweepOrnamentMotif(int16_t(shape - kPatternLineFirstMotif + 1), profile, at, grid,
                                     inner);
        }
        if (end == TOrnamentEnd::Cancelled) return TPatternLineEnd::Cancelled;
        if (end == TOrnamentEnd::Failed) return TPatternLineEnd::Failed;
        progress.Step(int32_t(i + 1));
    }
    return TPatternLineEnd::Done;
}

TPatternLineEnd RasterizeLineReliefCopies(const std::vector<TLinePosition>& positions,
                                          const TPatternLineSettings& s,
                                          const TExtentsPair& extents, std::string_view workCopy,
                                          TGeneratorGrid& grid, TProgress& progress) {
    TOuterCancelProgress inner(progress);
    progress.Begin(int32_t(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        if (progress.Cancelled()) return TPatternLineEnd::Cancelled;
        const TLinePosition& p = positions[i];
        TReliefPlacement at;
        at.Position = TVectorRecord{OpLine, p.X, p.Y, s.BaseHeight};
        at.Scale = TVectorRecord{OpLine, p.Size * s.Size, p.Size * s.Size2, p.Size * s.Size3};
        at.Angle = s.Turn ? p.Angle : 0;
        // A copy of no width or depth covers no point.
        if (at.Scale.X != 0 && at.Scale.Y != 0) {
            const TReliefKernelError e = RasterizeCentredRelief(grid, at, extents, workCopy, inner);
            if (e == TReliefKernelError::Cancelled) return TPatternLineEnd::Cancelled;
            if (e != TReliefKernelError::None) return TPatternLineEnd::Failed;
        }
        progress.Step(int32_t(i + 1));
    }
    return TPatternLineEnd::Done;
}

} // namespace vumo
