// Corner and arc rebuild, grid snapping, short-segment merging and point thinning of path files.
#include "kernel/paths/PathRebuild.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/Geometry.h"
#include "state/VumoPar.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A move to the first point and lines through the others of an arc about (cx, cy).
std::vector<TVectorRecord> FlatArc(double cx, double cy, double r, double fromDeg, double toDeg,
                                   double stepDeg) {
    std::vector<TVectorRecord> recs;
    const int n = static_cast<int>(std::lround(std::fabs(toDeg - fromDeg) / stepDeg));
    for (int k = 0; k <= n; ++k) {
        const double a = (fromDeg + (toDeg - fromDeg) * k / n) * kPi / 180;
        recs.push_back(R(k == 0 ? OpMove : OpLine, static_cast<float>(cx + r * std::cos(a)),
                         static_cast<float>(cy + r * std::sin(a))));
    }
    return recs;
}

TPathPostSettings DefaultPost() {
    TPathPostSettings s{10.0f,
                        {0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000},
                        {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100, 100, 100},
                        0};
    return s;
}

std::vector<TVectorRecord> Rebuild(const std::vector<TVectorRecord>& in, uint8_t mode,
                                   float tolerance = 0.01f,
                                   const TPathPostSettings& post = DefaultPost()) {
    std::vector<TVectorRecord> out;
    TNoProgress none;
    EXPECT_EQ(RebuildPathRecords(in.data(), static_cast<int32_t>(in.size()), out, mode, 6.2831855f,
                                 tolerance, 10000.0f, post, none),
              ErrorCode::None);
    return out;
}

TEST(PathRebuild, AFlattenedCircleBecomesArcsThatEndWhereTheInputEnds) {
    const auto circle = FlatArc(5, -3, 20, 0, 360, 2);
    const auto out = Rebuild(circle, RebuildCentreRecords);
    ASSERT_LT(out.size(), 12u);
    EXPECT_EQ(out.front().Op, OpMove);
    int arcs = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].Op != 19) continue;
        ++arcs;
        EXPECT_NEAR(+out[i].X, 5.0, 0.01);
        EXPECT_NEAR(+out[i].Y, -3.0, 0.01);
        EXPECT_EQ(+out[i].Z, 1.0f); // counter-clockwise
        ASSERT_LT(i + 1, out.size());
        const TVectorRecord& end = out[i + 1];
        EXPECT_EQ(end.Op, OpLine);
        EXPECT_NEAR(std::hypot(end.X - 5.0, end.Y + 3.0), 20.0, 0.01);
        // Every end point is one of the input's points, unchanged.
        const bool isInputPoint =
            std::any_of(circle.begin(), circle.end(),
                        [&](const TVectorRecord& p) { return std::memcmp(&p.X, &end.X, 8) == 0; });
        EXPECT_TRUE(isInputPoint);
    }
    EXPECT_GE(arcs, 2);
    EXPECT_EQ(std::memcmp(&out.back(), &circle.back(), sizeof(TVectorRecord)), 0);
}

