// The machining simulation: the tool's side profile, the stamping of tools into a relief (the
// removed volume against the path's geometry, the same on one and on several threads), the
// replay of a pocket and an engraving (the picture, the volume, the working relief put back), the
// pacing of the 2D animation and the feed of 0 that must not hang.
#include "cam/sim/Simulation.h"
#include "cam/sim/Simulat1.h"
#include "kernel/ToolShape.h"

#include "frame/ParamLoad.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TToolRecord FlatTool(float radius, float depth, float feed) {
    TToolRecord t;
    InitToolRecord(t, 1);
    t.FrS = radius, t.SnR = radius, t.FWi = 0, t.FrK = 0, t.FEt = depth, t.VXY = feed, t.WSt = 1;
    return t;
}
TToolRecord VTool(float tip, float radius, float depth, float feed) {
    TToolRecord t;
    InitToolRecord(t, 2);
    t.FrS = tip, t.SnR = radius, t.FWi = 45, t.FrK = 0, t.FEt = depth, t.VXY = feed, t.WSt = 2;
    return t;
}

// A tool block of the tool followed by the path and its op-9 record.
std::vector<TVectorRecord> Block(const TToolRecord& tool, const std::vector<TVectorRecord>& path) {
    TToolBlock b;
    FillToolBlock(1, tool, b, PathKindContour);
    std::vector<TVectorRecord> v(b.Rec, b.Rec + kToolBlockHead);
    v.insert(v.end(), path.begin(), path.end());
    v.push_back(b.Rec[12]);
    return v;
}

// A zigzag over the rectangle at the depth, lines stepover apart.
std::vector<TVectorRecord> Zigzag(float x1, float y1, float x2, float y2, float stepover, float z) {
    std::vector<TVectorRecord> v{R(11, x1, y1, z)};
    bool right = true;
    for (float y = y1; y <= y2 + 1e-4f; y += stepover) {
        if (y > y1) v.push_back(R(12, right ? x1 : x2, y, z));
        v.push_back(R(12, right ? x2 : x1, y, z));
        right = !right;
    }
    return v;
}

// Volume below the surface of a grid (mm^3), within the X range.
double CutVolume(const TGeneratorGrid& g, float xFrom = -1e9f, float xTo = 1e9f) {
    double v = 0;
    for (int32_t i = 0; i < g.Rows; ++i)
        for (int32_t j = 0; j < g.Columns; ++j) {
            const float x = g.Header.OriginX + j * g.Header.PitchX;
            const int16_t c = g.Row(i)[j];
            if (c > 0 && x >= xFrom && x < xTo) v += c;
        }
    return v * g.Header.ZStep * g.Header.PitchX * g.Header.PitchY;
}

TGeneratorGrid Grid(float pitch, int32_t rows, int32_t columns) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), 0, 0,
                      pitch, pitch, 0.001f, 0, 0, 0, "test");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(static_cast<size_t>(rows) * columns, kEmptyReliefHeight);
    return g;
}

TToolProfileCurve Profile(const TToolRecord& t) {
    TToolProfileCurve c;
    EXPECT_TRUE(ToolProfileCurveFromPoints(BuildToolProfile(t), c));
    return c;
}

TEST(ToolSideProfile, FlatVAndBallToolsHaveTheirShapes) {
    // A flat tool: a straight tip of its radius at the top.
    auto flat = BuildToolProfile(FlatTool(1, 1, 1));
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_FLOAT_EQ(+flat[1].X, 1);
    EXPECT_FLOAT_EQ(+flat[1].Y, 0);
    // A V tool of 45 degrees: its edge falls by the distance it runs outwards.
    auto v = BuildToolProfile(VTool(0.2f, 3, 1, 1));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0].Y - v[2].Y, 2.8f, 1e-4);
    EXPECT_FLOAT_EQ(+v.back().Y, 0);
    // A ball tool: the arc of its radius, every point on the ball.
    TToolRecord ball = FlatTool(0, 1, 1);
    ball.FrK = 2, ball.SnR = 2;
    auto b = BuildToolProfile(ball);
    ASSERT_GT(b.size(), 5u);
    EXPECT_NEAR(+b.back().X, 2, 1e-3);
    for (const TVectorRecord& p : b) {
        const float cy = b.front().Y - 2; // the ball's centre lies its radius below the tip
        EXPECT_NEAR(std::hypot(p.X, p.Y - cy), 2, 1e-3);
    }
    // No shape: no cutter radius, or no tip, flank or ball.
    EXPECT_TRUE(BuildToolProfile(FlatTool(0, 1, 1)).empty());
    TToolRecord none = FlatTool(1, 1, 1);
    none.FrS = 0;
    EXPECT_TRUE(BuildToolProfile(none).empty());
}

