/*
 * Moves traced pixel centres out onto the pixel edges, then drops vertices that add little to the
 * shape. The vertex machine slides a window over consecutive points and hands its vertices to a
 * callback; the polygon batch and the run thinner take op, x, y triples and pass on fewer, through
 * callbacks of their own. A contour is completed only after the next one starts, so the last one
 * needs an explicit Close, Flush or Finish.
 */
#include "kernel/scan/ScanTraceEdges.h"

#include <cmath>
#include <cstdlib>

namespace vumo {

namespace {

bool SamePixel(const TTracePoint& a, const TTracePoint& b) {
    return a.X == b.X && a.Y == b.Y;
}

// The line of segment (ax, ay) -> (bx, by) moved half a pixel to its outer side: a point on it and
// its direction.
struct TOffsetLine {
    // (Px, Py) is already shifted, (Dx, Dy) keeps the segment's full length, and (Ox, Oy) is the
    // half-pixel shift alone.
    double Px, Py, Dx, Dy, Ox, Oy;
};
// The ends must differ, since the length divides. A step right, (1, 0), is shifted by (0, -0.5),
// which is up because rows grow downwards.
TOffsetLine OffsetLine(double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len = std::hypot(dx, dy);
    const double ox = 0.5 * dy / len, oy = -0.5 * dx / len;
    return {ax + ox, ay + oy, dx, dy, ox, oy};
}

// Distance of (x, y) from the line through a and b; 9999 when a and b coincide.
double PointLineDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len = std::hypot(dx, dy);
    // Above the largest tolerance the thinner can have (127), so a mode 3 run that returns to its
    // anchor is cut.
    if (len == 0) return 9999;
    return std::fabs((ax - x) * dy - (ay - y) * dx) / len;
}

} // namespace

// ---- Edge vertices -----------------------------------------------------------------------------

TTraceVertex EdgeVertex(const TTracePoint& p, const TTracePoint& c, const TTracePoint& n,
                        bool staircase) {
    // The contour doubles back: the shifted lines would run parallel on opposite sides and never
    // meet, so the tip stays at the pixel centre.
    if (SamePixel(p, n)) return {kTraceLine, static_cast<float>(c.X), static_cast<float>(c.Y)};
    double rx = c.X, ry = c.Y;
    if (staircase) {
        // A one-pixel step between straight runs: the second segment starts where the step
        // meets the next run, so that staircases come out as one straight edge.
        const int64_t cx = static_cast<int64_t>(c.X) - p.X, cy = static_cast<int64_t>(c.Y) - p.Y;
        const int64_t nx = static_cast<int64_t>(n.X) - p.X, ny = static_cast<int64_t>(n.Y) - p.Y;
        // For p (0, 0), c (0, 1), n (1, 2) the second segment becomes (0, 2) to (1, 2), and the
        // lines x = 0.5 and y = 1.5 meet at (0.5, 1.5).
        if (cx == 0 && ((nx == 1 && cy == 1 && ny == 2) || (nx == -1 && cy == -1 && ny == -2)))
            ry = n.Y;
        else if (cy == 0 && ((cx == -1 && nx == -2 && ny == 1) || (cx == 1 && nx == 2 && ny == -1)))
            rx = n.X;
    }
    const TOffsetLine a = OffsetLine(p.X, p.Y, c.X, c.Y);
    const TOffsetLine b = OffsetLine(rx, ry, n.X, n.Y);
    // IntersectOffsetLines: a.P + t a.D = b.P + s b.D.
    const double det = a.Dx * b.Dy - a.Dy * b.Dx;
    // On a straight run both shifted lines coincide and c itself is shifted: (0, 0), (1, 0), (2,
    // 0) gives (1, -0.5).
    if (det == 0)
        return {kTraceLine, static_cast<float>(c.X + a.Ox), static_cast<float>(c.Y + a.Oy)};
    // The corner (0, 0), (1, 0), (1, 1) has det 1 and t 1.5, giving (1.5, -0.5), the outer corner
    // of pixel c.
    const double t = ((b.Px - a.Px) * b.Dy - (b.Py - a.Py) * b.Dx) / det;
    return {kTraceLine, static_cast<float>(a.Px + t * a.Dx), static_cast<float>(a.Py + t * a.Dy)};
}

