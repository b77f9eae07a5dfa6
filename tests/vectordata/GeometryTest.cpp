/*
 * Checks the plane geometry helpers: arcs and Bezier curves turned into line records, circles
 * through points, segment crossings, turning sense and corners of paths, tool widths and the rise
 * of a plane over a box. Most helpers hand back their results through reference arguments, so the
 * tests preset these with marker values where they must stay unwritten. The arc tests also depend
 * on the global Geo, whose resolution sets the number of steps and which their fixture resets
 * before each test. Expected values are worked out by hand, except for the corner test, which is
 * compared with a plain version of its formula over many random points.
 */
#include "platform/Geometry.h"
#include "tests/vectordata/VecFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kPiF = 3.14159265f;

class ArcSteps : public ::testing::Test {
  protected:
    // Geo is global, so without this a resolution set by one test would change the point counts of
    // the next.
    void SetUp() override { Geo = TGeometryState{}; }
    TVectorRecord buf[kMaxCurvePoints];
};

// Step counts of the arc rule: points per radian (|rx| + |ry|) / 8 x resolution, clamped to
// 12/pi .. 80, or 159 above a radius sum of 500.
TEST_F(ArcSteps, CountsByRadiusResolutionAndSweep) {
    struct Case {
        float rx, ry, sweep;
        int16_t resolution;
        int count;
    };
    // The count is t = points per radian x |sweep|, rounded, and at least 1 because the end point
    // is written even for no sweep.
    const Case cases[] = {
        {1, 1, kTwoPiF, 20, 31},   // p = 5, t = 31.4: 30 between and the end
        {1, 1, -kTwoPiF, 20, 31},  // clockwise: the same count
        {300, 300, 0.5f, 20, 80},  // p = 1500 > 80, radii 600 > 500: 159/rad, t = 79.5 rounds to 80
        {200, 200, 0.5f, 20, 40},  // radii 400: 80/rad, t = 40
        {0.1f, 0.1f, 0.3f, 20, 1}, // p = 12/pi, t = 1.15: only the end point
        {0.1f, 0.1f, 0.45f, 20, 2},   // t = 1.72: the mid point and the end
        {300, 300, kTwoPiF, 20, 999}, // a full circle at 159/rad: 998 between and the end
        {1, 1, 0.0f, 20, 1},          // no sweep: the end point only
    };
    for (const Case& c : cases) {
        Geo.ArcResolution = c.resolution;
        int16_t n = 0;
        // The first coordinates are the arc's start, not its centre. Starting at (rx, 0) with
        // angle 0 puts the centre at the origin, so the end must be (rx cos sweep, ry sin sweep).
        ArcToLines(buf, n, c.rx, 0, 2.5f, c.rx, c.ry, 0, c.sweep);
        EXPECT_EQ(n, c.count) << c.rx << " " << c.sweep;
        ASSERT_GT(n, 0);
        const TVectorRecord end = buf[n - 1];
        EXPECT_NEAR(end.X, c.rx * std::cos(c.sweep), 1e-4 * c.rx) << c.rx << " " << c.sweep;
        EXPECT_NEAR(end.Y, c.ry * std::sin(c.sweep), 1e-4 * c.rx);
        EXPECT_EQ(end.Op, OpLine);
        // The unary plus hands EXPECT_EQ a copy of the value instead of a reference to the
        // record's field.
        EXPECT_EQ(+end.Z, 2.5f);
    }
}

