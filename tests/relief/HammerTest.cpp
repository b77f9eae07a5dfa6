// The hammer blows: one blow against its cross-section along its chords, overlapping blows by
// maximum, blows at the relief's edge; the pattern: a stored seed repeats it and the clock's does
// not, variation 0 puts identical blows on the regular grid of rows and spacings, a narrow span
// gets one blow at its left crossing, the around-the-contour switch, the flat tops of the step
// and of a plateau, a level of 0, spacings of 0 refused and a cancel.
#include "relief/generators/Hammer.h"

#include "kernel/GeneratorRandom.h"
#include "tests/relief/GeneratorGrids.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f, kPitch = 0.25f;

std::vector<TVectorRecord> Rectangle(float x1, float y1, float x2, float y2) {
    return {Rec(OpMove, x1, y1), Rec(OpLine, x2, y1), Rec(OpLine, x2, y2), Rec(OpLine, x1, y2),
            Rec(OpLine, x1, y1)};
}

const TAreaRect kWorkArea{{0, 0, 0}, {0, 60, 60}};

struct TPattern {
    TGeneratorGrid Grid;
    THammerResult Result;
};

TPattern Hammer(const std::vector<TVectorRecord>& contour, const THammerSettings& s, uint32_t seed,
                TProgress* progress = nullptr) {
    TPattern p{EmptyGeneratorGrid(241, 241, kPitch, 0, 0, kZStep), {}};
    std::vector<TVectorRecord> records = contour;
    TExtentsPairH2R bounds{};
    GetRecordListBounds(records.data(), int32_t(records.size()), bounds);
    TNoProgress none;
    p.Result = RasterizeHammerGrid(p.Grid, records, bounds, kWorkArea, s, seed,
                                   progress ? *progress : none);
    return p;
}

double Mm(int16_t v) {
    return v * double(kZStep);
}

// One blow of half-axes rx, ry at (cx, cy) on its own grid.
TGeneratorGrid Blow(float cx, float cy, float rx, float ry, const THammerSettings& s,
                    TGeneratorGrid g = EmptyGeneratorGrid(121, 121, kPitch, 0, 0, kZStep)) {
    std::vector<TVectorRecord> outline = HammerBlowOutline(cx, cy, rx, ry);
    TExtentsPairH2R box{};
    GetRecordListBounds(outline.data(), int32_t(outline.size()), box);
    TNoProgress none;
    EXPECT_TRUE(RasterizeHammerBlow(outline.data(), int32_t(outline.size()), box, s.BaseHeight,
                                    HammerCrossSection(s), g, none));
    return g;
}

TEST(HammerBlow, FollowsTheCrossSectionAlongItsChords) {
    // The straight rise: P(t) = level x t, so a point on the blow's middle row at dx from the
    // centre stands sqrt(level (1 - |dx| / rx) x level) above the base, and one on its middle
    // column likewise with dy / ry.
    THammerSettings s;
    s.Transition = 1, s.Level = 2, s.BaseHeight = 0.5f;
    const float cx = 15, cy = 15, rx = 8, ry = 5;
    const TGeneratorGrid g = Blow(cx, cy, rx, ry, s);
    const int32_t cr = 60, cc = 60; // the centre's row and column
    for (const int32_t d : {0, 4, 12, 20, 28}) {
        const double dx = d * kPitch, dy = std::min(d, 16) * kPitch;
        EXPECT_NEAR(Mm(g.Row(cr)[cc + d]), 0.5 + 2 * std::sqrt(1 - dx / rx), 0.03) << d;
        EXPECT_NEAR(Mm(g.Row(cr - std::min(d, 16))[cc]), 0.5 + 2 * std::sqrt(1 - dy / ry), 0.03)
            << d;
    }
    // Nothing beyond the ellipse grown by the half pitch that taking the nearest row and column
    // may reach, every point inside it set.
    auto inEllipse = [&](int32_t r, int32_t c, double grow) {
        const double ex = (c * kPitch - cx) / (rx + grow), ey = (r * kPitch - cy) / (ry + grow);
        return ex * ex + ey * ey <= 1;
    };
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            if (!inEllipse(r, c, 0.6 * kPitch))
                EXPECT_EQ(g.Row(r)[c], kEmptyReliefHeight) << r << "," << c;
            if (inEllipse(r, c, -0.6 * kPitch))
                EXPECT_NE(g.Row(r)[c], kEmptyReliefHeight) << r << "," << c;
        }
}

