// Drag panning: a drag that starts on the work area moves the drawing along with the mouse; one
// that starts beside it changes nothing. The navigator: its rectangle walks the work area in
// reading order, grows and shrinks within its limits, and a click makes the view show it.
#include "construct/ViewNavigation.h"
#include "tests/construct/ConstructionFixture.h"

#include "construct/ConstructServices.h"
#include "platform/HCursor.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "tests/construct/GeometryChecks.h"
#include "vectordata/ViewRedraw.h"

#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class DragPan : public ConstructionTest {
  protected:
    void Drag(float x0, float y0, float x1, float y1) {
        ScriptDrag(x0, y0, x1, y1);
        Program.CurrentCommand = 1112;
        PlaceWorkAreaCommand(1);
        EXPECT_TRUE(Host().ScriptDone());
    }
};

TEST_F(DragPan, TheDrawingFollowsADragOnTheWorkArea) {
    int sx0, sy0, ex0, ey0;
    Screen(0, 0, sx0, sy0);
    Screen(100, 0, ex0, ey0);
    const double scale = View.ViewScaleX;
    Drag(50, 25, 60, 30);
    int sx1, sy1, ex1, ey1;
    Screen(0, 0, sx1, sy1);
    Screen(100, 0, ex1, ey1);
    EXPECT_NEAR(sx1 - sx0, 10 * scale, 2) << "10 mm to the right";
    EXPECT_NEAR(sy1 - sy0, -5 * scale, 2) << "5 mm up";
    EXPECT_EQ(ex1 - sx1, ex0 - sx0) << "the scale stays";
}

TEST_F(DragPan, ADragBesideTheWorkAreaDoesNothing) {
    View.WorkArea = TAreaRect{{0, 20.0f, 10.0f}, {0, 80.0f, 40.0f}};
    const float origin = View.ViewOriginX;
    Drag(10, 25, 30, 30);
    EXPECT_EQ(View.ViewOriginX, origin);
}

TEST(Navigator, TheStartRectangleAndTheWalkInReadingOrder) {
    const TAreaRect plate = Area(0, 0, 100, 50);
    // A view of the whole plate starts at the top left with 1/2.5 of its size.
    TNavigatorRect r = NavigatorStart(Area(-5, -5, 105, 55), plate);
    EXPECT_DOUBLE_EQ(r.x, 20);
    EXPECT_DOUBLE_EQ(r.y, 40);
    EXPECT_DOUBLE_EQ(r.hw, 20);
    EXPECT_DOUBLE_EQ(r.hh, 10);
    // A view of a part starts with that part.
    const TNavigatorRect part = NavigatorStart(Area(10, 10, 30, 20), plate);
    EXPECT_DOUBLE_EQ(part.x, 20);
    EXPECT_DOUBLE_EQ(part.hh, 5);
    // Tab: three places a row, three rows, then the top left again.
    const std::vector<std::pair<double, double>> walk = {
        {60, 40}, {100, 40}, {20, 20}, {60, 20}, {100, 20}, {20, 0}, {60, 0}, {100, 0}, {20, 40}};
    for (const auto& [x, y] : walk) {
        NavigatorStep(r, plate, 1);
        EXPECT_DOUBLE_EQ(r.x, x);
        EXPECT_DOUBLE_EQ(r.y, y);
    }
    // Backwards from the top left: past the top, on to the bottom row's last place.
    NavigatorStep(r, plate, -1);
    EXPECT_DOUBLE_EQ(r.x, 80);
    EXPECT_DOUBLE_EQ(r.y, 10);
}

TEST(Navigator, GrowingAndShrinkingStopAtTheirLimits) {
    const TAreaRect plate = Area(0, 0, 100, 50);
    TNavigatorRect r{50, 25, 20, 10};
    for (int i = 0; i < 100; ++i) NavigatorResize(r, plate, 0.9);
    EXPECT_DOUBLE_EQ(r.hw, 2.5) << "5 % of the half width";
    EXPECT_DOUBLE_EQ(r.hh, 1.25);
    for (int i = 0; i < 100; ++i) NavigatorResize(r, plate, 1.1);
    EXPECT_DOUBLE_EQ(r.hw, 100) << "the full width";
    EXPECT_DOUBLE_EQ(r.hh, 50);
}

class NavigatorSession : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        // The overview takes a quarter of the graphic area, which the view fills here.
        const int16_t* vp = View.ViewPort;
        ScreenLayout.GraphicArea = {1, vp[0], vp[1], vp[2], vp[3]};
    }
    void Run() {
        Program.CurrentCommand = 1110;
        ViewQuarterCommand();
        EXPECT_TRUE(Host().ScriptDone());
    }
};

