// Sorting numbers by their bits against a comparison sort, and the spatial indexes against a
// scan over every item: the numbers near a value, the intervals that hold a value, and the
// nearest point not yet taken (with and without a bound on its X and Y), on random sets full of
// repeated values, equal distances and points taken one by one.
#include "kernel/paths/SpatialIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// n numbers of every kind: random bits (of every exponent; a NaN becomes 2.5 unless nan is set),
// values on a coarse grid (many equal), odd ones.
std::vector<float> RandomNumbers(std::mt19937& rng, size_t n, bool nan) {
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {0.0f, -0.0f, inf, -inf, 1e-45f, -1e-45f, 3.4e38f, -3.4e38f, 1.0f};
    std::vector<float> v(n);
    for (float& x : v) {
        const uint32_t kind = rng() % 4;
        if (kind == 0) {
            uint32_t u = rng();
            std::memcpy(&x, &u, sizeof u);
            if (x != x && !nan) x = 2.5f;
        } else if (kind == 1) {
            x = odd[rng() % std::size(odd)];
        } else {
            x = static_cast<float>(static_cast<int>(rng() % 200) - 100) * 0.37f;
        }
    }
    return v;
}

// The numbers indexed, each with its place in v as its id.
TNumberIds NumbersWithTheirPlaces(const std::vector<float>& v) {
    TNumberIds index;
    index.Reserve(v.size());
    for (size_t k = 0; k < v.size(); ++k) index.Add(v[k], static_cast<int32_t>(k));
    index.Build();
    return index;
}

TEST(SpatialIndex, NumbersSortAsByComparison) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        const size_t n = seed % 3 == 0 ? 20000 : rng() % 2000;
        std::vector<float> v = RandomNumbers(rng, n, false);
        std::vector<float> expected = v;
        std::sort(expected.begin(), expected.end());
        SortNumbers(v);
        ASSERT_EQ(v.size(), expected.size());
        for (size_t k = 0; k < v.size(); ++k) {
            // Equal as numbers; -0 and +0 may come in either order.
            ASSERT_EQ(v[k], expected[k]) << "seed " << seed << " at " << k;
            if (v[k] != 0) ASSERT_EQ(std::signbit(v[k]), std::signbit(expected[k]));
        }
        ASSERT_TRUE(std::is_sorted(v.begin(), v.end()));
    }
}

TEST(SpatialIndex, NumbersNearAValueAreThoseTheScanFinds) {
    const float inf = std::numeric_limits<float>::infinity();
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        const size_t n = seed % 10 == 0 ? 20000 : rng() % 2000;
        const std::vector<float> v = RandomNumbers(rng, n, true);
        const TNumberIds index = NumbersWithTheirPlaces(v);
        // Values on the numbers, between them and beside them, with distances of none, a
        // rounding and a step of the grid.
        for (int q = 0; q < 60; ++q) {
            double at = v.empty() ? 0.0 : static_cast<double>(v[rng() % v.size()]);
            if (q % 3 == 1) at += 1e-9 * at;
            if (q % 5 == 2) at = static_cast<double>(static_cast<int>(rng() % 200) - 100) * 0.37;
            const double d =
                std::array<double, 4>{0.0, 1e-14 * std::fabs(at) + 1e-300, 0.37, 1e39}[rng() % 4];
            std::vector<int32_t> expected;
            for (size_t k = 0; k < v.size(); ++k) {
                const double h = v[k];
                if (h >= at ? h - at <= d : at - h <= d)
                    expected.push_back(static_cast<int32_t>(k));
            }
            std::vector<int32_t> found;
            float last = -inf;
            bool rising = true;
            index.ForEachNear(at, d, [&](int32_t id) {
                // Rising by number (-0 before +0), equal numbers by id.
                const float h = v[static_cast<size_t>(id)];
                const bool same = h == last && std::signbit(h) == std::signbit(last);
                if (!found.empty() &&
                    !(same ? found.back() < id : last < h || (h == 0 && std::signbit(last))))
                    rising = false;
                last = h;
                found.push_back(id);
            });
            EXPECT_TRUE(rising) << "seed " << seed << " near " << at;
            std::vector<int32_t> sorted = found;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted, expected) << "seed " << seed << " near " << at << " within " << d;
            ASSERT_EQ(index.AnyNear(at, d), !expected.empty()) << "seed " << seed;
        }
    }
}

