// The contour spiral: revolutions that grow from the seed to the contour, the refusals of
// contours that are not star-shaped from the seed, and the guards against values that give no
// spiral or too many points.
#include "cam/pocket/ContourSpiral.h"

#include "platform/PendingError.h"
#include "state/ErrorCodes.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/DrawingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Circle(double cx, double cy, double r, int n) {
    std::vector<TVectorRecord> v;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * std::numbers::pi * (k % n) / n;
        v.push_back({static_cast<uint8_t>(k == 0 ? OpMove : OpLine),
                     static_cast<float>(cx + r * std::cos(a)),
                     static_cast<float>(cy + r * std::sin(a)), 0.0f});
    }
    return v;
}

std::vector<TVectorRecord> Polygon(std::initializer_list<Pt> pts) {
    return RecordsOf({Closed(pts)});
}

class ContourSpiralTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        PendingErrorCode = Code(ErrorCode::None);
    }
    std::vector<TVectorRecord> out;
    TVectorRecord start{};
};

TEST_F(ContourSpiralTest, ACircleGrowsOneStepPerRevolutionAndEndsOnItsContour) {
    const auto circle = Circle(50, 25, 10, 72);
    ContourSpiral(circle.data(), static_cast<int32_t>(circle.size()), out, start, 1, 1.0f, 0.0f,
                  0.0f, true, -1);
    ASSERT_EQ(PendingErrorCode, 0);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().Op, OpMove);
    for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].Op, OpLine);
    // The seed is the centre; the spiral starts there.
    EXPECT_NEAR(out.front().X, 50, 1e-3);
    EXPECT_NEAR(out.front().Y, 25, 1e-3);
    // Ten revolutions at t0 = 0 .. 0.9 (k = 10, T = 0.92), then the circle itself.
    const size_t n = circle.size();
    ASSERT_EQ(out.size(), 10 * (n - 1) + 1 + (n - 1));
    for (size_t k = 0; k < n - 1; ++k) {
        const TVectorRecord& p = out[out.size() - (n - 1) + k];
        EXPECT_NEAR(std::hypot(p.X - 50, p.Y - 25), 10, 1e-3);
    }
    // Every point lies inside, and on each spoke the revolutions lie one step apart.
    for (const TVectorRecord& p : out) EXPECT_LE(std::hypot(p.X - 50, p.Y - 25), 10 + 1e-3);
    for (int rev = 0; rev < 9; ++rev) {
        const TVectorRecord& a = out[1 + rev * (n - 1) + 10];
        const TVectorRecord& b = out[1 + (rev + 1) * (n - 1) + 10];
        EXPECT_NEAR(std::hypot(b.X - 50, b.Y - 25) - std::hypot(a.X - 50, a.Y - 25), 1.0, 1e-3);
    }
    // Without the final contour the last revolution ends on the contour.
    ContourSpiral(circle.data(), static_cast<int32_t>(circle.size()), out, start, 1, 1.0f, 0.0f,
                  0.0f, false, -1);
    EXPECT_NEAR(std::hypot(out.back().X - 50, out.back().Y - 25), 10, 1e-3);
    EXPECT_EQ(out.size(), 10 * (n - 1) + 1);
}

TEST_F(ContourSpiralTest, AUShapeIsRefusedWithCode310AndNothingWritten) {
    const auto u =
        Polygon({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
    ContourSpiral(u.data(), static_cast<int32_t>(u.size()), out, start, 1, 1.0f, 0.1f, 0.0f, true,
                  12);
    EXPECT_EQ(PendingErrorCode, 310);
    EXPECT_TRUE(out.empty());
    // A spoke that crosses the contour up and to the right of its vertex is found as well.
    PendingErrorCode = Code(ErrorCode::None);
    const auto l = Polygon({{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}});
    ContourSpiral(l.data(), static_cast<int32_t>(l.size()), out, start, -1, 1.0f, 0.1f, 0.0f, false,
                  -1);
    EXPECT_EQ(PendingErrorCode, 310);
    EXPECT_TRUE(out.empty());
}

TEST_F(ContourSpiralTest, ASeedAtTheHeightOfAVertexStillFindsItsInside) {
    // The diamond's left and right corners lie at the seed's height.
    const auto diamond = Polygon({{40, 25}, {50, 15}, {60, 25}, {50, 35}});
    ContourSpiral(diamond.data(), static_cast<int32_t>(diamond.size()), out, start, -1, 2.0f, 0.0f,
                  0.0f, true, -1);
    EXPECT_EQ(PendingErrorCode, 0);
    ASSERT_FALSE(out.empty());
    const std::vector<Polyline> walls = PathsOf(diamond);
    for (const TVectorRecord& p : out)
        EXPECT_TRUE(Inside({p.X, p.Y}, walls) || DistanceTo({p.X, p.Y}, walls) < 1e-3);
}

TEST_F(ContourSpiralTest, ValuesThatGiveNoSpiralOrTooManyPointsAreRefused) {
    const auto circle = Circle(50, 25, 10, 72);
    const auto dot = std::vector<TVectorRecord>{
        {OpMove, 5, 5, 0}, {OpLine, 5, 5, 0}, {OpLine, 5, 5, 0}, {OpLine, 5, 5, 0}};
    struct Case {
        const char* what;
        const std::vector<TVectorRecord>* contour;
        float step;
        int32_t code;
    } cases[] = {
        {"a step-over of 0", &circle, 0.0f, 312},
        {"a negative step-over", &circle, -1.0f, 312},
        {"a contour without length", &dot, 1.0f, 130},
        {"more than 200,000 points", &circle, 0.0005f, 311},
        {"far more loop steps than any spiral keeps", &circle, 1e-7f, 311},
    };
    for (const Case& c : cases) {
        PendingErrorCode = Code(ErrorCode::None);
        out.assign(3, TVectorRecord{});
        ContourSpiral(c.contour->data(), static_cast<int32_t>(c.contour->size()), out, start, -1,
                      c.step, 0.0f, 0.0f, true, -1);
        EXPECT_EQ(PendingErrorCode, c.code) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST_F(ContourSpiralTest, TheEntryRadiusDropsThePointsNearTheSeedAndKeepsTheSeedAsStart) {
    const auto circle = Circle(50, 25, 10, 72);
    ContourSpiral(circle.data(), static_cast<int32_t>(circle.size()), out, start, -1, 1.0f, 0.1f,
                  2.0f, false, -1);
    ASSERT_EQ(PendingErrorCode, 0);
    EXPECT_NEAR(start.X, 50, 1e-3);
    EXPECT_NEAR(start.Y, 25, 1e-3);
    ASSERT_FALSE(out.empty());
    EXPECT_GT(std::hypot(out.front().X - 50, out.front().Y - 25), 2.0);
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_GT(std::hypot(out[i].X - out[i - 1].X, out[i].Y - out[i - 1].Y), 0.1);
    // Without the entry radius the spiral starts at the seed and keeps the points near it.
    std::vector<TVectorRecord> whole;
    TVectorRecord seed{};
    ContourSpiral(circle.data(), static_cast<int32_t>(circle.size()), whole, seed, -1, 1.0f, 0.1f,
                  0.0f, false, -1);
    ASSERT_EQ(PendingErrorCode, 0);
    ASSERT_FALSE(whole.empty());
    EXPECT_NEAR(std::hypot(whole.front().X - 50, whole.front().Y - 25), 0, 1e-3);
    EXPECT_GT(whole.size(), out.size());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
