// The contour offset engine on squares, slots, corners of every kind and letters of the shipped
// fonts. Offsets are checked geometrically: every point of an offset path lies at the true
// distance from the contours (up to the rounding of outer corners, whose segments span at most
// the rounding step), and no offset path crosses itself or another.
#include "tests/support/TestProgress.h"
#include "tests/toolpath/GlyphFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include "fonts/HZE.h"
#include "kernel/fonts/HZE_render.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <random>
#include <string>
#include <sys/resource.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Float records and the engine's thousandth-sized corner circles.
constexpr double kTolerance = 0.003;

struct TOffsetResult {
    int32_t stage1 = 0;
    std::vector<TVectorRecord> pieces;
    std::vector<Polyline> paths; // chained (pieces mode) or as written (continuous mode)
};

class OffsetEngine : public VecTest {
  protected:
    // Stage 1 at the working distance for dt, then stage 2 at dt (and chaining in pieces mode).
    TOffsetResult Offset(const std::vector<Polyline>& contours, uint8_t side, double dt,
                         bool pieces = true, float cornerLimit = kOffsetNoSharpCorners,
                         float roundStep = kOffsetRoundStep20) {
        WriteRecords("CONT.TMP", RecordsOf(contours));
        return OffsetFile("CONT.TMP", side, dt, pieces, cornerLimit, roundStep);
    }
    TOffsetResult OffsetFile(const std::string& file, uint8_t side, double dt, bool pieces = true,
                             float cornerLimit = kOffsetNoSharpCorners,
                             float roundStep = kOffsetRoundStep20) {
        TOffsetResult r;
        PendingErrorCode = Code(ErrorCode::None);
        const float dw = OffsetWorkDistanceNoBox(static_cast<float>(dt));
        OffsetContours(file, side, dw, roundStep, cornerLimit);
        r.stage1 = PendingErrorCode;
        if (r.stage1 != 0) return r;
        WriteOffsetPaths("", "PIECES.TMP", side, dw, static_cast<float>(dt), 0, pieces ? 1 : 0, -1,
                         1);
        r.pieces = ReadRecords("PIECES.TMP");
        if (!pieces) {
            r.paths = PathsOf(r.pieces);
            return r;
        }
        ChainOpenPaths("PIECES.TMP", "CHAIN.TMP", static_cast<float>(dt));
        if (PendingErrorCode == 0) r.paths = PathsOf(ReadRecords("CHAIN.TMP"));
        PendingErrorCode = Code(ErrorCode::None);
        return r;
    }
};

// Every point along the paths lies at dt from the contours: not nearer, and not farther than the
// corners of a rounding whose segments span at most the rounding step.
void ExpectAtDistance(const std::vector<Polyline>& paths, const std::vector<Polyline>& contours,
                      double dt, double roundStep = kOffsetRoundStep20) {
    const double far = (dt + 0.001) / std::cos(roundStep / 2) + kTolerance;
    int wrong = 0;
    for (const Pt& p : Samples(paths, std::max(dt / 8, 0.05))) {
        const double d = DistanceTo(p, contours);
        if (d < dt - kTolerance || d > far) {
            if (++wrong <= 5) ADD_FAILURE() << "at " << p.x << ", " << p.y << ": " << d;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Every point of the contours has an offset path point at most reach away: nothing is missing.
void ExpectCovered(const std::vector<Polyline>& contours, const std::vector<Polyline>& paths,
                   double reach) {
    int missing = 0;
    for (const Pt& p : Samples(contours, 0.2))
        if (DistanceTo(p, paths) > reach && ++missing <= 5)
            ADD_FAILURE() << "no offset near " << p.x << ", " << p.y;
    EXPECT_EQ(missing, 0);
}

void ExpectClosedAndClean(const std::vector<Polyline>& paths) {
    for (const Polyline& p : paths) EXPECT_TRUE(IsClosed(p, 0.002)) << p.size();
    EXPECT_EQ(CountCrossings(paths), 0);
}

// A closed circle of n points, counter-clockwise.
Polyline Circle(double cx, double cy, double r, int n) {
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n)});
    return Closed(pts);
}

