// Block clearing: each group of contours (an outer contour with its holes) gets its own pattern,
// cut back to the inside of the group; pieces of a meander close together are joined again.
#include "relief/machining/BlockClearing.h"
#include "kernel/paths/Trochoids.h"
#include "tests/relief/ReliefPatternGeometry.h"
#include "tests/support/Session.h"
#include "vectordata/DrawingIo.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecords = std::vector<TVectorRecord>;

void AddRectangle(TRecords& r, float x0, float y0, float x1, float y1) {
    r.push_back({OpMove, x0, y0, 0});
    r.push_back({OpLine, x1, y0, 0});
    r.push_back({OpLine, x1, y1, 0});
    r.push_back({OpLine, x0, y1, 0});
    r.push_back({OpLine, x0, y0, 0});
}

bool InRect(double x, double y, const TPatternArea& a, double tol = 1e-3) {
    return x >= a.Xmin - tol && x <= a.Xmax + tol && y >= a.Ymin - tol && y <= a.Ymax + tol;
}

class BlockClearing : public SessionTest {
  protected:
    std::string P(const char* name) const { return Path(name).string(); }
    TPatternError Clear(const TRecords& contours, char letter, char direction, float step,
                        float angleStep = 0) {
        EXPECT_TRUE(SaveRecords(P("STORE.TMP"), contours, false));
        const std::string g6 = P("G6.TMP"), g7 = P("G7.TMP"), g9 = P("G9.TMP"), g10 = P("G10.TMP");
        const TBlockClearingFiles files{g6, g7, g9, g10};
        return ClearReliefBlocks(P("STORE.TMP"), letter, direction, P("PAT.TMP"), 1.5f * step,
                                 angleStep, step, files, none);
    }
    TRecords Pattern() const { return Load("PAT.TMP"); }
    TRecords Load(const char* name) const {
        TRecords r;
        EXPECT_TRUE(LoadRecords(P(name), r));
        return r;
    }
    TNoProgress none;
};

TEST_F(BlockClearing, EachLetterCoversTheContourAndStaysInside) {
    const TPatternArea box{2, 1, 22, 13};
    TRecords contours;
    AddRectangle(contours, box.Xmin, box.Ymin, box.Xmax, box.Ymax);
    // The meander and the rings start on the group's bounds grown by 0.01, and the spiral on
    // the circle through their corners: the contour cuts the outermost pass away where it lies
    // outside, so along the contour the nearest kept pass may lie up to a step in (at a corner
    // sqrt(2) steps); a step inside, half a step, or (2 - sqrt(2)) of a step between nested
    // corners, and 0.7 of a step inside the first turn of a spiral that starts half a step out.
    struct TCase {
        char letter, direction;
        float angleStep;
        double bound;
    };
    const TCase cases[] = {{'G', 'A', 0, 0.52},
                           {'Q', 'A', 0, 0.6},
                           {'Q', 'I', 0, 0.6},
                           {'q', 'A', 0, 0.52},
                           {'q', 'I', 0.1f, 0.7}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + c.direction);
        ASSERT_EQ(Clear(contours, c.letter, c.direction, 1, c.angleStep), TPatternError::None);
        const TRecords r = Pattern();
        ASSERT_FALSE(r.empty());
        for (const TSeg& s : PatternSegments(r)) {
            EXPECT_TRUE(InRect(s.x0, s.y0, box));
            EXPECT_TRUE(InRect(s.x1, s.y1, box));
        }
        EXPECT_LE(WorstCoverage(r, box, [&](double x, double y) { return InRect(x, y, box, -1); }),
                  c.bound);
        EXPECT_LE(WorstCoverage(r, box), std::sqrt(2.0) + 0.02);
    }
    // The meander over one rectangle is one pass.
    ASSERT_EQ(Clear(contours, 'G', 'A', 1), TPatternError::None);
    EXPECT_EQ(PassCount(Pattern()), 1);
}

TEST_F(BlockClearing, HolesAreLeftOutAndNarrowGapsJoined) {
    struct TCase {
        float holeWidth;
        bool onePass;
    };
    for (const TCase c : {TCase{6, false}, TCase{1.2f, true}}) {
        SCOPED_TRACE(c.holeWidth);
        const TPatternArea outer{0, 0, 20, 10};
        const TPatternArea hole{10 - c.holeWidth / 2, 2.5f, 10 + c.holeWidth / 2, 7.5f};
        TRecords contours;
        AddRectangle(contours, outer.Xmin, outer.Ymin, outer.Xmax, outer.Ymax);
        AddRectangle(contours, hole.Xmin, hole.Ymin, hole.Xmax, hole.Ymax);
        ASSERT_EQ(Clear(contours, 'G', 'A', 1), TPatternError::None);
        const TRecords r = Pattern();
        // Away from the joins, nothing of the pattern runs through the hole.
        if (!c.onePass)
            for (const TSeg& s : PatternSegments(r)) {
                const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
                EXPECT_FALSE(InRect(mx, my, hole, -1e-3)) << mx << " " << my;
            }
        // The ring between the contours is covered.
        EXPECT_LE(WorstCoverage(r, outer, [&](double x, double y) { return !InRect(x, y, hole); }),
                  1.02);
        EXPECT_EQ(PassCount(r) == 1, c.onePass);
    }
}

