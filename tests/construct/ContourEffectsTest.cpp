// Contour effects as geometry: dash and gap lengths along a path, stretched repeats, dots at a
// spacing and their thinning, stamped shapes on dots.
#include "construct/ContourEffects.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

TDashPattern Pattern(std::initializer_list<float> values) {
    TDashPattern p{};
    for (float v : values) {
        p.Values[p.Count++] = v;
        p.Total += std::fabs(v);
    }
    return p;
}

const TRecs kSquare10{R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)};

// The lengths of the drawn pieces (paths of more than one record) with a length.
std::vector<double> DashLengths(const TRecs& out) {
    std::vector<double> lengths;
    for (const TRecs& p : PathsOf(out))
        if (p.size() > 1 && PathLength(p) > 1e-6) lengths.push_back(PathLength(p));
    return lengths;
}

TEST(DashPattern, StretchFitsAWholeNumberOfRepeatsAroundASquare) {
    TPath out;
    ASSERT_TRUE(ApplyDashPattern(kSquare10, Pattern({2, -1}), true, out));
    const auto dashes = DashLengths(out);
    // 40 / 3 = 13.3: 13 repeats, every value scaled by 40 / 13 / 3.
    ASSERT_EQ(dashes.size(), 13u);
    const double scale = 40.0 / 13 / 3;
    for (double l : dashes) EXPECT_NEAR(l, 2 * scale, 1e-4);
    // Every drawn point lies on the square, and the gaps between dashes are 1 x scale.
    ForEachSample(out, 4,
                  [&](double x, double y) { EXPECT_LT(DistanceToPaths(x, y, kSquare10), 1e-4); });
    const auto paths = PathsOf(out);
    for (size_t k = 1; k + 1 < paths.size(); ++k) {
        const TVectorRecord& end = paths[k - 1].back();
        const TVectorRecord& start = paths[k].front();
        // Along a straight side the gap is the straight distance.
        if (std::fabs(end.X - start.X) < 1e-4 || std::fabs(end.Y - start.Y) < 1e-4) {
            EXPECT_NEAR(std::hypot(end.X - start.X, end.Y - start.Y), scale, 1e-4);
        }
    }
}

// Stretched values carry float remainders: the last gap must end the path, not leave a dash of
// no length behind it (a move and a line on one point, which the output would plunge).
TEST(DashPattern, AStretchedPatternEndsWithoutAZeroLengthDash) {
    struct Case {
        float length;
        std::initializer_list<float> values;
        size_t dashes;
    };
    const Case cases[] = {{100, {10, -5}, 7},
                          {100, {3, -1}, 25},
                          {77.7f, {2.5f, -1.2f}, 21},
                          {50, {7, -3, 1, -3}, 8},
                          {33.3f, {1, -1}, 17}};
    for (const Case& c : cases) {
        for (const bool diagonal : {false, true}) {
            const float k = diagonal ? 0.6f : 1.0f, j = diagonal ? 0.8f : 0.0f;
            const TRecs line{R(11, 1, 2), R(10, 1 + c.length * k, 2 + c.length * j)};
            TPath out;
            ASSERT_TRUE(ApplyDashPattern(line, Pattern(c.values), true, out));
            SCOPED_TRACE(testing::Message() << c.length << " diagonal " << diagonal);
            const auto paths = PathsOf(out);
            size_t drawn = 0;
            for (const TRecs& p : paths) {
                if (p.size() < 2) continue;
                ++drawn;
                EXPECT_GT(PathLength(p), 0.5) << "a dash of no length at " << p.front().X;
            }
            EXPECT_EQ(drawn, c.dashes);
            EXPECT_EQ(DashLengths(out).size(), c.dashes);
        }
    }
}

TEST(DashPattern, UnstretchedShortAndSingleValuePatterns) {
    TPath out;
    // One value copies the paths unchanged.
    ASSERT_TRUE(ApplyDashPattern(kSquare10, Pattern({5}), true, out));
    ASSERT_EQ(out.size(), kSquare10.size());
    for (size_t k = 0; k < out.size(); ++k) EXPECT_EQ(+out[k].X, +kSquare10[k].X);
    // A path shorter than two repeats keeps the pattern's own lengths.
    const TRecs line{R(11, 0, 0), R(10, 5, 0)};
    ASSERT_TRUE(ApplyDashPattern(line, Pattern({3, -1}), true, out));
    const auto dashes = DashLengths(out);
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_NEAR(dashes[0], 3, 1e-6);
    EXPECT_NEAR(dashes[1], 1, 1e-6);
    // A 3D line keeps its op and height in the dashes.
    ASSERT_TRUE(ApplyDashPattern({R(11, 0, 0), R(12, 10, 0, -2)}, Pattern({2, -2}), false, out));
    for (const TVectorRecord& r : out) EXPECT_TRUE(r.Op == OpMove || r.Op == OpLine3D);
    // A pattern of dots only has no length: the paths are copied, not walked forever.
    ASSERT_TRUE(ApplyDashPattern(line, Pattern({0, 0}), false, out));
    EXPECT_EQ(out.size(), 2u);
}

