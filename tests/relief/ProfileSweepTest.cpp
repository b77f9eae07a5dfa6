// The profile sweep checked geometrically: every point of a square path's bands holds the profile
// at its distance from the path, for a ridge (by maximum) and a groove (by minimum); caps at the
// inner corners and, with round ends, at the ends; short segments; the peak taken off; the band
// scan's shift at a corner; the vector file sweep path by path, in parts and after a cancel.
#include "relief/generators/ProfileSweep.h"

#include "relief/core/GeneratorInput.h"
#include "relief/generators/ToolStamping.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/PlainInstructions.h"
#include "tests/support/TestProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.001f;
constexpr float kPitch = 0.1f;

TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns, float pitch = kPitch) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, pitch, pitch, kZStep, 0, 0,
                      0, "grid");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * size_t(columns), E);
    return g;
}

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) {
    return {op, x, y, z};
}

// A profile through the points (distance, height).
TProfileCurve Profile(std::initializer_list<std::pair<float, float>> points) {
    std::vector<TH2RRecord> p;
    for (auto [x, y] : points) p.push_back({OpLine, x, y});
    TProfileCurve c;
    BuildProfileCurve(p, c);
    return c;
}

// A cone (ridge) falling from 1 to 0 over 2 mm, and a V groove rising from -1 to 0.
const TProfileCurve& Ridge() {
    static const TProfileCurve c = Profile({{0, 1}, {2, 0}});
    return c;
}
const TProfileCurve& Groove() {
    static const TProfileCurve c = Profile({{0, -1}, {2, 0}});
    return c;
}

double SegmentDistance(double px, double py, const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double t = std::clamp(((px - a.X) * dx + (py - a.Y) * dy) / (dx * dx + dy * dy), 0., 1.);
    return std::hypot(px - a.X - t * dx, py - a.Y - t * dy);
}

double PathDistance(double px, double py, const std::vector<TVectorRecord>& path) {
    double d = 1e9;
    for (size_t i = 1; i < path.size(); ++i)
        d = std::min(d, SegmentDistance(px, py, path[i - 1], path[i]));
    return d;
}

double Height(const TGeneratorGrid& g, double x, double y) {
    const int16_t v = g.Row(int32_t(std::lround(y / kPitch)))[std::lround(x / kPitch)];
    return v == E ? NAN : v * double(kZStep);
}

// A closed 10 mm square from (5, 5), anticlockwise.
std::vector<TVectorRecord> Square() {
    return {Rec(OpMove, 5, 5), Rec(OpLine, 15, 5), Rec(OpLine, 15, 15), Rec(OpLine, 5, 15),
            Rec(OpLine, 5, 5)};
}

// Every grid point: within the reach (less a scan line's shift) it holds the profile at its
// distance from the path, unless excluded; beyond the reach and a column it stays empty.
void ExpectProfileAlongPath(const TGeneratorGrid& g, const std::vector<TVectorRecord>& path,
                            double top, const std::function<bool(double, double)>& uncovered) {
    int checked = 0;
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double x = c * double(kPitch), y = r * double(kPitch);
            const double d = PathDistance(x, y, path);
            const int16_t v = g.Row(r)[c];
            if (uncovered(x, y) || d > 2 + 1.5 * kPitch) {
                EXPECT_EQ(v, E) << x << " " << y;
            } else if (d < 2 - 0.05) {
                ++checked;
                // Slope 0.5: a scan line raised by up to three twentieths of a row moves a
                // point's distance by no more than that.
                const double expected = std::copysign(1.0, top) * (std::fabs(top) - d / 2);
                ASSERT_NE(v, E) << x << " " << y;
                EXPECT_NEAR(v * double(kZStep), expected, 0.5 * 0.015 + 0.002) << x << " " << y;
            }
        }
    EXPECT_GT(checked, 2000);
}

