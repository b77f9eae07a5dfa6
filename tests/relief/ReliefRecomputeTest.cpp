// Rebuilding the working relief from the relief objects: with and without caches to the same
// relief, inactive objects adding nothing, kinds whose generator is not built yet, Esc leaving the
// relief as it was (also in the slow rebuild, which goes on after other errors), the empty layer,
// the progress line and the auto-recompute switch.
#include "relief/generators/ReliefRecompute.h"
#include "frame/ParamLoad.h"
#include "kernel/EngineFiles.h"
#include "platform/FileUtils.h"
#include "platform/LanguageWords.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/ErrorCodes.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/TestProgress.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"

#include <algorithm>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// How often a test kernel ran, and the object whose entry fails (PendingErrorCode), by code.
struct TKernelLog {
    int Runs = 0;
    int32_t FailAt = 0;
    int32_t FailCode = 0;
};
TKernelLog Log;

// A kernel that needs no generator: the columns under the object's contours (in the selection
// file) get the object's contour height, combined by the object's mode.
TGeneratorEnd BandKernel(float height, TReliefLogic code, TProgress& progress) {
    ++Log.Runs;
    TReliefHeader h{};
    TGeneratorGrid g;
    EXPECT_TRUE(BeginReliefGenerator(h, g));
    float lo = 1e9f, hi = -1e9f;
    TBlockReader<QuietIo, TVectorRecord> in(500);
    TVectorRecord r{};
    if (in.Open(WorkFile(kVekAR1).view()))
        while (in.Next(r)) {
            const float x = r.X;
            lo = std::min(lo, x), hi = std::max(hi, x);
        }
    in.Close();
    for (int32_t row = 0; row < g.Rows; ++row)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const float x = g.Header.OriginX + c * g.Header.PitchX;
            if (x >= lo && x <= hi) g.Row(row)[c] = int16_t(height / g.Header.ZStep);
        }
    return EndReliefGenerator(g, 0, code, WorkGeneratorFiles(), progress);
}

// The recompute entry of a gradient object as the generators will have it, on the band kernel.
bool BandEntry(int16_t code, int32_t n) {
    if (code != -988) return false;
    if (n == Log.FailAt) {
        PendingErrorCode = Log.FailCode;
        return true;
    }
    const TFeatureVERLAU p = ReadFeatureVERLAU(n);
    TNoProgress none;
    RecomputeReliefObjectSteps(
        n, p.Logic, true, [&](TProgress& pr) { return BandKernel(p.ContourHeight, p.Logic, pr); },
        none);
    return true;
}

class ReliefRecomputeTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Log = TKernelLog{};
        Params.ReliefVectorLayer = 2;
        PendingErrorCode = Code(ErrorCode::None);
        PutRelief();
        ASSERT_TRUE(ReadWorkReliefHeader(header));
    }
    // A relief of 8 x 4 heights, left over from earlier work.
    void PutRelief() {
        TRows rows(4, std::vector<int16_t>(8, 0));
        rows[1][2] = 77;
        WriteFile(kWorkReliefFile, ReliefBytes(rows, 1.0f, 0.01f));
    }
    static constexpr float Z(int n) { return -(1000.0f + n); }
    // A square of side 1 over column c of the relief.
    std::vector<TVectorRecord> Over(int c, float z) const {
        return Square(header.OriginX + c * header.PitchX - 0.25f, 0, 0.5f, z);
    }
    // Object 1 ADD 1 mm over column 1, object 2 OR 2 mm over columns 3 and 6 in two runs (taken
    // together, so the band kernel covers 3 to 6),
    // object 3 inactive over column 0, a plain contour over column 7.
    void PutObjects() {
        WriteRecords(DrawingTest::Layer(2), Join({Over(1, Z(1)), Over(3, Z(2)), Over(0, Z(3)),
                                                  Over(7, 0), Over(6, Z(2))}));
        WriteFile(kFeatureStoreFile, "#000001\r\nVERLAU 0 1 4\r\n#000002\r\nVERLAU 0 2 1\r\n"
                                     "#000003\r\nVERLAU 0 3 132\r\n");
    }
    std::string ObjLayer() const { return ReliefObjectLayerFile().str(); }
    void TearDown() override {
        Params.ReliefVectorLayer = 15;
        DrawingTest::TearDown();
    }
    TRecomputeResult Rebuild(TProgress& progress, bool fresh = false) {
        const std::string layer = ObjLayer();
        TRecomputeSettings s;
        s.Layer = layer;
        s.Selection = kVekAR1;
        s.Fresh = fresh;
        s.Entry = BandEntry;
        s.ClearRelief = [] { return ClearWorkRelief(); };
        return RebuildReliefObjects(s, progress);
    }
    // A work file's own name, without the program's work folder.
    static std::string Base(const std::string& f) { return f.substr(f.find_last_of("\\/") + 1); }
    bool Exists(const std::string& f) const { return std::filesystem::exists(Path(Base(f))); }
    TReliefHeader header{};
};

