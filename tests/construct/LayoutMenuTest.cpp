// The layout menu and its functions on the whole drawing: the alignment of the work area, the
// text lines that go along with a transform (rendered, they lie where the transformed drawing
// lies), mirroring with the turning sense kept, scaling to a measured size, moving, bringing a
// point of the work area onto the origin, and rows of the whole drawing with serial numbers.
#include "construct/LayoutFunctions.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/GeometryChecks.h"

#include "construct/ConstructServices.h"
#include "construct/DrawingTextLines.h"
#include "construct/SelectionTransforms.h"
#include "fonts/HZE_index.h"
#include "kernel/fonts/HZE_layout.h"
#include "kernel/fonts/HZE_render.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The cases fix which code names which point: for the area (-50, 0) to (50, 80) the origin is the
// middle of the bottom edge, code 90. The area (-50, -20) to (50, 80) has the origin on its centre
// line in X but on neither an edge nor the middle in Y, so the answer is 0, no point at all.
TEST(LayoutAlignment, TheWorkAreaPointOnTheOriginAndTheShiftThatPutsEachPointThere) {
    struct Case {
        TAreaRect area;
        uint8_t code;
    } cases[] = {
        {Area(-50, 0, 50, 80), 90},   {Area(0, 0, 100, 50), 76},     {Area(-50, -20, 50, 80), 0},
        {Area(-100, -50, 0, 0), 210}, {Area(-50, -25, 50, 25), 154}, {Area(0, -40, 30, 0), 204},
        {Area(-30, -5, 0, 5), 146},   {Area(10, 10, 20, 20), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkAreaAlignmentCode(c.area), c.code);
    // Every code's shift brings its point of a plate onto the origin, which the code then names.
    const TAreaRect plate = Area(12, -7, 52, 23);
    // For code 76 the plate's lower left corner (12, -7) gives the shift (-12, 7); for 154 the
    // centre (32, 8) gives (-32, -8) and an area of (-20, -15) to (20, 15). The plate lies off the
    // origin and is not square, so a mix-up of X and Y or of sign shows.
    for (uint8_t code : {76, 90, 82, 140, 154, 146, 204, 218, 210}) {
        double dx = 0, dy = 0;
        AlignmentShift(code, plate, dx, dy);
        const TAreaRect moved = Area(static_cast<float>(plate.lowerLeft.X + dx),
                                     static_cast<float>(plate.lowerLeft.Y + dy),
                                     static_cast<float>(plate.upperRight.X + dx),
                                     static_cast<float>(plate.upperRight.Y + dy));
        EXPECT_EQ(WorkAreaAlignmentCode(moved), code);
    }
}

// Writes text lines straight into the drawing's text file, reads them back after a function has
// run, and compares text by its rendered outline points instead of by its fields. Position, angle,
// alignment and width factor can thus change together as long as the glyphs lie in the right
// place.
class LayoutTexts : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        // Font index and text header must be ready before a test body runs, because PutTextLines
        // and Rendered both compute frames from TextStore.DrawingHeader.
        RebuildFontIndex(true);
        LoadTextHeader();
    }
    // Sets only these fields; the frame is left for PutTextLines or Rendered to compute, so a line
    // made here is not ready to be stored as it is.
    static TTextLine Line(const char* text, uint16_t layer, float x, float y) {
        TTextLine l;
        l.Text = text;
        l.Layer = layer;
        l.X = x;
        l.Y = y;
        return l;
    }
    // The file is the header followed by the lines without gaps, and the header's LineCount must
    // match, since StoredLines sizes its result by it. The count is also set in the shared
    // TextStore header, not just in the file.
    void PutTextLines(const std::vector<TTextLine>& lines) {
        TTextHeader& h = TextStore.DrawingHeader;
        h.LineCount = static_cast<int16_t>(lines.size());
        std::string bytes(reinterpret_cast<const char*>(&h), kTextHeaderSize);
        // Taken by value, so that the frame is computed in a copy and the caller's lines stay as
        // they were.
        for (TTextLine l : lines) {
            ClearTextLineExtra(l.Frame);
            ComputeTextLineFrame(h, l, l.Frame, 3, 13, false);
            bytes.append(reinterpret_cast<const char*>(&l), kTextLineSize);
        }
        WriteFile(kTextLinesFile, bytes);
    }
    std::vector<TTextLine> StoredLines() {
        const std::string bytes = ReadFile(kTextLinesFile);
        TTextHeader h;
        std::memcpy(static_cast<void*>(&h), bytes.data(), kTextHeaderSize);
        std::vector<TTextLine> out(static_cast<size_t>(h.LineCount));
        for (size_t i = 0; i < out.size(); ++i)
            std::memcpy(static_cast<void*>(&out[i]),
                        bytes.data() + kTextHeaderSize + i * kTextLineSize, kTextLineSize);
        return out;
    }
    // The points of the line's glyph outlines.
    static std::vector<std::pair<double, double>> Rendered(TTextLine line) {
        // The frame is computed anew from the line's present fields. A stored frame could belong
        // to the line before a transform and would hide an error in the fields.
        ClearTextLineExtra(line.Frame);
        ComputeTextLineFrame(TextStore.DrawingHeader, line, line.Frame, 3, 13, false);
        // The renderer fills this array, and it has to be released by FreeRecordArray below; the
        // points are therefore copied out first.
        TRecordArray work;
        RenderTextLine(TextStore.DrawingHeader, line, line.Frame, TRecordTarget{0, &work});
        std::vector<std::pair<double, double>> out;
        for (int32_t i = 0; i < work.Count; ++i)
            if (work.Items[i].Op == 10 || work.Items[i].Op == 11) {
                const double x = work.Items[i].X, y = work.Items[i].Y;
                out.push_back({x, y});
            }
        FreeRecordArray(work);
        return out;
    }
    // The largest distance from a point of one set to the nearest point of the other, both ways.
    static double Apart(const std::vector<std::pair<double, double>>& a,
                        const std::vector<std::pair<double, double>>& b) {
        // For each point of p, the distance to its nearest point in q; the worst of these counts.
        // The order of the points plays no part, so outlines may start elsewhere or run the other
        // way round.
        auto oneWay = [](const auto& p, const auto& q) {
            double worst = 0;
            for (const auto& [x, y] : p) {
                double best = 1e300;
                for (const auto& [u, v] : q) best = std::min(best, std::hypot(x - u, y - v));
                worst = std::max(worst, best);
            }
            return worst;
        };
        // Without this, two empty sets would be 0 apart and a text that rendered nothing would
        // pass. The huge value fails against any tolerance used here.
        if (a.empty() || b.empty()) return 1e300;
        // One direction is not enough: {(0, 0)} against {(0, 0), (5, 0)} gives 0, and only the way
        // back gives 5 for the extra point.
        return std::max(oneWay(a, b), oneWay(b, a));
    }
    // Clicks button 2 ("keep") of the text question, centred under its lines of text.
    void KeepTextLines() {
        Host().ScriptWait(40);
        // The place is worked out when the script reaches this step, so that it follows the
        // graphic area of that moment. With two lines of text the box is 22 + 16 * 4 + 40 = 126
        // high, which puts the button 63 - 1 - 20 = 42 below the middle of the area.
        Host().ScriptCall([this] {
            const auto lines = SplitChoiceLines(GetText(512, -39).str() + "\r\n(" +
                                                GetText(348, -39).str() + ")?");
            const TAreaRecord& a = ScreenLayout.GraphicArea;
            const int h = 22 + 16 * (static_cast<int>(lines.size()) + 2) + 40;
            entryX_ = (a.left + a.right) / 2;
            entryY_ = (a.top + a.bottom) / 2 + h / 2 - 1 - 20;
            Host().Input().MouseMove(entryX_, entryY_);
        });
        Host().ScriptWait(20);
        // Press and release are steps of their own with a wait between them, and both use the
        // position stored by the first step, so the click ends on the button where it began.
        Host().ScriptCall([this] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, entryX_, entryY_);
        });
        Host().ScriptWait(20);
        Host().ScriptCall([this] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, false, entryX_, entryY_);
        });
    }
};

