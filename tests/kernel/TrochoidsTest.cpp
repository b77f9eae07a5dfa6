// The vortex path along a closed contour: the loops stay inside the contour by the clearance,
// advance by the step all the way round, and turn the way the side asks.
#include "kernel/paths/Trochoids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecords = std::vector<TVectorRecord>;

TRecords Polygon(const std::vector<std::pair<float, float>>& corners) {
    TRecords r;
    for (const auto& [x, y] : corners) r.push_back({r.empty() ? OpMove : OpLine, x, y, 0});
    r.push_back({OpLine, corners[0].first, corners[0].second, 0});
    return r;
}

double SegmentDistance(const TVectorRecord& a, const TVectorRecord& b, double x, double y) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(x - (a.X + t * dx), y - (a.Y + t * dy));
}

double DistanceToContour(const TRecords& c, double x, double y) {
    double best = 1e300;
    for (size_t i = 1; i < c.size(); ++i)
        best = std::min(best, SegmentDistance(c[i - 1], c[i], x, y));
    return best;
}

bool Inside(const TRecords& c, double x, double y) {
    bool in = false;
    for (size_t i = 1; i < c.size(); ++i) {
        const TVectorRecord &a = c[i - 1], &b = c[i];
        if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) in = !in;
    }
    return in;
}

double Length(const TRecords& c) {
    double l = 0;
    for (size_t i = 1; i < c.size(); ++i) l += std::hypot(c[i].X - c[i - 1].X, c[i].Y - c[i - 1].Y);
    return l;
}

TEST(Trochoids, VortexPathAlongAContourStaysInsideAndGoesAllRound) {
    const TRecords rectangle = Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    // An L, run clockwise: the side of the inside is found from the contour itself.
    const TRecords ell = Polygon({{0, 0}, {0, 12}, {5, 12}, {5, 5}, {15, 5}, {15, 0}});
    const float step = 1, clearance = 0.1f;
    for (const TRecords* contour : {&rectangle, &ell})
        for (int side : {1, -1}) {
            SCOPED_TRACE(std::to_string(contour->size()) + " " + std::to_string(side));
            TRecords out;
            ASSERT_EQ(VortexMillContour(contour->data(), static_cast<int32_t>(contour->size()), out,
                                        0, clearance, step, side),
                      TTrochoidError::None);
            ASSERT_EQ(out[0].Op, OpMove);
            EXPECT_EQ(std::count_if(out.begin(), out.end(),
                                    [](const TVectorRecord& r) { return r.Op == OpMove; }),
                      1);
            for (const TVectorRecord& r : out) {
                EXPECT_TRUE(Inside(*contour, r.X, r.Y)) << r.X << " " << r.Y;
                EXPECT_GE(DistanceToContour(*contour, r.X, r.Y), clearance - 1e-3);
            }
            // One loop per step along the guide path, which runs step + clearance inside: on a
            // contour of right angles it is 8 times that shorter.
            const double guide = Length(*contour) - 8 * (step + clearance);
            const double loops = static_cast<double>(out.size()) / kLoopPoints;
            EXPECT_NEAR(loops, guide / step, 1.0);
            // Every point of the contour has the loops passing close by. A corner lies
            // sqrt(2) (step + clearance) from the guide's corner and the loop that reaches
            // toward it is at most half a loop's advance away from there.
            for (size_t i = 1; i < contour->size(); ++i) {
                const TVectorRecord &a = (*contour)[i - 1], &b = (*contour)[i];
                for (double t = 0; t <= 1; t += 0.02) {
                    const double x = a.X + t * (b.X - a.X), y = a.Y + t * (b.Y - a.Y);
                    double nearest = 1e300;
                    for (const TVectorRecord& r : out)
                        nearest = std::min(nearest, std::hypot(r.X - x, r.Y - y));
                    EXPECT_LE(nearest, std::sqrt(2.0) * (step + clearance) - step / 2)
                        << x << " " << y;
                    // Along an edge, away from the corners, consecutive loops touch the
                    // clearance a step apart; between two touches they fall back by at most
                    // the sagitta of a loop over half a step.
                    double corner = 1e300;
                    for (const TVectorRecord& c : *contour)
                        corner = std::min(corner, std::hypot(c.X - x, c.Y - y));
                    if (corner > 2 * (step + clearance))
                        EXPECT_LE(nearest, clearance + step * (1 - std::sqrt(3.0) / 2) + 0.02)
                            << x << " " << y;
                }
            }
            // The first loop turns counter-clockwise for side 1, clockwise for -1.
            double area = 0;
            for (int32_t k = 0; k < kLoopPoints; ++k) {
                const TVectorRecord &p = out[static_cast<size_t>(k)],
                                    &q = out[static_cast<size_t>((k + 1) % kLoopPoints)];
                area += p.X * q.Y - q.X * p.Y;
            }
            EXPECT_GT(area * side, 0);
        }
}

TEST(Trochoids, ContoursTheLoopsCannotFollowGiveANamedError) {
    TRecords out;
    const TRecords small = Polygon({{0, 0}, {1.5f, 0}, {1.5f, 1.5f}, {0, 1.5f}});
    EXPECT_EQ(
        VortexMillContour(small.data(), static_cast<int32_t>(small.size()), out, 0, 0.1f, 1, 1),
        TTrochoidError::NoContour);
    const TRecords line{{OpMove, 0, 0, 0}, {OpLine, 5, 0, 0}, {OpLine, 0, 0, 0}};
    EXPECT_EQ(VortexMillContour(line.data(), 3, out, 0, 0.1f, 1, 1), TTrochoidError::NoContour);
    const TRecords square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(
        VortexMillContour(square.data(), static_cast<int32_t>(square.size()), out, 0, 0.1f, 0, 1),
        TTrochoidError::NoLoops);
    EXPECT_TRUE(out.empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
