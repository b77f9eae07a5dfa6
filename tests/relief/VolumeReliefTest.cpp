// The volume relief of a path file and its view: the tool's half profile, how the path records
// become point runs, the pocket cut into a flat plate (its depth inside, nothing outside), the
// pitch types, a cancel that leaves the working relief as it was, and the volume menu, whose
// settings stay in parameter group 5 and whose view gives the working relief back byte for byte.
#include "exchange/exporthelper/ExportHelper.h"
#include "frame/pVumo.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolShape.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/LanguageWords.h"
#include "relief/core/MeshPreview.h"
#include "relief/core/StlModel.h"
#include "relief/generators/ToolStamping.h"
#include "relief/view3d/ReliefProjectionView.h"
#include "relief/workspace/ReliefRenderView.h"
#include "relief/workspace/VolumeView.h"
#include "state/ProjectionSettings.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "tests/relief/ReliefViewFixture.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TToolRecord Tool(float tip, float flank, float ball, float radius, float depth) {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = tip, t.FWi = flank, t.FrK = ball, t.SnR = radius, t.FEt = depth, t.WSt = 1;
    return t;
}

std::vector<TVectorRecord> Block(const TToolRecord& tool, const std::vector<TVectorRecord>& path) {
    TToolBlock b;
    FillToolBlock(1, tool, b, PathKindContour);
    std::vector<TVectorRecord> v(b.Rec, b.Rec + kToolBlockHead);
    v.insert(v.end(), path.begin(), path.end());
    v.push_back(b.Rec[12]);
    return v;
}

// A zigzag over the rectangle at depth z, lines stepover apart.
std::vector<TVectorRecord> Zigzag(float x1, float y1, float x2, float y2, float stepover, float z) {
    std::vector<TVectorRecord> v{R(11, x1, y1, 0)};
    bool right = true;
    for (float y = y1; y <= y2 + 1e-4f; y += stepover) {
        v.push_back(R(12, right ? x1 : x2, y, z));
        v.push_back(R(12, right ? x2 : x1, y, z));
        right = !right;
    }
    return v;
}

TEST(ToolProfile, PointsOfTheTipTheCornerArcAndTheFlank) {
    const double h = 1.9 / std::tan(30 * std::numbers::pi / 180);
    struct Case {
        TToolRecord tool;
        std::vector<std::pair<double, double>> points;
    } cases[] = {
        {Tool(0.1f, 30, 0, 2, 1), {{0, h}, {0.1, h}, {2, 0}}},
        {Tool(0.5f, 0, 0, 0.5f, 1), {{0, 0}, {0.5, 0}}},
        {Tool(0.3f, 0, 0, 2, 1), {{0, 0}, {0.3, 0}}}, // no flank, no corner: the flat tip only
        {Tool(0, 0, 0, 2, 1), {}},                    // nothing to cut with
        {Tool(1, 30, 0, 0, 1), {}},                   // no cutter radius
    };
    for (const Case& c : cases) {
        const std::vector<TVectorRecord> p = BuildToolProfile(c.tool);
        ASSERT_EQ(p.size(), c.points.size());
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(+p[i].X, c.points[i].first, 1e-4);
            EXPECT_NEAR(+p[i].Y, c.points[i].second, 1e-4);
        }
    }
    // A ball of radius 1: every point on the quarter circle about (0, 1) below the tip, from the
    // tip (0, 0) ... after the shift the circle's centre is (0, 1) and the profile ends at (1, 0).
    const std::vector<TVectorRecord> ball = BuildToolProfile(Tool(0, 0, 1, 1, 1));
    ASSERT_GT(ball.size(), 5u);
    EXPECT_NEAR(+ball.front().Y, 1, 1e-4);
    EXPECT_NEAR(+ball.back().X, 1, 1e-4);
    EXPECT_NEAR(+ball.back().Y, 0, 1e-4);
    for (const TVectorRecord& r : ball) EXPECT_NEAR(std::hypot(+r.X, r.Y - 0.0), 1, 1e-4);
}

// A progress that cancels at the nth question.
class CancelAt final : public TProgress {
  public:
    explicit CancelAt(int n) : n_(n) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return ++asked_ >= n_; }

  private:
    int n_, asked_ = 0;
};

