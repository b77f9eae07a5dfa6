/*
 * Covers a rectangle with passes a given step apart and delivers them as move and line records
 * with Z 0. The Build functions refuse an unusable step, have a Records function make the list,
 * and save it to the pattern file without appending. A letter picks the pattern and direction 'A'
 * means from the outside inwards. The shapes go through TPatternWriter, which decides where a pass
 * starts, and spirals also through a sink that can cut them at the area. The angled hatch takes
 * another way: it runs the hatch engine on a boundary file, once or twice, and converts the
 * result.
 */
#include "relief/machining/AreaPatterns.h"

#include "kernel/CamOpRecords.h"
#include "kernel/hatch/HatchEngine.h"
#include "kernel/paths/ClippedCopy.h"
#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Collects the points of a pattern: the first point after NewPass starts a pass (op 11).
class TPatternWriter {
  public:
    // Only sets a flag; the record is made by the next Point. Two calls in a row therefore start
    // one pass, and a pass that gets no point leaves nothing behind.
    void NewPass() { newPass_ = true; }
    void Point(double x, double y) {
        // Callers count in double and the value is narrowed to float only here, so the rounding to
        // float does not add up over many steps.
        out_.push_back(TVectorRecord{newPass_ ? uint8_t(OpMove) : uint8_t(OpLine),
                                     static_cast<float>(x), static_cast<float>(y), 0.0f});
        newPass_ = false;
    }
    void Line(double x0, double y0, double x1, double y1) {
        NewPass();
        Point(x0, y0);
        Point(x1, y1);
    }
    // Gives a reference so that the builders can move the list out at their end without copying
    // it; the writer holds nothing of use after that.
    std::vector<TVectorRecord>& Records() { return out_; }

  private:
    std::vector<TVectorRecord> out_;
    bool newPass_ = true;
};

// The pattern loops end only because the step carries them past a limit. A step of 0 would stay in
// place, and with NaN a test such as y < Ymin would stay false, so Meander would add points
// forever.
bool UsableStep(float step) {
    return std::isfinite(step) && step > 0;
}

TPatternError WritePattern(std::string_view file, const std::vector<TVectorRecord>& records,
                           bool append) {
    return SaveRecords(file, records, append) ? TPatternError::None : TPatternError::FileError;
}

// Moves the ring's sides in by a step; false when nothing is left inside it. Rings stop when the
// next one would be narrower than a tenth of a step; when the last ring is still more than a step
// across, a ring collapsed onto its middle follows, so that no two passes lie more than a step
// apart.
bool NextRingInwards(double& l, double& b, double& r, double& t, double s) {
    const double w = r - l, h = t - b;
    // Both sides must have room. With step 1 a ring of 4 by 6 becomes 2 by 4; another step would
    // leave a width of 0, below 0.1, so the collapse below takes over.
    if (w - 2 * s >= 0.1 * s && h - 2 * s >= 0.1 * s) {
        l += s, b += s, r -= s, t -= s;
        return true;
    }
    if (std::min(w, h) <= s * 1.0001) return false;
    const double half = std::min(w, h) / 2;
    l += half, b += half, r -= half, t -= half;
    return true;
}

// One unbroken pass: every second line runs back, and the links between lines follow the area's
// sides.
void Meander(TPatternWriter& w, const TPatternArea& r, double s, bool vertical) {
    w.NewPass();
    if (!vertical) {
        double y = r.Ymax;
        w.Point(r.Xmin, y), w.Point(r.Xmax, y);
        for (;;) {
            y -= s;
            // Tested after each single line, not after each pair, since the area may end after a
            // line in either direction. From 10 down to 0 with step 3 the lines lie at 10, 7, 4
            // and 1.
            if (y < r.Ymin) break;
            w.Point(r.Xmax, y), w.Point(r.Xmin, y);
            y -= s;
            if (y < r.Ymin) break;
            w.Point(r.Xmin, y), w.Point(r.Xmax, y);
        }
    } else {
        double x = r.Xmin;
        w.Point(x, r.Ymax), w.Point(x, r.Ymin);
        for (;;) {
            x += s;
            if (x > r.Xmax) break;
            w.Point(x, r.Ymin), w.Point(x, r.Ymax);
            x += s;
            if (x > r.Xmax) break;
            w.Point(x, r.Ymax), w.Point(x, r.Ymin);
        }
    }
}