TEST(SpatialIndex, ValuesNearNumbersAreThoseTheIndexOfTheNumbersFinds) {
    // Whether each value is near a number, and which: values at numbers, a little beside them, near
    // 0 where numbers lie closer together than the distance, beyond the largest number, not
    // numbers; distances from none to all.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        // (Where every number is near every value, fewer numbers: each value lists them all.)
        const bool wide = seed % 6 >= 4;
        const size_t n = seed % 8 == 0 && !wide ? 20000 : rng() % (wide ? 300 : 1500);
        std::vector<float> numbers = RandomNumbers(rng, n, true);
        for (size_t k = 0; k < std::min<size_t>(n / 4, 150); ++k) // small ones, dense
            numbers[k] = static_cast<float>(static_cast<int>(rng() % 200) - 100) * 1e-20f;
        std::vector<float> finite;
        for (const float v : numbers)
            if (std::isfinite(v)) finite.push_back(v);
        const TNumberIds index = NumbersWithTheirPlaces(finite);
        const double most = 1e3 * static_cast<double>(seed % 5);
        const double ds[] = {0, 1e-300, 1e-14 * most + 1e-300, 1e-18, 0.5, inf};
        const double d = ds[seed % std::size(ds)];
        std::vector<double> values;
        for (int k = 0; k < 600; ++k) {
            const double h = n > 0 ? static_cast<double>(numbers[rng() % n]) : 1.0;
            switch (rng() % 7) {
            case 0:
                values.push_back(h);
                break;
            case 1:
                values.push_back(h + h * 1e-12 * (static_cast<double>(rng() % 5) - 2));
                break;
            case 2:
                values.push_back(h + d * (static_cast<double>(rng() % 5) - 2) * 0.5);
                break;
            case 3:
                values.push_back((static_cast<double>(rng() % 400) - 200) * 0.5e-20);
                break;
            case 4:
                values.push_back(std::nextafter(h, rng() % 2 ? inf : -inf));
                break;
            case 5:
                values.push_back(std::array<double, 5>{nan, inf, -inf, 4e38, -1e300}[rng() % 5]);
                break;
            default:
                values.push_back(static_cast<double>(static_cast<int>(rng() % 200) - 100) * 0.37);
                break;
            }
        }
        TValuesNearNumbers near(values, d);
        for (size_t k = 0; k < finite.size(); ++k) near.Offer(finite[k], static_cast<int32_t>(k));
        for (const float v : numbers) // those not finite are left out
            if (!std::isfinite(v)) near.Offer(v, -1);
        for (size_t i = 0; i < values.size(); ++i) {
            ASSERT_EQ(near.Near(i), index.AnyNear(values[i], d))
                << "seed " << seed << " value " << values[i] << " d " << d;
            if (!near.Listed(i)) {
                EXPECT_GT(std::fabs(values[i]), std::numeric_limits<float>::max());
                continue;
            }
            std::vector<int32_t> got, expected;
            near.ForEachNear(i, [&](int32_t id) { got.push_back(id); });
            index.ForEachNear(values[i], d, [&](int32_t id) { expected.push_back(id); });
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(got, expected) << "seed " << seed << " value " << values[i] << " d " << d;
        }
    }
}

TEST(SpatialIndex, NumbersInOrderAreTheNumbersSortedStably) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        const size_t n = seed % 10 == 0 ? 20000 : rng() % 2000;
        const std::vector<float> v = RandomNumbers(rng, n, true);
        const TNumberIds index = NumbersWithTheirPlaces(v);
        // Every id of a number (no NaN) once, rising by number (-0 before +0), equal numbers
        // in the order they were added.
        std::vector<int32_t> expected;
        for (size_t k = 0; k < v.size(); ++k)
            if (v[k] == v[k]) expected.push_back(static_cast<int32_t>(k));
        std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
            const float x = v[static_cast<size_t>(a)], y = v[static_cast<size_t>(b)];
            return x < y || (x == y && std::signbit(x) && !std::signbit(y));
        });
        std::vector<int32_t> found;
        index.ForEachInOrder([&](int32_t id) { found.push_back(id); });
        ASSERT_EQ(found, expected) << "seed " << seed;
    }
}

TEST(SpatialIndex, EntriesSortByTheirHighHalvesStably) {
    // High halves of every size (few distinct ones, so that many are equal, or any bits at
    // all), low halves the entries' places: a stable sort by the high half keeps them rising
    // among equal ones.
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        const size_t n = seed % 10 == 0 ? 30000 : rng() % 3000;
        const uint32_t distinct = seed % 3 == 0 ? 7u : 0u;
        TLargeArray<uint64_t> entries(n);
        for (size_t k = 0; k < n; ++k) {
            const uint32_t high = distinct ? (rng() % distinct) * 0x2468ACE1u : rng();
            entries[k] = static_cast<uint64_t>(high) << 32 | static_cast<uint32_t>(k);
        }
        std::vector<uint64_t> expected(entries.begin(), entries.end());
        std::stable_sort(expected.begin(), expected.end(),
                         [](uint64_t a, uint64_t b) { return a >> 32 < b >> 32; });
        SortByHighHalf(entries);
        ASSERT_TRUE(std::equal(entries.begin(), entries.end(), expected.begin(), expected.end()))
            << "seed " << seed;
    }
}

