// Chaining of open pieces into closed paths, and the thinning of path points.
#include "kernel/paths/PathChain.h"

#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathDirection.h"
#include "platform/DefaultRecords.h"
#include "tests/support/TestProgress.h"
#include "tests/toolpath/GlyphFixture.h"

#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecStatus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class Chaining : public VecTest {
  protected:
    std::vector<TVectorRecord> Chain(const std::vector<TVectorRecord>& in, float tolerance) {
        WriteRecords("IN.TMP", in);
        result = ChainOpenPaths("IN.TMP", "OUT.TMP", tolerance);
        return ReadRecords("OUT.TMP");
    }
    ErrorCode result = ErrorCode::None; // of the last chaining
};

// A quarter circle of radius 10 round the origin from angle q x 90 degrees, as an open piece.
std::vector<TVectorRecord> Quarter(int q) {
    std::vector<TVectorRecord> p;
    for (int i = 0; i <= 6; ++i) {
        const double a = (q * 6 + i) * kPi / 12;
        p.push_back(R(i == 0 ? OpMove : OpLine, static_cast<float>(10 * std::cos(a)),
                      static_cast<float>(10 * std::sin(a)), 2));
    }
    // Exact ends, so that neighbouring quarters touch exactly.
    const float ends[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    p.front().X = ends[q][0], p.front().Y = ends[q][1];
    p.back().X = ends[(q + 1) % 4][0], p.back().Y = ends[(q + 1) % 4][1];
    return p;
}

std::vector<TVectorRecord> Cat(std::initializer_list<std::vector<TVectorRecord>> parts) {
    std::vector<TVectorRecord> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(Chaining, PiecesTouchingExactlyBecomeOneClosedPath) {
    // Out of order: the chain takes the nearest start after each end.
    const auto out = Chain(Cat({Quarter(0), Quarter(2), Quarter(1), Quarter(3)}), 0.01f);
    EXPECT_EQ(Code(result), 0);
    // The first piece whole, the others without their moves; no closing record.
    ASSERT_EQ(out.size(), 7u + 3 * 6);
    EXPECT_EQ(out[0].Op, OpMove);
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, OpLine) << i;
        EXPECT_EQ(+out[i].Z, 0.0f) << i;
    }
    EXPECT_TRUE(SameRecord(out.back(), R(OpLine, 10, 0, 0)));
    const std::vector<Polyline> paths = PathsOf(out);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(CountCrossings(paths), 0);
    EXPECT_NEAR(SignedArea(paths[0]), kPi * 100, 5.0);
}

TEST_F(Chaining, GapsBeyondTheToleranceAreBridgedInTheSecondPass) {
    // Two halves of a square with gaps of 0.02 at both joins.
    const std::vector<TVectorRecord> a = {R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 4.99f)};
    const std::vector<TVectorRecord> b = {R(OpMove, 10, 5.01f), R(OpLine, 10, 10), R(OpLine, 0, 10),
                                          R(OpLine, 0, 0.02f)};
    auto out = Chain(Cat({a, b}), 0.01f);
    EXPECT_EQ(Code(result), 0);
    // One chain: a whole, b without its move (a line across the gap), then back to a's start.
    const std::vector<TVectorRecord> expected = {
        R(OpMove, 0, 0),  R(OpLine, 10, 0),    R(OpLine, 10, 4.99f), R(OpLine, 10, 10),
        R(OpLine, 0, 10), R(OpLine, 0, 0.02f), R(OpLine, 0, 0)};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameRecord(out[i], expected[i])) << i;
    // Within the tolerance the first pass builds the same chain.
    EXPECT_EQ(Chain(Cat({a, b}), 0.05f).size(), expected.size());
}

TEST_F(Chaining, ClosedPiecesFirstTheirDepthCleared) {
    const std::vector<TVectorRecord> open = {R(OpMove, 50, 0), R(OpLine, 60, 0), R(OpLine, 60, 10)};
    std::vector<TVectorRecord> square = {R(OpMove, 0, 0, 5), R(OpLine, 10, 0, 5),
                                         R(OpLine, 10, 10, 5), R(OpLine, 0, 10, 5),
                                         R(OpLine, 0, 0, 5)};
    const auto out = Chain(Cat({open, square}), 0.01f);
    ASSERT_EQ(out.size(), 5u + 3 + 1);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(SameRecord(out[i], R(square[i].Op, square[i].X, square[i].Y, 0)));
    EXPECT_TRUE(SameRecord(out.back(), R(OpLine, 50, 0)));
}

