// Stone layouts: positions along paths by the spacing rules and the growing pitch, the thinning of
// close stones (against the plain all-pairs rule), the raster inside contours, and what stone marks
// become (circles, drilling cycles, milled holes).
#include "kernel/features/Stones.h"
#include "kernel/GeneratorRandom.h"
#include "kernel/features/MarkHoles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecords = std::vector<TVectorRecord>;

// The first corner is repeated as a closing line, so four corners give five records. Inside and
// DistanceToPaths rely on that closing side. The list must not be empty, since corners[0] is read
// without a check.
TRecords Polygon(const std::vector<std::pair<float, float>>& corners) {
    TRecords r;
    for (const auto& [x, y] : corners) r.push_back({r.empty() ? OpMove : OpLine, x, y, 0});
    r.push_back({OpLine, corners[0].first, corners[0].second, 0});
    return r;
}

TRecords Line(float length) {
    return {{OpMove, 0, 0, 0}, {OpLine, length, 0, 0}};
}

// Projects the point onto the segment and clamps the parameter to its ends, so beyond an end the
// distance is to that end point. A segment of zero length takes t = 0 and measures to a, which
// avoids dividing by zero.
double SegmentDistance(const TVectorRecord& a, const TVectorRecord& b, double x, double y) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(x - (a.X + t * dx), y - (a.Y + t * dy));
}

// A line's start is the record before it, whatever that record is. Move records add no segment, so
// the jump between two outlines in one list is not measured. Without a line the result stays
// 1e300.
double DistanceToPaths(const TRecords& c, double x, double y) {
    double best = 1e300;
    for (size_t i = 1; i < c.size(); ++i)
        if (c[i].Op == OpLine) best = std::min(best, SegmentDistance(c[i - 1], c[i], x, y));
    return best;
}

// Even-odd over all closed paths of the list.
bool Inside(const TRecords& c, double x, double y) {
    bool in = false;
    for (size_t i = 1; i < c.size(); ++i) {
        if (c[i].Op != OpLine) continue;
        const TVectorRecord &a = c[i - 1], &b = c[i];
        // An edge counts only when exactly one end lies above y. A corner shared by two edges is
        // therefore not counted twice, and a level edge never reaches the division by b.Y - a.Y.
        // With the frame used below, a point at (20, 15) crosses x = 30 and x = 40 to its right:
        // two flips, so it is outside.
        if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) in = !in;
    }
    return in;
}

// Thinning marks a dropped stone with size -1 and leaves it in the list, so distance checks on the
// survivors need this filter first.
std::vector<TStone> Kept(const std::vector<TStone>& stones) {
    std::vector<TStone> kept;
    for (const TStone& s : stones)
        if (s.Size > 0) kept.push_back(s);
    return kept;
}

// Fewer than two stones give 1e300, which passes every "at least" check, so callers should also
// make sure that stones were placed.
double SmallestPairDistance(const std::vector<TStone>& stones) {
    double best = 1e300;
    for (size_t i = 0; i < stones.size(); ++i)
        for (size_t j = i + 1; j < stones.size(); ++j)
            best = std::min(best, std::hypot(static_cast<double>(stones[i].X) - stones[j].X,
                                             static_cast<double>(stones[i].Y) - stones[j].Y));
    return best;
}

TEST(StonesAlongPaths, ClosedSquareGetsNoDoubleStoneOnItsStart) {
    const TRecords square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    std::vector<TStone> stones;
    // The outline is 40 long, so a pitch of 2 gives 20 steps. An open path would get 21 stones;
    // here the last would land on the first, hence the 20 expected below.
    const TStonePlacement r = StonesAlongPaths(square, {2, 1, 1}, stones);
    EXPECT_FALSE(r.TooFewRecords || r.ListFull || r.PathTruncated);
    ASSERT_EQ(stones.size(), 20u);
    for (size_t i = 0; i < stones.size(); ++i) {
        EXPECT_NEAR(DistanceToPaths(square, stones[i].X, stones[i].Y), 0, 1e-4);
        // The modulo pairs the last stone with the first, so the step across the start of the
        // outline is checked as well.
        const TStone& next = stones[(i + 1) % stones.size()];
        // The corners fall on whole pitches: neighbours along the outline are one pitch apart.
        EXPECT_NEAR(std::hypot(next.X - stones[i].X, next.Y - stones[i].Y), 2, 0.01) << i;
    }
    EXPECT_GT(SmallestPairDistance(stones), 1.99);
}

