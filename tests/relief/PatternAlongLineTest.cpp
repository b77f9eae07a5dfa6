// The pattern along a line: the direction of a segment, the positions walked off along paths in
// every spacing mode (on the path, at equal path-length steps, both ends where the mode says,
// short and empty lines, bounded), the size courses along open and closed lines, and the
// elements and relief copies stamped at the positions, measured in the grid.
#include "relief/generators/PatternAlongLine.h"

#include "relief/generators/InsertRelief.h"
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/InsertReliefSource.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = std::numbers::pi;

std::vector<TVectorRecord> Polyline(std::initializer_list<std::pair<float, float>> points) {
    std::vector<TVectorRecord> r;
    for (const auto& [x, y] : points) r.push_back({uint8_t(r.empty() ? OpMove : OpLine), x, y, 0});
    return r;
}
// The closed square of side 40 from the origin, walked counter-clockwise.
std::vector<TVectorRecord> Square() {
    return Polyline({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}});
}

// Where along the path a point lies (the path length up to it) and how far it is off the path.
struct TOnPath {
    double Along = 0, Off = 1e30;
};
TOnPath Locate(const std::vector<TVectorRecord>& path, double x, double y) {
    TOnPath best;
    double before = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const double ax = path[i - 1].X, ay = path[i - 1].Y;
        const double dx = path[i].X - ax, dy = path[i].Y - ay, l = std::hypot(dx, dy);
        const double t =
            l > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / (l * l), 0.0, 1.0) : 0;
        const double off = std::hypot(ax + t * dx - x, ay + t * dy - y);
        if (off < best.Off - 1e-6) best = {before + t * l, off};
        before += l;
    }
    return best;
}

std::vector<TLinePosition> Place(const std::vector<TVectorRecord>& path, float spacing,
                                 int16_t mode) {
    std::vector<TLinePosition> out;
    EXPECT_TRUE(PlaceAlongPath(path.data(), int32_t(path.size()), spacing, mode, out));
    return out;
}

// ---- Directions --------------------------------------------------------------------------------

TEST(PatternLineDirection, EverySegmentPointsAlongItselfWithinOneTurn) {
    for (int k = 0; k < 72; ++k) {
        const double a = k * kPi / 36;
        const double dx = 3 * std::cos(a), dy = 3 * std::sin(a);
        const double got = DirectionAngle(dx, dy);
        EXPECT_GT(got, 0) << k;
        EXPECT_LE(got, 2 * kPi + 1e-6) << k;
        EXPECT_NEAR(std::cos(got), dx / 3, 1e-6) << k;
        EXPECT_NEAR(std::sin(got), dy / 3, 1e-6) << k;
    }
    // The axes exactly; along +X a whole turn, a segment of no length a half turn.
    EXPECT_FLOAT_EQ(DirectionAngle(5, 0), float(2 * kPi));
    EXPECT_FLOAT_EQ(DirectionAngle(0, 5), float(kPi / 2));
    EXPECT_FLOAT_EQ(DirectionAngle(-5, 0), float(kPi));
    EXPECT_FLOAT_EQ(DirectionAngle(0, -5), float(3 * kPi / 2));
    EXPECT_FLOAT_EQ(DirectionAngle(0, 0), float(kPi));
}

// ---- Positions ---------------------------------------------------------------------------------

// The closed square of side 40 with spacing 10, rounded: 16 steps of 10 give 17 positions on the
// outline, each 10 further along it; the last repeats the first and is dropped by the course.
TEST(PatternLinePositions, TheSquareInEqualStepsDropsTheRepeatedStart) {
    const std::vector<TVectorRecord> sq = Square();
    const std::vector<TLinePosition> p = Place(sq, 10, SpacingRounded);
    ASSERT_EQ(p.size(), 17u);
    for (size_t i = 0; i < p.size(); ++i) {
        const TOnPath on = Locate(sq, p[i].X, p[i].Y);
        EXPECT_LT(on.Off, 1e-4) << i;
        // The corners lie at both ends of the path: the last one at its end.
        EXPECT_NEAR(i + 1 == p.size() ? 160 : on.Along, 10.0 * double(i), 1e-3) << i;
    }
    EXPECT_NEAR(p.back().X, 0, 1e-4);
    EXPECT_NEAR(p.back().Y, 0, 1e-4);
    std::vector<TLinePosition> list;
    ASSERT_EQ(BuildLinePositions(sq, 10, SpacingRounded, SizesEqual, 1, list),
              TLinePositionError::None);
    EXPECT_EQ(list.size(), 16u);
}

