/*
 * Turns a small parametric shape record into a polyline with heights in Y. A transition code is
 * looked up in a table and scaled by h and w into such a record, while the built-in profiles fill
 * one from their own table; both meet in BuildProfileShapePoints. Slopes, arcs and curves are
 * drawn falling from h to 0 and mirrored last where they should rise. The points leave as a list,
 * as a new file or, through BuildProfileCurve, as a sampled profile.
 */
#include "kernel/ProfileShapePoints.h"

#include "kernel/EngineFiles.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

// Points beyond kMaxProfileShapePoints are dropped silently, so the list stays bounded whatever
// the resolution.
void Put(std::vector<TVectorRecord>& v, uint8_t op, double x, double y) {
    if (static_cast<int>(v.size()) < kMaxProfileShapePoints)
        v.push_back({op, static_cast<float>(x), static_cast<float>(y), 0.0f});
}

// An arc of radius r about (cx, cy) from angle a0 by sweep (radians), without its start point.
void Arc(std::vector<TVectorRecord>& v, double cx, double cy, double r, double a0, double sweep) {
    auto buf = std::make_unique<TVectorRecord[]>(kMaxCurvePoints + 1);
    int32_t n = 0;
    ArcToLinesDouble(buf.get(), n, static_cast<float>(cx + r * std::cos(a0)),
                     static_cast<float>(cy + r * std::sin(a0)), 0.0f, r, r, a0, sweep);
    // Index 0 is the arc's start, where the caller's last point already stands; adding it would
    // double that point.
    for (int32_t k = 1; k < n; ++k) Put(v, OpLine, buf[k].X, buf[k].Y);
}

} // namespace

std::vector<TVectorRecord> BuildProfileShapePoints(const TProfileShape& s, int resolution) {
    std::vector<TVectorRecord> v;
    const double h = s.Height, a = s.StartFlat, angle = s.Angle * kRad, t = s.Tail;
    // At least one step, because the curve kinds divide by n.
    const int n = std::max(resolution, 1);
    Put(v, OpMove, 0, h);
    if (a > 0) Put(v, OpLine, a, h);
    bool flip = s.Flip == 1;
    switch (s.Kind) {
    case 1:
        Put(v, OpLine, a + h * (s.Angle == 0 ? 0.0 : std::tan(angle)), 0);
        break;
    case 2: {
        // The centre is placed so that the arc starts at (a, h) and ends at the bottom of its
        // circle on Y 0. With angle 0 and h 2 the radius is 2, the centre (a + 2, 2) and the end
        // (a + 2, 0). The 0.0005 keeps the divisor above 0 near 90 degrees.
        const double r = h / std::max(1 - std::sin(angle), 0.0005);
        Arc(v, a + r * std::cos(angle), h + r * std::sin(angle), r, angle + 180 * kRad,
            (90 * kRad) - angle);
        break;
    }
    case 3: {
        // Here the centre lies on Y 0, so the arc meets the base line upright: with angle 0 and h
        // 2 it is a quarter circle about (a, 0) from (a, 2) to (a + 2, 0).
        const double r = h / std::max(std::cos(angle), 0.0005);
        Arc(v, a - r * std::sin(angle), 0, r, 90 * kRad - angle, -(90 * kRad - angle));
        break;
    }
    case 4:
        for (int k = 1; k <= n; ++k) {
            const double u = static_cast<double>(k) / n, w = 1 - u;
            // A quadratic Bezier curve whose end lies at height 0, hence no u * u term in Y.
            // Control X counts from the end of the start flat, control Y from the base line.
            Put(v, OpLine, w * w * a + 2 * w * u * (a + s.Control3[0]) + u * u * (a + s.EndX),
                w * w * h + 2 * w * u * s.Control3[1]);
        }
        break;
    case 5:
        for (int k = 1; k <= n; ++k) {
            const double u = static_cast<double>(k) / n, w = 1 - u;
            Put(v, OpLine,
                w * w * w * a + 3 * w * w * u * (a + s.Control4[0]) +
                    3 * w * u * u * (a + s.Control4[2]) + u * u * u * (a + s.EndX),
                w * w * w * h + 3 * w * w * u * s.Control4[1] + 3 * w * u * u * s.Control4[3]);
        }
        break;
    case 7: {
        v.clear();
        const double r = s.BallRadius, off = s.BallOffset;
        Put(v, OpMove, 0, -off);
        // q is half the chord that Y 0 cuts from the ball's circle, so the arc ends at height 0:
        // with r 5 and off 2, q is 4 and the arc runs from (0, -2) to (4, 0).
        const double q =
            std::sqrt(std::max(0.0, r * r - (r - std::fabs(off)) * (r - std::fabs(off))));
        const double sn = r > 0 ? std::min(q / r, 0.9999) : 0;
        const double phi = std::atan(sn / std::sqrt(1 - sn * sn));
        if (off >= 0)
            Arc(v, 0, -off + r, r, -90 * kRad, phi);
        else
            Arc(v, 0, std::fabs(off) - r, r, 90 * kRad, -phi);
        if (s.BallFactor > 0)
            for (TVectorRecord& p : v) p.Y *= s.BallFactor;
        break;
    }
    default: // a flat
        Put(v, OpLine, v.back().X + t, h);
        // Mirroring would move the flat from h down to 0, so the flip of the record is ignored
        // here.
        flip = false;
        break;
    }
    // The tail is laid at Y 0 and has to be added before the flip, which lifts it to h. Code 1
    // with h 2 and w 5 gives (0, 2), (2, 0), (7, 0), and mirrored (0, 0), (2, 2), (7, 2).
    if (s.Kind >= 1 && s.Kind <= 7 && t > 0) Put(v, OpLine, v.back().X + t, 0);
    if (flip)
        for (TVectorRecord& p : v) p.Y = static_cast<float>(h - p.Y);
    return v;
}

