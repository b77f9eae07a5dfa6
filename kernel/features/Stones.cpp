/*
 * Places stones along paths or as a raster inside contours, thins them out and turns them into
 * marks. Both ways compute bare positions first and then append stones to the caller's list, so
 * stones already there count against kStoneCapacity. When a limit is reached, a flag in
 * TStonePlacement reports it and the stones placed so far stay. BuildStoneRaster adds border
 * stones after the raster ones; as DropCloseStones keeps the later of two close stones, a border
 * stone then wins over a raster stone.
 */
#include "kernel/features/Stones.h"

#include "kernel/GeneratorRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vumo {

namespace {

bool IsPathPoint(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// The number of whole steps of one spacing rule for a path of e pitches.
int64_t StepCount(int16_t rule, double e) {
    // For 4.6 pitches rule 1 gives 5 steps, rule 2 gives 4 and rule 3 gives 5. For 4.04 rule 3
    // gives 4, as a rest of up to 0.05 is spread over the steps. The minimum of 1 matters because
    // the caller divides by the result.
    int64_t k = 1;
    if (rule == 1) {
        k = std::llround(e);
    } else if (rule == 2) {
        k = static_cast<int64_t>(e);
    } else if (rule == 3) {
        const double whole = std::trunc(e);
        k = e - whole <= 0.05 ? std::llround(e) : static_cast<int64_t>(whole) + 1;
    }
    return std::max<int64_t>(k, 1);
}

} // namespace

void PlaceStonesAlongPath(const TPath& points, const TStonePathParams& params, TPath& positions,
                          TStonePlacement& result) {
    const size_t n = points.size();
    if (n < 2) return;
    std::vector<double> along(n, 0.0);
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + std::hypot(static_cast<double>(points[i].X) - points[i - 1].X,
                                             static_cast<double>(points[i].Y) - points[i - 1].Y);
    const double length = along[n - 1];
    if (length < 0.01) return;
    const double pitch = params.Pitch;
    if (!(pitch > 0)) return;
    // The factor less 1 is a length added to each step, not a ratio: pitch 10 and factor 1.5 put
    // stones at 0, 10, 20.5 and 31.5. A changing pitch switches the spacing rule off.
    const double growth = static_cast<double>(params.PitchFactor) - 1.0;
    bool growing = std::fabs(growth) > 0.001;
    const int16_t rule = growing ? 0 : params.SpacingRule;
    double step = pitch;
    if (rule >= 1 && rule <= 3) {
        step = length / static_cast<double>(StepCount(rule, length / pitch));
    }
    // The steps may add up to a little more than the length: a position up to 0.002 beyond the
    // end still comes, on the end itself (the last segment takes every distance past it).
    size_t segment = 1;
    int32_t placed = 0;
    for (double t = 0; t <= length + 0.002;) {
        if (placed >= kStonePositionCapacity) {
            result.PathTruncated = true;
            return;
        }
        while (segment < n - 1 && along[segment] < t) ++segment;
        const TVectorRecord &a = points[segment - 1], &b = points[segment];
        const double span = along[segment] - along[segment - 1];
        // A segment of no length yields its end point, which avoids a division by 0.
        const double f = span > 0 ? std::clamp((t - along[segment - 1]) / span, 0.0, 1.0) : 1.0;
        positions.push_back({OpLine, static_cast<float>(a.X + (b.X - a.X) * f),
                             static_cast<float>(a.Y + (b.Y - a.Y) * f), 0.0f});
        ++placed;
        t += step;
        if (growing) {
            step += growth;
            // A factor below 1 would otherwise bring the walk to a standstill. Pitch 2 and factor
            // 0.5 give steps of 2, 1.5, 1, 0.5 and then, in place of 0, a fixed 0.02.
            if (step < 0.01 * pitch) {
                step = 0.01 * pitch;
                growing = false;
                result.GrowthStopped = true;
            }
        }
    }
}

TStonePlacement StonesAlongPaths(const TPath& records, const TStonePathParams& params,
                                 std::vector<TStone>& stones) {
    TStonePlacement result;
    if (records.size() < 2) {
        result.TooFewRecords = true;
        return result;
    }
    TPath path, positions;
    const auto place = [&] {
        positions.clear();
        PlaceStonesAlongPath(path, params, positions, result);
        size_t count = positions.size();
        // On a closed path the last position can fall on the first; without this test two stones
        // would share one place.
        if (count > 1 && std::hypot(positions[count - 1].X - positions[0].X,
                                    positions[count - 1].Y - positions[0].Y) <= 0.01)
            --count;
        for (size_t i = 0; i < count; ++i) {
            if (stones.size() >= static_cast<size_t>(kStoneCapacity)) {
                result.ListFull = true;
                break;
            }
            stones.push_back({positions[i].X, positions[i].Y, 1.0f});
        }
        path.clear();
    };
    // A move ends the path collected so far and begins the next, so the last path needs the call
    // after the loop. Paths of fewer than two points give no stones, which covers the empty path
    // at the first move.
    for (const TVectorRecord& r : records) {
        if (result.ListFull) break;
        if (r.Op == OpMove) {
            place();
            path.push_back(r);
        } else if (IsPathPoint(r.Op)) {
            path.push_back(r);
        }
    }
    if (!result.ListFull) place();
    return result;
}

// Marks a stone when one later in the list lies nearer than minDistance, even if that one is
// marked itself: at 0, 1 and 2 with a distance of 1.5 only the last stays. Sorting by grid cell
// lets each stone be compared with the 3 by 3 cells around it instead of the whole list. Marked
// stones keep their place and get Size -1.
void DropCloseStones(std::vector<TStone>& stones, float minDistance) {
    const size_t n = stones.size();
    if (n < 2 || !(minDistance > 0)) return;
    const double limit = static_cast<double>(minDistance) * minDistance;
    // Cells a little wider than the distance: two stones nearer than it lie in the same or in
    // neighbouring cells even after the rounding of the division.
    const double cell = static_cast<double>(minDistance) * (1 + 1e-6);
    struct TCellStone {
        int64_t cx, cy;
        uint32_t index;
    };
    std::vector<TCellStone> order(n);
    for (size_t i = 0; i < n; ++i) {
        const auto coordinate = [&](float v) {
            const double c = std::floor(static_cast<double>(v) / cell);
            // Bounds the quotient before the cast, which is undefined for values outside int64,
            // and leaves room for the neighbour offsets.
            return static_cast<int64_t>(std::clamp(c, -4.0e15, 4.0e15));
        };
        order[i] = {coordinate(stones[i].X), coordinate(stones[i].Y), static_cast<uint32_t>(i)};
    }
    // The index as last key puts the stones of a cell in list order, which the binary search below
    // relies on.
    const auto before = [](const TCellStone& a, const TCellStone& b) {
        if (a.cx != b.cx) return a.cx < b.cx;
        if (a.cy != b.cy) return a.cy < b.cy;
        return a.index < b.index;
    };
    std::sort(order.begin(), order.end(), before);
    std::vector<bool> removed(n, false);
    for (const TCellStone& s : order) {
        const TStone& a = stones[s.index];
        bool close = false;
        for (int64_t dx = -1; dx <= 1 && !close; ++dx)
            for (int64_t dy = -1; dy <= 1 && !close; ++dy) {
                // The later stones of the cell: its entries after this stone's index.
                const TCellStone key{s.cx + dx, s.cy + dy, s.index};
                auto it = std::upper_bound(order.begin(), order.end(), key, before);
                for (; it != order.end() && it->cx == key.cx && it->cy == key.cy; ++it) {
                    const TStone& b = stones[it->index];
                    const double ex = static_cast<double>(b.X) - a.X;
                    const double ey = static_cast<double>(b.Y) - a.Y;
                    if (ex * ex + ey * ey < limit) {
                        close = true;
                        break;
                    }
                }
            }
        removed[s.index] = close;
    }
    for (size_t i = 0; i < n; ++i)
        if (removed[i]) stones[i].Size = -1.0f;
}

// Each stone of positive Size becomes a move and a line of no length at one point, the form that
// HolesAtMarks reads as one hole.
void AppendStoneMarks(const std::vector<TStone>& stones, TPath& marks) {
    for (const TStone& s : stones) {
        if (!(s.Size > 0)) continue;
        marks.push_back({OpMove, s.X, s.Y, 0.0f});
        marks.push_back({OpLine, s.X, s.Y, 0.0f});
    }
}

bool RecordPointBounds(const TPath& records, TExtentsPairH2R& box) {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const TVectorRecord& p : records) {
        if (p.Op != OpMove && !IsPathPoint(p.Op)) continue;
        const float x = p.X, y = p.Y;
        // The first point sets all four bounds, so the zeros they start with cannot widen the box.
        if (!any) x0 = x1 = x, y0 = y1 = y;
        any = true;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    box = {{OpExtentsMin, x0, y0}, {OpExtentsMax, x1, y1}};
    return any;
}

void TurnBoxBounds(TExtentsPairH2R& box, float angle, float margin) {
    double x0 = box.Min.X - margin, y0 = box.Min.Y - margin;
    double x1 = box.Max.X + margin, y1 = box.Max.Y + margin;
    if (angle != 0) {
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const double c = std::cos(angle), s = std::sin(angle);
        double nx0 = std::numeric_limits<double>::max(), ny0 = nx0, nx1 = -nx0, ny1 = -nx0;
        for (const double px : {x0, x1})
            for (const double py : {y0, y1}) {
                const double dx = px - cx, dy = py - cy;
                const double qx = cx + dx * c - dy * s, qy = cy + dx * s + dy * c;
                nx0 = std::min(nx0, qx);
                nx1 = std::max(nx1, qx);
                ny0 = std::min(ny0, qy);
                ny1 = std::max(ny1, qy);
            }
        x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    }
    box.Min.X = static_cast<float>(x0);
    box.Min.Y = static_cast<float>(y0);
    box.Max.X = static_cast<float>(x1);
    box.Max.Y = static_cast<float>(y1);
}

void RotateRecordsAbout(TPath& records, float cx, float cy, float angle) {
    if (angle == 0) return;
    const double c = std::cos(angle), s = std::sin(angle);
    for (TVectorRecord& r : records) {
        // Other records are passed over because their fields need not be coordinates; OpTool7, for
        // one, carries a feed in X.
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D && r.Op != OpPoint) continue;
        const double dx = static_cast<double>(r.X) - cx, dy = static_cast<double>(r.Y) - cy;
        r.X = static_cast<float>(cx + dx * c - dy * s);
        r.Y = static_cast<float>(cy + dx * s + dy * c);
    }
}