// Spacing 15 kept on the same square: positions at 0, 15, ... 150 of the 160 mm; 165 lies
// beyond the end, so the start corner gets no second element.
TEST(PatternLinePositions, TheKeptSpacingStopsBeforeTheEnd) {
    const std::vector<TVectorRecord> sq = Square();
    const std::vector<TLinePosition> p = Place(sq, 15, SpacingExact);
    ASSERT_EQ(p.size(), 11u);
    for (size_t i = 0; i < p.size(); ++i) {
        const TOnPath on = Locate(sq, p[i].X, p[i].Y);
        EXPECT_LT(on.Off, 1e-4) << i;
        EXPECT_NEAR(on.Along, 15.0 * double(i), 1e-3) << i;
    }
    // A length that is a whole number of spacings gets its end position.
    EXPECT_EQ(Place(sq, 16, SpacingExact).size(), 11u);
}

// An open line of length L = 100 and a spacing: how many equal intervals each mode spreads over
// it, with positions at both ends and equal steps between them.
TEST(PatternLinePositions, EachModeFitsAWholeNumberOfSteps) {
    struct {
        float Spacing;
        int16_t Mode;
        int Intervals;
    } const cases[] = {
        {100 / 4.04f, SpacingNarrowed, 4}, // within 5 % of 4 spacings: 4
        {100 / 4.2f, SpacingNarrowed, 5},  // beyond: one more, narrower
        {100 / 4.6f, SpacingRounded, 5},   {100 / 4.4f, SpacingRounded, 4},
        {100 / 4.9f, SpacingWidened, 4},   {100 / 4.0f, SpacingWidened, 4},
        {300, SpacingRounded, 1}, // less than half a spacing long: one interval, no division by 0
        {300, SpacingWidened, 1},          {300, SpacingNarrowed, 1},
    };
    // A bent line, so that steps are measured along it.
    const std::vector<TVectorRecord> line = Polyline({{0, 0}, {60, 0}, {60, -40}});
    for (const auto& c : cases) {
        const std::vector<TLinePosition> p = Place(line, c.Spacing, c.Mode);
        ASSERT_EQ(int(p.size()), c.Intervals + 1) << c.Spacing << " mode " << c.Mode;
        for (size_t i = 0; i < p.size(); ++i) {
            const TOnPath on = Locate(line, p[i].X, p[i].Y);
            EXPECT_LT(on.Off, 1e-4);
            EXPECT_NEAR(on.Along, 100.0 * double(i) / c.Intervals, 2e-3) << c.Spacing << " " << i;
        }
    }
}

TEST(PatternLinePositions, DotsOtherModesAndMissingSpacingsNeverHang) {
    // A line of no length gets one position in every mode.
    const std::vector<TVectorRecord> dot = Polyline({{5, 5}, {5, 5}});
    for (int16_t mode : {0, 1, 2, 3}) {
        const std::vector<TLinePosition> p = Place(dot, 10, mode);
        ASSERT_EQ(p.size(), 1u) << mode;
        EXPECT_FLOAT_EQ(p[0].X, 5);
    }
    // A mode outside 0..3 keeps the spacing as mode 0 does.
    const std::vector<TVectorRecord> line = Polyline({{0, 0}, {25, 0}});
    EXPECT_EQ(Place(line, 10, 7).size(), 3u);
    EXPECT_EQ(Place(line, 10, -2).size(), 3u);
    // No spacing: nothing, and the whole build says so.
    EXPECT_TRUE(Place(line, 0, SpacingExact).empty());
    EXPECT_TRUE(Place(line, -1, SpacingRounded).empty());
    std::vector<TLinePosition> list{{1, 1, 1, 1}};
    EXPECT_EQ(BuildLinePositions(line, 0, SpacingExact, SizesEqual, 1, list),
              TLinePositionError::NoSpacing);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(BuildLinePositions(Polyline({{0, 0}}), 1, SpacingExact, SizesEqual, 1, list),
              TLinePositionError::TooFewRecords);
    // A single point between moves is no path.
    EXPECT_TRUE(Place(Polyline({{1, 1}}), 1, SpacingExact).empty());
}

TEST(PatternLinePositions, EachPositionTakesTheDirectionOfItsSegment) {
    // Down -Y, then along +X: a zero-length segment at the start is passed over.
    const std::vector<TVectorRecord> line = Polyline({{0, 0}, {0, 0}, {0, -10}, {20, -10}});
    const std::vector<TLinePosition> p = Place(line, 5, SpacingExact);
    ASSERT_EQ(p.size(), 7u);
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_FLOAT_EQ(p[i].Angle, float(i <= 2 ? 3 * kPi / 2 : 2 * kPi)) << i;
}

