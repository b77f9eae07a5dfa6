// The pattern courses checked as lines: straight rows and columns where the spacings put them,
// growing gaps, jitter that a seed repeats and that stays within its half spacing, waves that
// bend out by a quarter spacing each way, raised lines at their height, a turned course that still
// covers its bounds, the empty kinds, and the refusals and the buffer's end.
#include "relief/generators/PatternCourses.h"

#include "platform/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TExtentsPairH2R Box(float x0, float y0, float x1, float y1) {
    return {{OpExtentsMin, x0, y0}, {OpExtentsMax, x1, y1}};
}

using TPath = std::vector<TVectorRecord>;

// The course's paths: each starts at a move (op 11) or a point (op 27).
std::vector<TPath> Paths(const std::vector<TVectorRecord>& course) {
    std::vector<TPath> paths;
    for (const TVectorRecord& r : course) {
        if (r.Op == OpMove || r.Op == OpPoint) paths.emplace_back();
        EXPECT_FALSE(paths.empty());
        paths.back().push_back(r);
    }
    return paths;
}

// The distance from (x, y) to the segment of a two-record path.
double SegmentDistance(const TPath& p, double x, double y) {
    const double ax = p[0].X, ay = p[0].Y, dx = p[1].X - ax, dy = p[1].Y - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(ax + t * dx - x, ay + t * dy - y);
}

bool IsRow(const TPath& p) {
    return std::fabs(p.back().X - p.front().X) > std::fabs(p.back().Y - p.front().Y);
}

TPatternCourseSettings Grid(int32_t kind) {
    TPatternCourseSettings s;
    s.Kind = kind;
    return s; // spacings 10, offsets 0, factors 1, seed 0, no angle
}

TEST(PatternCourse, StraightRowsAndColumnsLieWhereTheSpacingsPutThem) {
    std::vector<TVectorRecord> course;
    ASSERT_EQ(BuildPatternCourse(course, Box(0, 0, 100, 100), Grid(3)), TPatternCourseError::None);
    std::vector<float> rows, columns;
    for (const TPath& p : Paths(course)) {
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(+p[0].Op, OpMove);
        EXPECT_EQ(+p[1].Op, OpLine);
        if (IsRow(p)) {
            EXPECT_EQ(+p[0].X, 0.0f);
            EXPECT_EQ(+p[1].X, 110.0f);
            EXPECT_EQ(+p[0].Y, +p[1].Y);
            rows.push_back(float(p[0].Y));
        } else {
            EXPECT_EQ(+p[0].Y, 100.0f);
            EXPECT_EQ(+p[1].Y, 0.0f);
            EXPECT_EQ(+p[0].X, +p[1].X);
            columns.push_back(float(p[0].X));
        }
    }
    ASSERT_EQ(rows.size(), 11u);
    ASSERT_EQ(columns.size(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_FLOAT_EQ(rows[i], 95 - 10.0f * float(i));   // 95 .. -5, top down
        EXPECT_FLOAT_EQ(columns[i], 5 + 10.0f * float(i)); // 5 .. 105, left to right
    }
}

TEST(PatternCourse, WithoutJitterTheRowGapsGrowByTheFactor) {
    TPatternCourseSettings s = Grid(1);
    s.FactorQ = 2;
    std::vector<TVectorRecord> course;
    ASSERT_EQ(BuildPatternCourse(course, Box(0, 0, 100, 100), s), TPatternCourseError::None);
    const auto paths = Paths(course);
    ASSERT_GE(paths.size(), 3u);
    for (size_t i = 2; i < paths.size(); ++i) {
        const float before = paths[i - 2][0].Y - paths[i - 1][0].Y;
        const float gap = paths[i - 1][0].Y - paths[i][0].Y;
        EXPECT_FLOAT_EQ(gap, 2 * before);
    }
}

TEST(PatternCourse, ASeedRepeatsItsJitterWithinHalfASpacing) {
    TPatternCourseSettings s = Grid(6);
    s.Seed = 7;
    s.FactorP = s.FactorQ = 0; // the largest jitter
    std::vector<TVectorRecord> a, b, c;
    ASSERT_EQ(BuildPatternCourse(a, Box(0, 0, 60, 60), s), TPatternCourseError::None);
    ASSERT_EQ(BuildPatternCourse(b, Box(0, 0, 60, 60), s), TPatternCourseError::None);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(TVectorRecord)), 0);
    s.Seed = 8;
    ASSERT_EQ(BuildPatternCourse(c, Box(0, 0, 60, 60), s), TPatternCourseError::None);
    EXPECT_TRUE(c.size() != a.size() ||
                std::memcmp(a.data(), c.data(), a.size() * sizeof(TVectorRecord)) != 0);
    // Each wavy row starts within half a spacing of its place on the grid, and not all on it.
    int off = 0, row = 0;
    for (const TPath& p : Paths(a)) {
        if (!IsRow(p)) continue;
        const float place = 55 - 10.0f * float(row++);
        EXPECT_LE(std::fabs(p[0].Y - place), 5.0f);
        off += std::fabs(p[0].Y - place) > 0.01f;
    }
    EXPECT_GT(off, 0);
}

