// The relief as STL (three forms) and DXF 3DFACE meshes: the facets read back and checked against
// the relief geometrically (every grid point within the tolerance of the facet above it, the
// facets covering the relief once), read by outside programs (numpy-stl, admesh, ezdxf), and the
// plain one-face-per-cell DXF.
#include "relief/exchange/ReliefMesh.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/PlainInstructions.h"
#include "tests/support/Session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct TFacet {
    std::array<float, 3> n;
    std::array<std::array<float, 3>, 3> v;
};

struct TStl {
    std::string header;
    uint32_t count = 0;
    std::vector<TFacet> facets;
    size_t size = 0;
};

TStl ReadStl(const std::string& bytes) {
    TStl s;
    s.size = bytes.size();
    if (bytes.size() < 84) return s;
    s.header = bytes.substr(0, 80);
    std::memcpy(&s.count, bytes.data() + 80, 4);
    for (size_t at = 84; at + 50 <= bytes.size(); at += 50) {
        float f[12];
        std::memcpy(f, bytes.data() + at, sizeof f);
        TFacet facet;
        facet.n = {f[0], f[1], f[2]};
        for (int i = 0; i < 3; ++i) facet.v[i] = {f[3 + 3 * i], f[4 + 3 * i], f[5 + 3 * i]};
        s.facets.push_back(facet);
    }
    return s;
}

// A relief of steps: a dome, a ridge and a saddle, so that quads of every size come out.
TReliefGrid TestRelief(int columns, int rows, float zStep = 0.001f) {
    TReliefGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, 0.5f, 0.4f, zStep, 10.0f,
                      -5.0f, 1.5f, "mesh test");
    for (int r = 0; r < rows; ++r) {
        g.Rows.emplace_back(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const double x = double(c) / columns - 0.4, y = double(r) / rows - 0.5;
            double mm = 2.0 * std::exp(-(x * x + y * y) * 12) + 0.6 * x * y;
            if (c > columns * 3 / 4) mm += 0.5; // a step: cells stay small along it
            g.Rows.back()[size_t(c)] = int16_t(std::lround(mm / zStep));
        }
    }
    return g;
}

double SignedArea(const TFacet& f) {
    return ((f.v[1][0] - f.v[0][0]) * double(f.v[2][1] - f.v[0][1]) -
            (f.v[2][0] - f.v[0][0]) * double(f.v[1][1] - f.v[0][1])) /
           2;
}

// The height of the facet at (x, y) when (x, y) lies in its outline (edges included).
bool HeightIn(const TFacet& f, double x, double y, double& z) {
    const double area = SignedArea(f) * 2;
    if (std::fabs(area) < 1e-12) return false;
    double w[3];
    for (int i = 0; i < 3; ++i) {
        const auto& a = f.v[(i + 1) % 3];
        const auto& b = f.v[(i + 2) % 3];
        w[i] = ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) / area;
        if (w[i] < -1e-5) return false;
    }
    z = w[0] * f.v[0][2] + w[1] * f.v[1][2] + w[2] * f.v[2][2];
    return true;
}

// Every facet counter-clockwise seen from above, their outlines covering the relief's rectangle
// exactly once, and every grid point within the tolerance of each facet that holds it.
void ExpectMeshFollowsRelief(const std::vector<TFacet>& facets, const TReliefGrid& g,
                             double tolerance) {
    const TReliefHeader& h = g.Header;
    double area = 0;
    for (const TFacet& f : facets) {
        EXPECT_GT(SignedArea(f), 0) << "a facet turned clockwise or without area";
        area += SignedArea(f);
    }
    const double width = double(h.Columns - 1) * h.PitchX, height = double(h.Rows - 1) * h.PitchY;
    EXPECT_NEAR(area, width * height, width * height * 1e-5);
    // Facets by cell for the look-up.
    std::vector<std::vector<size_t>> cells(size_t(h.Rows) * h.Columns);
    for (size_t i = 0; i < facets.size(); ++i) {
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
        for (const auto& v : facets[i].v)
            x0 = std::min(x0, v[0]), x1 = std::max(x1, v[0]), y0 = std::min(y0, v[1]),
            y1 = std::max(y1, v[1]);
        const int c0 = int(std::floor((x0 - h.OriginX) / h.PitchX + 1e-3));
        const int c1 = int(std::ceil((x1 - h.OriginX) / h.PitchX - 1e-3));
        const int ry0 = int(std::floor((y0 - h.OriginY) / h.PitchY + 1e-3));
        const int ry1 = int(std::ceil((y1 - h.OriginY) / h.PitchY - 1e-3));
        for (int ry = ry0; ry <= ry1; ++ry)
            for (int c = c0; c <= c1; ++c)
                if (ry >= 0 && ry < h.Rows && c >= 0 && c < h.Columns)
                    cells[size_t(h.Rows - 1 - ry) * h.Columns + size_t(c)].push_back(i);
    }
    int worst = 0;
    for (int r = 0; r < h.Rows; ++r)
        for (int c = 0; c < h.Columns; ++c) {
            const double x = h.OriginX + double(c) * h.PitchX;
            const double y = h.OriginY + double(h.Rows - 1 - r) * h.PitchY;
            const double expected = g.Rows[size_t(r)][size_t(c)] * double(h.ZStep) + h.ZOffset;
            bool held = false;
            for (size_t i : cells[size_t(r) * h.Columns + size_t(c)]) {
                double z = 0;
                if (!HeightIn(facets[i], x, y, z)) continue;
                held = true;
                if (std::fabs(z - expected) > tolerance + 1e-4 && worst++ < 5)
                    ADD_FAILURE() << "point " << c << "," << r << " off by " << z - expected;
            }
            if (!held && worst++ < 5) ADD_FAILURE() << "point " << c << "," << r << " not covered";
        }
}