TEST(PathRebuild, AQuarterCircleInEachArcForm) {
    const auto quarter = FlatArc(0, 0, 20, 0, 90, 1);
    const auto arc13 = Rebuild(quarter, RebuildArcRecords);
    ASSERT_EQ(arc13.size(), 3u);
    EXPECT_EQ(arc13[1].Op, OpArc);
    EXPECT_NEAR(+arc13[1].X, 20.0, 0.01);
    EXPECT_NEAR(+arc13[1].Y, 0.0, 0.001);
    EXPECT_NEAR(+arc13[1].Z, kPi / 2, 0.01);
    EXPECT_EQ(std::memcmp(&arc13[2], &quarter.back(), sizeof(TVectorRecord)), 0);

    const auto arc19 = Rebuild(quarter, RebuildCentreRecords);
    ASSERT_EQ(arc19.size(), 3u);
    EXPECT_EQ(arc19[1].Op, 19);
    EXPECT_EQ(+arc19[1].Z, 1.0f);
    const auto clockwise = Rebuild(FlatArc(0, 0, 20, 90, 0, 1), RebuildCentreRecords);
    ASSERT_EQ(clockwise.size(), 3u);
    EXPECT_EQ(+clockwise[1].Z, 0.0f);

    const auto sweep = Rebuild(quarter, RebuildCentreSweep);
    EXPECT_NEAR(+sweep[1].Z, kPi / 2, 0.01);

    const auto lines = Rebuild(quarter, RebuildLines);
    EXPECT_GT(lines.size(), 3u);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(std::hypot(+lines[i].X, +lines[i].Y), 20.0, 0.01);

    // Cut into parts no larger than the maximum sweep.
    std::vector<TVectorRecord> parts;
    TNoProgress none;
    RebuildPathRecords(quarter.data(), static_cast<int32_t>(quarter.size()), parts,
                       RebuildCentreRecords, 0.6108652f, 0.01f, 10000.0f, DefaultPost(), none);
    EXPECT_EQ(std::count_if(parts.begin(), parts.end(),
                            [](const TVectorRecord& r) { return r.Op == 19; }),
              3);
}

