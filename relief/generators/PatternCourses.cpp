/*
 * Turns a bounds box and a set of spacings into one flat list of path records. BuildPatternCourse
 * checks the settings, lets TCourseBuilder lay rows and then columns on an unturned box, and turns
 * the finished list in one pass. For an angled course the box is first enlarged and turned the
 * opposite way, so that the turned lines still cover the original bounds. The builder carries the
 * running spacings, the random sequence and the stop flag from line to line.
 */
#include "relief/generators/PatternCourses.h"

#include "kernel/GeneratorRandom.h"
#include "platform/Geometry.h"

#include <cmath>

namespace vumo {

namespace {

// Ten line records per half wave.
constexpr int kWaveSteps = 10;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) {
    return TVectorRecord{op, x, y, z};
}

// Rows has to run before Columns: both append to the same list and draw from the same random
// sequence, so swapping them changes the course of a given seed. The box and the settings are held
// by reference and must outlive the builder.
class TCourseBuilder {
  public:
    TCourseBuilder(std::vector<TVectorRecord>& out, const TExtentsPairH2R& b,
                   const TPatternCourseSettings& s, int32_t limit)
        : out_(out), b_(b), s_(s), limit_(limit), jitter_(s.Seed != 0), rowSpacing_(s.SpacingY),
          columnSpacing_(s.SpacingX) {
        if (jitter_) random_.Seed = GeneratorSeed(s.Seed);
    }

    bool Full() const { return full_; }

    void Rows() {
        rowSpacing_ = s_.SpacingY;
        columnSpacing_ = s_.SpacingX;
        // The first row lies half a spacing inside the top. Without offset or growth, a box from Y
        // 0 to 100 with spacing 10 gets rows at 95, 85 and so on down to -5; the next, -15, lies
        // below -10 and ends the loop.
        float y = b_.Max.Y - rowSpacing_ / 2 + s_.OffsetY;
        do {
            Row(y);
            y -= rowSpacing_;
            // Growth comes after the step, so spacing 10 and factor 1.5 give gaps of 10, 15 and
            // 22.5. With jitter the pitch stays fixed and Row shifts each line on its own, so the
            // shifts do not add up.
            if (!jitter_) rowSpacing_ *= s_.FactorQ;
        } while (!full_ && !(y < b_.Min.Y - s_.SpacingY));
    }

    void Columns() {
        columnSpacing_ = s_.SpacingX;
        float x = b_.Min.X + columnSpacing_ / 2 + s_.OffsetX;
        do {
            Column(x);
            x += columnSpacing_;
            if (!jitter_) columnSpacing_ *= s_.FactorP;
        } while (!full_ && !(x > b_.Max.X + s_.SpacingX));
    }

  private:
    void Add(const TVectorRecord& r) {
        if (full_) return;
        // The flag rises only when a record is refused, so a course of exactly limit_ records does
        // not count as full.
        if (int32_t(out_.size()) >= limit_) {
            full_ = true;
            return;
        }
        out_.push_back(r);
    }

    float Draw() { return float(RandomFloat(random_)); }

    // Spacing := spacing x factor, or with jitter a fresh draw around the start value.
    void Update(float& spacing, float factor, float start) {
        // With jitter, a start of 10 and factor 0 give 5 to 15, while factor 1 gives 10 exactly.
        if (jitter_)
            spacing = (1 + (Draw() - 0.5f) * (1 - factor)) * start;
        else
            spacing *= factor;
    }

    void Curve(const TVectorRecord& a, const TVectorRecord& bend, const TVectorRecord& c) {
        TVectorRecord pts[kWaveSteps];
        int16_t n = 0;
        AppendQuadraticBezier(a, bend, c, kWaveSteps, pts, n);
        for (int16_t i = 0; i < n; ++i) Add(pts[i]);
    }

    // Two half waves: from a over b to c, bending out at bend1 and back at bend2.
    void Wave(const TVectorRecord& a, const TVectorRecord& bend1, const TVectorRecord& b,
              const TVectorRecord& bend2, const TVectorRecord& c) {
        Curve(a, bend1, b);
        Curve(b, bend2, c);
    }

    void Row(float y) {
        const int32_t k = s_.Kind;
        // Drawn for kinds without rows too, so for a given seed the columns that follow depend on
        // how many rows were stepped through.
        if (jitter_) y += (Draw() - 0.5f) * (1 - s_.FactorQ) * s_.SpacingY;
        const float x0 = b_.Min.X;
        if (k == 1 || k == 3 || k == 8) {
            Add(Rec(OpMove, x0, y));
            Add(Rec(OpLine, b_.Max.X + columnSpacing_, y));
        } else if (k == 7) {
            Add(Rec(OpPoint, x0, y, s_.RaisedHeight));
            Add(Rec(OpLine3D, b_.Max.X + columnSpacing_, y, s_.RaisedHeight));
        } else if (k == 4 || k == 6) {
            Add(Rec(OpMove, x0, y));
            columnSpacing_ = s_.SpacingX;
            // A quadratic curve gets only half way to its bend point: with spacing 10 the bend
            // lies 5 off the line and the crest 2.5.
            const float h = s_.SpacingY / 2;
            float a = x0;
            do {
                const float m = a + columnSpacing_;
                // Updated between the halves, so the second half of a wave and the first half of
                // the next share one spacing: 10 with factor 1.5 gives half waves of 10, 15, 15,
                // 22.5 and 22.5.
                Update(columnSpacing_, s_.FactorP, s_.SpacingX);
                const float e = m + columnSpacing_;
                Wave(Rec(OpLine, a, y), Rec(OpLine, (a + m) / 2, y + h), Rec(OpLine, m, y),
                     Rec(OpLine, (m + e) / 2, y - h), Rec(OpLine, e, y));
                a = e;
            } while (!full_ && !(a > b_.Max.X + columnSpacing_));
        }
    }