TEST(PatternCourse, WavesBendAQuarterSpacingEachWay) {
    for (int kind : {4, 5, 6}) {
        std::vector<TVectorRecord> course;
        ASSERT_EQ(BuildPatternCourse(course, Box(0, 0, 50, 50), Grid(kind)),
                  TPatternCourseError::None);
        int rows = 0, columns = 0;
        for (const TPath& p : Paths(course)) {
            ASSERT_EQ((p.size() - 1) % 20, 0u) << kind; // the move, then two half waves of ten
            const bool row = IsRow(p);
            (row ? rows : columns)++;
            float lo = 1e9f, hi = -1e9f, last = row ? p[0].X : p[0].Y;
            for (size_t i = 1; i < p.size(); ++i) {
                EXPECT_EQ(+p[i].Op, OpLine);
                const float across = (row ? p[i].Y : p[i].X) - (row ? p[0].Y : p[0].X);
                const float along = row ? p[i].X : p[i].Y;
                lo = std::min(lo, across), hi = std::max(hi, across);
                EXPECT_TRUE(row ? along > last : along < last) << kind << " " << i;
                last = along;
            }
            // A half wave's bend lies half a spacing out: the curve reaches half of that.
            EXPECT_NEAR(hi, 2.5f, 1e-3) << kind;
            EXPECT_NEAR(lo, -2.5f, 1e-3) << kind;
        }
        EXPECT_EQ(rows > 0, kind != 5) << kind;
        EXPECT_EQ(columns > 0, kind != 4) << kind;
    }
}

TEST(PatternCourse, RaisedLinesStartAsPointsAndStayAtTheirHeight) {
    for (int kind : {7, 8}) {
        TPatternCourseSettings s = Grid(kind);
        s.RaisedHeight = 1.5f;
        std::vector<TVectorRecord> course;
        ASSERT_EQ(BuildPatternCourse(course, Box(0, 0, 40, 40), s), TPatternCourseError::None);
        int raised = 0, flat = 0;
        for (const TPath& p : Paths(course)) {
            ASSERT_EQ(p.size(), 2u);
            const bool up = IsRow(p) == (kind == 7);
            EXPECT_EQ(+p[0].Op, up ? OpPoint : OpMove);
            EXPECT_EQ(+p[1].Op, up ? OpLine3D : OpLine);
            EXPECT_EQ(+p[0].Z, up ? 1.5f : 0.0f);
            EXPECT_EQ(+p[1].Z, up ? 1.5f : 0.0f);
            (up ? raised : flat)++;
        }
        EXPECT_GT(raised, 0);
        EXPECT_GT(flat, 0);
    }
}

TEST(PatternCourse, OnlyColumnsOrNothingForTheirKinds) {
    std::vector<TVectorRecord> course;
    ASSERT_EQ(BuildPatternCourse(course, Box(0, 0, 50, 50), Grid(2)), TPatternCourseError::None);
    ASSERT_FALSE(course.empty());
    for (const TPath& p : Paths(course)) EXPECT_FALSE(IsRow(p));
    for (int kind : {0, 9, 12}) {
        ASSERT_EQ(BuildPatternCourse(course, Box(0, 0, 50, 50), Grid(kind)),
                  TPatternCourseError::None);
        EXPECT_TRUE(course.empty()) << kind;
    }
}