std::vector<Polyline> Square() {
    return {Rectangle(0, 0, 10, 10)};
}

TEST_F(OffsetEngine, SquareOutsideAndInsideAtSeveralDistances) {
    for (double dt : {0.25, 1.0, 3.0}) {
        SCOPED_TRACE(dt);
        // Outside (side 1, right of the counter-clockwise square): one path round the square,
        // its corners rounded.
        TOffsetResult out = Offset(Square(), 1, dt);
        ASSERT_EQ(out.stage1, 0);
        ASSERT_EQ(out.paths.size(), 1u);
        ExpectAtDistance(out.paths, Square(), dt);
        ExpectCovered(Square(), out.paths, dt / std::cos(kOffsetRoundStep20 / 2) + kTolerance);
        ExpectClosedAndClean(out.paths);
        const double rounded = (10 + 2 * dt) * (10 + 2 * dt) - (4 - kPi) * dt * dt;
        EXPECT_NEAR(std::fabs(SignedArea(out.paths[0])), rounded, 0.02 * rounded);
        EXPECT_TRUE(Inside({5, 5}, out.paths));

        // Inside: the square shrunk by dt with sharp corners.
        TOffsetResult in = Offset(Square(), 0, dt);
        ASSERT_EQ(in.stage1, 0);
        ASSERT_EQ(in.paths.size(), 1u);
        ExpectAtDistance(in.paths, Square(), dt);
        ExpectClosedAndClean(in.paths);
        EXPECT_NEAR(std::fabs(SignedArea(in.paths[0])), (10 - 2 * dt) * (10 - 2 * dt), 0.01);
        for (const Pt& p : in.paths[0]) {
            EXPECT_NEAR(std::min(std::fabs(p.x - dt), std::fabs(p.x - 10 + dt)), 0, 0.002);
            EXPECT_NEAR(std::min(std::fabs(p.y - dt), std::fabs(p.y - 10 + dt)), 0, 0.002);
        }
    }
    // Farther inside than half the square: no path.
    const TOffsetResult none = Offset(Square(), 0, 6.0);
    EXPECT_EQ(none.stage1, 0);
    EXPECT_TRUE(none.pieces.empty());
}

TEST_F(OffsetEngine, TheCornersOfTheSquareArePreparedByTheirSide) {
    // Outside with a rounding step of 20 degrees: every corner a fan of five tiny edges, six
    // points on a circle of radius 0.001 round a centre near the corner.
    WriteRecords("CONT.TMP", RecordsOf(Square()));
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("CONT.TMP", 1, 1.05f, kOffsetRoundStep20, kOffsetNoSharpCorners);
    ASSERT_EQ(PendingErrorCode, 0);
    auto prepared = ReadRecords<TOffsetPointRecord>(kVekAR7);
    ASSERT_EQ(prepared.size(), 4u * 6 + 1);
    EXPECT_EQ(prepared[0].Op, OpMove);
    EXPECT_EQ(prepared.back().Op, OpMove);
    for (size_t i = 0; i + 1 < prepared.size(); ++i) {
        const double x = prepared[i].X, y = prepared[i].Y;
        const double cx = x < 5 ? 0 : 10, cy = y < 5 ? 0 : 10;
        EXPECT_LT(std::hypot(x - cx, y - cy), 0.0025) << i;
    }
    // Inside: no fans, the corners stay.
    OffsetContours("CONT.TMP", 0, 1.05f, kOffsetRoundStep20, kOffsetNoSharpCorners);
    ASSERT_EQ(PendingErrorCode, 0);
    prepared = ReadRecords<TOffsetPointRecord>(kVekAR7);
    ASSERT_EQ(prepared.size(), 5u);
    // Each edge's boundary is its offset edge alone; every ratio is 1 (the offset line).
    const auto boundary = ReadRecords<TOffsetPointRecord>(kVekAR6);
    const auto index = ReadRecords<int32_t>(kVekAR5);
    ASSERT_EQ(index.size(), 5u);
    EXPECT_EQ(index.front(), 0);
    EXPECT_EQ(static_cast<size_t>(index.back()) + 1, boundary.size());
    for (const TOffsetPointRecord& p : boundary) EXPECT_NEAR(+p.W, 1.0, 1e-9);
}