// Each line is a pass of its own and all run the same way: left to right from the top downwards,
// or bottom to top from the left onwards.
void OneWayLines(TPatternWriter& w, const TPatternArea& r, double s, bool vertical) {
    if (!vertical) {
        for (double y = r.Ymax; y >= r.Ymin; y -= s) w.Line(r.Xmin, y, r.Xmax, y);
    } else {
        for (double x = r.Xmin; x <= r.Xmax; x += s) w.Line(x, r.Ymin, x, r.Ymax);
    }
}

// Rectangles one inside the other as one pass: from the area inwards, or from the middle
// outwards ending with the area itself.
void NestedRectangles(TPatternWriter& w, const TPatternArea& area, double s, bool inwards) {
    w.NewPass();
    if (inwards) {
        double l = area.Xmin, b = area.Ymin, rt = area.Xmax, t = area.Ymax;
        for (;;) {
            // The next ring's first corner follows without a new pass, so a short slanted line
            // joins one ring to the next.
            w.Point(l, b);
            w.Point(l, t), w.Point(rt, t), w.Point(rt, b), w.Point(l, b);
            if (!NextRingInwards(l, b, rt, t, s)) break;
        }
        return;
    }
    // The same margin is taken off all four sides, chosen so that the innermost ring is one step
    // across its shorter side. For 10 by 6 with step 1 the margin is 2.5 and the first ring 5 by
    // 1; rings follow at margins 1.5 and 0.5, then the area itself.
    const double mw = (area.Xmax - area.Xmin - s) / 2, mh = (area.Ymax - area.Ymin - s) / 2;
    // An area no more than one step across in either direction has no such ring, and the outward
    // pattern stays empty. Written as a negated test, it also stops on NaN.
    if (!(mw > 0) || !(mh > 0)) return;
    const double m = std::min(mw, mh);
    double l = area.Xmin + m, b = area.Ymin + m, rt = area.Xmax - m, t = area.Ymax - m;
    w.Point(l, b);
    do {
        w.Point(rt, b), w.Point(rt, t), w.Point(l, t), w.Point(l, b);
        l -= s, b -= s, rt += s, t += s;
    } while (l >= area.Xmin + 0.1 * s);
    // Each ring is entered from the previous one's lower left corner, so its bottom side starts
    // slanted. The closing ring therefore goes on to the lower right corner once more, which draws
    // the area's bottom edge in full.
    w.Point(area.Xmax, area.Ymin), w.Point(area.Xmax, area.Ymax);
    w.Point(area.Xmin, area.Ymax), w.Point(area.Xmin, area.Ymin);
    w.Point(area.Xmax, area.Ymin);
}

// Pairs of lines closing towards the middle line, or opening from it.
void ClosingLines(TPatternWriter& w, const TPatternArea& area, double s, bool inwards) {
    double ymin = area.Ymin, ymax = area.Ymax;
    if (inwards) {
        // The middle is taken before the loop because ymin and ymax are moved in it. For heights 0
        // to 5 with step 2 the pairs are 5 and 0, then 3 and 2, and the line at 2.5 comes last.
        const double ym = (ymin + ymax) / 2;
        do {
            w.Line(area.Xmin, ymax, area.Xmax, ymax);
            w.Line(area.Xmax, ymin, area.Xmin, ymin);
            ymin += s, ymax -= s;
        } while (ymax - ymin >= 0.1 * s);
        w.Line(area.Xmin, ym, area.Xmax, ym);
        return;
    }
    const double m = (ymax - ymin - s) / 2;
    if (!(m > 0)) return;
    // The first pair lies half a step to either side of the middle. For heights 0 to 6 with step 1
    // the pairs are 2.5 and 3.5, 1.5 and 4.5, 0.5 and 5.5.
    double g = ymin + m, k = ymax - m;
    do {
        w.Line(area.Xmin, g, area.Xmax, g);
        w.Line(area.Xmax, k, area.Xmin, k);
        g -= s, k += s;
    } while (g >= ymin + 0.1 * s);
}

