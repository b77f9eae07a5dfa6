#include "relief/generators/Spiral.h"

#include "relief/generators/ProfileSweep.h"

#include <cmath>

namespace vumo {

namespace {

constexpr double kTwoPi = 2 * M_PI;
// Radii at or below this are no radius; angle steps at or below this (0.09 degrees) no step;
// a pitch and a rise per turn at or below this no change.
constexpr double kLeastRadius = 0.009;
constexpr double kLeastAngleStep = 0.0015707963;
constexpr double kLeastChange = 0.009;
// Circles are left out below this radius; points this close to the last are merged with it.
constexpr double kLeastCircleRadius = 0.1;
constexpr double kMergeDistance = 0.001;

class TCourseWriter {
  public:
    TCourseWriter(std::vector<TVectorRecord>& out, const TSpiralCourse& c, int32_t limit)
        : out_(out), c_(c), limit_(limit) {}

    bool Full() const { return full_; }

    // Every point after the first is dropped when it lies within the merge distance of the last
    // one and has its op (or is a plain line).
    void Append(uint8_t op, double r, double angle, double z) {
        if (full_) return;
        const TVectorRecord p{op, float(c_.CentreX + r * std::cos(angle)),
                              float(c_.CentreY + r * std::sin(angle)), float(z)};
        if (!out_.empty()) {
            const TVectorRecord& last = out_.back();
            const double dx = double(p.X) - last.X, dy = double(p.Y) - last.Y,
                         dz = double(p.Z) - last.Z;
            if ((op == last.Op || op == OpLine) &&
                std::sqrt(dx * dx + dy * dy + dz * dz) <= kMergeDistance)
                return;
        }
        if (int32_t(out_.size()) >= limit_) {
            full_ = true;
            return;
        }
        out_.push_back(p);
    }

    // A full turn at radius r from the angle on.
    void Circle(uint8_t op, double r, double& angle, double z) {
        if (r < kLeastCircleRadius) return;
        double sum = 0;
        do {
            angle = Wrap(angle + c_.AngleStep);
            Append(op, r, angle, z);
            sum += c_.AngleStep;
        } while (!full_ && !(std::fabs(sum) > kTwoPi));
    }

    static double Wrap(double a) {
        if (a < 0) a += kTwoPi;
        if (a > kTwoPi) a -= kTwoPi;
        return a;
    }

  private:
    std::vector<TVectorRecord>& out_;
    const TSpiralCourse& c_;
    const int32_t limit_;
    bool full_ = false;
};

// Whether the circle mode closes the start (or the end) of a course running inward or outward:
// 'J' the outer end, 'E' the inner end, 'K' both.
bool CircleAt(char mode, bool atStart, bool inward) {
    switch (mode) {
    case 'J':
        return atStart == inward;
    case 'E':
        return atStart != inward;
    case 'K':
        return true;
    default:
        return false;
    }
}

} // namespace

TSpiralCourseEnd BuildSpiralCourse(std::vector<TVectorRecord>& course, const TSpiralCourse& c,
                                   int32_t limit) {
    course.clear();
    const double pitch = std::fabs(c.Pitch), k = std::fabs(c.HeightStep);
    const double r0 = std::max(c.StartRadius, 0.0), r1 = std::max(c.EndRadius, 0.0);
    if (((k <= 0 || r0 <= kLeastRadius) && r0 == r1) || std::fabs(c.AngleStep) <= kLeastAngleStep ||
        (pitch <= kLeastChange && k <= kLeastChange) || !std::isfinite(k))
        return TSpiralCourseEnd::Nothing;
    const uint8_t op = k > 0 ? OpLine3D : OpLine;
    TCourseWriter w(course, c, limit);
    if (c.StartHeight == 0)
        w.Append(OpMove, r0, c.StartAngle, 0);
    else
        w.Append(OpLine3D, r0, c.StartAngle, c.StartHeight);
    const bool inward = r1 < r0;
    double angle = c.StartAngle, r = r0, z = c.StartHeight;
    const double step = std::fabs(c.AngleStep);
    const double dr = (inward ? -1 : 1) * step * pitch / kTwoPi, dz = step * k / kTwoPi;
    if (CircleAt(c.CircleMode, true, inward)) w.Circle(op, r, angle, z);
    r += dr;
    // Merged points add nothing to the course: the turns are bounded on their own as well.
    int64_t turnsLeft = int64_t(limit) * 4;
    while (!w.Full() && z <= c.EndHeight && (inward ? r >= r1 : r <= r1)) {
        if (--turnsLeft < 0) return TSpiralCourseEnd::Full;
        angle = TCourseWriter::Wrap(angle + c.AngleStep);
        w.Append(op, r, angle, z);
        r += dr;
        z += dz;
    }
    if (!w.Full() && CircleAt(c.CircleMode, false, inward)) w.Circle(op, r, angle, z);
    return w.Full() ? TSpiralCourseEnd::Full : TSpiralCourseEnd::Built;
}

TSpiralSettings SpiralSettingsOf(const TFeatureRSCHNE& p) {
    TSpiralSettings s;
    s.CircleMode = p.Letter;
    s.CentreX = p.Centre.X;
    s.CentreY = p.Centre.Y;
    s.StartRadius = p.Number1;
    s.EndRadius = p.Number2;
    s.Pitch = p.Number3;
    s.StartAngle = p.Number4;
    s.AngleStep = p.Number5;
    s.StartHeight = p.Number6;
    s.EndHeight = p.Number7;
    s.BaseHeight = p.BaseHeight;
    return s;
}

bool SpiralHeightStep(const TSpiralSettings& s, double& step) {
    step = 0;
    const double pitch = std::fabs(double(s.Pitch));
    if (!(pitch > 0)) return false;
    const double radii = std::fabs(double(s.StartRadius) - s.EndRadius);
    if (radii > 0) step = std::fabs(double(s.EndHeight) - s.StartHeight) / (radii / pitch);
    return true;
}

TSpiralError SpiralCourseOf(const TSpiralSettings& s, std::vector<TVectorRecord>& course) {
    course.clear();
    TSpiralCourse c;
    if (!SpiralHeightStep(s, c.HeightStep)) return TSpiralError::NoPitch;
    const double radians = M_PI / 180;
    c.CircleMode = s.CircleMode;
    c.CentreX = s.CentreX;
    c.CentreY = s.CentreY;
    c.StartRadius = s.StartRadius;
    c.EndRadius = s.EndRadius;
    c.StartAngle = s.StartAngle * radians;
    c.AngleStep = s.AngleStep * radians;
    c.Pitch = s.Pitch;
    c.StartHeight = s.StartHeight;
    c.EndHeight = s.EndHeight;
    switch (BuildSpiralCourse(course, c)) {
    case TSpiralCourseEnd::Nothing:
        return TSpiralError::NoCourse;
    case TSpiralCourseEnd::Full:
        return TSpiralError::Truncated;
    default:
        return TSpiralError::None;
    }
}

TSpiralError RasterizeSpiralGrid(const TSpiralSettings& s, const TProfileCurve& curve,
                                 TGeneratorGrid& grid, TProgress& progress) {
    std::vector<TVectorRecord> course;
    const TSpiralError e = SpiralCourseOf(s, course);
    if (e == TSpiralError::NoPitch || e == TSpiralError::NoCourse) return e;
    if (SweepSpverlProfile(course.data(), int32_t(course.size()), curve, true, s.BaseHeight, false,
                           grid, progress) == TSweepEnd::Cancelled)
        return TSpiralError::Cancelled;
    return e;
}

} // namespace vumo
