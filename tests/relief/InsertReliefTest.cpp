// Relief files placed on a generator grid: samples of the placed relief against the source at its
// sample points and between them, scaled, turned by a quarter, partly and wholly off the grid;
// the lowest points and holes left empty; heights held to the int16 range; the centred placement;
// the row cache; the work copy and the mirror flags.
#include "relief/generators/InsertRelief.h"

#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/InsertReliefSource.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Session.h"
#include "tests/support/TestProgress.h"
#include "vectordata/HrpFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using namespace insert_relief;

constexpr float kPitch = 0.5f; // the source's pitch X; ReliefBytes makes pitch Y twice that
constexpr float kZStep = 0.01f;

class InsertRelief : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        WriteFile("src.TMR", ReliefBytes(SourceRows(), kPitch, kZStep));
        ASSERT_EQ(GetReliefFileExtentsAtZero("src.TMR", extents), TReliefKernelError::None);
        TReliefHeader h;
        ASSERT_TRUE(ReadReliefFileHeader("src.TMR", h));
        zMin = h.ZMin;
    }
    // A 40 x 40 grid at 0.5 mm, every point empty.
    static TGeneratorGrid Grid() { return EmptyGeneratorGrid(40, 40, 0.5f, 0, 0, kZStep); }
    TReliefKernelError Place(TGeneratorGrid& g, const TReliefPlacement& p) {
        return RasterizePlacedRelief(g, p, extents, "src.TMR", NoProgress());
    }
    // The grid point at a world point that lies on the grid.
    static int16_t At(const TGeneratorGrid& g, double x, double y) {
        const int c = int(std::lround(x / g.Header.PitchX)),
                  r = int(std::lround(y / g.Header.PitchY));
        EXPECT_TRUE(c >= 0 && c < g.Columns && r >= 0 && r < g.Rows) << x << " " << y;
        return g.Row(r)[c];
    }
    // What a source height becomes: steps above the lowest times sz, lifted by the base height and
    // the relief's own lowest height times sz (grid and source share the Z step).
    double Expected(double above, const TReliefPlacement& p) const {
        return std::nearbyint(above * p.Scale.Z) + std::nearbyint(p.Position.Z / kZStep) +
               std::nearbyint(zMin * p.Scale.Z / kZStep);
    }
    // The world place of the source sample (c, rb) under the placement.
    static void World(const TReliefPlacement& p, int c, int rb, double& x, double& y) {
        const double u = c * kPitch * p.Scale.X, v = rb * 2 * kPitch * p.Scale.Y;
        const double a = p.Angle;
        x = p.Position.X + u * std::cos(a) - v * std::sin(a);
        y = p.Position.Y + u * std::sin(a) + v * std::cos(a);
    }
    TExtentsPair extents{};
    float zMin = 0;
};

TEST_F(InsertRelief, ExtentsIgnoreTheFilesOrigin) {
    EXPECT_FLOAT_EQ(extents.Min.X, 0);
    EXPECT_FLOAT_EQ(extents.Min.Y, 0);
    EXPECT_FLOAT_EQ(extents.Max.X, kPitch * (kColumns - 1));
    EXPECT_FLOAT_EQ(extents.Max.Y, 2 * kPitch * (kRows - 1));
    EXPECT_FLOAT_EQ(extents.Min.Z, kLowest * kZStep);
    int highest = 0;
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c) highest = std::max(highest, int(SourceHeight(c, rb)));
    EXPECT_FLOAT_EQ(extents.Max.Z, float(highest) * kZStep);
    TExtentsPair none;
    EXPECT_EQ(GetReliefFileExtentsAtZero("missing.TMR", none), TReliefKernelError::CannotRead);
}