TEST_F(ArcSteps, IntermediatePointsLieOnTheArcInItsDirection) {
    Geo.ArcResolution = 20;
    int16_t n = 0;
    // Quarter circle of radius 2 about (1, 1) starting at angle pi/2, clockwise.
    ArcToLines(buf, n, 1, 3, 0, 2, 2, kPiF / 2, -kPiF / 2);
    // The rule gives p = 4 / 8 x 20 = 10 and t = 15.7, so 16 points; the check only makes sure
    // there are enough to compare.
    ASSERT_GT(n, 3);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(std::hypot(buf[i].X - 1.0, buf[i].Y - 1.0), 2.0, 1e-5) << i;
        if (i > 0) {
            // Clockwise means falling angles. They run from below pi/2 down to 0, well away from
            // the jump of atan2 at pi, so neighbours can be compared directly.
            EXPECT_LT(std::atan2(buf[i].Y - 1.0, buf[i].X - 1.0),
                      std::atan2(buf[i - 1].Y - 1.0, buf[i - 1].X - 1.0));
        }
    }
    EXPECT_NEAR(buf[n - 1].X, 3.0, 1e-5);
    EXPECT_NEAR(buf[n - 1].Y, 1.0, 1e-5);
    // The double form gives the same points.
    TVectorRecord buf2[kMaxCurvePoints];
    int32_t n2 = 0;
    ArcToLinesDouble(buf2, n2, 1, 3, 0, 2, 2, kPiF / 2, -kPiF / 2);
    // The counts must agree before the points are compared, or the loop would read entries of buf2
    // that were not filled.
    ASSERT_EQ(n2, n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(buf2[i].X, buf[i].X, 1e-5);
}

