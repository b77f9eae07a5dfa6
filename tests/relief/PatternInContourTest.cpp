// The pattern in contour: the grid positions (a regular grid with half a pitch of margin, the two
// large ellipses starting outside, growth by factors, a random pattern repeated from its seed,
// a turned grid that still covers its area, the capacity) and the kernel's element grids and
// courses, which stay inside the contours (or, around them, outside) and cover them.
#include "relief/generators/PatternInContour.h"

#include "kernel/GeneratorRandom.h"
#include "relief/generators/PatternCourses.h"
#include "tests/relief/GeneratorGrids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TExtentsPairH2R Box(float x0, float y0, float x1, float y1) {
    return TExtentsPairH2R{TH2RRecord{OpMove, x0, y0}, TH2RRecord{OpLine, x1, y1}};
}

std::vector<TVectorRecord> Grid(const TExtentsPairH2R& b, const TPatternGridSettings& s) {
    std::vector<TVectorRecord> p;
    EXPECT_EQ(BuildPatternGrid(p, b, s), TPatternGridError::None);
    return p;
}

// The rows of a grid built without jitter: positions grouped by Y in order.
std::vector<std::vector<TVectorRecord>> Rows(const std::vector<TVectorRecord>& p) {
    std::vector<std::vector<TVectorRecord>> rows;
    for (const TVectorRecord& r : p) {
        if (rows.empty() || std::fabs(rows.back().back().Y - r.Y) > 1e-4) rows.emplace_back();
        rows.back().push_back(r);
    }
    return rows;
}

TEST(PatternGrid, RegularGridHasHalfAPitchOfMarginAndReachesOnePitchBeyond) {
    struct Case {
        TExtentsPairH2R b;
        float sx, sy, ox, oy;
    };
    const Case cases[] = {
        {Box(0, 0, 40, 30), 10, 10, 0, 0},
        {Box(-3, 2, 34.5f, 23), 7, 4.5f, 0, 0},
        {Box(0, 0, 20, 20), 6, 5, 1.5f, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << " " << c.sy);
        TPatternGridSettings s;
        s.SpacingX = c.sx, s.SpacingY = c.sy, s.OffsetX = c.ox, s.OffsetY = c.oy;
        const std::vector<TVectorRecord> p = Grid(c.b, s);
        // Expected: x = Xmin + sx (k + 1/2) + ox up to the last at or before Xmax + sx, y = Ymax -
        // sy (m + 1/2) + oy down to the last at or above Ymin - sy; the first always made.
        std::vector<std::pair<double, double>> want;
        for (int m = 0;; ++m) {
            const double y = c.b.Max.Y - c.sy * (m + 0.5) + c.oy;
            for (int k = 0;; ++k) {
                const double x = c.b.Min.X + c.sx * (k + 0.5) + c.ox;
                want.emplace_back(x, y);
                if (x + c.sx > c.b.Max.X + c.sx + 1e-4) break;
            }
            if (y - c.sy < c.b.Min.Y - c.sy - 1e-4) break;
        }
        ASSERT_EQ(p.size(), want.size());
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(+p[i].X, want[i].first, 1e-3) << i;
            EXPECT_NEAR(+p[i].Y, want[i].second, 1e-3) << i;
            EXPECT_EQ(+p[i].Op, OpLine);
            EXPECT_EQ(+p[i].Z, 0);
        }
    }
}

TEST(PatternGrid, TheLargestEllipsesStartHalfAPitchOutside) {
    for (int16_t shape : {34, 37, 33}) {
        TPatternGridSettings s;
        s.Shape = shape;
        s.SpacingX = 8, s.SpacingY = 6;
        const std::vector<TVectorRecord> p = Grid(Box(2, 1, 30, 20), s);
        const bool outside = shape != 33;
        EXPECT_NEAR(+p.front().X, outside ? 2 - 4 : 2 + 4, 1e-4) << shape;
        EXPECT_NEAR(+p.front().Y, outside ? 20 + 3 : 20 - 3, 1e-4) << shape;
    }
}