TEST(PatternLinePositions, EveryPathOfTheRecordsGetsItsOwnPositions) {
    std::vector<TVectorRecord> r = Polyline({{0, 0}, {20, 0}});
    for (const TVectorRecord& x : Polyline({{0, 10}, {0, 30}})) r.push_back(x);
    // Records of other ops are passed over.
    r.insert(r.begin() + 1, TVectorRecord{33, 99, 99, 0});
    std::vector<TLinePosition> list;
    ASSERT_EQ(BuildLinePositions(r, 10, SpacingExact, SizesEqual, 1, list),
              TLinePositionError::None);
    ASSERT_EQ(list.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(list[i].X, 10.0f * float(i));
        EXPECT_FLOAT_EQ(list[i].Y, 0);
        EXPECT_FLOAT_EQ(list[3 + i].X, 0);
        EXPECT_FLOAT_EQ(list[3 + i].Y, 10 + 10.0f * float(i));
    }
}

TEST(PatternLinePositions, MorePositionsThanARunMayPlaceAreAnError) {
    const std::vector<TVectorRecord> line = Polyline({{0, 0}, {100, 0}});
    std::vector<TLinePosition> list;
    EXPECT_EQ(BuildLinePositions(line, 0.01f, SpacingExact, SizesEqual, 1, list),
              TLinePositionError::TooManyPositions);
    EXPECT_LE(list.size(), kLinePositionCap);
    // Exactly at the capacity is fine: 10 positions fit a cap of 10, 11 do not.
    EXPECT_EQ(BuildLinePositions(line, 100 / 9.0f, SpacingRounded, SizesEqual, 1, list, 10),
              TLinePositionError::None);
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(BuildLinePositions(line, 10, SpacingRounded, SizesEqual, 1, list, 10),
              TLinePositionError::TooManyPositions);
    EXPECT_LE(list.size(), 10u);
}

// ---- Size courses ------------------------------------------------------------------------------

std::vector<float> Sizes(const std::vector<TVectorRecord>& path, float spacing, int16_t course,
                         float factor) {
    std::vector<TLinePosition> list;
    EXPECT_EQ(BuildLinePositions(path, spacing, SpacingRounded, course, factor, list),
              TLinePositionError::None);
    std::vector<float> s;
    for (const TLinePosition& p : list) s.push_back(p.Size);
    return s;
}

TEST(PatternLineSizes, CoursesAlongOpenAndClosedLines) {
    const std::vector<TVectorRecord> open = Polyline({{0, 0}, {120, 0}});
    const std::vector<TVectorRecord> sq = Square();
    struct {
        const std::vector<TVectorRecord>* Path;
        float Spacing;
        int16_t Course;
        float Factor;
        std::vector<float> Expected;
    } const cases[] = {
        {&open, 30, SizesToMiddle, 2, {1, 2, 3, 2, 1}}, // open, 5 positions
        {&open, 40, SizesToMiddle, 2, {1, 2, 2, 1}},    // open, 4
        {&sq, 32, SizesToMiddle, 2, {1, 2, 3, 3, 2}},   // closed, 5 after the repeated start
        {&sq, 40, SizesToMiddle, 2, {1, 2, 3, 2}},      // closed, 4
        {&open, 40, SizesGrowing, 1.5f, {1, 1.5f, 2, 2.5f}},
        {&open, 40, SizesEqual, 0.7f, {0.7f, 0.7f, 0.7f, 0.7f}},
        {&open, 40, 9, 3, {1, 1, 1, 1}}, // an unknown course: size 1
        // Shrinking sizes may reach 0 and below; they still reach the elements.
        {&open, 30, SizesGrowing, 0.5f, {1, 0.5f, 0, -0.5f, -1}},
    };
    for (const auto& c : cases) {
        const std::vector<float> got = Sizes(*c.Path, c.Spacing, c.Course, c.Factor);
        ASSERT_EQ(got.size(), c.Expected.size()) << c.Spacing << " " << c.Course;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.Expected[i], 1e-5) << c.Spacing << " " << c.Course << " " << i;
    }
    // One position alone is no closed line: it keeps its element.
    std::vector<TLinePosition> one{{4, 4, 1, 1}}, list;
    EXPECT_TRUE(ApplySizeCourse(one, 2, SizesEqual, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].Size, 2);
}

// ---- Elements on the grid ----------------------------------------------------------------------

constexpr float kZStep = 0.001f;