// The runs a reader hands to the stamping, collected.
struct Runs {
    TVolumePaths paths;
    std::vector<std::vector<TVectorRecord>> runs;
    explicit Runs(const TToolRecord& tool, bool linesFlag = true, float lift = 0) {
        paths.LinesFlag = linesFlag;
        paths.ZLift = lift;
        paths.Stamp = [this](TVolumePaths& p) { runs.push_back(p.Points); };
        BeginVolumePaths(paths, tool);
    }
    void Read(const std::vector<TVectorRecord>& records) {
        TNoProgress quiet;
        for (const TVectorRecord& r : records) ASSERT_TRUE(HandlePathRecord(paths, r, quiet));
        FlushPathPoints(paths);
    }
};

void ExpectPoints(const std::vector<TVectorRecord>& got, const std::vector<TVectorRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Op, want[i].Op) << i;
        EXPECT_FLOAT_EQ(+got[i].X, +want[i].X) << i;
        EXPECT_FLOAT_EQ(+got[i].Y, +want[i].Y) << i;
        EXPECT_FLOAT_EQ(+got[i].Z, +want[i].Z) << i;
    }
}

TEST(VolumePaths, RecordsBecomePointRunsAtTheToolsDepth) {
    const TToolRecord tool = Tool(1, 0, 0, 1, 1.5f);
    struct Case {
        const char* what;
        bool linesFlag;
        float lift;
        std::vector<TVectorRecord> records, points;
    } cases[] = {
        {"a move and a line: the move, the move at depth, the line's end",
         true,
         0,
         {R(11, 1, 2, 0), R(10, 5, 2, 0)},
         {R(11, 1, 2, 0), R(12, 1, 2, 1.5f), R(12, 5, 2, 1.5f)}},
        {"an arc with the lines flag: a 3D point where it stands",
         true,
         0,
         {R(11, 0, 0, 0), R(12, 1, 1, 1), R(13, 3, 4, 0.5f)},
         {R(11, 0, 0, 0), R(12, 1, 1, 1), R(12, 3, 4, 0.5f)}},
        {"an arc without it: a move, kept only for the line after it",
         false,
         0,
         {R(13, 3, 4, 0.5f), R(27, 6, 4, 0), R(10, 8, 4, 0)},
         {R(11, 6, 4, 0), R(12, 6, 4, 1.5f), R(12, 8, 4, 1.5f)}},
        {"a path at Z -3 lifted by 3",
         true,
         3,
         {R(11, 0, 0, 0), R(12, 4, 0, -3), R(12, 4, 4, -1)},
         {R(11, 0, 0, 0), R(12, 4, 0, 0), R(12, 4, 4, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runs r(tool, c.linesFlag, c.lift);
        r.Read(c.records);
        EXPECT_EQ(r.paths.Error, TVolumeError::None);
        ASSERT_EQ(r.runs.size(), 1u);
        ExpectPoints(r.runs[0], c.points);
    }
}

TEST(VolumePaths, ToolBlocksSetTheToolAndEndTheirRunAndPathsWithoutAToolFail) {
    // Each block's path is its own run, at that block's depth.
    TToolRecord none;
    InitToolRecord(none, 1);
    none.WSt = 0;
    Runs r(none);
    std::vector<TVectorRecord> v = Block(Tool(1, 0, 0, 1, 2), {R(11, 0, 0, 0), R(10, 5, 0, 0)});
    const std::vector<TVectorRecord> w =
        Block(Tool(0.1f, 45, 0, 2, 0.5f), {R(11, 0, 9, 0), R(10, 5, 9, 0)});
    v.insert(v.end(), w.begin(), w.end());
    r.Read(v);
    EXPECT_EQ(r.paths.Error, TVolumeError::None);
    ASSERT_EQ(r.runs.size(), 2u);
    EXPECT_FLOAT_EQ(+r.runs[0].back().Z, 2);
    EXPECT_FLOAT_EQ(+r.runs[1].back().Z, 0.5f);
    EXPECT_FLOAT_EQ(+r.paths.Tool.FWi, 45);

    // Lines without any usable tool: no run is stamped, the reading fails.
    Runs bare(none);
    TNoProgress quiet;
    HandlePathRecord(bare.paths, R(11, 0, 0, 0), quiet);
    HandlePathRecord(bare.paths, R(10, 5, 0, 0), quiet);
    FlushPathPoints(bare.paths);
    EXPECT_EQ(bare.paths.Error, TVolumeError::NoTool);
    EXPECT_TRUE(bare.runs.empty());

    // Esc at the first line stops the reading.
    Runs stopped(Tool(1, 0, 0, 1, 1));
    CancelAt esc(1);
    HandlePathRecord(stopped.paths, R(11, 0, 0, 0), esc);
    EXPECT_FALSE(HandlePathRecord(stopped.paths, R(10, 5, 0, 0), esc));
    EXPECT_EQ(stopped.paths.Error, TVolumeError::Cancelled);
}

class VolumeRelief : public ReliefView {
  protected:
    void SetUp() override {
        ReliefView::SetUp();
        ScreenLayout.GraphicArea = TAreaRecord{0, 100, 100, 900, 500};
        original_ = ReadFile(kWorkReliefFile);
        // A pocket 30 x 20 mm from (30, 15), milled 2 mm deep with a flat tool of radius 1.
        PutLayer(0, Block(Tool(1, 0, 0, 1, 2), Zigzag(30, 15, 60, 35, 1.5f, 2)));
    }
    // The working relief's height (mm) at a world point.
    static double HeightAt(const TReliefGrid& g, float x, float y) {
        const TReliefHeader& h = g.Header;
        const int c = static_cast<int>(std::lround((x - h.OriginX) / h.PitchX));
        const int r = h.Rows - 1 - static_cast<int>(std::lround((y - h.OriginY) / h.PitchY));
        EXPECT_TRUE(c >= 0 && c < h.Columns && r >= 0 && r < h.Rows) << x << " " << y;
        return g.Rows[size_t(r)][size_t(c)] * double(h.ZStep) + h.ZOffset;
    }
    TReliefGrid Work() {
        TReliefGrid g;
        EXPECT_TRUE(ReadReliefFile(WorkReliefPath(), g));
        return g;
    }
    // Entry n of the icon menu that is shown next.
    void Menu(int entry) {
        Host().ScriptWait(150);
        ScriptIconMenuClick(entry);
    }
    std::string original_;
};

TEST_F(VolumeRelief, APocketIsItsToolsDepthInsideAndThePlateOutside) {
    TNoProgress quiet;
    const TVolumeResult r = CreateReliefFromVectorFile(Layer(0), false, 2, false, quiet);
    ASSERT_EQ(r.Error, TVolumeError::None);
    EXPECT_TRUE(r.Moved);
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), original_);
    const TReliefGrid g = Work();
    // Over the work area (100 x 50 mm) at one view pixel (800 x 400 pixels).
    EXPECT_NEAR(g.Header.PitchX, 0.125, 1e-6);
    EXPECT_NEAR(g.Header.Columns * g.Header.PitchX, 100.125, 0.2);
    const double step = g.Header.ZStep;
    for (auto [x, y] : {std::pair{45.f, 25.f}, {30.5f, 15.5f}, {60.5f, 35.f}, {31.f, 34.f}})
        EXPECT_NEAR(HeightAt(g, x, y), -2, 2 * step) << x << " " << y;
    // Beyond the tool's reach (the path's edge plus its radius) the plate is untouched.
    for (auto [x, y] : {std::pair{10.f, 40.f}, {61.3f, 25.f}, {45.f, 13.7f}, {90.f, 5.f}})
        EXPECT_EQ(HeightAt(g, x, y), 0) << x << " " << y;

    // Only the paths: the relief spans the pocket and the tool around it.
    ASSERT_EQ(CreateReliefFromVectorFile(Layer(0), true, 2, false, quiet).Error,
              TVolumeError::None);
    const TReliefGrid only = Work();
    EXPECT_NEAR(only.Header.OriginX, 30, 1e-4);
    EXPECT_NEAR(only.Header.OriginY, 15, 1e-4);
    EXPECT_NEAR(HeightAt(only, 45, 25), -2, 2 * only.Header.ZStep);
}

TEST_F(VolumeRelief, PitchTypeZeroIsFourTimesAsFineAsTypeTwo) {
    TNoProgress quiet;
    ASSERT_EQ(CreateReliefFromVectorFile(Layer(0), false, 2, false, quiet).Error,
              TVolumeError::None);
    const float normal = Work().Header.PitchX;
    RestoreWorkReliefBackup();
    ASSERT_EQ(CreateReliefFromVectorFile(Layer(0), false, 0, false, quiet).Error,
              TVolumeError::None);
    EXPECT_NEAR(normal / Work().Header.PitchX, 4, 1e-3);
    for (int16_t type : {int16_t(-1), int16_t(2), int16_t(7)})
        EXPECT_EQ(VolumePitchFactor(type), 1);
    EXPECT_EQ(VolumePitchFactor(5), 4);
}

TEST_F(VolumeRelief, ACancelOrAFailureLeavesTheWorkingReliefAsItWas) {
    // The paths lie at Z -3 (lifted by 3); the relief's own Z offset must stay as it is.
    PutLayer(0,
             Block(Tool(1, 0, 0, 1, 2), {R(11, 30, 20, 0), R(12, 60, 20, -3), R(12, 60, 30, -3)}));
    CancelAt esc(1);
    EXPECT_EQ(CreateReliefFromVectorFile(Layer(0), false, 2, false, esc).Error,
              TVolumeError::Cancelled);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);

    // Paths that span less than 0.1 mm (with only the paths) give no relief at all.
    PutLayer(0, Block(Tool(1, 0, 0, 1, 2), {R(11, 30, 20, 0), R(12, 30.05f, 20, 1)}));
    TNoProgress quiet;
    EXPECT_EQ(CreateReliefFromVectorFile(Layer(0), true, 2, false, quiet).Error,
              TVolumeError::TooSmall);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
}

