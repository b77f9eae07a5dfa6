// A drawing of every shape that the constructions make, as lines and as elements: its picture in
// the view, and the elements kept through saving and loading, undo and redo, and cut as the
// lines that draw them in a tool path.
#include "tests/construct/ConstructionFixture.h"

#include "construct/BoxShapes.h"
#include "construct/Slots.h"
#include "drawing/DrawingFile.h"
#include "kernel/ToolTable.h"
#include "platform/HCursor.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "toolpath/DrawingToPath.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class Elements : public ConstructionTest {
  protected:
    void Start(const char* at) {
        Type(at);
        Run(102);
    }
    void Append(const std::vector<TVectorRecord>& recs) {
        auto all = ReadRecords(Layer(0));
        all.insert(all.end(), recs.begin(), recs.end());
        PutLayer(0, all);
    }
    // Every kind of shape, the element kinds among them, laid out over the work area.
    void BuildEveryShape() {
        // Lines and points.
        Type("2 44");
        Type("10 36");
        Run(106);
        Start("2 30");
        Type("5 25");
        Type("8 30");
        Type("11 25");
        Esc();
        Run(123);
        Type("4 20");
        Run(94);
        Start("2 12");
        Type("8 4");
        Run(114);
        Type("6 120");
        Run(116);
        Run(108);
        // Rectangles, as lines and as the element.
        Type("14 36");
        Type("22 44");
        Run(118);
        Type("28 40");
        Type("8 6");
        Run(232);
        // Circles and ellipses.
        Type("40 40");
        Type("4");
        Run(100);
        Type("50 40");
        Type("4");
        Run(227);
        Type("62 40");
        Type("6 3");
        Run(96);
        Type("76 40");
        Type("6 -3");
        Run(234);
        Type("84 37");
        Type("96 44");
        Run(235);
        // Arcs.
        Start("14 22");
        Type("18 28");
        Type("22 22");
        Run(98);
        Start("26 22");
        Type("30 28");
        Type("34 22");
        Run(219);
        Type("36 22");
        Run(103);
        Type("40 26");
        Run(220);
        Start("42 22");
        Type("4 180 -180");
        Run(221);
        Type("4 2");
        Run(223);
        // Polygons and a star.
        Type("58 25");
        Type("6 0");
        Type("4");
        Run(RegularPolygonCode(1));
        Type("70 25");
        Type("5");
        Type("4");
        Run(RegularPolygonCode(4));
        Type("82 25");
        Type("5 90");
        Type("5");
        Type("2");
        Run(122);
        // Splines through clicked points, as lines and as curve records.
        Start("14 6");
        Type("18 12");
        Type("22 4");
        Type("26 10");
        Host().ScriptWait(20);
        Host().ScriptText("30 6");
        Esc();
        Run(95);
        Start("32 6");
        Type("36 12");
        Type("40 4");
        Type("44 10");
        Host().ScriptWait(20);
        Host().ScriptText("48 6");
        Esc();
        Run(218);
        MergeSelectionIntoActiveLayer();
        // The dialog shapes, as their dialogs return them.
        TBoxShapeSettings box{};
        box.Width = 8, box.Height = 6, box.CornerSize = 1.5f, box.Position = 5, box.Y = 17;
        for (int kind = 1; kind <= 4; ++kind) {
            box.X = 49.0f + 10 * kind;
            Append(BoxContour(kind, box));
        }
        box.X = 54, box.Y = 8;
        Append(InsetContour(InsetRhombus, box));
        box.X = 64;
        Append(InsetContour(InsetEllipse, box));
        Append(StraightSlot(77, 8, 12, 4, 20));
        TSlotSettings slot{};
        slot.Placement = 2, slot.X = 92, slot.Y = 10, slot.Radius = 10, slot.Width = 3;
        slot.AngleMode = 1, slot.MiddleAngle = 90, slot.Extent = 60;
        Append(CurvedSlot(slot));
    }
    static uint16_t RegularPolygonCode(int kind) { return static_cast<uint16_t>(108 + kind); }
};