TEST_F(NavigatorSession, TabThenAClickShowsTheNextPartAndCancelKeepsTheView) {
    View.WorkArea = Area(0, 0, 100, 50);
    PutLayer(0, Square(10, 10, 10));
    RedrawViewRect(View.WorkArea, 2);
    const TAreaRect before = View.ViewWindow;
    Esc(); // the right button: nothing changes
    Run();
    EXPECT_EQ(std::memcmp(&View.ViewWindow, &before, sizeof before), 0);
    Host().ScriptWait(30);
    PressKey(host::VkTab, 15);
    Enter(); // a left click where the key put the pointer: the rectangle's centre
    Run();
    // The second place of the top row.
    const TAreaRect& w = View.ViewWindow;
    EXPECT_NEAR((w.lowerLeft.X + w.upperRight.X) / 2, 60, 1e-3);
    EXPECT_NEAR((w.lowerLeft.Y + w.upperRight.Y) / 2, 40, 1e-3);
    EXPECT_NEAR(w.upperRight.X - w.lowerLeft.X, 40, 1e-3);
    EXPECT_NEAR(w.upperRight.Y - w.lowerLeft.Y, 20, 1e-3);
    // The view shows that part: its middle lies in the middle of the view.
    int sx, sy;
    Screen(60, 40, sx, sy);
    EXPECT_NEAR(sx, (View.ViewPort[0] + View.ViewPort[2]) / 2, 0.02 * View.ViewPort[2]);
    // '-' makes the rectangle smaller about its centre.
    Host().ScriptWait(30);
    Host().ScriptText("-");
    Host().ScriptWait(30);
    Enter();
    Run();
    EXPECT_NEAR(View.ViewWindow.upperRight.X - View.ViewWindow.lowerLeft.X, 0.9 * 40, 1e-3);
}

// The pointer follows each key to the rectangle's centre, and the window server reports that
// move some steps later, as a real one does. The overview keeps the start rectangle and shows the
// moving one, with no trace of the places it left; the pointer's late arrival moves nothing.
TEST_F(NavigatorSession, KeysMoveTheRectangleAndThePointerAndLeaveNoTrace) {
    View.WorkArea = Area(0, 0, 100, 50);
    RedrawViewRect(View.WorkArea, 2);
    Host().warpMotionDelayMs = 15;
    TLargeArray<uint32_t> start;
    Host().ScriptWait(30);
    Host().ScriptCall([&] { start = Host().Fb().pixels; });
    // The pixel box of a rectangle in the overview's mapping.
    struct Box {
        int32_t left, top, right, bottom;
        // Inside, and more than a pixel away from the edges (where rounding may go either way).
        int Where(int x, int y) const {
            if (x < left - 1 || x > right + 1 || y < top - 1 || y > bottom + 1) return 0;
            if (x > left + 1 && x < right - 1 && y > top + 1 && y < bottom - 1) return 1;
            return -1;
        }
    };
    auto box = [](const TNavigatorRect& r) {
        Box b{};
        WorldToScreen32(static_cast<float>(r.x - r.hw), static_cast<float>(r.y + r.hh), b.left,
                        b.top);
        WorldToScreen32(static_cast<float>(r.x + r.hw), static_cast<float>(r.y - r.hh), b.right,
                        b.bottom);
        return b;
    };
    const TNavigatorRect first{20, 40, 20, 10};
    struct Step {
        const char* name;
        host::KeyEvent key;
        std::string text;
        TNavigatorRect want;
    };
    const std::vector<Step> steps = {
        {"Tab: the next place of the row", Key(host::VkTab, 15), "", {60, 40, 20, 10}},
        {"Right: the last place, half beyond the plate: not shown",
         Key(host::VkRight, 77, true),
         "",
         {100, 40, 20, 10}},
        {"'-': smaller about the centre", {}, "-", {100, 40, 18, 9}},
        {"Left: one own width back, shown again", Key(host::VkLeft, 75, true), "", {64, 40, 18, 9}},
    };
    for (const Step& step : steps) {
        if (step.text.empty())
            Host().ScriptKey(step.key);
        else
            Host().ScriptText(step.text);
        Host().ScriptWait(60); // the pointer's move has arrived by then
        Host().ScriptCall([&] {
            SCOPED_TRACE(step.name);
            int16_t sx, sy, ox, oy;
            WorldToScreen(static_cast<float>(step.want.x), static_cast<float>(step.want.y), sx, sy);
            GetWindowOrigin(ox, oy);
            EXPECT_EQ(Host().mouseScreenX(), sx + ox) << "the pointer on the centre";
            EXPECT_EQ(Host().mouseScreenY(), sy + oy);
            EXPECT_EQ(Cursor.MouseX, sx);
            EXPECT_EQ(Cursor.MouseY, sy);
            // Compared with the start, exactly the pixels of one of the two rectangles changed.
            const Box a = box(first), b = box(step.want);
            const TNavigatorRect& r = step.want;
            const bool shown = r.x - r.hw >= View.ViewOriginX && r.x + r.hw <= View.ViewMaxX &&
                               r.y - r.hh >= View.ViewOriginY && r.y + r.hh <= View.ViewMaxY;
            const auto& fb = Host().Fb();
            const int16_t* vp = View.ViewPort;
            int wrong = 0, changed = 0;
            for (int y = vp[1]; y <= vp[3]; ++y)
                for (int x = vp[0]; x <= vp[2]; ++x) {
                    const int inA = a.Where(x, y), inB = shown ? b.Where(x, y) : 0;
                    if (inA < 0 || inB < 0) continue;
                    const bool differs =
                        fb.At(x, y) != start[static_cast<size_t>(y) * fb.width + x];
                    changed += differs;
                    wrong += differs != (inA != inB);
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(changed, 0);
        });
    }
    Enter();
    Run();
    const TAreaRect& w = View.ViewWindow;
    EXPECT_NEAR((w.lowerLeft.X + w.upperRight.X) / 2, 64, 1e-3) << "no drift to whole pixels";
    EXPECT_NEAR((w.lowerLeft.Y + w.upperRight.Y) / 2, 40, 1e-3);
    EXPECT_NEAR(w.upperRight.X - w.lowerLeft.X, 36, 1e-3);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
