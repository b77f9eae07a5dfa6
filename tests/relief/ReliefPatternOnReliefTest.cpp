// Patterns laid onto a relief: the path lies on the surface within the tolerance (never below it
// by more), empty points never pull it down, flat stretches keep only their ends; the offset,
// drawing, duplicates, points off the relief and the cancel; and the zigzag join, whose links
// never cut below the surface.
#include "relief/machining/ReliefPatternOnRelief.h"
#include "relief/core/ReliefPathSampling.h"
#include "relief/machining/ToolOffset.h"
#include "tests/relief/ReliefPathFiles.h"
#include "tests/relief/ReliefTestFiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TRecordingPen final : public TPatternPen {
  public:
    void MoveTo(float x, float y) override { moves.push_back({x, y}); }
    void LineTo(float x, float y) override { lines.push_back({x, y}); }
    std::vector<std::pair<float, float>> moves, lines;
};

class PatternOnRelief : public SessionTest {
  protected:
    TNoProgress none;
    std::string At(const char* name) const { return Path(name).string(); }
    TReliefHeader WriteRelief(const TRows& rows) {
        WriteFile("R.TMR", ReliefBytes(rows));
        TReliefHeader h;
        EXPECT_TRUE(ReadReliefFileHeader(At("R.TMR"), h));
        return h;
    }
    TReliefHeader WriteFloatRelief(const TRows& rows) {
        std::vector<std::vector<float>> mm(rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (int16_t v : rows[r]) mm[r].push_back(float(v) * 0.01f);
        WriteFile("R.TMR", FloatReliefBytes(mm));
        TReliefHeader h;
        EXPECT_TRUE(ReadReliefFileHeader(At("R.TMR"), h));
        return h;
    }
    TReliefPathError Lay(const TRecords& pattern, const TReliefHeader& h, float zOffset,
                         float tolerance, float& largest, TProgress& progress,
                         TPatternPen* pen = nullptr) {
        WriteFile("PAT.TMP", RecordBytes(pattern));
        return PutPatternOnRelief(At("PAT.TMP"), At("SURF.TMP"), At("R.TMR"), h, zOffset, 0,
                                  largest, tolerance, false, progress, pen);
    }
    TRecords Surface() const { return RecordsOf(ReadFile("SURF.TMP")); }
};

// The distance from (x, y) to the segment a-b.
double SegmentDistance(double x, double y, std::pair<float, float> a, std::pair<float, float> b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.first) * dx + (y - a.second) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.first + t * dx), y - (a.second + t * dy));
}

// Every line of the path, walked densely: how far it lies above (negative) or below (positive)
// the surface at most, in both directions.
struct TDeviation {
    double Below = -1e9, Above = -1e9;
};
TDeviation Deviation(const TRecords& path, const TSurface& s) {
    TDeviation d;
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i].Op != OpLine3D || path[i - 1].Op != OpLine3D) continue;
        for (int k = 0; k <= 20; ++k) {
            const double f = k / 20.0;
            const double x = path[i - 1].X + (path[i].X - path[i - 1].X) * f;
            const double y = path[i - 1].Y + (path[i].Y - path[i - 1].Y) * f;
            const double z = path[i - 1].Z + (path[i].Z - path[i - 1].Z) * f;
            const double ref = s.Depth(x, y);
            if (std::isnan(ref)) continue;
            d.Below = std::max(d.Below, z - ref);
            d.Above = std::max(d.Above, ref - z);
        }
    }
    return d;
}

