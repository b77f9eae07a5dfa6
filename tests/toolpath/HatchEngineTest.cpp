// The hatch engine on squares, letters of the shipped fonts and files large enough for bands.
// Hatches are checked geometrically in the hatch frame: every scan line that meets material is
// there, at the spacing from the top of the box, and covers exactly the material at its height
// (less the end clearance); connectors never cross a contour.
#include "tests/support/TestProgress.h"
#include "tests/toolpath/GlyphFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include "fonts/HZE.h"
#include "kernel/hatch/HatchEngine.h"
#include "platform/Geometry.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using Interval = std::pair<double, double>;

std::vector<TH2RRecord> ToH2R(const std::vector<Polyline>& paths) {
    std::vector<TH2RRecord> out;
    for (const TVectorRecord& r : RecordsOf(paths)) out.push_back({r.Op, r.X, r.Y});
    return out;
}

std::vector<Polyline> PathsOfH2R(const std::vector<TH2RRecord>& recs) {
    std::vector<TVectorRecord> v;
    for (const TH2RRecord& r : recs) v.push_back({r.Op, r.X, r.Y, 0.0f});
    return PathsOf(v);
}

// A point turned by -angle about the origin: into the frame in which the lines are horizontal.
Pt IntoFrame(const Pt& p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {p.x * c + p.y * s, -p.x * s + p.y * c};
}

std::vector<Polyline> IntoFrame(const std::vector<Polyline>& paths, double angle) {
    std::vector<Polyline> out;
    for (const Polyline& l : paths) {
        out.emplace_back();
        for (const Pt& p : l) out.back().push_back(IntoFrame(p, angle));
    }
    return out;
}

// Where the contours cross the height v (a point on the line counting as below it).
std::vector<double> Walls(const std::vector<Polyline>& contours, double v) {
    std::vector<double> xs;
    for (const Polyline& l : contours)
        for (size_t i = 1; i < l.size(); ++i) {
            const Pt &a = l[i - 1], &b = l[i];
            if ((a.y > v) == (b.y > v)) continue;
            xs.push_back(a.x + (v - a.y) / (b.y - a.y) * (b.x - a.x));
        }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// The stretches of the line at height v a hatch must cover: inside the contours (own extents),
// or between the box ends and the contours, shortened by the clearance at every contour.
std::vector<Interval> Expected(const std::vector<Polyline>& contours, double v, double clearance,
                               bool own, double x0, double x1) {
    std::vector<double> w = Walls(contours, v);
    std::vector<Interval> out;
    auto add = [&](double a, double b) {
        if (b - a > 1e-6) out.push_back({a, b});
    };
    if (own) {
        for (size_t i = 0; i + 1 < w.size(); i += 2) add(w[i] + clearance, w[i + 1] - clearance);
        return out;
    }
    double start = x0;
    for (size_t i = 0; i < w.size(); ++i) {
        if (i % 2 == 0)
            add(start, w[i] - clearance);
        else
            start = w[i] + clearance;
    }
    if (w.size() % 2 == 0) add(start, x1);
    return out;
}

std::vector<Interval> Normalised(std::vector<Interval> pieces);

struct Line {
    double v;
    std::vector<Interval> pieces; // joined, in increasing order
};

// The horizontal pieces of the output in the hatch frame, line by line from the top.
std::vector<Line> LinesOf(const std::vector<Polyline>& paths, double angle) {
    std::vector<std::pair<double, Interval>> pieces;
    for (const Polyline& l : IntoFrame(paths, angle))
        for (size_t i = 1; i < l.size(); ++i)
            if (std::fabs(l[i].y - l[i - 1].y) < 1e-4)
                pieces.push_back({(l[i].y + l[i - 1].y) / 2,
                                  {std::min(l[i].x, l[i - 1].x), std::max(l[i].x, l[i - 1].x)}});
    std::sort(pieces.begin(), pieces.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Line> lines;
    for (const auto& [v, iv] : pieces) {
        if (lines.empty() || lines.back().v - v > 2e-4) lines.push_back({v, {}});
        lines.back().pieces.push_back(iv);
    }
    for (Line& l : lines) l.pieces = Normalised(l.pieces);
    return lines;
}

// Pieces closer than 0.0001 joined, and pieces shorter than that left out: float records cannot
// tell them apart.
std::vector<Interval> Normalised(std::vector<Interval> pieces) {
    std::sort(pieces.begin(), pieces.end());
    std::vector<Interval> merged;
    for (const Interval& iv : pieces)
        if (!merged.empty() && iv.first <= merged.back().second + 1e-4)
            merged.back().second = std::max(merged.back().second, iv.second);
        else
            merged.push_back(iv);
    std::vector<Interval> out;
    for (const Interval& iv : merged)
        if (iv.second - iv.first > 1e-4) out.push_back(iv);
    return out;
}

void ExpectSamePieces(const std::vector<Interval>& gotPieces,
                      const std::vector<Interval>& wantPieces, double v, double tolerance) {
    const std::vector<Interval> got = Normalised(gotPieces), want = Normalised(wantPieces);
    auto text = [&] {
        std::string t;
        for (const Interval& i : got)
            t += " " + std::to_string(i.first) + ".." + std::to_string(i.second);
        t += " /";
        for (const Interval& i : want)
            t += " " + std::to_string(i.first) + ".." + std::to_string(i.second);
        return t;
    };
    ASSERT_EQ(got.size(), want.size()) << "line at " << v << ":" << text();
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, tolerance) << "line at " << v << ":" << text();
        EXPECT_NEAR(got[i].second, want[i].second, tolerance) << "line at " << v << ":" << text();
    }
}

