// The layout panel: the work area by size and reference point or by its corners, the guides and
// the frame switch, cancel putting everything back, the actions that fit the work area to the
// drawing or move the drawing, and placing the drawing by hand with its turns.
#include "construct/LayoutPanel.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/GeometryChecks.h"

#include "construct/ConstructServices.h"
#include "construct/LayoutFunctions.h"
#include "platform/H3SYS_window.h"
#include "platform/HGRAF.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "vectordata/LayerWork.h"

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

void ExpectArea(const TAreaRect& a, float x0, float y0, float x1, float y1) {
    EXPECT_NEAR(a.lowerLeft.X, x0, 1e-4);
    EXPECT_NEAR(a.lowerLeft.Y, y0, 1e-4);
    EXPECT_NEAR(a.upperRight.X, x1, 1e-4);
    EXPECT_NEAR(a.upperRight.Y, y1, 1e-4);
}

TEST(LayoutPanelGeometry, TheCornersOfASizeByItsReferenceAndTheReferenceOfAWorkArea) {
    struct Case {
        uint8_t reference;
        float x0, y0, x1, y1;
    } cases[] = {
        {25, 0, 0, 100, 50},  {23, -50, -25, 50, 25}, {21, -100, -50, 0, 0},
        {19, 0, -50, 100, 0}, {27, -100, 0, 0, 50},   {20, -50, -50, 50, 0},
    };
    for (const Case& c : cases) {
        TAreaRect a{};
        CornersFromSize(c.reference, 100, 50, a);
        ExpectArea(a, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(PanelReference(a), c.reference);
    }
    EXPECT_EQ(PanelReference(Area(0, 0, 210, 297)), 25);
    EXPECT_EQ(PanelReference(Area(10, 10, 20, 20)), 28);
    // Placing: moved, then turned about the moved box's centre.
    const TAffine2D m = PlacementMap(0, 0, 10, 20, 5, 5, std::numbers::pi / 2);
    float x = 5, y = 10; // the box's centre goes to the moved centre
    ApplyAffine(m, x, y);
    EXPECT_NEAR(x, 10, 1e-5);
    EXPECT_NEAR(y, 15, 1e-5);
    float cx = 0, cy = 0; // the lower left corner turns a quarter about (10, 15)
    ApplyAffine(m, cx, cy);
    EXPECT_NEAR(cx, 20, 1e-5);
    EXPECT_NEAR(cy, 10, 1e-5);
}

class LayoutPanelSession : public ConstructionTest {
  protected:
    void ClickButton(int n) {
        Host().ScriptWait(30);
        Host().ScriptCall([this, n] {
            const TButtonRect r = LayoutPanelButtonRect(n);
            entryX_ = (r.x1 + r.x2) / 2, entryY_ = (r.y1 + r.y2) / 2;
            Host().Input().MouseMove(entryX_, entryY_);
        });
        Host().ScriptWait(20);
        Host().ScriptCall([this] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, entryX_, entryY_);
        });
        Host().ScriptWait(20);
        Host().ScriptCall([this] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, false, entryX_, entryY_);
        });
    }
    void RunPanel() {
        Program.CurrentCommand = 20;
        RedrawLayoutPanel();
        EXPECT_TRUE(Host().ScriptDone()) << "the panel left script steps unread";
    }
};

TEST_F(LayoutPanelSession, ASizeAtTheCentreReferenceIsStoredWithOneUndoStep) {
    View.WorkArea = Area(0, 0, 100, 50);
    PutLayer(0, Square(10, 10, 10));
    ClickButton(23); // the centre of the grid
    ClickButton(7);  // the width
    Type("80");
    Type("40");      // the height
    ClickButton(18); // the frame
    Type("J");
    ClickButton(2); // OK
    RunPanel();
    ExpectArea(View.WorkArea, -40, -20, 40, 20);
    EXPECT_EQ(View.WorkArea.lowerLeft.op, 1) << "the frame switch";
    const auto g3 = ReadGroup<TScreenSettings>();
    ExpectArea(g3.WorkArea, -40, -20, 40, 20);
    EXPECT_TRUE(g3.ViewOptionFlags & 0x40) << "the frame outline is drawn";
    ExpectBox(Box(LayerRecords()), 10, 10, 20, 20); // OK alone leaves the drawing
    ASSERT_TRUE(UndoRedo(0));
    ExpectArea(View.WorkArea, 0, 0, 100, 50);
}

// The panel's picture of the plate takes the shape of a new size at once, and after OK the view
// shows the new plate whole.
TEST_F(LayoutPanelSession, ANewSizeReshapesThePlatesPictureAndTheViewFitsIt) {
    View.WorkArea = Area(0, 0, 100, 50);
    SetWorldWindow(Area(0, 0, 20, 20)); // the view shows a corner of the plate
    Drawing.ViewRedrawKind = 1;
    // Width over height of the picture: between its outer reference points.
    auto aspect = [] {
        const TButtonRect a = LayoutPanelButtonRect(19), b = LayoutPanelButtonRect(27);
        return double(b.x1 - a.x1) / double(b.y1 - a.y1);
    };
    double before = 0, after = 0;
    Host().ScriptWait(20);
    Host().ScriptCall([&] { before = aspect(); });
    ClickButton(7); // the width, then the height
    Type("200");
    Type("300");
    Host().ScriptWait(20);
    Host().ScriptCall([&] { after = aspect(); });
    ClickButton(2);
    RunPanel();
    EXPECT_NEAR(before, 100.0 / 50.0, 0.05);
    EXPECT_NEAR(after, 200.0 / 300.0, 0.05);
    ExpectArea(View.WorkArea, 0, 0, 200, 300);
    // The view holds the plate, and the plate fills the view's height.
    EXPECT_LE(View.ViewOriginX, 0.0f);
    EXPECT_LE(View.ViewOriginY, 0.0f);
    EXPECT_GE(View.ViewMaxX, 200.0f);
    EXPECT_GE(View.ViewMaxY, 300.0f);
    EXPECT_LT(View.ViewMaxY - View.ViewOriginY, 300.0f * 1.3f);
}

