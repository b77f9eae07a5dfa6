// The tool correction of a whole relief (exact: the tool-shape offset itself, a flat cutter's
// reach checked point by point; reduced: a coarser relief that never lies below the exact one)
// and the figures of contour-level machining: the levels, the wall offset and the reduction.
#include "relief/machining/ReliefSingleLayer.h"
#include "relief/machining/ReliefContourLevels.h"
#include "tests/relief/ReliefFilterGrids.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefToolCorrection : public SessionTest {
  protected:
    TNoProgress none;
    std::string P(const char* name) const { return Path(name).string(); }
};

// A flat cutter: it reaches every point within its radius and nothing beyond.
TToolShape FlatCutter(float radius) {
    TToolShape t;
    t.TipRadius = radius;
    t.CutterRadius = radius;
    t.Depth = 20;
    return t;
}

TRows Ridges(int rows, int columns) {
    return MakeRows(rows, columns, [](int r, int c) {
        return ((r * 37 + c * 91) % 23 == 0 ? 900 : 0) + (c % 17) * 11 + r * 3;
    });
}

TEST_F(ReliefToolCorrection, ExactIsTheToolShapeOffsetOfTheSameToolAndAFlatCutterReachesItsRadius) {
    const TRows src = Ridges(14, 40);
    WriteFile("IN.TMR", ReliefBytes(src, 0.1f)); // pitch X 0.1, pitch Y 0.2
    const TToolShape tool = FlatCutter(0.55f);
    ASSERT_EQ(CorrectReliefByTool(P("IN.TMR"), P("OUT.TMR"), P("COPY.TMR"), tool, 2, false, none),
              TToolOffsetError::None);
    ASSERT_EQ(OffsetReliefForTool(P("IN.TMR"), P("REF.TMR"), 2, tool, none),
              TToolOffsetError::None);
    EXPECT_EQ(ReadFile("OUT.TMR"), ReadFile("REF.TMR"));
    const TReliefFileContents out = ReadRelief(ReadFile("OUT.TMR"));
    ASSERT_EQ(out.Rows.size(), src.size());
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 40; ++c) {
            int highest = -32767;
            for (int rr = 0; rr < 14; ++rr)
                for (int cc = 0; cc < 40; ++cc)
                    if (std::hypot(0.1 * (cc - c), 0.2 * (rr - r)) <= 0.55)
                        highest = std::max<int>(highest, src[size_t(rr)][size_t(cc)]);
            ASSERT_EQ(out.Rows[size_t(r)][size_t(c)], highest) << r << "," << c;
        }
}

TEST_F(ReliefToolCorrection, ReducedIsCoarserAndNeverBelowTheExactOffset) {
    // 1200 columns: a side keeps about 600 cells, so the copy halves the columns only.
    const TRows src = Ridges(12, 1200);
    WriteFile("IN.TMR", ReliefBytes(src, 0.1f));
    // The copy's cell is a quarter of the tool: 0.25 mm, two columns of 0.1 mm.
    const TToolShape wide = FlatCutter(1.0f);
    ASSERT_EQ(CorrectReliefByTool(P("IN.TMR"), P("OUT.TMR"), P("COPY.TMR"), wide, 2, true, none),
              TToolOffsetError::None);
    EXPECT_FALSE(std::filesystem::exists(Path("COPY.TMR")));
    ASSERT_EQ(OffsetReliefForTool(P("IN.TMR"), P("REF.TMR"), 2, wide, none),
              TToolOffsetError::None);
    const TReliefFileContents out = ReadRelief(ReadFile("OUT.TMR"));
    const TReliefFileContents exact = ReadRelief(ReadFile("REF.TMR"));
    ASSERT_EQ(out.Header.Columns, 600);
    ASSERT_EQ(out.Header.Rows, 12);
    EXPECT_FLOAT_EQ(+out.Header.PitchX, 0.2f);
    ASSERT_EQ(out.Rows.size(), size_t(12));
    for (size_t r = 0; r < 12; ++r)
        for (size_t c = 0; c < 600; ++c) {
            EXPECT_GE(out.Rows[r][c], exact.Rows[r][2 * c]) << r << "," << c;
            EXPECT_GE(out.Rows[r][c], exact.Rows[r][2 * c + 1]) << r << "," << c;
        }
    // A tool too small for a reduction (a cell of 0.125 mm) works on a plain copy.
    ASSERT_EQ(CorrectReliefByTool(P("IN.TMR"), P("OUT.TMR"), P("COPY.TMR"), FlatCutter(0.5f), 2,
                                  true, none),
              TToolOffsetError::None);
    EXPECT_EQ(ReadRelief(ReadFile("OUT.TMR")).Header.Columns, 1200);
}