TEST(SpatialIndex, IntervalsHoldingAValueAreThoseTheScanFinds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        struct TInterval {
            double lo, hi;
        };
        std::vector<TInterval> set;
        const int n = pick(seed % 10 == 0 ? 3000 : 200);
        for (int k = 0; k < n; ++k) {
            // Bounds on a coarse grid (many equal), in either order, now and then not finite.
            double a = pick(40) * 0.5, b = a + pick(10) * (pick(2) ? 0.5 : -0.5);
            if (pick(50) == 0) a = pick(2) ? nan : -inf;
            set.push_back({a, b});
        }
        TIntervalIndex index;
        for (int k = 0; k < n; ++k) index.Add(set[k].lo, set[k].hi, k);
        index.Build();
        for (const double v : {-1.0, 0.0, 0.25, 3.5, 7.0, 9.75, 12.5, 19.5, 25.0, nan, inf}) {
            std::vector<int32_t> got;
            index.ForEachHolding(v, [&](int32_t id) { got.push_back(id); });
            std::sort(got.begin(), got.end());
            ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << seed;
            for (int k = 0; k < n; ++k) {
                const double lo = std::min(set[k].lo, set[k].hi),
                             hi = std::max(set[k].lo, set[k].hi);
                const bool finite = std::isfinite(set[k].lo) && std::isfinite(set[k].hi);
                const bool holds = lo <= v && v <= hi;
                const bool reported = std::binary_search(got.begin(), got.end(), k);
                // Every interval that holds the value, and of the others only those with a
                // bound that is not finite (the caller tests them itself).
                if (finite) EXPECT_EQ(reported, holds) << seed << " v " << v << " id " << k;
                if (!finite) EXPECT_TRUE(reported) << seed << " v " << v << " id " << k;
            }
        }
        if (HasFailure()) break;
    }
}

TEST(SpatialIndex, IntervalsOfEveryLayoutHoldingAValueAreThoseTheScanFinds) {
    // Extents that are a point or too large for a number; intervals mostly short beside their
    // extent, mostly spanning it, or of both kinds; values at their ends, beyond them and not
    // numbers.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    enum Layout { kOnePoint, kOne, kHuge, kLong, kShortAndLong, kPoints };
    for (const Layout layout : {kOnePoint, kOne, kHuge, kLong, kShortAndLong, kPoints}) {
        std::mt19937 rng(11 + static_cast<uint32_t>(layout));
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        std::vector<std::array<double, 2>> set;
        const int n = layout == kOne ? 1 : 2000;
        for (int k = 0; k < n; ++k) {
            const double a = pick(400) * 0.25, w = pick(4) * 0.5;
            switch (layout) {
            case kOnePoint:
                set.push_back({3, 3});
                break;
            case kOne:
                set.push_back({1, 2.5});
                break;
            case kHuge:
                set.push_back({a * 1e306 - 1e308, (a + w) * 1e306});
                break;
            case kLong:
                set.push_back({a * 0.01, 100 - a * 0.01});
                break;
            case kShortAndLong:
                set.push_back({a, a + (k % 7 == 0 ? pick(400) * 0.25 : w)});
                break;
            case kPoints:
                set.push_back({a, a});
                break;
            }
        }
        TIntervalIndex index;
        for (int k = 0; k < n; ++k) index.Add(set[k][0], set[k][1], k);
        index.Build();
        std::vector<double> values = {nan, inf, -inf, 3, 1, 2.5, 0, -1e308};
        for (int q = 0; q < 300; ++q) {
            values.push_back(set[static_cast<size_t>(pick(n))][static_cast<size_t>(pick(2))]);
            values.push_back(pick(440) * 0.25 - 5);
            if (layout == kHuge) values.push_back(pick(440) * 1e306 - 1e308);
        }
        for (const double v : values) {
            std::vector<int32_t> got, expected;
            index.ForEachHolding(v, [&](int32_t id) { got.push_back(id); });
            std::sort(got.begin(), got.end());
            for (int k = 0; k < n; ++k)
                if (set[k][0] <= v && v <= set[k][1]) expected.push_back(k);
            ASSERT_EQ(got, expected) << "layout " << layout << " at " << v;
        }
    }
}