// Every source sample lands where the placement puts it, with its height; the lowest sample
// stays empty even with a base height.
TEST_F(InsertRelief, SamplesMatchTheSourceAtTheirPlaces) {
    struct TCase {
        float x, y, base, sx, sy, sz, degrees;
    };
    const TCase cases[] = {
        {3, 4, 0, 1, 1, 1, 0},       // moved only
        {3, 4, 2, 2, 0.5f, 3, 0},    // scaled, lifted by 2 mm
        {10, 4, 0, 1, 1, 1, 90},     // the relief's X axis along +Y
        {12, 8, 0.5f, 1, 1, 2, 180}, // turned over
    };
    for (const TCase& k : cases) {
        TReliefPlacement p;
        p.Position = {OpLine, k.x, k.y, k.base};
        p.Scale = {OpLine, k.sx, k.sy, k.sz};
        p.Angle = float(k.degrees * std::numbers::pi / 180);
        TGeneratorGrid g = Grid();
        ASSERT_EQ(Place(g, p), TReliefKernelError::None);
        for (int rb = 0; rb < kRows; ++rb)
            for (int c = 0; c < kColumns; ++c) {
                double x, y;
                World(p, c, rb, x, y);
                const int16_t v = At(g, x, y);
                if (c == 0 && rb == 0)
                    EXPECT_EQ(v, E) << "the lowest point stays empty";
                else
                    EXPECT_EQ(v, Expected(SourceHeight(c, rb) - kLowest, p))
                        << k.degrees << " deg at " << c << "," << rb;
            }
    }
}

// Between samples the height is the bilinear blend of the four around it.
TEST_F(InsertRelief, HeightsBetweenSamplesAreBilinear) {
    TReliefPlacement p;
    p.Position = {OpLine, 3, 4, 0};
    p.Scale = {OpLine, 2, 1, 1}; // a grid column halfway between two source columns
    TGeneratorGrid g = Grid();
    ASSERT_EQ(Place(g, p), TReliefKernelError::None);
    for (int rb = 0; rb + 1 < kRows; ++rb)
        for (int c = 0; c + 1 < kColumns; ++c) {
            // Half a source column right and half a source row (one grid row) up.
            const double x = 3 + (c + 0.5) * kPitch * 2, y = 4 + (rb + 0.5) * 2 * kPitch;
            const double mean = (SourceHeight(c, rb) + SourceHeight(c + 1, rb) +
                                 SourceHeight(c, rb + 1) + SourceHeight(c + 1, rb + 1)) /
                                    4.0 -
                                kLowest;
            EXPECT_EQ(At(g, x, y), Expected(mean, p)) << c << "," << rb;
        }
}

TEST_F(InsertRelief, PartlyOutsideFillsTheOverlapAndWhollyOutsideNothing) {
    TReliefPlacement p;
    p.Position = {OpLine, 17, 15, 0}; // the relief spans 4 x 6 mm; the grid ends at 19.5 mm
    TGeneratorGrid g = Grid();
    ASSERT_EQ(Place(g, p), TReliefKernelError::None);
    int inside = 0;
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c) {
            double x, y;
            World(p, c, rb, x, y);
            if (x > 19.5 || y > 19.5 || (c == 0 && rb == 0)) continue;
            ++inside;
            EXPECT_EQ(At(g, x, y), Expected(SourceHeight(c, rb) - kLowest, p));
        }
    EXPECT_GT(inside, 10);
    // Nothing below or left of the placed corner.
    for (int r = 0; r < g.Rows; ++r)
        for (int c = 0; c < g.Columns; ++c)
            if (c * 0.5 < 17 - 0.5 || r * 0.5 < 15 - 0.5) EXPECT_EQ(g.Row(r)[c], E);

    for (const auto& [x, y] :
         {std::pair{25.0f, 3.0f}, {-10.0f, 3.0f}, {3.0f, -8.0f}, {3.0f, 30.0f}}) {
        TGeneratorGrid before = FilledGeneratorGrid(40, 40, 0.5f, 0.5f, kZStep, 7);
        TGeneratorGrid h = before;
        p.Position = {OpLine, x, y, 0};
        ASSERT_EQ(Place(h, p), TReliefKernelError::None);
        EXPECT_EQ(h.Cells, before.Cells) << x << " " << y;
    }
}

