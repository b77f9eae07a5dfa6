// The display settings: choosing and flipping curve rows, OK and cancel, and the picture box.
#include "tests/platform/WidgetFixture.h"

#include "platform/DisplaySettings.h"
#include "platform/HGRAF.h"
#include "platform/ParamDefaults.h"
#include "state/VumoPar.h"

#include <cstring>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Runs the display settings dialog and the picture box against scripted mouse input and checks
// what reaches the parameter groups and the screen. A test queues its waits and clicks first; the
// dialog called afterwards consumes them, so the queue must end with a click that closes it. The
// button positions are worked out from the screen width and the view port top of 60 set in SetUp,
// and have to move with the dialog's layout. For row 3 the click lands at y = 92 + 96 + 16 = 204.
class DisplaySettings : public test::WidgetTest {
  public:
    void SetUp() override {
        WidgetTest::SetUp();
        SetDefaultParams();
        SetViewPortRect(40, 60, 1000, 900);
    }
    // Row k's ramp and flip buttons, and OK and Cancel, on a 1280-pixel screen.
    int x1() const { return Win.ScreenMaxX - 184; }
    int y1() const { return 60 + 32; }
    std::pair<int, int> Ramp(int k) const { return {x1() + 40, y1() + 24 * (k + 1) + 4 + 12}; }
    std::pair<int, int> Flip(int k) const {
        return {Win.ScreenMaxX - 16, y1() + 24 * (k + 1) + 4 + 12};
    }
    std::pair<int, int> Ok() const { return {Win.ScreenMaxX - 52 + 10, y1() + 14}; }
    std::pair<int, int> Cancel() const { return {Win.ScreenMaxX - 28 + 10, y1() + 14}; }
    void ClickAt(std::pair<int, int> p, host::MouseButton b = host::MouseButton::Left) {
        Click(p.first, p.second, b);
    }
};

// Global because the dialog takes a plain function as its callback, which cannot capture a test's
// locals; a test that counts the calls clears it first.
std::vector<std::pair<std::string, int>> redraws;
void Redraw(const Str255& name, uint8_t mode) {
    redraws.push_back({std::string(name.view()), mode});
}

TEST_F(DisplaySettings, ARowChosenWithOkIsStored) {
    redraws.clear();
    const auto curvesBefore = ReadParamGroupBytes(74);
    Host().ScriptWait(20);
    // After a click the popup is drawn again and the buttons are awaited released once more.
    ClickAt(Ramp(3));
    Host().ScriptWait(20);
    ClickAt(Flip(5));
    Host().ScriptWait(20);
    ClickAt(Ok());
    DisplaySettingsDialog(Redraw);
    ASSERT_EQ(2u, redraws.size());
    EXPECT_EQ("", redraws[0].first);
    const auto group3 = ReadParamGroupBytes(3);
    // Flipping row 5 also selects it, so its scheme code replaces the choice of row 3 made
    // earlier.
    EXPECT_EQ(kCurveSchemeCodes[5], GetGroupField<int16_t>(group3, 50)) << "the last row clicked";
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    TDisplayCurves before{};
    // Group 74 was saved as raw bytes before the dialog ran; copying them into the structure gives
    // access to the old Flip values.
    std::memcpy(&before, curvesBefore.data(), sizeof before);
    EXPECT_EQ(before[5].Flip ^ 1, curves[5].Flip);
    EXPECT_EQ(before[3].Flip, curves[3].Flip);
}

TEST_F(DisplaySettings, CancelAndTheRightButtonKeepTheGroups) {
    for (bool right : {false, true}) {
        const auto curves = ReadParamGroupBytes(74), group3 = ReadParamGroupBytes(3);
        FillPattern();
        // A copy, since the dialog draws over the live framebuffer; the pixel compared below lies
        // where the popup stood.
        const auto screen = Fb().pixels;
        Host().ScriptWait(20);
        ClickAt(Flip(2));
        Host().ScriptWait(20);
        ClickAt(Ramp(7));
        Host().ScriptWait(20);
        if (right)
            ClickAt({10, 500}, host::MouseButton::Right);
        else
            ClickAt(Cancel());
        DisplaySettingsDialog(nullptr);
        EXPECT_EQ(curves, ReadParamGroupBytes(74));
        EXPECT_EQ(group3, ReadParamGroupBytes(3));
        EXPECT_EQ(screen[static_cast<size_t>(200) * Fb().width + 1200], Pixel(1200, 200))
            << "the popup is gone";
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
}

TEST_F(DisplaySettings, PictureBoxWithTwoLinesOfText) {
    Fill(0x336699);
    TPopupWindow p;
    ShowPictureBox(100, 100, Str255("nothing.BMP"), p, Str255("below"), Str255("above"), 40, 60);
    // 100 + 60 + 28: the last two arguments are height and then width, with 28 pixels of border.
    // The height gains 32 more for the two lines of text.
    EXPECT_EQ(188, p.x2);
    EXPECT_EQ(100 + 40 + 28 + 32, p.y2);
    EXPECT_EQ(SwapRedBlue(static_cast<uint32_t>(Scheme.UiColorHighlight)), Pixel(103, 150));
    EXPECT_EQ(SwapRedBlue(static_cast<uint32_t>(Scheme.UiColorTitleAlt)), Pixel(110, 150));
    ClosePopup(p);
    EXPECT_EQ(0x336699u, Pixel(150, 150));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
