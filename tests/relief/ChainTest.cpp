// The chain's kernel: the pitch fitted to whole link pairs (straight sides first, then the round
// ends), never a division by a zero pair count; links centred every pitch along the line, flat
// and upright in turn, flat links a stadium around the line at any slope; a remainder near a pitch
// gets one more link; the lists stop at their capacity with an error; the wire's heights in the
// grid: the flat links at the thickness, upright links at twice it, bars only when asked for.
#include "tests/relief/GeneratorGrids.h"

#include "relief/generators/Chain.h"
#include "state/Progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// How far the round ends' chords may fall short of the arc.
constexpr double kSag = 0.005;

// The shapes of a list, each from its move to the record before the next move.
std::vector<std::vector<TVectorRecord>> Shapes(const std::vector<TVectorRecord>& list) {
    std::vector<std::vector<TVectorRecord>> out;
    for (const TVectorRecord& r : list) {
        if (r.Op == OpMove || out.empty()) out.emplace_back();
        out.back().push_back(r);
    }
    return out;
}

struct TBox {
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    float Cx() const { return (x0 + x1) / 2; }
};
TBox Box(const std::vector<TVectorRecord>& s) {
    TBox b;
    for (const TVectorRecord& r : s) {
        const float x = r.X, y = r.Y;
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y),
        b.y1 = std::max(b.y1, y);
    }
    return b;
}

std::vector<TVectorRecord> Line(float x0, float y0, float x1, float y1) {
    return {Rec(OpMove, x0, y0), Rec(OpLine, x1, y1)};
}

TEST(Chain, ThePitchIsFittedToWholeLinkPairs) {
    struct Case {
        double length;
        int16_t rounding;
        float stretch;
        int32_t pairs;
        float pitch, straight, radius;
    };
    // Radius 3, thickness 0.5: the pitch is 5 + the stretch.
    const Case cases[] = {
        {70, 1, 2, 5, 7, 2, 3},            // fits as it is
        {73, 1, 2, 5, 7.3f, 2.3f, 3},      // longer: the straight sides grow
        {66, 1, 2, 5, 6.6f, 1.6f, 3},      // shorter: they shrink
        {73, 2, 2, 5, 7.3f, 2.3f, 3},      // 5.21 rounded down
        {56.56, 3, 2, 4, 7.07f, 2.07f, 3}, // 4.04 is within 5 % of 4
        {58.8, 3, 2, 5, 5.88f, 0.88f, 3},  // 4.2 is rounded up
        {16.8, 1, 0.2f, 2, 4.2f, 0, 2.6f}, // a change of -1 beyond the 0.2 straight: ends 0.4 less
        {73, 0, 2, 0, 7, 2, 3},            // kept
        {73, 7, 2, 0, 7, 2, 3},            // an unknown mode keeps it too
        {3, 1, 2, 1, 1.5f, 0, 0.5f + 0.75f}, // shorter than a pair: still one pair
        {0, 2, 2, 1, 0, 0, 0.5f},            // no length: no division by zero
    };
    for (const Case& c : cases) {
        TChainSettings s;
        s.Stretch = c.stretch, s.Rounding = c.rounding;
        const TChainPitch a = AdjustChainPitch(c.length, s);
        SCOPED_TRACE(testing::Message() << c.length << " rounding " << c.rounding);
        EXPECT_EQ(a.Pairs, c.pairs);
        EXPECT_NEAR(a.Pitch, c.pitch, 1e-4);
        EXPECT_NEAR(a.Stretch, c.straight, 1e-4);
        EXPECT_NEAR(a.Radius, c.radius, 1e-4);
        EXPECT_TRUE(std::isfinite(a.Pitch) && std::isfinite(a.Radius));
        // The link's centre line spans the pitch plus twice the wire's thickness.
        if (c.pairs > 0) EXPECT_NEAR(2 * (a.Radius - s.Thickness) + a.Stretch, a.Pitch, 1e-4);
    }
}

