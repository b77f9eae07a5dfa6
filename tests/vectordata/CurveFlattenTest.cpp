/*
 * Checks that curve records are turned into moves (op 11) and straight lines (op 10, or 12 with
 * FlattenLine3D), while records of other kinds pass through or are dropped. The FlattenTest cases
 * write their input to one work file, run FlattenCurves on it and compare what the second work
 * file then holds. The two plain TEST cases call the spline functions directly on records in
 * memory. Segment counts come from the global Geo, so a test that counts curve points must set
 * CurveQuality before it flattens.
 */
#include "vectordata/CurveFlatten.h"
#include "platform/Geometry.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class FlattenTest : public VecTest {
  protected:
    std::vector<TVectorRecord> Flatten(const std::vector<TVectorRecord>& in, uint8_t flags = 0) {
        WriteRecords("CURVES.TMP", in);
        FlattenCurves("CURVES.TMP", "LINES.TMP", 3, flags);
        return ReadRecords("LINES.TMP");
    }
    // Each op number is followed by a space, so expected strings end in one, and an empty result
    // gives "".
    static std::string Ops(const std::vector<TVectorRecord>& v) {
        std::string s;
        for (const auto& r : v) s += std::to_string(r.Op) + " ";
        return s;
    }
};

TEST_F(FlattenTest, PathsThatContinueAreJoinedAndRepeatsDropped) {
    // The second move goes to (10, 0), where the pen already is, so it is dropped and four records
    // become three.
    auto out = Flatten({R(11, 0, 0), R(10, 10, 0), R(11, 10, 0), R(10, 10, 5)});
    EXPECT_EQ(Ops(out), "11 10 10 ");
    EXPECT_TRUE(SameRecord(out[2], R(10, 10, 5)));

    out = Flatten({R(11, 0, 0), R(10, 5, 0), R(10, 5.0005f, 0), R(10, 5, 0, 1)});
    EXPECT_EQ(Ops(out), "11 10 10 ") << "a repeat within 0.001 goes; another Z is written";
    EXPECT_EQ(+out[2].Z, 1.0f);

    // This move leads away from the pen at (5, 0, 0), so it starts a path of its own and is kept.
    out = Flatten({R(11, 0, 0), R(10, 5, 0), R(11, 0, 0, -1), R(10, 1, 1, -1)});
    EXPECT_EQ(Ops(out), "11 10 11 10 ");

    out = Flatten({R(10, 1, 1, -1), R(10, 2, 1, -1)});
    EXPECT_EQ(Ops(out), "10 10 ") << "a file without a first move gets no made-up start";
}

TEST_F(FlattenTest, RecordsPassedThroughDroppedAndLayerMarkers) {
    LayerFiles.HighestLayer = 49;
    // Ops 24 and 131 are the two records missing from the expected result; the others keep their
    // order.
    const std::vector<TVectorRecord> in = {R(1, 0, 0, 0),   R(5, 9, 9, 0), R(128, 3.4f),
                                           R(6, 1),         R(7, 1, 0, 0), R(150, 1, 2, 3),
                                           R(157, 1, 2, 3), R(11, 0, 0),   R(24, 4, 4, -1),
                                           R(131, 1, 1, 1), R(10, 1, 0),   R(9),
                                           R(22, 5, 5, 5),  R(128, 52.6f), R(27, 4, 4, 0)};
    const auto out = Flatten(in);
    EXPECT_EQ(Ops(out), "1 5 128 6 7 150 157 11 10 9 22 128 27 ");
    // Marker numbers are rounded to whole layers: 3.4 becomes 3, and 52.6 becomes 53, then 53 - 50
    // = 3.
    EXPECT_EQ(+out[2].X, 3.0f);
    EXPECT_EQ(+out[11].X, 3.0f) << "53 wraps at the 50 layers to 3";
    // The top layer is a layer of its own, not layer 0 again.
    EXPECT_EQ(+Flatten({R(128, 49.0f)})[0].X, 49.0f);
}

TEST_F(FlattenTest, ArcsFromThePenAndTheClosingRule) {
    Geo.ArcResolution = 20;
    // Full circle of radius 1 from (1, 0): the last arc point should fall on the start.
    auto out = Flatten({R(11, 1, 0, 0), R(13, 1, 0, kTwoPiF)}, FlattenCloseArcs);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0].Op, 11);
    // Compared exactly, not with a tolerance: sine and cosine of a float full turn need not land
    // on (1, 0), so the end has to be taken from the start point.
    EXPECT_EQ(+out.back().X, 1.0f);
    EXPECT_EQ(+out.back().Y, 0.0f) << "closes exactly on the kept start";
    // Radius 1 at angle 0 with the pen at (1, 0) puts the centre at the origin, so the distance
    // from there must be 1 for every point.
    for (size_t i = 1; i < out.size(); ++i) EXPECT_NEAR(std::hypot(out[i].X, out[i].Y), 1.0, 1e-5);

    out = Flatten({R(11, 1, 0, 0), R(13, 1, 0, kTwoPiF)}, FlattenCloseArcs | FlattenLine3D);
    EXPECT_EQ(out.back().Op, 12);
    EXPECT_EQ(+out.back().X, 1.0f);

    // An elliptic arc uses the radii of the last op 20; without them it is dropped.
    out = Flatten({R(11, 2, 0, 0), R(21, 0, kTwoPiF / 4)});
    EXPECT_EQ(Ops(out), "") << "no radii: nothing to draw, the start stays pending";
    // Radii 2 and 1 with the pen at (2, 0) centre the ellipse on the origin; a quarter turn then
    // ends at (0, 1).
    out = Flatten({R(11, 2, 0, 0), R(20, 2, 1, -1), R(21, 0, kTwoPiF / 4)});
    ASSERT_GE(out.size(), 2u);
    EXPECT_NEAR(out.back().X, 0.0, 1e-5);
    EXPECT_NEAR(out.back().Y, 1.0, 1e-5);
}

