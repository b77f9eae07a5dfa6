// The marks of the node and path edits in the view: the node points of a layer, the box around a
// picked node, the start of a path, cut nodes, the node that follows the mouse and a rubber band,
// drawn as their reference picture; the exclusive-or marks leave the view as it was.
#include "construct/EditCommon.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/support/Reference.h"

#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "vectordata/ViewRedraw.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class EditMarkers : public ConstructionTest {
  protected:
    host::Framebuffer ViewPart() {
        HideMouseCursor();
        host::Framebuffer part;
        const int w = View.ViewPort[2] - View.ViewPort[0] + 1;
        const int h = View.ViewPort[3] - View.ViewPort[1] + 1;
        part.Resize(w, h, 0);
        const host::Framebuffer& fb = Host().Fb();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                part.pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)] =
                    fb.pixels[static_cast<size_t>(y + View.ViewPort[1]) * fb.width +
                              static_cast<size_t>(x + View.ViewPort[0])];
        return part;
    }
};

TEST_F(EditMarkers, NodeMarkersDrawAsTheirReferencePicture) {
    PutLayer(0, Join({Square(10, 10, 20),
                      {R(11, 45, 10), R(10, 55, 30), R(12, 65, 10, 2), R(10, 75, 30)},
                      {R(11, 85, 15), R(10, 95, 40)}}));
    RedrawFile(Str255(), 2);
    const host::Framebuffer drawing = ViewPart();
    // The exclusive-or marks: a picked node, a rubber band and the node under the mouse.
    const auto xorMarks = [] {
        MarkNodeXor(R(10, 30, 30));
        DrawPolylineXor({R(10, 45, 10), R(10, 50, 42), R(10, 65, 10)}, 12);
        HideMouseCursor();
        SetDrawModeColour(7, 13);
        DrawMarker(13, 95, 40);
    };
    xorMarks();
    DrawPointsInView(CurrentLayerFileName(), 1);
    MarkPathStart(R(11, 10, 10), 2);
    MarkCutNode(55, 30);
    ResetDrawMode();
    const host::Framebuffer marked = ViewPart();
    if (!MatchReferencePicture(marked, "tests/construct/data/NodeMarkers.png"))
        GTEST_SKIP() << "reference written";
    // Drawn again, the exclusive-or marks leave exactly what was there without them.
    xorMarks();
    ResetDrawMode();
    RedrawFile(Str255(), 2);
    xorMarks();
    xorMarks();
    ResetDrawMode();
    const host::Framebuffer again = ViewPart();
    EXPECT_EQ(again.pixels, drawing.pixels);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
