/*
 * Reads the path records of a vector file, turns them into segments and answers whether two of
 * them truly cross. The segments are entered in a grid by their bounding boxes, so that Cross runs
 * only on pairs sharing a cell, and the first crossing ends the search. Each segment carries its
 * path and its index there, by which neighbours meeting at a corner are recognised and passed
 * over.
 */
#include "construct/SelfIntersections.h"

#include "toolpath/PathOptimise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

struct TSegment {
    double x1, y1, x2, y2;
    int32_t path, index; // index of the segment within its path
};

// The sign of the turn a -> b -> c; 0 when the three lie on one line.
int Turn(double ax, double ay, double bx, double by, double cx, double cy) {
    const double v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The ends of each segment must lie strictly on opposite sides of the other's line. An end exactly
// on that line gives 0, so a touch or an overlap is no crossing.
bool Cross(const TSegment& a, const TSegment& b) {
    const int d1 = Turn(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1);
    const int d2 = Turn(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
    const int d3 = Turn(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1);
    const int d4 = Turn(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
    return d1 * d2 < 0 && d3 * d4 < 0;
}

} // namespace

bool HasSelfIntersections(std::string_view file, int16_t /*mode*/) {
    const std::vector<TVectorRecord> records = LoadPathRecords(file);
    std::vector<TSegment> segments;
    // Per path: its number of segments and whether it ends on its start.
    std::vector<int32_t> pathSegments;
    std::vector<bool> pathClosed;
    int32_t points = 0, path = -1;
    double sx = 0, sy = 0, px = 0, py = 0;
    bool inPath = false;
    for (const TVectorRecord& r : records) {
        if (points >= kCrossingTestPoints) break;
        if (r.Op == OpMove) {
            ++path;
            pathSegments.push_back(0);
            pathClosed.push_back(false);
            sx = px = r.X, sy = py = r.Y;
            inPath = true;
            ++points;
        } else if ((r.Op == OpLine || r.Op == OpLine3D) && inPath) {
            ++points;
            // A repeated point makes no segment and takes no index; otherwise the segments on its
            // two sides would be two apart and no longer pass as neighbours.
            if (r.X == px && r.Y == py) continue;
            segments.push_back(
                {px, py, double(r.X), double(r.Y), path, pathSegments[size_t(path)]++});
            px = r.X, py = r.Y;
            // Set anew with each segment, so a path that passes its start and goes on is not
            // closed.
            pathClosed[size_t(path)] = px == sx && py == sy;
        } else if (r.Op != OpLine && r.Op != OpLine3D) {
            inPath = false;
        }
    }
    if (segments.size() < 2) return false;

    auto touching = [&](const TSegment& a, const TSegment& b) {
        if (a.path != b.path) return false;
        const int32_t gap = std::abs(a.index - b.index);
        const int32_t n = pathSegments[size_t(a.path)];
        // In a closed square the segments are 0 to 3; the last and the first have a gap of 3,
        // which is n - 1, and meet at the start.
        return gap <= 1 || (pathClosed[size_t(a.path)] && gap == n - 1);
    };

    // A grid of cells over the segments' box: only segments sharing a cell are compared.
    double x0 = segments[0].x1, y0 = segments[0].y1, x1 = x0, y1 = y0;
    for (const TSegment& s : segments) {
        x0 = std::min({x0, s.x1, s.x2}), x1 = std::max({x1, s.x1, s.x2});
        y0 = std::min({y0, s.y1, s.y2}), y1 = std::max({y1, s.y1, s.y2});
    }
    // About one segment a cell, the cells shaped after the box.
    const double boxW = std::max(x1 - x0, 1e-9), boxH = std::max(y1 - y0, 1e-9);
    const double n = static_cast<double>(segments.size());
    // For 400 segments in a box of 200 by 50 this gives 40 by 10 cells. The floor of 1e-9 above
    // keeps the division valid when all segments lie on one level or upright line.
    const int cellsX = std::clamp(static_cast<int>(std::sqrt(n * boxW / boxH)), 1, 1024);
    const int cellsY = std::clamp(static_cast<int>(std::sqrt(n * boxH / boxW)), 1, 1024);
    const double w = boxW / cellsX, h = boxH / cellsY;
    auto cellOf = [](double v, double origin, double size, int cells) {
        // The far edge of the box works out as index cells, one too many, and is pulled back into
        // the last cell.
        return std::clamp(static_cast<int>((v - origin) / size), 0, cells - 1);
    };
    std::vector<std::vector<int32_t>> grid(size_t(cellsX) * size_t(cellsY));
    for (int32_t i = 0; i < int32_t(segments.size()); ++i) {
        const TSegment& s = segments[size_t(i)];
        const int cx0 = cellOf(std::min(s.x1, s.x2), x0, w, cellsX);
        const int cx1 = cellOf(std::max(s.x1, s.x2), x0, w, cellsX);
        const int cy0 = cellOf(std::min(s.y1, s.y2), y0, h, cellsY);
        const int cy1 = cellOf(std::max(s.y1, s.y2), y0, h, cellsY);
        // A crossing point lies in both bounding boxes, so entering a segment in every cell its
        // box covers gives the pair a common cell.
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                grid[size_t(cy) * size_t(cellsX) + size_t(cx)].push_back(i);
    }
    for (const auto& cell : grid)
        for (size_t i = 0; i < cell.size(); ++i)
            for (size_t j = i + 1; j < cell.size(); ++j) {
                const TSegment& a = segments[size_t(cell[i])];
                const TSegment& b = segments[size_t(cell[j])];
                if (!touching(a, b) && Cross(a, b)) return true;
            }
    return false;
}

} // namespace vumo