TEST(StonesAlongPaths, SpacingRulesDivideThePathEvenly) {
    struct TCase {
        int16_t rule;
        float pitches; // path length in pitches
        size_t positions;
    };
    // Rule 1 rounds the number of steps to the nearest: 4.4 gives 4 steps and 5 stones, 4.6 gives
    // 5 and 6. Rule 2 rounds down, and rule 3 rounds up except for a slight excess such as 4.03.
    // Rule 0 keeps the pitch: on a length of 9 the stones stand at 0, 2, 4, 6 and 8, and the last
    // 1 stays empty.
    const TCase cases[] = {{1, 4.4f, 5},  {1, 4.6f, 6}, {2, 4.9f, 5},
                           {3, 4.03f, 5}, {3, 4.2f, 6}, {0, 4.5f, 5}};
    for (const TCase& c : cases) {
        const float pitch = 2, length = c.pitches * pitch;
        TRecords positions;
        TStonePlacement r;
        PlaceStonesAlongPath(Line(length), {pitch, 1, c.rule}, positions, r);
        ASSERT_EQ(positions.size(), c.positions) << c.rule << " " << c.pitches;
        const double step = positions[1].X - positions[0].X;
        for (size_t i = 1; i < positions.size(); ++i)
            EXPECT_NEAR(positions[i].X - positions[i - 1].X, step, 1e-3);
        if (c.rule == 0) {
            EXPECT_NEAR(step, pitch, 1e-5);
        } else {
            // For 4.4 pitches the length is 8.8, and the 4 steps stretch to 2.2 each.
            EXPECT_NEAR(step * (c.positions - 1), length, 1e-3); // the end gets a stone
            EXPECT_NEAR(+positions.back().X, length, 2e-3);
        }
    }
}