TEST(PathRebuild, CornersAndStraightRunsStayLines) {
    const std::vector<TVectorRecord> square = {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10),
                                               R(OpLine, 0, 10), R(OpLine, 0, 0)};
    const auto out = Rebuild(square, RebuildCentreRecords);
    ASSERT_EQ(out.size(), square.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(std::memcmp(&out[i], &square[i], sizeof(TVectorRecord)), 0);

    // Records that are not path points keep their place; a kept arc record passes unchanged.
    const std::vector<TVectorRecord> mixed = {R(OpTool7, 0.6f, 1, 2), R(OpMove, 0, 0),
                                              R(19, 5, 0, 1),         R(OpLine, 10, 0),
                                              R(OpLine, 10, 5),       R(OpToolEnd)};
    const auto kept = Rebuild(mixed, RebuildCentreRecords);
    ASSERT_EQ(kept.size(), mixed.size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(std::memcmp(&kept[i], &mixed[i], sizeof(TVectorRecord)), 0);
}

TEST(PathRebuild, FeedByRadius) {
    TPathPostSettings post = DefaultPost();
    post.On = 1;
    std::vector<TVectorRecord> in = {R(OpTool7, 6, 1, 2), R(OpMove, 0, 0), R(OpLine, 10, 0),
                                     R(OpLine, 20, 0)};
    auto arc = FlatArc(20, 2, 2, -90, 0, 5);
    for (size_t i = 1; i < arc.size(); ++i) in.push_back(arc[i]);
    in.push_back(R(OpLine, 22, 20));
    in.push_back(R(OpLine, 22, 30));
    const auto out = Rebuild(in, RebuildFeedByRadius, 0.01f, post);
    std::vector<float> feeds;
    for (const auto& r : out)
        if (r.Op == OpTool7) feeds.push_back(+r.X);
    EXPECT_EQ(feeds, (std::vector<float>{6, 2, 6}));
    // Every point passes unchanged.
    EXPECT_EQ(out.size(), in.size() + 2);

    post.On = 0;
    const auto off = Rebuild(in, RebuildFeedByRadius, 0.01f, post);
    EXPECT_EQ(std::count_if(off.begin(), off.end(),
                            [](const TVectorRecord& r) { return r.Op == OpTool7; }),
              1);
}

// The writer of NC programs snaps and rebuilds its input a block at a time: fed in pieces of any
// size, with runs, dots and repeated points across the borders, the streamed snapping and
// rebuild give exactly what the whole records give.
TEST(PathRebuild, FedInPiecesGivesWhatTheWholeRecordsGive) {
    std::vector<TVectorRecord> in = {R(OpTool7, 800, 1, 2)};
    for (int k = 0; k < 40; ++k) {
        const float x = static_cast<float>(k % 8) * 50, y = static_cast<float>(k / 8) * 50;
        for (const TVectorRecord& r : FlatArc(x, y, 3.0 + k, 10.0 * k, 10.0 * k + 200, 1.5))
            in.push_back(r);
        // Off the grid: points that snap together, a dot, a straight run, a level 3D run and a dot
        // before a layer mark.
        in.insert(in.end(), {R(OpLine, x + 0.0004f, y), R(OpLine, x + 0.0002f, y + 0.0001f),
                             R(OpMove, x + 7, y), R(OpLine, x + 7.0003f, y), R(OpMove, x, y + 20),
                             R(OpLine, x + 10, y + 20), R(OpLine, x + 20, y + 20),
                             R(OpLine3D, x + 21, y + 20, 0.5f), R(OpLine3D, x + 22, y + 21, 0.5f),
                             R(OpMove, x + 9, y), R(OpLine, x + 9.0002f, y), R(OpLayer, 3)});
    }
    std::vector<TVectorRecord> whole = in;
    SnapPathRecords(whole, 1, 0.001f);
    const auto expected = Rebuild(whole, RebuildCentreRecords);
    ASSERT_GT(expected.size(), 100u);
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const TVectorRecord& r) { return r.Op == 19; }));
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{500}, in.size()}) {
        std::vector<TVectorRecord> out, snapped, all;
        TPathSnapper snapper(1, 0.001f);
        TPathRebuilder rebuilder(out, RebuildCentreRecords, 6.2831855f, 0.01f, 10000.0f,
                                 DefaultPost());
        for (size_t first = 0; first < in.size(); first += piece) {
            snapped.clear();
            snapper.Take(in.data() + first, std::min(piece, in.size() - first), snapped);
            if (first + piece >= in.size()) snapper.Finish(snapped);
            rebuilder.Take(snapped.data(), snapped.size());
            all.insert(all.end(), out.begin(), out.end());
            out.clear();
        }
        rebuilder.Finish();
        all.insert(all.end(), out.begin(), out.end());
        ASSERT_EQ(all.size(), expected.size()) << "pieces of " << piece;
        EXPECT_EQ(std::memcmp(all.data(), expected.data(), all.size() * sizeof(TVectorRecord)), 0)
            << "pieces of " << piece;
    }
    // Each piece snapped where it stands in a block behind the room of one record (a dot held
    // back across two pieces takes that room): the same records.
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{500}, in.size()}) {
        std::vector<TVectorRecord> all, expectedSnap;
        TPathSnapper whole(1, 0.001f), inPlace(1, 0.001f);
        whole.Take(in.data(), in.size(), expectedSnap);
        whole.Finish(expectedSnap);
        const auto dot = std::adjacent_find(expectedSnap.begin(), expectedSnap.end(),
                                            [](const TVectorRecord& a, const TVectorRecord& b) {
                                                return a.Op == OpMove && b.Op == OpLine &&
                                                       a.X == b.X && a.Y == b.Y;
                                            });
        ASSERT_NE(dot, expectedSnap.end()) << "a dot is held back and kept";
        std::vector<TVectorRecord> block(piece + 1);
        for (size_t first = 0; first < in.size(); first += piece) {
            const size_t n = std::min(piece, in.size() - first);
            std::memset(block.data(), 0xAB, block.size() * sizeof(TVectorRecord));
            std::memcpy(block.data() + 1, in.data() + first, n * sizeof(TVectorRecord));
            TVectorRecord* end = inPlace.Take(block.data() + 1, n, block.data());
            if (first + n >= in.size()) end = inPlace.Finish(end);
            ASSERT_LE(end, block.data() + n + 1);
            all.insert(all.end(), block.data(), end);
        }
        ASSERT_EQ(all.size(), expectedSnap.size()) << "pieces of " << piece;
        EXPECT_EQ(std::memcmp(all.data(), expectedSnap.data(), all.size() * sizeof(TVectorRecord)),
                  0)
            << "pieces of " << piece;
    }
}