TEST(Chain, LinksSitEveryPitchFlatAndUprightInTurn) {
    TChainSettings s; // radius 3, straight 2, thickness 0.5, rounded: 5 pairs of pitch 7
    TChainLinks links;
    ASSERT_EQ(BuildChainLinks(Line(0, 0, 70, 0), s, links), TChainError::None);
    const auto flat = Shapes(links.Flat), standing = Shapes(links.Standing),
               bars = Shapes(links.Bars);
    ASSERT_EQ(flat.size(), 5u);
    ASSERT_EQ(standing.size(), 5u);
    ASSERT_EQ(bars.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const TBox f = Box(flat[i]), u = Box(standing[i]), b = Box(bars[i]);
        // Flat links at 3.5, 17.5, ..., upright ones between them.
        EXPECT_NEAR(f.Cx(), 3.5 + 14 * i, 1e-3);
        EXPECT_NEAR(u.Cx(), 10.5 + 14 * i, 1e-3);
        // A flat link is 8 long and 6 wide on its centre line; its bar 6 long across it.
        EXPECT_NEAR(f.x1 - f.x0, 8, kSag);
        EXPECT_NEAR(f.y1 - f.y0, 6, 1e-3);
        EXPECT_NEAR(b.y1 - b.y0, 6, 1e-3);
        EXPECT_NEAR(b.Cx(), f.Cx(), 1e-3);
        EXPECT_NEAR(u.x1 - u.x0, 8, 1e-3);
        EXPECT_NEAR(u.y1 - u.y0, 0, 1e-3);
        // The flat link is closed.
        EXPECT_NEAR(flat[i].front().X, flat[i].back().X, 1e-3);
        EXPECT_NEAR(flat[i].front().Y, flat[i].back().Y, 1e-3);
    }
    // A line walked leftwards gives the same links.
    TChainLinks back;
    ASSERT_EQ(BuildChainLinks(Line(70, 0, 0, 0), s, back), TChainError::None);
    const auto flatBack = Shapes(back.Flat);
    ASSERT_EQ(flatBack.size(), 5u);
    EXPECT_NEAR(Box(flatBack[0]).Cx(), 66.5, 1e-3);
    EXPECT_NEAR(Box(flatBack[0]).y1 - Box(flatBack[0]).y0, 6, 1e-3);
}

TEST(Chain, AFlatLinkIsAStadiumAroundTheLineAtAnySlope) {
    TChainSettings s;
    const float len = 70;
    const float ux = 0.6f, uy = 0.8f;
    TChainLinks links;
    ASSERT_EQ(BuildChainLinks(Line(1, 2, 1 + ux * len, 2 + uy * len), s, links), TChainError::None);
    const auto flat = Shapes(links.Flat);
    ASSERT_EQ(flat.size(), 5u);
    for (size_t i = 0; i < flat.size(); ++i) {
        // Its middle on the line at 3.5 + 14 i; every outline point 3 from its 2 mm straight.
        const double along = 3.5 + 14.0 * double(i);
        const double mx = 1 + ux * along, my = 2 + uy * along;
        const std::vector<TVectorRecord> core = {Rec(OpMove, float(mx - ux), float(my - uy)),
                                                 Rec(OpLine, float(mx + ux), float(my + uy))};
        for (const TVectorRecord& p : flat[i])
            EXPECT_NEAR(SegmentDistance(core, p.X, p.Y), 3, 2e-3);
    }
}

TEST(Chain, ARemainderNearAPitchGetsOneMoreLink) {
    TChainSettings s;
    s.Rounding = 0;
    TChainLinks shortRest, longRest;
    ASSERT_EQ(BuildChainLinks(Line(0, 0, 73, 0), s, shortRest), TChainError::None);
    EXPECT_EQ(Shapes(shortRest.Flat).size() + Shapes(shortRest.Standing).size(), 10u);
    ASSERT_EQ(BuildChainLinks(Line(0, 0, 76.8f, 0), s, longRest), TChainError::None);
    const auto flat = Shapes(longRest.Flat);
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_EQ(Shapes(longRest.Standing).size(), 5u);
    EXPECT_NEAR(Box(flat.back()).Cx(), 73.4, 1e-3);
    EXPECT_NEAR(Box(flat.back()).x1 - Box(flat.back()).x0, 8, kSag);
}

TEST(Chain, EveryLineStartsFlatAndEmptyLinesGetNothing) {
    TChainSettings s;
    // Three links on the first line, a lone point and a line of no length, then one pair.
    std::vector<TVectorRecord> r = {Rec(OpMove, 0, 0),  Rec(OpLine, 21, 0), Rec(OpMove, 5, 5),
                                    Rec(OpMove, 9, 9),  Rec(OpLine, 9, 9),  Rec(OpMove, 0, 20),
                                    Rec(OpLine, 14, 20)};
    s.Rounding = 0;
    TChainLinks links;
    ASSERT_EQ(BuildChainLinks(r, s, links), TChainError::None);
    const auto flat = Shapes(links.Flat);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(Shapes(links.Standing).size(), 2u);
    EXPECT_NEAR(Box(flat[2]).Cx(), 3.5, 1e-3);
    EXPECT_NEAR(Box(flat[2]).y0, 17, 1e-3);
}

TEST(Chain, TheListsStopAtTheirCapacity) {
    TChainSettings s;
    s.Rounding = 0;
    TChainLinks links;
    // 200 km of chain needs far more links than the lists hold.
    EXPECT_EQ(BuildChainLinks(Line(0, 0, 200000, 0), s, links), TChainError::TooManyLinks);
    EXPECT_LE(links.Flat.size(), kChainLinkRecords);
    EXPECT_LE(links.Standing.size(), kChainLinkRecords);
    EXPECT_LE(links.Bars.size(), kChainBarRecords);
    EXPECT_GT(links.Bars.size() + links.Flat.size(), 0u);
}