// Checks that two ways lead to the same points: transforming the line and then rendering it, or
// rendering it and then transforming the points.
TEST_F(LayoutTexts, ATransformedTextLineRendersWhereTheTransformedTextLies) {
    TTextLine plain = Line("Fg7", 0, 10, 20);
    TTextLine turned = Line("Ab", 0, -5, 3);
    turned.Angle = 30;
    turned.Alignment = 154; // centre, middle
    TTextLine mirrored = Line("Rk", 0, 4, 4);
    // This line starts with a negative width factor, so the mirroring maps are also tried on a
    // text that is already turned over.
    mirrored.WidthFactor = -1;
    mirrored.Alignment = 82;
    const double pi = std::numbers::pi;
    struct Map {
        const char* what;
        TAffine2D m;
        bool uniform;
    } maps[] = {
        {"move", AffineMove(7, -3), true},
        {"rotate", AffineRotate(5, 5, pi / 6), true},
        {"scale", AffineScale(1, 2, 2.5, 2.5), true},
        {"mirror X", AffineScale(20, 0, -1, 1), true},
        {"mirror Y", AffineScale(0, 10, 1, -1), true},
        {"mirror on a slant line", AffineMirrorLine(0, 0, 10, 4), true},
        {"mirror and turn", AffineThen(AffineScale(0, 0, -1, 1), AffineRotate(0, 0, 1.0)), true},
        {"distort X", AffineScale(0, 0, 2, 1), false},
        {"distort Y", AffineScale(3, 3, 1, 0.5), false},
    };
    for (const TTextLine& line : {plain, turned, mirrored}) {
        const auto before = Rendered(line);
        // Makes sure that there is a real outline to compare before any map is tried.
        ASSERT_GT(before.size(), 10u);
        for (const Map& map : maps) {
            // A distortion keeps the glyphs only where it runs along the line.
            if (!map.uniform && line.Angle != 0) continue;
            SCOPED_TRACE(std::string(line.Text.view()) + ": " + map.what);
            std::vector<std::pair<double, double>> expected;
            for (auto [x, y] : before) {
                // ApplyAffine changes floats in place, so the points go through float here; the
                // tolerance of 0.01 below leaves room for that rounding.
                float fx = static_cast<float>(x), fy = static_cast<float>(y);
                ApplyAffine(map.m, fx, fy);
                expected.push_back({fx, fy});
            }
            TTextLine moved = line;
            TransformTextLine(moved, map.m);
            EXPECT_LT(Apart(Rendered(moved), expected), 0.01);
        }
    }
}

