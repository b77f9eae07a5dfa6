// The combine of a generator grid into the working relief: every combine mode on a small relief,
// ADD and SUB at the ends of the int16 range, the range of the combined relief over all its
// points, a cancel that leaves the relief as it was and makes no cache, the cache and its guard,
// and the replay of an object's cache.
#include "relief/core/ReliefCombine.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/TestProgress.h"

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefCombine : public SessionTest {
  protected:
    TNoProgress none;
    TGeneratorFiles files;

    void SetUp() override {
        SessionTest::SetUp();
        files = {Path(kWorkReliefFile).string(), Path(kWorkReliefCombineFile).string(),
                 Path(kGeneratorGridFile).string()};
        GeneratorCache = {};
    }
    void TearDown() override {
        GeneratorCache = {};
        SessionTest::TearDown();
    }
    // The relief's rows top first; zStep as the header says.
    void WriteWork(const TRows& rows, float zStep = 0.01f) {
        WriteFile(kWorkReliefFile, ReliefBytes(rows, 0.5f, zStep));
    }
    TReliefFileContents Work() const { return ReadRelief(ReadFile(kWorkReliefFile)); }
    // A grid of the working relief's header with rows given bottom first.
    TGeneratorGrid Grid(const TRows& bottomFirst) const {
        TGeneratorGrid g;
        g.Header = Work().Header;
        g.Rows = int32_t(bottomFirst.size());
        g.Columns = int32_t(bottomFirst[0].size());
        for (const auto& r : bottomFirst) g.Cells.insert(g.Cells.end(), r.begin(), r.end());
        return g;
    }
};

TEST_F(ReliefCombine, EveryCodeOnOnePointBesideAnEmptyOne) {
    // One relief row {r, 7}; the grid {g, empty}. The empty point keeps 7 except for the codes of
    // 20 and above, which make it 0 first and take the lower value.
    struct TCase {
        TReliefLogic code;
        int16_t r, g, expected;
        bool saturated = false;
        float zStep = 0.01f;
    };
    const TCase cases[] = {
        {0, 100, 50, 50},
        {0, 100, -32766, -32766},
        {1, 100, 50, 100},
        {1, 100, 150, 150},
        {2, 100, 50, 50},
        {2, 100, 150, 100},
        {3, 100, 50, -50},
        {3, 100, 32767, -32767},
        {4, 100, 50, 150},
        {4, 32000, 1000, 32767, true},
        {4, 32767, 32767, 32767, true},
        {4, -100, -50, -150},
        {5, 100, 50, 50},
        {5, -32000, 1000, -32767, true},
        {5, -32767, 32767, -32767, true},
        {6, 100, 1, 0}, // the highest height before (100) minus r
        {6, -32767, 1, 32767, true},
        {7, 1000, 2000, 2000, false, 0.001f},
        {7, 1000, 2000, 32767, true, 0.1f},
        {7, -1000, 2000, -32767, true, 0.1f},
        {7, 3, 1, 2, false, 0.5f}, // 1.5 steps round to the even 2
        {7, 5, 1, 2, false, 0.5f}, // and 2.5 as well
        {8, 100, 50, -50},
        {8, -100, 50, -100},
        {9, 100, 50, 100},
        {18, 100, 50, 100},
        {19, 100, 50, -50},
        {20, 100, 50, 50},
        {20, -5, 50, -5},
        {27, 100, 50, 50},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " r " << c.r << " g " << c.g);
        WriteWork({{c.r, 7}}, c.zStep);
        TGeneratorGrid g = Grid({{c.g, E}});
        const TCombineResult res = CombineGridIntoWorkRelief(g, c.code, files, none);
        ASSERT_EQ(res.Error, TCombineError::None);
        const int16_t other = c.code >= 20 ? 0 : 7;
        const int16_t expected = c.expected;
        const auto w = Work();
        EXPECT_EQ(w.Rows, (TRows{{expected, other}}));
        EXPECT_EQ(res.Saturated, c.saturated);
        EXPECT_EQ(+w.Header.MinHeight, std::min(expected, other));
        EXPECT_EQ(+w.Header.MaxHeight, std::max(expected, other));
        EXPECT_FALSE(std::filesystem::exists(Path(kWorkReliefCombineFile)));
        if (c.code >= 20) EXPECT_EQ(g.Cells[1], 0); // rewritten in the grid for the cache
    }
}