// The hatch covers the material completely at the step: a line at every height of the ladder
// from the box top down that meets material, each covering exactly that material; any further
// line (at the bottom of a band) covers exactly its material too.
void ExpectCoveredAtStep(const std::vector<TH2RRecord>& out, const std::vector<Polyline>& contours,
                         const THatchParams& used, double angle, bool own,
                         double tolerance = 2e-3) {
    const std::vector<Polyline> frame = IntoFrame(contours, angle);
    std::vector<Line> lines = LinesOf(PathsOfH2R(out), angle);
    const double s = used.Spacing;
    std::vector<bool> matched(lines.size(), false);
    int ladder = 0;
    for (double v = used.Ymax - s / 8; v > used.Ymin - s; v -= s) {
        const std::vector<Interval> want =
            Expected(frame, v, used.Clearance, own, used.Xmin, used.Xmax);
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const Line& l) { return std::fabs(l.v - v) < 2e-4; });
        if (want.empty()) {
            EXPECT_TRUE(it == lines.end()) << "a line without material at " << v;
            continue;
        }
        ++ladder;
        if (it == lines.end()) {
            ADD_FAILURE() << "no line at " << v;
            continue;
        }
        matched[it - lines.begin()] = true;
        ExpectSamePieces(it->pieces, want, v, tolerance);
    }
    EXPECT_GT(ladder, 0);
    for (size_t k = 0; k < lines.size(); ++k)
        if (!matched[k])
            ExpectSamePieces(lines[k].pieces,
                             Expected(frame, lines[k].v, used.Clearance, own, used.Xmin, used.Xmax),
                             lines[k].v, tolerance);
}

// Every connector of the paths (the pieces that are not hatch lines) stays in the material: it
// crosses no contour and its middle lies inside.
void ExpectConnectorsInside(const std::vector<TH2RRecord>& out,
                            const std::vector<Polyline>& contours, double angle) {
    int connectors = 0;
    for (const Polyline& l : PathsOfH2R(out))
        for (size_t i = 1; i < l.size(); ++i) {
            const Pt a = IntoFrame(l[i - 1], angle), b = IntoFrame(l[i], angle);
            if (std::fabs(a.y - b.y) < 1e-4) continue;
            ++connectors;
            EXPECT_TRUE(Inside({(l[i].x + l[i - 1].x) / 2, (l[i].y + l[i - 1].y) / 2}, contours));
            const double x0 = std::min(l[i].x, l[i - 1].x), x1 = std::max(l[i].x, l[i - 1].x);
            const double y0 = std::min(l[i].y, l[i - 1].y), y1 = std::max(l[i].y, l[i - 1].y);
            for (const Polyline& c : contours)
                for (size_t k = 1; k < c.size(); ++k) {
                    if (std::max(c[k].x, c[k - 1].x) < x0 || std::min(c[k].x, c[k - 1].x) > x1 ||
                        std::max(c[k].y, c[k - 1].y) < y0 || std::min(c[k].y, c[k - 1].y) > y1)
                        continue;
                    EXPECT_FALSE(ProperCross(l[i - 1], l[i], c[k - 1], c[k]))
                        << l[i - 1].x << "," << l[i - 1].y << " -> " << l[i].x << "," << l[i].y;
                }
        }
    EXPECT_GT(connectors, 0);
}