// An empty sample leaves every point whose four neighbours include it empty: the hole and a
// border one sample wide; points further off keep their heights.
TEST_F(InsertRelief, HolesStayHoles) {
    TRows rows = SourceRows();
    const int hc = 4, hrb = 3;
    rows[size_t(kRows - 1 - hrb)][hc] = E;
    WriteFile("hole.TMR", ReliefBytes(rows, kPitch, kZStep));
    TReliefPlacement p;
    p.Position = {OpLine, 3, 4, 0};
    p.Scale = {OpLine, 2, 1, 1};
    TGeneratorGrid g = Grid();
    TExtentsPair e;
    ASSERT_EQ(GetReliefFileExtentsAtZero("hole.TMR", e), TReliefKernelError::None);
    ASSERT_EQ(RasterizePlacedRelief(g, p, e, "hole.TMR", NoProgress()), TReliefKernelError::None);
    auto at = [&](double c, double rb) { return At(g, 3 + c * kPitch * 2, 4 + rb * 2 * kPitch); };
    EXPECT_EQ(at(hc, hrb), E);
    EXPECT_EQ(at(hc - 0.5, hrb), E);
    EXPECT_EQ(at(hc + 0.5, hrb), E);
    EXPECT_EQ(at(hc, hrb + 0.5), E);
    EXPECT_EQ(at(hc - 2, hrb), Expected(SourceHeight(hc - 2, hrb) - kLowest, p));
    EXPECT_EQ(at(hc + 2, hrb - 2), Expected(SourceHeight(hc + 2, hrb - 2) - kLowest, p));
}

// A point keeps a higher value it had; a base height far beyond the grid's range stops at its
// ends instead of wrapping round.
TEST_F(InsertRelief, KeepsHigherPointsAndHoldsTheRange) {
    TReliefPlacement p;
    p.Position = {OpLine, 3, 4, 0};
    TGeneratorGrid g = FilledGeneratorGrid(40, 40, 0.5f, 0.5f, kZStep, 60);
    ASSERT_EQ(Place(g, p), TReliefKernelError::None);
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c) {
            double x, y;
            World(p, c, rb, x, y);
            EXPECT_EQ(At(g, x, y),
                      std::max(60.0, c == 0 && rb == 0
                                         ? 60.0
                                         : Expected(SourceHeight(c, rb) - kLowest, p)));
        }
    for (const float base : {400.0f, -400.0f}) { // 40000 steps up or down
        TGeneratorGrid h = Grid();
        p.Position.Z = base;
        ASSERT_EQ(Place(h, p), TReliefKernelError::None);
        EXPECT_EQ(At(h, 3 + kPitch, 4), base > 0 ? 32767 : -32766);
        EXPECT_EQ(At(h, 3 + 8 * kPitch, 4 + 12 * kPitch), base > 0 ? 32767 : -32766);
    }
}

// The centred placement puts the middle of the placed rectangle on the point at any angle.
TEST_F(InsertRelief, CentredPlacementCentresOnThePoint) {
    for (const float degrees : {0.0f, 90.0f, 30.0f, -135.0f}) {
        TReliefPlacement p;
        p.Position = {OpLine, 9, 8, 0};
        p.Scale = {OpLine, 1.5f, 0.75f, 1};
        p.Angle = float(degrees * std::numbers::pi / 180);
        TReliefPlacement q = p;
        q.Position = CentredReliefPosition(p, extents);
        const auto corners = PlacedReliefCorners(q, extents);
        double mx = 0, my = 0;
        for (int i = 0; i < 4; ++i) mx += corners[size_t(i)].X / 4, my += corners[size_t(i)].Y / 4;
        EXPECT_NEAR(mx, 9, 1e-4) << degrees;
        EXPECT_NEAR(my, 8, 1e-4) << degrees;
        // The sides keep the scaled spans.
        EXPECT_NEAR(std::hypot(corners[1].X - corners[0].X, corners[1].Y - corners[0].Y),
                    1.5 * kPitch * (kColumns - 1), 1e-4);
        EXPECT_NEAR(std::hypot(corners[3].X - corners[0].X, corners[3].Y - corners[0].Y),
                    0.75 * 2 * kPitch * (kRows - 1), 1e-4);
        TGeneratorGrid g = Grid(), h = Grid();
        ASSERT_EQ(RasterizeCentredRelief(g, p, extents, "src.TMR", NoProgress()),
                  TReliefKernelError::None);
        EXPECT_FLOAT_EQ(p.Position.X, q.Position.X);
        ASSERT_EQ(Place(h, q), TReliefKernelError::None);
        EXPECT_EQ(g.Cells, h.Cells);
    }
}

