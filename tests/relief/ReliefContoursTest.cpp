// Reliefs turned into contours, checked geometrically: a cone and a stepped pyramid sliced at
// known heights give circles and squares of the right size and place for every contour type,
// outlines clockwise and holes counter-clockwise; the slope relief of a flat relief and of a
// 45 degree ramp, and the contour of a slope angle around the ramp; level curves lifted to
// their heights (count clamped, a step of 0); the wire mesh of a small relief.
#include "relief/core/ReliefContours.h"
#include "relief/core/ReliefSlicing.h"
#include "tests/pictures/ScanGeometry.h"
#include "tests/relief/ReliefFilterGrids.h"

#include "vectordata/DrawingIo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kPitch = 0.25f, kZStep = 0.01f, kOriginX = 20, kOriginY = 30;

class ReliefContours : public ReliefFileKernelTest {
  protected:
    // A relief of square cells (Z offset zOffset) written as IN.TMR.
    void Write(const TRows& rows, float zOffset = 0) {
        TReliefHeader h;
        std::memset(static_cast<void*>(&h), 0, sizeof h);
        int16_t lo = 32767, hi = -32767;
        for (const auto& r : rows)
            for (int16_t v : r) lo = std::min(lo, v), hi = std::max(hi, v);
        BuildReliefHeader(h, uint16_t(rows.size()), uint16_t(rows[0].size()), lo, hi, kPitch,
                          kPitch, kZStep, kOriginX, kOriginY, zOffset, "contours");
        std::string f(reinterpret_cast<const char*>(&h), sizeof h);
        for (const auto& r : rows) f.append(reinterpret_cast<const char*>(r.data()), r.size() * 2);
        WriteFile("IN.TMR", f);
    }
    // The world position of grid point (row, column), the relief's top row first.
    static TPt At(int rows, double row, double column) {
        return {kOriginX + column * kPitch, kOriginY + (rows - 1 - row) * kPitch};
    }
    // The relief file sliced at an absolute height (mm) and traced by the contour type.
    std::vector<TContour> Slice(const std::string& relief, float height, int16_t type) {
        TReliefSlice slice;
        EXPECT_EQ(SliceReliefFile(relief, Path("SLICE.TMP").string(), true, -height, none, slice),
                  TReliefSliceError::None);
        const std::string swap = Path("SWAP.TMP").string(), out = Path("OUT.TMP").string(),
                          w1 = Path("W1.TMP").string(), w2 = Path("W2.TMP").string(),
                          bitmap = Path("SLICE.TMP").string();
        TReliefTraceRequest r;
        r.Bitmap = bitmap, r.Swap = swap, r.Output = out, r.Work1 = w1, r.Work2 = w2;
        r.ContourType = type;
        r.OffsetX = slice.Header.OriginX - slice.Header.PitchX;
        r.OffsetY = slice.Header.OriginY - 2 * slice.Header.PitchY;
        EXPECT_EQ(TraceReliefSlice(slice, r, none), TScanTraceError::None);
        std::vector<TVectorRecord> records;
        EXPECT_TRUE(LoadRecords(out, records));
        return SplitContours(records);
    }
};

// A traced pixel covers its grid point and the cell right of and below it: the contours of a
// shape centred on a grid point are centred half a cell right of and below it.
TPt CellCentre(TPt p) {
    return {p.x + kPitch / 2, p.y - kPitch / 2};
}

// A cone of base radius 10 mm and height 10 mm on a floor at 0, its tip on grid point (40, 40).
TRows Cone() {
    return MakeRows(81, 81, [](int r, int c) {
        const double d = std::hypot(r - 40.0, c - 40.0) * kPitch;
        return int(std::lround(std::max(0.0, 10 - d) / kZStep));
    });
}