std::string RunTool(const std::string& command) {
    return CommandOutput(command + " 2>&1");
}

class ReliefMesh : public SessionTest {
  protected:
    TNoProgress none;
    std::string Write(const TReliefGrid& g, TMeshForm form, float tolerance,
                      const std::string& name) {
        EXPECT_EQ(WriteReliefMesh(g, Path(name).string(), 6, none, form, tolerance),
                  TMeshError::None);
        return ReadFile(name);
    }
};

TEST_F(ReliefMesh, EveryStlFormFollowsTheReliefWithinTheTolerance) {
    const TReliefGrid g = TestRelief(61, 47);
    for (TMeshForm form : {TMeshForm::StlQuads, TMeshForm::StlConnected, TMeshForm::StlClosed})
        for (float tolerance : {0.05f, 0.01f}) {
            SCOPED_TRACE(testing::Message() << "form " << int(form) << " tolerance " << tolerance);
            const TStl stl = ReadStl(Write(g, form, tolerance, "M.STL"));
            EXPECT_EQ(stl.header.substr(0, 14), "TLV: mesh test");
            EXPECT_EQ(stl.header[14], '\0');
            EXPECT_EQ(stl.count, stl.facets.size());
            EXPECT_EQ(stl.size, 84 + 50 * stl.facets.size());
            ExpectMeshFollowsRelief(stl.facets, g, tolerance);
        }
    // A finer tolerance takes more facets.
    EXPECT_LT(ReadStl(Write(g, TMeshForm::StlQuads, 0.05f, "A.STL")).count,
              ReadStl(Write(g, TMeshForm::StlQuads, 0.002f, "B.STL")).count);
}

TEST_F(ReliefMesh, FlatReliefsGiveOneQuadPerBlock) {
    for (int columns : {600, 601}) {
        TReliefGrid g;
        BuildReliefHeader(g.Header, 600, uint16_t(columns), 0, 0, 0.1f, 0.1f, 0.01f, 0, 0, 0, "");
        g.Rows.assign(600, std::vector<int16_t>(size_t(columns), 7));
        const std::vector<TMeshQuad> quads = MeshReliefQuads(g, 6, 0.01f, none);
        EXPECT_EQ(quads.size(), 36u) << columns;
        const TStl stl = ReadStl(Write(g, TMeshForm::StlQuads, 0.01f, "F.STL"));
        EXPECT_EQ(stl.count, 72u);
        // An empty description leaves "TLV: " and zeros.
        EXPECT_EQ(stl.header, std::string("TLV: ") + std::string(75, '\0'));
    }
}

TEST_F(ReliefMesh, EachPointIsTakenAgainstTheTriangleItLiesIn) {
    // A roof of two planes meeting on the diagonal from the top left to the bottom right of one
    // 10 x 9 block (heights rounded to steps): flat within a step only when every point is
    // measured against the triangle that holds it, so the block is one quad.
    TReliefGrid roof;
    BuildReliefHeader(roof.Header, 10, 11, 0, 0, 0.5f, 0.5f, 0.001f, 0, 0, 0, "roof");
    for (int r = 0; r < 10; ++r) {
        roof.Rows.emplace_back(11);
        for (int c = 0; c < 11; ++c)
            roof.Rows.back()[size_t(c)] =
                int16_t(std::lround(std::fabs(c / 10.0 - r / 9.0) * 1000));
    }
    const std::vector<TMeshQuad> one = MeshReliefQuads(roof, 1, 0.002f, none);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].c1 - one[0].c0, 10);
    EXPECT_EQ(one[0].r1 - one[0].r0, 9);
    // On an uneven relief every quad of more than one cell holds its points within half the
    // tolerance of its two triangles, each point taken directly against its own.
    const TReliefGrid g = TestRelief(61, 47);
    const double limit = 0.01 / 0.001 / 2;
    for (const TMeshQuad& q : MeshReliefQuads(g, 6, 0.01f, none)) {
        const int64_t w = q.c1 - q.c0, h = q.r1 - q.r0;
        if (w * h < 2) continue;
        for (int r = q.r0; r <= q.r1; ++r)
            for (int c = q.c0; c <= q.c1; ++c) {
                const double u = double(c - q.c0) / double(w), v = double(r - q.r0) / double(h);
                const bool upper = (c - q.c0) * h >= (r - q.r0) * w;
                const double plane = upper ? q.z00 + u * (q.z01 - q.z00) + v * (q.z11 - q.z01)
                                           : q.z00 + v * (q.z10 - q.z00) + u * (q.z11 - q.z10);
                ASSERT_LE(std::fabs(plane - g.Rows[size_t(r)][size_t(c)]), limit)
                    << "point " << c << "," << r << " in quad " << q.c0 << "," << q.r0;
            }
    }
}

// The quads as the direct test finds them: every point of a rectangle, row by row, measured
// against the plane height of the triangle it lies in; the halves and quadrants in the same
// order as the export.
class TDirectMesher {
  public:
    TDirectMesher(const TReliefGrid& g, float tolerance)
        : g_(g), limit_(double(tolerance) / double(g.Header.ZStep) / 2) {}

    std::vector<TMeshQuad> Mesh(int32_t divisor) {
        const int32_t rows = g_.Header.Rows, columns = g_.Header.Columns;
        const int32_t n = std::max(
            1, std::min((columns + divisor - 1) / divisor, (rows + divisor - 1) / divisor));
        for (int32_t r = 0; r < rows; r += n)
            for (int32_t c = 0; c < columns; c += n) Block(c, r, c + n, r + n);
        return quads_;
    }

