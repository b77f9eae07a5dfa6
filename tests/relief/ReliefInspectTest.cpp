// Relief inspection in headless sessions: the pick follows the mouse over the working relief with
// its readout and returns the grid point clicked; the section view shows the profile of the row
// under the mouse above the graphic area and keeps it as a contour from its menu; the height at a
// world point; no working relief.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "relief/core/ReliefInspect.h"
#include "state/ReliefSettings.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The graphic area leaves a strip above it where the section view draws.
class ReliefInspect : public ReliefCommandSession {
  protected:
    // Moves the mouse onto a world point and lets the program follow it.
    void ScriptMoveTo(float x, float y) { MoveTo(x, y); }
    // The box ended on a press: its release and the waits after it are left to the message loop.
    void Finish() {
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
    // A press and release where the mouse was moved last.
    void ScriptClickAt(float x, float y, host::MouseButton button) {
        int sx, sy;
        Screen(x, y, sx, sy);
        Host().ScriptMouseButton(button, true, sx, sy);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(button, false, sx, sy);
        Host().ScriptWait(30);
    }
};

TEST_F(ReliefInspect, ThePickShowsTheReadoutAndReturnsTheGridPointClicked) {
    ScriptMoveTo(30, 20);
    ScriptMoveTo(45, 25); // the dome's top: column 50, row 30
    host::Framebuffer shot;
    Host().ScriptCall([&] { shot = Host().Fb(); });
    ScriptClickAt(45, 25, host::MouseButton::Left);
    float x = 0, y = 0;
    int32_t column = 0, row = 0;
    int16_t height = 0, grey = 0;
    ASSERT_TRUE(
        PickReliefPoint(Str255("Pick"), x, y, false, false, true, column, row, height, grey));
    EXPECT_EQ(column, 50);
    EXPECT_EQ(row, 30);
    EXPECT_FLOAT_EQ(x, 45);
    EXPECT_FLOAT_EQ(y, 25);
    EXPECT_EQ(height, relief_[30][50]);
    EXPECT_EQ(grey, HeightColourIndex(height, 0, GreyScaleFactor(1500, 0)));
    // The readout cells (column 1, row 2) stand on the grey of the picked height.
    ASSERT_GT(shot.width, 0);
    const uint32_t cell = shot.At(8 * 1 + 2, 16 * 2 + 5) & 0xFFFFFF;
    EXPECT_NE(cell, shot.At(8 * 60, 16 * 2 + 5) & 0xFFFFFF) << "the readout is drawn";
    if (!MatchReferencePicture(shot, "tests/relief/data/ReliefPickReadout.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefInspect, ARightClickOrAPointOutsideGivesNoPoint) {
    ScriptMoveTo(45, 25);
    ScriptClickAt(45, 25, host::MouseButton::Right);
    float x = 0, y = 0;
    int32_t column = 0, row = 0;
    int16_t height = 0, grey = 0;
    EXPECT_FALSE(PickReliefPoint(Str255(""), x, y, false, false, false, column, row, height, grey));
    // No working relief: false at once, without a message.
    std::filesystem::remove(Path(kWorkReliefFile));
    EXPECT_FALSE(PickReliefPoint(Str255(""), x, y, false, false, false, column, row, height, grey));
    float value = 7;
    WorkReliefHeightAt(value, 45, 25);
    EXPECT_EQ(value, 7) << "unchanged when the relief cannot be read";
}

TEST_F(ReliefInspect, TheHeightAtAWorldPointIsTheNearestGridPointsInMillimetres) {
    float value = 0;
    WorkReliefHeightAt(value, 45.1f, 24.9f);
    EXPECT_NEAR(value, relief_[30][50] * 0.01, 1e-4);
    WorkReliefHeightAt(value, -500, -500); // limited to the grid: the bottom-left point
    EXPECT_NEAR(value, relief_[60][0] * 0.01, 1e-4);
}

TEST_F(ReliefInspect, HeightBoxesSlideOverTheirRangeAndKeepEveryValueWithinTheLimits) {
    // The slider box on text line 2: the track runs 160 pixels from ScreenMaxX - 168.
    const int y1 = 16 * (2 + ScreenLayout.GraphicArea.top / 16) + 9;
    const int trackLeft = Win.ScreenMaxX - 168, trackY = y1 + 45;
    auto click = [&](int x, int y, host::MouseButton button) {
        Host().ScriptWait(20);
        Host().ScriptMouseButton(button, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(button, false, x, y);
        Host().ScriptWait(30);
    };
    // A click on the track, then a right click that ends the box keeping the value.
    auto slideTo = [&](int pixels) {
        click(trackLeft + pixels, trackY, host::MouseButton::Left);
        click(trackLeft, trackY, host::MouseButton::Right);
    };
    auto limits = [&](float first, float second) {
        TReliefSettings r = ReadGroup<TReliefSettings>();
        r.HeightLimit = first, r.SecondHeightLimit = second;
        WriteGroup(r);
    };
    struct Case {
        const char* name;
        float first, second; // the two height limits; 0 0: a range of 0 .. 20
        int pixels;
        float value;
    } cases[] = {
        {"limits 50 and 10: the slider spans -10 .. 10", 50, 10, 120, 5},
        {"limits 50 and 10: the right end is 10", 50, 10, 160, 10},
        {"limits 10 and 50: the slider spans -50 .. 50", 10, 50, 88, 5},
        {"limits 10 and 50: a value beyond 10 is held to 10", 10, 50, 120, 10},
        {"limits 10 and 50: and to -10 below", 10, 50, 8, -10},
        {"a range of 0 .. 20: slider and value alike", 0, 0, 40, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 3;
        slideTo(c.pixels);
        if (c.first == 0) {
            AskHeightInRange(2, Str255("Height"), value, 0, 20);
        } else {
            limits(c.first, c.second);
            AskReliefHeight(2, Str255("Height"), value);
        }
        Finish();
        EXPECT_NEAR(value, c.value, 1e-4);
    }
    // The middle button takes the height from the relief (absolute, in mm), limited as well: the
    // dome's rim gives 0, its top (15 mm) 10.
    limits(10, 50);
    const struct { float x, y, value; } picks[] = {{21, 11, 0}, {45, 25, 10}};
    for (const auto& p : picks) {
        float value = 3;
        click(trackLeft + 80, trackY, host::MouseButton::Middle);
        ScriptMoveTo(p.x, p.y);
        ScriptClickAt(p.x, p.y, host::MouseButton::Left);
        AskReliefHeight(2, Str255("Height"), value);
        Finish();
        EXPECT_NEAR(value, p.value, 1e-4);
    }
}

TEST_F(ReliefInspect, TheSectionViewShowsTheRowUnderTheMouseAndKeepsItAsAContour) {
    ScriptMoveTo(45, 25);
    host::Framebuffer shot;
    Host().ScriptCall([&] { shot = Host().Fb(); });
    ScriptClickAt(45, 25, host::MouseButton::Middle);
    ScriptIconMenuClick(1, true);
    RunReliefSectionView();
    // The profile is drawn in the strip above the graphic area: the dome's top near its top.
    ASSERT_GT(shot.width, 0);
    int sx, sy;
    Screen(45, 25, sx, sy);
    bool profile = false;
    for (int y = 1; y < 40 && !profile; ++y)
        profile = (shot.At(sx, y) & 0xFFFFFF) != (shot.At(sx, 100) & 0xFFFFFF) &&
                  (shot.At(sx, y) & 0xFFFFFF) != (shot.At(sx, 118) & 0xFFFFFF);
    EXPECT_TRUE(profile) << "a line of the profile near the strip's top";
    // The contour: a move at the first column, then a line per further column.
    std::string bytes;
    ASSERT_TRUE(LoadBytes(WorkFile(kVekArZw).view(), bytes));
    ASSERT_EQ(bytes.size(), 121 * sizeof(TVectorRecord));
    TVectorRecord first, top;
    std::memcpy(&first, bytes.data(), sizeof first);
    std::memcpy(&top, bytes.data() + 50 * sizeof top, sizeof top);
    EXPECT_EQ(first.Op, 11);
    EXPECT_EQ(top.Op, 10);
    EXPECT_FLOAT_EQ(top.X, 45);
    EXPECT_NEAR(top.Y, 10 + relief_[30][50] * 0.01, 1e-4);
    if (!MatchReferencePicture(shot, "tests/relief/data/ReliefSectionView.png"))
        GTEST_SKIP() << "reference written";
}

TEST_F(ReliefInspect, TheSectionViewWithoutAReliefSaysSo) {
    std::filesystem::remove(Path(kWorkReliefFile));
    AnswerBoxes(1);
    RunReliefSectionView();
    EXPECT_NE(TakeBox().find(std::string(GetText(42, -39).view())), std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