TEST_F(ArcSteps, FineArcsHaveTenStepsAndNoRepeatedPoints) {
    Geo.ArcResolution = 20;
    int16_t n = 0;
    // The plain form gives one point for this arc. Ten steps along its length of 0.03 are 0.003
    // apart, more than the 0.001 limit, so none is skipped.
    ArcToLinesFine(buf, n, 0.1f, 0, 0, 0.1f, 0.1f, 0, 0.3f);
    EXPECT_EQ(n, 10);
    // The whole arc is only 0.00003 long, so every point between is skipped and the end alone
    // remains.
    ArcToLinesFine(buf, n, 0.0001f, 0, 0, 0.0001f, 0.0001f, 0, 0.3f);
    EXPECT_EQ(n, 1) << "points within 0.001 of the one before are skipped; the end always comes";
    ArcToLinesFine(buf, n, 1, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(n, 1);
}

TEST_F(ArcSteps, ArcsWithinASagKeepTheirChordsNearTheArc) {
    // Radii from a tenth to 400 mm, whole circles and a clockwise quarter: the middle of every
    // chord lies within the sag of the arc, the end point is the arc's own, and a large circle
    // is not cut short by a cap on the points.
    for (double r : {0.1, 1.2, 40.0, 400.0})
        for (double sweep : {2 * kPiF, -kPiF / 2}) {
            SCOPED_TRACE(testing::Message() << r << " through " << sweep);
            std::vector<TVectorRecord> out;
            // The sag of a chord is r (1 - cos(step / 2)). For r = 400 and a sag of 0.0001 the
            // step is about 0.0014 rad, so a full circle needs some 4400 points.
            ArcToLinesWithin(out, static_cast<float>(r), 0, r, 0, sweep, 0.0001);
            ASSERT_FALSE(out.empty());
            // At least four chords go to a full circle, however small the radius, and so at least
            // one to a quarter.
            EXPECT_GE(out.size(), 4u * std::fabs(sweep) / (2 * kPiF));
            // The start point is not in the output, so the first chord has to begin at (r, 0)
            // here.
            double x = r, y = 0;
            for (const TVectorRecord& p : out) {
                EXPECT_EQ(p.Op, OpLine);
                EXPECT_NEAR(std::hypot(p.X, p.Y), r, 1e-4);
                // A chord's middle lies inside the arc by at most the sag. The extra 5e-5 allows
                // for float rounding, as neighbouring floats near 400 are about 3e-5 apart.
                EXPECT_GE(std::hypot((x + p.X) / 2, (y + p.Y) / 2), r - 0.0001 - 5e-5);
                x = p.X, y = p.Y;
            }
            EXPECT_NEAR(out.back().X, r * std::cos(sweep), 1e-4);
            EXPECT_NEAR(out.back().Y, r * std::sin(sweep), 1e-4);
        }
}

TEST_F(ArcSteps, EllipseInABoxIsClosed) {
    Geo.ArcResolution = 20;
    int16_t n = 0;
    EllipseInBoxToLines(TH2RRecord{0, 0, 0}, TH2RRecord{0, 4, 2}, buf, n);
    ASSERT_GT(n, 3);
    // Unlike the arc functions, this one writes its own start as a move, so the result is a whole
    // path.
    EXPECT_EQ(buf[0].Op, OpMove);
    EXPECT_EQ(buf[n - 1].Op, OpLine);
    // Compared without tolerance: the last point has to repeat the first one exactly for the path
    // to be closed.
    EXPECT_EQ(+buf[n - 1].X, +buf[0].X);
    EXPECT_EQ(+buf[n - 1].Y, +buf[0].Y);
    for (int i = 0; i < n; ++i) {
        // The box from (0, 0) to (4, 2) gives the centre (2, 1) and the half axes 2 and 1.
        const double ex = (buf[i].X - 2.0) / 2.0, ey = (buf[i].Y - 1.0) / 1.0;
        EXPECT_NEAR(ex * ex + ey * ey, 1.0, 1e-4) << i;
    }
}

TEST(Bezier, SamplesWithoutTheStartPoint) {
    const TVectorRecord p0 = R(11, 0, 0, 0), p1 = R(14, 0, 1, 0), p2 = R(15, 1, 1, 0),
                        p3 = R(16, 1, 0, 0);
    TVectorRecord buf[kMaxCurvePoints];
    int16_t n = 0;
    CubicBezierToLines(p0, p1, p2, p3, 4, buf, n);
    ASSERT_EQ(n, 4);
    // With 4 steps buf[1] is at t = 0.5: X = (3 x 1 + 1) / 8 = 0.5 and Y = (3 x 1 + 3 x 1) / 8 =
    // 0.75.
    EXPECT_NEAR(buf[1].X, 0.5, 1e-6);
    EXPECT_NEAR(buf[1].Y, 0.75, 1e-6);
    EXPECT_TRUE(SameRecord(buf[3], R(10, 1, 0, 0)));
    // No steps give no points, not even the end, and a step count beyond the buffer is cut to its
    // size.
    CubicBezierToLines(p0, p1, p2, p3, 0, buf, n);
    EXPECT_EQ(n, 0);
    CubicBezierToLines(p0, p1, p2, p3, 5000, buf, n);
    EXPECT_EQ(n, kMaxCurvePoints);
    TH2RRecord flat[kMaxCurvePoints];
    int32_t nf = 0;
    CubicBezierToLinesLong(p0, p1, p2, p3, 2, flat, nf);
    ASSERT_EQ(nf, 2);
    EXPECT_NEAR(flat[0].Y, 0.75, 1e-6);
    QuadBezierToLines(p0, p1, p3, 2, buf, n);
    ASSERT_EQ(n, 2);
    // The middle of the quadratic curve weighs its points 1/4, 1/2, 1/4, so X = 1/4 and Y = 1/2.
    EXPECT_NEAR(buf[0].X, 0.25, 1e-6);
    EXPECT_NEAR(buf[0].Y, 0.5, 1e-6);
    QuadBezierToLines3D(R(11, 0, 0, 0), R(10, 1, 1, 2), R(10, 2, 0, 4), 2, buf, n);
    // Z is blended like X and Y, 2 / 2 + 4 / 4 = 2. This point carries op 12, whereas the cubic's
    // end point above carries 10.
    EXPECT_TRUE(SameRecord(buf[0], R(12, 1, 0.5f, 2)));
    QuarticBezierToLines(p0, p1, p2, p3, R(10, 2, 2, 0), 1, buf, n);
    EXPECT_TRUE(SameRecord(buf[0], R(10, 2, 2, 0)));
}

TEST(Circles, CircleThroughThreePoints) {
    // The circle comes back as one record, with the centre in X and Y and the radius in Z.
    TVectorRecord c = CircleFromThreePoints(R(10, 1, 0), R(10, 0, 1), R(10, -1, 0));
    EXPECT_EQ(c.Op, 10);
    EXPECT_NEAR(c.X, 0, 1e-3);
    EXPECT_NEAR(c.Y, 0, 1e-3);
    EXPECT_NEAR(c.Z, 1, 1e-3);
    // P1 and P2 level: P1 is raised in 0.001 steps, the circle is still found.
    c = CircleFromThreePoints(R(10, 0, 0), R(10, 2, 0), R(10, 1, 1));
    EXPECT_EQ(c.Op, 10);
    EXPECT_NEAR(c.X, 1, 2e-3);
    EXPECT_NEAR(c.Z, 1, 2e-3);
    c = CircleFromThreePoints(R(10, 0, 0), R(10, 1, 1), R(10, 2, 2));
    // Points on one line have no circle; op 0 together with the radius 9999.999 says so.
    EXPECT_TRUE(SameRecord(c, R(0, 0, 0, 9999.999f)));
    // Far from the origin 0.001 is below the float's resolution: the search still ends.
    c = CircleFromThreePoints(R(10, 0, 200000), R(10, 5, 200000), R(10, 10, 200000));
    // Floats near 200000 are about 0.016 apart, so adding 0.001 changes nothing and a search
    // waiting for P1 to move would never finish.
    EXPECT_EQ(c.Op, 10);
}

TEST(Circles, ArcsThroughThreePointsAndAboutACentre) {
    // P1 must be a variable because the function may change it, as q1 shows below. The tolerances
    // of 1e-3 and 2e-3 leave room for that shift.
    TVectorRecord p1 = R(10, 1, 0);
    float start = 0, sweep = 0, radius = 0;
    ArcFromThreePoints(p1, R(10, 0, 1), R(10, -1, 0), start, sweep, radius);
    EXPECT_NEAR(radius, 1, 1e-3);
    EXPECT_NEAR(start, 0, 1e-3);
    EXPECT_NEAR(sweep, kPiF, 2e-3);
    TVectorRecord q1 = R(10, -1, 0);
    ArcFromThreePoints(q1, R(10, 0, 1), R(10, 1, 0), start, sweep, radius);
    // The sweep is signed by the way round through the middle point: the same half circle walked
    // from left to right is clockwise, so negative.
    EXPECT_NEAR(sweep, -kPiF, 2e-3);
    EXPECT_NEAR(start, kPiF, 2e-3);
    EXPECT_GT(+q1.Y, 0.0f) << "the caller's P1 was raised";
    TVectorRecord l1 = R(10, 0, 0);
    ArcFromThreePoints(l1, R(10, 1, 1), R(10, 2, 2), start, sweep, radius);
    EXPECT_EQ(radius, 9999.999f);
    EXPECT_EQ(sweep, 0.0f);

    // The shorter way round is taken, so (1, 0) to (0, -1) is -pi/2 and not 3 pi/2. Start angles
    // count from 0 to 2 pi, hence 3 pi/2 in the last row.
    const struct {
        TVectorRecord s, e;
        float start, sweep;
    } cases[] = {
        {R(10, 1, 0), R(10, 0, 1), 0, kPiF / 2},
        {R(10, 1, 0), R(10, 0, -1), 0, -kPiF / 2},
        {R(10, 1, 0), R(10, -1, 0), 0, kPiF}, // opposite points: the counter-clockwise half
        {R(10, 0, -1), R(10, 1, 0), 3 * kPiF / 2, kPiF / 2},
    };
    for (const auto& c : cases) {
        ArcFromCentre(c.s, c.e, R(10, 0, 0), start, sweep, radius);
        EXPECT_NEAR(radius, 1, 1e-6);
        EXPECT_NEAR(start, c.start, 1e-5);
        EXPECT_NEAR(sweep, c.sweep, 1e-5) << c.e.X << " " << c.e.Y;
    }
    EXPECT_NEAR(AngleOnCircle(R(10, 0, -2), R(10, 0, 0), 2), 3 * kPiF / 2, 1e-6);
    EXPECT_EQ(AngleOnCircle(R(10, 5, 0), R(10, 0, 0), 2), 0.0f);
    // A zero radius has no angle and gives 0 instead of a NaN.
    EXPECT_EQ(AngleOnCircle(R(10, 0, 0), R(10, 0, 0), 0), 0.0f);
    const TVectorRecord end = ArcEndPoint(R(10, 1, 0), 1, 0, kPiF / 2);
    EXPECT_NEAR(end.X, 0, 1e-6);
    EXPECT_NEAR(end.Y, 1, 1e-6);
    // The circle is held as centre and radius in Z: the point is 5 from the centre, less the
    // radius 2.
    EXPECT_NEAR(DistanceToCircle(R(10, 0, 0, 2), R(10, 3, 4)), 3.0, 1e-6);
}

TEST(Circles, TangentPointJustOutsideTheArc) {
    // Counter-clockwise half circle from (1,0) over (0,1) to (-1,0).
    const TVectorRecord after = ArcTangentPoint(R(10, 1, 0), R(10, 0, 1), R(10, -1, 0), false);
    EXPECT_EQ(after.Op, 10);
    EXPECT_LT(+after.Y, 0.0f) << "beyond the end, going on counter-clockwise";
    // The point must be at least 0.02 from the arc's end at (-1, 0) along one axis, so that it is
    // clearly apart from it.
    EXPECT_GE(std::max(std::fabs(after.X + 1.0), std::fabs(double(after.Y))), 0.02 - 1e-6);
    const TVectorRecord before = ArcTangentPoint(R(10, 1, 0), R(10, 0, 1), R(10, -1, 0), true);
    EXPECT_LT(+before.Y, 0.0f) << "before the start, against the sweep";
    EXPECT_GT(+before.X, 0.9f);
}

TEST(Segments, CrossingsDistancesAndTurns) {
    float x = -1, y = -1;
    EXPECT_TRUE(IntersectSegments(0, 0, 2, 0, 1, -1, 1, 1, x, y));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_TRUE(IntersectSegments(0, 0, 1, 1, 1, 1, 2, 0, x, y)) << "a shared end point counts";
    EXPECT_FALSE(IntersectSegments(0, 0, 1, 0, 2, -1, 2, 1, x, y));
    EXPECT_FALSE(IntersectSegments(0, 0, 1, 0, 0, 1, 1, 1, x, y));
    // Parallel lines leave the outputs alone, which the 7 shows; callers must look at the result
    // before using x and y.
    x = y = 7;
    EXPECT_FALSE(IntersectLines(0, 0, 1, 0, 0, 1, 1, 1, x, y));
    EXPECT_EQ(x, 7.0f);
    // The same two pairs of points fail as segments above, since the crossing at x = 2 lies past
    // the first one's end, but count as endless lines.
    EXPECT_TRUE(IntersectLines(0, 0, 1, 0, 2, -1, 2, 1, x, y));
    EXPECT_EQ(x, 2.0f);

    float nx = 0, ny = 0;
    // The normal has the given length and points to the left of the direction; a segment of no
    // length gives a zero vector.
    SegmentNormal(0, 0, 3, 0, 2, nx, ny);
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 2.0f);
    SegmentNormal(1, 1, 1, 1, 2, nx, ny);
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 0.0f);

    bool found = false;
    // The result is squared, 3 x 3 = 9, and found tells whether the foot of the perpendicular
    // falls on the segment. At x = 5 it is past the end at 4.
    EXPECT_FLOAT_EQ(PointSegmentDistanceSq(R(10, 0, 0), R(10, 4, 0), 2, 3, found), 9.0f);
    EXPECT_TRUE(found);
    PointSegmentDistanceSq(R(10, 0, 0), R(10, 4, 0), 5, 3, found);
    EXPECT_FALSE(found);
    // Here a point past the end is moved back to the end (4, 0) and still succeeds; only a segment
    // of no length fails.
    EXPECT_TRUE(NearestPointOnSegment(R(10, 0, 0), R(10, 4, 0), 5, 3, nx, ny));
    EXPECT_EQ(nx, 4.0f);
    EXPECT_FALSE(NearestPointOnSegment(R(10, 1, 1), R(10, 1, 1), 5, 3, nx, ny));

    EXPECT_TRUE(IsTurnClockwise(0, 0, 1, 0, 1, -1));
    EXPECT_TRUE(IsTurnClockwise(0, 0, 1, 0, 2, 0)) << "straight counts as clockwise";
    EXPECT_FALSE(IsTurnCounterClockwise(0, 0, 1, 0, 2, 0));
    EXPECT_TRUE(IsTurnCounterClockwise(0, 0, 1, 0, 1, 1));

    float px = 2, py = 1;
    // Positive angles turn counter-clockwise: (2, 1) is one to the right of the centre and ends up
    // one above it.
    RotatePoint(px, py, R(10, 1, 1), kPiF / 2);
    EXPECT_NEAR(px, 1, 1e-6);
    EXPECT_NEAR(py, 2, 1e-6);
    px = 1, py = 1;
    RotatePoint(px, py, R(10, 1, 1), 1.0f);
    EXPECT_EQ(px, 1.0f);
    EXPECT_EQ(py, 1.0f);
    px = 0, py = 2;
    RotateVector(px, py, kPiF / 2);
    EXPECT_NEAR(px, -2, 1e-6);

    // The first form compares the distance, 0.0005 x 1.414 = 0.0007 against 0.0011 for 0.0008, the
    // other each axis by itself. A diagonal offset of 0.0008 therefore passes only the second.
    EXPECT_TRUE(SamePointXY(R(10, 0, 0), R(10, 0.0005f, 0.0005f)));
    EXPECT_FALSE(SamePointXY(R(10, 0, 0), R(10, 0.0008f, 0.0008f)));
    EXPECT_TRUE(SamePointEachAxis(R(10, 0, 0), R(10, 0.0008f, 0.0008f)));
    EXPECT_FLOAT_EQ(DistanceXYZ(R(10, 0, 0, 0), R(10, 1, 2, 2)), 3.0f);
    EXPECT_EQ(InverseSlope(R(10, 0, 0), R(10, 4, 2)), 2.0f);
    // A rise this small counts as level and gives 0 rather than 4 / 0.00005 = 80000.
    EXPECT_EQ(InverseSlope(R(10, 0, 0), R(10, 4, 0.00005f)), 0.0f);
    EXPECT_EQ(TanOrZero(0.0), 0.0);
    EXPECT_EQ(ArcSinSafe(1.0), M_PI / 2);
    TVectorRecord mid = R(99, 0, 0, 42);
    MidPointRecord(R(10, 0, 0), R(10, 2, 4), mid);
    EXPECT_TRUE(SameRecord(mid, R(10, 1, 2, 42))) << "Z is not written";
    // The values 1 and 3 lie 2 apart, so the value grows by 1 per unit: 2 at x = 1, and 0 at x =
    // -1 by carrying the line on beyond A.
    EXPECT_FLOAT_EQ(LineValueAt(R(10, 0, 0), R(10, 2, 0), 1, 3, R(10, 1, 0)), 2.0f);
    EXPECT_FLOAT_EQ(LineValueAt(R(10, 0, 0), R(10, 2, 0), 1, 3, R(10, -1, 0)), 0.0f)
        << "the other side of A";
}