  private:
    int32_t H(int32_t c, int32_t r) const { return g_.Rows[size_t(r)][size_t(c)]; }
    TMeshQuad Quad(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const {
        return {c0, r0, c1, r1, H(c0, r0), H(c1, r0), H(c0, r1), H(c1, r1)};
    }
    static bool HasEmpty(const TMeshQuad& q) {
        return std::min({q.z00, q.z01, q.z10, q.z11}) <= kEmptyReliefHeight;
    }
    bool Flat(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const {
        const TMeshQuad q = Quad(c0, r0, c1, r1);
        if (HasEmpty(q)) return false;
        const int64_t w = c1 - c0, h = r1 - r0;
        for (int64_t dr = 0; dr <= h; ++dr)
            for (int64_t dc = 0; dc <= w; ++dc) {
                const double u = double(dc) / double(w), v = double(dr) / double(h);
                const double plane = dc * h >= dr * w
                                         ? q.z00 + u * (q.z01 - q.z00) + v * (q.z11 - q.z01)
                                         : q.z00 + v * (q.z10 - q.z00) + u * (q.z11 - q.z10);
                const int32_t z = H(c0 + int32_t(dc), r0 + int32_t(dr));
                if (std::fabs(plane - z) > limit_ || z <= kEmptyReliefHeight) return false;
            }
        return true;
    }
    void Emit(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        if (c1 > c0 && r1 > r0 && !HasEmpty(Quad(c0, r0, c1, r1)))
            quads_.push_back(Quad(c0, r0, c1, r1));
    }
    bool Try(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        if (c1 <= c0 || r1 <= r0 || !Flat(c0, r0, c1, r1)) return false;
        Emit(c0, r0, c1, r1);
        return true;
    }
    void Block(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        c1 = std::min(c1, int32_t(g_.Header.Columns) - 1);
        r1 = std::min(r1, int32_t(g_.Header.Rows) - 1);
        if (c1 <= c0 || r1 <= r0 || Try(c0, r0, c1, r1)) return;
        const int32_t w = (c1 - c0 + 1) / 2, h = (r1 - r0 + 1) / 2, cm = c0 + w, rm = r0 + h;
        // The halves (top, bottom, left, right) and the quadrants (TL, TR, BL, BR).
        const std::array<std::array<int32_t, 4>, 4> half = {
            {{c0, r0, c1, rm}, {c0, rm, c1, r1}, {c0, r0, cm, r1}, {cm, r0, c1, r1}}};
        const std::array<std::array<int32_t, 4>, 4> quarter = {
            {{c0, r0, cm, rm}, {cm, r0, c1, rm}, {c0, rm, cm, r1}, {cm, rm, c1, r1}}};
        const auto tryHalf = [&](int i) {
            return Try(half[size_t(i)][0], half[size_t(i)][1], half[size_t(i)][2],
                       half[size_t(i)][3]);
        };
        if (w < 2 && h < 2) {
            // A half that is flat leaves the other half's two quadrants, emitted untested.
            const std::array<std::array<int, 2>, 4> rest = {{{2, 3}, {0, 1}, {1, 3}, {0, 2}}};
            for (int i = 0; i < 4; ++i)
                if (tryHalf(i)) {
                    for (int k : rest[size_t(i)])
                        Emit(quarter[size_t(k)][0], quarter[size_t(k)][1], quarter[size_t(k)][2],
                             quarter[size_t(k)][3]);
                    return;
                }
            for (const auto& k : quarter) Emit(k[0], k[1], k[2], k[3]);
            return;
        }
        const auto mesh = [&](int k) {
            Block(quarter[size_t(k)][0], quarter[size_t(k)][1], quarter[size_t(k)][2],
                  quarter[size_t(k)][3]);
        };
        if (w >= 2 && h >= 2) {
            if (tryHalf(0)) {
                if (!tryHalf(1)) mesh(2), mesh(3);
            } else if (tryHalf(2)) {
                if (!tryHalf(3)) mesh(1), mesh(3);
            } else if (tryHalf(1)) {
                mesh(0), mesh(1);
            } else if (tryHalf(3)) {
                mesh(0), mesh(2);
            } else {
                mesh(0), mesh(1), mesh(2), mesh(3);
            }
        } else {
            const int first = w >= 2 ? 2 : 0; // left and right, or top and bottom
            for (int i : {first, first + 1})
                Block(half[size_t(i)][0], half[size_t(i)][1], half[size_t(i)][2],
                      half[size_t(i)][3]);
        }
    }

    const TReliefGrid& g_;
    double limit_;
    std::vector<TMeshQuad> quads_;
};

TEST_F(ReliefMesh, TheQuadsAreThoseOfTheDirectTest) {
    // Reliefs whose rectangles are told flat or not by every kind of point: the smooth test
    // relief with its step, in sizes whose rows are shorter and longer than a vector step; noise;
    // planes of whole steps, whose points lie exactly on the limit; and empty points, single and
    // in runs, at the ends of rows.
    std::vector<std::pair<std::string, TReliefGrid>> reliefs;
    for (const auto& [columns, rows] : {std::pair{61, 47}, {9, 7}, {200, 130}, {37, 211}})
        reliefs.emplace_back("smooth " + std::to_string(columns) + "x" + std::to_string(rows),
                             TestRelief(columns, rows));
    TReliefGrid noise = TestRelief(150, 120);
    uint32_t seed = 12345;
    for (auto& row : noise.Rows)
        for (int16_t& z : row) {
            seed = seed * 1664525u + 1013904223u;
            z = int16_t(z + int32_t(seed >> 29) - 3);
        }
    reliefs.emplace_back("noise", noise);
    TReliefGrid planes = TestRelief(140, 100);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 140; ++c)
            planes.Rows[size_t(r)][size_t(c)] = int16_t(c < 70 ? 5 * c + 3 * r : 700 - 2 * r);
    reliefs.emplace_back("planes", planes);
    TReliefGrid holes = TestRelief(120, 90);
    for (int r = 0; r < 90; ++r)
        for (int c = 0; c < 120; ++c)
            if ((r * 7 + c * 3) % 97 == 0 || (r > 40 && r < 44 && c > 110))
                holes.Rows[size_t(r)][size_t(c)] = kEmptyReliefHeight;
    reliefs.emplace_back("holes", holes);
    // A high plane of thirds of steps (0.003 mm) with one point a step further below or above
    // it: that point lies 5/3 steps from the plane, within a ten-millionth of a step of the limit
    // at 0.01 mm, where sums that round to a few thousandths of a step could take it either way.
    for (const auto& [c, r, below] : {std::tuple{50, 50, true},
                                      {30, 60, false},
                                      {72, 15, true},
                                      {12, 81, false},
                                      {60, 30, false},
                                      {15, 72, true}}) {
        TReliefGrid high = TestRelief(97, 97, 0.003f);
        const auto thirds = [](int x, int y) { return 7 * x + 5 * y; };
        for (int y = 0; y < 97; ++y)
            for (int x = 0; x < 97; ++x)
                high.Rows[size_t(y)][size_t(x)] = int16_t(30000 + thirds(x, y) / 3);
        // The point's plane height a third (above) or two thirds (below) past a whole step.
        int x = c;
        while (thirds(x, r) % 3 != (below ? 2 : 1)) ++x;
        int16_t& z = high.Rows[size_t(r)][size_t(x)];
        z = int16_t(below ? z - 1 : z + 2);
        reliefs.emplace_back("high plane " + std::to_string(x) + "," + std::to_string(r), high);
    }
    // Ramps too steep and cliffs too high for the eighths a block of points is summed in, beside
    // gentle slopes.
    TReliefGrid cliffs = TestRelief(130, 100);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 130; ++c)
            cliffs.Rows[size_t(r)][size_t(c)] = int16_t((c % 23 < 12   ? 300 * (c % 23)
                                                         : c % 23 < 17 ? -5000
                                                                       : 3 * c) +
                                                        50 * r);
    reliefs.emplace_back("cliffs", cliffs);
    // A level relief with its middle point a step above or below it, exactly the limit at
    // 0.002 mm, or two steps above, past it: its one rectangle is flat only within the limit.
    for (const int raised : {1, -1, 2}) {
        TReliefGrid level = TestRelief(41, 41);
        for (auto& row : level.Rows) std::fill(row.begin(), row.end(), int16_t(10000));
        level.Rows[20][20] = int16_t(10000 + raised);
        reliefs.emplace_back("level, middle " + std::to_string(raised), level);
    }
    // Two planes folded along the diagonal of the whole relief (its corners on them) less a dip
    // along a part of the diagonal, of 5.5 to 6.3 steps at its deepest: at 0.01 mm the points
    // past the limit lie next to the diagonal, in blocks of points whose corners all lie within.
    for (const auto& [w, h, fold, dip, peak, middle, tilt] :
         {std::tuple{156, 85, 0.33, 0.475, 5.5, 75.395, 4.6},
          {79, 125, 0.63, 0.305, 6.3, 114.125, -2.6},
          {98, 175, 0.64, 0.315, 6.0, 22.4, 6.9},
          {62, 118, 0.54, 0.47, 6.1, 23.836, 0.2},
          {73, 130, 0.82, 0.46, 6.1, 118.82, 4.4},
          {95, 172, 0.41, 0.295, 5.8, 38.7, 7.9}}) {
        TReliefGrid folded = TestRelief(w + 1, h + 1);
        for (int r = 0; r <= h; ++r)
            for (int c = 0; c <= w; ++c) {
                const double k = c - double(r) * w / h; // columns right of the diagonal
                const bool corner = (c == 0 || c == w) && (r == 0 || r == h);
                const double below =
                    corner
                        ? 0
                        : std::max(0.0, peak - fold * std::fabs(k) - dip * std::fabs(r - middle));
                folded.Rows[size_t(r)][size_t(c)] =
                    int16_t(std::lround(10000 + tilt * c - fold * std::fabs(k) - below));
            }
        reliefs.emplace_back("folded " + std::to_string(w) + "x" + std::to_string(h), folded);
    }
    size_t compared = 0;
    InEveryInstructionSet([&] {
        for (const auto& [name, g] : reliefs)
            for (float tolerance : {0.002f, 0.005f, 0.01f, 0.05f})
                for (int32_t divisor : {1, 6}) {
                    SCOPED_TRACE(testing::Message()
                                 << name << " tolerance " << tolerance << " divisor " << divisor);
                    const std::vector<TMeshQuad> quads =
                        MeshReliefQuads(g, divisor, tolerance, none);
                    const std::vector<TMeshQuad> direct = TDirectMesher(g, tolerance).Mesh(divisor);
                    ASSERT_EQ(quads.size(), direct.size());
                    for (size_t i = 0; i < quads.size(); ++i)
                        ASSERT_EQ(std::memcmp(&quads[i], &direct[i], sizeof quads[i]), 0)
                            << "quad " << i << ": " << quads[i].c0 << "," << quads[i].r0 << " - "
                            << quads[i].c1 << "," << quads[i].r1 << " against " << direct[i].c0
                            << "," << direct[i].r0 << " - " << direct[i].c1 << "," << direct[i].r1;
                    compared += quads.size();
                }
    });
    EXPECT_GT(compared, 10000u);
}

