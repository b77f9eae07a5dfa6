// Drag panning: a drag that starts on the work area moves the drawing along with the mouse; one
// that starts beside it changes nothing.
#include "construct/ViewNavigation.h"
#include "tests/construct/ConstructionFixture.h"

#include "construct/ConstructServices.h"
#include "state/ProgramState.h"

namespace vumo::test {
namespace {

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

} // namespace
} // namespace vumo::test