TEST_F(OffsetEngine, OuterCornersAreRoundedOnTheWasteSide) {
    // Sharp outer corners of every angle, offset outside: no point along the rounded corners
    // (their chords included) comes nearer to the contour than the distance. A chord through
    // points on the rounding would reach into the part by dt (1 - cos(step / 2)).
    const std::vector<Polyline> shapes = {
        Square()[0],
        Polyline{{0, 0}, {12, 0}, {1, 3}, {0, 0}},                // 15 degrees at the right
        Polyline{{0, 0}, {8, 0}, {8, 8}, {5, 3}, {0, 8}, {0, 0}}, // an inner corner between two
        Polyline{{0, 0}, {10, 0}, {10, 0.5}, {0.5, 0.5}, {0.5, 6}, {0, 6}, {0, 0}},
    };
    for (const Polyline& shape : shapes)
        for (double dt : {0.3, 1.5, 3.0})
            for (float step : {kOffsetRoundStep20, 0.6f}) {
                SCOPED_TRACE(testing::Message()
                             << shape.size() << " corners at " << dt << ", step " << step);
                const TOffsetResult out = Offset({shape}, 1, dt, true, kOffsetNoSharpCorners, step);
                ASSERT_EQ(out.stage1, 0);
                ASSERT_FALSE(out.paths.empty());
                double nearest = 1e9;
                for (const Pt& p : Samples(out.paths, 0.002))
                    nearest = std::min(nearest, DistanceTo(p, {shape}));
                // Records hold floats: a few millionths of a millimetre.
                EXPECT_GE(nearest, dt - 1e-5);
            }
}

TEST_F(OffsetEngine, PointsCloserThanThreeThousandthsAreDroppedOnReading) {
    // Two points 0.002 apart in X and Y: the second is dropped; 0.0031 apart in X only: kept.
    const std::vector<TVectorRecord> contour = {
        R(OpMove, 0, 0),        R(OpLine, 0.002f, 0.002f), R(OpLine, 10, 0),
        R(OpLine, 10.0031f, 0), R(OpLine, 10, 10),         R(OpLine3D, 5, 20, 1),
        R(OpLine, 0, 10),       R(OpLine, 0, 0),           R(OpMove, 20, 0),
        R(OpLine, 30, 0), // two points: ignored
        R(OpMove, 40, 0),       R(OpLine3D, 50, 0, 1),     R(OpLine3D, 50, 10, 1),
        R(OpLine3D, 40, 0, 1)};
    WriteRecords("CONT.TMP", contour);
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("CONT.TMP", 0, 1.05f, kOffsetRoundStep20, kOffsetNoSharpCorners);
    ASSERT_EQ(PendingErrorCode, 0);
    const auto prepared = ReadRecords<TOffsetPointRecord>(kVekAR7);
    // (0,0), (10,0), (10.0031,0), (10,10), (0,10): the closing point dropped; then the end mark.
    ASSERT_EQ(prepared.size(), 6u);
    EXPECT_NEAR(+prepared[2].X, 10.0031, 1e-5);
    EXPECT_NEAR(+prepared[3].Y, 10.0, 1e-9);
}

