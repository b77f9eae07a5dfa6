/*
 * Turns contours into a stepped tool path in which depths grow downwards. MillContoursInSteps
 * splits the records into paths and, for each depth step, asks BuildEntryRamp for a descent
 * relative to the step's start, shifts it to the current depth and then follows the contour at the
 * step's full depth. Its output goes through one TPathWriter, whose memory of the last point
 * serves to drop repeats and to split lines at the tab corridors, so the tabs must be set up
 * before the first line is written. The finishing contour comes last, on the same writer.
 */
#include "kernel/features/ContourSteps.h"

#include "platform/Geometry.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Bounds the points either ramp walk collects, so a long run on a huge contour cannot grow the
// list without limit.
constexpr int32_t kMaxRampPoints = 200000;

struct TPt {
    double x = 0, y = 0;
};

bool IsPoint(uint8_t op) {
    return op == OpMove || op == OpLine || op == OpLine3D;
}

// The corridors of the holding tabs: rays from the contour's centre, each as wide as a tab.
struct TTabs {
    // At most 4, the size of ux and uy. Each pair must be a unit vector, since Inside reads
    // distances straight from the products.
    int n = 0;
    double cx = 0, cy = 0, half = 0;
    double ux[4] = {}, uy[4] = {};
    double top = 0; // the depth to which the path rises inside a corridor

    static constexpr double kLength = 10000;
    bool Inside(double x, double y) const {
        for (int i = 0; i < n; ++i) {
            // s is the distance along the ray, q the distance beside it. For a ray along +X from
            // (0, 0) with half 3, the point (20, 2) is inside, while (-20, 2) has s -20 and is
            // not: one ray makes one tab, not a pair.
            const double s = (x - cx) * ux[i] + (y - cy) * uy[i];
            const double q = -(x - cx) * uy[i] + (y - cy) * ux[i];
            if (s >= 0 && s <= kLength && std::abs(q) <= half) return true;
        }
        return false;
    }
    // The parameters along a-b where it crosses a corridor's outline.
    void Crossings(const TPt& a, const TPt& b, std::vector<double>& ts) const {
        const auto cross = [&](const TPt& p, const TPt& q) {
            const double rx = b.x - a.x, ry = b.y - a.y, sx = q.x - p.x, sy = q.y - p.y;
            const double den = rx * sy - ry * sx;
            if (std::abs(den) < 1e-15) return;
            const double t = ((p.x - a.x) * sy - (p.y - a.y) * sx) / den;
            const double u = ((p.x - a.x) * ry - (p.y - a.y) * rx) / den;
            // t leaves out the ends because Line adds 0 and 1 itself. A path through a corner of
            // the corridor can give the same t twice, which Line skips as an empty piece.
            if (t > 0 && t < 1 && u >= 0 && u <= 1) ts.push_back(t);
        };
        for (int i = 0; i < n; ++i) {
            const double nx = -uy[i] * half, ny = ux[i] * half;
            const TPt l0{cx + nx, cy + ny}, r0{cx - nx, cy - ny};
            const TPt l1{l0.x + ux[i] * kLength, l0.y + uy[i] * kLength};
            const TPt r1{r0.x + ux[i] * kLength, r0.y + uy[i] * kLength};
            cross(l0, l1);
            cross(r0, r1);
            cross(l0, r0);
        }
    }
};

// The records of the path, with repeats left out and the tabs raised.
class TPathWriter {
  public:
    TPathWriter(std::vector<TVectorRecord>& out, const TTabs& tabs) : out_(out), tabs_(tabs) {}

