// The shape of a cutting tool as its tool record describes it: a flat tip of a radius, a ball of a
// radius rounding it, flanks at an angle from the axis, all up to the cutter radius. Every engine
// that needs a tool's width, slope or outline asks this type rather than the record's fields.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <vector>

namespace vumo {

// What the record's tip and flank values make of the tool.
enum class ToolProfile : uint8_t {
    None,        // no tip, no ball, no flank: nothing cuts
    Flat,        // a cylinder of the tip radius
    Pointed,     // flanks at an angle (a V), from a point or a flat tip
    Ball,        // a ball tip on a cylinder
    TaperedBall, // a ball tip with flanks at an angle
};

struct TToolShape {
    float TipRadius = 0;    // half the width of the flat tip (FrS)
    float FlankAngle = 0;   // degrees from the tool axis (FWi)
    float BallRadius = 0;   // radius of the rounded tip (FrK)
    float CutterRadius = 0; // the shank's radius, the widest the tool cuts (SnR)
    float Depth = 0;        // the cutting depth (FEt)

    static TToolShape Of(const TToolRecord& tool);

    ToolProfile Kind() const;
    bool HasBall() const { return BallRadius > 0; }
    // The radius of the tip's rounding: the ball's, else the flat tip's.
    float TipRounding() const { return HasBall() ? BallRadius : TipRadius; }

    // The radius of the cut at a depth below the tip, ball and flank followed up to the cutter
    // radius (a negative depth counts as 0).
    float WidthAt(float depth) const;
    // The same at the tool's own cutting depth.
    float Width() const { return WidthAt(Depth); }

    // The height of the cutter's surface above its tip at a distance from the axis: flat to the
    // tip radius, then the ball (a torus about the tip's edge) and the flank tangent to it; -1
    // beyond the cutter radius, where nothing cuts. A vertical side (no flank angle beyond the
    // ball) gives heights past any relief.
    double ProfileHeight(double r) const;
    // Run of a flank per unit of depth: the tangent of the flank angle.
    double FlankSlope() const;
    // The cosine of the flank angle.
    float FlankCosine() const;
    // Half the width across the flanks at a depth below a flat tip, the ball and the shank not
    // counted: the tip radius widened by the flank's slope.
    double FlankHalfWidth(float depth) const;
    // The distance from the axis at which the flank leaves the ball (the tip radius without one).
    float FlankStartRadius() const;
    // The height above the tip at which a flank of an angle (degrees from the axis) touches the
    // ball.
    double BallRise(double flankAngle) const;

    // The tool's side: X distance from the axis, Y height, the tip highest and the outer edge at
    // Y 0; empty when the tool has no shape or no cutter radius.
    std::vector<TVectorRecord> SideProfile() const;
};

// The tool's ProfileHeight with the angles of its ball and flank worked out once: for the
// engines that ask it at many distances for one tool.
class TToolProfileHeights {
  public:
    TToolProfileHeights() = default;
    explicit TToolProfileHeights(const TToolShape& tool);
    double operator()(double r) const;
    // No flank within the cutter radius: the height is 0 out to the flat tip (a flat tool's whole
    // radius), then, with a ball, the ball's arc up to the cutter radius.
    bool RoundBottom() const { return k_ > 0 ? R_ <= rt_ + 1e-9 && R_ <= s_ + k_ : flat_; }

  private:
    double s_ = 0, k_ = 0, R_ = 0; // tip, ball and cutter radius
    bool flat_ = true;             // no ball, no flank
    double rt_ = 0;                // where the ball ends
    double flankTan_ = 0;          // without a ball: the flank's tangent; else tan theta
    double flankDrop_ = 0;         // k / cos theta
};

// The side profile of a record's tool (TToolShape::SideProfile).
std::vector<TVectorRecord> BuildToolProfile(const TToolRecord& tool);

} // namespace vumo