TEST_F(OffsetEngine, ASlotNarrowerThanTwiceTheDistance) {
    const std::vector<Polyline> slot = {Rectangle(0, 0, 20, 1)};
    // Half the width fits: a thin closed rectangle inside.
    TOffsetResult fits = Offset(slot, 0, 0.3);
    ASSERT_EQ(fits.paths.size(), 1u);
    ExpectAtDistance(fits.paths, slot, 0.3);
    ExpectClosedAndClean(fits.paths);
    EXPECT_NEAR(std::fabs(SignedArea(fits.paths[0])), 19.4 * 0.4, 0.01);
    // Wider than half: pieces mode leaves the middle empty.
    const TOffsetResult pieces = Offset(slot, 0, 0.6);
    ASSERT_EQ(pieces.stage1, 0);
    EXPECT_TRUE(pieces.pieces.empty());
    // Continuous mode follows the mid-line with a depth value below 1.
    const TOffsetResult cont = Offset(slot, 0, 0.6, false);
    ASSERT_FALSE(cont.pieces.empty());
    EXPECT_EQ(cont.pieces[0].Op, OpMove);
    double minX = 1e9, maxX = -1e9;
    for (const TVectorRecord& r : cont.pieces) {
        EXPECT_NEAR(+r.Y, 0.5, 0.002);
        EXPECT_NEAR(+r.Z, 0.5 / 0.6, 0.002);
        minX = std::min<double>(minX, r.X), maxX = std::max<double>(maxX, r.X);
    }
    EXPECT_NEAR(minX, 0.5, 0.002);
    EXPECT_NEAR(maxX, 19.5, 0.002);
}

// An L: its corner at (5, 5) turns the other way from the others.
std::vector<Polyline> LShape() {
    return {Closed({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}})};
}

TEST_F(OffsetEngine, ConcaveCornersOfEachKind) {
    const double dt = 1.0;
    // Outside the L the corner at (5, 5) is concave: with no sharp corners (kind 2) and with sharp
    // ones (kind 1) the offset meets at (6, 6), one distance from both edges.
    for (float limit : {kOffsetNoSharpCorners, kOffsetSharpCorners36}) {
        SCOPED_TRACE(limit);
        TOffsetResult r = Offset(LShape(), 1, dt, true, limit);
        ASSERT_EQ(r.paths.size(), 1u);
        ExpectAtDistance(r.paths, LShape(), dt);
        ExpectClosedAndClean(r.paths);
        bool corner = false;
        for (const Pt& p : r.paths[0]) corner = corner || std::hypot(p.x - 6, p.y - 6) < 0.002;
        EXPECT_TRUE(corner);
    }
    // In continuous mode a sharp corner is run into, down to the contour (depth value 0); a
    // plain concave corner is not.
    auto reachesCorner = [](const TOffsetResult& r) {
        for (const TVectorRecord& rec : r.pieces)
            if (std::hypot(rec.X - 5.0, rec.Y - 5.0) < 0.002 && std::fabs(rec.Z) < 0.002)
                return true;
        return false;
    };
    EXPECT_TRUE(reachesCorner(Offset(LShape(), 1, dt, false, kOffsetSharpCorners36)));
    EXPECT_FALSE(reachesCorner(Offset(LShape(), 1, dt, false, kOffsetNoSharpCorners)));

    // A corner turning by less than a degree towards the offset (kind 0): the neighbours' offsets
    // meet where their lines cross.
    const std::vector<Polyline> dent = {Closed({{0, 0}, {5, 0.02}, {10, 0}, {10, 10}, {0, 10}})};
    TOffsetResult r = Offset(dent, 1, dt);
    ASSERT_EQ(r.paths.size(), 1u);
    ExpectAtDistance(r.paths, dent, dt);
    ExpectClosedAndClean(r.paths);
    // Outer corners turning by less than the rounding step are not rounded but joined.
    std::vector<Pt> polygon;
    for (int i = 0; i < 36; ++i)
        polygon.push_back({10 * std::cos(i * kPi / 18), 10 * std::sin(i * kPi / 18)});
    const std::vector<Polyline> round = {Closed(polygon)};
    r = Offset(round, 1, 2.0);
    ASSERT_EQ(r.paths.size(), 1u);
    ExpectAtDistance(r.paths, round, 2.0);
    ExpectClosedAndClean(r.paths);
    EXPECT_LE(r.paths[0].size(), 37u); // one vertex per corner
}