TEST(HammerBlow, OverlappingBlowsKeepTheHigherValue) {
    THammerSettings s;
    s.Level = 1.5f;
    const TGeneratorGrid a = Blow(12, 15, 6, 6, s), b = Blow(19, 14, 5, 7, s);
    const TGeneratorGrid both = Blow(19, 14, 5, 7, s, Blow(12, 15, 6, 6, s));
    int32_t overlap = 0;
    for (size_t i = 0; i < both.Cells.size(); ++i) {
        EXPECT_EQ(both.Cells[i], std::max(a.Cells[i], b.Cells[i]));
        overlap += a.Cells[i] != kEmptyReliefHeight && b.Cells[i] != kEmptyReliefHeight;
    }
    EXPECT_GT(overlap, 100);
}

TEST(HammerBlow, OnlyTheGridsOwnPointsAreTouched) {
    // Blows over the edges: the small grid holds the large one's values, never a blow's chords
    // from beyond its edge laid onto its edge.
    THammerSettings s;
    s.Level = 1;
    for (const auto& [cx, cy] : {std::pair{-2.0f, 10.0f}, {10.0f, -3.0f}, {29.0f, 31.0f}}) {
        const TGeneratorGrid small = Blow(cx, cy, 5, 4, s);
        const TGeneratorGrid large =
            Blow(cx, cy, 5, 4, s, EmptyGeneratorGrid(321, 321, kPitch, -40, -40, kZStep));
        int32_t set = 0;
        for (int32_t r = 0; r < small.Rows; ++r)
            for (int32_t c = 0; c < small.Columns; ++c) {
                EXPECT_EQ(small.Row(r)[c], large.Row(r + 160)[c + 160]) << r << "," << c;
                set += small.Row(r)[c] != kEmptyReliefHeight;
            }
        EXPECT_GT(set, 0);
    }
}

TEST(Hammer, StoredSeedRepeatsThePatternAndTheClocksDoesNot) {
    THammerSettings s;
    s.RadiusX = 4, s.RadiusY = 3, s.VariationX = 1.5f, s.VariationY = 1;
    s.SpacingX = 7, s.SpacingY = 6;
    const auto square = Rectangle(5, 5, 55, 55);
    const TPattern a = Hammer(square, s, GeneratorSeed(3)), b = Hammer(square, s, GeneratorSeed(3));
    EXPECT_EQ(a.Grid.Cells, b.Grid.Cells);
    EXPECT_GT(a.Result.Blows, 0);
    const uint32_t c1 = GeneratorSeed(0), c2 = GeneratorSeed(0);
    const TPattern c = Hammer(square, s, c1), d = Hammer(square, s, c2);
    if (c1 != c2) EXPECT_NE(c.Grid.Cells, d.Grid.Cells);
    EXPECT_NE(c.Grid.Cells, a.Grid.Cells);
}

// Whether every set point lies in one of the blows (half-axes rx, ry) about the centres, within
// the contour's rectangle; every centre in the rectangle has points of its blow set, and those
// away from its edge carry their peak.
void CheckBlowsAt(const TPattern& p, const std::vector<std::pair<double, double>>& centres,
                  double rx, double ry, double x1, double y1, double x2, double y2, double peak) {
    std::vector<int32_t> perBlow(centres.size(), 0);
    for (int32_t r = 0; r < p.Grid.Rows; ++r)
        for (int32_t c = 0; c < p.Grid.Columns; ++c) {
            if (p.Grid.Row(r)[c] == kEmptyReliefHeight) continue;
            const double x = c * kPitch, y = r * kPitch;
            EXPECT_TRUE(x >= x1 - kPitch && x <= x2 + kPitch && y >= y1 - kPitch &&
                        y <= y2 + kPitch)
                << "outside the contour at " << x << "," << y;
            bool inBlow = false;
            for (size_t i = 0; i < centres.size(); ++i) {
                const double ex = (x - centres[i].first) / (rx + kPitch);
                const double ey = (y - centres[i].second) / (ry + kPitch);
                if (ex * ex + ey * ey > 1) continue;
                inBlow = true;
                ++perBlow[i];
            }
            EXPECT_TRUE(inBlow) << "in no blow at " << x << "," << y;
        }
    for (size_t i = 0; i < centres.size(); ++i) {
        const auto [cx, cy] = centres[i];
        if (cx < x1 || cx > x2 || cy < y1 || cy > y2) continue;
        EXPECT_GT(perBlow[i], 10) << cx << "," << cy;
        if (cx < x1 + kPitch || cx > x2 - kPitch || cy < y1 + kPitch || cy > y2 - kPitch) continue;
        const int32_t c = int32_t(std::lround(cx / kPitch)), r = int32_t(std::lround(cy / kPitch));
        EXPECT_NEAR(Mm(p.Grid.Row(r)[c]), peak, 0.05) << cx << "," << cy;
    }
}

