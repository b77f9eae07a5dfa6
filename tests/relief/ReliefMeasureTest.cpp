// Volume and surface area of a box and of a dome against their geometry, the zero level, the
// interpolation between the edges of a box, the paste of an area (last column included), the
// range without points that have no height, and the draft's floor test, lowered floor and wall.
#include "relief/core/ReliefMeasure.h"
#include "tests/relief/ReliefFilterGrids.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefMeasure : public ReliefFileKernelTest {};

TEST_F(ReliefMeasure, BoxVolumeAndTopArea) {
    // n x n raised points of height H on a ground of 0: each point stands for a cell of one
    // pitch X by one pitch Y, so the box is n pitches wide; the walls have no raised cells and
    // the top's area spans from the first to the last raised point.
    struct TCase {
        int n, height;
        float pitch, zStep;
    };
    const TCase cases[] = {{10, 500, 0.5f, 0.01f}, {37, 1234, 0.2f, 0.005f}, {3, 7, 1.0f, 1.0f}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.n);
        const int size = t.n + 6;
        WriteIn(MakeRows(size, size,
                         [&](int r, int c) {
                             return r >= 3 && r < 3 + t.n && c >= 3 && c < 3 + t.n ? t.height : 0;
                         }),
                t.pitch, t.zStep);
        TReliefVolumeArea m;
        ASSERT_EQ(ComputeReliefVolumeArea(In(), m, none), TReliefKernelError::None);
        const double px = t.pitch, py = t.pitch * 2; // the fixture's pitch Y is twice pitch X
        const double volume = t.n * px * t.n * py * t.height * double(t.zStep);
        const double top = (t.n - 1) * px * (t.n - 1) * py;
        EXPECT_NEAR(m.Volume, volume, volume * 1e-3);
        EXPECT_NEAR(m.Area, top, top * 1e-3);
    }
}

TEST_F(ReliefMeasure, DomeVolumeAndAreaOnAPedestal) {
    // A spherical cap of radius R and height k on a pedestal of height B; a frame of the lowest
    // height around it keeps every cell of the pedestal raised.
    const double R = 40, k = 4, B = 1, pitch = 0.1, zStep = 0.0005;
    const double a = std::sqrt(2 * R * k - k * k); // the cap's base radius
    const int n = int(2 * (a + 2) / pitch) + 3;
    const double centre = (n - 1) * pitch / 2;
    TRows rows = MakeRows(n, n, [&](int r, int c) {
        if (r == 0 || c == 0 || r == n - 1 || c == n - 1) return 0;
        const double x = c * pitch - centre, y = r * pitch - centre;
        const double d2 = x * x + y * y;
        const double cap = d2 < a * a ? std::sqrt(R * R - d2) - (R - k) : 0;
        return int(std::lround((B + cap) / zStep));
    });
    std::string bytes = ReliefBytes(rows, float(pitch), float(zStep));
    TReliefHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    h.PitchY = float(pitch);
    std::memcpy(bytes.data(), &h, sizeof h);
    WriteFile("IN.TMR", bytes);
    TReliefVolumeArea m;
    ASSERT_EQ(ComputeReliefVolumeArea(In(), m, none), TReliefKernelError::None);
    const double pi = std::numbers::pi;
    const double inner = (n - 2) * pitch;
    const double volume = inner * inner * B + pi * k * k * (3 * R - k) / 3;
    const double span = (n - 3) * pitch;
    const double area = span * span - pi * a * a + 2 * pi * R * k;
    EXPECT_NEAR(m.Volume, volume, volume * 1e-3);
    EXPECT_NEAR(m.Area, area, area * 1e-3);
}

TEST_F(ReliefMeasure, CellAreaCountsRaisedCorners) {
    TReliefHeader h;
    h.MinHeight = 0;
    h.PitchX = 3;
    h.PitchY = 4;
    h.ZStep = 1;
    struct TCase {
        int a, b, c, d;
        double area;
    };
    const TCase cases[] = {
        {0, 0, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 0, 0, 0, 0}, {2, 2, 2, 2, 12},    {0, 2, 2, 2, 6},
        {2, 0, 2, 2, 6}, {2, 2, 0, 2, 6}, {2, 2, 2, 0, 6}, {6, 2, 6, 2, 5 * 4}, {1, 1, 4, 4, 3 * 5},
    };
    for (const TCase& t : cases)
        EXPECT_NEAR(CellSurfaceArea(h, t.a, t.b, t.c, t.d), t.area, 1e-9)
            << t.a << " " << t.b << " " << t.c << " " << t.d;
}