TEST_F(ReliefContours, AConeSlicedGivesACircleOfTheHeightsRadiusAroundItsTip) {
    Write(Cone());
    const TPt centre = CellCentre(At(81, 40, 40));
    for (int16_t type : {0, 1, 2})
        for (float height : {2.0f, 6.5f}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " at " << height);
            const double radius = 10 - height;
            const std::vector<TContour> contours = Slice(In(), height, type);
            ASSERT_EQ(contours.size(), 1u);
            const TContour& c = contours[0];
            ASSERT_GE(c.size(), 8u);
            // On or near the pixel edges around the points within the radius.
            for (const TPt& p : c)
                EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), radius, 1.25 * kPitch);
            EXPECT_LT(SignedArea(c), 0) << "an outline runs clockwise";
            // The pixels reach half a cell beyond the radius; the traced corners cut into them.
            EXPECT_GT(-SignedArea(c), 0.95 * std::numbers::pi * radius * radius);
            EXPECT_LT(-SignedArea(c), 1.02 * std::numbers::pi * std::pow(radius + kPitch / 2, 2));
        }
}

// Steps of half-width 8, 6, 4 and 2 mm at 1, 2, 3 and 4 mm around grid point (40, 40), with a
// pit of half-width 1 mm down to the floor in its middle.
TRows SteppedPyramid() {
    return MakeRows(81, 81, [](int r, int c) {
        const double d = std::max(std::abs(r - 40), std::abs(c - 40)) * kPitch;
        if (d <= 1) return 0;
        return d <= 2 ? 400 : d <= 4 ? 300 : d <= 6 ? 200 : d <= 8 ? 100 : 0;
    });
}

double DistanceToSquare(TPt p, TPt centre, double half) {
    const double dx = std::abs(p.x - centre.x), dy = std::abs(p.y - centre.y);
    if (dx <= half && dy <= half) return half - std::max(dx, dy);
    return std::hypot(std::max(dx - half, 0.0), std::max(dy - half, 0.0));
}

TEST_F(ReliefContours, AStepOfThePyramidSlicedGivesItsSquareAndThePitAHole) {
    Write(SteppedPyramid());
    const TPt centre = CellCentre(At(81, 40, 40));
    struct TCase {
        float height;
        double half; // the outline's half-width: the last step at or above the height
    };
    for (int16_t type : {0, 1, 2})
        for (const TCase t : {TCase{0.5f, 8}, TCase{2.5f, 4}}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " at " << t.height);
            const std::vector<TContour> contours = Slice(In(), t.height, type);
            ASSERT_EQ(contours.size(), 2u);
            int outer = 0, hole = 0;
            for (const TContour& c : contours) {
                // The outline clockwise, the pit's hole counter-clockwise.
                const bool isOuter = SignedArea(c) < 0;
                const double half = (isOuter ? t.half : 1) + kPitch / 2;
                (isOuter ? outer : hole)++;
                // On the square's sides within about a cell where the corners are rounded.
                for (const TPt& p : c)
                    EXPECT_LT(DistanceToSquare(p, centre, half), 1.1 * kPitch) << p.x << "," << p.y;
                const double side = 2 * half;
                EXPECT_NEAR(std::abs(SignedArea(c)), side * side, 0.08 * side * side);
                EXPECT_TRUE(Inside(centre, c));
            }
            EXPECT_EQ(outer, 1);
            EXPECT_EQ(hole, 1);
        }
}

// ---- Slopes
// --------------------------------------------------------------------------------------

// Flat for the first 20 columns, then a ramp of 45 degrees rising to the right.
TRows Ramp() {
    return MakeRows(30, 60, [](int, int c) {
        return c < 20 ? 0 : int(std::lround((c - 20) * kPitch / kZStep));
    });
}

