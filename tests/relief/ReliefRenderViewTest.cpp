// The projection view and the rendered image run headless over the dome relief: the view in its
// four modes (reference pictures, looked at), the panel's kind kept as the mode, the render menu's
// options cycling into parameter group 5, the light dialog's limits, and the relief given back
// byte for byte when the menu is left.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "platform/D_Fenster.h"
#include "platform/HGRAF.h"
#include "platform/LanguageWords.h"
#include "relief/workspace/ReliefRenderView.h"
#include "state/ProjectionSettings.h"
#include "state/ReliefSettings.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefRenderView : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        auto g5 = ReadGroup<TProjectionSettings>();
        g5.Tilt = 40, g5.Rotation = 30;
        g5.LightWX = 30, g5.LightWY = -20, g5.LightDistance = 1000;
        g5.RenderTilt = 0, g5.RenderRotation = 0;
        g5.RenderRaster = 1, g5.RenderSmoothing = 3, g5.RenderHeight = 4;
        g5.ReliefViewMode = 1;
        WriteGroup(g5);
    }
    static std::set<uint32_t> Colours(const host::Framebuffer& fb, int x1, int y1, int x2, int y2) {
        std::set<uint32_t> c;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) c.insert(fb.pixels[size_t(y) * fb.width + x]);
        return c;
    }
    // A click at a screen point (not a world point).
    void ScreenClick(int x, int y) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(20);
    }
    bool NotAvailableShown() {
        return ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()) !=
               std::string::npos;
    }
};

TEST_F(ReliefRenderView, TheProjectionViewInItsFourModes) {
    const char* const names[4] = {"ProjectionQuads", "ProjectionLines", "ProjectionDots",
                                  "ProjectionShaded"};
    bool wrote = false;
    for (int16_t mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        auto g5 = ReadGroup<TProjectionSettings>();
        g5.ReliefViewMode = mode;
        WriteGroup(g5);
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
        Drawing.ViewRedrawKind = 0;
        RenderProjectionByMode(true);
        EXPECT_EQ(Drawing.ViewRedrawKind, 2);
        // The relief fills the middle of the area: fill, outline and background for the quads,
        // lines and background, greys of the dots, greys of the shading.
        const size_t least[4] = {3, 2, 3, 6};
        EXPECT_GE(Colours(Host().Fb(), 400, 250, 600, 350).size(), least[mode - 1]);
        if (!MatchReferencePicture(Host().Fb(),
                                   std::string("tests/relief/data/") + names[mode - 1] + ".png"))
            wrote = true;
    }
    if (wrote) GTEST_SKIP() << "wrote the references";
}

TEST_F(ReliefRenderView, AModeOutsideOneToFourDrawsNothing) {
    auto g5 = ReadGroup<TProjectionSettings>();
    g5.ReliefViewMode = 0;
    WriteGroup(g5);
    const auto before = Host().Fb().pixels;
    RenderProjectionByMode(true);
    EXPECT_EQ(Host().Fb().pixels, before);
}

// The centre of a button of the centred projection panel with its kind buttons.
struct Point {
    int x, y;
};
Point PanelButton(int i) {
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    const int x1 = (cx - 169) / 8 * 8, x2 = x1 + 338, y1 = cy - 146 - 62;
    const int px = x2 - 123, py = y1 + 102;
    if (i == 12) return {px + 30, py + 180};
    const int w = (x2 - x1 - 30) / 4;
    return {x1 + 6 + (i - 14) * (w + 6) + w / 2, y1 + 30};
}

TEST_F(ReliefRenderView, TheViewKeepsThePanelsKindAsItsModeAndDrawsIt) {
    auto g5 = ReadGroup<TProjectionSettings>();
    g5.Layout = 0;
    WriteGroup(g5);
    Host().ScriptWait(100);
    for (const Point p : {PanelButton(17), PanelButton(12)}) // the shaded kind, then OK
        ScreenClick(p.x, p.y);
    Drawing.ViewRedrawKind = 0;
    RunReliefProjectionView();
    Host().ClearScript();
    g5 = ReadGroup<TProjectionSettings>();
    EXPECT_EQ(+g5.ReliefViewMode, 4);
    EXPECT_EQ(+g5.Layout, 1);
    EXPECT_EQ(Drawing.ViewRedrawKind, 2);
}