TEST_F(FlattenTest, CubicBezierWithCurveQualitySegments) {
    Geo.CurveQuality = 4;
    const auto out = Flatten({R(11, 0, 0, 0), R(14, 0, 1, 0), R(15, 1, 1, 0), R(16, 1, 0, 0)});
    // The move plus four segments. out[2] is the curve at t = 0.5: X = (3 * 1 + 1) / 8 = 0.5 and Y
    // = (3 + 3) / 8 = 0.75.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_NEAR(out[2].X, 0.5, 1e-6);
    EXPECT_NEAR(out[2].Y, 0.75, 1e-6);
    EXPECT_TRUE(SameRecord(out[4], R(10, 1, 0, 0)));
}

TEST_F(FlattenTest, BSplineRuns) {
    Geo.CurveQuality = 5;
    // No control points: a straight line to the end point.
    auto out = Flatten({R(11, 0, 0), R(26, 4, 2)});
    EXPECT_EQ(Ops(out), "11 10 ");
    EXPECT_TRUE(SameRecord(out[1], R(10, 4, 2)));

    // One control point: a quadratic Bezier with CurveQuality segments.
    out = Flatten({R(11, 0, 0), R(25, 1, 2), R(26, 2, 0)});
    ASSERT_EQ(out.size(), 6u);
    EXPECT_TRUE(SameRecord(out.back(), R(10, 2, 0)));

    // Three control points: 3 x CurveQuality points ending exactly at the end point.
    out = Flatten({R(11, 0, 0), R(25, 1, 2), R(25, 2, 3), R(25, 3, 2), R(26, 4, 0)});
    ASSERT_EQ(out.size(), 1u + 15u);
    EXPECT_TRUE(SameRecord(out.back(), R(10, 4, 0)));
    // The control points' X values rise from 0 to 4, so a step backwards would mean spans out of
    // order.
    for (size_t i = 1; i < out.size(); ++i) EXPECT_GE(+out[i].X, +out[i - 1].X) << i;

    // Two control points: the first span, then the clamped end.
    out = Flatten({R(11, 0, 0), R(25, 1, 2), R(25, 3, 2), R(26, 4, 0)});
    EXPECT_TRUE(SameRecord(out.back(), R(10, 4, 0)));
    EXPECT_GE(out.size(), 1u + 5u);

    // Up to ten control points give a curve to the end point; further ones replace the last.
    std::vector<TVectorRecord> many = {R(11, 0, 0)};
    // Twelve points, two more than are kept; the curve must still end at the op 26 point.
    for (int i = 1; i <= 12; ++i) many.push_back(R(25, float(i), float(i % 2)));
    many.push_back(R(26, 13, 0));
    out = Flatten(many);
    EXPECT_TRUE(SameRecord(out.back(), R(10, 13, 0)));
}

TEST(CurveAccumulator, StoredPointsAndTheSlidingWindow) {
    // No fixture prepares Geo here, so the test resets it to keep settings of earlier tests out.
    Geo = TGeometryState{};
    Geo.CurveQuality = 4;
    TCurveAccumulator acc;
    for (int i = 0; i < 3; ++i) AddSplineControlPoint(acc, R(25, float(i + 1), 1, 9));
    // The count stands one above the points added, and ending the segment sets it back to 1. The
    // points came with Z 9 but are stored with Z 0.
    EXPECT_EQ(acc.StoredCount, 4);
    EXPECT_EQ(+acc.Stored[2].Z, 0.0f);
    EndSplineSegment(acc, R(10, 0, 0), R(26, 4, 0));
    EXPECT_EQ(acc.StoredCount, 1);
    // Three control points times CurveQuality 4.
    EXPECT_EQ(acc.ResultCount, 12);
    EXPECT_TRUE(SameRecord(acc.Result[11], R(10, 4, 0)));

    // The sliding window of another reader: order 3, five points, evaluated once full.
    TCurveAccumulator w;
    InitCurveEvaluation(w, 3, 2);
    w.Kind = 5;
    for (int i = 0; i < 3; ++i) AddBSplinePoint(R(10, float(i), 0), w);
    // The counter reads 254 after three points with nothing evaluated; the fourth takes it to 255
    // and yields the first two curve points.
    EXPECT_EQ(w.WindowCount, 254);
    EXPECT_EQ(w.Evaluated, 0);
    AddBSplinePoint(R(10, 3, 0), w);
    EXPECT_EQ(w.WindowCount, 255);
    EXPECT_EQ(w.Evaluated, 2);
}