// The largest difference in depth between the path and the surface at the points where the
// pattern's segments are sampled (step apart along the longer axis): the samples left out of the
// path must lie within the tolerance of it.
double SampleDeviation(const TRecords& path, const TRecords& pattern, const TSurface& s,
                       float step) {
    double worst = 0;
    for (size_t j = 1; j < pattern.size(); ++j) {
        if (pattern[j].Op != OpLine) continue;
        const TVectorRecord a = pattern[j - 1], b = pattern[j];
        const float dx = std::fabs(b.X - a.X), dy = std::fabs(b.Y - a.Y);
        const int m = int(std::max(dx, dy) / step) + 1;
        for (int k = 1; k < m; ++k) {
            const float x = a.X + float(k) * (b.X - a.X) / float(m);
            const float y = a.Y + float(k) * (b.Y - a.Y) / float(m);
            double best = 1e9;
            for (size_t i = 1; i < path.size(); ++i) {
                const TVectorRecord p = path[i - 1], q = path[i];
                if (p.Op != OpLine3D || q.Op != OpLine3D) continue;
                if (SegmentDistance(x, y, {+p.X, +p.Y}, {+q.X, +q.Y}) > 1e-4) continue;
                const double len = std::hypot(q.X - p.X, q.Y - p.Y);
                const double t = len > 0 ? std::hypot(x - p.X, y - p.Y) / len : 0;
                best = std::min(best, std::fabs(p.Z + (q.Z - p.Z) * t - s.Depth(x, y)));
            }
            worst = std::max(worst, best);
        }
    }
    return worst;
}

TRows TiltedRows() {
    return MakeRows(21, 41, [](int r, int c) { return c * 20 + (20 - r) * 10; });
}

TEST_F(PatternOnRelief, PathLiesOnTheSurfaceWithinTheTolerance) {
    struct TCase {
        const char* name;
        TRows rows;
        bool asFloat;
    };
    const TCase cases[] = {
        {"plane", TiltedRows(), false},
        {"dome", Dome(21, 41), false},
        {"float dome", Dome(21, 41), true},
    };
    const float tolerance = 0.05f;
    TRecords pattern;
    for (float y : {-4.3f, -1.1f, 2.7f, 5.0f, 8.3f, 14.2f})
        AddPass(pattern, {{10.2f, y}, {29.7f, y}});
    AddPass(pattern, {{11.0f, -4.0f}, {28.5f, 13.5f}, {12.5f, 12.0f}});
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        const TReliefHeader h = t.asFloat ? WriteFloatRelief(t.rows) : WriteRelief(t.rows);
        float largest = -1;
        ASSERT_EQ(Lay(pattern, h, -1, tolerance, largest, none), TReliefPathError::None);
        const TRecords path = Surface();
        const TSurface s{t.rows};
        ASSERT_GT(path.size(), 14u);
        // Each pass a move at Z 0 over its first point, then lines on its pattern segments.
        size_t passes = 0;
        double deepest = 0;
        std::vector<std::pair<float, float>> pass;
        size_t pi = 0;
        for (size_t i = 0; i < path.size(); ++i) {
            const TVectorRecord& r = path[i];
            if (i > 0) {
                const TVectorRecord& q = path[i - 1];
                EXPECT_FALSE(q.Op == r.Op && +q.X == +r.X && +q.Y == +r.Y && +q.Z == +r.Z) << i;
            }
            if (r.Op == OpMove) {
                EXPECT_EQ(+r.Z, 0.0f);
                pass.clear();
                for (; pi < pattern.size(); ++pi) {
                    if (pattern[pi].Op == OpMove && !pass.empty()) break;
                    pass.push_back({+pattern[pi].X, +pattern[pi].Y});
                }
                ASSERT_EQ(+r.X, pass.front().first);
                ++passes;
                continue;
            }
            ASSERT_EQ(+r.Op, OpLine3D);
            // On the surface, or above it where the path climbs over a steep rise.
            EXPECT_LE(+r.Z, s.Depth(+r.X, +r.Y) + 1e-3) << +r.X << "," << +r.Y;
            double onPass = 1e9;
            for (size_t k = 1; k < pass.size(); ++k)
                onPass = std::min(onPass, SegmentDistance(r.X, r.Y, pass[k - 1], pass[k]));
            EXPECT_LT(onPass, 1e-4) << +r.X << "," << +r.Y;
            deepest = std::max(deepest, double(r.Z));
        }
        EXPECT_EQ(passes, 7u);
        EXPECT_NEAR(largest, deepest, 1e-3);
        // The end of every pattern segment is reached.
        for (const TVectorRecord& p : pattern)
            EXPECT_TRUE(std::any_of(path.begin(), path.end(),
                                    [&](const TVectorRecord& r) {
                                        return r.Op == OpLine3D && r.X == p.X && r.Y == p.Y;
                                    }))
                << p.X << "," << p.Y;
        EXPECT_LE(SampleDeviation(path, pattern, s, 0.5f), tolerance + 1e-3);
        // Walked densely, the path stays within the tolerance of its samples, and they within
        // the tolerance of the surface between them.
        EXPECT_LE(Deviation(path, s).Below, 2 * tolerance + 1e-3);
    }
}