std::vector<TLinePosition> Positions(const std::vector<TVectorRecord>& path, float spacing,
                                     int16_t course, float factor) {
    std::vector<TLinePosition> list;
    EXPECT_EQ(BuildLinePositions(path, spacing, SpacingExact, course, factor, list),
              TLinePositionError::None);
    return list;
}

// Domes (round element 1) along +X with sizes 1, 1.5, 2, 2.5: each dome reaches its size from its
// position and is as high as its size.
TEST(PatternLineElements, DomesGrowAlongTheLine) {
    TGeneratorGrid g = EmptyGeneratorGrid(81, 441, 0.1f, -4, -4, kZStep);
    TPatternLineSettings s;
    s.Shape = 1;
    const std::vector<TLinePosition> at =
        Positions(Polyline({{0, 0}, {30, 0}}), 10, SizesGrowing, 1.5f);
    ASSERT_EQ(at.size(), 4u);
    ASSERT_EQ(RasterizeLineElements(at, s, TProfileCurve{}, g, NoProgress()),
              TPatternLineEnd::Done);
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    for (const TLinePosition& p : at) {
        double reach = 0, top = 0;
        for (const TWrittenCell& c : cells) {
            const double d = std::hypot(c.X - p.X, c.Y - p.Y);
            if (d > 4.5) continue;
            reach = std::max(reach, d);
            top = std::max(top, c.Value * double(kZStep));
        }
        EXPECT_NEAR(reach, p.Size, 0.1) << p.X;
        EXPECT_NEAR(top, p.Size, 0.01) << p.X;
    }
    // Nothing lies off the domes.
    for (const TWrittenCell& c : cells) {
        double nearest = 1e9;
        for (const TLinePosition& p : at)
            nearest = std::min(nearest, double(std::hypot(c.X - p.X, c.Y - p.Y) - p.Size));
        EXPECT_LE(nearest, 0.01) << c.X << " " << c.Y;
    }
}

// A stroke motif (shape 24) along a vertical line: kept horizontal it reaches its size across the
// line; turned with the line it lies along it, and the elements overhang the line's ends.
TEST(PatternLineElements, MotifsTurnWithTheLineAndOverhangIt) {
    const std::vector<TVectorRecord> line = Polyline({{0, -10}, {0, 10}});
    const TProfileCurve ridge = RisingProfile(0.5f);
    for (bool turn : {false, true}) {
        TGeneratorGrid g = EmptyGeneratorGrid(301, 121, 0.1f, -6, -15, kZStep);
        TPatternLineSettings s;
        s.Shape = 24;
        s.Size = 3;
        s.Turn = turn;
        const std::vector<TLinePosition> at = Positions(line, 10, SizesEqual, 1);
        ASSERT_EQ(at.size(), 3u);
        ASSERT_EQ(RasterizeLineElements(at, s, ridge, g, NoProgress()), TPatternLineEnd::Done);
        double reachX = 0, reachY = 0;
        for (const TWrittenCell& c : WrittenCells(g)) {
            reachX = std::max(reachX, double(std::fabs(c.X)));
            reachY = std::max(reachY, double(std::fabs(c.Y)));
        }
        // The stroke's half-length 3 plus the profile's width 0.5.
        EXPECT_NEAR(reachX, turn ? 0.5 : 3.5, 0.11) << turn;
        EXPECT_NEAR(reachY, turn ? 13.5 : 10.5, 0.11) << turn;
    }
}