TEST(SpatialIndex, BoxesHoldingAPointAreThoseTheScanFinds) {
    const double inf = std::numeric_limits<double>::infinity();
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        struct TBox {
            double b[4];
        };
        std::vector<TBox> set;
        const int n = pick(seed % 10 == 0 ? 3000 : 200);
        for (int k = 0; k < n; ++k) {
            // Boxes on a coarse grid: small ones, long thin ones, big ones holding others,
            // points; now and then one with a bound that is not finite.
            const double x = pick(40) * 0.5, y = pick(40) * 0.5;
            const double w = pick(4) == 0 ? pick(40) * 0.5 : pick(4) * 0.5;
            const double h = pick(4) == 0 ? pick(40) * 0.5 : pick(4) * 0.5;
            TBox b{{x, y, x + w, y + h}};
            if (pick(60) == 0) b.b[pick(4)] = pick(2) ? inf : std::nan("");
            set.push_back(b);
        }
        TBoxIndex index;
        for (int k = 0; k < n; ++k)
            index.Add(set[k].b[0], set[k].b[1], set[k].b[2], set[k].b[3], k);
        index.Build();
        for (int q = 0; q < 60; ++q) {
            const double x = pick(90) * 0.25 - 1, y = pick(90) * 0.25 - 1;
            std::vector<int32_t> got;
            index.ForEachHolding(x, y, [&](int32_t id) { got.push_back(id); });
            std::sort(got.begin(), got.end());
            ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << seed;
            for (int k = 0; k < n; ++k) {
                const double* b = set[k].b;
                const bool finite = std::isfinite(b[0]) && std::isfinite(b[1]) &&
                                    std::isfinite(b[2]) && std::isfinite(b[3]);
                const bool holds = b[0] <= x && x <= b[2] && b[1] <= y && y <= b[3];
                const bool reported = std::binary_search(got.begin(), got.end(), k);
                if (finite)
                    EXPECT_EQ(reported, holds) << seed << " at " << x << " " << y << " id " << k;
                if (!finite) EXPECT_TRUE(reported) << seed << " id " << k;
            }
        }
        if (HasFailure()) break;
    }
}

TEST(SpatialIndex, BoxesOfEveryLayoutHoldingAPointAreThoseTheScanFinds) {
    // Layouts where the boxes' extent is thin, a point or too large for a number, where the
    // boxes are mostly small beside it or mostly spanning it; points on their edges, beyond
    // them and not numbers.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    enum Layout { kOnALine, kOnAColumn, kOnePoint, kOneBox, kHuge, kLong, kSmallAndLarge };
    for (const Layout layout :
         {kOnALine, kOnAColumn, kOnePoint, kOneBox, kHuge, kLong, kSmallAndLarge}) {
        std::mt19937 rng(7 + static_cast<uint32_t>(layout));
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        std::vector<std::array<double, 4>> set;
        const int n = layout == kOneBox ? 1 : 2000;
        for (int k = 0; k < n; ++k) {
            const double x = pick(200) * 0.5, y = pick(200) * 0.5, w = pick(4) * 0.5;
            switch (layout) {
            case kOnALine:
                set.push_back({x, 3, x + w, 3});
                break;
            case kOnAColumn:
                set.push_back({3, y, 3, y + w});
                break;
            case kOnePoint:
                set.push_back({2, 5, 2, 5});
                break;
            case kOneBox:
                set.push_back({1, 1, 2, 3});
                break;
            case kHuge:
                set.push_back({x * 1e306 - 1e308, y, (x + w) * 1e306, y + w});
                break;
            case kLong:
                set.push_back({0, y, 100, y + w});
                break;
            case kSmallAndLarge:
                if (k % 5 == 0)
                    set.push_back({x, y, x + pick(200) * 0.5, y + pick(200) * 0.5});
                else
                    set.push_back({x, y, x + w, y + w});
                break;
            }
        }
        TBoxIndex index;
        for (int k = 0; k < n; ++k) index.Add(set[k][0], set[k][1], set[k][2], set[k][3], k);
        index.Build();
        std::vector<std::array<double, 2>> points = {{nan, 3}, {3, nan}, {inf, 3}, {-inf, 3},
                                                     {3, inf}, {2, 5},   {1, 3},   {2, 1}};
        for (int q = 0; q < 200; ++q) {
            const std::array<double, 4>& b = set[static_cast<size_t>(pick(n))];
            points.push_back({b[pick(2) * 2], b[1 + pick(2) * 2]}); // a corner
            points.push_back({pick(220) * 0.5 - 5, pick(220) * 0.5 - 5});
            if (layout == kHuge) points.push_back({pick(220) * 1e306 - 1e308, pick(200) * 0.5});
        }
        for (const auto& [x, y] : points) {
            std::vector<int32_t> got;
            index.ForEachHolding(x, y, [&](int32_t id) { got.push_back(id); });
            std::sort(got.begin(), got.end());
            ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << layout;
            std::vector<int32_t> expected;
            for (int k = 0; k < n; ++k) {
                const std::array<double, 4>& b = set[static_cast<size_t>(k)];
                if (b[0] <= x && x <= b[2] && b[1] <= y && y <= b[3]) expected.push_back(k);
            }
            ASSERT_EQ(got, expected) << "layout " << layout << " at " << x << " " << y;
        }
    }
}