TEST(PatternGrid, FactorsGrowTheGapsAndTheRowPitch) {
    TPatternGridSettings s;
    s.SpacingX = 2, s.SpacingY = 3, s.ColumnFactor = 1.5f, s.RowFactor = 2;
    const auto rows = Rows(Grid(Box(0, 0, 60, 40), s));
    ASSERT_GE(rows.size(), 3u);
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 3u);
        double gap = s.SpacingX;
        for (size_t i = 1; i < row.size(); ++i) {
            gap *= s.ColumnFactor;
            EXPECT_NEAR(row[i].X - row[i - 1].X, gap, 1e-3 * gap);
        }
    }
    double pitch = s.SpacingY;
    for (size_t m = 1; m < rows.size(); ++m) {
        EXPECT_NEAR(rows[m - 1][0].Y - rows[m][0].Y, pitch, 1e-3);
        pitch *= s.RowFactor;
    }
}

TEST(PatternGrid, ARandomPatternRepeatsFromItsSeedAndStaysWithinItsSpread) {
    TPatternGridSettings s;
    s.SpacingX = 5, s.SpacingY = 4, s.ColumnFactor = 3, s.RowFactor = 2, s.Seed = 7;
    const TExtentsPairH2R b = Box(0, 0, 50, 40);
    GeneratorRandomState.InjectedSeed = 11;
    const std::vector<TVectorRecord> a = Grid(b, s);
    GeneratorRandomState.InjectedSeed = 12345;
    const std::vector<TVectorRecord> again = Grid(b, s);
    GeneratorRandomState.InjectedSeed.reset();
    ASSERT_EQ(a.size(), again.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(+a[i].X, +again[i].X);
        EXPECT_EQ(+a[i].Y, +again[i].Y);
    }
    s.Seed = 8;
    const std::vector<TVectorRecord> other = Grid(b, s);
    EXPECT_FALSE(other.size() == a.size() &&
                 std::equal(a.begin(), a.end(), other.begin(),
                            [](auto& p, auto& q) { return p.X == q.X && p.Y == q.Y; }));
    // The row lies (1 +- (factor - 1) / 2) pitches above its line; gaps vary by as much, and a
    // row never walks back.
    double rowLine = b.Max.Y - s.SpacingY / 2.0;
    double lastX = -1e9;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].X < lastX) rowLine -= s.SpacingY; // a new row starts at the left again
        const double rise = (a[i].Y - rowLine) / s.SpacingY;
        EXPECT_GE(rise, 1 - (s.RowFactor - 1) / 2 - 1e-4) << i;
        EXPECT_LE(rise, 1 + (s.RowFactor - 1) / 2 + 1e-4) << i;
        if (a[i].X > lastX && lastX > -1e9) {
            const double gap = (a[i].X - lastX) / s.SpacingX;
            EXPECT_GT(gap, 0) << i;
            EXPECT_LE(gap, 1 + (s.ColumnFactor - 1) / 2 + 1e-4) << i;
        }
        lastX = a[i].X;
    }
    // Seed 0 is the regular grid whatever the clock says.
    s.Seed = 0, s.ColumnFactor = 1, s.RowFactor = 1;
    GeneratorRandomState.InjectedSeed = 3;
    const std::vector<TVectorRecord> r1 = Grid(b, s);
    GeneratorRandomState.InjectedSeed = 4;
    const std::vector<TVectorRecord> r2 = Grid(b, s);
    GeneratorRandomState.InjectedSeed.reset();
    ASSERT_EQ(r1.size(), r2.size());
    for (size_t i = 0; i < r1.size(); ++i) EXPECT_EQ(+r1[i].X, +r2[i].X);
}

TEST(PatternGrid, ATurnedGridCoversTheWholeArea) {
    for (double degrees : {45.0, 30.0, -70.0}) {
        TPatternGridSettings s;
        s.SpacingX = 6, s.SpacingY = 4;
        s.Angle = float(degrees * std::numbers::pi / 180);
        const TExtentsPairH2R b = Box(0, 0, 50, 30);
        const std::vector<TVectorRecord> p = Grid(b, s);
        // The turned grid's neighbours are one pitch apart in its own axes.
        const double ca = std::cos(s.Angle), sa = std::sin(s.Angle);
        EXPECT_NEAR((p[1].X - p[0].X) * ca + (p[1].Y - p[0].Y) * sa, s.SpacingX, 1e-3);
        // Every point of the area lies in the cell of some position: no corner left bare.
        const double reach = std::hypot(s.SpacingX / 2, s.SpacingY / 2) + 1e-3;
        for (double y = 0; y <= 30; y += 0.5)
            for (double x = 0; x <= 50; x += 0.5) {
                double best = 1e9;
                for (const TVectorRecord& q : p)
                    best = std::min(best, std::hypot(q.X - x, q.Y - y));
                ASSERT_LE(best, reach) << degrees << " at " << x << "," << y;
            }
    }
}

