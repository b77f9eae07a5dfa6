// Hatching region by region: the contours of a file taken in windows from the top left, each
// outline together with the contours that lie inside it, and each such group hatched on its own
// (optionally at 0 or 90 degrees, whichever suits its shape), followed by its contours.
#include "kernel/hatch/HatchEngine.h"

#include "kernel/EngineFiles.h"
#include "platform/Geometry.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vumo {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

struct TContour {
    int32_t First, Last; // record numbers
    double Xmin, Ymin, Xmax, Ymax;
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

struct TRegionRun {
    const std::vector<TH2RRecord>& Recs;
    std::vector<TContour> Contours;
    TGuardedFile<TH2RRecord> Out{1000};
    bool HaveLast = false; // the last point written to the output
    float LastX = 0, LastY = 0;

    explicit TRegionRun(const std::vector<TH2RRecord>& recs) : Recs(recs) {}

    void Write(const TH2RRecord& r) {
        Out.Put(r);
        if (r.Op == OpLine || r.Op == OpLine3D) HaveLast = true, LastX = r.X, LastY = r.Y;
    }
};

void BuildContours(const std::vector<TH2RRecord>& recs, std::vector<TContour>& out) {
    const double inf = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < static_cast<int32_t>(recs.size()); ++i) {
        if (out.empty() || recs[i].Op == OpMove) out.push_back({i, i, inf, inf, -inf, -inf, false});
        TContour& c = out.back();
        c.Last = i;
        if (recs[i].Op != OpLine && recs[i].Op != OpLine3D) continue;
        c.Xmin = std::min<double>(c.Xmin, recs[i].X), c.Xmax = std::max<double>(c.Xmax, recs[i].X);
        c.Ymin = std::min<double>(c.Ymin, recs[i].Y), c.Ymax = std::max<double>(c.Ymax, recs[i].Y);
    }
    // A contour without points has nothing to hatch.
    for (TContour& c : out)
        if (!(c.Xmin <= c.Xmax)) c.Done = true;
}

// The group of the leader: the leader and every contour inside its box whose first point lies
// inside it.
std::vector<size_t> CollectGroup(TRegionRun& run, size_t leader) {
    std::vector<size_t> group{leader};
    TContour& l = run.Contours[leader];
    l.Done = true;
    const TH2RRecord* lead = run.Recs.data() + l.First;
    const int32_t n = l.Last - l.First + 1;
    for (size_t k = 0; k < run.Contours.size(); ++k) {
        TContour& c = run.Contours[k];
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
bool MoveCrossesGroup(const TRegionRun& run, const std::vector<size_t>& group) {
    const TH2RRecord& q = run.Recs[run.Contours[group.front()].First];
    for (size_t k : group) {
        const TContour& c = run.Contours[k];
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
bool HatchGroup(TRegionRun& run, const std::vector<size_t>& group, int16_t colour, uint8_t& err,
                uint8_t flags, const THatchParams& params, const THatchScratch& scratch,
                TProgress& progress) {
    const std::string_view groupFile = scratch.Group, hatchFile = scratch.GroupHatch;
    {
        TGuardedFile<TH2RRecord> g(1000);
        if (!g.Create(groupFile)) return false;
        for (size_t k : group) {
            const TContour& c = run.Contours[k];
            g.Write(run.Recs.data() + c.First, c.Last - c.First + 1);
        }
        if (!g.Close()) return false;
    }
    THatchParams p = params;
    const TContour& l = run.Contours[group.front()];
    if (flags & HatchRegionsChooseAngle)
        p.Angle = l.Ymax - l.Ymin > l.Xmax - l.Xmin ? static_cast<float>(kHalfPi) : 0.0f;
    bool ok =
        GuardedCall([&] { HatchFill(groupFile, hatchFile, colour, p, err, scratch, progress); });
    if (err != HatchOk || !ok) return false;
    std::vector<TH2RRecord> hatch;
    if (!LoadWholeFile<CheckedIo>(hatchFile, hatch)) return false;
    for (const TH2RRecord& r : hatch) run.Write(r);
    if (flags & HatchRegionsAppendContours) {
        // The contours follow from the original records (the group file was turned).
        const bool feed = params.Connect && run.HaveLast && !MoveCrossesGroup(run, group);
        bool first = true;
        for (size_t k : group) {
            const TContour& c = run.Contours[k];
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
    std::vector<TH2RRecord> recs;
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
        xmin = std::min(xmin, c.Xmin), xmax = std::max(xmax, c.Xmax);
        ymin = std::min(ymin, c.Ymin), ymax = std::max(ymax, c.Ymax);
    }
    const double w = std::max((xmax - xmin) / 20, 2.0), h = std::max((ymax - ymin) / 20, 2.0);
    bool running = xmin <= xmax;
    for (int64_t row = 0; running; ++row) {
        const double top = ymax - static_cast<double>(row) * h, bottom = top - h;
        for (int64_t col = 0; running; ++col) {
            const double left = xmin + static_cast<double>(col) * w, right = left + w;
            for (;;) {
                // The contour reaching into this window whose top left lies nearest to the
                // window's top left.
                int64_t best = -1;
                double bestD2 = std::numeric_limits<double>::infinity();
                for (size_t k = 0; k < run.Contours.size(); ++k) {
                    const TContour& c = run.Contours[k];
                    if (c.Done || c.Ymax < bottom || c.Xmin > right) continue;
                    const double d2 =
                        (c.Xmin - left) * (c.Xmin - left) + (c.Ymax - top) * (c.Ymax - top);
                    if (d2 < bestD2) bestD2 = d2, best = static_cast<int64_t>(k);
                }
                if (best < 0) break;
                const std::vector<size_t> group = CollectGroup(run, static_cast<size_t>(best));
                if (!HatchGroup(run, group, colour, err, flags, params, scratch, progress)) {
                    running = false;
                    break;
                }
            }
            if (right >= xmax) break;
        }
        if (bottom <= ymin) break;
    }
    run.Out.Close();
    DeleteFileIfExists(scratch.Group);
    DeleteFileIfExists(scratch.GroupHatch);
}

} // namespace vumo
