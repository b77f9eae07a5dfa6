// Headless sessions of the drawing commands: selecting by click, window and layer, cut, copy,
// paste, undo and redo on the layer files, and the view redraw and zoom commands.
#include "tests/vectordata/DrawingFixture.h"

#include "frame/ScreenFrame.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SelectionSession : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        a = Square(10, 10, 10);
        b = Square(60, 10, 10);
        PutLayer(0, Join({a, b}));
        original = ReadFile(Layer(0));
    }
    void Select(uint8_t flags = 0) {
        RunSelectCommand(CurrentLayerFileName(), flags);
        EXPECT_TRUE(Host().ScriptDone());
    }
    std::vector<TVectorRecord> a, b;
    std::string original;
};

TEST_F(SelectionSession, AClickSelectsThePathUnderIt) {
    ScriptClick(15, 10.5f); // half a millimetre above the bottom edge of a
    Select();
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), a));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), b));
    EXPECT_EQ(LayerRecordCountOf(0), 5);
    EXPECT_EQ(UndoLevelsHeld(), 1) << "selecting takes an undo snapshot first";
}

TEST_F(SelectionSession, AWindowSelectsThePathsInsideIt) {
    ScriptDrag(55, 5, 75, 25);
    Select();
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), b));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), a));
}

TEST_F(SelectionSession, F1SelectsTheWholeLayer) {
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkF1, 59));
    Select();
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_EQ(ReadFile(Sel()), original);
    EXPECT_TRUE(ReadRecords(Layer(0)).empty());
}

TEST_F(SelectionSession, APathOnAnyLayerMakesItsLayerActive) {
    PutLayer(2, Square(30, 30, 5));
    View.MouseWorldPoint = TAreaPoint{0, 32, 30.2f};
    Win.MouseButtons = 2;
    SelectPathOnAnyLayer(7);
    EXPECT_EQ(LayerFiles.ActiveLayer, 2);
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_EQ(ReadRecords(Sel()).size(), 5u);
    EXPECT_TRUE(ReadRecords(Layer(2)).empty());
    EXPECT_EQ(ReadFile(Layer(0)), original);
}

TEST_F(SelectionSession, CutPasteAndUndoRestoreTheLayerByteForByte) {
    ScriptClick(15, 10.5f);
    Select();
    CutSelectionToClipboard();
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_TRUE(SameRecords(ReadRecords(kVekArZwC), a));
    EXPECT_TRUE(ReadRecords(Sel()).empty());
    const std::string afterCut = ReadFile(Layer(0));

    PasteClipboard();
    PasteClipboard();
    EXPECT_EQ(ReadRecords(Sel()).size(), 10u) << "two pastes, the clipboard twice";
    MergeSelectionIntoActiveLayer();
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 15u);

    ASSERT_TRUE(UndoRedo(0)); // the second paste
    ASSERT_TRUE(UndoRedo(0)); // the first paste
    EXPECT_EQ(ReadFile(Layer(0)), afterCut);
    EXPECT_EQ(Drawing.MarkActive, 0);
    ASSERT_TRUE(UndoRedo(0)); // the selection
    EXPECT_EQ(ReadFile(Layer(0)), original);
    EXPECT_EQ(Drawing.MarkActive, 0);

    ASSERT_TRUE(UndoRedo(1));
    EXPECT_EQ(ReadFile(Layer(0)), afterCut);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(Layer(0)), original);
}

TEST_F(SelectionSession, ShiftlessReselectMergesTheOldSelectionBack) {
    ScriptClick(15, 10.5f);
    Select();
    ScriptClick(65, 10.5f);
    Select();
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), b));
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), a));
    DeleteSelection();
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), a));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), b))
        << "undo of the delete gives the selection back";
    EXPECT_EQ(Drawing.MarkActive, 1);
}

TEST_F(SelectionSession, DeselectReturnsPickedPathsAndKeepsTheRest) {
    SelectWholeActiveLayer();
    ASSERT_EQ(ReadRecords(Sel()).size(), 10u);
    ScriptDrag(30, 30, 45, 45); // catches nothing
    DeselectInteractively();
    EXPECT_EQ(ReadRecords(Sel()).size(), 10u);
    EXPECT_TRUE(ReadRecords(Layer(0)).empty());
    EXPECT_EQ(Drawing.MarkActive, 1);
    ScriptClick(65, 10.5f);
    DeselectInteractively();
    EXPECT_TRUE(SameRecords(ReadRecords(Layer(0)), b));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), a));
    EXPECT_EQ(Drawing.MarkActive, 1);
    EXPECT_TRUE(Host().ScriptDone());
}

TEST_F(SelectionSession, CancellingTheToolRecordQuestionLeavesTheLayerAlone) {
    Params.Image = std::make_unique<TParamImage>();
    auto g3 = ReadParamGroupBytes(3);
    g3[83] = 1; // warn before operations on tool records
    WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
    PutLayer(0, Join({a, {R(156, 1, 2, 3)}}));
    const std::string before = ReadFile(Layer(0));
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkEscape, 1));
    RunSelectCommand(CurrentLayerFileName(), 0);
    EXPECT_EQ(Win.MouseButtons, 4);
    EXPECT_EQ(ReadFile(Layer(0)), before);
    EXPECT_EQ(Drawing.MarkActive, 0);
    EXPECT_EQ(UndoLevelsHeld(), 0);
}