TEST(PatternGrid, BadSpacingsAndTheCapacity) {
    std::vector<TVectorRecord> p;
    TPatternGridSettings s;
    s.SpacingX = 0;
    EXPECT_EQ(BuildPatternGrid(p, Box(0, 0, 10, 10), s), TPatternGridError::NoSpacing);
    s.SpacingX = 1, s.RowFactor = 0;
    EXPECT_EQ(BuildPatternGrid(p, Box(0, 0, 10, 10), s), TPatternGridError::FactorNotPositive);
    s.RowFactor = 1, s.SpacingX = 0.1f, s.SpacingY = 0.1f;
    EXPECT_EQ(BuildPatternGrid(p, Box(0, 0, 100, 100), s, 5000), TPatternGridError::Full);
    EXPECT_EQ(p.size(), 5000u);
    // A shrinking row pitch never reaches the bottom: stopped at the capacity, not run for ever.
    s.SpacingX = 50, s.SpacingY = 1, s.RowFactor = 0.5f;
    EXPECT_EQ(BuildPatternGrid(p, Box(0, 0, 10, 10), s, 1000), TPatternGridError::Full);
}

// ---- The kernel -------------------------------------------------------------------------------

constexpr float kPitch = 0.25f;
constexpr float kZStep = 0.001f;

// A dome profile: height falls from 2 at the centre to 0 at 2 mm.
TProfileCurve Dome() {
    TProfileCurve p = RisingProfile(2);
    for (float& v : p.Samples) v = 2 - v;
    p.EndHeight = 0;
    return p;
}

// A closed triangle.
std::vector<TVectorRecord> Triangle() {
    return {Rec(OpMove, 2, 2), Rec(OpLine, 42, 2), Rec(OpLine, 22, 32), Rec(OpLine, 2, 2)};
}

TGeneratorGrid KernelGrid() {
    return EmptyGeneratorGrid(181, 221, kPitch, -5, -5, kZStep);
}

TAreaRect AreaOf(const TGeneratorGrid& g) {
    TAreaRect a;
    a.lowerLeft = TAreaPoint{OpMove, g.Header.OriginX, g.Header.OriginY};
    a.upperRight = TAreaPoint{OpLine, g.Header.OriginX + (g.Columns - 1) * g.Header.PitchX,
                              g.Header.OriginY + (g.Rows - 1) * g.Header.PitchY};
    return a;
}

struct TCoverage {
    int setInside = 0, setOutside = 0, bareNearInside = 0, bareNearOutside = 0;
};

// Counts, away from the contour by more than a pitch, the set points on either side and the
// empty ones near a pattern position (within `near` of it) on either side.
TCoverage Cover(const TGeneratorGrid& g, const std::vector<TVectorRecord>& contour,
                const std::vector<TVectorRecord>& positions, double near) {
    TCoverage c;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t col = 0; col < g.Columns; ++col) {
            const double x = g.Header.OriginX + col * g.Header.PitchX;
            const double y = g.Header.OriginY + r * g.Header.PitchY;
            if (SegmentDistance(contour, x, y) <= 1.5 * kPitch) continue;
            const bool in = InsideEvenOdd(contour, x, y);
            const bool set = g.Row(r)[col] != kEmptyReliefHeight;
            double best = 1e9;
            for (const TVectorRecord& p : positions)
                best = std::min(best, std::hypot(p.X - x, p.Y - y));
            if (set) (in ? c.setInside : c.setOutside)++;
            if (!set && best < near) (in ? c.bareNearInside : c.bareNearOutside)++;
        }
    return c;
}

TEST(PatternInContour, AnElementGridStaysInsideTheContourAndFillsIt) {
    TPatternInContourSettings s;
    s.Grid.Shape = kPatternProfileDome;
    s.Grid.SpacingX = 7, s.Grid.SpacingY = 6;
    TGeneratorGrid g = KernelGrid();
    TNoProgress none;
    const std::vector<TVectorRecord> contour = Triangle();
    ASSERT_EQ(FillPatternInContourGrid(g, contour, AreaOf(g), s, Dome(), "", none),
              TPatternInContourError::None);
    std::vector<TVectorRecord> positions;
    BuildPatternGrid(positions, Box(2, 2, 42, 32), s.Grid);
    const TCoverage c = Cover(g, contour, positions, 1.8);
    EXPECT_EQ(c.setOutside, 0);
    EXPECT_EQ(c.bareNearInside, 0);
    EXPECT_GT(c.setInside, 1000);
    // The domes reach their profile's height over their centres.
    for (const TVectorRecord& p : positions) {
        if (!InsideEvenOdd(contour, p.X, p.Y) || SegmentDistance(contour, p.X, p.Y) < 2) continue;
        const int32_t col = int32_t(std::lround((p.X + 5) / kPitch));
        const int32_t row = int32_t(std::lround((p.Y + 5) / kPitch));
        EXPECT_NEAR(g.Row(row)[col] * kZStep, 2, 0.15) << +p.X << "," << +p.Y;
    }
}