TEST_F(Chaining, Errors) {
    Chain({R(OpMove, 0, 0), R(OpLine, 1, 0), R(OpLine, 1, 1)}, 0.01f);
    EXPECT_EQ(Code(result), 100);
    // Moves alone are no sub-paths: nothing to write.
    Chain({R(OpMove, 0, 0), R(OpMove, 1, 0), R(OpMove, 1, 1), R(OpMove, 2, 2)}, 0.01f);
    EXPECT_EQ(Code(result), 100);
}

TEST_F(Chaining, MoreThan65536PiecesAreChained) {
    // Once refused (error 101, "too many part paths"): 65,537 strokes 1 apart, each nearer its
    // own start than any other, each closed on itself.
    constexpr int kPieces = 65537;
    std::vector<TVectorRecord> many;
    for (int i = 0; i < kPieces; ++i) {
        many.push_back(R(OpMove, static_cast<float>(i), 0));
        many.push_back(R(OpLine, static_cast<float>(i), 1));
    }
    const auto out = Chain(many, 0.01f);
    EXPECT_EQ(Code(result), 0);
    ASSERT_EQ(out.size(), 3u * kPieces);
    for (int i = 0; i < kPieces; i += 4099) {
        EXPECT_TRUE(SameRecord(out[3 * i], R(OpMove, static_cast<float>(i), 0))) << i;
        EXPECT_TRUE(SameRecord(out[3 * i + 2], R(OpLine, static_cast<float>(i), 0))) << i;
    }
}

// ---- Equality with the chaining as it was: a scan over every later piece for each step ----

struct TReference {
    std::vector<TVectorRecord> out;
    int code = 0;
};

// The chaining with its quadratic nearest-start scan, in memory, as the file routine was before
// it searched a tree (without its cap on the number of pieces).
TReference ReferenceChain(const std::vector<TVectorRecord>& in, float joinTolerance) {
    TReference r;
    if (in.size() < 4) return r.code = 100, r;
    struct TSub {
        size_t first, last;
        uint8_t state; // 0 free, 1 trial, 255 written
    };
    std::vector<TSub> subs;
    bool open = false, hasPoints = false;
    for (size_t k = 0; k < in.size(); ++k) {
        if (in[k].Op == OpMove) {
            if (!open || hasPoints) subs.push_back({});
            subs.back() = {k, k, 0};
            open = true, hasPoints = false;
        } else if (open) {
            subs.back().last = k;
            hasPoints = true;
        }
    }
    if (open && !hasPoints) subs.pop_back();
    auto sx = [&](size_t j) { return in[subs[j].first].X; };
    auto sy = [&](size_t j) { return in[subs[j].first].Y; };
    auto ex = [&](size_t j) { return in[subs[j].last].X; };
    auto ey = [&](size_t j) { return in[subs[j].last].Y; };
    auto gap = [&](double x, double y, size_t j) {
        return std::hypot(static_cast<double>(sx(j)) - x, static_cast<double>(sy(j)) - y);
    };
    auto write = [&](size_t i, bool whole) {
        for (size_t k = subs[i].first + (whole ? 0 : 1); k <= subs[i].last; ++k) {
            TVectorRecord rec = in[k];
            rec.Z = 0;
            r.out.push_back(rec);
        }
        subs[i].state = 255;
    };
    auto close = [&](size_t i, size_t last) {
        if (ex(last) != sx(i) || ey(last) != sy(i)) r.out.push_back(R(OpLine, sx(i), sy(i), 0));
    };
    auto nearest = [&](size_t i, double x, double y, double& best) {
        best = gap(x, y, i);
        int64_t choice = -1;
        for (size_t j = i + 1; j < subs.size() && best > 0; ++j) {
            if (subs[j].state != 0) continue;
            const double d = gap(x, y, j);
            if (d < best) best = d, choice = static_cast<int64_t>(j);
        }
        return choice;
    };
    const size_t n = subs.size();
    for (size_t i = 0; i < n; ++i)
        if (std::fabs(sx(i) - ex(i)) < 0.001f && std::fabs(sy(i) - ey(i)) < 0.001f) write(i, true);
    std::vector<size_t> chain;
    for (size_t i = 0; i < n; ++i) {
        if (subs[i].state != 0) continue;
        chain.assign(1, i);
        bool closed = false;
        for (;;) {
            double best = 0;
            const int64_t next = nearest(i, ex(chain.back()), ey(chain.back()), best);
            if (!(best < joinTolerance)) break;
            if (next < 0) {
                closed = true;
                break;
            }
            subs[static_cast<size_t>(next)].state = 1;
            chain.push_back(static_cast<size_t>(next));
        }
        for (size_t k = 1; k < chain.size(); ++k) subs[chain[k]].state = 0;
        if (!closed) continue;
        for (size_t k = 0; k < chain.size(); ++k) write(chain[k], k == 0);
        close(i, chain.back());
    }
    for (size_t i = 0; i < n; ++i) {
        if (subs[i].state != 0) continue;
        write(i, true);
        size_t last = i;
        for (;;) {
            double best = 0;
            const int64_t next = nearest(i, ex(last), ey(last), best);
            if (next < 0) break;
            last = static_cast<size_t>(next);
            write(last, false);
        }
        close(i, last);
    }
    if (r.out.size() < 4) r.code = 100;
    for (const TSub& s : subs)
        if (s.state != 255 && r.code == 0) r.code = 102;
    return r;
}