TEST_F(ReliefCombine, AnInactiveCodeChangesNothingEvenAboveTwenty) {
    WriteWork({{100, 7}, {-3, 9}});
    const std::string before = ReadFile(kWorkReliefFile);
    for (TReliefLogic code : {TReliefLogic(132), TReliefLogic(128), TReliefLogic(148)}) {
        TGeneratorGrid g = Grid({{E, E}, {50, E}});
        EXPECT_EQ(CombineGridIntoWorkRelief(g, code, files, none).Error, TCombineError::None);
        EXPECT_EQ(ReadFile(kWorkReliefFile), before) << int(code);
        EXPECT_EQ(g.Cells[1], E) << int(code); // not taken for AND (Clr)
    }
}

TEST_F(ReliefCombine, FileRowsPairWithGridRowsFromTheBottom) {
    WriteWork({{0, 0}, {0, 0}, {0, 0}});
    TGeneratorGrid g = Grid({{1, 2}, {3, 4}, {5, 6}}); // grid row 0 is the bottom row
    ASSERT_EQ(CombineGridIntoWorkRelief(g, kLogicCopy, files, none).Error, TCombineError::None);
    EXPECT_EQ(Work().Rows, (TRows{{5, 6}, {3, 4}, {1, 2}}));
}

TEST_F(ReliefCombine, TheRangeCoversEveryPointOfEveryRow) {
    // A grid narrower than the relief: the columns it does not reach still count for the range,
    // and an all-empty grid rewrites a wrong stored range to the true one.
    WriteWork({{1, 2, -900}, {3, 4, 800}});
    std::string bytes = ReadFile(kWorkReliefFile);
    TReliefHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    h.MinHeight = -5, h.MaxHeight = 5;
    std::memcpy(bytes.data(), &h, sizeof h);
    WriteFile(kWorkReliefFile, bytes);
    TGeneratorGrid g = Grid({{E, E}, {E, E}});
    const TCombineResult res = CombineGridIntoWorkRelief(g, kLogicAdd, files, none);
    ASSERT_EQ(res.Error, TCombineError::None);
    const auto w = Work();
    EXPECT_EQ(w.Rows, (TRows{{1, 2, -900}, {3, 4, 800}}));
    EXPECT_EQ(+w.Header.MinHeight, -900);
    EXPECT_EQ(+w.Header.MaxHeight, 800);
    EXPECT_EQ(res.Rows, 2);
}

TEST_F(ReliefCombine, AReliefShorterThanItsHeaderKeepsItsPartRow) {
    WriteWork({{1, 2}, {3, 4}, {5, 6}});
    std::string bytes = ReadFile(kWorkReliefFile);
    bytes.resize(bytes.size() - 2); // the last row lacks its last point
    WriteFile(kWorkReliefFile, bytes);
    TGeneratorGrid g = Grid({{70, 70}, {-50, E}, {10, 20}});
    const TCombineResult res = CombineGridIntoWorkRelief(g, kLogicOr, files, none);
    ASSERT_EQ(res.Error, TCombineError::None);
    const std::string after = ReadFile(kWorkReliefFile);
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.substr(after.size() - 2), bytes.substr(bytes.size() - 2));
    const auto w = Work();
    EXPECT_EQ(w.Rows, (TRows{{10, 20}, {3, 4}}));
    EXPECT_EQ(+w.Header.MinHeight, 3);
    EXPECT_EQ(+w.Header.MaxHeight, 20);
    EXPECT_EQ(res.Rows, 2);
}

