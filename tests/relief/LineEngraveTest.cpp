// The line engraving's record pieces: the settings check, the Z steps, spline paths through
// control points and their rebuild, freehand strokes joined into one path, point picking and
// moving, and the re-edited object moved to the end of the layer.
#include "tests/relief/GeneratorGrids.h"

#include "relief/generators/LineEngrave.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(LineEngrave, SettingsANewObjectMustNotStartFromAreRefused) {
    struct TCase {
        float current, max, min, step;
        bool usable;
    };
    const TCase cases[] = {
        {0.2f, 10, 0, 0.1f, true},    {0, 100, 0, 0.01f, true},  {-0.1f, 10, 0, 0.1f, false},
        {NAN, 10, 0, 0.1f, false},    {0.2f, 1, 2, 0.1f, false}, {0.2f, 101, 0, 0.1f, false},
        {0.2f, 10, 0, 0.009f, false},
    };
    for (const TCase& c : cases) {
        TLineEngraveSettings s;
        s.CurrentZ = c.current, s.ZMax = c.max, s.ZMin = c.min, s.ZStep = c.step;
        EXPECT_EQ(LineEngraveSettingsUsable(s), c.usable) << c.current << " " << c.max;
    }
    EXPECT_TRUE(LineEngraveSettingsUsable(TLineEngraveSettings{}));
    EXPECT_EQ(TLineEngraveSettings{}.Profile.view(), "#Rad003.000");
}

TEST(LineEngrave, F3AndF4StepTheZWithinItsLimits) {
    TLineEngraveSettings s;
    s.ZMin = 0, s.ZMax = 1, s.ZStep = 0.25f;
    s.CurrentZ = 0.5f;
    EXPECT_FLOAT_EQ(StepLineZ(s, 1), 0.75f);
    EXPECT_FLOAT_EQ(StepLineZ(s, -1), 0.25f);
    s.CurrentZ = 1;
    EXPECT_FLOAT_EQ(StepLineZ(s, 1), 1); // at the maximum: unchanged
    s.CurrentZ = 0;
    EXPECT_FLOAT_EQ(StepLineZ(s, -1), 0); // at the minimum: unchanged
    EXPECT_FLOAT_EQ(ClampLineZ(s, 7), 1);
    EXPECT_FLOAT_EQ(ClampLineZ(s, -7), 0);
}

// The distance from (x, y) to the polyline through the points.
double PolylineDistance(const std::vector<TVectorRecord>& p, double x, double y) {
    std::vector<TVectorRecord> lines;
    for (size_t i = 0; i < p.size(); ++i) lines.push_back(Rec(i ? OpLine : OpMove, p[i].X, p[i].Y));
    return SegmentDistance(lines, x, y);
}

TEST(LineEngrave, ASplinePassesThroughItsControlPointsWithTheirZ) {
    const std::vector<TVectorRecord> c = {Rec(OpLine, 0, 0, 0.2f), Rec(OpLine, 10, 0, 0.4f),
                                          Rec(OpLine, 20, 5, 0.4f), Rec(OpLine, 30, 5, 1.0f),
                                          Rec(OpLine, 40, 0, 0.6f)};
    const int16_t n = 20;
    const std::vector<TVectorRecord> r = LineSplineRecords(c, n);
    // Start, first point and its control record, then n points and a control record a span.
    ASSERT_EQ(r.size(), 3 + 4 * size_t(n + 1));
    EXPECT_EQ(+r[0].Op, OpMove);
    EXPECT_EQ(+r[0].Z, 0);
    EXPECT_EQ(+r[1].Op, OpLine3D);
    EXPECT_TRUE(IsLineControlRecord(r[2]));
    for (size_t s = 0; s < 4; ++s) {
        const TVectorRecord& end = r[3 + s * (n + 1) + n - 1];
        const TVectorRecord& control = r[3 + s * (n + 1) + n];
        EXPECT_TRUE(IsLineControlRecord(control)) << s;
        EXPECT_EQ(+control.X, +c[s + 1].X);
        EXPECT_EQ(+control.Z, +c[s + 1].Z);
        // The span ends at its control point, with its Z.
        EXPECT_NEAR(end.X, c[s + 1].X, 1e-3) << s;
        EXPECT_NEAR(end.Y, c[s + 1].Y, 1e-3) << s;
        EXPECT_NEAR(end.Z, c[s + 1].Z, 1e-3) << s;
    }
    // The curve stays close to the control polygon; a straight span's middle is on its chord.
    for (const TVectorRecord& p : r) EXPECT_LT(PolylineDistance(c, p.X, p.Y), 2.0) << p.X;
    const std::vector<TVectorRecord> two = LineSplineRecords({c[0], c[1]}, n);
    ASSERT_EQ(two.size(), 3 + size_t(n + 1));
    for (const TVectorRecord& p : two) EXPECT_NEAR(p.Y, 0, 1e-4);
    EXPECT_EQ(LineSplineRecords({c[0]}, n).size(), 3u);
}