TEST(ToolStamping, APocketRemovesItsAreaTimesItsDepthOnAnyNumberOfThreads) {
    const TToolRecord tool = FlatTool(1, 1, 1);
    const TToolProfileCurve c = Profile(tool);
    const auto path = Zigzag(10, 10, 30, 25, 1.5f, 1.0f);
    const TExtentsPair all{{1, -1e9f, -1e9f, 0}, {5, 1e9f, 1e9f, 0}};
    TGeneratorGrid one = Grid(0.1f, 400, 500);
    RasterizeToolPath(path.data(), static_cast<int32_t>(path.size()), all, 0.2f, one, c,
                      GetToolProfileCurveMax(c), 1);
    // The rectangle widened by the tool radius, with round corners, one millimetre deep.
    const double expected = 20 * 15 + 2 * 1 * (20 + 15) + M_PI;
    EXPECT_NEAR(CutVolume(one), expected, expected * 0.02);
    // Nothing deeper than the path, nothing outside the widened rectangle.
    for (int32_t i = 0; i < one.Rows; ++i)
        for (int32_t j = 0; j < one.Columns; ++j) {
            const int16_t v = one.Row(i)[j];
            if (v <= kEmptyReliefHeight) continue;
            EXPECT_LE(v, 1000);
            const float x = j * 0.1f, y = i * 0.1f;
            EXPECT_TRUE(x >= 9 - 1e-3 && x <= 31 + 1e-3 && y >= 9 - 1e-3 && y <= 26 + 1e-3);
        }
    for (int threads : {2, 3, 7}) {
        TGeneratorGrid many = Grid(0.1f, 400, 500);
        RasterizeToolPath(path.data(), static_cast<int32_t>(path.size()), all, 0.2f, many, c,
                          GetToolProfileCurveMax(c), threads);
        EXPECT_EQ(many.Cells, one.Cells) << threads << " threads";
    }
}

TEST(ToolStamping, AVGrooveHasItsCrossSectionAndARampIsStampedAlongItsSlope) {
    const TToolRecord tool = VTool(0.05f, 3, 1, 1);
    const TToolProfileCurve c = Profile(tool);
    const TExtentsPair all{{1, -1e9f, -1e9f, 0}, {5, 1e9f, 1e9f, 0}};
    TGeneratorGrid g = Grid(0.05f, 200, 1000);
    const std::vector<TVectorRecord> line{R(11, 10, 5, 1), R(12, 40, 5, 1)};
    RasterizeToolPath(line.data(), 2, all, 0.1f, g, c, GetToolProfileCurveMax(c), 2);
    // A trapezoid 0.1 mm wide at the bottom and 2.1 mm at the top, 30 mm long, and the cone of
    // the tool at both ends.
    const double section = (0.1 + 2.1) / 2 * 1.0;
    const double cone = M_PI * 1.05 * 1.05 * 1.0 / 3;
    EXPECT_NEAR(CutVolume(g), section * 30 + cone, (section * 30 + cone) * 0.03);
    // The middle of the groove is 1 mm deep and 1.05 mm beside it nothing is cut.
    EXPECT_NEAR(g.Row(100)[500] * 0.001, 1.0, 0.002);
    EXPECT_LE(g.Row(100 + 22)[500], 0);
    // A ramp from 0 to 1 mm: the depth grows along it.
    TGeneratorGrid r = Grid(0.05f, 200, 1000);
    const std::vector<TVectorRecord> ramp{R(11, 10, 5, 0), R(12, 40, 5, 1)};
    RasterizeToolPath(ramp.data(), 2, all, 0.1f, r, c, GetToolProfileCurveMax(c), 1);
    EXPECT_NEAR(r.Row(100)[400] * 0.001, 1.0 / 3, 0.01);
    EXPECT_NEAR(r.Row(100)[700] * 0.001, 5.0 / 6, 0.01);
}

