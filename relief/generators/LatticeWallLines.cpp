/*
 * Turns a box and a few measures into two line patterns, a brick bond and a woven lattice, and
 * streams their records to a file. Both widen the box when there is an angle, then step through it
 * axis-parallel in float steps and send each record through one buffered writer. For the lattice a
 * bar writer sits in between: it places running and fixed coordinate for rows and columns and, in
 * shape mode 1, holds points back until a curve can be drawn. The buffer has to be closed before
 * the file is turned by its name, since the last records reach the file only then.
 */
#include "relief/generators/LatticeWallLines.h"

#include "platform/Geometry.h"
#include "relief/generators/PatternCourses.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <vector>

namespace vumo {

namespace {

// Smaller spacings are raised to this; with a step of zero or below, the loops would not move
// towards their end.
constexpr float kLeastStep = 0.1f;
constexpr int kCurveSteps = 10;

float DegreesToRadians(float degrees) {
    return float(double(degrees) * M_PI / 180.0);
}

// The records of a pattern, written to its file whenever more than a block is held.
class TPatternFile {
  public:
    explicit TPatternFile(std::string_view name) {
        Assign(file_, name);
        RewriteFileQ(file_, sizeof(TVectorRecord));
        buffer_.reserve(kPatternFileBlock + 1);
    }
    void Add(uint8_t op, float x, float y, float z) {
        // Tested before the push, so up to 5001 records are held, which is the capacity reserved
        // in the constructor.
        if (int32_t(buffer_.size()) > kPatternFileBlock) Flush();
        buffer_.push_back(TVectorRecord{op, x, y, z});
    }
    // Must follow the last Add, as the class has no destructor that writes the remainder.
    void Close() {
        Flush();
        CloseFileQ(file_);
    }

  private:
    void Flush() {
        int32_t put = 0;
        if (!buffer_.empty()) BlockWriteQ(file_, buffer_.data(), int32_t(buffer_.size()), put);
        buffer_.clear();
    }
    TFile file_;
    std::vector<TVectorRecord> buffer_;
};

// The next value after x by step that a float can hold; a step lost in x's precision ends a loop.
bool Advanced(float before, float after) {
    // At 16777216 a step of 0.1 gives the same float back; the loops stop there instead of running
    // forever.
    return after != before;
}

// ---- The lattice's bars

// A point of a bar in its own plane: the running coordinate (X of a row, Y of a column) and Z.
struct TBarPoint {
    uint8_t Op;
    float S, Z;
};

// Writes the points of one bar at a time, straight or (shape mode 1) rounded.
class TBarWriter {
  public:
    TBarWriter(TPatternFile& out, bool rounded) : out_(out), rounded_(rounded) {}

    // A bar along X at y (row) or along Y at x (column).
    void StartBar(bool row, float fixed) {
        row_ = row;
        fixed_ = fixed;
        held_.clear();
    }
    // Rounded bars only hold the point. After a corner the list is the last slope's midpoint and
    // that corner, and the far end of the flat becomes the third.
    void Plain(uint8_t op, float s, float z) {
        if (!rounded_) return Write({op, s, z});
        if (held_.size() < 3) held_.push_back({op, s, z});
    }
    // Draws as far as the middle m of the slope leading to this corner, then keeps m and the
    // corner for the next curve, so curves join at slope midpoints. From a flat ending at S 2, Z 0
    // to a corner at S 8, Z 4, m is S 5, Z 2.
    void Corner(float s, float z) {
        const TBarPoint p{OpLine3D, s, z};
        if (!rounded_) return Write(p);
        if (held_.empty()) {
            Write(p);
            held_ = {p};
            return;
        }
        const TBarPoint& last = held_.back();
        const TBarPoint m{OpLine3D, (last.S + s) / 2, (last.Z + z) / 2};
        if (held_.size() == 1) {
            Write(held_[0]);
            Write(m);
        } else if (held_.size() == 2 && held_[0].Op == OpMove) {
            // The first slope has no curve before it: start, flat and half the slope go out
            // straight.
            Write(held_[0]);
            Write(held_[1]);
            Write(m);
        } else if (held_.size() == 2) {
            // Without flats the corner is the single control point between two midpoints.
            TVectorRecord pts[kCurveSteps];
            int16_t n = 0;
            AppendQuadraticBezier(Plane(held_[0]), Plane(held_[1]), Plane(m), kCurveSteps, pts, n);
            WriteCurve(pts, n);
        } else {
            // With a flat, its two ends are the control points between the midpoints.
            TVectorRecord pts[kCurveSteps];
            int16_t n = 0;
            AppendCubicBezier(Plane(held_[0]), Plane(held_[1]), Plane(held_[2]), Plane(m),
                              kCurveSteps, pts, n);
            WriteCurve(pts, n);
        }
        held_ = {m, p};
    }
    // The last corner has only been held so far and is written here as a straight end. With three
    // points held nothing is added.
    void EndBar() {
        if (!rounded_) return;
        if (held_.size() == 1)
            Write(held_[0]);
        else if (held_.size() == 2)
            Write(held_[1]);
    }

  private:
    // The bar's plane as X (running) and Y (height) of a record for the curve routines.
    static TVectorRecord Plane(const TBarPoint& p) { return TVectorRecord{p.Op, p.S, p.Z, 0}; }
    void WriteCurve(const TVectorRecord* pts, int16_t n) {
        for (int16_t i = 0; i < n; ++i) Write({OpLine3D, pts[i].X, pts[i].Y});
    }
    void Write(const TBarPoint& p) {
        if (row_)
            out_.Add(p.Op, p.S, fixed_, p.Z);
        else
            out_.Add(p.Op, fixed_, p.S, p.Z);
    }