void TEdgeVertexMachine::Emit(uint8_t op, const TTracePoint& p, const TTracePoint& c,
                              const TTracePoint& n) {
    const TTraceVertex v = EdgeVertex(p, c, n, staircase_);
    if (op == kTraceStart) first_ = {kTraceStart, v.X, v.Y};
    out_(op, v.X, v.Y);
}

void TEdgeVertexMachine::Close(const TVertexOut& out) {
    if (state_ != 4) return;
    // w_[1] still holds the contour's second point, while w_[2] and w_[3] have moved on to the
    // last two, so this vertex joins the end to the beginning.
    if (!SamePixel(w_[1], w_[2])) {
        const TTraceVertex v = EdgeVertex(w_[2], w_[3], w_[1], staircase_);
        out(kTraceLine, v.X, v.Y);
    }
    out(kTraceLine, first_.X, first_.Y);
    state_ = 0;
}

// state_ counts the points taken since the start, up to 4. A vertex needs both neighbours, so it
// comes out one point late, and the first belongs to the second pixel.
void TEdgeVertexMachine::Put(const TTracePoint& p) {
    if (p.Op == kTraceStart) {
        Close(out_);
        w_[0] = p;
        newest_ = p;
        state_ = 1;
        return;
    }
    // A repeated pixel would give OffsetLine a segment of no length to divide by.
    if (state_ == 0 || SamePixel(p, newest_)) return;
    newest_ = p;
    switch (state_) {
    case 1:
        w_[1] = p;
        state_ = 2;
        break;
    case 2:
        w_[2] = p;
        state_ = 3;
        Emit(kTraceStart, w_[0], w_[1], w_[2]);
        break;
    case 3:
        w_[3] = p;
        state_ = 4;
        Emit(kTraceLine, w_[1], w_[2], w_[3]);
        break;
    default:
        w_[4] = p;
        Emit(kTraceLine, w_[2], w_[3], w_[4]);
        w_[2] = w_[3];
        w_[3] = w_[4];
        break;
    }
}

// ---- Polygon batch -----------------------------------------------------------------------------

float DoubledTriangleArea(const TTraceVertex& a, const TTraceVertex& b, const TTraceVertex& c) {
    const float bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
    return std::fabs(bx * cy - by * cx);
}

namespace {
constexpr float kCollinearArea = 0.001f;
bool Collinear(const TTraceVertex& a, const TTraceVertex& b, const TTraceVertex& c) {
    return DoubledTriangleArea(a, b, c) < kCollinearArea;
}
bool NotCollinear(const TTraceVertex& a, const TTraceVertex& b, const TTraceVertex& c) {
    return DoubledTriangleArea(a, b, c) > kCollinearArea;
}
} // namespace

void TPolygonBatch::Put(uint8_t op, float x, float y) {
    // Flushing before the store keeps the index in range; a longer contour is split here and each
    // part is merged on its own, with both its ends kept.
    if ((op == kTraceStart && count_ > 0) || count_ == kCapacity) Flush();
    v_[count_++] = {op, x, y};
}