TEST(ReplayClock, FrameIntervalsAreOneStepAboveTheMultipleOfTheClock) {
    struct Case {
        int32_t g;
        uint8_t lit;
        int32_t frame, minimum;
    } cases[] = {{16, 0, 96, 32}, {16, 1, 96, 48}, {1, 0, 81, 30}, {1, 1, 81, 45}};
    for (const Case& c : cases) {
        TReplayRun run;
        run.Lit = c.lit;
        run.FrameInterval = 80;
        CalibrateReplayClock(run, c.g);
        EXPECT_EQ(run.FrameInterval, c.frame) << c.g;
        EXPECT_EQ(run.MinFrameInterval, c.minimum) << c.g;
    }
    EXPECT_EQ(FormatElapsedTime(3725).str(), "01:02:05");
    EXPECT_EQ(FormatElapsedTime(0).str(), "00:00:00");
    // The step of one frame at 6 m/min and 80 ms is 8 mm; no feed gives no step.
    EXPECT_NEAR(ReplayStepLength(6, 1, 80), 8, 1e-4);
    EXPECT_EQ(ReplayStepLength(0, 1, 80), 0);
    EXPECT_EQ(ReplayStepLength(6, 0, 80), 0);
}

TEST(PathLengths, BlocksGetTheirXYLengthAndTheTotalIsTheirSum) {
    std::vector<TVectorRecord> v{R(1), R(11, 0, 0, 0), R(12, 3, 4, 5), R(9),
                                 R(1), R(11, 10, 0),   R(10, 10, 2),   R(9)};
    EXPECT_FLOAT_EQ(MeasurePathLengths(v), 7);
    EXPECT_FLOAT_EQ(+v[0].Z, 5);
    EXPECT_FLOAT_EQ(+v[4].Z, 2);
    EXPECT_FLOAT_EQ(BatchPathLength(v.data(), 3), 5);
}

TEST(Pacing, WaitsAreTheirFeedTimeCutAt5SecondsAndSkippedUnderHalfAMillisecond) {
    EXPECT_EQ(PaceMilliseconds(6, 10), 100u); // 10 mm at 6 m/min
    EXPECT_EQ(PaceMilliseconds(0.001f, 100), 5000u);
    EXPECT_EQ(PaceMilliseconds(6, 0.01f), 0u);
    EXPECT_EQ(PaceMilliseconds(0, 10), 0u);
    EXPECT_EQ(PaceMilliseconds(-1, 10), 0u);
}

class Simulation : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        OpenWindow();
        ScreenLayout.SidePanelLeft = 920; // the side panel right of the view, as on the screen
        DrawViewBackground();
    }
    // A pocket with a flat tool of radius 1 and an engraving with a V tool, 1 mm deep.
    void PutPocketAndEngraving(float feed = 6) {
        auto v = Block(FlatTool(1, 1, feed), Zigzag(10, 10, 30, 25, 1.5f, 1.0f));
        auto e = Block(VTool(0.05f, 3, 1, feed),
                       {R(11, 60, 20, 0), R(12, 60, 20, 1), R(12, 90, 20, 1), R(12, 90, 35, 1)});
        v.insert(v.end(), e.begin(), e.end());
        PutLayer(0, v);
    }
};

TEST_F(Simulation, AReplayCutsThePocketAndTheGrooveAndPutsTheWorkingReliefBack) {
    PutPocketAndEngraving();
    WriteFile(kWorkReliefFile, std::string(300, 'r'));
    TReplayRun run;
    RunReplay(Str255(DrawingLayerFileName(0)), 2, 0, 1, 80, 1.0f, run);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_GT(run.Frames, 10);
    EXPECT_NEAR(run.TotalLength, run.ProcessedLength, 1e-2);
    const double pocket = 20 * 15 + 2 * (20 + 15) + M_PI;
    EXPECT_NEAR(CutVolume(run.Grid, 0, 50), pocket, pocket * 0.03);
    const double groove = 1.1 * 45 + M_PI * 1.05 * 1.05 / 3;
    EXPECT_NEAR(CutVolume(run.Grid, 50, 100), groove, groove * 0.06);
    EXPECT_EQ(ReadFile(kWorkReliefFile), std::string(300, 'r'));
    if (!MatchReferencePicture(Host().Fb(), "tests/cam/data/SimulationReplay.png"))
        GTEST_SKIP() << "reference written";
}