class ChainingEquality : public Chaining {
  protected:
    void ExpectAsReference(const std::vector<TVectorRecord>& in, float tolerance,
                           const std::string& what) {
        const TReference ref = ReferenceChain(in, tolerance);
        const auto out = Chain(in, tolerance);
        ASSERT_EQ(Code(result), ref.code) << what;
        if (ref.code == 100) return;
        ASSERT_EQ(out.size(), ref.out.size()) << what;
        for (size_t k = 0; k < out.size(); ++k)
            ASSERT_TRUE(SameRecord(out[k], ref.out[k])) << what << " record " << k;
    }
};

TEST_F(ChainingEquality, RandomPiecesChainAsTheScanDid) {
    // Pieces on a coarse grid (equal distances and repeated starts everywhere), ends at the join
    // tolerance from a start, just inside and just outside it, pieces run backwards, moves
    // alone, pieces closed on themselves and now and then a coordinate that is not a number.
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int m) { return static_cast<int>(rng() % static_cast<uint32_t>(m)); };
        const float tolerance = seed % 4 == 0 ? 0.5f : seed % 4 == 1 ? 0.01f : 0.1f;
        const float unit = seed % 3 == 0 ? 0.1f : seed % 3 == 1 ? 1.0f : tolerance;
        const int pieces = 1 + pick(seed % 20 == 0 ? 1500 : 60);
        const int span = 1 + pick(12);
        auto grid = [&] { return static_cast<float>(pick(span)) * unit; };
        std::vector<TVectorRecord> in;
        std::vector<std::pair<float, float>> starts;
        for (int p = 0; p < pieces; ++p) {
            float x = grid(), y = grid();
            // Often start where an earlier piece started or ended, or one tolerance from it.
            if (!starts.empty() && pick(3) == 0) {
                const auto s = starts[static_cast<size_t>(pick(static_cast<int>(starts.size())))];
                x = s.first, y = s.second;
                if (pick(2) == 0) x += pick(2) ? tolerance : std::nextafter(tolerance, 0.0f);
            }
            starts.push_back({x, y});
            in.push_back(R(OpMove, x, y, -static_cast<float>(pick(3))));
            const int points = pick(8) == 0 ? 0 : 1 + pick(4);
            for (int k = 0; k < points; ++k) {
                x = grid(), y = grid();
                if (k + 1 == points && pick(4) == 0)
                    x = starts.back().first + 0.0005f,
                    y = starts.back().second; // closed
                if (k + 1 == points && pick(5) == 0 && starts.size() > 1) {
                    // Backwards onto an earlier start, at the tolerance or within a hair of it.
                    const auto s =
                        starts[static_cast<size_t>(pick(static_cast<int>(starts.size())))];
                    x = s.first + (pick(2) ? tolerance : 0.0f), y = s.second;
                }
                in.push_back(R(OpLine, x, y, 1));
            }
            if (!starts.empty()) starts.push_back({x, y});
        }
        if (seed % 25 == 0 && in.size() > 3) {
            in[static_cast<size_t>(pick(static_cast<int>(in.size())))].X = std::nanf("");
            in[static_cast<size_t>(pick(static_cast<int>(in.size())))].Y =
                std::numeric_limits<float>::infinity();
        }
        ExpectAsReference(in, tolerance, "seed " + std::to_string(seed));
        if (HasFatalFailure()) return;
    }
}