// The snapper's points are those of the plain rule, the quotient by the step rounded (halves to
// even) and multiplied back, bit for bit: on values met in paths, on values next to a half step,
// and on what is no number at all.
TEST(PathRebuild, SnappedPointsAreThoseOfTheDivisionBitForBit) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> anywhere(-1.0e6f, 1.0e6f);
    std::uniform_int_distribution<int> steps(-2000000000, 2000000000);
    for (const float step : {0.001f, 0.0001f, 0.01f, 0.05f, 0.4f, 2.5f}) {
        std::vector<float> values = {0.0f,
                                     -0.0f,
                                     step / 2,
                                     -step / 2,
                                     std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     3.0e38f};
        for (int i = 0; i < 20000; ++i) {
            values.push_back(anywhere(random));
            // Next to a half step, where the last place of the quotient decides.
            const float half =
                static_cast<float>((static_cast<double>(steps(random) % 200000) + 0.5) * step);
            values.push_back(half);
            values.push_back(std::nextafter(half, 1e30f));
            values.push_back(std::nextafter(half, -1e30f));
        }
        std::vector<TVectorRecord> in, out;
        for (size_t i = 0; i < values.size(); ++i) // each a point of its own depth: all are kept
            in.push_back(
                R(OpLine3D, values[i], values[values.size() - 1 - i], static_cast<float>(i)));
        TPathSnapper snapper(0, step);
        snapper.Take(in.data(), in.size(), out);
        snapper.Finish(out);
        ASSERT_EQ(out.size(), in.size()) << "step " << step;
        auto plain = [&](float v) {
            return static_cast<float>(std::nearbyint(static_cast<double>(v) / step) * step);
        };
        auto same = [](float a, float b) {
            return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ||
                   (std::isnan(a) && std::isnan(b));
        };
        int differing = 0;
        for (size_t i = 0; i < in.size(); ++i)
            differing += !same(out[i].X, plain(in[i].X)) + !same(out[i].Y, plain(in[i].Y));
        EXPECT_EQ(differing, 0) << "step " << step;
    }
}

