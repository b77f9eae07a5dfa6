// A closed contour built step by step from its start: moves, lines and arcs flattened by the
// program's arc rule, closed exactly on its first point and turned about a point. The dialog
// shapes (boxes, slots) are built with it.
#pragma once

#include "platform/Geometry.h"
#include "state/VecRecords.h"

#include <vector>

namespace vumo {

class TPathBuilder {
  public:
    void Move(double x, double y) { recs_.push_back(MakeRecord(OpMove, F(x), F(y))); }
    void Line(double x, double y) { recs_.push_back(MakeRecord(OpLine, F(x), F(y))); }
    // The arc (or elliptic arc) from the last point; angles in radians.
    void Arc(double rx, double ry, double start, double sweep) {
        TVectorRecord pts[kMaxCurvePoints];
        int16_t n = 0;
        const TVectorRecord from = recs_.back();
        ArcToLines(pts, n, from.X, from.Y, 0.0f, F(rx), F(ry), F(start), F(sweep));
        recs_.insert(recs_.end(), pts, pts + n);
    }
    void Arc(double r, double start, double sweep) { Arc(r, r, start, sweep); }
    // The last record lands on the first one exactly.
    void Close() {
        if (recs_.size() < 2) return;
        recs_.back().X = recs_.front().X;
        recs_.back().Y = recs_.front().Y;
    }
    // Every point turned about (x, y) by the angle in radians.
    void Turn(float x, float y, float angle) {
        if (angle == 0.0f) return;
        const TVectorRecord centre = MakeRecord(OpLine, x, y);
        for (TVectorRecord& r : recs_) {
            float px = r.X, py = r.Y;
            RotatePoint(px, py, centre, angle);
            r.X = px, r.Y = py;
        }
    }
    const std::vector<TVectorRecord>& Records() const { return recs_; }

  private:
    static float F(double v) { return static_cast<float>(v); }
    std::vector<TVectorRecord> recs_;
};

} // namespace vumo