TEST(Paths, TurningSenseOfClosedPaths) {
    const std::vector<TVectorRecord> ccw = {R(11, 0, 0), R(10, 1, 0), R(10, 1, 1), R(10, 0, 1),
                                            R(10, 0, 0)};
    const std::vector<TVectorRecord> cw = {R(11, 0, 0), R(10, 0, 1), R(10, 1, 1), R(10, 1, 0),
                                           R(10, 0, 0)};
    const std::vector<TVectorRecord> tri = {R(11, 0, 0), R(10, 1, 0), R(10, 0, 0)};
    const std::vector<TVectorRecord> dot = {R(11, 0, 0), R(10, 0, 0), R(10, 0, 0), R(10, 0, 0),
                                            R(10, 0, 0)};
    // A counter-clockwise diamond whose leftmost point repeats.
    const std::vector<TVectorRecord> diamond = {R(11, 1, -1), R(10, 2, 0), R(10, 1, 1),
                                                R(10, 0, 0),  R(10, 0, 0), R(10, 1, -1)};
    EXPECT_TRUE(IsPathCounterClockwise(ccw.data(), 5));
    EXPECT_FALSE(IsPathCounterClockwise(cw.data(), 5));
    // A path that encloses nothing also answers false, so false does not prove that a path is
    // clockwise.
    EXPECT_FALSE(IsPathCounterClockwise(tri.data(), 3));
    EXPECT_FALSE(IsPathCounterClockwise(dot.data(), 5));
    EXPECT_TRUE(IsPathCounterClockwise(diamond.data(), 6));
}