// The snapper against the rule it follows, checked on the points themselves: every kept point
// lies on the grid next to the point it came from; no kept line stands still except a dot (a
// line on its move's point that ends the path); every input point of a path lies within half a
// step of a kept point; a depth change of 3D points is never dropped; the other records pass in
// their order. Record by record, in blocks and at once, the same records come out.
TEST(PathRebuild, SnappedPathsKeepTheirPointsOnTheGrid) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> jitter(-0.0012f, 0.0012f);
    constexpr float kStep = 0.001f;
    std::vector<TVectorRecord> in;
    float x = 10, y = 20, z = 0.5f;
    for (int k = 0; k < 3000; ++k) {
        switch (pick(random)) {
        case 0:
            x = 10 + static_cast<float>(k % 40) * 1.25f, y = static_cast<float>(k % 7) * 3;
            in.push_back(R(OpMove, x, y));
            break;
        case 1:
            in.push_back(R(OpLine, x + jitter(random) / 4, y)); // mostly back on the last point
            break;
        case 2:
            in.push_back(R(OpLine3D, x += 0.5f, y, z));
            break;
        case 3:
            in.push_back(R(OpLine3D, x, y, z += 0.25f)); // a plunge on the spot
            break;
        case 4:
            in.push_back(R(OpLayer, static_cast<float>(k % 3)));
            break;
        case 5:
            in.push_back(R(OpTool7, 800, 1, 2));
            break;
        default:
            in.push_back(R(OpLine, x += jitter(random), y += 0.3f + jitter(random)));
            break;
        }
    }
    std::vector<TVectorRecord> byRecord, byBlocks, whole = in;
    TPathSnapper one(0, kStep), blocks(0, kStep);
    for (const TVectorRecord& r : in) one.Take(r, byRecord);
    one.Finish(byRecord);
    for (size_t at = 0; at < in.size(); at += 97)
        blocks.Take(in.data() + at, std::min<size_t>(97, in.size() - at), byBlocks);
    blocks.Finish(byBlocks);
    SnapPathRecords(whole, 0, kStep);
    ASSERT_EQ(byBlocks.size(), byRecord.size());
    ASSERT_EQ(whole.size(), byRecord.size());
    EXPECT_EQ(std::memcmp(byBlocks.data(), byRecord.data(), byRecord.size() * 13), 0);
    EXPECT_EQ(std::memcmp(whole.data(), byRecord.data(), byRecord.size() * 13), 0);

    auto isPoint = [](uint8_t op) {
        return op == OpLine || op == OpMove || op == OpLine3D || op == OpPoint;
    };
    // On the grid: the nearest multiple of the step is the value itself.
    auto onGrid = [&](float v) {
        return static_cast<float>(std::nearbyint(static_cast<double>(v) / kStep) * kStep) == v;
    };
    const std::vector<TVectorRecord>& out = byRecord;
    // The records that are no points pass in their order.
    std::vector<uint8_t> otherIn, otherOut;
    for (const TVectorRecord& r : in)
        if (!isPoint(r.Op)) otherIn.push_back(r.Op);
    for (const TVectorRecord& r : out)
        if (!isPoint(r.Op)) otherOut.push_back(r.Op);
    EXPECT_EQ(otherOut, otherIn);
    int offGrid = 0, standing = 0, uncovered = 0, lostDepths = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const TVectorRecord& r = out[i];
        if (!isPoint(r.Op)) continue;
        offGrid += !onGrid(r.X) || !onGrid(r.Y);
        if (r.Op == OpLine && i > 0 && out[i - 1].Op == OpLine && out[i - 1].X == r.X &&
            out[i - 1].Y == r.Y)
            ++standing;
        // A line on its move's point is kept only as a dot: the path ends after it.
        if (r.Op == OpLine && i > 0 && out[i - 1].Op == OpMove && out[i - 1].X == r.X &&
            out[i - 1].Y == r.Y && i + 1 < out.size() && isPoint(out[i + 1].Op) &&
            out[i + 1].Op != OpMove)
            ++standing;
    }
    // Every input point lies within half a step (and a little for the float) of a kept point of
    // its path (the points between the same two other records; a layer mark ends no path), a 3D
    // point of one at its depth.
    auto paths = [&](const std::vector<TVectorRecord>& v) {
        std::vector<std::vector<TVectorRecord>> p(1);
        for (const TVectorRecord& r : v)
            if (isPoint(r.Op))
                p.back().push_back(r);
            else if (r.Op != OpLayer)
                p.emplace_back();
        return p;
    };
    const auto pathsIn = paths(in), pathsOut = paths(out);
    ASSERT_EQ(pathsOut.size(), pathsIn.size());
    for (size_t p = 0; p < pathsIn.size(); ++p)
        for (const TVectorRecord& r : pathsIn[p]) {
            bool found = false, depth = r.Op != OpLine3D;
            for (const TVectorRecord& k : pathsOut[p])
                if (std::fabs(k.X - r.X) <= kStep * 0.5f + 1e-4f &&
                    std::fabs(k.Y - r.Y) <= kStep * 0.5f + 1e-4f) {
                    found = true;
                    depth = depth || k.Z == r.Z;
                }
            uncovered += !found;
            lostDepths += !depth;
        }
    EXPECT_EQ(offGrid, 0);
    EXPECT_EQ(standing, 0);
    EXPECT_EQ(uncovered, 0);
    EXPECT_EQ(lostDepths, 0);
    EXPECT_LT(out.size(), in.size()); // the repeated points went
}

