// Chaining of open pieces into closed paths, and the thinning of path points.
#include "kernel/paths/PathChain.h"

#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecStatus.h"

#include <cmath>

namespace vumo::test {
namespace {

class Chaining : public VecTest {
  protected:
    std::vector<TVectorRecord> Chain(const std::vector<TVectorRecord>& in, float tolerance) {
        WriteRecords("IN.TMP", in);
        result = ChainOpenPaths("IN.TMP", "OUT.TMP", tolerance);
        return ReadRecords("OUT.TMP");
    }
    ErrorCode result = ErrorCode::None; // of the last chaining
};

// A quarter circle of radius 10 round the origin from angle q x 90 degrees, as an open piece.
std::vector<TVectorRecord> Quarter(int q) {
    std::vector<TVectorRecord> p;
    for (int i = 0; i <= 6; ++i) {
        const double a = (q * 6 + i) * kPi / 12;
        p.push_back(R(i == 0 ? OpMove : OpLine, static_cast<float>(10 * std::cos(a)),
                      static_cast<float>(10 * std::sin(a)), 2));
    }
    // Exact ends, so that neighbouring quarters touch exactly.
    const float ends[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    p.front().X = ends[q][0], p.front().Y = ends[q][1];
    p.back().X = ends[(q + 1) % 4][0], p.back().Y = ends[(q + 1) % 4][1];
    return p;
}

std::vector<TVectorRecord> Cat(std::initializer_list<std::vector<TVectorRecord>> parts) {
    std::vector<TVectorRecord> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(Chaining, PiecesTouchingExactlyBecomeOneClosedPath) {
    // Out of order: the chain takes the nearest start after each end.
    const auto out = Chain(Cat({Quarter(0), Quarter(2), Quarter(1), Quarter(3)}), 0.01f);
    EXPECT_EQ(Code(result), 0);
    // The first piece whole, the others without their moves; no closing record.
    ASSERT_EQ(out.size(), 7u + 3 * 6);
    EXPECT_EQ(out[0].Op, OpMove);
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, OpLine) << i;
        EXPECT_EQ(+out[i].Z, 0.0f) << i;
    }
    EXPECT_TRUE(SameRecord(out.back(), R(OpLine, 10, 0, 0)));
    const std::vector<Polyline> paths = PathsOf(out);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(CountCrossings(paths), 0);
    EXPECT_NEAR(SignedArea(paths[0]), kPi * 100, 5.0);
}

TEST_F(Chaining, GapsBeyondTheToleranceAreBridgedInTheSecondPass) {
    // Two halves of a square with gaps of 0.02 at both joins.
    const std::vector<TVectorRecord> a = {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 4.99f)};
    const std::vector<TVectorRecord> b = {R(OpMove, 10, 5.01f), R(OpLine, 10, 10), R(OpLine, 0, 10),
                                          R(OpLine, 0, 0.02f)};
    auto out = Chain(Cat({a, b}), 0.01f);
    EXPECT_EQ(Code(result), 0);
    // One chain: a whole, b without its move (a line across the gap), then back to a's start.
    const std::vector<TVectorRecord> expected = {
        R(OpMove, 0, 0),  R(OpLine, 10, 0),    R(OpLine, 10, 4.99f), R(OpLine, 10, 10),
        R(OpLine, 0, 10), R(OpLine, 0, 0.02f), R(OpLine, 0, 0)};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameRecord(out[i], expected[i])) << i;
    // Within the tolerance the first pass builds the same chain.
    EXPECT_EQ(Chain(Cat({a, b}), 0.05f).size(), expected.size());
}

TEST_F(Chaining, ClosedPiecesFirstTheirDepthCleared) {
    const std::vector<TVectorRecord> open = {R(OpMove, 50, 0), R(OpLine, 60, 0), R(OpLine, 60, 10)};
    std::vector<TVectorRecord> square = {R(OpMove, 0, 0, 5), R(OpLine, 10, 0, 5),
                                         R(OpLine, 10, 10, 5), R(OpLine, 0, 10, 5),
                                         R(OpLine, 0, 0, 5)};
    const auto out = Chain(Cat({open, square}), 0.01f);
    ASSERT_EQ(out.size(), 5u + 3 + 1);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(SameRecord(out[i], R(square[i].Op, square[i].X, square[i].Y, 0)));
    EXPECT_TRUE(SameRecord(out.back(), R(OpLine, 50, 0)));
}