// The corner test as its formula reads: the sum of the unit vectors of the two segments against
// the limit, a length ratio beyond 10 always a corner, a segment of no length never.
bool CornerByFormula(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                     double limit) {
    const double g = DistanceXY(a, b), h = DistanceXY(b, c);
    // Written as a negated comparison so that a NaN length, for which every comparison is false,
    // also ends here as no corner.
    if (!(g > 0.0) || !(h > 0.0)) return false;
    const double ratio = g > h ? g / h : h / g;
    if (ratio > 10.0) return true;
    // Widening before the subtraction matters: 3e38 - (-3e38) would overflow as a float but fits a
    // double.
    const double ux = (static_cast<double>(b.X) - a.X) / g + (static_cast<double>(c.X) - b.X) / h;
    const double uy = (static_cast<double>(b.Y) - a.Y) / g + (static_cast<double>(c.Y) - b.Y) / h;
    // The squared length of the sum is 2 + 2 cos(turn): 4 straight on, 3.73 at 30 degrees, 2 at a
    // right angle and 0 when turning back. Smaller means sharper.
    return ux * ux + uy * uy < limit;
}

// The corner test answers as its formula at every turn, the right angles and the turns near
// them, short and long segments, points far out and points that are no numbers among them.
TEST(Paths, TheCornerTestAnswersAsItsFormula) {
    // A fixed seed repeats the same points on every run, so a failure can be reproduced.
    std::mt19937 random(5113);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::array<TVectorRecord, 3>> triples = {
        {R(10, 0, 0), R(10, 1, 0), R(10, 1, 1)},                // a right angle
        {R(10, 0, 0), R(10, 1, 0), R(10, 0, 0.001f)},           // back almost the same way
        {R(10, 0, 0), R(10, 1, 0), R(10, 2, 1e-7f)},            // straight on
        {R(10, 0, 0), R(10, 0, 0), R(10, 2, 0)},                // no first segment
        {R(10, 0, 0), R(10, 1e-44f, 0), R(10, 1e-44f, 1e-44f)}, // the smallest floats
        {R(10, -3e38f, 0), R(10, 3e38f, 0), R(10, 3e38f, 1)},   // lengths beyond a float
        {R(10, 0, 0), R(10, inf, 0), R(10, inf, 1)},
        {R(10, 0, 0), R(10, 1, 0), R(10, std::nanf(""), 1)},
    };
    // The scales run from 1e-4 to 1e4. Every fourth triple gets b - a turned by 90 degrees as its
    // second segment, which lands on the 90 degree limit, where rounding decides the answer.
    for (int i = 0; i < 20000; ++i) {
        const float scale = std::pow(10.0f, static_cast<float>(i % 9) - 4.0f);
        TVectorRecord a = R(10, unit(random) * scale, unit(random) * scale);
        TVectorRecord b = R(10, unit(random) * scale, unit(random) * scale);
        TVectorRecord c = R(10, unit(random) * scale, unit(random) * scale);
        // Turns of a right angle give or take a rounding: the second segment turned exactly.
        if (i % 4 == 0) c = R(10, b.X - (b.Y - a.Y), b.Y + (b.X - a.X));
        triples.push_back({a, b, c});
    }
    int corners = 0;
    for (const double limit : {CornerLimitFromAngle(30), CornerLimitFromAngle(50), 3.2855752,
                               CornerLimitFromAngle(90), CornerLimitFromAngle(120)})
        for (const auto& [a, b, c] : triples) {
            const bool expected = CornerByFormula(a, b, c, limit);
            auto point = [](const TVectorRecord& p) {
                return std::to_string(+p.X) + "," + std::to_string(+p.Y) + " ";
            };
            ASSERT_EQ(IsCornerPoint(a, b, c, limit), expected)
                << point(a) << point(b) << point(c) << "limit " << limit;
            corners += expected;
        }
    // Five limits over 20008 triples make 100040 answers; the bounds keep the comparison from
    // passing on nearly one-sided data.
    EXPECT_GT(corners, 20000); // both answers are met often
    EXPECT_LT(corners, 80000);
}

