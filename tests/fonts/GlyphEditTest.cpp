// The font editor's engines on single glyphs: extents and ink with curves, moving, scaling and
// re-measuring, the start offset's snap list, the descriptions, the width check, reversing
// paths, the sense of contours and the arc rounding filter.
#include "fonts/editor/ArcRounding.h"
#include "fonts/editor/GlyphDirection.h"
#include "fonts/editor/GlyphWork.h"
#include "platform/Geometry.h"
#include "tests/fonts/FontFixtures.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class GlyphEdit : public FontTest {};

// A closed polygon as a glyph path: a move to the first point, lines to the others and back.
TGlyph Polygon(std::initializer_list<std::pair<float, float>> pts) {
    TGlyph g;
    for (const auto& [x, y] : pts) g.push_back(Rec(g.empty() ? OpMove : OpLine, x, y));
    g.push_back(Rec(OpLine, pts.begin()->first, pts.begin()->second));
    return g;
}
TGlyph Square(float x0, float y0, float x1, float y1, bool ccw) {
    return ccw ? Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
               : Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}
TGlyph Join(TGlyph a, const TGlyph& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Twice the signed area of the polygon through the points of a path (positive: counter-clockwise).
double SignedArea(const TGlyph& g, size_t first, size_t end) {
    double a = 0;
    for (size_t k = first + 1; k < end; ++k)
        a += static_cast<double>(g[k - 1].X) * g[k].Y - static_cast<double>(g[k].X) * g[k - 1].Y;
    return a;
}

TEST_F(GlyphEdit, ExtentsCountWhatIsDrawnWithItsCurves) {
    // Empty: the start values stay.
    TExtentsPairH2R e = GlyphExtents({});
    EXPECT_EQ(+e.Min.X, 900.0f);
    EXPECT_EQ(+e.Max.X, -900.0f);
    // A full circle of radius 2 about (5, 5) from its rightmost point: 3..7 both ways.
    e = GlyphExtents({Rec(OpMove, 7, 5), Rec(OpArc, 2, 0, 2 * kPiF)});
    EXPECT_NEAR(+e.Min.X, 3, 0.01);
    EXPECT_NEAR(+e.Max.X, 7, 0.01);
    EXPECT_NEAR(+e.Min.Y, 3, 0.01);
    EXPECT_NEAR(+e.Max.Y, 7, 0.01);
    // A Bezier's control points reach far out; the curve stays inside their hull, well within.
    e = GlyphExtents({Rec(OpMove, 0, 0), Rec(OpBezier1, 0, 20), Rec(OpBezier2, 10, 20),
                      Rec(OpBezierEnd, 10, 0)});
    EXPECT_NEAR(+e.Max.Y, 15, 0.1); // 3/4 of the control height
    EXPECT_NEAR(+e.Min.X, 0, 1e-4);
    EXPECT_NEAR(+e.Max.X, 10, 1e-4);
    // A move alone draws nothing.
    e = GlyphExtents({Rec(OpMove, -50, 0), Rec(OpMove, 1, 1), Rec(OpLine, 2, 3)});
    EXPECT_EQ(+e.Min.X, 1.0f);
    EXPECT_EQ(+e.Max.Y, 3.0f);
}

TEST_F(GlyphEdit, ShiftScaleAndRemeasureMoveThePointsAndKeepTheShape) {
    const TGlyph base = {Rec(OpMove, 2, 0), Rec(OpLine, 2, 10), Rec(OpArc, 1.5f, 0, kPiF),
                         Rec(OpLine, 4, 4)};
    TGlyph g = base;
    ShiftGlyphX(g, 0.5f);
    EXPECT_FLOAT_EQ(+g[0].X, 1.5f);
    EXPECT_FLOAT_EQ(+g[1].Y, 10.0f);
    EXPECT_FLOAT_EQ(+g[2].X, 1.5f); // the radius
    g = base;
    ScaleGlyph(g, 1, 2);
    EXPECT_FLOAT_EQ(+g[1].X, 4.0f);
    EXPECT_FLOAT_EQ(+g[1].Y, 22.0f); // (10 + 1) x 2
    EXPECT_FLOAT_EQ(+g[2].X, 3.0f);
    EXPECT_FLOAT_EQ(+g[2].Y, 0.0f); // angles stay
    // Re-measuring: the half circle from (2, 10) reaches X -1 on its way; that becomes 0.
    g = base;
    const float width = MeasureAndMoveGlyph(g);
    const TExtentsPairH2R e = GlyphExtents(g);
    EXPECT_NEAR(+e.Min.X, 0, 1e-3);
    EXPECT_NEAR(width, e.Max.X - e.Min.X, 1e-3);
    EXPECT_NEAR(width, 5, 0.01); // from -1 to 4
    TGlyph one = {Rec(OpMove, 3, 3)};
    EXPECT_EQ(MeasureAndMoveGlyph(one), 0.0f);
}

TEST_F(GlyphEdit, TheStartOffsetSnapsToPointsAndArcEnds) {
    const TGlyph g = {Rec(OpMove, 0.4f, 0), Rec(OpLine, 3, 0),    Rec(OpArc, 1, -kPiF / 2, kPiF),
                      Rec(OpBezier1, 9, 9), Rec(OpBezier2, 9, 9), Rec(OpBezierEnd, 6, 1)};
    const std::vector<float> list = GlyphSnapList(g);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NEAR(list[2], 3.0f, 1e-5); // the half circle ends above where it started
    struct Case {
        float mouse, snapped;
    } cases[] = {{0.3f, 0.4f}, {0.5f, 0.4f}, {5.0f, 6.0f}, {2.9f, 3.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(NearestSnap(list, c.mouse), c.snapped) << c.mouse;
    EXPECT_FLOAT_EQ(NearestSnap({}, 1.25f), 1.25f);
    // At most 10000 points are offered.
    TGlyph many(12000, Rec(OpLine, 1, 1));
    EXPECT_EQ(GlyphSnapList(many).size(), 10000u);
}

TEST_F(GlyphEdit, DescriptionsAndWidthChecks) {
    EXPECT_EQ(CharacterDescription('A').str(), "065  \"A\"    ");
    EXPECT_EQ(CharacterDescription(32).str(), "032  \"SPACE\"");
    EXPECT_EQ(CharacterDescription(200).str().substr(0, 5), "200  ");
    struct Case {
        float width;
        bool fits;
    } cases[] = {{0, true},     {6.02f, true},   {655.35f, true}, {-0.01f, false},
                 {-300, false}, {655.4f, false}, {NAN, false},    {INFINITY, false}};
    for (const Case& c : cases) EXPECT_EQ(CharWidthFits(c.width), c.fits) << c.width;
}

TEST_F(GlyphEdit, ReversingLinesAndCurvesTurnsEveryPathAndTwiceGivesItBack) {
    const TGlyph g =
        Join(Square(0, 0, 4, 4, true),
             {Rec(OpMove, 0, 5), Rec(OpBezier1, 1, 6), Rec(OpBezier2, 2, 6), Rec(OpBezierEnd, 3, 5),
              Rec(OpLine, 4, 5), Rec(OpSplinePoint, 5, 6), Rec(OpSplineEnd, 6, 5)});
    const auto once = ReverseGlyphRecords(g);
    ASSERT_TRUE(once);
    ASSERT_EQ(once->size(), g.size());
    // The curve path comes first now, from its old end; the Bezier runs from (3, 5) back.
    const TGlyph& r = *once;
    EXPECT_EQ(+r[0].Op, OpMove);
    EXPECT_FLOAT_EQ(+r[0].X, 6);
    EXPECT_EQ(+r[1].Op, OpSplinePoint);
    EXPECT_EQ(+r[2].Op, OpSplineEnd);
    EXPECT_EQ(+r[3].Op, OpLine);
    EXPECT_FLOAT_EQ(+r[3].X, 3);
    EXPECT_EQ(+r[4].Op, OpBezier1);
    EXPECT_FLOAT_EQ(+r[4].X, 2);
    EXPECT_EQ(+r[5].Op, OpBezier2);
    EXPECT_EQ(+r[6].Op, OpBezierEnd);
    EXPECT_FLOAT_EQ(+r[6].X, 0);
    // The square now runs clockwise.
    EXPECT_LT(SignedArea(r, 7, r.size()), 0);
    const auto twice = ReverseGlyphRecords(r);
    ASSERT_TRUE(twice);
    ASSERT_EQ(twice->size(), g.size());
    for (size_t k = 0; k < g.size(); ++k) {
        EXPECT_EQ(+(*twice)[k].Op, +g[k].Op) << k;
        EXPECT_FLOAT_EQ(+(*twice)[k].X, g[k].X) << k;
        EXPECT_FLOAT_EQ(+(*twice)[k].Y, g[k].Y) << k;
    }
    // Arcs and smooth curves cannot be turned record by record.
    EXPECT_FALSE(ReverseGlyphRecords({Rec(OpMove, 1, 0), Rec(OpArc, 1, 0, kPiF)}));
    EXPECT_FALSE(ReverseGlyphRecords({Rec(OpMove, 0, 0), Rec(OpSmooth, 1, 1)}));
}

TEST_F(GlyphEdit, AnArcCharacterIsReversedThroughFittedArcs) {
    // A circle of radius 3 about (5, 5), counter-clockwise.
    SaveGlyphFile("G.TMP", {Rec(OpMove, 8, 5), Rec(OpArc, 3, 0, 2 * kPiF)});
    ReverseGlyphPaths("G.TMP");
    const TGlyph g = LoadGlyphFile("G.TMP");
    ASSERT_GE(g.size(), 2u);
    // Walk it: every point lies on the circle, and it now runs clockwise.
    TVectorRecord pen = g[0];
    double turn = 0;
    for (size_t k = 1; k < g.size(); ++k) {
        if (g[k].Op == OpArc) {
            EXPECT_NEAR(+g[k].X, 3, 0.05);
            turn += g[k].Z;
            pen = ArcEndPoint(pen, g[k].X, g[k].Y, g[k].Z);
        } else {
            const double a0 = std::atan2(pen.Y - 5, pen.X - 5),
                         a1 = std::atan2(g[k].Y - 5, g[k].X - 5);
            turn += std::remainder(a1 - a0, 2 * kPiF);
            pen = g[k];
        }
        EXPECT_NEAR(std::hypot(pen.X - 5, pen.Y - 5), 3, 0.05) << k;
    }
    EXPECT_NEAR(turn, -2 * kPiF, 0.1);
}

TEST_F(GlyphEdit, ContoursAgainstTheRuleAreFound) {
    auto contour = [](const TGlyph& g) {
        TContour c;
        for (const TVectorRecord& r : g) c.push_back({r.X, r.Y});
        return c;
    };
    const TContour outerCcw = contour(Square(0, 0, 10, 10, true)),
                   outerCw = contour(Square(0, 0, 10, 10, false)),
                   holeCw = contour(Square(3, 3, 7, 7, false)),
                   holeCcw = contour(Square(3, 3, 7, 7, true));
    TContour open = outerCcw;
    open.pop_back();
    open.pop_back();
    const TContour triangle = {{0, 0}, {5, 0}, {0, 0}};
    struct Case {
        const char* what;
        std::vector<TContour> contours;
        std::vector<bool> flags;
    } cases[] = {
        {"an O by the rule", {outerCcw, holeCw}, {false, false}},
        {"an O the wrong way round", {outerCw, holeCcw}, {true, true}},
        {"only the hole wrong", {outerCcw, holeCcw}, {false, true}},
        {"only the outer contour wrong", {outerCw, holeCw}, {true, false}},
        {"a clockwise outer contour alone", {outerCw}, {true}},
        {"an open path", {open}, {false}},
        {"three points", {triangle}, {false}},
        // A vertex on the middle line: the line moves off it and the answer stays.
        {"a diamond", {{{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}}}, {false}},
    };
    for (const Case& c : cases) EXPECT_EQ(ContoursAgainstRule(c.contours), c.flags) << c.what;
}

TEST_F(GlyphEdit, OrientingTurnsOnlyTheContoursThatAreWrong) {
    struct Case {
        const char* what;
        bool outerCcw, holeCcw;
        bool changed;
    } cases[] = {{"right", true, false, false},
                 {"both wrong", false, true, true},
                 {"only the hole wrong", true, true, true},
                 {"only the outer contour wrong", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TGlyph before = Join(Square(0, 0, 10, 10, c.outerCcw), Square(3, 3, 7, 7, c.holeCcw));
        SaveGlyphFile("O.TMP", before);
        EXPECT_EQ(OrientGlyphFile("O.TMP"), c.changed);
        const TGlyph after = LoadGlyphFile("O.TMP");
        ASSERT_EQ(after.size(), before.size());
        EXPECT_GT(SignedArea(after, 0, 5), 0) << "outer contour counter-clockwise";
        EXPECT_LT(SignedArea(after, 5, 10), 0) << "hole clockwise";
        // A contour that was right is left exactly as it was.
        if (c.outerCcw) {
            for (size_t k = 0; k < 5; ++k) EXPECT_EQ(+after[k].X, +before[k].X);
        }
        if (!c.holeCcw) {
            for (size_t k = 5; k < 10; ++k) EXPECT_EQ(+after[k].Y, +before[k].Y);
        }
    }
}

TEST_F(GlyphEdit, ArcsAreRoundedToHundredths) {
    const float deg = kPiF / 180;
    struct Case {
        float radius, start, sweep;        // radians for the angles
        float radius2, startDeg, sweepDeg; // expected
    } cases[] = {{2.346f, 0, 90.004f * deg, 2.35f, 0, 90.0f},
                 {1, 10.2345f * deg, -45.678f * deg, 1, 10.23f, -45.67f},
                 {0.5f, 0, 89.9995f * deg, 0.5f, 0, 90.0f}};
    for (const Case& c : cases) {
        const TVectorRecord r = RoundGlyphArc(Rec(OpArc, c.radius, c.start, c.sweep));
        EXPECT_NEAR(+r.X, c.radius2, 1e-6);
        EXPECT_NEAR(r.Y / deg, c.startDeg, 1e-4);
        EXPECT_NEAR(r.Z / deg, c.sweepDeg, 1e-4);
    }
}

TEST_F(GlyphEdit, TheRoundingFilterDropsRepeatsAndClosesSmallGaps) {
    // A quarter circle of radius 2 from (2, 0) to (0, 2), then back to the start.
    auto path = [](float endGapX, bool repeatEnd) {
        const TVectorRecord end = ArcEndPoint(Rec(OpLine, 2, 0), 2, 0, kPiF / 2);
        TGlyph g = {Rec(OpMove, 0 + endGapX, 2), Rec(OpLine, 2, 0), Rec(OpArc, 2, 0, kPiF / 2)};
        if (repeatEnd) g.push_back(Rec(OpLine, end.X + 0.002f, end.Y));
        return g;
    };
    // The line that repeats the arc's end is dropped; the path start 0.015 away gets a closing
    // line; one at the arc's end exactly does not.
    const TGlyph gap = RoundGlyphArcRecords(path(0.015f, true));
    ASSERT_EQ(gap.size(), 4u);
    EXPECT_EQ(+gap[2].Op, OpArc);
    EXPECT_EQ(+gap[3].Op, OpLine);
    EXPECT_FLOAT_EQ(+gap[3].X, 0.015f);
    EXPECT_FLOAT_EQ(+gap[3].Y, 2.0f);
    const TGlyph exact = RoundGlyphArcRecords(path(0, true));
    EXPECT_EQ(exact.size(), 3u);
    // A line that goes on from the arc stays.
    TGlyph on = path(0, false);
    on.push_back(Rec(OpLine, -3, 2));
    EXPECT_EQ(RoundGlyphArcRecords(on).size(), 4u);
    // An arc at the end of the file is written rounded.
    const TGlyph last = RoundGlyphArcRecords({Rec(OpMove, 2, 0), Rec(OpArc, 2.004f, 0, 1)});
    ASSERT_EQ(last.size(), 2u);
    EXPECT_FLOAT_EQ(+last[1].X, 2.0f);
    // Through files: appended to the target.
    SaveGlyphFile("A.TMP", path(0.015f, true));
    SaveGlyphFile("B.TMP", {Rec(OpMove, 9, 9)});
    RoundGlyphArcs("A.TMP", "B.TMP");
    EXPECT_EQ(LoadGlyphFile("B.TMP").size(), 5u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