// In a narrow side panel the values stand close to their labels: "Feed factor:" stays whole,
// its end not cut off by the blanks in front of the factor.
TEST_F(Simulation, TheSidePanelsLabelsStayWholeBesideTheirValues) {
    PutPocketAndEngraving();
    const Str255 label("Feed factor:");
    const int width = TextWidthSized(label, 12, 6);
    const int x2 = Win.ScreenMaxX, valueX = 8 * (x2 / 8 - 7);
    // The label ends 10 pixels into the factor's cells, before its first digit (16 in).
    ScreenLayout.SidePanelLeft = Wrap16(valueX + 10 - width - 12);
    TReplayRun run;
    int dark = -1;
    Host().ScriptWait(200);
    Host().ScriptCall([&] {
        const int row = run.Panel.y2 / 16 - 2 - 5, y = row * 16 + 6;
        dark = 0;
        for (int py = y; py < y + 12; ++py)
            for (int px = valueX; px < run.Panel.x1 + 12 + width; ++px)
                dark += (Host().Fb().At(px, py) & 0xFFFFFF) < 0x404040;
    });
    RunReplay(Str255(DrawingLayerFileName(0)), 2, 0, 1, 80, 1.0f, run);
    EXPECT_GT(dark, 3) << "the end of the label is drawn";
}

TEST_F(Simulation, ALitReplayOnSeveralThreadsCutsTheSame) {
    PutPocketAndEngraving();
    TReplayRun grey, lit;
    RunReplay(Str255(DrawingLayerFileName(0)), 2, 0, 1, 80, 1.0f, grey);
    lit.Threads = lit.Job.Threads = 3;
    RunReplay(Str255(DrawingLayerFileName(0)), 2, 1, 1, 80, 1.0f, lit);
    EXPECT_EQ(grey.Grid.Cells, lit.Grid.Cells);
}

TEST_F(Simulation, AFeedOfZeroReplaysWithoutHangingAndAToolWithoutShapeIsAnError) {
    PutPocketAndEngraving(0);
    TReplayRun run;
    RunReplay(Str255(DrawingLayerFileName(0)), 2, 0, 1, 80, 1.0f, run);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_GT(CutVolume(run.Grid), 300);
    // A tool block whose tool has no shape (no cutter radius): an error, nothing cut.
    TToolRecord t = FlatTool(1, 1, 6);
    t.SnR = 0;
    PutLayer(0, Block(t, Zigzag(10, 10, 30, 25, 1.5f, 1.0f)));
    TReplayRun none;
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message box
    RunReplay(Str255(DrawingLayerFileName(0)), 2, 0, 1, 80, 1.0f, none);
    EXPECT_TRUE(none.NoToolShape);
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_EQ(CutVolume(none.Grid), 0);
}

TEST_F(Simulation, The2DAnimationWalksEveryMoveAndAFeedOfZeroDoesNotHang) {
    PutPocketAndEngraving(0);
    const uint32_t t0 = GetTicks();
    SimulatePathFile(Str255(DrawingLayerFileName(0)), 12, 1, 1.0f, 0, 1, 0, 1);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_LT(GetTicks() - t0, 60000u) << "no feed: no waiting";
    // At 6 m/min each 10 mm step is 100 ms: the pocket's 220 mm and the groove's 45 mm.
    PutPocketAndEngraving(6);
    const uint32_t t1 = GetTicks();
    SimulatePathFile(Str255(DrawingLayerFileName(0)), 12, 0, 1.0f, 0, 1, 0, 0);
    const double cut = (11 * 20 + 10 * 1.5) + 46;
    EXPECT_NEAR(static_cast<double>(GetTicks() - t1), cut * 10, cut * 10 * 0.1);
}

// The 2D simulation over the plate: what it draws is caught at its waits (the picture of the
// animation), then the screen it gives back is compared with the screen before it.
class Simulation2D : public Simulation {
  protected:
    void SetUp() override {
        Simulation::SetUp();
        LoadParamFile();
        TToolTable tools;
        ReadToolTable(tools);
        tools.Tools[0] = FlatTool(2, 1, 60); // the layer tool: 4 mm wide, 1 mm deep
        tools.Tools[0].SMX = 1;
        tools.Tools[0].WSt = 4;
        WriteToolTable(tools);
        Host().onSleep = [this] {
            during = Host().Fb().pixels;
            SaveViewState(duringView);
        };
    }
    void TearDown() override {
        Host().onSleep = nullptr;
        Simulation::TearDown();
    }
    // Whether the animation changed the pixel of a world point, or one next to it.
    bool DrawnAt(float x, float y, int shiftX = 0, int shiftY = 0) {
        // Where the animation put the point: its view is the plate's, not the one given back.
        TViewState now;
        SaveViewState(now);
        RestoreViewState(duringView);
        int sx = 0, sy = 0;
        Screen(x, y, sx, sy);
        RestoreViewState(now);
        sx += shiftX, sy += shiftY;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const size_t i = static_cast<size_t>(sy + dy) * Host().Fb().width + (sx + dx);
                if (during[i] != plate[i]) return true;
            }
        return false;
    }
    // The screen before, and the plate that the animation draws over first.
    void TakeBefore() {
        DrawViewBackground();
        before = Host().Fb().pixels;
        TViewState view;
        SaveViewState(view);
        SetWorldWindow(View.WorkArea);
        DrawPlateFrame(true);
        plate = Host().Fb().pixels;
        Host().Fb().pixels = before;
        RestoreViewState(view);
    }
    // The whole screen, or the view alone (where the frame's own bars may change on the way).
    void ExpectScreenBack(bool viewOnly = false) {
        int differ = 0, firstX = -1, firstY = -1;
        const int w = Host().Fb().width;
        for (size_t i = 0; i < before.size(); ++i) {
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            if (viewOnly && (x < View.ViewPort[0] || x > View.ViewPort[2] || y < View.ViewPort[1] ||
                             y > View.ViewPort[3]))
                continue;
            if (Host().Fb().pixels[i] != before[i] && differ++ == 0)
                firstX = static_cast<int>(i % Host().Fb().width),
                firstY = static_cast<int>(i / Host().Fb().width);
        }
        EXPECT_EQ(differ, 0) << "pixels changed by the simulation, the first at " << firstX << ", "
                             << firstY;
    }
    TLargeArray<uint32_t> before, plate, during;
    TViewState duringView;
};