// Walking down the relief row by row reads every file row once.
TEST_F(InsertRelief, SamplerReadsEachRowOnceWhenWalkingDown) {
    TInsertedReliefSampler s;
    ASSERT_EQ(s.Open("src.TMR"), TReliefKernelError::None);
    for (int rb = kRows - 1; rb >= 0; --rb)
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(s.Sample(c * kPitch, rb * 2 * kPitch, 1), SourceHeight(c, rb) - kLowest);
    EXPECT_EQ(s.RowsRead(), kRows);
    EXPECT_EQ(s.Sample(-kPitch / 2, 0, 1), -1) << "before the first column";
    EXPECT_EQ(s.Sample(0, (kRows - 0.5) * 2 * kPitch, 1), -1) << "above the top row";
    EXPECT_FALSE(s.Failed());
    TInsertedReliefSampler missing;
    EXPECT_EQ(missing.Open("missing.TMR"), TReliefKernelError::CannotRead);
}

// Kept rows (a turned placement's walk) give the same heights and read every row once at most.
TEST_F(InsertRelief, KeptRowsGiveTheSameHeightsReadingEachRowOnce) {
    TInsertedReliefSampler two, kept;
    ASSERT_EQ(two.Open("src.TMR"), TReliefKernelError::None);
    ASSERT_EQ(kept.Open("src.TMR"), TReliefKernelError::None);
    kept.KeepRows();
    // Across the rows back and forth, as a turned grid row crosses them.
    for (int pass = 0; pass < 3; ++pass)
        for (double t = 0; t <= 1; t += 0.05) {
            const double u = t * kPitch * (kColumns - 1);
            const double v = (pass % 2 ? 1 - t : t) * 2 * kPitch * (kRows - 1);
            EXPECT_EQ(kept.Sample(u, v, 1.5), two.Sample(u, v, 1.5)) << u << " " << v;
        }
    EXPECT_LE(kept.RowsRead(), kRows);
    EXPECT_GT(two.RowsRead(), kRows);
}

TEST_F(InsertRelief, CancelStopsTheRun) {
    TReliefPlacement p;
    p.Position = {OpLine, 3, 4, 0};
    TGeneratorGrid g = Grid();
    TCancelAt cancel(1);
    EXPECT_EQ(RasterizePlacedRelief(g, p, extents, "src.TMR", cancel),
              TReliefKernelError::Cancelled);
    TGeneratorGrid h = Grid();
    EXPECT_EQ(RasterizePlacedRelief(h, p, extents, "missing.TMR", NoProgress()),
              TReliefKernelError::CannotRead);
    EXPECT_EQ(h.Cells, Grid().Cells);
}

