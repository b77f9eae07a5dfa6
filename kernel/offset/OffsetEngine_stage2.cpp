// Stage 2 of the offset engine: every edge's boundary chain of stage 1 cut at the depth ratio
// A = Dt / Dw. Where the chain lies above A the true offset line at Dt runs inside the edge's
// area; the crossings give its entries and exits. Pieces mode writes those stretches only,
// continuous mode follows the chain where it dips below A, and the 3D mode fills the gaps of the
// offset at Dt with the offset at a second distance.
#include "kernel/offset/OffsetEngine_internal.h"

#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "state/VecRecords.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <new>
#include <vector>

namespace vumo {

namespace offset {
namespace {

struct TChainPoint {
    double x, y;
    float r;
};

enum class TCutKind { Point, Entry, Exit };

// The geometry of one edge: its start P, its vector d, and a point of its offset line I.
struct TEdgeLine {
    double px, py, dx, dy;
    double ix, iy;
};

// Where the line from (ax, ay) through (bx, by) meets the offset line; b when they are parallel.
void CrossOffsetLine(const TEdgeLine& e, double ax, double ay, double bx, double by, double& x,
                     double& y) {
    double t, u;
    if (IntersectParams(ax, ay, bx - ax, by - ay, e.ix, e.iy, e.dx, e.dy, t, u) &&
        std::isfinite(t)) {
        x = ax + t * (bx - ax), y = ay + t * (by - ay);
    } else {
        x = bx, y = by;
    }
}

// The cut of a chain at ratio a against the offset line of the edge; emit receives every point
// to write with its op, Z, kind and whether it was found inside the chain.
template <class Emit>
void CutChain(const std::vector<TChainPoint>& c, double a, const TEdgeLine& e, bool continuous,
              Emit emit) {
    const size_t n = c.size();
    bool outside;
    if (c[0].r > a) {
        double x, y;
        CrossOffsetLine(e, e.px, e.py, c[0].x, c[0].y, x, y);
        emit(OpMove, x, y, 1.0, TCutKind::Entry, false);
        outside = true;
    } else {
        if (continuous) emit(OpMove, c[0].x, c[0].y, c[0].r / a, TCutKind::Point, false);
        outside = false;
    }
    for (size_t j = 0; j + 1 < n; ++j) {
        const TChainPoint &p = c[j], &q = c[j + 1];
        const double w = p.r != q.r ? (p.r - a) / (static_cast<double>(p.r) - q.r) : 0.0;
        const double x = p.x + w * (q.x - p.x), y = p.y + w * (q.y - p.y);
        if (outside) {
            if (p.r > a && q.r <= a) {
                emit(OpLine, x, y, 1.0, TCutKind::Exit, true);
                outside = false;
            }
        } else {
            if (continuous) emit(OpLine, p.x, p.y, p.r / a, TCutKind::Point, false);
            if (p.r <= a && q.r > a) {
                emit(continuous ? OpLine : OpMove, x, y, 1.0, TCutKind::Entry, true);
                outside = true;
            }
        }
    }
    const TChainPoint& last = c[n - 1];
    if (outside) {
        if (!Near(last.x, last.y, e.px + e.dx, e.py + e.dy, 0.0008)) {
            double x, y;
            CrossOffsetLine(e, e.px + e.dx, e.py + e.dy, last.x, last.y, x, y);
            emit(OpLine, x, y, 1.0, TCutKind::Exit, false);
        }
    } else if (continuous) {
        emit(OpLine, last.x, last.y, last.r / a, TCutKind::Point, false);
    }
}

// Writes records through a block buffer, leaving out a point that lies within the tolerance of
// the last one written, and draws them.
class TPathWriter {
  public:
    TPathWriter(TGuardedFile<TVectorRecord>& f, bool draw) : f_(f), draw_(draw) {}
    void Put(uint8_t op, double x, double y, double z, double tolerance, bool filter) {
        const TVectorRecord r{op, static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(z)};
        if (have_) {
            const bool near =
                std::fabs(r.X - last_.X) <= tolerance && std::fabs(r.Y - last_.Y) <= tolerance;
            // A line back onto the very point just written adds nothing, on any edge.
            if ((filter && near) || (op == OpLine && r.X == last_.X && r.Y == last_.Y)) return;
        }
        f_.Put(r);
        last_ = r, have_ = true;
        if (draw_) DrawVectorRecord(r);
    }

