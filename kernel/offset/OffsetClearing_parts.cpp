// The deep part of a ring for the medial clearing, rings by repeated whole-file offsets within a
// boundary, and the point thinning of a record array.
#include "kernel/EngineFiles.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetClearing_internal.h"
#include "kernel/offset/OffsetCommands.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vumo {

using namespace clearing;

namespace {

// How much closer than the step the rings that follow the first come to each other.
constexpr float kRingSlack = 0.004f;

} // namespace

// ---- The deep part -----------------------------------------------------------------------------

void OffsetMedialPart(std::string_view target, uint8_t side, int16_t colour, float Dw, float Dt) {
    const Str255 pieces = Work(kVekAR2);
    {
        const TWrittenAnew anew{pieces.view()};
        WriteOffsetPaths("", pieces.view(), side, Dw, Dt, 0.0f, 0, -1, 1);
    }
    if (Failed()) return;
    ExtractDeepPart(pieces.view(), target, colour);
}

void ExtractDeepPart(std::string_view source, std::string_view target, int16_t colour) {
    constexpr double kDeep = 0.49;
    std::vector<TVectorRecord> in;
    if (!LoadWholeFile<CheckedIo>(source, in)) return;
    CreateFileIfMissing(target);
    TGuardedFile<TVectorRecord> out(1000);
    if (!out.Append(target)) return;
    if (colour >= 0) SetDrawModeColour(13, colour);
    bool haveLast = false;
    double lastX = 0, lastY = 0;
    auto put = [&](uint8_t op, double x, double y) {
        if (haveLast && std::hypot(x - lastX, y - lastY) <= 0.001) return;
        const TVectorRecord r{op, static_cast<float>(x), static_cast<float>(y), 0.0f};
        out.Put(r);
        if (colour >= 0) DrawVectorRecord(r);
        haveLast = true, lastX = x, lastY = y;
    };
    bool havePrev = false;
    TVectorRecord prev{};
    for (const TVectorRecord& r : in) {
        const bool start = r.Op == OpMove || (!havePrev && (r.Op == OpLine || r.Op == OpLine3D));
        if (start) {
            if (r.Z >= kDeep) put(OpMove, r.X, r.Y);
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            const bool was = prev.Z >= kDeep, is = r.Z >= kDeep;
            if (was != is) {
                // Where the path crosses the depth 0.49.
                const double t = (kDeep - prev.Z) / (static_cast<double>(r.Z) - prev.Z);
                const double x = prev.X + t * (static_cast<double>(r.X) - prev.X);
                const double y = prev.Y + t * (static_cast<double>(r.Y) - prev.Y);
                put(is ? OpMove : OpLine, x, y);
            }
            if (is) put(OpLine, r.X, r.Y);
        } else {
            continue;
        }
        prev = r;
        havePrev = true;
    }
    out.Close();
}

// ---- Rings within a boundary -------------------------------------------------------------------

bool RunsCounterClockwiseAtLeftmost(std::string_view file) {
    std::vector<TVectorRecord> recs;
    if (!LoadWholeFile<CheckedIo>(file, recs) || recs.size() < 4) return true;
    // The paths as rings of points, a closing point that repeats the start left out.
    std::vector<std::vector<TVectorRecord>> paths;
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpMove) paths.emplace_back();
        if (r.Op != OpMove && (r.Op < OpLine || r.Op > OpLine3D)) continue;
        if (paths.empty()) paths.emplace_back();
        paths.back().push_back(r);
    }
    bool found = false;
    size_t bestPath = 0, bestIndex = 0;
    float bestX = 0;
    for (size_t p = 0; p < paths.size(); ++p) {
        std::vector<TVectorRecord>& l = paths[p];
        if (l.size() > 1 && l.front().X == l.back().X && l.front().Y == l.back().Y) l.pop_back();
        if (l.size() < 3) continue;
        for (size_t i = 0; i < l.size(); ++i)
            if (!found || l[i].X <= bestX)
                bestX = l[i].X, bestPath = p, bestIndex = i, found = true;
    }
    if (!found) return true;
    const std::vector<TVectorRecord>& l = paths[bestPath];
    const TVectorRecord& a = l[(bestIndex + l.size() - 1) % l.size()];
    const TVectorRecord& p = l[bestIndex];
    const TVectorRecord& b = l[(bestIndex + 1) % l.size()];
    // At the leftmost point a path turns counter-clockwise exactly when it runs downward there.
    const double cross = (static_cast<double>(p.X) - a.X) * (static_cast<double>(b.Y) - p.Y) -
                         (static_cast<double>(p.Y) - a.Y) * (static_cast<double>(b.X) - p.X);
    if (cross != 0) return cross > 0;
    return p.Y < a.Y;
}

