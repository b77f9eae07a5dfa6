#include "cam/pocket/Approach.h"

#include "kernel/features/ContourSteps.h"
#include "kernel/features/FeaturePaths.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// The signed sweep (-pi, pi] from angle a to angle b.
double SweepBetween(double a, double b) {
    double s = std::remainder(b - a, 2 * kPi);
    if (s <= -kPi) s += 2 * kPi;
    return s;
}

// Appends the arc about (cx, cy) from the angle over the sweep, its start point left out.
void AppendArc(std::vector<TVectorRecord>& out, double cx, double cy, double radius, double angle,
               double sweep) {
    TVectorRecord buf[kMaxCurvePoints + 1];
    int16_t count = 0;
    ArcToLines(buf, count, static_cast<float>(cx + radius * std::cos(angle)),
               static_cast<float>(cy + radius * std::sin(angle)), 0.0f, static_cast<float>(radius),
               static_cast<float>(radius), static_cast<float>(angle), static_cast<float>(sweep));
    for (int16_t k = 0; k < count; ++k)
        out.push_back(TVectorRecord{OpLine, buf[k].X, buf[k].Y, 0.0f});
}

// The records of the picked segment (A, B); false when i lies outside the path.
bool PickedSegment(const std::vector<TVectorRecord>& contour, int32_t i, int32_t& ia, int32_t& ib) {
    const int32_t n = static_cast<int32_t>(contour.size());
    if (n < 2 || i < 0 || i >= n) return false;
    ia = i == 0 ? 0 : i - 1, ib = i == 0 ? 1 : i;
    return true;
}

// The contour from B round to A as lines at Z 0: record 0, the path's start, is the same place
// as its end and is left out.
void AppendRunRound(const std::vector<TVectorRecord>& contour, int32_t ia, int32_t ib,
                    std::vector<TVectorRecord>& out) {
    const int32_t n = static_cast<int32_t>(contour.size());
    for (int32_t k = ib;; k = k + 1 < n ? k + 1 : 1) {
        out.push_back(TVectorRecord{OpLine, contour[static_cast<size_t>(k)].X,
                                    contour[static_cast<size_t>(k)].Y, 0.0f});
        if (k == ia || (ia == 0 && k == n - 1)) break;
    }
}

} // namespace

std::vector<TVectorRecord> TangentialApproachPath(const std::vector<TVectorRecord>& contour,
                                                  int32_t i, float px, float py, float radius,
                                                  float arcAngle, bool retract,
                                                  const TPathEdit& slowDown) {
    int32_t ia = 0, ib = 0;
    if (!PickedSegment(contour, i, ia, ib)) return {};
    const double ax = contour[static_cast<size_t>(ia)].X, ay = contour[static_cast<size_t>(ia)].Y;
    const double len = std::hypot(contour[static_cast<size_t>(ib)].X - ax,
                                  contour[static_cast<size_t>(ib)].Y - ay);
    if (!(len > 0) || !(std::fabs(radius) > 0)) return {};
    const double dx = (contour[static_cast<size_t>(ib)].X - ax) / len,
                 dy = (contour[static_cast<size_t>(ib)].Y - ay) / len;
    const double r = std::fabs(radius);
    // The centre on the right-hand normal of the travel (the left for a negative radius); S a
    // quarter turn back from P, E a quarter turn on.
    const double cx = px + radius * dy, cy = py - radius * dx;
    const double sx = cx - r * dx, sy = cy - r * dy, ex = cx + r * dx, ey = cy + r * dy;
    const double aP = std::atan2(py - cy, px - cx);
    const double w = arcAngle * kPi / 180.0;
    const double in = (SweepBetween(aP, std::atan2(sy - cy, sx - cx)) < 0 ? -1 : 1) * w;
    std::vector<TVectorRecord> out;
    out.push_back(TVectorRecord{OpMove, static_cast<float>(cx + r * std::cos(aP + in)),
                                static_cast<float>(cy + r * std::sin(aP + in)), 0.0f});
    AppendArc(out, cx, cy, r, aP + in, -in);
    std::vector<TVectorRecord> round;
    AppendRunRound(contour, ia, ib, round);
    if (slowDown) slowDown(round);
    out.insert(out.end(), round.begin(), round.end());
    out.push_back(TVectorRecord{OpLine, px, py, 0.0f});
    if (retract) {
        const double outSweep = (SweepBetween(aP, std::atan2(ey - cy, ex - cx)) < 0 ? -1 : 1) * w;
        AppendArc(out, cx, cy, r, aP, outSweep);
    }
    return out;
}