TEST_F(ReliefRecomputeTest, CachesRebuildTheSameReliefByteForByte) {
    PutObjects();
    TNoProgress none;
    EXPECT_EQ(ReadFeatureVERLAU(3).Logic, 132);
    const TRecomputeResult first = Rebuild(none);
    EXPECT_EQ(first.Error, TRecomputeError::None);
    EXPECT_EQ(first.Total, 3);
    EXPECT_EQ(first.Done, 3); // object 2's two runs are applied once
    EXPECT_EQ(Log.Runs, 2);   // the inactive object runs no kernel
    const std::string built = ReadFile(kWorkReliefFile);
    const TReliefFileContents c = ReadRelief(built);
    for (const auto& row : c.Rows)
        EXPECT_EQ(row, (std::vector<int16_t>{0, 100, 0, 200, 200, 200, 200, 0}));
    EXPECT_TRUE(Exists(ReliefObjectCacheName(1)));
    EXPECT_TRUE(Exists(ReliefObjectCacheName(2)));
    EXPECT_FALSE(Exists(ReliefObjectCacheName(3)));
    EXPECT_FALSE(Exists(kGeneratorGridFile));
    EXPECT_FALSE(Exists(kWorkReliefRecomputeFile));

    // From the caches: no kernel runs, the same bytes.
    EXPECT_EQ(Rebuild(none).Error, TRecomputeError::None);
    EXPECT_EQ(Log.Runs, 2);
    EXPECT_EQ(ReadFile(kWorkReliefFile), built);

    // Without them again: the kernels run, the same bytes.
    DeleteFeatureReliefFiles();
    EXPECT_FALSE(Exists(ReliefObjectCacheName(1)));
    EXPECT_EQ(Rebuild(none).Error, TRecomputeError::None);
    EXPECT_EQ(Log.Runs, 4);
    EXPECT_EQ(ReadFile(kWorkReliefFile), built);
}

TEST_F(ReliefRecomputeTest, AStaleGridFileNeverBecomesACache) {
    PutObjects();
    WriteFile(kGeneratorGridFile, "left by a cancelled preview");
    Log.FailAt = 1;
    Log.FailCode = 0; // object 1 contributes nothing and runs no kernel
    TNoProgress none;
    Rebuild(none);
    EXPECT_FALSE(Exists(ReliefObjectCacheName(1)));
    EXPECT_TRUE(Exists(ReliefObjectCacheName(2)));
    EXPECT_NE(ReadFile(Base(ReliefObjectCacheName(2))), "left by a cancelled preview");
}

TEST_F(ReliefRecomputeTest, EscLeavesTheReliefAsItWas) {
    PutObjects();
    const std::string before = ReadFile(kWorkReliefFile);
    for (int at : {1, 2, 3}) {
        TCancelAt cancel(at);
        const TRecomputeResult r = Rebuild(cancel);
        EXPECT_EQ(r.Error, TRecomputeError::Cancelled) << at;
        EXPECT_EQ(r.Done, at - 1) << at;
        EXPECT_EQ(ReadFile(kWorkReliefFile), before) << at;
        EXPECT_FALSE(Exists(kWorkReliefRecomputeFile));
    }
    // Esc inside an object, in both rebuilds: the slow one's error reset does not swallow it.
    for (bool fresh : {false, true}) {
        Log.FailAt = 1;
        Log.FailCode = Code(ErrorCode::Cancelled);
        TNoProgress none;
        const TRecomputeResult r = Rebuild(none, fresh);
        EXPECT_EQ(r.Error, TRecomputeError::Cancelled) << fresh;
        EXPECT_EQ(r.Done, 1) << fresh;
        EXPECT_EQ(ReadFile(kWorkReliefFile), before) << fresh;
        PendingErrorCode = Code(ErrorCode::None);
    }
}

