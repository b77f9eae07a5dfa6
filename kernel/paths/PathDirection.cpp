#include "kernel/paths/PathDirection.h"

#include "kernel/EngineFiles.h"
#include "kernel/paths/SpatialIndex.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

bool IsPathOp(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}

void DrawRecords(const TVectorRecord* records, size_t n, TColourCode colour) {
    SetDrawModeColour(13, colour);
    for (size_t i = 0; i < n; ++i) DrawVectorRecord(records[i]);
}

} // namespace

// ---- Working distance --------------------------------------------------------------------------

float OffsetWorkDistanceNoBox(float d) {
    float w = 1.05f * d;
    if (w < 0.03f) w = 0.03f;
    return d + 0.01f > w ? d + 0.01f : w;
}

float OffsetWorkDistance(const TExtentsPairH2R& extents, float d) {
    float w = 1.05f * d;
    if (w < 0.03f) w = 0.03f;
    w = std::max(
        {w, 0.0002f * (extents.Max.X - extents.Min.X), 0.0002f * (extents.Max.Y - extents.Min.Y)});
    return d + 0.01f > w ? d + 0.01f : w;
}

// ---- Reversing ---------------------------------------------------------------------------------

void ReverseFileAsOnePath(std::string_view file) {
    std::vector<TVectorRecord> in;
    // A file that cannot be read whole is left as it is.
    if (!LoadWholeFile<QuietIo>(file, in)) return;
    TQuietFile<TVectorRecord> out(2000);
    if (!out.Create(file)) return;
    for (size_t k = in.size(); k-- > 0;) {
        TVectorRecord r = in[k];
        r.Op = k + 1 == in.size() ? OpMove : OpLine;
        out.Put(r);
    }
    out.Close();
}

void ReversePathInMemory(TVectorRecord* records, int32_t n, int32_t colour) {
    if (n <= 0) return;
    const float startZ = records[0].Z;
    std::reverse(records, records + n);
    for (int32_t i = 0; i < n; ++i) records[i].Op = OpLine;
    // The mark in the move's Z stays at the path's start; the old start keeps its own Z.
    records[0].Op = OpMove;
    records[0].Z = startZ;
    if (static_cast<int16_t>(colour & 0xFFFF) < 0) return;
    DrawRecords(records, static_cast<size_t>(n), static_cast<TColourCode>(colour & 0xFFFF));
}

void ReversePaths(std::string_view file, int32_t colour) {
    ResultCode = 0;
    std::vector<TVectorRecord> in;
    if (!LoadWholeFile<QuietIo>(file, in)) return;
    // A path longer than the buffer could not be turned whole: the file stays as it was.
    int32_t run = 0;
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove)
            run = 1;
        else if (r.Op == OpLine || r.Op == OpLine3D)
            ++run;
        if (run > kLongestReversedPath + 1) {
            ResultCode = 1101;
            return;
        }
    }
    std::vector<TVectorRecord> out;
    out.reserve(in.size());
    size_t start = 0; // where the path being collected begins in out
    auto flush = [&] {
        if (out.size() > start)
            ReversePathInMemory(out.data() + start, static_cast<int32_t>(out.size() - start),
                                colour);
        start = out.size();
    };
    for (const TVectorRecord& r : in) {
        if (r.Op == OpMove) {
            flush();
            out.push_back(r);
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            out.push_back(r);
        }
    }
    flush();
    TQuietFile<TVectorRecord> f(5000);
    if (!f.Create(file)) return;
    f.Write(out.data(), static_cast<int32_t>(out.size()));
    f.Close();
}

// ---- Orientation -------------------------------------------------------------------------------

