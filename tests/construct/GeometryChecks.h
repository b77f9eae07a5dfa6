// Geometric checks of record sequences: the signed area of each path and the box of the
// points, compared within a tolerance.
#pragma once

#include "construct/SelectionTransforms.h"

#include <gtest/gtest.h>

#include <vector>

namespace vumo::test {

// The signed area of each path of the records (counter-clockwise positive).
inline std::vector<double> Areas(const TPath& v) {
    std::vector<double> out;
    for (size_t i = 0; i < v.size();) {
        size_t e = i + 1;
        while (e < v.size() && v[e].Op != OpMove) ++e;
        double a = 0;
        for (size_t k = i; k + 1 < e; ++k)
            a +=
                static_cast<double>(v[k].X) * v[k + 1].Y - static_cast<double>(v[k + 1].X) * v[k].Y;
        out.push_back(a / 2);
        i = e;
    }
    return out;
}
inline TBox2D Box(const TPath& v) {
    TBox2D b;
    EXPECT_TRUE(PathBox(v, b));
    return b;
}
inline void ExpectBox(const TBox2D& b, double x0, double y0, double x1, double y1,
                      double tol = 1e-4) {
    EXPECT_NEAR(b.x0, x0, tol);
    EXPECT_NEAR(b.y0, y0, tol);
    EXPECT_NEAR(b.x1, x1, tol);
    EXPECT_NEAR(b.y1, y1, tol);
}

} // namespace vumo::test