TEST_F(FlattenTest, SmoothCurveRunsThroughTheirPoints) {
    Geo.CurveQuality = 4;
    // Points on a straight line stay on it.
    auto out =
        Flatten({R(11, 0, 0, 2), R(17, 1, 0), R(18, 1, 0), R(18, 2, 0), R(18, 3, 0), R(17, 4, 0)});
    // Three spans of four segments after the move: from the pen to X = 1, 2 and 3. The op 17
    // points only shape the ends, so the curve stops at 3 and not at 4.
    ASSERT_EQ(out.size(), 1u + 3u * 4u);
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].Y, 0.0, 1e-5) << i;
        EXPECT_EQ(+out[i].Z, 2.0f) << "the pen's Z";
    }
    EXPECT_NEAR(out.back().X, 3.0, 1e-5);
    EXPECT_NEAR(out[4].X, 1.0, 1e-5) << "passes through each point";

    // A curve with a bend passes through its points and keeps going.
    out = Flatten({R(11, 0, 0), R(17, 1, 0), R(18, 1, 1), R(18, 2, 1), R(18, 3, 0), R(17, 4, 0)},
                  FlattenLine3D);
    EXPECT_EQ(out[1].Op, 12);
    EXPECT_NEAR(out[4].X, 1.0, 1e-5);
    EXPECT_NEAR(out[4].Y, 1.0, 1e-5);
    EXPECT_NEAR(out.back().X, 3.0, 1e-5);

    // A run without a full window: straight lines through what it has.
    out = Flatten({R(11, 0, 0), R(17, 1, 0), R(18, 2, 2), R(17, 4, 0)});
    // Only the op 18 point is drawn to; neither op 17 point appears in the output.
    EXPECT_EQ(Ops(out), "11 10 ");
    EXPECT_TRUE(SameRecord(out[1], R(10, 2, 2)));
}

TEST(SplineInterpolation, ThroughAListOfPoints) {
    const TVectorRecord pts[] = {R(10, 0, 0, 0), R(10, 1, 1, 1), R(10, 2, 0, 2), R(10, 3, 1, 3)};
    TVectorRecord out[1000];
    int32_t n = 0;
    InterpolateSplinePoints(pts, 4, 5, n, out, 1000);
    ASSERT_EQ(n, 1 + 3 * 5);
    EXPECT_TRUE(SameRecord(out[0], pts[0]));
    for (int span = 0; span < 3; ++span) {
        // out[0] is the first point, so with five segments per span the spans end at indexes 5, 10
        // and 15.
        const TVectorRecord& end = out[(span + 1) * 5];
        EXPECT_EQ(end.Op, 12);
        EXPECT_NEAR(end.X, pts[span + 1].X, 1e-4);
        EXPECT_NEAR(end.Y, pts[span + 1].Y, 1e-4);
        EXPECT_NEAR(end.Z, pts[span + 1].Z, 1e-4);
    }
    InterpolateSplinePoints(pts, 2, 500, n, out, 1000);
    EXPECT_EQ(n, 1 + 80) << "at most 80 per span";
    EXPECT_NEAR(out[80].X, 1.0, 1e-4);
    // Three spans of 80 would give 241 points; the capacity of 10 stops the output there.
    InterpolateSplinePoints(pts, 4, 80, n, out, 10);
    EXPECT_EQ(n, 10);

    TVectorRecord e{};
    // With true the extra point lies 0.164 before the first point, with false as far beyond the
    // last: 2 + 0.164.
    SplineEndPoint(R(10, 0, 0), R(10, 1, 0), R(10, 2, 0), e, true);
    EXPECT_NEAR(e.X, -0.164, 1e-6); // the Bezier at 0.1 lies at 0.164
    SplineEndPoint(R(10, 0, 0), R(10, 1, 0), R(10, 2, 0), e, false);
    EXPECT_NEAR(e.X, 2.164, 1e-6);
}

TEST_F(FlattenTest, LongFilesAndAMissingSource) {
    std::vector<TVectorRecord> in;
    // 120 paths of 100 records. X grows by 1 each time, so no record is a repeat and no move meets
    // the pen; all 12000 must come through.
    for (int i = 0; i < 12000; ++i)
        in.push_back(R(i % 100 == 0 ? 11 : 10, float(i), float(i % 3), 0));
    const auto out = Flatten(in);
    EXPECT_EQ(out.size(), in.size());
    EXPECT_TRUE(SameRecord(out[11999], in[11999]));
    AnswerBoxes();
    FlattenCurves("NOSUCH.TMP", "EMPTY.TMP", 3, 0);
    EXPECT_EQ(TakeBox(), ErrorText(11001));
    // The target is created even when the source cannot be opened, so a later reader finds an
    // empty file.
    EXPECT_TRUE(Exists("EMPTY.TMP"));
    EXPECT_EQ(ReadFile("EMPTY.TMP").size(), 0u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
