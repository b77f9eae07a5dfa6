// Geometric checks of record sequences: the signed area of each path and the box of the
// points, compared within a tolerance; paths compared record for record; areas by their corners.
#pragma once

#include "construct/SelectionTransforms.h"
#include "state/VumoPar.h"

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

// The paths are the same record for record (values within 1e-4).
inline void ExpectPath(const TPath& got, const TPath& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(+got[i].Op, +want[i].Op) << "record " << i;
        EXPECT_NEAR(+got[i].X, +want[i].X, 1e-4) << "record " << i;
        EXPECT_NEAR(+got[i].Y, +want[i].Y, 1e-4) << "record " << i;
        EXPECT_NEAR(+got[i].Z, +want[i].Z, 1e-4) << "record " << i;
    }
}

// An area from its lower left and upper right corners.
inline TAreaRect Area(float x0, float y0, float x1, float y1) {
    return {{0, x0, y0}, {0, x1, y1}};
}

} // namespace vumo::test