    void Put(uint8_t op, double x, double y, double z) {
        const TVectorRecord r =
            MakeRecord(op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        // A line straight after a move is kept even when it goes nowhere, so the move is still
        // followed by a line record.
        if (have_ && r.X == last_.X && r.Y == last_.Y && r.Z == last_.Z &&
            !(r.Op != OpMove && last_.Op == OpMove))
            return;
        out_.push_back(r);
        last_ = r;
        have_ = true;
    }
    void Move(double x, double y) { Put(OpMove, x, y, 0); }
    // A line to the point; across a tab's corridor the path rises to the tab's top.
    void Line(double x, double y, double z) {
        // A line with both ends at or above the tab top cannot cut into a tab and needs no
        // splitting.
        if (!have_ || tabs_.n == 0 || (z <= tabs_.top && last_.Z <= tabs_.top)) {
            Put(OpLine3D, x, y, z);
            return;
        }
        const TPt a{last_.X, last_.Y}, b{x, y};
        const double z0 = last_.Z;
        std::vector<double> ts = {0.0};
        tabs_.Crossings(a, b, ts);
        ts.push_back(1.0);
        // Crossings come in the order of the corridors, not of travel, and the loop needs true
        // neighbours.
        std::sort(ts.begin(), ts.end());
        double current = z0;
        for (size_t k = 0; k + 1 < ts.size(); ++k) {
            const double t0 = ts[k], t1 = ts[k + 1];
            if (t1 - t0 < 1e-12) continue;
            const double tm = (t0 + t1) / 2;
            // A piece between two crossings lies wholly inside or outside, so its midpoint
            // decides; its ends lie on the outline and could round either way.
            const bool raised = tabs_.Inside(a.x + tm * (b.x - a.x), a.y + tm * (b.y - a.y));
            // For a level line at depth 5, a tab top of 3 and a corridor from t 0.4 to 0.6, the
            // loop writes 5 at 0.4, a step to 3 there, 3 at 0.6, a step back to 5 there, and 5 at
            // the end.
            double da = z0 + (z - z0) * t0, db = z0 + (z - z0) * t1;
            if (raised) da = std::min(da, tabs_.top), db = std::min(db, tabs_.top);
            const double xa = a.x + t0 * (b.x - a.x), ya = a.y + t0 * (b.y - a.y);
            if (std::abs(current - da) > 1e-6) Put(OpLine3D, xa, ya, da); // a step up or down
            Put(OpLine3D, a.x + t1 * (b.x - a.x), a.y + t1 * (b.y - a.y), db);
            current = db;
        }
    }
    bool Have() const { return have_; }
    const TVectorRecord& Last() const { return last_; }

  private:
    std::vector<TVectorRecord>& out_;
    const TTabs& tabs_;
    TVectorRecord last_{};
    // Stays false until this writer's own first record, even when out already holds records from
    // earlier calls.
    bool have_ = false;
};

// The paths of a record list, as [first, last) ranges of their point records.
std::vector<std::pair<size_t, size_t>> Paths(const std::vector<TVectorRecord>& r) {
    std::vector<std::pair<size_t, size_t>> paths;
    for (size_t i = 0; i < r.size(); ++i) {
        if (!IsPoint(r[i].Op)) continue;
        // The last test starts a new path where a non-point record broke the run, even without a
        // move.
        if (r[i].Op == OpMove || paths.empty() || paths.back().second != i)
            paths.push_back({i, i + 1});
        else
            paths.back().second = i + 1;
    }
    return paths;
}

// Positive for a counter-clockwise path. No closing edge is added, so the path must end on its
// first point for this to be its area.
double SignedArea(const TVectorRecord* p, size_t n) {
    double a = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        a += double(p[i].X) * p[i + 1].Y - double(p[i + 1].X) * p[i].Y;
    return a / 2;
}

// A point walked back (or forward) along the first points of a path for a length.
TPt WalkAlong(const TVectorRecord* p, size_t n, bool back, double length) {
    const auto at = [&](size_t k) { return back ? p[n - 1 - k] : p[k]; };
    // Looks at four points at most; if they fall short of the length, the last of them is the
    // answer. n must be at least 1, or limit - 1 wraps around.
    const size_t limit = std::min<size_t>(n, 4);
    double walked = 0;
    for (size_t k = 1; k < limit; ++k) {
        const double seg = PointDistance(at(k - 1).X, at(k - 1).Y, at(k).X, at(k).Y);
        if (walked + seg >= length && seg > 0) {
            const double t = (length - walked) / seg;
            return {at(k - 1).X + t * (at(k).X - at(k - 1).X),
                    at(k - 1).Y + t * (at(k).Y - at(k - 1).Y)};
        }
        walked += seg;
    }
    return {at(limit - 1).X, at(limit - 1).Y};
}

// The distance of a point from a segment when the foot of the perpendicular lies on it.
bool FootDistance(const TPt& p, const TVectorRecord& a, const TVectorRecord& b, double& d) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, l2 = dx * dx + dy * dy;
    // Both false returns leave d untouched.
    if (l2 == 0) return false;
    const double t = ((p.x - a.X) * dx + (p.y - a.Y) * dy) / l2;
    if (t < 0 || t > 1) return false;
    d = PointDistance(p.x, p.y, a.X + t * dx, a.Y + t * dy);
    return true;
}