TEST(LineEngrave, ASplineIsRebuiltFromItsStartAndControlRecords) {
    const std::vector<TVectorRecord> c = {Rec(OpLine, 0, 0, 0.2f), Rec(OpLine, 10, 3, 0.4f),
                                          Rec(OpLine, 20, 0, 0.3f), Rec(OpLine, 25, 8, 0.5f)};
    std::vector<TVectorRecord> path = LineSplineRecords(c, 30);
    path[0].Z = -1007; // the object's number
    const std::vector<TVectorRecord> controls = SplineControlsOnly(path);
    ASSERT_EQ(controls.size(), 1 + c.size());
    const std::vector<TVectorRecord> again = RebuildSplinePaths(controls, 30);
    ASSERT_EQ(again.size(), path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(+again[i].Op, +path[i].Op) << i;
        EXPECT_NEAR(again[i].X, path[i].X, 1e-5) << i;
        EXPECT_NEAR(again[i].Z, path[i].Z, 1e-5) << i;
    }
    EXPECT_EQ(LineSplineSpanPoints(5), 20);
    EXPECT_EQ(LineSplineSpanPoints(200), 80);
    // The sweep's records: the curve points alone.
    const std::vector<TVectorRecord> swept = WithoutControlRecords(path);
    EXPECT_EQ(swept.size(), path.size() - c.size());
    for (const TVectorRecord& r : swept) EXPECT_NE(+r.Op, OpLine);
}

TEST(LineEngrave, FreehandStrokesFormOnePathJoinedByPenUpMarks) {
    std::vector<TVectorRecord> out;
    AppendFreehandStroke(out, {Rec(OpMove, 0, 0, 0.3f), Rec(OpLine3D, 1, 0, 0.3f)});
    AppendFreehandStroke(out, {Rec(OpMove, 5, 5, 0.5f), Rec(OpLine3D, 6, 5, 0.6f)});
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(+out[0].Op, OpMove);
    EXPECT_EQ(+out[1].Op, OpLine3D);
    EXPECT_EQ(+out[1].Z, 0.3f);
    EXPECT_EQ(+out[3].Op, OpLine); // the join: a pen-up mark, no control point
    EXPECT_LE(+out[3].Z, -10000);
    EXPECT_FALSE(IsLineControlRecord(out[3]));
    EXPECT_EQ(+out[4].X, 5);
    EXPECT_EQ(+out[5].Z, 0.6f);
    // The sweep keeps the join: it is read as a move there.
    EXPECT_EQ(WithoutControlRecords(out).size(), out.size());
}

TEST(LineEngrave, TheNearestPointMovesWithThePathsStart) {
    std::vector<TVectorRecord> r = {Rec(OpMove, 0, 0, -1003), Rec(OpLine3D, 0, 0, 0.2f),
                                    Rec(OpLine3D, 10, 0, 0.3f), Rec(OpLine, 20, 0, -10000),
                                    Rec(OpLine3D, 20, 0, 0.4f)};
    EXPECT_EQ(NearestLinePoint(r, 1, 1), 1);
    EXPECT_EQ(NearestLinePoint(r, 19, 0), 4); // the pen-up mark is no point of its own
    EXPECT_EQ(NearestLinePoint({}, 0, 0), -1);
    MoveLinePoint(r, 1, 2, 3);
    EXPECT_EQ(+r[0].X, 2);
    EXPECT_EQ(+r[0].Y, 3);
    EXPECT_EQ(+r[0].Z, -1003);
    MoveLinePoint(r, 4, 21, 1); // the mark before it goes along
    EXPECT_EQ(+r[3].X, 21);
    MoveLinePoint(r, 2, 11, 1); // an inner point alone
    EXPECT_EQ(+r[1].X, 2);
    EXPECT_EQ(+r[2].X, 11);
}

TEST(LineEngrave, AReEditedObjectMovesWholeToTheLayersEnd) {
    // Object 1 in two runs round object 2.
    const std::vector<TVectorRecord> layer = {Rec(OpMove, 0, 0, -1001), Rec(OpLine3D, 1, 0, 0.1f),
                                              Rec(OpMove, 5, 5, -1002), Rec(OpLine3D, 6, 5),
                                              Rec(OpMove, 9, 9, -1001), Rec(OpLine3D, 9, 8, 0.1f)};
    const std::vector<TVectorRecord> edited = {Rec(OpMove, 0, 1, -1001), Rec(OpLine3D, 2, 1, 0.5f)};
    const std::vector<TVectorRecord> out = MoveObjectToLayerEnd(layer, edited);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(+out[0].Z, -1002);
    EXPECT_EQ(+out[2].Z, -1001);
    EXPECT_EQ(+out[3].Z, 0.5f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
