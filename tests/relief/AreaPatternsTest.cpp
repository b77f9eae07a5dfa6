// Flat clearing patterns over a rectangle of the relief: every letter covers its area (or the
// ellipse it is meant to fill) at the step asked and stays inside it; the two senses of the
// spirals and rings; the rays, the circles cut to the area, the angled hatch through the hatch
// engine and the slanted cross lines; the letters that write nothing.
#include "relief/machining/AreaPatterns.h"
#include "tests/relief/ReliefPatternGeometry.h"
#include "tests/support/Session.h"
#include "vectordata/DrawingIo.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr double kPi = std::numbers::pi;

// Inside the ellipse inscribed in the area.
std::function<bool(double, double)> InEllipse(const TPatternArea& a, double margin = 0) {
    const double cx = (a.Xmin + a.Xmax) / 2, cy = (a.Ymin + a.Ymax) / 2;
    const double ra = (a.Xmax - a.Xmin) / 2 - margin, rb = (a.Ymax - a.Ymin) / 2 - margin;
    return [=](double x, double y) {
        return std::pow((x - cx) / ra, 2) + std::pow((y - cy) / rb, 2) <= 1;
    };
}

TEST(AreaPatterns, EveryLetterCoversItsAreaAtTheStepAndStaysInside) {
    const TPatternArea wide{2, 3, 32, 15}; // 30 x 12, its centre away from the origin
    // Lines and rings that start at the middle end where the steps end; this area leaves 0.3 of
    // a step at its edges (18 x 9.6 = (2 x 4 + 1.6) steps of 1).
    const TPatternArea odd{0.5f, 1, 18.5f, 10.6f};
    // How far a point may lie from the pattern: half a step, with a little more where the shape
    // itself leaves more: nested sharp corners a step apart leave (2 - sqrt(2)) of a step
    // between them along the diagonal, the rings from the middle reach each ring from the last
    // one's lower left corner by a slanted side, a spiral from the middle starts half a step out,
    // and the cut spiral ends a pass where it is clamped to the edge (checked a step inside it; at
    // the edge itself within 0.75 of a step).
    struct TCase {
        char letter, direction;
        float angleStep;
        TPatternArea area;
        bool ellipse; // the pattern fills the inscribed ellipse, not the rectangle
        double bound, edgeBand;
    };
    const double half = 0.52;
    const TCase cases[] = {
        {'H', 'A', 0, wide, false, half, 0}, {'I', 'A', 0, wide, false, half, 0},
        {'h', 'I', 0, wide, false, half, 0}, {'V', 'A', 0, wide, false, half, 0},
        {'W', 'A', 0, wide, false, half, 0}, {'v', 'I', 0, wide, false, half, 0},
        {'R', 'A', 0, wide, false, 0.6, 0},  {'R', 'I', 0, odd, false, 0.6, 0},
        {'S', 'A', 0, wide, false, half, 0}, {'S', 'I', 0, odd, false, half, 0},
        {'L', 'A', 0, wide, false, half, 1}, {'L', 'I', 0.05f, wide, false, 0.55, 1},
        {'K', 'A', 0, wide, true, half, 0},  {'K', 'I', 0.1f, wide, true, 0.55, 0},
        {'M', 'A', 0, wide, true, half, 0},  {'N', 'A', 0, wide, true, half, 0},
        {'O', 'A', 0, wide, true, half, 0},  {'P', 'A', 0, wide, true, half, 0},
    };
    const float s = 1.0f;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + c.direction);
        const auto r = AreaPatternRecords(c.letter, c.direction, c.angleStep, s, c.area);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(+r.front().Op, OpMove);
        EXPECT_TRUE(AllPointsWithin(r, c.area));
        for (const TVectorRecord& p : r) EXPECT_EQ(+p.Z, 0.0f);
        // Rays fan out: a step apart at the ellipse, so the bound holds a step inside it.
        const bool rays = std::string("MNOP").find(c.letter) != std::string::npos;
        const TPatternArea& a = c.area;
        const double band = c.edgeBand;
        const auto inner = [&](double x, double y) {
            return x >= a.Xmin + band && x <= a.Xmax - band && y >= a.Ymin + band &&
                   y <= a.Ymax - band;
        };
        const auto region = c.ellipse ? InEllipse(a, rays ? s : 0) : inner;
        EXPECT_LE(WorstCoverage(r, a, region), c.bound);
        if (band > 0) EXPECT_LE(WorstCoverage(r, a), 0.75);
    }
}

