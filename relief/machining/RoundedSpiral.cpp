#include "relief/machining/RoundedSpiral.h"

#include "platform/Rounding.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Writes the points of one pass; a point within 0.001 mm in X and Y of the last one is dropped.
class TSpiralWriter {
  public:
    void Point(double x, double y) {
        const TVectorRecord r{out_.empty() ? uint8_t(OpMove) : uint8_t(OpLine),
                              static_cast<float>(x), static_cast<float>(y), 0.0f};
        if (!out_.empty() && std::fabs(r.X - out_.back().X) <= 0.001f &&
            std::fabs(r.Y - out_.back().Y) <= 0.001f)
            return;
        out_.push_back(r);
    }
    std::vector<TVectorRecord>& Records() { return out_; }

  private:
    std::vector<TVectorRecord> out_;
};

// A corner of the C spiral with its room towards the edges it faces.
struct TCorner {
    double X = 0, Y = 0, RoomX = 0, RoomY = 0;
};

// Decides each corner once the next one is known: a quadratic curve from the leg before to the
// leg after, as wide as the room to the edge allows (at most to the legs' middles), or a sharp
// corner where the room is under half a step.
class TCornerRounder {
  public:
    TCornerRounder(TSpiralWriter& w, double step) : w_(w), s_(step) {}
    void Start(const TCorner& c) {
        w_.Point(c.X, c.Y);
        k_[0] = c;
        count_ = 1;
    }
    void Add(const TCorner& c) {
        if (count_ < 2) {
            k_[count_++] = c;
            return;
        }
        Decide(c);
        k_[0] = k_[1];
        k_[1] = c;
    }
    void Finish() {
        if (count_ >= 2) w_.Point(k_[1].X, k_[1].Y);
    }

  private:
    void Decide(const TCorner& k2) {
        const TCorner& k0 = k_[0];
        const TCorner& k1 = k_[1];
        const bool horizontal = std::fabs(k1.X - k0.X) > std::fabs(k1.Y - k0.Y);
        const double back = horizontal ? k1.RoomX : k1.RoomY;
        const double fwd = horizontal ? k1.RoomY : k1.RoomX;
        if (back < s_ / 2 || fwd < s_ / 2) {
            w_.Point(k1.X, k1.Y);
            return;
        }
        const double lenIn = std::hypot(k1.X - k0.X, k1.Y - k0.Y);
        const double lenOut = std::hypot(k2.X - k1.X, k2.Y - k1.Y);
        const double dIn = 2 * back > lenIn ? lenIn / 2 : back;
        const double dOut = 2 * fwd > lenOut ? lenOut / 2 : fwd;
        double p0x = k1.X, p0y = k1.Y, p2x = k1.X, p2y = k1.Y;
        if (lenIn > 0) p0x -= (k1.X - k0.X) / lenIn * dIn, p0y -= (k1.Y - k0.Y) / lenIn * dIn;
        if (lenOut > 0) p2x += (k2.X - k1.X) / lenOut * dOut, p2y += (k2.Y - k1.Y) / lenOut * dOut;
        const int64_t n =
            std::clamp<int64_t>(std::max(RoundEven(dIn / s_), RoundEven(dOut / s_)), 2, 100);
        w_.Point(p0x, p0y);
        for (int64_t i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n), u = 1 - t;
            w_.Point(u * u * p0x + 2 * t * u * k1.X + t * t * p2x,
                     u * u * p0y + 2 * t * u * k1.Y + t * t * p2y);
        }
    }

    TSpiralWriter& w_;
    double s_;
    TCorner k_[2];
    int count_ = 0;
};

enum : uint8_t { kLeftReached = 1, kBottomReached = 2, kRightReached = 4, kTopReached = 8 };

void CornerSpiralOutwards(TCornerRounder& round, const TPatternArea& r, double xs, double ys) {
    const double cx = (r.Xmin + r.Xmax) / 2.0, cy = (r.Ymin + r.Ymax) / 2.0;
    round.Start({cx, cy, cx - r.Xmin, cy - r.Ymin});
    double x = cx, e = cy, b = cx, a = cy, f = cx;
    uint8_t flags = 0;
    // A turn: down to the bottom leg, right, up, left; every leg one step farther out.
    while (flags != 15) {
        e -= ys, b += xs, a += ys, f -= xs;
        if (e <= r.Ymin) e = r.Ymin, flags |= kBottomReached;
        if (b >= r.Xmax) b = r.Xmax, flags |= kRightReached;
        if (a >= r.Ymax) a = r.Ymax, flags |= kTopReached;
        if (f <= r.Xmin) f = r.Xmin, flags |= kLeftReached;
        round.Add({x, e, x - r.Xmin, e - r.Ymin});
        round.Add({b, e, r.Xmax - b, e - r.Ymin});
        round.Add({b, a, r.Xmax - b, r.Ymax - a});
        round.Add({f, a, f - r.Xmin, r.Ymax - a});
        x = f;
    }
    round.Finish();
}

void CornerSpiralInwards(TCornerRounder& round, const TPatternArea& r, double xs, double ys) {
    const double cx = (r.Xmin + r.Xmax) / 2.0, cy = (r.Ymin + r.Ymax) / 2.0;
    round.Start({r.Xmin, r.Ymin - ys, 0, 0});
    double x = r.Xmin, u = r.Ymax, v = r.Xmax, bottom = r.Ymin, a = r.Xmin + xs;
    uint8_t flags = 0;
    while (flags != 15) {
        if (u < cy) u = cy, flags |= kTopReached;
        if (v < cx) v = cx, flags |= kRightReached;
        if (bottom > cy) bottom = cy, flags |= kBottomReached;
        if (a > cx) a = cx, flags |= kLeftReached;
        round.Add({x, u, x - r.Xmin, r.Ymax - u});
        round.Add({v, u, r.Xmax - v, r.Ymax - u});
        round.Add({v, bottom, r.Xmax - v, bottom - r.Ymin});
        round.Add({a, bottom, a - r.Xmin, bottom - r.Ymin});
        x = a;
        u -= ys, v -= xs, bottom += ys, a += xs;
    }
    round.Finish();
}