void StoneRasterPositions(const TExtentsPairH2R& box, const TStoneRasterParams& params,
                          TPath& positions, TStonePlacement& result) {
    const double pitch = params.Pitch, rows = params.RowSpacing;
    if (!(pitch > 0) || !(rows > 0)) return;
    const bool scattered = params.Seed >= 1;
    TGeneratorRandom random{static_cast<uint32_t>(std::max<int16_t>(params.Seed, 0))};
    const double g = params.PitchFactor, h = params.RowFactor;
    // A shrinking regular raster would never end: its steps are kept at 1 % of the pitch and
    // row spacing at least.
    const double minStep = 0.01 * pitch, minRow = 0.01 * rows;
    double y = box.Max.Y - rows / 2, r = rows, step = pitch;
    int32_t placed = 0;
    do {
        // Taken before step is reset, so the right-hand limit depends on the last step of the row
        // before. Swapping these two lines would change where rows end.
        const double end = box.Max.X + step;
        step = pitch;
        double x = box.Min.X + pitch / 2;
        do {
            if (placed >= kStonePositionCapacity) {
                result.PathTruncated = true;
                return;
            }
            // A scattered stone sits about one row spacing above y, varied by a random part that
            // vanishes at RowFactor 1. The height is drawn before the step; another order would
            // change the raster a seed gives.
            const double py =
                scattered ? y + rows * (1 + (RandomFloat(random) - 0.5) * (1 - h)) : y;
            positions.push_back({OpLine, static_cast<float>(x), static_cast<float>(py), 0.0f});
            ++placed;
            // A regular step is multiplied by the factor, unlike along a path: pitch 10 and factor
            // 1.1 put stones 5, 16 and 28.1 from the left edge.
            step = scattered ? pitch * (1 + (RandomFloat(random) - 0.5) * (1 - g)) : step * g;
            step = std::max(step, minStep);
            x += step;
        } while (x <= end);
        y -= r;
        if (!scattered) r = std::max(r * h, minRow);
    } while (y >= box.Min.Y - rows);
}

