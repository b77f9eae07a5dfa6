// Hatching region by region: the contours of a file taken in windows from the top left, each
// outline together with the contours that lie inside it, and each such group hatched on its own
// (optionally at 0 or 90 degrees, whichever suits its shape), followed by its contours.
#include "kernel/hatch/HatchEngine.h"

#include "kernel/EngineFiles.h"
#include "kernel/hatch/HatchEngine_internal.h"
#include "platform/Geometry.h"
#include "platform/host/LargeArray.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vumo {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// A contour's box is of its records' coordinates, so floats hold it exactly: the drawing's
// contours are walked over and over, and the fewer bytes they take the fewer pages that costs.
struct TContour {
    int32_t First, Last; // record numbers
    float Xmin, Ymin, Xmax, Ymax;
    bool Done;
};

bool ProperCrossing(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                    double dy) {
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    return side(ax, ay, bx, by, cx, cy) * side(ax, ay, bx, by, dx, dy) < 0 &&
           side(cx, cy, dx, dy, ax, ay) * side(cx, cy, dx, dy, bx, by) < 0;
}

// The contours in a grid of cells by the lower left corner of their boxes, so that a group
// looks only at the cells its leader's box covers; a contour whose box is not finite is looked
// at by every group.
struct TCornerGrid {
    double X0 = 0, Y0 = 0, CellW = 1, CellH = 1;
    int64_t Cols = 0, Rows = 0;
    std::vector<int32_t> Start; // per cell, where its contours begin in List (one more at the end)
    std::vector<int32_t> List, Always;

    int64_t Col(double x) const {
        return std::clamp<int64_t>(static_cast<int64_t>(std::floor((x - X0) / CellW)), 0, Cols - 1);
    }
    int64_t Row(double y) const {
        return std::clamp<int64_t>(static_cast<int64_t>(std::floor((y - Y0) / CellH)), 0, Rows - 1);
    }
};

bool FiniteBox(const TContour& c) {
    return std::isfinite(c.Xmin) && std::isfinite(c.Xmax) && std::isfinite(c.Ymin) &&
           std::isfinite(c.Ymax);
}

void BuildCornerGrid(const std::vector<TContour>& contours, TCornerGrid& g) {
    const double inf = std::numeric_limits<double>::infinity();
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    size_t finite = 0;
    for (const TContour& c : contours) {
        if (c.Done || !FiniteBox(c)) continue;
        x0 = std::min<double>(x0, c.Xmin), x1 = std::max<double>(x1, c.Xmin);
        y0 = std::min<double>(y0, c.Ymin), y1 = std::max<double>(y1, c.Ymin);
        ++finite;
    }
    // About two contours a cell.
    const auto side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(finite) / 2)));
    g.Cols = g.Rows = std::max<int64_t>(side, 1);
    g.X0 = finite ? x0 : 0, g.Y0 = finite ? y0 : 0;
    g.CellW = finite && x1 > x0 ? (x1 - x0) / static_cast<double>(g.Cols) : 1;
    g.CellH = finite && y1 > y0 ? (y1 - y0) / static_cast<double>(g.Rows) : 1;
    if (!std::isfinite(g.CellW) || !(g.CellW > 0)) g.CellW = 1;
    if (!std::isfinite(g.CellH) || !(g.CellH > 0)) g.CellH = 1;
    const size_t cells = static_cast<size_t>(g.Cols * g.Rows);
    g.Start.assign(cells + 1, 0);
    auto cellOf = [&](const TContour& c) {
        return static_cast<size_t>(g.Row(c.Ymin) * g.Cols + g.Col(c.Xmin));
    };
    for (const TContour& c : contours)
        if (!c.Done && FiniteBox(c)) ++g.Start[cellOf(c) + 1];
    for (size_t k = 0; k < cells; ++k) g.Start[k + 1] += g.Start[k];
    g.List.resize(static_cast<size_t>(g.Start[cells]));
    std::vector<int32_t> fill(g.Start.begin(), g.Start.end() - 1);
    for (int32_t k = 0; k < static_cast<int32_t>(contours.size()); ++k) {
        const TContour& c = contours[static_cast<size_t>(k)];
        if (c.Done) continue;
        if (FiniteBox(c))
            g.List[static_cast<size_t>(fill[cellOf(c)]++)] = k;
        else
            g.Always.push_back(k);
    }
}