std::vector<TVectorRecord> CornerSpiral(char direction, double s, const TPatternArea& r) {
    const double hw = (r.Xmax - r.Xmin) / 2.0, hh = (r.Ymax - r.Ymin) / 2.0;
    if (!(hw > 0) || !(hh > 0)) return {};
    double xs = s, ys = s;
    if (hh >= hw)
        xs = s * hw / hh;
    else
        ys = s * hh / hw;
    TSpiralWriter w;
    TCornerRounder round(w, s);
    if (direction == 'A')
        CornerSpiralInwards(round, r, xs, ys);
    else
        CornerSpiralOutwards(round, r, xs, ys);
    return std::move(w.Records());
}

// The points of an arc after its start, the end point last; inside only those within the
// rectangle are kept.
void ArcPoints(TSpiralWriter& w, double cx, double cy, double radius, double start, double sweep,
               const TPatternArea* inside = nullptr) {
    const double d = RoundedArcDensity(static_cast<float>(radius), static_cast<float>(radius));
    const double k = std::fabs(sweep) * d;
    const double dir = sweep < 0 ? -1 : 1;
    auto put = [&](double angle) {
        const double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        if (inside &&
            (x < inside->Xmin || x > inside->Xmax || y < inside->Ymin || y > inside->Ymax))
            return;
        w.Point(x, y);
    };
    if (k > 2) {
        const int64_t m = RoundEven(k);
        for (int64_t i = 1; i <= m - 1; ++i) put(start + dir * static_cast<double>(i) / d);
    } else if (k > 1.5) {
        put(start + sweep / 2);
    }
    put(start + sweep);
}

std::vector<TVectorRecord> RoundedRectangleSpiral(double s, double q, TPatternArea r) {
    constexpr double kQuarter = std::numbers::pi / 2;
    constexpr double kPi = std::numbers::pi;
    TSpiralWriter w;
    const double h = s / 2;
    double xmin = r.Xmin, xmax = r.Xmax, ymin = r.Ymin, ymax = r.Ymax;
    q = std::max(0.0, std::min({q, (xmax - xmin) / 2, (ymax - ymin) / 2}));
    if (xmax - xmin > h) {
        // The lead-in comes up from below the area round the first corner; only its points in
        // the area are written.
        ArcPoints(w, xmin + q, ymin - s + q, q, -kQuarter, -kQuarter, &r);
    }
    // A corner radius below a step leaves no lead-in point in the area: the spiral then starts
    // at the lower left corner, so that the left side of the outer ring is milled too.
    if (w.Records().empty()) w.Point(xmin, ymin);
    while (xmax - xmin >= h && ymax - ymin >= h) {
        w.Point(xmin, ymax - q);
        ArcPoints(w, xmin + q, ymax - q, q, kPi, -kQuarter);
        w.Point(xmax - q, ymax);
        ArcPoints(w, xmax - q, ymax - q, q, kQuarter, -kQuarter);
        w.Point(xmax, ymin + q);
        ArcPoints(w, xmax - q, ymin + q, q, 0, -kQuarter);
        xmin += s, xmax -= s;
        if (xmax - xmin < h) break;
        q = std::min(q, (xmax - xmin) / 2);
        w.Point(xmin + q, ymin);
        ArcPoints(w, xmin + q, ymin + q, q, -kQuarter, -kQuarter);
        ymin += s, ymax -= s;
        q = std::max(0.0, std::min(q, (ymax - ymin) / 2));
    }
    if (xmin < xmax && ymin < ymax) w.Point(xmin, ymax), w.Point(xmax, ymax);
    return std::move(w.Records());
}

} // namespace

double RoundedArcDensity(float rx, float ry) {
    const double radii = std::fabs(static_cast<double>(rx)) + std::fabs(static_cast<double>(ry));
    double d = radii * 2;
    if (d > 80) d = radii > 500 ? 115 : 80;
    if (d < 12 / std::numbers::pi) d = 12 / std::numbers::pi;
    return d;
}

std::vector<TVectorRecord> RoundedSpiralRecords(char letter, char direction, float cornerRadius,
                                                float step, const TPatternArea& area) {
    if (!std::isfinite(step) || !(step > 0)) return {};
    if (letter == 'C') return CornerSpiral(direction, step, area);
    if (letter != 'T') return {};
    std::vector<TVectorRecord> out = RoundedRectangleSpiral(step, cornerRadius, area);
    if (direction != 'A') {
        // Inside out is the same path run backwards, as one pass.
        std::reverse(out.begin(), out.end());
        for (size_t i = 0; i < out.size(); ++i) out[i].Op = i == 0 ? OpMove : OpLine;
    }
    return out;
}

TPatternError BuildRoundedSpiralPattern(char letter, char direction, std::string_view patternFile,
                                        float cornerRadius, float step, float Ymax, float Xmax,
                                        float Ymin, float Xmin) {
    if (!std::isfinite(step) || !(step > 0)) return TPatternError::BadStep;
    const std::vector<TVectorRecord> records = RoundedSpiralRecords(
        letter, direction, cornerRadius, step, TPatternArea{Xmin, Ymin, Xmax, Ymax});
    return SaveRecords(patternFile, records, false) ? TPatternError::None
                                                    : TPatternError::FileError;
}

} // namespace vumo