// The work copy of a plain and of a packed file holds the same relief; a range of more than
// 32767 steps is spread over 0 .. 32767; a missing source leaves no work copy.
TEST_F(InsertRelief, WorkCopyOfPlainAndPackedFiles) {
    ASSERT_EQ(MakeReliefWorkCopy("src.TMR", "work.TMR", NoProgress()), TReliefKernelError::None);
    EXPECT_EQ(ReadRelief(ReadFile("work.TMR")).Rows, SourceRows());
    ASSERT_EQ(PackHrpFile("src.TMR", "src.HRP", NoProgress()), THrpError::None);
    ASSERT_EQ(MakeReliefWorkCopy("src.HRP", "work.TMR", NoProgress()), TReliefKernelError::None);
    EXPECT_EQ(ReadRelief(ReadFile("work.TMR")).Rows, SourceRows());

    // (More than the two rows of a header: the narrowing leaves smaller files alone.)
    TRows wideRows(4, std::vector<int16_t>(20, 5));
    wideRows[0][0] = -20000, wideRows[1][0] = 20000;
    WriteFile("wide.TMR", ReliefBytes(wideRows, kPitch, kZStep));
    ASSERT_EQ(MakeReliefWorkCopy("wide.TMR", "work.TMR", NoProgress()), TReliefKernelError::None);
    const TReliefFileContents wide = ReadRelief(ReadFile("work.TMR"));
    EXPECT_EQ(wide.Header.MinHeight, 0);
    EXPECT_EQ(wide.Header.MaxHeight, 32767);
    EXPECT_EQ(wide.Rows[1][0], 32767);
    EXPECT_EQ(wide.Rows[0][0], 0);

    EXPECT_EQ(MakeReliefWorkCopy("missing.TMR", "work.TMR", NoProgress()),
              TReliefKernelError::CannotRead);
    EXPECT_FALSE(std::filesystem::exists(Path("work.TMR")));
}

// Each flag transforms the relief as its name says; applying the flags again restores it.
TEST_F(InsertRelief, MirrorFlagsTransformAndUndoThemselves) {
    const TRows src = SourceRows();
    int16_t lo = 32767, hi = -32767;
    for (const auto& row : src)
        for (int16_t v : row) lo = std::min(lo, v), hi = std::max(hi, v);
    for (uint8_t flags = 1; flags <= 7; ++flags) {
        WriteFile("m.TMR", ReliefBytes(src, kPitch, kZStep));
        ASSERT_EQ(ApplyReliefMirrorFlags("m.TMR", flags, NoProgress()), TReliefKernelError::None);
        const TRows got = ReadRelief(ReadFile("m.TMR")).Rows;
        ASSERT_EQ(got.size(), src.size());
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const int sr = flags & kMirrorInY ? kRows - 1 - r : r;
                const int sc = flags & kMirrorInX ? kColumns - 1 - c : c;
                const int16_t v = src[size_t(sr)][size_t(sc)];
                EXPECT_EQ(got[size_t(r)][size_t(c)], flags & kMirrorHeights ? hi + lo - v : v)
                    << int(flags) << " at " << r << "," << c;
            }
        ASSERT_EQ(ApplyReliefMirrorFlags("m.TMR", flags, NoProgress()), TReliefKernelError::None);
        EXPECT_EQ(ReadRelief(ReadFile("m.TMR")).Rows, src) << int(flags);
    }
}

// ---- The dialog's arithmetic ------------------------------------------------------------------

TExtentsPair Box(float w, float d, float h) {
    return {{OpLine, 0, 0, 0}, {OpLine, w, d, h}};
}

TReliefPlacement At(float x, float y, float sx = 1, float sy = 1, float sz = 1) {
    TReliefPlacement p;
    p.Position = {OpLine, x, y, 0};
    p.Scale = {OpLine, sx, sy, sz};
    return p;
}

