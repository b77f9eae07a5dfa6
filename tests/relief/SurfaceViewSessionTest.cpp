// The 3D surface view run headless over the dome relief: the lit relief from the seven preset
// directions, a tool-path file as turned lines, the "Surf Parameter" dialog and the projection
// menu (reference pictures, looked at), and what opening and closing leave in group 58.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Paths.h"
#include "tests/support/Reference.h"

#include "frame/ReliefProjectionMenu.h"
#include "platform/FileUtils.h"
#include "platform/MenuData.h"
#include "relief/view3d/SurfaceView.h"
#include "relief/workspace/SurfaceViewCommands.h"
#include "state/FrameAreas.h"
#include "state/ProgramState.h"
#include "toolpath/ToolpathServices.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SurfaceViewSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        TReliefSettings g = ReadGroup<TReliefSettings>();
        g.RenderSize = 400;
        g.BackgroundIndex = 9;
        g.ShowCross = g.ShowBox = g.ShowAxes = 1;
        WriteGroup(g);
    }
    void TearDown() override {
        CloseSurfaceView();
        ReliefCommandSession::TearDown();
    }
    int64_t FileSize(const char* name) { return static_cast<int64_t>(ReadFile(name).size()); }
    static bool IsGrey(uint32_t rgb) {
        return (rgb & 0xFF) == ((rgb >> 8) & 0xFF) && (rgb & 0xFF) == ((rgb >> 16) & 0xFF);
    }
};

constexpr uint32_t kCyan = 0x128DC2;

TEST_F(SurfaceViewSession, TheLitReliefFromTheSevenPresetDirections) {
    ASSERT_TRUE(PrepareRelief3DView());
    RunSurfaceViewCommand(1105);
    const TReliefSettings fitted = ReadGroup<TReliefSettings>();
    EXPECT_EQ(+fitted.ModelKind, 1);
    EXPECT_GT(FileSize(kSurfaceFacetsFile), 0);
    bool wrote = false;
    for (uint16_t c = 1830; c <= 1836; ++c) {
        RunSurfaceViewCommand(c);
        const TReliefSettings g = ReadGroup<TReliefSettings>();
        TSurfaceAnglesDeg preset;
        ASSERT_TRUE(PresetViewAngles(c, preset));
        const float rad = static_cast<float>(std::numbers::pi / 180);
        EXPECT_NEAR(g.WIXY, preset.XY * rad, 1e-5) << c;
        EXPECT_NEAR(g.WIYZ, preset.YZ * rad, 1e-5) << c;
        EXPECT_NEAR(g.WIXZ, preset.XZ * rad, 1e-5) << c;
        if (c == 1830) {
            // From above: the dome's top (45, 25) and its flank are lit grey, the corner of the
            // view box beyond the relief is the background.
            EXPECT_TRUE(IsGrey(PixelAt(45, 25))) << std::hex << PixelAt(45, 25);
            EXPECT_TRUE(IsGrey(PixelAt(35, 20)));
            EXPECT_EQ(PixelAt(g.ViewBox.Min.X + 1, g.ViewBox.Min.Y + 1), kCyan);
        }
        if (c == 1833) {
            // Seen from the front (tilted by 90 degrees) the dome stands above the relief's
            // plane through the centre: above the top of the dome only background.
            EXPECT_EQ(PixelAt(45, g.ViewCentre.Y + 16), kCyan);
            EXPECT_TRUE(IsGrey(PixelAt(45, g.ViewCentre.Y + 5)));
        }
        if (!MatchReferencePicture(Host().Fb(),
                                   "tests/relief/data/SurfaceView" + std::to_string(c) + ".png"))
            wrote = true;
    }
    if (wrote) GTEST_SKIP() << "wrote the references";
}