TEST_F(BlockClearing, SeparateContoursAreClearedOneAfterTheOther) {
    TRecords contours;
    const TPatternArea left{0, 0, 8, 8}, right{20, 0, 28, 6};
    AddRectangle(contours, left.Xmin, left.Ymin, left.Xmax, left.Ymax);
    AddRectangle(contours, right.Xmin, right.Ymin, right.Xmax, right.Ymax);
    // An island inside a hole is a group of its own.
    AddRectangle(contours, 2, 2, 6, 6);
    AddRectangle(contours, 3, 3, 5, 5);
    ASSERT_EQ(Clear(contours, 'Q', 'A', 1), TPatternError::None);
    const TRecords r = Pattern();
    for (const TSeg& s : PatternSegments(r)) {
        const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
        EXPECT_TRUE(InRect(mx, my, left) || InRect(mx, my, right));
        EXPECT_FALSE(InRect(mx, my, {2, 2, 6, 6}, -1e-3) && !InRect(mx, my, {3, 3, 5, 5}));
    }
    EXPECT_LE(WorstCoverage(r, right), std::sqrt(2.0) + 0.02);
    EXPECT_LE(WorstCoverage(r, {3, 3, 5, 5}), std::sqrt(2.0) + 0.02);
    int groupEnds = 0;
    for (const TVectorRecord& g : Load("G6.TMP")) groupEnds += g.Op == 128;
    EXPECT_EQ(groupEnds, 3);
}

TEST_F(BlockClearing, TheSpiralOfASquareStartsOnTheCircleThroughItsCorners) {
    TRecords contours;
    AddRectangle(contours, 0, 0, 10, 10);
    ASSERT_EQ(Clear(contours, 'q', 'A', 1, 0.05f), TPatternError::None);
    // The split (uncut) pattern still holds the outer circle.
    double farthest = 0;
    for (const TVectorRecord& p : Load("G10.TMP"))
        if (p.Op == OpLine || p.Op == OpMove)
            farthest = std::max(farthest, std::hypot(p.X - 5.0, p.Y - 5.0));
    EXPECT_NEAR(farthest, 5 * std::sqrt(2.0), 1e-3);
}

TEST_F(BlockClearing, TheVortexPathFollowsTheOuterContourInside) {
    TRecords rectangle;
    AddRectangle(rectangle, 2, 1, 22, 13);
    const TRecords ell{{OpMove, 0, 0, 0}, {OpLine, 15, 0, 0}, {OpLine, 15, 5, 0},
                       {OpLine, 5, 5, 0}, {OpLine, 5, 12, 0}, {OpLine, 0, 12, 0},
                       {OpLine, 0, 0, 0}};
    const TPatternArea ellParts[] = {{0, 0, 15, 5}, {0, 0, 5, 12}};
    // A hole in the rectangle does not take the loops: they follow the outer contour.
    TRecords withHole = rectangle;
    AddRectangle(withHole, 10, 6, 11, 7);
    struct TCase {
        const TRecords* contours;
        const TRecords* outer;
    };
    for (const TCase c :
         {TCase{&rectangle, &rectangle}, TCase{&ell, &ell}, TCase{&withHole, &rectangle}})
        for (char letter : {'U', 'u'}) {
            SCOPED_TRACE(std::to_string(c.contours->size()) + letter);
            ASSERT_EQ(Clear(*c.contours, letter, 'I', 1), TPatternError::None);
            const TRecords r = Pattern();
            // The whole vortex path of the outer contour, one pass, nothing clipped away.
            TRecords whole;
            ASSERT_EQ(VortexMillContour(c.outer->data(), static_cast<int32_t>(c.outer->size()),
                                        whole, 0, 0.1f, 1, letter == 'U' ? 1 : -1),
                      TTrochoidError::None);
            // The group's contour may start elsewhere and run the other way: a point either way.
            ASSERT_NEAR(static_cast<double>(r.size()), static_cast<double>(whole.size()), 2);
            EXPECT_EQ(PassCount(r), 1);
            for (const TVectorRecord& p : r) {
                EXPECT_TRUE(p.Op == OpLine || p.Op == OpMove);
                EXPECT_EQ(+p.Z, 0);
                const bool inside = c.outer == &rectangle
                                        ? InRect(p.X, p.Y, {2, 1, 22, 13}, -0.09)
                                        : InRect(p.X, p.Y, ellParts[0], -0.09) ||
                                              InRect(p.X, p.Y, ellParts[1], -0.09);
                EXPECT_TRUE(inside) << p.X << " " << p.Y;
            }
            // From the outside in, the same path runs the other way round as one pass.
            ASSERT_EQ(Clear(*c.contours, letter, 'A', 1), TPatternError::None);
            const TRecords reversed = Pattern();
            ASSERT_EQ(reversed.size(), r.size());
            EXPECT_EQ(PassCount(reversed), 1);
            for (size_t i = 0; i < r.size(); ++i) {
                EXPECT_FLOAT_EQ(+reversed[i].X, +r[r.size() - 1 - i].X);
                EXPECT_FLOAT_EQ(+reversed[i].Y, +r[r.size() - 1 - i].Y);
            }
        }
}

TEST_F(BlockClearing, NothingToClearLeavesThePatternAsItWas) {
    const TRecords old{{OpMove, 1, 1, 0}, {OpLine, 2, 2, 0}};
    ASSERT_TRUE(SaveRecords(P("PAT.TMP"), old, false));
    const TRecords three{{OpMove, 0, 0, 0}, {OpLine, 1, 0, 0}, {OpLine, 1, 1, 0}};
    for (char letter : {'G', 'U', 'u'}) {
        EXPECT_EQ(Clear(three, letter, 'A', 1), TPatternError::TooFewContours);
        EXPECT_TRUE(SameRecords(Pattern(), old));
    }
    // A group narrower than a step gives no rings from the middle: an empty pattern.
    TRecords narrow;
    AddRectangle(narrow, 0, 0, 0.5f, 10);
    EXPECT_EQ(Clear(narrow, 'Q', 'I', 1), TPatternError::None);
    EXPECT_TRUE(Pattern().empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