TEST(ProfileSweep, ASquarePathAsARidgeAndAsAGrooveHoldsTheProfileAtEveryPointsDistance) {
    const std::vector<TVectorRecord> square = Square();
    // Beyond the start point, outside both of its segments: no cap there when the ends are flat.
    auto beyondStart = [](double x, double y) {
        return x < 5 - 0.05 && y < 5 - 0.05 && std::hypot(x - 5, y - 5) > 0.1;
    };
    struct Case {
        const TProfileCurve* Curve;
        double Top;
        bool MinMode;
    } cases[] = {{&Ridge(), 1, false}, {&Groove(), -1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Top);
        TGeneratorGrid g = EmptyGrid(200, 200);
        const TSweepSettings s = ProfileSweepSettings(*k.Curve, false, 0, false);
        EXPECT_EQ(s.MinMode, k.MinMode);
        EXPECT_EQ(SweepSpverlProfile(square.data(), int32_t(square.size()), *k.Curve, false, 0,
                                     false, g, NoProgress()),
                  TSweepEnd::Done);
        ExpectProfileAlongPath(g, square, k.Top, beyondStart);
        // The three inner corners are capped: outside them the height is the profile at the
        // distance from the corner.
        for (auto [x, y] : {std::pair{16.0, 4.0}, {16.0, 16.0}, {4.0, 16.0}})
            EXPECT_NEAR(Height(g, x, y), k.Top * (1 - std::sqrt(2.0) / 2), 0.01);
        EXPECT_TRUE(std::isnan(Height(g, 4, 4)));
    }
}

TEST(ProfileSweep, RoundEndsCapBothEndsOfAnOpenPathAndFlatEndsStopAtThem) {
    const std::vector<TVectorRecord> line{Rec(OpMove, 5, 10), Rec(OpLine, 15, 10)};
    for (bool round : {false, true}) {
        SCOPED_TRACE(round);
        TGeneratorGrid g = EmptyGrid(200, 200);
        SweepSpverlProfile(line.data(), 2, Ridge(), round, 0, false, g, NoProgress());
        auto beyondEnds = [round](double x, double) {
            return !round && (x < 5 - 0.05 || x > 15 + 0.05);
        };
        ExpectProfileAlongPath(g, line, 1, beyondEnds);
    }
}

TEST(ProfileSweep, ASegmentNoLongerThanAPitchDrawsOnlyItsDueCapAtTheHigherZ) {
    const std::vector<TVectorRecord> path{Rec(OpMove, 10, 10), Rec(OpLine3D, 10.05f, 10, 0.5f)};
    for (bool round : {false, true}) {
        TGeneratorGrid g = EmptyGrid(200, 200);
        SweepSpverlProfile(path.data(), 2, Ridge(), round, 0, false, g, NoProgress());
        if (!round) {
            EXPECT_TRUE(
                std::all_of(g.Cells.begin(), g.Cells.end(), [](int16_t v) { return v == E; }));
            continue;
        }
        // A dome around the start point, raised by the end's Z (the start disc of Z 0 lies below).
        for (auto [x, y] : {std::pair{10.0, 10.0}, {11.0, 10.0}, {10.0, 8.5}})
            EXPECT_NEAR(Height(g, x, y), 0.5 + 1 - std::hypot(x - 10, y - 10) / 2, 0.01);
        EXPECT_TRUE(std::isnan(Height(g, 12.5, 10)));
    }
}

// The sweep drawn part by part in record order: every band with its cap stamped at once.
TGeneratorGrid SweptPartByPart(const std::vector<TVectorRecord>& path, const TProfileCurve& curve,
                               const TSweepSettings& s, TGeneratorGrid g) {
    bool have = false;
    TVectorRecord previous{};
    for (size_t i = 0; i < path.size(); ++i) {
        TVectorRecord r = path[i];
        if (r.Op == OpLine || r.Op == OpMove) r.Z = 0;
        if (have && (r.Op == OpLine || r.Op == OpLine3D)) {
            if (previous.Op == OpMove && s.RoundEnds && !SamePointXYAlt(previous, r))
                StampProfileDisc(previous, curve, s, g);
            const bool capEnd =
                i + 1 < path.size() && path[i + 1].Op == OpLine ? true : s.RoundEnds;
            SweepProfileSegment(previous, r, capEnd, curve, s, g);
        }
        previous = r, have = true;
    }
    return g;
}