TEST_F(LayoutTexts, MovingAndScalingLinesInPlaceTakesOnlyTheCountedLines) {
    PutTextLines({Line("A", 0, 10, 10), Line("B", 1, 20, 10), Line("", 0, 5, 5)});
    // The second point is the shift: line A goes from (10, 10) to (13, 8).
    MoveOrScaleTextLines(0, {0, 0, 0}, {0, 3, -2}, TextLinesMove);
    auto l = StoredLines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_FLOAT_EQ(+l[0].X, 13);
    EXPECT_FLOAT_EQ(+l[0].Y, 8);
    EXPECT_FLOAT_EQ(+l[1].X, 20) << "another layer's line stays";
    EXPECT_FLOAT_EQ(+l[2].X, 5) << "a line without text is not moved";
    const float height = l[1].Height;
    // Layer -1 takes the lines of all layers. Scaling is about (10, 10) by 2 in X and 3 in Y: B's
    // X becomes 10 + (20 - 10) * 2 = 30 while its Y lies on the centre and stays, and A's Y
    // becomes 10 + (8 - 10) * 3 = 4.
    MoveOrScaleTextLines(-1, {0, 10, 10}, {0, 2, 3}, TextLinesScale);
    l = StoredLines();
    EXPECT_FLOAT_EQ(+l[1].X, 30);
    EXPECT_FLOAT_EQ(+l[1].Y, 10);
    EXPECT_FLOAT_EQ(+l[0].Y, 4);
    EXPECT_FLOAT_EQ(+l[1].Height, 2 * height) << "only X scales the height";
    // The frames were computed anew: the box of all lines holds both texts where they are now.
    TTextLinesBox box;
    ASSERT_TRUE(TextLinesBox(-1, box));
    EXPECT_LE(box.x0, l[0].X + 0.01);
    EXPECT_GE(box.x1, +l[1].X);
    TTextLinesBox none;
    // A layer without text lines has no box, which is told by the return value.
    EXPECT_FALSE(TextLinesBox(7, none));
}