  private:
    TGuardedFile<TVectorRecord>& f_;
    bool draw_;
    bool have_ = false;
    TVectorRecord last_{};
};

// An entry or exit of the offset at Dt, with its foot.
struct TEvent {
    bool exit;
    bool inChain;
    double x, y;   // the point at Dt
    double fx, fy; // its foot
    bool used = false;
};

struct TStage2 {
    double A = 0, A3 = 0, Dt = 0, dist3D = 0, tolerance3D = 0.002;
    uint8_t offsetSide = 1;
    bool pieces = true, mode3D = false;
    std::vector<TEvent> events; // of all edges, in order (3D mode)
};

// The foot of a point at Dt: moved back onto the contour line and kept within the edge.
void FootOf(const TStage2& s, const TEdgeLine& e, double x, double y, double& fx, double& fy) {
    double nx, ny;
    OffsetNormal(e.dx, e.dy, s.offsetSide, s.Dt, nx, ny);
    fx = x - nx, fy = y - ny;
    const bool steep = std::fabs(e.dy) >= std::fabs(e.dx);
    const double v = steep ? fy : fx, a = steep ? e.py : e.px,
                 b = steep ? e.py + e.dy : e.px + e.dx;
    if ((v - a) * (b - a) < 0)
        fx = e.px, fy = e.py;
    else if ((v - b) * (a - b) < 0)
        fx = e.px + e.dx, fy = e.py + e.dy;
}

// Where the line from a point to its foot crosses the segment p-q (within the segment, 1e-6).
bool CrossFootLine(const TEvent& ev, const TVectorRecord& p, const TVectorRecord& q, double& x,
                   double& y) {
    double t, u;
    const double lx = ev.fx - ev.x, ly = ev.fy - ev.y;
    if (!IntersectParams(p.X, p.Y, static_cast<double>(q.X) - p.X, static_cast<double>(q.Y) - p.Y,
                         ev.x, ev.y, lx, ly, t, u))
        return false;
    if (t < -1e-6 || t > 1 + 1e-6) return false;
    x = p.X + t * (static_cast<double>(q.X) - p.X);
    y = p.Y + t * (static_cast<double>(q.Y) - p.Y);
    return true;
}

// The 3D output of one edge: the offset at dist3D where the offset at Dt is missing.
void Write3DEdge(TStage2& s, const std::vector<TChainPoint>& chain, const TEdgeLine& at,
                 const TEdgeLine& at3, TPathWriter& out) {
    const size_t firstEvent = s.events.size();
    bool rises = false;
    for (const TChainPoint& p : chain) rises = rises || p.r > s.A;
    CutChain(chain, s.A, at, false,
             [&](uint8_t, double x, double y, double, TCutKind kind, bool inChain) {
                 if (kind == TCutKind::Point) return;
                 TEvent ev{kind == TCutKind::Exit, inChain, x, y, 0, 0};
                 FootOf(s, at, x, y, ev.fx, ev.fy);
                 s.events.push_back(ev);
             });
    std::vector<TVectorRecord> collected;
    CutChain(chain, s.A3, at3, false,
             [&](uint8_t op, double x, double y, double, TCutKind kind, bool) {
                 if (kind == TCutKind::Point) return;
                 collected.push_back(
                     TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), 1.0f});
             });
    auto put = [&](const TVectorRecord& r) { out.Put(r.Op, r.X, r.Y, 1.0, s.tolerance3D, true); };
    if (!rises) {
        for (const TVectorRecord& r : collected) put(r);
        return;
    }
    size_t seg = 0;  // the collected segment (record seg to seg + 1) reached
    size_t next = 0; // the next collected record to write
    bool lastWasExit = false;
    for (size_t i = firstEvent; i < s.events.size(); ++i) {
        TEvent& ev = s.events[i];
        if (!ev.inChain) continue;
        for (size_t k = seg; k + 1 < collected.size(); ++k) {
            if (collected[k + 1].Op != OpLine) continue;
            double x, y;
            if (!CrossFootLine(ev, collected[k], collected[k + 1], x, y)) continue;
            // An entry ends the stretch at dist3D that began at the exit before it (or at the
            // edge's start): its points up to the crossing go out first.
            if (!ev.exit)
                for (; next <= k; ++next) put(collected[next]);
            out.Put(ev.exit ? OpMove : OpLine, x, y, 1.0, s.tolerance3D, true);
            ev.fx = x, ev.fy = y;
            seg = k;
            next = k + 1;
            break;
        }
        lastWasExit = ev.exit;
    }
    if (lastWasExit)
        for (; next < collected.size(); ++next) put(collected[next]);
}

// The connecting paths of the 3D output: each exit joined to the first remaining entry at the
// same point at Dt.
void Connect3D(TStage2& s, TPathWriter& out) {
    for (TEvent& exit : s.events) {
        if (!exit.exit) continue;
        for (TEvent& entry : s.events) {
            if (entry.exit || entry.used) continue;
            if (std::hypot(entry.x - exit.x, entry.y - exit.y) > s.tolerance3D) continue;
            out.Put(OpMove, entry.fx, entry.fy, 1.0, s.tolerance3D, true);
            out.Put(OpLine, exit.fx, exit.fy, 1.0, s.tolerance3D, true);
            entry.used = true;
            break;
        }
    }
}

} // namespace
} // namespace offset