TEST_F(ChainingEquality, RealOffsetPiecesChainAsTheScanDid) {
    // The pieces the offset engine writes for letters of the shipped fonts and rings of many
    // points, into them and away from them.
    std::vector<Polyline> contours;
    for (auto [c, x] : {std::pair{'O', 0.0}, std::pair{'g', 25.0}, std::pair{'B', 45.0},
                        std::pair{'&', 70.0}, std::pair{'S', 95.0}})
        for (const Polyline& p : GlyphLoops("GOTHIC.HZE", c, x)) contours.push_back(p);
    FreeFontBuffers();
    for (int k = 0; k < 6; ++k) {
        std::vector<Pt> pts;
        const int n = 300 + 700 * k;
        for (int i = 0; i < n; ++i)
            pts.push_back(
                {130 + 30.0 * k + 12 * std::cos(2 * kPi * i / n), 12 * std::sin(2 * kPi * i / n)});
        contours.push_back(Closed(pts));
    }
    WriteRecords("RAW.TMP", RecordsOf(contours));
    CreateEmptyFile("CONT.TMP");
    OrientPathsAppend("RAW.TMP", "CONT.TMP", 0, false, true, NoProgress());
    ASSERT_EQ(ResultCode, 0);
    int compared = 0;
    for (auto [side, dt] : {std::pair<uint8_t, float>{0, 0.1f}, {0, 0.4f}, {1, 0.5f}, {1, 1.5f}}) {
        PendingErrorCode = Code(ErrorCode::None);
        const float dw = OffsetWorkDistanceNoBox(dt);
        OffsetContours("CONT.TMP", side, dw, kOffsetRoundStep20, kOffsetNoSharpCorners);
        ASSERT_EQ(PendingErrorCode, 0);
        WriteOffsetPaths("", "PIECES.TMP", side, dw, dt, 0, 1, -1, 1);
        const auto pieces = ReadRecords("PIECES.TMP");
        ASSERT_GT(pieces.size(), 100u);
        // As the offset wrote them, and in shuffled order so that the chains take far pieces.
        ExpectAsReference(pieces, dt, "offset " + std::to_string(dt));
        std::vector<std::vector<TVectorRecord>> spans;
        for (const TVectorRecord& rec : pieces) {
            if (rec.Op == OpMove || spans.empty()) spans.emplace_back();
            spans.back().push_back(rec);
        }
        std::shuffle(spans.begin(), spans.end(), std::mt19937(side * 100u + 7));
        std::vector<TVectorRecord> shuffled;
        for (const auto& span : spans) shuffled.insert(shuffled.end(), span.begin(), span.end());
        ExpectAsReference(shuffled, dt, "shuffled offset " + std::to_string(dt));
        ExpectAsReference(shuffled, dt / 20, "shuffled offset, small tolerance");
        compared += 3;
    }
    EXPECT_EQ(compared, 12);
}

class Reduction : public VecTest {
  protected:
    std::vector<TVectorRecord> Reduce(const std::vector<TVectorRecord>& in, float t,
                                      float scaleCode = -5, float multiplier = 1) {
        WriteRecords("IN.TMP", in);
        ReducePathPoints("IN.TMP", "OUT.TMP", "SCRATCH.TMP", 0, t, scaleCode, multiplier);
        return ReadRecords("OUT.TMP");
    }
};

