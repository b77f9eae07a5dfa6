// The relief info panel: its figures from a relief header, the popup that gives the screen back
// when it closes, one panel at a time, and the information command's wait for its close button
// or a right click.
#include "tests/relief/ReliefViewFixture.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS_window.h"
#include "relief/core/ReliefInfoPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a);
}

TEST(ReliefInfoFigures, FollowTheHeaderAndTheHeightDirection) {
    TReliefHeader h{};
    BuildReliefHeader(h, 1000, 1000, -200, 300, 0.5f, 0.25f, 0.01f, 10, 20, 5, "d");
    TReliefInfoFigures f = ReliefInfoFigures(h, false);
    EXPECT_EQ(Trim(f.sizeKb), "1953"); // (2,000,000 + 128) / 1024
    EXPECT_EQ(Trim(f.grid[0]), "1000");
    EXPECT_EQ(Trim(f.grid[2]), "500");
    // Dimensions count the points, the corners the steps between them.
    EXPECT_EQ(Trim(f.dimensions[0]), "500.000");
    EXPECT_EQ(Trim(f.dimensions[1]), "250.000");
    EXPECT_EQ(Trim(f.dimensions[2]), "5.000");
    EXPECT_EQ(Trim(f.lowerLeft[0]), "10.000");
    EXPECT_EQ(Trim(f.upperRight[0]), "509.500");
    EXPECT_EQ(Trim(f.upperRight[1]), "269.750");
    // Relative heights leave the Z offset out, absolute ones add it.
    EXPECT_EQ(Trim(f.lowerLeft[2]), "-2.000");
    EXPECT_EQ(Trim(f.upperRight[2]), "3.000");
    f = ReliefInfoFigures(h, true);
    EXPECT_EQ(Trim(f.lowerLeft[2]), "3.000");
    EXPECT_EQ(Trim(f.upperRight[2]), "8.000");
    EXPECT_EQ(Trim(f.pitch[0]), "0.500");
    EXPECT_EQ(Trim(f.pitch[2]), "0.0100");
}

class ReliefInfoPanelTest : public ReliefView {
  protected:
    void TearDown() override {
        CloseReliefInfoPanel();
        ReliefView::TearDown();
    }
    void Click(int x, int y, host::MouseButton button) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(button, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(button, false, x, y);
        Host().ScriptWait(30);
    }
    // The panel is on the screen: its title bar's caption is drawn at its top.
    static bool PanelShown(const host::Framebuffer& fb) {
        int caption = 0;
        for (int x = 40; x < 400; ++x)
            caption += (fb.At(x, 12) & 0xFFFFFF) != (fb.At(x, 200) & 0xFFFFFF);
        return caption > 100;
    }
};

TEST_F(ReliefInfoPanelTest, ThePanelShowsTheFileAndGivesTheScreenBack) {
    const host::Framebuffer before = Host().Fb();
    ShowWorkReliefInfoPanel(0);
    ASSERT_TRUE(ReliefInfo.Panel);
    const host::Framebuffer shown = Host().Fb();
    EXPECT_TRUE(PanelShown(shown));
    // A repaint draws it again from the file: the same picture.
    RepaintPopups();
    EXPECT_EQ(Host().Fb().pixels, shown.pixels);
    // A second panel replaces the first; closing gives the screen back as it was.
    ShowReliefFileInfoPanel(WorkFile(kWorkReliefFile), 0);
    CloseReliefInfoPanel();
    EXPECT_FALSE(ReliefInfo.Panel);
    EXPECT_EQ(Host().Fb().pixels, before.pixels);
    for (const TPopupSlot& s : Popups.PopupSlots) EXPECT_EQ(s.callback, nullptr);
}

TEST_F(ReliefInfoPanelTest, AMissingFileShowsTheFiguresOfAnEmptyHeader) {
    ShowReliefFileInfoPanel(Str255("NOFILE.HRL"), 0);
    EXPECT_TRUE(PanelShown(Host().Fb()));
    CloseReliefInfoPanel();
}

TEST_F(ReliefInfoPanelTest, TheCommandWaitsForTheCloseButtonOrARightClick) {
    Win.WindowsVersionCode = 622; // a platform that dims
    const host::Framebuffer before = Host().Fb();
    host::Framebuffer open;
    bool stillOpen = false;
    // A left click outside the close button does nothing; the close button ends it.
    Host().ScriptWait(40);
    Host().ScriptCall([&] { open = Host().Fb(); });
    Click(200, 100, host::MouseButton::Left);
    Host().ScriptCall([&] { stillOpen = static_cast<bool>(ReliefInfo.Panel); });
    Click(472 - 14, 15, host::MouseButton::Left);
    ShowReliefInfo();
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(ReliefInfo.Panel);
    EXPECT_EQ(Host().Fb().pixels, before.pixels) << "panel closed and the screen undimmed";
    ASSERT_GT(open.width, 0);
    EXPECT_TRUE(PanelShown(open));
    // Dimmed below the panel.
    EXPECT_NE(open.At(600, 400) & 0xFFFFFF, before.At(600, 400) & 0xFFFFFF);

    // A right click anywhere closes it.
    Click(700, 450, host::MouseButton::Right);
    ShowReliefInfo();
    EXPECT_FALSE(ReliefInfo.Panel);
    EXPECT_EQ(Host().Fb().pixels, before.pixels);
}

TEST_F(ReliefInfoPanelTest, WithoutAWorkingReliefTheCommandSaysSo) {
    std::filesystem::remove(Path(kWorkReliefFile));
    AnswerBoxes();
    ShowReliefInfo();
    EXPECT_FALSE(ReliefInfo.Panel);
    EXPECT_NE(TakeBox().find(ErrorText(42)), std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
