#include "kernel/ToolShape.h"

#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {
// In double precision throughout, as the engines converted the tool's angle.
double AngleInRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
} // namespace

TToolShape TToolShape::Of(const TToolRecord& tool) {
    TToolShape s;
    s.TipRadius = tool.FrS;
    s.FlankAngle = tool.FWi;
    s.BallRadius = tool.FrK;
    s.CutterRadius = tool.SnR;
    s.Depth = tool.FEt;
    return s;
}

ToolProfile TToolShape::Kind() const {
    if (BallRadius > 0) return FlankAngle > 0 ? ToolProfile::TaperedBall : ToolProfile::Ball;
    if (FlankAngle > 0) return ToolProfile::Pointed;
    if (TipRadius > 0) return ToolProfile::Flat;
    return ToolProfile::None;
}

float TToolShape::WidthAt(float depth) const {
    // The record's own rule, which the drawing and the tool strokes below the engines use too.
    TToolRecord tool{};
    tool.FEt = depth;
    tool.FrS = TipRadius;
    tool.FWi = FlankAngle;
    tool.FrK = BallRadius;
    tool.SnR = CutterRadius;
    return ToolWidthAtDepth(tool);
}

TToolProfileHeights::TToolProfileHeights(const TToolShape& tool)
    : s_(tool.TipRadius), k_(tool.BallRadius), R_(tool.CutterRadius) {
    if (k_ <= 0) {
        flat_ = tool.FlankAngle == 0;
        if (!flat_) flankTan_ = std::tan(AngleInRadians(tool.FlankAngle));
        return;
    }
    // The ball ends where the flank leaves it, or at the cutter radius when that comes first.
    const double upright = AngleInRadians(90.0);
    double theta = AngleInRadians(90.0 - double(tool.FlankAngle));
    const double d = (R_ - s_) / k_;
    if (d < 1) theta = std::min(theta, std::asin(d));
    // A ball without a flank (the common ball nose) ends upright: the sine of the right angle
    // is 1 exactly.
    rt_ = s_ + k_ * (theta == upright ? 1.0 : std::sin(theta));
    flankTan_ = std::tan(theta);
    flankDrop_ = k_ / std::cos(theta);
}

double TToolProfileHeights::operator()(double r) const {
    if (r <= s_) return 0;
    if (r > R_) return -1;
    if (k_ <= 0) return flat_ ? 0 : (r - s_) / flankTan_;
    if (r <= rt_) return k_ - std::sqrt(std::max(0.0, k_ * k_ - (r - s_) * (r - s_)));
    return k_ + flankTan_ * (r - s_) - flankDrop_;
}

double TToolShape::ProfileHeight(double r) const {
    return TToolProfileHeights(*this)(r);
}

double TToolShape::FlankSlope() const {
    return std::tan(AngleInRadians(FlankAngle));
}

float TToolShape::FlankCosine() const {
    return static_cast<float>(std::cos(AngleInRadians(FlankAngle)));
}

double TToolShape::FlankHalfWidth(float depth) const {
    return TipRadius + FlankSlope() * depth;
}

float TToolShape::FlankStartRadius() const {
    if (BallRadius > 0) return TipRadius + BallRadius * FlankCosine();
    return TipRadius;
}

double TToolShape::BallRise(double flankAngle) const {
    return (1 - std::sin(AngleInRadians(flankAngle))) * BallRadius;
}

std::vector<TVectorRecord> TToolShape::SideProfile() const {
    const float R = CutterRadius, w = FlankAngle, k = BallRadius;
    float s = TipRadius;
    std::vector<TVectorRecord> p;
    if (R <= 0 || (w <= 0 && s <= 0 && k <= 0)) return p;
    p.push_back({OpMove, 0, 0, 0});
    s = std::min(s, R);
    if (s > 0) p.push_back({OpLine, s, 0, 0});
    if (p.back().X < R && k > 0) {
        const double a = (R - s) / k;
        double b = (90.0 - w) * std::numbers::pi / 180.0;
        if (a < 1) b = std::min(b, std::atan(a / std::sqrt(1 - a * a)));
        // The arc of the rounded tip, 50 points to the full circle.
        // The turn is limited before the count is taken: a flank angle beyond any tool must not
        // reach the integer conversion.
        const int n = std::max(1, static_cast<int>(std::ceil(
                                      std::clamp(50.0 * b / (2 * std::numbers::pi), 0.0, 100.0))));
        const TVectorRecord start = p.back();
        for (int i = 1; i <= n; ++i) {
            const double t = std::numbers::pi / 2 - b * i / n;
            p.push_back({OpLine, static_cast<float>(start.X + k * std::cos(t)),
                         static_cast<float>(start.Y + k * (std::sin(t) - 1)), 0});
        }
    }
    const float diff = R - p.back().X;
    if (diff > 0 && w > 0)
        p.push_back(
            {OpLine, R,
             static_cast<float>(p.back().Y - diff / TanOrZero(w * std::numbers::pi / 180.0)), 0});
    const float shift = p.back().Y;
    for (TVectorRecord& r : p) r.Y = r.Y - shift;
    return p;
}

std::vector<TVectorRecord> BuildToolProfile(const TToolRecord& tool) {
    return TToolShape::Of(tool).SideProfile();
}

} // namespace vumo