TEST_F(Simulation2D, TheToolPathsAreDrawnWhereTheyAreCutAndTheScreenComesBack) {
    // A tool block's path along y = 23 (between the plate's grid lines) from x = 20 to 80 at
    // 1 mm depth.
    PutLayer(0, Block(FlatTool(2, 1, 60), {R(11, 20, 23, 0), R(12, 20, 23, 1), R(12, 80, 23, 1)}));
    TakeBefore();
    SimulatePathFile(Str255(DrawingLayerFileName(0)), 12, 0, 1.0f, 0, 1, 0, 0);
    ASSERT_FALSE(during.empty()) << "the animation waited";
    int along = 0, shifted = 0;
    // The view lies at (100, 100) on the screen: drawn from there with the view's corner counted
    // twice, the path lands 100 pixels right of and below its place.
    for (float x = 25; x <= 75; x += 2.5f) {
        along += DrawnAt(x, 23);
        shifted += DrawnAt(x, 23, duringView.ViewPort[0], duringView.ViewPort[1]);
    }
    EXPECT_EQ(along, 21) << "pixels along the path";
    EXPECT_EQ(shifted, 0) << "pixels where the view's corner is counted twice";
    ExpectScreenBack();
}

TEST_F(Simulation2D, AContourMarkedForCorrectionRunsBesideItsLineAndTheLabelsAreReadable) {
    // A square marked to be milled outside: the tool's centre runs 2 mm outside it.
    PutLayer(0, {R(11, 30, 15, -2), R(10, 30, 35), R(10, 50, 35), R(10, 50, 15), R(10, 30, 15)});
    TakeBefore();
    bool looked = false;
    Host().ScriptWait(60);
    Host().ScriptCall([&] {
        // The entries' labels are drawn in black on a light background: neither a solid bar nor
        // nothing.
        for (int entry = 1; entry <= 3; ++entry) {
            const TButtonRect r = IconMenuEntryRect(entry);
            const int x1 = r.x1, x2 = r.x2, y1 = r.y1, y2 = r.y2; // the record is packed
            int black = 0, all = 0;
            for (int y = y1 + 1; y < y2; ++y)
                for (int x = x1 + 1; x < x2; ++x, ++all) black += Host().Fb().At(x, y) == 0;
            EXPECT_GT(black, 20) << "entry " << entry << " has black text";
            EXPECT_LT(black, all / 3) << "entry " << entry << " is a solid bar";
            looked = true;
        }
    });
    ScriptIconMenuClick(4, true);
    Simulate2DDialog();
    EXPECT_TRUE(looked) << "the dialog was looked at";
    ASSERT_FALSE(during.empty()) << "the animation ran";
    int beside = 0, onTheLine = 0;
    for (float t = 18; t <= 32; t += 2) {
        beside += DrawnAt(28, t) + DrawnAt(52, t);
        onTheLine += DrawnAt(30.5f, t) + DrawnAt(49.5f, t);
    }
    EXPECT_EQ(beside, 16) << "the cut 2 mm outside the contour";
    EXPECT_EQ(onTheLine, 0) << "nothing drawn along the drawn contour";
    ExpectScreenBack(true);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