TEST_F(SurfaceViewSession, OpeningAndClosingLeavesTheUsersReliefSettingsAndDropsTheModel) {
    TReliefSettings user = ReadGroup<TReliefSettings>();
    user.HeightLimit = 33.5f;
    user.ShortNewReliefForm = 0;
    user.SaveFileClass = 2;
    user.DisplayMode = 1;
    user.SlopeContrastStep = 4;
    user.RenderSize = 9999; // outside 400 .. 1600
    WriteGroup(user);
    const host::Framebuffer before = Host().Fb();
    // The view starts in the mouse rotation; the right button ends it, then the view closes.
    Host().ScriptWait(60);
    Host().ScriptMouseButton(host::MouseButton::Right, true, 500, 300);
    Host().ScriptWait(40);
    Host().ScriptMouseButton(host::MouseButton::Right, false, 500, 300);
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(40);
    Run(1747);
    const TReliefSettings g = ReadGroup<TReliefSettings>();
    EXPECT_FLOAT_EQ(+g.HeightLimit, 33.5f);
    EXPECT_EQ(+g.ShortNewReliefForm, 0);
    EXPECT_EQ(+g.SaveFileClass, 2);
    EXPECT_EQ(+g.DisplayMode, 1);
    EXPECT_EQ(+g.SlopeContrastStep, 4);
    EXPECT_EQ(+g.RenderSize, 1000);
    EXPECT_EQ(+g.RenderMode, 1);
    EXPECT_EQ(+g.ModelSource, 1);
    EXPECT_EQ(+g.ModelKind, -1);
    EXPECT_EQ(+g.ViewReserved, 0);
    for (uint8_t b : g.LinesRecord) EXPECT_EQ(b, 0);
    // The bounds the view had stay for the next opening; the facets are gone.
    EXPECT_GT(g.ModelBounds.Max.Z - g.ModelBounds.Min.Z, 10.0f);
    EXPECT_EQ(FileSize(kSurfaceFacetsFile), 0);
    EXPECT_EQ(SurfaceView.Kind, 0);
    EXPECT_NE(Program.Workspace, WorkspaceSurfaceView);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_) << "the working relief is left alone";
    // The workspace shows its relief again, as before the view opened.
    int differ = 0;
    for (int y = 122; y < 498; ++y)
        for (int x = 102; x < 898; ++x)
            if ((Host().Fb().At(x, y) & 0xFFFFFF) != (before.At(x, y) & 0xFFFFFF)) ++differ;
    EXPECT_LT(differ, 796 * 376 / 100) << "the graphic area does not show the relief again";
}

// A rotation the right button ends in the middle of a drag shows the picture of the angles it
// stored, not the one kept from before the drag; one ended after a release puts the kept picture
// of the last full render back.
TEST_F(SurfaceViewSession, ARotationEndsWithThePictureOfItsAngles) {
    ASSERT_TRUE(PrepareRelief3DView());
    RunSurfaceViewCommand(1105);
    const TReliefSettings g0 = ReadGroup<TReliefSettings>();
    int cx, cy;
    Screen(g0.ViewCentre.X, g0.ViewCentre.Y, cx, cy);
    auto viewBoxPixels = [&] {
        std::vector<uint32_t> px;
        int x1, y1, x2, y2;
        Screen(g0.ViewBox.Min.X, g0.ViewBox.Max.Y, x1, y1);
        Screen(g0.ViewBox.Max.X, g0.ViewBox.Min.Y, x2, y2);
        for (int y = std::max(y1, 122); y <= std::min(y2, 497); ++y)
            for (int x = std::max(x1, 102); x <= std::min(x2, 897); ++x)
                px.push_back(Host().Fb().At(x, y) & 0xFFFFFF);
        return px;
    };
    auto redrawnAtStoredAngles = [&] {
        const TReliefSettings g = ReadGroup<TReliefSettings>();
        const float deg = static_cast<float>(180 / std::numbers::pi);
        SetSurfaceViewAngles(g.WIXY * deg, g.WIYZ * deg, g.WIXZ * deg);
        return viewBoxPixels();
    };
    auto drag = [&](bool release) {
        Host().ScriptMouseMove(cx, cy);
        Host().ScriptWait(40);
        Host().ScriptMouseButton(host::MouseButton::Left, true, cx, cy);
        Host().ScriptWait(40);
        for (int k = 1; k <= 4; ++k) {
            Host().ScriptMouseMove(cx + 15 * k, cy + 10 * k);
            Host().ScriptWait(40);
        }
        if (release) {
            Host().ScriptMouseButton(host::MouseButton::Left, false, cx + 60, cy + 40);
            Host().ScriptWait(80);
        }
        Host().ScriptMouseButton(host::MouseButton::Right, true, cx + 60, cy + 40);
        Host().ScriptWait(40);
        Host().ScriptMouseButton(host::MouseButton::Right, false, cx + 60, cy + 40);
        Host().ScriptWait(40);
        RotateSurfaceViewByMouse();
        Host().ClearScript();
        EXPECT_EQ(SurfaceView.SavedPicture, 0u) << "a rotation lets go of its kept picture";
    };
    const std::vector<uint32_t> start = viewBoxPixels();
    for (bool release : {false, true}) {
        drag(release);
        const std::vector<uint32_t> shown = viewBoxPixels();
        EXPECT_NE(shown, start) << "the drag turned nothing, release " << release;
        EXPECT_EQ(shown, redrawnAtStoredAngles()) << "release " << release;
    }
}