// A vertical step in the offset surface (as a flat end mill or a ball leaves at a wall): passes
// across it, along the axes and slanted, never lie below the surface sampled densely along them,
// and keep to it on the flats either side.
TEST_F(PatternOnRelief, PassesOverAVerticalStepNeverCutIntoItsEdge) {
    struct TCase {
        const char* name;
        TRows rows;
    };
    const TCase cases[] = {
        // Flat end mill: the offset surface jumps 8 mm from one grid point to the next.
        {"flat", MakeRows(21, 41, [](int, int c) { return c < 20 ? 800 : 0; })},
        // Ball: a quarter circle of 0.5 mm radius over the edge, then the jump.
        {"ball", MakeRows(21, 41,
                          [](int, int c) {
                              const double x = (c - 19) * 0.5;
                              if (x <= 0) return 800;
                              if (x > 0.5) return 0;
                              return int(
                                  std::lround(750 + 100 * std::sqrt(std::max(0.0, 0.25 - x * x))));
                          })},
    };
    const float tolerance = 0.01f;
    TRecords pattern;
    AddPass(pattern, {{10.2f, 2.3f}, {29.7f, 2.3f}});
    AddPass(pattern, {{29.6f, 6.0f}, {10.4f, 6.0f}});
    AddPass(pattern, {{11.0f, -4.0f}, {28.5f, 13.5f}});
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        const TReliefHeader h = WriteRelief(t.rows);
        float largest = 0;
        ASSERT_EQ(Lay(pattern, h, -1, tolerance, largest, none), TReliefPathError::None);
        const TRecords path = Surface();
        const TSurface s{t.rows};
        const TDeviation d = Deviation(path, s);
        EXPECT_LE(d.Below, tolerance + 1e-3);
        // Both sides are reached: the path goes down to the low side.
        double deepest = 0;
        for (const TVectorRecord& r : path)
            if (r.Op == OpLine3D) deepest = std::max(deepest, double(r.Z));
        EXPECT_NEAR(deepest, s.Depth(29, 0), 1e-3);
    }
}