TEST(ReliefZeroLevel, LowestOrHighestPointAtZeroWithTheHeightsKept) {
    TReliefHeader h;
    h.MinHeight = -200;
    h.MaxHeight = 800;
    h.ZStep = 0.01f;
    h.ZOffset = 3.0f;
    const TReliefHeader low = ShiftedZeroLevel(h, 1);
    EXPECT_NEAR(low.MinHeight * low.ZStep + low.ZOffset, 0, 1e-6);
    const TReliefHeader high = ShiftedZeroLevel(low, 2);
    EXPECT_NEAR(high.MaxHeight * high.ZStep + high.ZOffset, 0, 1e-6);
    EXPECT_EQ(high.MinHeight, h.MinHeight);
    EXPECT_EQ(high.MaxHeight, h.MaxHeight);
    EXPECT_EQ(float(ShiftedZeroLevel(h, 0).ZOffset), float(h.ZOffset));
}

TEST(ReliefInterpolation, HeightsLieOnTheLinesBetweenTheEdges) {
    TReliefGrid grid = GridOf(Constant(12, 12, 0));
    // Wide box: columns 2 .. 8, rows 3 .. 6; lines run down each column from row 2 to row 6.
    for (int c = 0; c < 12; ++c) {
        grid.Rows[2][size_t(c)] = int16_t(100 * c);
        grid.Rows[6][size_t(c)] = int16_t(500);
    }
    const TReliefGrid before = grid;
    const auto written = InterpolateReliefBox(GridRowReader(grid), GridRowWriter(grid), grid.Header,
                                              TGridIndexBox{2, 3, 8, 6});
    EXPECT_EQ(written.size(), size_t(7 * 3));
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 12; ++r) {
            const int16_t v = grid.Rows[size_t(r)][size_t(c)];
            if (c >= 2 && c <= 8 && r > 2 && r < 6) {
                const double start = 100 * c, end = 500;
                EXPECT_NEAR(v, start + (end - start) * (r - 2) / 4.0, 0.5) << r << " " << c;
            } else {
                EXPECT_EQ(v, before.Rows[size_t(r)][size_t(c)]) << r << " " << c;
            }
        }
    // Tall box: lines along each row from the column left of it.
    TReliefGrid tall = GridOf(Constant(10, 10, 0));
    for (auto& row : tall.Rows) row[1] = 40, row[4] = 100;
    InterpolateReliefBox(GridRowReader(tall), GridRowWriter(tall), tall.Header,
                         TGridIndexBox{2, 1, 4, 8});
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(tall.Rows[size_t(r)][2], 60);
        EXPECT_EQ(tall.Rows[size_t(r)][3], 80);
        EXPECT_EQ(tall.Rows[size_t(r)][4], 100);
    }
    EXPECT_EQ(tall.Rows[0][2], 0);
    EXPECT_EQ(tall.Rows[9][3], 0);
}

TEST_F(ReliefMeasure, PasteWritesEveryColumnOfTheArea) {
    WriteFile("OUT.TMR", ReliefBytes(Constant(6, 8, 1)));
    WriteIn(MakeRows(3, 4, [](int r, int c) { return 100 + 10 * r + c; }));
    ASSERT_EQ(PasteReliefArea(Out(), In(), TGridIndexBox{2, 1, 5, 3}), TReliefKernelError::None);
    const TReliefFileContents out = ReadOut();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool inside = r >= 1 && r <= 3 && c >= 2 && c <= 5;
            EXPECT_EQ(out.Rows[size_t(r)][size_t(c)], inside ? 100 + 10 * (r - 1) + (c - 2) : 1)
                << r << " " << c;
        }
}

TEST_F(ReliefMeasure, RangeLeavesPointsWithoutHeightOut) {
    struct TCase {
        TRows rows;
        int lo, hi;
    };
    const TCase cases[] = {{{{E, 5, 9}, {3, E, 7}}, 3, 9},
                           {{{E, E}, {E, E}}, 0, 0},
                           {{{-5, E}, {-32766, 2}}, -32766, 2}};
    for (const TCase& t : cases) {
        TRows rows = t.rows;
        std::string bytes = ReliefBytes(rows);
        TReliefHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        h.MinHeight = -32767;
        h.MaxHeight = 32767;
        std::memcpy(bytes.data(), &h, sizeof h);
        WriteFile("IN.TMR", bytes);
        ASSERT_EQ(UpdateReliefMinMax(In()), TReliefKernelError::None);
        const TReliefFileContents in = ReadIn();
        EXPECT_EQ(in.Header.MinHeight, t.lo);
        EXPECT_EQ(in.Header.MaxHeight, t.hi);
        EXPECT_EQ(in.Rows, t.rows);
    }
}