TEST_F(Chaining, Errors) {
    Chain({R(OpMove, 0, 0), R(OpLine, 1, 0), R(OpLine, 1, 1)}, 0.01f);
    EXPECT_EQ(Code(result), 100);
    // Moves alone are no sub-paths: nothing to write.
    Chain({R(OpMove, 0, 0), R(OpMove, 1, 0), R(OpMove, 1, 1), R(OpMove, 2, 2)}, 0.01f);
    EXPECT_EQ(Code(result), 100);
    std::vector<TVectorRecord> many;
    for (int i = 0; i <= kMaxSubPaths; ++i) {
        many.push_back(R(OpMove, static_cast<float>(i), 0));
        many.push_back(R(OpLine, static_cast<float>(i), 1));
    }
    Chain(many, 0.01f);
    EXPECT_EQ(Code(result), 101);
}

class Reduction : public VecTest {
  protected:
    std::vector<TVectorRecord> Reduce(const std::vector<TVectorRecord>& in, float t,
                                      float scaleCode = -5, float multiplier = 1) {
        WriteRecords("IN.TMP", in);
        ReducePathPoints("IN.TMP", "OUT.TMP", "SCRATCH.TMP", 0, t, scaleCode, multiplier);
        return ReadRecords("OUT.TMP");
    }
};

TEST_F(Reduction, CollinearPointsGoCornersStay) {
    // A straight open line of 1000 points: start, one point and the closing point are left, too
    // few to write.
    std::vector<TVectorRecord> line = {R(OpMove, 0, 0)};
    for (int i = 1; i < 1000; ++i) line.push_back(R(OpLine, i * 0.1f, 0));
    EXPECT_TRUE(Reduce(line, 0.0001f).empty());

    // A square with 50 points on every side: its corners are left, closed on its start; the
    // move keeps its mark, tool records and 3D records are left out.
    std::vector<TVectorRecord> square = {R(OpMove, 0, 0, -1005)};
    const float corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int s = 0; s < 4; ++s)
        for (int i = 1; i <= 50; ++i) {
            const float t = i / 50.0f;
            square.push_back(R(OpLine, corners[s][0] + t * (corners[s + 1][0] - corners[s][0]),
                               corners[s][1] + t * (corners[s + 1][1] - corners[s][1])));
            if (s == 1 && i == 7) square.push_back(R(OpTool7, 99, 99, 99));
        }
    const auto out = Reduce(square, 0.0001f);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_TRUE(SameRecord(out[0], R(OpMove, 0, 0, -1005)));
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(out[i].Op, OpLine);
        EXPECT_EQ(+out[i].X, corners[i][0]) << i;
        EXPECT_EQ(+out[i].Y, corners[i][1]) << i;
    }
}

TEST_F(Reduction, AnEndNearTheStartIsMovedOntoIt) {
    const auto out = Reduce({R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10), R(OpLine, 0, 10),
                             R(OpLine, 0, 0.003f)},
                            0.0001f);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_TRUE(SameRecord(out.back(), R(OpLine, 0, 0)));
}

TEST_F(Reduction, TheScaleDecidesWhatIsSmall) {
    // A rectangle 1000 x 100 with a dent of 0.0004 in its bottom edge. The tests measure in
    // units of the scale: at scale 1 the dent stays, at a fiftieth of the drawing's size (20) and
    // a hundredth (10) it goes, a two-hundredth (5) and five-hundredth (2) keep it unless the
    // multiplier makes the scale 20; scale code -5 takes no multiplier.
    const std::vector<TVectorRecord> dented = {R(OpMove, 0, 0),    R(OpLine, 500, -0.0004f),
                                               R(OpLine, 1000, 0), R(OpLine, 1000, 100),
                                               R(OpLine, 0, 100),  R(OpLine, 0, 0)};
    struct Case {
        float code, multiplier;
        size_t records;
    } cases[] = {{-5, 1, 6}, {-1, 1, 5},  {-2, 1, 5}, {-3, 1, 6},
                 {-4, 1, 6}, {-4, 10, 5}, {7, 20, 5}, {-5, 20, 6}};
    for (const Case& c : cases) {
        const auto out = Reduce(dented, 0.0001f, c.code, c.multiplier);
        EXPECT_EQ(out.size(), c.records) << c.code << " x " << c.multiplier;
        // Whatever the scale, the points come back where they were.
        for (const TVectorRecord& r : out)
            EXPECT_TRUE(std::fabs(r.Y) < 0.001f || std::fabs(r.Y - 100) < 0.0001f) << +r.Y;
    }
    // Scale code -6 copies the file byte for byte.
    WriteRecords("IN.TMP", dented);
    ReducePathPoints("IN.TMP", "OUT.TMP", "SCRATCH.TMP", 0, 0.0001f, -6, 1);
    EXPECT_EQ(ReadFile("OUT.TMP"), ReadFile("IN.TMP"));
}