// Where a ball leaves a wall's edge or sits in the corner of two walls, its offset surface drops
// by the wall's height between two grid points; the line between them runs well below the
// surface there. With the exact offset beside the grid, no pass dips below the exact surface by
// more than the tolerance and the grid's rounding to steps, nor comes off the low ground.
TEST_F(PatternOnRelief, WithTheExactOffsetPassesNeverDipBelowItBetweenGridPoints) {
    // A block 3 mm high in a corner of the relief: two walls meet at column 20, row 10.
    const TRows rows = MakeRows(21, 41, [](int r, int c) { return c >= 20 && r >= 10 ? 300 : 0; });
    WriteFile("SRC.TMR", ReliefBytes(rows));
    TToolShape ball;
    ball.BallRadius = ball.CutterRadius = 1.5f;
    ASSERT_EQ(OffsetReliefForTool(At("SRC.TMR"), At("R.TMR"), kOffsetExact, ball, none),
              TToolOffsetError::None);
    TReliefHeader h;
    ASSERT_TRUE(ReadReliefFileHeader(At("R.TMR"), h));
    TToolOffsetSurface exact;
    ASSERT_EQ(exact.Load(At("SRC.TMR"), kOffsetExact, ball), TToolOffsetError::None);
    // At the grid points the exact surface is the grid's, but for its rounding to steps and the
    // 0.002 mm by which it counts the cutter wider (the NC program's rounding): a relief point on
    // the ball's rim lifts it by the ball's rise within that.
    TReliefGrid grid;
    ASSERT_EQ(LoadAnyReliefGrid(At("R.TMR"), grid), TReliefLoadError::None);
    const double rim = std::sqrt(2 * 1.5 * 0.002) / h.ZStep;
    for (int r = 0; r < h.Rows; ++r)
        for (int c = 0; c < h.Columns; ++c) {
            float height = 0;
            ASSERT_TRUE(exact.HeightAt(h.OriginX + c * h.PitchX,
                                       h.OriginY + (h.Rows - 1 - r) * h.PitchY, height));
            const double above = height - grid.Rows[size_t(r)][size_t(c)];
            EXPECT_GE(above, -0.5 - 1e-3);
            EXPECT_LE(above, 0.5 + rim + 1e-3);
        }

    TRecords pattern;
    for (float y = -4.1f; y < 5; y += 0.75f) AddPass(pattern, {{10.3f, y}, {29.8f, y}});
    AddPass(pattern, {{29.7f, -4.6f}, {10.2f, 4.9f}});
    AddPass(pattern, {{19.4f, -4.9f}, {29.9f, 2.1f}});
    WriteFile("PAT.TMP", RecordBytes(pattern));
    const float tolerance = 0.01f;
    // How far the path lies below the exact surface at most, walked densely.
    auto deepestBelow = [&] {
        double worst = -1e9;
        const TRecords path = Surface();
        for (size_t i = 1; i < path.size(); ++i) {
            if (path[i].Op != OpLine3D || path[i - 1].Op != OpLine3D) continue;
            for (int k = 0; k <= 40; ++k) {
                const float f = float(k) / 40;
                const float x = path[i - 1].X + (path[i].X - path[i - 1].X) * f;
                const float y = path[i - 1].Y + (path[i].Y - path[i - 1].Y) * f;
                const float z = path[i - 1].Z + (path[i].Z - path[i - 1].Z) * f;
                float height = 0;
                if (!exact.HeightAt(x, y, height)) continue;
                worst = std::max(worst, double(z - ReliefHeightDepth(h, false, height)));
            }
        }
        return worst;
    };
    float largest = 0;
    for (const bool withExact : {false, true}) {
        SCOPED_TRACE(withExact ? "with the exact offset" : "the grid alone");
        ASSERT_EQ(PutPatternOnRelief(At("PAT.TMP"), At("SURF.TMP"), At("R.TMR"), h, -1, 0, largest,
                                     tolerance, false, none, nullptr, withExact ? &exact : nullptr),
                  TReliefPathError::None);
        const double below = deepestBelow();
        if (withExact)
            EXPECT_LE(below, tolerance + h.ZStep + 1e-4);
        else
            EXPECT_GT(below, 0.1); // what the grid alone loses: the case is a real one
        // The low ground beside the block is reached.
        EXPECT_NEAR(largest, 3.0, 1e-3);
    }
}

TEST_F(PatternOnRelief, APlaneKeepsOnlyTheEndsOfEachSegment) {
    const TReliefHeader h = WriteRelief(TiltedRows());
    TRecords pattern;
    AddPass(pattern, {{10.5f, -4.0f}, {29.0f, 12.0f}, {11.0f, 13.0f}});
    float largest = 0;
    ASSERT_EQ(Lay(pattern, h, -1, 0.001f, largest, none), TReliefPathError::None);
    const TRecords path = Surface();
    ASSERT_EQ(path.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(+path[i].X, +pattern[i - 1].X);
        EXPECT_EQ(+path[i].Y, +pattern[i - 1].Y);
    }
}

TEST_F(PatternOnRelief, EmptyPointsNeverPullThePathDown) {
    TRows rows = TiltedRows();
    for (int r = 7; r <= 13; ++r)
        for (int c = 14; c <= 26; ++c) rows[size_t(r)][size_t(c)] = E;
    const TReliefHeader h = WriteRelief(rows);
    TRecords pattern;
    AddPass(pattern, {{10.3f, 5.0f}, {29.6f, 5.0f}});
    AddPass(pattern, {{20.0f, -4.5f}, {20.0f, 14.5f}});
    float largest = 0;
    ASSERT_EQ(Lay(pattern, h, -1, 0.01f, largest, none), TReliefPathError::None);
    const TSurface s{TiltedRows()};
    const double deepestReal = s.Depth(10, -5);
    EXPECT_LE(largest, deepestReal + 1e-3);
    int overHole = 0;
    for (const TVectorRecord& r : Surface()) {
        if (r.Op != OpLine3D) continue;
        EXPECT_LE(+r.Z, deepestReal + 1e-3) << +r.X << "," << +r.Y;
        const double c = (r.X - 10) / 0.5, up = (r.Y + 5) / 1.0;
        const bool inside = c > 14 && c < 26 && up > 20 - 13 && up < 20 - 7;
        if (inside) {
            EXPECT_EQ(+r.Z, 0.0f) << +r.X << "," << +r.Y;
            ++overHole;
        }
        // Away from the hole the path never goes below the surface (it rises straight up
        // before crossing into the hole).
        if (c < 13 || c > 27 || up < 20 - 14 || up > 20 - 6)
            EXPECT_LE(+r.Z, s.Depth(+r.X, +r.Y) + 1e-3);
    }
    EXPECT_GT(overHole, 0);
}