TEST_F(ReliefToolCorrection, AMissingSourceWritesNothing) {
    for (bool reduced : {false, true}) {
        EXPECT_NE(CorrectReliefByTool(P("NONE.TMR"), P("OUT.TMR"), P("COPY.TMR"), FlatCutter(1), 2,
                                      reduced, none),
                  TToolOffsetError::None);
        EXPECT_FALSE(std::filesystem::exists(Path("OUT.TMR")));
        EXPECT_FALSE(std::filesystem::exists(Path("COPY.TMR")));
    }
}

TEST(ContourLevelPlan, LevelsSliceAboveTheirTopAndTheLastHalfwayToTheTop) {
    struct TCase {
        const char* what;
        float zMin, zMax;
        int32_t count;
        float allowance;
        std::vector<TContourLevel> levels; // bottom, slice, top
    };
    const float step = 0.01f;
    const TCase cases[] = {
        {"6 mm in 3 levels", 0, 6, 3, 0, {{0, 2, 2}, {2, 4, 4}, {4, 6 - step, 6}}},
        {"a floor above 0 is cut from 0", 2, 6, 2, 0, {{0, 3, 3}, {3, 6 - step, 6}}},
        {"an allowance lifts each slice",
         -1,
         5,
         2,
         0.5f,
         {{-1, 2.25f, 1.75f}, {1.75f, 4.75f, 4.5f}}},
        {"nothing to cut", 0, 0, 3, 0, {}},
        {"no levels", 0, 6, 0, 0, {}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.what);
        const std::vector<TContourLevel> l =
            PlanContourLevels(t.zMin, t.zMax, t.count, t.allowance, step);
        ASSERT_EQ(l.size(), t.levels.size());
        for (size_t i = 0; i < l.size(); ++i) {
            EXPECT_NEAR(l[i].Bottom, t.levels[i].Bottom, 1e-5) << i;
            EXPECT_NEAR(l[i].Slice, t.levels[i].Slice, 1e-5) << i;
            EXPECT_NEAR(l[i].Top, t.levels[i].Top, 1e-5) << i;
        }
    }
    const std::vector<TContourLevel> many = PlanContourLevels(0, 10, 2000, 0, step);
    ASSERT_EQ(many.size(), size_t(kMostContourLevels));
    EXPECT_NEAR(many[0].Top, 0.01f, 1e-5);
    EXPECT_NEAR(many.back().Top, 10, 1e-4);
}

TEST(ContourLevelPlan, AWallAngleOfZeroOffsetsByZero) {
    EXPECT_EQ(LevelWallOffset(2, 0), 0);
    EXPECT_TRUE(std::isfinite(LevelWallOffset(2, 0)));
    EXPECT_NEAR(LevelWallOffset(2, 45), 2, 1e-5);
    EXPECT_NEAR(LevelWallOffset(2, 60), 2 / std::sqrt(3.0f), 1e-5);
    EXPECT_LT(LevelWallOffset(2, 90), 1e-5);
}

TEST(ContourLevelPlan, TheReductionChoiceSetsTheCell) {
    // s = 50 % of a 4 mm tool = 2 mm.
    const float expected[8] = {2.0f / 4,  0,        2.0f / 64, 2.0f / 32,
                               2.0f / 16, 2.0f / 8, 2.0f / 4,  2.0f / 4};
    for (int16_t choice = 0; choice <= 7; ++choice)
        EXPECT_FLOAT_EQ(ContourLevelReductionCell(choice, 50, 1.5f, 2.5f), expected[choice])
            << choice;
}

// ---- The level loop
// ------------------------------------------------------------------------------