class LayoutMenu : public LayoutTexts {
  protected:
    // Call this last: choices, clicks and typed values are queued beforehand, and the Esc added
    // here must come after them to leave the menu.
    void RunMenu() {
        Esc(); // the menu comes back after every choice
        Program.CurrentCommand = 26;
        LayoutFunctionsCommand();
        EXPECT_TRUE(Host().ScriptDone()) << "the menu left script steps unread";
    }
    // The layout of the drawing's paths: the points of each path in order.
    static double SignedArea(const std::vector<TVectorRecord>& path) {
        // The sum has no closing edge of its own, so the path must end on its first point, as
        // Square does. A square of side 10 gives 100 counter-clockwise and -100 clockwise; fewer
        // than two points give 0.
        double a = 0;
        for (size_t i = 0; i + 1 < path.size(); ++i)
            a += double(path[i].X) * path[i + 1].Y - double(path[i + 1].X) * path[i].Y;
        return a / 2;
    }
};

TEST_F(LayoutMenu, MirrorKeepsTheDrawingInItsBoxAndItsTurningSenseAndTakesKeptTextAlong) {
    const auto square = Join({Square(10, 10, 10), {R(11, 30, 10), R(10, 40, 15)}});
    PutLayer(0, square);
    PutTextLines({Line("Hi", 0, 12, 25)});
    const auto text = Rendered(StoredLines()[0]);
    auto g = ReadGroup<TGeneralSettings>();
    // Written before the menu runs, so that the dialog can be accepted unchanged. The drawing's
    // box runs from x = 10 to 40, hence the mirror line at x = 25 and the mapping x to 50 - x.
    g.MirrorReference = 1; // the drawing's box
    WriteGroup(g);
    ChooseEntry(2);
    Host().ScriptWait(30);
    PressKey(host::VkF1, 59); // OK as it stands: X, about the drawing
    KeepTextLines();
    RunMenu();
    const auto r = LayerRecords();
    ASSERT_EQ(r.size(), square.size());
    const TBox2D b = Box(r);
    EXPECT_NEAR(+b.x0, 10, 1e-4);
    EXPECT_NEAR(+b.x1, 40, 1e-4);
    const std::vector<TVectorRecord> sq(r.begin(), r.begin() + 5);
    EXPECT_NEAR(+Box(sq).x0, 30, 1e-4) << "the square went to the other side of the box";
    // Mirroring alone reverses the sense of a closed path, so a positive area shows that the order
    // of its points was turned round as well.
    EXPECT_GT(SignedArea(sq), 0) << "the mirrored square still runs counter-clockwise";
    // The kept text lies mirrored across x = 25.
    std::vector<std::pair<double, double>> expected;
    for (auto [x, y] : text) expected.push_back({50 - x, y});
    EXPECT_LT(Apart(Rendered(StoredLines()[0]), expected), 0.01);
    EXPECT_EQ(ReadGroup<TGeneralSettings>().MirrorReference, 1);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_TRUE(SameRecords(LayerRecords(), square));
    // The text lines belong to the same undo step as the records.
    EXPECT_NEAR(+StoredLines()[0].X, 12, 1e-5);
}