TEST_F(PatternOnRelief, PointsOffTheReliefAreAtDepthZeroAndTheEdgesBelongToIt) {
    const TReliefHeader h = WriteRelief(TiltedRows());
    const TSurface s{TiltedRows()};
    struct TCase {
        float x, y, dx, dy;
        bool inside;
    };
    const TCase cases[] = {
        {5.0f, 3.0f, 0.1f, 0, false},   {31.0f, 3.0f, 0.1f, 0, false},
        {15.0f, -6.0f, 0, 0.1f, false}, {15.0f, 15.5f, 0, 0.1f, false},
        {30.0f, 3.0f, -0.1f, 0, true},  // the last column
        {15.0f, 15.0f, 0, -0.1f, true}, // the top row
        {30.0f, 15.0f, -0.1f, 0, true}, {10.0f, -5.0f, 0.1f, 0, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
        TRecords pattern;
        AddPass(pattern, {{t.x, t.y}, {t.x + t.dx, t.y + t.dy}});
        float largest = -1;
        ASSERT_EQ(Lay(pattern, h, -1, 0.01f, largest, none), TReliefPathError::None);
        const TRecords path = Surface();
        ASSERT_EQ(path.size(), 3u); // shorter than a sample step: its end only
        for (size_t i = 1; i < 3; ++i) {
            if (t.inside)
                EXPECT_NEAR(+path[i].Z, s.Depth(+path[i].X, +path[i].Y), 1e-3);
            else
                EXPECT_EQ(+path[i].Z, 0.0f);
        }
        if (!t.inside) EXPECT_EQ(largest, 0.0f);
        if (t.inside) EXPECT_NEAR(largest, std::max(+path[1].Z, +path[2].Z), 1e-6);
    }
}

TEST_F(PatternOnRelief, TheOffsetIsTakenFromEveryDepthAndSwitchesTheDrawing) {
    const TReliefHeader h = WriteRelief(Dome(21, 41));
    TRecords pattern;
    AddPass(pattern, {{10.5f, 5.0f}, {29.5f, 5.0f}, {29.5f, 7.0f}});
    AddPass(pattern, {{12.0f, -3.0f}, {25.0f, 10.0f}});
    float largest = 0;
    TRecordingPen quiet, drawn;
    ASSERT_EQ(Lay(pattern, h, -1, 0.02f, largest, none, &quiet), TReliefPathError::None);
    const TRecords plain = Surface();
    ASSERT_EQ(Lay(pattern, h, 0.5f, 0.02f, largest, none, &drawn), TReliefPathError::None);
    const TRecords offset = Surface();
    ASSERT_EQ(plain.size(), offset.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(+plain[i].X, +offset[i].X);
        EXPECT_EQ(+plain[i].Y, +offset[i].Y);
        if (plain[i].Op == OpLine3D) EXPECT_NEAR(+plain[i].Z - +offset[i].Z, 0.5, 1e-5);
    }
    EXPECT_TRUE(quiet.moves.empty() && quiet.lines.empty());
    ASSERT_EQ(drawn.moves.size(), 2u);
    EXPECT_EQ(drawn.moves[1], std::make_pair(12.0f, -3.0f));
    ASSERT_EQ(drawn.lines.size(), 3u);
    EXPECT_EQ(drawn.lines[1], std::make_pair(29.5f, 7.0f));
}

TEST_F(PatternOnRelief, LongPatternsAreLaidToTheEndInBlocks) {
    for (bool asFloat : {false, true}) {
        SCOPED_TRACE(asFloat ? "float" : "int16");
        const TReliefHeader h =
            asFloat ? WriteFloatRelief(Dome(21, 41)) : WriteRelief(Dome(21, 41));
        TRecords pattern;
        pattern.push_back({OpMove, 10.5f, 0.0f, 0});
        for (int i = 1; i < 6000; ++i)
            pattern.push_back({OpLine, 10.5f + float(i) * 0.003f, i % 2 ? 1.0f : 0.0f, 0});
        float largest = 0;
        ASSERT_EQ(Lay(pattern, h, -1, 0.01f, largest, none), TReliefPathError::None);
        const TRecords path = Surface();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(+path.back().X, +pattern.back().X);
        EXPECT_EQ(+path.back().Y, +pattern.back().Y);

        // A cancel after the first block keeps what that block gave and stops.
        TStopAt stop(1);
        EXPECT_EQ(Lay(pattern, h, -1, 0.01f, largest, stop), TReliefPathError::Cancelled);
        const TRecords part = Surface();
        ASSERT_FALSE(part.empty());
        const size_t block = asFloat ? 2000 : 5000;
        EXPECT_EQ(+part.back().X, +pattern[block - 1].X);
        EXPECT_EQ(stop.Asks(), 1);
    }
}

TEST_F(PatternOnRelief, MissingFilesAreNamed) {
    const TReliefHeader h = WriteRelief(TiltedRows());
    float largest = 0;
    EXPECT_EQ(PutPatternOnRelief(At("NONE.TMP"), At("SURF.TMP"), At("R.TMR"), h, -1, 0, largest,
                                 0.01f, false, none),
              TReliefPathError::Missing);
    ASSERT_TRUE(std::filesystem::exists(Path("SURF.TMP")));
    EXPECT_EQ(std::filesystem::file_size(Path("SURF.TMP")), 0u);
    TRecords pattern;
    AddPass(pattern, {{12, 3}, {20, 3}});
    WriteFile("PAT.TMP", RecordBytes(pattern));
    EXPECT_EQ(PutPatternOnRelief(At("PAT.TMP"), At("SURF.TMP"), At("NONE.TMR"), h, -1, 0, largest,
                                 0.01f, false, none),
              TReliefPathError::NoRelief);
}

// ---- The zigzag join ----------------------------------------------------------------------------

class ZigzagJoin : public PatternOnRelief {
  protected:
    TRecords Join(const TRecords& path, const TReliefHeader& h, bool withRelief) {
        WriteFile("SURF.TMP", RecordBytes(path));
        EXPECT_EQ(JoinPassesZigzag(At("SURF.TMP"), withRelief ? At("R.TMR") : std::string(), h, -1,
                                   0, false, none),
                  TReliefPathError::None);
        EXPECT_FALSE(std::filesystem::exists(Path("SURF.BAK")));
        return Surface();
    }
};

TEST_F(ZigzagJoin, PassesAlternateAndLoseTheirStartMoves) {
    const TReliefHeader h = WriteRelief(Constant(21, 41, 300)); // depth 0 everywhere
    auto rec = [](uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0}; };
    const TRecords path = {
        rec(OpMove, 11, 0),   rec(OpLine3D, 11, 0), rec(OpLine3D, 20, 0), // A
        rec(OpMove, 11, 1),   rec(OpLine3D, 11, 1), rec(OpLine3D, 20, 1), // B
        rec(157, 1, 2),                                                   // passes at once
        rec(OpMove, 11, 2),   rec(OpLine3D, 11, 2), rec(OpLine3D, 20, 2), // C
        rec(OpMove, 11, 3),                                               // D: start only
        rec(OpMove, 11, 4),                                               // E: start only
        rec(OpMove, 11, 5),   rec(OpLine3D, 11, 5), rec(OpLine3D, 20, 5), // F
        rec(OpToolEnd, 0, 0),
    };
    const TRecords expected = {
        rec(OpMove, 11, 0),
        rec(OpLine3D, 11, 0),
        rec(OpLine3D, 20, 0), // A whole
        rec(157, 1, 2),       // B still pending
        rec(OpLine3D, 20, 1),
        rec(OpLine3D, 11, 1), // B reversed
        rec(OpLine3D, 11, 2),
        rec(OpLine3D, 20, 2), // C forward
        rec(OpLine3D, 11, 3), // D as one line
                              // E nothing
        rec(OpLine3D, 20, 5),
        rec(OpLine3D, 11, 5), // F reversed
        rec(OpToolEnd, 0, 0),
    };
    const TRecords joined = Join(path, h, true);
    ASSERT_EQ(joined.size(), expected.size());
    for (size_t i = 0; i < joined.size(); ++i) {
        EXPECT_EQ(+joined[i].Op, +expected[i].Op) << i;
        EXPECT_EQ(+joined[i].X, +expected[i].X) << i;
        EXPECT_EQ(+joined[i].Y, +expected[i].Y) << i;
    }
}