std::string ToString(const std::vector<TH2RRecord>& recs) {
    return std::string(reinterpret_cast<const char*>(recs.data()),
                       recs.size() * sizeof(TH2RRecord));
}

int CountMoves(const std::vector<TH2RRecord>& recs) {
    return static_cast<int>(std::count_if(recs.begin(), recs.end(),
                                          [](const TH2RRecord& r) { return r.Op == OpMove; }));
}

Polyline Circle(double cx, double cy, double r, int n, bool clockwise = false) {
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -2 : 2) * kPi * i / n;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Closed(pts);
}

class Hatch : public VecTest {
  protected:
    static std::vector<Polyline> Letters() {
        std::vector<Polyline> letters;
        for (auto [font, c, x] : {std::tuple{"DUPLEX.HZE", 'O', 0.0},
                                  {"DUPLEX.HZE", 'Q', 22.0},
                                  {"TRIPLEX.HZE", '3', 45.0},
                                  {"TRIPLEX.HZE", '6', 62.0}}) {
            for (const Polyline& l : GlyphLoops(font, c, x)) letters.push_back(l);
            FreeFontBuffers();
        }
        return letters;
    }
    static THatchParams Params(double spacing, double angle = 0, uint8_t own = 1,
                               uint8_t connect = 0, uint8_t oneWay = 0, double clearance = 0) {
        THatchParams p{};
        p.Spacing = static_cast<float>(spacing);
        p.Angle = static_cast<float>(angle);
        p.OwnExtents = own;
        p.Connect = connect;
        p.OneWay = oneWay;
        p.Clearance = static_cast<float>(clearance);
        return p;
    }
    uint8_t Run(const std::vector<Polyline>& contours, THatchParams& p) {
        TNoProgress none;
        return Run(contours, p, none);
    }
    uint8_t Run(const std::vector<Polyline>& contours, THatchParams& p, TProgress& progress) {
        WriteRecords("IN.H2R", ToH2R(contours));
        uint8_t err = 99;
        HatchFill("IN.H2R", "OUT.H2R", -1, p, err, kScratch, progress);
        return err;
    }
    static constexpr THatchScratch kScratch{.BandLines = "BAND.TMP"};
    std::vector<TH2RRecord> Out() { return ReadRecords<TH2RRecord>("OUT.H2R"); }
};

TEST_F(Hatch, TheTenByTenSquare) {
    const std::vector<Polyline> square = {Rectangle(0, 0, 10, 10)};
    THatchParams p = Params(1);
    ASSERT_EQ(Run(square, p), HatchOk);
    // The box used: the square's extents widened by 0.01.
    EXPECT_NEAR(+p.Xmin, -0.01, 1e-6);
    EXPECT_NEAR(+p.Xmax, 10.01, 1e-6);
    EXPECT_NEAR(+p.Ymin, -0.01, 1e-6);
    EXPECT_NEAR(+p.Ymax, 10.01, 1e-6);
    const auto out = Out();
    // Ten lines from 9.885 one lower each, alternating, from one side to the other; then the
    // bottom strip's line at 0.115.
    ASSERT_EQ(out.size(), 22u);
    for (int k = 0; k < 11; ++k) {
        SCOPED_TRACE(k);
        const double y = k < 10 ? 9.885 - k : 0.115;
        const bool leftToRight = k % 2 == 0;
        EXPECT_EQ(out[2 * k].Op, OpMove);
        EXPECT_EQ(out[2 * k + 1].Op, OpLine);
        EXPECT_NEAR(+out[2 * k].Y, y, 1e-5);
        EXPECT_NEAR(+out[2 * k + 1].Y, y, 1e-5);
        EXPECT_NEAR(+out[2 * k].X, leftToRight ? 0 : 10, 1e-6);
        EXPECT_NEAR(+out[2 * k + 1].X, leftToRight ? 10 : 0, 1e-6);
    }
    ExpectCoveredAtStep(out, square, p, 0, true);
    // The input was not turned.
    EXPECT_EQ(ReadRecords<TH2RRecord>("IN.H2R").size(), 5u);
}