// The zoom window of the view: the world window becomes the dragged rectangle.
TEST_F(SurfaceViewSession, TheZoomWindowTakesTheDraggedRectangle) {
    ASSERT_TRUE(PrepareRelief3DView());
    RunSurfaceViewCommand(1105);
    int ax, ay, bx, by;
    Screen(30, 20, ax, ay);
    Screen(50, 30, bx, by);
    Host().ScriptMouseMove(ax, ay);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, true, ax, ay);
    Host().ScriptWait(30);
    Host().ScriptMouseMove((ax + bx) / 2, (ay + by) / 2);
    Host().ScriptWait(250);
    Host().ScriptMouseMove(bx, by);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, false, bx, by);
    RunSurfaceViewCommand(1107);
    EXPECT_TRUE(Host().ScriptDone());
    const float w = View.ViewMaxX - View.ViewOriginX, h = View.ViewMaxY - View.ViewOriginY;
    // The window holds the rectangle and, at the view's proportions, is no wider than needed.
    EXPECT_LE(View.ViewOriginX, 30.5f);
    EXPECT_GE(View.ViewMaxX, 49.5f);
    EXPECT_LE(View.ViewOriginY, 20.5f);
    EXPECT_GE(View.ViewMaxY, 29.5f);
    EXPECT_LT(std::min(w - 20.0f, h - 10.0f), 1.0f);
}

// The view shows its own group; a preset chosen there by its hot key turns the view, and the
// caller's group comes back when the view closes.
TEST_F(SurfaceViewSession, APresetIsChosenFromTheViewsMenu) {
    AssignMenuTextFile(std::string(ProgramDir()) + "/Vumo.TXT");
    OpenMenuTextFile();
    Params.SidePanelLayout = View.SidePanelLayout = 1;
    // The side panel right of the graphic area, as the main screen lays it out.
    ScreenLayout.SidePanelLeft = 904;
    FrameAreas.SidePanelArea = TAreaRecord{0, 904, 0, 1020, 600};
    // Opened from the relief workspace, whose group comes back afterwards.
    const int16_t callerGroup = 28;
    Program.MenuMode = callerGroup;
    char hot = 0;
    for (int16_t line = 1; line <= kMenuGroupLines; ++line) {
        const TMenuEntry e = ReadMenuEntry(kSurfaceViewMenuGroup, line);
        if (e.command == 1833) hot = e.hotKey;
    }
    ASSERT_NE(hot, 0) << "the front view is not in the view's menu";
    int16_t shownGroup = -1;
    // The view starts in the mouse rotation; the right button ends it.
    Host().ScriptWait(60);
    Host().ScriptMouseButton(host::MouseButton::Right, true, 500, 300);
    Host().ScriptWait(40);
    Host().ScriptMouseButton(host::MouseButton::Right, false, 500, 300);
    Host().ScriptWait(40);
    Host().ScriptCall([&shownGroup] { shownGroup = Program.MenuMode; });
    Host().ScriptText(std::string(1, static_cast<char>(std::tolower(hot))));
    Host().ScriptWait(150);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(40);
    Run(1747);
    EXPECT_EQ(shownGroup, kSurfaceViewMenuGroup);
    EXPECT_EQ(Program.MenuMode, callerGroup);
    // The angles stay in group 58 after the view closes: those of the front view.
    TSurfaceAnglesDeg front;
    ASSERT_TRUE(PresetViewAngles(1833, front));
    const TReliefSettings g = ReadGroup<TReliefSettings>();
    const float rad = static_cast<float>(std::numbers::pi / 180);
    EXPECT_NEAR(g.WIXY, front.XY * rad, 1e-5);
    EXPECT_NEAR(g.WIYZ, front.YZ * rad, 1e-5);
    EXPECT_NEAR(g.WIXZ, front.XZ * rad, 1e-5);
    EXPECT_GT(std::abs(g.WIYZ), 1.0f) << "the view is turned, not left from above";
}