TEST(AreaPatterns, MeanderIsOnePassAndOneWayLinesAreSeparatePasses) {
    const float s = 2;
    const TPatternArea a{0, 0, 10, 5}; // 2.5 steps high
    const auto h = AreaPatternRecords('H', 'A', 0, s, a);
    EXPECT_EQ(PassCount(h), 1);
    std::vector<float> levels;
    for (const TVectorRecord& p : h)
        if (levels.empty() || levels.back() != p.Y) levels.push_back(+p.Y);
    EXPECT_EQ(levels, (std::vector<float>{5, 3, 1}));
    const auto i = AreaPatternRecords('I', 'A', 0, s, a);
    const auto passes = Passes(i);
    ASSERT_EQ(passes.size(), 3u);
    for (const auto& p : passes) {
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(+p[0].X, a.Xmin);
        EXPECT_EQ(+p[1].X, a.Xmax);
        EXPECT_EQ(+p[0].Y, +p[1].Y);
    }
}

TEST(AreaPatterns, PatternsFromTheMiddleNeedRoomForOneStep) {
    // Rings from the middle need more than a step in both directions, lines only in height.
    EXPECT_TRUE(AreaPatternRecords('R', 'I', 0, 2, {0, 0, 2, 10}).empty());
    for (char letter : {'R', 'S'}) {
        SCOPED_TRACE(letter);
        EXPECT_TRUE(AreaPatternRecords(letter, 'I', 0, 2, {0, 0, 10, 2}).empty());
        EXPECT_FALSE(AreaPatternRecords(letter, 'I', 0, 2, {0, 0, 10, 6}).empty());
    }
}

// The angle of each point about the centre, and its distance.
struct TPolar {
    double angle, radius;
};
std::vector<TPolar> Polar(const std::vector<TVectorRecord>& r, double cx, double cy) {
    std::vector<TPolar> out;
    for (const TVectorRecord& p : r)
        out.push_back({std::atan2(p.Y - cy, p.X - cx), std::hypot(p.X - cx, p.Y - cy)});
    return out;
}

TEST(AreaPatterns, SpiralsTurnOneWayInwardsAndTheOtherOutwards) {
    // A square area: the spiral is round, so the angle about the centre is its own parameter.
    const TPatternArea a{-8, -8, 8, 8};
    for (char dir : {'A', 'I'}) {
        for (float e : {0.0f, 0.1f}) {
            SCOPED_TRACE(std::string(1, dir) + std::to_string(e));
            const auto r = AreaPatternRecords('K', dir, e, 1, a);
            const auto p = Polar(r, 0, 0);
            ASSERT_GT(p.size(), 100u);
            EXPECT_EQ(PassCount(r), 1);
            // Inwards: the outer ellipse first, then the radius falls; outwards it rises.
            if (dir == 'A')
                EXPECT_GT(p.front().radius, p.back().radius + 6);
            else
                EXPECT_LT(p.front().radius + 6, p.back().radius);
            int clockwise = 0, counter = 0, offStep = 0;
            double chord = 0;
            for (size_t i = 1; i < p.size(); ++i) {
                double d = p[i].angle - p[i - 1].angle;
                if (d > kPi) d -= 2 * kPi;
                if (d < -kPi) d += 2 * kPi;
                (d < 0 ? clockwise : counter)++;
                // A fixed step: every point the step on from the last, but where the full
                // circle and the spiral meet.
                if (e > 0 && p[i].radius > 1 && std::fabs(std::fabs(d) - e) > 1e-3) ++offStep;
                if (e == 0)
                    chord = std::max<double>(chord,
                                             std::hypot(r[i].X - r[i - 1].X, r[i].Y - r[i - 1].Y));
            }
            EXPECT_LE(offStep, 1);
            // The automatic spiral: points about a chord of 0.5 apart.
            if (e == 0) EXPECT_LE(chord, 0.52);
            if (dir == 'A')
                EXPECT_GT(clockwise, 20 * counter);
            else
                EXPECT_GT(counter, 20 * clockwise);
        }
    }
}