TEST_F(ReliefCombine, ACancelLeavesTheReliefAndTheCacheAsTheyWere) {
    TRows rows(9, std::vector<int16_t>{1, 2});
    WriteWork(rows);
    WriteFile(kGeneratorGridFile, "an older cache");
    const std::string before = ReadFile(kWorkReliefFile);
    for (int at : {1, 2, 3}) { // asked at rows 0, 4 and 8
        SCOPED_TRACE(at);
        TGeneratorGrid g = Grid(TRows(9, std::vector<int16_t>{500, E}));
        TCancelAt cancel(at);
        const TGeneratorEnd end = EndReliefGenerator(g, 0, kLogicAdd, files, cancel);
        EXPECT_EQ(end.Combine.Error, TCombineError::Cancelled);
        EXPECT_FALSE(end.CacheWritten);
        EXPECT_EQ(cancel.asked, at);
        EXPECT_EQ(ReadFile(kWorkReliefFile), before);
        EXPECT_EQ(ReadFile(kGeneratorGridFile), "an older cache");
        EXPECT_FALSE(std::filesystem::exists(Path(kWorkReliefCombineFile)));
        EXPECT_TRUE(g.Cells.empty()); // freed in every case
    }
    TCancelAt never(100);
    TGeneratorGrid g = Grid(TRows(9, std::vector<int16_t>{500, E}));
    EXPECT_EQ(EndReliefGenerator(g, -1, kLogicAdd, files, never).Combine.Error,
              TCombineError::None);
    EXPECT_EQ(never.asked, 3);
    EXPECT_EQ(Work().Rows, TRows(9, std::vector<int16_t>{501, 2}));
}

TEST_F(ReliefCombine, NoReliefIsANamedError) {
    TGeneratorGrid g;
    g.Rows = g.Columns = 1;
    g.Cells = {5};
    EXPECT_EQ(CombineGridIntoWorkRelief(g, kLogicCopy, files, none).Error, TCombineError::NoRelief);
    WriteFile(kWorkReliefFile, ReliefBytes({}));
    EXPECT_EQ(CombineGridIntoWorkRelief(g, kLogicCopy, files, none).Error, TCombineError::NoRelief);
}

TEST_F(ReliefCombine, TheCacheIsTheGridBottomFirstWithItsHeader) {
    WriteWork({{100, 100}, {100, 100}});
    TGeneratorGrid g = Grid({{E, E}, {E, 300}});
    std::memset(g.Header.RowTable, 0xAB, sizeof g.Header.RowTable);
    const TReliefHeader header = g.Header;
    const TGeneratorEnd end = EndReliefGenerator(g, 0, kLogicAndClear, files, none);
    ASSERT_TRUE(end.CacheWritten);
    EXPECT_EQ(Work().Rows, (TRows{{0, 100}, {0, 0}}));
    const auto cache = ReadRelief(ReadFile(kGeneratorGridFile));
    // Rows in grid order, the empty points as the AND (Clr) combine left them: 0.
    EXPECT_EQ(cache.Rows, (TRows{{0, 0}, {0, 300}}));
    EXPECT_EQ(+cache.Header.OriginX, +header.OriginX);
    EXPECT_EQ(+cache.Header.MaxHeight, +header.MaxHeight);
    EXPECT_EQ(std::memcmp(cache.Header.RowTable, "\0\0\0\0", 4), 0); // no memory address

    std::filesystem::remove(Path(kGeneratorGridFile));
    g = Grid({{1, 1}, {1, 1}});
    EXPECT_FALSE(EndReliefGenerator(g, -1, kLogicOr, files, none).CacheWritten);
    EXPECT_FALSE(std::filesystem::exists(Path(kGeneratorGridFile)));
}