struct TRegionRun {
    const TLargeArray<TH2RRecord>& Recs;
    std::vector<TContour> Contours;
    TCornerGrid Grid;
    std::vector<int32_t> Near, Group; // scratch: the contours a group looks at, and its contours
    // One group's records and its hatch, kept in memory: hatching thousands of small groups
    // through files cost more in creating and truncating them than in the hatch.
    std::vector<TH2RRecord> GroupRecs, GroupHatch;
    TGuardedFile<TH2RRecord> Out{1000};
    bool HaveLast = false; // the last point written to the output
    float LastX = 0, LastY = 0;

    explicit TRegionRun(const TLargeArray<TH2RRecord>& recs) : Recs(recs) {}

    void Write(const TH2RRecord& r) {
        Out.Put(r);
        if (r.Op == OpLine || r.Op == OpLine3D) HaveLast = true, LastX = r.X, LastY = r.Y;
    }
};

void BuildContours(const TLargeArray<TH2RRecord>& recs, std::vector<TContour>& out) {
    const float inf = std::numeric_limits<float>::infinity();
    // Room for them all at once: growing by copies touches twice the memory.
    out.reserve(
        1 + static_cast<size_t>(std::count_if(recs.begin(), recs.end(),
                                              [](const TH2RRecord& r) { return r.Op == OpMove; })));
    for (int32_t i = 0; i < static_cast<int32_t>(recs.size()); ++i) {
        if (out.empty() || recs[i].Op == OpMove) out.push_back({i, i, inf, inf, -inf, -inf, false});
        TContour& c = out.back();
        c.Last = i;
        if (recs[i].Op != OpLine && recs[i].Op != OpLine3D) continue;
        const float x = recs[i].X, y = recs[i].Y;
        c.Xmin = std::min(c.Xmin, x), c.Xmax = std::max(c.Xmax, x);
        c.Ymin = std::min(c.Ymin, y), c.Ymax = std::max(c.Ymax, y);
    }
    // A contour without points has nothing to hatch.
    for (TContour& c : out)
        if (!(c.Xmin <= c.Xmax)) c.Done = true;
}

// The group of the leader (in the run's Group): the leader and every contour inside its box
// whose first point lies inside it.
const std::vector<int32_t>& CollectGroup(TRegionRun& run, int32_t leader) {
    std::vector<int32_t>& group = run.Group;
    group.assign(1, leader);
    TContour& l = run.Contours[static_cast<size_t>(leader)];
    l.Done = true;
    const TH2RRecord* lead = run.Recs.data() + l.First;
    const int32_t n = l.Last - l.First + 1;
    // Only a contour whose corner lies in the leader's box can lie inside it; in file order.
    std::vector<int32_t>& near = run.Near;
    near.assign(run.Grid.Always.begin(), run.Grid.Always.end());
    if (FiniteBox(l)) {
        const TCornerGrid& g = run.Grid;
        const int64_t q0 = g.Col(l.Xmin), q1 = g.Col(l.Xmax), r0 = g.Row(l.Ymin),
                      r1 = g.Row(l.Ymax);
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t q = q0; q <= q1; ++q) {
                const size_t cell = static_cast<size_t>(r * g.Cols + q);
                for (int32_t i = g.Start[cell]; i < g.Start[cell + 1]; ++i) {
                    const int32_t k = g.List[static_cast<size_t>(i)];
                    if (!run.Contours[static_cast<size_t>(k)].Done) near.push_back(k);
                }
            }
    } else {
        for (int32_t k = 0; k < static_cast<int32_t>(run.Contours.size()); ++k) {
            const TContour& c = run.Contours[static_cast<size_t>(k)];
            if (!c.Done && FiniteBox(c)) near.push_back(k);
        }
    }
    std::sort(near.begin(), near.end());
    for (const int32_t k : near) {
        TContour& c = run.Contours[static_cast<size_t>(k)];
        if (c.Done || c.Xmin < l.Xmin || c.Xmax > l.Xmax || c.Ymin < l.Ymin || c.Ymax > l.Ymax)
            continue;
        const TH2RRecord& p = run.Recs[c.First];
        if (!PointInsideClosedPath(lead, n, p.X, p.Y)) continue;
        c.Done = true;
        group.push_back(k);
    }
    return group;
}