TEST(AreaPatterns, TheCutSpiralResumesWhereItComesBackIntoTheArea) {
    const TPatternArea a{0, 0, 30, 10};
    const auto r = AreaPatternRecords('L', 'A', 0, 1, a);
    EXPECT_TRUE(AllPointsWithin(r, a, 1e-4));
    const auto passes = Passes(r);
    ASSERT_GT(passes.size(), 2u);
    auto onEdge = [&](const TVectorRecord& p) {
        return std::fabs(p.X - a.Xmin) < 1e-4 || std::fabs(p.X - a.Xmax) < 1e-4 ||
               std::fabs(p.Y - a.Ymin) < 1e-4 || std::fabs(p.Y - a.Ymax) < 1e-4;
    };
    // Every pass but the last ends on the edge; every pass but the first begins there.
    for (size_t i = 0; i < passes.size(); ++i) {
        if (i + 1 < passes.size()) EXPECT_TRUE(onEdge(passes[i].back())) << i;
        if (i > 0) EXPECT_TRUE(onEdge(passes[i].front())) << i;
    }
}

TEST(AreaPatterns, RaysAreEvenlySpacedAndReachTheEdgeWhereAsked) {
    const TPatternArea a{-10, -10, 10, 10};
    const auto n = AreaPatternRecords('N', 'A', 0, 1, a);
    const auto passes = Passes(n);
    // 2 pi x 10 / 1 = 62.83: 63 rays, the first and the last along the same angle.
    ASSERT_EQ(passes.size(), 64u);
    for (size_t i = 0; i < passes.size(); ++i) {
        ASSERT_EQ(passes[i].size(), 2u);
        EXPECT_NEAR(passes[i][0].X, 0, 1e-6);
        EXPECT_NEAR(std::hypot(passes[i][1].X, passes[i][1].Y), 10, 1e-4);
        if (i > 0) {
            const double a0 = std::atan2(passes[i - 1][1].Y, passes[i - 1][1].X);
            const double a1 = std::atan2(passes[i][1].Y, passes[i][1].X);
            EXPECT_NEAR(std::remainder(a0 - a1, 2 * kPi), 2 * kPi / 63, 1e-4);
        }
    }
    // O and P end every ray on the square's edge: the corner rays are longer than 10.
    const auto p = Passes(AreaPatternRecords('P', 'A', 0, 1, a));
    double longest = 0;
    for (const auto& ray : p) {
        const TVectorRecord& e = ray.back();
        EXPECT_NEAR(std::max(std::fabs(e.X), std::fabs(e.Y)), 10, 1e-4);
        longest = std::max<double>(longest, std::hypot(e.X, e.Y));
    }
    EXPECT_GT(longest, 13.5);
    // M and O: one pass, out and back in turn.
    EXPECT_EQ(PassCount(AreaPatternRecords('O', 'A', 0, 1, a)), 1);
}

TEST(AreaPatterns, RingsCoverTheAreaInBothSensesAndCirclesAreCutToIt) {
    const TPatternArea a{1, 2, 21, 12};
    const float s = 1;
    for (char letter : {'k', 't'})
        for (char dir : {'A', 'I'}) {
            SCOPED_TRACE(std::string(1, letter) + dir);
            const auto r = RingPatternRecords(letter, dir, s, a);
            ASSERT_FALSE(r.empty());
            EXPECT_TRUE(AllPointsWithin(r, a, 1e-3));
            // Circles are cut where they leave the area, and none runs through the middle:
            // there, and along the edges between the cuts, the nearest circle may be a step
            // away; everywhere else half a step.
            const auto notMiddleOrEdge = [&](double x, double y) {
                return letter == 't' || (std::hypot(x - 11, y - 7) > s && x > a.Xmin + s &&
                                         x < a.Xmax - s && y > a.Ymin + s && y < a.Ymax - s);
            };
            EXPECT_LE(WorstCoverage(r, a, notMiddleOrEdge), s / 2 + 0.02);
            EXPECT_LE(WorstCoverage(r, a), s + 0.02);
            const auto passes = Passes(r);
            // The first ring is the outermost inwards and the innermost outwards.
            const double cx = 11, cy = 7;
            auto reach = [&](const std::vector<TVectorRecord>& pass) {
                double m = 0;
                for (const TVectorRecord& p : pass)
                    m = std::max<double>(m, std::hypot(p.X - cx, p.Y - cy));
                return m;
            };
            if (dir == 'A')
                EXPECT_GT(reach(passes.front()), reach(passes.back()));
            else
                EXPECT_LT(reach(passes.front()), reach(passes.back()));
            if (letter == 't') {
                for (const auto& pass : passes) {
                    ASSERT_EQ(pass.size(), 5u);
                    // Upper left first, then down the left side (the last ring inwards may have
                    // collapsed onto the middle line).
                    EXPECT_EQ(+pass[0].X, +pass[1].X);
                    EXPECT_GE(+pass[0].Y, +pass[1].Y);
                    EXPECT_EQ(+pass[0].X, +pass[4].X);
                    EXPECT_EQ(+pass[0].Y, +pass[4].Y);
                }
            }
        }
    // A circle well inside stays whole: the smallest circle outwards is closed on itself.
    const auto k = Passes(RingPatternRecords('k', 'I', s, a));
    EXPECT_NEAR(k.front().front().X, k.front().back().X, 1e-4);
    EXPECT_NEAR(k.front().front().Y, k.front().back().Y, 1e-4);
}