// Where a ray from (cx, cy) along (dx, dy) leaves the area: the sides are tried bottom, right,
// top, left; a side counts when the crossing lies on it and ahead of the centre.
bool RayLeavesArea(const TPatternArea& r, double cx, double cy, double dx, double dy, double& x,
                   double& y) {
    // The zero tests on dx and dy skip sides parallel to the ray and avoid a division by zero.
    // When no side is found x and y keep their values, which Rays relies on: it ignores the result
    // and then draws to the ellipse point.
    auto onX = [&](double px) { return px >= r.Xmin && px <= r.Xmax; };
    auto onY = [&](double py) { return py >= r.Ymin && py <= r.Ymax; };
    if (dy != 0) {
        const double t = (r.Ymin - cy) / dy;
        if (t > 0 && onX(cx + t * dx)) return x = cx + t * dx, y = r.Ymin, true;
    }
    if (dx != 0) {
        const double t = (r.Xmax - cx) / dx;
        if (t > 0 && onY(cy + t * dy)) return x = r.Xmax, y = cy + t * dy, true;
    }
    if (dy != 0) {
        const double t = (r.Ymax - cy) / dy;
        if (t > 0 && onX(cx + t * dx)) return x = cx + t * dx, y = r.Ymax, true;
    }
    if (dx != 0) {
        const double t = (r.Xmin - cx) / dx;
        if (t > 0 && onY(cy + t * dy)) return x = r.Xmin, y = cy + t * dy, true;
    }
    return false;
}

void Rays(TPatternWriter& w, const TPatternArea& r, double s, char letter) {
    const double a = (r.Xmax - r.Xmin) / 2, b = (r.Ymax - r.Ymin) / 2;
    const double cx = (r.Xmin + r.Xmax) / 2, cy = (r.Ymin + r.Ymax) / 2;
    const double larger = std::max(a, b);
    if (!(larger > 0)) return;
    // Counts the rays so that their ends lie about a step apart on a circle of the larger half
    // side. With half side 10 and step 1 that is 62.8, so 63 rays. A step far larger than the area
    // rounds to 0, and the test below also keeps n from being a divisor of 0.
    const int64_t n = RoundEven(kTwoPi / (s / larger));
    if (n < 1) return;
    const bool toBoundary = letter == 'O' || letter == 'P';
    const bool onePass = letter == 'M' || letter == 'O';
    if (onePass) w.NewPass();
    // The angle runs from 2 pi down to 0 by whole fractions, so that rounding never loses the
    // last ray.
    for (int64_t i = 0; i <= n; ++i) {
        const double v = kTwoPi - kTwoPi * static_cast<double>(i) / static_cast<double>(n);
        double ex = cx + a * std::cos(v), ey = cy + b * std::sin(v);
        // The direction is passed by value, so ex and ey can be overwritten as results while it is
        // still in use.
        if (toBoundary) RayLeavesArea(r, cx, cy, ex - cx, ey - cy, ex, ey);
        if (!onePass) {
            // In one pass, even rays run outwards and odd ones back, so the tool crosses to the
            // next ray alternately at the rim and at the centre. As separate passes every ray
            // starts at the centre.
            w.Line(cx, cy, ex, ey);
        } else if (i % 2 == 0) {
            w.Point(cx, cy), w.Point(ex, ey);
        } else {
            w.Point(ex, ey), w.Point(cx, cy);
        }
    }
}