TEST_F(Hatch, LettersAreCoveredAtTheStepAndNoLineLeavesThem) {
    // Outlines with holes (O, Q) and single outlines with deep bays (3, 6).
    std::vector<Polyline> letters = Letters();
    ASSERT_GE(letters.size(), 6u);
    ASSERT_EQ(CountCrossings(letters), 0);
    struct Case {
        double spacing, angle, clearance;
        uint8_t oneWay;
    };
    for (const Case& c : {Case{0.3, 0, 0, 0}, Case{1.0, kPi / 6, 0, 1}, Case{0.45, -1.2, 0.1, 0},
                          Case{0.7, 3.5, 0.05, 1}}) {
        SCOPED_TRACE(c.angle);
        THatchParams p = Params(c.spacing, c.angle, 1, 0, c.oneWay, c.clearance);
        ASSERT_EQ(Run(letters, p), HatchOk);
        const auto out = Out();
        ExpectCoveredAtStep(out, letters, p, c.angle, true);
        // Separate segments, each a move and a line; one-way lines all run left to right in
        // the hatch frame.
        ASSERT_EQ(out.size() % 2, 0u);
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i].Op, OpMove);
            ASSERT_EQ(out[i + 1].Op, OpLine);
            const Pt a = IntoFrame({out[i].X, out[i].Y}, c.angle);
            const Pt b = IntoFrame({out[i + 1].X, out[i + 1].Y}, c.angle);
            if (c.oneWay) {
                EXPECT_LT(a.x, b.x);
            }
            // No segment leaves the material.
            for (const Pt& q : Samples({{{out[i].X, out[i].Y}, {out[i + 1].X, out[i + 1].Y}}}, 0.1))
                EXPECT_TRUE(Inside(q, letters) || DistanceTo(q, letters) < 1e-3);
        }
    }
}

TEST_F(Hatch, ConnectedLinesStayInTheMaterial) {
    // A square: one zig-zag path through all lines.
    const std::vector<Polyline> square = {Rectangle(0, 0, 10, 10)};
    THatchParams p = Params(1, 0, 1, 1, 0, 0.25);
    ASSERT_EQ(Run(square, p), HatchOk);
    auto out = Out();
    EXPECT_EQ(CountMoves(out), 1);
    ExpectCoveredAtStep(out, square, p, 0, true);
    ExpectConnectorsInside(out, square, 0);

    // Letters with holes at an angle: the paths break where a connector would cross a contour.
    const std::vector<Polyline> letters = Letters();
    for (double angle : {0.0, 0.6, 2.0}) {
        SCOPED_TRACE(angle);
        p = Params(0.4, angle, 1, 1, 0, 0.1);
        ASSERT_EQ(Run(letters, p), HatchOk);
        out = Out();
        EXPECT_GT(CountMoves(out), 1);
        ExpectCoveredAtStep(out, letters, p, angle, true);
        ExpectConnectorsInside(out, letters, angle);
    }
}

TEST_F(Hatch, AScanLineThroughAVertexIsMovedByASpacingOverTwenty) {
    // Given boxes whose tops put the lines on exact binary fractions (spacing 1.25, nudge
    // 0.0625). Two diamonds: the first one's top corner lies on the first line, which moves down;
    // the second one's top lies on a later line, which moves up. Every later line keeps the
    // moved place's step.
    const std::vector<Polyline> diamonds = {Closed({{5, 2}, {7, 4.7}, {5, 7.5}, {3, 4.7}}),
                                            Closed({{9, 3}, {10, 4}, {9, 4.9375}, {8, 4}})};
    THatchParams p = Params(1.25, 0, 0);
    p.Xmin = -2, p.Xmax = 12, p.Ymin = -2, p.Ymax = 7.65625f;
    ASSERT_EQ(Run(diamonds, p), HatchOk);
    const std::vector<Line> lines = LinesOf(PathsOfH2R(Out()), 0);
    const std::vector<double> want = {7.4375, 6.1875, 5, 3.75, 2.5, 1.25, 0, -1.25, -1.84375};
    ASSERT_EQ(lines.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(lines[k].v, want[k], 1e-6);
        ExpectSamePieces(lines[k].pieces, Expected(diamonds, lines[k].v, 0, false, -2, 12),
                         lines[k].v, 1e-5);
    }
}

