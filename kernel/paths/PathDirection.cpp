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
#include <limits>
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

// The X where the segment a-b crosses the line Y = y (y strictly between their Ys).
double CrossingX(const TVectorRecord& a, const TVectorRecord& b, double y) {
    const double x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
    return x1 + (y - y1) * (x2 - x1) / (y2 - y1);
}

bool StrictlyBetween(double y, float a, float b) {
    return (y > a && y < b) || (y > b && y < a);
}

// A run of segments of paths, one after the other in the file: records first..last.
struct TChain {
    int32_t first, last;
    // Below lowX or beyond highX no crossing of the run can lie: its points' X range widened by
    // far more than the rounding of CrossingX.
    double lowX, highX;
    int32_t segments = -1; // its own index of segments by height when it is long, else -1
};

// The file's records looked up by place, so that the even-odd count along a test line does not
// scan the whole file. The count's parity is all the test asks. Along a run of segments, a line
// at a height where no record stands crosses an odd number of them exactly when it passes
// between the heights of the run's ends; so a run that lies wholly left of the limit adds one
// when it is open across the line and nothing when its ends are at one height (a closed
// contour). Only the runs whose X range holds the limit are counted crossing by crossing.
struct TOrientIndex {
    std::vector<float>
        heights; // of every record, sorted; a height that is not a number is left out
    std::vector<TChain> chains;
    std::vector<int32_t> oddChains;           // with a coordinate that is not finite: counted whole
    TBoxIndex places;                         // the other runs by their widened boxes
    TIntervalIndex openChains;                // runs whose ends lie at different heights
    std::vector<TIntervalIndex> longSegments; // the segments of each long run by height
};

constexpr int32_t kShortChain = 32;

void BuildOrientIndex(const std::vector<TVectorRecord>& all, TOrientIndex& index) {
    index.heights.reserve(all.size());
    for (const TVectorRecord& r : all)
        if (!std::isnan(r.Y)) index.heights.push_back(static_cast<float>(r.Y));
    SortNumbers(index.heights);
    // Only segments of paths count: tool and extents records carry no points of a contour.
    auto isSegment = [&](size_t k) {
        const TVectorRecord &a = all[k - 1], &b = all[k];
        return b.Op != OpMove && IsPathOp(a.Op) && IsPathOp(b.Op);
    };
    for (size_t k = 1; k < all.size();) {
        if (!isSegment(k)) {
            ++k;
            continue;
        }
        size_t e = k;
        while (e + 1 < all.size() && isSegment(e + 1)) ++e;
        TChain c{static_cast<int32_t>(k - 1), static_cast<int32_t>(e), 0, 0};
        double minX = all[k - 1].X, maxX = minX, minY = all[k - 1].Y, maxY = minY;
        bool finite = true;
        for (size_t i = k - 1; i <= e; ++i) {
            const double x = all[i].X, y = all[i].Y;
            finite = finite && std::isfinite(x) && std::isfinite(y);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const int32_t id = static_cast<int32_t>(index.chains.size());
        if (finite) {
            const double margin = 1e-9 * std::max(std::fabs(minX), std::fabs(maxX)) + 1e-300;
            c.lowX = minX - margin, c.highX = maxX + margin;
            index.places.Add(c.lowX, minY, c.highX, maxY, id);
            if (all[k - 1].Y != all[e].Y) index.openChains.Add(all[k - 1].Y, all[e].Y, id);
        } else {
            index.oddChains.push_back(id);
        }
        if (static_cast<int32_t>(e - k) >= kShortChain) {
            c.segments = static_cast<int32_t>(index.longSegments.size());
            TIntervalIndex& segments = index.longSegments.emplace_back();
            for (size_t s = k; s <= e; ++s)
                // A level segment, or one with a height that is not a number, crosses no line.
                if (all[s - 1].Y != all[s].Y && !std::isnan(all[s - 1].Y) && !std::isnan(all[s].Y))
                    segments.Add(all[s - 1].Y, all[s].Y, static_cast<int32_t>(s));
            segments.Build();
        }
        index.chains.push_back(c);
        k = e + 1;
    }
    index.places.Build();
    index.openChains.Build();
}

bool OnRecordHeight(const TOrientIndex& index, double y) {
    // The heights are single precision: a line at a height that none has meets no record.
    if (std::fabs(y) <= std::numeric_limits<float>::max() &&
        static_cast<double>(static_cast<float>(y)) != y)
        return false;
    return std::binary_search(index.heights.begin(), index.heights.end(), y);
}

// The crossings of the run with the line at y left of the limit, one by one.
int64_t ChainCrossings(const std::vector<TVectorRecord>& all, const TOrientIndex& index,
                       const TChain& c, double y, double limit) {
    int64_t count = 0;
    auto test = [&](int32_t k) {
        const TVectorRecord &a = all[static_cast<size_t>(k) - 1], &b = all[static_cast<size_t>(k)];
        if (StrictlyBetween(y, a.Y, b.Y) && CrossingX(a, b, y) < limit) ++count;
    };
    if (c.segments >= 0)
        index.longSegments[static_cast<size_t>(c.segments)].ForEachHolding(y, test);
    else
        for (int32_t k = c.first + 1; k <= c.last; ++k) test(k);
    return count;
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

// The even-odd test of the path against every segment of the file left of its leftmost
// crossing; y passes through no record of the file (the caller has made sure).
void IsOuter(const std::vector<TVectorRecord>& all, const TOrientIndex& index, double y, double x0,
             bool variant, bool& outer) {
    int64_t count = 0;
    const double limit = variant ? x0 - 0.0005 : x0 + 0.0005;
    for (const int32_t id : index.oddChains)
        count += ChainCrossings(all, index, index.chains[static_cast<size_t>(id)], y, limit);
    index.places.ForEachHolding(limit, y, [&](int32_t id) {
        const TChain& c = index.chains[static_cast<size_t>(id)];
        if (!(limit > c.highX) && !(limit < c.lowX))
            count += ChainCrossings(all, index, c, y, limit);
    });
    index.openChains.ForEachHolding(y, [&](int32_t id) {
        const TChain& c = index.chains[static_cast<size_t>(id)];
        if (limit > c.highX && StrictlyBetween(y, all[static_cast<size_t>(c.first)].Y,
                                               all[static_cast<size_t>(c.last)].Y))
            ++count;
    });
    outer = variant ? count % 2 == 0 : count % 2 == 1;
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
        settled = !OnRecordHeight(run.index, y) && LeftmostCrossing(path, y, x0, down);
        if (settled) IsOuter(run.all, run.index, y, x0, run.variant, outer);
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