TEST_F(LayoutMenu, ScalingToAMeasuredSizeScalesAboutTheLowerLeftCorner) {
    PutLayer(0, Join({Square(10, 10, 10), Square(30, 12, 4)}));
    ChooseEntry(3); // size in X
    // The two clicks measure 10 and the typed size is 25, so the factor is 2.5 on both axes. The
    // box of both squares, 24 by 10 with its corner at (10, 10), grows to 60 by 25 and keeps that
    // corner.
    ScriptClick(10, 10);
    ScriptClick(20, 10);
    Type("25");
    RunMenu();
    const TBox2D b = Box(LayerRecords());
    EXPECT_NEAR(+b.x0, 10, 1e-3);
    EXPECT_NEAR(+b.y0, 10, 1e-3);
    EXPECT_NEAR(+b.x1, 10 + 24 * 2.5, 1e-3);
    EXPECT_NEAR(+b.y1, 10 + 10 * 2.5, 1e-3);
    EXPECT_NE(ReadFile("MENUREC.TXT").find("25.000"), std::string::npos);
}

TEST_F(LayoutMenu, ADistortionToAYSizeScalesOnlyY) {
    PutLayer(0, Square(0, 0, 10));
    ChooseEntry(7);
    // Measured 10, wanted 4: Y shrinks by 0.4 and X keeps its 10.
    ScriptClick(0, 0);
    ScriptClick(0, 10);
    Type("4");
    RunMenu();
    ExpectBox(Box(LayerRecords()), 0, 0, 10, 4);
}

TEST_F(LayoutMenu, MovingByADistanceAndTheCornerToAPointTakesTheTextLines) {
    PutLayer(0, Square(10, 10, 10));
    PutTextLines({Line("T", 0, 15, 30)});
    ChooseEntry(10);
    // The first move brings the square to (15, 8) and the text to (20, 28). The second choice
    // starts from there within the same menu run.
    Type("5");
    Type("-2");
    ChooseEntry(11); // the lower left corner of the data (with its text) to a point
    Type("0");
    Type("0");
    RunMenu();
    const TBox2D b = Box(LayerRecords());
    TTextLinesBox t;
    ASSERT_TRUE(TextLinesBox(0, t));
    // The corner moved to the origin is that of drawing and text together, so the smaller of the
    // two edges must be 0, whichever of them it comes from.
    EXPECT_NEAR(+std::min(b.x0, t.x0), 0, 1e-3);
    EXPECT_NEAR(+std::min(b.y0, t.y0), 0, 1e-3);
    EXPECT_NEAR(+b.x1 - b.x0, 10, 1e-4);
    // The text kept its place on the drawing.
    EXPECT_NEAR(+StoredLines()[0].X - b.x0, 5, 1e-3);
    EXPECT_NEAR(+StoredLines()[0].Y - b.y0, 20, 1e-3);
}

TEST_F(LayoutMenu, TurningALineHorizontalOnAllLayersTurnsKeptTextWithIt) {
    PutLayer(0, {R(11, 0, 0), R(10, 10, 10)});
    PutLayer(1, {R(11, 10, 0), R(10, 20, 0)});
    PutTextLines({Line("W", 1, 20, 0)});
    const auto text = Rendered(StoredLines()[0]);
    // The choice of layers also decides the centre: both layers span (0, 0) to (20, 10), centre
    // (10, 5), while layer 0 alone would give (5, 5).
    ChooseEntry(1); // all layers
    ChooseEntry(15);
    KeepTextLines(); // asked before the line is picked
    ScriptClick(0, 0);
    ScriptClick(10, 10);
    RunMenu();
    const auto r = LayerRecords();
    EXPECT_NEAR(+r[1].Y, r[0].Y, 1e-4) << "the picked line lies horizontal";
    EXPECT_NEAR(+std::hypot(r[1].X - r[0].X, r[1].Y - r[0].Y), std::sqrt(200.0), 1e-4);
    const auto other = ReadRecords(Layer(1));
    // Layer 1's line was horizontal and 10 long; turned by the same -45 degrees it drops by about
    // 7.07.
    EXPECT_NEAR(+other[1].Y - other[0].Y, -10 * std::sin(std::numbers::pi / 4), 1e-4);
    // The text turned by -45 degrees about the centre of the layers' box, like layer 1.
    const TAffine2D turn = AffineRotate(10, 5, -std::numbers::pi / 4);
    std::vector<std::pair<double, double>> expected;
    for (auto [x, y] : text) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        ApplyAffine(turn, fx, fy);
        expected.push_back({fx, fy});
    }
    EXPECT_LT(Apart(Rendered(StoredLines()[0]), expected), 0.01);
    EXPECT_NEAR(+StoredLines()[0].Angle, -45, 1e-3);
}