TEST_F(ZigzagJoin, LinksNeverCutBelowTheSurface) {
    // A ridge along y = 5 between valleys: passes on either side, deep in the valleys.
    const TRows ridge = MakeRows(21, 41, [](int r, int) {
        const double y = -5 + (20 - r);
        return int(std::max(0.0, 1000 - std::fabs(y - 5) * 250));
    });
    const TReliefHeader h = WriteRelief(ridge);
    TRecords pattern;
    for (float y : {0.5f, 9.5f, 0.0f}) AddPass(pattern, {{11.0f, y}, {29.0f, y}});
    float largest = 0;
    ASSERT_EQ(Lay(pattern, h, -1, 0.01f, largest, none), TReliefPathError::None);
    const TRecords laid = Surface();
    const TSurface s{ridge};
    const TRecords joined = Join(laid, h, true);
    ASSERT_EQ(std::count_if(joined.begin(), joined.end(),
                            [](const TVectorRecord& r) { return r.Op == OpMove; }),
              1);
    // One continuous path, every line of it on or above the surface, the links included.
    const TDeviation d = Deviation(joined, s);
    EXPECT_LE(d.Below, 0.01);
    // The links climb over the ridge.
    EXPECT_TRUE(std::any_of(joined.begin(), joined.end(), [](const TVectorRecord& r) {
        return std::fabs(r.Y - 5) < 0.6 && r.Z < 1;
    }));

    // Without the relief to judge by, each link is lifted.
    const TRecords lifted = Join(laid, h, false);
    size_t moves = 0;
    for (size_t i = 0; i < lifted.size(); ++i)
        if (lifted[i].Op == OpMove) {
            ++moves;
            EXPECT_EQ(+lifted[i].Z, 0.0f);
        }
    EXPECT_EQ(moves, 3u);
    EXPECT_LE(Deviation(lifted, s).Below, 0.01);
}