TEST_F(Reduction, CollinearPointsGoCornersStay) {
    // A straight open line of 1000 points: start, one point and the closing point are left, too
    // few to write.
    std::vector<TVectorRecord> line = {R(OpMove, 0, 0)};
    for (int i = 1; i < 1000; ++i) line.push_back(R(OpLine, i * 0.1f, 0));
    EXPECT_TRUE(Reduce(line, 0.0001f).empty());

    // A square with 50 points on every side: its corners are left, closed on its start; the
    // move keeps its mark, tool records and 3D records are left out.
    std::vector<TVectorRecord> square = {R(OpMove, 0, 0, -1005)};
    const float corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int s = 0; s < 4; ++s)
        for (int i = 1; i <= 50; ++i) {
            const float t = i / 50.0f;
            square.push_back(R(OpLine, corners[s][0] + t * (corners[s + 1][0] - corners[s][0]),
                               corners[s][1] + t * (corners[s + 1][1] - corners[s][1])));
            if (s == 1 && i == 7) square.push_back(R(OpTool7, 99, 99, 99));
        }
    const auto out = Reduce(square, 0.0001f);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_TRUE(SameRecord(out[0], R(OpMove, 0, 0, -1005)));
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(out[i].Op, OpLine);
        EXPECT_EQ(+out[i].X, corners[i][0]) << i;
        EXPECT_EQ(+out[i].Y, corners[i][1]) << i;
    }
}

TEST_F(Reduction, AnEndNearTheStartIsMovedOntoIt) {
    const auto out = Reduce({R(OpMove, 0, 0), R(OpLine, 10, 0), R(OpLine, 10, 10), R(OpLine, 0, 10),
                             R(OpLine, 0, 0.003f)},
                            0.0001f);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_TRUE(SameRecord(out.back(), R(OpLine, 0, 0)));
}

TEST_F(Reduction, TheScaleDecidesWhatIsSmall) {
    // A rectangle 1000 x 100 with a dent of 0.0004 in its bottom edge. The tests measure in
    // units of the scale: at scale 1 the dent stays, at a fiftieth of the drawing's size (20) and
    // a hundredth (10) it goes, a two-hundredth (5) and five-hundredth (2) keep it unless the
    // multiplier makes the scale 20; scale code -5 takes no multiplier.
    const std::vector<TVectorRecord> dented = {R(OpMove, 0, 0),    R(OpLine, 500, -0.0004f),
                                               R(OpLine, 1000, 0), R(OpLine, 1000, 100),
                                               R(OpLine, 0, 100),  R(OpLine, 0, 0)};
    struct Case {
        float code, multiplier;
        size_t records;
    } cases[] = {{-5, 1, 6}, {-1, 1, 5},  {-2, 1, 5}, {-3, 1, 6},
                 {-4, 1, 6}, {-4, 10, 5}, {7, 20, 5}, {-5, 20, 6}};
    for (const Case& c : cases) {
        const auto out = Reduce(dented, 0.0001f, c.code, c.multiplier);
        EXPECT_EQ(out.size(), c.records) << c.code << " x " << c.multiplier;
        // Whatever the scale, the points come back where they were.
        for (const TVectorRecord& r : out)
            EXPECT_TRUE(std::fabs(r.Y) < 0.001f || std::fabs(r.Y - 100) < 0.0001f) << +r.Y;
    }
    // Scale code -6 copies the file byte for byte.
    WriteRecords("IN.TMP", dented);
    ReducePathPoints("IN.TMP", "OUT.TMP", "SCRATCH.TMP", 0, 0.0001f, -6, 1);
    EXPECT_EQ(ReadFile("OUT.TMP"), ReadFile("IN.TMP"));
}