TEST_F(ReliefCombine, TheGuardSkipsTheCacheAndSaysSo) {
    WriteWork({{1, 2}});
    WriteFile(kGeneratorGridFile, "another object's grid");
    // 600 MiB free: 100 MiB beyond the 500 MiB that are kept free.
    GeneratorCache.FreeBytes = [] { return int64_t(600) << 20; };
    GeneratorCache.ReliefBackupSizeGuard = (100 << 20) + 1;
    TGeneratorGrid g = Grid({{5, 5}});
    const TGeneratorEnd end = EndReliefGenerator(g, 0, kLogicCopy, files, none);
    EXPECT_EQ(end.Combine.Error, TCombineError::None);
    EXPECT_FALSE(end.CacheWritten); // the file there is not this run's grid
    EXPECT_EQ(Work().Rows, (TRows{{5, 5}}));
    GeneratorCache.ReliefBackupSizeGuard = 100 << 20; // just fits
    g = Grid({{6, 6}});
    EXPECT_TRUE(EndReliefGenerator(g, 0, kLogicCopy, files, none).CacheWritten);
    GeneratorCache.ReliefBackupSizeGuard = 0; // no guard: whatever the disk says
    GeneratorCache.FreeBytes = [] { return int64_t(0); };
    g = Grid({{7, 7}});
    EXPECT_TRUE(EndReliefGenerator(g, 0, kLogicCopy, files, none).CacheWritten);
    EXPECT_EQ(ReadRelief(ReadFile(kGeneratorGridFile)).Rows, (TRows{{7, 7}}));
}

TEST_F(ReliefCombine, ACachedObjectIsReplayedOnlyOnItsOwnRelief) {
    WriteWork({{10, 10}, {10, 10}});
    TGeneratorGrid g = Grid({{E, 40}, {20, E}});
    ASSERT_TRUE(EndReliefGenerator(g, 0, kLogicCopy, files, none).CacheWritten);
    const std::string cache = Path(kGeneratorGridFile).string();
    WriteWork({{10, 10}, {10, 10}});
    TMergeResult m = MergeCachedGrid(cache, kLogicAdd, files, none);
    EXPECT_TRUE(m.Found);
    EXPECT_EQ(m.Combine.Error, TCombineError::None);
    EXPECT_EQ(Work().Rows, (TRows{{30, 10}, {10, 50}}));
    // The replay saves no cache again.
    const std::string cacheBytes = ReadFile(kGeneratorGridFile);
    MergeCachedGrid(cache, kLogicCopy, files, none);
    EXPECT_EQ(ReadFile(kGeneratorGridFile), cacheBytes);

    // Missing, or made for another relief: not found, the relief untouched.
    WriteWork({{10, 10, 10}, {10, 10, 10}});
    EXPECT_FALSE(MergeCachedGrid(cache, kLogicCopy, files, none).Found);
    EXPECT_FALSE(MergeCachedGrid(ReliefObjectCacheName(9), kLogicCopy, files, none).Found);
    WriteWork({{10, 10}, {10, 10}}, 0.02f); // other height steps
    EXPECT_FALSE(MergeCachedGrid(cache, kLogicCopy, files, none).Found);
    EXPECT_EQ(ReliefObjectCacheName(0), "");
    EXPECT_FALSE(MergeReliefObject(0, kLogicCopy, none).Found);
    EXPECT_FALSE(MergeReliefObject(7, kLogicCopy, none).Found);
    EXPECT_EQ(ReliefObjectCacheName(7),
              std::string(WorkFile(FeatureReliefFileName("000007")).view()));
    EXPECT_EQ(ReadFile(kWorkReliefFile), ReliefBytes({{10, 10}, {10, 10}}, 0.5f, 0.02f));
}