// A stepped relief 20 x 20 mm at a pitch of 0.25 mm (0.5 mm across the rows): 4 mm high within
// 2 mm of the centre (10, 10), 2 mm within 6 mm of it, 0 around.
class ContourLevelLoop : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        TRows rows(41, std::vector<int16_t>(81, 0));
        for (int r = 0; r < 41; ++r)
            for (int c = 0; c < 81; ++c) {
                const float d = std::max(std::fabs(c * 0.25f - 10), std::fabs(r * 0.5f - 10));
                rows[size_t(r)][size_t(c)] = d <= 2 ? 400 : d <= 6 ? 100 : 0;
            }
        std::string bytes = ReliefBytes(rows, 0.25f);
        TReliefHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        h.OriginX = 0, h.OriginY = 0, h.ZOffset = 0;
        std::memcpy(bytes.data(), &h, sizeof h);
        WriteFile("REL.TMR", bytes);
        relief_ = P("REL.TMR"), output_ = P("OUT.TMP"), bitmap_ = P("SLICE.TMP");
        swap_ = P("SLICESWAP.TMP"), traced_ = P("V2.TMP"), copy_ = P("V3.TMP");
        files_ = {relief_, output_, bitmap_, swap_, traced_, copy_};
        settings_.Extents.Max.Z = 4; // depths 0 .. 4 mm below the top
        settings_.LevelCount = 2;
    }
    std::string P(const char* name) const { return Path(name).string(); }
    std::vector<TVectorRecord> Output() const {
        const std::string bytes = ReadFile("OUT.TMP");
        std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
        if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
    std::string relief_, output_, bitmap_, swap_, traced_, copy_;
    TContourLevelFiles files_;
    TContourLevelSettings settings_;
};

// How far a point lies outside the square of that half width around (10, 10).
float OutsideSquare(float x, float y, float half) {
    return std::hypot(std::max(0.0f, std::fabs(x - 10) - half),
                      std::max(0.0f, std::fabs(y - 10) - half));
}

TEST_F(ContourLevelLoop, EachLevelIsTheContourOfItsStepAtTheLevelsDepth) {
    std::vector<float> shown;
    TNoProgress none;
    const TContourLevelResult r = MillContourLevels(
        files_, settings_, none, [&](int32_t, int32_t, float slice) { shown.push_back(slice); });
    EXPECT_EQ(r.Error, ErrorCode::None);
    EXPECT_EQ(r.LevelsWritten, 2);
    ASSERT_EQ(shown.size(), size_t(2));
    EXPECT_NEAR(shown[0], 2, 1e-5);
    EXPECT_NEAR(shown[1], 4 - 0.01f, 1e-5); // halfway to the top, held a Z step below it
    int cuts[2] = {0, 0};
    for (const TVectorRecord& rec : Output()) {
        if (rec.Op != OpLine3D) continue;
        const float x = rec.X, y = rec.Y, z = rec.Z;
        // Without a wall angle every cut lies at its level's depth, around its step: outside it
        // by at least half a point (the outline) and at most the one point the slice is grown and
        // that.
        ASSERT_TRUE(std::fabs(z - 2) < 1e-4f || std::fabs(z - 4) < 1e-4f) << z;
        const int level = z < 3 ? 0 : 1;
        ++cuts[level];
        const float d = OutsideSquare(x, y, level == 0 ? 2 : 6);
        EXPECT_GE(d, 0.1f) << x << "," << y;
        EXPECT_LE(d, 2 * 0.5f + 0.02f) << x << "," << y;
    }
    // The square outlines, thinned to their corners.
    EXPECT_GE(cuts[0], 4);
    EXPECT_GE(cuts[1], 4);
}

TEST_F(ContourLevelLoop, ACancelEndsTheLoopWithoutPaths) {
    class TCancelled final : public TProgress {
      public:
        void Begin(int32_t) override {}
        void Step(int32_t) override {}
        bool Cancelled() override { return true; }
    } cancelled;
    const TContourLevelResult r = MillContourLevels(files_, settings_, cancelled);
    EXPECT_EQ(r.Error, ErrorCode::Cancelled);
    EXPECT_EQ(r.LevelsRun, 1);
    EXPECT_EQ(r.LevelsWritten, 0);
    EXPECT_TRUE(Output().empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