// Six chords of a quadratic Bezier curve with control point p1. k starts at 1, so p0 itself is not
// written: the first line runs from wherever the tool is to the point at t 1/6.
void WriteCurve(TPathWriter& w, const TPt& p0, const TPt& p1, const TPt& p2, double depth) {
    for (int k = 1; k <= 6; ++k) {
        const double t = k / 6.0, u = 1 - t;
        w.Line(u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
               u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y, depth);
    }
}

} // namespace

std::vector<TVectorRecord> BuildEntryRamp(const TVectorRecord* c, int32_t count, bool lastStep,
                                          float sideOffset, float relativeEnd, float run,
                                          float step) {
    std::vector<TVectorRecord> out;
    if (count < 1) return out;
    const size_t n = static_cast<size_t>(count);
    const double d = step;
    const bool closed = n >= 2 && PointDistance(c[0].X, c[0].Y, c[n - 1].X, c[n - 1].Y) <= 0.001;
    if (lastStep && closed) {
        // Down along the last stretch of the contour, arriving at its start at full depth.
        const double R = 2 * std::max<double>(run, 0.001);
        struct TOnPath {
            double x, y, walked;
            size_t seg; // the segment the point lies on (from point seg - 1 to seg)
        };
        std::vector<TOnPath> pts = {{c[n - 1].X, c[n - 1].Y, 0, n - 1}};
        for (size_t i = n - 1; i > 0 && pts.size() < static_cast<size_t>(kMaxRampPoints); --i) {
            const double seg = PointDistance(c[i].X, c[i].Y, c[i - 1].X, c[i - 1].Y);
            const double walked = pts.back().walked;
            if (walked + seg >= R && seg > 0) {
                const double t = (R - walked) / seg;
                pts.push_back(
                    {c[i].X + t * (c[i - 1].X - c[i].X), c[i].Y + t * (c[i - 1].Y - c[i].Y), R, i});
                break;
            }
            pts.push_back({c[i - 1].X, c[i - 1].Y, walked + seg, i});
        }
        const double total = pts.back().walked;
        // A contour shorter than R gets a steeper ramp over its whole length; a total of 0 falls
        // back to R to avoid a division by zero.
        const double span = total > 0 ? std::min(R, total) : R;
        // The points were collected backwards from the contour's end, so they are written in
        // reverse. With step 2 and run 5, R is 10: the ramp starts 10 before the end at depth 0,
        // is at 1 with 5 left and arrives at 2.
        for (size_t k = pts.size(); k-- > 0;) {
            TOnPath p = pts[k];
            if (std::abs(sideOffset) > 0.0005) {
                const size_t s = std::max<size_t>(p.seg, 1);
                float nx = 0, ny = 0;
                // The offset shrinks with the distance left, so the ramp meets the contour without
                // a jump.
                SegmentNormal(c[s - 1].X, c[s - 1].Y, c[s].X, c[s].Y,
                              static_cast<float>(sideOffset * p.walked / span), nx, ny);
                p.x += nx, p.y += ny;
            }
            out.push_back(MakeRecord(k + 1 == pts.size() ? OpMove : OpLine3D,
                                     static_cast<float>(p.x), static_cast<float>(p.y),
                                     static_cast<float>(d * (span - p.walked) / span)));
        }
        out.push_back(MakeRecord(OpLine3D, c[0].X, c[0].Y, relativeEnd));
        return out;
    }
    // There and back from the start: half the step down forwards, the rest back.
    std::vector<TPt> pts = {{c[0].X, c[0].Y}};
    double total = 0;
    if (run > 0) {
        // A contour shorter than the run ends the walk early; total is then its length, and the
        // steeper ramp still reaches the full step.
        for (size_t i = 1; i < n && c[i].Op != OpMove && pts.size() < size_t(kMaxRampPoints); ++i) {
            const double seg = PointDistance(c[i - 1].X, c[i - 1].Y, c[i].X, c[i].Y);
            if (total + seg >= run && seg > 0) {
                const double t = (run - total) / seg;
                pts.push_back({c[i - 1].X + t * (c[i].X - c[i - 1].X),
                               c[i - 1].Y + t * (c[i].Y - c[i - 1].Y)});
                total = run;
                break;
            }
            total += seg;
            pts.push_back({c[i].X, c[i].Y});
        }
    }
    out.push_back(MakeRecord(OpMove, c[0].X, c[0].Y, 0));
    if (total <= 0) return out; // a plain plunge
    double travelled = 0;
    const auto put = [&](const TPt& p) {
        // Twice the total spreads the step over both directions: with step 2 and run 5 the depth
        // is 1 at the turn and 2 back at the start.
        out.push_back(MakeRecord(OpLine3D, static_cast<float>(p.x), static_cast<float>(p.y),
                                 static_cast<float>(d * travelled / (2 * total))));
    };
    for (size_t k = 1; k < pts.size(); ++k) {
        travelled += PointDistance(pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y);
        put(pts[k]);
    }
    for (size_t k = pts.size() - 1; k-- > 0;) {
        travelled += PointDistance(pts[k + 1].x, pts[k + 1].y, pts[k].x, pts[k].y);
        put(pts[k]);
    }
    return out;
}