// Whether the move from the output's last point to the group's first point crosses an edge of
// the group.
bool MoveCrossesGroup(const TRegionRun& run, const std::vector<int32_t>& group) {
    const TH2RRecord& q = run.Recs[run.Contours[static_cast<size_t>(group.front())].First];
    for (const int32_t k : group) {
        const TContour& c = run.Contours[static_cast<size_t>(k)];
        for (int32_t i = c.First + 1; i <= c.Last; ++i) {
            const TH2RRecord &a = run.Recs[i - 1], &b = run.Recs[i];
            if (b.Op != OpLine && b.Op != OpLine3D) continue;
            if (ProperCrossing(run.LastX, run.LastY, q.X, q.Y, a.X, a.Y, b.X, b.Y)) return true;
        }
    }
    return false;
}

// Hatches one group and writes the hatch (and the group's contours) to the output; false when
// the run must end.
bool HatchGroup(TRegionRun& run, const std::vector<int32_t>& group, int16_t colour, uint8_t& err,
                uint8_t flags, const THatchParams& params, TProgress& progress) {
    run.GroupRecs.clear();
    for (const int32_t k : group) {
        const TContour& c = run.Contours[static_cast<size_t>(k)];
        run.GroupRecs.insert(run.GroupRecs.end(), run.Recs.begin() + c.First,
                             run.Recs.begin() + c.Last + 1);
    }
    THatchParams p = params;
    const TContour& l = run.Contours[static_cast<size_t>(group.front())];
    if (flags & HatchRegionsChooseAngle)
        p.Angle = static_cast<double>(l.Ymax) - l.Ymin > static_cast<double>(l.Xmax) - l.Xmin
                      ? static_cast<float>(kHalfPi)
                      : 0.0f;
    bool ok = GuardedCall(
        [&] { hatch::HatchRecords(run.GroupRecs, run.GroupHatch, colour, p, err, progress); });
    if (err != HatchOk || !ok) return false;
    for (const TH2RRecord& r : run.GroupHatch) run.Write(r);
    if (flags & HatchRegionsAppendContours) {
        // The contours follow from the original records (the group file was turned).
        const bool feed = params.Connect && run.HaveLast && !MoveCrossesGroup(run, group);
        bool first = true;
        for (const int32_t k : group) {
            const TContour& c = run.Contours[static_cast<size_t>(k)];
            for (int32_t i = c.First; i <= c.Last; ++i) {
                TH2RRecord r = run.Recs[i];
                if (first && feed) r.Op = OpLine;
                first = false;
                run.Write(r);
            }
        }
    }
    return run.Out.Ok();
}

} // namespace