TEST(ProfileSweep, ThePathsCapsGiveWhatStampingEachInTurnGives) {
    // A dense self-crossing course whose Z rises and falls along it (caps 0.03 to 0.08 mm apart,
    // most of each covered by its neighbours), a plain line stretch, a short segment, and a
    // second path from a move.
    std::vector<TVectorRecord> path{Rec(OpMove, 7.5f, 7.5f)};
    for (int k = 1; k <= 900; ++k) {
        const double t = 2 * 3.14159265358979 * k / 900;
        const float x = float(7.5 + 6 * std::sin(3 * t)),
                    y = float(7.5 + 6 * std::sin(4 * t + 0.3));
        path.push_back(k > 300 && k < 340 ? Rec(OpLine, x, y)
                                          : Rec(OpLine3D, x, y, float(0.4 * std::sin(9 * t))));
    }
    path.push_back(Rec(OpLine3D, path.back().X + 0.02f, path.back().Y, 0.7f));
    path.push_back(Rec(OpMove, 2, 12));
    path.push_back(Rec(OpLine3D, 6, 13, 0.2f));
    path.push_back(Rec(OpLine, 9, 12.5f));
    // A round profile, one that falls and rises again (not steadily falling), a groove (the
    // lower value kept), each with and without round ends, the peak taken off and an offset.
    TProfileCurve round;
    round.Length = 1, round.Step = 1.0f / float(kProfileSamples - 1), round.EndHeight = 0;
    for (int i = 0; i < kProfileSamples; ++i) {
        const float d = float(i) * round.Step;
        round.Samples[size_t(i)] = std::sqrt(std::max(1 - d * d, 0.0f));
    }
    const TProfileCurve wavy = Profile({{0, 0.6f}, {0.4f, 0.1f}, {0.8f, 0.5f}, {1.2f, 0}});
    struct TCase {
        bool RoundEnds, PeakOff;
        float Offset;
    };
    const TCase cases[] = {{true, false, 0}, {false, true, 0.3f}, {true, true, 0}};
    const std::vector<const TProfileCurve*> curves{&round, &wavy, &Groove()};
    int raised = 0;
    InEveryInstructionSet([&] {
        for (const TProfileCurve* curve : curves)
            for (const TCase& c : cases) {
                SCOPED_TRACE(testing::Message() << (curve == &round  ? "round"
                                                    : curve == &wavy ? "wavy"
                                                                     : "groove")
                                                << c.RoundEnds << c.PeakOff << c.Offset);
                const TSweepSettings s =
                    ProfileSweepSettings(*curve, c.RoundEnds, c.Offset, c.PeakOff);
                const TGeneratorGrid empty = EmptyGrid(300, 310, 0.05f);
                TGeneratorGrid g = empty;
                ASSERT_EQ(SweepProfileAlongPath(path.data(), int32_t(path.size()), *curve, s, g,
                                                NoProgress()),
                          TSweepEnd::Done);
                ASSERT_EQ(g.Cells, SweptPartByPart(path, *curve, s, empty).Cells);
                raised += int(std::count_if(g.Cells.begin(), g.Cells.end(),
                                            [](int16_t v) { return v != E; }));
            }
    });
    EXPECT_GT(raised, 9 * 20000);
}

TEST(ProfileSweep, CapsOverTheGridsBordersGiveWhatStampingEachInTurnGives) {
    // A course wandering over all four borders of a grid whose row length is no multiple of four
    // or eight (the last points of a row, and the last row, reached by caps cut off there).
    std::vector<TVectorRecord> path{Rec(OpMove, -0.3f, -0.2f)};
    for (int k = 1; k <= 400; ++k) {
        const double t = 2 * 3.14159265358979 * k / 400;
        path.push_back(Rec(OpLine3D, float(1.8 + 2.3 * std::sin(5 * t)),
                           float(1.5 + 1.9 * std::sin(7 * t + 0.4)),
                           float(0.3 * std::sin(11 * t))));
    }
    TProfileCurve round;
    round.Length = 0.6f, round.Step = 0.6f / float(kProfileSamples - 1), round.EndHeight = 0;
    for (int i = 0; i < kProfileSamples; ++i) {
        const float d = float(i) * round.Step;
        round.Samples[size_t(i)] = std::sqrt(std::max(0.36f - d * d, 0.0f));
    }
    InEveryInstructionSet([&] {
        for (const float offset : {0.0f, 0.2f}) {
            SCOPED_TRACE(offset);
            const TSweepSettings s = ProfileSweepSettings(round, true, offset, false);
            const TGeneratorGrid empty = EmptyGrid(61, 73, 0.05f);
            TGeneratorGrid g = empty;
            ASSERT_EQ(
                SweepProfileAlongPath(path.data(), int32_t(path.size()), round, s, g, NoProgress()),
                TSweepEnd::Done);
            ASSERT_EQ(g.Cells, SweptPartByPart(path, round, s, empty).Cells);
            // Every border is drawn on.
            auto drawn = [&](int32_t r, int32_t c) {
                return g.Cells[size_t(r) * 73 + size_t(c)] != E;
            };
            int32_t left = 0, right = 0, bottom = 0, top = 0;
            for (int32_t r = 0; r < 61; ++r) left += drawn(r, 0), right += drawn(r, 72);
            for (int32_t c = 0; c < 73; ++c) bottom += drawn(0, c), top += drawn(60, c);
            EXPECT_GT(std::min({left, right, bottom, top}), 10);
        }
    });
}