// Each mode as a table: mouse points and typed numbers on a 10 x 20 x 2 mm relief at (5, 5).
TEST(InsertReliefDialog, PointsAndTypedNumbersActByMode) {
    const TExtentsPair e = Box(10, 20, 2);
    const TVectorRecord s0{OpLine, 2, 1, 1};
    struct TCase {
        uint8_t mode;
        bool typed;
        std::vector<float> t; // the point, or the numbers typed
        float x, y, z, sx, sy, sz, degrees;
    };
    const TCase cases[] = {
        {PlaceAt, false, {7, 8}, 7, 8, 0, 2, 1, 1, 0},
        {PlaceAt, true, {-3, 4}, -3, 4, 0, 2, 1, 1, 0},
        {PlaceDistort, false, {25, -15}, 5, 5, 0, 2, 1, 1, 0},     // |20 / 10|, |-20 / 20|
        {PlaceDistort, true, {50, 200}, 5, 5, 0, 1, 2, 1, 0},      // percent of the start
        {PlaceDistort, true, {50, 200, 300}, 5, 5, 0, 1, 2, 3, 0}, // and Z
        {PlaceDistort, true, {50}, 5, 5, 0, 2, 1, 1, 0},           // one number: nothing
        {PlaceSize, false, {45, 85}, 5, 5, 0, 4, 2, 2, 0},         // min(40 / 20, 80 / 20) = 2
        {PlaceSize, true, {15, 85}, 5, 5, 0, 1, 0.5f, 0.5f, 0},    // min(10 / 20, 80 / 20)
        {PlaceSize, true, {15}, 5, 5, 0, 2, 1, 1, 0},              // one number: the start
        {PlaceRotate, true, {450}, 5, 5, 0, 2, 1, 1, 90},          // one turn taken off
        {PlaceRotate, false, {1, 1}, 5, 5, 0, 2, 1, 1, 0},         // a point does nothing
        {PlaceHeightScale, true, {-250}, 5, 5, 0, 2, 1, 2.5f, 0},
        {PlaceBaseHeight, true, {1.5f}, 5, 5, 1.5f, 2, 1, 1, 0},
        {PlaceShiftX, false, {9, 9}, 9, 5, 0, 2, 1, 1, 0},
        {PlaceShiftX, true, {3}, 8, 5, 0, 2, 1, 1, 0},
        {PlaceShiftY, false, {9, 9}, 5, 9, 0, 2, 1, 1, 0},
        {PlaceShiftY, true, {3}, 5, 8, 0, 2, 1, 1, 0}, // the one number typed
        {PlaceShiftY, true, {1, -2}, 5, 3, 0, 2, 1, 1, 0},
    };
    for (const TCase& k : cases) {
        TReliefPlacement p = At(5, 5, s0.X, s0.Y, s0.Z);
        if (k.typed)
            ApplyTypedPlacement(p, k.mode, k.t.data(), int(k.t.size()), e, s0);
        else
            ApplyPlacementPoint(p, k.mode, k.t[0], k.t[1], e, s0);
        const std::string at = std::to_string(k.mode) + (k.typed ? " typed" : " point");
        EXPECT_FLOAT_EQ(p.Position.X, k.x) << at;
        EXPECT_FLOAT_EQ(p.Position.Y, k.y) << at;
        EXPECT_FLOAT_EQ(p.Position.Z, k.z) << at;
        EXPECT_FLOAT_EQ(p.Scale.X, k.sx) << at;
        EXPECT_FLOAT_EQ(p.Scale.Y, k.sy) << at;
        EXPECT_FLOAT_EQ(p.Scale.Z, k.sz) << at;
        EXPECT_NEAR(p.Angle * 180 / std::numbers::pi, k.degrees, 1e-4) << at;
    }
    // A point on the position's axis never makes a scale 0.
    TReliefPlacement p = At(5, 5, 2, 1, 1);
    ApplyPlacementPoint(p, PlaceDistort, 5, 5, e, s0);
    EXPECT_FLOAT_EQ(p.Scale.X, 2);
    EXPECT_FLOAT_EQ(p.Scale.Y, 1);
}