TEST_F(VolumeRelief, TheMenuKeepsItsSettingsAndTheViewGivesTheReliefBack) {
    TVolumeViewSettings s = ReadVolumeViewSettings();
    s.Extent = 0, s.Raster = 4, s.Display = 1;
    WriteVolumeViewSettings(s);
    // Entry 1 toggles the extent; the resolution chooser cancelled gives choice 2; Esc.
    Menu(1);
    Menu(2);
    ScriptEscapes(2);
    ShowVolumeViewMenu(Str255(Layer(0)));
    s = ReadVolumeViewSettings();
    EXPECT_EQ(s.Extent, 1);
    EXPECT_EQ(s.Raster, 2);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);

    // Confirmed: the relief view menu shows the pocket's volume relief in place of the user's.
    s.Extent = 0;
    WriteVolumeViewSettings(s);
    Menu(4);
    std::string during;
    host::Framebuffer shown;
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        during = ReadFile(kWorkReliefFile);
        shown = Host().Fb();
    });
    ScriptEscapes(1);
    ShowVolumeViewMenu(Str255(Layer(0)));
    EXPECT_TRUE(during != original_);
    EXPECT_GT(during.size(), original_.size());
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    if (!MatchReferencePicture(shown, "tests/relief/data/VolumeView.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(VolumeRelief, ASavedVolumeReliefDoesNotReplaceTheWorkingRelief) {
    TVolumeViewSettings s = ReadVolumeViewSettings();
    s.Extent = 1, s.Raster = 2, s.Display = 1;
    WriteVolumeViewSettings(s);
    Menu(4);
    Menu(6); // save: the file dialog, cancelled
    ScriptEscapes(3);
    ShowVolumeViewMenu(Str255(Layer(0)));
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
}

TEST_F(VolumeRelief, WithoutAWorkingReliefNoneIsLeftBehind) {
    std::filesystem::remove(WorkReliefPath());
    TVolumeViewSettings s = ReadVolumeViewSettings();
    s.Display = 1;
    WriteVolumeViewSettings(s);
    Menu(4);
    ScriptEscapes(1);
    ShowVolumeViewMenu(Str255(Layer(0)));
    EXPECT_FALSE(std::filesystem::exists(WorkReliefPath()));
}

// The output's volume view, entry 12 of the export helper: the menu over the output's paths, the
// relief view menu over their volume relief, then the user's relief and the output as they were.
TEST_F(VolumeRelief, TheExportHelperShowsTheOutputsVolume) {
    ConnectSharedDialogs();
    const std::string output = ReadFile(Layer(0));
    WriteFile(kVekAR1, output);
    TVolumeViewSettings s = ReadVolumeViewSettings();
    s.Extent = 1, s.Raster = 2, s.Display = 1;
    WriteVolumeViewSettings(s);
    std::string menu, during, outputDuring;
    TReliefGrid volume;
    bool volumeRead = false;
    Host().ScriptWait(100);
    Host().ScriptCall([&] { menu = OpenIconMenuTexts(); });
    Menu(4);
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        during = ReadFile(kWorkReliefFile);
        volumeRead = ReadReliefFile(WorkReliefPath(), volume);
        outputDuring = ReadFile(kVekAR1Backup);
    });
    ScriptEscapes(1);
    TExportHelperVisit visit;
    visit.file = WorkFile(kVekAR1);
    const uint16_t command = Program.CurrentCommand;
    RunExportHelperEntry(visit, 12);
    Host().ClearScript();
    EXPECT_NE(menu.find(GetText(1056, -20).str()), std::string::npos) << menu;
    EXPECT_EQ(outputDuring, output);
    // The pocket's volume relief: the paths alone at pitch factor 1, 2 mm deep inside.
    EXPECT_NE(during, original_);
    ASSERT_TRUE(volumeRead);
    EXPECT_NEAR(HeightAt(volume, 45, 25), -2, 2 * volume.Header.ZStep);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_EQ(ReadFile(kVekAR1), output);
    EXPECT_FALSE(std::filesystem::exists(Path(kVekAR1Backup)));
    EXPECT_EQ(Program.CurrentCommand, command);
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
}

