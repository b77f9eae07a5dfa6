#include "relief/machining/BlockClearing.h"

#include "kernel/paths/ContourGroups.h"
#include "kernel/paths/ContourSplit.h"
#include "kernel/paths/PathDirection.h"
#include "kernel/paths/Trochoids.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

constexpr size_t kMostBoundaryRecords = 200000;

struct TBounds {
    double Xmin = 100000, Ymin = 100000, Xmax = -100000, Ymax = -100000;
};

TBounds GroupBounds(const std::vector<TVectorRecord>& group) {
    TBounds b;
    for (const TVectorRecord& r : group) {
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D && r.Op != 27) continue;
        b.Xmin = std::min<double>(b.Xmin, r.X), b.Xmax = std::max<double>(b.Xmax, r.X);
        b.Ymin = std::min<double>(b.Ymin, r.Y), b.Ymax = std::max<double>(b.Ymax, r.Y);
    }
    return b;
}

// The letter's pattern over the group's bounds, before it is cut back to the group.
std::vector<TVectorRecord> GroupPattern(char letter, char direction, float angleStep, float step,
                                        const TBounds& b) {
    const TPatternArea enlarged{
        static_cast<float>(b.Xmin - 0.01), static_cast<float>(b.Ymin - 0.01),
        static_cast<float>(b.Xmax + 0.01), static_cast<float>(b.Ymax + 0.01)};
    switch (letter) {
    case 'G':
        return AreaPatternRecords('H', direction, angleStep, step, enlarged);
    case 'Q':
        return AreaPatternRecords('R', direction, angleStep, step, enlarged);
    case 'q': {
        const double w = b.Xmax - b.Xmin, h = b.Ymax - b.Ymin;
        if (w <= 0.01 && h <= 0.01) return {};
        // The outer circle passes through the corners of the bounds.
        TSpiralShape shape;
        shape.Cx = (b.Xmin + b.Xmax) / 2, shape.Cy = (b.Ymin + b.Ymax) / 2;
        shape.A = shape.B = std::hypot(w / 2, h / 2);
        shape.SizeSum = w + h;
        shape.WithEllipse = true;
        return EllipticSpiralRecords(direction, angleStep, step, shape);
    }
    default:
        return {};
    }
}

// The group's outer contour: the one that holds the leftmost crossing of the horizontal line at
// the middle of the group's Y range. A line through a vertex is raised a little and tried again.
std::vector<TVectorRecord> OuterContour(const std::vector<TVectorRecord>& group) {
    if (group.size() < 4) return {};
    double ymin = 1e30, ymax = -1e30;
    for (const TVectorRecord& r : group) {
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D) continue;
        ymin = std::min<double>(ymin, r.Y), ymax = std::max<double>(ymax, r.Y);
    }
    if (ymin > ymax) return {};
    double y = (ymin + ymax) / 2;
    for (int tries = 0; tries < 1000; ++tries, y += 0.00002) {
        bool throughVertex = false;
        double bestX = 1e30;
        size_t best = 0;
        for (size_t i = 1; i < group.size() && !throughVertex; ++i) {
            const TVectorRecord &a = group[i - 1], &b = group[i];
            if (b.Op != OpLine && b.Op != OpLine3D) continue;
            if (a.Y == y || b.Y == y)
                throughVertex = true;
            else if ((a.Y < y) != (b.Y < y)) {
                const double x = a.X + (y - a.Y) * (b.X - a.X) / (static_cast<double>(b.Y) - a.Y);
                if (x < bestX) bestX = x, best = i;
            }
        }
        if (throughVertex) continue;
        if (bestX == 1e30) return {};
        size_t begin = best, end = best;
        while (begin > 0 && group[begin].Op != OpMove) --begin;
        while (end < group.size() && (end == begin || group[end].Op != OpMove)) ++end;
        return {group.begin() + static_cast<std::ptrdiff_t>(begin),
                group.begin() + static_cast<std::ptrdiff_t>(end)};
    }
    return {};
}