// A relief of many blocks with empty points scattered over it.
TReliefGrid HoledRelief() {
    TReliefGrid holes = TestRelief(120, 90);
    for (int r = 0; r < 90; ++r)
        for (int c = 0; c < 120; ++c)
            if ((r * 7 + c * 3) % 97 == 0) holes.Rows[size_t(r)][size_t(c)] = kEmptyReliefHeight;
    return holes;
}

// The slope of the line between two corners towards the larger coordinate, as the sine of its
// angle; 0 when the corners coincide.
float PlainSlope(float a, float za, float b, float zb) {
    if (b < a) std::swap(a, b), std::swap(za, zb);
    const double dz = double(zb) - za, d = double(b) - a;
    const double length = std::sqrt(dz * dz + d * d);
    return length > 0 ? float(dz / length) : 0.0f;
}

// The CAD STL record by record as the plain writer makes it: two facets per quad (TL-BR-TR, then
// TL-BL-BR), every corner placed from its grid indices, the normal from the slopes of the quad's
// edges towards the larger coordinate.
std::string PlainCadStl(const TReliefGrid& g, const std::vector<TMeshQuad>& quads) {
    const TReliefHeader& h = g.Header;
    using TCorner = std::array<float, 3>;
    const auto corner = [&](int32_t c, int32_t r, int32_t steps) {
        return TCorner{float(h.OriginX + double(c) * h.PitchX),
                       float(h.OriginY + double(h.Rows - 1 - r) * h.PitchY),
                       float(double(steps) * h.ZStep + h.ZOffset)};
    };
    std::string bytes(80, '\0');
    std::memcpy(bytes.data(), "TLV: ", 5);
    std::memcpy(bytes.data() + 5, h.Description.view().data(), h.Description.view().size());
    const uint32_t count = uint32_t(2 * quads.size());
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    const auto facet = [&](float sx, float sy, const TCorner& a, const TCorner& b,
                           const TCorner& c) {
        const float nz2 = 1.0f - sx * sx - sy * sy;
        const float record[12] = {
            -sx,  -sy, nz2 > 0 ? std::sqrt(nz2) : 0.0f, a[0], a[1], a[2], b[0], b[1], b[2], c[0],
            c[1], c[2]};
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        bytes.append(2, '\0');
    };
    for (const TMeshQuad& q : quads) {
        const TCorner tl = corner(q.c0, q.r0, q.z00), tr = corner(q.c1, q.r0, q.z01),
                      bl = corner(q.c0, q.r1, q.z10), br = corner(q.c1, q.r1, q.z11);
        facet(PlainSlope(tl[0], tl[2], tr[0], tr[2]), PlainSlope(tr[1], tr[2], br[1], br[2]), tl,
              br, tr);
        facet(PlainSlope(bl[0], bl[2], br[0], br[2]), PlainSlope(tl[1], tl[2], bl[1], bl[2]), tl,
              bl, br);
    }
    return bytes;
}

