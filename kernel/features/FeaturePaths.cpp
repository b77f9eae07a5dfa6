/*
 * Builds tool-path records for one drilled or milled hole, a spiral, a set of rings or a set of
 * spokes. A drill cycle is collected in a local list first, so its length limit counts that cycle
 * alone. A hole either runs this cycle and adds a finishing circle, or passes two polygon circles
 * to MillContoursInSteps. Spiral, rings and spokes are computed in double and written through a
 * filter that drops nearly coincident points; each call starts a fresh filter, which knows nothing
 * of the records already in the list.
 */
#include "kernel/features/FeaturePaths.h"

#include "kernel/features/ContourSteps.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

TVectorRecord Rec(uint8_t op, double x, double y, double z) {
    return MakeRecord(op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// The buffered writer of the spiral and the circles: a record close to the one before is left
// out when it repeats its op, or is a 2D line.
class TCloseDrop {
  public:
    explicit TCloseDrop(std::vector<TVectorRecord>& out) : out_(out) {}
    // The distance is taken from the last record kept, not the last one offered, so a run of tiny
    // steps still gets a point once it has moved more than 0.001.
    void Put(const TVectorRecord& r) {
        if (have_ && (r.Op == last_.Op || r.Op == OpLine) &&
            std::hypot(std::hypot(r.X - last_.X, r.Y - last_.Y), r.Z - last_.Z) <= 0.001)
            return;
        out_.push_back(r);
        last_ = r;
        have_ = true;
    }

  private:
    std::vector<TVectorRecord>& out_;
    TVectorRecord last_{};
    bool have_ = false;
};

// Starts to the right of the centre and takes 72 chords of 5 degrees, 73 records in all; the last
// falls back on the start to within rounding.
std::vector<TVectorRecord> HoleCircle(double x, double y, double r) {
    std::vector<TVectorRecord> c = {Rec(OpMove, x + r, y, 0)};
    for (int k = 1; k <= 72; ++k) {
        const double a = k * 5 * std::numbers::pi / 180;
        c.push_back(Rec(OpLine, x + r * std::cos(a), y + r * std::sin(a), 0));
    }
    return c;
}

} // namespace

bool AppendDrillCycle(std::vector<TVectorRecord>& out, const TToolRecord& tool, int cycleType,
                      float x, float y, float startDepth, float finalDepth, float step, float lift,
                      float firstPlungePercent) {
    const float feed = tool.EVZ;
    float current = feed;
    std::vector<TVectorRecord> cycle;
    // Feed records are written only when the feed changes. The tool's own Z feed is taken to be in
    // force when the cycle begins.
    const auto change = [&](float f) {
        if (f == current) return;
        cycle.push_back(MakeRecord(OpTool6, 0, 0, f));
        cycle.push_back(MakeRecord(OpTool7, f, tool.FEt, tool.Off));
        current = f;
    };
    const uint8_t liftOp = cycleType == 3 ? OpPoint : OpLine3D;
    bool complete = true;
    const auto put = [&](uint8_t op, double z) {
        cycle.push_back(Rec(op, x, y, std::max(z, 0.0)));
    };
    put(OpMove, 0);
    double z = startDepth;
    // A step that does not go down would never end: the hole is then drilled in one.
    double peck = step > 0.0001f ? step : finalDepth - z;
    // Type 1 from 0 to 5 with step 2 and lift 1: plunge to 2; lift to 1, down to 1.8, plunge to 4;
    // lift to 3, down to 3.8, then a last peck shortened to 1 that ends at 5.
    for (bool first = true;; first = false) {
        if (z + peck > finalDepth) peck = finalDepth - z;
        if (first) {
            if (cycleType == 2) put(OpLine3D, 0);
            z += peck;
            change(feed * firstPlungePercent / 100.0f);
            put(OpLine3D, z);
        } else {
            if (cycleType == 2) change(2 * feed);
            put(liftOp, z - lift);
            put(liftOp, z - 0.2);
            z += peck;
            change(feed);
            put(OpLine3D, z);
        }
        // Tested after a whole peck, so the list can pass 995 by a few records. What was built is
        // still appended, with the closing retract of types 2 and 3.
        if (cycle.size() > 995) {
            complete = false;
            break;
        }
        // The 0.0002 keeps rounding in the summed pecks from adding a sliver of a peck. A start
        // already at or past the final depth ends here after one plunge.
        if (z + 0.0002 >= finalDepth || peck <= 0) break;
    }
    if (cycleType == 2 || cycleType == 3) {
        if (cycleType == 2) change(2 * feed);
        put(liftOp, 0);
    }
    out.insert(out.end(), cycle.begin(), cycle.end());
    return complete;
}

bool MillHoleAtPoint(std::vector<TVectorRecord>& out, const TToolRecord& tool, char mode, float x,
                     float y, float roughRadius, float finishRadius, float startDepth,
                     float roughDepth, float finishDepth, float step, float rampAngle, float lift,
                     float firstPlungePercent, int cycleType) {
    if (roughRadius <= 0.01f) {
        const bool complete = AppendDrillCycle(out, tool, cycleType, x, y, startDepth, roughDepth,
                                               step, lift, firstPlungePercent);
        // With a finishing radius of 0 all circle points are one place; the comparison then lets
        // at most one through, and none when the cycle already ended there.
        TVectorRecord last = out.empty() ? TVectorRecord{} : out.back();
        for (TVectorRecord r : HoleCircle(x, y, finishRadius)) {
            r.Op = OpLine3D;
            r.Z = finishDepth;
            if (r.X == last.X && r.Y == last.Y && r.Z == last.Z) continue;
            out.push_back(r);
            last = r;
        }
        return complete;
    }
    TStepMilling s;
    s.StartDepth = startDepth;
    s.FinalDepth = roughDepth;
    s.FinishDepth = finishDepth;
    s.Step = step;
    s.RampAngle = rampAngle;
    s.Mode = mode;
    s.Clearance = roughRadius - finishRadius;
    s.StayDown = true;
    s.Inside = true;
    MillContoursInSteps(HoleCircle(x, y, roughRadius), HoleCircle(x, y, finishRadius), out, s);
    return true;
}

int AppendSpiral(std::vector<TVectorRecord>& out, char endCircles, float cx, float cy,
                 float startRadius, float endRadius, float startAngle, float angleStep,
                 float pitchIn, float depthPerTurnIn, float startDepth, float depthLimit) {
    double pitch = std::abs(pitchIn), perTurn = std::abs(depthPerTurnIn);
    const double r0 = std::max(0.0f, startRadius), r1 = std::max(0.0f, endRadius);
    if ((r0 == r1 && (perTurn == 0 || r0 <= 0.009)) ||
        std::abs(angleStep) <= std::numbers::pi / 2000 || (pitch <= 0.009 && perTurn <= 0.009))
        return 1;
    const uint8_t op = perTurn > 0 ? OpLine3D : OpLine;
    const bool shrinks = r1 < r0;
    if (shrinks) pitch = -pitch;
    // Shares of a turn per record: pitch 2 with an angle step of a quarter turn moves the radius
    // by 0.5 each time. The sign of angleStep sets only the turning direction.
    const double step = angleStep, dr = pitch * std::abs(step) / kTwoPi,
                 dz = perTurn * std::abs(step) / kTwoPi;
    TCloseDrop w(out);
    double a = startAngle, r = r0, z = startDepth;
    const auto at = [&](uint8_t o) {
        return Rec(o, cx + r * std::cos(a), cy + r * std::sin(a), z);
    };
    // A start at depth 0 opens with a move; any other depth is reached by a 3D line from what the
    // list already holds.
    w.Put(startDepth == 0 ? at(OpMove) : at(OpLine3D));
    const auto fullCircle = [&] {
        if (r < 0.1) return;
        // Tested before the step is taken, so the circle overlaps its start by up to one step: a
        // step of 1 radian writes 7 points. The angle moves on too, and the spiral continues from
        // where the circle ended.
        for (double swept = 0; std::abs(swept) <= kTwoPi;) {
            a += step;
            swept += step;
            w.Put(at(op));
        }
    };
    const bool inner = endCircles == 'E' || endCircles == 'K';
    const bool outer = endCircles == 'J' || endCircles == 'K';
    if ((shrinks && outer) || (!shrinks && inner)) fullCircle();
    // The radius advances before the loop but the depth does not, so the first spiral point is
    // still at startDepth. The loop ends at the end radius or the depth limit, whichever is passed
    // first.
    r += dr;
    for (int guard = 0; z <= depthLimit && (shrinks ? r >= r1 : r <= r1) && guard < 10000000;
         ++guard) {
        a = std::fmod(a + step, kTwoPi);
        if (a < 0) a += kTwoPi;
        w.Put(at(op));
        r += dr;
        z += dz;
    }
    r -= dr; // the circle closes at the last radius written, at the depth reached
    if ((shrinks && inner) || (!shrinks && outer)) fullCircle();
    return 0;
}

void AppendConcentricCircles(std::vector<TVectorRecord>& out, bool depthFlag, float cx, float cy,
                             float startRadius, float endRadius, float angleStep, float radialStep,
                             float startDepth, float endDepth, float rampAngle, float rampDepth,
                             int entryMode) {
    const double r0 = std::max(0.0f, startRadius), r1 = std::max(0.0f, endRadius);
    double step = std::abs(radialStep);
    if (r0 == r1 || step <= 0.009) return;
    const uint8_t op = depthFlag ? OpLine3D : OpLine;
    const double q = std::abs(r1 - r0) / step;
    // A whole quotient stands; any other is rounded and then raised by one. Radii 2 to 10 at step
    // 3 give 2.67, so 4 circles, and the step shrinks to fit: 2, 4.67, 7.33, 10.
    int n = static_cast<int>(std::nearbyint(q));
    if (q != std::floor(q)) n += 1;
    double r = r0, depth = startDepth, depthStep = 0;
    if (n <= 1) {
        n = 1;
        r = r1;
        step = std::abs(r1 - r0);
        depthStep = endDepth - startDepth;
    } else {
        // A start at the centre gets a first circle of half a step instead of a single point.
        r = std::max(r0, step / 2);
        step = std::abs(r1 - r) / (n - 1);
        depthStep = (endDepth - startDepth) / (n - 1);
    }
    if (r1 < r0) step = -step;
    if (entryMode == 0) {
        out.push_back(Rec(OpMove, cx, cy, 0));
    } else if (entryMode == 1 && rampDepth > 0) {
        // The ramp length is capped at the first circle's radius, so the ramp starts at the centre
        // at the furthest. An angle of 45 degrees and a ramp depth of 4 give a length of 2.
        const double l = std::min(std::tan(rampAngle * std::numbers::pi / 180) * rampDepth / 2, r);
        out.push_back(Rec(OpLine3D, cx + r - l, cy, endDepth - rampDepth));
    } else if (entryMode == 2 || entryMode == 3) {
        out.push_back(Rec(OpMove, cx + r, cy, 0));
    }
    TCloseDrop w(out);
    for (int k = 0; k < n && (step > 0 ? r <= r1 + 1e-9 : r >= r1 - 1e-9); ++k) {
        // Smallest angle step: an arc of about 0.025, but not under 0.005 radians. At radius 1 a
        // step of 0.01 is too small, so the turn is divided into 251 equal parts. At radius 0 the
        // division gives no parts, hence the minimum of 1.
        const double least = std::max(0.025 / std::max(r, 1e-9), 0.005);
        double as = angleStep;
        if (std::abs(as) < least) {
            const int parts = std::max(1, static_cast<int>(kTwoPi / least));
            as = std::copysign(kTwoPi / parts, angleStep == 0 ? 1.0f : angleStep);
        }
        double a = 0;
        for (double swept = 0; std::abs(swept) <= kTwoPi + 1e-9; swept += as) {
            const bool first = swept == 0;
            a = std::fmod(swept, kTwoPi);
            w.Put(Rec(first && entryMode == 3 ? uint8_t{OpMove} : op, cx + r * std::cos(a),
                      cy + r * std::sin(a), depth));
        }
        r += step;
        depth += depthStep;
    }
}

void AppendRadialLines(std::vector<TVectorRecord>& out, bool depthFlag, float cx, float cy,
                       float radiusA, float radiusB, float step, float depthA, float depthB,
                       bool separateSpokes) {
    const double pitch = std::abs(step);
    if (radiusA == radiusB || pitch <= 0.009) return;
    const uint8_t op = depthFlag ? OpLine3D : OpLine;
    const double za = depthFlag ? depthA : 0, zb = depthFlag ? depthB : 0;
    // Radius 10 at step 5 gives 12.57, so 13 spokes. A result of 0 or less leaves only the opening
    // move.
    const int n = static_cast<int>(std::lround(kTwoPi * radiusB / pitch));
    TCloseDrop w(out);
    w.Put(Rec(OpMove, cx + radiusA, cy, 0));
    for (int j = 0; j < n; ++j) {
        const double a = j * kTwoPi / n, c = std::cos(a), s = std::sin(a);
        const bool outwards = j % 2 == 0;
        const double r0 = outwards ? radiusA : radiusB, r1 = outwards ? radiusB : radiusA;
        const double z0 = outwards ? za : zb, z1 = outwards ? zb : za;
        w.Put(Rec(separateSpokes ? uint8_t{OpMove} : op, cx + r0 * c, cy + r0 * s, z0));
        w.Put(Rec(op, cx + r1 * c, cy + r1 * s, z1));
    }
}

} // namespace vumo