// ---- View redraw and zoom
// ------------------------------------------------------------------------

class ViewSession : public DrawingTest {
  protected:
    static float W() { return View.ViewWindow.upperRight.X - View.ViewWindow.lowerLeft.X; }
    static float H() { return View.ViewWindow.upperRight.Y - View.ViewWindow.lowerLeft.Y; }
    static float CX() { return (View.ViewWindow.upperRight.X + View.ViewWindow.lowerLeft.X) / 2; }
};

TEST_F(ViewSession, RedrawAndZoomCommandsLeaveTheExpectedWindow) {
    PutLayer(1, Square(20, 10, 10));
    RedrawViewKind(2);
    EXPECT_EQ(ScreenFrame.RedrawMode, 2);
    EXPECT_EQ(Drawing.ViewRedrawKind, 1);
    EXPECT_FLOAT_EQ(W(), 100.0f);

    // Three times the shown window (the fitted window with its margin) about its centre.
    const float shownW = View.ViewMaxX - View.ViewOriginX,
                shownH = View.ViewMaxY - View.ViewOriginY;
    const float shownCX = (View.ViewMaxX + View.ViewOriginX) / 2;
    ZoomOutCommand(2);
    EXPECT_FLOAT_EQ(W(), 3 * shownW);
    EXPECT_FLOAT_EQ(H(), 3 * shownH);
    EXPECT_FLOAT_EQ(CX(), shownCX);

    ZoomExtentsCommand(2);
    EXPECT_FLOAT_EQ(W(), 100.0f) << "the work area is part of the extents of kind 2";

    ZoomExtentsCommand(13);
    EXPECT_FLOAT_EQ(W(), 100.0f) << "kind 13 without a selection draws nothing new";
    WriteRecords(Sel(), Square(40, 20, 4));
    Drawing.MarkActive = 1;
    ZoomExtentsCommand(13);
    EXPECT_FLOAT_EQ(W(), 4.0f);

    ZoomOutCommand(2);
    const TAreaRect hundred = ZoomPercentRect(7);
    RedrawFileInRect("", hundred, 2);
    EXPECT_FLOAT_EQ(W(), 100.0f) << "100% shows exactly the work area";
    EXPECT_FLOAT_EQ(+ZoomPercentRect(5).upperRight.X - ZoomPercentRect(5).lowerLeft.X, 200.0f);

    ScriptDrag(10, 10, 30, 20);
    ZoomWindowCommand(2);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NEAR(W(), 20.0f, 0.5f);
    EXPECT_NEAR(CX(), 20.0f, 0.5f);
}

TEST_F(ViewSession, PanningStopsOnceTheWindowPassedTheWorkArea) {
    RedrawViewKind(2);
    // The pad's right button, twice, then the right mouse button closes the pad.
    const int x = Win.ScreenMaxX - 136 + 80 + 20, y = 114 + 40 + 20;
    for (int i = 0; i < 2; ++i) {
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        Host().ScriptWait(30);
    }
    Host().ScriptMouseButton(host::MouseButton::Right, true, 500, 500);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Right, false, 500, 500);
    RedrawViewRepeating("", 2 | 0x20);
    EXPECT_FLOAT_EQ(+View.ViewWindow.lowerLeft.X, 70.0f)
        << "one step right, the second one was stopped";
    EXPECT_FLOAT_EQ(+View.ViewWindow.upperRight.X, 170.0f);
    EXPECT_FALSE(PanViewWindow(6));
    EXPECT_TRUE(PanViewWindow(4));
    EXPECT_FLOAT_EQ(+View.ViewWindow.lowerLeft.X, 0.0f);
}

TEST_F(ViewSession, TheActiveLayerIsDrawnOnTop) {
    // The same line in layers 0 and 3, layer 0 active: its colour wins.
    const std::vector<TVectorRecord> line{R(11, 10, 25), R(10, 90, 25)};
    PutLayer(0, line);
    PutLayer(3, line);
    SetActiveLayer(0);
    RedrawViewKind(2);
    int sx, sy;
    Screen(50, 25, sx, sy);
    EXPECT_EQ(Host().Fb().At(sx, sy), SwapRedBlue(ColourCodeToRgb(LayerColour(0))));
    SetActiveLayer(3);
    RedrawViewKind(2);
    EXPECT_EQ(Host().Fb().At(sx, sy), SwapRedBlue(ColourCodeToRgb(LayerColour(3))));
}

TEST_F(ViewSession, TheHookRepeatsTheLastKind) {
    PutLayer(0, Square(20, 10, 10));
    RedrawViewKind(2);
    auto& fb = Host().Fb();
    const TLargeArray<uint32_t> drawn = fb.pixels;
    std::fill(fb.pixels.begin(), fb.pixels.end(), 0u);
    SetWorldWindow(View.ViewWindow); // as a wheel zoom does before it calls the hook
    RedrawByMode();
    int differ = 0, marked = 0;
    for (int y = View.ViewPort[1]; y <= View.ViewPort[3]; ++y)
        for (int x = View.ViewPort[0]; x <= View.ViewPort[2]; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(fb.width) + static_cast<size_t>(x);
            differ += fb.pixels[i] != drawn[i];
            marked += fb.pixels[i] == SwapRedBlue(ColourCodeToRgb(LayerColour(0)));
        }
    EXPECT_EQ(differ, 0) << "the view shows the same picture again";
    EXPECT_GT(marked, 100) << "and the square is in it";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