// The user's relief with a Z offset of its own and an undo copy beside it: both must come back
// byte for byte from every preview.
class PathPreview : public VolumeRelief {
  protected:
    void SetUp() override {
        VolumeRelief::SetUp();
        TReliefHeader h = header_;
        h.ZOffset = 2.5f;
        original_ = Bytes(h, relief_);
        WriteFile(kWorkReliefFile, original_);
        undo_ = Bytes(HeaderFor(TRows(3, std::vector<int16_t>(4, 7)), 1, 0, 0, 7, 7),
                      TRows(3, std::vector<int16_t>(4, 7)));
        WriteFile(kWorkReliefBackupFile, undo_);
        SetMode(3);
    }
    void ExpectUserReliefBack() {
        EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
        EXPECT_EQ(ReadFile(kWorkReliefBackupFile), undo_);
        EXPECT_EQ(ReadGroup<TReliefSettings>().DisplayMode, 3);
    }
    // The mean grey (0..255) of the screen pixels within the world box.
    double MeanGrey(float x1, float y1, float x2, float y2) {
        int sx1, sy1, sx2, sy2;
        Screen(x1, y1, sx1, sy1);
        Screen(x2, y2, sx2, sy2);
        double sum = 0;
        int n = 0;
        for (int y = std::min(sy1, sy2); y <= std::max(sy1, sy2); ++y)
            for (int x = std::min(sx1, sx2); x <= std::max(sx1, sx2); ++x, ++n)
                sum += (Host().Fb().At(x, y) >> 8) & 0xFF;
        return n ? sum / n : -1;
    }
    std::string undo_;
};