TEST(Hammer, VariationZeroGivesRegularRowsOfEqualBlows) {
    THammerSettings s;
    s.RadiusX = 2.5f, s.RadiusY = 2, s.VariationX = 0, s.VariationY = 0;
    s.SpacingX = 9, s.SpacingY = 8, s.Level = 1.2f, s.BaseHeight = 0.3f;
    const TPattern p = Hammer(Rectangle(5, 5, 55, 55), s, 77);
    // The first row lies half a spacing above the top scan line (a tenth of a row above the top
    // row's Y, 55), so above the contour; the rows follow a spacing apart; along each row the
    // blows start at the left crossing, 5.
    std::vector<std::pair<double, double>> centres;
    for (double y = 55 + kPitch / 10 + 4 - 8; y >= 5; y -= 8)
        for (double x = 5; x < 55; x += 9) centres.push_back({x, y});
    EXPECT_EQ(p.Result.Blows, int32_t(centres.size()));
    CheckBlowsAt(p, centres, 2.5, 2, 5, 5, 55, 55, 1.5);
}

TEST(Hammer, NarrowSpanGetsOneBlowAtItsLeftCrossing) {
    THammerSettings s;
    s.RadiusX = 1.5f, s.RadiusY = 1.5f, s.VariationX = 0, s.VariationY = 0;
    s.SpacingX = 9, s.SpacingY = 9;
    const TPattern p = Hammer(Rectangle(20, 10, 23, 50), s, 5);
    std::vector<std::pair<double, double>> centres;
    for (double y = 50 + kPitch / 10 + 4.5 - 9; y >= 10; y -= 9) centres.push_back({20, y});
    EXPECT_EQ(p.Result.Blows, int32_t(centres.size()));
    CheckBlowsAt(p, centres, 1.5, 1.5, 20, 10, 23, 50, 1);
}

TEST(Hammer, AroundTheContourHammersTheBandAndLeavesTheInside) {
    THammerSettings s;
    s.RadiusX = 3, s.RadiusY = 3, s.SpacingX = 5, s.SpacingY = 5;
    const float x1 = 20, y1 = 20, x2 = 40, y2 = 40;
    for (const bool around : {false, true}) {
        SCOPED_TRACE(around ? "around" : "inside");
        s.AroundContour = around;
        const TPattern p = Hammer(Rectangle(x1, y1, x2, y2), s, 11);
        int32_t inside = 0, outside = 0;
        for (int32_t r = 0; r < p.Grid.Rows; ++r)
            for (int32_t c = 0; c < p.Grid.Columns; ++c) {
                const double x = c * kPitch, y = r * kPitch;
                const bool set = p.Grid.Row(r)[c] != kEmptyReliefHeight;
                const bool in =
                    x > x1 + kPitch && x < x2 - kPitch && y > y1 + kPitch && y < y2 - kPitch;
                const bool out =
                    x < x1 - kPitch || x > x2 + kPitch || y < y1 - kPitch || y > y2 + kPitch;
                if (in) inside += set;
                if (out) outside += set;
            }
        // The band reaches the work area's corners.
        const bool corner =
            p.Grid.Row(8)[8] != kEmptyReliefHeight || p.Grid.Row(232)[232] != kEmptyReliefHeight;
        if (around) {
            EXPECT_EQ(inside, 0);
            EXPECT_GT(outside, 20000);
            EXPECT_TRUE(corner);
        } else {
            EXPECT_EQ(outside, 0);
            EXPECT_GT(inside, 4000);
        }
    }
}

