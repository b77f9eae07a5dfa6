// The patch file rasteriser: a flat patch fills its quad at its height and nothing round it, a
// sloped one carries its plane, overlapping patches keep the higher surface, a scan line through
// a corner is tried again a little lower, a file far longer than one read block (with records
// to skip before the first patch) gives what its patches give one by one, and a cancel stops it.
#include "relief/core/MeshFaces.h"
#include "relief/core/MeshRaster.h"

#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Session.h"
#include "tests/support/TestProgress.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TPatch = std::array<TVectorRecord, 5>;

// 41 x 41 points 0.25 mm apart from (0, 0), Z steps of 0.001 mm.
TGeneratorGrid Grid() {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, 41, 41, 0, 0, 0.25f, 0.25f, 0.001f, 0, 0, 0, "");
    g.Rows = 41, g.Columns = 41;
    g.Cells.assign(size_t(41 * 41), E);
    return g;
}

// A patch through the four corners with the heights of the plane z(x, y).
TPatch Patch(std::array<std::array<float, 2>, 4> c, const std::function<float(float, float)>& z) {
    TPatch p;
    for (int k = 0; k < 5; ++k) {
        const auto& q = c[size_t(k % 4)];
        p[size_t(k)] = TVectorRecord{uint8_t(k == 0 ? 11 : 12), q[0], q[1], z(q[0], q[1])};
    }
    return p;
}

// The signed distance of (x, y) inside the convex quad (positive inside), corners
// counter-clockwise.
double Inside(const TPatch& p, double x, double y) {
    double d = 1e9;
    for (int k = 0; k < 4; ++k) {
        const double ax = p[size_t(k)].X, ay = p[size_t(k)].Y;
        const double dx = p[size_t(k + 1)].X - ax, dy = p[size_t(k + 1)].Y - ay;
        d = std::min(d, (dx * (y - ay) - dy * (x - ax)) / std::hypot(dx, dy));
    }
    return d;
}

// Every grid point against the patch: inside (half a pitch in) it has the plane's height at its
// scan line, outside (a pitch and a half off) it is empty. The count of points inside.
int Check(const TGeneratorGrid& g, const TPatch& p, const std::function<float(float, float)>& z) {
    int inside = 0;
    for (int r = 0; r < g.Rows; ++r)
        for (int c = 0; c < g.Columns; ++c) {
            const double x = 0.25 * c, y = 0.25 * r;
            const double d = Inside(p, x, y);
            const int16_t v = g.Row(r)[c];
            if (d > 0.125) {
                ++inside;
                // Scan lines run up to a few twentieths of a row above the point.
                const double lo = std::min(z(float(x), float(y)), z(float(x), float(y + 0.04)));
                const double hi = std::max(z(float(x), float(y)), z(float(x), float(y + 0.04)));
                EXPECT_GE(v * 0.001, lo - 0.002) << c << "," << r;
                EXPECT_LE(v * 0.001, hi + 0.002) << c << "," << r;
            } else if (d < -0.375) {
                EXPECT_EQ(v, E) << c << "," << r;
            }
        }
    return inside;
}

void Fill(TGeneratorGrid& g, const TPatch& p) {
    TGridRowCursor cursor{&g};
    RasterizeFace(cursor, p.data(), 5);
}

const std::array<std::array<float, 2>, 4> kQuad = {{{1, 2}, {8, 1}, {9.2f, 7}, {2.5f, 8.6f}}};

TEST(PatchRaster, AFlatPatchFillsItsQuadAtItsHeight) {
    TGeneratorGrid g = Grid();
    const auto flat = [](float, float) { return 1.25f; };
    const TPatch p = Patch(kQuad, flat);
    Fill(g, p);
    EXPECT_GT(Check(g, p, flat), 600);
}

TEST(PatchRaster, ASlopedPatchCarriesItsPlane) {
    TGeneratorGrid g = Grid();
    const auto plane = [](float x, float y) { return 0.5f + 0.3f * x - 0.2f * y; };
    const TPatch p = Patch(kQuad, plane);
    Fill(g, p);
    EXPECT_GT(Check(g, p, plane), 600);
}