TEST_F(Reduction, AMilledContourKeepsWithinTheBound) {
    // Circles of radius 1.2 and 40 flattened with chords that sag a tenth of a thousandth, in a
    // drawing 110 mm wide, reduced as the radius correction does (a fiftieth of the size, times
    // a working distance of 3). Without a bound that scale lets chords sag thousandths deep,
    // into the part beside a convex outline; with the bound every point of the input stays
    // within it of the reduced path.
    std::vector<TVectorRecord> in;
    std::vector<Pt> points;
    for (const auto& [cx, r] : {std::pair{5.0, 1.2}, std::pair{58.0, 40.0}}) {
        const int n = static_cast<int>(2 * kPi / (2 * std::acos(1 - 0.0001 / r))) + 1;
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * kPi * (i % n) / n;
            in.push_back(R(i == 0 ? OpMove : OpLine, static_cast<float>(cx + r * std::cos(a)),
                           static_cast<float>(r * std::sin(a))));
            points.push_back({in.back().X, in.back().Y});
        }
    }
    // And a square of 50 points a side, whose points in the sides go.
    const size_t circles = in.size();
    for (int i = 0; i <= 200; ++i) {
        const int side = (i % 200) / 50;
        const float t = static_cast<float>(i % 50) / 50;
        const float xs[5] = {100, 110, 110, 100, 100}, ys[5] = {0, 0, 10, 10, 0};
        in.push_back(R(i == 0 ? OpMove : OpLine, xs[side] + t * (xs[side + 1] - xs[side]),
                       ys[side] + t * (ys[side + 1] - ys[side])));
        points.push_back({in.back().X, in.back().Y});
    }
    const auto farthest = [&](const std::vector<TVectorRecord>& out) {
        const std::vector<Polyline> paths = PathsOf(out);
        EXPECT_EQ(paths.size(), 3u);
        double most = 0;
        for (const Pt& p : points) most = std::max(most, DistanceTo(p, paths));
        return most;
    };
    EXPECT_GT(farthest(Reduce(in, 0.0001f, -1, 3)), 0.001);
    WriteRecords("IN.TMP", in);
    ReducePathPoints("IN.TMP", "OUT.TMP", "SCRATCH.TMP", 0, 0.0001f, -1, 3, kMillingReductionBound);
    const auto bounded = ReadRecords("OUT.TMP");
    // Records hold floats: a few millionths.
    EXPECT_LE(farthest(bounded), kMillingReductionBound + 5e-6);
    EXPECT_LT(bounded.size(), circles + 10) << "the square's sides are still thinned";
}

// A closed zigzag round a circle: every point a corner.
std::vector<TVectorRecord> Zigzag(int n, double r, double amplitude) {
    std::vector<TVectorRecord> p;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * (i % n) / n, rr = r + (i % 2) * amplitude;
        p.push_back(R(i == 0 ? OpMove : OpLine, static_cast<float>(rr * std::cos(a)),
                      static_cast<float>(rr * std::sin(a))));
    }
    return p;
}

TEST_F(Reduction, LongPathsAreReducedUntilTheyFit) {
    // 40,000 corners, all held in memory, too many to write: the tolerance grows until fewer
    // than 32,767 records are left, which still follow the zigzag's band.
    auto out = Reduce(Zigzag(40000, 500, 0.05), 0.0001f);
    ASSERT_GE(out.size(), 4u);
    EXPECT_LE(out.size(), static_cast<size_t>(kMaxReducedRecords));
    for (const TVectorRecord& r : out) EXPECT_NEAR(std::hypot(r.X, r.Y), 500.025, 0.5);
    EXPECT_TRUE(SameRecord(out.back(), R(OpLine, out[0].X, out[0].Y)));

    // 60,000 points are more than memory holds: reduced through "VekAR2.TMP", which is gone
    // afterwards. A tool record inside the path is left out and does not shift its points.
    auto long60k = Zigzag(60000, 500, 0.02);
    long60k.insert(long60k.begin() + 30000, R(OpTool7, 9000, 9000, 1));
    out = Reduce(long60k, 0.0001f);
    ASSERT_GE(out.size(), 4u);
    EXPECT_LT(out.size(), static_cast<size_t>(kMaxReducedRecords) + 1);
    EXPECT_FALSE(Exists(kVekAR2));
    for (const TVectorRecord& r : out) EXPECT_NEAR(std::hypot(r.X, r.Y), 500.01, 0.5);
    const std::vector<Polyline> paths = PathsOf(out);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(SignedArea(paths[0]), kPi * 500 * 500, 0.01 * kPi * 500 * 500);
}

} // namespace
} // namespace vumo::test