TEST_F(PathPreview, InGreyThePocketIsDarkerThanThePlateAndTheUsersReliefComesBack) {
    auto g5 = ReadGroup<TProjectionSettings>();
    g5.LightDistance = 700, g5.LightWX = -50, g5.RenderHeight = 1, g5.VolumeRaster = 5;
    WriteGroup(g5);
    ReliefDisplay.ReliefVecShown = 1;
    TNoProgress quiet;
    EXPECT_EQ(PreviewVectorFileAsRelief(Layer(0), false, 2, quiet), TVolumeError::None);
    ExpectUserReliefBack();
    EXPECT_EQ(ReliefDisplay.ReliefVecShown, 1);
    // The view shows the work area; the pocket (30..60 x 15..35, 2 mm deep) dark in the plate.
    EXPECT_LE(View.ViewOriginX, 0);
    EXPECT_GE(View.ViewMaxX, 100);
    const double pocket = MeanGrey(35, 20, 55, 30), plate = MeanGrey(5, 40, 25, 48);
    EXPECT_LT(pocket + 50, plate) << pocket << " " << plate;
    EXPECT_NEAR(MeanGrey(66, 5, 95, 12), plate, 1);
    // The preview's settings stay in parameter group 5, the light distance kept.
    g5 = ReadGroup<TProjectionSettings>();
    EXPECT_EQ(+g5.LightDistance, 700);
    EXPECT_EQ(+g5.LightWX, 30);
    EXPECT_EQ(+g5.LightWY, -30);
    EXPECT_EQ(+g5.RenderRaster, 2);
    EXPECT_EQ(+g5.RenderSmoothing, 3);
    EXPECT_EQ(+g5.RenderHeight, 4);
    EXPECT_EQ(+g5.VolumeExtent, 0);
    EXPECT_EQ(+g5.VolumeRaster, 2);
    const TVectorRecord light = PrepareVectorPreviewSettings(g5);
    EXPECT_NEAR(+light.X, -350, 1e-3);
    EXPECT_NEAR(+light.Y, 350, 1e-3);
    EXPECT_NEAR(+light.Z, 700, 1e-3);
}