// The vortex path along the group's outer contour, flat, as a pattern (a move, then lines).
// No depth (0) and a clearance of 0.1 from the contour; the loops have the step-over as radius
// and advance by it; U turns them counter-clockwise, u clockwise.
bool VortexPattern(char letter, const std::vector<TVectorRecord>& group, float step,
                   std::vector<TVectorRecord>& pattern) {
    const std::vector<TVectorRecord> contour = OuterContour(group);
    if (contour.empty()) return true;
    const TTrochoidError error =
        VortexMillContour(contour.data(), static_cast<int32_t>(contour.size()), pattern, 0.0f, 0.1f,
                          step, letter == 'U' ? 1 : -1);
    for (TVectorRecord& r : pattern)
        if (r.Op == OpLine3D) r.Op = OpLine;
    return error == TTrochoidError::None || error == TTrochoidError::NoContour;
}

// Pieces of a cut meander whose gap is at most the block step are joined back into one pass.
void JoinCloseStarts(std::vector<TVectorRecord>& records, double blockStep) {
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].Op != OpMove) continue;
        const double d = std::hypot(static_cast<double>(records[i].X) - records[i - 1].X,
                                    static_cast<double>(records[i].Y) - records[i - 1].Y);
        if (d <= blockStep) records[i].Op = OpLine;
    }
}

} // namespace

TPatternError ClearReliefBlocks(std::string_view boundaryFile, char letter, char direction,
                                std::string_view patternFile, float blockStep, float angleStep,
                                float step, const TBlockClearingFiles& files, TProgress& progress) {
    std::vector<TVectorRecord> boundary;
    if (!LoadRecords(boundaryFile, boundary)) return TPatternError::FileError;
    if (boundary.size() > kMostBoundaryRecords) boundary.resize(kMostBoundaryRecords);
    if (boundary.size() < 4) return TPatternError::TooFewContours;
    if (!std::isfinite(step) || !(step > 0)) return TPatternError::BadStep;
    if (!SaveRecords(patternFile, {}, false)) return TPatternError::FileError;

    // Outer contours counter-clockwise and holes clockwise, then every path turned round.
    if (!SaveRecords(files.Groups, boundary, false) || !SaveRecords(files.Oriented, {}, false))
        return TPatternError::FileError;
    OrientPathsAppend(files.Groups, files.Oriented, 1, false, false, progress);
    if (ResultCode == 1) return TPatternError::Cancelled;
    ReversePaths(files.Oriented, -1);
    if (!GroupContoursForClearing(files.Oriented, files.Groups)) return TPatternError::FileError;

    std::vector<TVectorRecord> groupFile;
    if (!LoadRecords(files.Groups, groupFile)) return TPatternError::FileError;
    const std::vector<std::vector<TVectorRecord>> groups = SplitContourGroups(groupFile);
    progress.Begin(static_cast<int32_t>(groups.size()));
    TNoProgress quiet;
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::vector<TVectorRecord>& group = groups[g];
        std::vector<TVectorRecord> pattern;
        if (letter == 'U' || letter == 'u') {
            if (!VortexPattern(letter, group, step, pattern)) return TPatternError::NoVortexPath;
        } else {
            pattern = GroupPattern(letter, direction, angleStep, step, GroupBounds(group));
        }
        if (!SaveRecords(files.GroupPattern, pattern, false)) return TPatternError::FileError;
        if ((letter == 'U' || letter == 'u') && direction == 'A' && !pattern.empty()) {
            ReverseFileAsOnePath(files.GroupPattern);
            if (!LoadRecords(files.GroupPattern, pattern)) return TPatternError::FileError;
        }
        // Cut at the group's contours and keep the pieces that start inside it.
        const TContourIndex index(group);
        std::vector<TVectorRecord> split;
        if (!SplitRecordsAtContours(index, pattern, quiet, split)) return TPatternError::Cancelled;
        if (!SaveRecords(files.Split, split, false)) return TPatternError::FileError;
        pattern = FilterRecordsByContours(index, split);
        if (!SaveRecords(files.GroupPattern, pattern, false)) return TPatternError::FileError;
        if (letter == 'G') JoinCloseStarts(pattern, blockStep);
        if (!SaveRecords(patternFile, pattern, true)) return TPatternError::FileError;
        progress.Step(static_cast<int32_t>(g + 1));
        if (progress.Cancelled()) return TPatternError::Cancelled;
    }
    return TPatternError::None;
}

} // namespace vumo