TEST_F(Hatch, AScanLineThatMeetsAVertexAtEveryMoveIsStillCut) {
    // Lines at 10, 8.75, 7.5 ... exactly. A square from 1 to 9 whose left side zig-zags through
    // a vertex at every height from 5 to 5.625 in steps of the nudge: the line at 5 and each of
    // its ten moved places meets a vertex. The line keeps its place and is cut by the half-open
    // rule; no strip is left out.
    std::vector<Pt> pts = {{0, 1}, {10, 1}, {10, 9}, {0, 9}};
    for (int j = 10; j >= 0; --j) pts.push_back({j % 2 ? 0.3 : 0.0, 5 + 0.0625 * j});
    const std::vector<Polyline> contours = {Closed(pts)};
    THatchParams p = Params(1.25, 0, 0);
    p.Xmin = -2, p.Xmax = 12, p.Ymin = -2, p.Ymax = 10.15625f;
    ASSERT_EQ(Run(contours, p), HatchOk);
    const std::vector<Line> lines = LinesOf(PathsOfH2R(Out()), 0);
    const std::vector<double> want = {10, 8.75, 7.5, 6.25, 5, 3.75, 2.5, 1.25, 0, -1.25, -1.84375};
    ASSERT_EQ(lines.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(lines[k].v, want[k], 1e-9);
        // At exactly 5 the vertex (0, 5) counts as below the line: the box is hatched up to x = 0
        // and from 10 on, as just below the line.
        const double probe = want[k] == 5 ? 5 - 1e-9 : want[k];
        ExpectSamePieces(lines[k].pieces, Expected(contours, probe, 0, false, -2, 12), want[k],
                         1e-5);
    }
}

TEST_F(Hatch, BandsAboveFifteenThousandRecords) {
    // A plate with two round holes of many points and a ring of small squares: over 15,000
    // records, hatched band by band. The plate's long sides cross every band.
    std::vector<Polyline> contours = {Rectangle(0, 0, 100, 80), Circle(30, 40, 20, 7000, true),
                                      Circle(72, 40, 15, 7000, true)};
    for (int i = 0; i < 700; ++i) {
        const double a = 2 * kPi * i / 700;
        const double x = 50 + 48 * std::cos(a) * 0.97, y = 40 + 38 * std::sin(a) * 0.97;
        if (std::hypot(x - 30, y - 40) > 21.5 && std::hypot(x - 72, y - 40) > 16.5)
            contours.push_back(Rectangle(x - 0.1, y - 0.1, x + 0.1, y + 0.1));
    }
    size_t records = 0;
    for (const Polyline& l : contours) records += l.size();
    ASSERT_GT(records, 15000u);
    for (auto [angle, connect] : {std::pair{0.3, uint8_t{0}}, std::pair{-0.8, uint8_t{1}}}) {
        SCOPED_TRACE(angle);
        THatchParams p = Params(0.35, angle, 1, connect, 0, connect ? 0.05 : 0.0);
        ASSERT_EQ(Run(contours, p), HatchOk);
        const auto out = Out();
        ExpectCoveredAtStep(out, contours, p, angle, true);
        if (connect) ExpectConnectorsInside(out, contours, angle);
    }
}

TEST_F(Hatch, ATurnedHatchLeavesItsInputTurnedOnlyWhenItSucceeds) {
    const std::vector<Polyline> square = {Rectangle(0, 0, 10, 10)};
    // With a given box and an angle the box joins the input as a closed path, and the points
    // are turned by -angle.
    THatchParams p = Params(1, 0.5, 0);
    p.Xmin = -5, p.Xmax = 15, p.Ymin = -5, p.Ymax = 15;
    ASSERT_EQ(Run(square, p), HatchOk);
    EXPECT_EQ(p.OwnExtents, 1);
    auto in = ReadRecords<TH2RRecord>("IN.H2R");
    ASSERT_EQ(in.size(), 10u);
    const Pt turned = IntoFrame({10, 0}, 0.5);
    EXPECT_NEAR(+in[1].X, turned.x, 1e-5);
    EXPECT_NEAR(+in[1].Y, turned.y, 1e-5);
    // The hatch lies between the box and the square.
    std::vector<Polyline> both = square;
    both.push_back(Rectangle(-5, -5, 15, 15));
    ExpectCoveredAtStep(Out(), both, p, 0.5, true);

    // A run that fails after the turn leaves the input as it was: cancelled, and too many lines
    // to connect.
    const std::string before = ToString(ToH2R(square));
    TCancelAt cancel(1);
    p = Params(1, 0.5, 0);
    p.Xmin = -5, p.Xmax = 15, p.Ymin = -5, p.Ymax = 15;
    EXPECT_EQ(Run(square, p, cancel), HatchCancelled);
    EXPECT_EQ(ReadFile("IN.H2R"), before);
    p = Params(0.0002, 0.5, 1, 1);
    EXPECT_EQ(Run(square, p), HatchTooManyLines);
    EXPECT_EQ(ReadFile("IN.H2R"), before);
}