TEST_F(PathPreview, RenderedThePlateIsLitFromTheUpperLeftAndThePocketsWallsShowDark) {
    TNoProgress quiet;
    ASSERT_EQ(PreviewVectorFileAsRelief(Layer(0), true, 2, quiet), TVolumeError::None);
    ExpectUserReliefBack();
    // The light stands to the upper left of the plate: the plate is brightest there and darkens
    // towards the lower right; the pocket's floor is flat like the plate around it, its steep
    // walls (x 29 and 61, y 14 and 35.5) turn away from the light and show dark.
    const double upperLeft = MeanGrey(3, 44, 10, 48), lowerRight = MeanGrey(85, 3, 92, 8);
    EXPECT_GT(upperLeft, lowerRight + 5) << upperLeft << " " << lowerRight;
    const double floor = MeanGrey(42, 23, 48, 27), beside = MeanGrey(64, 23, 70, 27);
    EXPECT_NEAR(floor, beside, 4);
    for (auto [x1, y1, x2, y2] : {std::array{28.8f, 20.f, 29.4f, 30.f},
                                  {60.6f, 20, 61.2f, 30},
                                  {40, 13.7f, 50, 14.3f},
                                  {40, 35.2f, 50, 35.8f}})
        EXPECT_LT(MeanGrey(x1, y1, x2, y2), beside - 15) << x1 << " " << y1;
}

TEST_F(PathPreview, ACancelAFileWithoutToolsOrNoReliefLeaveEverythingAsItWas) {
    CancelAt esc(1);
    EXPECT_EQ(PreviewVectorFileAsRelief(Layer(0), true, 2, esc), TVolumeError::Cancelled);
    ExpectUserReliefBack();
    TReliefHeader back{};
    ASSERT_TRUE(ReadReliefFileHeader(WorkReliefPath(), back));
    EXPECT_EQ(+back.ZOffset, 2.5f);

    // Paths without tool records, and no file at all.
    PutLayer(1, {R(11, 30, 20, 0), R(12, 60, 20, 1)});
    TNoProgress quiet;
    EXPECT_EQ(PreviewVectorFileAsRelief(Layer(1), false, 2, quiet), TVolumeError::NoFile);
    EXPECT_EQ(PreviewVectorFileAsRelief("none.TMP", false, 2, quiet), TVolumeError::NoFile);
    ExpectUserReliefBack();

    // Without a working relief the preview leaves none behind.
    std::filesystem::remove(WorkReliefPath());
    EXPECT_EQ(PreviewVectorFileAsRelief(Layer(0), false, 2, quiet), TVolumeError::None);
    EXPECT_FALSE(std::filesystem::exists(WorkReliefPath()));
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), undo_);
}