void TPolygonBatch::Flush() {
    const int n = count_;
    count_ = 0;
    if (n <= 2) {
        for (int i = 0; i < n; ++i) out_(v_[i].Op, v_[i].X, v_[i].Y);
        return;
    }
    // Bends are marked before merging removes the neighbours this test needs. Of (0, 0), (1, 0),
    // (2, 0), (2, 1), (2, 2) only (2, 0) is marked, and it comes out with the two ends.
    if (n >= 5)
        for (int i = 2; i <= n - 3; ++i)
            if (NotCollinear(v_[i - 1], v_[i], v_[i + 1]) &&
                Collinear(v_[i - 2], v_[i - 1], v_[i]) && Collinear(v_[i], v_[i + 1], v_[i + 2]))
                v_[i].Op = kTraceBend;
    int ref = 0;
    keep_[0] = keep_[n - 1] = true;
    for (int i = 1; i <= n - 2; ++i) {
        keep_[i] = v_[i].Op == kTraceBend || !Collinear(v_[ref], v_[i], v_[i + 1]);
        if (keep_[i]) ref = i;
    }
    for (int i = 0; i < n; ++i)
        if (keep_[i]) out_(v_[i].Op, v_[i].X, v_[i].Y);
}

// ---- Run thinning ------------------------------------------------------------------------------

TRunThinner::TRunThinner(uint8_t traceStyle, uint8_t traceOption, TVertexOut out,
                         std::function<bool()> turned)
    : out_(out), turned_(turned) {
    // Options above 5 name no mode of their own; they thin as option 0.
    switch (traceOption) {
    case 1:
    case 2:
    case 3:
        mode_ = 1;
        break;
    case 4:
        mode_ = 2;
        break;
    case 5:
        mode_ = 3;
        break;
    default:
        mode_ = 0;
        break;
    }
    // Mode 3 divides in whole numbers: style 5 gives 2 there and 1.25 in the other modes.
    tolerance_ = mode_ == 3 ? static_cast<double>(traceStyle / 2) : traceStyle / 4.0;
    longest_ = mode_ == 3 ? 64 : 127;
    skipping_ = mode_ == 2 || (mode_ == 1 && traceStyle >= 5);
}

void TRunThinner::Pass(uint8_t op, double x, double y) {
    const TRunPoint q = {x, y, 0};
    if (op != kTraceStart) {
        if (!haveL_) {
            haveL_ = true;
            lOp_ = kTraceLine;
            l_ = q;
            return;
        }
        if (lOp_ == kTraceStart) {
            // Points within one pixel of a contour's start are skipped.
            if (std::fabs(q.X - l_.X) > 1 || std::fabs(q.Y - l_.Y) > 1) {
                // The previous contour's run must go out first, as its vertices precede the new
                // start and the anchor overwrites run_[0].
                FlushRun();
                run_[0] = {l_.X, l_.Y, 0};
                n_ = 1;
                EmitPoint(kTraceStart, l_);
                lOp_ = kTraceLine;
                l_ = q;
            }
            return;
        }
        // turned_ reports on the step that brought q, so it tells whether l_, the point before, is
        // a corner; this is why one point is held back.
        if (!skipping_ || turned_()) Add(l_.X, l_.Y);
        l_ = q;
        return;
    }
    if (haveL_ && lOp_ == kTraceLine) Add(l_.X, l_.Y);
    haveL_ = true;
    lOp_ = kTraceStart;
    l_ = q;
}

void TRunThinner::Keep(int from, int to) {
    int k = 0;
    for (int i = from; i <= to; ++i) run_[k++] = run_[i];
    n_ = k;
}