double ApproachRampRun(float depth, float entryAngle) {
    // An angle of 90 degrees or more would plunge, one of 0 or less would never arrive: both are
    // held inside the open range instead of dividing by nothing.
    const double a = std::clamp<double>(std::isfinite(entryAngle) ? entryAngle : 45, 0.5, 89.5);
    return depth * std::tan((90.0 - a) * kPi / 180.0);
}

double ApproachSideOffset(const TApproachSettings& s, double run) {
    if (s.Mode != ApproachTangentialRamp) return 0;
    const double o = 2 * run * std::tan(std::clamp<double>(s.TangentialAngle, -89, 89) * kPi / 180);
    return s.Side == 1 ? -o : o;
}

std::vector<TVectorRecord> RampApproachPath(const std::vector<TVectorRecord>& contour, int32_t i,
                                            float px, float py, float depth, float run,
                                            float sideOffset) {
    int32_t ia = 0, ib = 0;
    if (!PickedSegment(contour, i, ia, ib)) return {};
    const TVectorRecord& a = contour[static_cast<size_t>(ia)];
    const TVectorRecord& b = contour[static_cast<size_t>(ib)];
    if (!(std::hypot(b.X - a.X, b.Y - a.Y) > 0)) return {};
    // The contour closed at P: P, the records from B round to A, P again.
    std::vector<TVectorRecord> closed = {TVectorRecord{OpMove, px, py, 0.0f}};
    AppendRunRound(contour, ia, ib, closed);
    closed[1].Op = b.Op, closed[1].Z = b.Z;
    closed.push_back(TVectorRecord{OpLine, px, py, 0.0f});
    std::vector<TVectorRecord> out = BuildEntryRamp(
        closed.data(), static_cast<int32_t>(closed.size()), true, sideOffset, depth, run, depth);
    out.insert(out.end(), closed.begin() + 1, closed.end());
    return out;
}

bool ApproachSlowDownOn(const TMillFeatureSettings& f, float feed) {
    return feed >= 0.01f && f.SlowDownLength >= 0.01f && f.SlowDownFeed <= 99;
}

std::vector<TVectorRecord> ApproachPath(const std::vector<TVectorRecord>& contour, int32_t i,
                                        float px, float py, const TApproachSettings& s,
                                        const TToolRecord& tool, const TMillFeatureSettings& f) {
    const bool slow = ApproachSlowDownOn(f, tool.VXY);
    const auto slowDown = [&](std::vector<TVectorRecord>& path) {
        if (slow) InsertSlowDownFeed(path, f, tool.Off, tool.FEt, tool.VXY, tool.FrS);
    };
    std::vector<TVectorRecord> out;
    if (s.Mode == ApproachRamp || s.Mode == ApproachTangentialRamp) {
        const double run = ApproachRampRun(tool.FEt, s.EntryAngle);
        out = RampApproachPath(contour, i, px, py, tool.FEt, static_cast<float>(run),
                               static_cast<float>(ApproachSideOffset(s, run)));
        if (!out.empty()) slowDown(out);
    } else {
        const float r = s.RadiusFactor * tool.FrS * (s.Side == 2 ? -1.0f : 1.0f);
        out = TangentialApproachPath(contour, i, px, py, r, s.ArcAngle, s.Mode == ApproachArcInOut,
                                     slowDown);
    }
    if (!out.empty() && slow) out.push_back(TVectorRecord{OpTool7, tool.VXY, tool.FEt, tool.Off});
    return out;
}

} // namespace vumo