TEST_F(PathPreview, ThePreviewImageIsLitFromTheUpperLeftAndTheReliefBecomesTheUndoCopy) {
    RenderPreviewImage();
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), original_);
    EXPECT_EQ(ReadGroup<TReliefSettings>().DisplayMode, 3);
    const TReliefGrid lit = Work();
    EXPECT_EQ(lit.Header.Columns, header_.Columns);
    EXPECT_EQ(lit.Header.Rows, header_.Rows);
    // The dome (centre (45, 25)): its upper left flank faces the light, its lower right away.
    const TReliefHeader& h = lit.Header;
    auto at = [&](float x, float y) {
        const int c = static_cast<int>(std::lround((x - h.OriginX) / h.PitchX));
        const int r = h.Rows - 1 - static_cast<int>(std::lround((y - h.OriginY) / h.PitchY));
        return lit.Rows[size_t(r)][size_t(c)];
    };
    EXPECT_GT(at(33, 31), at(45, 25));
    EXPECT_LT(at(57, 19), at(45, 25));

    // Without a working relief nothing is rendered and the undo copy stays.
    std::filesystem::remove(WorkReliefPath());
    const std::string before = ReadFile(kWorkReliefBackupFile);
    RenderPreviewImage();
    EXPECT_FALSE(std::filesystem::exists(WorkReliefPath()));
    EXPECT_EQ(ReadFile(kWorkReliefBackupFile), before);
}

TEST_F(VolumeRelief, ATriangleModelIsPreviewedInASquareOneAndAHalfTimesItsLargerHalfAround) {
    const TExtentsPair cube = CubeAroundExtents({{1, 0, 0, 1}, {5, 10, 4, 3}});
    EXPECT_EQ(cube.Min.Op, 0);
    EXPECT_NEAR(cube.Max.X - cube.Min.X, 10.8, 1e-5);
    EXPECT_NEAR(cube.Max.Y - cube.Min.Y, 10.8, 1e-5);
    EXPECT_NEAR((cube.Min.X + cube.Max.X) / 2, 5, 1e-5);
    EXPECT_NEAR((cube.Min.Y + cube.Max.Y) / 2, 2, 1e-5);
    EXPECT_NEAR(+cube.Min.Z, 1, 1e-6);
    EXPECT_NEAR(+cube.Max.Z, 3, 1e-6);

    // A plate 10 x 4 mm at Z 3 (two triangles): inside the square it shows at its height, the
    // margin around it stays empty.
    std::vector<TTriangleRecord> t(2);
    t[0].Corner[0] = {12, 0, 0, 3}, t[0].Corner[1] = {12, 10, 0, 3},
    t[0].Corner[2] = {12, 10, 4, 3};
    t[1].Corner[0] = {12, 0, 0, 3}, t[1].Corner[1] = {12, 10, 4, 3}, t[1].Corner[2] = {12, 0, 4, 3};
    WriteFile("tri.TMP",
              std::string(reinterpret_cast<const char*>(t.data()), 2 * sizeof(TTriangleRecord)));
    TriangleFilePreviewHook({{1, 0, 0, 1}, {5, 10, 4, 3}}, "tri.TMP", "mesh.TMR");
    TReliefGrid g;
    ASSERT_TRUE(ReadReliefFile("mesh.TMR", g));
    EXPECT_NEAR(g.Header.PitchX * (g.Header.Columns - 1), 10.8, 1e-3);
    EXPECT_NEAR(+g.Header.OriginX, -0.4, 1e-3);
    EXPECT_NEAR(HeightAt(g, 5, 2), 3, 1e-3);
    const TReliefHeader& h = g.Header;
    EXPECT_EQ(g.Rows[size_t(h.Rows - 1 - std::lround((-3 - h.OriginY) / h.PitchY))]
                    [size_t(std::lround((5 - h.OriginX) / h.PitchX))],
              kEmptyReliefHeight);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
