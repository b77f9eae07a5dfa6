/*
 * Draws a triangle file as a small relief seen from above. Both shorter entry points end in
 * RenderTurnedMeshPreview, which reads the triangles in blocks, turns them if asked and tests the
 * grid points under each one with HeightInTriangle. The heights gather as doubles in one array
 * where the highest wins, and only after the whole file is read are they rounded to int16 steps
 * and written. Bounds without an area, or a triangle file that does not open, end the work before
 * anything is written.
 */
#include "relief/core/MeshPreview.h"

#include "kernel/PointRotation.h"
#include "relief/core/StlModel.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vumo {

namespace {

constexpr int32_t kHeightSteps = 30000; // the model's height range in Z steps

// Z of the triangle's plane at (x, y) when the point lies inside the triangle (edges included).
bool HeightInTriangle(const TTriangleRecord& t, double x, double y, double& z) {
    // l1, l2 and l3 are the barycentric weights of the point, and d is twice the signed area of
    // the triangle seen from above. With corners (0,0), (1,0), (0,1) and the point (0.25, 0.25), d
    // is 1 and the weights are 0.5, 0.25 and 0.25.
    const TVectorRecord &a = t.Corner[0], &b = t.Corner[1], &c = t.Corner[2];
    const double d =
        (double(b.Y) - c.Y) * (double(a.X) - c.X) + (double(c.X) - b.X) * (double(a.Y) - c.Y);
    // A triangle standing upright has no area from above, and dividing by d would fail.
    if (d == 0.0) return false;
    const double l1 = ((double(b.Y) - c.Y) * (x - c.X) + (double(c.X) - b.X) * (y - c.Y)) / d;
    const double l2 = ((double(c.Y) - a.Y) * (x - c.X) + (double(a.X) - c.X) * (y - c.Y)) / d;
    const double l3 = 1.0 - l1 - l2;
    // The small negative limit keeps points on an edge shared by two triangles from being lost to
    // rounding in both.
    constexpr double kEdge = -1e-9;
    if (l1 < kEdge || l2 < kEdge || l3 < kEdge) return false;
    z = l1 * a.Z + l2 * b.Z + l3 * c.Z;
    return true;
}

} // namespace

void RenderMeshPreview(const TExtentsPair& bounds, std::string_view triangleFile,
                       std::string_view reliefFile) {
    RenderTurnedMeshPreview(bounds, triangleFile, reliefFile, kMeshPreviewPoints, TVectorRecord{},
                            TMeshTurn{});
}

TExtentsPair CubeAroundExtents(const TExtentsPair& e) {
    const float cx = (e.Min.X + e.Max.X) / 2, cy = (e.Min.Y + e.Max.Y) / 2,
                cz = (e.Min.Z + e.Max.Z) / 2;
    // Bounds of 100 x 60 mm give s = 54, so a square of 108 mm with a margin around the model.
    const float s = 1.08f * std::max((e.Max.X - e.Min.X) / 2, (e.Max.Y - e.Min.Y) / 2);
    const float hz = (e.Max.Z - e.Min.Z) / 2;
    TExtentsPair cube = e;
    cube.Min = {0, cx - s, cy - s, cz - hz};
    cube.Max = {e.Max.Op, cx + s, cy + s, cz + hz};
    return cube;
}

void TriangleFilePreviewHook(const TExtentsPair& bounds, std::string_view triangleFile,
                             std::string_view reliefFile) {
    RenderMeshPreview(CubeAroundExtents(bounds), triangleFile, reliefFile);
}