TEST(Hammer, StepAndPlateauGiveFlatTops) {
    THammerSettings s;
    s.RadiusX = 4, s.RadiusY = 4, s.VariationX = 0, s.VariationY = 0;
    s.SpacingX = 12, s.SpacingY = 12, s.Level = 1, s.BaseHeight = 0.5f;
    s.Transition = 0; // the step: level plus base over the whole blow
    // (a rim point that only its column's chord reaches, half a pitch out, stands at the base).
    const TGeneratorGrid flat = Blow(15, 15, 4, 4, s);
    int32_t top = 0;
    for (int32_t r = 0; r < flat.Rows; ++r)
        for (int32_t c = 0; c < flat.Columns; ++c) {
            const int16_t v = flat.Row(r)[c];
            if (v == kEmptyReliefHeight) continue;
            const double d = std::hypot(c * kPitch - 15, r * kPitch - 15);
            if (d < 4 - kPitch) {
                EXPECT_NEAR(Mm(v), 1.5, kZStep) << r << "," << c;
                ++top;
            } else {
                EXPECT_TRUE(std::fabs(Mm(v) - 1.5) <= kZStep || std::fabs(Mm(v) - 0.5) <= kZStep)
                    << r << "," << c;
            }
        }
    EXPECT_GT(top, 600);

    // The S-curve with a plateau of 1: along a blow's middle row the inner half of each
    // half-chord stands at the full level, the outer half lower.
    s.Transition = 5, s.Plateau = 1;
    const TGeneratorGrid g = Blow(15, 15, 8, 6, s);
    for (int32_t d = 0; d <= 30; d += 2) {
        const double v = Mm(g.Row(60)[60 + d]);
        if (d * kPitch <= 4 - kPitch)
            EXPECT_NEAR(v, 1.5, 2 * kZStep) << d;
        else if (d * kPitch >= 4 + kPitch)
            EXPECT_LT(v, 1.5 - 2 * kZStep) << d;
    }
}

TEST(Hammer, LevelZeroGivesFlatBlowsAtTheBase) {
    THammerSettings s;
    s.RadiusX = 3, s.RadiusY = 3, s.VariationX = 0, s.VariationY = 0, s.Level = 0;
    s.BaseHeight = 0.25f;
    const TPattern p = Hammer(Rectangle(5, 5, 55, 55), s, 1);
    int32_t set = 0;
    for (const int16_t v : p.Grid.Cells)
        if (v != kEmptyReliefHeight) {
            EXPECT_NEAR(Mm(v), 0.25, kZStep);
            ++set;
        }
    EXPECT_GT(set, 1000);
}

TEST(Hammer, AFullSelectionKeepsRoomForTheFrame) {
    // The square's sides split into the most records a selection holds: the frame goes behind
    // them, and the pattern is the plain square's, in and around it.
    std::vector<TVectorRecord> full{Rec(OpMove, 5, 5)};
    const int32_t perSide = (kGeneratorRecordCap - 1) / 4;
    const float corners[5][2] = {{5, 5}, {55, 5}, {55, 55}, {5, 55}, {5, 5}};
    for (int side = 0; side < 4; ++side)
        for (int32_t i = 1; i <= perSide; ++i) {
            const float t = float(i) / float(perSide);
            full.push_back(Rec(OpLine,
                               corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                               corners[side][1] + t * (corners[side + 1][1] - corners[side][1])));
        }
    while (int32_t(full.size()) < kGeneratorRecordCap) full.push_back(Rec(OpLine, 5, 5));
    THammerSettings s;
    s.RadiusX = s.RadiusY = 6, s.SpacingX = s.SpacingY = 10;
    for (const bool around : {false, true}) {
        s.AroundContour = around;
        const TPattern plain = Hammer(Rectangle(5, 5, 55, 55), s, 9), split = Hammer(full, s, 9);
        EXPECT_EQ(split.Result.Error, TGeneratorInputError::None);
        EXPECT_EQ(split.Result.Blows, plain.Result.Blows);
        EXPECT_EQ(split.Grid.Cells, plain.Grid.Cells);
    }
}

TEST(Hammer, SpacingOfZeroIsRefused) {
    for (const auto& [sx, sy, error] : {std::tuple{0.0f, 9.0f, THammerValueError::NoSpacingX},
                                        {9.0f, 0.0f, THammerValueError::NoSpacingY},
                                        {-1.0f, 9.0f, THammerValueError::NoSpacingX},
                                        {9.0f, std::nanf(""), THammerValueError::NoSpacingY}}) {
        THammerSettings s;
        s.SpacingX = sx, s.SpacingY = sy;
        EXPECT_EQ(CheckHammerSettings(s), error);
        const TPattern p = Hammer(Rectangle(5, 5, 55, 55), s, 1);
        EXPECT_EQ(p.Result.Value, error);
        EXPECT_EQ(p.Result.Blows, 0);
        for (const int16_t v : p.Grid.Cells) ASSERT_EQ(v, kEmptyReliefHeight);
    }
}

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int32_t asks) : left_(asks) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return --left_ < 0; }

  private:
    int32_t left_;
};

TEST(Hammer, CancelStopsThePlacement) {
    THammerSettings s;
    TCancelAfter progress(30);
    const TPattern p = Hammer(Rectangle(5, 5, 55, 55), s, 1, &progress);
    EXPECT_EQ(p.Result.Error, TGeneratorInputError::Cancelled);
    EXPECT_LT(p.Result.Blows, Hammer(Rectangle(5, 5, 55, 55), s, 1).Result.Blows);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