TEST(PatternCourse, ATurnedCourseRunsAtItsAngleAndCoversTheBounds) {
    TPatternCourseSettings s = Grid(1);
    s.Angle = float(M_PI / 6);
    std::vector<TVectorRecord> course;
    ASSERT_EQ(BuildPatternCourse(course, Box(0, 0, 100, 100), s), TPatternCourseError::None);
    const auto paths = Paths(course);
    for (const TPath& p : paths)
        EXPECT_NEAR(std::atan2(p[1].Y - p[0].Y, p[1].X - p[0].X), M_PI / 6, 1e-4);
    // Every point of the bounds lies within half a spacing of a row.
    for (double x = 0; x <= 100; x += 12.5)
        for (double y = 0; y <= 100; y += 12.5) {
            double nearest = 1e9;
            for (const TPath& p : paths) nearest = std::min(nearest, SegmentDistance(p, x, y));
            EXPECT_LE(nearest, 5.01) << x << " " << y;
        }
}

TEST(PatternCourse, GrowthIsKeptWithinTheBufferAndSpacingsOfZeroAreRefused) {
    std::vector<TVectorRecord> course;
    TPatternCourseSettings s = Grid(3);
    s.SpacingX = 0;
    EXPECT_EQ(BuildPatternCourse(course, Box(0, 0, 50, 50), s), TPatternCourseError::NoSpacing);
    EXPECT_TRUE(course.empty());
    s = Grid(3);
    s.FactorQ = 0;
    EXPECT_EQ(BuildPatternCourse(course, Box(0, 0, 50, 50), s),
              TPatternCourseError::FactorNotPositive);
    s.FactorQ = -1;
    EXPECT_EQ(BuildPatternCourse(course, Box(0, 0, 50, 50), s),
              TPatternCourseError::FactorNotPositive);
    // With jitter a factor of 0 is the largest jitter, not a growth.
    s.FactorQ = 0;
    s.Seed = 3;
    EXPECT_EQ(BuildPatternCourse(course, Box(0, 0, 50, 50), s), TPatternCourseError::None);
    // Shrinking gaps never reach the bottom: the course stops at its buffer's end.
    s = Grid(4);
    s.FactorQ = 0.5f;
    s.FactorP = 0.5f;
    EXPECT_EQ(BuildPatternCourse(course, Box(0, 0, 50, 50), s), TPatternCourseError::BufferFull);
    EXPECT_EQ(course.size(), size_t(kPatternCourseRecords));
    EXPECT_EQ(BuildPatternCourse(course, Box(0, 0, 500, 500), Grid(3), 50),
              TPatternCourseError::BufferFull);
    EXPECT_EQ(course.size(), 50u);
}

TEST(PatternCourse, GrownBoundsTurnAboutTheirCentre) {
    TExtentsPairH2R b = Box(0, 0, 100, 40);
    GrowRotateBounds(b, 5, 0);
    EXPECT_EQ(+b.Min.X, -5.0f);
    EXPECT_EQ(+b.Max.Y, 45.0f);
    GrowRotateBounds(b, 0, float(M_PI / 2));
    // A quarter turn exchanges the sides about the centre (50, 20).
    EXPECT_NEAR(b.Min.X, 50 - 25, 1e-4);
    EXPECT_NEAR(b.Max.X, 50 + 25, 1e-4);
    EXPECT_NEAR(b.Min.Y, 20 - 55, 1e-4);
    EXPECT_NEAR(b.Max.Y, 20 + 55, 1e-4);
    // Records turn counter-clockwise; other ops stay.
    TVectorRecord r[] = {{OpLine, 2, 0, 1}, {OpToolNumber, 2, 0, 0}};
    RotateRecordsAboutCentre(r, 2, TH2RRecord{0, 1, 0}, float(M_PI / 2));
    EXPECT_NEAR(r[0].X, 1, 1e-5);
    EXPECT_NEAR(r[0].Y, 1, 1e-5);
    EXPECT_EQ(+r[0].Z, 1.0f);
    EXPECT_EQ(+r[1].X, 2.0f);
}

TEST(PatternCourse, AQuadraticCurveIsSampledToItsEnd) {
    const TVectorRecord p0{OpMove, 0, 0, 0}, p1{OpLine, 5, 10, 0}, p2{OpLine, 10, 0, 0};
    TVectorRecord pts[10];
    int16_t n = 0;
    AppendQuadraticBezier(p0, p1, p2, 10, pts, n);
    ASSERT_EQ(n, 10);
    for (int i = 0; i < 10; ++i) {
        const double t = (i + 1) / 10.0;
        EXPECT_EQ(+pts[i].Op, OpLine);
        EXPECT_NEAR(pts[i].X, 10 * t, 1e-5); // symmetric control: X runs evenly
        EXPECT_NEAR(pts[i].Y, 20 * t * (1 - t), 1e-5);
    }
    EXPECT_NEAR(pts[9].X, 10, 1e-6);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