TEST(SpatialIndex, TheNearestPointIsTheOneTheScanFindsTiesIncluded) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        const float unit = seed % 3 == 0 ? 1.0f : seed % 3 == 1 ? 0.1f : 1e-30f;
        const int n = 1 + pick(seed % 10 == 0 ? 2000 : 150);
        const int span = 1 + pick(30);
        std::vector<TNearestPoints::TPoint> pts;
        for (int k = 0; k < n; ++k)
            pts.push_back(
                {static_cast<float>(pick(span)) * unit, static_cast<float>(pick(span)) * unit});
        if (seed % 7 == 0) // every point the same
            for (auto& p : pts) p = pts[0];
        TNearestPoints index(pts);
        std::vector<uint8_t> taken(static_cast<size_t>(n), 0);
        for (int left = n; left > 0;) {
            // A place on the grid, between grid points, or far away; now and then bounded.
            const float x =
                (static_cast<float>(pick(span * 2)) * 0.5f - (pick(9) == 0 ? 1e6f : 0)) * unit;
            const float y = static_cast<float>(pick(span * 2)) * 0.5f * unit;
            const bool bounded = pick(3) == 0;
            const float maxX = bounded ? static_cast<float>(pick(span)) * unit
                                       : std::numeric_limits<float>::infinity();
            const float minY = bounded ? static_cast<float>(pick(span)) * unit
                                       : -std::numeric_limits<float>::infinity();
            int32_t best = -1;
            float bestD = 0;
            for (int k = 0; k < n; ++k) {
                if (taken[k] || pts[k].x > maxX || pts[k].y < minY) continue;
                const float d = PlaneDistance(x, y, pts[k].x, pts[k].y);
                if (best < 0 || d < bestD) best = k, bestD = d;
            }
            ASSERT_EQ(index.Nearest(x, y, maxX, minY), best)
                << "seed " << seed << " at " << x << " " << y << " left " << left;
            if (best < 0) continue;
            index.Take(best);
            taken[best] = 1;
            --left;
        }
        EXPECT_EQ(index.Nearest(0, 0), -1);
    }
}

TEST(SpatialIndex, TheExactNearestPointWithPointsPutBackIsTheOneTheScanFinds) {
    // Lengths in double precision: points whose distances round to the same float differ here.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        const int n = 1 + pick(seed % 10 == 0 ? 1500 : 120);
        const float base = seed % 2 ? 800.0f : 0.0f; // where float resolution is coarse
        std::vector<TNearestPoints::TPoint> pts;
        for (int k = 0; k < n; ++k)
            pts.push_back({base + static_cast<float>(pick(40)) * 0.003f,
                           static_cast<float>(pick(40)) * 0.003f});
        TNearestPoints index(pts, true);
        std::vector<uint8_t> taken(static_cast<size_t>(n), 0);
        for (int step = 0; step < 3 * n; ++step) {
            const float x = base + static_cast<float>(pick(80)) * 0.0015f,
                        y = static_cast<float>(pick(80)) * 0.0015f;
            int32_t best = -1;
            double bestD = 0;
            for (int k = 0; k < n; ++k) {
                if (taken[k]) continue;
                const double d = std::hypot(static_cast<double>(pts[k].x) - x,
                                            static_cast<double>(pts[k].y) - y);
                if (best < 0 || d < bestD) best = k, bestD = d;
            }
            ASSERT_EQ(index.Nearest(x, y), best) << "seed " << seed << " step " << step;
            // Take the nearest, or now and then put a taken point back.
            const int other = pick(n);
            if (pick(3) == 0 && taken[other]) {
                index.PutBack(other);
                taken[other] = 0;
            } else if (best >= 0) {
                index.Take(best);
                taken[best] = 1;
            }
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