TEST_F(ZigzagJoin, LinksOverADomeStayAboveIt) {
    // Passes along x ending on the dome's flanks: a straight link between two pass ends runs
    // under the dome's curved side.
    const TReliefHeader h = WriteRelief(Dome(21, 41));
    TRecords pattern;
    for (int i = 0; i < 9; ++i) {
        const float y = -3.0f + 2.0f * float(i);
        AddPass(pattern, {{12.0f, y}, {28.0f, y}});
    }
    float largest = 0;
    ASSERT_EQ(Lay(pattern, h, 0.2f, 0.01f, largest, none), TReliefPathError::None);
    ASSERT_EQ(JoinPassesZigzag(At("SURF.TMP"), At("R.TMR"), h, 0.2f, 0, false, none),
              TReliefPathError::None);
    const TRecords joined = Surface();
    TSurface s{Dome(21, 41)};
    // The links: every line that changes y, walked densely, against the surface less the offset.
    TRecords links;
    size_t count = 0;
    for (size_t i = 1; i < joined.size(); ++i)
        if (joined[i].Op == OpLine3D && joined[i - 1].Op == OpLine3D &&
            joined[i].Y != joined[i - 1].Y) {
            TVectorRecord a = joined[i - 1], b = joined[i];
            a.Z += 0.2f, b.Z += 0.2f;
            links.insert(links.end(), {a, b, TVectorRecord{OpMove, 0, 0, 0}});
            ++count;
        }
    EXPECT_GE(count, 8u);
    EXPECT_LE(Deviation(links, s).Below, 1e-4);
}

TEST_F(ZigzagJoin, AMissingPathIsNamed) {
    const TReliefHeader h = WriteRelief(TiltedRows());
    EXPECT_EQ(JoinPassesZigzag(At("NONE.TMP"), At("R.TMR"), h, -1, 0, false, none),
              TReliefPathError::Missing);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