TEST(DashPattern, DotsEverySpacingAndTheirThinning) {
    TPath out;
    ASSERT_TRUE(ApplyDashPattern(kSquare10, DotPattern(5), true, out));
    const TRecs dots = ThinPointsToDots(out, 0.55f * 5);
    // Dots at 0, 5, 10 ... 35 along the perimeter; the one back on the start is dropped.
    ASSERT_EQ(dots.size(), 16u);
    for (size_t k = 0; k < dots.size(); k += 2) {
        EXPECT_EQ(+dots[k].Op, OpMove);
        EXPECT_EQ(+dots[k + 1].Op, OpLine);
        EXPECT_EQ(+dots[k].X, +dots[k + 1].X);
        EXPECT_LT(DistanceToPaths(dots[k].X, dots[k].Y, kSquare10), 1e-4);
        for (size_t j = k + 2; j < dots.size(); j += 2)
            EXPECT_GE(std::hypot(dots[j].X - dots[k].X, dots[j].Y - dots[k].Y), 2.75);
    }
}

// The limit is given small here: the program's own (twenty million records) takes as long to
// reach as any other.
TEST(DashPattern, AnOutputBeyondTheLimitStopsWithNothingWritten) {
    TPath out;
    const TRecs line{R(11, 0, 0), R(10, 100, 0)};
    ASSERT_TRUE(ApplyDashPattern(line, Pattern({1, -1}), false, out));
    const size_t needed = out.size();
    ASSERT_EQ(needed, 100u) << "fifty dashes, each a move and a line";
    // An output of exactly the limit is written; one record more is refused whole.
    EXPECT_TRUE(ApplyDashPattern(line, Pattern({1, -1}), false, out, needed));
    EXPECT_EQ(out.size(), needed);
    EXPECT_FALSE(ApplyDashPattern(line, Pattern({1, -1}), false, out, needed - 1));
    EXPECT_TRUE(out.empty());
    const TRecs longLine{R(11, 0, 0), R(10, 1e6f, 0)};
    EXPECT_FALSE(ApplyDashPattern(longLine, Pattern({0.01f, -0.01f}), false, out, 100000));
    EXPECT_TRUE(out.empty());
}

// The file form, written over its own source as the commands use it: an output beyond the limit
// shows the write error and leaves the source file byte for byte; one within it replaces it.
class DashFiles : public ConstructionTest {};

TEST_F(DashFiles, AnOverflowLeavesTheSourceFileAndAFitReplacesIt) {
    const TRecs longLine{R(11, 0, 0), R(10, 1e6f, 0)};
    WriteRecords(Sel(), longLine);
    const std::string before = ReadFile(Sel());
    AnswerBoxes();
    const Str255 sel = WorkFile(Sel());
    EXPECT_FALSE(
        ApplyDashPatternToFile(sel.view(), sel.view(), Pattern({0.01f, -0.01f}), false, 100000));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(TakeBox(), ErrorText(8));
    EXPECT_EQ(ReadFile(Sel()), before);

    WriteRecords(Sel(), kSquare10);
    EXPECT_TRUE(ApplyDashPatternToFile(sel.view(), sel.view(), Pattern({1, -1}), true));
    const std::vector<double> dashes = DashLengths(ReadRecords(Sel()));
    EXPECT_EQ(dashes.size(), 20u);
    for (double l : dashes) EXPECT_NEAR(l, 1.0, 1e-4);
}

TEST(StampShapes, ShapesReplaceDotsAndOtherRecordsStay) {
    const TPath tri = BuildStampShape(1, 2, 2);
    const TRecs stamped = StampShapesAtDots({R(11, 10, 10), R(10, 10, 10)}, tri);
    ASSERT_EQ(stamped.size(), 4u);
    const float want[4][2] = {{9, 9}, {11, 9}, {10, 11}, {9, 9}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(+stamped[k].X, want[k][0]);
        EXPECT_EQ(+stamped[k].Y, want[k][1]);
    }
    EXPECT_EQ(+stamped[0].Op, OpMove);
    // A rectangle has its area; an ellipse is closed and lies on its curve.
    EXPECT_NEAR(SignedArea(BuildStampShape(2, 4, 2)), 8, 1e-5);
    const TPath ell = BuildStampShape(3, 4, 2);
    ASSERT_GT(ell.size(), 8u);
    EXPECT_EQ(+ell.front().X, +ell.back().X);
    for (const TVectorRecord& r : ell) EXPECT_NEAR(r.X * r.X / 4 + r.Y * r.Y, 1, 1e-4);
    EXPECT_NEAR(SignedArea(ell), 3.14159 * 2, 0.05);
    // A path that is no dot stays; a lone move at the end is dropped.
    const TRecs mixed{R(11, 0, 0), R(10, 5, 0), R(11, 3, 3)};
    EXPECT_EQ(StampShapesAtDots(mixed, tri).size(), 2u);
    EXPECT_TRUE(BuildStampShape(4, 1, 1).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