TEST(StonesAlongPaths, PitchFactorGrowsOrShrinksTheStep) {
    TRecords positions;
    TStonePlacement r;
    // Growth is additive and does not scale with the pitch: each step is longer than the one
    // before by the factor minus 1, so the steps run 2, 2.2, 2.4 and on.
    PlaceStonesAlongPath(Line(30), {2, 1.2f, 1}, positions, r);
    ASSERT_GT(positions.size(), 5u);
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_NEAR(positions[i].X - positions[i - 1].X, 2 + 0.2 * (i - 1), 1e-4);
    EXPECT_FALSE(r.GrowthStopped);

    positions.clear();
    PlaceStonesAlongPath(Line(6), {2, 0.5f, 1}, positions, r);
    // Each step loses 0.5 until the next would be 0. From there the step is held at 0.02, which
    // keeps the placement advancing to the end of the path, and GrowthStopped reports it.
    const std::vector<double> steps = {2, 1.5, 1, 0.5, 0.02, 0.02};
    ASSERT_GT(positions.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(positions[i + 1].X - positions[i].X, steps[i], 1e-4) << i;
    EXPECT_TRUE(r.GrowthStopped); // message 3954
    EXPECT_LE(+positions.back().X, 6.002f);
}

TEST(StonesAlongPaths, ListsStopAtTheirCapacity) {
    TRecords positions;
    TStonePlacement r;
    PlaceStonesAlongPath(Line(1e6f), {1, 1, 0}, positions, r);
    EXPECT_TRUE(r.PathTruncated);
    EXPECT_EQ(positions.size(), static_cast<size_t>(kStonePositionCapacity));

    // The list starts three short of full while the path offers 51 stones, so only three fit. This
    // also shows that StonesAlongPaths adds to the stones it is given.
    std::vector<TStone> stones(kStoneCapacity - 3, TStone{0, 0, 1});
    const TStonePlacement full = StonesAlongPaths(Line(100), {2, 1, 1}, stones);
    EXPECT_TRUE(full.ListFull);
    EXPECT_EQ(stones.size(), static_cast<size_t>(kStoneCapacity));

    std::vector<TStone> none;
    EXPECT_TRUE(StonesAlongPaths({{OpMove, 0, 0, 0}}, {2, 1, 1}, none).TooFewRecords);
}

// The plain rule: a stone goes when any later stone is nearer than the distance.
std::vector<float> QuadraticSizes(const std::vector<TStone>& stones, float minDistance) {
    std::vector<float> sizes;
    // Squares are compared in double, and the comparison below is strict, so a pair exactly at the
    // distance stays.
    const double limit = static_cast<double>(minDistance) * minDistance;
    for (size_t i = 0; i < stones.size(); ++i) {
        float size = stones[i].Size;
        for (size_t j = i + 1; j < stones.size(); ++j) {
            const double dx = static_cast<double>(stones[j].X) - stones[i].X;
            const double dy = static_cast<double>(stones[j].Y) - stones[i].Y;
            if (dx * dx + dy * dy < limit) size = -1;
        }
        sizes.push_back(size);
    }
    return sizes;
}

TEST(DropCloseStones, KeepsTheLastOfAChain) {
    // The outer stones are exactly 1 apart, which is not too close. The first goes only because of
    // the middle one, which is itself dropped: a dropped stone still removes those before it.
    std::vector<TStone> row = {{0, 0, 1}, {0.5f, 0, 1}, {1, 0, 1}};
    DropCloseStones(row, 1);
    EXPECT_EQ(+row[0].Size, -1.0f);
    EXPECT_EQ(+row[1].Size, -1.0f);
    EXPECT_EQ(+row[2].Size, 1.0f);
}

TEST(DropCloseStones, GridKeepsTheSameStonesAsAllPairs) {
    struct TCase {
        uint32_t seed;
        int count;
        float span;
        float minDistance;
    };
    const TCase cases[] = {{1, 400, 20, 1},
                           {2, 1500, 30, 0.7f},
                           {3, 800, 5, 0.25f},
                           {4, 300, 1000, 40},
                           {5, 600, -50, 3}};
    for (const TCase& c : cases) {
        TGeneratorRandom random{c.seed};
        std::vector<TStone> stones;
        for (int i = 0; i < c.count; ++i) {
            // Some stones on a grid of the distance itself: distances exactly at the limit.
            const bool onGrid = i % 5 == 0;
            float x = static_cast<float>(RandomFloat(random) * c.span);
            float y = static_cast<float>(RandomFloat(random) * c.span);
            if (onGrid) {
                // With a distance of 0.7, x = 2.4 becomes round(3.43) * 0.7 = 2.1.
                x = std::round(x / c.minDistance) * c.minDistance;
                y = std::round(y / c.minDistance) * c.minDistance;
            }
            stones.push_back({x, y, 1});
        }
        // Must come before DropCloseStones, which overwrites the sizes in place.
        const std::vector<float> expected = QuadraticSizes(stones, c.minDistance);
        DropCloseStones(stones, c.minDistance);
        int removed = 0;
        for (size_t i = 0; i < stones.size(); ++i) {
            ASSERT_EQ(+stones[i].Size, expected[i]) << c.seed << " stone " << i;
            removed += stones[i].Size < 0;
        }
        // Without any removal the comparison above would prove little.
        EXPECT_GT(removed, 0) << c.seed;
        // The small allowance covers rounding in the distance of pairs right at the limit.
        EXPECT_GE(SmallestPairDistance(Kept(stones)), c.minDistance * (1 - 1e-6)) << c.seed;
    }
}

TEST(StoneRaster, SeedZeroIsARegularGridHalfAStepInside) {
    const TRecords box = Polygon({{0, 0}, {20, 0}, {20, 16}, {0, 16}});
    TStoneRasterParams p;
    // The box holds 20 / 2 columns and 16 / 4 rows. Half a step in, x runs 1, 3 to 19 and y runs
    // 2, 6, 10, 14. The first stone is the left one of the top row.
    p.Pitch = 2, p.RowSpacing = 4, p.Seed = 0;
    std::vector<TStone> stones;
    BuildStoneRaster(box, p, stones);
    ASSERT_EQ(stones.size(), 40u); // 10 columns x 4 rows
    for (const TStone& s : stones) {
        const double col = (s.X - 1) / 2, row = (s.Y - 2) / 4;
        EXPECT_NEAR(col, std::round(col), 1e-5);
        EXPECT_NEAR(row, std::round(row), 1e-5) << s.Y;
        EXPECT_TRUE(Inside(box, s.X, s.Y));
    }
    EXPECT_NEAR(SmallestPairDistance(stones), 2, 1e-5);
    EXPECT_FLOAT_EQ(+stones.front().X, 1);
    EXPECT_FLOAT_EQ(+stones.front().Y, 14);
}

TEST(StoneRaster, ScatteredAndTurnedRastersStayInsideAndApart) {
    // A frame: the hole in the middle gets no stones.
    TRecords frame = Polygon({{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    const TRecords hole = Polygon({{10, 10}, {30, 10}, {30, 20}, {10, 20}});
    // The hole begins with its own move, so it stays a separate path, and the even-odd rule makes
    // it a gap whichever way it runs.
    frame.insert(frame.end(), hole.begin(), hole.end());
    struct TCase {
        int16_t seed;
        float angle, pitchFactor, rowFactor;
        bool border;
    };
    const TCase cases[] = {{7, 0, 0.6f, 0.7f, false},
                           {7, 0.5f, 1, 1, true},
                           {0, -1, 1, 1, true},
                           {100, 2, 1.5f, 0.4f, true}};
    for (const TCase& c : cases) {
        TStoneRasterParams p;
        p.Pitch = 1.5f, p.RowSpacing = 1.2f, p.Seed = c.seed, p.Angle = c.angle;
        p.PitchFactor = c.pitchFactor, p.RowFactor = c.rowFactor, p.BorderStones = c.border;
        p.Border = {1.5f, 1, 1};
        std::vector<TStone> stones, again;
        BuildStoneRaster(frame, p, stones);
        BuildStoneRaster(frame, p, again);
        ASSERT_GT(stones.size(), 100u) << c.seed;
        ASSERT_EQ(stones.size(), again.size()); // the same seed, the same stones
        for (size_t i = 0; i < stones.size(); ++i) {
            EXPECT_EQ(+stones[i].X, +again[i].X);
            EXPECT_EQ(+stones[i].Y, +again[i].Y);
        }
        // The minimum distance is promised only after thinning, so the spacing check has to follow
        // this call.
        DropCloseStones(stones, 1.0f);
        const std::vector<TStone> kept = Kept(stones);
        // A border stone lies on the outline itself, where the even-odd test can fall either way,
        // so closeness to the outline is accepted too.
        for (const TStone& s : kept)
            EXPECT_TRUE(Inside(frame, s.X, s.Y) || DistanceToPaths(frame, s.X, s.Y) < 1e-3)
                << s.X << " " << s.Y;
        EXPECT_GE(SmallestPairDistance(kept), 1.0 - 1e-6);
        int onBorder = 0;
        for (const TStone& s : kept) onBorder += DistanceToPaths(frame, s.X, s.Y) < 1e-3;
        // Checked in both directions: border stones must show up in number when asked for, and
        // must not when they are off.
        EXPECT_EQ(onBorder > 20, c.border) << c.seed;
    }
}

TEST(StoneRaster, BoxTurnAndRecordTurn) {
    TExtentsPairH2R box{{0, 0, 0}, {0, 4, 2}};
    // No turn, only a margin of 1 on every side of the box from (0, 0) to (4, 2).
    TurnBoxBounds(box, 0, 1);
    EXPECT_FLOAT_EQ(+box.Min.X, -1);
    EXPECT_FLOAT_EQ(+box.Max.Y, 3);
    TExtentsPairH2R turned{{0, 0, 0}, {0, 4, 2}};
    // The turn is about the centre (2, 1), where the half sizes 2 and 1 swap: X becomes 2 ± 1 and
    // Y becomes 1 ± 2.
    TurnBoxBounds(turned, static_cast<float>(std::acos(0.0)), 0); // a quarter turn
    EXPECT_NEAR(+turned.Min.X, 1, 1e-5);
    EXPECT_NEAR(+turned.Max.X, 3, 1e-5);
    EXPECT_NEAR(+turned.Min.Y, -1, 1e-5);
    EXPECT_NEAR(+turned.Max.Y, 3, 1e-5);

    TRecords r = {{OpMove, 3, 1, 0}, {OpLine, 1, 1, 5}, {OpRectangle, 3, 1, 0}};
    // A positive angle turns counterclockwise: (3, 1) lies 2 to the right of the centre and ends 2
    // above it, at (1, 3). The second record sits on the centre and stays, with its Z kept.
    RotateRecordsAbout(r, 1, 1, static_cast<float>(std::acos(0.0)));
    EXPECT_NEAR(+r[0].X, 1, 1e-5);
    EXPECT_NEAR(+r[0].Y, 3, 1e-5);
    EXPECT_NEAR(+r[1].X, 1, 1e-5);
    EXPECT_EQ(+r[1].Z, 5.0f);
    EXPECT_EQ(+r[2].X, 3.0f); // a size, not a point
}

TEST(StoneMarks, CirclesOfTheDiameterAboutEveryMark) {
    std::vector<TStone> stones = {{1, 2, 1}, {5, -3, -1}, {-4, 7.5f, 1}};
    TRecords marks;
    AppendStoneMarks(stones, marks);
    // The stone of size -1 leaves no mark; the other two give a move and a line at the same point
    // each.
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].Op, OpMove);
    EXPECT_EQ(marks[1].Op, OpLine);
    EXPECT_EQ(+marks[1].X, 1.0f);
    TRecords circles;
    marks.push_back({OpArc, 1, 1, 1}); // anything but a mark is left behind
    CirclesAtMarks(marks, 3, circles);
    std::vector<size_t> starts;
    for (size_t i = 0; i < circles.size(); ++i)
        if (circles[i].Op == OpMove) starts.push_back(i);
    ASSERT_EQ(starts.size(), 2u);
    // The end of the list serves as one more start, so the last circle is bounded like the first.
    starts.push_back(circles.size());
    for (size_t c = 0; c < 2; ++c) {
        const TStone& centre = c == 0 ? stones[0] : stones[2];
        ASSERT_GT(starts[c + 1] - starts[c], 12u);
        for (size_t i = starts[c]; i < starts[c + 1]; ++i)
            EXPECT_NEAR(std::hypot(circles[i].X - centre.X, circles[i].Y - centre.Y), 1.5, 1e-4);
        EXPECT_EQ(+circles[starts[c]].X, +circles[starts[c + 1] - 1].X); // closed
        EXPECT_EQ(+circles[starts[c]].Y, +circles[starts[c + 1] - 1].Y);
    }
}

TEST(StoneMarks, DrillCyclesOrMilledHolesAtTheMarks) {
    TToolRecord tool{};
    tool.FEt = 2, tool.SMX = 0.5f, tool.Sbh = 1, tool.VXY = 1, tool.EVZ = 1;
    TMillFeatureSettings f{};
    f.FirstPlungeFeed = 100, f.RampAngle = 60;
    const TRecords marks = {
        {OpMove, 3, 4, 0}, {OpLine, 3, 4, 0}, {OpMove, -2, 1, 0}, {OpLine, -2, 1, 0}};
    struct TCase {
        float diameter, width;
        bool drilled, tooWide;
    };
    // The path radius is half the diameter less the width. 0.5 - 0.5 = 0 is drilled, 0.25 - 1 is
    // negative and is drilled with TooWide set, and 2 - 0.5 = 1.5 is milled.
    const TCase cases[] = {{1, 0.5f, true, false}, {0.5f, 1, true, true}, {4, 0.5f, false, false}};
    for (const TCase& c : cases) {
        TRecords out;
        const TMarkHoles r = HolesAtMarks(marks, tool, c.width, c.diameter, f, out);
        EXPECT_EQ(r.TooWide, c.tooWide);
        EXPECT_FALSE(r.CycleCut);
        ASSERT_FALSE(out.empty());
        // Negative in the too wide case, but used only for milled holes; drilled points must lie
        // on the mark itself.
        const double radius = c.diameter / 2.0 - c.width;
        float deepest = 0;
        for (const TVectorRecord& p : out) {
            if (p.Op != OpLine && p.Op != OpLine3D && p.Op != OpMove) continue;
            // Every point belongs to one of the holes and stays within its path radius.
            const double d = std::min(std::hypot(p.X - 3, p.Y - 4), std::hypot(p.X + 2, p.Y - 1));
            EXPECT_LE(d, c.drilled ? 1e-5 : radius + 1e-4);
            // Depth counts as positive Z, so the largest value is the deepest point.
            deepest = std::max(deepest, +p.Z);
        }
        EXPECT_NEAR(deepest, 2, 1e-5); // down to the cutting depth
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