class AreaPatternFiles : public SessionTest {
  protected:
    std::string P(const char* name) const { return Path(name).string(); }
    std::vector<TVectorRecord> Load(const char* name) const {
        std::vector<TVectorRecord> r;
        EXPECT_TRUE(LoadRecords(P(name), r));
        return r;
    }
    TNoProgress none;
};

TEST_F(AreaPatternFiles, EmptyLettersWriteAnEmptyFileOverTheOldPattern) {
    WriteFile("PAT.TMP", std::string(26, 'x'));
    for (char letter : {'J', 'X'}) {
        ASSERT_EQ(BuildAreaPattern(letter, 'A', P("PAT.TMP"), 0, 1, 10, 10, 0, 0),
                  TPatternError::None);
        EXPECT_EQ(ReadFile("PAT.TMP").size(), 0u);
    }
    ASSERT_EQ(BuildAreaPattern('H', 'A', P("PAT.TMP"), 0, 1, 10, 10, 0, 0), TPatternError::None);
    EXPECT_TRUE(SameRecords(Load("PAT.TMP"), AreaPatternRecords('H', 'A', 0, 1, {0, 0, 10, 10})));
    // A step that would never end the loops is refused.
    EXPECT_EQ(BuildAreaPattern('H', 'A', P("PAT.TMP"), 0, 0, 10, 10, 0, 0), TPatternError::BadStep);
    EXPECT_EQ(BuildRingPattern('k', 'A', P("PAT.TMP"), -1, 10, 10, 0, 0), TPatternError::BadStep);
}

TEST_F(AreaPatternFiles, CrossLinesFallOneStepAcrossTheRelief) {
    struct TCase {
        float ymax;
        std::vector<float> starts;
        bool half;
    };
    const TCase cases[] = {{11, {11, 8, 5}, true}, {10, {10, 7, 4}, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ymax);
        TExtentsPair range{{OpMove, 0, 0, 0}, {OpMove, 20, c.ymax, 0}};
        ASSERT_EQ(BuildCrossLinePattern(true, range, 3, P("PAT.TMP")), TPatternError::None);
        const auto passes = Passes(Load("PAT.TMP"));
        ASSERT_EQ(passes.size(), c.starts.size() + (c.half ? 1 : 0));
        for (size_t i = 0; i < c.starts.size(); ++i) {
            ASSERT_EQ(passes[i].size(), 2u);
            EXPECT_EQ(+passes[i][0].X, 0);
            EXPECT_EQ(+passes[i][0].Y, c.starts[i]);
            EXPECT_EQ(+passes[i][1].X, 20);
            EXPECT_EQ(+passes[i][1].Y, c.starts[i] - 3);
        }
        if (c.half) {
            EXPECT_EQ(+passes.back()[0].Y, 2);
            EXPECT_EQ(+passes.back()[1].X, 10);
            EXPECT_EQ(+passes.back()[1].Y, 0.5f);
        }
        // Upwards mirrors it: every line rises by the step and stays within the relief.
        ASSERT_EQ(BuildCrossLinePattern(false, range, 3, P("PAT.TMP")), TPatternError::None);
        for (const auto& pass : Passes(Load("PAT.TMP"))) {
            EXPECT_GT(+pass[1].Y, +pass[0].Y);
            EXPECT_LE(+pass[1].Y, c.ymax);
        }
    }
}