TEST_F(ReliefContours, TheSlopeReliefOfAFlatReliefIsZeroAndOfA45DegreeRamp4500) {
    Write(MakeRows(10, 12, [](int, int) { return 300; }));
    ASSERT_EQ(ReliefSlopeRelief(In(), Out(), SlopeSteepest, none), TReliefKernelError::None);
    const TReliefFileContents flat = ReadOut();
    for (const auto& row : flat.Rows)
        for (int16_t v : row) EXPECT_EQ(v, 0);
    EXPECT_FLOAT_EQ(flat.Header.ZStep, 0.01f);
    EXPECT_LT(flat.Header.MinHeight, flat.Header.MaxHeight) << "a header the relief core accepts";

    Write(Ramp());
    for (int16_t mode : {SlopeAlongX, SlopeAlongY, SlopeSteepest}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(ReliefSlopeRelief(In(), Out(), mode, none), TReliefKernelError::None);
        const TReliefFileContents s = ReadOut();
        ASSERT_EQ(s.Rows.size(), 30u);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 60; ++c) {
                // The ramp rises along X only; the last column is 0.
                const int want = mode != SlopeAlongY && c >= 20 && c < 59 ? 4500 : 0;
                ASSERT_EQ(s.Rows[size_t(r)][size_t(c)], want) << r << "," << c;
            }
        EXPECT_EQ(s.Header.MinHeight, 0);
        EXPECT_EQ(s.Header.MaxHeight, mode == SlopeAlongY ? 1 : 4500);
        EXPECT_EQ(s.Header.Columns, 60);
        EXPECT_FLOAT_EQ(s.Header.OriginX, kOriginX);
    }
}

TEST_F(ReliefContours, TheContourOfASlopeAngleSurroundsTheRamp) {
    Write(Ramp(), 1.5f);
    ASSERT_EQ(ReliefSlopeRelief(In(), Out(), SlopeSteepest, none), TReliefKernelError::None);
    const TReliefHeader h = ReadOut().Header;
    // 20 degrees, as the command's level counts it: the Z offset of the slope relief added.
    const std::vector<TContour> contours = Slice(Out(), 20 + h.ZOffset, 0);
    ASSERT_EQ(contours.size(), 1u);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const TPt& p : contours[0])
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
        y1 = std::max(y1, p.y);
    // Columns 20 .. 58 of every row, each a cell wide; the traced corners stray by less than a
    // cell.
    EXPECT_NEAR(x0, At(30, 0, 20).x, 0.75 * kPitch);
    EXPECT_NEAR(x1, At(30, 0, 59).x, 0.75 * kPitch);
    EXPECT_NEAR(y1, At(30, 0, 0).y, 0.75 * kPitch);
    EXPECT_NEAR(y0, At(30, 30, 0).y, 0.75 * kPitch);
}

// ---- Level curves
// --------------------------------------------------------------------------------

TEST(ReliefLevelCurveValues, CountClampedToTwoToFiftyAndAStepOfZero) {
    TReliefHeader h{};
    h.MinHeight = 100, h.MaxHeight = 1100;
    const std::vector<int32_t> fifty = ReliefLevelCurveValues(h, 60);
    ASSERT_EQ(fifty.size(), 50u);
    for (size_t k = 0; k < fifty.size(); ++k) EXPECT_EQ(fifty[k], 101 + 20 * int32_t(k));
    EXPECT_EQ(ReliefLevelCurveValues(h, 1).size(), 2u);
    // A range of 7 steps in 10 levels: every level asks for the lowest height plus one, which
    // the slice keeps at the lowest plus two.
    h.MinHeight = -3, h.MaxHeight = 4, h.ZStep = 0.5f, h.ZOffset = 2;
    const std::vector<int32_t> same = ReliefLevelCurveValues(h, 10);
    ASSERT_EQ(same.size(), 10u);
    for (int32_t v : same) EXPECT_EQ(v, -2);
    EXPECT_EQ(ReliefSliceValue(h, true, -(-2 * h.ZStep) - h.ZOffset), -1);
}