TEST_F(OffsetEngine, LettersWithHolesFromTheShippedFonts) {
    // The duplex font draws O and o as an outline with a hole: two closed strokes.
    std::vector<Polyline> letters;
    for (auto [c, x] : {std::pair{'O', 0.0}, std::pair{'o', 25.0}, std::pair{'Q', 45.0}})
        for (const Polyline& p : GlyphLoops("DUPLEX.HZE", c, x)) letters.push_back(p);
    FreeFontBuffers();
    ASSERT_EQ(letters.size(), 6u);
    WriteRecords("RAW.TMP", RecordsOf(letters));
    CreateEmptyFile("LETTERS.TMP");
    OrientPathsAppend("RAW.TMP", "LETTERS.TMP", 0, false, true, NoProgress());
    ASSERT_EQ(ResultCode, 0);
    const std::vector<Polyline> oriented = PathsOf(ReadRecords("LETTERS.TMP"));
    ASSERT_EQ(oriented.size(), 6u);
    // Outer contours counter-clockwise, holes clockwise.
    int outer = 0;
    for (const Polyline& p : oriented) outer += SignedArea(p) > 0;
    EXPECT_EQ(outer, 3);

    // Into the material (left of every oriented contour) and away from it.
    for (auto [side, dt] : {std::pair<uint8_t, double>{0, 0.15}, {1, 0.5}, {1, 1.5}}) {
        SCOPED_TRACE(dt);
        TOffsetResult r = OffsetFile("LETTERS.TMP", side, dt);
        ASSERT_EQ(r.stage1, 0);
        ASSERT_FALSE(r.paths.empty());
        ExpectAtDistance(r.paths, oriented, dt);
        ExpectClosedAndClean(r.paths);
        // Into the material every path lies between an outline and its hole; away from it none
        // does.
        for (const Polyline& p : r.paths)
            EXPECT_EQ(Inside(p[p.size() / 2], oriented), side == 0) << p[p.size() / 2].x;
    }
}

TEST_F(OffsetEngine, TheThreeDimensionalModeFillsWhereTheOffsetIsMissing) {
    // A narrow neck (1 wide) opening into a wide room (5 high): at 0.6 the offset runs in the room
    // only; the second distance 0.3 fits into the neck as well.
    const std::vector<Polyline> keyhole = {
        Closed({{0, 0}, {20, 0}, {20, -2}, {30, -2}, {30, 3}, {20, 3}, {20, 1}, {0, 1}})};
    WriteRecords("CONT.TMP", RecordsOf(keyhole));
    PendingErrorCode = Code(ErrorCode::None);
    const float dw = OffsetWorkDistanceNoBox(0.6f);
    OffsetContours("CONT.TMP", 0, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
    ASSERT_EQ(PendingErrorCode, 0);
    WriteOffsetPaths("THREED.TMP", "OUT.TMP", 0, dw, 0.6f, 0.3f, 1, -1, 1);
    EXPECT_TRUE(Exists("OUT.TMP"));
    EXPECT_TRUE(ReadRecords("OUT.TMP").empty());
    const auto threeD = ReadRecords("THREED.TMP");
    ASSERT_FALSE(threeD.empty());
    // Every point is on the offset at 0.3 or, as an end of a connecting path, on a wall: none
    // lies farther inside, where the offset at 0.6 runs.
    const double far = 0.301 / std::cos(kOffsetRoundStep20 / 2) + kTolerance;
    for (const TVectorRecord& r : threeD) {
        const double d = DistanceTo({r.X, r.Y}, keyhole);
        EXPECT_TRUE((d > 0.3 - kTolerance && d < far) || d < kTolerance) << +r.X << ", " << +r.Y;
    }
    // The neck is followed along both walls at 0.3.
    std::vector<Polyline> lines;
    for (const Polyline& p : PathsOf(threeD))
        if (p.size() >= 2) lines.push_back(p);
    bool neckBottom = false, neckTop = false;
    for (const Pt& p : Samples(lines, 0.5)) {
        if (p.x < 1 || p.x > 19) continue;
        EXPECT_TRUE(std::fabs(p.y - 0.3) < 0.002 || std::fabs(p.y - 0.7) < 0.002)
            << p.x << ", " << p.y;
        neckBottom = neckBottom || std::fabs(p.y - 0.3) < 0.002;
        neckTop = neckTop || std::fabs(p.y - 0.7) < 0.002;
    }
    EXPECT_TRUE(neckBottom);
    EXPECT_TRUE(neckTop);
    // The tolerance index picks the join tolerance: with none valid the first is taken.
    WriteOffsetPaths("THREED2.TMP", "OUT.TMP", 0, dw, 0.6f, 0.3f, 1, -1, 0);
    EXPECT_EQ(ReadFile("THREED2.TMP"), ReadFile("THREED.TMP"));
}

TEST_F(OffsetEngine, RandomStarPolygonsBothWays) {
    // Star-shaped polygons of 3 to 42 corners with radii between 5 and 13: narrow spikes, concave
    // and convex corners of every size side by side. Among them a spike between two notches
    // narrower than twice the distance, whose offsets meet above it.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 25; ++trial) {
        std::vector<Polyline> contours;
        for (int c = 0; c < 3; ++c) {
            const int n = 3 + static_cast<int>(u(rng) * 40);
            std::vector<Pt> pts;
            for (int i = 0; i < n; ++i) {
                const double a = 2 * kPi * i / n, r = 5 + u(rng) * 8;
                pts.push_back({c * 30 + r * std::cos(a), r * std::sin(a)});
            }
            contours.push_back(Closed(pts));
        }
        if (trial < 24) continue; // the trials before only move the generator on
        for (uint8_t side : {0, 1})
            for (double dt : {0.3, 1.0, 2.5}) {
                SCOPED_TRACE(testing::Message() << "side " << int(side) << " at " << dt);
                const TOffsetResult r = Offset(contours, side, dt);
                ASSERT_EQ(r.stage1, 0);
                ASSERT_FALSE(r.paths.empty());
                ExpectAtDistance(r.paths, contours, dt);
                ExpectClosedAndClean(r.paths);
            }
    }
}