// The bounds fix the grid and are not turned with the triangles, so a caller that turns the model
// must pass bounds with room for it; whatever falls outside is cut off.
void RenderTurnedMeshPreview(const TExtentsPair& bounds, std::string_view triangleFile,
                             std::string_view reliefFile, int points, const TVectorRecord& centre,
                             const TMeshTurn& turn) {
    const bool turned = turn.XY != 0 || turn.YZ != 0 || turn.XZ != 0;
    const double dx = double(bounds.Max.X) - bounds.Min.X, dy = double(bounds.Max.Y) - bounds.Min.Y;
    // Written as !(dx > 0.0) so that NaN is refused too.
    if (!(dx > 0.0) || !(dy > 0.0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
    const int n = std::max(points, 2);
    // n points span n - 1 intervals: 186 points over 108 mm lie 108 / 185, about 0.584 mm, apart.
    const double pitch = std::max(dx, dy) / (n - 1);
    // The model centred on the square grid.
    const double x0 = bounds.Min.X - ((n - 1) * pitch - dx) / 2;
    const double y0 = bounds.Min.Y - ((n - 1) * pitch - dy) / 2;
    const double zMin = bounds.Min.Z;
    const double dz = double(bounds.Max.Z) - zMin;
    // A range of 60 mm gives steps of 0.002 mm; a flat model takes 1.0 to avoid a division by
    // zero.
    const double zStep = dz > 0.0 && std::isfinite(dz) ? dz / kHeightSteps : 1.0;

    // Heights in grid order: index 0 the bottom row.
    std::vector<double> top(size_t(n) * n, -HUGE_VAL);
    TFile f;
    Assign(f, triangleFile);
    // Cleared first, or an old error would be taken for a failed open.
    ResultCode = 0;
    ResetFileQ(f, sizeof(TTriangleRecord), 0);
    if (ResultCode != 0) return;
    std::vector<TTriangleRecord> block(1000);
    for (;;) {
        int32_t got = 0;
        BlockReadQ(f, block.data(), static_cast<int32_t>(block.size()), got);
        for (int32_t k = 0; k < got; ++k) {
            TTriangleRecord& t = block[size_t(k)];
            if (turned)
                for (TVectorRecord& c : t.Corner) {
                    float x = c.X, y = c.Y, z = c.Z;
                    RotatePoint3Planes(x, y, z, centre, turn.XY, turn.YZ, turn.XZ);
                    c.X = x, c.Y = y, c.Z = z;
                }
            double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
            for (const TVectorRecord& c : t.Corner) {
                lo[0] = std::min(lo[0], double(c.X)), hi[0] = std::max(hi[0], double(c.X));
                lo[1] = std::min(lo[1], double(c.Y)), hi[1] = std::max(hi[1], double(c.Y));
            }
            if (!std::isfinite(lo[0] + lo[1] + hi[0] + hi[1])) continue;
            // Grid columns and rows of the corners' box (none where the box is not a number).
            const int c1 = std::max(0, RoundClamped<int>(std::ceil((lo[0] - x0) / pitch), n));
            // Rounding inwards keeps just the points inside the box: from 2.3 to 4.7 pitches that
            // is columns 3 and 4. A triangle lying between grid points adds nothing.
            const int c2 = std::min(n - 1, RoundClamped<int>(std::floor((hi[0] - x0) / pitch), -1));
            const int r1 = std::max(0, RoundClamped<int>(std::ceil((lo[1] - y0) / pitch), n));
            const int r2 = std::min(n - 1, RoundClamped<int>(std::floor((hi[1] - y0) / pitch), -1));
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c) {
                    double z = 0;
                    if (HeightInTriangle(t, x0 + c * pitch, y0 + r * pitch, z)) {
                        double& h = top[size_t(r) * n + size_t(c)];
                        h = std::max(h, z);
                    }
                }
        }
        if (got < static_cast<int32_t>(block.size())) break;
    }
    ResultCode = 0;
    CloseFileQ(f);

    TReliefGrid grid;
    int16_t highest = 0;
    grid.Rows.assign(size_t(n), std::vector<int16_t>(size_t(n), kEmptyReliefHeight));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const double h = top[size_t(r) * n + size_t(c)];
            if (h == -HUGE_VAL) continue;
            // A turned model can reach beyond the Z bounds, so its heights are held to 0 .. 30000.
            // With steps of 0.002 mm, a point 1.5 mm above zMin becomes 750.
            const auto v = std::clamp<int16_t>(RoundClamped<int16_t>((h - zMin) / zStep), 0,
                                               static_cast<int16_t>(kHeightSteps));
            grid.Rows[size_t(r)][size_t(c)] = v;
            highest = std::max(highest, v);
        }
    BuildReliefHeader(grid.Header, uint16_t(n), uint16_t(n), 0, highest, float(pitch), float(pitch),
                      float(zStep), float(x0), float(y0), float(zMin), "STL");
    // The grid keeps the bottom row first; the file wants the top row first.
    WriteReliefGrid(grid, reliefFile, true);
}

} // namespace vumo