    void Column(float x) {
        const int32_t k = s_.Kind;
        if (jitter_) x += (Draw() - 0.5f) * (1 - s_.FactorP) * s_.SpacingX;
        const float y0 = b_.Max.Y;
        if (k == 2 || k == 3 || k == 7) {
            Add(Rec(OpMove, x, y0));
            Add(Rec(OpLine, x, b_.Min.Y));
        } else if (k == 8) {
            Add(Rec(OpPoint, x, y0, s_.RaisedHeight));
            Add(Rec(OpLine3D, x, b_.Min.Y, s_.RaisedHeight));
        } else if (k == 5 || k == 6) {
            Add(Rec(OpMove, x, y0));
            // Only rowSpacing_ may change here, because Columns is still stepping by
            // columnSpacing_. Row keeps to the mirrored rule.
            rowSpacing_ = s_.SpacingY;
            const float w = s_.SpacingX / 2;
            float a = y0;
            do {
                const float m = a - rowSpacing_;
                Update(rowSpacing_, s_.FactorQ, s_.SpacingY);
                const float e = m - rowSpacing_;
                Wave(Rec(OpLine, x, a), Rec(OpLine, x + w, (a + m) / 2), Rec(OpLine, x, m),
                     Rec(OpLine, x - w, (m + e) / 2), Rec(OpLine, x, e));
                a = e;
            } while (!full_ && !(a < b_.Min.Y));
        }
    }

    std::vector<TVectorRecord>& out_;
    const TExtentsPairH2R& b_;
    const TPatternCourseSettings& s_;
    const int32_t limit_;
    const bool jitter_;
    TGeneratorRandom random_;
    float rowSpacing_, columnSpacing_;
    bool full_ = false;
};

bool HasColumns(int32_t kind) {
    return kind == 2 || kind == 3 || (kind >= 5 && kind <= 8);
}

} // namespace

void GrowRotateBounds(TExtentsPairH2R& bounds, float margin, float angle) {
    bounds.Min.X -= margin;
    bounds.Min.Y -= margin;
    bounds.Max.X += margin;
    bounds.Max.Y += margin;
    if (angle == 0) return;
    const TVectorRecord c{0, (bounds.Min.X + bounds.Max.X) / 2, (bounds.Min.Y + bounds.Max.Y) / 2,
                          0};
    const float xs[] = {bounds.Min.X, bounds.Max.X, bounds.Max.X, bounds.Min.X};
    const float ys[] = {bounds.Min.Y, bounds.Min.Y, bounds.Max.Y, bounds.Max.Y};
    // Starts inside out, so that the first corner sets all four sides. A 100 by 50 box at a
    // quarter turn becomes 50 by 100 about the same centre.
    TExtentsPairH2R box{{bounds.Min.Op, HUGE_VALF, HUGE_VALF},
                        {bounds.Max.Op, -HUGE_VALF, -HUGE_VALF}};
    for (int i = 0; i < 4; ++i) {
        float x = xs[i], y = ys[i];
        RotatePointAbout(x, y, c, angle);
        box.Min.X = std::fmin(box.Min.X, x);
        box.Min.Y = std::fmin(box.Min.Y, y);
        box.Max.X = std::fmax(box.Max.X, x);
        box.Max.Y = std::fmax(box.Max.Y, y);
    }
    bounds = box;
}

void RotateRecordsAboutCentre(TVectorRecord* records, int32_t count, const TH2RRecord& centre,
                              float angle) {
    const TVectorRecord c{0, centre.X, centre.Y, 0};
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord& r = records[i];
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D && r.Op != OpPoint) continue;
        float x = r.X, y = r.Y; // by value: the record is packed
        RotatePoint(x, y, c, angle);
        r.X = x, r.Y = y;
    }
}

TPatternCourseError BuildPatternCourse(std::vector<TVectorRecord>& course,
                                       const TExtentsPairH2R& bounds,
                                       const TPatternCourseSettings& s, int32_t limit) {
    course.clear();
    if (!(s.SpacingX > 0) || !(s.SpacingY > 0)) return TPatternCourseError::NoSpacing;
    // With a seed the factors only set the strength of the jitter, so 0 is allowed then.
    if (s.Seed == 0 && (!(s.FactorP > 0) || !(s.FactorQ > 0)))
        return TPatternCourseError::FactorNotPositive;
    if (s.Kind < 1 || s.Kind > 8) return TPatternCourseError::None;
    TExtentsPairH2R b = bounds;
    if (s.Angle != 0) GrowRotateBounds(b, s.SpacingX + s.SpacingY, -s.Angle);
    TCourseBuilder builder(course, b, s, limit);
    builder.Rows();
    if (HasColumns(s.Kind) && !builder.Full()) builder.Columns();
    if (s.Angle != 0) {
        // Growing and turning keep the box's centre, so this is also the centre of the caller's
        // bounds. A course cut short by the limit is turned as well.
        const TH2RRecord centre{0, (b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2};
        RotateRecordsAboutCentre(course.data(), int32_t(course.size()), centre, s.Angle);
    }
    return builder.Full() ? TPatternCourseError::BufferFull : TPatternCourseError::None;
}

} // namespace vumo