TEST_F(ReliefContours, LevelCurvesOfTheConeAreCirclesLiftedToTheirHeights) {
    for (bool absolute : {false, true}) {
        SCOPED_TRACE(absolute);
        Write(Cone(), 3.0f);
        const std::string out = Path("CURVES.TMP").string(), bitmap = Path("SLICE.TMP").string(),
                          swap = Path("SWAP.TMP").string(), level = Path("LEVEL.TMP").string(),
                          w1 = Path("W1.TMP").string(), w2 = Path("W2.TMP").string();
        const std::string relief = In();
        const TLevelCurveFiles files{relief, out, bitmap, swap, level, w1, w2};
        ASSERT_EQ(WriteReliefLevelCurves(files, 4, absolute, none), TScanTraceError::None);
        std::vector<TVectorRecord> records;
        ASSERT_TRUE(LoadRecords(out, records));
        // Slice values 1, 251, 501 and 751 of the range 0 .. 1000.
        std::map<float, std::vector<TPt>> byZ;
        for (const TVectorRecord& r : records) {
            ASSERT_TRUE(r.Op == OpMove || r.Op == OpLine3D) << int(r.Op);
            if (r.Op == OpLine3D) byZ[+r.Z].push_back({+r.X, +r.Y});
        }
        ASSERT_EQ(byZ.size(), 4u);
        const TPt centre = CellCentre(At(81, 40, 40));
        int k = 0;
        for (const auto& [z, points] : byZ) {
            const double above = (1 + 250 * k++) * double(kZStep);
            EXPECT_NEAR(z, above + (absolute ? 3.0 : 0.0), 1e-4);
            for (const TPt& p : points)
                EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 10 - above, 1.2 * kPitch);
        }
        EXPECT_EQ(ReadFile("SLICE.TMP"), "") << "the slice is emptied";
    }
}

TEST(SliceGrowth, OneDilationPassPerPitchRounded) {
    EXPECT_EQ(SliceGrowthPasses(0, 0.5f), 0);
    EXPECT_EQ(SliceGrowthPasses(1.25f, 0.5f), 2); // 2.5 pitches, rounded half to even
    EXPECT_EQ(SliceGrowthPasses(1.5f, 0.5f), 3);
    EXPECT_EQ(SliceGrowthPasses(1, 0), 0);
}

// ---- The wire mesh -----------------------------------------------------------------------------

TEST(ReliefMeshLines, RowAndColumnLinesAtTheSpacingWithDepthsBelowTheTop) {
    TReliefGrid g;
    BuildReliefHeader(g.Header, 3, 5, 0, 40, 0.5f, 0.25f, 0.1f, 100, 200, 7, "mesh");
    g.Rows = {{0, 10, 20, 30, 40}, {5, kEmptyReliefHeight, 15, 25, 35}, {0, 0, 0, 0, 0}};
    // Spacing 1 mm: every second column (0.5 mm), every fourth row (0.25 mm) - row 0 only.
    const std::vector<TVectorRecord> m = ReliefMeshLines(g, 2, 1);
    const float k = 0.1f * 2, top = 40 * k;
    auto depth = [&](int16_t v) { return top - k * float(v); };
    std::vector<TVectorRecord> want;
    want.push_back({OpMove, 0, 3 * 0.25f, 0});
    for (int c : {0, 2, 4})
        want.push_back({OpLine3D, c * 0.5f, 3 * 0.25f, depth(g.Rows[0][size_t(c)])});
    for (int c : {0, 2, 4}) {
        want.push_back({OpMove, c * 0.5f, 3 * 0.25f, 0});
        want.push_back({OpLine3D, c * 0.5f, 3 * 0.25f, depth(g.Rows[0][size_t(c)])});
    }
    ASSERT_EQ(m.size(), want.size());
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].Op, want[i].Op) << i;
        EXPECT_FLOAT_EQ(m[i].X, want[i].X) << i;
        EXPECT_FLOAT_EQ(m[i].Y, want[i].Y) << i;
        EXPECT_NEAR(m[i].Z, want[i].Z, 1e-5) << i;
    }
    // A spacing below a pitch takes every point; a point without height lies deepest.
    const std::vector<TVectorRecord> all = ReliefMeshLines(g, 1, 0);
    EXPECT_EQ(all.size(), size_t(3 * (1 + 5) + 5 * (1 + 3)));
    EXPECT_NEAR(all[8].Z, 40 * 0.1f, 1e-5); // row 1, column 1: empty
    EXPECT_FLOAT_EQ(all[8].Y, 2 * 0.25f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