TEST_F(OffsetEngine, ErrorCodes) {
    // Fewer than four records: 100, and no work files.
    WriteRecords("CONT.TMP",
                 std::vector<TVectorRecord>{R(OpMove, 0, 0), R(OpLine, 1, 0), R(OpLine, 1, 1)});
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("CONT.TMP", 0, 1, kOffsetRoundStep20, kOffsetNoSharpCorners);
    EXPECT_EQ(PendingErrorCode, 100);
    EXPECT_FALSE(Exists(kVekAR7));
    // A working distance that is not positive.
    WriteRecords("CONT.TMP", RecordsOf(Square()));
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("CONT.TMP", 0, 0, kOffsetRoundStep20, kOffsetNoSharpCorners);
    EXPECT_EQ(PendingErrorCode, 13);
}

TEST_F(OffsetEngine, AContourOfAHundredThousandPointsIsOffsetBothWays) {
    // Far more points than one contour could once hold (32,766): a circle of 100,000 points,
    // 100 mm in radius, one ring outside and one inside, every point at the distance.
    const int n = 100000;
    const std::vector<Polyline> circle = {Circle(0, 0, 100, n)};
    for (auto [side, radius] : {std::pair<uint8_t, double>{1, 101.0}, {0, 99.0}}) {
        SCOPED_TRACE(int(side));
        const TOffsetResult r = Offset(circle, side, 1.0);
        ASSERT_EQ(r.stage1, 0);
        ASSERT_EQ(r.paths.size(), 1u);
        EXPECT_GT(r.paths[0].size(), static_cast<size_t>(n / 2));
        EXPECT_TRUE(IsClosed(r.paths[0], 0.002));
        int wrong = 0;
        for (const Pt& p : r.paths[0])
            if (std::fabs(std::hypot(p.x, p.y) - radius) > kTolerance && ++wrong <= 5)
                ADD_FAILURE() << p.x << ", " << p.y;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(OffsetEngine, TwentyThousandContoursAndMoreAreOffset) {
    // 20,005 squares of 1 mm, 2 mm apart (once refused from the 20,000th on): a ring round each,
    // every point at 0.1 from its own square and farther from every other.
    const int count = 20005, columns = 200;
    std::vector<Polyline> squares;
    for (int i = 0; i < count; ++i)
        squares.push_back(Rectangle((i % columns) * 2.0, (i / columns) * 2.0,
                                    (i % columns) * 2.0 + 1, (i / columns) * 2.0 + 1));
    const TOffsetResult r = Offset(squares, 1, 0.1);
    ASSERT_EQ(r.stage1, 0);
    ASSERT_EQ(r.paths.size(), static_cast<size_t>(count));
    const double far = 0.101 / std::cos(kOffsetRoundStep20 / 2) + kTolerance;
    std::vector<int> rings(count, 0);
    int wrong = 0;
    for (const Polyline& path : r.paths) {
        EXPECT_TRUE(IsClosed(path, 0.002));
        // The square it goes round: the one whose cell holds its first point.
        const int column = static_cast<int>(std::floor((path[0].x + 0.5) / 2));
        const int row = static_cast<int>(std::floor((path[0].y + 0.5) / 2));
        const int i = row * columns + column;
        ASSERT_TRUE(column >= 0 && column < columns && i >= 0 && i < count) << path[0].x;
        ++rings[static_cast<size_t>(i)];
        for (const Pt& p : path) {
            const double d = DistanceTo(p, {squares[static_cast<size_t>(i)]});
            if ((d < 0.1 - kTolerance || d > far) && ++wrong <= 5)
                ADD_FAILURE() << "at " << p.x << ", " << p.y << ": " << d;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::count(rings.begin(), rings.end(), 1), count);
}

TEST_F(OffsetEngine, StageTwoNeverDividesByZero) {
    // Work files by hand: a contour whose first edge has no length and a single boundary point.
    const std::vector<TOffsetPointRecord> prepared = {
        {OpMove, 0, 0, 0}, {OpLine, 0, 0, 0}, {OpLine, 10, 0, 0}, {OpMove, 0, 0, 0}};
    const std::vector<TOffsetPointRecord> boundary = {{OpMove, 0, 1, 1},  {OpLine, 0, 1, 1},
                                                      {OpLine, 10, 1, 1}, {OpLine, 10, 1, 1},
                                                      {OpLine, 0, 1, 1},  {OpMove, 0, 1, 1}};
    WriteRecords(kVekAR7, prepared);
    WriteRecords(kVekAR6, boundary);
    WriteRecords(kVekAR5, std::vector<int32_t>{0, 1, 3, 5});
    for (auto [dw, dt] : {std::pair{1.0f, 0.5f}, {1.0f, 0.0f}, {0.0f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << dw << " " << dt);
        PendingErrorCode = Code(ErrorCode::None);
        WriteOffsetPaths("", "OUT.TMP", 1, dw, dt, 0, 0, -1, 1);
        EXPECT_EQ(PendingErrorCode, 0);
        const auto out = ReadRecords("OUT.TMP");
        for (const TVectorRecord& r : out)
            EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z));
        // Without a distance there is no offset.
        if (dw == 0 || dt == 0)
            EXPECT_TRUE(out.empty());
        else
            EXPECT_FALSE(out.empty());
    }
}

TEST_F(OffsetEngine, ErrorCodesOfTheGridAndTheTracing) {
    // A frame 10 m wide and a star of 3000 corners in its middle, which once filled a cell of a
    // grid of fixed size: the grid follows the edges, so both are offset (outside each), and no
    // overflow file is made.
    std::vector<Pt> star;
    for (int i = 0; i < 3000; ++i) {
        const double a = 2 * kPi * i / 3000, r = i % 2 ? 20 : 19;
        star.push_back({5000 + r * std::cos(a), 5000 + r * std::sin(a)});
    }
    const std::vector<Polyline> framed = {Rectangle(0, 0, 10000, 10000), Closed(star)};
    const TOffsetResult framedOffset = Offset(framed, 1, 0.5);
    EXPECT_EQ(framedOffset.stage1, 0);
    EXPECT_EQ(framedOffset.paths.size(), 2u);
    for (const Polyline& p : framedOffset.paths) {
        // Each ring at the distance from its own contour.
        const bool round = std::fabs(p[0].x - 5000) < 100;
        ExpectAtDistance({p}, {framed[round ? 1 : 0]}, 0.5);
    }
    ExpectClosedAndClean(framedOffset.paths);
    EXPECT_FALSE(Exists(kVekAR3));

    // Too many candidates for one edge: inside a square, three circles of 12,000 points within
    // one working distance of the square's first edge.
    WriteRecords("CONT.TMP", RecordsOf({Rectangle(-15, -15, 15, 15), Circle(0, 0, 10, 12000),
                                        Circle(0, 0, 10.5, 12000), Circle(0, 0, 11, 12000)}));
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("CONT.TMP", 0, 30, kOffsetRoundStep20, kOffsetNoSharpCorners);
    EXPECT_EQ(PendingErrorCode, 6);

    // Esc, confirmed.
    WriteRecords("CONT.TMP", RecordsOf(Square()));
    Host().ScriptKey(Key(host::VkEscape, 1));
    AnswerBoxes();
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("CONT.TMP", 0, 1, kOffsetRoundStep20, kOffsetNoSharpCorners);
    EXPECT_EQ(PendingErrorCode, 1);
}

TEST_F(OffsetEngine, ABoundaryLongerThanAChainIsError10) {
    // A bar 80 long whose top is a fine saw of 8000 teeth within one working distance of its
    // bottom edge: that edge's area is bounded by far more points than a chain holds.
    std::vector<Pt> pts = {{0, 0}, {80, 0}, {80, 1.01}};
    for (int i = 1; i < 8000; ++i) pts.push_back({80 - 0.01 * i, i % 2 ? 1.0 : 1.01});
    pts.push_back({0, 1.01});
    WriteRecords("CONT.TMP", RecordsOf({Closed(pts)}));
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("CONT.TMP", 0, 1.5f, kOffsetRoundStep20, kOffsetNoSharpCorners);
    EXPECT_EQ(PendingErrorCode, 10);
}

TEST_F(OffsetEngine, AShortWriteOfTheBoundaryFileIsError4) {
    // A square of 4000 points: "VekAR7.TMP" takes 100 KB, the boundaries twice that. Files are
    // limited to 150 KB while stage 1 runs.
    std::vector<Pt> pts;
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 1000; ++i) {
            const double t = i / 100.0;
            const Pt p[4] = {{t, 0}, {10, t}, {10 - t, 10}, {0, 10 - t}};
            pts.push_back(p[s]);
        }
    WriteRecords("CONT.TMP", RecordsOf({Closed(pts)}));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 150 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("CONT.TMP", 0, 1, kOffsetRoundStep20, kOffsetNoSharpCorners);
    const int32_t code = PendingErrorCode;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(ReadRecords<TOffsetPointRecord>(kVekAR7).size(), 4001u);
}

TEST_F(OffsetEngine, StageTwoRunsAndChainsInOneCall) {
    // The pieces of the square's outside offset chained into the target.
    WriteRecords("CONT.TMP", RecordsOf(Square()));
    PendingErrorCode = Code(ErrorCode::None);
    const float dw = OffsetWorkDistanceNoBox(1.0f);
    OffsetContours("CONT.TMP", 1, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
    OffsetAndChain("", "RING.TMP", 1, dw, 1.0f, -1);
    EXPECT_EQ(PendingErrorCode, 0);
    const std::vector<Polyline> ring = PathsOf(ReadRecords("RING.TMP"));
    ASSERT_EQ(ring.size(), 1u);
    ExpectAtDistance(ring, Square(), 1.0);
    ExpectClosedAndClean(ring);
    // The corner variant writes the 3D file "VekAR1.ECK" and chains it into "VekAR12.TMP": an
    // inside offset of a slot at 0.6, filled at 0.3 where it is missing.
    WriteRecords("CONT.TMP", RecordsOf({Rectangle(0, 0, 20, 1)}));
    OffsetContours("CONT.TMP", 0, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
    CornerOffsetAndChain(0, -1, 1, dw, 0.6f, 0.3f);
    EXPECT_TRUE(ReadRecords(kVekAR2).empty());
    const std::vector<Polyline> filled = PathsOf(ReadRecords(kVekAR12));
    ASSERT_EQ(filled.size(), 1u);
    ExpectAtDistance(filled, {Rectangle(0, 0, 20, 1)}, 0.3);
    ExpectClosedAndClean(filled);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