TEST_F(Reduction, AMilledContourKeepsWithinTheBound) {
    // Circles of radius 1.2 and 40 flattened with chords that sag a tenth of a thousandth, in a
    // drawing 110 mm wide, reduced as the radius correction does (a fiftieth of the size, times
    // a working distance of 3). Without a bound that scale lets chords sag thousandths deep,
    // into the part beside a convex outline; with the bound every point of the input stays
    // within it of the reduced path.
    std::vector<TVectorRecord> in;
    std::vector<Pt> points;
    for (const auto& [cx, r] : {std::pair{5.0, 1.2}, std::pair{58.0, 40.0}}) {
        const int n = static_cast<int>(2 * kPi / (2 * std::acos(1 - 0.0001 / r))) + 1;
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * kPi * (i % n) / n;
            in.push_back(R(i == 0 ? OpMove : OpLine, static_cast<float>(cx + r * std::cos(a)),
                           static_cast<float>(r * std::sin(a))));
            points.push_back({in.back().X, in.back().Y});
        }
    }
    // And a square of 50 points a side, whose points in the sides go.
    const size_t circles = in.size();
    for (int i = 0; i <= 200; ++i) {
        const int side = (i % 200) / 50;
        const float t = static_cast<float>(i % 50) / 50;
        const float xs[5] = {100, 110, 110, 100, 100}, ys[5] = {0, 0, 10, 10, 0};
        in.push_back(R(i == 0 ? OpMove : OpLine, xs[side] + t * (xs[side + 1] - xs[side]),
                       ys[side] + t * (ys[side + 1] - ys[side])));
        points.push_back({in.back().X, in.back().Y});
    }
    const auto farthest = [&](const std::vector<TVectorRecord>& out) {
        const std::vector<Polyline> paths = PathsOf(out);
        EXPECT_EQ(paths.size(), 3u);
        double most = 0;
        for (const Pt& p : points) most = std::max(most, DistanceTo(p, paths));
        return most;
    };
    EXPECT_GT(farthest(Reduce(in, 0.0001f, -1, 3)), 0.001);
    WriteRecords("IN.TMP", in);
    ReducePathPoints("IN.TMP", "OUT.TMP", "SCRATCH.TMP", 0, 0.0001f, -1, 3, kMillingReductionBound);
    const auto bounded = ReadRecords("OUT.TMP");
    // Records hold floats: a few millionths.
    EXPECT_LE(farthest(bounded), kMillingReductionBound + 5e-6);
    EXPECT_LT(bounded.size(), circles + 10) << "the square's sides are still thinned";
}

// A closed zigzag round a circle: every point a corner.
std::vector<TVectorRecord> Zigzag(int n, double r, double amplitude) {
    std::vector<TVectorRecord> p;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * (i % n) / n, rr = r + (i % 2) * amplitude;
        p.push_back(R(i == 0 ? OpMove : OpLine, static_cast<float>(rr * std::cos(a)),
                      static_cast<float>(rr * std::sin(a))));
    }
    return p;
}

TEST_F(Reduction, LongPathsAreReducedUntilTheyFit) {
    // 40,000 corners, all held in memory, too many to write: the tolerance grows until fewer
    // than 32,767 records are left, which still follow the zigzag's band.
    auto out = Reduce(Zigzag(40000, 500, 0.05), 0.0001f);
    ASSERT_GE(out.size(), 4u);
    EXPECT_LE(out.size(), static_cast<size_t>(kMaxReducedRecords));
    for (const TVectorRecord& r : out) EXPECT_NEAR(std::hypot(r.X, r.Y), 500.025, 0.5);
    EXPECT_TRUE(SameRecord(out.back(), R(OpLine, out[0].X, out[0].Y)));

    // 60,000 points are more than memory holds: reduced through "VekAR2.TMP", which is gone
    // afterwards. A tool record inside the path is left out and does not shift its points.
    auto long60k = Zigzag(60000, 500, 0.02);
    long60k.insert(long60k.begin() + 30000, R(OpTool7, 9000, 9000, 1));
    out = Reduce(long60k, 0.0001f);
    ASSERT_GE(out.size(), 4u);
    EXPECT_LT(out.size(), static_cast<size_t>(kMaxReducedRecords) + 1);
    EXPECT_FALSE(Exists(kVekAR2));
    for (const TVectorRecord& r : out) EXPECT_NEAR(std::hypot(r.X, r.Y), 500.01, 0.5);
    const std::vector<Polyline> paths = PathsOf(out);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(SignedArea(paths[0]), kPi * 500 * 500, 0.01 * kPi * 500 * 500);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