TEST_F(SurfaceViewSession, AToolPathFileShowsAsTurnedLines) {
    // A square path at depth 1, a ramp down to 3 mm, and a second square in red after a depth
    // record of 2.
    int32_t red = 0x0000FF; // a pen colour: blue, green, red from the high byte down
    float redZ;
    std::memcpy(&redZ, &red, sizeof redZ);
    const std::vector<TVectorRecord> path = {
        {OpMove, 30, 15, 0},   {OpLine3D, 70, 15, 1}, {OpLine3D, 70, 35, 1}, {OpLine3D, 30, 35, 1},
        {OpLine3D, 30, 15, 3}, {OpTool2, 0, 0, redZ}, {OpTool7, 0, 2, 0},    {OpMove, 40, 20, 0},
        {OpLine, 60, 20, 0},   {OpLine, 60, 30, 0},   {OpLine, 40, 30, 0},   {OpLine, 40, 20, 0}};
    ASSERT_TRUE(SaveRecords("PATH.TMP", path, false));
    PrepareFile3DView("PATH.TMP");
    const TReliefSettings g = ReadGroup<TReliefSettings>();
    EXPECT_EQ(+g.ModelKind, 2);
    EXPECT_EQ(+g.RenderMode, 2);
    EXPECT_FLOAT_EQ(+g.ModelBounds.Max.Z, 3);
    RunSurfaceViewCommand(1105);
    // From above the red square lies where it was drawn.
    EXPECT_EQ(PixelAt(50, 20), 0xFF0000u);
    EXPECT_EQ(PixelAt(60, 28), 0xFF0000u);
    RunSurfaceViewCommand(1832);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/SurfaceLineView.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(SurfaceViewSession, TheSurfParameterDialog) {
    ASSERT_TRUE(PrepareRelief3DView());
    host::Framebuffer shot;
    Host().ScriptWait(80);
    Host().ScriptCall([&] { shot = Host().Fb(); });
    Host().ScriptKey(Key(host::VkEscape, 1));
    const TReliefSettings before = ReadGroup<TReliefSettings>();
    EditSurfaceViewParameters();
    // Cancelled: nothing changes.
    const TReliefSettings after = ReadGroup<TReliefSettings>();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/relief/data/SurfParameter.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(SurfaceViewSession, TheProjectionMenuAndAProjectedFileOnTheDome) {
    // A line across the dome in the source of the projection.
    ASSERT_TRUE(SaveRecords(kVekAR2, {{OpMove, 25, 25, 0}, {OpLine, 65, 25, 0}}, false));
    TPathViewSettings s = ReadGroup<TPathViewSettings>();
    bool cancelled = true;
    CreateEmptyFile("OUT.TMP");
    ASSERT_TRUE(ProjectFileOntoRelief(s, WorkFile(kVekAR2).view(), "OUT.TMP", cancelled, 0.5f));
    EXPECT_FALSE(cancelled);
    std::vector<TVectorRecord> out;
    ASSERT_TRUE(LoadRecords("OUT.TMP", out));
    ASSERT_GT(out.size(), 10u);
    // Every projected point lies on the dome: its depth below the top plus the line's 0.5.
    for (const TVectorRecord& r : out) {
        if (r.Op != OpLine3D) continue;
        const double fx = (r.X - 20) / 0.5, fy = (r.Y - 10) / 0.5;
        const int c = static_cast<int>(fx), row = 60 - static_cast<int>(fy);
        const double tx = fx - c, ty = fy - static_cast<int>(fy);
        const double below = relief_[row][c] + tx * (relief_[row][c + 1] - relief_[row][c]);
        const double above =
            relief_[row - 1][c] + tx * (relief_[row - 1][c + 1] - relief_[row - 1][c]);
        const double v = below + ty * (above - below);
        EXPECT_NEAR(r.Z, (1500 - v) * 0.01 + 0.5, 2e-3) << r.X;
    }

    // The menu takes the same line from the active layer.
    PutLayer(0, {R(11, 25, 25), R(10, 65, 25)});
    ResetPathViewSettings();
    host::Framebuffer shot;
    Host().ScriptWait(100);
    Host().ScriptCall([&] { shot = Host().Fb(); });
    Host().ScriptKey(Key(host::VkEscape, 1));
    RunProjectionMenu();
    ASSERT_GT(shot.width, 0);
    if (!MatchReferencePicture(shot, "tests/relief/data/ProjectionMenu.png"))
        GTEST_SKIP() << "wrote the reference";
}

// The projection menu (8795) takes the active layer as its source: it is rendered into
// "VekAR2.TMP", the work bytes of the last projection are cleared and the tool-path layer files
// are there to project.
TEST_F(SurfaceViewSession, TheProjectionMenuTakesTheActiveLayerAsItsSource) {
    PutLayer(0, {R(11, 25, 25), R(10, 65, 25)});
    DeleteFileIfExists(kVekAR2);
    for (int n = 0; n < 16; ++n) DeleteFileIfExists(WLayerFileName(n).view());
    TPathViewSettings g = ReadGroup<TPathViewSettings>();
    g.SourceKind = 'H';
    g.SourceAtDepth = g.ProjectionState = 1;
    g.ProjectionWord1 = g.ProjectionWord2 = 7;
    WriteGroup(g);
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkEscape, 1));
    RunProjectionMenu();
    std::vector<TVectorRecord> source;
    ASSERT_TRUE(LoadRecords(kVekAR2, source));
    float left = 1e9f, right = -1e9f;
    for (const TVectorRecord& r : source) {
        if (r.Op != OpMove && r.Op != OpLine) continue;
        EXPECT_NEAR(r.Y, 25, 1e-3) << "on the layer's line";
        left = std::min(left, +r.X), right = std::max(right, +r.X);
    }
    EXPECT_NEAR(left, 25, 1e-3);
    EXPECT_NEAR(right, 65, 1e-3);
    g = ReadGroup<TPathViewSettings>();
    EXPECT_EQ(+g.SourceAtDepth, 0);
    EXPECT_EQ(+g.ProjectionState, 0);
    EXPECT_EQ(+g.ProjectionWord1, 0);
    EXPECT_EQ(+g.ProjectionWord2, 0);
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(FileExistsWild(WLayerFileName(n).view())) << n;
}

// Over the relief the menu shows its source: the active layer's line in the layer's colour.
TEST_F(SurfaceViewSession, TheProjectionMenuDrawsItsSourceOverTheRelief) {
    PutLayer(0, {R(11, 25, 25), R(10, 65, 25)});
    ResetPathViewSettings(); // as the command does first: the active layer is the source
    int drawn = 0, looked = 0;
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        const host::Framebuffer& fb = Host().Fb();
        const uint32_t colour = SwapRedBlue(ColourCodeToRgb(LayerColour(0)));
        for (float x = 30; x <= 60; x += 1) {
            int sx = 0, sy = 0;
            Screen(x, 25, sx, sy);
            ++looked;
            bool on = false;
            for (int dy = -1; dy <= 1; ++dy) on = on || fb.At(sx, sy + dy) == colour;
            drawn += on;
        }
    });
    Host().ScriptKey(Key(host::VkEscape, 1));
    RunProjectionMenu();
    ASSERT_EQ(looked, 31);
    EXPECT_EQ(drawn, looked);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