TEST(ProfileSweep, TakingThePeakOffPutsItOnThePathZAndLeavesTheLowSurroundingsUnwritten) {
    const std::vector<TVectorRecord> line{Rec(OpMove, 5, 10), Rec(OpLine3D, 15, 10, 0.75f)};
    TGeneratorGrid g = EmptyGrid(200, 200);
    const TSweepSettings s = ProfileSweepSettings(Ridge(), false, 0, true);
    EXPECT_NEAR(s.MaxSample, 1, 0.001); // the largest sample, a step beside the peak
    SweepProfileAlongPath(line.data(), 2, Ridge(), s, g, NoProgress());
    // Z runs from 0 (the move) to 0.75; the peak lies on it, and where Z - 1 + profile <= 0.0005
    // nothing is written.
    for (double x : {6.0, 10.0, 14.0}) {
        const double z = 0.75 * (x - 5) / 10;
        EXPECT_NEAR(Height(g, x, 10), z, 0.002) << x;
        for (double d : {0.4, 1.0, 1.6}) {
            const double h = z - d / 2;
            if (h > 0.01)
                EXPECT_NEAR(Height(g, x, 10 + d), h, 0.01) << x << " " << d;
            else if (h < -0.01)
                EXPECT_TRUE(std::isnan(Height(g, x, 10 + d))) << x << " " << d;
        }
    }
}

TEST(ProfileSweep, AScanLineThroughACornerMovesUpAndTheRowsBelowKeepTheShift) {
    TReliefHeader h;
    BuildReliefHeader(h, 20, 20, 0, 0, 0.5f, 0.5f, kZStep, 0, 0, 0, "grid");
    // A diamond whose top and bottom corners lie on rows.
    const float cx[4] = {5, 7, 5, 3}, cy[4] = {2, 4, 6, 4};
    std::vector<float> ys;
    ScanSweepBand(h, cx, cy, [&](float y, double left, double right) {
        ys.push_back(y);
        // Both crossings lie on the diamond's outline |x - 5| + |y - 4| = 2.
        EXPECT_NEAR(std::fabs(left - 5) + std::fabs(y - 4), 2, 1e-4);
        EXPECT_NEAR(std::fabs(right - 5) + std::fabs(y - 4), 2, 1e-4);
        EXPECT_LT(left, right);
    });
    // The top line through the corner moved above it and was left; the lines below keep that
    // shift: each lies a twentieth of a pitch above its row.
    ASSERT_GE(ys.size(), 3u);
    for (size_t i = 0; i < ys.size(); ++i) {
        EXPECT_NEAR(ys[i] - 0.5 * std::floor(ys[i] / 0.5), 0.025, 1e-4);
        if (i > 0) EXPECT_NEAR(ys[i - 1] - ys[i], 0.5, 0.2);
    }
    EXPECT_GT(ys.front(), 5.5f);
    EXPECT_LT(ys.front(), 6.0f);
}

class ProfileSweepFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("vumo-sweep-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string File(const std::vector<TVectorRecord>& records) {
        const std::string f = (dir_ / "path.tmp").string();
        EXPECT_TRUE(WriteSelectionFile(f, records.data(), int32_t(records.size())));
        return f;
    }
    std::filesystem::path dir_;
};

TEST_F(ProfileSweepFile, AFileSweepsPathByPathAsTheRecordsDoAndAPathInPartsAsWhole) {
    // Two squares, the second joined to the first by a pen-up mark, and a zigzag of lines with Z.
    std::vector<TVectorRecord> records = Square();
    std::vector<TVectorRecord> marked = records, split = records;
    const float z[] = {0.2f, 0.4f, 0.1f, 0.3f, 0.5f, 0.0f};
    for (int i = 0; i < 6; ++i) {
        const TVectorRecord r = Rec(i == 0 ? OpMove : OpLine3D, 2.0f + 3 * i, i % 2 ? 3 : 17, z[i]);
        split.push_back(r);
        marked.push_back(i == 0 ? Rec(OpLine, r.X, r.Y, -10000) : r);
        records.push_back(r);
    }
    for (bool round : {false, true}) {
        for (const TProfileCurve* curve : {&Ridge(), &Groove()}) {
            TGeneratorGrid whole = EmptyGrid(200, 200);
            SweepSpverlProfile(split.data(), int32_t(split.size()), *curve, round, 0.25f, false,
                               whole, NoProgress());
            for (int32_t cap : {kSweepPathRecords, 3, 2}) {
                TGeneratorGrid g = EmptyGrid(200, 200);
                EXPECT_EQ(SweepProfileFromVectorFile(File(marked), *curve, round, 0.25f, false, g,
                                                     NoProgress(), cap),
                          TSweepEnd::Done);
                EXPECT_EQ(g.Cells, whole.Cells) << round << " " << cap;
            }
        }
    }
    // Other ops are dropped from the file's paths.
    std::vector<TVectorRecord> withTools = marked;
    withTools.insert(withTools.begin() + 2, Rec(1, 99, 99, 99));
    TGeneratorGrid a = EmptyGrid(200, 200), b = EmptyGrid(200, 200);
    SweepProfileFromVectorFile(File(withTools), Ridge(), false, 0, false, a, NoProgress());
    SweepProfileFromVectorFile(File(marked), Ridge(), false, 0, false, b, NoProgress());
    EXPECT_EQ(a.Cells, b.Cells);
}

