/*
 * Turns a stream of moves into arc moves where consecutive points at one height lie close enough
 * to a circle, and passes the others on as direct moves. ArcRunMove collects points and tests the
 * run with each new one; when the newest does not fit, the points before it go to the sink and a
 * new run starts at the last point sent. The first collected point has therefore already reached
 * the sink, while later ones are held back, so a caller must end with FlushArcRun.
 */
#include "machine/ArcRun.h"

#include "platform/Geometry.h"

#include <cmath>

namespace vumo {

namespace {

TVectorRecord Pt(float x, float y, float z) {
    return TVectorRecord{OpLine, x, y, z};
}

// The fit of a circle through the first, middle and last point: the largest distance of the
// points and segment midpoints, or false at the first one that lies too far from it.
bool FitCircle(const TArcRun& run, size_t n, const TVectorRecord& middle, float& largest) {
    const std::vector<TVectorRecord>& p = run.Points;
    const TVectorRecord circle = CircleFromThreePoints(p[0], middle, p[n - 1]);
    // Distances are divided by the allowance, so larger circles may miss by more: at radius 30 it
    // is 1.5, and a tolerance of 0.01 admits distances below 0.015.
    const float allowance = run.Refine ? 1.0f : VhfArcAllowance(circle.Z);
    largest = 0;
    const auto within = [&](const TVectorRecord& q) {
        const float d = DistanceToCircle(circle, q) / allowance;
        // The negated comparison makes NaN a miss too.
        if (!(d < run.Tolerance)) return false;
        largest = std::max(largest, d);
        return true;
    };
    if (n > 3)
        for (size_t i = 1; i < n; ++i)
            if (!within(p[i])) return false;
    for (size_t i = 0; i + 1 < n; ++i) {
        TVectorRecord mid{};
        MidPointRecord(p[i], p[i + 1], mid);
        if (!within(mid)) return false;
    }
    return true;
}

void SendRun(TArcRun& run, TArcSink& sink, size_t n) {
    std::vector<TVectorRecord>& p = run.Points;
    TVectorRecord first = p[0];
    const TVectorRecord middle = ArcRunMiddlePoint(p, n);
    const TVectorRecord last = p[n - 1];
    float start = 0, sweep = 0, radius = 0;
    ArcFromThreePoints(first, middle, last, start, sweep, radius);
    const TVectorRecord centre = CircleFromThreePoints(first, middle, last);
    run.Radius = radius;
    run.StartAngle = start;
    run.Sweep = sweep;
    run.CentreX = centre.X;
    run.CentreY = centre.Y;
    // A tiny circle is sent point by point. A sweep of at most one degree or a huge radius becomes
    // one straight move to the last point.
    if (radius < 0.017f) {
        for (size_t i = 1; i < n; ++i) sink.DirectMove(false, p[i].X, p[i].Y, p[i].Z);
    } else if (std::fabs(sweep) <= kPi / 180.0 || radius >= 10000.0f) {
        sink.DirectMove(false, last.X, last.Y, last.Z);
    } else {
        sink.ArcMove(run, last);
    }
    // Lets the next run begin with a shorter chord without being taken for one that turns back.
    run.LastChord = 0;
}

void KeepLastTwo(TArcRun& run) {
    std::vector<TVectorRecord>& p = run.Points;
    p.erase(p.begin(), p.end() - 2);
}

} // namespace

float VhfArcAllowance(float r) {
    // A radius that is infinite or NaN gets the largest allowance.
    const double whole = std::isfinite(r) ? std::trunc(r) : 1e9;
    if (whole < 5) return 1.2f;
    if (whole < 50) return 1.5f;
    if (whole < 250) return 2.0f;
    if (whole < 1000) return 4.0f;
    if (whole < 5000) return 6.0f;
    return 8.0f;
}

void ResetArcRun(TArcRun& run, float tolerance, bool refine) {
    run = TArcRun{};
    // An unusable tolerance becomes 0, which no distance is below, so every move stays straight.
    run.Tolerance = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0.0f;
    run.Refine = refine;
    run.Points.reserve(kArcRunCapacity);
}

TVectorRecord ArcRunMiddlePoint(const std::vector<TVectorRecord>& p, size_t n) {
    const TVectorRecord& a = p[0];
    const TVectorRecord& b = p[n - 1];
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    if (dx != 0 || dy != 0) {
        // The side of the perpendicular through the chord's midpoint on which a point lies: the
        // first segment whose ends are not on one side crosses it.
        const double mx = (static_cast<double>(a.X) + b.X) / 2;
        const double my = (static_cast<double>(a.Y) + b.Y) / 2;
        const auto side = [&](const TVectorRecord& q) { return (q.X - mx) * dx + (q.Y - my) * dy; };
        for (size_t i = 0; i + 1 < n; ++i) {
            const double s0 = side(p[i]), s1 = side(p[i + 1]);
            if ((s0 < 0 && s1 < 0) || (s0 > 0 && s1 > 0) || s0 == s1) continue;
            // With ends (0, 0) and (10, 0), the segment (4, 3) to (8, 3) has sides -10 and 30, so
            // t is 0.25 and the point is (5, 3).
            const double t = s0 / (s0 - s1);
            return Pt(static_cast<float>(p[i].X + (p[i + 1].X - p[i].X) * t),
                      static_cast<float>(p[i].Y + (p[i + 1].Y - p[i].Y) * t), p[i].Z);
        }
    }
    // Reached when the first and last point coincide and there is no chord to halve.
    return p[n / 2];
}

bool ArcRunFits(TArcRun& run, size_t n) {
    const std::vector<TVectorRecord>& p = run.Points;
    // Measured to the point before the newest. Once it shrinks, the path is coming back towards
    // its start and the run ends.
    const float chord = DistanceXY(p[0], p[n - 2]);
    const bool turningBack = chord < run.LastChord;
    run.LastChord = chord;
    if (turningBack) return false;
    TVectorRecord middle = ArcRunMiddlePoint(p, n);
    float largest = 0;
    if (!FitCircle(run, n, middle, largest)) return false;
    if (!run.Refine) return true;
    // Each round shifts the middle towards the centre by 0.6 of the tolerance and fits again. A
    // miss rejects the run; a larger greatest distance ends the loop.
    for (int i = 0; i < 2; ++i) {
        const TVectorRecord circle = CircleFromThreePoints(p[0], middle, p[n - 1]);
        if (!(circle.Z > 0) || circle.Op == OpEmpty) break;
        const float f = 0.6f * run.Tolerance / circle.Z;
        TVectorRecord moved = middle;
        moved.X += (circle.X - middle.X) * f;
        moved.Y += (circle.Y - middle.Y) * f;
        float again = 0;
        if (!FitCircle(run, n, moved, again)) return false;
        if (again > largest) break;
        middle = moved;
        largest = again;
    }
    return true;
}

// A single point was already sent, so only two or more leave something to send.
void FlushArcRun(TArcRun& run, TArcSink& sink) {
    const size_t n = run.Points.size();
    if (n == 2) {
        const TVectorRecord& q = run.Points[1];
        sink.DirectMove(false, q.X, q.Y, q.Z);
    } else if (n > 2) {
        SendRun(run, sink, n);
    }
    run.Points.clear();
    run.RunHeight = kNoRunHeight;
}

void ArcRunMove(TArcRun& run, TArcSink& sink, bool rapid, float x, float y, float z) {
    std::vector<TVectorRecord>& p = run.Points;
    if (rapid || z != run.RunHeight) {
        FlushArcRun(run, sink);
        sink.DirectMove(rapid, x, y, z);
        p.push_back(Pt(x, y, z));
        // After a rapid move no height is set, so the next feed move is sent directly and opens a
        // run at its own height.
        run.RunHeight = rapid ? kNoRunHeight : z;
        return;
    }
    p.push_back(Pt(x, y, z));
    const size_t n = p.size();
    if (n < 3) return;
    const bool corner = IsCornerPoint(p[n - 3], p[n - 2], p[n - 1], kArcRunCornerLimit);
    if (n == 3) {
        if (!corner && ArcRunFits(run, n)) return;
        sink.DirectMove(false, p[1].X, p[1].Y, p[1].Z);
        KeepLastTwo(run);
        return;
    }
    // A full run is sent without testing the newest point, which stays as the pending second point
    // of the next run.
    if (n >= static_cast<size_t>(kArcRunCapacity)) {
        SendRun(run, sink, n - 1);
        KeepLastTwo(run);
        return;
    }
    if (corner || !ArcRunFits(run, n)) {
        SendRun(run, sink, n - 1);
        KeepLastTwo(run);
    }
}

} // namespace vumo