TEST(Paths, CornersAndToolWidths) {
    EXPECT_NEAR(CornerLimitFromAngle(0), 4.0, 1e-9);
    EXPECT_NEAR(CornerLimitFromAngle(90), 2.0, 1e-9);
    const double limit = CornerLimitFromAngle(30);
    EXPECT_TRUE(IsCornerPoint(R(10, 0, 0), R(10, 1, 0), R(10, 1, 11), limit))
        << "1 and 11 mm: always a corner";
    EXPECT_TRUE(IsCornerPoint(R(10, 0, 0), R(10, 1, 0), R(10, 1, 1), limit));
    // The bend is only about 5.7 degrees, so the sum is 3.99, above the limit of 3.73.
    EXPECT_FALSE(IsCornerPoint(R(10, 0, 0), R(10, 1, 0), R(10, 2, 0.1f), limit));
    EXPECT_FALSE(IsCornerPoint(R(10, 0, 0), R(10, 0, 0), R(10, 2, 0), limit));

    struct Case {
        float depth, tip, angle, ball, radius;
        float width;
        uint8_t flag;
        float depthAfter;
    };
    // The first row gives 0.1 + 1 x tan 30 = 0.67735. The second would reach 5.87, so it is held
    // at the radius 3 and flagged; a negative depth becomes 0 and leaves the tip width. The ball
    // row is sqrt(1 - 0.5 x 0.5) = 0.866.
    const Case cases[] = {
        {1, 0.1f, 30, 0, 3, 0.677350f, 0, 1},
        {10, 0.1f, 30, 0, 3, 3, 1, 10},
        {-2, 0.1f, 30, 0, 3, 0.1f, 0, 0},
        {0.5f, 0, 0, 1, 1, 0.866025f, 0, 0.5f}, // inside the rounding of a ball cutter
        {2, 0, 0, 1, 1, 1, 0, 2},               // past the rounding: the ball's radius
        {3, 0.5f, 0, 0, 0.5f, 0.5f, 0, 3},      // a flat cutter
    };
    for (const Case& c : cases) {
        TToolRecord t{};
        t.FEt = c.depth;
        t.FrS = c.tip;
        t.FWi = c.angle;
        t.FrK = c.ball;
        t.SnR = c.radius;
        // Neither 0 nor 1, so the check below proves that the flag is written in both cases.
        t.Mark = 7;
        EXPECT_NEAR(ToolWidthAtDepth(t), c.width, 1e-5) << c.depth << " " << c.angle;
        EXPECT_EQ(t.Mark, c.flag);
        // The function also writes to the record it is given: a negative depth comes back as 0.
        EXPECT_EQ(+t.FEt, c.depthAfter);
    }
}