TEST_F(LayoutPanelSession, CancelPutsTheWorkAreaAndTheGuidesBackExactly) {
    View.WorkArea = Area(10, 10, 20, 20);
    View.WorkAreaGuides = TAreaRect{{5, 1, 2}, {0, 3, 4}};
    const TAreaRect area = View.WorkArea, guides = View.WorkAreaGuides;
    Type("-7.5"); // free corners: X min
    ClickButton(13);
    Type("N"); // the margins off
    ClickButton(1);
    RunPanel();
    EXPECT_EQ(std::memcmp(&View.WorkArea, &area, sizeof area), 0);
    EXPECT_EQ(std::memcmp(&View.WorkAreaGuides, &guides, sizeof guides), 0);
}

TEST_F(LayoutPanelSession, TheActionsFitTheWorkAreaCentreTheDrawingAndCentreOnTheOrigin) {
    struct Case {
        int button;
        TAreaRect area;
        float bx0, by0, bx1, by1;
    } cases[] = {
        {3, {{0, 12, 14}, {0, 40, 30}}, 12, 14, 40, 30},     // fitted to the drawing
        {4, {{0, 0, 0}, {0, 100, 50}}, 36, 17, 64, 33},      // the drawing in the middle
        {5, {{0, -50, -25}, {0, 50, 25}}, -38, -11, -10, 5}, // all moved by (-50, -25)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        View.WorkArea = Area(0, 0, 100, 50);
        PutLayer(0, Join({Square(12, 14, 16), {R(11, 30, 20), R(10, 40, 30)}}));
        ClickButton(c.button);
        RunPanel();
        ExpectArea(View.WorkArea, c.area.lowerLeft.X, c.area.lowerLeft.Y, c.area.upperRight.X,
                   c.area.upperRight.Y);
        ExpectBox(Box(LayerRecords()), c.bx0, c.by0, c.bx1, c.by1);
        ASSERT_TRUE(UndoRedo(0));
        ExpectBox(Box(LayerRecords()), 12, 14, 40, 30);
        ExpectArea(View.WorkArea, 0, 0, 100, 50);
    }
}

TEST_F(LayoutPanelSession, PlacingTheDrawingTurnedByThreeStepsUpAndOneDown) {
    View.WorkArea = Area(0, 0, 100, 50);
    const auto square = Join({Square(10, 10, 10), {R(11, 10, 10), R(10, 20, 15)}});
    PutLayer(0, square);
    ClickButton(6);
    MoveTo(40, 30);
    for (int i = 0; i < 3; ++i) PressKey(host::VkF1 + 2, 61);
    PressKey(host::VkF1 + 3, 62);
    ScriptClick(40, 30);
    RunPanel();
    const TVectorRecord p = Landed(40, 30);
    const TAffine2D m = PlacementMap(10, 10, 20, 20, p.X - 10, p.Y - 10, std::numbers::pi / 3);
    const auto r = LayerRecords();
    ASSERT_EQ(r.size(), square.size());
    for (size_t i = 0; i < r.size(); ++i) {
        float x = square[i].X, y = square[i].Y;
        ApplyAffine(m, x, y);
        EXPECT_NEAR(r[i].X, x, 1e-3) << i;
        EXPECT_NEAR(r[i].Y, y, 1e-3) << i;
    }
}

// The sunken frame around the fields opens above the first field's label: its two lines run
// through no letter of "Width [mm]:" (they cut its top off when the label sat 5 pixels higher
// than its value), a blank row parts them from the label, and the label is drawn below.
TEST_F(LayoutPanelSession, TheFieldFrameLeavesTheFirstLabelWhole) {
    View.WorkArea = Area(0, 0, 100, 50);
    ClickButton(23); // a grid reference: the first field is the width
    int crossed = -1, gap = -1, ink = -1;
    Host().ScriptWait(30);
    Host().ScriptCall([&] {
        const host::Framebuffer& fb = Host().Fb();
        const int top = 48 + 47; // the panel's top + 47
        auto dark = [&](int x, int y) { return (fb.At(x, y) & 0xFF) < 0x80; };
        crossed = gap = ink = 0;
        for (int x = 12; x < 112; ++x) {
            // The frame's lines are one colour each from the label's left to beyond it.
            for (int y = top; y <= top + 1; ++y) crossed += fb.At(x, y) != fb.At(300, y);
            gap += dark(x, top + 2);
            for (int y = top + 3; y < top + 18; ++y) ink += dark(x, y);
        }
    });
    ClickButton(1);
    RunPanel();
    EXPECT_EQ(crossed, 0) << "letters on the frame's lines";
    EXPECT_EQ(gap, 0) << "letters touch the frame";
    EXPECT_GT(ink, 40) << "the label below the frame";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
