// 3D lines and point lists brought in as the working relief: the box and the spacing of the
// points, the pitch clean-up, and each format read from a file another program wrote into a
// relief whose heights match its points at the spacing found.
#include "relief/workspace/LineReliefImport.h"
#include "exchange/DINIMP.h"
#include "frame/ParamLoad.h"
#include "platform/FrameServices.h"
#include "platform/HMessages.h"
#include "platform/LanguageWords.h"
#include "relief/exchange/LineImport.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "tests/relief/PointImportFixture.h"
#include "tests/relief/TiffFixture.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"

#include <cmath>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// ---- The box and the spacing ------------------------------------------------------------------

TEST(LineImportExtents, XYOverPathsAndPointsZOverLinesAndToolDepths) {
    const std::vector<TVectorRecord> records = {
        {OpExtentsMin, -50, -50, -50}, // not a path record
        {OpMove, 1, 2, 40},            // a move's Z does not count
        {OpLine3D, 3, -1, -2},
        {OpLine, 5, 1, 90},
        {OpPoint, -4, 7, 0},
        {OpTool7, 100, 6, 0}, // the tool depth raises the Z maximum only
        {OpLine3D, 2, 2, 1},
    };
    const TExtentsPair e = LineRecordsExtents(records);
    EXPECT_EQ(+e.Min.X, -4);
    EXPECT_EQ(+e.Max.X, 5);
    EXPECT_EQ(+e.Min.Y, -1);
    EXPECT_EQ(+e.Max.Y, 7);
    EXPECT_EQ(+e.Min.Z, -2);
    EXPECT_EQ(+e.Max.Z, 6);
    // Without 3D lines the Z range stays at its start.
    const TExtentsPair flat = LineRecordsExtents({{OpMove, 0, 0, 3}, {OpLine, 1, 1, 3}});
    EXPECT_EQ(+flat.Min.Z, 9999);
    EXPECT_EQ(+flat.Max.Z, -9999);
}

// A move and lines through the points, X and Y as given.
std::vector<TVectorRecord> Path(const std::vector<std::pair<float, float>>& points) {
    std::vector<TVectorRecord> r;
    for (size_t i = 0; i < points.size(); ++i)
        r.push_back({uint8_t(i == 0 ? OpMove : OpLine3D), points[i].first, points[i].second, 1});
    return r;
}

// Rows of nx points along X at pitch px, ny rows at pitch py, each row starting with a move.
std::vector<TVectorRecord> Rows(int nx, int ny, float px, float py,
                                const std::function<float(int, int)>& jitter = {}) {
    std::vector<TVectorRecord> r;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            r.push_back({uint8_t(i == 0 ? OpMove : OpLine3D),
                         i * px + (jitter ? jitter(i, j) : 0.0f), j * py, 1});
    return r;
}

TEST(PointSpacing, TheMostFrequentStepOfRegularJitteredAndGappedPoints) {
    // Regular rows: along a row only X steps, between rows the jump back and one Y step.
    TPointSpacing s = DetectPointSpacingOfRecords(Rows(10, 6, 0.5f, 0.5f));
    EXPECT_NEAR(s.PitchX, 0.5, 1e-6);
    EXPECT_NEAR(s.PitchY, 0.5, 1e-6);
    s = DetectPointSpacingOfRecords(Rows(8, 5, 0.3f, 0.75f));
    EXPECT_NEAR(s.PitchX, 0.3, 1e-6);
    EXPECT_NEAR(s.PitchY, 0.75, 1e-6);
    // Measuring noise of a micron either way still gives the step (within the noise).
    s = DetectPointSpacingOfRecords(
        Rows(12, 6, 0.5f, 0.4f, [](int i, int j) { return ((i * 7 + j * 3) % 3 - 1) * 0.001f; }));
    EXPECT_NEAR(s.PitchX, 0.5, 0.0021);
    EXPECT_NEAR(s.PitchY, 0.4, 1e-6);
    // Points missing here and there: the gaps are rarer than the steps.
    std::vector<TVectorRecord> gapped;
    for (const TVectorRecord& r : Rows(20, 4, 0.25f, 1.0f))
        if (!(r.Op == OpLine3D && (int(std::lround(r.X / 0.25f)) % 6 == 3))) gapped.push_back(r);
    s = DetectPointSpacingOfRecords(gapped);
    EXPECT_NEAR(s.PitchX, 0.25, 1e-6);
    EXPECT_NEAR(s.PitchY, 1.0, 1e-6);
}