TEST(PatternInContour, AroundTheContourFillsTheRestAndLeavesTheInsideEmpty) {
    TPatternInContourSettings s;
    s.Grid.Shape = kPatternFirstRound; // the ellipsoid dome: no profile
    s.Grid.SpacingX = 6, s.Grid.SpacingY = 6;
    s.Size = 2, s.Size2 = 2;
    s.AroundContour = true;
    TGeneratorGrid g = KernelGrid();
    TNoProgress none;
    const std::vector<TVectorRecord> contour = Triangle();
    const TAreaRect area = AreaOf(g);
    ASSERT_EQ(FillPatternInContourGrid(g, contour, area, s, TProfileCurve{}, "", none),
              TPatternInContourError::None);
    // The grid over the contour and the work area's frame.
    std::vector<TVectorRecord> framed = contour;
    TExtentsPairH2R b = Box(2, 2, 42, 32);
    AddFrameContour(framed, b, g.Header, area);
    std::vector<TVectorRecord> positions;
    BuildPatternGrid(positions, b, s.Grid);
    const TCoverage c = Cover(g, contour, positions, 1.5);
    EXPECT_EQ(c.setInside, 0);
    EXPECT_EQ(c.bareNearOutside, 0);
    EXPECT_GT(c.setOutside, 1000);
}

TEST(PatternInContour, ACourseIsSweptAndClipped) {
    TPatternInContourSettings s;
    s.Grid.Shape = 3; // rows and columns
    s.Grid.SpacingX = 8, s.Grid.SpacingY = 5;
    TGeneratorGrid g = KernelGrid();
    TNoProgress none;
    const std::vector<TVectorRecord> contour = Triangle();
    ASSERT_EQ(FillPatternInContourGrid(g, contour, AreaOf(g), s, Dome(), "", none),
              TPatternInContourError::None);
    TPatternCourseSettings cs;
    cs.Kind = 3, cs.SpacingX = 8, cs.SpacingY = 5;
    std::vector<TVectorRecord> course;
    BuildPatternCourse(course, Box(2, 2, 42, 32), cs);
    int inside = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t col = 0; col < g.Columns; ++col) {
            const double x = -5 + col * kPitch, y = -5 + r * kPitch;
            if (SegmentDistance(contour, x, y) <= 1.5 * kPitch) continue;
            const bool set = g.Row(r)[col] != kEmptyReliefHeight;
            if (!InsideEvenOdd(contour, x, y)) {
                EXPECT_FALSE(set) << x << "," << y;
                continue;
            }
            // Inside: set near the course's lines, at the profile's height for the distance.
            const double d = SegmentDistance(course, x, y);
            if (d < 1.5) {
                ++inside;
                EXPECT_TRUE(set) << x << "," << y;
                EXPECT_NEAR(g.Row(r)[col] * kZStep, 2 - d, 0.05) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 1000);
}

// A relief file of 11 x 11 heights 0.5 mm apart (a 5 mm square) rising from left to right, so
// that only its left column lies at its lowest height.
std::string RampRelief() {
    const std::string file =
        (std::filesystem::temp_directory_path() / "pattern_in_contour_copy.HRL").string();
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, 11, 11, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "ramp");
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int r = 0; r < 11; ++r)
        for (int16_t c = 0; c < 11; ++c) {
            const int16_t v = int16_t(c * 10);
            f.write(reinterpret_cast<const char*>(&v), 2);
        }
    return file;
}

