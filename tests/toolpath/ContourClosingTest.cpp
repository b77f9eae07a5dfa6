// Closing open contours: pieces chained by their nearest free ends, taken backwards when their
// end is nearer, gaps bridged within the tolerance, the tolerance growing stepwise.
#include "kernel/paths/ContourClosing.h"

#include "tests/support/PathRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<std::vector<TVectorRecord>> Paths(const std::vector<TVectorRecord>& records) {
    std::vector<std::vector<TVectorRecord>> paths;
    for (const auto& r : records) {
        if (r.Op == OpMove || paths.empty()) paths.emplace_back();
        paths.back().push_back(r);
    }
    return paths;
}

bool IsClosed(const std::vector<TVectorRecord>& p) {
    return p.size() >= 2 && p.front().X == p.back().X && p.front().Y == p.back().Y;
}

// Every point of the corners list is a point of the path.
bool Visits(const std::vector<TVectorRecord>& p, std::initializer_list<std::pair<float, float>> pts,
            float tolerance) {
    for (auto [x, y] : pts) {
        bool found = false;
        for (const auto& r : p) found = found || std::hypot(r.X - x, r.Y - y) <= tolerance;
        if (!found) return false;
    }
    return true;
}

TEST(ContourClosing, ScrambledPiecesOfASquareBecomeOneClosedContour) {
    // The second and fourth pieces run against the chain: they are taken backwards.
    const std::vector<TVectorRecord> in = {R(11, 0, 0),  R(10, 10, 0),  R(11, 10, 10),
                                           R(10, 10, 0), R(11, 10, 10), R(10, 0, 10),
                                           R(11, 0, 0),  R(10, 0, 10)};
    std::vector<TVectorRecord> out;
    int32_t error = 0;
    EXPECT_EQ(CloseOpenContours(in, out, false, 0.01, error), 0);
    EXPECT_EQ(error, 0);
    const auto paths = Paths(out);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(IsClosed(paths[0]));
    EXPECT_EQ(paths[0].size(), 5u) << "four sides, no bridges";
    EXPECT_TRUE(Visits(paths[0], {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0));
}

TEST(ContourClosing, SmallGapsCloseAndExactJoinsBridgeThem) {
    // A gap of 0.003 between the first and the second piece.
    const std::vector<TVectorRecord> in = {R(11, 0, 0),   R(10, 10, 0), R(11, 10.003f, 0),
                                           R(10, 10, 10), R(10, 0, 10), R(10, 0, 0)};
    std::vector<TVectorRecord> loose, exact;
    int32_t error = 0;
    CloseOpenContours(in, loose, false, 0.01, error);
    CloseOpenContours(in, exact, true, 0.01, error);
    ASSERT_EQ(Paths(loose).size(), 1u);
    ASSERT_EQ(Paths(exact).size(), 1u);
    EXPECT_EQ(exact.size(), loose.size() + 1) << "the gap is a short line of its own";
    EXPECT_TRUE(IsClosed(exact));
}

TEST(ContourClosing, TheToleranceGrowsStepwiseAndTheOpenChainsComeFirst) {
    // Two halves of a square 0.05 apart at both joins, and a separate closed triangle.
    std::vector<TVectorRecord> records = {R(11, 0, 0),      R(10, 10, 0),  R(10, 10, 10),
                                          R(11, 9.95f, 10), R(10, 0, 10),  R(10, 0, 0.05f),
                                          R(11, 50, 50),    R(10, 60, 50), R(10, 55, 60),
                                          R(10, 50, 50),    R(11, 80, 0),  R(10, 90, 0)};
    std::vector<TVectorRecord> out;
    int32_t error = 0;
    EXPECT_EQ(CloseOpenContours(records, out, true, 0.01, error), 3) << "at 0.01 all stay open";
    ASSERT_TRUE(CloseContoursStepwise(records, true, 0.01, 1.0));
    const auto paths = Paths(records);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_FALSE(IsClosed(paths[0])) << "the lone line, open, in front";
    EXPECT_TRUE(Visits(paths[0], {{80, 0}, {90, 0}}, 0));
    int closed = 0;
    for (const auto& p : paths) closed += IsClosed(p);
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(Visits(paths[1], {{50, 50}, {60, 50}, {55, 60}}, 0)) << "closed exactly: first";
    EXPECT_TRUE(Visits(paths[2], {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.06f));
}

TEST(ContourClosing, TooFewRecordsLeaveTheFileAlone) {
    std::vector<TVectorRecord> records = {R(11, 0, 0), R(10, 1, 0), R(10, 1, 1)};
    std::vector<TVectorRecord> out;
    int32_t error = 0;
    CloseOpenContours(records, out, false, 0.01, error);
    EXPECT_EQ(error, 100);
    const auto before = records;
    CloseContoursQuietly(records);
    ASSERT_EQ(records.size(), before.size());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