    TPatternFile& out_;
    const bool rounded_;
    bool row_ = true;
    float fixed_ = 0;
    std::vector<TBarPoint> held_;
};

// The heights of a bar's crossings, alternating from the first.
class TAlternate {
  public:
    TAlternate(float first, float second) : a_(first), b_(second) {}
    float Next() {
        const float v = odd_ ? b_ : a_;
        odd_ = !odd_;
        return v;
    }

  private:
    float a_, b_;
    bool odd_ = false;
};

} // namespace

void RotateBoundsBox(TExtentsPairH2R& bounds, float angleDegrees) {
    GrowRotateBounds(bounds, 0, -DegreesToRadians(angleDegrees));
}

void WriteWallLines(std::string_view file, const TExtentsPairH2R& bounds, float brickLength,
                    float courseHeight, float angleDegrees) {
    const float L = brickLength < kLeastStep ? kLeastStep : brickLength;
    const float H = courseHeight < kLeastStep ? kLeastStep : courseHeight;
    TExtentsPairH2R b = bounds;
    if (angleDegrees != 0) RotateBoundsBox(b, angleDegrees);
    TPatternFile out(file);
    float y = b.Max.Y, y2 = y - H;
    bool shift = false;
    // The test is at the end, so a box of no height still gets one course.
    do {
        out.Add(OpMove, b.Min.X, y, 0);
        out.Add(OpLine, b.Max.X, y, 0);
        // In a box from X 0 to 10 with L = 4 the joints stand at 0, 4, 8 in one course and at 2,
        // 6, 10 in the next.
        float x = shift ? b.Min.X + L / 2 : b.Min.X;
        for (;;) {
            out.Add(OpMove, x, y, 0);
            out.Add(OpLine, x, y2, 0);
            const float next = x + L;
            if (!Advanced(x, next) || !(next <= b.Max.X)) break;
            x = next;
        }
        shift = !shift;
        if (!Advanced(y, y2)) break;
        y = y2;
        y2 = y - H;
    } while (y >= b.Min.Y);
    out.Close();
    if (angleDegrees != 0)
        RotateVectorFile(file, TH2RRecord{0, (b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2},
                         DegreesToRadians(angleDegrees));
}

void WriteLatticeLines(std::string_view file, const TExtentsPairH2R& bounds, uint8_t shapeMode,
                       float spacing, float angleDegrees, float crossingHeight, float flatWidth) {
    const float p = spacing < kLeastStep ? kLeastStep : spacing;
    TExtentsPairH2R b = bounds;
    GrowRotateBounds(b, flatWidth, 0);
    if (angleDegrees != 0) RotateBoundsBox(b, angleDegrees);
    // At q = p one flat ends where the next begins; a wider flat would make the bar run backwards.
    const float q = flatWidth > p ? p : flatWidth;
    const bool rounded = shapeMode == 1;
    const float V = crossingHeight;
    TPatternFile out(file);
    TBarWriter bar(out, rounded);

    int parity = 1;
    for (float y = b.Max.Y - p; y > b.Min.Y; y -= p, parity = 1 - parity) {
        bar.StartBar(true, y);
        bar.Plain(OpMove, b.Min.X + q / 2, 0);
        TAlternate heights = parity == 1 ? TAlternate(0, V) : TAlternate(V, 0);
        bool first = true;
        // The q / 2 limit asks whether the corner at x - q / 2 still lies in the box. Rounded bars
        // go up to a spacing further, because a corner draws only to the middle of the slope
        // before it.
        for (float x = b.Min.X; (rounded && x <= b.Max.X + p) || x <= b.Max.X + q / 2; x += p) {
            const float z = heights.Next();
            if (q > 0) {
                if (!first) bar.Corner(x - q / 2, z);
                if (x + q / 2 < b.Max.X) bar.Plain(OpLine3D, x + q / 2, z);
            } else if (first) {
                bar.Plain(OpLine3D, x, z);
            } else {
                bar.Corner(x, z);
            }
            first = false;
            if (!Advanced(x, x + p)) break;
        }
        bar.EndBar();
        if (!Advanced(y, y - p)) break;
    }

    parity = 1;
    for (float x = b.Min.X + p; x < b.Max.X; x += p, parity = 1 - parity) {
        bar.StartBar(false, x);
        bar.Plain(OpMove, b.Max.Y - q / 2, 0);
        // Starts opposite to the rows so that one bar is up where the other is down. At the first
        // row and first column the row is at its second height, V, and the column at its second,
        // 0; one row further down it is 0 and V.
        TAlternate heights = parity == 1 ? TAlternate(V, 0) : TAlternate(0, V);
        bool first = true;
        for (float y = b.Max.Y; (rounded && y >= b.Min.Y - p) || y >= b.Min.Y - q / 2; y -= p) {
            const float z = heights.Next();
            if (q > 0) {
                if (!first) bar.Corner(y + q / 2, z);
                if (y - q / 2 > b.Min.Y) bar.Plain(OpLine3D, y - q / 2, z);
            } else if (first) {
                bar.Plain(OpLine3D, y, z);
            } else {
                bar.Corner(y, z);
            }
            first = false;
            if (!Advanced(y, y - p)) break;
        }
        bar.EndBar();
        if (!Advanced(x, x + p)) break;
    }
    out.Close();
    if (angleDegrees != 0)
        RotateVectorFile(file, TH2RRecord{0, (b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2},
                         DegreesToRadians(angleDegrees));
}

} // namespace vumo