// The spiral's points one at a time, cut at the clip rectangle when there is one: a pass ends at
// the first point clamped to the edge and a new one begins at the last clamped point before the
// spiral comes back in.
class TSpiralSink {
  public:
    TSpiralSink(TPatternWriter& w, const TPatternArea* clip, double rememberX, double rememberY)
        : w_(w), clip_(clip), memX_(rememberX), memY_(rememberY) {}
    void Put(double x, double y) {
        if (!clip_) {
            w_.Point(x, y);
            return;
        }
        const double qx = std::clamp<double>(x, clip_->Xmin, clip_->Xmax);
        const double qy = std::clamp<double>(y, clip_->Ymin, clip_->Ymax);
        // The exact comparison is sound because clamp returns the value unchanged when it lies
        // within the limits.
        if (qx == x && qy == y) {
            clamped_ = 0;
            if (pending_) {
                w_.NewPass();
                w_.Point(memX_, memY_);
                pending_ = false;
            }
            w_.Point(x, y);
            return;
        }
        // Counts points outside in a row and stays at 2; only the first is written. For a run of
        // inside, three outside, inside, the pass ends at the first clamped point, the second
        // leaves no record, and the new pass starts at the third.
        clamped_ = std::min(clamped_ + 1, 2);
        if (clamped_ == 1) {
            w_.Point(qx, qy);
            pending_ = true;
        }
        memX_ = qx, memY_ = qy;
    }

  private:
    TPatternWriter& w_;
    const TPatternArea* clip_;
    double memX_, memY_;
    int clamped_ = 0;
    bool pending_ = false;
};

} // namespace

std::vector<TVectorRecord> EllipticSpiralRecords(char direction, float angleStep, float step,
                                                 const TSpiralShape& shape) {
    TPatternWriter w;
    const double s = step;
    // A spiral needs room in X: its end is tested on the X radius.
    if (!UsableStep(step) || !(shape.A > 0) || !(shape.B >= 0)) return {};
    const double larger = std::max(shape.A, shape.B);
    // Radius change per radian of the X and the Y radius.
    const double perRadian = s / kTwoPi;
    // The larger radius changes by one step per turn and the smaller in proportion, so both reach
    // their limit together. With radii 20 and 10 and step 2 they change by 2 and 1 per turn.
    const double ka = perRadian * shape.A / larger, kb = perRadian * shape.B / larger;
    const bool inwards = direction == 'A';
    const bool fixed = angleStep > kAutoSpiralAngleStep;
    // The wanted distance between points in automatic mode: ten times the step or a hundredth of
    // the size sum, whichever is more, but at most 0.5. nextStep divides it by the mean radius, so
    // 0.5 at radius 10 gives 0.05 radians; near the centre the largest angle step limits it.
    const double chord = std::min(10 * std::max(s, shape.SizeSum / 1000), 0.5);
    auto nextStep = [&](double ra, double rb) {
        double e = fixed
                       ? static_cast<double>(angleStep)
                       : std::min(2 * chord / (ra + rb), static_cast<double>(kMaxSpiralAngleStep));
        if (!(e > 0)) e = kMaxSpiralAngleStep; // both radii 0: the centre itself
        // The sign serves angle and radius alike: the same e that turns the angle back makes e *
        // ka negative and so shrinks the radii.
        return inwards ? -e : e;
    };
    auto wrap = [](double v) {
        if (v < 0) v += kTwoPi;
        if (v > kTwoPi) v -= kTwoPi;
        return v;
    };
    const double cx = shape.Cx, cy = shape.Cy;
    auto ellipse = [&](TSpiralSink& sink, double ra, double rb, double v, double e) {
        // Stops before a full turn is reached; with e 0.5 the points run from 0 to 6.0. The angle
        // is a copy, so the caller's spiral angle stays put. Inwards, the spiral's own first point
        // at angle 0 then closes the ellipse.
        for (double swept = 0; swept < kTwoPi; swept += std::fabs(e)) {
            sink.Put(cx + ra * std::cos(v), cy + rb * std::sin(v));
            v = wrap(v + e);
        }
    };
    w.NewPass();
    if (inwards) {
        double ra = shape.A, rb = shape.B, v = 0;
        TSpiralSink sink(w, shape.ClipTo, cx + ra, cy);
        if (shape.WithEllipse) ellipse(sink, ra, rb, 0, nextStep(ra, rb));
        // Angle and radii move by the same e, so the spacing between turns does not depend on how
        // finely the angle is divided. An outer radius of 10 with step 2 takes 5 turns to the
        // centre.
        while (ra >= 0) {
            sink.Put(cx + ra * std::cos(v), cy + rb * std::sin(v));
            const double e = nextStep(ra, rb);
            v = wrap(v + e);
            ra += e * ka, rb += e * kb;
        }
    } else {
        // Both radii start half a step out in proportion, so that the smaller one reaches its
        // outer value with the larger one instead of passing it.
        double ra = s / 2 * shape.A / larger, rb = s / 2 * shape.B / larger, v = 0;
        // Set before the loop because the closing ellipse needs an angle step even when the step
        // is so large that the loop does not run at all.
        double e = nextStep(ra, rb);
        TSpiralSink sink(w, shape.ClipTo, cx, cy);
        while (ra < shape.A) {
            sink.Put(cx + ra * std::cos(v), cy + rb * std::sin(v));
            e = nextStep(ra, rb);
            v = wrap(v + e);
            ra += e * ka, rb += e * kb;
        }
        // The closing ellipse lies on the outer radii: the last step may have gone past them,
        // and the ellipse would then leave the area.
        if (shape.WithEllipse) ellipse(sink, std::min(ra, shape.A), std::min(rb, shape.B), v, e);
    }
    return std::move(w.Records());
}

