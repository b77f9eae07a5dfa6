// The selection grips and the numeric transform panel: grip boxes on screen, the scaling drag's
// factors and fixed side, the panel's maps, and sessions that drag grips and run the panel.
#include "construct/SelectionGrips.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/GeometryChecks.h"

#include "construct/ConstructServices.h"
#include "construct/SelectionTransforms.h"
#include "platform/HCursor.h"
#include "state/DrawingAids.h"
#include "state/ProgramState.h"
#include "tests/support/Reference.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TExtentsPairH2R BoxOf(float x0, float y0, float x1, float y1) {
    return {{0, x0, y0}, {0, x1, y1}};
}
TPath Sq(float x, float y, float w, float h) {
    return {R(11, x, y), R(10, x + w, y), R(10, x + w, y + h), R(10, x, y + h), R(10, x, y)};
}

class Grips : public ConstructionTest {};

TEST_F(Grips, HandlesSitAroundTheirPointsAndPointsOutsideTheViewGoOffScreen) {
    TButtonRect g[10];
    const TExtentsPairH2R box = BoxOf(10, 10, 30, 20);
    ComputeGripBoxes(box, g);
    for (int k = 1; k <= 9; ++k) {
        double x, y;
        GripReferencePoint(box, k, x, y);
        int sx, sy;
        Screen(float(x), float(y), sx, sy);
        ASSERT_EQ(+g[k - 1].flag, 1);
        // The handle lies beside its point on the side away from the box, touching it.
        EXPECT_LE(+g[k - 1].x1, sx + 1) << k;
        EXPECT_GE(+g[k - 1].x2, sx - 1) << k;
        EXPECT_EQ(+g[k - 1].x2 - g[k - 1].x1, 8) << k;
        EXPECT_EQ(GripUnder(g, (g[k - 1].x1 + g[k - 1].x2) / 2, (g[k - 1].y1 + g[k - 1].y2) / 2),
                  k);
    }
    int sx, sy;
    Screen(20, 15, sx, sy);
    EXPECT_EQ(GripUnder(g, sx + 20, sy), 10) << "inside the box, away from the handles";
    EXPECT_EQ(GripUnder(g, 0, 0), 0);
    // A box reaching past the view: its outer handles go off screen, the box is clipped.
    ComputeGripBoxes(BoxOf(-20, 10, 30, 20), g);
    EXPECT_LT(+g[0].x2, 0);
    EXPECT_EQ(+g[9].x1, View.ViewPort[0] - 1);
}

TEST(GripScale, CornersScaleEquallyAndCrossingTheAnchorMirrors) {
    const TExtentsPairH2R box = BoxOf(10, 10, 30, 20);
    double sx, sy;
    // Grip 9 (bottom right) to (50, 0): x factor 2, y factor 2 -> both 2; fixed top left.
    GripScaleFactors(9, box, 50, 0, sx, sy);
    EXPECT_NEAR(sx, 2, 1e-12);
    EXPECT_NEAR(sy, 2, 1e-12);
    TPath v = Sq(10, 10, 20, 10);
    TransformRecords(v, GripScaleMap(9, box, sx, sy));
    ExpectBox(Box(v), 10, 0, 50, 20);
    // Grip 3 dragged beyond grip 1: both factors negative and equal, mirrored about the
    // bottom left corner.
    GripScaleFactors(3, box, -10, 0, sx, sy);
    EXPECT_NEAR(sx, -1, 1e-12);
    EXPECT_NEAR(sy, -1, 1e-12);
    v = Sq(10, 10, 20, 10);
    TransformRecords(v, GripScaleMap(3, box, sx, sy));
    ExpectBox(Box(v), -10, 0, 10, 10);
    // An edge grip scales its axis only.
    GripScaleFactors(6, box, 40, 99, sx, sy);
    EXPECT_NEAR(sx, 1.5, 1e-12);
    EXPECT_EQ(sy, 1);
}