TEST_F(ReliefRecomputeTest, AnErrorStopsTheRebuildButNotTheSlowOne) {
    PutObjects();
    Log.FailAt = 2;
    Log.FailCode = Code(ErrorCode::OffsetDiskError);
    TNoProgress none;
    TRecomputeResult r = Rebuild(none);
    EXPECT_EQ(r.Error, TRecomputeError::Failed);
    EXPECT_EQ(r.Done, 2);
    // The object before the error is in the relief, the cleared one is gone.
    EXPECT_EQ(ReadRelief(ReadFile(kWorkReliefFile)).Rows[1],
              (std::vector<int16_t>{0, 100, 0, 0, 0, 0, 0, 0}));
    PendingErrorCode = Code(ErrorCode::None);
    r = Rebuild(none, true);
    EXPECT_EQ(r.Error, TRecomputeError::None);
    EXPECT_EQ(r.Done, 3);
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ReliefRecomputeTest, KindsWithoutAGeneratorAddNothing) {
    PutObjects();
    // Through the command: no gradient generator yet, so the rebuild leaves a relief of 0.
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(PendingErrorCode, 0);
    for (const auto& row : ReadRelief(ReadFile(kWorkReliefFile)).Rows)
        EXPECT_EQ(row, std::vector<int16_t>(8, 0));
    EXPECT_FALSE(Exists(ReliefObjectCacheName(1)));
    EXPECT_TRUE(ReadRecords(Sel()).empty());
}

TEST_F(ReliefRecomputeTest, AnEmptyLayerResetsTheReliefAndItsCaches) {
    for (int mode : {0, 1, 2}) {
        WriteRecords(DrawingTest::Layer(2), std::vector<TVectorRecord>{R(11, 0, 0, Z(1))});
        WriteFile(Base(ReliefObjectCacheName(4)), "cache");
        const std::string before = ReadFile(kWorkReliefFile);
        if (mode == 2) {
            // The slow rebuild does nothing.
            RecomputeAllReliefObjectsFresh();
            EXPECT_EQ(ReadFile(kWorkReliefFile), before);
            EXPECT_TRUE(Exists(ReliefObjectCacheName(4)));
            continue;
        }
        RecomputeAllReliefObjects(uint8_t(mode));
        EXPECT_FALSE(Exists(ReliefObjectCacheName(4))) << mode;
        const TReliefFileContents c = ReadRelief(ReadFile(kWorkReliefFile));
        ASSERT_EQ(c.Rows.size(), 4u);
        for (const auto& row : c.Rows) EXPECT_EQ(row, std::vector<int16_t>(8, 0)) << mode;
        PutRelief();
    }
}

TEST_F(ReliefRecomputeTest, TheRebuildCommandRunsInTheWorkspace) {
    WriteRecords(DrawingTest::Layer(2), std::vector<TVectorRecord>{});
    EXPECT_TRUE(RunReliefWorkspaceCommand(1731));
    EXPECT_EQ(ReadRelief(ReadFile(kWorkReliefFile)).Rows[1][2], 0);
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
}

TEST(ReliefRecomputeLine, TheProgressLineNamesTheObject) {
    EXPECT_EQ(ReliefRecomputeProgressLine(2, 17, 5, -988).view(),
              "Obj:2/17  EigNr:5  Verlauf             ");
    EXPECT_EQ(ReliefRecomputeProgressLine(1, 1, 9, 0).view(),
              "Obj:1/1  EigNr:9  n.u.                ");
}

TEST_F(ReliefRecomputeTest, TheSwitchComesFromItsParameterByte) {
    LoadParamFile();
    for (uint8_t v : {1, 0}) {
        TReliefSettings g = ReadGroup<TReliefSettings>();
        reinterpret_cast<uint8_t*>(&g)[kAutoRecomputeByte] = v;
        WriteGroup(g);
        LoadAutoRecomputeFlag();
        EXPECT_EQ(ReliefRecompute.AutoRecomputeFlag, v);
    }
    // Off: a generator command changes the relief only by its own object.
    PutObjects();
    const std::string before = ReadFile(kWorkReliefFile);
    static int ran = 0;
    RunThenAutoRecompute([] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    // On, after a command that changed no object (cancelled): the relief stays as it was.
    ReliefRecompute.AutoRecomputeFlag = 1;
    RunThenAutoRecompute([] { ++ran; });
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    // On, after a command that changed an object: the whole relief is rebuilt after it (here to
    // 0: no generator is built yet).
    RunThenAutoRecompute([] {
        ++ran;
        WriteFeatureSection(999, Str255("KONTUR \"\" 1 1 4 0"));
    });
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(ReadRelief(ReadFile(kWorkReliefFile)).Rows[1][2], 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