// An unlisted code leaves s as it was, and a listed one sets just the fields its kind uses; a
// reused record therefore keeps older control points and ball values.
void SetProfileShape(uint8_t code, TProfileShape& s, float h, float w) {
    struct TRow {
        uint8_t code, kind;
        bool flatStart; // A = w, T = 0 instead of A = 0, T = w
        float angle;
        float c1x, c1y, c2x, c2y; // control points in units of h
        uint8_t flip;
    };
    static constexpr TRow kRows[] = {
        {0, 0, false, 0, 0, 0, 0, 0, 1},         {1, 1, false, 45, 0, 0, 0, 0, 1},
        {2, 2, false, 0, 0, 0, 0, 0, 1},         {3, 3, false, 0, 0, 0, 0, 0, 0},
        {6, 3, false, 0, 0, 0, 0, 0, 0},         {4, 4, false, 0, 0.5f, 0, 0, 0, 1},
        {5, 5, false, 0, 0.55f, 1, 0.6f, 0, 1},  {7, 4, false, 0, 0, 0, 0, 0, 1},
        {128, 0, false, 0, 0, 0, 0, 0, 0},       {129, 1, true, 45, 0, 0, 0, 0, 0},
        {130, 3, true, 0, 0, 0, 0, 0, 0},        {132, 4, true, 0, 0.5f, 1, 0, 0, 0},
        {133, 5, true, 0, 0.55f, 1, 0.6f, 0, 0}, {135, 4, true, 0, 0, 0, 0, 0, 0},
    };
    for (const TRow& r : kRows) {
        if (r.code != code) continue;
        s.Kind = r.kind;
        s.Height = h;
        s.StartFlat = r.flatStart ? w : 0;
        s.Angle = r.angle;
        // The flat shapes (kind 0) run their height's length; the others end in the flat.
        s.Tail = r.kind == 0 ? h : (r.flatStart ? 0 : w);
        s.Flip = r.flip;
        if (r.kind == 4 || r.kind == 5) s.EndX = h;
        if (r.kind == 4) {
            s.Control3[0] = r.c1x * h;
            s.Control3[1] = r.c1y * h;
        }
        if (r.kind == 5) {
            s.Control4[0] = r.c1x * h, s.Control4[1] = r.c1y * h;
            s.Control4[2] = r.c2x * h, s.Control4[3] = r.c2y * h;
        }
        return;
    }
}

std::vector<TVectorRecord> MakeProfileShapePoints(uint8_t code, float h, float w) {
    TProfileShape s{};
    SetProfileShape(code, s, h, w);
    return BuildProfileShapePoints(s, 50);
}

namespace {

bool WritePoints(std::string_view file, const std::vector<TVectorRecord>& points) {
    TGuardedFile<TVectorRecord> f;
    if (!f.Create(file)) return false;
    f.Write(points.data(), static_cast<int32_t>(points.size()));
    f.Close();
    return true;
}

struct TBuiltinProfile {
    const char* name;
    uint8_t kind, flip;
    float height, angle, endX;
};
// The start flat and the tail are not part of a row and stay as in the empty shape. The last row
// gives a slope from (0, 0) to (10, 10) after its flip.
constexpr TBuiltinProfile kBuiltinProfiles[] = {
    {"#Rad001.000", 2, 1, 1, 0, 0},    {"#Rad002.000", 3, 1, 1, 0, 0},
    {"#Rad003.000", 3, 0, 1, 0, 0},    {"#Rad004.000", 3, 0, 0.2f, 0, 0},
    {"#Rad005.000", 1, 1, 10, 45, 10},
};

} // namespace

bool WriteProfileShapeFile(uint8_t code, std::string_view file, float h, float w) {
    return WritePoints(file, MakeProfileShapePoints(code, h, w));
}

bool IsBuiltinProfileName(std::string_view name) {
    for (const TBuiltinProfile& b : kBuiltinProfiles)
        if (name == b.name) return true;
    return false;
}

bool WriteBuiltinProfileFile(std::string_view name, std::string_view file, int resolution) {
    for (const TBuiltinProfile& b : kBuiltinProfiles) {
        if (name != b.name) continue;
        TProfileShape s{};
        s.Kind = b.kind;
        s.Flip = b.flip;
        s.Height = b.height;
        s.Angle = b.angle;
        s.EndX = b.endX;
        return WritePoints(file, BuildProfileShapePoints(s, resolution));
    }
    return false;
}

void BuildProfileCurveFromShape(uint8_t code, TProfileCurve& curve, float lengthScale,
                                float heightScale, float h, float w) {
    // h and w shape the points unscaled; both scales are handed on to BuildProfileCurve, and the Z
    // of 0 is dropped.
    std::vector<TH2RRecord> points;
    for (const TVectorRecord& r : MakeProfileShapePoints(code, h, w))
        points.push_back(TH2RRecord{r.Op, r.X, r.Y});
    BuildProfileCurve(points, curve, lengthScale, heightScale);
}

} // namespace vumo