TEST_F(Hatch, EachErrorCode) {
    const std::vector<Polyline> square = {Rectangle(0, 0, 10, 10)};
    WriteFile("OUT.H2R", "untouched");
    uint8_t err = 99;
    THatchParams p = Params(1);
    // An empty or missing input.
    WriteFile("EMPTY.H2R", "");
    TNoProgress none;
    HatchFill("EMPTY.H2R", "OUT.H2R", -1, p, err, kScratch, none);
    EXPECT_EQ(err, HatchNoData);
    HatchFill("NONE.H2R", "OUT.H2R", -1, p, err, kScratch, none);
    EXPECT_EQ(err, HatchNoData);
    // An angle of 2 pi or more either way.
    for (double angle : {2 * kPi, -7.0}) {
        p = Params(1, angle);
        EXPECT_EQ(Run(square, p), HatchBadAngle);
    }
    // A spacing that is not positive.
    p = Params(0);
    EXPECT_EQ(Run(square, p), HatchBadData);
    // A box smaller than the contours by more than 0.01; within 0.01 it is accepted.
    p = Params(1, 0, 0);
    p.Xmin = 0.02f, p.Xmax = 10, p.Ymin = 0, p.Ymax = 10;
    EXPECT_EQ(Run(square, p), HatchBoxTooSmall);
    EXPECT_EQ(ReadFile("OUT.H2R"), "untouched");
    p.Xmin = 0.005f;
    EXPECT_EQ(Run(square, p), HatchBoxTooSmall);
    // A box that is the contours' extents is enough; the contour on its edge still counts, so
    // nothing inside the square is hatched.
    p.Xmin = 0, p.Xmax = 10, p.Ymin = 0, p.Ymax = 10;
    EXPECT_EQ(Run(square, p), HatchOk);
    EXPECT_TRUE(Out().empty());
    // Too dense even in the thinnest band: 40,000 records of tiny squares in a strip 0.002 high
    // under a plate 100 high.
    std::vector<Polyline> dense = {Rectangle(0, 0, 100, 100)};
    for (int i = 0; i < 8000; ++i)
        dense.push_back(Rectangle(1 + i * 0.0120, 50, 1 + i * 0.0120 + 0.005, 50.002));
    p = Params(1);
    EXPECT_EQ(Run(dense, p), HatchTooDense);
    // More than 45,000 lines to connect in one band.
    p = Params(0.0002, 0, 1, 1);
    EXPECT_EQ(Run(square, p), HatchTooManyLines);
    // Cancelled.
    TCancelAt cancel(1);
    p = Params(1);
    EXPECT_EQ(Run(square, p, cancel), HatchCancelled);
}

TEST_F(Hatch, EndClearanceShortensEveryLineAndDropsShortOnes) {
    // A triangle: near its tip the lines are shorter than twice the clearance and vanish.
    const std::vector<Polyline> tri = {Closed({{0, 0}, {10, 0}, {5, 8}})};
    THatchParams p = Params(0.5, 0, 1, 0, 0, 1.0);
    ASSERT_EQ(Run(tri, p), HatchOk);
    const auto out = Out();
    ExpectCoveredAtStep(out, tri, p, 0, true);
    for (const Line& l : LinesOf(PathsOfH2R(out), 0)) EXPECT_LT(l.v, 8 - 2 * 0.8 + 1e-6);
    // A negative clearance counts as none.
    p = Params(0.5, 0, 1, 0, 0, -1.0);
    ASSERT_EQ(Run(tri, p), HatchOk);
    EXPECT_EQ(+p.Clearance, 0.0f);
    ExpectCoveredAtStep(Out(), tri, p, 0, true);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