TEST(PointSpacing, EdgeCasesOfTheHistogram) {
    // One path along X has no Y step.
    TPointSpacing s = DetectPointSpacingOfRecords(Path({{0, 3}, {0.5f, 3}, {1, 3}, {1.5f, 3}}));
    EXPECT_NEAR(s.PitchX, 0.5, 1e-6);
    EXPECT_EQ(s.PitchY, 0);
    // Nothing, or one point: no step at all.
    s = DetectPointSpacingOfRecords({});
    EXPECT_EQ(s.PitchX, 0);
    s = DetectPointSpacingOfRecords(Path({{2, 2}}));
    EXPECT_EQ(s.PitchX, 0);
    EXPECT_EQ(s.PitchY, 0);
    // 100 distinct steps once each, then a 101st value five times: it finds no room, and the
    // first of the tied values wins.
    std::vector<std::pair<float, float>> points = {{0, 0}};
    float x = 0;
    for (int k = 1; k <= 100; ++k) points.push_back({x += 0.01f * k, 0});
    for (int k = 0; k < 5; ++k) points.push_back({x += 7.0f, 0});
    s = DetectPointSpacingOfRecords(Path(points));
    EXPECT_NEAR(s.PitchX, 0.01, 1e-5);
    // Records other than paths neither count nor move the previous point.
    std::vector<TVectorRecord> mixed = Path({{0, 0}, {0.2f, 0}});
    mixed.push_back({OpTool7, 50, 50, 0});
    mixed.push_back({OpPoint, 80, 80, 0});
    mixed.push_back({OpLine3D, 0.4f, 0, 1});
    s = DetectPointSpacingOfRecords(mixed);
    EXPECT_NEAR(s.PitchX, 0.2, 1e-6);
}

TEST(PointSpacing, PitchCleanUpAndTheRowGapOfRowWiseLists) {
    const struct {
        float x, y, wantX, wantY;
    } pitches[] = {
        {0.5f, 0.54f, 0.5f, 0.5f}, {0.54f, 0.5f, 0.5f, 0.5f},      {0.5f, 0.6f, 0.5f, 0.6f},
        {0, 0, 0.0005f, 0.0005f},  {0.0001f, 0.5f, 0.0005f, 0.5f}, {0.5f, 0, 0.5f, 0.0005f},
    };
    for (const auto& c : pitches) {
        float x = c.x, y = c.y;
        CleanUpImportPitches(x, y);
        EXPECT_FLOAT_EQ(x, c.wantX) << c.x << " " << c.y;
        EXPECT_FLOAT_EQ(y, c.wantY) << c.x << " " << c.y;
    }
    const struct {
        int extent, spacing, gap;
    } gaps[] = {{380, 3, 253}, {380, 1, 761}, {380, 0, 761}, {380, -4, 761}, {0, 5, 1}};
    for (const auto& c : gaps) EXPECT_EQ(RowPointGap(c.extent, c.spacing), c.gap) << c.spacing;
}

// ---- The import into the working relief --------------------------------------------------------

float LineDepth(float x, float y) {
    return 2 + 0.3f * x - 0.2f * y;
}

struct TCancelAt : TProgress {
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return true; }
};