TEST(Chain, UprightCurvesRiseToTwiceTheThickness) {
    const float t = 0.5f, r = 3, w = 8;
    for (int16_t type : {0, 1, 2, 3}) {
        const auto c = BuildStandingLinkCurve(type, t, r, w);
        ASSERT_FALSE(c.empty());
        float top = 0;
        for (const TVectorRecord& p : c) {
            top = std::max(top, +p.Z);
            EXPECT_EQ(+p.Y, 0);
        }
        EXPECT_NEAR(top, 2 * t, 1e-4) << type;
        EXPECT_NEAR(c.front().X, -w / 2, 1e-4);
        EXPECT_NEAR(c.back().X, w / 2, 1e-4);
    }
    const auto ramp = BuildStandingLinkCurve(2, t, r, w);
    EXPECT_EQ(ramp.size(), 1u + 8 + 1 + 8); // a start, the rise, the top, the fall
    EXPECT_NEAR(ramp.back().Z, t, 1e-4);
    // The ellipse rises from 0 and falls back to 0, never going back along the chain.
    const auto round = BuildStandingLinkCurve(3, t, r, w);
    EXPECT_NEAR(round.front().Z, 0, 1e-4);
    EXPECT_NEAR(round.back().Z, 0, 1e-4);
    for (size_t i = 1; i < round.size(); ++i) EXPECT_GE(+round[i].X, round[i - 1].X - 1e-4);
    EXPECT_TRUE(BuildStandingLinkCurve(4, t, r, w).empty());
}

// A grid of x -2 .. 78, y -5 .. 5 at 0.1 mm, heights in thousandths.
TGeneratorGrid ChainGrid() {
    return EmptyGeneratorGrid(101, 801, 0.1f, -2, -5, 0.001f);
}
double HeightAt(const TGeneratorGrid& g, double x, double y) {
    const int32_t c = int32_t(std::lround((x + 2) / 0.1)), r = int32_t(std::lround((y + 5) / 0.1));
    const int16_t v = g.Row(r)[c];
    return v == kEmptyReliefHeight ? -1 : v * 0.001;
}

TEST(Chain, TheWireIsSweptAtItsHeights) {
    TChainSettings s;
    s.Joint = 1;
    s.BaseHeight = 0.25f;
    TNoProgress none;
    TGeneratorGrid g = ChainGrid();
    ASSERT_EQ(RasterizeChainGrid(Line(0, 0, 70, 0), s, g, none), TChainError::None);
    // The straight side of the first flat link, its bar, and the first upright link's middle.
    EXPECT_NEAR(HeightAt(g, 3.5, 3), 0.25 + 0.5, 0.01);
    EXPECT_NEAR(HeightAt(g, 3.5, -3), 0.25 + 0.5, 0.01);
    EXPECT_NEAR(HeightAt(g, 3.5, 0), 0.25 + 0.25, 0.01);
    EXPECT_NEAR(HeightAt(g, 10.5, 0), 0.25 + 1.0, 0.01);
    // Nothing beyond the wire: no point higher than the upright links, none beside the chain.
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const int16_t v = g.Row(r)[c];
            if (v == kEmptyReliefHeight) continue;
            EXPECT_LE(v * 0.001, 1.25 + 0.002);
            EXPECT_LE(std::fabs(-5 + 0.1 * r), 3.5 + 0.1);
        }
    EXPECT_EQ(HeightAt(g, 3.5, 4.5), -1);
    // Without a bar the flat link's middle stays empty.
    s.Centre = 0;
    TGeneratorGrid open = ChainGrid();
    ASSERT_EQ(RasterizeChainGrid(Line(0, 0, 70, 0), s, open, none), TChainError::None);
    EXPECT_EQ(HeightAt(open, 3.5, 0), -1);
    EXPECT_NEAR(HeightAt(open, 3.5, 3), 0.75, 0.01);
}

TEST(Chain, BadSizesMakeNothing) {
    TNoProgress none;
    TChainSettings s;
    s.Thickness = 1.5f; // above a third of the radius
    TGeneratorGrid g = ChainGrid();
    EXPECT_EQ(RasterizeChainGrid(Line(0, 0, 70, 0), s, g, none), TChainError::BadSettings);
    s = TChainSettings{};
    EXPECT_EQ(RasterizeChainGrid({Rec(OpMove, 0, 0)}, s, g, none), TChainError::BadSettings);
    s.Radius = 0.05f;
    EXPECT_EQ(RasterizeChainGrid(Line(0, 0, 70, 0), s, g, none), TChainError::BadSettings);
    EXPECT_TRUE(std::all_of(g.Cells.begin(), g.Cells.end(),
                            [](int16_t v) { return v == kEmptyReliefHeight; }));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