// The points of the grid that are set, and whether each lies in one of the copies (5 mm squares
// centred on the given centres, with a margin of a file pitch and a grid pitch either way).
void ExpectCopies(const TGeneratorGrid& g, const std::vector<TVectorRecord>& contour,
                  const std::vector<std::pair<double, double>>& centres) {
    int in = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t col = 0; col < g.Columns; ++col) {
            const double x = -5 + col * kPitch, y = -5 + r * kPitch;
            if (SegmentDistance(contour, x, y) <= 1.5 * kPitch) continue;
            const bool set = g.Row(r)[col] != kEmptyReliefHeight;
            double d = 1e9; // the largest axis distance from the nearest centre
            for (const auto& [cx, cy] : centres)
                d = std::min(d, std::max(std::fabs(x - cx), std::fabs(y - cy)));
            if (!InsideEvenOdd(contour, x, y) || d > 2.5 + 0.75) {
                EXPECT_FALSE(set) << x << "," << y;
            } else if (d < 2.5 - 0.75) {
                EXPECT_TRUE(set) << x << "," << y;
                ++in;
            }
        }
    EXPECT_GT(in, 100);
}

TEST(PatternInContour, ReliefCopiesSitOnTheGridAndTheirOffsetsWrapAtOnePitch) {
    const std::string copy = RampRelief();
    const std::vector<TVectorRecord> contour = {Rec(OpMove, 0, 0), Rec(OpLine, 40, 0),
                                                Rec(OpLine, 40, 30), Rec(OpLine, 0, 30),
                                                Rec(OpLine, 0, 0)};
    TNoProgress none;
    const auto run = [&](float offsetX, float columnFactor) {
        TPatternInContourSettings s;
        s.Grid.Shape = kPatternReliefCopies;
        s.Grid.SpacingX = s.Grid.SpacingY = 10;
        s.Grid.OffsetX = offsetX;
        s.Grid.ColumnFactor = columnFactor;
        TGeneratorGrid g = KernelGrid();
        EXPECT_EQ(FillPatternInContourGrid(g, contour, AreaOf(g), s, TProfileCurve{}, copy, none),
                  TPatternInContourError::None);
        return g;
    };
    std::vector<std::pair<double, double>> centres;
    for (double y : {25.0, 15.0, 5.0})
        for (double x : {5.0, 15.0, 25.0, 35.0}) centres.emplace_back(x, y);
    const TGeneratorGrid plain = run(0, 1);
    ExpectCopies(plain, contour, centres);
    // A whole pitch of offset is none.
    EXPECT_EQ(run(10, 1).Cells, plain.Cells);
    // Half a pitch to the left: one more column at the right.
    for (auto& c : centres) c.first -= 5;
    centres.emplace_back(40, 25), centres.emplace_back(40, 15), centres.emplace_back(40, 5);
    ExpectCopies(run(-5, 1), contour, centres);
    // Gaps that double end their rows (at 5, 15, 35) rather than running on for ever.
    centres.clear();
    for (double y : {25.0, 15.0, 5.0})
        for (double x : {5.0, 15.0, 35.0}) centres.emplace_back(x, y);
    ExpectCopies(run(0, 2), contour, centres);
    std::filesystem::remove(copy);
}

TEST(PatternInContour, TooFewRecordsAndUnknownShapesDrawNothing) {
    TPatternInContourSettings s;
    TGeneratorGrid g = KernelGrid();
    const std::vector<int16_t> before = g.Cells;
    TNoProgress none;
    const std::vector<TVectorRecord> open = {Rec(OpMove, 0, 0), Rec(OpLine, 10, 0),
                                             Rec(OpLine, 10, 10)};
    EXPECT_EQ(FillPatternInContourGrid(g, open, AreaOf(g), s, Dome(), "", none),
              TPatternInContourError::TooFewRecords);
    for (int16_t shape : {int16_t(0), int16_t(-2), int16_t(67)}) {
        s.Grid.Shape = shape;
        EXPECT_EQ(FillPatternInContourGrid(g, Triangle(), AreaOf(g), s, Dome(), "", none),
                  TPatternInContourError::None);
    }
    EXPECT_EQ(g.Cells, before);
}

TEST(PatternInContour, ShapesTakeTheProfileOfTheirFamily) {
    EXPECT_EQ(PatternShapeProfileKind(-1), -1);
    for (int16_t shape = 1; shape <= 43; ++shape) EXPECT_EQ(PatternShapeProfileKind(shape), 1);
    for (int16_t shape = 44; shape <= 48; ++shape) EXPECT_EQ(PatternShapeProfileKind(shape), -1);
    for (int16_t shape = 49; shape <= 66; ++shape) EXPECT_EQ(PatternShapeProfileKind(shape), 0);
    EXPECT_EQ(PatternShapeProfileKind(67), -1);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