TEST_F(AreaPatternFiles, AngledHatchCoversTheInsetRectangleAtItsAngle) {
    const TExtentsPair range{{OpMove, 0, 0, 0}, {OpMove, 30, 20, 0}};
    const std::string pat = P("PAT.TMP"), h0 = P("H0.H2R"), h1 = P("H1.H2R"), band = P("BAND.TMP");
    const TAngledHatchFiles files{pat, h0, h1, band};
    const TPatternArea inset{0.25f, 0.5f, 29.75f, 19.5f};
    struct TCase {
        char letter;
        int directions;
        bool connected;
    };
    for (const TCase c :
         {TCase{'B', 1, true}, TCase{'b', 1, false}, TCase{'Y', 2, true}, TCase{'y', 2, false}}) {
        SCOPED_TRACE(c.letter);
        ASSERT_EQ(BuildAngledHatchPattern(range, c.letter, 30, 1, 0.5f, 1, files, none),
                  TPatternError::None);
        const auto r = Load("PAT.TMP");
        ASSERT_FALSE(r.empty());
        EXPECT_TRUE(AllPointsWithin(r, inset, 1e-3));
        // Lines end half a step short of the boundary, so the coverage is checked a step inside.
        const TPatternArea inner{inset.Xmin + 1, inset.Ymin + 1, inset.Xmax - 1, inset.Ymax - 1};
        EXPECT_LE(WorstCoverage(r, inner), 0.5 + 0.02);
        // The lines run at the angle (and at the angle + 90 for the crossed hatch): all of them
        // when they are not connected, most of the length when links join them.
        std::set<int> angles;
        double atAngle = 0, total = 0;
        for (const TSeg& sg : PatternSegments(r)) {
            const double len = std::hypot(sg.x1 - sg.x0, sg.y1 - sg.y0);
            double deg = std::atan2(sg.y1 - sg.y0, sg.x1 - sg.x0) * 180 / kPi;
            const int whole = static_cast<int>(std::lround(std::fmod(deg + 360, 180))) % 180;
            total += len;
            if (whole == 30 || (c.directions == 2 && whole == 120)) atAngle += len;
            if (!c.connected) angles.insert(whole);
        }
        const std::set<int> expected =
            c.directions == 1 ? std::set<int>{30} : std::set<int>{30, 120};
        if (!c.connected) EXPECT_EQ(angles, expected);
        // Connected one-way lines return along links as long as the lines: about half.
        EXPECT_GT(atAngle, (c.connected ? 0.45 : 0.999) * total);
        if (!c.connected)
            for (const auto& pass : Passes(r)) EXPECT_EQ(pass.size(), 2u);
        else
            EXPECT_LT(PassCount(r) * 4, static_cast<int>(r.size()));
        EXPECT_FALSE(std::filesystem::exists(Path("H0.H2R")));
    }
}

TEST_F(AreaPatternFiles, AFailedHatchLeavesTheOldPatternAndSaysSo) {
    const TExtentsPair range{{OpMove, 0, 0, 0}, {OpMove, 30, 20, 0}};
    const std::string pat = P("PAT.TMP"), h0 = P("H0.H2R"), h1 = P("H1.H2R"), band = P("BAND.TMP");
    const TAngledHatchFiles files{pat, h0, h1, band};
    const std::vector<TVectorRecord> old{{OpMove, 1, 2, 0}, {OpLine, 3, 4, 0}};
    ASSERT_TRUE(SaveRecords(P("PAT.TMP"), old, false));
    // The hatch engine refuses an angle of a full turn or more.
    for (char letter : {'B', 'Y'}) {
        EXPECT_EQ(BuildAngledHatchPattern(range, letter, 400, 1, 1, 1, files, none),
                  TPatternError::HatchFailed);
        EXPECT_TRUE(SameRecords(Load("PAT.TMP"), old));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