void OffsetWithBoundary(std::string_view source, std::string_view target,
                        std::string_view boundaryFile, int16_t colour, const TExtentsPairH2R& box,
                        uint8_t flags, float step, float Dt, float Dw,
                        const TCorrectionSettings& settings) {
    TCorrectionSettings s = settings;
    if (flags & BoundarySideOne) s.GL = 1;
    const Str255 a11 = Work(kVekAR11), a8 = Work(kVekAR8), a10 = Work(kVekAR10);
    if (flags & BoundaryFirstOffset)
        OffsetWithRetries(a11.view(), s.GL, colour, Dt, Dw);
    else
        CopyVectorFileEx(source, a11.view(), CopyCreate, -1);
    const bool withBoundary = (flags & BoundarySideOne)
                                  ? RunsCounterClockwiseAtLeftmost(a11.view())
                                  : RunsCounterClockwiseAtLeftmost(source) == (s.GL != 0);
    // The box's outline lies the slack beyond the box, so that its first ring, too, gives way
    // where it meets the first ring of a contour on a line.
    TExtentsPairH2R outline = box;
    outline.Min.X -= kRingSlack, outline.Min.Y -= kRingSlack;
    outline.Max.X += kRingSlack, outline.Max.Y += kRingSlack;
    if (withBoundary) AppendBoundary(a11.view(), a10.view(), boundaryFile, colour, s.GL, outline);
    if (!(step > 0)) return;
    // Each offset moves the rings by the step: a bound on their number keeps a run that does not
    // end finite.
    std::vector<TVectorRecord> recs;
    LoadWholeFile<CheckedIo>(a11.view(), recs);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const TVectorRecord& r : recs)
        if (r.Op >= OpLine && r.Op <= OpLine3D)
            lo = std::min({lo, +static_cast<double>(r.X), +static_cast<double>(r.Y)}),
            hi = std::max({hi, +static_cast<double>(r.X), +static_cast<double>(r.Y)});
    const double most = lo <= hi ? (hi - lo) / step + 4 : 0;
    // Between a contour and its boundary the rings hold the area left (the boundary runs
    // clockwise, the contour counter-clockwise: together a negative area) and lie inside the
    // box. The offset of the last sliver of an area can come out turned round and grow outward
    // from there on: such rings mean that the area is used up.
    const auto inArea = [&](std::string_view file) {
        if (!withBoundary) return true;
        std::vector<TVectorRecord> ring;
        LoadWholeFile<CheckedIo>(file, ring);
        double area = 0;
        const TVectorRecord* first = nullptr;
        const TVectorRecord* last = nullptr;
        const auto close = [&] {
            if (first && last) area += double(last->X) * first->Y - double(first->X) * last->Y;
        };
        for (const TVectorRecord& r : ring) {
            if (r.Op == OpMove) {
                close();
                first = last = &r;
            } else if ((r.Op == OpLine || r.Op == OpLine3D) && last) {
                area += double(last->X) * r.Y - double(r.X) * last->Y;
                last = &r;
            }
        }
        close();
        TExtentsPairH2R e{};
        ScanFileExtents2D(file, e);
        const float m = step;
        return area < 0 && e.Min.X >= box.Min.X - m && e.Min.Y >= box.Min.Y - m &&
               e.Max.X <= box.Max.X + m && e.Max.Y <= box.Max.Y + m;
    };
    // Where the rings of a contour and those of the boundary meet on a line (their gap a whole
    // number of steps), the engine's rounding of outer corners, which moves the edges beside them
    // outward by a thousandth or two, would make the two fronts overlap and lose the ring along
    // that line: rings after the first are offset by a little less than the step (the first ring
    // beside the contours keeps the whole distance; the box's outline gave way above).
    const float ringStep = std::max(step - kRingSlack, step * 0.99f);
    float next = (flags & BoundaryFirstOffset) ? ringStep : step;
    for (double made = 0; !Failed() && made <= most; made += 2) {
        OffsetContourFile(a11.view(), a8.view(), -1, s, next);
        next = ringStep;
        if (Failed() || !inArea(a8.view())) break;
        AppendFile(a8.view(), target);
        OffsetContourFile(a8.view(), a11.view(), -1, s, ringStep);
        if (Failed() || !inArea(a11.view())) break;
        AppendFile(a11.view(), target);
    }
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) PendingErrorCode = Code(ErrorCode::None);
}

// ---- Thinning ----------------------------------------------------------------------------------

void ThinRecordArray(TRecordArray& array, float distance) {
    if (!array.Items || array.Count <= 0) return;
    TVectorRecord* a = array.Items;
    int32_t kept = 0;
    bool haveExamined = false;
    TVectorRecord examined{};
    // A path ends at its true end point: the last point looked at replaces the last one kept
    // (follows it when that one is the path's start).
    auto endPath = [&] {
        if (!haveExamined || kept == 0) return;
        TVectorRecord& last = a[kept - 1];
        if (std::memcmp(&last, &examined, sizeof last) == 0) return;
        if (last.Op == OpMove)
            a[kept++] = examined;
        else
            last = examined;
    };
    for (int32_t i = 0; i < array.Count; ++i) {
        const TVectorRecord r = a[i];
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D && r.Op != OpPoint) continue;
        if (r.Op == OpMove) {
            endPath();
            a[kept++] = r;
            haveExamined = false;
            continue;
        }
        haveExamined = true;
        examined = r;
        if (kept > 0) {
            const TVectorRecord& last = a[kept - 1];
            const bool firstLine = last.Op == OpMove && r.Op == OpLine;
            const double d =
                std::hypot(static_cast<double>(r.X) - last.X, static_cast<double>(r.Y) - last.Y);
            if (!firstLine && d <= distance) continue;
        }
        a[kept++] = r;
    }
    endPath();
    array.Count = kept;
}

} // namespace vumo