// A changed percentage wins over the size of its axis; an unchanged one lets the size set it.
TEST(InsertReliefDialog, NumericFiguresComeBack) {
    const TExtentsPair e = Box(10, 20, 2);
    TReliefPlacement p = At(1, 2, 1, 1, 1);
    p.Angle = float(std::numbers::pi / 6);
    TPlacementFigures f = PlacementFigures(p, e);
    EXPECT_FLOAT_EQ(f.Width, 10);
    EXPECT_FLOAT_EQ(f.Depth, 20);
    EXPECT_FLOAT_EQ(f.Height, 2);
    EXPECT_NEAR(f.Degrees, 30, 1e-4);
    f.PercentX = 150, f.Width = 40;    // both changed: the percentage
    f.Depth = 5;                       // only the size
    f.PercentZ = 100.1f, f.Height = 8; // within 0.15 %: the size
    f.X = 3, f.Base = -1, f.Degrees = -45;
    ApplyPlacementFigures(p, e, f);
    EXPECT_FLOAT_EQ(p.Scale.X, 1.5f);
    EXPECT_FLOAT_EQ(p.Scale.Y, 0.25f);
    EXPECT_FLOAT_EQ(p.Scale.Z, 4);
    EXPECT_FLOAT_EQ(p.Position.X, 3);
    EXPECT_FLOAT_EQ(p.Position.Z, -1);
    EXPECT_NEAR(p.Angle, -std::numbers::pi / 4, 1e-6);
}

// The outline: the placed rectangle and its insets turned about the position, the preview lines
// placed like the relief and cut at their cap.
TEST(InsertReliefDialog, OutlineIsThePlacedRectangleWithItsInsetsAndPreview) {
    const TExtentsPair e = Box(10, 20, 2);
    TReliefPlacement p = At(5, 5, 2, 0.5f);
    p.Angle = float(std::numbers::pi / 2);
    const std::vector<TVectorRecord> preview = {{OpMove, 1, 1, 0}, {OpLine, 9, 19, 0}};
    const std::vector<TVectorRecord> o = BuildPlacementOutline(p, e, preview, 0.1f);
    ASSERT_EQ(o.size(), 17u);
    // Turned a quarter about (5, 5): local (u, v) lands at (5 - v, 5 + u).
    auto expect = [&](size_t i, double u, double v) {
        EXPECT_NEAR(o[i].X, 5 - v, 1e-4) << i;
        EXPECT_NEAR(o[i].Y, 5 + u, 1e-4) << i;
    };
    expect(0, 0, 0), expect(1, 20, 0), expect(2, 20, 10), expect(3, 0, 10), expect(4, 0, 0);
    expect(5, 0.1, 0.1), expect(7, 19.9, 9.9), expect(10, 0.2, 0.2), expect(12, 19.8, 9.8);
    expect(15, 2, 0.5), expect(16, 18, 9.5);
    EXPECT_EQ(o[0].Op, OpMove);
    EXPECT_EQ(o[5].Op, OpMove);
    EXPECT_EQ(o[15].Op, OpMove);
    const std::vector<TVectorRecord> many(kPlacementPreviewCap + 10,
                                          TVectorRecord{OpLine, 1, 1, 0});
    EXPECT_EQ(BuildPlacementOutline(p, e, many, 0.1f).size(), size_t(15 + kPlacementPreviewCap));
}

// A picture's relief becomes 100 mm on its longer side and 1 mm high; a flat one keeps its step.
TEST(InsertReliefDialog, PictureFitTakes100MillimetresAnd1Millimetre) {
    for (const auto& [rows, columns] : {std::pair{21, 41}, {81, 11}}) {
        TReliefHeader h;
        BuildReliefHeader(h, uint16_t(rows), uint16_t(columns), 3, 253, 0.5f, 0.5f, 0.01f, 0, 0, 0,
                          "pic");
        const TPictureFit f = PictureReliefFit(h);
        const double longer = 0.5 * (std::max(rows, columns) - 1);
        EXPECT_NEAR(longer * f.PercentXY / 100, 100, 1e-3);
        EXPECT_NEAR(250 * 0.01 * f.PercentZ / 100, 1, 1e-5);
    }
    TReliefHeader flat;
    BuildReliefHeader(flat, 5, 5, 7, 7, 1, 1, 0.01f, 0, 0, 0, "flat");
    EXPECT_FLOAT_EQ(PictureReliefFit(flat).PercentZ, 100);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