TEST(TransformPanelMaps, EachFunctionAboutItsReferencePoint) {
    const TExtentsPairH2R box = BoxOf(10, 10, 30, 20);
    auto after = [&](uint8_t f, uint8_t mode, uint8_t grip, double x, double y, double z) {
        TPath v = Sq(10, 10, 20, 10);
        TransformRecords(v, TransformPanelMap(f, mode, grip, x, y, z, box));
        return Box(v);
    };
    ExpectBox(after(1, 2, 7, 0, 0, 0), 0, 0, 20, 10); // bottom left corner onto the origin
    ExpectBox(after(1, 1, 5, 5, -5, 0), 15, 5, 35, 15);
    ExpectBox(after(2, 1, 5, 90, 0, 0), 15, 5, 25, 25); // about its centre
    ExpectBox(after(2, 2, 5, 180, 0, 0), -30, -20, -10, -10);
    ExpectBox(after(3, 2, 7, 200, 50, 0), 10, 10, 50, 15);
    ExpectBox(after(4, 2, 9, 40, 5, 0), -10, 10, 30, 15); // size about the bottom right
    ExpectBox(after(5, 2, 7, 45, 0, 0), 0, 10, 30, 20);
    // A box without height: the size's Y factor is 0, the line stays flat.
    TPath line{R(11, 0, 0), R(10, 10, 0)};
    TransformRecords(line, TransformPanelMap(4, 2, 5, 20, 10, 0, BoxOf(0, 0, 10, 0)));
    ExpectBox(Box(line), -5, 0, 15, 0);
}

// ---- Sessions ----------------------------------------------------------------------------------

class GripSession : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        Params.SelectionGripsOn = 1;
        ResetTransformDialogState();
    }
    void Select(const TPath& layer) {
        PutLayer(0, layer);
        SelectWholeActiveLayer();
        UpdateSelectionGrips();
        ASSERT_EQ(+SelectionGrips.Grips[9].flag, 1);
    }
    // A press at the grip's centre, a drag to the world point, the release; the press is
    // handed to the grips as the main loop does.
    void DragGrip(int grip, float x, float y, bool ctrl = false) {
        const TButtonRect r = SelectionGrips.Grips[grip - 1];
        const int gx = (r.x1 + r.x2) / 2, gy = (r.y1 + r.y2) / 2;
        int tx, ty;
        Screen(x, y, tx, ty);
        Host().ScriptMouseMove(gx, gy);
        Host().ScriptWait(30);
        if (ctrl) Host().ScriptCall([this] { Host().Input().SetModifiers(false, true); });
        Host().ScriptMouseButton(host::MouseButton::Left, true, gx, gy);
        Host().ScriptWait(30);
        Host().ScriptMouseMove((gx + tx) / 2, (gy + ty) / 2);
        Host().ScriptWait(30);
        Host().ScriptMouseMove(tx, ty);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, false, tx, ty);
        // The loop's pass: track until the press arrives, then the grips take it.
        while (GetMouseButtons() != 2) TrackMouseInView();
        EXPECT_TRUE(DragSelectionGrip());
        EXPECT_TRUE(Host().ScriptDone());
        Host().Input().SetModifiers(false, false);
    }
    void ClickPanelButton(int button) {
        Host().ScriptWait(30);
        Host().ScriptCall([this, button] {
            const TButtonRect r = TransformPanelButtonRect(button);
            bx_ = (r.x1 + r.x2) / 2, by_ = (r.y1 + r.y2) / 2;
            Host().Input().MouseMove(bx_, by_);
        });
        Host().ScriptWait(30);
        Host().ScriptCall(
            [this] { Host().Input().MouseButtonEvent(host::MouseButton::Left, true, bx_, by_); });
        Host().ScriptWait(30);
        Host().ScriptCall(
            [this] { Host().Input().MouseButtonEvent(host::MouseButton::Left, false, bx_, by_); });
    }
    void RunPanel() {
        Program.CurrentCommand = 643;
        SelectionPropertiesCommand();
        EXPECT_TRUE(Host().ScriptDone());
    }
    // A part of the screen.
    static host::Framebuffer Part(int x1, int y1, int x2, int y2) {
        HideMouseCursor();
        host::Framebuffer part;
        part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
        const host::Framebuffer& fb = host::Current().Fb();
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                part.pixels[size_t(y - y1) * part.width + size_t(x - x1)] = fb.At(x, y);
        return part;
    }
    int bx_ = 0, by_ = 0;
};

TEST_F(GripSession, GripsAndThePanelDrawAsTheirReferencePictures) {
    PutLayer(0, Sq(20, 10, 40, 25));
    RedrawFile(Str255(), 2);
    SelectWholeActiveLayer();
    UpdateSelectionGrips();
    MatchReferencePicture(
        Part(View.ViewPort[0], View.ViewPort[1], View.ViewPort[2], View.ViewPort[3]),
        "tests/construct/data/SelectionGrips.png");
    // Hiding them gives back the drawing without them.
    const host::Framebuffer shown = Part(0, 0, 1279, 1023);
    HideSelectionGrips();
    UpdateSelectionGrips();
    EXPECT_EQ(Part(0, 0, 1279, 1023).pixels, shown.pixels);
    Host().ScriptWait(40);
    Host().ScriptCall([] {
        const TButtonRect title = TransformPanelButtonRect(0), ok = TransformPanelButtonRect(27);
        MatchReferencePicture(Part(title.x1, title.y1, ok.x2, ok.y2 + 8),
                              "tests/construct/data/TransformPanel.png");
    });
    ClickPanelButton(1);
    RunPanel();
}