TEST_F(ProfileSweepFile, AMissingFileAnEmptyProfileAndACancelDrawNothingMore) {
    TGeneratorGrid g = EmptyGrid(200, 200);
    EXPECT_EQ(SweepProfileFromVectorFile((dir_ / "none.tmp").string(), Ridge(), false, 0, false, g,
                                         NoProgress()),
              TSweepEnd::CannotRead);
    const std::string f = File(Square());
    EXPECT_EQ(SweepProfileFromVectorFile(f, TProfileCurve{0}, true, 0, false, g, NoProgress()),
              TSweepEnd::Done);
    EXPECT_TRUE(std::all_of(g.Cells.begin(), g.Cells.end(), [](int16_t v) { return v == E; }));
    // Cancelled at the third record: only the first segment is drawn.
    TCancelAt cancel(3);
    EXPECT_EQ(SweepProfileFromVectorFile(f, Ridge(), false, 0, false, g, cancel),
              TSweepEnd::Cancelled);
    EXPECT_FALSE(std::isnan(Height(g, 10, 5)));
    EXPECT_TRUE(std::isnan(Height(g, 10, 15)));
}

TEST(ToolPathRaster, AFlatCutHasTheToolsSectionEverywhereAndARampRisesToItsEnd) {
    // A V tool: its edge 1 mm below the tip's level at 1 mm from the axis.
    TToolProfileCurve tool;
    ASSERT_TRUE(ToolProfileCurveFromPoints({Rec(OpMove, 0, 1), Rec(OpLine, 1, 0)}, tool));
    const float tip = GetToolProfileCurveMax(tool);
    const TExtentsPair all{{OpExtentsMin, -1e9f, -1e9f, 0}, {OpExtentsMax, 1e9f, 1e9f, 0}};
    // A plunge at 0.5 mm, a flat cut and a ramp from 0 to 1 mm along y = 12.
    const std::vector<TVectorRecord> path{Rec(OpMove, 5, 5, 0.5f), Rec(OpLine3D, 15, 5, 0.5f),
                                          Rec(OpMove, 5, 12, 0), Rec(OpLine3D, 15, 12, 1)};
    TGeneratorGrid g = EmptyGrid(200, 200);
    RasterizeToolPath(path.data(), int32_t(path.size()), all, 0.5f, g, tool, tip, 3);
    // The flat cut: 0.5 mm less the distance from the segment, where above 0.0005 mm.
    const std::vector<TVectorRecord> cut{path[0], path[1]};
    int cutPoints = 0;
    for (int32_t r = 0; r < 100; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double x = c * double(kPitch), y = r * double(kPitch);
            const double h = 0.5 - PathDistance(x, y, cut);
            const int16_t v = g.Row(r)[c];
            if (h < -0.02) {
                EXPECT_EQ(v, E) << x << " " << y;
            } else if (h > 0.02) {
                ++cutPoints;
                EXPECT_NEAR(v * double(kZStep), h, 0.016) << x << " " << y;
            }
        }
    EXPECT_GT(cutPoints, int(0.9 * (10 * 0.96 + M_PI * 0.48 * 0.48) / 0.01));
    // The ramp: no plunge at its start (Z 0); cut into 21 equal steps of at most 0.5 mm, each
    // step's end stamped at its depth, the last at the full 1 mm.
    EXPECT_TRUE(std::isnan(Height(g, 5, 12)));
    for (double x = 5.5; x <= 15; x += 0.5) {
        double h = -1;
        for (int k = 1; k <= 21; ++k)
            h = std::max(h, k / 21.0 - std::fabs(x - (5 + 10.0 * k / 21)));
        EXPECT_NEAR(Height(g, x, 12), h, 0.012) << x;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