TEST_F(ReliefRenderView, TheOptionsCycleIntoGroupFiveAndLeavingBringsTheReliefBack) {
    std::string during, backup;
    uint8_t displayDuring = 0;
    const uint8_t displayBefore = ReadGroup<TReliefSettings>().DisplayMode;
    Menu(3); // raster 1 -> 2
    Menu(4); // smoothing 3 -> 1
    Menu(5); // height factor 4 -> 1
    Host().ScriptCall([&] {
        during = ReadFile(kWorkReliefFile);
        backup = ReadFile(kWorkReliefBackupFile);
        displayDuring = ReadGroup<TReliefSettings>().DisplayMode;
    });
    ScriptEscapes(1);
    Run(1781);
    EXPECT_FALSE(NotAvailableShown());
    // While the menu was open the image stood in for the relief, which waited in the backup.
    EXPECT_EQ(backup, original_);
    ASSERT_FALSE(during.empty());
    EXPECT_NE(during, original_);
    EXPECT_EQ(ReadRelief(during).Header.Rows, ReadRelief(original_).Header.Rows);
    // Leaving: the relief byte for byte, the options stored.
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    const auto g5 = ReadGroup<TProjectionSettings>();
    EXPECT_EQ(+g5.RenderRaster, 2);
    EXPECT_EQ(+g5.RenderSmoothing, 1);
    EXPECT_EQ(+g5.RenderHeight, 1);
    EXPECT_EQ(displayDuring, 1);
    EXPECT_EQ(+ReadGroup<TReliefSettings>().DisplayMode, displayBefore);
}

TEST_F(ReliefRenderView, AViewFromAnAngleRendersTheProjectedGrid) {
    auto g5 = ReadGroup<TProjectionSettings>();
    g5.RenderTilt = 35, g5.RenderRotation = 20;
    WriteGroup(g5);
    std::string during;
    host::Framebuffer shot;
    Host().ScriptWait(100);
    Host().ScriptCall([&] {
        during = ReadFile(kWorkReliefFile);
        shot = Host().Fb();
    });
    ScriptEscapes(1);
    Run(1781);
    ASSERT_GT(during.size(), 128u);
    const TReliefFileContents image = ReadRelief(during);
    EXPECT_EQ(std::string(image.Header.Description.view()), "ProjAnsicht");
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    if (!MatchReferencePicture(shot, "tests/relief/data/RenderedRelief.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(ReliefRenderView, TheLightStopsAtNinetyDegrees) {
    auto g5 = ReadGroup<TProjectionSettings>();
    g5.LightWX = 80, g5.LightWY = -85;
    WriteGroup(g5);
    const int x1 = Win.ScreenMaxX + 1 - 296, y2 = ScreenLayout.GraphicArea.top + 276;
    const int px = x1 + 172, py = ScreenLayout.GraphicArea.top + 32 + 24;
    host::Framebuffer dialog;
    Menu(2);
    Host().ScriptWait(100);
    Host().ScriptCall([&] { dialog = Host().Fb(); });
    for (int i = 0; i < 3; ++i) {
        ScreenClick(px + 18, py + 56); // WX + 10
        ScreenClick(px + 56, py + 18); // WY - 10
    }
    ScreenClick(px + 27, y2 - 22); // OK
    ScriptEscapes(1);
    Run(1781);
    g5 = ReadGroup<TProjectionSettings>();
    EXPECT_FLOAT_EQ(+g5.LightWX, 90);
    EXPECT_FLOAT_EQ(+g5.LightWY, -90);
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    if (!MatchReferencePicture(dialog, "tests/relief/data/RenderLightDialog.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(ReliefRenderView, WithoutAReliefTheMenuDoesNotOpen) {
    std::filesystem::remove(Path(kWorkReliefFile));
    const auto g5 = ReadGroup<TProjectionSettings>();
    ScriptEscapes(1); // the message
    Run(1781);
    EXPECT_FALSE(NotAvailableShown());
    EXPECT_FALSE(std::filesystem::exists(Path(kWorkReliefBackupFile)));
    EXPECT_EQ(+ReadGroup<TProjectionSettings>().RenderRaster, +g5.RenderRaster);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