TEST(PathRebuild, SagittaFactors) {
    EXPECT_EQ(ArcSagittaFactor(4.9f), 1.2f);
    EXPECT_EQ(ArcSagittaFactor(5.0f), 1.5f);
    EXPECT_EQ(ArcSagittaFactor(49.9f), 1.5f);
    EXPECT_EQ(ArcSagittaFactor(50.0f), 2.0f);
    EXPECT_EQ(ArcSagittaFactor(999.0f), 4.0f);
    EXPECT_EQ(ArcSagittaFactor(4999.0f), 6.0f);
    EXPECT_EQ(ArcSagittaFactor(5000.0f), 8.0f);
    // A fit can find a circle of any radius: beyond every integer, infinite or none.
    EXPECT_EQ(ArcSagittaFactor(-0.5f), 1.2f);
    EXPECT_EQ(ArcSagittaFactor(1e30f), 8.0f);
    EXPECT_EQ(ArcSagittaFactor(std::numeric_limits<float>::infinity()), 8.0f);
    EXPECT_EQ(ArcSagittaFactor(std::numeric_limits<float>::quiet_NaN()), 8.0f);
}

TEST(PathRebuild, LevelRunsFarFromTheOriginEnd) {
    // Points on one level at |Y| of 2048 mm and more, where a float cannot change by 0.0001:
    // the fit moves its anchor off the level by the float's own step and the rebuild ends,
    // keeping every point (a straight run is no arc).
    for (float y : {2048.0f, -3000.5f, 70000.0f, 3.0e7f}) {
        SCOPED_TRACE(y);
        std::vector<TVectorRecord> in = {TVectorRecord{OpMove, 0, y, 0}};
        for (int i = 1; i <= 12; ++i)
            in.push_back(TVectorRecord{OpLine, static_cast<float>(i) * 5.0f, y, 0});
        for (uint8_t mode : {RebuildCentreRecords, RebuildArcRecords}) {
            const auto out = Rebuild(in, mode);
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(+out.back().X, 60.0f);
            EXPECT_EQ(+out.back().Y, y);
            for (const TVectorRecord& r : out) EXPECT_NE(r.Op, 19) << "no arc on a straight run";
        }
    }
    // A point of an infinite level stays as it is and ends the run too.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<TVectorRecord> far = {
        {OpMove, 0, inf, 0}, {OpLine, 1, inf, 0}, {OpLine, 2, inf, 0}, {OpLine, 3, inf, 0}};
    EXPECT_FALSE(Rebuild(far, RebuildCentreRecords).empty());
}

class PathFiles : public SessionTest {
  protected:
    void Write(const std::vector<TVectorRecord>& recs) {
        std::string bytes(recs.size() * sizeof(TVectorRecord), '\0');
        if (!recs.empty()) std::memcpy(bytes.data(), recs.data(), bytes.size());
        WriteFile("PATH.TMP", bytes);
    }
    std::vector<TVectorRecord> Read() {
        const std::string bytes = ReadFile("PATH.TMP");
        std::vector<TVectorRecord> recs(bytes.size() / sizeof(TVectorRecord));
        if (!recs.empty())
            std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(TVectorRecord));
        return recs;
    }
};

TEST_F(PathFiles, SnapToGrid) {
    Write({R(OpMove, 0, 0), R(OpLine, 1.0004f, 0), R(OpLine, 1.0002f, 0.0001f), R(OpLine, 2, 0),
           R(OpMove, 5, 5), R(OpLine, 5.0003f, 5), R(OpMove, 7, 7), R(OpLine, 8, 8)});
    SnapPathsToGrid("PATH.TMP", 1, 0.001f);
    const auto out = Read();
    ASSERT_EQ(out.size(), 7u);
    EXPECT_FLOAT_EQ(+out[1].X, 1.0f);
    EXPECT_FLOAT_EQ(+out[2].X, 2.0f); // the repeated point is dropped
    EXPECT_EQ(out[3].Op, OpMove);
    EXPECT_EQ(out[4].Op, OpLine); // a dot survives
    EXPECT_FLOAT_EQ(+out[4].X, 5.0f);
    EXPECT_EQ(out[5].Op, OpMove);

    Write({R(OpMove, 0, 0), R(OpLayer, 3), R(OpLine, 1, 0)});
    SnapPathsToGrid("PATH.TMP", kSnapDropLayerMarks, 0.001f);
    EXPECT_EQ(Read().size(), 2u);
}