void MillContoursInSteps(const std::vector<TVectorRecord>& contours,
                         const std::vector<TVectorRecord>& finishing,
                         std::vector<TVectorRecord>& out, const TStepMilling& s) {
    const auto paths = Paths(contours);
    if (paths.empty()) return;
    double xmin = 1e30, ymin = 1e30, xmax = -1e30, ymax = -1e30;
    for (const auto& r : contours)
        if (IsPoint(r.Op)) {
            xmin = std::min<double>(xmin, r.X), xmax = std::max<double>(xmax, r.X);
            ymin = std::min<double>(ymin, r.Y), ymax = std::max<double>(ymax, r.Y);
        }
    const double m = std::min(xmax - xmin, ymax - ymin);
    const auto finishPaths = Paths(finishing);
    // Mode 'A' counts here although its contour is not cut, because FinishDepth then still sets
    // the height of the tabs. The leads read f[fn - 2] and f[1], so two points are the minimum.
    const bool haveFinish = (s.Mode == 'L' || s.Mode == 'l' || s.Mode == 'A') &&
                            !finishPaths.empty() &&
                            finishPaths[0].second - finishPaths[0].first >= 2;
    const TVectorRecord& first = contours[paths[0].first];
    const double clearance =
        s.Clearance > 0 ? 0.9 * s.Clearance
        : !haveFinish   ? 0.5 * m
                        : 0.55 * PointDistance(first.X, first.Y, finishing[finishPaths[0].first].X,
                                               finishing[finishPaths[0].first].Y);
    TTabs tabs;
    const double reference = haveFinish ? s.FinishDepth : s.FinalDepth;
    tabs.n = std::clamp<int>(s.TabCount, 0, 4);
    // With a reference of 10 and a tab height of 2 the path stays at 8 or above inside a corridor,
    // for the stepped contours and the finishing contour alike.
    tabs.top = tabs.n > 0 ? reference - s.TabHeight : reference + 1.0;
    tabs.cx = (xmin + xmax) / 2, tabs.cy = (ymin + ymax) / 2, tabs.half = s.TabWidth / 2.0;
    for (int i = 0; i < tabs.n; ++i) {
        // Four tabs from 10 degrees lie at 10, 100, 190 and 280.
        const double a = (s.TabAngle + i * 360.0 / tabs.n) * kDegree;
        tabs.ux[i] = std::cos(a), tabs.uy[i] = std::sin(a);
    }
    TPathWriter w(out, tabs);
    // Horizontal run per unit of depth: 1 at 45 degrees, 0 for a plunge. The tangent has no bound
    // towards 90, hence the limit, which allows about 573.
    const double runPerDepth = std::tan(std::clamp<double>(s.RampAngle, 0, 89.9) * kDegree);

    // The depth steps.
    double z = s.StartDepth, step = s.Step;
    if (!(step > 0.0001)) step = s.FinalDepth - z; // no usable step: one step to the bottom
    for (int guard = 0; step > 0 && guard < 100000; ++guard) {
        // From 0 to 5 in steps of 2 the passes end at 2, 4 and 5; the shortened step also shortens
        // the ramp.
        if (z + step > s.FinalDepth) step = s.FinalDepth - z;
        // The same tolerance as in the break below, so the pass treated as last is the one that
        // ends the loop.
        const bool last = z + step + 0.0002 >= s.FinalDepth;
        for (size_t k = 0; k < paths.size(); ++k) {
            const TVectorRecord* p = contours.data() + paths[k].first;
            const auto count = static_cast<int32_t>(paths[k].second - paths[k].first);
            if (k > 0) w.Move(p[0].X, p[0].Y);
            const auto ramp =
                BuildEntryRamp(p, count, last, 0, static_cast<float>(s.FinalDepth - z),
                               static_cast<float>(runPerDepth * step), static_cast<float>(step));
            if (z > 0) {
                if (s.StayDown && k == 0 && w.Have())
                    w.Line(ramp[0].X, ramp[0].Y, z);
                else
                    w.Move(ramp[0].X, ramp[0].Y);
                // After staying down this repeats the last point and Put drops it; after a move,
                // which is written at depth 0, it takes the tool down to where the ramp begins.
                w.Line(ramp[0].X, ramp[0].Y, z);
                for (size_t i = 1; i < ramp.size(); ++i)
                    w.Line(ramp[i].X, ramp[i].Y, z + ramp[i].Z);
            } else {
                w.Move(ramp[0].X, ramp[0].Y);
                for (size_t i = 1; i < ramp.size(); ++i) w.Line(ramp[i].X, ramp[i].Y, ramp[i].Z);
            }
            // When the ramp is the start point alone, the first line here is the plunge.
            for (int32_t i = 0; i < count; ++i) w.Line(p[i].X, p[i].Y, z + step);
        }
        z += step;
        if (!(z + 0.0002 < s.FinalDepth)) break;
    }

    if (!haveFinish || (s.Mode != 'L' && s.Mode != 'l')) return;
    // The finishing contour at its own depth, with curved leads on the free side.
    const TVectorRecord* f = finishing.data() + finishPaths[0].first;
    const size_t fn = finishPaths[0].second - finishPaths[0].first;
    const double depth = s.FinishDepth;
    const double e = std::min(m / 3, 2.0);
    // A smaller side m of 3 gives e 1 along the contour and 0.2 sideways; from 6 on they stay at 2
    // and 0.4.
    double lead = m / 3 >= 2 ? 0.4 : 0.2 * m / 3;
    lead = std::min(lead, 0.7 * clearance);
    const double area = SignedArea(f, fn);
    // Left of the direction of travel is inside a counter-clockwise contour.
    const double side = (area >= 0) == s.Inside ? 1.0 : -1.0;
    // Moves from sideways off the direction from-to, to the left when side is 1. Counter-clockwise
    // with Inside and clockwise without it both give left.
    const auto offset = [&](const TPt& from, const TPt& to, double length) {
        const double dx = to.x - from.x, dy = to.y - from.y, l = std::hypot(dx, dy);
        if (l == 0) return from;
        return TPt{from.x - dy / l * length * side, from.y + dx / l * length * side};
    };
    if (s.Mode == 'L') {
        const TPt p2{f[fn - 1].X, f[fn - 1].Y};
        // The lead-in ends on the contour's last point, which a closed contour shares with its
        // first. Its control point lies between r and p2, so the tool arrives along that line
        // instead of at an angle.
        const TPt r = WalkAlong(f, fn, true, e);
        double room = lead, d = 0;
        // Keeps the lead from reaching farther sideways than the last written point lies from the
        // contour's last segment.
        if (w.Have() && FootDistance({w.Last().X, w.Last().Y}, f[fn - 2], f[fn - 1], d))
            room = std::min(room, d);
        const TPt p0 = offset(r, p2, room);
        const TPt p1{(r.x + p2.x) / 2, (r.y + p2.y) / 2};
        // The move goes to the curve's own first point, so WriteCurve's first line leads straight
        // down there instead of across.
        if (s.FinalDepth <= 0) {
            const double t = 1 / 6.0, u = 1 - t;
            w.Move(u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                   u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y);
        }
        WriteCurve(w, p0, p1, p2, depth);
    }
    for (size_t i = 0; i < fn; ++i) w.Line(f[i].X, f[i].Y, depth);
    if (s.Mode == 'L') {
        const TPt p0{f[0].X, f[0].Y};
        const TPt r = WalkAlong(f, fn, false, e);
        double room = lead, d = 0;
        // The lead-out is limited by the first point of the stepped contours, not by the tool's
        // last position, which is now on the finishing contour.
        if (FootDistance({first.X, first.Y}, f[0], f[1], d)) room = std::min(room, d);
        WriteCurve(w, p0, {(p0.x + r.x) / 2, (p0.y + r.y) / 2}, offset(p0, r, room), depth);
    }
}

void MillContourInSteps(std::string_view contourFile, std::string_view finishingFile,
                        std::string_view pathFile, const TStepMilling& s) {
    std::vector<TVectorRecord> contours, finishing, out;
    LoadRecords(contourFile, contours);
    if (s.Mode == 'L' || s.Mode == 'l' || s.Mode == 'A') LoadRecords(finishingFile, finishing);
    MillContoursInSteps(contours, finishing, out, s);
    SaveRecords(pathFile, out, true);
}

} // namespace vumo