TEST(ReliefDraft, FloorTestScoresRowsThatStartAndEndLow) {
    struct TCase {
        const char* name;
        TRows rows;
        int score;
    };
    // A mound on a low floor: every sample row starts and ends low; the three middle ones cross the
    // mound (2 each), the outer two pass beside it (1 each).
    const TRows mound = MakeRows(12, 9, [](int r, int c) {
        return std::max(0, 1000 - 300 * (std::abs(r - 6) + std::abs(c - 4)));
    });
    const TRows tilted = Plane(12, 9, 0, 100);
    const TRows flatRows = MakeRows(12, 9, [](int r, int) { return r == 0 ? 1000 : 0; });
    const TCase cases[] = {{"mound", mound, 8}, {"tilted", tilted, 0}, {"flat", flatRows, 5}};
    for (const TCase& t : cases) {
        TReliefGrid g = GridOf(t.rows);
        int lo = 32767, hi = -32767;
        for (const auto& r : t.rows)
            for (int16_t v : r) lo = std::min<int>(lo, v), hi = std::max<int>(hi, v);
        g.Header.MinHeight = int16_t(lo);
        g.Header.MaxHeight = int16_t(hi);
        EXPECT_EQ(DraftFloorScore(GridRowReader(g), g.Header), t.score) << t.name;
    }
}

TEST_F(ReliefMeasure, LoweredFloorSinksByTheDepthAndKeepsTheRest) {
    const TRows rows = MakeRows(
        8, 8, [](int r, int c) { return r >= 2 && r < 6 && c >= 2 && c < 6 ? 300 + 10 * r : 0; });
    WriteIn(rows, 0.5f, 0.01f);
    const TReliefHeader before = ReadIn().Header;
    ASSERT_EQ(LowerReliefFloor(In(), Out(), 2.5f, none), TReliefKernelError::None);
    const TReliefFileContents out = ReadOut();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const double was = rows[size_t(r)][size_t(c)] * double(before.ZStep) + before.ZOffset;
            const double now =
                out.Rows[size_t(r)][size_t(c)] * double(out.Header.ZStep) + out.Header.ZOffset;
            const double want = rows[size_t(r)][size_t(c)] == 0 ? was - 2.5 : was;
            EXPECT_NEAR(now, want, out.Header.ZStep) << r << " " << c;
        }
    EXPECT_NEAR(out.Header.MinHeight * double(out.Header.ZStep) + out.Header.ZOffset,
                before.ZOffset - 2.5, out.Header.ZStep);
}

TEST_F(ReliefMeasure, AFloorDepthThatIsNoNumberIsRefusedAndWritesNothing) {
    WriteIn(MakeRows(4, 4, [](int r, int) { return r * 10; }), 0.5f, 0.01f);
    for (const float depth : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(LowerReliefFloor(In(), Out(), depth, none), TReliefKernelError::BadSetting);
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

TEST(ReliefDraft, TheWallProfileFallsFromTheDepthAtTheDraftAngle) {
    for (const float angle : {10.0f, 30.0f, 45.0f}) {
        SCOPED_TRACE(angle);
        const std::vector<TVectorRecord> p = DraftWallProfile(2.5f, angle);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].Op, OpMove);
        EXPECT_FLOAT_EQ(p[0].X, 0);
        EXPECT_FLOAT_EQ(p[0].Y, 2.5f);
        EXPECT_FLOAT_EQ(p[1].Y, 0);
        // The wall leans from the vertical by the angle: it runs tan(angle) outward per unit of
        // height.
        EXPECT_NEAR((p[1].X - p[0].X) / (p[0].Y - p[1].Y), std::tan(angle * std::numbers::pi / 180),
                    1e-5);
    }
    EXPECT_TRUE(DraftWallProfile(0, 30).empty());
    EXPECT_TRUE(DraftWallProfile(2, 0).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