void HatchFillByRegions(std::string_view inFile, std::string_view outFile, int16_t colour,
                        uint8_t& err, uint8_t flags, const THatchParams& params,
                        const THatchScratch& scratch, TProgress& progress) {
    err = HatchOk;
    TLargeArray<TH2RRecord> recs;
    if (!LoadWholeFile<CheckedIo>(inFile, recs)) return;
    TRegionRun run(recs);
    if (recs.size() < 4) {
        ResultCode = 1011;
        CreateEmptyFile(outFile);
        return;
    }
    BuildContours(recs, run.Contours);
    if (static_cast<int64_t>(run.Contours.size()) > kHatchMaxRegionContours) {
        // Too many contours to group: the whole file is hatched at once.
        ResultCode = 101;
        if (flags & HatchRegionsAppendContours) CopyOrAppendFile(inFile, scratch.Saved, false);
        THatchParams p = params;
        HatchFill(inFile, outFile, colour, p, err, scratch, progress);
        if (err == HatchOk && (flags & HatchRegionsAppendContours))
            CopyOrAppendFile(scratch.Saved, outFile, true);
        return;
    }
    if (!run.Out.Create(outFile)) return;
    double xmin = std::numeric_limits<double>::infinity(), ymin = xmin, xmax = -xmin, ymax = -xmin;
    for (const TContour& c : run.Contours) {
        if (c.Done) continue;
        xmin = std::min<double>(xmin, c.Xmin), xmax = std::max<double>(xmax, c.Xmax);
        ymin = std::min<double>(ymin, c.Ymin), ymax = std::max<double>(ymax, c.Ymax);
    }
    BuildCornerGrid(run.Contours, run.Grid);
    std::vector<std::pair<double, int32_t>> leaders;
    // Only a contour whose top left is a finite point can lead a group. They enter the windows'
    // row when their top reaches down into it: by falling top, so that a row takes those that
    // reach it from where the row before stopped, beside those a row before left.
    std::vector<int32_t> byTop, reaching;
    for (int32_t k = 0; k < static_cast<int32_t>(run.Contours.size()); ++k) {
        const TContour& c = run.Contours[static_cast<size_t>(k)];
        if (!c.Done && std::isfinite(c.Xmin) && std::isfinite(c.Ymax)) byTop.push_back(k);
    }
    auto contour = [&](int32_t k) -> TContour& { return run.Contours[static_cast<size_t>(k)]; };
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&](int32_t a, int32_t b) { return contour(a).Ymax > contour(b).Ymax; });
    size_t entered = 0;
    const double w = std::max((xmax - xmin) / 20, 2.0), h = std::max((ymax - ymin) / 20, 2.0);
    bool running = xmin <= xmax;
    for (int64_t row = 0; running; ++row) {
        const double top = ymax - static_cast<double>(row) * h, bottom = top - h;
        std::erase_if(reaching, [&](int32_t k) { return contour(k).Done; });
        for (; entered < byTop.size() && !(contour(byTop[entered]).Ymax < bottom); ++entered)
            reaching.push_back(byTop[entered]);
        for (int64_t col = 0; running; ++col) {
            const double left = xmin + static_cast<double>(col) * w, right = left + w;
            // The contours reaching into this window, by how near their top left lies to the
            // window's top left (the first in the file of equally near ones): each group is led
            // by the nearest one that no group before has taken.
            leaders.clear();
            for (const int32_t k : reaching) {
                const TContour& c = contour(k);
                if (c.Done || c.Ymax < bottom || c.Xmin > right) continue;
                const double d2 =
                    (c.Xmin - left) * (c.Xmin - left) + (c.Ymax - top) * (c.Ymax - top);
                if (d2 < std::numeric_limits<double>::infinity()) leaders.push_back({d2, k});
            }
            std::sort(leaders.begin(), leaders.end());
            for (const auto& [d2, best] : leaders) {
                if (contour(best).Done) continue;
                const std::vector<int32_t>& group = CollectGroup(run, best);
                if (!HatchGroup(run, group, colour, err, flags, params, progress)) {
                    running = false;
                    break;
                }
            }
            if (right >= xmax) break;
        }
        if (bottom <= ymin) break;
    }
    run.Out.Close();
}

} // namespace vumo