TEST_F(PathFiles, ShortSegmentsAtCornersArePulledBack) {
    Write({R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 0.05f), R(OpLine, 10, 10)});
    MergeShortSegments("PATH.TMP", 0.1f);
    const auto out = Read();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(+out[1].X, 9.9, 1e-4);
    EXPECT_NEAR(+out[1].Y, 0.0, 1e-6);
    EXPECT_FLOAT_EQ(+out[3].Y, 10.0f);
}

TEST_F(PathFiles, ThinningDropsSmallClockwisePathsAndClosesPaths) {
    const float d = 0.002f;
    std::vector<TVectorRecord> in = {R(OpExtentsMin), R(OpExtentsMax), R(OpTool7, 1, 1, 1)};
    // clockwise tiny square, counter-clockwise tiny square, a lone move, an open path.
    for (auto p : std::vector<TVectorRecord>{R(OpMove, 0, 0), R(OpLine, 0, d), R(OpLine, d, d),
                                             R(OpLine, d, 0), R(OpLine, 0, 0)})
        in.push_back(p);
    for (auto p : std::vector<TVectorRecord>{R(OpMove, 10, 10), R(OpLine, 10 + d, 10),
                                             R(OpLine, 10 + d, 10 + d), R(OpLine, 10, 10 + d),
                                             R(OpLine, 10, 10)})
        in.push_back(p);
    in.push_back(R(OpMove, 20, 20));
    for (auto p : std::vector<TVectorRecord>{R(OpMove, 30, 30), R(OpLine, 40, 30),
                                             R(OpLine, 40, 40), R(OpLine, 30.5f, 30)})
        in.push_back(p);
    Write(in);
    OptimizePathPoints("PATH.TMP", 2, 1, 256, 0.0001f, 0.00001f, 1e-10f, 0.01f, 0.0001f);
    auto out = Read();
    // The tool block and the extents are gone, the clockwise square and the lone move too.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].Op, OpMove);
    EXPECT_FLOAT_EQ(+out[0].X, 10.0f);
    const auto open = std::find_if(
        out.begin(), out.end(), [](const TVectorRecord& r) { return r.Op == OpMove && r.X == 30; });
    ASSERT_NE(open, out.end());
    EXPECT_EQ(out.end() - open, 5); // closed by an extra record
    EXPECT_FLOAT_EQ(+out.back().X, 30.0f);

    Write({R(OpMove, 30, 30), R(OpLine, 40, 30), R(OpLine, 40, 40), R(OpLine, 30.5f, 30)});
    OptimizePathPoints("PATH.TMP", 2, 0, 256, 0.0001f, 0.00001f, 1e-10f, 0.01f, 0.0001f);
    out = Read();
    ASSERT_EQ(out.size(), 4u); // left open
    EXPECT_FLOAT_EQ(+out.back().X, 30.5f);
}

TEST_F(PathFiles, RoundedCorners) {
    const std::vector<TVectorRecord> square = {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10),
                                               R(OpLine, 0, 10), R(OpLine, 0, 0)};
    Write(square);
    RoundPathCorners("PATH.TMP", "ROUND.TMP", -1, 1.0f);
    const std::string bytes = ReadFile("ROUND.TMP");
    std::vector<TVectorRecord> out(bytes.size() / 13);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    ASSERT_EQ(out.size(), 9u);
    const float expected[9][2] = {{0, 0},  {10, 0},        {10, 9}, {9.75f, 9.75f}, {9, 10},
                                  {1, 10}, {0.25f, 9.75f}, {0, 9},  {0, 0}};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(+out[i].X, expected[i][0], 1e-5) << i;
        EXPECT_NEAR(+out[i].Y, expected[i][1], 1e-5) << i;
    }
    RoundPathCornersInPlace("PATH.TMP", -1, 1.0f);
    const auto inPlace = Read();
    ASSERT_EQ(inPlace.size(), 11u); // the first corner is rounded too
    EXPECT_NEAR(+inPlace[1].X, 9.0, 1e-5);
    EXPECT_NEAR(+inPlace[3].Y, 1.0, 1e-5);

    Write(square);
    RoundPathCornersInPlace("PATH.TMP", 4, 1.0f);
    EXPECT_EQ(Read().size(), 5u + 3 * 4); // each rounded corner: its start and four curve points
}