TEST_F(Elements, EveryShapeDrawsAsItsReferencePicture) {
    BuildEveryShape();
    EXPECT_TRUE(Host().ScriptDone());
    const auto recs = LayerRecords();
    for (uint8_t op : {OpArc, OpEllipse, OpRectangle, OpSmooth, OpSmoothPoint})
        EXPECT_TRUE(std::any_of(recs.begin(), recs.end(),
                                [op](const TVectorRecord& r) { return r.Op == op; }))
            << "an element of kind " << +op;
    RedrawFile(Str255(), 2);
    HideMouseCursor();
    host::Framebuffer part;
    part.Resize(View.ViewPort[2] - View.ViewPort[0] + 1, View.ViewPort[3] - View.ViewPort[1] + 1,
                0);
    const host::Framebuffer& fb = Host().Fb();
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            part.pixels[static_cast<size_t>(y) * part.width + static_cast<size_t>(x)] =
                fb.pixels[static_cast<size_t>(y + View.ViewPort[1]) * fb.width +
                          static_cast<size_t>(x + View.ViewPort[0])];
    MatchReferencePicture(part, "tests/construct/data/EveryShape.png");
}

TEST_F(Elements, ElementsSurviveSavingLoadingUndoAndRedo) {
    BuildEveryShape();
    const std::string drawing = ReadFile(Layer(0));
    ASSERT_TRUE(WriteDrawingFile("", "SHAPES.SLD", 255));
    PutLayer(0, Square(1, 1, 1));
    ASSERT_TRUE(LoadDrawing("SHAPES.SLD", 0));
    EXPECT_EQ(ReadFile(Layer(0)), drawing) << "every record comes back";
    // A construction and its undo: the drawing as it was; redo brings the construction back.
    Type("50 10");
    Type("3");
    Run(227);
    const std::string with = ReadFile(Layer(0));
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(Layer(0)), drawing);
    ASSERT_TRUE(UndoRedo(1));
    EXPECT_EQ(ReadFile(Layer(0)), with);
}

TEST_F(Elements, ToolPathsCutElementsAsTheirLinesAndNoElementPassesForAClearingPath) {
    TToolTable tools;
    ReadToolTable(tools);
    tools.Tools[0].WSt = 3;
    tools.Tools[0].FrS = 1;
    WriteToolTable(tools);
    Type("50 25");
    Type("10 5");
    Run(234); // an ellipse element about (50, 25)
    Type("10 10");
    Type("20 10");
    Run(232); // a rectangle element (0, 5) .. (20, 15)
    Start("70 10");
    Type("10 0 90");
    Run(221); // an arc element about (60, 10)
    uint8_t list[kLayerListSize];
    std::fill(std::begin(list), std::end(list), uint8_t{255});
    list[0] = 0;
    DrawingToPathFile(kTextLinesFile, kVekAR1, list, true, true);
    const auto out = ReadRecords(kVekAR1);
    // The paths behind the tool block: moves and lines only, on the shapes as they were drawn.
    size_t at = 0;
    while (at < out.size() && out[at].Op != OpMove) ++at;
    ASSERT_LT(at, out.size());
    int onEllipse = 0, onRectangle = 0, onArc = 0;
    for (size_t i = at; i < out.size(); ++i) {
        const TVectorRecord& r = out[i];
        if (r.Op == OpToolEnd) continue;
        ASSERT_TRUE(r.Op == OpMove || r.Op == OpLine) << i << ": op " << +r.Op;
        const double u = (r.X - 50) / 10.0, v = (r.Y - 25) / 5.0;
        if (std::fabs(u * u + v * v - 1) < 1e-3) ++onEllipse;
        const bool rx = r.X > -1e-4 && r.X<20.0001, ry = r.Y> 4.9999 && r.Y < 15.0001;
        if (rx && ry &&
            (std::fabs(r.X) < 1e-4 || std::fabs(r.X - 20) < 1e-4 || std::fabs(r.Y - 5) < 1e-4 ||
             std::fabs(r.Y - 15) < 1e-4))
            ++onRectangle;
        if (std::fabs(std::hypot(r.X - 60.0, r.Y - 10.0) - 10) < 1e-3 && r.Y >= 10 - 1e-3) ++onArc;
    }
    EXPECT_GT(onEllipse, 20) << "the ellipse as its lines, not offset by the tool";
    EXPECT_EQ(onRectangle, 5) << "the rectangle's corners round and back";
    EXPECT_GT(onArc, 5);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