namespace {

// The file's records looked up by height: every height a record stands at, and the segments of
// paths by the heights they span, so that a line's crossings are found without a scan of the file.
struct TOrientIndex {
    std::vector<double> heights; // sorted; a height that is not a number meets no line
    TIntervalIndex segments;     // by the index of the segment's end record
};

void BuildOrientIndex(const std::vector<TVectorRecord>& all, TOrientIndex& index) {
    index.heights.reserve(all.size());
    for (const TVectorRecord& r : all)
        if (!std::isnan(r.Y)) index.heights.push_back(r.Y);
    std::sort(index.heights.begin(), index.heights.end());
    for (size_t k = 1; k < all.size(); ++k) {
        const TVectorRecord &a = all[k - 1], &b = all[k];
        // Only segments of paths count: tool and extents records carry no points of a contour.
        if (b.Op == OpMove || !IsPathOp(a.Op) || !IsPathOp(b.Op)) continue;
        // A level segment, or one with a height that is not a number, crosses no line.
        if (a.Y == b.Y || std::isnan(a.Y) || std::isnan(b.Y)) continue;
        index.segments.Add(a.Y, b.Y, static_cast<int32_t>(k));
    }
    index.segments.Build();
}

bool OnRecordHeight(const TOrientIndex& index, double y) {
    return std::binary_search(index.heights.begin(), index.heights.end(), y);
}

struct TOrientRun {
    const std::vector<TVectorRecord>& all;
    const TOrientIndex& index;
    TQuietFile<TVectorRecord>& out;
    uint8_t mark;
    bool display;
    bool variant;
    TProgress& steps; // the records walked; asked after each path whether to stop
    bool stop = false;
};

// The X where the segment a-b crosses the line Y = y (y strictly between their Ys).
double CrossingX(const TVectorRecord& a, const TVectorRecord& b, double y) {
    const double x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
    return x1 + (y - y1) * (x2 - x1) / (y2 - y1);
}

bool StrictlyBetween(double y, float a, float b) {
    return (y > a && y < b) || (y > b && y < a);
}

// Whether the path's own leftmost crossing with Y = y runs downward, and its X. False when y
// passes exactly through a point of the path.
bool LeftmostCrossing(const std::vector<TVectorRecord>& path, double y, double& x0, bool& down) {
    for (const TVectorRecord& p : path)
        if (static_cast<double>(p.Y) == y) return false;
    // Any crossing counts, however far right the drawing lies.
    x0 = HUGE_VAL;
    down = false;
    for (size_t k = 1; k < path.size(); ++k) {
        const TVectorRecord &a = path[k - 1], &b = path[k];
        if (!StrictlyBetween(y, a.Y, b.Y)) continue;
        const double x = CrossingX(a, b, y);
        if (x < x0) x0 = x, down = a.Y > b.Y;
    }
    return true;
}

// The even-odd test of the path against every segment of the file that the line Y = y crosses.
// False when y passes exactly through a record of the file.
bool IsOuter(const std::vector<TVectorRecord>& all, const TOrientIndex& index, double y, double x0,
             bool variant, bool& outer) {
    if (OnRecordHeight(index, y)) return false;
    int64_t count = 0;
    const double limit = variant ? x0 - 0.0005 : x0 + 0.0005;
    index.segments.ForEachHolding(y, [&](int32_t k) {
        const TVectorRecord &a = all[static_cast<size_t>(k) - 1], &b = all[static_cast<size_t>(k)];
        if (StrictlyBetween(y, a.Y, b.Y) && CrossingX(a, b, y) < limit) ++count;
    });
    outer = variant ? count % 2 == 0 : count % 2 == 1;
    return true;
}

void ProcessOrientedPath(TOrientRun& run, std::vector<TVectorRecord>& path, double ymin,
                         double ymax) {
    if (path.size() <= 3) return;
    // The test line is raised past every point it meets; in double precision each raise passes
    // at least one more distinct height, so the file's record count bounds the tries.
    double y = (ymin + ymax) / 2.0, x0 = 0;
    bool down = false, outer = false, settled = false;
    const size_t limit = run.all.size() + path.size() + 2;
    for (size_t tries = 0; tries <= limit && !settled; ++tries) {
        // The path's points are records of the file: a line clear of every record's height is
        // clear of the path's, and its own crossings are sought only then.
        settled = !OnRecordHeight(run.index, y) && LeftmostCrossing(path, y, x0, down) &&
                  IsOuter(run.all, run.index, y, x0, run.variant, outer);
        if (!settled) y += 0.00002;
    }
    if (!settled) {
        ResultCode = 1101;
        run.stop = true;
        return;
    }
    const float markZ = outer ? kOuterContourMark : kHoleContourMark;
    if (down != outer) {
        std::reverse(path.begin(), path.end());
        for (TVectorRecord& r : path) r.Op = OpLine;
        path[0].Op = OpMove;
    }
    if (run.mark) path[0].Z = markZ;
    run.out.Write(path.data(), static_cast<int32_t>(path.size()));
    if (run.display) DrawRecords(path.data(), path.size(), outer ? 10 : 9);
    if (run.steps.Cancelled()) {
        ResultCode = 1;
        run.stop = true;
    }
}

} // namespace

void OrientPathsAppend(std::string_view source, std::string_view target, uint8_t mark, bool display,
                       bool toleranceVariant, TProgress& steps) {
    if (FileSizeBytesQ(source) < 26) return;
    ResultCode = 0;
    std::vector<TVectorRecord> all;
    if (!LoadWholeFile<QuietIo>(source, all) || all.size() <= 2) return;
    const int32_t n = static_cast<int32_t>(all.size());
    const bool progress = display || n > kLongestReversedPath;
    if (progress) steps.Begin(n);
    TQuietFile<TVectorRecord> out(5000);
    if (!out.Append(target)) return;

    TOrientIndex index;
    BuildOrientIndex(all, index);
    TOrientRun run{all, index, out, mark, progress, toleranceVariant, steps};
    std::vector<TVectorRecord> path;
    path.reserve(1024);
    TVectorRecord held{};
    bool haveStart = false;
    double ymin = 0, ymax = 0;
    auto grow = [&](const TVectorRecord& r) {
        if (path.empty())
            ymin = ymax = r.Y;
        else
            ymin = std::min<double>(ymin, r.Y), ymax = std::max<double>(ymax, r.Y);
        path.push_back(r);
    };
    for (int32_t i = 0; i < n && !run.stop; ++i) {
        const TVectorRecord& r = all[static_cast<size_t>(i)];
        if (progress && i % 100 == 0) steps.Step(i);
        if (r.Op == OpMove) {
            ProcessOrientedPath(run, path, ymin, ymax);
            path.clear();
            held = r, haveStart = true;
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            if (path.empty() && haveStart) grow(held), haveStart = false;
            grow(r);
            if (path.size() > static_cast<size_t>(kLongestReversedPath - 1)) {
                ResultCode = 1101;
                break;
            }
        }
    }
    if (!run.stop) ProcessOrientedPath(run, path, ymin, ymax);
    out.Close();
}

} // namespace vumo
