#include "relief/machining/BlockClearing.h"

#include "kernel/paths/ContourGroups.h"
#include "kernel/paths/ContourSplit.h"
#include "kernel/paths/PathDirection.h"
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
    if (letter == 'U' || letter == 'u') return TPatternError::NoVortexPath;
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
        std::vector<TVectorRecord> pattern =
            GroupPattern(letter, direction, angleStep, step, GroupBounds(group));
        if (!SaveRecords(files.GroupPattern, pattern, false)) return TPatternError::FileError;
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