TStonePlacement BuildStoneRaster(const TPath& contours, const TStoneRasterParams& params,
                                 std::vector<TStone>& stones) {
    TStonePlacement result;
    TExtentsPairH2R box{};
    const bool any = RecordPointBounds(contours, box);
    if (!any) {
        result.TooFewRecords = true;
        return result;
    }
    // The rows are laid parallel to the axes, so the box is first turned the other way; turning
    // the positions by Angle afterwards brings them back over the contours.
    if (params.Angle != 0) TurnBoxBounds(box, -params.Angle, params.Pitch + params.RowSpacing);
    TPath positions;
    StoneRasterPositions(box, params, positions, result);
    // The turn is about the centre of the box the rows were laid in.
    if (params.Angle != 0)
        RotateRecordsAbout(positions, (box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2,
                           params.Angle);
    const TContourIndex index(contours);
    for (const TVectorRecord& p : positions) {
        if (!InsideContours(index, p.X, p.Y, true)) continue;
        if (stones.size() >= static_cast<size_t>(kStoneCapacity)) {
            result.ListFull = true;
            return result;
        }
        stones.push_back({p.X, p.Y, 1.0f});
    }
    // Border stones are added even when a pitch of 0 left the raster empty. Combining the flags
    // with or keeps what the raster already reported.
    if (params.BorderStones) {
        const TStonePlacement border = StonesAlongPaths(contours, params.Border, stones);
        result.GrowthStopped |= border.GrowthStopped;
        result.PathTruncated |= border.PathTruncated;
        result.ListFull |= border.ListFull;
    }
    return result;
}

} // namespace vumo