TEST(PatchRaster, OverlappingPatchesKeepTheHigherSurface) {
    TGeneratorGrid g = Grid();
    const auto low = [](float, float) { return 1.0f; };
    const auto tilted = [](float x, float) { return 0.2f * x; }; // above 1 beyond x = 5
    const TPatch a = Patch({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, low);
    const TPatch b = Patch({{{2, 2}, {9, 2}, {9, 9}, {2, 9}}}, tilted);
    for (const TPatch& p : {b, a}) Fill(g, p);
    for (int r = 12; r <= 32; ++r)
        for (int c = 12; c <= 32; ++c) {
            const double x = 0.25 * c;
            EXPECT_NEAR(g.Row(r)[c] * 0.001, std::max(1.0, 0.2 * x), 0.002) << c << "," << r;
        }
}

TEST(PatchRaster, AScanLineThroughACornerIsTriedAgainLower) {
    // A diamond whose left and right corners lie exactly on the scan line of row 20: that row is
    // still filled across the diamond.
    TGeneratorGrid g = Grid();
    const auto flat = [](float, float) { return 2.0f; };
    const auto diamond = [&](float yc) {
        return Patch({{{5, yc - 4}, {9, yc}, {5, yc + 4}, {1, yc}}}, flat);
    };
    // The scan lines the rasteriser runs over the diamond's bounds, one pitch apart from the
    // first; the one nearest row 20.
    const auto scanLine = [&](float yc) {
        TExtentsPairH2R box;
        InitExtentsPairH2R(box);
        box.Min.Y = yc - 4, box.Max.Y = yc + 4;
        float first = 0, last = 0;
        GetRowScanRangeF(first, last, g.Header, box, 0.1f);
        const double k = std::round((double(first) - 5.0) / 0.25);
        return float(double(first) - k * 0.25);
    };
    const float y = scanLine(5.025f);
    ASSERT_EQ(scanLine(y), y);
    ASSERT_NEAR(y, 5.025, 1e-4);
    const TPatch p = diamond(y);
    Fill(g, p);
    for (int c = 6; c <= 34; ++c) EXPECT_EQ(g.Row(20)[c], 2000) << c;
    EXPECT_GT(Check(g, p, flat), 400);
}

class PatchFile : public SessionTest {};

TEST_F(PatchFile, ALongFileGivesWhatItsPatchesGiveAndACancelStopsIt) {
    // 30,001 small patches in a grid of tiles, heights rising with their number, behind two
    // records that are no patch: far more than one read block, patches across block ends.
    std::vector<TVectorRecord> file = {TVectorRecord{10, 0, 0, 0}, TVectorRecord{12, 1, 1, 1}};
    TGeneratorGrid one = Grid();
    for (int i = 0; i <= 30000; ++i) {
        const float x = float(i % 97) * 0.1f, y = float((i / 97) % 97) * 0.1f;
        const float h = 0.0001f * float(i);
        const TPatch p = Patch({{{x, y}, {x + 0.6f, y}, {x + 0.6f, y + 0.6f}, {x, y + 0.6f}}},
                               [h](float, float) { return h; });
        file.insert(file.end(), p.begin(), p.end());
        Fill(one, p);
    }
    ASSERT_TRUE(SaveRecords("patches.TMP", file.data(), file.size(), false));
    TGeneratorGrid g = Grid();
    TCancelAt progress;
    ASSERT_EQ(RasterizeFaceFile("patches.TMP", g, progress), TMeshRasterError::None);
    EXPECT_EQ(g.Cells, one.Cells);
    EXPECT_EQ(progress.total, int32_t(file.size()));
    EXPECT_EQ(progress.last, int32_t(file.size()));

    TGeneratorGrid stopped = Grid();
    TCancelAt cancel(2);
    EXPECT_EQ(RasterizeFaceFile("patches.TMP", stopped, cancel), TMeshRasterError::Cancelled);
    EXPECT_NE(stopped.Cells, one.Cells);
    // A missing file holds no patch.
    TGeneratorGrid none = Grid();
    EXPECT_EQ(RasterizeFaceFile("missing.TMP", none, progress), TMeshRasterError::None);
    EXPECT_EQ(none.Cells, Grid().Cells);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