TEST_F(ReliefCombine, SelectGridRowRoundsAndStaysOnTheGrid) {
    TGeneratorGrid g;
    g.Header.OriginY = 10, g.Header.PitchY = 2;
    g.Rows = 5, g.Columns = 1;
    EXPECT_EQ(SelectGridRow(g, 9), 0);
    EXPECT_EQ(SelectGridRow(g, -1e30f), 0);
    EXPECT_EQ(SelectGridRow(g, 13), 2); // 1.5 rounds to the even 2
    EXPECT_EQ(SelectGridRow(g, 15), 2); // 2.5 rounds to the even 2
    EXPECT_EQ(SelectGridRow(g, 14.2f), 2);
    EXPECT_EQ(SelectGridRow(g, 1e30f), 4);
}

TEST_F(ReliefCombine, TheLogicMenuMarksTheModeAndTogglesInactive) {
    EXPECT_EQ(ReliefLogicMenuEntries(0),
              (std::vector<TReliefLogic>{4, 5, 0, 2, 1, 8, kLogicInactive}));
    EXPECT_EQ(ReliefLogicMenuEntries(64 | 128 | 256),
              (std::vector<TReliefLogic>{4, 5, 0, 2, 1, 8, 6, 7, 20, kLogicInactive}));
    EXPECT_EQ(ReliefLogicMenuEntries(128), (std::vector<TReliefLogic>{4, 5, 0, 2, 1, 8, 7, 128}));
    // An inactive ADD: the menu marks ADD; "InActiv" makes it active, COPY replaces it.
    EXPECT_EQ(ReliefLogicEntryState(132, kLogicAdd), 257);
    EXPECT_EQ(ReliefLogicEntryState(132, kLogicCopy), 258);
    EXPECT_EQ(ReliefLogicEntryState(132, kLogicInactive), 52);
    EXPECT_EQ(ApplyReliefLogicEntry(132, kLogicInactive), 4);
    EXPECT_EQ(ApplyReliefLogicEntry(4, kLogicInactive), 132);
    EXPECT_EQ(ApplyReliefLogicEntry(132, kLogicCopy), 0);
}

TEST_F(ReliefCombine, TextsAndIconsOfTheModesAndTransitions) {
    struct TCase {
        int code;
        const char *text, *icon;
    };
    const TCase cases[] = {
        {0, "COPY", "1_LOGCOPY32"},
        {1, "OR (max)", "1_LOGOR32"},
        {2, "AND (min)", "1_LOGAND32"},
        {3, "keep", "keep"},
        {4, "ADD (+)", "1_LOGADD32"},
        {5, "SUB (-)", "1_LOGSUB32"},
        {6, "INVERS", "_LOGINVERS"},
        {7, "SKAL (mul)", "1_LOGSKAL32"},
        {8, "-OR (min)", "1_LOGMINOR32"},
        {12, "keep", "keep"},
        {19, "keep", "keep"},
        {20, "AND (Clr)", "1_LOGANDCLR32"},
        {132, "Inactive", "1_LOGINAKTIV32"},
        {148, "Inactive", "1_LOGINAKTIV32"},
    };
    for (const TCase& c : cases) {
        Str255 text = "keep", icon = "keep";
        GetReliefLogicText(TReliefLogic(c.code), text);
        GetReliefLogicIcon(TReliefLogic(c.code), icon);
        EXPECT_EQ(text.view(), c.text) << c.code;
        EXPECT_EQ(icon.view(), c.icon) << c.code;
    }
    const std::pair<int, const char*> icons[] = {
        {0, "1_LINSPRUNG32"},  {1, "1_LINLINEAR32"}, {2, "1_LINRADIUS32"}, {4, "1_LINPARABEL32"},
        {7, "1_LINPARABEL32"}, {5, "1_LINCUBIC32"},  {3, "keep"},          {6, "keep"}};
    for (const auto& [type, icon] : icons) {
        Str255 key = "keep";
        GetReliefTransitionIcon(uint8_t(type), key);
        EXPECT_EQ(key.view(), icon) << type;
    }
    Str255 text = "keep";
    GetReliefTransitionText(0, text);
    EXPECT_EQ(text.view(), "Planar");
    text = "keep";
    GetReliefTransitionText(3, text);
    EXPECT_EQ(text.view(), "keep");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