TEST_F(ReliefMesh, TheCadStlIsThePlainWritersByteForByte) {
    // Reliefs of a few facets to many blocks of them, one with empty points.
    const TReliefGrid holes = HoledRelief();
    size_t most = 0;
    InEveryInstructionSet([&] {
        for (const TReliefGrid& g :
             {TestRelief(9, 7), TestRelief(61, 47), TestRelief(300, 220), holes})
            for (float tolerance : {0.001f, 0.01f}) {
                SCOPED_TRACE(testing::Message() << g.Header.Columns << " x " << g.Header.Rows
                                                << " tolerance " << tolerance);
                const std::vector<TMeshQuad> quads = MeshReliefQuads(g, 6, tolerance, none);
                const std::string plain = PlainCadStl(g, quads);
                const std::string written = Write(g, TMeshForm::StlQuads, tolerance, "CAD.STL");
                ASSERT_EQ(written.size(), plain.size());
                EXPECT_TRUE(written == plain);
                most = std::max(most, quads.size() * 2);
            }
    });
    EXPECT_GT(most, 20000u);
}

// The connected (and closed) STL record by record as a plain writer makes it, each quad's
// neighbours found among the quads with an edge on the grid line of one of its edges (no other
// quad meets its edges): for the closed form, every corner lying
// strictly inside another quad's edge is first moved onto that edge (quads in file order); then
// each quad gives a lower-left fan (from TL over the bottom edge's corners, from the bottom edge's
// first corner over the left edge's) and an upper-right fan (from BR over the top edge's, from
// the top edge's last corner over the right edge's).
std::string PlainSeamStl(const TReliefGrid& g, const std::vector<TMeshQuad>& quads, bool closed) {
    const TReliefHeader& h = g.Header;
    using TCorner = std::array<float, 3>;
    const auto x = [&](int32_t c) { return float(h.OriginX + double(c) * h.PitchX); };
    const auto y = [&](int32_t r) { return float(h.OriginY + double(h.Rows - 1 - r) * h.PitchY); };
    std::vector<std::array<float, 4>> z;
    for (const TMeshQuad& q : quads) {
        std::array<float, 4> k{};
        const int32_t steps[4] = {q.z00, q.z01, q.z10, q.z11};
        for (int i = 0; i < 4; ++i) k[size_t(i)] = float(double(steps[i]) * h.ZStep + h.ZOffset);
        z.push_back(k);
    }
    const auto along = [](float a, float b, double t0, double t1, double t) {
        return float(a + (t - t0) * (double(b) - a) / (t1 - t0));
    };
    const auto inside = [](int32_t v, int32_t low, int32_t high) { return v > low && v < high; };
    // The quads in file order by the grid line of their top, bottom, left and right edge.
    int32_t last = 0;
    for (const TMeshQuad& q : quads) last = std::max({last, q.r0, q.r1, q.c0, q.c1});
    std::vector<std::vector<size_t>> byR0(size_t(last) + 1), byR1(byR0), byC0(byR0), byC1(byR0);
    for (size_t i = 0; i < quads.size(); ++i) {
        byR0[size_t(quads[i].r0)].push_back(i), byR1[size_t(quads[i].r1)].push_back(i);
        byC0[size_t(quads[i].c0)].push_back(i), byC1[size_t(quads[i].c1)].push_back(i);
    }
    if (closed)
        for (size_t ci = 0; ci < quads.size(); ++ci) {
            const TMeshQuad& c = quads[ci];
            const std::array<float, 4> cz = z[ci];
            const double x1 = x(c.c0), x2 = x(c.c1), y1 = y(c.r0), y2 = y(c.r1);
            // A quad's moves read only c and its own corners: a quad on two of the lines may
            // take them twice.
            for (const std::vector<size_t>* on : {&byR1[size_t(c.r0)], &byR0[size_t(c.r1)],
                                                  &byC1[size_t(c.c0)], &byC0[size_t(c.c1)]})
                for (const size_t qi : *on) {
                    const TMeshQuad& q = quads[qi];
                    const bool columns = q.c1 > c.c0 && q.c0<c.c1, rows = q.r1> c.r0 && q.r0 < c.r1;
                    if (q.r1 == c.r0 && columns) {
                        if (inside(q.c0, c.c0, c.c1))
                            z[qi][2] = along(cz[0], cz[1], x1, x2, x(q.c0));
                        if (inside(q.c1, c.c0, c.c1))
                            z[qi][3] = along(cz[0], cz[1], x1, x2, x(q.c1));
                    }
                    if (q.r0 == c.r1 && columns) {
                        if (inside(q.c0, c.c0, c.c1))
                            z[qi][0] = along(cz[2], cz[3], x1, x2, x(q.c0));
                        if (inside(q.c1, c.c0, c.c1))
                            z[qi][1] = along(cz[2], cz[3], x1, x2, x(q.c1));
                    }
                    if (q.c1 == c.c0 && rows) {
                        if (inside(q.r0, c.r0, c.r1))
                            z[qi][1] = along(cz[0], cz[2], y1, y2, y(q.r0));
                        if (inside(q.r1, c.r0, c.r1))
                            z[qi][3] = along(cz[0], cz[2], y1, y2, y(q.r1));
                    }
                    if (q.c0 == c.c1 && rows) {
                        if (inside(q.r0, c.r0, c.r1))
                            z[qi][0] = along(cz[1], cz[3], y1, y2, y(q.r0));
                        if (inside(q.r1, c.r0, c.r1))
                            z[qi][2] = along(cz[1], cz[3], y1, y2, y(q.r1));
                    }
                }
        }
    const auto corner = [&](size_t i, int k) {
        const TMeshQuad& q = quads[i];
        return TCorner{x(k & 1 ? q.c1 : q.c0), y(k & 2 ? q.r1 : q.r0), z[i][size_t(k)]};
    };
    std::string bytes(80, '\0');
    std::memcpy(bytes.data(), "TLV: ", 5);
    std::memcpy(bytes.data() + 5, h.Description.view().data(), h.Description.view().size());
    bytes.append(4, '\0');
    uint32_t count = 0;
    // X slope from the second and third corners, Y slope from the first and second.
    const auto triangle = [&](const TCorner& a, const TCorner& b, const TCorner& c) {
        const float sx = PlainSlope(b[0], b[2], c[0], c[2]),
                    sy = PlainSlope(a[1], a[2], b[1], b[2]);
        const float nz2 = 1.0f - sx * sx - sy * sy;
        const float record[12] = {
            -sx,  -sy, nz2 > 0 ? std::sqrt(nz2) : 0.0f, a[0], a[1], a[2], b[0], b[1], b[2], c[0],
            c[1], c[2]};
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        bytes.append(2, '\0');
        ++count;
    };
    for (size_t qi = 0; qi < quads.size(); ++qi) {
        const TMeshQuad& q = quads[qi];
        // The neighbours' corners strictly inside each edge, in their order along it.
        std::vector<std::pair<int32_t, TCorner>> bottom, left, top, right;
        for (const size_t n : byR0[size_t(q.r1)])
            if (inside(quads[n].c0, q.c0, q.c1)) bottom.push_back({quads[n].c0, corner(n, 0)});
        for (const size_t n : byC1[size_t(q.c0)])
            if (inside(quads[n].r0, q.r0, q.r1)) left.push_back({quads[n].r0, corner(n, 1)});
        for (const size_t n : byR1[size_t(q.r0)])
            if (inside(quads[n].c0, q.c0, q.c1)) top.push_back({quads[n].c0, corner(n, 2)});
        for (const size_t n : byC0[size_t(q.c1)])
            if (inside(quads[n].r0, q.r0, q.r1)) right.push_back({quads[n].r0, corner(n, 0)});
        for (auto* edge : {&bottom, &left, &top, &right})
            std::sort(edge->begin(), edge->end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        const TCorner tl = corner(qi, 0), tr = corner(qi, 1), bl = corner(qi, 2),
                      br = corner(qi, 3);
        TCorner brStand = br, tlStand = tl;
        if (!bottom.empty()) {
            bottom.push_back({q.c1, br});
            for (size_t m = bottom.size() - 1; m-- > 0;)
                triangle(tl, bottom[m].second, bottom[m + 1].second);
            brStand = bottom.front().second;
        }
        if (!left.empty()) {
            triangle(left[0].second, brStand, tl);
            for (size_t i = 1; i < left.size(); ++i)
                triangle(left[i].second, brStand, left[i - 1].second);
            tlStand = left.back().second;
        }
        triangle(tlStand, bl, brStand);
        TCorner tlStand2 = tl, brStand2 = br;
        if (!top.empty()) {
            triangle(br, top[0].second, tl);
            for (size_t i = 1; i < top.size(); ++i) triangle(br, top[i].second, top[i - 1].second);
            tlStand2 = top.back().second;
        }
        if (!right.empty()) {
            right.push_back({q.r1, br});
            for (size_t l = right.size() - 1; l-- > 0;)
                triangle(right[l + 1].second, right[l].second, tlStand2);
            brStand2 = right.front().second;
        }
        triangle(brStand2, tr, tlStand2);
    }
    std::memcpy(bytes.data() + 80, &count, 4);
    return bytes;
}

// A tilted plane of 820 x 790 points with three single-point spikes and a hole: its
// blocks (132 intervals a side, the last ones cut short) are mostly whole quads, whose edges meet
// the corners of the small quads around a spike over more than two words of corner bits.
TReliefGrid SpikedPlane() {
    TReliefGrid g;
    const int columns = 820, rows = 790;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, 0.25f, 0.25f, 0.001f,
                      -3.0f, 2.0f, 0.5f, "spiked plane");
    for (int r = 0; r < rows; ++r) {
        g.Rows.emplace_back(size_t(columns));
        for (int c = 0; c < columns; ++c)
            g.Rows.back()[size_t(c)] = int16_t(c + 2 * r); // flat at any tolerance
    }
    for (const auto& [c, r] : {std::pair{100, 150}, {601, 40}, {450, 700}})
        g.Rows[size_t(r)][size_t(c)] += 1000;
    for (int r = 420; r < 423; ++r)
        for (int c = 650; c < 653; ++c) g.Rows[size_t(r)][size_t(c)] = kEmptyReliefHeight;
    return g;
}

