// The window sums through the transform against the sums cell by cell: windows wider and narrower
// than the rectangle, square and not, and members that leave gaps.
#include "relief/core/WindowSums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Each case sets every cell, calls Run once, then checks Sum and Total at every cell against a
// direct double loop over the rectangle.
TEST(WindowSums, EqualTheSumsCellByCell) {
    struct Case {
        int32_t rows, columns, ex, ey;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-32767, 32767), weight(0, 1);
    // In the 7 x 30 case offsets reach at most 6 rows and 29 columns, inside the 25 and 40 of the
    // window, so every cell sums the whole rectangle. The last two cases are a single row and a
    // single column.
    for (const Case& k : {Case{9, 13, 3, 3}, Case{20, 17, 6, 11}, Case{7, 30, 40, 25},
                          Case{1, 12, 5, 5}, Case{15, 1, 2, 9}}) {
        // One quarter of a window symmetric about its cell, offset 0 included: ex 3 spans column
        // offsets -2 to 2.
        std::vector<float> w(size_t(k.ex) * size_t(k.ey));
        for (float& x : w) x = float(weight(random));
        const size_t n = size_t(k.rows) * size_t(k.columns);
        std::vector<double> values(n), members(n);
        for (size_t i = 0; i < n; ++i) {
            members[i] = random() % 3 == 0 ? 0 : 1;
            // A gap holds value 0 as well as member 0, so it adds to neither sum.
            values[i] = members[i] * std::round(value(random));
        }
        TWindowSums sums(k.rows, k.columns, TWindowQuarter{k.ex, k.ey, w.data()});
        for (int32_t r = 0; r < k.rows; ++r)
            for (int32_t c = 0; c < k.columns; ++c) {
                const size_t at = size_t(r) * size_t(k.columns) + size_t(c);
                sums.Set(r, c, values[at], members[at]);
            }
        sums.Run();
        for (int32_t r = 0; r < k.rows; ++r)
            for (int32_t c = 0; c < k.columns; ++c) {
                double sum = 0, total = 0;
                for (int32_t i = 0; i < k.rows; ++i)
                    for (int32_t j = 0; j < k.columns; ++j) {
                        const int32_t di = std::abs(i - r), dj = std::abs(j - c);
                        if (di >= k.ey || dj >= k.ex) continue;
                        // Rows of the quarter are ex long: with ex 6 and ey 11 the farthest
                        // offsets, 10 and 5, give index 65, the last of 66.
                        const double x = w[size_t(di) * size_t(k.ex) + size_t(dj)];
                        sum += x * values[size_t(i) * size_t(k.columns) + size_t(j)];
                        total += x * members[size_t(i) * size_t(k.columns) + size_t(j)];
                    }
                ASSERT_NEAR(sums.Sum(r, c), sum, 1e-6)
                    << k.rows << "x" << k.columns << " " << r << " " << c;
                ASSERT_NEAR(sums.Total(r, c), total, 1e-9) << k.rows << "x" << k.columns;
            }
    }
}

// A window many cells across over many points pays off; a small window does not.
TEST(WindowSums, TheTransformPaysOffForLargeWindowsOnly) {
    EXPECT_TRUE(WindowSumsPayOff(2000 * 2000, 200, 200, 2000, 2000));
    EXPECT_FALSE(WindowSumsPayOff(2000 * 2000, 2, 2, 2000, 2000));
    // The same large window as in the first check, but with a count of only 3.
    EXPECT_FALSE(WindowSumsPayOff(3, 200, 200, 2000, 2000));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