std::vector<TVectorRecord> AreaPatternRecords(char letter, char direction, float angleStep,
                                              float step, const TPatternArea& area) {
    if (!UsableStep(step)) return {};
    TPatternWriter w;
    const double s = step;
    const bool inwards = direction == 'A';
    switch (letter) {
    case 'H':
        Meander(w, area, s, false);
        break;
    case 'I':
    case 'h':
        OneWayLines(w, area, s, false);
        break;
    case 'V':
        Meander(w, area, s, true);
        break;
    case 'W':
    case 'v':
        OneWayLines(w, area, s, true);
        break;
    case 'R':
        NestedRectangles(w, area, s, inwards);
        break;
    case 'S':
        ClosingLines(w, area, s, inwards);
        break;
    case 'K':
    case 'L': {
        TSpiralShape shape;
        shape.Cx = (area.Xmin + area.Xmax) / 2.0;
        shape.Cy = (area.Ymin + area.Ymax) / 2.0;
        // A centre within 0.1 of an axis is put exactly on it, which may shift the spiral by that
        // much against the area.
        if (std::fabs(shape.Cx) < 0.1) shape.Cx = 0;
        if (std::fabs(shape.Cy) < 0.1) shape.Cy = 0;
        // An ellipse through the corners of a rectangle has radii of root 2 times the half sides.
        // The factor lies just above that, so the L spiral reaches into the corners and is cut at
        // the area; for 100 by 60 the radii are 70.75 and 42.45 instead of 50 and 30.
        const double scale = letter == 'L' ? 1.415 : 1.0;
        shape.A = scale * (area.Xmax - area.Xmin) / 2.0;
        shape.B = scale * (area.Ymax - area.Ymin) / 2.0;
        shape.SizeSum = (area.Xmax - area.Xmin) + (area.Ymax - area.Ymin);
        shape.WithEllipse = letter == 'K';
        shape.ClipTo = letter == 'L' ? &area : nullptr;
        return EllipticSpiralRecords(direction, angleStep, step, shape);
    }
    case 'M':
    case 'N':
    case 'O':
    case 'P':
        Rays(w, area, s, letter);
        break;
    default:
        break; // J, X and anything else: nothing
    }
    return std::move(w.Records());
}