TEST_F(ReliefMesh, TheSeamFormsAreThePlainWritersByteForByte) {
    const TReliefGrid holes = HoledRelief(), spiked = SpikedPlane();
    size_t most = 0;
    int32_t widest = 0;
    // Sparse corners (quads of 64 points and more on average) are also looked down by a copy by
    // columns, dense ones row by row: both are met, well clear of the line between them.
    bool sparse = false, dense = false;
    // Narrow and flat reliefs too, whose last blocks are cut short across or down.
    InEveryInstructionSet([&] {
        for (const TReliefGrid& g :
             {TestRelief(9, 7), TestRelief(61, 47), TestRelief(150, 110), TestRelief(2, 2),
              TestRelief(300, 7), TestRelief(11, 260), holes, spiked})
            for (float tolerance : {0.001f, 0.01f})
                for (TMeshForm form : {TMeshForm::StlConnected, TMeshForm::StlClosed}) {
                    SCOPED_TRACE(testing::Message()
                                 << g.Header.Columns << " x " << g.Header.Rows << " tolerance "
                                 << tolerance << " form " << int(form));
                    const std::vector<TMeshQuad> quads = MeshReliefQuads(g, 6, tolerance, none);
                    const std::string plain = PlainSeamStl(g, quads, form == TMeshForm::StlClosed);
                    const std::string written = Write(g, form, tolerance, "SEAM.STL");
                    ASSERT_EQ(written.size(), plain.size());
                    EXPECT_TRUE(written == plain);
                    most = std::max(most, quads.size());
                    const size_t points = size_t(g.Header.Columns) * g.Header.Rows;
                    sparse = sparse || quads.size() * 64 * 2 < points;
                    dense = dense || quads.size() * 64 > points * 2;
                    for (const TMeshQuad& q : quads)
                        widest = std::max({widest, q.c1 - q.c0, q.r1 - q.r0});
                }
    });
    EXPECT_GT(most, 2000u);
    EXPECT_GT(widest, 128); // edges longer than two words of corner bits
    EXPECT_TRUE(sparse);
    EXPECT_TRUE(dense);
}

