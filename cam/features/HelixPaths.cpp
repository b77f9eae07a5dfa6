/*
 * Turns a THelix into records, one point per angle step on the circle, each a fixed share of the
 * depth per turn below or above the one before. The Build functions construct a THelixWriter
 * first, which empties the output, then check the values with Valid and write until the path is
 * complete or the capacity stops them. Descend serves both downward forms and hands back its last
 * angle and step, from which the way up starts.
 */
#include "cam/features/HelixPaths.h"
#include "platform/Geometry.h"

#include <cmath>
#include <numbers>

namespace vumo {

namespace {

class THelixWriter {
  public:
    THelixWriter(std::vector<TVectorRecord>& out, const THelix& h, size_t capacity)
        : out_(out), h_(h), capacity_(capacity) {
        out_.clear();
    }
    // False once the capacity is used up.
    bool Add(double x, double y, double z) {
        if (out_.size() >= capacity_) return false;
        out_.push_back(MakeRecord(out_.empty() ? OpMove : OpLine3D, static_cast<float>(x),
                                  static_cast<float>(y), static_cast<float>(z)));
        return true;
    }
    bool AddOnCircle(double a, double z) {
        return Add(h_.X + h_.Radius * std::cos(a), h_.Y + h_.Radius * std::sin(a), z);
    }

  private:
    std::vector<TVectorRecord>& out_;
    const THelix& h_;
    size_t capacity_;
};

bool Valid(const THelix& h) {
    // The lower bounds keep the depth step above zero, without which the depth loops would stop
    // only at the capacity.
    return h.Radius > 0.009f && h.AngleStep > std::numbers::pi / 2000 && h.DepthPerTurn > 0.009f &&
           h.FinalDepth > 0.009f;
}

double DepthStep(const THelix& h) {
    return static_cast<double>(h.DepthPerTurn) * h.AngleStep / kTwoPi;
}

// Depths are counted in steps, so that the way back up meets the surface where the way down
// left it.
// The descent; a ends at the last point written, k at its step.
bool Descend(THelixWriter& w, const THelix& h, double& a, long& k) {
    const double dz = DepthStep(h);
    a = h.StartAngle;
    double lastA = a;
    for (k = 0; k * dz <= h.FinalDepth; ++k) {
        if (!w.AddOnCircle(a, k * dz)) return false;
        lastA = a;
        a -= h.AngleStep;
        if (a < 0) a += kTwoPi;
    }
    // The loop has already moved one step past the end, so both go back to the last point written.
    // With a depth step of 1 and a final depth of 2.5, points lie at 0, 1 and 2, and k returns
    // from 3 to 2.
    a = lastA, --k;
    return true;
}

} // namespace

bool BuildHelixDown(std::vector<TVectorRecord>& out, const THelix& h, size_t capacity) {
    THelixWriter w(out, h, capacity);
    if (!Valid(h)) return false;
    double a = 0;
    long k = 0;
    return Descend(w, h, a, k);
}

bool BuildHelixDownUp(std::vector<TVectorRecord>& out, const THelix& h, size_t capacity) {
    THelixWriter w(out, h, capacity);
    if (!Valid(h)) return false;
    double a = 0;
    long k = 0;
    if (!Descend(w, h, a, k)) return false;
    const double dz = DepthStep(h);
    for (; k > 0; --k) {
        if (!w.AddOnCircle(a, k * dz)) return false;
        a += h.AngleStep;
        if (a > kTwoPi) a -= kTwoPi;
    }
    return true;
}

bool BuildHelixUpFromCentre(std::vector<TVectorRecord>& out, const THelix& h, size_t capacity) {
    THelixWriter w(out, h, capacity);
    if (!Valid(h)) return false;
    if (!w.Add(h.X, h.Y, 0) || !w.Add(h.X, h.Y, h.FinalDepth) ||
        !w.AddOnCircle(h.StartAngle, h.FinalDepth))
        return false;
    const double dz = DepthStep(h);
    double a = h.StartAngle, z = h.FinalDepth;
    // The test sees the previous z, so the last point lies above the surface: from 2.5 in steps of
    // 1 it writes 1.5, 0.5 and -0.5.
    for (long k = 1; z >= 0; ++k) {
        a += h.AngleStep;
        if (a > kTwoPi) a -= kTwoPi;
        z = h.FinalDepth - k * dz;
        if (!w.AddOnCircle(a, z)) return false;
    }
    return true;
}

} // namespace vumo