std::vector<TVectorRecord> RingPatternRecords(char letter, char direction, float step,
                                              const TPatternArea& area) {
    if (!UsableStep(step)) return {};
    TPatternWriter w;
    const double s = step;
    const bool inwards = direction == 'A';
    const double cx = (area.Xmin + area.Xmax) / 2.0, cy = (area.Ymin + area.Ymax) / 2.0;
    if (letter == 'k') {
        // Circles have one radius, so the longer side decides how far they go to reach the
        // corners. They are made whole and cut to the area together at the end.
        const double big = 1.415 * std::max(area.Xmax - area.Xmin, area.Ymax - area.Ymin) / 2.0;
        std::vector<TVectorRecord> circles;
        auto circle = [&](double radius) {
            TVectorRecord arc[kMaxCurvePoints];
            int16_t count = 0;
            const float sx = static_cast<float>(cx + radius), sy = static_cast<float>(cy);
            AppendArcPoints(arc, count, sx, sy, 0.0f, static_cast<float>(radius),
                            static_cast<float>(radius), 0.0f, static_cast<float>(kTwoPi));
            circles.push_back(TVectorRecord{OpMove, sx, sy, 0.0f});
            for (int16_t i = 0; i < count; ++i) circles.push_back(arc[i]);
        };
        if (inwards) {
            // Inwards the radii count down from the outermost, outwards they count up from the
            // centre, so the two directions give different circles. For 100 by 60 with step 10
            // they are 70.75 down to 10.75, or 10 up to 60.
            for (double r = big; r >= 0.1 * s; r -= s) circle(r);
        } else {
            for (double r = s; r <= big - 0.1 * s; r += s) circle(r);
        }
        const TClipWindow window{area.Xmin, area.Ymin, area.Xmax, area.Ymax};
        return ClipRecordsToWindow(circles, window, 0, 0);
    }
    if (letter != 't') return {};
    // Each rectangle is a closed pass of its own, with no link to the next as in NestedRectangles.
    auto ring = [&](double l, double b, double r, double t) {
        w.NewPass();
        w.Point(l, t), w.Point(l, b), w.Point(r, b), w.Point(r, t), w.Point(l, t);
    };
    if (inwards) {
        double l = area.Xmin, b = area.Ymin, r = area.Xmax, t = area.Ymax;
        do {
            ring(l, b, r, t);
        } while (NextRingInwards(l, b, r, t, s));
        return std::move(w.Records());
    }
    const double mw = (area.Xmax - area.Xmin - s) / 2, mh = (area.Ymax - area.Ymin - s) / 2;
    if (!(mw > 0) || !(mh > 0)) return {};
    const double m = std::min(mw, mh);
    double l = area.Xmin + m, b = area.Ymin + m, r = area.Xmax - m, t = area.Ymax - m;
    do {
        ring(l, b, r, t);
        l -= s, b -= s, r += s, t += s;
    } while (l >= area.Xmin + 0.1 * s);
    // The closing ring runs along the area's edge: the next ring out would lie up to 0.9 steps
    // outside the area, over ground the pattern was not asked to cover.
    ring(area.Xmin, area.Ymin, area.Xmax, area.Ymax);
    return std::move(w.Records());
}

std::vector<TVectorRecord> CrossLinePatternRecords(bool downwards, const TPatternArea& area,
                                                   float step) {
    if (!UsableStep(step)) return {};
    TPatternWriter w;
    const double s = step, x0 = area.Xmin, x1 = area.Xmax, xm = (x0 + x1) / 2;
    if (downwards) {
        double y = area.Ymax;
        // Each line falls by one step across the width, and the next starts on the left at the
        // height where it ended. What remains at the bottom gets half a line of the same slope if
        // half a step fits: from 0.8 with step 1 it runs to 0.3 at the middle.
        for (; y - s > area.Ymin; y -= s) w.Line(x0, y, x1, y - s);
        if (area.Ymin < y - s / 2) w.Line(x0, y, xm, y - s / 2);
    } else {
        double y = area.Ymin;
        for (; y + s < area.Ymax; y += s) w.Line(x0, y, x1, y + s);
        if (area.Ymax > y + s / 2) w.Line(x0, y, xm, y + s / 2);
    }
    return std::move(w.Records());
}