void TRunThinner::Add(double x, double y) {
    if (n_ == 0) {
        run_[0] = {x, y, 0};
        n_ = 1;
        return;
    }
    // From here run_[0] is the anchor, run_[n] the new point, and those between are tested against
    // the chord joining the two.
    const int n = n_;
    if (mode_ == 3) {
        if (n >= 64) {
            EmitPoint(kTraceLine, run_[n - 1]);
            run_[0] = run_[n - 1];
            run_[1] = {x, y, 0};
            n_ = 2;
            return;
        }
        run_[n] = {x, y, 0};
        if (n > 1)
            for (int i = 1; i <= n - 1; ++i)
                if (PointLineDistance(run_[i].X, run_[i].Y, run_[0].X, run_[0].Y, x, y) >
                    tolerance_) {
                    // The previous point is the last one whose chord fitted, so it becomes the new
                    // anchor.
                    EmitPoint(kTraceLine, run_[n - 1]);
                    Keep(n - 1, n);
                    return;
                }
        n_ = n + 1;
        return;
    }
    run_[n] = {x, y, 0};
    if (n > 1) {
        bool cut = false;
        if (n >= longest_) {
            cut = true;
        } else if (x == run_[0].X && y == run_[0].Y) {
            // A chord of no length cannot be divided by, so the run is cut without measuring; the
            // other distances stay as earlier calls left them.
            run_[n - 1].D = tolerance_;
            cut = true;
        } else {
            const double dx = x - run_[0].X, dy = y - run_[0].Y;
            const double len = std::hypot(dx, dy);
            for (int i = 1; i <= n - 1; ++i) {
                run_[i].D =
                    std::fabs((run_[0].X - run_[i].X) * dy - (run_[0].Y - run_[i].Y) * dx) / len;
                if (run_[i].D > tolerance_) cut = true;
            }
        }
        if (cut) {
            switch (mode_) {
            case 0:
                // With n = 6, run_[3] goes out here and run_[5] after Keep has made it the anchor.
                if (n > 2) EmitPoint(kTraceLine, run_[n / 2]);
                Keep(n - 1, n);
                break;
            case 1: {
                // Finds the earliest point at or over the tolerance: distances 0.4, 1.2, 0.9 with
                // tolerance 1 make the second the new anchor.
                int i = n - 1;
                for (int k = 1; k <= n - 2; ++k)
                    if (run_[k].D >= tolerance_) {
                        i = k;
                        break;
                    }
                Keep(i, n);
                break;
            }
            default:
                // With n = 5 this sends out run_[1] and run_[3]. At n = 3 the same rule would send
                // run_[1] twice, hence the other branch.
                if (n > 3) {
                    EmitPoint(kTraceLine, run_[1]);
                    Keep(n - 2, n);
                } else {
                    if (n == 3) EmitPoint(kTraceLine, run_[1]);
                    Keep(n - 1, n);
                }
                break;
            }
            EmitPoint(kTraceLine, run_[0]);
            return;
        }
    }
    n_ = n + 1;
}

void TRunThinner::FlushRun() {
    const int n = n_;
    n_ = 0;
    switch (mode_) {
    case 1: {
        int a = 0;
        // The first point too far from the chord to the run's end goes out and becomes the anchor.
        // If none is, the end itself goes out, and the check after the loop does not repeat it.
        while (n - a > 2) {
            const TRunPoint& s = run_[a];
            const TRunPoint& e = run_[n - 1];
            const bool point = s.X == e.X && s.Y == e.Y;
            int j = n - 1;
            for (int k = a + 1; k < n - 1; ++k) {
                // A chord of no length (a run around a whole small contour) measures from its
                // anchor.
                const double dist =
                    point ? std::hypot(run_[k].X - s.X, run_[k].Y - s.Y)
                          : PointLineDistance(run_[k].X, run_[k].Y, s.X, s.Y, e.X, e.Y);
                if (dist > tolerance_) {
                    j = k;
                    break;
                }
            }
            EmitPoint(kTraceLine, run_[j]);
            a = j;
        }
        if (a < n - 1) EmitPoint(kTraceLine, run_[n - 1]);
        break;
    }
    case 3:
        if (n > 0) EmitPoint(kTraceLine, run_[n - 1]);
        break;
    default:
        // A run of one point is just its anchor, so nothing is left to send.
        if (n > 1) {
            if (n > 2) EmitPoint(kTraceLine, run_[n - 2]);
            EmitPoint(kTraceLine, run_[n - 1]);
        }
        break;
    }
}

void TRunThinner::Finish() {
    // The held point arrived after the run, so it follows it; a held start that the contour never
    // got away from is dropped.
    FlushRun();
    if (haveL_ && lOp_ == kTraceLine) EmitPoint(kTraceLine, l_);
    haveL_ = false;
}

} // namespace vumo
