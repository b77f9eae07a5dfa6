// The layer list as the user meets it: command 1109 switches several layers in one opening and
// confirms with its button; each row shows its layer's colour while the layer is shown, grey while
// it is hidden, and names the layer's tool; the choosing list with its boxes (mode 1) switches a
// layer's display beside the row that makes it active.
#include "text/LayerList.h"
#include "frame/HMenue.h"
#include "frame/pVumo.h"
#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

#include <algorithm>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A platform colour (red lowest) as the framebuffer holds it (red highest).
uint32_t FbColour(uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

class LayerList : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        // Without dimming (a platform before 6.2) only the dialog changes the screen.
        Win.WindowsVersionCode = 600;
        std::fill(std::begin(ScreenLayout.LayerReliefFlags),
                  std::end(ScreenLayout.LayerReliefFlags), 1);
    }
    // The list's geometry: at the right edge, rows of 20 pixels in two columns.
    int Width(int mode) const { return mode == 1 ? 648 : 592; }
    int X1(int mode) const { return Win.ScreenMaxX - Width(mode); }
    int PerColumn() const { return (LayerFiles.HighestLayer + 2) / 2; }
    void RowPoint(int mode, int layer, int& x, int& y) const {
        const int extra = mode == 1 ? 4 : 0;
        x = X1(mode) + ((extra + 35) * (layer / PerColumn()) + 2) * 8;
        y = 48 + 20 * (layer % PerColumn());
    }
    void ClickAt(int x, int y) {
        Host().ScriptWait(40);
        ScriptClick(x, y);
    }
    void ClickRow(int mode, int layer) {
        int x, y;
        RowPoint(mode, layer, x, y);
        ClickAt(x + 100, y + 10);
    }
    void ClickAction(int mode) { ClickAt(X1(mode) + Width(mode) - 200, 26); }
    // While the list is open: where it was drawn, and the colour inside a row beside its texts.
    void Look(int mode, int layer) {
        before_ = Host().Fb();
        Host().ScriptWait(60);
        Host().ScriptCall([this, mode, layer] {
            drawn_ = ChangedRect(before_, Host().Fb());
            int x, y;
            RowPoint(mode, layer, x, y);
            rowColour_ = Host().Fb().At(x + 150, y + 3);
            // The label's text pixels: the number alone, or the number and a tool name.
            labelInk_ = 0;
            const uint32_t face = Host().Fb().At(x + 150, y + 3);
            for (int yy = y + 4; yy < y + 17; ++yy)
                for (int xx = x + 4; xx < x + 150; ++xx)
                    labelInk_ += Host().Fb().At(xx, yy) != face;
        });
    }
    void ExpectInsideTheWindow() {
        EXPECT_FALSE(drawn_.Empty()) << "the list is drawn";
        EXPECT_GE(drawn_.x1, 0);
        EXPECT_GE(drawn_.y1, 0);
        EXPECT_LT(drawn_.x2, Host().Fb().width);
        EXPECT_LT(drawn_.y2, Host().Fb().height);
        EXPECT_GE(drawn_.x2 - drawn_.x1, 500) << "both columns";
    }
    void Command(uint16_t c) {
        Program.CurrentCommand = c;
        DispatchMainCommand();
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    host::Framebuffer before_;
    TPixelRect drawn_{};
    uint32_t rowColour_ = 0;
    int labelInk_ = 0;
};

TEST_F(LayerList, SwitchesSeveralLayersInOneOpeningAndShowsThemInTheirColours) {
    ScreenLayout.LayerReliefFlags[4] = 0;
    Look(12, 3);
    ClickRow(12, 1);
    ClickRow(12, 4);
    ClickAction(12);
    Command(1109);
    ExpectInsideTheWindow();
    EXPECT_EQ(rowColour_, FbColour(ColourCodeToRgb(LayerColour(3))))
        << "a shown layer's row is drawn in its colour, not as a disabled entry";
    EXPECT_EQ(ScreenLayout.LayerReliefFlags[1], 0);
    EXPECT_EQ(ScreenLayout.LayerReliefFlags[4], 1);
    EXPECT_EQ(ScreenLayout.LayerReliefFlags[3], 1);

    // A hidden layer's row is grey; Esc keeps the switches as they were.
    Look(12, 1);
    Host().ScriptWait(40);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Command(1109);
    EXPECT_EQ(rowColour_, FbColour(ColourCodeToRgb(15)));
    EXPECT_EQ(ScreenLayout.LayerReliefFlags[1], 0);
}

TEST_F(LayerList, ARowNamesItsLayersTool) {
    TToolRecord tool{};
    GetTool(2, tool);
    const auto inkOfRow2 = [&] {
        Look(12, 2);
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkEscape, 1));
        Command(1109);
        return labelInk_;
    };
    const int bare = inkOfRow2();
    tool.Name = "V cutter 60 degrees";
    PutTool(tool, 2);
    const int named = inkOfRow2();
    EXPECT_GT(named, bare + 40) << "the tool's name stands beside the layer number";
}

TEST_F(LayerList, TheChoosingListSwitchesADisplayByItsBox) {
    ASSERT_EQ(LayerFiles.ActiveLayer, 0);
    // Mode 1: the box beside layer 2 hides it; then the row of layer 3 makes it active.
    uint8_t flags[51] = {};
    std::fill(flags, flags + 51, 1);
    int x, y;
    RowPoint(1, 2, x, y);
    ClickAt(x + 280 + 12, y + 10);
    ClickRow(1, 3);
    Str255 name;
    EXPECT_TRUE(LayerListDialog(1, flags, 0, 255, name)) << "a box was switched";
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[3], 1);
    EXPECT_EQ(LayerFiles.ActiveLayer, 3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