TEST_F(LayoutMenu, TheWorkAreaPointOnTheOriginMovesDrawingAndWorkAreaTogether) {
    View.WorkArea = Area(0, 0, 100, 50);
    PutLayer(0, Square(10, 10, 10));
    PutTextLines({Line("C", 0, 50, 25)});
    ChooseEntry(12);
    // The work area's centre (50, 25) goes to the origin, so everything shifts by (-50, -25) and
    // the square's corner (10, 10) lands on (-40, -15).
    ChooseEntry(5); // the centre of the alignment grid
    RunMenu();
    EXPECT_EQ(WorkAreaAlignmentCode(View.WorkArea), 154);
    ExpectBox(Box(LayerRecords()), -40, -15, -30, -5);
    EXPECT_NEAR(+StoredLines()[0].X, 0, 1e-4);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_NEAR(+View.WorkArea.lowerLeft.X, 0, 1e-5) << "the undo puts the work area back too";
    ExpectBox(Box(LayerRecords()), 10, 10, 20, 20);
}

TEST_F(LayoutMenu, ARowOfTheWholeDrawingAdvancesSerialNumbersInTheCopies) {
    View.WorkArea = Area(0, 0, 20, 20);
    PutLayer(0, Square(2, 2, 5));
    PutLayer(1, Square(50, 50, 1));
    // The literal is split because a hex escape takes in all hex digits that follow; written in
    // one piece, the digits 07 would become part of the escape.
    PutTextLines({Line("N\x08"
                       "07",
                       0, 5, 15),
                  Line("other", 1, 60, 60)});
    TextStore.DrawingHeader.SerialNumber = 1;
    ChooseEntry(13);
    ChooseEntry(1); // a row
    // The number of pieces counts the original: three squares of 5 records make the 15 expected
    // below, 30 apart in X and 0 in Y.
    Type("3");
    Type("30");
    Type("0");
    RunMenu();
    const auto r = LayerRecords();
    ASSERT_EQ(r.size(), 15u);
    for (int k = 0; k < 3; ++k)
        ExpectBox(Box({r.begin() + 5 * k, r.begin() + 5 * k + 5}), 2 + 30 * k, 2, 7 + 30 * k, 7);
    EXPECT_EQ(ReadRecords(Layer(1)).size(), 5u) << "only the active layer is copied";
    const auto lines = StoredLines();
    ASSERT_EQ(lines.size(), 4u);
    // The number goes up by one from copy to copy and keeps its leading zero, and the character 8
    // before it stays in the text.
    const char* numbers[] = {"07", "08", "09"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(+lines[k].X, 5 + 30 * k, 1e-4);
        EXPECT_EQ(std::string(lines[k].Text.view()), std::string("N\x08") + numbers[k]);
    }
    // The copies stand ahead of the other layer's line, which moves from second to fourth place
    // but is otherwise left alone.
    EXPECT_EQ(std::string(lines[3].Text.view()), "other");
    EXPECT_NEAR(+lines[3].X, 60, 1e-4);
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(LayerRecords().size(), 5u);
    EXPECT_EQ(StoredLines().size(), 2u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