TEST_F(ReliefMesh, EmptyPointsNeverBecomeHeights) {
    TReliefGrid g = TestRelief(40, 30);
    for (int r = 10; r < 14; ++r)
        for (int c = 5; c < 9; ++c) g.Rows[size_t(r)][size_t(c)] = kEmptyReliefHeight;
    const float lowest = -0.01f + 1.5f - 0.6f * 0.5f;
    for (TMeshForm form : {TMeshForm::StlQuads, TMeshForm::StlConnected, TMeshForm::StlClosed}) {
        const TStl stl = ReadStl(Write(g, form, 0.01f, "E.STL"));
        ASSERT_FALSE(stl.facets.empty());
        for (const TFacet& f : stl.facets)
            for (const auto& v : f.v) {
                EXPECT_GT(v[2], lowest) << "a spike from an empty point";
                // No facet reaches into the empty cells.
                const double c = (v[0] - 10.0) / 0.5, r = 29 - (v[1] + 5.0) / 0.4;
                EXPECT_FALSE(c > 4.01 && c < 8.99 && r > 9.01 && r < 13.99);
            }
    }
}

TEST_F(ReliefMesh, OutsideProgramsReadOurStl) {
    const TReliefGrid g = TestRelief(61, 47);
    for (TMeshForm form : {TMeshForm::StlQuads, TMeshForm::StlConnected, TMeshForm::StlClosed}) {
        SCOPED_TRACE(int(form));
        const TStl stl = ReadStl(Write(g, form, 0.01f, "O.STL"));
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (const TFacet& f : stl.facets)
            for (const auto& v : f.v)
                for (int i = 0; i < 3; ++i)
                    lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
        const std::string file = Path("O.STL").string();
        const std::string numpy =
            RunTool("/usr/bin/python3 -W ignore -c \"import sys; from stl import mesh; m = "
                    "mesh.Mesh.from_file(sys.argv[1]); print(len(m.vectors), m.min_[0], m.min_[1], "
                    "m.min_[2], "
                    "m.max_[0], m.max_[1], m.max_[2])\" '" +
                    file + "'");
        std::istringstream in(numpy);
        size_t count = 0;
        double bounds[6] = {};
        in >> count >> bounds[0] >> bounds[1] >> bounds[2] >> bounds[3] >> bounds[4] >> bounds[5];
        ASSERT_TRUE(in) << numpy;
        EXPECT_EQ(count, stl.count);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(bounds[i], lo[i], 1e-4);
            EXPECT_NEAR(bounds[3 + i], hi[i], 1e-4);
        }
        EXPECT_NEAR(lo[0], 10.0, 1e-4);
        EXPECT_NEAR(hi[0], 10.0 + 60 * 0.5, 1e-4);
        EXPECT_NEAR(lo[1], -5.0, 1e-4);
        EXPECT_NEAR(hi[1], -5.0 + 46 * 0.4, 1e-3);
        if (form == TMeshForm::StlQuads) continue;
        // admesh checks the seams: every edge inside the relief meets its neighbour exactly; only
        // the relief's own outline stays open.
        const std::string report = RunTool("/usr/bin/admesh --exact '" + file + "'");
        size_t outline = 0;
        for (const TFacet& f : stl.facets)
            for (int i = 0; i < 3; ++i) {
                const auto& a = f.v[size_t(i)];
                const auto& b = f.v[size_t((i + 1) % 3)];
                const bool left = a[0] == lo[0] && b[0] == lo[0],
                           right = a[0] == hi[0] && b[0] == hi[0];
                const bool bottom = a[1] == lo[1] && b[1] == lo[1],
                           top = a[1] == hi[1] && b[1] == hi[1];
                if (left || right || bottom || top) ++outline;
            }
        size_t open = 0;
        for (int edges = 1; edges <= 3; ++edges) {
            const std::string key = "Facets with " + std::to_string(edges) + " disconnected edge";
            const size_t at = report.find(key);
            ASSERT_NE(at, std::string::npos) << report;
            open += size_t(edges) * std::stoul(report.substr(report.find(':', at) + 1));
        }
        EXPECT_GT(outline, 0u);
        EXPECT_EQ(open, outline) << report;
    }
}

