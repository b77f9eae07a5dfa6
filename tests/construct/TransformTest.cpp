// The record transforms, checked geometrically: for every record kind, the curve that the
// transformed records draw must be the transformed curve of the original records; the records
// that hold no drawing coordinates must come through unchanged.
#include "construct/Transform.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/Extents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

using Recs = std::vector<TVectorRecord>;
struct Pt {
    double x, y;
};

// Every point the records draw, curves as lines.
std::vector<Pt> Drawn(const Recs& recs) {
    TCurveLineStream s;
    std::vector<Pt> pts;
    for (const TVectorRecord& r : recs) {
        if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D || r.Op == OpPoint) {
            s.Take(r);
            pts.push_back({r.X, r.Y});
            continue;
        }
        const int n = s.Take(r);
        for (int k = 0; k < n; ++k) pts.push_back({s.Points()[k].X, s.Points()[k].Y});
    }
    return pts;
}

double DistToPolyline(const Pt& p, const std::vector<Pt>& line) {
    double best = 1e300;
    for (size_t i = 0; i < line.size(); ++i) {
        const Pt a = line[i], b = i + 1 < line.size() ? line[i + 1] : line[i];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

// The larger of the two one-sided distances between the drawn point sets.
double Mismatch(const std::vector<Pt>& a, const std::vector<Pt>& b) {
    double worst = 0.0;
    for (const Pt& p : a) worst = std::max(worst, DistToPolyline(p, b));
    for (const Pt& p : b) worst = std::max(worst, DistToPolyline(p, a));
    return worst;
}

Recs WithArcEnd(Recs r) {
    // The end record of an arc holds where the arc ended.
    const std::vector<Pt> d = Drawn(r);
    r.push_back({OpEmpty, static_cast<float>(d.back().x), static_cast<float>(d.back().y), 0.0f});
    return r;
}

struct KindCase {
    const char* name;
    Recs recs;
    bool affineInvariant; // the curve through the points commutes with every affine map
};

std::vector<KindCase> Kinds() {
    const float pi = std::numbers::pi_v<float>;
    return {
        {"path",
         {{OpMove, 0, 0, kClearInsideZ},
          {OpLine, 10, 0, 0},
          {OpLine3D, 10, 5, -2},
          {OpLine, 0, 0, 0}},
         true},
        {"arc ccw", WithArcEnd({{OpMove, 25, 3, 0}, {OpArc, 5, 0.3f, 2.0f}}), true},
        {"arc cw", WithArcEnd({{OpMove, 25, 3, 0}, {OpArc, 4, pi, -1.5f * pi}}), true},
        {"bezier",
         {{OpMove, 0, 0, 0}, {OpBezier1, 3, 8, 0}, {OpBezier2, 9, 8, 0}, {OpBezierEnd, 12, 0, 0}},
         true},
        {"b-spline",
         {{OpMove, 0, 0, 0},
          {OpSplinePoint, 4, 6, 0},
          {OpSplinePoint, 8, -3, 0},
          {OpSplinePoint, 12, 5, 0},
          {OpSplineEnd, 16, 0, 0}},
         true},
        {"smooth run",
         {{OpMove, 0, 0, 0},
          {OpSmooth, 3, 4, 0},
          {OpSmoothPoint, 7, 2, 0},
          {OpSmoothPoint, 11, 6, 0},
          {OpSmoothPoint, 15, 1, 0},
          {OpSmooth, 18, 3, 0}},
         false},
        {"ellipse element",
         {{OpMove, 14, 5, kElementStartZ}, {OpEllipse, 6, 3, kEllipseElementZ}},
         true},
        {"elliptic arc",
         {{OpMove, 14, 5, 0}, {OpEllipse, 6, 3, 0}, {OpEllipticArc, 0.0f, 2.5f, 0}},
         true},
        {"rectangle", {{OpMove, 2, 3, kElementStartZ}, {OpRectangle, 8, 4, 0}}, true},
        {"point", {{OpPoint, 7, -2, 0}}, true},
    };
}

struct MapCase {
    const char* name;
    TAffine2D m;
    bool conformal;
};

std::vector<MapCase> Maps() {
    const double pi = std::numbers::pi;
    return {
        {"move", AffineMove(12.5, -7), true},
        {"rotate 30", AffineRotate(3, 4, pi / 6), true},
        {"rotate -90", AffineRotate(-2, 1, -pi / 2), true},
        {"rotate 90", AffineRotate(5, 5, pi / 2), true},
        {"scale 2.5", AffineScale(1, 2, 2.5, 2.5), true},
        {"scale 2 x 0.5", AffineScale(1, 2, 2, 0.5), false},
        {"mirror x", AffineScale(10, 0, -1, 1), true},
        {"mirror y", AffineScale(0, 3, 1, -1), true},
        {"mirror slanted", AffineMirrorLine(0, 0, 3, 1), true},
        {"slant", AffineShearX(2, 0.4), false},
        {"turned and shrunk", AffineThen(AffineRotate(0, 0, 1.1), AffineScale(0, 0, 0.3, 0.3)),
         true},
    };
}

std::vector<Pt> Mapped(const std::vector<Pt>& pts, const TAffine2D& m) {
    std::vector<Pt> out;
    for (const Pt& p : pts) {
        float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        ApplyAffine(m, x, y);
        out.push_back({x, y});
    }
    return out;
}

TEST(Transform, EveryRecordKindDrawsTheTransformedCurve) {
    for (const KindCase& k : Kinds()) {
        for (const MapCase& mc : Maps()) {
            // The tangents of a smooth run are taken per axis: its curve follows the points
            // under maps that keep the axes and the scale, not under every map.
            const bool keepsAxes = (mc.m.B == 0 && mc.m.D == 0) || (mc.m.A == 0 && mc.m.E == 0);
            if (!k.affineInvariant && !(mc.conformal && keepsAxes)) continue;
            Recs recs = k.recs;
            TransformRecords(recs, mc.m);
            const std::vector<Pt> expected = Mapped(Drawn(k.recs), mc.m);
            const std::vector<Pt> got = Drawn(recs);
            ASSERT_FALSE(got.empty()) << k.name << " / " << mc.name;
            EXPECT_LT(Mismatch(expected, got), 0.06) << k.name << " / " << mc.name;
        }
    }
}

TEST(Transform, SmoothRunControlPointsFollowEveryMap) {
    const Recs src = Kinds()[5].recs;
    for (const MapCase& mc : Maps()) {
        Recs recs = src;
        TransformRecords(recs, mc.m);
        ASSERT_EQ(recs.size(), src.size());
        for (size_t i = 0; i < src.size(); ++i) {
            float x = src[i].X, y = src[i].Y;
            ApplyAffine(mc.m, x, y);
            EXPECT_EQ(+recs[i].Op, +src[i].Op);
            EXPECT_NEAR(+recs[i].X, x, 1e-4) << mc.name;
            EXPECT_NEAR(+recs[i].Y, y, 1e-4) << mc.name;
        }
    }
}

TEST(Transform, ElementsStayElementsWhileTheMapKeepsThem) {
    // An arc keeps its kind under rotation and uniform scale, its radius scaled, never its
    // angles; a rectangle stays a rectangle under a quarter turn and a mirror.
    Recs arc = WithArcEnd({{OpMove, 25, 3, 0}, {OpArc, 5, 0.3f, 2.0f}});
    TransformRecords(arc, AffineThen(AffineRotate(0, 0, 0.5), AffineScale(0, 0, 3, 3)));
    ASSERT_EQ(+arc[1].Op, OpArc);
    EXPECT_NEAR(+arc[1].X, 15.0, 1e-4);
    EXPECT_NEAR(+arc[1].Y, 0.8, 1e-5);
    EXPECT_NEAR(+arc[1].Z, 2.0, 1e-6);

    Recs rect{{OpMove, 2, 3, kElementStartZ}, {OpRectangle, 8, 4, 0}};
    TransformRecords(rect, AffineRotate(0, 0, std::numbers::pi / 2));
    ASSERT_EQ(rect.size(), 2u);
    EXPECT_EQ(+rect[1].Op, OpRectangle);
    EXPECT_NEAR(+rect[1].X, 4, 1e-5);
    EXPECT_NEAR(+rect[1].Y, 8, 1e-5);
    EXPECT_NEAR(+rect[0].X, -7, 1e-5); // the new lower left corner
    EXPECT_NEAR(+rect[0].Y, 2, 1e-5);
    EXPECT_EQ(+rect[0].Z, kElementStartZ);

    // Under a slant the arc cannot stay an arc: it becomes lines.
    Recs slanted = WithArcEnd({{OpMove, 25, 3, 0}, {OpArc, 5, 0.3f, 2.0f}});
    TransformRecords(slanted, AffineShearX(0, 0.5));
    for (const TVectorRecord& r : slanted) EXPECT_NE(r.Op, OpArc);
}

TEST(Transform, ToolBlocksLayersAndSettingsAreKeptAndExtentsFollow) {
    TVectorRecord count{OpExtentsMin, 0, 0, 0};
    const int32_t n = 9;
    std::memcpy(&count.Z, &n, 4);
    const Recs src{{OpExtentsMin, 0, 0, -2}, {OpExtentsMax, 10, 5, 0},
                   {OpLayer, 3, 0, 0},       count,
                   {OpExtentsMax, 1, 2, 3},  {OpToolHeader, 4, 5, 6},
                   {OpToolNumber, 7, 0, 0},  {OpTool1, 3, 1200, 6},
                   {OpTool7, 0.5f, 2, 0},    {OpAngles, 0.1f, 0.2f, 0},
                   {OpToolEnd, 0, 0, 0},     {OpMove, 0, 0, 0},
                   {OpLine, 10, 0, 0},       {OpLine3D, 10, 5, -2},
                   {OpLine, 0, 0, 0}};
    Recs recs = src;
    TransformRecords(recs, AffineThen(AffineScale(0, 0, -2, 3), AffineMove(1, 1)));
    ASSERT_EQ(recs.size(), src.size());
    for (size_t i = 2; i <= 10; ++i)
        EXPECT_EQ(std::memcmp(&recs[i], &src[i], sizeof(TVectorRecord)), 0) << i;
    // x' = 1 - 2x, y' = 1 + 3y over x in [0, 10], y in [0, 5].
    EXPECT_FLOAT_EQ(+recs[0].X, -19);
    EXPECT_FLOAT_EQ(+recs[0].Y, 1);
    EXPECT_FLOAT_EQ(+recs[1].X, 1);
    EXPECT_FLOAT_EQ(+recs[1].Y, 16);
    EXPECT_FLOAT_EQ(+recs[13].Z, -2); // a depth is no coordinate of the plane
}

TEST(Transform, MapsComposeAndMirrorIsAnInvolution) {
    const TAffine2D m = AffineMirrorLine(1, 2, 4, -3);
    const TAffine2D id = AffineThen(m, m);
    EXPECT_NEAR(id.A, 1, 1e-12);
    EXPECT_NEAR(id.B, 0, 1e-12);
    EXPECT_NEAR(id.C, 0, 1e-12);
    EXPECT_NEAR(id.D, 0, 1e-12);
    EXPECT_NEAR(id.E, 1, 1e-12);
    EXPECT_NEAR(id.F, 0, 1e-12);
    // Points on the line stay; a point off it lands at the same distance on the other side.
    float x = 2.5f, y = -0.5f;
    ApplyAffine(m, x, y);
    EXPECT_NEAR(x, 2.5, 1e-5);
    EXPECT_NEAR(y, -0.5, 1e-5);
    // A mirror line of no length mirrors nothing.
    const TAffine2D none = AffineMirrorLine(3, 3, 3, 3);
    x = 7, y = 8;
    ApplyAffine(none, x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