// Band elements (shape 22: the ellipse, a circle of radius 1 scaled by the size) are filled
// around each position up to their radius and not beyond.
TEST(PatternLineElements, BandElementsFillTheirOutlineAtEachPosition) {
    TGeneratorGrid g = EmptyGeneratorGrid(121, 121, 0.1f, -6, -6, kZStep);
    TPatternLineSettings s;
    s.Shape = 22;
    s.Size = 2;
    const std::vector<TVectorRecord> sq = Polyline({{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}});
    std::vector<TLinePosition> at;
    ASSERT_EQ(BuildLinePositions(sq, 6, SpacingRounded, SizesEqual, 1, at),
              TLinePositionError::None);
    ASSERT_EQ(at.size(), 4u); // the corners
    ASSERT_EQ(RasterizeLineElements(at, s, RisingProfile(1), g, NoProgress()),
              TPatternLineEnd::Done);
    const std::vector<TWrittenCell> cells = WrittenCells(g);
    for (const TWrittenCell& c : cells) {
        double nearest = 1e9;
        for (const TLinePosition& p : at)
            nearest = std::min(nearest, double(std::hypot(c.X - p.X, c.Y - p.Y)));
        EXPECT_LE(nearest, 2.06) << c.X << " " << c.Y;
    }
    for (const TLinePosition& p : at) {
        const int32_t col = int32_t(std::lround((p.X + 6) / 0.1)),
                      row = int32_t(std::lround((p.Y + 6) / 0.1));
        // The middle of each circle is its highest point: a whole profile width in.
        EXPECT_NEAR(g.Row(row)[col] * kZStep, 1, 0.02) << p.X << " " << p.Y;
    }
    // Sizes of 0 fill nothing; shapes outside 1..57 place nothing.
    for (int16_t shape : {0, 58, -5}) {
        TGeneratorGrid e = EmptyGeneratorGrid(11, 11, 0.1f, 0, 0, kZStep);
        s.Shape = shape;
        EXPECT_EQ(RasterizeLineElements(at, s, RisingProfile(1), e, NoProgress()),
                  TPatternLineEnd::Done);
        EXPECT_TRUE(WrittenCells(e).empty());
    }
    TGeneratorGrid e = EmptyGeneratorGrid(11, 11, 0.1f, 0, 0, kZStep);
    s.Shape = 22;
    s.Size = 0;
    EXPECT_EQ(RasterizeLineElements({{0.5f, 0.5f, 0, 1}}, s, RisingProfile(1), e, NoProgress()),
              TPatternLineEnd::Done);
    EXPECT_TRUE(WrittenCells(e).empty());
}

TEST(PatternLineElements, ACancelEndsTheRun) {
    TGeneratorGrid g = EmptyGeneratorGrid(41, 41, 0.1f, 0, 0, kZStep);
    TPatternLineSettings s;
    TCancelAt cancel(1);
    EXPECT_EQ(RasterizeLineElements({{2, 2, 0, 1}}, s, TProfileCurve{}, g, cancel),
              TPatternLineEnd::Cancelled);
    EXPECT_TRUE(WrittenCells(g).empty());
}

// ---- Relief copies -----------------------------------------------------------------------------

class PatternLineCopies : public SessionTest {};

// Copies of a 4 x 6 mm relief along a line in +Y: each is centred on its position and covers its
// scaled rectangle, turned a quarter with the line when asked.
TEST_F(PatternLineCopies, EachCopyIsCentredOnItsPosition) {
    WriteFile("src.TMR", ReliefBytes(insert_relief::SourceRows(), 0.5f, 0.01f));
    TExtentsPair extents{};
    ASSERT_EQ(GetReliefFileExtentsAtZero("src.TMR", extents), TReliefKernelError::None);
    const std::vector<TLinePosition> at =
        Positions(Polyline({{0, 0}, {0, 20}}), 20, SizesGrowing, 1.5f); // sizes 1 and 1.5
    ASSERT_EQ(at.size(), 2u);
    for (bool turn : {false, true}) {
        TGeneratorGrid g = EmptyGeneratorGrid(401, 201, 0.1f, -10, -10, 0.01f);
        TPatternLineSettings s;
        s.Shape = -1;
        s.Turn = turn;
        ASSERT_EQ(RasterizeLineReliefCopies(at, s, extents, "src.TMR", g, NoProgress()),
                  TPatternLineEnd::Done);
        for (const TLinePosition& p : at) {
            // The copy's half-sizes: 2 across and 3 along Y, swapped by the quarter turn.
            const double hx = (turn ? 3 : 2) * p.Size, hy = (turn ? 2 : 3) * p.Size;
            double lo = 1e9, hi = -1e9, bottom = 1e9, top = -1e9;
            for (const TWrittenCell& c : WrittenCells(g)) {
                if (std::fabs(c.Y - p.Y) > 5) continue;
                lo = std::min(lo, double(c.X)), hi = std::max(hi, double(c.X));
                bottom = std::min(bottom, double(c.Y)), top = std::max(top, double(c.Y));
            }
            EXPECT_NEAR((lo + hi) / 2, p.X, 0.11) << turn << " " << p.Y;
            EXPECT_NEAR((bottom + top) / 2, p.Y, 0.11) << turn << " " << p.Y;
            EXPECT_NEAR(hi - lo, 2 * hx, 0.21) << turn << " " << p.Y;
            EXPECT_NEAR(top - bottom, 2 * hy, 0.21) << turn << " " << p.Y;
        }
    }
    // A missing relief fails the run.
    TGeneratorGrid g = EmptyGeneratorGrid(11, 11, 0.1f, -0.5f, -0.5f, 0.01f);
    TPatternLineSettings s;
    EXPECT_EQ(RasterizeLineReliefCopies({{0, 0, 0, 1}}, s, extents, "none.TMR", g, NoProgress()),
              TPatternLineEnd::Failed);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