// Faces of a DXF as ezdxf's recover mode reads them: the count, whether all lie on layer
// "Relief", and the box of their corners.
std::string EzdxfFaces(const std::string& file) {
    return RunTool(
        "/usr/bin/python3 -W ignore -c \"import sys; from ezdxf import recover; doc, a = "
        "recover.readfile(sys.argv[1]); f = doc.modelspace().query('3DFACE'); p = [v for e "
        "in f for v in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3)]; print(len(f), "
        "all(e.dxf.layer == 'Relief' for e in f), min(v.x for v in p), min(v.y for v in p), "
        "max(v.x for v in p), max(v.y for v in p))\" '" +
        file + "'");
}

TEST_F(ReliefMesh, EzdxfReadsOurDxfFacesOnLayerRelief) {
    const TReliefGrid g = TestRelief(61, 47);
    const std::string dxf = Write(g, TMeshForm::Dxf, 0.01f, "M.DXF");
    EXPECT_EQ(dxf.substr(0, 21), "999\r\nmesh test\r\n999\r\n");
    EXPECT_NE(
        dxf.find("61Pkte. x 47Pkte. / 30.5000mm x 18.8000mm\r\n0\r\nSECTION\r\n2\r\nENTITIES"),
        std::string::npos);
    EXPECT_EQ(dxf.substr(dxf.size() - 19), "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    const size_t quads = MeshReliefQuads(g, 6, 0.01f, none).size();
    std::istringstream in(EzdxfFaces(Path("M.DXF").string()));
    size_t count = 0;
    std::string onRelief;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    in >> count >> onRelief >> x0 >> y0 >> x1 >> y1;
    ASSERT_TRUE(in) << in.str();
    EXPECT_EQ(count, quads);
    EXPECT_EQ(onRelief, "True");
    EXPECT_NEAR(x0, 10.0, 1e-4);
    EXPECT_NEAR(x1, 40.0, 1e-4);
    EXPECT_NEAR(y0, -5.0, 1e-4);
    EXPECT_NEAR(y1, 13.4, 1e-4);
}

TEST_F(ReliefMesh, ThePlainDxfHasOneFacePerCell) {
    TReliefGrid g;
    BuildReliefHeader(g.Header, 2, 3, 0, 30, 0.5f, 0.25f, 0.01f, 2.0f, 3.0f, 1.0f, "plain");
    g.Header.Name = "NAME";
    g.Rows = {{10, 20, 30}, {0, 5, 10}};
    ASSERT_EQ(WriteReliefDxfGrid(g, Path("P.DXF").string(), {"Vumo", "8.2", "now"}, none),
              TMeshError::None);
    const std::string dxf = ReadFile("P.DXF");
    EXPECT_EQ(dxf.substr(0, 49), "999\r\nVumo / 8.2\r\n999\r\n\"NAME\" / plain / now\r\n999\r\n");
    // The first face: lower row at Y0, upper row at Y0 + pitch Y, heights with the Z offset.
    EXPECT_NE(dxf.find("10\r\n2.0000\r\n20\r\n3.0000\r\n30\r\n1.0000\r\n11\r\n2.0000\r\n21\r\n3."
                       "2500\r\n31\r\n1.1000\r\n"),
              std::string::npos);
    std::istringstream in(EzdxfFaces(Path("P.DXF").string()));
    size_t count = 0;
    std::string onRelief;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    in >> count >> onRelief >> x0 >> y0 >> x1 >> y1;
    ASSERT_TRUE(in) << in.str();
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(onRelief, "True");
    EXPECT_NEAR(x0, 2.0, 1e-6);
    EXPECT_NEAR(x1, 3.0, 1e-6);
    EXPECT_NEAR(y0, 3.0, 1e-6);
    EXPECT_NEAR(y1, 3.25, 1e-6);
    // A cell with an empty corner gets no face.
    g.Rows[1][0] = kEmptyReliefHeight;
    ASSERT_EQ(WriteReliefDxfGrid(g, Path("Q.DXF").string(), {"Vumo", "8.2", "now"}, none),
              TMeshError::None);
    std::istringstream in2(EzdxfFaces(Path("Q.DXF").string()));
    in2 >> count;
    EXPECT_EQ(count, 1u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