ErrorCode TraceOffsetPaths(const TOffsetStore& store, const TOffsetPaths& settings,
                           std::string_view fileOut, std::string_view file3D) {
    using namespace offset;
    const float Dw = settings.Dw, Dt = settings.Dt, dist3D = settings.Dist3D;
    const int16_t colour = settings.Colour, tolIndex = settings.ToleranceIndex;
    const bool draw = colour >= 0 && settings.Draw;
    if (colour >= 0) SetDrawModeColour(7, static_cast<TColourCode>(colour));
    TStage2 s;
    s.offsetSide = static_cast<uint8_t>((settings.Side ^ 1) & 1);
    s.pieces = settings.Pieces;
    s.mode3D = dist3D > 0;
    s.Dt = Dt, s.dist3D = dist3D;
    s.tolerance3D = kOffsetTolerances[tolIndex >= 1 && tolIndex <= 5 ? tolIndex : 1];

    TBlockReader<CheckedIo, TOffsetPointRecord> prepared, boundary;
    TBlockReader<CheckedIo, int32_t> index;
    TGuardedFile<TVectorRecord> out(1024), out3D(1024);
    if (!out.Create(fileOut)) return ErrorCode::FileCreateRecords;
    if (s.mode3D && !out3D.Create(file3D)) return ErrorCode::FileCreateRecords;
    // No distance, no offset: a working distance or true distance that is not positive gives
    // empty output rather than a division by zero.
    if (!(Dw > 0) || !(Dt > 0) || !std::isfinite(Dw) || !std::isfinite(Dt)) return ErrorCode::None;
    s.A = static_cast<double>(Dt) / Dw;
    s.A3 = static_cast<double>(dist3D) / Dw;
    if (!prepared.Open(store.Prepared.view()) || !boundary.Open(store.Boundary.view()) ||
        !index.Open(store.Index.view()))
        return ErrorCode::FileOpenRecords;
    TPathWriter writer(s.mode3D ? out3D : out, draw);

    TOffsetPointRecord r{}, contourFirst{}, prev{};
    int32_t from = 0, to = 0;
    if (!prepared.Next(r) || !index.Next(from)) return ErrorCode::None;
    contourFirst = prev = r;
    bool firstEdge = true;
    std::vector<TChainPoint> chain;
    while (prepared.Next(r)) {
        const TOffsetPointRecord& cur = r.Op == OpMove ? contourFirst : r;
        if (!index.Next(to) || to < from) break;
        // The chain of this edge: its boundary points.
        chain.clear();
        for (int32_t k = from; k < to; ++k) {
            TOffsetPointRecord p;
            if (!boundary.Next(p)) break;
            chain.push_back({p.X, p.Y, static_cast<float>(p.W)});
        }
        from = to;
        TEdgeLine e{prev.X, prev.Y, cur.X - prev.X, cur.Y - prev.Y, 0, 0};
        if (!chain.empty()) {
            if (chain.size() == 1) {
                // One point: a second one a thousandth further along the edge's main axis.
                const double c = std::fabs(e.dy) > std::fabs(e.dx) ? e.dy : e.dx;
                const double sx = c != 0 ? e.dx / (1000 * c) : 0.001,
                             sy = c != 0 ? e.dy / (1000 * c) : 0;
                chain.push_back({chain[0].x + sx, chain[0].y + sy, chain[0].r});
            }
            double nx, ny;
            OffsetNormal(e.dx, e.dy, s.offsetSide, Dt, nx, ny);
            e.ix = e.px + nx, e.iy = e.py + ny;
            if (s.mode3D) {
                TEdgeLine e3 = e;
                OffsetNormal(e.dx, e.dy, s.offsetSide, dist3D, nx, ny);
                e3.ix = e.px + nx, e3.iy = e.py + ny;
                Write3DEdge(s, chain, e, e3, writer);
            } else {
                const bool filter = !firstEdge;
                CutChain(chain, s.A, e, !s.pieces,
                         [&](uint8_t op, double x, double y, double z, TCutKind, bool) {
                             writer.Put(op, x, y, z, 0.001, filter);
                         });
            }
        }
        firstEdge = false;
        if (r.Op == OpMove) {
            contourFirst = prev = r;
            firstEdge = true;
        } else {
            prev = r;
        }
    }
    if (s.mode3D) Connect3D(s, writer);
    return ErrorCode::None;
}

} // namespace vumo