TEST_F(GripSession, DraggingACornerScalesWithTheOppositeCornerFixed) {
    Select(Sq(10, 10, 20, 10));
    const TPath sel = ReadRecords(Sel());
    DragGrip(9, 50, 0); // bottom right to twice the size
    ExpectBox(Box(ReadRecords(Sel())), 10, 0, 50, 20, 0.2);
    ExpectBox({SelectionGrips.Box.Min.X, SelectionGrips.Box.Min.Y, SelectionGrips.Box.Max.X,
               SelectionGrips.Box.Max.Y},
              10, 0, 50, 20, 0.2);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), sel));
}

TEST_F(GripSession, DraggingTheCentreMovesAndCtrlKeepsOneAxis) {
    Select(Sq(10, 10, 20, 10));
    DragGrip(5, 40, 30);
    ExpectBox(Box(ReadRecords(Sel())), 30, 25, 50, 35, 0.2);
    UpdateSelectionGrips();
    DragGrip(5, 60, 32, true); // mostly to the right: the small Y part is dropped
    ExpectBox(Box(ReadRecords(Sel())), 50, 25, 70, 35, 0.2);
}

TEST_F(GripSession, AMovedBoxSnapsItsNearestEdgeOntoAGuideLine) {
    // A vertical guide 5 pixels right of where the dragged box's left edge lands (30): the box
    // moves on until that edge lies on it; no horizontal guide, so Y follows the mouse alone.
    const float guide = 30 + 5 / View.ViewScaleX;
    TGuideLines g{};
    ClearGuideLines(g);
    g.X[0] = guide;
    g.Shown = 1, g.Snapping = 1;
    WriteParamGroup(kGuideLineGroup, g);
    Select(Sq(10, 10, 20, 10));
    DragGrip(5, 40, 30);
    const TBox2D b = Box(ReadRecords(Sel()));
    EXPECT_NEAR(b.x0, guide, 1e-3);
    EXPECT_NEAR(b.x1 - b.x0, 20, 1e-3);
    EXPECT_NEAR(b.y0, 25, 0.2);
}

TEST_F(GripSession, WithGripsSwitchedOffAClickOnTheBoxIsTakenAndNothingMoves) {
    Select(Sq(10, 10, 20, 10));
    Params.SelectionGripsOn = 0;
    const TPath sel = ReadRecords(Sel());
    DragGrip(5, 40, 30);
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), sel));
}

TEST_F(GripSession, ThePanelPutsTheBottomLeftCornerOnTheOrigin) {
    Select(Sq(10, 10, 20, 10));
    const TPath layer = LayerRecords(), sel = ReadRecords(Sel());
    TransformPanel.Grip = 7;
    Type("0"); // X, absolute
    Type("0"); // Y
    ClickPanelButton(27);
    RunPanel();
    ExpectBox(Box(ReadRecords(Sel())), 0, 0, 20, 10);
    EXPECT_TRUE(LayerRecords().empty()) << "OK moves without a copy";
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), sel));
    EXPECT_TRUE(SameRecords(LayerRecords(), layer));
}

TEST_F(GripSession, DuplicatingARotationLeavesTheOriginalInTheLayer) {
    Select(Sq(10, 10, 20, 10));
    TransformPanel.Function = 2;
    TransformPanel.Mode = 1; // relative: the centre as offsets from the centre grip
    Type("90");
    Type("0");
    Type("0");
    ClickPanelButton(26);
    RunPanel();
    ExpectBox(Box(ReadRecords(Sel())), 15, 5, 25, 25);
    ExpectBox(Box(LayerRecords()), 10, 10, 30, 20);
    EXPECT_EQ(TransformPanel.Function, 2) << "the panel remembers its function";
}

TEST_F(GripSession, CancellingThePanelChangesNothing) {
    Select(Sq(10, 10, 20, 10));
    const TPath sel = ReadRecords(Sel());
    const int levels = UndoLevelsHeld();
    Type("3");
    ClickPanelButton(1);
    RunPanel();
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), sel));
    EXPECT_EQ(UndoLevelsHeld(), levels);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