class LineImportSession : public PointImportSession {
  protected:
    void SetUp() override {
        PointImportSession::SetUp();
        savedIso_ = ReliefWorkspaceFrame.ConvertIsoNcToLines;
        ReliefWorkspaceFrame.ConvertIsoNcToLines = ConvertIsoNcToLines;
    }
    void TearDown() override {
        ReliefWorkspaceFrame.ConvertIsoNcToLines = savedIso_;
        PointImportSession::TearDown();
    }
    // The working relief's height (mm above its Z offset) at the grid point nearest to (x, y);
    // with a reach, the height nearest to want among the points that many steps around it.
    static float HeightAt(const TReliefFileContents& r, float x, float y, float want = 0,
                          int reach = 0) {
        const int c0 = int(std::lround((x - r.Header.OriginX) / r.Header.PitchX));
        const int r0 = int(std::lround((y - r.Header.OriginY) / r.Header.PitchY));
        float best = NAN;
        for (int row = r0 - reach; row <= r0 + reach; ++row)
            for (int c = c0 - reach; c <= c0 + reach; ++c) {
                if (c < 0 || c >= r.Header.Columns || row < 0 || row >= r.Header.Rows) continue;
                const float h = r.Rows[r.Rows.size() - 1 - size_t(row)][size_t(c)] * r.Header.ZStep;
                if (std::isnan(best) || std::fabs(h - want) < std::fabs(best - want)) best = h;
            }
        EXPECT_FALSE(std::isnan(best)) << x << " " << y << " lies outside the relief";
        return best;
    }
    // Every point of the grid (nx x ny at px, py from x0, y0) lies in the relief: the lines'
    // depths are measured down from the top of their box.
    void ExpectPoints(int nx, int ny, float px, float py, float x0 = 0, float y0 = 0,
                      int reach = 0) {
        const TReliefFileContents r = Work();
        float top = -1e9f;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) top = std::max(top, LineDepth(i * px, j * py));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const float want = top - LineDepth(i * px, j * py);
                EXPECT_NEAR(HeightAt(r, x0 + i * px, y0 + j * py, want, reach), want,
                            1.5f * r.Header.ZStep)
                    << i << "," << j;
            }
    }
    decltype(ReliefWorkspaceFrame.ConvertIsoNcToLines) savedIso_{};
};

TEST_F(LineImportSession, EachPointListBecomesAReliefAtTheSpacingItsPointsHave) {
    const struct {
        const char* file;
        TPointListFormat format;
        int rule;
        int nx, ny;
        float px, py;
        const char* description;
    } cases[] = {
        {"lines_ascii.txt", TPointListFormat::Ascii, 2, 6, 4, 0.5f, 0.5f,
         "Import ASCII: lines_ascii.txt"},
        {"lines_acsys.txt", TPointListFormat::Acsys, 1, 5, 6, 0.5f, 0.25f,
         "Import ASCII: lines_acsys.txt"},
        {"lines_mach3.txt", TPointListFormat::Mach3, 1, 5, 5, 0.4f, 0.4f,
         "Import Mach3: lines_mach3.txt"},
        {"lines_kuhlmann.asc", TPointListFormat::KuhlmannAscii, 1, 4, 4, 0.5f, 0.5f,
         "Kuhlmann ASCII: lines_kuhlmann.asc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(c.file, Fixture(c.file));
        TPointListImport how;
        how.Format = c.format;
        how.Rule = c.rule;
        how.Mode = kLinesQuiet;
        TNoProgress none;
        ASSERT_TRUE(ImportPointListAsRelief(Path(c.file), how, none));
        const TReliefFileContents r = Work();
        EXPECT_EQ(r.Header.Description.view(), c.description);
        EXPECT_NEAR(+r.Header.PitchX, c.px, 1e-5);
        EXPECT_NEAR(+r.Header.PitchY, c.py, 1e-5);
        EXPECT_EQ(+r.Header.Columns, c.nx);
        EXPECT_EQ(+r.Header.Rows, c.ny);
        ExpectPoints(c.nx, c.ny, c.px, c.py);
        // The relief covers the points and the work area is their box.
        EXPECT_NEAR(+View.WorkArea.lowerLeft.X, 0, 1e-5);
        EXPECT_NEAR(+View.WorkArea.upperRight.X, (c.nx - 1) * c.px, 1e-4);
        EXPECT_NEAR(+View.WorkArea.upperRight.Y, (c.ny - 1) * c.py, 1e-4);
    }
}

TEST_F(LineImportSession, AGaussKruegerListIsReadRowWiseScaledAndItsGapsNeverDivideByZero) {
    WriteFile("lines_gauss.txt", Fixture("lines_gauss.txt"));
    TPointListImport how;
    how.Format = TPointListFormat::GaussKrueger;
    how.Rule = 1;
    how.Factor = 0.001f;
    how.Mode = kLinesQuiet;
    TNoProgress none;
    ASSERT_TRUE(ImportPointListAsRelief(Path("lines_gauss.txt"), how, none));
    const TReliefFileContents r = Work();
    EXPECT_EQ(r.Header.Description.view(), "Gau\xDF-Kr\xFCger: lines_gauss.txt");
    // No pitch is detected for these lists: the finest pitch covers the box of 1 x 1 mm.
    EXPECT_NEAR(+r.Header.PitchX, 0.0005, 1e-6);
    EXPECT_EQ(+r.Header.Columns, 2001);
    // At coordinates of thousands of millimetres a float places a point within a step or two of
    // this fine grid.
    ExpectPoints(3, 3, 0.5f, 0.5f, 3512, 5820, 2);
}

TEST_F(LineImportSession, EscWhileReadingOrADamagedListLeavesTheReliefAsItWas) {
    WriteFile("lines_ascii.txt", Fixture("lines_ascii.txt"));
    WriteFile("broken.txt", "1 2 3\n1.5 2 3\n2 2\n2.5 2 3\n");
    const struct {
        const char* file;
        bool cancel;
        int pending;
    } cases[] = {{"lines_ascii.txt", true, 1}, {"broken.txt", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PendingErrorCode = Code(ErrorCode::None);
        TPointListImport how;
        how.Mode = kLinesQuiet;
        TCancelAt cancel;
        TNoProgress none;
        EXPECT_FALSE(ImportPointListAsRelief(Path(c.file), how,
                                             c.cancel ? static_cast<TProgress&>(cancel) : none));
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), "older backup");
        EXPECT_EQ(PendingErrorCode, c.pending);
    }
}