TEST_F(PathFiles, ClosedPathsOfArcsOfOneCircleBecomeOneFullCircle) {
    const float pi = 3.14159265f;
    Write({R(OpMove, 10, 0), R(OpArc, 10, 0, pi), R(OpLine, -10, 0), R(OpArc, 10, pi, pi),
           R(OpLine, 10, 0), R(OpMove, 50, 0), R(OpLine, 60, 0)});
    RecogniseFullCircles("PATH.TMP", 0.01f);
    const auto out = Read();
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1].Op, OpArc);
    EXPECT_FLOAT_EQ(+out[1].Z, 6.2831855f);
    EXPECT_FLOAT_EQ(+out[1].X, 10.0f);
    EXPECT_EQ(out[2].Op, OpLine);
    EXPECT_FLOAT_EQ(+out[2].X, 10.0f);

    // Four quarter arcs with their end points and the move make nine records: left alone.
    std::vector<TVectorRecord> quarters = {R(OpMove, 10, 0)};
    for (int k = 0; k < 4; ++k) {
        quarters.push_back(R(OpArc, 10, k * pi / 2, pi / 2));
        const float a = (k + 1) * pi / 2;
        quarters.push_back(R(OpLine, 10 * std::cos(a), 10 * std::sin(a)));
    }
    quarters.back() = R(OpLine, 10, 0);
    Write(quarters);
    RecogniseFullCircles("PATH.TMP", 0.01f);
    EXPECT_EQ(Read().size(), 9u);
}

TEST_F(PathFiles, ArcsBecomeBezierCurvesOfAtMost35Degrees) {
    const double pi = 3.14159265358979;
    struct Case {
        double degrees;
        size_t parts;
    };
    for (const Case c : {Case{90, 3}, Case{30, 1}, Case{36, 2}}) {
        const double sweep = c.degrees * pi / 180;
        const float ex = static_cast<float>(20 * std::cos(sweep)),
                    ey = static_cast<float>(20 * std::sin(sweep));
        Write({R(OpMove, 20, 0), R(OpArc, 20, 0, static_cast<float>(sweep)), R(OpLine, ex, ey)});
        ConvertArcsToBeziers("PATH.TMP");
        const auto out = Read();
        ASSERT_EQ(out.size(), 1 + 3 * c.parts) << c.degrees;
        EXPECT_EQ(std::memcmp(&out.back().X, &ex, 4),
                  0); // the last part ends on the following point
        TVectorRecord p0 = out[0];
        for (size_t k = 0; k < c.parts; ++k) {
            const TVectorRecord p1 = out[1 + 3 * k], p2 = out[2 + 3 * k], p3 = out[3 + 3 * k];
            EXPECT_EQ(p1.Op, OpBezier1);
            EXPECT_EQ(p3.Op, OpBezierEnd);
            for (double t : {0.25, 0.5, 0.75}) {
                const double u = 1 - t;
                const double x = u * u * u * p0.X + 3 * t * u * u * p1.X + 3 * t * t * u * p2.X +
                                 t * t * t * p3.X;
                const double y = u * u * u * p0.Y + 3 * t * u * u * p1.Y + 3 * t * t * u * p2.Y +
                                 t * t * t * p3.Y;
                EXPECT_NEAR(std::hypot(x, y), 20.0, 0.01);
            }
            p0 = p3;
        }
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