TPatternError BuildAreaPattern(char letter, char direction, std::string_view patternFile,
                               float angleStep, float step, float Ymax, float Xmax, float Ymin,
                               float Xmin) {
    // Tested here as well, because the records function answers a bad step with an empty list,
    // which would be saved as an empty pattern and reported as success.
    if (!UsableStep(step)) return TPatternError::BadStep;
    return WritePattern(patternFile,
                        AreaPatternRecords(letter, direction, angleStep, step,
                                           TPatternArea{Xmin, Ymin, Xmax, Ymax}),
                        false);
}

TPatternError BuildRingPattern(char letter, char direction, std::string_view patternFile,
                               float step, float Ymax, float Xmax, float Ymin, float Xmin) {
    if (!UsableStep(step)) return TPatternError::BadStep;
    return WritePattern(
        patternFile,
        RingPatternRecords(letter, direction, step, TPatternArea{Xmin, Ymin, Xmax, Ymax}), false);
}

TPatternError BuildCrossLinePattern(bool downwards, const TExtentsPair& reliefRange, float step,
                                    std::string_view patternFile) {
    if (!UsableStep(step)) return TPatternError::BadStep;
    const TPatternArea area{reliefRange.Min.X, reliefRange.Min.Y, reliefRange.Max.X,
                            reliefRange.Max.Y};
    return WritePattern(patternFile, CrossLinePatternRecords(downwards, area, step), false);
}

TPatternError BuildAngledHatchPattern(const TExtentsPair& reliefRange, char letter,
                                      float angleDegrees, float pitchY, float pitchX, float step,
                                      const TAngledHatchFiles& files, TProgress& progress) {
    if (!UsableStep(step)) return TPatternError::BadStep;
    // The boundary is drawn in by half a pitch on each side: a range of 0 to 100 with pitch 0.5 is
    // hatched from 0.25 to 99.75.
    const float x0 = reliefRange.Min.X + pitchX / 2, x1 = reliefRange.Max.X - pitchX / 2;
    const float y0 = reliefRange.Min.Y + pitchY / 2, y1 = reliefRange.Max.Y - pitchY / 2;
    const bool connect = letter == 'B' || letter == 'Y';
    const bool crossed = letter == 'Y' || letter == 'y';
    const THatchScratch scratch{.BandLines = files.BandLines};
    TPatternError result = TPatternError::None;
    for (int run = 0; run < (crossed ? 2 : 1) && result == TPatternError::None; ++run) {
        // The boundary is written anew for each run: a turned hatch leaves it turned.
        const TH2RRecord boundary[5] = {{OpMove, x0, y0},
                                        {OpLine, x1, y0},
                                        {OpLine, x1, y1},
                                        {OpLine, x0, y1},
                                        {OpLine, x0, y0}};
        if (!SaveBytes(files.Boundary, boundary, sizeof boundary)) {
            result = TPatternError::FileError;
            break;
        }
        THatchParams params{};
        params.Xmin = reliefRange.Min.X, params.Xmax = reliefRange.Max.X;
        params.Ymin = reliefRange.Min.Y, params.Ymax = reliefRange.Max.Y;
        params.OwnExtents = 1;
        params.Spacing = step;
        params.Clearance = step / 2;
        // The second run of a crossed hatch is turned by a right angle: 30 degrees is followed by
        // 120.
        params.Angle = static_cast<float>((angleDegrees + 90.0 * run) * std::numbers::pi / 180.0);
        params.Connect = connect ? 1 : 0;
        // Joined lines run back and forth (a zig-zag); lines left separate all run one way.
        params.OneWay = connect ? 0 : 1;
        uint8_t err = HatchOk;
        HatchFill(files.Boundary, files.Hatch, -1, params, err, scratch, progress);
        // Leaves the loop rather than the function, so the boundary file is still deleted below.
        if (err != HatchOk) {
            result = err == HatchCancelled ? TPatternError::Cancelled : TPatternError::HatchFailed;
            break;
        }
        // The first run starts the pattern file and the second is appended to it, so both
        // directions end up in one file.
        H2RFileToVectorFile(files.Hatch, files.Pattern, run > 0);
        DeleteFileIfExistsQ(files.Hatch);
    }
    DeleteFileIfExistsQ(files.Boundary);
    return result;
}

} // namespace vumo