TEST_F(LineImportSession, Ro1LinesThroughTheNewReliefDialog) {
    WriteFile("LINES.RO1", Fixture("lines.RO1"));
    Answer("LINES.RO1");
    // Origin, Z, size, depth, pitches and the two gaps of the dialog's second variant.
    Type({"0", "0", "1.6", "2", "2", "1.1", "0.25", "0.5", "4", "4"});
    Run(3303);
    EXPECT_EQ(PendingErrorCode, 0);
    const TReliefFileContents r = Work();
    EXPECT_EQ(r.Header.Description.view(), "RO1-Zeilen: LINES.RO1");
    EXPECT_NEAR(+r.Header.PitchX, 0.25, 1e-6);
    ExpectPoints(5, 3, 0.5f, 1.0f);
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), original_); // the undo copy
}

TEST_F(LineImportSession, ADinIsoProgramThroughTheNewReliefDialog) {
    // The reader turns the program's Z into depths (-Z); a rapid move marks its point at the top
    // of the box, so the rows are looked at behind their first point.
    WriteFile("LINES.NC", Fixture("lines_din.nc"));
    Answer("LINES.NC");
    Type({"0", "0", "1.8", "2", "1", "1", "0.5", "0.5", "4", "4"});
    Run(3304);
    EXPECT_EQ(PendingErrorCode, 0);
    const TReliefFileContents r = Work();
    EXPECT_EQ(r.Header.Description.view(), "DIN/ISO-Zeilen: LINES.NC");
    EXPECT_NEAR(+r.Header.PitchX, 0.5, 1e-6);
    const float top = LineDepth(2, 0);
    for (int j = 0; j < 3; ++j)
        for (int i = 1; i < 5; ++i) {
            const float x = i * 0.5f, y = j * 0.5f;
            EXPECT_NEAR(HeightAt(r, x, y), top - LineDepth(x, y), 1.5f * r.Header.ZStep)
                << i << "," << j;
        }
}

TEST_F(LineImportSession, ACancelledDialogPutsTheReliefAndTheWorkAreaBack) {
    WriteFile("LINES.RO1", Fixture("lines.RO1"));
    const TAreaRect area = View.WorkArea;
    Answer("LINES.RO1");
    ScriptEscapes(1);
    Run(3303);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_EQ(std::memcmp(&View.WorkArea, &area, sizeof area), 0);
}

TEST_F(LineImportSession, TheMirrorSurfaceWithoutLinesAndFilesOfOtherExtensionsDoNothing) {
    SaveRecords(WLayerFileName(11).view(), std::vector<TVectorRecord>{}, false);
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Run(3307);
    EXPECT_NE(Messages.LastBoxText.find(GetText(42, -39).str()), std::string::npos)
        << Messages.LastBoxText;
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);

    WriteFile("lines_ascii.txt", Fixture("lines_ascii.txt"));
    Answer("lines_ascii.txt");
    for (auto* entry : {ImportWinPcNcFile, ImportNcGrafFile, ImportKuhlmannFile}) {
        entry();
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), "older backup");
    }
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