TEST(Planes, RiseAcrossABox) {
    float rx = -9, ry = -9;
    bool valid = false;
    // v = 2x + 3y + 1 over the box 0..10 x 0..5.
    PlaneRiseAcrossBox(TH2RRecord{0, 0, 0}, TH2RRecord{0, 1, 0}, TH2RRecord{0, 0, 1}, 1, 3, 4,
                       TH2RRecord{0, 0, 0}, TH2RRecord{0, 10, 5}, rx, ry, valid);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(rx, 20, 1e-4);
    EXPECT_NEAR(ry, 15, 1e-4);
    // The marker is put back so that an rx left from the call before cannot be taken for an
    // untouched one.
    rx = ry = -9;
    PlaneRiseAcrossBox(TH2RRecord{0, 0, 0}, TH2RRecord{0, 1, 1}, TH2RRecord{0, 2, 2}, 1, 3, 4,
                       TH2RRecord{0, 0, 0}, TH2RRecord{0, 10, 5}, rx, ry, valid);
    EXPECT_FALSE(valid) << "collinear";
    EXPECT_EQ(rx, -9.0f);
    PlaneRiseAcrossBox(TH2RRecord{0, 0, 0}, TH2RRecord{0, 0.0005f, 0}, TH2RRecord{0, 0, 1}, 1, 3, 4,
                       TH2RRecord{0, 0, 0}, TH2RRecord{0, 10, 5}, rx, ry, valid);
    EXPECT_FALSE(valid) << "two points coincide";
    PlaneRiseAcrossBox(TH2RRecord{0, 20, 0}, TH2RRecord{0, 21, 0}, TH2RRecord{0, 20, 1}, 1, 3, 4,
                       TH2RRecord{0, 0, 0}, TH2RRecord{0, 10, 5}, rx, ry, valid);
    // These three points do define a plane; it is refused because they lie at x = 20 and beyond,
    // while the box ends at 10.
    EXPECT_FALSE(valid) << "right of the box";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
